/*
 * Builds the main window: a menu bar, a row of shortcut buttons, and a tab widget whose fixed
 * first tab is the home page. The home page holds subsystem buttons, page tool slots, a stack of
 * nine navigation pages and a status bar. Every menu action, tile and slot resolves to an index
 * into menuEntries and goes through runEntry, which opens a screen as a tab or window or runs a
 * built-in action. applyRights shows, hides and enables all controls from the rights computed at
 * construction. A tab closed by its screen is first hidden and later removed by the one-shot
 * TimerClose, so its container is not deleted while the screen's signal is being handled.
 */
#include "shell/FrmMain.h"
#include "ui/GridColumns.h"
#include "core/DataModule.h"
#include "shell/DesktopTools.h"
#include "ui/Messages.h"
#include "core/Reminders.h"
#include "shell/ScreenRegistry.h"
#include "core/Session.h"
#include "core/ShellData.h"
#include "shell/ShellDialogs.h"
#include "db/DbError.h"
#include "ui/FormStyle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The announcement of the status bar, scrolling from right to left.
class MarqueeLabel : public QWidget {
public:
    // Every 40 ms the text moves one pixel left. Once its right end has passed the left edge
    // (offset below minus the text width), it restarts at the right edge. For example, with a 300
    // px text in a 500 px label the offset runs from 500 down to -301 and then jumps back to the
    // current width.
    explicit MarqueeLabel(QWidget *parent) : QWidget(parent)
    {
        m_step.setInterval(40);
        QObject::connect(&m_step, &QTimer::timeout, this, [this] {
            m_offset -= 1;
            const int w = fontMetrics().horizontalAdvance(m_text);
            if (m_offset < -w) m_offset = width();
            update();
        });
        setMinimumHeight(fontMetrics().height() + 4);
    }
    void setText(const QString &text)
    {
        m_text = text;
        // A new text starts just off the right edge. An empty one stops the timer, so nothing
        // keeps repainting.
        m_offset = width();
        setToolTip(text);
        if (m_text.isEmpty()) m_step.stop(); else m_step.start();
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The rectangle starts at the offset and is as wide as the text plus 4. The text is
        // therefore drawn whole even when it begins left of the widget, and the widget's bounds
        // clip it.
        p.drawText(QRect(m_offset, 0, fontMetrics().horizontalAdvance(m_text) + 4, height()),
                   Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    QString m_text;
    int m_offset = 0;
    QTimer m_step;
};

namespace {
// Set by the constructor and cleared by the destructor, so instance() returns null once this
// window is gone.
TFrmMain *g_main = nullptr;

constexpr int LeftButtonHeight = 64;
constexpr int LeftFirstTop = 12;
// Dynamic property on each tab screen holding its registry key; it is read back on close to drop
// the screen from m_tabScreens.
const char *ScreenKeyProperty = "vandrelScreenKey";

QString productTitle() { return QStringLiteral("Vandrel电动车自行车平衡车租赁管理系统2026.1 "); }

// The texts of the reminder page: group, label after the count, the view
// link's component name and the guard flag.
struct ReminderRow {
    const char *group;
    const char *label;
    const char *viewLink;
    // Pointer to a TDM_data flag. viewReminder reads it from DM_data and passes it to CanView
    // before opening anything.
    bool TDM_data::*guard;
    // Registry key of the screen the view link opens. applyRights disables the link when the
    // registry lacks this key.
    const char *screen;
    // When set, viewing first sets DM_data->FollowUpFromReminder() to 1.
    bool followUp;
};
// Rows sharing a group text share one group box. The order matters: row i owns counter label
// Tishi(i+1), the i-th view link and the i-th value of the reminder counts.
const ReminderRow kReminderRows[6] = {
    {"租赁超期", "条租赁超期信息", "RzLabel50", &TDM_data::CanViewOverdue, "TFrmZulinChaoqi", false},
    {"今日约定收付款", "条约定收款信息", "RzLabel95", &TDM_data::CanViewAgreedCollections, "TFrmYueDingSFChaXun", false},
    {"未回访|需保养", "条未回访信息", "RzLabel73", &TDM_data::CanViewNoFollowUp, "TFrmZulinHuifangList", true},
    {"未回访|需保养", "条需维修保养信息", "RzLabel99", &TDM_data::CanViewMaintenanceDue, "TFrmBaoyangBrth", false},
    {"客户|员工生日", "条客户生日信息", "RzLabel77", &TDM_data::CanViewCustomerBirthdays, "TFrmCustomBrth", false},
    {"客户|员工生日", "条员工生日信息", "RzLabel93", &TDM_data::CanViewStaffBirthdays, "TFrmPensonBrth", false},
};

// A tile with the caption's first character, in one of a few colours: the
// picture of every image button.
QIcon tileIcon(const QString &caption, int colour)
{
    static const QColor colours[] = {QColor(0x2d, 0x7f, 0xd3), QColor(0x27, 0xa0, 0x6b), QColor(0xe0, 0x8a, 0x1e),
                                     QColor(0xc0, 0x39, 0x2b), QColor(0x8e, 0x44, 0xad), QColor(0x16, 0xa0, 0x85),
                                     QColor(0x34, 0x49, 0x5e), QColor(0xd3, 0x54, 0x00)};
    // The absolute value and modulo keep any index inside the eight colours; for example, colour
    // 10 gives the third entry.
    const QColor base = colours[std::abs(colour) % int(std::size(colours))];
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 64);
    g.setColorAt(0, base.lighter(135));
    g.setColorAt(1, base);
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    QFont f = p.font();
    f.setPixelSize(32);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // Only the first character of the caption is drawn; an empty caption leaves a plain tile.
    p.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, caption.left(1));
    return QIcon(pm);
}

QToolButton *imageButton(QWidget *parent, const QString &caption, const QIcon &icon, int size)
{
    auto *b = new QToolButton(parent);
    b->setText(caption);
    b->setIcon(icon);
    b->setIconSize(QSize(size, size));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Checks the given right with HasRight through rightGranted. runEntry and openScreen refuse with a
// message when it fails.
bool allowed(int right) { return rightGranted(right, HasRight); }
} // namespace

TFrmMain *TFrmMain::instance() { return g_main; }

TFrmMain::TFrmMain(QWidget *parent) : QMainWindow(parent)
{
    g_main = this;
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(productTitle());
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1280, 800);
    // Rights are computed once here, and every later applyRights call uses this stored copy.
    m_rights = applyMainRights(HasRight);

