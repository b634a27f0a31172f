/*
 * Builds the cash journal's screens: a list screen for the detailed query and reconciliation, and
 * two statistics screen descriptions, one for account balances and one for grouped sums. It also
 * registers these and the free-standing receipt, payment and transfer dialogs. The list screen
 * starts from querySelect() and adds conditions from its filter panel and buildConditions;
 * afterQuery shows the totals, and the batch buttons act on the ticked rows' keys. Each statistics
 * description turns the filter values into a CashJournal filter. Its compute lambda emits each
 * row's values in the same order as the description's columns, so the two lists must change
 * together.
 */
#include "cash/CashScreens.h"
#include "cash/CashDialogs.h"
#include "cash/CashJournal.h"
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/ItemGridModel.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "printing/PrintDialogs.h"
#include "settings/CashBank.h"
#include "shell/ScreenRegistry.h"
#include "ui/Combos.h"
#include "ui/DataGrid.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace CashJournal;

namespace {

// Converts the UTF-8 captions to QString; ASCII field names go through fromLatin1 instead.
QString s(const char *t) { return QString::fromUtf8(t); }

// A money column; `summed` asks the grid to total it, which only the statistics screens use.
GridColumn money(const char *field, const char *caption, bool summed = false, int width = 80)
{
    GridColumn c{QString::fromLatin1(field), s(caption), width, ColumnKind::Money};
    c.summed = summed;
    return c;
}

// A plain text column, with the grid's default column kind.
GridColumn text(const char *field, const char *caption, int width = 80)
{
    return {QString::fromLatin1(field), s(caption), width};
}

// Accounts of a kind for a drop-down: a blank entry, then code + name with
// KemuID as the id.
void fillAccounts(QComboBox *c, int kind)
{
    // Clearing first lets a refill replace the entries instead of appending to them.
    c->clear();
    // The blank first entry has no id data, so picking it sets no account condition.
    c->addItem(QString());
    // Accounts come from the application database, not from the screen's model.
    for (const CashBank::Account &a : CashBank::choices(appDatabase(), kind, 0, QString())) {
        c->addItem(CashBank::choiceText(a));
        // count() - 1 is the entry just added, so each entry carries its own account's KemuID.
        c->setItemData(c->count() - 1, a.id, ComboRole::Id);
    }
}

void fillDepartments(QComboBox *c)
{
    // After the lookup fills the list, a blank entry is put first and selected, so the default is
    // every department.
    LoadLookupCombo(c, 2);
    c->insertItem(0, QString());
    c->setCurrentIndex(0);
}

// Money totals are shown with two decimals.
QString totalText(const QVariant &v) { return Money::fromVariant(v).toString(2); }

} // namespace

// ---------------------------------------------------------------- query and reconciliation

