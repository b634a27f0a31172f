/*
 * Voucher screens. TFrmCashCouponInfo is the list, with filters, state colours, totals, and void,
 * restore and delete for one voucher or for the whole query. TFrmCashCouponInfoEdit issues one
 * code, codes one per line or a numbered range, or changes one saved voucher.
 * TFrmCashCouponInfoDao runs the spreadsheet import with the ticked stores as its target. The list
 * reads the server's date on each query and uses that one date for the select, the state filter
 * and the totals. Every action goes through VoucherService, and the list is queried again
 * afterwards.
 */
#include "vouchers/VoucherScreens.h"
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "shell/ScreenRegistry.h"
#include "ui/Combos.h"
#include "ui/DataGrid.h"
#include "ui/Messages.h"
#include "ui/MoneyEdit.h"
#include "ui/Widgets.h"
#include "vouchers/VoucherImport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace VoucherService;

namespace {

// Used as the list's title and screen name, as the editor's base caption and as the registered
// screen's caption.
const QString kModule = QStringLiteral("代金券");

// Empty when there is no DM_data session; every service call here receives this as the operator.
QString userId() { return DM_data ? DM_data->UserId : QString(); }

// Status bar amounts are shown with two decimals.
QString amount(const Money &m) { return m.toString(2); }

// "使用范围": every department with a tick box; the ids of the ticked ones.
void fillStores(QListWidget *list, const QList<qint64> &ticked = {})
{
    // The list is cleared first, so calling this again does not add duplicate entries.
    list->clear();
    for (const Store &s : storeChoices(appDatabase())) {
        auto *it = new QListWidgetItem(s.name, list);
        // The department id is stored under Qt::UserRole; tickedStores reads it back from there.
        it->setData(Qt::UserRole, s.id);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        it->setCheckState(ticked.contains(s.id) ? Qt::Checked : Qt::Unchecked);
    }
}

// Returns ids in list order. An empty result means no store is ticked, which the captions say
// stands for every store.
QList<qint64> tickedStores(const QListWidget *list)
{
    QList<qint64> out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) out << list->item(i)->data(Qt::UserRole).toLongLong();
    return out;
}

QDateTimeEdit *dateTimeBox(QWidget *parent, const char *name, const QString &format)
{
    auto *e = new QDateTimeEdit(parent);
    // The object name is the column name, so focusOn can find the box with findChild from the
    // field an InputError names.
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(format);
    e->setCalendarPopup(true);
    return e;
}

} // namespace

// ---------------------------------------------------------------- 代金券