    buildMenus();
    auto *central = new QWidget(this);
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    buildShortcutRow(central);
    // The shortcut row is looked up by object name because buildShortcutRow creates it under
    // central without returning it.
    v->addWidget(central->findChild<QWidget *>(QStringLiteral("PanelShortcut")));

    m_tabs = new QTabWidget(central);
    m_tabs->setObjectName(QStringLiteral("RzPageControl1"));
    m_tabs->setTabsClosable(true);
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(buildHome(), QStringLiteral("首页导航"));
    // Removing both close buttons of tab 0 keeps the home page from being closed by the user; the
    // close handlers also ignore index 0.
    m_tabs->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    m_tabs->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
    connect(m_tabs, &QTabWidget::tabCloseRequested, this, &TFrmMain::RzPageControl1Close);
    v->addWidget(m_tabs, 1);
    setCentralWidget(central);

    // A zero-size widget that can take focus. FormShow gives it focus, so no visible control holds
    // focus when the window opens.
    m_focusSink = new QWidget(central);
    m_focusSink->setObjectName(QStringLiteral("FocusSink"));
    m_focusSink->setFixedSize(0, 0);
    m_focusSink->setFocusPolicy(Qt::StrongFocus);

    auto makeTimer = [this](const char *name, int interval, bool singleShot, void (TFrmMain::*handler)()) {
        auto *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(interval);
        t->setSingleShot(singleShot);
        connect(t, &QTimer::timeout, this, handler);
        return t;
    };
    // The announcement timer first fires 10 s after construction. TimerTishi, TimerClose and
    // TimerYijian are one-shot and are started later as needed.
    Timer = makeTimer("Timer", 10000, false, &TFrmMain::TimerTimer);
    TimerTishi = makeTimer("TimerTishi", 500, true, &TFrmMain::TimerTishiTimer);
    TimerClose = makeTimer("TimerClose", 100, true, &TFrmMain::TimerCloseTimer);
    TimerYijian = makeTimer("TimerYijian", 3500, true, &TFrmMain::TimerYijianTimer);
    Timer->start();

    auto *clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, [this] {
        m_clock->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd H:mm:ss")));
    });
    clock->start(1000);
    // Set once now, so the clock shows a time before the first one-second tick.
    m_clock->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd H:mm:ss")));

    // Applied here and again in FormShow, after the main settings have been read.
    applyRights();
    showNavPage(m_rights.startPage);
    InitFormStyle(this);
}

TFrmMain::~TFrmMain()
{
    // The screens go with the window's children, after its own members.
    for (const QPointer<QWidget> &screen : std::as_const(m_tabScreens))
        if (screen) disconnect(screen, nullptr, this, nullptr);
    if (g_main == this) g_main = nullptr;
}

// ---- building

