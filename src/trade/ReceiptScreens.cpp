/*
 * Two list screens on TListScreen: the receipts query over the journal and the agreed collections
 * over purchase and sales documents. Each constructor declares the grid columns, the base select
 * and fixed WHERE from ReceiptQueries, the key and sort order, the toolbar and the filter panel.
 * On every query, buildConditions calls currentFilter, which reads the panel's widgets by object
 * name into a ReceiptFilter or AgreedFilter and hands it to the matching addReceiptConditions or
 * addAgreedConditions; afterQuery then fills the totals label. The receipts screen adds a tick
 * column and batch print and reconcile actions over the ticked keys. The agreed screen keeps the
 * server's day in m_today for the look-ahead, and it enables "余款处理" for the current row.
 * registerReceiptScreens adds both screens to the screen registry.
 */
#include "trade/ReceiptScreens.h"
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "printing/PrintDialogs.h"
#include "settings/CashBank.h"
#include "settings/CashBankScreens.h"
#include "shell/ScreenRegistry.h"
#include "stock/StockQueryScreens.h"
#include "trade/LineDocumentWindow.h"
#include "ui/Combos.h"
#include "ui/DataGrid.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace ReceiptQueries;

namespace {

// Every caption here is a UTF-8 literal; this wraps it as a QString.
QString s(const char *t) { return QString::fromUtf8(t); }

// The pale background that marks the tick column "选择" as the one cell meant for clicking.
const QColor kTickBackground(0xFF, 0xFF, 0xE6);   // $00E6FFFF

// A plain text column, 80 wide unless a width is given.
GridColumn text(const char *field, const char *caption, int width = 80)
{
    return {QString::fromLatin1(field), s(caption), width};
}

// A column of kind Money, 80 wide by default.
GridColumn money(const char *field, const char *caption, int width = 80)
{
    return {QString::fromLatin1(field), s(caption), width, ColumnKind::Money};
}

// A date-and-time column, wider by default (120) than the date-only column so the time fits.
GridColumn time(const char *field, const char *caption, int width = 120)
{
    return {QString::fromLatin1(field), s(caption), width, ColumnKind::DateTime};
}

// A date-only column, 90 wide by default.
GridColumn date(const char *field, const char *caption, int width = 90)
{
    return {QString::fromLatin1(field), s(caption), width, ColumnKind::Date};
}

// Loads the lookup list of the given kind, then puts a blank entry on top and selects it, so a
// fresh combo means "no condition"; comboId turns that blank text into -1.
void fillLookup(QComboBox *c, int kind)
{
    LoadLookupCombo(c, kind);
    c->insertItem(0, QString());
    c->setCurrentIndex(0);
}

// The trimmed text of the named line edit; an empty string when the panel has no such edit, which
// adds no text condition.
QString edit(const QWidget *panel, const char *name)
{
    auto *e = panel->findChild<QLineEdit *>(QString::fromLatin1(name));
    return e ? e->text().trimmed() : QString();
}

// -1 both when the combo is missing and when nothing is selected; callers that need an index into
// a choice list clamp it with qMax(0, …).
int comboIndex(const QWidget *panel, const QString &name)
{
    auto *c = panel->findChild<QComboBox *>(name);
    return c ? c->currentIndex() : -1;
}

// -1 for a missing combo, a blank entry or an entry without an id in ComboRole::Id, which matches
// the -1 "none" defaults of the filter structs.
qint64 comboId(const QWidget *panel, const char *name)
{
    auto *c = panel->findChild<QComboBox *>(QString::fromLatin1(name));
    if (!c || c->currentText().trimmed().isEmpty()) return -1;
    const QVariant id = c->currentData(ComboRole::Id);
    return id.isValid() && !id.isNull() ? id.toLongLong() : -1;
}

// The staff code stored with the chosen entry; empty for a blank entry, meaning no person is
// chosen.
QString staffCode(const QWidget *panel, const char *name)
{
    auto *c = panel->findChild<QComboBox *>(QString::fromLatin1(name));
    if (!c || c->currentText().trimmed().isEmpty()) return {};
    return c->currentData(ComboRole::StaffCode).toString();
}

// A missing check box counts as unchecked.
bool checked(const QWidget *panel, const char *name)
{
    auto *c = panel->findChild<QCheckBox *>(QString::fromLatin1(name));
    return c && c->isChecked();
}

// A date range filter's dates.
void rangeOf(const QWidget *panel, const QString &name, QDate *from, QDate *to)
{
    // The range's two editors are named after the filter plus "From" and "To"; a missing editor
    // leaves the target date as it was, invalid by default.
    if (auto *d = panel->findChild<QDateEdit *>(name + QStringLiteral("From"))) *from = d->date();
    if (auto *d = panel->findChild<QDateEdit *>(name + QStringLiteral("To"))) *to = d->date();
}

void setDates(const QWidget *panel, const QDate &day)
{
    // Every date editor on the panel gets the same day, so each range starts as that single day.
    for (QDateEdit *d : panel->findChildren<QDateEdit *>()) d->setDate(day);
}

void setCombo(const QWidget *panel, const QString &name, int index)
{
    // An index of -1 leaves the combo with no selection, which callers use for "no state".
    if (auto *c = panel->findChild<QComboBox *>(name)) c->setCurrentIndex(index);
}

// "全屏" hides the filter panel; the button then reads "查询".
void toggle(QWidget *panel, QPushButton *b)
{
    // Visibility is read before the change: hiding the panel shows "查询" so the button can bring it
    // back.
    const bool hide = panel->isVisible();
    panel->setVisible(!hide);
    if (b) b->setText(hide ? s("查询") : s("全屏"));
}

} // namespace