TFrmCashCouponInfo::TFrmCashCouponInfo(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("TFrmCashCouponInfo"));
    setWindowTitle(kModule);
    setScreenName(kModule);
    setGridSection(QStringLiteral("DBGrid1_CashCoupon"));
    setExportTitle(QStringLiteral("代金券信息表"));
    // The list is not queried when it is shown; prepareFirstShow only sets the dates, and the
    // operator starts the query.
    setQueryOnShow(false);
    setDepartScope(QStringLiteral("a"));
    // The last three columns carry the row id, the flag bits and the expired marker that
    // currentId, currentFlag and rowStyle read.
    setColumns({
        {QStringLiteral("DjCode"), QStringLiteral("代金券号"), 110},
        {QStringLiteral("DjFlagName"), QStringLiteral("状态"), 70},
        {QStringLiteral("Moneys"), QStringLiteral("发行金额"), 70, ColumnKind::Money},
        {QStringLiteral("FabuDate"), QStringLiteral("发布日期"), 120, ColumnKind::DateTime},
        {QStringLiteral("BeginDate"), QStringLiteral("开始日期"), 80, ColumnKind::Date},
        {QStringLiteral("EndDate"), QStringLiteral("到期日期"), 80, ColumnKind::Date},
        {QStringLiteral("DepartName"), QStringLiteral("发布部门"), 80},
        {QStringLiteral("JsrManName"), QStringLiteral("经手人"), 60},
        {QStringLiteral("Notes"), QStringLiteral("备注"), 120},
        {QStringLiteral("SyDate"), QStringLiteral("使用日期"), 120, ColumnKind::DateTime},
        {QStringLiteral("SyDanCode"), QStringLiteral("业务单号"), 130},
        {QStringLiteral("SyDepartName"), QStringLiteral("使用部门"), 80},
        {QStringLiteral("SyJsrManName"), QStringLiteral("操作人"), 60},
        {QStringLiteral("SyMoneys"), QStringLiteral("使用金额"), 70, ColumnKind::Money},
        {QStringLiteral("SyNotes"), QStringLiteral("使用备注"), 120},
        {QStringLiteral("DjRecnum"), QStringLiteral("编号"), 50, ColumnKind::Int, true, false, false},
        {QStringLiteral("DjFlag"), QStringLiteral("状态位"), 50, ColumnKind::Int, true, false, false},
        {QStringLiteral("EndInt"), QStringLiteral("过期"), 40, ColumnKind::Int, true, false, false},
    });
    setKey(QStringLiteral("DjRecnum"), {{QStringLiteral("DjRecnum"), Qt::AscendingOrder}});

    addStandardButtons(QueryButton);
    addButton(QStringLiteral("btnAdd"), QStringLiteral("新增"), RightAdd, [this] { btnAddClick(); });
    addButton(QStringLiteral("btnEdit"), QStringLiteral("修改"), RightChange, [this] { btnEditClick(); });
    addButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), RightDelete, [this] { btnDeleteClick(); });
    // The More button has no right of its own; updateButtons enables its menu actions one by one.
    QPushButton *more = addButton(QStringLiteral("btnMore"), QStringLiteral("更多"), 0, {});
    m_more = new QMenu(more);
    m_actVoid = m_more->addAction(QStringLiteral("作废"), this, [this] { voidCurrent(true); });
    m_actRestore = m_more->addAction(QStringLiteral("反作废"), this, [this] { voidCurrent(false); });
    m_more->addSeparator();
    m_actVoidAll = m_more->addAction(QStringLiteral("全部作废"), this, [this] { batchAction(BatchAction::VoidAll); });
    m_actRestoreAll = m_more->addAction(QStringLiteral("全反作废"), this, [this] { batchAction(BatchAction::RestoreAll); });
    m_actDeleteAll = m_more->addAction(QStringLiteral("全部删除"), this, [this] { batchAction(BatchAction::DeleteAll); });
    more->setMenu(m_more);
    // Import uses the add right, the same right the importer checks again for every row.
    addButton(QStringLiteral("btnImport"), QStringLiteral("导入"), RightAdd, [this] { btnImportClick(); });
    addStandardButtons(SearchButton | ExportButton | CloseButton);
    addToolbarStretch();

    FilterDef dates{FilterKind::DateRange, QStringLiteral("chkDate"), QStringLiteral("日期")};
    // Each choice pairs a caption with the column the date range filters on: the issue date or the
    // use date.
    dates.choices = {{QStringLiteral("发布日期"), QStringLiteral("a.FabuDate")}, {QStringLiteral("使用日期"), QStringLiteral("a.SyDate")}};
    addFilter(dates);
    // Both department filters load lookup list 2 with an empty entry placed first.
    const auto departments = [](QComboBox *c) {
        LoadLookupCombo(c, 2);
        c->insertItem(0, QString());
    };
    FilterDef depart{FilterKind::IdCombo, QStringLiteral("cbDepart"), QStringLiteral("发布部门"), {QStringLiteral("a.DepartID")}};
    depart.fill = departments;
    addFilter(depart);
    FilterDef used{FilterKind::IdCombo, QStringLiteral("cbSyDepart"), QStringLiteral("使用部门"), {QStringLiteral("a.SyDepartID")}};
    used.fill = departments;
    addFilter(used);
    addFilter({FilterKind::Text, QStringLiteral("edtCode"), QStringLiteral("代金券号"), {QStringLiteral("a.DjCode")}});
    addFilter({FilterKind::Text, QStringLiteral("edtDanCode"), QStringLiteral("业务单号"), {QStringLiteral("a.SyDanCode")}});
    addFilter({FilterKind::Text, QStringLiteral("edtNotes"), QStringLiteral("备注"), {QStringLiteral("a.Notes")}});
    FilterDef handler{FilterKind::Person, QStringLiteral("cbJsr"), QStringLiteral("经手人")};
    // The handler choice is a condition with a placeholder for the picked staff code.
    handler.choices = {{QStringLiteral("经手人"), QStringLiteral("a.JsrMan = ?")}};
    handler.fill = [](QComboBox *c) { LoadStaffCombo(c, -1, {}, true); };
    addFilter(handler);
    // The state needs today's date: its condition is added in buildConditions.
    FilterDef state{FilterKind::State, QStringLiteral("cbState"), QStringLiteral("状态")};
    // The state choices have no condition of their own; buildConditions adds one from the selected
    // index.
    for (const QString &s : stateChoices()) state.choices.append({s, QString()});
    addFilter(state);
    // Pressing Enter in any text box of the filter panel runs the query.
    for (QLineEdit *e : filterPanel()->findChildren<QLineEdit *>())
        connect(e, &QLineEdit::returnPressed, this, [this] { runQuery(); });

    // Legend and row colours agree: void red, used blue, expired purple.
    model()->rowStyle = [](const QSqlRecord &r, int, int role) -> QVariant {
        // Only the text colour is set; every other role falls back to the default.
        if (role != Qt::ForegroundRole) return {};
        const qint64 flag = r.value(QStringLiteral("DjFlag")).toLongLong();
        // Used is tested before void, so a voucher that is both used and void shows blue. Purple
        // appears only when neither bit is set and EndInt is 1.
        if (flag & UsedBit) return QColor(Qt::blue);
        if (flag & VoidBit) return QColor(Qt::red);
        if (r.value(QStringLiteral("EndInt")).toInt() == 1) return QColor(0x80, 0x00, 0x80);
        return {};
    };
    // These labels are filled in afterQuery.
    m_lblIssued = addStatusLabel(QStringLiteral("lblIssued"));
    m_lblUsed = addStatusLabel(QStringLiteral("lblUsed"));
    m_lblVoid = addStatusLabel(QStringLiteral("lblVoid"));
    m_lblExpired = addStatusLabel(QStringLiteral("lblExpired"));
    addStatusLabel(QStringLiteral("lblColours"))->setText(QStringLiteral("颜色提示：红色已作废、蓝色为已使用、紫色已过期"));
    // Moving the current row enables or disables the row actions again.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });
}

