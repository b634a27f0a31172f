/*
 * Builds the rental query and overdue list screens on one shared list base. The base sets the grid
 * columns, the select and the filter panel for its kind, reads that panel back into a Filter by
 * widget name, and turns the Filter into conditions through addConditions. Each run first reads
 * the server's time into m_now, so the time-bound select values and the overdue states all compare
 * with one instant. The query screen adds totals, row colours, tick buttons and a batch menu over
 * the ticked rows, then reads the list again unticked. A modal dialog hosts the query in pick mode
 * to return one order number, and the registration adds both screens and the import screen.
 */
#include "rental/RentalQueryScreens.h"
#include "core/DataModule.h"
#include "core/DocumentService.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/Money.h"
#include "rental/RentalOrderLinks.h"
#include "rental/RentalImport.h"
#include "rental/RentalOrderWindow.h"
#include "rental/RentalPrintForms.h"
#include "rental/RentalService.h"
#include "service/FollowUpService.h"
#include "shell/ScreenRegistry.h"
#include "sms/SmsLinks.h"
#include "ui/Combos.h"
#include "ui/DataGrid.h"
#include "ui/FrmExcelInsertList.h"
#include "ui/Messages.h"
#include "ui/RecordEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlRecord>
#include <QVBoxLayout>

using namespace RentalQueries;

namespace {

// Every caption in this file is a UTF-8 literal; this turns it into a QString.
QString s(const char *t) { return QString::fromUtf8(t); }

// Column builders: field names are Latin-1 and captions UTF-8. Text columns are 80 wide unless
// given, money columns 70 and time columns 115.
GridColumn text(const char *field, const char *caption, int width = 80) { return {QString::fromLatin1(field), s(caption), width}; }
GridColumn money(const char *field, const char *caption) { return {QString::fromLatin1(field), s(caption), 70, ColumnKind::Money}; }
GridColumn time(const char *field, const char *caption) { return {QString::fromLatin1(field), s(caption), 115, ColumnKind::DateTime}; }

const QColor kTickBackground(0xFF, 0xFF, 0xE6);   // $00E6FFFF
const QColor kVoidColour(0, 128, 0);
const QColor kOverdueColour(Qt::red);
const QColor kDepositColour(Qt::blue);

// The tick column bound to ASelf, which the select always yields as 0. It cannot be sorted and is
// painted with the tick background.
GridColumn tickColumn()
{
    GridColumn tick{QStringLiteral("ASelf"), s("选择"), 36, ColumnKind::Int};
    tick.sortable = false;
    tick.background = kTickBackground;
    return tick;
}

// The grid's columns per kind. The follow-up list has its own set and returns early. The query and
// the overdue list share one set, and only the query adds the tick column in front and the staff
// and date columns near the end. FixNum, the key, is the last column in every set.
QVector<GridColumn> columns(Screen screen)
{
    QVector<GridColumn> cols;
    if (screen == Screen::FollowUp) {
        cols << tickColumn() << time("CarDate", "租赁日期") << text("CarCode", "租赁单号", 120) << text("DepartName", "门店")
             << text("UserName", "客户姓名", 90) << text("MobilePhone", "手机号", 100) << text("CarCPH", "车牌号")
             << text("QixianType", "计费模式", 60) << time("CarBeginDate", "期限开始") << time("CarEndDate", "期限结束")
             << time("HuanCarDate", "还车日期") << time("JiesuanDate", "结算日期") << time("TuiyaDate", "最后退押日期")
             << text("HuifangEnd", "回访结果") << text("EndHuifangManName", "回访员") << time("EndHuifangDate", "回访日期")
             << text("ZulinFlagName", "租赁状态", 160) << text("DanjuFlagName", "单据状态", 90)
             << GridColumn{QStringLiteral("Sumday"), s("使用天数"), 60, ColumnKind::Int} << text("YewuManName", "业务员")
             << money("SumMoneys", "总应收")
             << GridColumn{QStringLiteral("FixNum"), s("流水号"), 60, ColumnKind::Int, true, false, false};
        return cols;
    }
    if (screen == Screen::Query) {
        cols << tickColumn();
    }
    cols << text("CarCode", "单号", 120) << text("ZulinFlagName", "租赁状态", 160) << text("DanjuFlagName", "单据状态", 90)
         << time("CarDate", "租赁日期") << text("DepartName", "门店") << text("CustomCode", "客户编号")
         << text("UserName", "客户名称", 90) << text("MobilePhone", "手机号码", 100) << text("UserTele", "备用电话", 90)
         << text("UserType", "客户类型") << text("CarCPH", "车牌号") << text("CarName", "车辆名称", 90)
         << text("CarPmtype", "车辆类型") << text("QixianType", "租赁方式", 60) << time("CarBeginDate", "开始时间")
         << time("CarEndDate", "结束时间") << time("XuzuEndDate", "续租结束") << time("HuanCarDate", "还车日期")
         << time("JiesuanDate", "结算日期") << money("YajinMoneys", "押金") << money("YTYajinMoney", "已退押金")
         << money("SyYajinMoney", "剩余押金") << money("ZujinMoneys", "租金") << money("ZujinSJMoneys", "实际租金")
         << money("SumMoneys", "总应收") << money("SumShoukMoney", "总已收") << money("SumQKMoney", "总欠款")
         << text("YewuManName", "业务员") << text("JSManName", "经手人") << text("InputManName", "制单员")
         << text("InfoCome", "信息来源") << text("Notes", "备注", 150);
    // Only the query shows who printed, audited, returned, settled, refunded and followed up each
    // order, plus the mileage.
    if (screen == Screen::Query)
        cols << text("PrintManName", "打印员") << time("PrintDate", "打印日期") << text("CheckManName", "审核员")
             << time("CheckDate", "审核日期") << text("HuanCarManName", "还车员") << text("JiesuanManName", "结算员")
             << text("TuiyaManName", "退押员") << time("TuiyaDate", "退押日期") << text("EndHuifangManName", "回访员")
             << time("EndHuifangDate", "回访日期") << GridColumn{QStringLiteral("SumLichen"), s("行驶里程"), 70, ColumnKind::Float};
    cols << GridColumn{QStringLiteral("FixNum"), s("流水号"), 60, ColumnKind::Int, true, false, false};
    return cols;
}

// Store list with an empty item put first. An empty text means no store, and currentFilter then
// leaves departId at -1.
void fillDepartments(QComboBox *c)
{
    LoadLookupCombo(c, 2, {}, LookupFilter{std::nullopt, 0});
    c->insertItem(0, QString());
}

void fillDictionary(QComboBox *c, int itemId) { LoadDictionaryCombo(c, itemId, {}, true); }

// Drop-down entries with a caption and no SQL, for a list whose shown text is itself the filter
// value.
QVector<FilterChoice> captionsOnly(const QStringList &list)
{
    QVector<FilterChoice> out;
    for (const QString &t : list) out << FilterChoice{t, {}};
    return out;
}

} // namespace