// ================================================================ receipts query

TFrmSellShouFuChaXun::TFrmSellShouFuChaXun(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("TFrmSellShouFuChaXun"));
    setScreenName(s("收付查询"));
    setGridSection(QStringLiteral("DBGrid1_FixShouFukuanCX2"));
    setExportTitle(s("收付款明细表"));
    // The list stays empty until "查询" is pressed, unlike the agreed collections, which query on
    // show.
    setQueryOnShow(false);
    // The tick column shows ASelf, which receiptSelect always returns as 0, so every run starts
    // unticked; sorting is turned off on it.
    GridColumn tick{QStringLiteral("ASelf"), s("选择"), 36, ColumnKind::Int};
    tick.sortable = false;
    tick.background = kTickBackground;
    setColumns({tick,
                text("SFname", "收付款", 50),
                text("TypeName", "收付款类型"),
                time("SyDate", "账务日期"),
                text("InputManName", "制单员"),
                text("SyManName", "收银员|付款人"),
                text("DanJucode", "单号", 110),
                text("CarCode", "业务单号", 110),
                text("DepartName", "门店部门"),
                text("CustomCode", "客户编号"),
                text("UserName", "客户姓名"),
                money("SumMoneys", "发生金额"),
                text("ComeNote", "摘要", 100),
                text("CashIDName", "现金科目"),
                money("CashMoney", "现金"),
                text("BankIDName", "银行科目"),
                money("BankMoney", "银行金额"),
                text("BankIDName2", "银行科目2"),
                money("BankMoney2", "银行金额2"),
                text("BankIDName3", "银行科目3"),
                money("BankMoney3", "银行金额3"),
                money("HYMoney", "余额抵扣"),
                text("DJQCodeList", "代金券号", 100),
                money("DJQMoney", "代金券额"),
                text("OnthName", "其他项目"),
                money("OnthMoney", "其他金额"),
                text("DuizhangManName", "对账员"),
                time("DuizhangDate", "对账日期"),
                text("PrintManName", "打印员"),
                time("PrintDate", "打印日期"),
                {QStringLiteral("PrintNum"), s("打印次数"), 60, ColumnKind::Int},
                text("Notes", "说明", 150)});
    // The model keeps the operator's ticks in ASelf; tickedKeys and setAllTicked act on this
    // column.
    model()->setTickColumn(QStringLiteral("ASelf"));
    setBaseQuery(receiptSelect(), receiptFixedWhere());
    // Rows are keyed by SyRecnum and ordered newest first, matching the ORDER BY of receiptSql.
    setKey(QStringLiteral("SyRecnum"), {{QStringLiteral("SyDate"), Qt::DescendingOrder}, {QStringLiteral("SyRecnum"), Qt::DescendingOrder}});

    addStandardButtons(QueryButton);
    addButton(QStringLiteral("btnClear"), s("清除条件"), 0, [this] { clearAll(); });
    addButton(QStringLiteral("btnSelectAll"), s("全选 "), 0, [this] { model()->setAllTicked(true); });
    addButton(QStringLiteral("btnSelectNone"), s("全反选"), 0, [this] { model()->setAllTicked(false); });
    // The batch button has no action of its own; it only opens the menu of batch entries.
    QPushButton *batch = addButton(QStringLiteral("btnBatch"), s("打印对账"), 0, {});
    auto *menu = new QMenu(batch);
    menu->setObjectName(QStringLiteral("mnuBatch"));
    addBatchEntries(menu);
    batch->setMenu(menu);
    addStandardButtons(SearchButton | ExportButton);
    addButton(QStringLiteral("btnFull"), s("全屏"), 0, [this] { toggleFilterPanel(); });
    addStandardButtons(CloseButton);
    addToolbarStretch();

    // "收款", "付款" and the date range start switched on, as in ReceiptFilter's defaults.
    FilterDef sk{FilterKind::Check, QStringLiteral("chkSk"), s("收款")};
    sk.defaultOn = true;
    addFilter(sk);
    FilterDef fk{FilterKind::Check, QStringLiteral("chkFk"), s("付款")};
    fk.defaultOn = true;
    addFilter(fk);
    // The range's type combo, looked up later as "chkDateType", chooses which date column the
    // range applies to.
    FilterDef dates{FilterKind::DateRange, QStringLiteral("chkDate"), s("制单日期")};
    dates.choices = receiptDateTypes();
    dates.defaultOn = true;
    addFilter(dates);
    // The person filter's role combo is looked up as "cbPersonType", the staff combo itself as
    // "cbPerson".
    FilterDef person{FilterKind::Person, QStringLiteral("cbPerson"), s("人员")};
    person.choices = receiptRoles();
    person.fill = [](QComboBox *c) { LoadStaffCombo(c, -1, {}, true, true); };
    addFilter(person);
    FilterDef state{FilterKind::State, QStringLiteral("cbState"), s("状态")};
    state.choices = receiptStates();
    addFilter(state);
    FilterDef depart{FilterKind::IdCombo, QStringLiteral("cbDepart"), s("门店部门")};
    depart.fill = [](QComboBox *c) { fillLookup(c, 2); };
    addFilter(depart);
    struct T {
        const char *name, *caption;
    };
    // Seven free-text filters; currentFilter reads each by the same object name.
    for (const T &t : {T{"edtCarCode", "业务单号"}, T{"edtDanJucode", "单号"}, T{"edtOnthName", "其他项目"}, T{"edtUserName", "客户姓名"},
                       T{"edtCustomCode", "客户编号"}, T{"edtDJQ", "代金券号"}, T{"edtNotes", "说明"}})
        addFilter({FilterKind::Text, QString::fromLatin1(t.name), s(t.caption)});

    // The summary: one of the fixed summaries or typed.
    {
        // An editable combo, so a summary outside the fixed list can be typed; its first entry is
        // empty, which adds no summary condition.
        auto *cell = new QWidget;
        auto *h = new QHBoxLayout(cell);
        h->setContentsMargins(0, 0, 0, 0);
        auto *c = new QComboBox(cell);
        c->setObjectName(QStringLiteral("cbComeNote"));
        c->setEditable(true);
        c->addItems(receiptSummaries());
        h->addWidget(inputLabel(s("摘    要"), c, cell));
        h->addWidget(c, 1);
        addFilterCell(cell);
    }
    // Kept as members: currentFilter and eventFilter reach these two fields directly rather than
    // through the panel.
    m_cash = accountField(QStringLiteral("edtCash"), s("现金科目"), CashBank::Cash);
    m_bank = accountField(QStringLiteral("edtBank"), s("银行科目"), CashBank::Bank);
    FilterDef type{FilterKind::State, QStringLiteral("cbType"), s("单据类型")};
    type.choices = receiptTypes();
    addFilter(type);

    m_totals = addStatusLabel(QStringLiteral("lblTotals"));
}

