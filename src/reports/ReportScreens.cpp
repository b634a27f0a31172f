/*
 * Builds the descriptions of the decision-report tab screens and the daily overview dialog. Each
 * screen builder fills a StatScreenDesc with captions, filters, grid columns, a compute callback,
 * an optional status summary and a chart. The compute callback copies the screen's filter values
 * into a ReportQueries filter, calls the matching report function with the operator's id, and
 * reorders the returned rows into column order with toRows. createReportScreen maps a class name
 * to its builder and wraps the result in a TStatScreen, and registerReportScreens puts these
 * screens and TFrmDayInfo into the ScreenRegistry, each with its right number. TFrmDayInfo shows
 * one read-only box per kBoxes entry, fills the boxes from P_RepSearch_DaySum when it opens and on
 * each query, and prints only after a load has succeeded.
 */
#include "reports/ReportScreens.h"

#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "core/ItemGridModel.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "printing/PrintDialogs.h"
#include "reports/ReportQueries.h"
#include "shell/ScreenRegistry.h"
#include "ui/Combos.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace R = ReportQueries;

namespace {

// Every caption and Chinese literal in this file goes through this helper, so the bytes are read
// as UTF-8 rather than Latin-1.
QString s(const char *t) { return QString::fromUtf8(t); }

// Field names are plain ASCII and are converted as Latin-1, while captions are UTF-8. The summed
// flag is stored on the column, and the status summaries below read the grid's totals of columns
// flagged this way.
GridColumn col(const char *field, const char *caption, ColumnKind kind = ColumnKind::Text, int width = 80, bool summed = false)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = s(caption);
    c.kind = kind;
    c.width = width;
    c.summed = summed;
    return c;
}
// The shorthands fix the kind and width for each figure type: money columns are 80 wide, counts
// and rates are 70. Rates are never summed here, though the follow-up screen later switches
// summing on for some of its rate-typed columns.
GridColumn money(const char *field, const char *caption, bool summed = false) { return col(field, caption, ColumnKind::Money, 80, summed); }
GridColumn count(const char *field, const char *caption, bool summed = false) { return col(field, caption, ColumnKind::Int, 70, summed); }
GridColumn rate(const char *field, const char *caption) { return col(field, caption, ColumnKind::Float, 70); }

// The service's rows in the order of the screen's columns.
QVector<QVariantList> toRows(const R::ReportTable &t, const QVector<GridColumn> &columns)
{
    // Row order is kept exactly as the report returns it, so a ranking computed by the report
    // stays in place. Report fields that no column names are dropped. A column whose field is
    // missing from a row gets an invalid QVariant, because QHash::value returns a
    // default-constructed value.
    QVector<QVariantList> rows;
    rows.reserve(t.size());
    for (const R::ReportRow &r : t.rows) {
        QVariantList row;
        for (const GridColumn &c : columns) row << r.value(c.field);
        rows << row;
    }
    return rows;
}

// When no data module exists this returns an empty string, and the report functions then receive
// an empty user id for the operator's scope.
QString operatorId() { return DM_data ? DM_data->UserId : QString(); }

// sum formats a column total as money with two decimals for the status panes. num returns the raw
// total as a double so the follow-up rates can be computed from it.
QString sum(const ItemGridModel &m, const char *field) { return Money::fromVariant(m.total(QString::fromLatin1(field))).toString(2); }
double num(const ItemGridModel &m, const char *field) { return m.total(QString::fromLatin1(field)).toDouble(); }

// With shopsOnly, the lookup is restricted by setting departFlag to 0. The profit totals, customer
// and salesperson screens pass true, and the other screens list every department.
StatFilterDef departFilter(bool shopsOnly)
{
    StatFilterDef d{StatFilterKind::Lookup, s("cbDepart"), s("部    门")};
    d.fill = [shopsOnly](QComboBox *c) {
        LookupFilter f;
        if (shopsOnly) f.departFlag = 0;
        LoadLookupCombo(c, 2, {}, f);
    };
    return d;
}
// roleKind is passed unchanged to LoadStaffCombo. It defaults to -1, and only the salesperson
// screen passes 1.
StatFilterDef staffFilter(const char *caption, int roleKind = -1)
{
    StatFilterDef d{StatFilterKind::Lookup, s("cbPerson"), s(caption)};
    d.fill = [roleKind](QComboBox *c) { LoadStaffCombo(c, roleKind); };
    return d;
}
// item selects the dictionary that fills the combo. The vehicle type filter uses 4 and the
// charging type filter uses 6; the same 4 is looked up again in dictionaryText.
StatFilterDef dictFilter(const char *key, const char *caption, int item)
{
    StatFilterDef d{StatFilterKind::Lookup, QString::fromLatin1(key), s(caption)};
    d.fill = [item](QComboBox *c) { LoadDictionaryCombo(c, item); };
    return d;
}
// The choice's index reaches the filters' dateKind, and rentalDateColumn maps it to a date column
// of the rental orders.
StatFilterDef dateKindFilter() { return {StatFilterKind::Choice, s("cbDateKind"), s("租赁日期"), R::dateKindNames()}; }
// The last argument sets the default span of the range. The vehicle, staff and follow-up screens
// pass 30, and the other screens pass 0.
StatFilterDef rangeFilter(int daysBack) { return {StatFilterKind::DateRange, s("dtpDate"), s("日期"), {}, 0, daysBack}; }
StatFilterDef textFilter(const char *key, const char *caption) { return {StatFilterKind::Text, QString::fromLatin1(key), s(caption)}; }
// defaultIndex picks the entry that is selected at first. The chosen index becomes the filter's
// ranking, which per the query header orders the rows descending. For example, index 9 of the
// store list is "应收款", which matches StoreFilter's own default of 9.
StatFilterDef rankingFilter(const QStringList &entries, int defaultIndex, const char *caption = "排名方式→")
{
    return {StatFilterKind::Choice, s("cbRanking"), s(caption), entries, defaultIndex};
}

