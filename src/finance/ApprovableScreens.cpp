/*
 * Qt screens for the four approvable kinds (expense applications, reimbursements, other income,
 * other expenses) and for the expense balance report, built on the rules in the Approvable
 * namespace. One edit dialog and one list screen serve every kind: a Kind chooses the captions,
 * the optional fields and columns, and the kind-specific buttons. The list's approve and reverse
 * buttons go through ApproveDocument. It reads a Plan first, then either changes the state
 * directly or hands the state change to a payment or receipt dialog, which writes it together with
 * its journal row. Flag bits 1, 2 and 4 of InOutFlags (printed, approved, reversed) drive the
 * filters, the row colour and which buttons are enabled. registerFinanceScreens makes the five
 * screens available as tabs.
 */
#include "finance/ApprovableScreens.h"
#include "cash/CashDialogs.h"
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/ItemGridModel.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "printing/PrintDialogs.h"
#include "shell/ScreenRegistry.h"
#include "ui/Combos.h"
#include "ui/DataGrid.h"
#include "ui/Messages.h"
#include "ui/MoneyEdit.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlRecord>

namespace A = Approvable;

namespace {

// Every caption and SQL fragment passes through here, so the Chinese literals are read as UTF-8.
QString s(const char *text) { return QString::fromUtf8(text); }
// Gives an empty user id when no data module exists, instead of dereferencing null.
QString userId() { return DM_data ? DM_data->UserId : QString(); }

// Applications and reimbursements keep the operator in ZDMan and use captions without padding;
// income and expenses keep the operator in SellMan.
bool isExpenseClaim(const A::Kind &k) { return k.inOutType == A::ExpenseApplication || k.inOutType == A::Reimbursement; }

// The words of a kind's fields: application and reimbursement name the
// applicant; income and expenses the receiver or payer.
struct Words {
    // Captions of one kind, used by both the edit window and the list. The person and handler
    // captions of income and expenses contain padding spaces, which the list strips.
    QString number, date, title, content, amount, method, person, handler;
};

// The default branch covers OtherExpense and any inOutType not matched above.
Words wordsOf(const A::Kind &k)
{
    switch (k.inOutType) {
    case A::ExpenseApplication:
        return {s("付款单号"), s("申请日期"), s("申请名称"), s("申请内容"), s("申请金额"), s("付款方式"), s("申请人"), s("经办人")};
    case A::Reimbursement:
        return {s("付款单号"), s("报销日期"), s("报销名称"), s("报销内容"), s("报销金额"), s("付款方式"), s("报销人"), s("经办人")};
    case A::OtherIncome:
        return {s("收款单号"), s("收款日期"), s("收款名称"), s("收款内容"), s("收款金额"), s("收款方式"), s("经 办 人"), s("收 款 人")};
    default:
        return {s("付款单号"), s("付款日期"), s("费用名称"), s("付款内容"), s("付款金额"), s("付款方式"), s("经 办 人"), s("付 款 人")};
    }
}

// Builds a filter choice from a caption and the SQL condition selected with it.
FilterChoice choice(const char *caption, const char *sql) { return {s(caption), s(sql)}; }

} // namespace

// ---------------------------------------------------------------- money step and printing

