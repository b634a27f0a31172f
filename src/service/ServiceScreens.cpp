/*
 * Two list screens with their modal edit dialogs, one for complaints and one for a blacklist. Each
 * list screen sets up its base query, key, columns, filters and buttons in its constructor. Its
 * add and edit buttons open a dialog through OpenComplaintEdit or OpenBlacklistEdit, and once the
 * dialog closes the list queries again if it was already open. The dialogs bind their inputs to
 * the service tables and pass writes to the service save functions along with the current user's
 * ID. registerServiceScreens registers the blacklist importer, then adds both lists to the screen
 * registry as tabs.
 */
#include "service/ServiceScreens.h"
#include "core/CommonServices.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "printing/PrintDialogs.h"
#include "service/BlacklistService.h"
#include "service/ComplaintService.h"
#include "shell/ScreenRegistry.h"
#include "ui/Combos.h"
#include "ui/DataGrid.h"
#include "ui/FrmExcelInsertList.h"
#include "ui/Messages.h"
#include "ui/Widgets.h"

#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QSqlRecord>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>

namespace C = ComplaintService;
namespace B = BlacklistService;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }
// With no data module, both helpers return an empty string.
QString userId() { return DM_data ? DM_data->UserId : QString(); }
QString userName() { return DM_data ? DM_data->UserName : QString(); }
FilterChoice choice(const char *caption, const char *sql) { return {s(caption), s(sql)}; }
// The field name is read as Latin-1 and the caption as UTF-8.
GridColumn col(const char *field, const char *caption, int width = 80, ColumnKind kind = ColumnKind::Text)
{
    return {QString::fromLatin1(field), s(caption), width, kind};
}

// These two lists hold the fields that afterLoad disables. The complaint fields are disabled in
// Handle mode and the handling fields in Record mode.
const QStringList kComplaintFields{s("FixCode"), s("TsDate"), s("TsMan"), s("TsTel"), s("TsNote"), s("BToushuMan"), s("ZDMan"), s("DepartID")};
const QStringList kHandlingFields{s("ChuliMan"), s("ChuliDate"), s("ChuliFangan"), s("ChuliMoney"), s("ChuliNote")};

} // namespace

// ---------------------------------------------------------------- complaint dialog