// Builds a read-only account field with a "…" chooser button; the id of the chosen account is read
// back by currentFilter from the edit's "tag" property. The edit's kind is kept in "pickKind" so a
// double-click, caught by eventFilter, opens the same chooser as the button.
QLineEdit *TFrmSellShouFuChaXun::accountField(const QString &objectName, const QString &caption, int kind)
{
    auto *cell = new QWidget;
    auto *h = new QHBoxLayout(cell);
    h->setContentsMargins(0, 0, 0, 0);
    auto *e = new QLineEdit(cell);
    e->setObjectName(objectName);
    e->setReadOnly(true);
    auto *pick = new QToolButton(cell);
    pick->setObjectName(objectName + QStringLiteral("Pick"));
    pick->setText(QStringLiteral("…"));
    pick->setAccessibleName(accessibleLabelText(caption));
    h->addWidget(inputLabel(caption, e, cell));
    h->addWidget(e, 1);
    h->addWidget(pick);
    connect(pick, &QToolButton::clicked, this, [e, kind] { PickCashBank(kind, e); });
    e->installEventFilter(this);
    e->setProperty("pickKind", kind);
    addFilterCell(cell);
    return e;
}

void TFrmSellShouFuChaXun::prepareFirstShow()
{
    // No state is selected at first, so no printed or reconciled condition applies.
    setCombo(filterPanel(), QStringLiteral("cbState"), -1);
    setCombo(filterPanel(), QStringLiteral("cbComeNote"), 0);
    try {
        // Every date range opens on the server's day; if the server cannot be read, the local
        // clock is used instead.
        setDates(filterPanel(), appDatabase().serverNow().date());
    } catch (const DbError &) {
        setDates(filterPanel(), QDate::currentDate());
    }
}