bool ApproveDocument(const A::Kind &kind, qint64 key, bool reversal, QWidget *parent)
{
    // Both settings are read fresh on each call and count as on only when the parameter equals 1:
    // the kind's moneyParam enables the money step, parameter 30 forbids approving one's own
    // document.
    const A::Settings settings{GetSysParam(kind.moneyParam) == 1, GetSysParam(30) == 1};
    const QString verb = reversal ? s("红冲") : s("审核");
    try {
        const Database db = appDatabase();
        // The plan writes nothing and throws RuleError refusals before any dialog opens. A
        // reversal plan takes no operator, because self-approval is checked only on approval.
        const A::Plan plan = reversal ? A::planReverse(db, kind, key, settings) : A::planAudit(db, kind, key, userId(), settings);
        if (!plan.pay) {
            // Without a money step the state change runs alone. Its returned record is discarded,
            // and failures arrive as exceptions.
            reversal ? (void)A::reverse(db, kind, key, userId()) : (void)A::audit(db, kind, key, userId(), settings);
        } else {
            // The split is collected first; the state change and the journal
            // row are then written in the dialog's one short transaction.
            ReceiptRequest r;
            r.businessKey = key;
            r.syType = kind.syType;
            r.title = reversal ? kind.reverseTitle : kind.auditTitle;
            r.preset = plan.amount;
            // Only a reversal passes the document's number and department as business information
            // for the journal row.
            if (reversal) {
                CashJournal::BusinessInfo b;
                b.number = plan.number;
                b.departId = plan.document.integer(QStringLiteral("DepartID"));
                r.business = b;
            }
            QString refusal;
            // The change is built with no output record, because only success matters here. A
            // refusal raised inside the dialog's transaction is kept in `refusal`, and the dialog
            // has already shown it.
            r.change = reversal ? A::reverseChange(kind, key, userId(), nullptr, &refusal)
                                : A::auditChange(kind, key, userId(), settings, nullptr, &refusal);
            // Kinds whose direction is Receipt open the other-receipt dialog; all others open the
            // payment dialog.
            const ReceiptResult result = kind.direction == CashJournal::Receipt ? ShowOtherReceiptDialog(r, parent)
                                                                                 : ShowPaymentDialog(r, parent);
            // An unsaved dialog (cancelled or refused) leaves the document unchanged and returns
            // false. The kind's own cancel message is shown only when there was no refusal.
            if (!result.saved) {
                // A refusal was shown by the dialog already.
                if (refusal.isEmpty())
                    ShowMessage(s("系统提示"), kind.moneyCancelled,
                                kind.moneyCancelledIsError ? QMessageBox::Critical : QMessageBox::Information, parent);
                return false;
            }
        }
    } catch (const RuleError &e) {
        // Rule refusals are shown as they are, without logging.
        ShowInfo(e.message(), parent);
        return false;
    } catch (const std::exception &e) {
        // Any other failure is logged under the module name and the handler name of the button,
        // then reported with a generic "failed" message.
        LogError(e, QStringLiteral("UnitApprovable"), reversal ? QStringLiteral("btnHCClick") : QStringLiteral("btnCheckClick"), verb);
        ShowInfo(verb + s("出错！"), parent);
        return false;
    }
    // Reached only when the direct change succeeded or the money dialog saved.
    ShowInfo(verb + s("成功!"), parent);
    return true;
}

// Prints without marking the document as printed. A failure while reading the header values shows
// a message and returns false before any printing starts.
bool PrintApprovable(const A::Kind &kind, qint64 key, QWidget *parent)
{
    PrintJob job;
    job.templateName = kind.templateName;
    try {
        job.header = A::printHeader(appDatabase(), kind, key);
    } catch (const std::exception &) {
        ShowInfo(s("打印出现错误，请检查原因！"), parent);
        return false;
    }
    return PrintWithTemplate(job, parent);
}

bool PrintAndMarkApprovable(const A::Kind &kind, qint64 key, QWidget *parent)
{
    // The document counts as printed only once it went to paper (or PDF):
    // a missing template, a printer error or a cancelled print marks nothing.
    return PrintThenMark(appDatabase(), kind.doc, key, userId(), [&](const Record &) { return PrintApprovable(kind, key, parent); },
                         parent);
}

// ---------------------------------------------------------------- edit window