// ---------------------------------------------------------------- common part

TRentalQueryScreen::TRentalQueryScreen(Screen kind, QWidget *parent) : TListScreen(parent), m_kind(kind)
{
    const bool query = kind == Screen::Query;
    // The follow-up list filters as the query does, void orders always left out.
    const bool queryFilters = query || kind == Screen::FollowUp;
    // The overdue list's column set has no ASelf, so only the other two kinds register a tick
    // column below.
    setColumns(columns(kind));
    // Its time-bound values are given by every run (runQuery).
    setBaseQuery(selectSql(kind), fixedWhere(kind));
    if (kind != Screen::Overdue) model()->setTickColumn(QStringLiteral("ASelf"));
    // Rows are keyed by FixNum and first sorted by order date, newest first.
    setKey(QStringLiteral("FixNum"), {{QStringLiteral("CarDate"), Qt::DescendingOrder}});

    // Only the query offers void orders; on the other screens Filter.includeVoid stays false.
    if (query) {
        FilterDef voids{FilterKind::Check, QStringLiteral("chkVoid"), s("含作废数据")};
        addFilter(voids);
    }
    FilterDef dates{FilterKind::DateRange, QStringLiteral("chkDate"), s("制单日期")};
    dates.choices = dateTypes(kind);
    // The follow-up list opens with its date range switched on.
    dates.defaultOn = kind == Screen::FollowUp;
    addFilter(dates);
    FilterDef person{FilterKind::Person, QStringLiteral("cbPerson"), s("人员")};
    person.choices = personTypes(kind);
    person.fill = [](QComboBox *c) { LoadStaffCombo(c, -1, {}, true); };
    addFilter(person);
    FilterDef state{FilterKind::State, QStringLiteral("cbState"), s("状态")};
    state.choices = states(kind);
    addFilter(state);
    FilterDef depart{FilterKind::IdCombo, QStringLiteral("cbDepart"), s("门店")};
    depart.fill = fillDepartments;
    addFilter(depart);
    addFilter({FilterKind::Text, QStringLiteral("edtCarCode"), s("单号")});
    FilterDef mode{FilterKind::State, QStringLiteral("cbQixianType"), s("租赁方式")};
    // An empty entry means no mode, then come the four modes; the overdue and follow-up lists get
    // one more empty entry at the end. currentFilter reads this combo's text, so either empty
    // entry gives no mode.
    mode.choices = captionsOnly(QStringList{QString()} + billingModes() + (query ? QStringList{} : QStringList{QString()}));
    addFilter(mode);
    FilterDef customerType{FilterKind::IdCombo, QStringLiteral("cbUserType"), s("客户类型")};
    customerType.fill = [](QComboBox *c) { LoadCustomTypeCombo(c); };
    addFilter(customerType);
    addFilter({FilterKind::Text, QStringLiteral("edtUserName"), s("客户名称")});
    addFilter({FilterKind::Text, QStringLiteral("edtTele"), s("电话")});
    addFilter({FilterKind::Text, QStringLiteral("edtAddress"), s("地址")});
    FilterDef idType{FilterKind::IdCombo, QStringLiteral("cbZhengjianType"), s("证件类型")};
    idType.fill = [](QComboBox *c) { fillDictionary(c, 1); };
    addFilter(idType);
    addFilter({FilterKind::Text, QStringLiteral("edtCustomCode"), s("客户编号")});
    FilterDef source{FilterKind::IdCombo, QStringLiteral("cbInfoCome"), s("信息来源")};
    source.fill = [](QComboBox *c) { fillDictionary(c, 13); };
    addFilter(source);
    addFilter({FilterKind::Text, QStringLiteral("edtCarCPH"), s("车牌号")});
    addFilter({FilterKind::Text, QStringLiteral("edtCarName"), s("车辆名称")});
    FilterDef vehicleType{FilterKind::IdCombo, QStringLiteral("cbCarPmtype"), s("车辆类型")};
    vehicleType.fill = [](QComboBox *c) { fillDictionary(c, 4); };
    addFilter(vehicleType);
    // The charging type and follow-up result filters exist only on the query and the follow-up
    // list. On the overdue list currentFilter finds no widget and leaves both fields empty.
    if (queryFilters) {
        FilterDef charging{FilterKind::IdCombo, QStringLiteral("cbRanyouType"), s("充电类型")};
        charging.fill = [](QComboBox *c) { fillDictionary(c, 6); };
        addFilter(charging);
    }
    addFilter({FilterKind::Text, QStringLiteral("edtNotes"), s("备注")});
    addFilter({FilterKind::Text, QStringLiteral("edtTeshuNote"), s("特殊要求")});
    if (queryFilters) addFilter({FilterKind::Text, QStringLiteral("edtHuifangEnd"), s("回访结果")});
    FilterDef other{FilterKind::ColumnText, QStringLiteral("edtOther"), s("其他")};
    other.choices = otherFields(kind);
    addFilter(other);
}