bool TFrmSellShouFuChaXun::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click on an account field opens its chooser, as its button does.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == m_cash || watched == m_bank)) {
        auto *e = static_cast<QLineEdit *>(watched);
        PickCashBank(e->property("pickKind").toInt(), e);
        // Returning true stops the double-click here so the line edit does not also handle it.
        return true;
    }
    return TListScreen::eventFilter(watched, event);
}

void TFrmSellShouFuChaXun::addBatchEntries(QMenu *menu)
{
    // The same three entries serve the toolbar menu and the grid's context menu; an entry is
    // hidden when the operator lacks its right, and runBatch checks the right again.
    for (ReceiptBatch b : {ReceiptBatch::Print, ReceiptBatch::Reconcile, ReceiptBatch::Unreconcile}) {
        QAction *a = menu->addAction(batchCaption(b), this, [this, b] { runBatch(b); });
        a->setVisible(HasRight(batchRight(b)));
    }
}

void TFrmSellShouFuChaXun::fillGridMenu(QMenu *menu)
{
    // Ticking and batch entries come first, then the base screen's own grid menu.
    menu->addAction(s("全选 "), this, [this] { model()->setAllTicked(true); });
    menu->addAction(s("全反选"), this, [this] { model()->setAllTicked(false); });
    menu->addSeparator();
    addBatchEntries(menu);
    menu->addSeparator();
    TListScreen::fillGridMenu(menu);
}

ReceiptFilter TFrmSellShouFuChaXun::currentFilter() const
{
    const QWidget *p = filterPanel();
    ReceiptFilter f;
    f.receipts = checked(p, "chkSk");
    f.payments = checked(p, "chkFk");
    f.useDates = checked(p, "chkDate");
    // An unselected date type falls back to "账务日期".
    f.dateType = qMax(0, comboIndex(p, QStringLiteral("chkDateType")));
    rangeOf(p, QStringLiteral("chkDate"), &f.from, &f.to);
    // The role index is kept unclamped: -1 counts as "收银员" in ReceiptFilter.
    f.role = comboIndex(p, QStringLiteral("cbPersonType"));
    f.person = staffCode(p, "cbPerson");
    // -1 stays as is and means no state condition.
    f.state = comboIndex(p, QStringLiteral("cbState"));
    f.departId = comboId(p, "cbDepart");
    f.carCode = edit(p, "edtCarCode");
    f.danJuCode = edit(p, "edtDanJucode");
    f.otherName = edit(p, "edtOnthName");
    f.userName = edit(p, "edtUserName");
    f.customCode = edit(p, "edtCustomCode");
    f.vouchers = edit(p, "edtDJQ");
    f.notes = edit(p, "edtNotes");
    if (auto *c = p->findChild<QComboBox *>(QStringLiteral("cbComeNote"))) f.summary = c->currentText().trimmed();
    // The id is taken only while the field shows text; clearAll empties the text but not the tag,
    // so a cleared field leaves cashId and bankId at 0 and adds no condition.
    if (!m_cash->text().trimmed().isEmpty()) f.cashId = m_cash->property("tag").toLongLong();
    if (!m_bank->text().trimmed().isEmpty()) f.bankId = m_bank->property("tag").toLongLong();
    f.type = qMax(0, comboIndex(p, QStringLiteral("cbType")));
    return f;
}

// The panel is read afresh for each build, so the query always uses what the screen shows now.
void TFrmSellShouFuChaXun::buildConditions(FilterBuilder &f) const { addReceiptConditions(f, currentFilter()); }