TApprovableEdit::TApprovableEdit(const A::Kind &kind, QWidget *parent) : TDocumentEditor(kind.doc, parent), m_kind(kind)
{
    // Captions and the object name depend on the kind; OtherExpense is the fallback for both.
    const Words w = wordsOf(kind);
    setObjectName(kind.inOutType == A::ExpenseApplication ? s("TFrmFyShenqingEdit")
                  : kind.inOutType == A::Reimbursement    ? s("TFrmFyBaoxiaoEdit")
                  : kind.inOutType == A::OtherIncome      ? s("TFrmShouRuEdit")
                                                          : s("TFrmFeiyongEdit"));
    setBaseCaption(kind.caption, s("添加"), s("修改"));
    // The number is read-only because saving draws it.
    QVector<Field> fields{
        Bind::text("Skcode").titled(w.number).readOnly(),
        Bind::dateTime("InOutDate").titled(w.date),
        Bind::textCombo("SKtite", Lookup::dictionary(kind.titleDictionary)).titled(w.title),
        Bind::id("SKtype", Lookup::dictionary(11)).titled(w.method),
    };
    // The document type field appears only on kinds that declare needsDocumentType.
    if (kind.needsDocumentType) fields << Bind::id("Danjutype", Lookup::dictionary(10)).titled(s("单据类型"));
    fields << Bind::id("ClientID", Lookup::partners(1)).titled(s("往来单位"))
           << Bind::id("DepartID", Lookup::departments()).titled(isExpenseClaim(kind) ? s("部门") : s("部    门"))
           << Bind::staff("SellMan").titled(w.person) << Bind::staff("ZDMan").titled(w.handler)
           << Bind::money("SKMoneys").titled(w.amount);
    // Reimbursements add the offset and the paid amount. The paid amount is read-only because
    // recomputePaid derives it.
    if (kind.inOutType == A::Reimbursement)
        fields << Bind::money("DikouMoneys").titled(s("抵扣申请")) << Bind::money("SjbxMoneys").titled(s("实报金额")).readOnly();
    fields << Bind::memo("SkNote").titled(w.content).wide(2) << Bind::memo("Note").titled(isExpenseClaim(kind) ? s("备注") : s("备    注")).wide(2);
    addFields(fields, 2);
    addDocumentButtons(Save | SavePrint | Close);
    // Typing in either the amount or the offset updates the paid amount at once, so the window
    // shows what save will store.
    if (kind.inOutType == A::Reimbursement)
        for (const char *c : {"SKMoneys", "DikouMoneys"})
            if (auto *e = input<TMoneyEdit>(QString::fromLatin1(c))) connect(e, &QLineEdit::textChanged, this, [this] { recomputePaid(); });
}

// A non-null key loads an existing document for editing. A null key starts a new record with
// defaults.
bool TApprovableEdit::openDocument(const QVariant &key)
{
    if (!key.isNull()) {
        // An existing document opens for changing; once approved (or
        // reversed) it is only browsed, and one that cannot be read never
        // saves.
        setMode(EditMode::Edit);
        return loadRecord(key);
    }
    Record defaults(&A::table());
    // The date comes from the server clock, not the local one.
    defaults.setValue(QStringLiteral("InOutDate"), GetServerDateTime());
    // The handler starts on the operator.
    defaults.setValue(isExpenseClaim(m_kind) ? QStringLiteral("ZDMan") : QStringLiteral("SellMan"), userId());
    // The department is preset only when the operator has a positive department id.
    if (DM_data && DM_data->DepartId > 0) defaults.setValue(QStringLiteral("DepartID"), DM_data->DepartId);
    newRecord(defaults);
    return true;
}

// Acts only when all three money inputs exist, which is on reimbursements. For example, amount 500
// with offset 200 gives 300; amount 500 with no offset gives 500; 200 less 200 leaves the paid
// amount empty.
void TApprovableEdit::recomputePaid()
{
    auto *amount = input<TMoneyEdit>(QStringLiteral("SKMoneys"));
    auto *offset = input<TMoneyEdit>(QStringLiteral("DikouMoneys"));
    auto *paid = input<TMoneyEdit>(QStringLiteral("SjbxMoneys"));
    if (amount && offset && paid) paid->setValue(A::paidAmount(amount->value(), offset->value()));
}

