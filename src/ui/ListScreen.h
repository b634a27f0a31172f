#pragma once
#include "core/ScreenLog.h"
#include "ui/Combos.h"
#include "core/FilterBuilder.h"
#include "core/PagedQueryModel.h"

#include <QKeySequence>
#include <QPointer>
#include <QWidget>
#include <functional>

class DataGrid;
class DbError;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;

// One condition of a query screen, declared once: its input widgets are
// placed in the filter panel and "查询" turns it into SQL with bound values.
enum class FilterKind {
    Text,        // line edit; typed text anywhere in any of `columns`
    TextEquals,  // line edit; equal to columns[0]
    IdCombo,     // drop-down with ids (ComboRole::Id); equal to columns[0]
    DateRange,   // check box `caption`, a date type out of `choices` (column), from / to dates
    Person,      // role out of `choices` (fragment with "?") and a staff drop-down (code in ComboRole::StaffCode)
    State,       // drop-down of `choices` (fragment; an empty fragment means no condition)
    ColumnText,  // drop-down of `choices` (column) and a line edit
    Check,       // check box: `sqlWhenOn` when ticked, `sqlWhenOff` otherwise
};

struct FilterDef {
    FilterKind kind = FilterKind::Text;
    QString objectName;                 // of the main input widget
    QString caption;
    QStringList columns;
    QVector<FilterChoice> choices;
    QString sqlWhenOn, sqlWhenOff;
    std::function<void(QComboBox *)> fill;   // fills a drop-down (LoadStaffCombo, LoadLookupCombo...) when the screen first shows
    bool defaultOn = false;
};

// The base of every list and query screen hosted in a work-area tab. A
// screen derived from it declares its name, grid section, select, columns,
// filters and buttons in its constructor and overrides the hooks for its own
// rules; the base keeps the conventions: opening and closing log lines,
// column layout from SYS.INI, striped grid with title-click sort, quick
// locate, export, "合计：" count, the grid's pop-up menu, the exit button and
// database errors shown while the screen stays open.
class TListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int StaffCodeRole = ComboRole::StaffCode;
    enum StandardButton { QueryButton = 1, SearchButton = 2, ExportButton = 4, CloseButton = 8 };

    explicit TListScreen(QWidget *parent = nullptr);
    ~TListScreen() override;

    QString screenName() const { return m_screenName; }
    QString gridSection() const { return m_section; }
    DataGrid *grid() const { return m_grid; }
    // The paged SQL model of the declared select.
    PagedQueryModel *model() const { return m_model; }
    // The model the grid shows: model(), or the one given to showGridModel().
    GridModel *gridModel() const;
    // Shows another model in the grid (an ItemGridModel over a result held
    // in memory): sort, layouts, quick locate, export and "合计：" work on it.
    // Null goes back to model().
    void showGridModel(GridModel *model);
    // The splitter of the grid and its companion panel (a chart), if any.
    QSplitter *companionSplitter() const { return m_companionSplitter; }
    QLabel *statusLabel() const { return m_status; }
    QWidget *filterPanel() const { return m_filterPanel; }
    QPushButton *button(const QString &objectName) const;

    // "查询": the declared select with the filters' conditions.
    virtual void runQuery();
    // The SQL and bound values "查询" would run now.
    QString currentSql(QVariantList *binds) const;
    // Opens any select of this screen (its own query dialog, a fixed list).
    // False when the database refused it (the operator was told).
    bool openQuery(const QString &selectSql, const QVariantList &binds, const QString &handler = QStringLiteral("Query"));
    bool refreshQuery(const QString &handler = QStringLiteral("Refresh"));
    void searchGrid();
    void exportGrid();
    void clearFilters();
    // "退出": settles held edits, writes the closing line and asks the host
    // to close the tab.
    void requestClose();
    // The entries of the grid's pop-up menu; the default offers the column
    // settings. A screen with its own menu adds its entries.
    virtual void fillGridMenu(QMenu *menu);

    // The panel beside the grid (a tree of categories, departments...), in a
    // splitter; its width is kept in SYS.INI (section gridSection() + "_split").
    QWidget *sidePanel() const { return m_side; }
    QSplitter *splitter() const { return m_splitter; }
    int sidePanelWidth() const;
    // Sets the width as the operator would by dragging (kept on closing).
    void setSidePanelWidth(int width);

signals:
    // The main window closes the tab (and frees the screen).
    void closeRequested();