// Reads the panel back by widget name, and every lookup tolerates a missing widget: a text becomes
// empty and an index becomes -1. The index fields are therefore clamped to 0, and a screen without
// some filter keeps that field's default.
RentalQueries::Filter TRentalQueryScreen::currentFilter() const
{
    QWidget *p = filterPanel();
    auto edit = [p](const char *name) {
        auto *e = p->findChild<QLineEdit *>(QString::fromLatin1(name));
        return e ? e->text().trimmed() : QString();
    };
    auto comboText = [p](const char *name) {
        auto *c = p->findChild<QComboBox *>(QString::fromLatin1(name));
        return c ? c->currentText().trimmed() : QString();
    };
    auto comboIndex = [p](const char *name) {
        auto *c = p->findChild<QComboBox *>(QString::fromLatin1(name));
        return c ? c->currentIndex() : -1;
    };
    Filter f;
    if (auto *c = p->findChild<QCheckBox *>(QStringLiteral("chkVoid"))) f.includeVoid = c->isChecked();
    if (auto *c = p->findChild<QCheckBox *>(QStringLiteral("chkDate"))) f.useDates = c->isChecked();
    f.dateType = qMax(0, comboIndex("chkDateType"));
    if (auto *d = p->findChild<QDateEdit *>(QStringLiteral("chkDateFrom"))) f.from = d->date();
    if (auto *d = p->findChild<QDateEdit *>(QStringLiteral("chkDateTo"))) f.to = d->date();
    f.personType = qMax(0, comboIndex("cbPersonType"));
    // The person is the staff code stored in the item's data, and only when the combo shows text,
    // so the empty entry gives no person.
    if (auto *c = p->findChild<QComboBox *>(QStringLiteral("cbPerson")); c && !c->currentText().trimmed().isEmpty())
        f.person = c->currentData(ComboRole::StaffCode).toString();
    // State stays a raw index into states(kind), or -1 when the combo is missing or nothing is
    // chosen.
    f.state = comboIndex("cbState");
    // The store id is taken only when the chosen item carries a valid id.
    if (auto *c = p->findChild<QComboBox *>(QStringLiteral("cbDepart")); c && !c->currentText().trimmed().isEmpty()) {
        const QVariant id = c->currentData(ComboRole::Id);
        if (id.isValid()) f.departId = id.toLongLong();
    }
    f.number = edit("edtCarCode");
    f.mode = comboText("cbQixianType");
    f.customerType = comboText("cbUserType");
    f.name = edit("edtUserName");
    f.phone = edit("edtTele");
    f.address = edit("edtAddress");
    f.idType = comboText("cbZhengjianType");
    f.customCode = edit("edtCustomCode");
    f.infoSource = comboText("cbInfoCome");
    f.plate = edit("edtCarCPH");
    f.vehicleName = edit("edtCarName");
    f.vehicleType = comboText("cbCarPmtype");
    f.chargingType = comboText("cbRanyouType");
    f.notes = edit("edtNotes");
    f.special = edit("edtTeshuNote");
    f.followUp = edit("edtHuifangEnd");
    f.otherField = qMax(0, comboIndex("edtOtherColumn"));
    f.otherText = edit("edtOther");
    // Settled-only applies only to the follow-up list, and the system parameter is read again on
    // every call.
    f.settledOnly = m_kind == Screen::FollowUp && GetSysParam(FollowUp::SettledOnlyParam) == 1;
    return f;
}