void TFrmSellShouFuChaXun::afterQuery()
{
    TListScreen::afterQuery();
    // With no result set there is nothing to total.
    if (!model()->isOpen()) {
        m_totals->clear();
        return;
    }
    try {
        // The totals come from their own query with the same filter, so they cover every matching
        // row; a failure clears the label and reports under "Totals".
        m_totals->setText(receiptTotals(model()->database(), currentFilter()).text());
    } catch (const DbError &e) {
        m_totals->clear();
        handleDbError(e, QStringLiteral("Totals"));
    }
}

void TFrmSellShouFuChaXun::clearAll()
{
    // After the generic reset, the widgets this screen sets up itself are put back as
    // prepareFirstShow left them.
    clearFilters();
    for (QLineEdit *e : {m_cash, m_bank}) e->clear();   // the tag stays; an empty field adds no condition
    setCombo(filterPanel(), QStringLiteral("cbState"), -1);
    setCombo(filterPanel(), QStringLiteral("cbComeNote"), 0);
    // Selecting index 0 is not enough for an editable combo: a typed summary would stay in its
    // edit text.
    if (auto *c = filterPanel()->findChild<QComboBox *>(QStringLiteral("cbComeNote"))) c->setEditText(QString());
    setCombo(filterPanel(), QStringLiteral("chkDateType"), 0);
    setCombo(filterPanel(), QStringLiteral("cbPersonType"), 0);
}

void TFrmSellShouFuChaXun::toggleFilterPanel() { toggle(filterPanel(), button(QStringLiteral("btnFull"))); }

// No keys when no query has been run yet.
QVariantList TFrmSellShouFuChaXun::tickedKeys()
{
    if (!model()->isOpen()) return {};
    return model()->tickedKeys();
}

bool TFrmSellShouFuChaXun::runBatch(ReceiptBatch action)
{
    // The user id goes into each log line; without a data module it is empty.
    const Database &db = model()->database();
    const QString user = DM_data ? DM_data->UserId : QString();
    // The right is checked before anything is read, since a menu entry may still be reached from
    // code.
    if (!HasRight(batchRight(action))) {
        ShowInfo(s("你没有权限操作此功能！"), this);
        return false;
    }
    QVariantList keys;
    if (!attempt(QStringLiteral("BatchClick"), [&] { keys = tickedKeys(); })) return false;
    if (keys.isEmpty()) {
        ShowMessage(s("系统提示"), s("请选择单据后批量操作！"), QMessageBox::Information, this);
        return false;
    }
    BatchReport report;
    if (action == ReceiptBatch::Print) {
        // No transaction is open while printing: each bill is marked printed
        // by the print itself once it went through. Straight to the printer;
        // a print that fails ends the batch there.
        QVector<int> kinds;
        // The SyType of all keys is read in one go, in key order; a short answer gives -99 for the
        // missing rows.
        if (!attempt(QStringLiteral("BatchPrintClick"), [&] { kinds = kindsOf(db, keys); })) return false;
        bool failed = false;
        for (int i = 0; i < keys.size(); ++i) {
            const int kind = batchPrintKind(kinds.value(i, -99));
            if (kind == 0) continue;   // purchase and sales rows are passed over
            const qint64 id = keys[i].toLongLong();
            // Once one print has failed, the remaining printable rows are not printed but listed
            // as refused; for example five rent receipts with the third failing give two done, the
            // third "打印失败！", the fourth and fifth "打印中止，未打印".
            if (failed) {
                report.refused << Refusal{id, QString(), s("打印中止，未打印")};
                continue;
            }
            if (!PrintDocument(keys[i].toString(), kind, this, PrintJob::Direct)) {
                report.refused << Refusal{id, QString(), s("打印失败！")};
                failed = true;
                continue;
            }
            ++report.done;
            // Each printed row gets its log line; a failure to log does not stop the batch.
            attempt(QStringLiteral("BatchPrintClick"), [&] { logBatchRow(db, action, user); });
        }
        // After the loop the title is logged once more, as runReconcile does at its end.
        attempt(QStringLiteral("BatchPrintClick"), [&] { logBatchRow(db, action, user); });
    } else if (!attempt(QStringLiteral("BatchClick"), [&] { report = runReconcile(db, action, keys, user); })) {
        return false;
    }
    // The list is read again with every row unticked.
    refreshQuery();
    model()->setAllTicked(false);
    // The report is a warning when any row was refused, otherwise plain information.
    ShowMessage(s("系统提示"), report.message(), report.refused.isEmpty() ? QMessageBox::Information : QMessageBox::Warning, this);
    return true;
}

