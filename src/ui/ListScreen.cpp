/*
 * A base list screen: a toolbar, a grid of filter cells, a query-backed data grid and a status
 * bar, with an optional side panel and companion splitter around the grid. Filters are declared
 * with addFilter. At query time, currentSql combines the fixed SELECT/WHERE with the conditions
 * built from each filter's widgets, and openQuery loads that SQL into the PagedQueryModel. Layout,
 * column settings and the side-panel width are read from and written to the ini section on first
 * show and on close. Subclasses hook in through rowActivated, prepareFirstShow, fillGridMenu and
 * handleDbError.
 */
#include "ui/ListScreen.h"
#include "ui/Widgets.h"
#include "core/AppPaths.h"
#include "core/CoreServices.h"
#include "core/IniFile.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "ui/DataGrid.h"
#include "ui/FormStyle.h"
#include "ui/GridColumns.h"
#include "ui/GridExport.h"
#include "ui/GridHelpers.h"
#include "ui/QuickLocate.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr int kFiltersPerRow = 3;

// Without a data module an empty Database is used.
Database screenDatabase() { return DM_data ? DM_data->ADOConnection1 : Database(); }

// The busy cursor for as long as a query opens.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

QComboBox *choiceCombo(const QVector<FilterChoice> &choices, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    for (const FilterChoice &ch : choices) c->addItem(ch.caption);
    return c;
}

} // namespace

TListScreen::TListScreen(QWidget *parent) : QWidget(parent)
{
    // Closing hides the screen instead of deleting it; the owner keeps it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_log.setCloseOnlyAfterOpen(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    auto *toolbar = new QFrame(this);
    toolbar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolbar = new QHBoxLayout(toolbar);
    m_toolbar->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(toolbar);

    m_filterPanel = new QFrame(this);
    m_filterPanel->setObjectName(QStringLiteral("PanelFilter"));
    m_filterLayout = new QGridLayout(m_filterPanel);
    m_filterLayout->setContentsMargins(4, 2, 4, 2);
    m_filterPanel->hide();
    layout->addWidget(m_filterPanel);

    m_model = new PagedQueryModel(screenDatabase(), this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shows the query model until showGridModel installs another.
    m_grid->setQueryModel(m_model);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);
    connect(m_grid, &QWidget::customContextMenuRequested, this, &TListScreen::showGridMenu);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) { rowActivated(i.row()); });
    // A window that cannot be read while painting is reported after the paint.
    connect(m_model, &PagedQueryModel::fetchFailed, this,
            [this](const QString &message) { handleDbError(DbError(message), QStringLiteral("Fetch")); },
            Qt::QueuedConnection);

    auto *statusBar = new QFrame(this);
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    statusBar->setFrameShape(QFrame::StyledPanel);
    m_statusLayout = new QHBoxLayout(statusBar);
    m_statusLayout->setContentsMargins(4, 1, 4, 1);
    m_status = new QLabel(statusBar);
    m_status->setObjectName(QStringLiteral("lblTotal"));
    m_statusLayout->addWidget(m_status);
    m_statusLayout->addStretch();
    layout->addWidget(statusBar);
}

TListScreen::~TListScreen()
{
    // A tab closed by the main window's own close button ends here.
    m_log.closed();
    saveSidePanelWidth();
}

void TListScreen::setSidePanel(QWidget *panel, int defaultWidth)
{
    // A side panel can be set only once. The grid moves into the splitter at its old layout
    // position, and only the grid stretches.
    if (!panel || m_splitter) return;
    auto *vl = static_cast<QVBoxLayout *>(layout());
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("SplitterSide"));
    m_splitter->setChildrenCollapsible(false);
    const int at = vl->indexOf(m_grid);
    vl->removeWidget(m_grid);
    m_side = panel;
    m_splitter->addWidget(panel);
    m_splitter->addWidget(m_grid);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    vl->insertWidget(at, m_splitter, 1);
    applySidePanelWidth(defaultWidth);
    // Only a user drag marks the width as changed, so a width applied in code is not written back
    // to the ini file.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { m_sideChanged = true; });
}