void TFrmCashCouponInfo::prepareFirstShow()
{
    // Every date box in the filter panel starts at the server's date. Setting m_today here also
    // lets afterQuery compute totals.
    m_today = GetServerDateTime().date();
    for (QDateEdit *d : filterPanel()->findChildren<QDateEdit *>()) d->setDate(m_today);
    updateButtons();
}

void TFrmCashCouponInfo::runQuery()
{
    // The states are worked out against the server's date of this query.
    m_today = GetServerDateTime().date();
    // listSelect receives m_today, and buildConditions reads it too, so the select and the state
    // condition use the same day.
    QVariantList binds;
    const QString select = listSelect(&binds, m_today);
    setBaseQuery(select, {}, binds);
    TListScreen::runQuery();
}

void TFrmCashCouponInfo::buildConditions(FilterBuilder &f) const
{
    TListScreen::buildConditions(f);
    auto *state = filterPanel()->findChild<QComboBox *>(QStringLiteral("cbState"));
    // Without the combo box, index 0 is used.
    addStateCondition(f, state ? state->currentIndex() : 0, m_today);
}

void TFrmCashCouponInfo::afterQuery()
{
    TListScreen::afterQuery();
    // Totals are reset first, so a failed or skipped totals query leaves the default values in the
    // labels instead of the previous query's figures.
    m_totals = {};
    try {
        QVariantList binds;
        const QString sql = currentSql(&binds);
        // Totals come from currentSql, the whole filtered query and not only the rows loaded into
        // the grid. They are skipped while no date has been read.
        if (!m_today.isNull()) m_totals = totals(appDatabase(), sql, binds);
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("Totals"));
    }
    statusLabel()->setText(QStringLiteral("合计：%1条").arg(model()->rowCount()));
    m_lblIssued->setText(QStringLiteral("发布金额：") + amount(m_totals.issued));
    // The used amount is followed by the remaining amount in brackets.
    m_lblUsed->setText(QStringLiteral("已用金额：") + amount(m_totals.used) + QStringLiteral("(剩余未用%1)").arg(amount(m_totals.usedRemaining)));
    m_lblVoid->setText(QStringLiteral("作废金额：") + amount(m_totals.voided));
    m_lblExpired->setText(QStringLiteral("过期金额：") + amount(m_totals.expired));
    updateButtons();
}

QVariant TFrmCashCouponInfo::currentId() const
{
    const int row = grid()->currentRow();
    // Returns an invalid QVariant when there is no current row; callers use isValid to tell that
    // nothing is selected.
    if (row < 0 || row >= model()->rowCount()) return {};
    return model()->value(row, QStringLiteral("DjRecnum"));
}