TFrmKefuToushuEdit::TFrmKefuToushuEdit(int mode, QWidget *parent) : TBoundEditor(C::table(), parent), m_mode(mode)
{
    setObjectName(s("TFrmKefuToushuEdit"));
    setUnitName(s("UnitKefuToushuEdit"));
    setSaveMessages(s("保存成功!"), s("保存失败,请重新操作!"));
    addFields({
        Bind::text("Tscode").titled(s("投诉单号")).readOnly(),
        Bind::text("FixCode").titled(s("业务单号")),
        Bind::dateTime("TsDate").titled(s("投诉日期")),
        Bind::id("DepartID", Lookup::departments()).titled(s("部门")),
        Bind::text("TsMan").titled(s("投诉人")),
        Bind::text("TsTel").titled(s("投诉电话")),
        Bind::staff("BToushuMan").titled(s("被投诉人")),
        Bind::staff("ZDMan").titled(s("制 单 人")),
        Bind::memo("TsNote").titled(s("投诉内容")).wide(2),
        Bind::staff("ChuliMan").titled(s("处 理 人")),
        Bind::dateTime("ChuliDate").titled(s("处理日期")),
        Bind::index("ChuliFangan", C::measureDialogNames()).titled(s("处理方式")),
        Bind::money("ChuliMoney").titled(s("处罚金额")),
        Bind::memo("ChuliNote").titled(s("处理说明")).wide(2),
    });
    auto *row = navigationRow();
    row->addStretch();
    auto *save = namedButton(this, s("btnSave"), s("保存"));
    auto *savePrint = namedButton(this, s("btnSavePrint"), s("保存打印"));
    auto *close = namedButton(this, s("btnClose"), s("关闭"));
    for (QPushButton *b : {save, savePrint, close}) row->addWidget(b);
    addSaveButton(save);
    addSaveButton(savePrint);
    connect(save, &QPushButton::clicked, this, [this] {
        // The dialog closes only when the save succeeds. A failed save leaves it open with the
        // user's input intact.
        if (saveRecord()) accept();
    });
    connect(savePrint, &QPushButton::clicked, this, [this] { saveAndPrint(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    savePrint->setVisible(true);
    // The save-and-print button is always shown, but it is disabled when the user lacks the print
    // right.
    if (!HasRight(C::RightPrint)) savePrint->setEnabled(false);
    // A double-click on the handling time fills in the current time.
    if (auto *t = input<QDateTimeEdit>(s("ChuliDate"))) {
        // The dialog watches the date edit itself, so eventFilter receives its double-clicks.
        t->installEventFilter(this);
        t->setToolTip(s("双击填入当前时间"));
    }
}

bool TFrmKefuToushuEdit::openComplaint(const QVariant &key)
{
    // A null key starts a new complaint. It defaults to the server time, the current user as
    // maker, and the user's department when that ID is positive.
    if (key.isNull()) {
        setBaseCaption(s("投诉处理"), s("添加"));
        ::Record defaults(&C::table());
        defaults.setValue(s("TsDate"), GetServerDateTime());
        defaults.setValue(s("ZDMan"), userId());
        if (DM_data && DM_data->DepartId > 0) defaults.setValue(s("DepartID"), DM_data->DepartId);
        newRecord(defaults);
        return true;
    }
    // In Handle mode the caption has no action suffix. In Record mode it reads "修改".
    setBaseCaption(m_mode == Handle ? s("投诉处罚处理") : s("投诉处理"), {}, m_mode == Handle ? QString() : s("修改"));
    return loadRecord(key);
}

void TFrmKefuToushuEdit::afterLoad(const ::Record &record)
{
    Q_UNUSED(record);
    // An existing complaint: the complaint, or its handling, not both.
    const QStringList &off = m_mode == Handle ? kComplaintFields : kHandlingFields;
    for (const QString &c : off)
        if (QWidget *w = input(c)) w->setEnabled(false);
}

bool TFrmKefuToushuEdit::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click is consumed only while the time input is enabled and writable. Every other
    // event goes to the base class.
    auto *time = input<QDateTimeEdit>(s("ChuliDate"));
    if (watched == time && event->type() == QEvent::MouseButtonDblClick && time->isEnabled() && !time->isReadOnly()) {
        time->setDateTime(GetServerDateTime());
        return true;
    }
    return TBoundEditor::eventFilter(watched, event);
}

void TFrmKefuToushuEdit::validate(const ::Record &record) const
{
    // The dialog runs no checks of its own, so every rule is enforced by ComplaintService::save.
    Q_UNUSED(record);   // the service checks in the operator's order
}

QVariant TFrmKefuToushuEdit::writeRecord(const Database &db, const std::optional<::Record> &loaded, const ::Record &current)
{
    // The key returned by the service becomes the editor's current key, which saveAndPrint then
    // uses.
    return C::save(db, loaded, current, userId());
}

bool TFrmKefuToushuEdit::saveAndPrint()
{
    // Printing happens only after a successful save. Afterwards the dialog closes and returns true
    // even if printing failed.
    if (!saveRecord()) return false;
    PrintComplaintForm(currentKey(), this);
    accept();
    return true;
}

bool PrintComplaintForm(const QVariant &key, QWidget *parent)
{
    QString number;
    PrintJob job;
    job.templateName = s("投诉处理单.rmf");
    // Marking the complaint printed and reading the form header share one try block. If either
    // throws a DbError, the user sees a message, the error is logged, and nothing is printed.
    try {
        const Database db = appDatabase();
        C::markPrinted(db, key, userId());
        job.header = C::formHeader(db, key, userName());
        number = job.header.value(s("Tscode")).toString();
    } catch (const DbError &e) {
        ShowInfo(s("打印出现错误，请检查原因！"), parent);
        LogError(e, s("UnitKefuToushu"), s("BtnPrintClick"), e.message());
        return false;
    }
    const bool printed = PrintWithTemplate(job, parent);
    // The print log entry is written whether or not PrintWithTemplate succeeded, using the number
    // read from the header.
    write_sys_log(userId(), s("投诉处理"), s("打印投诉处理单号：") + number);
    return printed;
}

void OpenComplaintEdit(const QVariant &key, int mode, QWidget *parent)
{
    // The result of openComplaint is ignored, so the dialog is shown even when loading fails.
    TFrmKefuToushuEdit dlg(mode, parent);
    dlg.openComplaint(key);
    dlg.exec();
}

// ---------------------------------------------------------------- complaint list

TFrmKefuToushu::TFrmKefuToushu(QWidget *parent) : TListScreen(parent)
{
    setObjectName(s("TFrmKefuToushu"));
    setScreenName(s("投诉处理"));
    setGridSection(s("DBGrid1_Toushu"));
    setExportTitle(s("投诉表"));
    // Nothing is queried when the screen opens. The list stays empty until the user runs a query.
    setQueryOnShow(false);
    setBaseQuery(C::listSelect());
    // Rows are keyed by TsRecnum and sorted newest complaint first.
    setKey(s("TsRecnum"), {{s("TsDate"), Qt::DescendingOrder}});
    setColumns({col("DepartName", "部门"), col("TsDate", "投诉日期", 110, ColumnKind::DateTime), col("Tscode", "投诉单号", 100),
                col("FixCode", "业务单号", 100), col("ZDManName", "制单人", 60), col("TsMan", "投诉人", 60), col("TsTel", "投诉电话", 100),
                col("BToushuManName", "被投诉人", 60), col("TsNote", "投诉内容", 160), col("ChuliFlag", "处理状态", 60),
                col("ChuliManName", "处理人", 60), col("ChuliDate", "处理日期", 110, ColumnKind::DateTime),
                col("ChuliFangshi", "处理方式", 60), col("ChuliMoney", "处罚金额", 70, ColumnKind::Money),
                col("ChuliNote", "处理说明", 140), col("PrintManName", "打印人", 60), col("PrintDate", "打印日期", 110, ColumnKind::DateTime),
                col("PrintNum", "打印次数", 50, ColumnKind::Int)});
    addStandardButtons(QueryButton);
    // Add opens Record mode with no key. Edit opens Record mode and Handle opens Handle mode, both
    // on the current row.
    addButton(s("btnAdd"), s("新增"), C::RightChange, [this] { open(TFrmKefuToushuEdit::Record, false); });
    addButton(s("btnEdit"), s("修改"), C::RightChange, [this] { open(TFrmKefuToushuEdit::Record, true); });
    addButton(s("btnHandle"), s("处罚"), C::RightHandle, [this] { open(TFrmKefuToushuEdit::Handle, true); });
    addButton(s("btnDelete"), s("删除"), C::RightDelete, [this] { deleteCurrent(); });
    addButton(s("BtnPrint"), s("打印"), C::RightPrint, [this] { printCurrent(); });
    addStandardButtons(SearchButton | ExportButton | CloseButton);
    addToolbarStretch();

    // The date filter is on by default, and the user can point it at the complaint, print or
    // handling date column.
    FilterDef date{FilterKind::DateRange, s("cbDate"), s("日期"), {},
                   {choice("投诉日期", "a.TsDate"), choice("打印日期", "a.PrintDate"), choice("处理日期", "a.ChuliDate")}};
    date.defaultOn = true;
    addFilter(date);
    addFilter({FilterKind::Text, s("edtTsMan"), s("投诉人"), {s("a.TsMan")}});
    addFilter({FilterKind::Text, s("edtTsTel"), s("投诉电话"), {s("a.TsTel")}});
    addFilter({FilterKind::Text, s("edtTsNote"), s("投诉内容"), {s("a.TsNote")}});
    addFilter({FilterKind::Text, s("edtChuliNote"), s("处理说明"), {s("a.ChuliNote")}});
    addFilter({FilterKind::Text, s("edtTscode"), s("投诉单号"), {s("a.Tscode")}});
    addFilter({FilterKind::Text, s("edtFixCode"), s("业务单号"), {s("a.FixCode")}});
    // The "全部" choice carries empty SQL, so picking it adds no condition.
    addFilter({FilterKind::State, s("cbFangan"), s("处理方式"), {},
               {choice("全部", ""), choice("处罚", "a.ChuliFangan = 0"), choice("奖励", "a.ChuliFangan = 1"), choice("其他", "a.ChuliFangan = 2")}});
    addFilter({FilterKind::State, s("cbPrint"), s("打印状态"), {},
               {choice("全部", ""), choice("未打印", "a.PrintDate IS NULL"), choice("已打印", "a.PrintDate IS NOT NULL")}});
    addFilter({FilterKind::State, s("cbChuli"), s("处理状态"), {},
               {choice("全部", ""), choice("未处理", "a.ChuliDate IS NULL"), choice("已处理", "a.ChuliDate IS NOT NULL")}});
    // Each staff choice contains a ? placeholder that is bound to the staff member picked in the
    // combo.
    addFilter({FilterKind::Person, s("cbStaff"), s("人员"), {},
               {choice("被投诉人", "a.BToushuMan = ?"), choice("制单人", "a.ZDMan = ?"), choice("处理人", "a.ChuliMan = ?")}, {}, {},
               [](QComboBox *c) { LoadStaffCombo(c); }});
    addFilter({FilterKind::IdCombo, s("cbDepart"), s("部门"), {s("a.DepartID")}, {}, {}, {}, [](QComboBox *c) { LoadLookupCombo(c, 2); }});
    // Complaints not yet handled are drawn in red.
    model()->rowStyle = [](const QSqlRecord &r, int, int role) -> QVariant {
        if (role == Qt::ForegroundRole && r.value(QStringLiteral("ChuliDate")).isNull()) return QColor(Qt::red);
        return {};
    };
    m_counts = addStatusLabel(s("lblCounts"));
    // This placeholder text stays until afterQuery replaces it after the first query.
    m_counts->setText(s("未处理：：0条  已处理：0条  处罚金额：0.00"));
    connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });
}