GridModel *TListScreen::gridModel() const { return m_grid->gridModel(); }

void TListScreen::showGridModel(GridModel *model) { m_grid->setGridModel(model ? model : m_model); }

void TListScreen::setGridCompanion(QWidget *panel, Qt::Orientation orientation)
{
    // The new splitter takes the grid's current place, then holds the grid and the panel in a 3:2
    // stretch.
    if (!panel || m_companionSplitter) return;
    m_companionSplitter = new QSplitter(orientation, this);
    m_companionSplitter->setObjectName(QStringLiteral("SplitterCompanion"));
    m_companionSplitter->setChildrenCollapsible(false);
    // The grid's place (the screen's layout or the side panel's splitter)
    // takes the new splitter.
    if (m_splitter) {
        const int at = m_splitter->indexOf(m_grid);
        m_splitter->replaceWidget(at, m_companionSplitter);
    } else {
        auto *vl = static_cast<QVBoxLayout *>(layout());
        const int at = vl->indexOf(m_grid);
        vl->removeWidget(m_grid);
        vl->insertWidget(at, m_companionSplitter, 1);
    }
    m_companionSplitter->addWidget(m_grid);
    m_companionSplitter->addWidget(panel);
    m_companionSplitter->setStretchFactor(0, 3);
    m_companionSplitter->setStretchFactor(1, 2);
}

void TListScreen::addFilterCell(QWidget *cell)
{
    cell->setParent(m_filterPanel);
    // The count before adding fills the three-column grid row by row; for example, the fourth cell
    // (n=3) goes to row 1, column 0. The panel stays hidden until the first cell arrives.
    const int n = m_filterLayout->count();
    m_filterLayout->addWidget(cell, n / kFiltersPerRow, n % kFiltersPerRow);
    m_filterPanel->show();
}

QLabel *TListScreen::addStatusLabel(const QString &objectName)
{
    auto *label = new QLabel(m_status->parentWidget());
    label->setObjectName(objectName);
    // Inserted before the trailing stretch, so added labels line up to the left after the total
    // label.
    m_statusLayout->insertWidget(m_statusLayout->count() - 1, label);
    return label;
}

int TListScreen::sidePanelWidth() const { return m_splitter ? m_splitter->sizes().value(0) : 0; }

void TListScreen::setSidePanelWidth(int width)
{
    applySidePanelWidth(width);
    m_sideChanged = true;
}

void TListScreen::applySidePanelWidth(int width)
{
    // When the splitter has no real size yet (a total of 0, for example), the other side is given
    // 600 px: width 200 becomes sizes {200, 600}.
    if (!m_splitter || width <= 0) return;
    const QList<int> sizes = m_splitter->sizes();
    int total = 0;
    for (int s : sizes) total += s;
    if (total <= width) total = width + 600;
    m_splitter->setSizes({width, total - width});
}

void TListScreen::saveSidePanelWidth()
{
    // Writes only after a width change and when an ini section is set. The flag is cleared so the
    // destructor does not write it again after a close.
    if (!m_splitter || !m_sideChanged || m_section.isEmpty()) return;
    m_sideChanged = false;
    IniFile ini(AppPaths::iniPath());
    ini.setValue(m_section + QStringLiteral("_split"), QStringLiteral("Width"), QString::number(sidePanelWidth()));
    ini.save();
}

void TListScreen::setScreenName(const QString &name)
{
    m_screenName = name;
    m_log.setModule(name);
    setWindowTitle(name);
}

void TListScreen::setColumns(const QVector<GridColumn> &columns)
{
    m_model->setColumns(columns);
    m_grid->setQueryModel(m_model);
}