TFrmShouFuChaXun::TFrmShouFuChaXun(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("TFrmShouFuChaXun"));
    setScreenName(QStringLiteral("明细对账"));
    setGridSection(QStringLiteral("DBGrid1_FixShouFukuanCX"));
    setExportTitle(QStringLiteral("账务明细表"));
    // The screen opens with an empty list; it queries only on the Query button or Enter in a text
    // filter.
    setQueryOnShow(false);
    // The tick column holds the check marks whose row keys the batch buttons collect; it cannot be
    // sorted.
    GridColumn tick{QStringLiteral("msgflag"), QStringLiteral("选择"), 40, ColumnKind::Int};
    tick.sortable = false;
    setColumns({tick,
                text("SFname", "收付", 40),
                text("TypeName", "分类"),
                text("DanJucode", "单号", 110),
                {QStringLiteral("SyDate"), QStringLiteral("账务日期"), 120, ColumnKind::DateTime},
                text("ComeNote", "摘要", 100),
                text("CarCode", "业务单号", 110),
                text("CustomCode", "客户编号"),
                text("UserName", "客户名称", 90),
                text("DepartName", "门店部门"),
                money("SumMoneys", "金额"),
                text("CashName", "现金科目"),
                money("CashMoney", "现金金额"),
                text("BankName", "银行科目"),
                money("BankMoney", "银行金额"),
                text("BankName2", "银行科目2"),
                money("BankMoney2", "银行金额2"),
                text("BankName3", "银行科目3"),
                money("BankMoney3", "银行金额3"),
                money("HYMoney", "余额抵扣"),
                text("DJQCodeList", "代金券号", 100),
                money("DJQMoney", "代金券"),
                text("OnthName", "其他项目"),
                money("OnthMoney", "其他金额"),
                text("SyManName", "收银人员"),
                text("InputManName", "制单员"),
                {QStringLiteral("InputDate"), QStringLiteral("制单日期"), 120, ColumnKind::DateTime},
                text("PrintManName", "打印员"),
                {QStringLiteral("PrintDate"), QStringLiteral("打印日期"), 120, ColumnKind::DateTime},
                {QStringLiteral("PrintNum"), QStringLiteral("打印次数"), 60, ColumnKind::Int},
                text("DuizhangManName", "对账员"),
                {QStringLiteral("DuizhangDate"), QStringLiteral("对账日期"), 120, ColumnKind::DateTime},
                text("Notes", "说明", 150),
                {QStringLiteral("SyRecnum"), QStringLiteral("流水号"), 60, ColumnKind::Int, true, false, false}});
    model()->setTickColumn(QStringLiteral("msgflag"));
    // The base query has no WHERE or ORDER BY; the filters and buildConditions supply the
    // conditions, and setKey gives SyRecnum as key with SyDate descending as the sort.
    setBaseQuery(querySelect());
    setKey(QStringLiteral("SyRecnum"), {{QStringLiteral("SyDate"), Qt::DescendingOrder}});
    // `a` is the journal's alias in querySelect, so the department scope applies to the journal's
    // DepartID.
    setDepartScope(QStringLiteral("a"));

    // Buttons appear in the order added: Query, the six custom buttons, then Search, Export and
    // Close.
    addStandardButtons(QueryButton);
    addButton(QStringLiteral("btnClear"), QStringLiteral("清除条件"), 0, [this] { clearFilters(); });
    addButton(QStringLiteral("btnSelectAll"), QStringLiteral("全选"), 0, [this] { model()->setAllTicked(true); });
    addButton(QStringLiteral("btnSelectNone"), QStringLiteral("全反选"), 0, [this] { model()->setAllTicked(false); });
    addButton(QStringLiteral("btnBatchPrint"), QStringLiteral("批量打印"), 0, [this] { batchPrint(); });
    addButton(QStringLiteral("btnBatchCheck"), QStringLiteral("批量对账"), 0, [this] { batchReconcile(true); });
    addButton(QStringLiteral("btnBatchUncheck"), QStringLiteral("批量反对账"), 0, [this] { batchReconcile(false); });
    addStandardButtons(SearchButton | ExportButton | CloseButton);
    addToolbarStretch();

    // A check filter adds its SQL only when unticked: clearing 收款 adds "a.SyInout <> 0" and drops
    // receipts. With both boxes cleared, no row can match.
    FilterDef sk{FilterKind::Check, QStringLiteral("chkSk"), QStringLiteral("收款")};
    sk.sqlWhenOff = QStringLiteral("a.SyInout <> 0");
    sk.defaultOn = true;
    addFilter(sk);
    FilterDef fk{FilterKind::Check, QStringLiteral("chkFk"), QStringLiteral("付款")};
    fk.sqlWhenOff = QStringLiteral("a.SyInout <> 1");
    fk.defaultOn = true;
    addFilter(fk);
    FilterDef dates{FilterKind::DateRange, QStringLiteral("chkDate"), QStringLiteral("制单日期")};
    const QStringList kinds = dateKindCaptions();
    // The choice index equals the DateKind value, since the captions and dateColumn share the same
    // numbering.
    for (int i = 0; i < kinds.size(); ++i) dates.choices.append({kinds[i], dateColumn(i)});
    dates.defaultOn = true;
    addFilter(dates);
    FilterDef person{FilterKind::Person, QStringLiteral("cbPerson"), QStringLiteral("人员")};
    // The chosen staff member is bound to the `?` of the picked role's condition.
    person.choices = {{s("收银员"), QStringLiteral("a.SyMan = ?")},
                      {s("制单员 "), QStringLiteral("a.InputMan = ?")},
                      {s("打印员"), QStringLiteral("a.PrintMan = ?")},
                      {s("对账员"), QStringLiteral("a.DuizhangMan = ?")}};
    person.fill = [](QComboBox *c) { LoadStaffCombo(c, -1, {}, true, true); };
    addFilter(person);
    FilterDef state{FilterKind::State, QStringLiteral("cbState"), QStringLiteral("状态")};
    // The blank first state adds no condition.
    state.choices = {{QString(), {}},
                     {s("未打印"), QStringLiteral("a.PrintDate IS NULL")},
                     {s("已打印"), QStringLiteral("a.PrintDate IS NOT NULL")},
                     {s("未对账"), QStringLiteral("a.DuizhangDate IS NULL")},
                     {s("已对账"), QStringLiteral("a.DuizhangDate IS NOT NULL")}};
    addFilter(state);
    FilterDef depart{FilterKind::IdCombo, QStringLiteral("cbDepart"), QStringLiteral("门店部门"), {QStringLiteral("a.DepartID")}};
    depart.fill = fillDepartments;
    addFilter(depart);
    struct T {
        const char *name, *caption, *column;
    };
    // Each text filter matches its journal column.
    for (const T &t : {T{"edtCarCode", "业务单号", "a.CarCode"}, T{"edtDanJucode", "单号", "a.DanJucode"},
                       T{"edtOnthName", "其他项目", "a.OnthName"}, T{"edtUserName", "客户名称", "a.UserName"},
                       T{"edtCustomCode", "客户编号", "a.CustomCode"}, T{"edtDJQ", "代金券号", "a.DJQCodeList"},
                       T{"edtNotes", "说明", "a.Notes"}})
        addFilter({FilterKind::Text, QString::fromLatin1(t.name), s(t.caption), {QString::fromLatin1(t.column)}});
    // Summaries and kinds are fixed lists of this program; their conditions
    // are fixed text.
    FilterDef summary{FilterKind::State, QStringLiteral("cbComeNote"), QStringLiteral("摘要")};
    // The blank first summary means every summary.
    summary.choices.append({QString(), {}});
    for (const QString &n : summaries()) summary.choices.append({n, QStringLiteral("a.ComeNote = '") + n + QLatin1Char('\'')});
    addFilter(summary);
    FilterDef cashAcc{FilterKind::IdCombo, QStringLiteral("cbCash"), QStringLiteral("现金科目"), {QStringLiteral("a.CashID")}};
    cashAcc.fill = [](QComboBox *c) { fillAccounts(c, CashBank::Cash); };
    addFilter(cashAcc);
    FilterDef bankAcc{FilterKind::IdCombo, QStringLiteral("cbBank"), QStringLiteral("银行科目")};
    bankAcc.fill = [](QComboBox *c) { fillAccounts(c, CashBank::Bank); };
    addFilter(bankAcc);   // any of the three slots: buildConditions
    // A type choice matches SyType, and also SyInout unless its direction is -1 (either).
    FilterDef type{FilterKind::State, QStringLiteral("cbType"), QStringLiteral("类型")};
    type.choices.append({QString(), {}});
    for (const TypeChoice &t : queryTypes()) {
        QString sql = QStringLiteral("a.SyType = %1").arg(t.syType);
        if (t.direction >= 0) sql += QStringLiteral(" AND a.SyInout = %1").arg(t.direction);
        type.choices.append({t.caption, sql});
    }
    addFilter(type);
    // Runs after every filter is added, so the Enter key of every text box in the panel starts the
    // query.
    for (QLineEdit *e : filterPanel()->findChildren<QLineEdit *>())
        connect(e, &QLineEdit::returnPressed, this, [this] { runQuery(); });

    // The label that afterQuery fills with the totals.
    m_totals = addStatusLabel(QStringLiteral("lblTotals"));
}

