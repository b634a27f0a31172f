/*
 * Provides the invoice edit dialog and the invoice register list. Both are built on the generic
 * editor and list screens and hand every database rule to InvoiceService. The editor binds the
 * invoice columns, fills defaults for a new invoice, makes the operator the handler when none is
 * chosen, and orders the validation errors; its 保存打印 button saves, prints and closes. The list
 * screen declares columns, filters and buttons, and keys the button states to the current row's
 * voided state. Single commands go through runOnCurrent and batch commands run over the ticked
 * rows, with the query refreshed after each. registerInvoiceScreens adds the importer and the
 * screen to the registry.
 */
#include "finance/InvoiceScreens.h"
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "printing/PrintDialogs.h"
#include "shell/ScreenRegistry.h"
#include "ui/Combos.h"
#include "ui/DataGrid.h"
#include "ui/FrmExcelInsertList.h"
#include "ui/Messages.h"
#include "ui/MoneyEdit.h"

#include <QComboBox>
#include <QLayout>
#include <QVBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlRecord>

namespace I = InvoiceService;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }
// Returns an empty id when no data module exists, and that empty operator is then passed on to the
// service calls.
QString userId() { return DM_data ? DM_data->UserId : QString(); }
FilterChoice choice(const char *caption, const char *sql) { return {s(caption), s(sql)}; }

const QString kCaption = QStringLiteral("发票");
const QString kScreen = QStringLiteral("发票管理");

// The partner combo is loaded with lookup set 1, the same set the list's client filter uses.
Lookup allPartners()
{
    return {[](QComboBox *c) { LoadLookupCombo(c, 1); }, {}};
}

// Maps a batch command to the right that enables it. It is used both to hide menu entries and to
// refuse runBatch; 0 comes back only for a value outside the enum.
int batchRight(I::Batch b)
{
    switch (b) {
    case I::Batch::Print: return I::RightBatchPrint;
    case I::Batch::Reconcile: return I::RightBatchReconcile;
    case I::Batch::Unreconcile: return I::RightBatchUnreconcile;
    case I::Batch::Void: return I::RightVoid;
    case I::Batch::Unvoid: return I::RightUnvoid;
    case I::Batch::Delete: return I::RightBatchDelete;
    }
    return 0;
}