QString staffCode(const StatFilterValues &v)
{
    // Only a string value counts as a staff code. Any other type, including the invalid value
    // returned when the key is absent, yields an empty code, and StaffFilter treats an empty code
    // as everyone.
    const QVariant code = v.values.value(s("cbPerson"));
    return code.typeId() == QMetaType::QString ? code.toString() : QString();
}

// A dictionary entry's text (the salesperson statistics filter by the vehicle type's name).
QString dictionaryText(int item, qint64 id)
{
    // A negative id, meaning nothing is picked, or a missing data module yields an empty text, so
    // the salesperson filter on vehicle type stays empty.
    if (id < 0 || !DM_data) return {};
    // The combo's id is matched against ValueOrder within the dictionary item. If no row matches,
    // the scalar is null and toString gives an empty string.
    return Sql::scalar(DM_data->ADOConnection1, s("SELECT SBValues FROM SBItemValue WHERE ItemID = ? AND ValueOrder = ?"), {item, id}).toString();
}

// "应收款/已收/欠款：" and "押金/已退/剩余:" panes of the ranking screens.
QString receivableAndDeposit(const ItemGridModel &m)
{
    // The text reads the totals of six money columns. The store, customer and salesperson screens
    // all flag these columns as summed, so each screen that calls this must keep them flagged.
    return s("应收款/已收/欠款：") + sum(m, "SumMoneys") + QLatin1Char('/') + sum(m, "SumShoukMoney") + QLatin1Char('/') + sum(m, "SumQKMoney")
        + s("  押金/已退/剩余:") + sum(m, "YajinMoneys") + QLatin1Char('/') + sum(m, "YTYajinMoney") + QLatin1Char('/') + sum(m, "SyYajinMoney");
}

// Sets the defaults the screens share: exporting needs a right, zero cells are shown blank, there
// is no totals row, and the count text is "合计: %1". Individual screens override these where they
// differ.
StatScreenDesc baseDesc(const char *caption, const char *className, const char *section, const char *exportTitle)
{
    StatScreenDesc d;
    d.caption = s(caption);
    d.objectName = QString::fromLatin1(className);
    d.gridSection = QString::fromLatin1(section);
    d.exportTitle = s(exportTitle);
    d.exportNeedsRight = true;
    d.blankZeros = true;
    d.totalsRow = false;
    d.countText = s("合计: %1");
    return d;
}

// The order of this list must match the Grouping enum (Day, Month, Year, Store), because the
// chosen index is cast to Grouping in the compute callback.
const QStringList &reportTypes()
{
    static const QStringList t{s("日报表"), s("月报表"), s("年报表"), s("门店表")};
    return t;
}

StatScreenDesc totalsDesc(bool profit)
{
    // The profit flag picks the caption, class name, grid section and export title. It is also
    // passed to departFilter, so only the profit screen restricts the department lookup.
    StatScreenDesc d = profit ? baseDesc("利润总表", "TFrmLirunSumRep", "DBGrid1_LirunRepSum", "利润")
                              : baseDesc("营业总表", "TFrmYingyeSum", "DBGrid1_YingyeRepSum", "营业");
    d.filters = {rangeFilter(0), departFilter(profit), {StatFilterKind::Choice, s("cbRepType"), s("报表类型→"), reportTypes()}};
    if (profit) {
        d.query.columns = {col("DangqianDate", "日期", ColumnKind::Text, 90), count("ZulinSum", "租赁笔数"), money("SumMoneys", "租赁收入"),
                           money("SellMoney", "销售收入"), money("LSumMoneys", "总收入"), money("CBSumMoney", "采购支出"),
                           money("MaoliMoney", "毛利"), rate("MaoliLv", "毛利率(%)"), money("SkMoneys", "总收款"), money("FKMoneys", "总付款"),
                           money("CYMoneys", "收付差异"), money("DKMoneys", "余额抵扣"), money("DJQMoney", "代金券额"), money("SFKCY", "收付实额"),
                           money("OnthSkMoneys", "其他收入"), money("OnthFKMoneys", "其他支出"), money("OnthCYMoneys", "其他差额"),
                           money("FeeSkMoneys", "费用申请"), money("FeeFKMoneys", "费用报销"), money("FeeCYMoneys", "费用差额"),
                           money("CarFuzhuFee", "车辆费用")};
        // The summary is a fixed note and does not depend on the grid's data.
        d.summary = [](const ItemGridModel &) { return s("特殊说明：利润表只做参考，由于工资暂时未统计拿入，还有部分收支、费用申请均有可能未进入收付款操作.."); };
        d.chart = {ChartKind::BarsByPeriod, s("DangqianDate"), {s("LSumMoneys"), s("MaoliMoney")}, s("利润")};
    } else {
        d.query.columns = {col("DangqianDate", "日期", ColumnKind::Text, 90), count("ZulinSum", "租赁笔数"), count("ZulinHYSum", "会员笔数"),
                           count("ZulinNOSum", "非会员数"), count("JiesuanSum", "结算数"), count("Daoqi", "待结算数"),
                           money("SumMoneys", "租赁应收"), money("ShouYajin", "收押金"), money("TuiYajin", "退押金"), money("ShouZujin", "收租金"),
                           count("SellDan", "销售笔数"), money("SellMoney", "销售金额"), money("SellSkMoney", "销售收款"), count("CaigDan", "采购笔数"),
                           money("CaigMoney", "采购金额"), money("CaigFkMoney", "采购付款"), money("CZMoneys", "充值提现"), money("DKMoneys", "余额抵扣"),
                           money("DJQMoney", "代金券额"), count("DhNumber", "兑换数量"), count("NewhySum", "新增会员"), count("ToushuSum", "投诉次数"),
                           count("AddNumberCs", "充电次数"), money("AddYouFee", "充电金额"), count("WeiBaoCs", "维保次数"), money("WeiBaoFee", "维保费用"),
                           money("OnthSkMoneys", "其他收入"), money("OnthFKMoneys", "其他支出"), money("OnthCYMoneys", "其他差额"),
                           money("FeeSkMoneys", "费用申请"), money("FeeFKMoneys", "费用报销"), money("FeeCYMoneys", "费用差额"),
                           money("SkMoneys", "总收款"), money("FKMoneys", "总付款"), money("CYMoneys", "收付差异")};
        d.chart = {ChartKind::BarsByPeriod, s("DangqianDate"), {s("SumMoneys"), s("SkMoneys")}, s("营业")};
    }
    // The columns are copied by value into the lambda, so the compute callback keeps its own list
    // even after d is copied or changed.
    const QVector<GridColumn> columns = d.query.columns;
    d.query.compute = [profit, columns](const Database &db, const StatFilterValues &v) {
        // qBound clamps the choice to 0..3, so an index below 0 becomes Day and one above 3
        // becomes Store.
        const auto g = R::Grouping(qBound(0, v.choice(s("cbRepType")), 3));
        // The picked end date is passed as it is; per the query header, dayRange turns it into the
        // exclusive bound.
        const R::ReportTable t = profit ? R::profitTotals(db, g, v.from, v.to, v.id(s("cbDepart")), operatorId())
                                        : R::businessTotals(db, g, v.from, v.to, v.id(s("cbDepart")), operatorId());
        return toRows(t, columns);
    };
    return d;
}

} // namespace

