/*
 * Maintenance and charging documents on screen. One edit dialog class and one list class each
 * serve both kinds, switched by a maintenance flag; two statistics descriptions and the
 * registration of all four screens follow. The list opens the dialog through OpenMaintenanceRecord
 * or OpenChargingRecord and refreshes afterwards. The dialog checks and saves through
 * MaintenanceService and keeps its total field in step with the amount fields. Each statistics
 * description maps the filter values into a MaintenanceService::StatsFilter and turns every
 * returned row into grid values, in the order of the columns declared next to it.
 */
#include "vehicles/MaintenanceScreens.h"
#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "printing/PrintDialogs.h"
#include "shell/ScreenRegistry.h"
#include "ui/Combos.h"
#include "core/ItemGridModel.h"
#include "ui/DataGrid.h"
#include "ui/Messages.h"
#include "ui/MoneyEdit.h"
#include "vehicles/MaintenanceService.h"
#include "vehicles/VehiclePickerDialog.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace M = MaintenanceService;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }
// Empty when there is no data module, so the handler code and the defaults fall back to an empty
// string.
QString userId() { return DM_data ? DM_data->UserId : QString(); }

Lookup plateLookup()
{
    // The plate field opens the all-vehicle picker on its line edit.
    return Lookup::picker([](QLineEdit *e) { return ShowAllVehiclePicker(e); });
}

} // namespace

// ---------------------------------------------------------------- edit dialog

TVehicleDocEdit::TVehicleDocEdit(const Documents::DocumentKind &kind, bool maintenance, QWidget *parent)
    : TDocumentEditor(kind, parent), m_maintenance(maintenance),
      m_printKind(maintenance ? M::PrintMaintenanceDialog : M::PrintCharging)
{
    setUnitName(maintenance ? s("UnitCarBaoYangEdit") : s("UnitAddYouEdit"));
    if (maintenance) {
        setBaseCaption(s("维修保养"), s("添加"), s("修改"));
        // The final argument, 3, lays the fields out in three columns; the memo fields are given
        // wide(3).
        addFields({
            Bind::text("Danhao").titled(s("单据编号")).readOnly(),
            Bind::dateTime("DanDate").titled(s("制单日期")),
            Bind::picker("CarCPH", plateLookup()).titled(s("车牌号")),
            Bind::textCombo("DanLianxiName", Lookup::partners(2)).titled(s("维保公司")),
            Bind::text("DanLianxiAdder").titled(s("联系地址")),
            Bind::text("DanLianxiTel").titled(s("联系电话")),
            Bind::id("RanyouType", Lookup::dictionary(14)).titled(s("保养类型")),
            Bind::text("InfoCode").titled(s("维保单号")),
            Bind::dateTime("BeginDate").titled(s("维保日期")),
            Bind::date("EndDate").titled(s("完工日期")),
            Bind::date("NextDate").titled(s("下次保养")),
            Bind::money("DanPrice").titled(s("上门费")),
            Bind::money("DanPrice2").titled(s("人工费")),
            Bind::money("DanPrice3").titled(s("材料费")),
            Bind::money("DanPrice4").titled(s("其他费")),
            Bind::money("DanMoney").titled(s("总费用")).readOnly(),
            Bind::staff("JsMan").titled(s("经办人")),
            Bind::id("DepartID", Lookup::departments()).titled(s("部门")),
            Bind::memo("DanjuName").titled(s("维保内容")).wide(3),
            Bind::memo("DanjuName2").titled(s("处理措施")).wide(3),
            Bind::memo("Notes").titled(s("备注")).wide(3),
        }, 3);
    } else {
        setBaseCaption(s("充电记录"), s("添加"), s("修改"));
        addFields({
            Bind::text("Danhao").titled(s("单据编号")).readOnly(),
            Bind::dateTime("DanDate").titled(s("制单日期")),
            Bind::picker("CarCPH", plateLookup()).titled(s("车牌号")),
            Bind::textCombo("DanLianxiName", Lookup::partners(3)).titled(s("充电站")),
            Bind::text("DanLianxiAdder").titled(s("联系地址")).wide(2),
            Bind::id("RanyouType", Lookup::dictionary(6)).titled(s("充电类型")),
            Bind::text("InfoCode").titled(s("业务单号")),
            Bind::dateTime("BeginDate").titled(s("业务日期")),
            Bind::money("DanPrice").titled(s("单价")),
            Bind::money("DanNumber").titled(s("充电量")),
            Bind::money("DanMoney").titled(s("金额")).readOnly(),
            Bind::staff("JsMan").titled(s("经办人")),
            Bind::id("DepartID", Lookup::departments()).titled(s("部门")),
            Bind::memo("Notes").titled(s("备注")).wide(3),
        }, 3);
    }
    addDocumentButtons(Save | SavePrint | Close);
    // "保存打印" prints the kind's own layout, which marks the document printed.
    if (auto *b = findChild<QPushButton *>(QStringLiteral("btnSavePrint"))) {
        // The base's clicked connections are dropped first; otherwise one click would also run the
        // base's own save-and-print.
        b->disconnect(SIGNAL(clicked(bool)));
        connect(b, &QPushButton::clicked, this, [this] { savePrintAndClose(); });
    }
    // Only these inputs feed the total; DanMoney itself is read-only and written only by
    // recomputeTotal.
    const QStringList amounts = maintenance ? QStringList{s("DanPrice"), s("DanPrice2"), s("DanPrice3"), s("DanPrice4")}
                                            : QStringList{s("DanPrice"), s("DanNumber")};
    for (const QString &c : amounts)
        if (auto *e = input<TMoneyEdit>(c)) connect(e, &QLineEdit::textChanged, this, [this] { recomputeTotal(); });
    // textActivated fires only when the operator picks an entry, so typing a new company name
    // leaves the address and telephone as they are.
    if (auto *company = input<QComboBox>(s("DanLianxiName")))
        connect(company, &QComboBox::textActivated, this, [this](const QString &name) { fillContact(name); });
}