void TFrmShouFuChaXun::buildConditions(FilterBuilder &f) const
{
    // The panel's own conditions come first; the rules below are added on top of them.
    TListScreen::buildConditions(f);
    // With OwnDocsOnly set, a row is kept when the operator either wrote it or is its cashier; the
    // user id is bound twice.
    if (DM_data && DM_data->OwnDocsOnly)
        f.add(QStringLiteral("a.InputMan = ? OR a.SyMan = ?"), {DM_data->UserId, DM_data->UserId});
    // The bank filter has no column in its definition, so its condition is built here.
    if (auto *bank = filterPanel()->findChild<QComboBox *>(QStringLiteral("cbBank"))) {
        const QVariant id = bank->currentData(ComboRole::Id);
        // Both checks are needed: the blank entry has no id, and the text check also catches a
        // cleared selection.
        if (id.isValid() && !bank->currentText().trimmed().isEmpty())
            f.add(QStringLiteral("a.BankID = ? OR a.BankID2 = ? OR a.BankID3 = ?"), {id, id, id});
    }
}

void TFrmShouFuChaXun::afterQuery()
{
    TListScreen::afterQuery();
    // Without an open model there is nothing to total, so the label is emptied.
    if (!model()->isOpen()) {
        m_totals->clear();
        return;
    }
    try {
        // BankAll is the three bank parts together, so the bank figure covers all three slots; the
        // values come back in the order the label's placeholders read them.
        const auto t = model()->sums({QStringLiteral("SumMoneys"), QStringLiteral("CashMoney"), QStringLiteral("BankAll"),
                                      QStringLiteral("HYMoney"), QStringLiteral("DJQMoney"), QStringLiteral("OnthMoney")});
        m_totals->setText(QStringLiteral("金额：%1  现金：%2  银行：%3  余额抵扣：%4  代金券：%5  其他：%6")
                              .arg(totalText(t.value(0)), totalText(t.value(1)), totalText(t.value(2)), totalText(t.value(3)),
                                   totalText(t.value(4)), totalText(t.value(5))));
    } catch (const DbError &e) {
        // A failed total leaves the list as queried; only the label is emptied before the error is
        // reported.
        m_totals->clear();
        handleDbError(e, QStringLiteral("Totals"));
    }
}