// Both public builders share totalsDesc and differ only in the profit flag.
StatScreenDesc businessTotalsDesc() { return totalsDesc(false); }
StatScreenDesc profitTotalsDesc() { return totalsDesc(true); }

StatScreenDesc storeStatsDesc()
{
    StatScreenDesc d = baseDesc("门店统计", "TFrmDepartIDSum", "DBGrid1_DepartIDListSum", "门店统计");
    // The summary reads column totals, which is why this screen turns the totals row on.
    d.totalsRow = true;   // the status panes read the totals
    const QStringList ranking{s("租赁笔数"), s("会员笔数"), s("非会员数"), s("已结算数"), s("未结算数"), s("天数"),     s("小时数"),
                              s("分钟数"),   s("次数"),     s("应收款"),   s("平均应收"), s("已收应收"), s("欠款"),     s("押金"),
                              s("已退押金"), s("剩余押金"), s("销售笔数"), s("销售金额"), s("新增会员"), s("会员总数"), s("兑换数量"),
                              s("充值提现"), s("余额抵扣"), s("代金券额"), s("收款金额"), s("付款金额"), s("收付差额")};
    // The ranking defaults to index 9, which is "应收款" in the list above.
    d.filters = {dateKindFilter(), rangeFilter(0), departFilter(false), textFilter("edtCPH", "车 牌 号"), rankingFilter(ranking, 9)};
    d.query.columns = {count("mc", "排名"), col("DepartName", "门店", ColumnKind::Text, 100), count("SumDan", "租赁笔数"), count("HySumDan", "会员笔数"),
                       count("NoHySumDan", "非会员数"), count("SumYjsDan", "已结算数"), count("SumWjsDan", "未结算数"), count("Sumday", "天数"),
                       count("SumHour", "小时数"), count("SumMin", "分钟数"), count("SumCarNumber", "次数"), money("SumMoneys", "应收款", true),
                       money("AvgMoneys", "平均应收"), money("SumShoukMoney", "已收应收", true), money("SumQKMoney", "欠款", true),
                       money("YajinMoneys", "押金", true), money("YTYajinMoney", "已退押金", true), money("SyYajinMoney", "剩余押金", true),
                       count("SumSellDan", "销售笔数"), money("SumSellMoney", "销售金额", true), count("NewhySum", "新增会员"),
                       count("HuiyuanSum", "会员总数"), count("DhNumber", "兑换数量"), money("CZMoneys", "充值提现"), money("DKMoneys", "余额抵扣"),
                       money("DJQMoney", "代金券额"), money("SkMoneys", "收款金额", true), money("FKMoneys", "付款金额", true),
                       money("CYMoneys", "收付差额"), col("MinCarDate", "最早租赁", ColumnKind::DateTime, 110),
                       col("MaxCarDate", "最后租赁", ColumnKind::DateTime, 110)};
    // mc holds the rank that the report computes and is named here as the screen's rank column.
    d.query.rankField = s("mc");
    const QVector<GridColumn> columns = d.query.columns;
    d.query.compute = [columns](const Database &db, const StatFilterValues &v) {
        R::StoreFilter f;
        f.dateKind = v.choice(s("cbDateKind"));
        f.from = v.from;
        f.to = v.to;
        f.departId = v.id(s("cbDepart"));
        f.plate = v.text(s("edtCPH"));
        f.ranking = v.choice(s("cbRanking"));
        return toRows(R::P_RepSearch_DepartIDSum(db, f, operatorId()), columns);
    };
    d.summary = [](const ItemGridModel &m) {
        return receivableAndDeposit(m) + s("  销售金额:") + sum(m, "SumSellMoney") + s("  收款:") + sum(m, "SkMoneys") + s(" 付款:") + sum(m, "FKMoneys");
    };
    // Each store becomes one bar of its receivable total.
    d.chart = {ChartKind::BarsByCategory, s("DepartName"), {s("SumMoneys")}, s("门店应收款")};
    return d;
}