bool TVehicleDocEdit::openDocument(const QVariant &key, const QString &plate)
{
    // An existing key loads that record and returns loadRecord's result; a null key starts a new
    // document and always returns true.
    if (!key.isNull()) return loadRecord(key);
    Record defaults(&M::table());
    // The date defaults come from the server's clock, not the local one.
    const QDateTime now = GetServerDateTime();
    defaults.setValue(s("DanDate"), now);
    defaults.setValue(s("BeginDate"), now);
    defaults.setValue(s("CarCPH"), plate);
    defaults.setValue(s("JsMan"), userId());
    // DepartID is set only for a positive session department; otherwise it stays empty.
    if (DM_data && DM_data->DepartId > 0) defaults.setValue(s("DepartID"), DM_data->DepartId);
    newRecord(defaults);
    return true;
}

void TVehicleDocEdit::validate(const Record &record) const
{
    // The check sees the record with the current user applied by M::withHandler, matching the
    // userId that writeRecord passes to the save.
    const Record doc = M::withHandler(record, userId());
    m_maintenance ? M::checkMaintenance(doc) : M::checkCharging(doc);
}

QVariant TVehicleDocEdit::writeRecord(const Database &db, const std::optional<Record> &loaded, const Record &current)
{
    // loaded is empty for a new document; the dialog keeps only the key of the service's result.
    return (m_maintenance ? M::saveMaintenance(db, loaded, current, userId()) : M::saveCharging(db, loaded, current, userId())).key;
}

void TVehicleDocEdit::recomputeTotal()
{
    // A missing input gives std::nullopt, the same as an empty amount, and the service functions
    // decide what an absent amount does to the total.
    auto value = [this](const char *c) {
        const TMoneyEdit *e = input<TMoneyEdit>(s(c));
        return e ? e->value() : std::nullopt;
    };
    const std::optional<Money> total = m_maintenance
        ? M::maintenanceTotal({value("DanPrice"), value("DanPrice2"), value("DanPrice3"), value("DanPrice4")})
        : M::chargingAmount(value("DanPrice"), value("DanNumber"));
    // An empty total from the service empties the total field.
    if (auto *e = input<TMoneyEdit>(s("DanMoney"))) e->setValue(total);
}