// The menu's words for a batch command (the log keeps the command's name).
QString batchTitle(I::Batch b)
{
    switch (b) {
    case I::Batch::Print: return s("批量打印");
    case I::Batch::Reconcile: return s("批量对账");
    case I::Batch::Unreconcile: return s("批量反对账");
    case I::Batch::Void: return s("批量作废");
    case I::Batch::Unvoid: return s("批量反作废");
    case I::Batch::Delete: return s("批量删除");
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------- edit window

TFrmInvoiceEdit::TFrmInvoiceEdit(QWidget *parent) : TBoundEditor(I::table(), parent)
{
    setObjectName(QStringLiteral("TFrmInvoiceEdit"));
    setBaseCaption(kCaption, s("添加"), s("修改"));
    setUnitName(QStringLiteral("UnitInvoiceEdit"));
    setSaveMessages(s("保存成功!"), s("保存失败,请重新操作!"));
    // Fields are laid out in two columns, with Summary and Notes spanning both. SumMoneys may be
    // left empty (orNull); validate turns an empty amount into its own error.
    addFields({
                  Bind::dateTime("InvoiceDate"),
                  Bind::text("InvoiceCode"),
                  Bind::index("InvoiceType", I::typeNames()),
                  Bind::index("InvoiceInout", I::directionNames()),
                  Bind::id("ClientID", allPartners()),
                  Bind::text("YewuCode"),
                  Bind::text("UserName"),
                  Bind::money("SumMoneys").orNull(),
                  Bind::id("DepartID", Lookup::departments()),
                  Bind::staff("InputMan"),
                  Bind::text("Summary").wide(2),
                  Bind::memo("Notes").wide(2),
              },
              2);
    addSaveCloseButtons();
    auto *savePrint = new QPushButton(s("保存打印"), this);
    savePrint->setObjectName(QStringLiteral("btnSavePrint"));
    // The extra button joins the layout that holds the close button when there is one. Otherwise
    // it goes at the end of the body.
    if (auto *close = findChild<QPushButton *>(QStringLiteral("btnClose")); close && close->parentWidget() && close->parentWidget()->layout())
        close->parentWidget()->layout()->addWidget(savePrint);
    else
        body()->addWidget(savePrint);
    // Enabled by the print right alone. The save it starts still passes canChange and the
    // service's add or change right check.
    savePrint->setEnabled(HasRight(I::RightPrint));
    connect(savePrint, &QPushButton::clicked, this, [this] {
        // The dialog closes only when the save succeeded. A failed save leaves it open.
        if (saveAndPrint()) accept();
    });
}

bool TFrmInvoiceEdit::openInvoice(const QVariant &key)
{
    // A non-null key loads an existing invoice, and the return value reports whether it could be
    // read.
    if (!key.isNull()) {
        setMode(EditMode::Edit);
        return loadRecord(key);
    }
    // Defaults for a new invoice: the server time, type index 0, direction index 1 (开出 in
    // directionNames), the operator as handler, and the operator's department when it has one.
    Record defaults(&I::table());
    defaults.setValue(QStringLiteral("InvoiceDate"), GetServerDateTime());
    defaults.setValue(QStringLiteral("InvoiceType"), 0);
    defaults.setValue(QStringLiteral("InvoiceInout"), 1);
    defaults.setValue(QStringLiteral("InputMan"), userId());
    if (DM_data && DM_data->DepartId > 0) defaults.setValue(QStringLiteral("DepartID"), DM_data->DepartId);
    newRecord(defaults);
    return true;
}

bool TFrmInvoiceEdit::canChange() const
{
    // Invoices follow their own rights, not the base-data switch.
    if (hasLoadFailed()) return false;
    // Only the new and edit modes can change, each with its own right; any other mode is
    // read-only.
    switch (mode()) {
    case EditMode::New: return HasRight(I::RightAdd);
    case EditMode::Edit: return HasRight(I::RightChange);
    default: return false;
    }
}

// Takes the record by value, so the fill-in leaves the bound record untouched.
// InvoiceService::save applies the same rule, so the check and the save see the same handler.
Record TFrmInvoiceEdit::withHandler(Record record) const
{
    // No handler chosen: the operator handles it.
    if (record.text(QStringLiteral("InputMan")).trimmed().isEmpty()) record.setValue(QStringLiteral("InputMan"), userId());
    return record;
}

void TFrmInvoiceEdit::validate(const Record &record) const
{
    // Read from the widget's text: an empty editor means no amount was entered.
    const auto *amount = input<TMoneyEdit>(QStringLiteral("SumMoneys"));
    const bool noAmount = amount && amount->text().trimmed().isEmpty();
    const InputError missingAmount(s("发票金额不能为空!"), QStringLiteral("SumMoneys"));
    try {
        // Example: number filled, amount and department empty. withHandler has filled the handler,
        // so the service throws on DepartID. That field is not InvoiceCode, so the amount error is
        // thrown instead. An empty or duplicate number passes its own error through first.
        I::validate(database(), withHandler(record));
    } catch (const InputError &e) {
        // The number's checks come before the amount, the rest after it.
        if (noAmount && e.field() != QLatin1String("InvoiceCode")) throw missingAmount;
        throw;
    }
    // The service checks passed, but the amount is still empty.
    if (noAmount) throw missingAmount;
}

QVariant TFrmInvoiceEdit::writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current)
{
    // The service also fills InputMan. Passing withHandler's result keeps the saved record
    // identical to the validated one.
    return I::save(db, loaded, withHandler(current), userId());
}

bool TFrmInvoiceEdit::saveAndPrint()
{
    // Printing follows a successful save only. Its result does not change the return value, so the
    // dialog closes even when printing fails or is cancelled.
    if (!saveRecord()) return false;
    PrintDocument(currentKey().toString(), I::PrintOne, this);
    return true;
}

bool EditInvoice(const QVariant &key, QWidget *parent)
{
    // Modal and on the stack, so the dialog is destroyed on return. An unreadable invoice returns
    // false without the dialog being shown.
    TFrmInvoiceEdit dlg(parent);
    if (!dlg.openInvoice(key)) return false;
    return dlg.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------- list

TFrmFinInvoiceInOut::TFrmFinInvoiceInOut(QWidget *parent) : TListScreen(parent)
{
    setObjectName(QStringLiteral("TFrmFinInvoiceInOut"));
    setScreenName(kScreen);
    setGridSection(QStringLiteral("DBGrid1_FinInvoiceInOutCX"));
    setExportTitle(s("账务明细表"));
    setDepartScope(QStringLiteral("a"));
    setOwnDocsColumn(QStringLiteral("a.InputMan"));
    setBaseQuery(I::listSelect());
    // Keyed on Recnum. Rows are sorted by newest invoice date first; invoices with the same date
    // follow by descending record number.
    setKey(QStringLiteral("Recnum"), {{QStringLiteral("InvoiceDate"), Qt::DescendingOrder}, {QStringLiteral("Recnum"), Qt::DescendingOrder}});
    // msgflag is the tick column set below, and its ticks feed tickedKeys in runBatch.
    setColumns({{s("msgflag"), s("选择"), 36, ColumnKind::Int},
                {s("InoutName"), s("收开票"), 50},
                {s("TypeName"), s("发票类型"), 70},
                {s("InvoiceDate"), s("发票日期"), 110, ColumnKind::DateTime},
                {s("InvoiceCode"), s("发票号"), 110},
                {s("YewuCode"), s("业务单号"), 100},
                {s("DepartName"), s("部门"), 80},
                {s("ClientName"), s("往来单位"), 110},
                {s("UserName"), s("客户姓名"), 80},
                {s("SumMoneys"), s("发票金额"), 80, ColumnKind::Money},
                {s("InputManName"), s("操作员"), 60},
                {s("PrintManName"), s("打印员"), 60},
                {s("PrintDate"), s("打印日期"), 110, ColumnKind::DateTime},
                {s("PrintNum"), s("打印次数"), 50, ColumnKind::Int},
                {s("DuizhangManName"), s("对账员"), 60},
                {s("DuizhangDate"), s("对账日期"), 110, ColumnKind::DateTime},
                {s("ZuofeiManName"), s("作废人员"), 60},
                {s("ZuofeiDate"), s("作废日期"), 110, ColumnKind::DateTime},
                {s("Notes"), s("备注"), 120},
                {s("Recnum"), s("记录号"), 50, ColumnKind::Int, true, false, false}});
    model()->setTickColumn(QStringLiteral("msgflag"));
    // Voided invoices are drawn in purple.
    model()->rowStyle = [](const QSqlRecord &r, int, int role) -> QVariant {
        if (role == Qt::ForegroundRole && !r.value(QStringLiteral("ZuofeiDate")).isNull()) return QColor(128, 0, 128);
        return {};
    };
    // The list stays empty until the operator runs a query.
    setQueryOnShow(false);

    addStandardButtons(QueryButton);
    addButton(QStringLiteral("btnAdd"), s("新增"), I::RightAdd, [this] { addInvoice(); });
    addButton(QStringLiteral("btnEdit"), s("修改"), I::RightChange, [this] { changeInvoice(); });
    addButton(QStringLiteral("btnDelete"), s("删除"), I::RightDelete, [this] { deleteInvoice(); });
    addButton(QStringLiteral("btnPrint"), s("打印"), I::RightPrint, [this] { printInvoice(); });
    addButton(QStringLiteral("btnVoid"), s("作废"), I::RightVoid, [this] { voidInvoice(); });
    addButton(QStringLiteral("btnUnvoid"), s("反作废"), I::RightUnvoid, [this] { unvoidInvoice(); });
    addButton(QStringLiteral("btnSelectAll"), s("全选 "), 0, [this] { model()->setAllTicked(true); });
    addButton(QStringLiteral("btnSelectNone"), s("全反选"), 0, [this] { model()->setAllTicked(false); });
    // The batch button has no action of its own. Its menu carries the batch entries, and each
    // entry is hidden without its right.
    QPushButton *batch = addButton(QStringLiteral("btnBatch"), s("批量"), 0, {});
    auto *menu = new QMenu(batch);
    menu->setObjectName(QStringLiteral("mnuBatch"));
    addBatchEntries(menu);
    batch->setMenu(menu);
    addButton(QStringLiteral("btnImport"), s("导入"), I::RightAdd, [this] { importInvoices(); });
    addButton(QStringLiteral("btnClear"), s("清除条件"), 0, [this] { clearFilters(); });
    addButton(QStringLiteral("btnFull"), s("全屏"), 0, [this] { toggleFilterPanel(); });
    addStandardButtons(SearchButton | ExportButton | CloseButton);
    addToolbarStretch();

    // Each date choice pairs a caption with the column the range applies to.
    const QVector<FilterChoice> dateKinds{choice("发票日期", "a.InvoiceDate"), choice("制单日期", "a.InputDate"),
                                          choice("打印日期", "a.PrintDate"), choice("对账日期", "a.DuizhangDate"),
                                          choice("作废日期", "a.ZuofeiDate")};
    // The second range starts on "制单日期".
    const QVector<FilterChoice> dateKinds2{dateKinds[1], dateKinds[0], dateKinds[2], dateKinds[3], dateKinds[4]};
    // Both checkboxes are on by default. Their conditions refer to direction index 0 (收到) and
    // index 1 (开出) of directionNames.
    FilterDef in{FilterKind::Check, s("chkIn"), s("收到"), {}, {}, {}, s("a.InvoiceInout <> 0")};
    in.defaultOn = true;
    FilterDef out{FilterKind::Check, s("chkOut"), s("开出"), {}, {}, {}, s("a.InvoiceInout <> 1")};
    out.defaultOn = true;
    addFilter(in);
    addFilter(out);
    FilterDef date1{FilterKind::DateRange, s("cbDate1"), s("日期"), {}, dateKinds};
    date1.defaultOn = true;
    addFilter(date1);
    addFilter({FilterKind::DateRange, s("cbDate2"), s("日期"), {}, dateKinds2});
    // The chosen role decides which staff column is compared with the selected staff code.
    addFilter({FilterKind::Person, s("cbStaff"), s("人员"), {},
               {choice("制单员 ", "a.InputMan = ?"), choice("打印员", "a.PrintMan = ?"), choice("对账员", "a.DuizhangMan = ?"),
                choice("作废员", "a.ZuofeiMan = ?")},
               {}, {}, [](QComboBox *c) { LoadStaffCombo(c); }});
    // 全部 carries an empty condition, so it adds no state restriction.
    addFilter({FilterKind::State, s("cbState"), s("状态"), {},
               {choice("全部", ""), choice("未打印", "a.PrintDate IS NULL"), choice("已打印", "a.PrintDate IS NOT NULL"),
                choice("未对账", "a.DuizhangDate IS NULL"), choice("已对账", "a.DuizhangDate IS NOT NULL"),
                choice("未作废", "a.ZuofeiDate IS NULL"), choice("已作废", "a.ZuofeiDate IS NOT NULL")}});
    // The department combo uses lookup set 2. The client combo uses set 1, the same set as the
    // editor's partner field.
    addFilter({FilterKind::IdCombo, s("cbDepart"), s("部门"), {s("a.DepartID")}, {}, {}, {}, [](QComboBox *c) { LoadLookupCombo(c, 2); }});
    addFilter({FilterKind::IdCombo, s("cbClient"), s("往来单位"), {s("a.ClientID")}, {}, {}, {}, [](QComboBox *c) { LoadLookupCombo(c, 1); }});
    addFilter({FilterKind::Text, s("edtCode"), s("发票号"), {s("a.InvoiceCode")}});
    addFilter({FilterKind::Text, s("edtYewuCode"), s("业务单号"), {s("a.YewuCode")}});
    addFilter({FilterKind::Text, s("edtSummary"), s("摘要"), {s("a.Summary")}});
    addFilter({FilterKind::Text, s("edtUserName"), s("客户姓名"), {s("a.UserName")}});
    addFilter({FilterKind::Text, s("edtNotes"), s("备注"), {s("a.Notes")}});
    addFilter({FilterKind::State, s("cbType"), s("发票类型"), {},
               {choice("全部", ""), choice("普通发票", "a.InvoiceType = 0"), choice("增值发票", "a.InvoiceType = 1"),
                choice("其他发票", "a.InvoiceType = 2")}});
    m_sums = addStatusLabel(QStringLiteral("lblSums"));
    // Button states also follow the current row as it moves, not only the query.
    if (grid()->selectionModel())
        connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateButtons(); });
}