void TListScreen::setBaseQuery(const QString &selectFrom, const QString &fixedWhere, const QVariantList &fixedBinds)
{
    m_selectFrom = selectFrom;
    m_fixedWhere = fixedWhere;
    m_fixedBinds = fixedBinds;
}

void TListScreen::setKey(const QString &keyField, const QVector<SortTerm> &defaultOrder)
{
    m_keyField = keyField;
    m_defaultOrder = defaultOrder;
}

QPushButton *TListScreen::button(const QString &objectName) const { return m_buttons.value(objectName); }

// The button's right is remembered so updateButtons can re-check it later. Tab-only focus keeps
// clicks from taking focus off the grid.
QPushButton *TListScreen::addButton(const QString &objectName, const QString &text, int right,
                                    const std::function<void()> &handler, const QKeySequence &shortcut)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    if (!shortcut.isEmpty()) b->setShortcut(shortcut);
    m_toolbar->addWidget(b);
    m_buttons.insert(objectName, b);
    m_buttonRights.insert(b, right);
    b->setEnabled(HasRight(right));
    if (handler) connect(b, &QPushButton::clicked, this, handler);
    return b;
}

void TListScreen::addStandardButtons(int buttons)
{
    // The standard buttons pass right 0 to HasRight.
    if (buttons & QueryButton) addButton(QStringLiteral("btnQuery"), QStringLiteral("查询"), 0, [this] { runQuery(); });
    if (buttons & SearchButton) addButton(QStringLiteral("btnSearch"), QStringLiteral("搜索"), 0, [this] { searchGrid(); });
    if (buttons & ExportButton) addButton(QStringLiteral("btnExport"), QStringLiteral("导出"), 0, [this] { exportGrid(); });
    if (buttons & CloseButton) addButton(QStringLiteral("btnClose"), QStringLiteral("退出"), 0, [this] { requestClose(); });
}

void TListScreen::addToolbarWidget(QWidget *w) { m_toolbar->addWidget(w); }
void TListScreen::addToolbarStretch() { m_toolbar->addStretch(); }

void TListScreen::addFilter(const FilterDef &def)
{
    FilterWidgets w;
    w.def = def;
    auto *cell = new QWidget(m_filterPanel);
    auto *h = new QHBoxLayout(cell);
    h->setContentsMargins(0, 0, 0, 0);
    auto label = [&](const QString &text, QWidget *input) { h->addWidget(inputLabel(text, input, cell)); };
    // The from/to date pair shared by the DateRange kind; both dates start at today.
    auto dates = [&] {
        w.from = new QDateEdit(QDate::currentDate(), cell);
        w.to = new QDateEdit(QDate::currentDate(), cell);
        for (QDateEdit *d : {w.from, w.to}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        }
        w.from->setObjectName(def.objectName + QStringLiteral("From"));
        w.to->setObjectName(def.objectName + QStringLiteral("To"));
        w.from->setAccessibleName(accessibleLabelText(def.caption) + QStringLiteral("从"));
        h->addWidget(w.from);
        h->addWidget(inputLabel(QStringLiteral("至"), w.to, cell));
        w.to->setAccessibleName(accessibleLabelText(def.caption) + QStringLiteral("至"));
        h->addWidget(w.to);
    };
    switch (def.kind) {
    case FilterKind::Text:
    case FilterKind::TextEquals:
        w.edit = new QLineEdit(cell);
        w.edit->setObjectName(def.objectName);
        label(def.caption, w.edit);
        h->addWidget(w.edit, 1);
        connect(w.edit, &QLineEdit::returnPressed, this, [this] { runQuery(); });
        break;
    case FilterKind::IdCombo:
    case FilterKind::State:
        w.combo = def.kind == FilterKind::State ? choiceCombo(def.choices, cell) : new QComboBox(cell);
        w.combo->setObjectName(def.objectName);
        label(def.caption, w.combo);
        h->addWidget(w.combo, 1);
        break;
    case FilterKind::DateRange:
        w.check = new QCheckBox(def.caption, cell);
        w.check->setObjectName(def.objectName);
        w.check->setChecked(def.defaultOn);
        h->addWidget(w.check);
        // A type combo appears only when there is more than one date column to choose from;
        // applyFilter then falls back to choice 0.
        if (def.choices.size() > 1) {
            w.combo = choiceCombo(def.choices, cell);
            w.combo->setObjectName(def.objectName + QStringLiteral("Type"));
            w.combo->setAccessibleName(accessibleLabelText(def.caption) + QStringLiteral("类型"));
            h->addWidget(w.combo);
        }
        dates();
        break;
    case FilterKind::Person:
        w.combo = choiceCombo(def.choices, cell);
        w.combo->setObjectName(def.objectName + QStringLiteral("Type"));
        w.combo->setAccessibleName(accessibleLabelText(def.caption) + QStringLiteral("类型"));
        h->addWidget(w.combo);
        w.combo2 = new QComboBox(cell);
        w.combo2->setObjectName(def.objectName);
        w.combo2->setAccessibleName(accessibleLabelText(def.caption));
        w.combo2->setMinimumWidth(90);
        h->addWidget(w.combo2, 1);
        break;
    case FilterKind::ColumnText:
        w.combo = choiceCombo(def.choices, cell);
        w.combo->setObjectName(def.objectName + QStringLiteral("Column"));
        w.combo->setAccessibleName(accessibleLabelText(def.caption) + QStringLiteral("列"));
        h->addWidget(w.combo);
        w.edit = new QLineEdit(cell);
        w.edit->setObjectName(def.objectName);
        w.edit->setAccessibleName(accessibleLabelText(def.caption));
        h->addWidget(w.edit, 1);
        break;
    case FilterKind::Check:
        w.check = new QCheckBox(def.caption, cell);
        w.check->setObjectName(def.objectName);
        w.check->setChecked(def.defaultOn);
        h->addWidget(w.check);
        break;
    }
    addFilterCell(cell);
    m_filters.append(w);
}