void TRentalQueryScreen::buildConditions(FilterBuilder &f) const
{
    // Before the first run m_now is invalid, so the server's time is asked for here instead.
    addConditions(f, m_kind, currentFilter(), m_now.isValid() ? m_now : model()->database().serverNow());
}

// If the server's time cannot be read, the error is shown and nothing runs. Otherwise the select
// is set again, this time with the dialect so the follow-up list gets its Sumday column, and with
// the binds for m_now.
void TRentalQueryScreen::runQuery()
{
    // The overdue columns and states compare with the server's time of this run.
    try {
        m_now = model()->database().serverNow();
    } catch (const DbError &e) {
        handleDbError(e, QStringLiteral("btnQueryClick"));
        return;
    }
    setBaseQuery(selectSql(m_kind, &model()->database().dialect()), fixedWhere(m_kind), selectBinds(m_kind, m_now));
    TListScreen::runQuery();
}

// Ids of the ticked rows, read from the tick keys; empty when the list has not been opened.
QVector<qint64> TRentalQueryScreen::tickedIds()
{
    QVector<qint64> ids;
    if (!model()->isOpen()) return ids;
    for (const QVariant &k : model()->tickedKeys()) ids << k.toLongLong();
    return ids;
}

// Ticks or unticks every row of the list.
void TRentalQueryScreen::addTickButtons()
{
    addButton(QStringLiteral("btnSelectAll"), s("全选 "), 0, [this] { model()->setAllTicked(true); });
    addButton(QStringLiteral("btnSelectNone"), s("全反选"), 0, [this] { model()->setAllTicked(false); });
}