// Works on a copy that fills a blank ZDMan with the operator, as save does. Validation therefore
// does not reject a handler that save would supply.
void TApprovableEdit::validate(const Record &record) const
{
    Record r = record;
    if (r.text(QStringLiteral("ZDMan")).trimmed().isEmpty()) r.setValue(QStringLiteral("ZDMan"), userId());
    A::validate(m_kind, r);
}

QVariant TApprovableEdit::writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current)
{
    // Only the key of the save result is handed back to the editor.
    return A::save(db, m_kind, loaded, current, userId()).key;
}

bool TApprovableEdit::printOut(const Record &document) { return PrintApprovable(m_kind, document.key().toLongLong(), this); }

void EditApprovable(const A::Kind &kind, const QVariant &key, QWidget *parent)
{
    // Runs the editor modally; the caller decides whether to refresh afterwards.
    TApprovableEdit dlg(kind, parent);
    dlg.openDocument(key);
    dlg.exec();
}

// One entry point per kind, each passing its fixed Kind to the shared editor.
void EditExpenseApplication(const QVariant &key, QWidget *parent) { EditApprovable(A::expenseApplication(), key, parent); }
void EditReimbursement(const QVariant &key, QWidget *parent) { EditApprovable(A::reimbursement(), key, parent); }
void EditOtherIncome(const QVariant &key, QWidget *parent) { EditApprovable(A::otherIncome(), key, parent); }
void EditOtherExpense(const QVariant &key, QWidget *parent) { EditApprovable(A::otherExpense(), key, parent); }

// ---------------------------------------------------------------- list