// Used for both the batch button's menu and the grid's context menu, so both show the same entries
// with the same visibility.
void TFrmFinInvoiceInOut::addBatchEntries(QMenu *menu)
{
    for (I::Batch b : {I::Batch::Print, I::Batch::Reconcile, I::Batch::Unreconcile, I::Batch::Void, I::Batch::Unvoid, I::Batch::Delete}) {
        QAction *a = menu->addAction(batchTitle(b), this, [this, b] { runBatch(b); });
        a->setVisible(HasRight(batchRight(b)));
    }
}

void TFrmFinInvoiceInOut::fillGridMenu(QMenu *menu)
{
    addBatchEntries(menu);
    menu->addSeparator();
    TListScreen::fillGridMenu(menu);
}

// False when no query is open or the current row is out of range. Either out-pointer may be null.
// Voided is read from the row as last queried, which can lag behind the database.
bool TFrmFinInvoiceInOut::currentInvoice(qint64 *key, bool *voided) const
{
    const int row = grid()->currentRow();
    if (!model()->isOpen() || row < 0 || row >= model()->rowCount()) return false;
    if (key) *key = model()->keyAt(row).toLongLong();
    if (voided) *voided = !model()->record(row).value(QStringLiteral("ZuofeiDate")).isNull();
    return true;
}

