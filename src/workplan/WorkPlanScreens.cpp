/*
 * Provides the editor dialogs and list screens for work plans and for overtime and leave records,
 * all working through WorkPlanService. Both editors derive from TDocumentEditor and pass their
 * checks and writes to the service; the plan editor also has a Completion mode that fills only the
 * result fields of an approved plan and writes through completePlan. The lists share
 * TWorkDocumentList, which opens an editor through OpenWorkPlanEdit or OpenAttendanceEdit and
 * requeries after it closes. The overtime and leave list adds a per-person summary page, queried
 * with the same conditions as its detail rows.
 */
#include "workplan/WorkPlanScreens.h"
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

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTabBar>

namespace W = WorkPlanService;

namespace {

// Turns the UTF-8 literals of this file into QString.
QString s(const char *text) { return QString::fromUtf8(text); }
// Empty when no session data is loaded.
QString userId() { return DM_data ? DM_data->UserId : QString(); }
FilterChoice choice(const char *caption, const char *sql) { return {s(caption), s(sql)}; }

// "保存打印" beside the window's other buttons, enabled by the print right.
void addSavePrintButton(TDocumentEditor *editor, int printRight, const std::function<bool()> &savePrint)
{
    auto *b = new QPushButton(s("保存打印"), editor);
    b->setObjectName(QStringLiteral("btnSavePrint"));
    // The button joins the close button's own layout when there is one, otherwise it is appended
    // to the window body.
    if (auto *close = editor->findChild<QPushButton *>(QStringLiteral("btnClose")); close && close->parentWidget()
                                                                                      && close->parentWidget()->layout())
        close->parentWidget()->layout()->addWidget(b);
    else
        editor->body()->addWidget(b);
    // Enabled once, at creation, from the operator's print right.
    b->setEnabled(HasRight(printRight));
    QObject::connect(b, &QPushButton::clicked, editor, [editor, savePrint] {
        // The dialog closes only when save and print succeed, so a failed save leaves it open with
        // its input.
        if (savePrint()) editor->accept();
    });
}

// Saves, then prints the saved document by its number.
bool saveThenPrint(TBoundEditor *editor, const QString &numberColumn, int printKind, const std::function<bool()> &save)
{
    if (!save()) return false;
    // The number is read from the record after saving, so a number assigned by the save is the one
    // printed; without a loaded record nothing is printed, yet the save still counts as done.
    const auto &loaded = editor->loadedRecord();
    if (loaded) PrintDocument(loaded->text(numberColumn), printKind, editor);
    return true;
}

} // namespace

// ---------------------------------------------------------------- work plan edit

TFrmWorkPanlEdit::TFrmWorkPanlEdit(int mode, QWidget *parent) : TDocumentEditor(W::planKind(), parent), m_mode(mode)
{
    setObjectName(QStringLiteral("TFrmWorkPanlEdit"));
    // The change caption depends on the mode: completion handling or change.
    setBaseCaption(s("工作计划"), s("添加"), mode == Completion ? s("完成处理") : s("修改"));
    setSaveMessages(s("保存成功!"), s("保存失败,请重新操作!"));
    // Result flag, completion date and result note stay read-only while adding or editing; only
    // Completion mode opens them again in modeChanged.
    const int addChange = InNew | InEdit;
    addFields({Bind::text("JihuaCode").readOnly(),
               Bind::dateTime("PlanDate"),
               Bind::id("JihuaType", Lookup::dictionary(22)),
               Bind::id("DepartID", Lookup::departments()),
               Bind::dateTime("BeginDate"),
               Bind::dateTime("EndDate"),
               Bind::staff("ZherenMan"),
               Bind::id("ResultFlag", Lookup::dictionary(23)).readOnly(addChange),
               Bind::memo("MailTile").wide(2),
               Bind::date("SjWanchengDate").readOnly(addChange),
               Bind::memo("ResultNote").readOnly(addChange).wide(2),
               Bind::memo("Notes").wide(2)},
              2);
    addDocumentButtons(Save | Close);
    addSavePrintButton(this, W::PlanPrint, [this] { return savePrint(); });
}