QVariant TFrmKefuToushu::currentKey() const
{
    const int row = grid()->currentRow();
    // Returns a null key when the model is closed or the current row is out of range. Callers
    // treat a null key as "no selection".
    if (!model()->isOpen() || row < 0 || row >= model()->rowCount()) return {};
    return model()->keyAt(row);
}

void TFrmKefuToushu::open(int mode, bool current)
{
    const QVariant key = current ? currentKey() : QVariant();
    // Edit or handle with no selection returns without opening a dialog.
    if (current && key.isNull()) return;
    OpenComplaintEdit(key, mode, this);
    // The list refreshes only if it was already queried, so closing the dialog never triggers a
    // first query.
    if (model()->isOpen()) refreshQuery();
}

bool TFrmKefuToushu::printCurrent()
{
    const QVariant key = currentKey();
    if (key.isNull()) return false;
    const bool printed = PrintComplaintForm(key, this);
    // The list refreshes after printing even if printing failed, so the print date and print count
    // columns stay current.
    refreshQuery();
    return printed;
}

bool TFrmKefuToushu::deleteCurrent()
{
    const QVariant key = currentKey();
    // Confirmation is asked only when a row is selected.
    if (key.isNull() || !AskConfirm(s("是否删除当前投诉记录？"), this)) return false;
    const bool ok = attempt(s("btnDeleteClick"), [&] {
        C::remove(appDatabase(), key);
        // Tscode is read from the current row after the delete, but before the refresh, so the
        // model still holds the deleted row's values.
        write_sys_log(userId(), s("投诉处理"), s("删除投诉处理单号：") + model()->value(grid()->currentRow(), s("Tscode")).toString());
    });
    if (ok) refreshQuery();
    return ok;
}