void TFrmFinInvoiceInOut::afterQuery()
{
    // A new query starts with no row ticked.
    model()->setAllTicked(false);
    // A failure to compute the totals is reported but does not stop the labels; the amount label
    // is then built from an empty value.
    QVector<QVariant> sums;
    try {
        if (model()->isOpen()) sums = model()->sums({QStringLiteral("SumMoneys")});
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("btnQueryClick"));
    }
    statusLabel()->setText(s("合计:") + QString::number(gridModel()->dataRowCount()));
    m_sums->setText(s("金额:") + Money::fromVariant(sums.value(0)).toString(2));
    updateButtons();
}

void TFrmFinInvoiceInOut::updateButtons()
{
    // Base states come first, then the invoice buttons override them: edit and void need a row
    // that is not voided, unvoid needs a voided row, and delete and print accept any row.
    TListScreen::updateButtons();
    bool voided = false;
    const bool row = currentInvoice(nullptr, &voided);
    const auto set = [this](const char *name, bool on) {
        if (QPushButton *b = button(QLatin1String(name))) b->setEnabled(on);
    };
    set("btnEdit", row && !voided && HasRight(I::RightChange));
    set("btnDelete", row && HasRight(I::RightDelete));
    set("btnPrint", row && HasRight(I::RightPrint));
    set("btnVoid", row && !voided && HasRight(I::RightVoid));
    set("btnUnvoid", row && voided && HasRight(I::RightUnvoid));
}