void TFrmMain::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    for (const MenuHeader &h : menuHeaders()) {
        QMenu *m = bar->addMenu(h.caption);
        m->setObjectName(h.objectName);
        m_menus << m;
    }
    // Submenus are created for every group, but each is inserted into its menu only when the first
    // entry of that group is reached, so a group appears where its first entry is listed.
    for (const MenuGroup &g : menuGroups()) {
        QMenu *sub = new QMenu(g.caption, m_menus[g.menu]);
        sub->setObjectName(QStringLiteral("grp_") + g.caption);
        m_groups << sub;
    }
    QVector<bool> groupAdded(menuGroups().size(), false);
    const auto &entries = menuEntries();
    for (int i = 0; i < entries.size(); ++i) {
        const MenuEntry &e = entries[i];
        QMenu *target = m_menus[e.menu];
        if (e.group >= 0) {
            if (!groupAdded[e.group]) {
                // The separator of a group's first entry goes before the submenu, not inside it.
                if (e.separatorBefore) target->addSeparator();
                target->addMenu(m_groups[e.group]);
                groupAdded[e.group] = true;
            }
            target = m_groups[e.group];
        } else if (e.separatorBefore) {
            target->addSeparator();
        }
        QAction *a = target->addAction(e.caption);
        a->setObjectName(QStringLiteral("act_") + e.caption);
        a->setIcon(style()->standardIcon(e.action == MenuAction::ExitSystem ? QStyle::SP_DialogCloseButton
                                         : e.kind == ScreenKind::Tab   ? QStyle::SP_FileDialogListView
                                                                       : QStyle::SP_FileDialogDetailedView));
        // Captures the entry index, which is also the action's position in m_entryActions and in
        // m_rights.entryVisible.
        connect(a, &QAction::triggered, this, [this, i] { runEntry(i); });
        m_entryActions << a;
    }
}

void TFrmMain::buildShortcutRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("PanelShortcut"));
    row->setFixedHeight(66);
    const auto &list = shortcutButtons();
    for (int i = 0; i < list.size(); ++i) {
        QToolButton *b = imageButton(row, list[i].caption, tileIcon(list[i].caption, i), 32);
        b->setObjectName(QStringLiteral("BtnShortcut%1").arg(i + 1));
        // These buttons are not in a layout; applyRights places each one at its stored left offset
        // plus 8.
        b->setFixedSize(ShortcutStep - 4, 62);
        // menuEntryIndex turns the button's entry into an index; runEntry ignores any index
        // outside menuEntries.
        const int entry = menuEntryIndex(list[i].entry);
        connect(b, &QToolButton::clicked, this, [this, entry] { runEntry(entry); });
        m_shortcuts << b;
    }
}

QWidget *TFrmMain::buildHome()
{
    auto *home = new QWidget;
    home->setObjectName(QStringLiteral("TabHome"));
    auto *outer = new QVBoxLayout(home);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(4, 4, 4, 4);
    outer->addLayout(body, 1);

    // Left column of subsystem buttons, placed by hand so that hidden ones
    // take no room.
    m_leftPanel = new QWidget(home);
    m_leftPanel->setObjectName(QStringLiteral("PanelLeft"));
    m_leftPanel->setFixedWidth(100);
    const auto &left = leftButtons();
    for (int i = 0; i < left.size(); ++i) {
        // The button's page serves both as its tile colour index and as the navigation page it
        // opens.
        QToolButton *b = imageButton(m_leftPanel, left[i].caption, tileIcon(left[i].caption, left[i].page), 36);
        b->setObjectName(left[i].objectName);
        b->setFixedSize(92, LeftButtonHeight);
        const int page = left[i].page;
        connect(b, &QToolButton::clicked, this, [this, page] { showNavPage(page); });
        m_leftButtons << b;
    }
    body->addWidget(m_leftPanel);

    auto *center = new QVBoxLayout;
    auto *tools = new QWidget(home);
    tools->setObjectName(QStringLiteral("PanelTool"));
    auto *th = new QHBoxLayout(tools);
    th->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < PageToolSlots; ++i) {
        auto *b = new QToolButton(tools);
        b->setObjectName(QStringLiteral("ToolButton%1").arg(i + 1));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        // setupPageTools refills m_toolSlotEntry for each page. value() with a default of -1
        // ignores a click on a slot that has not been filled yet.
        connect(b, &QToolButton::clicked, this, [this, i] {
            if (m_toolSlotEntry.value(i, -1) >= 0) runEntry(m_toolSlotEntry[i]);
        });
        th->addWidget(b);
        m_toolSlots << b;
    }
    th->addStretch(1);
    center->addWidget(tools);

    m_pages = new QStackedWidget(home);
    m_pages->setObjectName(QStringLiteral("PageControl_main"));
    // Pages 0 to 8 are added in order, so a page number is also its stack index. ReminderPage gets
    // the reminder counters instead of buttons.
    for (int page = 0; page <= 8; ++page)
        m_pages->addWidget(page == ReminderPage ? buildReminderPage() : buildButtonPage(page));
    center->addWidget(m_pages, 1);
    body->addLayout(center, 1);

    auto *quick = new QWidget(home);
    quick->setObjectName(QStringLiteral("PanelRight"));
    auto *qv = new QVBoxLayout(quick);
    const auto &qlist = quickPanelButtons();
    for (int i = 0; i < qlist.size(); ++i) {
        QToolButton *b = imageButton(quick, qlist[i].caption, tileIcon(qlist[i].caption, i + 3), 32);
        b->setObjectName(QStringLiteral("BtnQuick%1").arg(i + 1));
        b->setFixedSize(88, 64);
        const int entry = menuEntryIndex(qlist[i].entry);
        connect(b, &QToolButton::clicked, this, [this, entry] { runEntry(entry); });
        qv->addWidget(b);
        m_quickButtons << b;
    }
    qv->addStretch(1);
    body->addWidget(quick);

    auto *status = new QStatusBar(home);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    m_operator = new QLabel(status);
    m_operator->setObjectName(QStringLiteral("StatusOperator"));
    m_clock = new QLabel(status);
    m_clock->setObjectName(QStringLiteral("StatusClock"));
    m_announcement = new MarqueeLabel(status);
    m_announcement->setObjectName(QStringLiteral("StatusTonggao"));
    m_bcode = new QLabel(status);
    m_bcode->setObjectName(QStringLiteral("StatusBcode"));
    status->addWidget(m_operator);
    status->addWidget(m_clock);
    status->addWidget(m_announcement, 1);
    status->addPermanentWidget(m_bcode);
    outer->addWidget(status);

    // With no DM_data or no valid colour, the home page keeps the style's background.
    if (DM_data && DM_data->FormColor.isValid()) {
        QPalette pal = home->palette();
        pal.setColor(QPalette::Window, DM_data->FormColor);
        home->setPalette(pal);
        home->setAutoFillBackground(true);
    }
    return home;
}