// The right check and the ticked ids are read inside attempt; a database error ends there with
// false. Only after that is the operator told about a missing right or an empty selection. With no
// DM_data the right is checked for an empty user id.
bool TRentalQueryScreen::sendSmsToTicked(int right)
{
    bool allowed = false;
    QVector<qint64> ids;
    if (!attempt(QStringLiteral("SmsClick"), [&] {
            allowed = Documents::operatorHasRight(model()->database(), DM_data ? DM_data->UserId : QString(), right);
            if (allowed) ids = tickedIds();
        }))
        return false;
    if (!allowed) {
        ShowInfo(s("你没有权限操作此功能！"), this);
        return false;
    }
    if (ids.isEmpty()) {
        ShowMessage(s("系统提示"), s("请选择单据后批量操作！"), QMessageBox::Information, this);
        return false;
    }
    OpenSmsSender(QList<qint64>(ids.begin(), ids.end()), 3, QString(), this);
    return true;
}

// FixNum key of a row. It is -1 for a row out of range, a closed list, a null key or a database
// error, so callers only need to test for a positive id.
qint64 TRentalQueryScreen::idAt(int row) const
{
    if (row < 0 || !model()->isOpen() || row >= model()->rowCount()) return -1;
    try {
        const QVariant v = model()->keyAt(row);
        return v.isValid() && !v.isNull() ? v.toLongLong() : -1;
    } catch (const DbError &) {
        return -1;
    }
}

// Opens the order on the current row, passing a cursor over the grid and the column of FixNum.
void TRentalQueryScreen::openCurrent()
{
    const qint64 id = idAt(grid()->currentIndex().row());
    if (id <= 0) return;
    OpenRentalOrder(id, new ViewRecordCursor(grid()), model()->columnOfField(QStringLiteral("FixNum")));
}

// The same as openCurrent but for the activated row; the query screen overrides this in pick mode.
void TRentalQueryScreen::rowActivated(int row)
{
    const qint64 id = idAt(row);
    if (id <= 0) return;
    OpenRentalOrder(id, new ViewRecordCursor(grid()), model()->columnOfField(QStringLiteral("FixNum")));
}

// Folds the filter panel away or shows it again, capping its height at m_fullHeight when it is
// shown. The button reads "查询" while the panel is folded and m_hideCaption while it is shown.
void TRentalQueryScreen::toggleFilterPanel()
{
    QPushButton *b = button(QStringLiteral("btnFull"));
    const bool hide = !filterPanel()->isHidden();
    filterPanel()->setVisible(!hide);
    if (!hide) filterPanel()->setMaximumHeight(m_fullHeight);
    if (b) b->setText(hide ? s("查询") : m_hideCaption);
}

// After clearFilters the named combos go back to index 0. For the state of the query and the
// follow-up list, and for every billing mode list, index 0 is the empty entry.
void TRentalQueryScreen::clearAll()
{
    clearFilters();
    // Date type, person type and other field back on their first entry; the
    // overdue list's state back on "超期未还".
    for (const char *name : {"chkDateType", "cbPersonType", "edtOtherColumn", "cbState", "cbQixianType"})
        if (auto *c = filterPanel()->findChild<QComboBox *>(QString::fromLatin1(name))) c->setCurrentIndex(0);
}

// ---------------------------------------------------------------- rental query