void TVehicleDocEdit::fillContact(const QString &name)
{
    // If partnerContact throws, the error is reported under DanLianxiNameChange before any field
    // is written, so the address and telephone stay as they were.
    try {
        const M::Contact c = M::partnerContact(database(), name);
        if (auto *e = input<QLineEdit>(s("DanLianxiAdder"))) e->setText(c.address);
        // Only the maintenance layout has a telephone field.
        if (m_maintenance)
            if (auto *e = input<QLineEdit>(s("DanLianxiTel"))) e->setText(c.telephone);
    } catch (const DbError &e) {
        ReportError(e, objectName(), QStringLiteral("DanLianxiNameChange"), QString());
    }
}

bool TVehicleDocEdit::savePrintAndClose()
{
    // Nothing is printed when saving fails, and the dialog stays open.
    if (!saveRecord()) return false;
    // The number is read from loadedRecord(); with no loaded record an empty number goes to
    // PrintDocument.
    const QString number = loadedRecord() ? loadedRecord()->text(s("Danhao")) : QString();
    // m_printKind is fixed in the constructor: the maintenance dialog prints
    // M::PrintMaintenanceDialog, while the list prints M::PrintMaintenanceList; charging uses
    // M::PrintCharging in both places.
    PrintDocument(number, m_printKind, this);
    // The dialog is accepted whatever PrintDocument returned.
    accept();
    return true;
}

TFrmCarBaoYangEdit::TFrmCarBaoYangEdit(QWidget *parent) : TVehicleDocEdit(M::maintenanceKind(), true, parent)
{
    setObjectName(s("TFrmCarBaoYangEdit"));
}

TFrmAddYouEdit::TFrmAddYouEdit(QWidget *parent) : TVehicleDocEdit(M::chargingKind(), false, parent)
{
    setObjectName(s("TFrmAddYouEdit"));
}

void OpenMaintenanceRecord(const QVariant &recnum, const QString &plate, QWidget *parent)
{
    // Modal. A null recnum opens a new document with plate already filled in.
    TFrmCarBaoYangEdit dlg(parent);
    dlg.openDocument(recnum, plate);
    dlg.exec();
}

void OpenChargingRecord(const QVariant &recnum, const QString &plate, QWidget *parent)
{
    TFrmAddYouEdit dlg(parent);
    dlg.openDocument(recnum, plate);
    dlg.exec();
}

// ---------------------------------------------------------------- lists

namespace {

QString listSelect(const Documents::DocumentKind &kind, int dictionary, const QString &state)
{
    // %1 is the base's state column expression and %2 the dictionary whose values name RanyouType.
    // Each person name is a subquery that takes one matching staff row. The LEFT JOINs keep
    // documents whose vehicle or department has no row.
    return QStringLiteral(
               "SELECT a.*, c.CarName, %1, "
               "(SELECT p.C_name FROM DepartPeson p WHERE p.C_code = a.InputMan LIMIT 1) AS InputManName, "
               "(SELECT p.C_name FROM DepartPeson p WHERE p.C_code = a.JsMan LIMIT 1) AS JsManName, "
               "(SELECT p.C_name FROM DepartPeson p WHERE p.C_code = a.CheckMan LIMIT 1) AS CheckManName, "
               "(SELECT p.C_name FROM DepartPeson p WHERE p.C_code = a.PrintMan LIMIT 1) AS PrintManName, "
               "d.DepartName, "
               "(SELECT v.SBValues FROM SBItemValue v WHERE v.ItemID = %2 AND v.ValueOrder = a.RanyouType LIMIT 1) AS RanyouTypeName "
               "FROM CarFuzhuInfo a LEFT JOIN CarListInfo c ON c.CarCPH = a.CarCPH LEFT JOIN Department d ON d.DepartID = a.DepartID")
        .arg(state)
        .arg(dictionary);
    Q_UNUSED(kind);
}

FilterChoice choice(const char *caption, const char *sql) { return {s(caption), s(sql)}; }

} // namespace