QWidget *TFrmMain::buildReminderPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetTishi"));
    auto *grid = new QGridLayout(page);
    QHash<QString, QVBoxLayout *> groups;
    int groupCount = 0;
    for (int i = 0; i < 6; ++i) {
        const ReminderRow &row = kReminderRows[i];
        const QString groupName = QString::fromUtf8(row.group);
        // Groups are created on first use and placed two per row in order of appearance; for
        // example, the third group goes to row 1, column 0.
        QVBoxLayout *gl = groups.value(groupName);
        if (!gl) {
            auto *box = new QGroupBox(groupName, page);
            gl = new QVBoxLayout(box);
            groups.insert(groupName, gl);
            grid->addWidget(box, groupCount / 2, groupCount % 2);
            ++groupCount;
        }
        auto *line = new QHBoxLayout;
        line->addWidget(new QLabel(QStringLiteral("有"), page));
        auto *count = new QLabel(QStringLiteral("0"), page);
        count->setObjectName(QStringLiteral("Tishi%1").arg(i + 1));
        count->setMinimumWidth(48);
        count->setAlignment(Qt::AlignCenter);
        count->setStyleSheet(QStringLiteral("color: #d00000; font-weight: bold;"));
        line->addWidget(count);
        line->addWidget(new QLabel(QString::fromUtf8(row.label), page));
        auto *view = new QLabel(QStringLiteral("<a href=\"view\">[查看]</a>"), page);
        view->setObjectName(QString::fromLatin1(row.viewLink));
        connect(view, &QLabel::linkActivated, this, [this, i] { viewReminder(i); });
        auto *refresh = new QLabel(QStringLiteral("<a href=\"refresh\">[刷新]</a>"), page);
        // Every refresh link re-counts all six reminders. Only the object names differ, and the
        // first keeps RzLabel65.
        refresh->setObjectName(i == 0 ? QStringLiteral("RzLabel65") : QStringLiteral("RzLabel65_%1").arg(i + 1));
        connect(refresh, &QLabel::linkActivated, this, &TFrmMain::RzLabel65Click);
        line->addSpacing(12);
        line->addWidget(view);
        line->addWidget(refresh);
        line->addStretch(1);
        gl->addLayout(line);
        m_tishi << count;
        m_viewLinks << view;
    }
    // The stretch on row 2 keeps the boxes at the top; the four groups fill only rows 0 and 1.
    grid->setRowStretch(2, 1);
    return page;
}

QWidget *TFrmMain::buildButtonPage(int page)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("TabSheet%1").arg(page));
    auto *outer = new QVBoxLayout(w);
    QLabel *title = makeTitleLabel(w, navPageCaption(page), 6);
    title->setAlignment(Qt::AlignCenter);
    outer->addWidget(title);
    outer->addStretch(1);
    auto *panel = new QWidget(w);
    panel->setObjectName(QStringLiteral("PanelPage%1").arg(page));
    auto *grid = new QGridLayout(panel);
    grid->setSpacing(18);
    int n = 0;
    const auto &buttons = navPageButtons();
    // Only buttons of this page are placed, four per row. n counts them, so the fifth one lands at
    // row 1, column 0.
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i].page != page) continue;
        QToolButton *b = imageButton(panel, buttons[i].caption, tileIcon(buttons[i].caption, i), 48);
        b->setObjectName(QStringLiteral("BtnPage%1_%2").arg(page).arg(n + 1));
        b->setFixedSize(100, 88);
        const int entry = menuEntryIndex(buttons[i].entry);
        connect(b, &QToolButton::clicked, this, [this, entry] { runEntry(entry); });
        grid->addWidget(b, n / 4, n % 4);
        // m_navButtons is indexed like navPageButtons across all pages and grows to full size on
        // first need. Slots belonging to pages not yet built stay null until then.
        if (m_navButtons.size() <= i) m_navButtons.resize(buttons.size());
        m_navButtons[i] = b;
        ++n;
    }
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(panel);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(2);
    return w;
}

// ---- rights