TFrmZulinChaXun::TFrmZulinChaXun(QWidget *parent, int pickMode) : TRentalQueryScreen(Screen::Query, parent), m_pickMode(pickMode)
{
    setObjectName(QStringLiteral("TFrmZulinChaXun"));
    setScreenName(s("租赁查询"));
    setGridSection(QStringLiteral("DBGrid1_FixZulinInfoCX1907"));
    setExportTitle(s("租赁信息表"));
    // The query does not run when shown; in pick mode the state filter is preset further down,
    // before the first run.
    setQueryOnShow(false);
    m_hideCaption = s("全屏");
    // Font colour per row, tested in order: void (DanjuFlags bit 4) gives green, overdue
    // (DanjuFlagInt 1) gives red, and a settled order whose refunded deposit differs from its
    // deposit gives blue. A void overdue row is green, because the void test comes first.
    model()->rowStyle = [](const QSqlRecord &r, int, int role) -> QVariant {
        if (role != Qt::ForegroundRole) return {};
        if ((r.value(QStringLiteral("DanjuFlags")).toLongLong() & 4) == 4) return kVoidColour;
        if (r.value(QStringLiteral("DanjuFlagInt")).toInt() == 1) return kOverdueColour;
        if (!r.value(QStringLiteral("JiesuanDate")).isNull()
            && !Money::fromVariant(r.value(QStringLiteral("YTYajinMoney"))).sameAs(Money::fromVariant(r.value(QStringLiteral("YajinMoneys")))))
            return kDepositColour;
        return {};
    };

    addStandardButtons(QueryButton | SearchButton);
    addButton(QStringLiteral("btnClear"), s("清除条件"), 0, [this] { clearAll(); });
    addButton(QStringLiteral("btnDetail"), s("单据详情"), 0, [this] { openCurrent(); });
    addTickButtons();
    // The batch button opens a menu with the same entries the grid's context menu gets.
    QPushButton *batch = addButton(QStringLiteral("btnBatch"), s("批量"), 0, {});
    auto *menu = new QMenu(batch);
    menu->setObjectName(QStringLiteral("mnuBatch"));
    addBatchEntries(menu);
    batch->setMenu(menu);
    addStandardButtons(ExportButton);
    addButton(QStringLiteral("btnFull"), s("全屏"), 0, [this] { toggleFilterPanel(); });
    QPushButton *pick = addButton(QStringLiteral("btnPick"), s("选中返回"), 0, [this] { pickCurrent(); });
    addStandardButtons(CloseButton);
    addToolbarStretch();
    // In pick mode the "选中返回" button is shown and the close button is hidden.
    pick->setVisible(isPickMode());
    if (QPushButton *close = button(QStringLiteral("btnClose"))) close->setVisible(!isPickMode());

    m_totals = addStatusLabel(QStringLiteral("lblTotals"));
    auto *legend = addStatusLabel(QStringLiteral("lblLegend"));
    legend->setTextFormat(Qt::RichText);
    legend->setText(s("  字体颜色说明(<span style=\"color:red\"> 超期未还车</span><span style=\"color:blue\"> 押金未退完</span>"
                      "<span style=\"color:green\"> 已作废</span>)"));
    // A pick mode with a preset state selects it in the state combo; -1 leaves the combo as it is.
    if (isPickMode()) {
        const int state = pickModeState(m_pickMode);
        if (auto *c = filterPanel()->findChild<QComboBox *>(QStringLiteral("cbState")); c && state >= 0) c->setCurrentIndex(state);
    }
}

// One entry per batch action, hidden when the operator lacks its right at the time the menu is
// built; runBatch checks the right again. A separator follows the Print, Sms, Restore and Delete
// entries.
void TFrmZulinChaXun::addBatchEntries(QMenu *menu)
{
    for (Batch b : allBatches()) {
        QAction *a = menu->addAction(batchTitle(b), this, [this, b] { runBatch(b); });
        a->setVisible(HasRight(batchRight(b)));
        if (b == Batch::Print || b == Batch::Sms || b == Batch::Restore || b == Batch::Delete) menu->addSeparator();
    }
}

// The grid's context menu lists the batch entries above the base entries.
void TFrmZulinChaXun::fillGridMenu(QMenu *menu)
{
    addBatchEntries(menu);
    menu->addSeparator();
    TListScreen::fillGridMenu(menu);
}