TApprovableList::TApprovableList(const A::Kind &kind, QWidget *parent) : TDocumentListScreen(kind.doc, parent), m_kind(kind)
{
    const Words w = wordsOf(kind);
    setScreenName(kind.caption);
    // The department scope applies to alias a, the qtsk alias used by listSelect.
    setDepartScope(QStringLiteral("a"));
    // qtsk holds every kind, so the list is restricted to this kind's InOutType through a bound
    // parameter.
    setBaseQuery(A::listSelect(kind), QStringLiteral("a.InOutType = ?"), {kind.inOutType});
    // Rows are keyed by SkRecnum and sorted newest document date first.
    setKey(QStringLiteral("SkRecnum"), {{QStringLiteral("InOutDate"), Qt::DescendingOrder}});
    QVector<GridColumn> cols{{s("InOutDate"), w.date, 110, ColumnKind::DateTime},
                             {s("Skcode"), isExpenseClaim(kind) ? (kind.inOutType == A::Reimbursement ? s("报销单号") : s("申请单号")) : w.number, 110},
                             {s("SKtite"), w.title, 100},
                             {s("SkNote"), w.content, 140},
                             {s("SKMoneys"), w.amount, 80, ColumnKind::Money}};
    if (kind.inOutType == A::Reimbursement)
        cols += {{s("DikouMoneys"), s("抵扣申请"), 80, ColumnKind::Money}, {s("SjbxMoneys"), s("实报金额"), 80, ColumnKind::Money}};
    // Document type and partner columns appear only on kinds with a document type.
    if (kind.needsDocumentType) cols += {{s("DanjutypeName"), s("单据类型"), 80}, {s("ClientName"), s("往来单位"), 100}};
    cols += {{s("DepartName"), s("部门"), 80},
             {s("SKtypeName"), w.method, 70},
             {s("StateName"), s("状态"), 90},
             {s("RedName"), s("红冲"), 50},
             {s("SellManName"), QString(w.person).remove(QLatin1Char(' ')), 60},
             {s("ZDManName"), QString(w.handler).remove(QLatin1Char(' ')), 60},
             {s("CheckManName"), s("审核人"), 60},
             {s("CheckDate"), s("审核日期"), 110, ColumnKind::DateTime},
             {s("PrintManName"), s("打印人"), 60},
             {s("PrintDate"), s("打印日期"), 110, ColumnKind::DateTime},
             {s("PrintNum"), s("打印次数"), 50, ColumnKind::Int},
             {s("Note"), s("备注"), 120},
             {s("SkRecnum"), s("记录号"), 50, ColumnKind::Int, true, false, false},
             {s("InOutFlags"), s("状态位"), 50, ColumnKind::Int, true, false, false}};
    setColumns(cols);
    // Reversed documents and their copies are drawn in red.
    model()->rowStyle = [](const QSqlRecord &r, int, int role) -> QVariant {
        // Bit 4 of InOutFlags marks a reversal.
        if (role == Qt::ForegroundRole && (r.value(QStringLiteral("InOutFlags")).toLongLong() & 4)) return QColor(Qt::red);
        return {};
    };

    addStandardButtons(QueryButton);
    const auto &r = kind.doc.rights;
    // These buttons are tied to the kind's rights here. updateButtons additionally enables them by
    // the current row's state.
    addButton(QStringLiteral("btnAdd"), s("新增"), r.add, [this] { addDocument(); });
    addButton(QStringLiteral("btnEdit"), s("修改"), r.change, [this] { changeDocument(); });
    addDocumentButtons(Delete);
    addButton(QStringLiteral("btnPrint"), s("打印"), r.print, [this] { printDocument(); });
    // Batch printing is offered only on reimbursements.
    if (kind.inOutType == A::Reimbursement)
        addButton(QStringLiteral("btnBatchPrint"), s("批量打印"), r.print, [this] { printSelected(); });
    addButton(QStringLiteral("btnCheck"), s("审核"), r.audit, [this] { approveCurrent(); });
    addButton(QStringLiteral("btnHC"), s("红冲"), r.reverse, [this] { reverseCurrent(); });
    addStandardButtons(SearchButton | ExportButton | CloseButton);
    addToolbarStretch();

    // The date range can filter on the document date, the print date or the approval date.
    const QVector<FilterChoice> dates{{w.date, s("a.InOutDate")}, choice("打印日期", "a.PrintDate"), choice("审核日期", "a.CheckDate")};
    FilterDef date{FilterKind::DateRange, s("cbDate"), s("制单日期"), {}, dates};
    addFilter(date);
    addFilter({FilterKind::IdCombo, s("cbClient"), s("往来单位"), {s("a.ClientID")}, {}, {}, {}, [](QComboBox *c) {
                   LookupFilter f;
                   f.leixingFlag = 1;
                   LoadLookupCombo(c, 1, {}, f);
               }});
    addFilter({FilterKind::IdCombo, s("cbDepart"), s("部门"), {s("a.DepartID")}, {}, {}, {}, [](QComboBox *c) { LoadLookupCombo(c, 2); }});
    addFilter({FilterKind::IdCombo, s("cbSKtype"), w.method, {s("a.SKtype")}, {}, {}, {}, [](QComboBox *c) { LoadDictionaryCombo(c, 11); }});
    if (kind.needsDocumentType)
        addFilter({FilterKind::IdCombo, s("cbDanjutype"), s("单据类型"), {s("a.Danjutype")}, {}, {}, {},
                   [](QComboBox *c) { LoadDictionaryCombo(c, 10); }});
    addFilter({FilterKind::Text, s("edtTitle"), w.title, {s("a.SKtite")}});
    addFilter({FilterKind::Text, s("edtNote"), s("备注"), {s("a.Note")}});
    addFilter({FilterKind::Text, s("edtContent"), w.content, {s("a.SkNote")}});
    addFilter({FilterKind::Text, s("edtCode"), s("单号"), {s("a.Skcode")}});
    // The three state filters each test one flag bit: 4 reversed, 2 approved, 1 printed.
    addFilter({FilterKind::State, s("cbRed"), s("红冲状态"), {},
               {choice("全部", ""), choice("未红冲", "(a.InOutFlags & 4) = 0"), choice("已红冲", "(a.InOutFlags & 4) = 4")}});
    addFilter({FilterKind::State, s("cbAudit"), s("审核状态"), {},
               {choice("全部", ""), choice("未审核", "(a.InOutFlags & 2) = 0"), choice("已审核", "(a.InOutFlags & 2) = 2")}});
    addFilter({FilterKind::State, s("cbPrint"), s("打印状态"), {},
               {choice("全部", ""), choice("未打印", "(a.InOutFlags & 1) = 0"), choice("已打印", "(a.InOutFlags & 1) = 1")}});
    // The person filter matches the chosen staff against SellMan, ZDMan or CheckMan. For income
    // and expenses the SellMan role is captioned "经办人" and the padding is stripped from the
    // handler caption.
    const QVector<FilterChoice> roles = isExpenseClaim(kind)
        ? QVector<FilterChoice>{{w.person, s("a.SellMan = ?")}, {w.handler, s("a.ZDMan = ?")}, choice("审核人", "a.CheckMan = ?")}
        : QVector<FilterChoice>{{s("经办人"), s("a.SellMan = ?")}, {QString(w.handler).remove(QLatin1Char(' ')), s("a.ZDMan = ?")},
                                choice("审核人", "a.CheckMan = ?")};
    addFilter({FilterKind::Person, s("cbStaff"), s("人员"), {}, roles, {}, {}, [](QComboBox *c) { LoadStaffCombo(c); }});
    // The sums label is filled after each query by afterQuery.
    m_sums = addStatusLabel(QStringLiteral("lblSums"));
}