bool TFrmMain::entryAvailable(int entry)
{
    if (entry < 0 || entry >= menuEntries().size()) return false;
    const MenuEntry &e = menuEntries()[entry];
    switch (e.action) {
    case MenuAction::Screen:
    // A screen entry counts as available only when the registry can create it.
    case MenuAction::FollowUpList: return ScreenRegistry::instance().has(e.target);
    case MenuAction::ResetColumns: return true;
    // Tool entries depend on finding the program at the moment of the call, which reads the INI
    // file and searches PATH each time.
    case MenuAction::Calculator: return !DesktopTools::findTool(DesktopTools::Tool::Calculator).isEmpty();
    case MenuAction::Notepad: return !DesktopTools::findTool(DesktopTools::Tool::Notepad).isEmpty();
    default: return true;
    }
}

void TFrmMain::applyRights()
{
    for (int i = 0; i < m_menus.size(); ++i) m_menus[i]->menuAction()->setVisible(m_rights.menuVisible[i]);
    for (int i = 0; i < m_groups.size(); ++i) m_groups[i]->menuAction()->setVisible(m_rights.groupVisible[i]);
    const auto &entries = menuEntries();
    for (int i = 0; i < m_entryActions.size(); ++i) {
        const bool tool = entries[i].action == MenuAction::Calculator || entries[i].action == MenuAction::Notepad;
        const bool available = entryAvailable(i);
        // Tool entries are hidden when their program is missing, while other entries are only
        // disabled. For example, with no calculator found, its menu item disappears.
        m_entryActions[i]->setVisible(m_rights.entryVisible[i] && (!tool || available));
        m_entryActions[i]->setEnabled(available);
    }
    for (int i = 0; i < m_navButtons.size(); ++i)
        if (m_navButtons[i])
            m_navButtons[i]->setEnabled(m_rights.navEnabled[i] && entryAvailable(menuEntryIndex(navPageButtons()[i].entry)));
    for (int i = 0; i < m_quickButtons.size(); ++i)
        m_quickButtons[i]->setEnabled(m_rights.quickEnabled[i] && entryAvailable(menuEntryIndex(quickPanelButtons()[i].entry)));
    for (int i = 0; i < m_shortcuts.size(); ++i) {
        m_shortcuts[i]->setVisible(m_rights.shortcutVisible[i]);
        m_shortcuts[i]->move(8 + m_rights.shortcutLeft[i], 2);
        m_shortcuts[i]->setEnabled(entryAvailable(menuEntryIndex(shortcutButtons()[i].entry)));
    }
    for (int i = 0; i < m_leftButtons.size(); ++i) m_leftButtons[i]->setVisible(m_rights.leftVisible[i]);
    for (int i = 0; i < 6; ++i) {
        const ReminderRow &row = kReminderRows[i];
        m_viewLinks[i]->setEnabled(ScreenRegistry::instance().has(QString::fromLatin1(row.screen)));
    }
    // The left buttons are repositioned after their visibility changes, so hidden ones leave no
    // gap.
    layoutLeftButtons();
}

void TFrmMain::layoutLeftButtons()
{
    if (!m_leftPanel) return;
    const QScreen *scr = screen();
    // Falls back to the window's own height when the window is not yet on a screen.
    const int screenHeight = scr ? scr->availableGeometry().height() : height();
    const int gap = leftButtonGap(m_leftPanel->height(), screenHeight, LeftButtonHeight, LeftFirstTop, height());
    // The tops are computed from the visibility flags and are indexed like m_leftButtons.
    const QVector<int> tops = leftButtonTops(m_rights.leftVisible, LeftFirstTop, LeftButtonHeight, gap);
    for (int i = 0; i < m_leftButtons.size(); ++i) m_leftButtons[i]->move(4, tops[i]);
}

// ---- pages

void TFrmMain::showNavPage(int page)
{
    if (page < 0 || page > 8) return;
    m_pages->setCurrentIndex(page);
    // The button for the page now shown is disabled and every other left button is enabled.
    for (int i = 0; i < m_leftButtons.size(); ++i) m_leftButtons[i]->setEnabled(leftButtons()[i].page != page);
    setupPageTools(page);
}

int TFrmMain::currentNavPage() const { return m_pages->currentIndex(); }

void TFrmMain::setupPageTools(int page)
{
    // Each slot takes its visibility, caption and enabled state from pageToolSlots, and remembers
    // its entry for the click handler.
    const QVector<ToolSlot> slotList = pageToolSlots(page, HasRight);
    m_toolSlotEntry.fill(-1, PageToolSlots);
    for (int i = 0; i < PageToolSlots; ++i) {
        const ToolSlot &s = slotList[i];
        m_toolSlots[i]->setVisible(s.visible);
        m_toolSlots[i]->setText(s.caption);
        m_toolSlots[i]->setEnabled(s.enabled && entryAvailable(s.entry));
        m_toolSlotEntry[i] = s.entry;
    }
}

// ---- opening screens