// Totals of the eight money columns over the result, each shown with two decimals. The label is
// cleared when the list is not open or the sums fail.
void TFrmZulinChaXun::afterQuery()
{
    TListScreen::afterQuery();
    if (!model()->isOpen()) {
        m_totals->clear();
        return;
    }
    try {
        const auto t = model()->sums({QStringLiteral("YajinMoneys"), QStringLiteral("YTYajinMoney"), QStringLiteral("SyYajinMoney"),
                                      QStringLiteral("ZujinMoneys"), QStringLiteral("ZujinSJMoneys"), QStringLiteral("SumMoneys"),
                                      QStringLiteral("SumShoukMoney"), QStringLiteral("SumQKMoney")});
        auto m = [&t](int i) { return Money::fromVariant(t.value(i)).toString(2); };
        m_totals->setText(s("押金/已退/剩余:%1/%2/%3  租金/实际:%4/%5  总应收:%6  总已收:%7  总欠款:%8")
                              .arg(m(0), m(1), m(2), m(3), m(4), m(5), m(6), m(7)));
    } catch (const DbError &e) {
        m_totals->clear();
        handleDbError(e, QStringLiteral("Totals"));
    }
}

// In pick mode, activating a row makes it current, keeping the current column or using column 0,
// and picks it instead of opening the order.
void TFrmZulinChaXun::rowActivated(int row)
{
    if (!isPickMode()) {
        TRentalQueryScreen::rowActivated(row);
        return;
    }
    grid()->setCurrentIndex(model()->index(row, qMax(0, grid()->currentIndex().column())));
    pickCurrent();
}

// Takes the trimmed CarCode of the current row. A row out of range, a read error or an empty
// number shows a prompt and emits nothing. Otherwise the number is kept for pickedNumber and sent
// through picked, which the dialog host answers by accepting.
bool TFrmZulinChaXun::pickCurrent()
{
    const int row = grid()->currentIndex().row();
    QString number;
    if (row >= 0 && model()->isOpen() && row < model()->rowCount()) {
        try {
            number = model()->value(row, QStringLiteral("CarCode")).toString().trimmed();
        } catch (const DbError &) {
            number.clear();
        }
    }
    if (number.isEmpty()) {
        ShowInfo(s("请选择一张单！"), this);
        return false;
    }
    m_picked = number;
    emit picked(number);
    return true;
}

// Sms goes to sendSmsToTicked. Every other action reads its right and the ticked ids under
// attempt, and the two deletions ask for confirmation first. Print runs here and the rest go to
// RentalQueries::runBatch. After either path the list is refreshed, the rows are unticked, and the
// report is shown as a warning if any order was refused.
bool TFrmZulinChaXun::runBatch(Batch action)
{
    if (action == Batch::Sms) return sendSmsToTicked(batchRight(action));
    const Database &db = model()->database();
    const QString user = DM_data ? DM_data->UserId : QString();
    QVector<qint64> ids;
    bool allowed = false;
    if (!attempt(QStringLiteral("BatchClick"), [&] {
            allowed = mayRun(db, action, user);
            if (allowed) ids = tickedIds();
        }))
        return false;
    if (!allowed) {
        ShowInfo(s("你没有权限操作此功能！"), this);
        return false;
    }
    if (ids.isEmpty()) {
        ShowMessage(s("系统提示"), s("请选择单据后批量操作！"), QMessageBox::Information, this);
        return false;
    }
    if (action == Batch::DeletePictures && !AskConfirm(s("确定要删除所选单据的全部图片吗？"), this)) return false;
    if (action == Batch::Delete && !AskConfirm(s("确定要删除所选单据吗？"), this)) return false;

    BatchReport report;
    if (action == Batch::Print) {
        // Straight to the printer: a preview per order would stop the batch
        // at every order. A print that fails ends the batch there.
        bool failed = false;
        // The number is read first so every refusal names its order, and the right is read again
        // for each order. After one failed print, each remaining order is only reported, not
        // printed. Only orders that are both printed and noted count as done; a failed note
        // reports the order, but the print has already gone out.
        for (qint64 id : ids) {
            QString number;
            try {
                number = orderNumber(db, id);
                if (failed) {
                    report.refused << Refusal{id, number, s("打印中止，未打印")};
                    continue;
                }
                if (!mayRun(db, action, user)) {
                    report.refused << Refusal{id, number, s("你没有权限操作此功能！")};
                    continue;
                }
            } catch (const DbError &e) {
                report.refused << Refusal{id, number, e.message()};
                continue;
            }
            if (!PrintRentalDocument(id, RentalService::ContractPrint, this, PrintJob::Direct)) {
                report.refused << Refusal{id, number, s("打印失败！")};
                failed = true;
                continue;
            }
            try {
                notePrinted(db, id, user);
            } catch (const DbError &e) {
                report.refused << Refusal{id, number, e.message()};
                continue;
            }
            ++report.done;
        }
        // One log line for the whole print batch, whatever its outcome.
        attempt(QStringLiteral("BatchPrintClick"), [&] { logBatch(db, action, user); });
    } else if (!attempt(QStringLiteral("BatchClick"), [&] { report = RentalQueries::runBatch(db, action, ids, user); })) {
        return false;
    }
    // The list is read again with every row unticked.
    refreshQuery();
    model()->setAllTicked(false);
    ShowMessage(s("系统提示"), report.message(), report.refused.isEmpty() ? QMessageBox::Information : QMessageBox::Warning, this);
    return true;
}