void TApprovableList::addDocument()
{
    // The list refreshes only if a query already ran, so adding a document never starts the first
    // query.
    EditApprovable(m_kind, {}, this);
    if (model()->isOpen()) refreshQuery();
}

void TApprovableList::changeDocument()
{
    QVariant key;
    // Nothing happens without a current row.
    if (!currentDocument(&key, nullptr)) return;
    EditApprovable(m_kind, key, this);
    refreshQuery();
}

bool TApprovableList::printDocument() { return printCurrent(); }

bool TApprovableList::printOut(const Record &document) { return PrintApprovable(m_kind, document.key().toLongLong(), this); }

// Returns how many documents were printed and marked.
int TApprovableList::printSelected()
{
    QVector<int> rows;
    if (grid()->selectionModel())
        for (const QModelIndex &i : grid()->selectionModel()->selectedRows()) rows << i.row();
    // A selection of one row or none means every row of the list. For example, selecting only row
    // 2 prints all rows, while selecting rows 5 and 2 prints row 2 and then row 5.
    if (rows.size() <= 1) {
        rows.clear();
        for (int i = 0; i < model()->rowCount(); ++i) rows << i;
    }
    std::sort(rows.begin(), rows.end());
    // Keys are read from the grid before printing, because each print marks a document and may
    // change the data.
    QVector<qint64> keys;
    for (int row : rows) keys << model()->keyAt(row).toLongLong();
    int printed = 0;
    for (qint64 key : keys) {
        // The first print that fails or is cancelled stops the batch; documents already printed
        // stay marked.
        if (!PrintAndMarkApprovable(m_kind, key, this)) break;
        ++printed;
    }
    refreshQuery();
    return printed;
}

bool TApprovableList::approveCurrent()
{
    QVariant key;
    if (!currentDocument(&key, nullptr)) return false;
    const bool ok = ApproveDocument(m_kind, key.toLongLong(), false, this);
    // The list is refreshed whether or not the approval succeeded.
    refreshQuery();
    return ok;
}

bool TApprovableList::reverseCurrent()
{
    QVariant key;
    if (!currentDocument(&key, nullptr)) return false;
    const bool ok = ApproveDocument(m_kind, key.toLongLong(), true, this);
    // The list is refreshed whether or not the reversal succeeded.
    refreshQuery();
    return ok;
}