TVehicleDocList::TVehicleDocList(const Documents::DocumentKind &kind, bool maintenance, QWidget *parent)
    : TDocumentListScreen(kind, parent), m_maintenance(maintenance)
{
    // The list stays empty until "查询".
    setQueryOnShow(false);
    // The department scope is applied to the columns of alias a.
    setDepartScope(QStringLiteral("a"));
    const int dictionary = maintenance ? 14 : 6;
    // Both kinds live in CarFuzhuInfo; the list keeps DanjuType 3 for maintenance and 4 for
    // charging.
    setBaseQuery(listSelect(kind, dictionary, stateColumn()), QStringLiteral("a.DanjuType = %1").arg(maintenance ? 3 : 4));
    // Rows are identified by Recnum and listed newest DanDate first.
    setKey(QStringLiteral("Recnum"), {{QStringLiteral("DanDate"), Qt::DescendingOrder}});
    QVector<GridColumn> cols{
        {s("DepartName"), s("部门"), 70},
        {s("Danhao"), s("单据编号"), 110},
        {s("DanDate"), s("制单日期"), 110, ColumnKind::DateTime},
        {s("InoutName"), s("单据状态"), 90},
        {s("CarCPH"), s("车牌号"), 80},
        {s("CarName"), s("车辆名称"), 90},
        {s("DanLianxiName"), maintenance ? s("维保公司") : s("充电站"), 110},
        {s("RanyouTypeName"), maintenance ? s("维保类型") : s("充电类型"), 70},
        {s("InfoCode"), maintenance ? s("维保单号") : s("业务单号"), 90},
        {s("BeginDate"), maintenance ? s("维保日期") : s("业务日期"), 110, ColumnKind::DateTime},
    };
    if (maintenance) {
        cols += {{s("EndDate"), s("完工日期"), 80, ColumnKind::Date},
                 {s("NextDate"), s("下次保养"), 80, ColumnKind::Date},
                 {s("DanjuName"), s("维保内容"), 150},
                 {s("DanjuName2"), s("处理措施"), 120},
                 {s("DanPrice"), s("上门费"), 70, ColumnKind::Money},
                 {s("DanPrice2"), s("人工费"), 70, ColumnKind::Money},
                 {s("DanPrice3"), s("材料费"), 70, ColumnKind::Money},
                 {s("DanPrice4"), s("其他费"), 70, ColumnKind::Money},
                 {s("DanMoney"), s("总费用"), 80, ColumnKind::Money},
                 {s("DanLianxiTel"), s("联系电话"), 90}};
    } else {
        cols += {{s("DanPrice"), s("单价"), 70, ColumnKind::Money},
                 {s("DanNumber"), s("充电量"), 70, ColumnKind::Float},
                 {s("DanMoney"), s("金额"), 80, ColumnKind::Money}};
    }
    cols += {{s("DanLianxiAdder"), s("联系地址"), 120},
             {s("JsManName"), s("经办人"), 60},
             {s("InputManName"), s("制单员"), 60},
             {s("PrintManName"), s("打印员"), 60},
             {s("PrintDate"), s("打印日期"), 110, ColumnKind::DateTime},
             {s("PrintNum"), s("打印次数"), 50, ColumnKind::Int},
             {s("CheckManName"), s("审核员"), 60},
             {s("CheckDate"), s("审核日期"), 110, ColumnKind::DateTime},
             {s("Notes"), s("备注"), 120},
             {s("Recnum"), s("记录号"), 50, ColumnKind::Int, true, false, false},
             {s("DanjuFlag"), s("状态位"), 50, ColumnKind::Int, true, false, false}};
    setColumns(cols);

    addStandardButtons(QueryButton);
    // Each button is tied to the right that the document kind names for it.
    const auto &r = kind.rights;
    addButton(QStringLiteral("btnAdd"), s("新增"), r.add, [this] { addDocument(); });
    addButton(QStringLiteral("btnEdit"), s("修改"), r.change, [this] { changeDocument(); });
    addButton(QStringLiteral("btnPrint"), s("打印"), r.print, [this] { printCurrentDocument(); });
    addDocumentButtons(Audit | Delete);
    addStandardButtons(SearchButton | ExportButton | CloseButton);
    addToolbarStretch();

    // Filters.
    QVector<FilterChoice> dates = maintenance
        ? QVector<FilterChoice>{choice("维保日期", "a.BeginDate"), choice("制单日期", "a.DanDate"), choice("完工日期", "a.EndDate"),
                                choice("打印日期", "a.PrintDate"), choice("审核日期", "a.CheckDate")}
        : QVector<FilterChoice>{choice("业务日期", "a.BeginDate"), choice("制单日期", "a.DanDate"), choice("打印日期", "a.PrintDate"),
                                choice("审核日期", "a.CheckDate")};
    FilterDef date{FilterKind::DateRange, s("cbDate"), s("日期"), {}, dates};
    // The date filter starts switched on; its choices choose which date column the range applies
    // to.
    date.defaultOn = true;
    addFilter(date);
    addFilter({FilterKind::Text, s("edtCompany"), maintenance ? s("维保公司") : s("充电站"), {s("a.DanLianxiName")}});
    addFilter({FilterKind::IdCombo, s("cbDepart"), s("部门"), {s("a.DepartID")}, {}, {}, {}, [](QComboBox *c) { LoadLookupCombo(c, 2); }});
    addFilter({FilterKind::IdCombo, s("cbType"), maintenance ? s("维保类型") : s("充电类型"), {s("a.RanyouType")}, {}, {}, {},
               [dictionary](QComboBox *c) { LoadDictionaryCombo(c, dictionary); }});
    addFilter({FilterKind::Text, s("edtCPH"), s("车牌号"), {s("a.CarCPH")}});
    addFilter({FilterKind::Text, s("edtDanhao"), s("单据编号"), {s("a.Danhao")}});
    addFilter({FilterKind::Text, s("edtInfoCode"), maintenance ? s("维保单号") : s("业务单号"), {s("a.InfoCode")}});
    addFilter({FilterKind::Text, s("edtNotes"), s("备注"), {s("a.Notes")}});
    addFilter({FilterKind::Text, s("edtAdder"), s("联系地址"), {s("a.DanLianxiAdder")}});
    if (maintenance) {
        addFilter({FilterKind::Text, s("edtContent"), s("维保内容"), {s("a.DanjuName")}});
        addFilter({FilterKind::Text, s("edtMeasure"), s("处理措施"), {s("a.DanjuName2")}});
        addFilter({FilterKind::Text, s("edtTel"), s("联系电话"), {s("a.DanLianxiTel")}});
        // As these choices show, bit 2 of DanjuFlag means audited and bit 1 printed; an empty
        // condition ("全部") adds no restriction.
        addFilter({FilterKind::State, s("cbAudit"), s("审核状态"), {},
                   {choice("全部", ""), choice("未审核", "a.DanjuFlag & 2 = 0"), choice("已审核", "a.DanjuFlag & 2 = 2")}});
        addFilter({FilterKind::State, s("cbPrint"), s("打印状态"), {},
                   {choice("全部", ""), choice("未打印", "a.DanjuFlag & 1 = 0"), choice("已打印", "a.DanjuFlag & 1 = 1")}});
    } else {
        addFilter({FilterKind::State, s("cbState"), s("单据状态"), {},
                   {choice("全部", ""), choice("未打印", "a.DanjuFlag & 1 = 0"), choice("已打印", "a.DanjuFlag & 1 = 1"),
                    choice("未审核", "a.DanjuFlag & 2 = 0"), choice("未审核已打印", "a.DanjuFlag & 3 = 1"),
                    choice("已审核", "a.DanjuFlag & 2 = 2")}});
    }
    // Each choice names which person column is compared with the staff member picked in the
    // drop-down.
    addFilter({FilterKind::Person, s("cbStaff"), s("人员"), {},
               {choice("经办人", "a.JsMan = ?"), choice("制单员", "a.InputMan = ?"), choice("打印员", "a.PrintMan = ?"),
                choice("审核员", "a.CheckMan = ?")},
               {}, {}, [](QComboBox *c) { LoadStaffCombo(c); }});
    // The pane that afterQuery fills with the column sums.
    m_sums = addStatusLabel(QStringLiteral("lblSums"));
}