void TFrmMain::runEntry(int entry)
{
    if (entry < 0 || entry >= menuEntries().size()) return;
    const MenuEntry &e = menuEntries()[entry];
    // The right is checked before any action, so exiting and the desktop tools also require it.
    if (!allowed(e.right)) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("你没有权限使用此功能！"));
        return;
    }
    switch (e.action) {
    case MenuAction::Screen:
        openScreen(e.target);
        break;
    case MenuAction::FollowUpList:
        if (!ScreenRegistry::instance().has(e.target)) return;
        // FollowUpFromReminder is set to 1 only after the screen is known to exist, just before it
        // opens.
        DM_data->FollowUpFromReminder() = 1;
        openScreen(e.target);
        break;
    case MenuAction::ShowReminders:
        showNavPage(ReminderPage);
        break;
    case MenuAction::ExitSystem:
        if (askExit()) {
            // Set before close() so that closeEvent does not ask a second time.
            m_exitConfirmed = true;
            close();
            QApplication::quit();
        }
        break;
    case MenuAction::QuickStart:
        if (!DesktopTools::openUserGuide()) ShowInfo(QStringLiteral("无法打开快速入门，请检查本机是否安装了浏览器！"), this);
        break;
    case MenuAction::ResetColumns:
        ResetAllGridColumns();
        break;
    case MenuAction::Calculator:
        if (!DesktopTools::startTool(DesktopTools::Tool::Calculator)) ShowInfo(QStringLiteral("无法启动计算器！"), this);
        break;
    case MenuAction::Notepad:
        if (!DesktopTools::startTool(DesktopTools::Tool::Notepad)) ShowInfo(QStringLiteral("无法启动记事本！"), this);
        break;
    }
}

bool TFrmMain::openScreen(const QString &key)
{
    const ScreenInfo *info = ScreenRegistry::instance().find(key);
    if (!info) return false;
    if (!allowed(info->right)) {
        ShowMessage(QStringLiteral("系统提示"), QStringLiteral("你没有权限使用此功能！"));
        return false;
    }
    return info->kind == ScreenKind::Tab ? OpenFormInTab(key) : openWindow(key);
}

bool TFrmMain::openWindow(const QString &key)
{
    const ScreenInfo *info = ScreenRegistry::instance().find(key);
    if (!info) return false;
    // A window already recorded for this key is brought to the front instead of being created
    // again.
    if (QWidget *open = m_windows.value(key)) {
        open->show();
        open->raise();
        open->activateWindow();
        return true;
    }
    QWidget *w = nullptr;
    try {
        w = info->create(this);
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("错误"), QString::fromUtf8(e.what()), QMessageBox::Critical, this);
        return false;
    }
    if (!w) return true;   // an action without a window of its own has run
    if (w->windowTitle().isEmpty()) w->setWindowTitle(info->caption);
    // A modal screen that is a dialog runs its own event loop and is deleted right after it
    // returns; it is never recorded in m_windows.
    if (auto *dialog = qobject_cast<QDialog *>(w); dialog && info->kind == ScreenKind::Modal) {
        dialog->exec();
        delete dialog;
        return true;
    }
    w->setWindowFlag(Qt::Window, true);
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    // A modal screen that is not a dialog gets application-wide modality and is otherwise kept
    // like any other window.
    if (info->kind == ScreenKind::Modal) w->setWindowModality(Qt::ApplicationModal);
    m_windows.insert(key, w);
    w->show();
    return true;
}

bool TFrmMain::OpenFormInTab(const QString &key)
{
    const ScreenInfo *info = ScreenRegistry::instance().find(key);
    if (!info) return false;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Restores the override cursor on every return, including the path through the exception
    // handler below.
    struct CursorBack {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } cursorBack;

    // A screen already open for this key has its tab shown and made current again, with its title
    // refreshed.
    if (QWidget *open = m_tabScreens.value(key)) {
        const int index = tabOfScreen(open);
        if (index >= 0) {
            m_tabs->setTabVisible(index, true);
            if (!open->windowTitle().isEmpty()) m_tabs->setTabText(index, open->windowTitle());
            m_tabs->setCurrentIndex(index);
            open->show();
            open->setFocus();
            return true;
        }
    }

    // Reuse a hidden tab, else add one.
    int index = -1;
    // The search starts at 1 because tab 0 is the home page.
    for (int i = 1; i < m_tabs->count(); ++i) {
        if (!m_tabs->isTabVisible(i)) {
            index = i;
            break;
        }
    }
    QWidget *container = nullptr;
    if (index >= 0) {
        container = m_tabs->widget(index);
        // Reusing a hidden tab still waiting on TimerClose requires stopping the timer; otherwise
        // it would remove the reused tab.
        if (m_pendingClose == container) {
            m_pendingClose = nullptr;
            TimerClose->stop();
        }
        // Any leftover screen in the reused container is deleted before the new one goes in.
        for (QWidget *child : container->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) delete child;
        m_tabs->setTabVisible(index, true);
    } else {
        container = new QWidget;
        auto *layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        index = m_tabs->addTab(container, info->caption);
    }
    m_tabs->setCurrentIndex(index);

    QWidget *screen = nullptr;
    try {
        screen = info->create(container);
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("错误"), QString::fromUtf8(e.what()), QMessageBox::Critical, this);
        screen = nullptr;
    }
    if (!screen) {
        // On failure the tab is hidden rather than removed, so the next opening can reuse it.
        m_tabs->setTabVisible(index, false);
        return false;
    }
    // Updates are off while the screen is reparented and inserted, so the tab is not painted
    // half-built.
    m_tabs->setUpdatesEnabled(false);
    screen->setParent(container);
    screen->setWindowFlags(Qt::Widget);
    screen->setProperty(ScreenKeyProperty, key);
    container->layout()->addWidget(screen);
    m_tabs->setTabText(index, screen->windowTitle().isEmpty() ? info->caption : screen->windowTitle());
    screen->show();
    m_tabs->setUpdatesEnabled(true);
    // Only screens that declare a closeRequested() signal are connected by name; any other screen
    // ends its tab through onScreenDestroyed.
    if (screen->metaObject()->indexOfSignal("closeRequested()") >= 0)
        connect(screen, SIGNAL(closeRequested()), this, SLOT(onScreenCloseRequested()));
    connect(screen, &QObject::destroyed, this, &TFrmMain::onScreenDestroyed);
    m_tabScreens.insert(key, screen);
    screen->setFocus();
    return true;
}

