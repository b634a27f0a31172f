/*
 * Describes the rental analysis and rental ranking screens as StatScreenDesc values. Each compute
 * lambda turns the screen's filter values into a RentalAnalysis::Filter, runs analyse or rank, and
 * lays each result row out in its grid column order. Both screens share commonFilters, plus one
 * screen-specific choice inserted second. registerRentalAnalysisScreens adds both screens to the
 * ScreenRegistry as tabs, each with its right number and a factory building a TStatScreen.
 */
#include "rental/RentalAnalysisScreens.h"

#include "rental/RentalAnalysis.h"
#include "shell/ScreenRegistry.h"
#include "ui/Combos.h"

#include <QComboBox>

namespace RA = RentalAnalysis;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// Builds a grid column. summed marks it for the grid's totals, and width is in the grid's own
// units.
GridColumn statCol(const QString &field, const QString &caption, ColumnKind kind = ColumnKind::Text, bool summed = false, int width = 80)
{
    GridColumn c{field, caption, width, kind};
    c.summed = summed;
    return c;
}

constexpr int RightAnalysis = 204100;
constexpr int RightRanking = 204200;

// The cbGroup index becomes the Dimension, and the cbDateKind index becomes Filter::dateType. Both
// caption lists come from RentalAnalysis, so the indexes line up.
QVector<StatFilterDef> commonFilters()
{
    StatFilterDef depart{StatFilterKind::Lookup, s("cbDepart"), s("门店")};
    depart.fill = [](QComboBox *c) { LoadLookupCombo(c, 2); };
    return {{StatFilterKind::Choice, s("cbGroup"), s("统计方式"), RA::dimensionCaptions()},
            {StatFilterKind::Choice, s("cbDateKind"), s("日期类型"), RA::dateTypeCaptions()},
            {StatFilterKind::DateRange, s("dtpDate"), s("日期")},
            depart,
            {StatFilterKind::Text, s("edtCarCPH"), s("车牌号")},
            {StatFilterKind::Text, s("edtUserName"), s("客户姓名")},
            {StatFilterKind::Text, s("edtPhone"), s("电话")},
            {StatFilterKind::Text, s("edtInfoCome"), s("信息来源")},
            {StatFilterKind::Text, s("edtYewuMan"), s("业务员")}};
}

RA::Filter filterOf(const StatFilterValues &v)
{
    RA::Filter f;
    // The choice index is cast straight to Dimension, so dimensionCaptions must stay in enum
    // order.
    f.dimension = RA::Dimension(v.choice(s("cbGroup")));
    f.dateType = v.choice(s("cbDateKind"));
    f.from = v.from;
    f.to = v.to;
    f.departId = v.id(s("cbDepart"));
    f.plate = v.text(s("edtCarCPH"));
    f.customer = v.text(s("edtUserName"));
    f.phone = v.text(s("edtPhone"));
    f.source = v.text(s("edtInfoCome"));
    f.salesperson = v.text(s("edtYewuMan"));
    return f;
}

// Zero becomes a null QVariant, which the grid shows blank.
QVariant blankZero(double v) { return v == 0 ? QVariant() : QVariant(v); }

} // namespace

StatScreenDesc rentalAnalysisDesc()
{
    StatScreenDesc d;
    d.caption = s("营业分析");
    d.objectName = s("TFrmZulinYingyeFx");
    d.gridSection = s("DBGrid1_ZulinYingyeFx");
    d.exportTitle = s("营业信息表");
    d.filters = commonFilters();
    // Inserted at index 1, right after cbGroup. Index 1 means 金额汇总, and index 0 means counts.
    d.filters.insert(1, {StatFilterKind::Choice, s("cbTab"), s("汇总"), {s("数量汇总"), s("金额汇总")}});
    d.totalsRow = false;   // the service adds "合计", each order once
    d.blankZeros = true;
    // The grid has hj, SumDay and then day1 to day31, 33 columns in all. compute fills each row in
    // exactly that order: label, total, then the 31 days.
    d.query.columns = {statCol(s("hj"), s("分组"), ColumnKind::Text, false, 120), statCol(s("SumDay"), s("合计"), ColumnKind::Money)};
    for (int day = 1; day <= 31; ++day)
        d.query.columns << statCol(s("day%1").arg(day), s("%1日").arg(day), ColumnKind::Money, false, 56);
    d.query.compute = [](const Database &db, const StatFilterValues &v) {
        const bool amounts = v.choice(s("cbTab")) == 1;
        QVector<QVariantList> rows;
        for (const RA::PivotRow &p : RA::analyse(db, filterOf(v))) {
            QVariantList row{p.label};
            if (amounts) {
                row << QVariant::fromValue(p.amount);
                // Zero day amounts are blanked here. The row total p.amount is never blanked.
                for (const Money &m : p.amountByDay) row << (m == Money() ? QVariant() : QVariant::fromValue(m));
            } else {
                row << blankZero(p.count);
                for (double n : p.countByDay) row << blankZero(n);
            }
            rows << row;
        }
        return rows;
    };
    d.summary = [](const ItemGridModel &) { return s("说明：数量是交易笔数 金额是每笔总应收金额"); };
    d.chart = {ChartKind::BarsByCategory, s("hj"), {s("SumDay")}, s("租赁分析")};
    return d;
}