// Returns the ticked keys, or an empty list when the model is closed, nothing is ticked or reading
// fails. The "select first" message appears only when nothing was ticked, not after an error.
// Callers stop on an empty list.
QVariantList TFrmShouFuChaXun::tickedOrTell()
{
    QVariantList keys;
    if (model()->isOpen()) {
        try {
            keys = model()->tickedKeys();
        } catch (const DbError &e) {
            handleDbError(e, QStringLiteral("Batch"));
            return {};
        }
    }
    if (keys.isEmpty()) ShowMessage(QStringLiteral("系统提示"), QStringLiteral("请选择单据后批量操作！"), QMessageBox::Information, this);
    return keys;
}

bool TFrmShouFuChaXun::batchPrint()
{
    const QVariantList keys = tickedOrTell();
    if (keys.isEmpty()) return false;
    QVector<std::pair<int, int>> kinds;
    try {
        // kinds[i] is read for keys[i], so this relies on kindsOf returning one pair per key in
        // the keys' order.
        kinds = kindsOf(model()->database(), keys);
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("btnBatchPrintClick"));
        return false;
    }
    for (int i = 0; i < keys.size(); ++i) {
        // Kind 0 (purchases and sales) is skipped without notice, so the success message also
        // follows a batch where some rows were left out.
        const int kind = batchPrintKind(kinds[i].first, kinds[i].second);
        if (kind > 0) PrintDocument(keys[i].toString(), kind, this);
    }
    ShowMessage(QStringLiteral("系统提示"), QStringLiteral("批量处理成功！"), QMessageBox::Information, this);
    // Requery so the list reflects the rows as they now are.
    refreshQuery();
    return true;
}