void TFrmKefuToushu::afterQuery()
{
    TListScreen::afterQuery();
    int open = 0, handled = 0;
    Money money;
    if (model()->isOpen()) {
        try {
            // The penalty sum comes from the model's sums(), and a missing value becomes a default
            // Money.
            const QVector<QVariant> sums = model()->sums({s("ChuliMoney")});
            money = Money::fromVariant(sums.value(0));
            // The counts come from the whole result, not the fetched page.
            QVariantList binds;
            const QString sql = currentSql(&binds);
            // The screen's current SQL and binds are wrapped as a subquery, so both counts cover
            // every matching row. For example, 3 rows without ChuliDate and 5 with it give 3 and
            // 5.
            const auto rows = Sql::rows(model()->database(),
                                        s("SELECT SUM(CASE WHEN q.ChuliDate IS NULL THEN 1 ELSE 0 END), SUM(CASE WHEN q.ChuliDate IS NULL THEN 0 ELSE 1 END) "
                                          "FROM (") + sql + s(") q"),
                                        binds);
            if (!rows.isEmpty()) {
                open = rows.first().value(0).toInt();
                handled = rows.first().value(1).toInt();
            }
        } catch (const DbError &e) {
            // On a DbError, values already computed are kept, so the money total can appear while
            // both counts stay 0.
            handleDbError(e, s("btnQueryClick"));
        }
    }
    // The label is rewritten after every query and shows zeros when the model is not open.
    m_counts->setText(s("未处理：：%1条  已处理：%2条  处罚金额：%3").arg(open).arg(handled).arg(money.toString(2)));
}