void TVehicleDocList::addDocument()
{
    // A new document opens empty; the list refreshes only when a query has already run, so adding
    // never starts the first query.
    m_maintenance ? OpenMaintenanceRecord({}, {}, this) : OpenChargingRecord({}, {}, this);
    if (model()->isOpen()) refreshQuery();
}

void TVehicleDocList::changeDocument()
{
    QVariant key;
    // With no current document, nothing opens.
    if (!currentDocument(&key, nullptr)) return;
    m_maintenance ? OpenMaintenanceRecord(key, {}, this) : OpenChargingRecord(key, {}, this);
    refreshQuery();
}

bool TVehicleDocList::printCurrentDocument()
{
    const int row = grid()->currentRow();
    // Guards against an empty grid or a current row beyond the model.
    if (row < 0 || row >= model()->rowCount()) return false;
    const QString number = model()->value(row, s("Danhao")).toString();
    const bool printed = PrintDocument(number, m_maintenance ? M::PrintMaintenanceList : M::PrintCharging, this);
    // Refreshes whether printing succeeded or not, so the printing columns show the current state.
    refreshQuery();
    return printed;
}

bool TVehicleDocList::auditCurrentDocument() { return auditCurrent(); }

void TVehicleDocList::afterQuery()
{
    // The base's own work runs first, then the sums pane is rebuilt.
    TDocumentListScreen::afterQuery();
    const QStringList fields = m_maintenance
        ? QStringList{s("DanPrice"), s("DanPrice2"), s("DanPrice3"), s("DanPrice4"), s("DanMoney")}
        : QStringList{s("DanNumber"), s("DanMoney")};
    const QStringList captions = m_maintenance ? QStringList{s("上门费："), s("人工费："), s("材料费："), s("其他费："), s("总费用：")}
                                               : QStringList{s("加油量："), s("金额：")};
    QVector<QVariant> sums;
    try {
        // Sums are read only from an open model. On an error or a closed model, sums stays empty
        // and sums.value(i) gives a null QVariant for each part.
        if (model()->isOpen()) sums = model()->sums(fields);
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("btnQueryClick"));
    }
    QStringList parts;
    // fields and captions are parallel lists, and each sum is shown with two decimals.
    for (int i = 0; i < fields.size(); ++i) parts << captions[i] + Money::fromVariant(sums.value(i)).toString(2);
    m_sums->setText(parts.join(QStringLiteral("  ")));
}