qint64 TFrmCashCouponInfo::currentFlag() const
{
    const int row = grid()->currentRow();
    // Returns 0 when there is no row, so the row counts as neither used nor void.
    if (row < 0 || row >= model()->rowCount()) return 0;
    return model()->value(row, QStringLiteral("DjFlag")).toLongLong();
}

QList<qint64> TFrmCashCouponInfo::listedIds() const
{
    // Every row of the query, not only the rows fetched so far.
    QList<qint64> ids;
    QVariantList binds;
    const QString sql = currentSql(&binds);
    // The current query is wrapped as a subquery and run at call time, so the ids reflect the
    // database and the filters at the moment of the batch.
    for (const QSqlRecord &r : Sql::rows(appDatabase(), QStringLiteral("SELECT DjRecnum FROM (") + sql + QStringLiteral(") AS t"), binds))
        ids << r.value(0).toLongLong();
    return ids;
}

void TFrmCashCouponInfo::updateButtons()
{
    // The base sets the buttons first; the lambda below can only switch a button off, never turn
    // on one the base disabled.
    TListScreen::updateButtons();
    const bool row = currentId().isValid();
    const qint64 flag = currentFlag();
    const bool used = flag & UsedBit;
    const bool isVoid = flag & VoidBit;
    const auto enable = [this](const char *name, bool on) {
        if (QPushButton *b = button(QString::fromLatin1(name))) b->setEnabled(b->isEnabled() && on);
    };
    // A used voucher cannot be edited or deleted.
    enable("btnEdit", row && !used);
    enable("btnDelete", row && !used);
    const bool rows = model()->rowCount() > 0;
    const bool mayVoid = HasRight(RightVoid);
    if (m_actVoid) {
        // Void needs an unused voucher that is not void yet. Restore needs only the void bit, so a
        // used, void voucher can still be restored.
        m_actVoid->setEnabled(mayVoid && row && !used && !isVoid);
        m_actRestore->setEnabled(mayVoid && row && isVoid);
        // The batch actions need at least one listed row and work on the whole query, not on the
        // selection.
        m_actVoidAll->setEnabled(mayVoid && rows);
        m_actRestoreAll->setEnabled(mayVoid && rows);
        m_actDeleteAll->setEnabled(HasRight(RightDeleteAll) && rows);
    }
}

void TFrmCashCouponInfo::fillGridMenu(QMenu *menu)
{
    // The context menu shares its QAction objects with the More menu, so the states are refreshed
    // before they are shown.
    updateButtons();
    menu->addAction(m_actVoid);
    menu->addAction(m_actRestore);
    menu->addSeparator();
    TListScreen::fillGridMenu(menu);
}

void TFrmCashCouponInfo::rowActivated(int row)
{
    if (row < 0) return;
    // Activating a row opens the editor only when the Edit button is enabled, which means the
    // right is held and the voucher is not used.
    if (QPushButton *b = button(QStringLiteral("btnEdit")); b && b->isEnabled()) btnEditClick();
}

void TFrmCashCouponInfo::btnAddClick()
{
    // Passing 0 opens the editor in new mode; the list is queried again whatever the dialog
    // returned.
    OpenVoucherEdit(0, this);
    runQuery();
}

void TFrmCashCouponInfo::btnEditClick()
{
    const QVariant id = currentId();
    if (!id.isValid()) return;
    QString reason;
    // lockedReason is read first; a non-empty reason is shown, and the editor is not opened.
    if (!attempt(QStringLiteral("btnEditClick"), [&] { reason = lockedReason(appDatabase(), id.toLongLong()); })) return;
    if (!reason.isEmpty()) {
        ShowInfo(reason, this);
        return;
    }
    OpenVoucherEdit(id.toLongLong(), this);
    refreshQuery(QStringLiteral("btnEditClick"));
}

void TFrmCashCouponInfo::btnDeleteClick()
{
    const QVariant id = currentId();
    if (!id.isValid()) return;
    // The trimmed code appears in the confirmation question.
    const QString code = model()->value(grid()->currentRow(), QStringLiteral("DjCode")).toString().trimmed();
    if (!AskConfirm(QStringLiteral("您是否确定要删除代金券“%1”？").arg(code), this)) return;
    if (!attempt(QStringLiteral("btnDeleteClick"), [&] { VoucherService::remove(appDatabase(), id.toLongLong(), userId()); })) return;
    refreshQuery(QStringLiteral("btnDeleteClick"));
}