// ================================================================ agreed collections

TFrmYueDingSFChaXun::TFrmYueDingSFChaXun(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("TFrmYueDingSFChaXun"));
    setScreenName(s("约定收付款"));
    setGridSection(QStringLiteral("DBGrid1_SFKInoutInfoCX"));
    setExportTitle(s("约定收付款信息表"));
    // Lists at once, with the pay state already on "预约收付款" from prepareFirstShow.
    setQueryOnShow(true);
    setColumns({date("InOutDate", "制单日期"),
                text("InOutNo", "出入单号", 110),
                text("StoreName", "库房"),
                text("ClientName", "往来单位", 100),
                text("DepartName", "部门"),
                text("CustomCode", "客户编号"),
                text("UserName", "客户姓名"),
                text("UserTele", "客户电话", 100),
                text("UserAddress", "客户地址", 120),
                money("DJMoneys", "金额"),
                money("SYmoneys", "已收付金额"),
                money("WSMoneys", "欠款"),
                date("NextSkDate", "下次收付款日期", 100),
                text("InOutTypeName", "单据类型"),
                text("ZDManName", "制单人"),
                text("SellManName", "销售员|责任人"),
                text("Note", "备注", 150)});
    setBaseQuery(agreedSelect(), agreedFixedWhere());
    // Rows are keyed by InOutRecnum and ordered newest first by InOutDate, as in agreedSql.
    setKey(QStringLiteral("InOutRecnum"), {{QStringLiteral("InOutDate"), Qt::DescendingOrder}});

    addStandardButtons(QueryButton);
    addButton(QStringLiteral("btnClear"), s("清除条件"), 0, [this] { clearAll(); });
    // The detail button needs right 800713; openCurrent checks it again because a double-click
    // also reaches it.
    addButton(QStringLiteral("btnDetail"), s("单据详情"), 800713, [this] { openCurrent(); });
    // Enabled or disabled per row by updateButtons, which runs whenever the current row changes.
    addButton(QStringLiteral("btnRest"), s("余款处理"), 0, [this] { settleRest(); });
    addStandardButtons(SearchButton | ExportButton);
    addButton(QStringLiteral("btnFull"), s("全屏"), 0, [this] { toggleFilterPanel(); });
    addStandardButtons(CloseButton);
    addToolbarStretch();

    FilterDef d1{FilterKind::DateRange, QStringLiteral("chkDate1"), s("制单日期")};
    d1.choices = agreedDateTypes();
    addFilter(d1);
    // Both ranges offer the same date types; the second one starts on index 2, "审核日期".
    FilterDef d2{FilterKind::DateRange, QStringLiteral("chkDate2"), s("审核日期")};
    d2.choices = agreedDateTypes();
    addFilter(d2);
    FilterDef store{FilterKind::IdCombo, QStringLiteral("cbStore"), s("库房")};
    store.fill = [](QComboBox *c) { fillLookup(c, 3); };
    addFilter(store);
    FilterDef client{FilterKind::IdCombo, QStringLiteral("cbClient"), s("往来单位")};
    client.fill = [](QComboBox *c) { fillLookup(c, 1); };
    addFilter(client);
    FilterDef depart{FilterKind::IdCombo, QStringLiteral("cbDepart"), s("部门")};
    depart.fill = [](QComboBox *c) { fillLookup(c, 2); };
    addFilter(depart);
    FilterDef person{FilterKind::Person, QStringLiteral("cbPerson"), s("人员")};
    person.choices = agreedRoles();
    person.fill = [](QComboBox *c) { LoadStaffCombo(c, -1, {}, true, true); };
    addFilter(person);
    struct T {
        const char *name, *caption;
    };
    for (const T &t : {T{"edtUserName", "客户姓名"}, T{"edtUserTele", "客户电话"}, T{"edtUserAddress", "客户地址"},
                       T{"edtInOutNo", "出入单号"}, T{"edtCustomCode", "客户编号"}, T{"edtNote", "备注"}})
        addFilter({FilterKind::Text, QString::fromLatin1(t.name), s(t.caption)});
    FilterDef direction{FilterKind::State, QStringLiteral("cbDirection"), s("出入方向")};
    direction.choices = agreedDirections();
    addFilter(direction);
    FilterDef print{FilterKind::State, QStringLiteral("cbPrintState"), s("打印审核")};
    print.choices = agreedPrintStates();
    addFilter(print);
    // The pay state choices include "预约收付款", whose condition depends on m_today and the
    // look-ahead.
    FilterDef pay{FilterKind::State, QStringLiteral("cbPayState"), s("收付状态")};
    pay.choices = agreedPayStates();
    addFilter(pay);
    FilterDef type{FilterKind::State, QStringLiteral("cbDocType"), s("单据类型")};
    type.choices = agreedDocTypes();
    addFilter(type);

    m_totals = addStatusLabel(QStringLiteral("lblTotals"));
    // Keeps the "余款处理" button in step with the current row.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateButtons(); });
}