void TVehicleDocList::updateButtons()
{
    TDocumentListScreen::updateButtons();
    qint64 flags = 0;
    const bool row = currentDocument(nullptr, &flags);
    const auto &r = kind().rights;
    // Bit 2 of DanjuFlag marks an audited document, which can no longer be edited; printing stays
    // enabled.
    const bool audited = (flags & 2) != 0;
    if (QPushButton *b = button(QStringLiteral("btnEdit"))) b->setEnabled(row && !audited && HasRight(r.change));
    if (QPushButton *b = button(QStringLiteral("btnPrint"))) b->setEnabled(row && HasRight(r.print));
}

void TVehicleDocList::rowActivated(int row)
{
    Q_UNUSED(row);
    // Activating a row edits only when "修改" is enabled, so the row, right and audit checks of
    // updateButtons apply here too.
    if (QPushButton *b = button(QStringLiteral("btnEdit")); b && b->isEnabled()) changeDocument();
}

// The hook the base runs when a document is audited from this list; it hands the document to
// M::moveNextMaintenance.
void TVehicleDocList::alsoOnAudit(const Database &db, const Record &document) { M::moveNextMaintenance(db, document); }

TFrmCarBaoYang::TFrmCarBaoYang(QWidget *parent) : TVehicleDocList(M::maintenanceKind(), true, parent)
{
    setObjectName(s("TFrmCarBaoYang"));
    setScreenName(s("维修保养"));
    // The name of the section that holds this grid's column layout.
    setGridSection(s("DBGrid1_BaoYangList"));
    setExportTitle(s("维修保养表"));
}

TFrmAddYou::TFrmAddYou(QWidget *parent) : TVehicleDocList(M::chargingKind(), false, parent)
{
    setObjectName(s("TFrmAddYou"));
    setScreenName(s("加油充电记录"));
    setGridSection(s("DBGrid1_AddYouDianList"));
    setExportTitle(s("加油充电记录表"));
}

// ---------------------------------------------------------------- statistics