void TListScreen::applyFilter(const FilterWidgets &w, FilterBuilder &f) const
{
    const FilterDef &d = w.def;
    switch (d.kind) {
    case FilterKind::Text:
        f.contains(d.columns, w.edit->text());
        break;
    case FilterKind::TextEquals:
        if (!d.columns.isEmpty()) f.equalsText(d.columns.first(), w.edit->text());
        break;
    case FilterKind::IdCombo: {
        // An id is applied only when an item with a valid id is chosen and its text is not blank,
        // so an empty or cleared combo adds no condition.
        const QVariant id = w.combo->currentData(ComboRole::Id);
        if (!d.columns.isEmpty() && id.isValid() && !w.combo->currentText().trimmed().isEmpty())
            f.equalsId(d.columns.first(), id.toLongLong());
        break;
    }
    case FilterKind::DateRange:
        if (w.check->isChecked() && !d.choices.isEmpty())
            f.dateRange(d.choices.value(w.combo ? w.combo->currentIndex() : 0).sql, w.from->date(), w.to->date());
        break;
    case FilterKind::Person:
        // An empty person selection adds no condition, whatever the type combo shows.
        if (!w.combo2->currentText().trimmed().isEmpty())
            f.person(d.choices, w.combo->currentIndex(), w.combo2->currentData(StaffCodeRole).toString());
        break;
    case FilterKind::State:
        f.choice(d.choices, w.combo->currentIndex());
        break;
    case FilterKind::ColumnText:
        f.columnContains(d.choices, w.combo->currentIndex(), w.edit->text());
        break;
    case FilterKind::Check:
        f.add(w.check->isChecked() ? d.sqlWhenOn : d.sqlWhenOff);
        break;
    }
}

void TListScreen::buildConditions(FilterBuilder &f) const
{
    // isNull and not isEmpty: an alias set to an empty string still applies the department scope.
    if (!m_scopeAlias.isNull()) f.departScope(m_scopeAlias);
    if (!m_ownDocsColumn.isEmpty()) f.ownDocsOnly(m_ownDocsColumn);
    for (const FilterWidgets &w : m_filters) applyFilter(w, f);
}