protected:
    // ---- declaration (constructor of the derived screen)
    void setScreenName(const QString &name);
    void setGridSection(const QString &section) { m_section = section; }
    void setColumns(const QVector<GridColumn> &columns);
    void setBaseQuery(const QString &selectFrom, const QString &fixedWhere = {}, const QVariantList &fixedBinds = {});
    void setKey(const QString &keyField, const QVector<SortTerm> &defaultOrder = {});
    void setDepartScope(const QString &alias) { m_scopeAlias = alias; }
    void setOwnDocsColumn(const QString &column) { m_ownDocsColumn = column; }
    void setLogOpenClose(bool on) { m_log.setEnabled(on); }
    // The closing line names this module instead of the screen name.
    void setCloseLogName(const QString &name) { m_log.setCloseModule(name); }
    // Places the panel to the left of the grid (once per screen).
    void setSidePanel(QWidget *panel, int defaultWidth = 180);
    // Puts a panel (a chart) beside (Qt::Horizontal) or under the grid, in
    // a splitter of its own.
    void setGridCompanion(QWidget *panel, Qt::Orientation orientation);
    // A filter cell of the screen's own making, placed like the declared ones.
    void addFilterCell(QWidget *cell);
    // A further pane in the status bar, after "合计：".
    QLabel *addStatusLabel(const QString &objectName);
    // Both log lines under this module instead of the screen name.
    void setLogModule(const QString &module) { m_log.setModule(module); }
    void setQueryOnShow(bool on) { m_queryOnShow = on; }
    void setExportTitle(const QString &title) { m_exportTitle = title; }
    void addFilter(const FilterDef &def);
    QPushButton *addButton(const QString &objectName, const QString &text, int right, const std::function<void()> &handler,
                           const QKeySequence &shortcut = {});
    void addStandardButtons(int buttons);
    void addToolbarWidget(QWidget *w);
    void addToolbarStretch();

    // ---- hooks
    // Conditions of "查询"; the default adds the scope, own documents and
    // every declared filter in order.
    virtual void buildConditions(FilterBuilder &f) const;
    // After a query opened: the default shows "合计：" and the row count.
    virtual void afterQuery();
    // Double-click or Enter on a row.
    virtual void rowActivated(int row);
    // Before the first query: fill drop-downs and the like.
    virtual void prepareFirstShow() {}
    // A database error of a handler; the default shows its text.
    virtual void handleDbError(const DbError &e, const QString &handler);
    // Runs a handler's work: a rule the service refused is told ("提示"), a
    // database error goes to handleDbError. True when the work went through.
    bool attempt(const QString &handler, const std::function<void()> &work);
    // Enables the buttons that depend on rights and rows.
    virtual void updateButtons();
    // Writes the grid's held edits (model()->pendingEdits()) in one
    // transaction; true when they are saved and cleared. Asked for when the
    // screen closes with edits the operator wants to keep.
    virtual bool savePendingEdits() { return true; }
    // Before closing with held edits: "是" saves them, "否" drops them.
    // False when saving failed (the screen stays open).
    bool settlePendingEdits();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    virtual bool exportAllowed() const;

private:
    struct FilterWidgets {
        FilterDef def;
        QLineEdit *edit = nullptr;
        QComboBox *combo = nullptr;     // ids, date types, roles, states, columns
        QComboBox *combo2 = nullptr;    // staff
        QCheckBox *check = nullptr;
        QDateEdit *from = nullptr;
        QDateEdit *to = nullptr;
    };
    void applyFilter(const FilterWidgets &w, FilterBuilder &f) const;
    void showGridMenu(const QPoint &pos);
    void applySidePanelWidth(int width);
    void saveSidePanelWidth();

    QString m_screenName;
    QString m_section;
    QString m_selectFrom, m_fixedWhere;
    QVariantList m_fixedBinds;
    QString m_keyField;
    QVector<SortTerm> m_defaultOrder;
    QString m_scopeAlias;
    QString m_ownDocsColumn;
    QString m_exportTitle;
    bool m_queryOnShow = true;
    bool m_shown = false;
    ScreenLog m_log;

    PagedQueryModel *m_model;
    DataGrid *m_grid;
    QHBoxLayout *m_toolbar;
    QWidget *m_filterPanel;
    QGridLayout *m_filterLayout;
    QLabel *m_status;
    QSplitter *m_splitter = nullptr;
    QSplitter *m_companionSplitter = nullptr;
    QHBoxLayout *m_statusLayout = nullptr;
    QWidget *m_side = nullptr;
    bool m_sideChanged = false;
    QVector<FilterWidgets> m_filters;
    QHash<QString, QPointer<QPushButton>> m_buttons;
    QHash<QPushButton *, int> m_buttonRights;
};