bool TFrmWorkPanlEdit::openPlan(const QVariant &key)
{
    // An existing plan is loaded in Edit mode; a failed load returns false, so the dialog is never
    // shown.
    if (!key.isNull()) {
        setMode(EditMode::Edit);
        return loadRecord(key);
    }
    Record defaults(&W::planTable());
    const QDateTime now = GetServerDateTime();
    defaults.setValue(QStringLiteral("PlanDate"), now);
    defaults.setValue(QStringLiteral("BeginDate"), now);
    // A new plan defaults to ending 30 days after the server's current time.
    defaults.setValue(QStringLiteral("EndDate"), now.addDays(30));
    if (DM_data && DM_data->DepartId > 0) defaults.setValue(QStringLiteral("DepartID"), DM_data->DepartId);
    newRecord(defaults);
    return true;
}

bool TFrmWorkPanlEdit::canChange() const
{
    // Outside Completion the base rule applies. Completion is allowed only while the plan has no
    // completion date and the operator holds the completion right; with no loaded record it is
    // refused.
    if (!isCompletion()) return TDocumentEditor::canChange();
    const auto &r = loadedRecord();
    return r && r->isNull(QStringLiteral("SjWanchengDate")) && HasRight(W::PlanComplete);
}

Record TFrmWorkPanlEdit::withPerson(Record record) const
{
    // No person in charge chosen: the plan is the operator's.
    if (record.text(QStringLiteral("ZherenMan")).trimmed().isEmpty()) record.setValue(QStringLiteral("ZherenMan"), userId());
    return record;
}

void TFrmWorkPanlEdit::validate(const Record &record) const
{
    W::validatePlan(withPerson(record), isCompletion());
}

QVariant TFrmWorkPanlEdit::writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current)
{
    // Completion writes only the result fields, through completePlan, for the loaded plan's key.
    if (!isCompletion()) return W::savePlan(db, loaded, withPerson(current), userId()).key;
    const QVariant key = loaded ? loaded->key() : QVariant();
    W::completePlan(db, key.toLongLong(), current.value(QStringLiteral("ResultFlag")), current.text(QStringLiteral("ResultNote")),
                    current.value(QStringLiteral("SjWanchengDate")).toDate(), userId());
    return key;
}

void TFrmWorkPanlEdit::afterLoad(const Record &record)
{
    // Completion works on an approved plan: it is not browsed.
    if (!isCompletion()) TDocumentEditor::afterLoad(record);
}

void TFrmWorkPanlEdit::modeChanged()
{
    TDocumentEditor::modeChanged();
    // Runs after the base so its enabling wins: in Completion mode, outside View, the plan fields
    // are locked and only the result fields are opened.
    if (!isCompletion() || mode() == EditMode::View) return;
    for (const char *c : {"PlanDate", "JihuaType", "BeginDate", "EndDate", "ZherenMan", "DepartID"})
        if (QWidget *w = input(QString::fromLatin1(c))) w->setEnabled(false);
    if (auto *m = input<QPlainTextEdit>(QStringLiteral("MailTile"))) m->setReadOnly(true);
    if (QWidget *w = input(QStringLiteral("ResultFlag"))) w->setEnabled(true);
    if (auto *e = input<QLineEdit>(QStringLiteral("SjWanchengDate"))) e->setReadOnly(false);
    if (auto *m = input<QPlainTextEdit>(QStringLiteral("ResultNote"))) m->setReadOnly(false);
}

bool TFrmWorkPanlEdit::savePrint()
{
    return saveThenPrint(this, QStringLiteral("JihuaCode"), W::PrintPlan, [this] { return saveRecord(); });
}