bool TFrmShouFuChaXun::batchReconcile(bool on)
{
    const QVariantList keys = tickedOrTell();
    if (keys.isEmpty()) return false;
    try {
        // Marks carry the operator's user id, or an empty id when no data module exists. Either
        // call runs in one transaction, so a failure changes no row. The returned counts are not
        // used.
        if (on) reconcile(model()->database(), keys, DM_data ? DM_data->UserId : QString());
        else unreconcile(model()->database(), keys);
    } catch (const DbError &e) {
        handleDbError(e, on ? QStringLiteral("btnBatchCheckClick") : QStringLiteral("btnBatchUncheckClick"));
        return false;
    }
    ShowMessage(QStringLiteral("系统提示"), QStringLiteral("批量处理成功！"), QMessageBox::Information, this);
    refreshQuery();
    return true;
}

// ---------------------------------------------------------------- balances

StatScreenDesc balanceScreen()
{
    StatScreenDesc d;
    d.caption = QStringLiteral("账务余额");
    d.objectName = QStringLiteral("TFrmZhangwuYuE");
    d.gridSection = QStringLiteral("DBGrid1_KemuYueSum");
    d.exportTitle = QStringLiteral("账务余额表");
    StatFilterDef cash{StatFilterKind::Lookup, QStringLiteral("cbCash"), QStringLiteral("现金科目")};
    cash.fill = [](QComboBox *c) { fillAccounts(c, CashBank::Cash); };
    StatFilterDef bank{StatFilterKind::Lookup, QStringLiteral("cbBank"), QStringLiteral("银行科目")};
    bank.fill = [](QComboBox *c) { fillAccounts(c, CashBank::Bank); };
    // The date kind choice lists the same captions as DateKind, so its index goes straight into
    // BalanceFilter.dateKind.
    d.filters = {{StatFilterKind::Choice, QStringLiteral("cbDateKind"), QStringLiteral("日期类型"), dateKindCaptions()},
                 {StatFilterKind::DateRange, QStringLiteral("dtpDate"), QStringLiteral("日期"), {}, 0, 30},
                 cash,
                 bank,
                 {StatFilterKind::Check, QStringLiteral("chkCash"), QStringLiteral("现金"), {}, 0, 0, true},
                 {StatFilterKind::Check, QStringLiteral("chkBank"), QStringLiteral("银行"), {}, 0, 0, true}};
    // Column order is the order of each row's values in compute.
    d.query.columns = {text("KemuCode", "编号"),
                       text("KemuName", "名称", 120),
                       text("KemuKind", "类别", 50),
                       money("InitMoney", "原始期初", true),
                       money("SQInitMoney", "上期发生额", true),
                       money("OldInitMoney", "上期累计", true),
                       money("SkMoney", "收款金额", true),
                       money("FkMoney", "付款金额", true),
                       money("Yue", "余额", true)};
    d.query.compute = [](const Database &db, const StatFilterValues &v) {
        BalanceFilter f;
        f.from = v.from;
        f.to = v.to;
        f.dateKind = v.choice(QStringLiteral("cbDateKind"));
        f.cashId = v.id(QStringLiteral("cbCash"));
        f.bankId = v.id(QStringLiteral("cbBank"));
        f.cash = v.flag(QStringLiteral("chkCash"));
        f.bank = v.flag(QStringLiteral("chkBank"));
        QVector<QVariantList> rows;
        for (const BalanceRow &b : balances(db, f))
            rows << QVariantList{b.code,
                                 b.name,
                                 CashBank::kindName(b.kind),
                                 QVariant::fromValue(b.init),
                                 QVariant::fromValue(b.earlier),
                                 QVariant::fromValue(b.carried),
                                 QVariant::fromValue(b.receipts),
                                 QVariant::fromValue(b.payments),
                                 QVariant::fromValue(b.balance)};
        return rows;
    };
    // The summary line totals every money column except SQInitMoney.
    d.summary = [](const ItemGridModel &m) {
        return QStringLiteral("期初：%1  上期累计：%2  收款：%3  付款：%4  余额：%5")
            .arg(totalText(m.total(QStringLiteral("InitMoney"))), totalText(m.total(QStringLiteral("OldInitMoney"))),
                 totalText(m.total(QStringLiteral("SkMoney"))), totalText(m.total(QStringLiteral("FkMoney"))),
                 totalText(m.total(QStringLiteral("Yue"))));
    };
    // One bar per account name, sized by its balance.
    d.chart = {ChartKind::BarsByCategory, QStringLiteral("KemuName"), {QStringLiteral("Yue")}, QStringLiteral("账务余额")};
    return d;
}

