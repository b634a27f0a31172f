#pragma once
#include "shell/MainMenuTable.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QVector>

class QLabel;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class QAction;
class MarqueeLabel;

// The main window: the menus, the navigation pages, the shortcut row, the
// work area of tabbed screens, the reminder page, the status bar and the
// timers. Everything it offers comes from the tables of MainMenuTable and is
// filtered by the operator's rights once, when the window is first shown.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    static TFrmMain *instance();

    void setOperatorText(const QString &text);

    // Opens a registered screen by its key, checking its right again; tab
    // screens go to the work area (one instance per key), the others open
    // as windows. Returns false when nothing was opened.
    bool openScreen(const QString &key);
    bool OpenFormInTab(const QString &key);
    // Frees the tab of a closed screen (or the active tab) and activates its
    // neighbour; run by the tab-close timer.
    void CloseActiveTab();
    // Runs a menu entry (index into menuEntries()) as its menu item would.
    void runEntry(int entry);
    // True when the entry can do something now (its screen is registered,
    // its tool installed).
    static bool entryAvailable(int entry);

    void showNavPage(int page);
    int currentNavPage() const;
    const MainRights &rights() const { return m_rights; }
    QTabWidget *workArea() const { return m_tabs; }
    QWidget *openScreenWidget(const QString &key) const;
    QVector<int> reminderCounts() const;

    QTimer *Timer = nullptr;          // announcement
    QTimer *TimerTishi = nullptr;     // reminder counts, once after show
    QTimer *TimerClose = nullptr;     // closes the tab of a closed screen
    QTimer *TimerYijian = nullptr;    // feedback prompt

public slots:
    void RzLabel65Click();   // every "[刷新]": recomputes the six counters
    void TimerTimer();       // reads the announcement
    void RzPageControl1Close(int index);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void onScreenCloseRequested();
    void onScreenDestroyed(QObject *screen);

private:
    void FormShow();
    void FormResize();
    void TimerTishiTimer();
    void TimerCloseTimer();
    void TimerYijianTimer();
    void viewReminder(int counter);
    bool openWindow(const QString &key);
    int tabOfScreen(const QWidget *screen) const;
    void removeTab(int index);
    bool askExit();

    void buildMenus();
    void buildShortcutRow(QWidget *parent);
    QWidget *buildHome();
    QWidget *buildReminderPage();
    QWidget *buildButtonPage(int page);
    void applyRights();
    void layoutLeftButtons();
    void setupPageTools(int page);

    MainRights m_rights;
    bool m_shown = false;
    bool m_exitConfirmed = false;
    QTabWidget *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_leftPanel = nullptr;
    QWidget *m_focusSink = nullptr;
    QVector<QAction *> m_entryActions;
    QVector<QMenu *> m_menus;
    QVector<QMenu *> m_groups;
    QVector<QToolButton *> m_leftButtons;
    QVector<QToolButton *> m_navButtons;
    QVector<QToolButton *> m_shortcuts;
    QVector<QToolButton *> m_quickButtons;
    QVector<QToolButton *> m_toolSlots;
    QVector<int> m_toolSlotEntry;
    QVector<QLabel *> m_tishi;
    QVector<QLabel *> m_viewLinks;
    QLabel *m_operator = nullptr;
    QLabel *m_clock = nullptr;
    MarqueeLabel *m_announcement = nullptr;
    QLabel *m_bcode = nullptr;
    QHash<QString, QPointer<QWidget>> m_tabScreens;
    QHash<QString, QPointer<QWidget>> m_windows;
    QPointer<QWidget> m_pendingClose;   // tab container of a closed screen
    int m_pendingIndex = -1;
};