StatScreenDesc vehicleStatsDesc()
{
    StatScreenDesc d = baseDesc("车辆统计", "TFrmCarInfoSum", "DBGrid1_CarListSum", "车辆统计表");
    // This screen shows zero figures as 0 instead of leaving them blank.
    d.blankZeros = false;
    // The base's totals row stands for the procedure's further row, so the
    // count is the number of vehicles (never -1).
    d.totalsRow = true;
    d.totalsLabelField = s("DepartName");
    d.countText = s("合计：%1条");
    // Vehicle type and charging type come from dictionary items 4 and 6, and their ids go straight
    // into the filter.
    d.filters = {rangeFilter(30), departFilter(false), textFilter("edtCPH", "车牌号"), textFilter("edtCarName", "车辆名称"),
                 dictFilter("cbCarType", "车辆类型", 4), textFilter("edtYanse", "颜色"), dictFilter("cbRanyou", "充电类型", 6)};
    d.query.columns = {col("DepartName", "部门", ColumnKind::Text, 90), col("CarTypeName", "车辆类型"), col("CarCPH", "车牌号"), col("CarName", "车辆名称", ColumnKind::Text, 100),
                       col("CarYanse", "颜色", ColumnKind::Text, 60), count("ZulinCs", "租赁次数", true), count("UsCarDay", "用车天数", true),
                       count("UsCarHour", "用车小时", true), count("UsCarMinute", "用车分钟", true), count("UsCarNumber", "用车次数", true),
                       money("SumMoneys", "租赁费", true), count("WBCs", "维保次数", true), money("WBFee", "维保费用", true), count("AddCs", "充电次数", true),
                       money("AddNumber", "充电量", true), money("AddYouFee", "充电费", true)};
    const QVector<GridColumn> columns = d.query.columns;
    d.query.compute = [columns](const Database &db, const StatFilterValues &v) {
        R::VehicleFilter f;
        f.from = v.from;
        f.to = v.to;
        f.departId = v.id(s("cbDepart"));
        f.plate = v.text(s("edtCPH"));
        f.carName = v.text(s("edtCarName"));
        f.colour = v.text(s("edtYanse"));
        f.carType = v.id(s("cbCarType"));
        f.chargingType = v.id(s("cbRanyou"));
        R::ReportTable t = R::P_RepSearch_CarSum(db, f, operatorId());
        // P_RepSearch_CarSum appends a totals row only when it returns any vehicles, so only a
        // non-empty result loses its last row. For example, three vehicles come back as four rows,
        // and the three vehicle rows are kept.
        if (!t.rows.isEmpty()) t.rows.removeLast();   // the totals row: the grid adds its own
        return toRows(t, columns);
    };
    d.chart = {ChartKind::BarsByCategory, s("CarCPH"), {s("SumMoneys")}, s("租赁费")};
    return d;
}

StatScreenDesc customerStatsDesc()
{
    StatScreenDesc d = baseDesc("客户统计", "TFrmCustomSum", "DBGrid1_CustomListSum", "客户人统计");
    d.totalsRow = true;   // the status panes read the totals
    const QStringList ranking{s("应收款"),   s("已收款"),   s("欠款"),     s("押金"),     s("已退押金"), s("剩余押金"), s("笔数"),
                              s("已结笔数"), s("未结笔数"), s("天数"),     s("小时"),     s("分钟"),     s("次数"),     s("销售笔数"),
                              s("销售金额"), s("上期余额"), s("充值提现"), s("余额抵扣"), s("当期余额"), s("当前余额"), s("上期积分"),
                              s("获得积分"), s("兑换数量"), s("兑换积分"), s("当期积分"), s("当前积分")};
    StatFilterDef type{StatFilterKind::Lookup, s("cbCustomType"), s("客户类型")};
    type.fill = [](QComboBox *c) { LoadCustomTypeCombo(c); };
    StatFilterDef members{StatFilterKind::Check, s("chkNoHuiyuan"), s("含非会员")};
    members.defaultOn = true;
    // The department lookup is restricted, the ranking defaults to "应收款" at index 0, and the
    // non-member check starts on.
    d.filters = {dateKindFilter(), rangeFilter(0), departFilter(true), textFilter("edtCPH", "车牌号"), type, textFilter("edtCode", "客户编号"),
                 textFilter("edtName", "客户名称"), textFilter("edtTel", "客户电话"), members, rankingFilter(ranking, 0)};
    d.query.columns = {count("mc", "排名"), col("UserType", "客户类型"), col("CustomCode", "客户编号"), col("UserName", "客户名称", ColumnKind::Text, 100),
                       col("MobilePhone", "客户电话", ColumnKind::Text, 100), count("SumDan", "租赁笔数"), count("SumYjsDan", "已结算数"),
                       count("SumWjsDan", "未结算数"), count("Sumday", "天数"), count("SumHour", "小时数"), count("SumMin", "分钟数"),
                       count("SumCarNumber", "次数"), money("SumMoneys", "应收款", true), money("SumShoukMoney", "已收应收", true),
                       money("SumQKMoney", "欠款", true), money("YajinMoneys", "押金", true), money("YTYajinMoney", "已退押金", true),
                       money("SyYajinMoney", "剩余押金", true), count("SumSellDan", "销售笔数"), money("SumSellMoney", "销售金额", true),
                       money("BegMoneys", "上期余额"), money("CZMoneys", "充值提现"), money("DKMoneys", "余额抵扣", true), money("EndMoneys", "当期余额"),
                       money("DanMoneys", "当前余额", true), money("BegJifen", "上期积分"), money("CZJifen", "获得积分"), count("DhNumber", "兑换数量"),
                       money("DHJifen", "兑换积分"), money("EndJifen", "当期积分"), money("DanJifen", "当前积分"),
                       col("MinCarDate", "最早租赁", ColumnKind::DateTime, 110), col("MaxCarDate", "最后租赁", ColumnKind::DateTime, 110)};
    d.query.rankField = s("mc");
    const QVector<GridColumn> columns = d.query.columns;
    d.query.compute = [columns](const Database &db, const StatFilterValues &v) {
        R::CustomerFilter f;
        f.dateKind = v.choice(s("cbDateKind"));
        f.from = v.from;
        f.to = v.to;
        f.departId = v.id(s("cbDepart"));
        f.plate = v.text(s("edtCPH"));
        const qint64 type = v.id(s("cbCustomType"));
        // The combo yields an id, but CustomerFilter matches on the type's name, so the name is
        // read from CustomInfo_Type. A negative id leaves the filter empty, and an id with no
        // matching row also gives an empty name.
        if (type >= 0) f.customerType = Sql::scalar(db, s("SELECT TypeName FROM CustomInfo_Type WHERE CustomType = ?"), {type}).toString();
        f.code = v.text(s("edtCode"));
        f.name = v.text(s("edtName"));
        f.phone = v.text(s("edtTel"));
        // A ticked box includes non-members in the report.
        f.withNonMembers = v.flag(s("chkNoHuiyuan"));
        f.ranking = v.choice(s("cbRanking"));
        return toRows(R::P_RepSearch_CustomSum(db, f, operatorId()), columns);
    };
    d.summary = [](const ItemGridModel &m) {
        return receivableAndDeposit(m) + s("  销售金额:") + sum(m, "SumSellMoney") + s("  当前余额:") + sum(m, "DanMoneys") + s(" 抵扣余额:")
            + sum(m, "DKMoneys");
    };
    // Each customer name becomes one bar of its receivable total.
    d.chart = {ChartKind::BarsByCategory, s("UserName"), {s("SumMoneys")}, s("客户应收款")};
    return d;
}