// ---------------------------------------------------------------- overdue list

TFrmZulinChaoqi::TFrmZulinChaoqi(QWidget *parent) : TRentalQueryScreen(Screen::Overdue, parent)
{
    setObjectName(QStringLiteral("TFrmZulinChaoqi"));
    setScreenName(s("租赁超期"));
    setGridSection(QStringLiteral("DBGrid1_FixZulinChaoqi"));
    setExportTitle(s("租赁超期信息表"));
    // Unlike the query, the overdue list runs as soon as it is shown.
    setQueryOnShow(true);
    // Height the filter panel is capped at each time toggleFilterPanel shows it.
    m_fullHeight = 148;
    m_hideCaption = s("隐藏查询");
    addStandardButtons(QueryButton | SearchButton);
    addButton(QStringLiteral("btnClear"), s("清除条件"), 0, [this] { clearAll(); });
    addButton(QStringLiteral("btnDetail"), s("单据详情"), 0, [this] { openCurrent(); });
    addStandardButtons(ExportButton);
    addButton(QStringLiteral("btnFull"), s("查询"), 0, [this] { toggleFilterPanel(); });
    addStandardButtons(CloseButton);
    addToolbarStretch();
    // The list opens at once with the filter panel folded away.
    filterPanel()->setVisible(false);
}

// ---------------------------------------------------------------- pick mode and registration

namespace {

// Modal host for the query in pick mode: a pick accepts the dialog and the screen's close request
// rejects it.
class PickHost : public QDialog {
public:
    PickHost(int mode, QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("RentalOrderPick"));
        setWindowTitle(s("租赁查询"));
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        screen = new TFrmZulinChaXun(this, mode);
        lay->addWidget(screen);
        resize(1000, 600);
        connect(screen, &TFrmZulinChaXun::picked, this, [this] { accept(); });
        connect(screen, &TListScreen::closeRequested, this, [this] { reject(); });
    }
    void done(int r) override
    {
        // However the window closes, the query writes its closing line.
        screen->close();
        QDialog::done(r);
    }
    TFrmZulinChaXun *screen;
};

} // namespace

// Returns the picked order number, or an empty string when the dialog ends any way other than
// accepted.
QString PickRentalOrderFromQuery(int mode, QWidget *parent)
{
    PickHost dlg(mode, parent);
    if (dlg.exec() != QDialog::Accepted) return {};
    return dlg.screen->pickedNumber();
}

// Registers the importer first, then the two tab screens and the modal import screen for
// CarRepInfo, each with its number and its factory.
void registerRentalQueryScreens()
{
    RentalImport::registerImporter();
    auto &r = ScreenRegistry::instance();
    r.add({QStringLiteral("TFrmZulinChaXun"), s("租赁查询"), 201200, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmZulinChaXun(p); }});
    r.add({QStringLiteral("TFrmZulinChaoqi"), s("租赁超期"), 201400, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmZulinChaoqi(p); }});
    r.add({QStringLiteral("TFrmExcelInsertList:CarRepInfo"), s("租赁数据导入"), 204500, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * {
               auto *w = new TFrmExcelInsertList(QStringLiteral("CarRepInfo"), s("租赁数据导入"), 0, p);
               w->setWindowTitle(s("租赁数据导入"));
               return w;
           }});
}