void TFrmKefuToushu::updateButtons()
{
    TListScreen::updateButtons();
    const int row = grid()->currentRow();
    const bool has = model()->isOpen() && row >= 0 && row < model()->rowCount();
    // Edit, delete and handle are enabled only on a selected, unhandled row. Print needs just a
    // selected row.
    const bool open = has && model()->value(row, s("ChuliDate")).isNull();
    if (QPushButton *b = button(s("btnEdit"))) b->setEnabled(open && HasRight(C::RightChange));
    if (QPushButton *b = button(s("btnDelete"))) b->setEnabled(open && HasRight(C::RightDelete));
    if (QPushButton *b = button(s("btnHandle"))) b->setEnabled(open && HasRight(C::RightHandle));
    if (QPushButton *b = button(s("BtnPrint"))) b->setEnabled(has && HasRight(C::RightPrint));
}

// ---------------------------------------------------------------- blacklist dialog

TFrmHeimingdanEdit::TFrmHeimingdanEdit(QWidget *parent) : TBoundEditor(B::table(), parent)
{
    setObjectName(s("TFrmHeimingdanEdit"));
    setUnitName(s("UnitHeimingdanEdit"));
    setLogModule(s("黑名单信息"));
    setSaveMessages(s("保存成功!"), s("保存失败,请重新操作!"));
    addFields({
        Bind::text("CustomName").titled(s("姓名单位")),
        Bind::text("ZhengjianCode").titled(s("证件号码")),
        Bind::text("FabuMan").titled(s("发布机构")),
        Bind::dateTime("FabuDate").titled(s("发布日期")),
        Bind::memo("Notes").titled(s("黑名事由")).wide(2),
    });
    auto *row = navigationRow();
    row->addStretch();
    auto *saveClose = namedButton(this, s("btnSaveClose"), s("保存|关闭"));
    auto *saveNew = namedButton(this, s("btnSaveNew"), s("保存|新增"));
    auto *close = namedButton(this, s("btnClose"), s("关闭"));
    for (QPushButton *b : {saveClose, saveNew, close}) row->addWidget(b);
    addSaveButton(saveClose);
    addSaveButton(saveNew);
    connect(saveClose, &QPushButton::clicked, this, [this] {
        if (saveRecord()) accept();
    });
    connect(saveNew, &QPushButton::clicked, this, [this] { saveAndNew(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFrmHeimingdanEdit::openEntry(const QVariant &key)
{
    if (key.isNull()) {
        setBaseCaption(s("黑名单基础信息"), s("添加"));
        ::Record defaults(&B::table());
        defaults.setValue(s("FabuDate"), GetServerDateTime());
        newRecord(defaults);
        return true;
    }
    // Without the change right, the entry loads in view mode and the caption says so.
    const bool may = HasRight(B::RightChange);
    setBaseCaption(s("黑名单基础信息"), {}, may ? s("修改") : s("(无权限修改)"));
    const bool ok = loadRecord(key);
    if (!may) setMode(EditMode::View);
    return ok;
}

QVariant TFrmHeimingdanEdit::writeRecord(const Database &db, const std::optional<::Record> &loaded, const ::Record &current)
{
    return B::save(db, loaded, current, userId());
}

bool TFrmHeimingdanEdit::saveAndNew()
{
    if (!saveRecord()) return false;
    // Only the publishing date carries over from the saved form. Every other field starts from the
    // table defaults.
    const QVariant date = collect().value(s("FabuDate"));
    ::Record defaults(&B::table());
    defaults.setValue(s("FabuDate"), date);
    setBaseCaption(s("黑名单基础信息"), s("添加"));
    // Switching to New mode makes the next save an insert rather than an update of the entry just
    // saved.
    setMode(EditMode::New);
    newRecord(defaults);
    focusField(s("CustomName"));
    return true;
}

void OpenBlacklistEdit(const QVariant &key, QWidget *parent)
{
    TFrmHeimingdanEdit dlg(parent);
    dlg.openEntry(key);
    dlg.exec();
}

// ---------------------------------------------------------------- blacklist list

TFrmHeimingdan::TFrmHeimingdan(QWidget *parent) : TListScreen(parent)
{
    setObjectName(s("TFrmHeimingdan"));
    setScreenName(s("黑名单"));
    setGridSection(s("DBGrid1_HeimingdanList"));
    setExportTitle(s("黑名单信息表"));
    setQueryOnShow(false);
    setBaseQuery(B::listSelect());
    setKey(s("CustomID"), {{s("FabuDate"), Qt::DescendingOrder}, {s("CustomName"), Qt::AscendingOrder}});
    setColumns({col("CustomName", "客户名称", 120), col("ZhengjianCode", "证件号码", 150), col("FabuDate", "发布日期", 110, ColumnKind::DateTime),
                col("Notes", "黑名事由", 180), col("FabuMan", "发布机构", 120), col("InputManName", "登记人员", 70),
                col("InputDate", "系统生成日期", 110, ColumnKind::DateTime)});
    addStandardButtons(QueryButton);
    addButton(s("btnAdd"), s("新增"), B::RightAdd, [this] { edit(false); });
    addButton(s("btnEdit"), s("修改"), B::RightChange, [this] { edit(true); });
    addButton(s("btnDelete"), s("删除"), B::RightDelete, [this] { deleteCurrent(); });
    addButton(s("btnImport"), s("导入"), B::RightAdd, [this] {
        OpenSpreadsheetImport(s("CustomInfo_Hmd"), s("黑名单导入"), 0, this);
        // After an import the list refreshes only if it had already been queried.
        if (model()->isOpen()) refreshQuery();
    });
    addStandardButtons(SearchButton | ExportButton | CloseButton);
    addToolbarStretch();
    addFilter({FilterKind::Text, s("edtName"), s("客户名称"), {s("a.CustomName")}});
    addFilter({FilterKind::Text, s("edtCode"), s("证件号码"), {s("a.ZhengjianCode")}});
    addFilter({FilterKind::Text, s("edtFabuMan"), s("发布机构"), {s("a.FabuMan")}});
    addFilter({FilterKind::Text, s("edtNotes"), s("黑名事由"), {s("a.Notes")}});
    addFilter({FilterKind::DateRange, s("cbDate"), s("发布日期"), {}, {choice("发布日期", "a.FabuDate")}});
    // The publishing dates start one year back.
    if (auto *from = filterPanel()->findChild<QDateEdit *>(s("cbDateFrom"))) from->setDate(QDate::currentDate().addDays(-365));
    connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateButtons(); });
}

void TFrmHeimingdan::edit(bool current)
{
    QVariant key;
    if (current) {
        const int row = grid()->currentRow();
        // Editing the current row does nothing when there is no valid row.
        if (!model()->isOpen() || row < 0 || row >= model()->rowCount()) return;
        key = model()->keyAt(row);
    }
    OpenBlacklistEdit(key, this);
    if (model()->isOpen()) refreshQuery();
}

void TFrmHeimingdan::rowActivated(int row)
{
    // The activated row is ignored, and edit(true) uses the grid's current row instead.
    Q_UNUSED(row);
    edit(true);
}

bool TFrmHeimingdan::deleteCurrent()
{
    const int row = grid()->currentRow();
    if (!model()->isOpen() || row < 0 || row >= model()->rowCount()) return false;
    const QVariant key = model()->keyAt(row);
    // The name is read before the delete so the log entry can use it afterwards.
    const QString name = model()->value(row, s("CustomName")).toString();
    if (!AskConfirm(s("是否删除当前黑名单记录？"), this)) return false;
    const bool ok = attempt(s("btnDeleteClick"), [&] {
        B::remove(appDatabase(), key);
        write_sys_log(userId(), s("黑名单"), s("删除黑名单：") + name);
    });
    if (ok) refreshQuery();
    return ok;
}

void TFrmHeimingdan::updateButtons()
{
    TListScreen::updateButtons();
    // Edit and delete are enabled whenever the list has rows, whether or not a row is current.
    // With no valid row, edit and delete return early.
    const bool rows = model()->isOpen() && model()->rowCount() > 0;
    if (QPushButton *b = button(s("btnEdit"))) b->setEnabled(rows && HasRight(B::RightChange));
    if (QPushButton *b = button(s("btnDelete"))) b->setEnabled(rows && HasRight(B::RightDelete));
}

void registerServiceScreens()
{
    // The blacklist importer is registered here, before the screens, so the import button can find
    // "CustomInfo_Hmd".
    B::registerImporter();
    auto &r = ScreenRegistry::instance();
    r.add({s("TFrmKefuToushu"), s("投诉处理"), C::RightComplaints, ScreenKind::Tab, [](QWidget *p) -> QWidget * { return new TFrmKefuToushu(p); }});
    r.add({s("TFrmHeimingdan"), s("黑名单"), B::RightBlacklist, ScreenKind::Tab, [](QWidget *p) -> QWidget * { return new TFrmHeimingdan(p); }});
}