bool OpenWorkPlanEdit(const QVariant &key, int mode, QWidget *parent)
{
    TFrmWorkPanlEdit dlg(mode, parent);
    if (!dlg.openPlan(key)) return false;
    // True only when the dialog was accepted, i.e. saved.
    return dlg.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------- overtime and leave edit

TFrmWorkKaoheEdit::TFrmWorkKaoheEdit(QWidget *parent) : TDocumentEditor(W::attendanceKind(), parent)
{
    setObjectName(QStringLiteral("TFrmWorkKaoheEdit"));
    setBaseCaption(s("加班请假"), s("添加"), s("修改"));
    setSaveMessages(s("保存成功!"), s("保存失败,请重新操作!"));
    addFields({Bind::text("Danhao").readOnly(),
               Bind::index("InoutType", {s("加班"), s("请假")}),
               Bind::dateTime("DanDate"),
               Bind::id("DepartID", Lookup::departments()),
               Bind::id("WorkDayType", Lookup::dictionary(25)),
               Bind::id("WorkTimeDuan", Lookup::dictionary(24)),
               Bind::staff("C_code"),
               Bind::money("HourAmount"),
               Bind::dateTime("BeginDate"),
               Bind::dateTime("EndDate"),
               Bind::money("BuZhuMoneys").orNull(),
               Bind::money("KouMoneys").orNull(),
               Bind::memo("Notes").titled(s("备    注")).wide(2)},
              2);
    addDocumentButtons(Save | Close);
    addSavePrintButton(this, W::AttendancePrint, [this] { return savePrint(); });
}

bool TFrmWorkKaoheEdit::openRecord(const QVariant &key)
{
    // Same pattern as the plan editor: a key loads an existing record in Edit mode.
    if (!key.isNull()) {
        setMode(EditMode::Edit);
        return loadRecord(key);
    }
    Record defaults(&W::attendanceTable());
    const QDateTime now = GetServerDateTime();
    // A new record defaults to overtime (type 0), dated now.
    defaults.setValue(QStringLiteral("InoutType"), 0);
    defaults.setValue(QStringLiteral("DanDate"), now);
    defaults.setValue(QStringLiteral("BeginDate"), now);
    defaults.setValue(QStringLiteral("EndDate"), now);
    if (DM_data && DM_data->DepartId > 0) defaults.setValue(QStringLiteral("DepartID"), DM_data->DepartId);
    newRecord(defaults);
    return true;
}

void TFrmWorkKaoheEdit::validate(const Record &record) const { W::validateAttendance(record); }

QVariant TFrmWorkKaoheEdit::writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current)
{
    return W::saveAttendance(db, loaded, current, userId()).key;
}

bool TFrmWorkKaoheEdit::savePrint()
{
    return saveThenPrint(this, QStringLiteral("Danhao"), W::PrintAttendance, [this] { return saveRecord(); });
}