void TFrmCashCouponInfo::voidCurrent(bool makeVoid)
{
    const QVariant id = currentId();
    if (!id.isValid()) return;
    if (!AskConfirm(makeVoid ? QStringLiteral("您是否确定要作废代金券信息？") : QStringLiteral("您是否确定要反作废代金券信息？"), this))
        return;
    // Void and restore share one path; only the name given to attempt for error reporting and the
    // messages differ.
    if (!attempt(makeVoid ? QStringLiteral("N_ZuofeiClick") : QStringLiteral("N_FanZuofeiClick"),
                 [&] { setVoid(appDatabase(), id.toLongLong(), makeVoid, userId()); }))
        return;
    ShowInfo(makeVoid ? QStringLiteral("作废成功!") : QStringLiteral("反作废成功!"), this);
    refreshQuery();
}

void TFrmCashCouponInfo::batchAction(BatchAction action)
{
    // The ids come from listedIds, that is every row of the current query. If attempt fails, no
    // success message is shown.
    if (!attempt(QStringLiteral("BatchAction"), [&] { batch(appDatabase(), action, listedIds(), userId()); })) return;
    ShowInfo(QStringLiteral("批量操作成功!"), this);
    runQuery();
}

void TFrmCashCouponInfo::btnImportClick()
{
    // The dialog is modal; the list is queried again once it closes.
    TFrmCashCouponInfoDao form(this);
    form.exec();
    runQuery();
}

// ---------------------------------------------------------------- 代金券添加 / 修改