QString TListScreen::currentSql(QVariantList *binds) const
{
    FilterBuilder f(m_model->database().dialect());
    buildConditions(f);
    // "WHERE 1 = 1" lets both the fixed clause and the built conditions append with AND. Binds
    // list the fixed ones first, matching the placeholder order in the SQL.
    QString sql = m_selectFrom + QStringLiteral(" WHERE 1 = 1");
    if (!m_fixedWhere.trimmed().isEmpty()) sql += QStringLiteral(" AND (") + m_fixedWhere + QLatin1Char(')');
    sql += f.where();
    if (binds) *binds = m_fixedBinds + f.binds();
    return sql;
}

void TListScreen::runQuery()
{
    QVariantList binds;
    const QString sql = currentSql(&binds);
    openQuery(sql, binds, QStringLiteral("btnQueryClick"));
}

bool TListScreen::openQuery(const QString &selectSql, const QVariantList &binds, const QString &handler)
{
    try {
        // The busy cursor is restored when the try block is left, before the error is reported.
        BusyCursor busy;
        m_grid->clearSelection();
        m_model->setQuery(selectSql, binds, m_keyField, m_defaultOrder);
        SetFieldDisplayFormats(m_model);
        m_grid->showSortIndicator();
    } catch (const DbError &e) {
        // The status total and buttons are updated even after a failed open, so they match what
        // the model now holds.
        afterQuery();
        updateButtons();
        handleDbError(e, handler);
        return false;
    }
    afterQuery();
    updateButtons();
    return true;
}

bool TListScreen::refreshQuery(const QString &handler)
{
    // Only an open query can be refreshed; a failed refresh leaves the status and buttons as they
    // were.
    if (!m_model->isOpen()) return false;
    try {
        BusyCursor busy;
        m_grid->clearSelection();
        m_model->refresh();
    } catch (const DbError &e) {
        handleDbError(e, handler);
        return false;
    }
    afterQuery();
    updateButtons();
    return true;
}

void TListScreen::afterQuery()
{
    // Counts the rows of the model the grid shows, which may be a companion model and not the
    // query model.
    m_status->setText(QStringLiteral("合计：") + QString::number(gridModel()->dataRowCount()));
}

void TListScreen::rowActivated(int) {}

void TListScreen::handleDbError(const DbError &e, const QString &)
{
    // Any override cursor left by the failing step is removed before the modal message.
    RestoreCursor();
    ShowMessage(QStringLiteral("错误"), e.message(), QMessageBox::Critical, this);
}

bool TListScreen::attempt(const QString &handler, const std::function<void()> &work)
{
    try {
        // Rule errors give a plain notice; database errors go through handleDbError, which
        // subclasses can override.
        work();
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        return false;
    } catch (const DbError &e) {
        handleDbError(e, handler);
        return false;
    }
    return true;
}

bool TListScreen::exportAllowed() const { return DM_data && DM_data->CanExport; }

void TListScreen::updateButtons()
{
    for (auto it = m_buttonRights.constBegin(); it != m_buttonRights.constEnd(); ++it)
        it.key()->setEnabled(HasRight(it.value()));
    // Export needs both the button's right and the data module's export permission.
    if (QPushButton *b = button(QStringLiteral("btnExport"))) b->setEnabled(b->isEnabled() && exportAllowed());
}

void TListScreen::searchGrid()
{
    QuickLocate(m_grid, m_grid->currentColumn() >= 0 ? m_grid->currentColumn() : m_grid->logicalAt(0), this);
}

void TListScreen::exportGrid()
{
    // An empty grid or a missing permission makes the button do nothing. The file goes to the
    // temporary folder and is opened afterwards.
    if (!exportAllowed() || gridModel()->dataRowCount() == 0) return;
    ExportGridToExcel(m_grid, m_exportTitle.isEmpty() ? m_screenName : m_exportTitle, QString(), {}, this);
}