void TApprovableList::afterQuery()
{
    TDocumentListScreen::afterQuery();
    // The status line sums the amount column; reimbursements also sum the offset and the paid
    // amount, with their own captions.
    QStringList fields{s("SKMoneys")};
    QStringList captions{wordsOf(m_kind).amount + s("：")};
    if (m_kind.inOutType == A::Reimbursement) {
        fields << s("DikouMoneys") << s("SjbxMoneys");
        captions = {s("报销金额："), s("抵扣申请："), s("实报金额：")};
    }
    QVector<QVariant> sums;
    try {
        // With the model closed or the sum query failing, sums stays empty and each part is built
        // from a default QVariant.
        if (model()->isOpen()) sums = model()->sums(fields);
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("btnQueryClick"));
    }
    QStringList parts;
    // Captions and fields are paired by index, so both lists must keep the same order.
    for (int i = 0; i < fields.size(); ++i) parts << captions[i] + Money::fromVariant(sums.value(i)).toString(2);
    m_sums->setText(parts.join(QStringLiteral("  ")));
}

void TApprovableList::updateButtons()
{
    TDocumentListScreen::updateButtons();
    qint64 flags = 0;
    const bool row = currentDocument(nullptr, &flags);
    const auto &r = m_kind.doc.rights;
    // For example, flags 1 (printed only) enables approval, edit and delete; flags 3 disables them
    // and enables reversal; flags 7 disables reversal too.
    const bool printed = flags & 1, audited = flags & 2, red = flags & 4;
    const auto set = [this](const char *name, bool on) {
        if (QPushButton *b = button(QLatin1String(name))) b->setEnabled(on);
    };
    set("btnPrint", row && HasRight(r.print));
    set("btnEdit", row && !audited && HasRight(r.change));
    set("btnDelete", row && !audited && HasRight(r.remove));
    set("btnCheck", row && printed && !audited && HasRight(r.audit));
    set("btnHC", row && audited && !red && HasRight(r.reverse));
    set("btnBatchPrint", model()->rowCount() > 0 && HasRight(r.print));
}

void TApprovableList::rowActivated(int row)
{
    Q_UNUSED(row);
    // Activating a row opens the editor only when editing is allowed, so approved documents are
    // not opened from a double-click.
    if (QPushButton *b = button(QStringLiteral("btnEdit")); b && b->isEnabled()) changeDocument();
}

// Each list subclass sets its object name, grid settings section and export title, passing a fixed
// Kind to the shared list.
TFrmFyShenqing::TFrmFyShenqing(QWidget *parent) : TApprovableList(A::expenseApplication(), parent)
{
    setObjectName(s("TFrmFyShenqing"));
    setGridSection(s("DBGrid1_FeeShenqing"));
    setExportTitle(s("费用申请表"));
}

TFrmFyBaoxiao::TFrmFyBaoxiao(QWidget *parent) : TApprovableList(A::reimbursement(), parent)
{
    setObjectName(s("TFrmFyBaoxiao"));
    setGridSection(s("DBGrid1_FeeBaoxiao"));
    setExportTitle(s("费用报销表"));
}

TFrmShouRu::TFrmShouRu(QWidget *parent) : TApprovableList(A::otherIncome(), parent)
{
    setObjectName(s("TFrmShouRu"));
    setGridSection(s("DBGrid1_qtsr"));
    setExportTitle(s("其他收入表"));
}

TFrmFeiyong::TFrmFeiyong(QWidget *parent) : TApprovableList(A::otherExpense(), parent)
{
    setObjectName(s("TFrmFeiyong"));
    setGridSection(s("DBGrid1_qtfee"));
    setExportTitle(s("其他费用表"));
}

// ---------------------------------------------------------------- balances

namespace {

// A money column of width 80 that is marked to be summed.
GridColumn moneyCol(const char *field, const char *caption)
{
    GridColumn c{QString::fromLatin1(field), s(caption), 80, ColumnKind::Money};
    c.summed = true;
    return c;
}

} // namespace