StatScreenDesc staffStatsDesc()
{
    StatScreenDesc d = baseDesc("人员统计", "TFrmPersonSum", "DBGrid1_PersonListSum", "人员信息表");
    // The totals row stays off here, and only the count text differs from the base, which has no
    // space after the colon.
    d.countText = s("合计:%1");
    d.filters = {rangeFilter(30), departFilter(false), staffFilter("人    员")};
    d.query.columns = {col("DepartName", "部门", ColumnKind::Text, 90), col("C_code", "人员编号"), col("C_name", "人员姓名"), col("PensonSx", "人员属性", ColumnKind::Text, 110),
                       count("ZDNumber", "制单员数"), count("JSNumber", "经手人数"), count("YWNumber", "业务员数"), count("HCNumber", "还车员数"),
                       count("JSYNumber", "结算员数"), count("TYNumber", "退押员数"), count("DYNumber", "打印员数"), count("SHNumber", "审核员数"),
                       count("HFNumber", "回访员数"), count("DZNumber4", "对账员数"), count("SQNumber5", "申请员数"), count("BXNumber5", "报销员数"),
                       count("SumNumber", "总数量")};
    const QVector<GridColumn> columns = d.query.columns;
    d.query.compute = [columns](const Database &db, const StatFilterValues &v) {
        // The aggregate initialisation follows StaffFilter's field order: from, to, departId,
        // staffCode.
        R::StaffFilter f{v.from, v.to, v.id(s("cbDepart")), staffCode(v)};
        return toRows(R::P_RepSearch_Penson(db, f, operatorId()), columns);
    };
    // The summary is a fixed note describing what the staff counts cover.
    d.summary = [](const ItemGridModel &) { return s("统计范围：租赁、车辆、充值兑换、账务等选择的人员信息"); };
    d.chart = {ChartKind::BarsByCategory, s("C_name"), {s("SumNumber")}, s("总数量")};
    return d;
}

StatScreenDesc salespersonStatsDesc()
{
    StatScreenDesc d = baseDesc("业绩统计", "TFrmYewuyuanSum", "DBGrid1_YewuyuanListSum", "业绩统计");
    d.totalsRow = true;   // the status panes read the totals
    const QStringList ranking{s("应收款"), s("已收款"),   s("欠款"),     s("押金"),   s("已退押金"),     s("剩余押金"), s("笔数"),    s("已结笔数"), s("未结笔数"),
                              s("天数"),   s("小时数"),   s("分钟数"),   s("次数"),   s("上期费用余额"), s("申请金额"), s("报销金额"), s("当前余额")};
    // The staff combo is loaded with role kind 1, and the department lookup is restricted.
    d.filters = {dateKindFilter(), rangeFilter(0), departFilter(true), staffFilter("业务人员", 1), textFilter("edtCPH", "车牌号"),
                 textFilter("edtCarName", "车辆名称"), dictFilter("cbCarType", "车辆类型", 4), textFilter("edtYanse", "颜色"), rankingFilter(ranking, 0)};
    // The count figures use the Float rate kind because, per the query header, a document with two
    // salespeople counts 0.5 for each, so counts can have halves.
    d.query.columns = {count("mc", "排名"), col("DepartName", "人员部门", ColumnKind::Text, 90), col("YewuManName", "业务员"),
                       rate("NewSumDan", "总笔数"), rate("NewSumYjsDan", "已结算数"), rate("NewSumWjsDan", "未结算数"), rate("NewSumday", "天数"),
                       rate("NewSumHour", "小时数"), rate("NewSumMin", "分钟数"), rate("NewSumrNum", "次数"), money("SumMoneys", "应收款", true),
                       money("SumShoukMoney", "已收应收", true), money("SumQKMoney", "欠款", true), money("YajinMoneys", "押金", true),
                       money("YTYajinMoney", "已退押金", true), money("SyYajinMoney", "剩余押金", true), money("InitMoney", "上期费用余额", true),
                       money("YwMoney", "申请金额", true), money("SkMoney", "报销金额", true), money("EndMoney", "当前余额", true),
                       col("MinCarDate", "最早租赁", ColumnKind::DateTime, 110), col("MaxCarDate", "最后租赁", ColumnKind::DateTime, 110)};
    d.query.rankField = s("mc");
    const QVector<GridColumn> columns = d.query.columns;
    d.query.compute = [columns](const Database &db, const StatFilterValues &v) {
        R::SalespersonFilter f;
        f.dateKind = v.choice(s("cbDateKind"));
        f.from = v.from;
        f.to = v.to;
        f.departId = v.id(s("cbDepart"));
        f.staffCode = staffCode(v);
        f.plate = v.text(s("edtCPH"));
        f.carName = v.text(s("edtCarName"));
        // SalespersonFilter matches the vehicle type by its dictionary text rather than by its id.
        f.carType = dictionaryText(4, v.id(s("cbCarType")));
        f.colour = v.text(s("edtYanse"));
        f.ranking = v.choice(s("cbRanking"));
        return toRows(R::P_RepSearch_YewunanSum(db, f, operatorId()), columns);
    };
    d.summary = [](const ItemGridModel &m) {
        return receivableAndDeposit(m) + s("  上期/申请/报销/余额:") + sum(m, "InitMoney") + QLatin1Char('/') + sum(m, "YwMoney") + QLatin1Char('/')
            + sum(m, "SkMoney") + QLatin1Char('/') + sum(m, "EndMoney");
    };
    // Each salesperson becomes one bar of its receivable total.
    d.chart = {ChartKind::BarsByCategory, s("YewuManName"), {s("SumMoneys")}, s("业务员应收款")};
    return d;
}