namespace {

GridColumn statCol(const char *field, const char *caption, ColumnKind kind = ColumnKind::Text, bool summed = false, int width = 80)
{
    // Field names are taken as Latin-1, captions as UTF-8; summed marks the columns that get
    // totals.
    GridColumn c{QString::fromLatin1(field), s(caption), width, kind};
    c.summed = summed;
    return c;
}

QVariant money(const Money &m) { return QVariant::fromValue(m); }

// The two statistics screens differ only by charging; they share the leading columns and most
// filters.
StatScreenDesc statsDesc(bool charging)
{
    StatScreenDesc d;
    d.caption = charging ? s("加油充电统计") : s("维保统计");
    d.objectName = charging ? s("TFrmAddYouSum") : s("TFrmSumBaoYang");
    d.gridSection = charging ? s("DBGrid1_AddYouDianSum") : s("DBGrid1_BaoYangSum");
    d.exportTitle = charging ? s("加油充电统计表") : s("维保统计表");
    StatFilterDef depart{StatFilterKind::Lookup, s("cbDepart"), s("部门")};
    depart.fill = [](QComboBox *c) { LoadLookupCombo(c, 2); };
    StatFilterDef type{StatFilterKind::Lookup, s("cbType"), charging ? s("充电类型") : s("维保类型")};
    type.fill = [charging](QComboBox *c) { LoadDictionaryCombo(c, charging ? 6 : 14); };
    const QStringList dates = charging ? QStringList{s("业务日期"), s("制单日期"), s("打印日期"), s("审核日期")}
                                       : QStringList{s("维保日期"), s("制单日期"), s("完工日期"), s("打印日期"), s("审核日期")};
    // compute reads each filter back by these keys. The date range has defaultIndex 0 and daysBack
    // 30, so it starts from today minus 30 days to today.
    d.filters = {{StatFilterKind::Choice, s("cbGroup"), s("统计方式"), {s("常规统计"), charging ? s("充电站") : s("维保公司")}},
                 {StatFilterKind::Choice, s("cbDateKind"), s("日期类型"), dates},
                 {StatFilterKind::DateRange, s("dtpDate"), s("日期"), {}, 0, 30},
                 depart,
                 type,
                 {StatFilterKind::Text, s("edtCPH"), s("车牌号")},
                 {StatFilterKind::Text, s("edtCompany"), charging ? s("充电站") : s("维保公司")},
                 {StatFilterKind::Text, s("edtNotes"), s("备注")},
                 {StatFilterKind::Choice, s("cbAudit"), s("审核状态"), {s("全部"), s("未审核"), s("已审核")}}};
    // grp holds the row's group (plate or company, as the captions say); it labels the totals row
    // and names the chart's categories.
    const QVector<GridColumn> head{statCol("DepartName", "部门"),
                                   statCol("grp", charging ? "车牌号/充电站" : "车牌号/维保公司", ColumnKind::Text, false, 110),
                                   statCol("CarName", "车辆名称", ColumnKind::Text, false, 90),
                                   statCol("TypeName", charging ? "充电类型" : "维保类型")};
    if (charging)
        d.query.columns = head + QVector<GridColumn>{statCol("YearSum", "次数", ColumnKind::Int, true), statCol("DanNumber", "总量", ColumnKind::Money, true),
                                                     statCol("AvgPrice", "平均单价", ColumnKind::Money), statCol("DanMoney", "总金额", ColumnKind::Money, true),
                                                     statCol("AvgDanNumber", "平均量", ColumnKind::Money), statCol("AvgDanMoney", "平均金额", ColumnKind::Money),
                                                     statCol("BeginDate", "最近业务日期", ColumnKind::Date)};
    else
        d.query.columns = head + QVector<GridColumn>{statCol("YearSum", "维保次数", ColumnKind::Int, true), statCol("DanPrice", "上门费", ColumnKind::Money, true),
                                                     statCol("DanPrice2", "人工费", ColumnKind::Money, true), statCol("DanPrice3", "材料费", ColumnKind::Money, true),
                                                     statCol("DanPrice4", "其他费", ColumnKind::Money, true), statCol("DanMoney", "总费用", ColumnKind::Money, true),
                                                     statCol("AvgDanMoney", "平均费用", ColumnKind::Money), statCol("BeginDate", "最近维保日期", ColumnKind::Date)};
    d.query.compute = [charging, dates](const Database &db, const StatFilterValues &v) {
        M::StatsFilter f;
        f.charging = charging;
        // Index 1 of "统计方式" (the company entry) groups by company; index 0, "常规统计", does not.
        f.byCompany = v.choice(s("cbGroup")) == 1;
        static const QHash<QString, QString> columns{{s("维保日期"), s("BeginDate")}, {s("业务日期"), s("BeginDate")}, {s("制单日期"), s("DanDate")},
                                                     {s("完工日期"), s("EndDate")},   {s("打印日期"), s("PrintDate")}, {s("审核日期"), s("CheckDate")}};
        // The chosen index picks a caption from dates, and the caption picks a column. For
        // charging, index 1 gives "制单日期" and so DanDate; an index out of range gives an empty
        // caption and falls back to BeginDate.
        f.dateColumn = columns.value(dates.value(v.choice(s("cbDateKind"))), s("BeginDate"));
        f.from = v.from;
        f.to = v.to;
        // A Lookup gives -1 when nothing is chosen, and that value is passed on unchanged.
        f.departId = v.id(s("cbDepart"));
        f.typeId = v.id(s("cbType"));
        f.plate = v.text(s("edtCPH"));
        f.company = v.text(s("edtCompany"));
        f.notes = v.text(s("edtNotes"));
        f.auditState = v.choice(s("cbAudit"));
        QVector<QVariantList> rows;
        for (const M::StatsRow &r : M::statistics(db, f)) {
            // Four text values and the count (YearSum) lead every row, matching head and the first
            // added column.
            QVariantList row{r.departName, r.group, r.carName, r.typeName, r.count};
            if (charging)
                row << money(r.quantity) << (r.averagePrice ? money(*r.averagePrice) : QVariant()) << money(r.total) << money(r.averageQuantity)
                    << money(r.averageTotal);
            else
                row << money(r.fee1) << money(r.fee2) << money(r.fee3) << money(r.fee4) << money(r.total) << money(r.averageTotal);
            // The latest date goes last, matching the final date column of both layouts.
            row << r.latest;
            rows << row;
        }
        return rows;
    };
    d.totalsLabelField = s("grp");
    d.summary = [charging](const ItemGridModel &m) {
        // The pane reads the grid's column totals: money with two decimals, and the YearSum total
        // as a whole number.
        auto sum = [&m](const char *field) { return Money::fromVariant(m.total(QString::fromLatin1(field))).toString(2); };
        const QString count = QString::number(m.total(s("YearSum")).toLongLong());
        if (charging)
            return s("总加油量：") + sum("DanNumber") + s("  总金额：") + sum("DanMoney") + s("  加油次数：") + count;
        return s("维保次数：：") + count + s("  上门费：") + sum("DanPrice") + s("  人工费：") + sum("DanPrice2") + s("  材料费：") + sum("DanPrice3")
            + s("  其他费：") + sum("DanPrice4") + s("  总费用：") + sum("DanMoney");
    };
    // One bar per grp value, with DanMoney as the bar height.
    d.chart = {ChartKind::BarsByCategory, s("grp"), {s("DanMoney")}, charging ? s("充电金额") : s("维保费用")};
    return d;
}

} // namespace

StatScreenDesc maintenanceStatsDesc() { return statsDesc(false); }
StatScreenDesc chargingStatsDesc() { return statsDesc(true); }

void registerMaintenanceScreens()
{
    // Each entry gives the class name, menu caption, right, screen kind and factory; the
    // statistics screens are plain TStatScreen objects built from their descriptions.
    auto &r = ScreenRegistry::instance();
    r.add({s("TFrmSumBaoYang"), s("维保统计"), M::RightMaintenanceStats, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TStatScreen(maintenanceStatsDesc(), p); }});
    r.add({s("TFrmAddYouSum"), s("充电统计"), M::RightChargingStats, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TStatScreen(chargingStatsDesc(), p); }});
    r.add({s("TFrmCarBaoYang"), s("维修保养"), M::RightMaintenance, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmCarBaoYang(p); }});
    r.add({s("TFrmAddYou"), s("充电记录"), M::RightCharging, ScreenKind::Tab, [](QWidget *p) -> QWidget * { return new TFrmAddYou(p); }});
}