// ---------------------------------------------------------------- statistics

StatScreenDesc statisticsScreen()
{
    StatScreenDesc d;
    d.caption = QStringLiteral("账务统计");
    d.objectName = QStringLiteral("TFrmShouFuSum");
    d.gridSection = QStringLiteral("DBGrid1_FixShouFukuanSum");
    d.exportTitle = QStringLiteral("账务统计表");
    StatFilterDef depart{StatFilterKind::Lookup, QStringLiteral("cbDepart"), QStringLiteral("门店部门")};
    depart.fill = fillDepartments;
    StatFilterDef client{StatFilterKind::Lookup, QStringLiteral("cbClient"), QStringLiteral("往来单位")};
    client.fill = [](QComboBox *c) {
        LoadLookupCombo(c, 10);
        c->insertItem(0, QString());
        c->setCurrentIndex(0);
    };
    StatFilterDef cash{StatFilterKind::Lookup, QStringLiteral("cbCash"), QStringLiteral("现金科目")};
    cash.fill = [](QComboBox *c) { fillAccounts(c, CashBank::Cash); };
    StatFilterDef bank{StatFilterKind::Lookup, QStringLiteral("cbBank"), QStringLiteral("银行科目")};
    bank.fill = [](QComboBox *c) { fillAccounts(c, CashBank::Bank); };
    // A blank first type makes choice 0 mean "all". Compute subtracts 1, so choice 0 becomes
    // typeIndex -1 and choice 3 becomes statisticsTypes()[2].
    QStringList types{QString()};
    for (const TypeChoice &t : statisticsTypes()) types << t.caption;
    // A blank first summary likewise: choice 0 leaves the summary empty (all), and choice n
    // selects summaries()[n - 1].
    QStringList notes{QString()};
    notes << summaries();
    d.filters = {{StatFilterKind::Check, QStringLiteral("chkDate"), QStringLiteral("按日期"), {}, 0, 0, true},
                 {StatFilterKind::Choice, QStringLiteral("cbDateKind"), QStringLiteral("日期类型"), dateKindCaptions()},
                 {StatFilterKind::DateRange, QStringLiteral("dtpDate"), QStringLiteral("日期"), {}, 0, 30},
                 {StatFilterKind::Check, QStringLiteral("chkSk"), QStringLiteral("收款"), {}, 0, 0, true},
                 {StatFilterKind::Check, QStringLiteral("chkFk"), QStringLiteral("付款"), {}, 0, 0, true},
                 depart,
                 client,
                 cash,
                 bank,
                 {StatFilterKind::Choice, QStringLiteral("cbType"), QStringLiteral("类型"), types},
                 {StatFilterKind::Choice, QStringLiteral("cbComeNote"), QStringLiteral("摘要"), notes},
                 {StatFilterKind::Choice, QStringLiteral("cbGroup"), QStringLiteral("统计方式"), groupingCaptions()}};
    // A count column: an integer, totalled, 60 wide.
    auto count = [](const char *field, const char *caption) {
        GridColumn c{QString::fromLatin1(field), s(caption), 60, ColumnKind::Int};
        c.summed = true;
        return c;
    };
    // Column order is the order of each row's values in compute.
    d.query.columns = {text("GroupName", "分组", 120),
                       count("BiShu", "笔数"),
                       count("SkBiShu", "收款笔数"),
                       count("FkBiShu", "付款笔数"),
                       money("SumMoneys", "发生金额", true),
                       money("SkMoney", "收款金额", true),
                       money("FkMoney", "付款金额", true),
                       money("CeMoney", "收付差额", true),
                       money("CashMoney", "现金", true),
                       money("BankMoney", "银行", true),
                       money("HYMoney", "余额抵扣", true),
                       money("DJQMoney", "代金券", true),
                       money("OnthMoney", "其他", true)};
    d.query.compute = [](const Database &db, const StatFilterValues &v) {
        StatFilter f;
        f.from = v.from;
        f.to = v.to;
        // Clearing "按日期" turns off the date range, so from/to no longer restrict the rows.
        f.useDates = v.flag(QStringLiteral("chkDate"));
        f.dateKind = v.choice(QStringLiteral("cbDateKind"));
        f.receipts = v.flag(QStringLiteral("chkSk"));
        f.payments = v.flag(QStringLiteral("chkFk"));
        f.departId = v.id(QStringLiteral("cbDepart"));
        f.clientId = v.id(QStringLiteral("cbClient"));
        f.cashId = v.id(QStringLiteral("cbCash"));
        f.bankId = v.id(QStringLiteral("cbBank"));
        f.typeIndex = v.choice(QStringLiteral("cbType")) - 1;
        const int note = v.choice(QStringLiteral("cbComeNote"));
        // value() returns an empty string for an index past the end, which means every summary.
        if (note > 0) f.summary = summaries().value(note - 1);
        // The grouping captions follow the Grouping enum, so the choice index is the grouping
        // value.
        f.grouping = v.choice(QStringLiteral("cbGroup"));
        QVector<QVariantList> rows;
        for (const StatRow &r : statistics(db, f))
            rows << QVariantList{r.group,
                                 r.count,
                                 r.receiptCount,
                                 r.paymentCount,
                                 QVariant::fromValue(r.amount),
                                 QVariant::fromValue(r.receiptAmount),
                                 QVariant::fromValue(r.paymentAmount),
                                 QVariant::fromValue(r.difference),
                                 QVariant::fromValue(r.cash),
                                 QVariant::fromValue(r.bank),
                                 QVariant::fromValue(r.offset),
                                 QVariant::fromValue(r.vouchers),
                                 QVariant::fromValue(r.other)};
        return rows;
    };
    // Receipts and payments as two bars per group.
    d.chart = {ChartKind::BarsByCategory, QStringLiteral("GroupName"), {QStringLiteral("SkMoney"), QStringLiteral("FkMoney")},
               QStringLiteral("账务统计")};
    return d;
}