StatScreenDesc followUpStatsDesc()
{
    StatScreenDesc d = baseDesc("回访统计", "TFrmHuifangSum", "DBGrid1_HuifangListSum", "人员信息表");
    d.totalsRow = true;   // the status panes read the totals
    d.filters = {rangeFilter(30), departFilter(false), staffFilter("人    员")};
    d.query.columns = {col("DepartName", "部门", ColumnKind::Text, 90), col("C_code", "人员编号"), col("C_name", "人员姓名"), col("PensonSx", "人员属性", ColumnKind::Text, 110),
                       rate("DanjuNumber", "单据数"), rate("HuifangNumber", "已回访数"), rate("NoHuifangNumber", "未回访数"), rate("HuifangLv", "回访率(%)"),
                       rate("FCMYNumber", "非常满意数"), rate("MYNumber", "满意数"), rate("YBNumber", "一般数"), rate("NMYNumber", "不满意数"),
                       rate("FCNMYNumber", "非常不满意数"), rate("ManyiLv", "满意率(%)"), rate("NoManyiLv", "不满意率(%)")};
    // Summing is switched on after the column list is built, and only for the six counts. The
    // three percentage columns and the "一般数" column stay unsummed, and the summary below
    // recomputes the rates from the summed counts.
    for (const char *f : {"DanjuNumber", "HuifangNumber", "FCMYNumber", "MYNumber", "NMYNumber", "FCNMYNumber"})
        for (GridColumn &c : d.query.columns)
            if (c.field == QLatin1String(f)) c.summed = true;
    const QVector<GridColumn> columns = d.query.columns;
    d.query.compute = [columns](const Database &db, const StatFilterValues &v) {
        R::StaffFilter f{v.from, v.to, v.id(s("cbDepart")), staffCode(v)};
        return toRows(R::P_RepSearch_Huifang(db, f, operatorId()), columns);
    };
    d.summary = [](const ItemGridModel &m) {
        // D is the number of documents, H the followed-up ones, S the two satisfied grades and U
        // the two dissatisfied grades. The "一般" count belongs to neither S nor U.
        const double D = num(m, "DanjuNumber"), H = num(m, "HuifangNumber");
        const double S = num(m, "FCMYNumber") + num(m, "MYNumber"), U = num(m, "NMYNumber") + num(m, "FCNMYNumber");
        // Counts are printed with one decimal because half-documents occur.
        QString t = s("合计:") + QString::number(m.dataRowCount()) + s(" 单据数:") + QString::number(D, 'f', 1) + s(" 已回访数:") + QString::number(H, 'f', 1);
        // The follow-up rate is added only when D is nonzero, which avoids dividing by zero. For
        // example, D=4 and H=3 give 75.00%.
        if (D != 0) t += s(" 回访率:") + QString::number(H * 100 / D, 'f', 2) + QLatin1Char('%');
        // The satisfaction rates are added only when H is nonzero. For example, H=3, S=2 and U=0.5
        // give 66.67% satisfied and 16.67% dissatisfied.
        if (H != 0)
            t += s(" 满意数:") + QString::number(S, 'f', 1) + s(" 不满意数:") + QString::number(U, 'f', 1) + s(" 满意率:")
                + QString::number(S * 100 / H, 'f', 2) + QLatin1Char('%') + s(" 不满意率:") + QString::number(U * 100 / H, 'f', 2) + QLatin1Char('%');
        return t + s("    说明：对业务员的租赁信息回访结果进行分析，业务员同一人算1单；同一单有两个业务员算0.5单。");
    };
    d.chart = {ChartKind::BarsByCategory, s("C_name"), {s("DanjuNumber"), s("HuifangNumber")}, s("回访")};
    return d;
}