TFrmCashCouponInfoEdit::TFrmCashCouponInfoEdit(qint64 djRecnum, QWidget *parent) : TRecordEditor(parent), m_id(djRecnum)
{
    setObjectName(QStringLiteral("TFrmCashCouponInfoEdit"));
    auto *lay = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    // Tab 0 is the single code, tab 1 is one code per line, and tab 2 is a numbered range; save
    // picks the issue path by this index.
    tabs->setObjectName(QStringLiteral("PageControl1"));
    auto *single = new QWidget(tabs);
    auto *singleLay = new QGridLayout(single);
    edtCode = namedLineEdit(single, QStringLiteral("edtCode"), 60);
    singleLay->addWidget(inputLabel(QStringLiteral("代金券号"), edtCode, single), 0, 0);
    singleLay->addWidget(edtCode, 0, 1);
    singleLay->setRowStretch(1, 1);
    tabs->addTab(single, QStringLiteral("单个号码"));
    auto *lines = new QWidget(tabs);
    auto *linesLay = new QVBoxLayout(lines);
    memoCodes = new QPlainTextEdit(lines);
    memoCodes->setObjectName(QStringLiteral("memoCodes"));
    linesLay->addWidget(inputLabel(QStringLiteral("代金券号(一行一个)"), memoCodes, lines));
    linesLay->addWidget(memoCodes);
    tabs->addTab(lines, QStringLiteral("批量(一行一个)"));
    auto *range = new QWidget(tabs);
    auto *rangeLay = new QGridLayout(range);
    edtPrefix = namedLineEdit(range, QStringLiteral("edtPrefix"), 11);
    edtStart = namedLineEdit(range, QStringLiteral("edtStart"), 4);
    edtEnd = namedLineEdit(range, QStringLiteral("edtEnd"), 4);
    rangeLay->addWidget(inputLabel(QStringLiteral("号码前缀"), edtPrefix, range), 0, 0);
    rangeLay->addWidget(edtPrefix, 0, 1, 1, 3);
    rangeLay->addWidget(inputLabel(QStringLiteral("号码开始段"), edtStart, range), 1, 0);
    rangeLay->addWidget(edtStart, 1, 1);
    rangeLay->addWidget(inputLabel(QStringLiteral("号码结束段"), edtEnd, range), 1, 2);
    rangeLay->addWidget(edtEnd, 1, 3);
    rangeLay->addWidget(new QLabel(QStringLiteral("例：前缀 D1398008，1 至 9999，生成 D13980080001 … D13980089999"), range), 2, 0, 1, 4);
    rangeLay->setRowStretch(3, 1);
    tabs->addTab(range, QStringLiteral("批量(号码段)"));
    lay->addWidget(tabs);

    auto *form = new QGridLayout;
    // The issue date includes hours and minutes; the start and end dates show only the day.
    dtFabu = dateTimeBox(this, "FabuDate", QStringLiteral("yyyy-MM-dd hh:mm"));
    edtMoneys = new TMoneyEdit(this);
    edtMoneys->setObjectName(QStringLiteral("Moneys"));
    // Negative amounts are not accepted.
    edtMoneys->setAllowNegative(false);
    cbDepart = new QComboBox(this);
    cbDepart->setObjectName(QStringLiteral("DepartID"));
    cbJsr = new QComboBox(this);
    cbJsr->setObjectName(QStringLiteral("JsrMan"));
    dtBegin = dateTimeBox(this, "BeginDate", QStringLiteral("yyyy-MM-dd"));
    dtEnd = dateTimeBox(this, "EndDate", QStringLiteral("yyyy-MM-dd"));
    edtNotes = namedLineEdit(this, QStringLiteral("Notes"));
    // Places a label in column col*2 and its input in the next column, so col 1 takes columns 2
    // and 3.
    const auto pair = [&](int row, int col, const QString &caption, QWidget *w) {
        form->addWidget(inputLabel(caption, w, this), row, col * 2);
        form->addWidget(w, row, col * 2 + 1);
    };
    pair(0, 0, QStringLiteral("发布日期"), dtFabu);
    pair(0, 1, QStringLiteral("发行金额"), edtMoneys);
    pair(1, 0, QStringLiteral("发布部门"), cbDepart);
    pair(1, 1, QStringLiteral("经手人"), cbJsr);
    pair(2, 0, QStringLiteral("开始日期"), dtBegin);
    pair(2, 1, QStringLiteral("到期日期"), dtEnd);
    form->addWidget(inputLabel(QStringLiteral("备注"), edtNotes, this), 3, 0);
    // Notes span three columns across the full width of the form.
    form->addWidget(edtNotes, 3, 1, 1, 3);
    lay->addLayout(form);
    lstStores = new QListWidget(this);
    lstStores->setObjectName(QStringLiteral("lstStores"));
    lstStores->setMaximumHeight(110);
    lay->addWidget(inputLabel(QStringLiteral("使用范围(不选为所有门店)"), lstStores, this));
    lay->addWidget(lstStores);

    auto *row = navigationRow();
    row->addStretch();
    btnSave = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    btnClose = namedButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    row->addWidget(btnSave);
    row->addWidget(btnClose);
    lay->addLayout(row);
    addSaveButton(btnSave);
    for (QWidget *w : std::initializer_list<QWidget *>{edtCode, memoCodes, edtPrefix, edtStart, edtEnd, dtFabu, edtMoneys, cbDepart,
                                                       cbJsr, dtBegin, dtEnd, edtNotes, lstStores})
        addInput(w);
    connect(btnSave, &QPushButton::clicked, this, [this] {
        // The dialog closes only when save succeeds; on failure it stays open with the operator's
        // input.
        if (save()) accept();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // What the window shows: the lists, the server's time, the operator as handler.
    const QString caption = djRecnum > 0 ? QStringLiteral("代金券修改") : QStringLiteral("代金券添加");
    setBaseCaption(kModule, QStringLiteral("添加"), QStringLiteral("修改"));
    setLogModule(caption);
    try {
        LoadLookupCombo(cbDepart, 2);
        LoadStaffCombo(cbJsr, -1);
        // Defaults are the server's time for issue and start, 365 days later for the end, and the
        // operator as handler. An existing voucher's columns then overwrite them.
        const QDateTime now = GetServerDateTime();
        dtFabu->setDateTime(now);
        dtBegin->setDateTime(now);
        dtEnd->setDateTime(now.addDays(365));
        ComboSelectByCode(cbJsr, userId());
        if (djRecnum <= 0) {
            // A new voucher starts with no store ticked, which means every store.
            fillStores(lstStores);
        } else {
            const auto rows = Sql::rows(appDatabase(), QStringLiteral("SELECT * FROM CashCouponInfo WHERE DjRecnum = ?"), {djRecnum});
            // A missing row is caught below like any load error; loadFailed is called and
            // canChange then refuses to save.
            if (rows.isEmpty()) throw RuleError(QStringLiteral("该代金券已不存在!"));
            const QSqlRecord &r = rows.first();
            edtCode->setText(r.value(QStringLiteral("DjCode")).toString().trimmed());
            dtFabu->setDateTime(Sql::toDateTime(r.value(QStringLiteral("FabuDate"))));
            edtMoneys->setValue(r.value(QStringLiteral("Moneys")).isNull()
                                    ? std::optional<Money>()
                                    : std::optional<Money>(Money::fromVariant(r.value(QStringLiteral("Moneys")))));
            cbDepart->setCurrentIndex(ComboIndexOfId(cbDepart, r.value(QStringLiteral("DepartID")).toInt()));
            ComboSelectByCode(cbJsr, r.value(QStringLiteral("JsrMan")).toString().trimmed());
            edtNotes->setText(r.value(QStringLiteral("Notes")).toString());
            dtBegin->setDateTime(Sql::toDateTime(r.value(QStringLiteral("BeginDate"))));
            dtEnd->setDateTime(Sql::toDateTime(r.value(QStringLiteral("EndDate"))));
            // The voucher's stores are looked up by its trimmed code, not by its DjRecnum.
            fillStores(lstStores, stores(appDatabase(), edtCode->text()));
            // One voucher is changed at a time.
            tabs->removeTab(2);
            tabs->removeTab(1);
        }
    } catch (const std::exception &e) {
        loadFailed(e, QStringLiteral("UntCashCouponInfoEdit"), QStringLiteral("FormShow"), QStringLiteral("读取代金券信息"));
    }
    // The mode is set after loading, whether or not the load failed.
    setMode(djRecnum > 0 ? EditMode::Edit : EditMode::New);
    tabs->setCurrentIndex(0);
    resize(520, 480);
}

bool TFrmCashCouponInfoEdit::canChange() const
{
    // A failed load or view mode never saves. Otherwise a new voucher needs the add right and an
    // existing one the change right.
    if (hasLoadFailed() || mode() == EditMode::View) return false;
    return HasRight(mode() == EditMode::New ? int(RightAdd) : int(RightChange));
}

Values TFrmCashCouponInfoEdit::values() const
{
    Values v;
    v.fabuDate = dtFabu->dateTime();
    v.moneys = edtMoneys->value();
    const int depart = ComboSelectedId(cbDepart);
    // The department is left unset unless an id greater than 0 is chosen.
    if (depart > 0) v.departId = depart;
    // The handler is empty when the combo text is blank; otherwise it is the staff code stored on
    // the selected entry.
    v.jsrMan = cbJsr->currentText().trimmed().isEmpty() ? QString() : cbJsr->currentData(ComboRole::StaffCode).toString();
    v.notes = edtNotes->text();
    // The start and end dates are set to midnight, while the issue date keeps the time the
    // operator chose.
    v.beginDate = QDateTime(dtBegin->date(), QTime(0, 0));
    v.endDate = QDateTime(dtEnd->date(), QTime(0, 0));
    v.stores = tickedStores(lstStores);
    return v;
}

void TFrmCashCouponInfoEdit::focusOn(const QString &field)
{
    QWidget *w = nullptr;
    // A DjCode error goes to the lines box when tab 1 is showing, and to the single code box
    // otherwise. Other fields are found by object name.
    if (field == QLatin1String("DjCode")) w = tabs->currentIndex() == 1 ? static_cast<QWidget *>(memoCodes) : edtCode;
    else w = findChild<QWidget *>(field);
    if (w) w->setFocus();
}

bool TFrmCashCouponInfoEdit::save()
{
    if (!canChange()) return false;
    // The amount box is checked only when it holds text; an empty amount is left to the service's
    // checks.
    if (!edtMoneys->text().trimmed().isEmpty() && !edtMoneys->check()) return false;
    try {
        if (mode() == EditMode::Edit) {
            // An existing voucher is saved with the code text from the single box; the other tabs
            // were removed for it.
            VoucherService::update(appDatabase(), m_id, edtCode->text(), values(), userId());
        } else {
            switch (tabs->currentIndex()) {
            case 1:
                // The lines become codes, and the message is passed for use when there are none.
                issue(appDatabase(), codesOfLines(memoCodes->toPlainText()), values(), userId(),
                      QStringLiteral("请输入代金券号,注意一行一个号码!"));
                break;
            case 2: {
                const QStringList codes = codesOfRange(edtPrefix->text(), edtStart->text(), edtEnd->text());
                if (!codes.isEmpty()) {
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                    // The scope guard restores the cursor even when issue throws.
                    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
                    issue(appDatabase(), codes, values(), userId());
                } else {
                    // With an empty range, only the value checks run, so their errors can still be
                    // shown and focused.
                    validate(values());
                }
                break;
            }
            default:
                // The single code is trimmed before issuing.
                issue(appDatabase(), {edtCode->text().trimmed()}, values(), userId(), QStringLiteral("请输入代金券号!"), true);
                break;
            }
        }
    } catch (const InputError &e) {
        ShowInfo(e.message(), this);
        focusOn(e.field());
        return false;
    } catch (const ColumnTooLong &e) {
        // A too-long DjCode is reported under the code caption; any other column is reported under
        // the handler caption.
        ShowInfo(ColumnTooLong::messageFor(e.column() == QLatin1String("DjCode") ? QStringLiteral("代金券号") : QStringLiteral("经手人"),
                                           e.maxLength()),
                 this);
        return false;
    } catch (const RuleError &e) {
        ShowInfo(e.message(), this);
        return false;
    } catch (const DbError &e) {
        // Nothing was written: the whole save is one transaction.
        ReportError(e, QStringLiteral("UntCashCouponInfoEdit"), QStringLiteral("btnSaveClick"), QStringLiteral("保存代金券"));
        ShowInfo(QStringLiteral("保存失败,请重新操作!"), this);
        return false;
    }
    ShowInfo(QStringLiteral("保存成功!"), this);
    return true;
}

int OpenVoucherEdit(qint64 djRecnum, QWidget *parent)
{
    // The dialog is modal; its exec result is returned to the caller.
    TFrmCashCouponInfoEdit dlg(djRecnum, parent);
    return dlg.exec();
}

// ---------------------------------------------------------------- 代金券导入

TFrmCashCouponInfoDao::TFrmCashCouponInfoDao(QWidget *parent)
    : TFrmExcelInsertList(QStringLiteral("CashCouponInfo"), QStringLiteral("代金券导入"), 0, parent)
{
    setObjectName(QStringLiteral("TFrmCashCouponInfoDao"));
    // The duplicate and mode groups are hidden because prepareRun always sets Add mode.
    grpDuplicate->hide();
    grpMode->hide();
    if (auto *b = findChild<QPushButton *>(QStringLiteral("btnImport"))) b->setText(QStringLiteral("导入"));
    // The required columns match the cells the importer checks on every row.
    setRequiredFields({QStringLiteral("DjCode"), QStringLiteral("Moneys"), QStringLiteral("BeginDate"), QStringLiteral("EndDate")});
    lstStores = new QListWidget(this);
    lstStores->setObjectName(QStringLiteral("lstStores"));
    lstStores->setMaximumHeight(100);
    // If the stores fail to load, the error is reported and the dialog opens with an empty list,
    // which imports for every store.
    try {
        fillStores(lstStores);
    } catch (const DbError &e) {
        ReportError(e, QStringLiteral("UntCashCouponInfoDao"), QStringLiteral("FormShow"), QStringLiteral("读取门店"));
    }
    auto *note = new QLabel(QStringLiteral("说明：\n1、请使用EXCEL2000，EXCEL2003的表作为数据来源\n2、EXCEL不要设访问密码"), this);
    note->setObjectName(QStringLiteral("lblNote"));
    // The store list and the note are inserted just after the mapping grid, and only when the
    // layout is a QVBoxLayout.
    if (auto *lay = qobject_cast<QVBoxLayout *>(layout())) {
        const int at = lay->indexOf(gridMapping) + 1;
        lay->insertWidget(at, inputLabel(QStringLiteral("使用范围(不选为所有门店)"), lstStores, this));
        lay->insertWidget(at + 1, lstStores);
        lay->insertWidget(at + 2, note);
    }
    resize(760, 660);
}

bool TFrmCashCouponInfoDao::prepareRun(SpreadsheetImport::Options &options)
{
    QVariantList stores;
    // Ticked ids go into a QVariantList; the importer turns each one back into an id with
    // toLongLong.
    for (qint64 id : tickedStores(lstStores)) stores << id;
    options.mode = SpreadsheetImport::Mode::Add;
    options.target = stores;
    return true;
}

void registerVoucherScreens()
{
    // The importer is registered together with the list screen that opens the import dialog.
    VoucherImport::registerImporter();
    ScreenRegistry::instance().add({QStringLiteral("TFrmCashCouponInfo"), kModule, 500800, ScreenKind::Tab,
                                    [](QWidget *p) -> QWidget * { return new TFrmCashCouponInfo(p); }});
}