QWidget *TFrmMain::openScreenWidget(const QString &key) const { return m_tabScreens.value(key); }

int TFrmMain::tabOfScreen(const QWidget *screen) const
{
    // A screen belongs to tab i when its parent is that tab's container. A null screen, or one
    // outside every tab, gives -1.
    for (int i = 1; i < m_tabs->count(); ++i)
        if (screen && screen->parentWidget() == m_tabs->widget(i)) return i;
    return -1;
}

void TFrmMain::onScreenCloseRequested()
{
    auto *screen = qobject_cast<QWidget *>(sender());
    const int index = tabOfScreen(screen);
    if (index < 0) return;
    m_tabScreens.remove(screen->property(ScreenKeyProperty).toString());
    // Disconnected before deleteLater, so the screen's later destroyed signal does not run
    // onScreenDestroyed for a tab already handled here.
    disconnect(screen, nullptr, this, nullptr);
    screen->hide();
    screen->deleteLater();
    m_pendingClose = m_tabs->widget(index);
    m_pendingIndex = index;
    // The tab is hidden at once and removed 100 ms later by TimerClose, after the screen's signal
    // handler has returned.
    m_tabs->setTabVisible(index, false);
    TimerClose->start();
}

void TFrmMain::onScreenDestroyed(QObject *screen)
{
    // A screen that freed itself: its tab goes the same way.
    for (auto it = m_tabScreens.begin(); it != m_tabScreens.end(); ++it) {
        // Removes the first entry that is null or is this screen, then stops because the iterator
        // is no longer usable after erase.
        if (it.value().isNull() || it.value() == screen) {
            m_tabScreens.erase(it);
            break;
        }
    }
    for (int i = 1; i < m_tabs->count(); ++i) {
        QWidget *c = m_tabs->widget(i);
        // The first visible tab whose container has no direct child widget is treated as emptied
        // and scheduled for removal like a closing one.
        if (m_tabs->isTabVisible(i) && c->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).isEmpty()) {
            m_pendingClose = c;
            m_pendingIndex = i;
            m_tabs->setTabVisible(i, false);
            TimerClose->start();
            break;
        }
    }
}

void TFrmMain::removeTab(int index)
{
    // Index 0 is the home page and is never removed here.
    if (index <= 0 || index >= m_tabs->count()) return;
    QWidget *c = m_tabs->widget(index);
    for (QWidget *child : c->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        disconnect(child, nullptr, this, nullptr);
        // Each screen is unhooked and dropped from m_tabScreens before close(), so neither its
        // close nor its deletion with the container reaches this window's slots.
        m_tabScreens.remove(child->property(ScreenKeyProperty).toString());
        child->close();   // the screen writes its closing log line
    }
    m_tabs->removeTab(index);
    delete c;
}

void TFrmMain::CloseActiveTab()
{
    // For a pending close, the container's current index is used, together with the index
    // remembered when it was hidden; otherwise the current tab is closed. For example, if the
    // pending tab was remembered at 3 and the count after removal is 3, next is 2 and then moves
    // lower past any hidden tabs.
    int index = m_pendingClose ? m_tabs->indexOf(m_pendingClose) : m_tabs->currentIndex();
    const int remembered = m_pendingClose ? m_pendingIndex : index;
    m_pendingClose = nullptr;
    m_pendingIndex = -1;
    if (index <= 0) return;
    removeTab(index);
    int next = remembered < m_tabs->count() ? remembered : remembered - 1;
    // Skip hidden tabs on the way back to the first one.
    while (next > 0 && !m_tabs->isTabVisible(next)) --next;
    m_tabs->setCurrentIndex(std::max(next, 0));
}

void TFrmMain::TimerCloseTimer() { CloseActiveTab(); }