void TListScreen::clearFilters()
{
    for (FilterWidgets &w : m_filters) {
        if (w.edit) w.edit->clear();
        // Id combos return to no selection and other combos to their first choice; checks go back
        // to their defaults.
        if (w.combo) w.combo->setCurrentIndex(w.def.kind == FilterKind::IdCombo ? -1 : 0);
        if (w.combo2) w.combo2->setCurrentIndex(-1);
        if (w.check) w.check->setChecked(w.def.defaultOn);
    }
}

bool TListScreen::settlePendingEdits()
{
    // An open cell editor is committed first, so its value counts as a pending edit. Declining
    // discards the edits and still lets the close go on.
    m_grid->commitEdit();
    if (!m_model->hasPendingEdits()) return true;
    if (AskConfirm(QStringLiteral("数据已修改，是否保存？"), this)) return savePendingEdits();
    m_model->clearPendingEdits();
    return true;
}

void TListScreen::requestClose()
{
    if (!settlePendingEdits()) return;
    saveSidePanelWidth();
    m_log.closed();
    // A connected host (such as a tab container) decides how the screen goes away. Otherwise
    // close() runs closeEvent, which finds no pending edits left.
    if (isSignalConnected(QMetaMethod::fromSignal(&TListScreen::closeRequested))) emit closeRequested();
    else close();
}

void TListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs once per screen; later shows only call the base handler.
    if (m_shown) return;
    m_shown = true;
    InitFormStyle(this);
    m_log.opened();
    if (!m_section.isEmpty()) {
        LoadGridColumns(m_grid, m_section);
        LoadGridColumnOrder(m_grid, m_section + QStringLiteral("_sx"));
        if (m_splitter) {
            const int width = IniFile(AppPaths::iniPath()).value(m_section + QStringLiteral("_split"), QStringLiteral("Width")).toInt();
            if (width > 0) applySidePanelWidth(width);
        }
    }
    for (FilterWidgets &w : m_filters) {
        QComboBox *target = w.def.kind == FilterKind::Person ? w.combo2 : w.combo;
        if (w.def.fill && target) {
            try {
                // A failing fill is reported and the other filters are still filled. Id and person
                // combos then start with nothing chosen, so they add no condition.
                w.def.fill(target);
            } catch (const DbError &e) {
                handleDbError(e, QStringLiteral("FormShow"));
            }
            if (w.def.kind == FilterKind::IdCombo || w.def.kind == FilterKind::Person) target->setCurrentIndex(-1);
        }
    }
    prepareFirstShow();
    updateButtons();
    // The query runs on show only after prepareFirstShow, and only when a base query was set.
    if (m_queryOnShow && !m_selectFrom.isEmpty()) runQuery();
}

void TListScreen::closeEvent(QCloseEvent *event)
{
    if (!settlePendingEdits()) {
        event->ignore();
        return;
    }
    saveSidePanelWidth();
    m_log.closed();
    QWidget::closeEvent(event);
}

bool TListScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return or Enter on a current row activates it like a double click and is consumed, so
        // the grid does not also handle the key.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_grid->currentRow() >= 0) {
            rowActivated(m_grid->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TListScreen::fillGridMenu(QMenu *menu)
{
    if (m_section.isEmpty()) return;
    menu->addAction(QStringLiteral("设置显示列"), this, [this] { ShowGridColumnDialog(m_grid, m_section, this); });
    menu->addAction(QStringLiteral("恢复默认列"), this, [this] { ResetGridColumns(m_section); });
}

void TListScreen::showGridMenu(const QPoint &pos)
{
    QMenu menu(this);
    fillGridMenu(&menu);
    // Without an ini section the menu stays empty and is not shown.
    if (menu.isEmpty()) return;
    menu.exec(m_grid->viewport()->mapToGlobal(pos));
}