bool OpenAttendanceEdit(const QVariant &key, QWidget *parent)
{
    TFrmWorkKaoheEdit dlg(parent);
    if (!dlg.openRecord(key)) return false;
    return dlg.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------- lists

TWorkDocumentList::TWorkDocumentList(const Documents::DocumentKind &kind, int printKind, QWidget *parent)
    : TDocumentListScreen(kind, parent), m_printKind(printKind)
{
    setScreenName(kind.logModule);
    // The department scope applies to alias "a", the alias every filter condition here uses.
    setDepartScope(QStringLiteral("a"));
    // Nothing is queried until the operator asks.
    setQueryOnShow(false);
}

void TWorkDocumentList::addCommonButtons()
{
    const auto &r = kind().rights;
    addButton(QStringLiteral("btnAdd"), s("新增"), r.add, [this] {
        openEditor({});
        // Requeried after adding only when a query has already run; after an edit the list is
        // always requeried.
        if (model()->isOpen()) refreshQuery();
    });
    addButton(QStringLiteral("btnEdit"), s("修改"), r.change, [this] {
        QVariant key;
        if (!currentDocument(&key, nullptr)) return;
        openEditor(key);
        refreshQuery();
    });
    addDocumentButtons(Delete);
    addButton(QStringLiteral("btnPrint"), s("打印"), r.print, [this] { printCurrentDocument(); });
    addDocumentButtons(Audit);
}

void TWorkDocumentList::addStateFilters()
{
    addFilter({FilterKind::State, s("cbAudit"), s("审核状态"), {},
               {choice("全部", ""), choice("未审核", "(a.DanjuFlag & 2) = 0"), choice("已审核", "(a.DanjuFlag & 2) = 2")}});
    addFilter({FilterKind::State, s("cbPrint"), s("打印状态"), {},
               {choice("全部", ""), choice("未打印", "(a.DanjuFlag & 1) = 0"), choice("已打印", "(a.DanjuFlag & 1) = 1")}});
}

QString TWorkDocumentList::currentNumber() const
{
    const int row = grid()->currentRow();
    // No current row gives -1, and an out-of-range row returns an empty number.
    if (row < 0 || row >= model()->rowCount()) return {};
    return model()->value(row, kind().numberColumn).toString().trimmed();
}

bool TWorkDocumentList::printCurrentDocument()
{
    const QString number = currentNumber();
    if (number.isEmpty()) return false;
    const bool ok = PrintDocument(number, m_printKind, this);
    // Requeried whatever the outcome, so print counts and dates on the grid are current.
    refreshQuery();
    return ok;
}

void TWorkDocumentList::updateButtons()
{
    TDocumentListScreen::updateButtons();
    qint64 f = 0;
    // The current document's flag value lands in f; with no row it stays 0.
    const bool row = currentDocument(nullptr, &f);
    const bool audited = (f & 2) != 0;
    const auto &r = kind().rights;
    const auto set = [this](const char *name, bool on) {
        if (QPushButton *b = button(QLatin1String(name))) b->setEnabled(on);
    };
    set("btnPrint", row && HasRight(r.print));
    set("btnEdit", row && !audited && HasRight(r.change));
    set("btnDelete", row && !audited && HasRight(r.remove));
    set("btnAudit", row && !audited && (f & 1) && HasRight(r.audit));
}

void TWorkDocumentList::rowActivated(int)
{
    // Activation follows the edit button's state, so a row that may not be edited does nothing.
    if (QPushButton *b = button(QStringLiteral("btnEdit")); b && b->isEnabled()) b->click();
}

// ---------------------------------------------------------------- work plans

TFrmWorkPanl::TFrmWorkPanl(QWidget *parent) : TWorkDocumentList(W::planKind(), W::PrintPlan, parent)
{
    setObjectName(QStringLiteral("TFrmWorkPanl"));
    setGridSection(QStringLiteral("DBGrid1_WorkPanl"));
    setExportTitle(s("工作计划表"));
    setBaseQuery(W::planListSelect());
    // Rows are keyed by Recnum and first sorted by plan date, newest first.
    setKey(QStringLiteral("Recnum"), {{QStringLiteral("PlanDate"), Qt::DescendingOrder}});
    setColumns({{s("PlanDate"), s("制单日期"), 110, ColumnKind::DateTime},
                {s("JihuaCode"), s("计划单号"), 110},
                {s("JihuaTypeName"), s("计划类型"), 70},
                {s("MailTile"), s("计划内容"), 160},
                {s("BeginDate"), s("开始日期"), 110, ColumnKind::DateTime},
                {s("EndDate"), s("到期日期"), 110, ColumnKind::DateTime},
                {s("DepartName"), s("部门"), 80},
                {s("ZherenManName"), s("责任人"), 60},
                {s("ResultFlagName"), s("处理状态"), 70},
                {s("SjWanchengDate"), s("完成日期"), 80, ColumnKind::Date},
                {s("InputManName"), s("制单人"), 60},
                {s("CheckManName"), s("审核人"), 60},
                {s("CheckDate"), s("审核日期"), 110, ColumnKind::DateTime},
                {s("PrintManName"), s("打印人"), 60},
                {s("PrintDate"), s("打印日期"), 110, ColumnKind::DateTime},
                {s("PrintNum"), s("打印次数"), 50, ColumnKind::Int},
                {s("ResultNote"), s("处理说明"), 120},
                {s("Notes"), s("备注"), 120},
                {s("Recnum"), s("记录号"), 50, ColumnKind::Int, true, false, false},
                {s("DanjuFlag"), s("状态位"), 50, ColumnKind::Int, true, false, false}});
    // Completed plans are drawn in blue.
    model()->rowStyle = [](const QSqlRecord &r, int, int role) -> QVariant {
        // A completion date marks a completed plan.
        if (role == Qt::ForegroundRole && !r.value(QStringLiteral("SjWanchengDate")).isNull()) return QColor(Qt::blue);
        return {};
    };

    addStandardButtons(QueryButton);
    addCommonButtons();
    // Enabled per row by updateButtons.
    addButton(QStringLiteral("btnComplete"), s("完成处理"), W::PlanComplete, [this] { completeCurrent(); });
    addStandardButtons(SearchButton | ExportButton | CloseButton);
    addToolbarStretch();

    FilterDef date{FilterKind::DateRange, s("cbDate"), s("制单日期"), {},
                   {choice("制单日期", "a.PlanDate"), choice("打印日期", "a.PrintDate"), choice("审核日期", "a.CheckDate")}};
    // The date range starts switched on.
    date.defaultOn = true;
    addFilter(date);
    addFilter({FilterKind::IdCombo, s("cbDepart"), s("部门"), {s("a.DepartID")}, {}, {}, {}, [](QComboBox *c) { LoadLookupCombo(c, 2); }});
    addFilter({FilterKind::IdCombo, s("cbType"), s("计划类型"), {s("a.JihuaType")}, {}, {}, {}, [](QComboBox *c) { LoadDictionaryCombo(c, 22); }});
    addFilter({FilterKind::IdCombo, s("cbResult"), s("处理结果"), {s("a.ResultFlag")}, {}, {}, {},
               [](QComboBox *c) { LoadDictionaryCombo(c, 23); }});
    addFilter({FilterKind::Text, s("edtContent"), s("计划内容"), {s("a.MailTile")}});
    addFilter({FilterKind::Text, s("edtNotes"), s("备注"), {s("a.Notes")}});
    addFilter({FilterKind::Text, s("edtCode"), s("计划单号"), {s("a.JihuaCode")}});
    addStateFilters();

    // "完成状态": the overdue states compare with the server's day, bound.
    auto *cell = new QWidget(this);
    auto *lay = new QHBoxLayout(cell);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(s("完成状态"), cell);
    // Not a FilterDef; buildConditions reads its index itself.
    m_completion = new QComboBox(cell);
    m_completion->setObjectName(QStringLiteral("cbFinish"));
    m_completion->addItems({s("全部"), s("未完成"), s("未完成已到期"), s("已完成"), s("已完成已到期")});
    m_completion->setAccessibleName(label->text());
    label->setBuddy(m_completion);
    lay->addWidget(label);
    lay->addWidget(m_completion);
    addFilterCell(cell);

    addFilter({FilterKind::Person, s("cbStaff"), s("人员"), {},
               {choice("责任人", "a.ZherenMan = ?"), choice("制单员", "a.InputMan = ?"), choice("打印员", "a.PrintMan = ?"),
                choice("审核员", "a.CheckMan = ?")},
               {}, {}, [](QComboBox *c) { LoadStaffCombo(c); }});
    auto *legend = addStatusLabel(QStringLiteral("lblLegend"));
    legend->setText(s("已完成：蓝色字体显示"));
}

void TFrmWorkPanl::buildConditions(FilterBuilder &f) const
{
    TWorkDocumentList::buildConditions(f);
    const Database db = model()->database();
    QVariantList binds;
    // The index follows the items added to the combo, 0 to 4; an empty condition adds nothing.
    const QString condition = W::completionCondition(db.dialect(), m_completion->currentIndex(), &binds, db.serverNow().date());
    if (!condition.isEmpty()) f.add(condition, binds);
}

void TFrmWorkPanl::afterQuery()
{
    TWorkDocumentList::afterQuery();
    // The total counts data rows of the grid model.
    statusLabel()->setText(s("合计：") + QString::number(gridModel()->dataRowCount()) + s("条"));
}

void TFrmWorkPanl::openEditor(const QVariant &key) { OpenWorkPlanEdit(key, TFrmWorkPanlEdit::Change, this); }

void TFrmWorkPanl::updateButtons()
{
    TWorkDocumentList::updateButtons();
    const int row = grid()->currentRow();
    const bool has = row >= 0 && row < model()->rowCount();
    // Completion needs an approved plan (bit 2), no completion date yet, and the completion right.
    const bool approved = has && (model()->value(row, QStringLiteral("DanjuFlag")).toLongLong() & 2);
    const bool completed = has && !model()->value(row, QStringLiteral("SjWanchengDate")).isNull();
    if (QPushButton *b = button(QStringLiteral("btnComplete"))) b->setEnabled(approved && !completed && HasRight(W::PlanComplete));
}

void TFrmWorkPanl::completeCurrent()
{
    QVariant key;
    if (!currentDocument(&key, nullptr)) return;
    OpenWorkPlanEdit(key, TFrmWorkPanlEdit::Completion, this);
    // Requeried even when the dialog was cancelled.
    refreshQuery();
}

// ---------------------------------------------------------------- overtime and leave

namespace {

GridColumn money(const char *field, const char *caption)
{
    GridColumn c{QString::fromLatin1(field), s(caption), 80, ColumnKind::Money};
    // Marked as summed, so each money column gets a total.
    c.summed = true;
    return c;
}

const QVector<GridColumn> &summaryColumns()
{
    // The column order must match the items appended per row in runQuery.
    static const QVector<GridColumn> cols{{s("DepartName"), s("部门"), 80},
                                          {s("C_code"), s("人员编号"), 70},
                                          {s("C_name"), s("人员姓名"), 70},
                                          {s("C_addtel"), s("联系电话"), 90},
                                          money("JiabanHour", "加班小时"),
                                          money("QingjiaHour", "请假小时"),
                                          money("ChayiHour", "差异小时"),
                                          money("BuZhuMoneys", "补助金额"),
                                          money("KouMoneys", "扣款金额"),
                                          money("ChayiMoneys", "差异金额")};
    return cols;
}

} // namespace

TFrmWorkKaohe::TFrmWorkKaohe(QWidget *parent) : TWorkDocumentList(W::attendanceKind(), W::PrintAttendance, parent)
{
    setObjectName(QStringLiteral("TFrmWorkKaohe"));
    setGridSection(QStringLiteral("DBGrid1_WorkKaohe"));
    setExportTitle(s("加班请假表"));
    setBaseQuery(W::attendanceListSelect());
    setKey(QStringLiteral("Recnum"), {{QStringLiteral("DanDate"), Qt::DescendingOrder}});
    setColumns({{s("DanDate"), s("发生日期"), 110, ColumnKind::DateTime},
                {s("Danhao"), s("考核单号"), 110},
                {s("DepartName"), s("部门"), 80},
                {s("C_codeName"), s("加班请假人"), 70},
                {s("InoutTypeName"), s("加班请假"), 60},
                {s("WorkDayTypeName"), s("工作日类型"), 70},
                {s("WorkTimeDuanName"), s("工作日段"), 70},
                {s("BeginDate"), s("开始日期"), 110, ColumnKind::DateTime},
                {s("EndDate"), s("结束日期"), 110, ColumnKind::DateTime},
                {s("HourAmount"), s("发生小时"), 60, ColumnKind::Money},
                {s("BuZhuMoneys"), s("补助金额"), 70, ColumnKind::Money},
                {s("KouMoneys"), s("扣款金额"), 70, ColumnKind::Money},
                {s("InputManName"), s("制单人"), 60},
                {s("CheckManName"), s("审核人"), 60},
                {s("CheckDate"), s("审核日期"), 110, ColumnKind::DateTime},
                {s("PrintManName"), s("打印人"), 60},
                {s("PrintDate"), s("打印日期"), 110, ColumnKind::DateTime},
                {s("PrintNum"), s("打印次数"), 50, ColumnKind::Int},
                {s("Notes"), s("备注"), 120},
                {s("Recnum"), s("记录号"), 50, ColumnKind::Int, true, false, false},
                {s("DanjuFlag"), s("状态位"), 50, ColumnKind::Int, true, false, false}});
    // Leave is drawn in red.
    model()->rowStyle = [](const QSqlRecord &r, int, int role) -> QVariant {
        // Type 1 is leave.
        if (role == Qt::ForegroundRole && r.value(QStringLiteral("InoutType")).toInt() == 1) return QColor(Qt::red);
        return {};
    };

    // Page 0 shows the details, page 1 the summary.
    m_pages = new QTabBar(this);
    m_pages->setObjectName(QStringLiteral("tabPages"));
    m_pages->addTab(s("明细表"));
    m_pages->addTab(s("汇总表"));
    m_pages->setAccessibleName(s("明细表"));
    addToolbarWidget(m_pages);
    connect(m_pages, &QTabBar::currentChanged, this, [this](int page) { showPage(page); });

    addStandardButtons(QueryButton);
    addCommonButtons();
    addStandardButtons(SearchButton | ExportButton | CloseButton);
    addToolbarStretch();

    FilterDef date{FilterKind::DateRange, s("cbDate"), s("制单日期"), {},
                   {choice("发生日期", "a.DanDate"), choice("打印日期", "a.PrintDate"), choice("审核日期", "a.CheckDate")}};
    date.defaultOn = true;
    addFilter(date);
    addFilter({FilterKind::IdCombo, s("cbDepart"), s("部门"), {s("a.DepartID")}, {}, {}, {}, [](QComboBox *c) { LoadLookupCombo(c, 2); }});
    addFilter({FilterKind::IdCombo, s("cbDuan"), s("工作时段"), {s("a.WorkTimeDuan")}, {}, {}, {},
               [](QComboBox *c) { LoadDictionaryCombo(c, 24); }});
    addFilter({FilterKind::IdCombo, s("cbDayType"), s("工作日类型"), {s("a.WorkDayType")}, {}, {}, {},
               [](QComboBox *c) { LoadDictionaryCombo(c, 25); }});
    addFilter({FilterKind::State, s("cbKind"), s("加班请假"), {},
               {choice("", ""), choice("加班", "a.InoutType = 0"), choice("请假", "a.InoutType = 1")}});
    addFilter({FilterKind::Text, s("edtNotes"), s("备注"), {s("a.Notes")}});
    addFilter({FilterKind::Text, s("edtCode"), s("考核单号"), {s("a.Danhao")}});
    addStateFilters();
    addFilter({FilterKind::Person, s("cbStaff"), s("人员"), {},
               {choice("加班/请假人", "a.C_code = ?"), choice("制单员", "a.InputMan = ?"), choice("打印员", "a.PrintMan = ?"),
                choice("审核员", "a.CheckMan = ?")},
               {}, {}, [](QComboBox *c) { LoadStaffCombo(c); }});

    // The summary rows live in a QStandardItemModel shown through an ItemGridModel, and only on
    // page 1.
    m_summary = new QStandardItemModel(this);
    m_summaryGrid = new ItemGridModel(this);
    m_summaryGrid->setColumns(summaryColumns());
    m_summaryGrid->setSourceModel(m_summary);
    m_sums = addStatusLabel(QStringLiteral("lblSums"));
    auto *legend = addStatusLabel(QStringLiteral("lblLegend"));
    legend->setText(s("请假：红色字体显示"));
}

void TFrmWorkKaohe::openEditor(const QVariant &key) { OpenAttendanceEdit(key, this); }

void TFrmWorkKaohe::runQuery()
{
    // The detail page is read by the base; the summary with the same conditions.
    const int page = m_pages->currentIndex();
    // On the summary page the detail model is shown again before the base query runs; the summary
    // page is restored at the end.
    if (page != 0) showGridModel(nullptr);
    TWorkDocumentList::runQuery();
    // When the base query left no open model, no summary is built.
    if (!model()->isOpen()) return;
    QVector<W::SummaryRow> rows;
    // Errors are reported under the query button's name; on failure rows stays empty, yet the
    // model below is still cleared and its headers rebuilt.
    const bool ok = attempt(QStringLiteral("btnQueryClick"), [&] {
        const Database db = model()->database();
        FilterBuilder f(db.dialect());
        buildConditions(f);
        rows = W::summary(db, f.where(), f.binds());
    });
    // clear() also drops the headers, so the column count and each column's field name (as
    // UserRole header data) are set again.
    m_summary->clear();
    m_summary->setColumnCount(summaryColumns().size());
    for (int c = 0; c < summaryColumns().size(); ++c)
        m_summary->setHeaderData(c, Qt::Horizontal, summaryColumns()[c].field, Qt::UserRole);
    if (ok)
        for (const W::SummaryRow &r : rows) {
            QList<QStandardItem *> items;
            const auto text = [](const QString &t) { return new QStandardItem(t); };
            const auto amount = [](const Money &m) {
                auto *i = new QStandardItem;
                // The amount goes into the display role as a Money value.
                i->setData(QVariant::fromValue(m), Qt::DisplayRole);
                return i;
            };
            items << text(r.departName) << text(r.code) << text(r.name) << text(r.tel) << amount(r.overtime) << amount(r.leave)
                  << amount(r.difference) << amount(r.allowance) << amount(r.deduction) << amount(r.moneyDifference);
            m_summary->appendRow(items);
        }
    showTotals();
    if (page != 0) showPage(page);
}

void TFrmWorkKaohe::afterQuery()
{
    TWorkDocumentList::afterQuery();
    showTotals();
}

void TFrmWorkKaohe::showTotals()
{
    // The status shows detail rows, then summary rows. Example: "合计：12条,4条".
    const int details = model()->isOpen() ? model()->dataRowCount() : 0;
    statusLabel()->setText(s("合计：") + QString::number(details) + s("条,") + QString::number(m_summary->rowCount()) + s("条"));
    QVector<QVariant> sums;
    try {
        // With the model closed or on a database error, sums stays empty and each value() below
        // returns an empty variant.
        if (model()->isOpen()) sums = model()->sums({QStringLiteral("HourAmount"), QStringLiteral("BuZhuMoneys"), QStringLiteral("KouMoneys")});
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("btnQueryClick"));
    }
    const Money hours = Money::fromVariant(sums.value(0)), allowance = Money::fromVariant(sums.value(1)),
                deduction = Money::fromVariant(sums.value(2));
    // The difference is allowance minus deduction. Example: 120.00 and 30.00 give 90.00.
    m_sums->setText(s("小时：") + hours.toString(2) + s("  补助金额：") + allowance.toString(2) + s("  扣款金额：") + deduction.toString(2)
                    + s("  补扣差异：") + (allowance - deduction).toString(2));
}

void TFrmWorkKaohe::showPage(int page)
{
    if (m_pages->currentIndex() != page) {
        m_pages->setCurrentIndex(page);   // comes back here through the signal
        return;
    }
    // Page 1 shows the summary grid; nullptr returns to the detail model.
    showGridModel(page == 1 ? m_summaryGrid : nullptr);
    // Each page keeps its grid layout under its own section name.
    setGridSection(page == 1 ? QStringLiteral("DBGrid2_WorkKaohe") : QStringLiteral("DBGrid1_WorkKaohe"));
    setExportTitle(page == 1 ? s("加班请假汇总表") : s("加班请假表"));
    showTotals();
}

void registerWorkPlanScreens()
{
    auto &r = ScreenRegistry::instance();
    // Both lists open as tabs, created by the factory lambdas.
    r.add({QStringLiteral("TFrmWorkPanl"), s("工作计划"), 103070, ScreenKind::Tab, [](QWidget *p) -> QWidget * { return new TFrmWorkPanl(p); }});
    r.add({QStringLiteral("TFrmWorkKaohe"), s("加班请假"), 103080, ScreenKind::Tab, [](QWidget *p) -> QWidget * { return new TFrmWorkKaohe(p); }});
}