void TFrmYueDingSFChaXun::prepareFirstShow()
{
    try {
        // The server's day seeds both the date ranges and the look-ahead; the local date is used
        // only when the server cannot be read.
        m_today = appDatabase().serverNow().date();
    } catch (const DbError &) {
        m_today = QDate::currentDate();
    }
    setDates(filterPanel(), m_today);
    // Date types and pay state are set to the same defaults as AgreedFilter; the first range
    // starts switched off.
    setCombo(filterPanel(), QStringLiteral("chkDate1Type"), 0);
    setCombo(filterPanel(), QStringLiteral("chkDate2Type"), 2);
    setCombo(filterPanel(), QStringLiteral("cbPayState"), PayStateAgreed);
    if (auto *c = filterPanel()->findChild<QCheckBox *>(QStringLiteral("chkDate1"))) c->setChecked(false);
}

AgreedFilter TFrmYueDingSFChaXun::currentFilter() const
{
    const QWidget *p = filterPanel();
    AgreedFilter f;
    f.useDates1 = checked(p, "chkDate1");
    // Every index here is clamped to 0, so an unselected combo counts as its first entry, mostly
    // the empty one.
    f.dateType1 = qMax(0, comboIndex(p, QStringLiteral("chkDate1Type")));
    rangeOf(p, QStringLiteral("chkDate1"), &f.from1, &f.to1);
    f.useDates2 = checked(p, "chkDate2");
    f.dateType2 = qMax(0, comboIndex(p, QStringLiteral("chkDate2Type")));
    rangeOf(p, QStringLiteral("chkDate2"), &f.from2, &f.to2);
    f.storeId = comboId(p, "cbStore");
    f.clientId = comboId(p, "cbClient");
    f.departId = comboId(p, "cbDepart");
    f.userName = edit(p, "edtUserName");
    f.userTele = edit(p, "edtUserTele");
    f.userAddress = edit(p, "edtUserAddress");
    f.number = edit(p, "edtInOutNo");
    f.customCode = edit(p, "edtCustomCode");
    f.note = edit(p, "edtNote");
    f.direction = qMax(0, comboIndex(p, QStringLiteral("cbDirection")));
    f.printState = qMax(0, comboIndex(p, QStringLiteral("cbPrintState")));
    f.payState = qMax(0, comboIndex(p, QStringLiteral("cbPayState")));
    f.docType = qMax(0, comboIndex(p, QStringLiteral("cbDocType")));
    f.role = qMax(0, comboIndex(p, QStringLiteral("cbPersonType")));
    f.person = staffCode(p, "cbPerson");
    return f;
}

void TFrmYueDingSFChaXun::runQuery()
{
    // The look-ahead counts from the server's day of this run.
    try {
        m_today = model()->database().serverNow().date();
    } catch (const DbError &e) {
        // If the server's day cannot be read the query is not run at all, rather than using a
        // stale look-ahead.
        handleDbError(e, QStringLiteral("btnQueryClick"));
        return;
    }
    TListScreen::runQuery();
}

void TFrmYueDingSFChaXun::buildConditions(FilterBuilder &f) const
{
    // Falls back to the local date when no server day was read yet; the look-ahead length is read
    // from system parameter 29 on each build.
    addAgreedConditions(f, currentFilter(), m_today.isValid() ? m_today : QDate::currentDate(), GetSysParam(29));
}