void TFrmFinInvoiceInOut::rowActivated(int)
{
    // Activating a row edits only when the edit button is enabled, so the same rights and voided
    // rule apply.
    if (QPushButton *b = button(QStringLiteral("btnEdit")); b && b->isEnabled()) changeInvoice();
}

void TFrmFinInvoiceInOut::addInvoice()
{
    EditInvoice({}, this);
    // Refreshes only a list that was already queried, since the list does not query on show.
    if (model()->isOpen()) refreshQuery();
}

void TFrmFinInvoiceInOut::changeInvoice()
{
    qint64 key = 0;
    if (!currentInvoice(&key)) return;
    // Voided by another workstation after the list was read: refused.
    if (!attempt(QStringLiteral("btnEditClick"), [&] { I::checkEditable(model()->database(), key); })) {
        refreshQuery();
        return;
    }
    // The dialog's result is ignored, and the list is refreshed either way.
    EditInvoice(key, this);
    refreshQuery();
}

// Shared path for the single-row commands. It reads the current key and runs work under attempt,
// which takes the handler name. done is shown only on success and when non-empty. The refresh runs
// whenever a row was current.
bool TFrmFinInvoiceInOut::runOnCurrent(const QString &handler, const QString &done,
                                       const std::function<void(const Database &, qint64)> &work)
{
    qint64 key = 0;
    if (!currentInvoice(&key)) return false;
    const bool ok = attempt(handler, [&] { work(model()->database(), key); });
    if (ok && !done.isEmpty()) ShowInfo(done, this);
    refreshQuery();
    return ok;
}