// ---------------------------------------------------------------- registration

void registerCashScreens()
{
    // Each entry gives the object name, caption, a numeric id, how the screen opens (Modal or Tab)
    // and a factory that builds it.
    auto &r = ScreenRegistry::instance();
    // The free-standing receipt dialog is opened with FreeStandingKind and its title, not for a
    // business record.
    r.add({QStringLiteral("TFrmOntherSyInfo"), QStringLiteral("其他收款"), 500100, ScreenKind::Modal, [](QWidget *p) -> QWidget * {
               ReceiptRequest req;
               req.syType = FreeStandingKind;
               req.title = QStringLiteral("其他收款");
               return new TFrmOntherSyInfo(req, p);
           }});
    // The free-standing payment dialog, set up the same way with its own title.
    r.add({QStringLiteral("TFrmFinFkInfo"), QStringLiteral("其他付款"), 500200, ScreenKind::Modal, [](QWidget *p) -> QWidget * {
               ReceiptRequest req;
               req.syType = FreeStandingKind;
               req.title = QStringLiteral("其他付款");
               return new TFrmFinFkInfo(req, p);
           }});
    // The account transfer dialog takes no request.
    r.add({QStringLiteral("TFrmChangeSyInfo"), QStringLiteral("账务转移"), 500500, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TFrmChangeSyInfo(p); }});
    // The detailed query and reconciliation list opens as a tab.
    r.add({QStringLiteral("TFrmShouFuChaXun"), QStringLiteral("明细对账"), 500600, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmShouFuChaXun(p); }});
    // The factory builds a new description for each screen it opens, so screens never share filter
    // or column state.
    r.add({QStringLiteral("TFrmZhangwuYuE"), QStringLiteral("账务余额"), 500700, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TStatScreen(balanceScreen(), p); }});
    // The statistics screen also opens as a tab built from a new description.
    r.add({QStringLiteral("TFrmShouFuSum"), QStringLiteral("账务统计"), 501900, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TStatScreen(statisticsScreen(), p); }});
}