StatScreenDesc expenseBalanceDesc()
{
    StatScreenDesc d;
    d.caption = s("费用余额");
    d.objectName = s("TFrmFyYuE");
    d.gridSection = s("DBGrid1_FeeYueSum");
    d.exportTitle = s("费用余额表");
    StatFilterDef depart{StatFilterKind::Lookup, s("cbDepart"), s("部门")};
    depart.fill = [](QComboBox *c) { LoadLookupCombo(c, 2); };
    // The date-kind choices are in the order of BalanceDateKind (0 document date, 1 print date, 2
    // approval date), because the selected index is passed straight into the filter.
    d.filters = {{StatFilterKind::Choice, s("cbDateKind"), s("日期类型"), {s("发生日期"), s("打印日期"), s("审核日期")}},
                 {StatFilterKind::DateRange, s("dtpDate"), s("日期"), {}, 0, 30},
                 depart,
                 {StatFilterKind::Text, s("edtStaff"), s("人员编号")}};
    // The column order must match the order of the values in each row built by compute below.
    d.query.columns = {{s("C_code"), s("人员编号"), 70},
                       {s("C_name"), s("人员姓名"), 70},
                       {s("C_addtel"), s("联系电话"), 90},
                       {s("DepartName"), s("部门"), 80},
                       moneyCol("InitMoney", "上期期初"),
                       moneyCol("YwMoney", "申请金额"),
                       moneyCol("SkMoney", "抵扣金额"),
                       moneyCol("Yue", "申请余额"),
                       moneyCol("OldBx", "上期报销"),
                       moneyCol("OldSb", "上期实报"),
                       moneyCol("Bx", "报销金额"),
                       moneyCol("Sb", "实报金额"),
                       moneyCol("SumBx", "累计报销"),
                       moneyCol("SumSb", "累计实报")};
    d.query.compute = [](const Database &db, const StatFilterValues &v) {
        A::BalanceFilter f;
        f.from = v.from;
        f.to = v.to;
        f.dateKind = v.choice(s("cbDateKind"));
        f.departId = v.id(s("cbDepart"));
        f.staffCode = v.text(s("edtStaff"));
        // The operator's department scope is passed on only when it is valid; otherwise
        // departScope stays empty and all departments are included.
        if (isValidDepartScope(DepartScopeFilter)) f.departScope = DepartScopeFilter;
        QVector<QVariantList> rows;
        // Money amounts are wrapped as QVariant so the grid's Money columns can format and sum
        // them.
        const auto m = [](const Money &x) { return QVariant::fromValue(x); };
        for (const A::BalanceRow &r : A::balances(db, f))
            rows << QVariantList{r.code, r.name, r.tel, r.departName, m(r.initMoney), m(r.ywMoney), m(r.skMoney), m(r.yue),
                                 m(r.oldReimbursed), m(r.oldPaid), m(r.reimbursed), m(r.paid), m(r.totalReimbursed), m(r.totalPaid)};
        return rows;
    };
    return d;
}

void registerFinanceScreens()
{
    // Registers the four document lists and the balance report as tab screens; the balance screen
    // builds a fresh description each time it opens.
    auto &r = ScreenRegistry::instance();
    r.add({s("TFrmFyShenqing"), s("费用申请"), 500900, ScreenKind::Tab, [](QWidget *p) -> QWidget * { return new TFrmFyShenqing(p); }});
    r.add({s("TFrmFyBaoxiao"), s("费用报销"), 501000, ScreenKind::Tab, [](QWidget *p) -> QWidget * { return new TFrmFyBaoxiao(p); }});
    r.add({s("TFrmFyYuE"), s("费用余额"), 501100, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TStatScreen(expenseBalanceDesc(), p); }});
    r.add({s("TFrmShouRu"), s("其他收入"), 500300, ScreenKind::Tab, [](QWidget *p) -> QWidget * { return new TFrmShouRu(p); }});
    r.add({s("TFrmFeiyong"), s("其他费用"), 500400, ScreenKind::Tab, [](QWidget *p) -> QWidget * { return new TFrmFeiyong(p); }});
}