TStatScreen *createReportScreen(const QString &className, QWidget *parent)
{
    // The table is built once. Its keys must match the class names registered in
    // registerReportScreens, and the same names are also each builder's objectName.
    static const QHash<QString, StatScreenDesc (*)()> descs{
        {s("TFrmYingyeSum"), businessTotalsDesc},   {s("TFrmLirunSumRep"), profitTotalsDesc}, {s("TFrmDepartIDSum"), storeStatsDesc},
        {s("TFrmCarInfoSum"), vehicleStatsDesc},    {s("TFrmCustomSum"), customerStatsDesc},  {s("TFrmPersonSum"), staffStatsDesc},
        {s("TFrmYewuyuanSum"), salespersonStatsDesc}, {s("TFrmHuifangSum"), followUpStatsDesc}};
    const auto make = descs.value(className);
    // An unknown class name yields no screen.
    if (!make) return nullptr;
    auto *screen = new TStatScreen(make(), parent);
    // The first column's title follows the report type at once.
    if (auto *type = screen->findChild<QComboBox *>(s("cbRepType"))) {
        static const QStringList titles{s("日期"), s("月份"), s("年份"), s("门店")};
        // The caption changes only when the index changes, and the titles follow the order of
        // reportTypes. Until the first change, column 0 keeps "日期" from its column definition.
        QObject::connect(type, &QComboBox::currentIndexChanged, screen, [screen](int i) {
            if (i >= 0 && i < titles.size()) screen->resultGrid()->setCaption(0, titles[i]);
        });
    }
    return screen;
}

// ---------------------------------------------------------------------------

namespace {

// The kind decides how a figure is formatted and aligned: Ranking boxes are left-aligned and show
// plain text, Count boxes also get a tooltip, and Amount boxes show zero as blank.
enum class BoxKind { Amount, Count, Ranking };
struct Box {
    const char *label, *column;
    BoxKind kind;
};
// The order of this table is the order of the dialog's grid, four figures to a row, and also the
// order of printing. Its 40 entries fill 10 grid rows and 20 print lines.
const Box kBoxes[] = {
    {"新增租赁", "ZulinSum", BoxKind::Count},     {"会员笔数", "ZulinHYSum", BoxKind::Count},  {"非会员数", "ZulinNOSum", BoxKind::Count},
    {"正在租赁", "ZulinZhong", BoxKind::Count},   {"结算笔数", "JiesuanSum", BoxKind::Count},  {"今日到期", "Daoqi", BoxKind::Count},
    {"押金收款", "ShouYajin", BoxKind::Amount},   {"押金退款", "TuiYajin", BoxKind::Amount},   {"租金收款", "ShouZujin", BoxKind::Amount},
    {"门店排名", "DepartName", BoxKind::Ranking}, {"业务排名", "YewuName", BoxKind::Ranking},  {"销售笔数", "SellDan", BoxKind::Ranking},
    {"销售金额", "SellMoney", BoxKind::Amount},   {"销售收款", "SellSkMoney", BoxKind::Amount}, {"采购笔数", "CaigDan", BoxKind::Count},
    {"采购金额", "CaigMoney", BoxKind::Amount},   {"采购付款", "CaigFkMoney", BoxKind::Amount}, {"充值提现", "CZMoneys", BoxKind::Amount},
    {"余额抵扣", "DKMoneys", BoxKind::Amount},    {"代金券额", "DJQMoney", BoxKind::Amount},   {"兑换数量", "DhNumber", BoxKind::Count},
    {"新增会员", "NewhySum", BoxKind::Count},     {"投诉次数", "ToushuSum", BoxKind::Count},   {"充电次数", "AddNumberCs", BoxKind::Amount},
    {"充电金额", "AddYouFee", BoxKind::Amount},   {"维保次数", "WeiBaoCs", BoxKind::Count},    {"维保金额", "WeiBaoFee", BoxKind::Amount},
    {"其他收入", "OnthSkMoneys", BoxKind::Amount}, {"其他支出", "OnthFKMoneys", BoxKind::Amount}, {"费用申请", "FeeSkMoneys", BoxKind::Amount},
    {"费用报销", "FeeFKMoneys", BoxKind::Amount}, {"费用差额", "FeeCYMoneys", BoxKind::Amount}, {"总收款额", "SkMoneys", BoxKind::Amount},
    {"总付款额", "FKMoneys", BoxKind::Amount},    {"收付差额", "CYMoneys", BoxKind::Amount},   {"暂时预留", "OntherNote1", BoxKind::Amount},
    {"暂时预留", "OntherNote2", BoxKind::Amount}, {"暂时预留", "OntherNote3", BoxKind::Amount}, {"暂时预留", "OntherNote4", BoxKind::Amount},
    {"暂时预留", "OntherNote5", BoxKind::Amount},
};

// Builds a lookup from column name to kind, so runQuery can walk the boxes by column name.
QHash<QString, BoxKind> boxKinds()
{
    QHash<QString, BoxKind> k;
    for (const Box &b : kBoxes) k.insert(QString::fromLatin1(b.column), b.kind);
    return k;
}

} // namespace