StatScreenDesc rentalRankingDesc()
{
    StatScreenDesc d;
    d.caption = s("租赁排行榜");
    d.objectName = s("TFrmZulinPaiming");
    d.gridSection = s("DBGrid1_ZulinPaiming");
    d.exportTitle = s("租赁排行榜");
    d.filters = commonFilters();
    d.filters.insert(1, {StatFilterKind::Choice, s("cbOrder"), s("排序方式→"), RA::measureCaptions()});
    d.blankZeros = true;
    d.query.rankField = s("pm");
    d.query.columns = {statCol(s("pm"), s("排名"), ColumnKind::Int, false, 40),
                       statCol(s("hj"), s("分组"), ColumnKind::Text, false, 120),
                       statCol(s("SumNumber"), s("总笔数"), ColumnKind::Float, true),
                       statCol(s("UsCarDay"), s("用车天数"), ColumnKind::Float, true),
                       statCol(s("UsCarHour"), s("用车小时"), ColumnKind::Float, true),
                       statCol(s("UsCarMinute"), s("用车分钟"), ColumnKind::Float, true),
                       statCol(s("UsCarNumber"), s("用车次数"), ColumnKind::Float, true),
                       statCol(s("SumMoneys"), s("应收款"), ColumnKind::Money, true),
                       statCol(s("SumShoukMoney"), s("已收应收"), ColumnKind::Money, true),
                       statCol(s("SumQKMoney"), s("欠款"), ColumnKind::Money, true),
                       statCol(s("YajinMoneys"), s("押金"), ColumnKind::Money, true),
                       statCol(s("YTYajinMoney"), s("已退押金"), ColumnKind::Money, true),
                       statCol(s("SyYajinMoney"), s("剩余押金"), ColumnKind::Money, true)};
    d.query.compute = [](const Database &db, const StatFilterValues &v) {
        QVector<QVariantList> rows;
        // The value order must follow d.query.columns. Orders and money values are not passed
        // through blankZero, and cost is not shown.
        for (const RA::RankRow &r : RA::rank(db, filterOf(v), v.choice(s("cbOrder"))))
            rows << QVariantList{r.place, r.label, r.orders, blankZero(r.days), blankZero(r.hours), blankZero(r.minutes),
                                 blankZero(r.uses), QVariant::fromValue(r.receivable), QVariant::fromValue(r.collected),
                                 QVariant::fromValue(r.outstanding), QVariant::fromValue(r.deposit),
                                 QVariant::fromValue(r.refunded), QVariant::fromValue(r.remaining)};
        return rows;
    };
    d.chart = {ChartKind::BarsByCategory, s("hj"), {s("SumMoneys")}, s("租赁排行榜")};
    return d;
}

void registerRentalAnalysisScreens()
{
    auto &r = ScreenRegistry::instance();
    // Each factory call builds a fresh description, so every opened screen gets its own filters
    // and lambdas.
    r.add({s("TFrmZulinYingyeFx"), s("租赁分析"), RightAnalysis, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TStatScreen(rentalAnalysisDesc(), p); }});
    r.add({s("TFrmZulinPaiming"), s("租赁排行榜"), RightRanking, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TStatScreen(rentalRankingDesc(), p); }});
}