void TFrmYueDingSFChaXun::afterQuery()
{
    // The base afterQuery runs only in this case; for an open result this screen writes the status
    // label itself.
    if (!model()->isOpen()) {
        TListScreen::afterQuery();
        m_totals->clear();
        return;
    }
    try {
        // One sum over DJMoneys; the count is the number of data rows in the grid model, the
        // amount shown with two decimals.
        const auto t = model()->sums({QStringLiteral("DJMoneys")});
        statusLabel()->setText(s("合计：%1条").arg(gridModel()->dataRowCount()));
        m_totals->setText(s("金额：") + Money::fromVariant(t.value(0)).toString(2));
    } catch (const DbError &e) {
        m_totals->clear();
        handleDbError(e, QStringLiteral("Totals"));
    }
}

int TFrmYueDingSFChaXun::currentRow() const
{
    const int row = grid()->currentIndex().row();
    // -1 when there is no current cell, no result or a current row beyond the model's rows, so
    // callers never read a row that is not there.
    if (row < 0 || !model()->isOpen() || row >= model()->rowCount()) return -1;
    return row;
}

void TFrmYueDingSFChaXun::updateButtons()
{
    TListScreen::updateButtons();
    QPushButton *rest = button(QStringLiteral("btnRest"));
    if (!rest) return;
    bool on = false;
    const int row = currentRow();
    if (row >= 0) {
        try {
            // The document kind picks the edit right, and the owed amount comes from WSMoneys.
            const int kind = model()->value(row, QStringLiteral("InOutType")).toInt();
            const Money owed = Money::fromVariant(model()->value(row, QStringLiteral("WSMoneys")));
            on = canSettleRest(kind, owed, HasRight(editRight(kind)));
        } catch (const DbError &) {
            // A row that cannot be read leaves the button disabled.
            on = false;
        }
    }
    rest->setEnabled(on);
}

void TFrmYueDingSFChaXun::openCurrent()
{
    const int row = currentRow();
    // Right 800713 is checked here too, since rowActivated opens documents without the button.
    if (row < 0 || !HasRight(800713)) return;
    qint64 key = 0;
    // Nothing opens unless the key is read and positive.
    if (!attempt(QStringLiteral("btnDetailClick"), [&] { key = model()->keyAt(row).toLongLong(); }) || key <= 0) return;
    ShowStockDocument(key, this);
}

void TFrmYueDingSFChaXun::rowActivated(int row)
{
    if (row < 0) return;
    openCurrent();
}

bool TFrmYueDingSFChaXun::settleRest()
{
    const int row = currentRow();
    if (row < 0) return false;
    qint64 key = 0;
    int kind = -1;
    Money owed;
    // The row is read again rather than trusting the button state, which may lag behind the list.
    if (!attempt(QStringLiteral("btnRestClick"), [&] {
            key = model()->keyAt(row).toLongLong();
            kind = model()->value(row, QStringLiteral("InOutType")).toInt();
            owed = Money::fromVariant(model()->value(row, QStringLiteral("WSMoneys")));
        }))
        return false;
    // The same test as updateButtons, so only kinds 0 to 3 with something owed and the edit right
    // get this far.
    if (key <= 0 || !canSettleRest(kind, owed, HasRight(editRight(kind)))) return false;
    // Kinds 0 and 1 are purchases and go to the supplier payment with journal kind 11; kinds 2 and
    // 3 are sales and go to the sales collection with kind 12.
    if (kind <= 1) PaySupplier(key, settleJournalKind(kind), QString(), Money(), this);
    else CollectSale(key, settleJournalKind(kind), QString(), Money(), this);
    // A document paid in full leaves the list of agreed collections.
    refreshQuery();
    return true;
}

void TFrmYueDingSFChaXun::clearAll()
{
    clearFilters();
    // The two date types go back to "制单日期" and "审核日期", the person role to its first entry.
    setCombo(filterPanel(), QStringLiteral("chkDate1Type"), 0);
    setCombo(filterPanel(), QStringLiteral("chkDate2Type"), 2);
    setCombo(filterPanel(), QStringLiteral("cbPersonType"), 0);
}

void TFrmYueDingSFChaXun::toggleFilterPanel() { toggle(filterPanel(), button(QStringLiteral("btnFull"))); }

// ================================================================ registration

void registerReceiptScreens()
{
    auto &r = ScreenRegistry::instance();
    // Both menu entries ("收款查询" 201300, "收付款查询" 800720) open it,
    // each under its own right.
    r.add({QStringLiteral("TFrmSellShouFuChaXun"), s("收付查询"), 0, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmSellShouFuChaXun(p); }});
    // The agreed collections open under right 600900.
    r.add({QStringLiteral("TFrmYueDingSFChaXun"), s("约定收付款"), 600900, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmYueDingSFChaXun(p); }});
}