TFrmDayInfo::TFrmDayInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(s("TFrmDayInfo"));
    setWindowTitle(s("每日总揽"));
    auto *top = new QHBoxLayout;
    auto *dateLabel = new QLabel(s("选择日期 →"), this);
    // The date starts at today.
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setObjectName(s("DateTimePicker1"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(s("yyyy-MM-dd"));
    dateLabel->setBuddy(m_date);
    m_date->setAccessibleName(dateLabel->text());
    auto *query = new QPushButton(s("查询"), this);
    query->setObjectName(s("btnQuery"));
    auto *printButton = new QPushButton(s("打印"), this);
    printButton->setObjectName(s("BtnPrint"));
    auto *close = new QPushButton(s("关闭"), this);
    close->setObjectName(s("btnClose"));
    top->addWidget(dateLabel);
    top->addWidget(m_date);
    top->addWidget(query);
    top->addStretch();
    top->addWidget(printButton);
    top->addWidget(close);

    auto *grid = new QGridLayout;
    // i numbers the boxes in table order; label and box take columns 2k and 2k+1 of row i/4. For
    // example, entry 5 lands in row 1, with its label in column 2 and its box in column 3.
    int i = 0;
    for (const Box &b : kBoxes) {
        const QString column = QString::fromLatin1(b.column);
        auto *label = new QLabel(s(b.label), this);
        auto *box = new QLineEdit(this);
        box->setObjectName(column);
        box->setReadOnly(true);
        box->setAlignment(b.kind == BoxKind::Ranking ? Qt::AlignLeft : Qt::AlignRight);
        label->setBuddy(box);
        box->setAccessibleName(label->text());
        // The spare labels are collected in table order, OntherNote1 to OntherNote5, and runQuery
        // relies on that order when it indexes them with n-1.
        if (column.startsWith(QLatin1String("OntherNote"))) m_spareLabels << label;
        grid->addWidget(label, i / 4, (i % 4) * 2);
        grid->addWidget(box, i / 4, (i % 4) * 2 + 1);
        // m_boxes finds a box by column, m_captions keeps the caption that print uses, and m_order
        // keeps the screen order for printing.
        m_boxes.insert(column, box);
        m_captions.insert(column, label->text());
        m_order << column;
        ++i;
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);

    connect(query, &QPushButton::clicked, this, [this] { runQuery(); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Entering and leaving the dialog are both logged; the destructor writes the exit entry.
    write_sys_log(operatorId(), s("每日总揽"), s("进入每日总揽"));
    // The queued call makes the first query run from the event loop after construction has
    // finished, not inside the constructor.
    QMetaObject::invokeMethod(this, [this] { runQuery(); }, Qt::QueuedConnection);
}

TFrmDayInfo::~TFrmDayInfo() { write_sys_log(operatorId(), s("每日总揽"), s("退出每日总揽")); }

bool TFrmDayInfo::runQuery()
{
    // The flag is cleared first, so print refuses to run while the boxes are empty or after a
    // failed query.
    m_loaded = false;
    // Every box is cleared before the query, so a failed query leaves none of the previous day's
    // figures showing.
    for (QLineEdit *b : std::as_const(m_boxes)) {
        b->clear();
        b->setToolTip({});
    }
    R::ReportRow r;
    try {
        r = R::P_RepSearch_DaySum(DM_data->ADOConnection1, m_date->date(), operatorId());
    } catch (const DbError &e) {
        ReportUnexpectedError(e, s("UDayInfo"), s("btnQueryClick"), {});
        return false;
    }
    // The lookup is built once and reused by every query.
    static const QHash<QString, BoxKind> kinds = boxKinds();
    for (auto it = m_boxes.begin(); it != m_boxes.end(); ++it) {
        const QVariant v = r.value(it.key());
        switch (kinds.value(it.key())) {
        case BoxKind::Amount: {
            const Money m = Money::fromVariant(v);
            // A zero amount is left blank, and any other amount is shown with two decimals.
            it.value()->setText(m.isZero() ? QString() : m.toString(2));
            break;
        }
        case BoxKind::Count:
            it.value()->setText(v.toString());
            it.value()->setToolTip(v.toString());
            break;
        case BoxKind::Ranking:
            it.value()->setText(v.toString());
            break;
        }
    }
    // Each spare label takes its caption from OntherCaption1 to OntherCaption5 of the result row.
    // An empty caption blanks the visible label.
    for (int n = 1; n <= m_spareLabels.size(); ++n) {
        const QString caption = r.value(s("OntherCaption") + QString::number(n)).toString();
        m_spareLabels[n - 1]->setText(caption);
        // A spare figure without a caption keeps its placeholder as its name.
        m_boxes.value(s("OntherNote") + QString::number(n))->setAccessibleName(caption.isEmpty() ? s("暂时预留") : caption);
        // The reported caption replaces the placeholder for printing, even when it is empty.
        m_captions.insert(s("OntherNote") + QString::number(n), caption);
    }
    m_loaded = true;
    return true;
}

bool TFrmDayInfo::print()
{
    // Nothing is printed until a query has succeeded.
    if (!m_loaded) return false;
    PrintJob job;
    job.templateName = s("每日总揽.rmf");
    job.header.insert(s("DayText"), m_date->date().toString(s("yyyy-MM-dd")));
    // Two figures a line, in screen order.
    for (int i = 0; i < m_order.size(); i += 2) {
        QVariantMap row;
        for (int k = 0; k < 2 && i + k < m_order.size(); ++k) {
            const QString column = m_order[i + k];
            row.insert(s("Caption") + QString::number(k + 1), m_captions.value(column));
            row.insert(s("Value") + QString::number(k + 1), m_boxes.value(column)->text());
        }
        job.rows << row;
    }
    // The result of the print call is returned to the caller.
    return PrintWithTemplate(job, this);
}

void registerReportScreens()
{
    auto &r = ScreenRegistry::instance();
    // The daily overview is registered as a modal screen under right 700100.
    r.add({s("TFrmDayInfo"), s("每日总揽"), 700100, ScreenKind::Modal, [](QWidget *p) -> QWidget * { return new TFrmDayInfo(p); }});
    const struct {
        const char *cls, *caption;
        int right;
    } tabs[] = {{"TFrmYingyeSum", "营业总表", 700200}, {"TFrmLirunSumRep", "利润总表", 700300}, {"TFrmDepartIDSum", "门店统计", 700400},
                {"TFrmCarInfoSum", "车辆统计", 700600}, {"TFrmCustomSum", "客户统计", 700500}, {"TFrmPersonSum", "人员统计", 700700},
                {"TFrmYewuyuanSum", "业绩统计", 700900}, {"TFrmHuifangSum", "回访统计", 701000}};
    // Each tab's factory captures its class name and calls createReportScreen, so every name in
    // this table must also be a key of that table, or the factory returns no widget.
    for (const auto &t : tabs) {
        const QString cls = QString::fromLatin1(t.cls);
        r.add({cls, s(t.caption), t.right, ScreenKind::Tab, [cls](QWidget *p) -> QWidget * { return createReportScreen(cls, p); }});
    }
}