bool TFrmFinInvoiceInOut::deleteInvoice()
{
    if (!currentInvoice(nullptr)) return false;
    // Confirmation comes before runOnCurrent, which checks the current row again. The rights check
    // happens in InvoiceService::remove.
    if (!AskConfirm(s("确定要删除该发票吗？"), this)) return false;
    return runOnCurrent(QStringLiteral("btnDeleteClick"), s("删除成功!"),
                        [](const Database &db, qint64 key) { I::remove(db, key, userId()); });
}

bool TFrmFinInvoiceInOut::printInvoice()
{
    qint64 key = 0;
    if (!currentInvoice(&key)) return false;
    // Prints with the single-invoice template, then refreshes the list whatever the outcome.
    const bool ok = PrintDocument(QString::number(key), I::PrintOne, this);
    refreshQuery();
    return ok;
}

bool TFrmFinInvoiceInOut::voidInvoice()
{
    return runOnCurrent(QStringLiteral("btnZuofeiClick"), s("作废成功!"),
                        [](const Database &db, qint64 key) { I::voidInvoice(db, key, userId()); });
}

bool TFrmFinInvoiceInOut::unvoidInvoice()
{
    return runOnCurrent(QStringLiteral("btnFZuofeiClick"), s("反作废成功!"),
                        [](const Database &db, qint64 key) { I::unvoidInvoice(db, key, userId()); });
}

bool TFrmFinInvoiceInOut::runBatch(I::Batch b)
{
    // Cleared first, so lastBatch() never reports an earlier batch after a refusal or failure.
    m_lastBatch = {};
    // Checked here against the session's rights to give a message. The service checks the
    // operator's right again in the database.
    if (!HasRight(batchRight(b))) {
        ShowInfo(s("你没有权限操作此功能！"), this);
        return false;
    }
    QVariantList keys;
    // Reading the ticks also runs under attempt, so a failure there is reported and ends the
    // batch.
    if (!attempt(QStringLiteral("BatchClick"), [&] { keys = model()->tickedKeys(); })) return false;
    if (keys.isEmpty()) {
        ShowMessage(s("系统提示"), s("请选择单据后批量操作！"), QMessageBox::Information, this);
        return false;
    }
    if (b == I::Batch::Delete && !AskConfirm(s("确定要删除所选发票吗？"), this)) return false;
    // A batch print goes straight to the printer: a preview per invoice
    // would stop the batch at every row.
    const auto print = batchPrinter ? batchPrinter : [this](qint64 key) {
        return PrintDocument(QString::number(key), I::PrintBatch, this, PrintJob::Direct);
    };
    if (!attempt(QStringLiteral("BatchClick"), [&] { m_lastBatch = I::runBatch(model()->database(), b, keys, userId(), print); }))
        return false;
    refreshQuery();
    model()->setAllTicked(false);
    if (m_lastBatch.failed.isEmpty()) {
        ShowMessage(s("系统提示"), s("批量处理成功！"), QMessageBox::Information, this);
        return true;
    }
    // Example: 5 rows ticked, 3 done, 1 skipped as already voided, 1 failed. The warning reads 3
    // done and lists 1 failure; skipped rows are counted in neither number.
    ShowMessage(s("系统提示"),
                s("批量处理完成，成功 %1 张，以下 %2 张未处理：\n").arg(m_lastBatch.done).arg(m_lastBatch.failed.size())
                    + m_lastBatch.failed.join(QLatin1Char('\n')),
                QMessageBox::Warning, this);
    return false;
}

void TFrmFinInvoiceInOut::importInvoices()
{
    // Uses the importer registered under FinInvoiceInOut by registerInvoiceScreens.
    OpenSpreadsheetImport(QStringLiteral("FinInvoiceInOut"), s("发票导入"), 0, this);
    if (model()->isOpen()) refreshQuery();
}

void TFrmFinInvoiceInOut::toggleFilterPanel()
{
    // The button reads 全屏 while the panel shows and 查询 while it is hidden.
    const bool show = !filterPanel()->isVisible();
    filterPanel()->setVisible(show);
    if (QPushButton *b = button(QStringLiteral("btnFull"))) b->setText(show ? s("全屏") : s("查询"));
}

void registerInvoiceScreens()
{
    // The importer is registered together with the screen, so spreadsheet import is available once
    // the screen is.
    I::registerImporter();
    auto &r = ScreenRegistry::instance();
    r.add({QStringLiteral("TFrmFinInvoiceInOut"), kScreen, 501600, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmFinInvoiceInOut(p); }});
}