void TFrmMain::RzPageControl1Close(int index)
{
    // Every hidden tab is removed first, working from the end so lower indexes stay valid, and
    // index drops by one for each removed tab before it. For example, closing tab 4 while tab 2 is
    // hidden removes tab 2 and then closes what is now tab 3.
    for (int i = m_tabs->count() - 1; i > 0; --i) {
        if (m_tabs->isTabVisible(i)) continue;
        // A hidden tab waiting on TimerClose is removed here, so the timer is stopped before it
        // can fire for a container that no longer exists.
        if (m_tabs->widget(i) == m_pendingClose) {
            m_pendingClose = nullptr;
            TimerClose->stop();
        }
        if (i < index) --index;
        removeTab(i);
    }
    if (index <= 0 || index >= m_tabs->count()) return;
    removeTab(index);
    // The tab now at the closed index becomes current, or the previous one when the last tab was
    // closed.
    const int next = index < m_tabs->count() ? index : index - 1;
    m_tabs->setCurrentIndex(std::max(next, 0));
}

// ---- showing, timers, reminders

void TFrmMain::setOperatorText(const QString &text) { m_operator->setText(text); }

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    FormShow();
}

void TFrmMain::FormShow()
{
    ShellData::MainSettings settings;
    try {
        settings = ShellData::readMainSettings(DM_data->ADOConnection1);
    } catch (const DbError &e) {
        ShowMessage(QStringLiteral("错误"), e.message(), QMessageBox::Critical, this);
    }
    const QString title = productTitle() + settings.softName;
    QApplication::setApplicationDisplayName(title);
    setWindowTitle(title);
    m_bcode->setText(settings.bcode);
    // The feedback screen opens 3.5 s after the first show, but only when the session's
    // FeedbackFlag is not "1" and the setting asks for it.
    if (DM_data->FeedbackFlag != QLatin1String("1") && settings.yjtsflag == 1) TimerYijian->start();
    // System parameter 1 equal to 0 stops the announcement timer; parameter 5 equal to 1 hides the
    // menu icons.
    if (GetSysParam(1) == 0) Timer->stop();
    if (GetSysParam(5) == 1)
        for (QAction *a : m_entryActions) a->setIconVisibleInMenu(false);
    applyRights();
    showNavPage(m_rights.startPage);
    // The reminder counts are first read once, half a second after the first show, through
    // TimerTishi.
    TimerTishi->start();
    m_focusSink->setFocus();
}

void TFrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TFrmMain::FormResize() { layoutLeftButtons(); }

void TFrmMain::TimerTimer()
{
    // From the first tick on, the interval is 5 minutes. Each tick reloads the announcement, which
    // restarts its scroll from the right edge.
    Timer->setInterval(300000);
    try {
        m_announcement->setText(ShellData::readAnnouncement(DM_data->ADOConnection1));
    } catch (const DbError &e) {
        ShowMessage(QStringLiteral("错误"), e.message(), QMessageBox::Critical, this);
    }
}

void TFrmMain::TimerTishiTimer() { RzLabel65Click(); }

void TFrmMain::RzLabel65Click()
{
    // Does nothing when reminders are switched off for the session, so the counters keep their
    // last values.
    if (!DM_data->ShowReminders) return;
    try {
        const Database &db = DM_data->ADOConnection1;
        const Reminders::Counts counts = Reminders::count(db, Reminders::sessionOptions(db));
        // The counts come in the row order of kReminderRows; the i-th count goes to label
        // Tishi(i+1).
        for (int i = 0; i < 6; ++i) m_tishi[i]->setText(QString::number(counts[size_t(i)]));
    } catch (const DbError &e) {
        ShowMessage(QStringLiteral("错误"), e.message(), QMessageBox::Critical, this);
    }
}

QVector<int> TFrmMain::reminderCounts() const
{
    QVector<int> out;
    // Read back from the label texts, so a counter that was never refreshed reads as its initial
    // 0.
    for (QLabel *l : m_tishi) out << l->text().toInt();
    return out;
}

void TFrmMain::viewReminder(int counter)
{
    const ReminderRow &row = kReminderRows[counter];
    // The row's guard flag must allow viewing; otherwise the link does nothing and shows no
    // message.
    if (!CanView(DM_data->*(row.guard))) return;
    const QString key = QString::fromLatin1(row.screen);
    if (!ScreenRegistry::instance().has(key)) return;
    if (row.followUp) DM_data->FollowUpFromReminder() = 1;
    openScreen(key);
}

void TFrmMain::TimerYijianTimer()
{
    TimerYijian->stop();
    // FeedbackFlag is checked again when the timer fires, not only when it was started.
    if (DM_data->FeedbackFlag != QLatin1String("1")) openScreen(QStringLiteral("TFrmYijian"));
}

// ---- leaving

bool TFrmMain::askExit() { return AskConfirm(QStringLiteral("您是否确定要退出系统？"), this); }

void TFrmMain::closeEvent(QCloseEvent *event)
{
    // Asks only when exit was not already confirmed through the menu. Once the close is accepted
    // the flag stays set, so a later close does not ask again.
    if (!m_exitConfirmed && !askExit()) {
        event->ignore();
        return;
    }
    m_exitConfirmed = true;
    event->accept();
}
