/*
 * Builds SQL that groups CarRepInfo rental orders (alias a) by a dimension and turns the grouped
 * rows into a day-of-month pivot (analyse) or a ranking (rank). addConditions turns a Filter into
 * FilterBuilder conditions. source, keyExpr, labelExpr and extraCondition give the per-dimension
 * FROM clause, group key, label and extra WHERE text, which both queries share. For salespersons,
 * source gives an order with two salespersons one row per salesperson, each marked half. analyse
 * and rank then weigh those rows by one half, so each order adds up to one.
 */
#include "rental/RentalAnalysis.h"

#include "db/DateKeys.h"
#include "db/Sql.h"

#include <QHash>
#include <algorithm>

namespace RentalAnalysis {

namespace {

// Indexed by Filter::dateType, in the same order as dateTypeCaptions.
const char *const kDateColumns[] = {"a.CarDate",     "a.PrintDate",  "a.CheckDate",      "a.EndHuifangDate",
                                    "a.HuanCarDate", "a.JiesuanDate", "a.YYTuiyajinDate", "a.TuiyaDate"};

QString blank(const QString &column)
{
    // True when the column is non-NULL and not only spaces.
    return QStringLiteral("TRIM(COALESCE(%1, '')) <> ''").arg(column);
}

// The orders of the dimension: CarRepInfo as alias a, or for salespersons
// one row per salesperson position with the salesperson in sp and half = 1
// when the order has two.
QString source(Dimension d)
{
    if (d != BySalesperson) return QStringLiteral("CarRepInfo a");
    // The first branch takes orders with a YewuMan, and half is 1 when a YewuMan2 is also set. The
    // second branch takes orders with a YewuMan2, and half is 1 when a YewuMan is also set. For
    // example, an order of A and B gives two rows, both with half = 1. An order of A alone gives
    // one row with half = 0. An order with neither gives no row.
    return QStringLiteral("(SELECT c.*, c.YewuMan AS sp, CASE WHEN %1 THEN 1 ELSE 0 END AS half FROM CarRepInfo c WHERE %2 "
                          "UNION ALL "
                          "SELECT c.*, c.YewuMan2 AS sp, CASE WHEN %2 THEN 1 ELSE 0 END AS half FROM CarRepInfo c WHERE %1) a")
        .arg(blank(QStringLiteral("c.YewuMan2")), blank(QStringLiteral("c.YewuMan")));
}

QString keyExpr(Dimension d, const Dialect &dialect)
{
    switch (d) {
    // The month key is the first seven characters of the date text, such as "2024-05". Only
    // rankStatement uses it, because analyse derives months from the day.
    case ByMonth: return QStringLiteral("substr(") + dialect.dateText(QStringLiteral("a.CarDate")) + QStringLiteral(", 1, 7)");
    case ByStore: return QStringLiteral("a.DepartID");
    // The plate and the vehicle name are joined by "-", with a NULL part becoming empty.
    case ByVehicle: return QStringLiteral("COALESCE(a.CarCPH, '') || '-' || COALESCE(a.CarName, '')");
    case BySource: return QStringLiteral("a.InfoCome");
    case BySalesperson: return QStringLiteral("a.sp");
    }
    return {};
}

// The label of a grouped key g.k.
QString labelExpr(Dimension d)
{
    switch (d) {
    case ByStore: return QStringLiteral("(SELECT x.DepartName FROM Department x WHERE x.DepartID = g.k)");
    // Falls back to the code itself when no staff row has that code.
    case BySalesperson: return QStringLiteral("COALESCE((SELECT p.C_name FROM DepartPeson p WHERE p.C_code = g.k), g.k)");
    default: return QStringLiteral("g.k");
    }
}

QString extraCondition(Dimension d)
{
    // In the source and salesperson dimensions, orders with a blank key are left out rather than
    // grouped under an empty label.
    if (d == BySource) return QStringLiteral(" AND ") + blank(QStringLiteral("a.InfoCome"));
    if (d == BySalesperson)
        return QStringLiteral(" AND (") + blank(QStringLiteral("a.YewuMan")) + QStringLiteral(" OR ")
            + blank(QStringLiteral("a.YewuMan2")) + QStringLiteral(")");
    return {};
}

QString monthLabel(const QString &key)   // "2024-05" -> "2024年5月"
{
    // toInt drops the leading zero of the month, so "05" becomes "5".
    return key.left(4) + QStringLiteral("年") + QString::number(key.mid(5, 2).toInt()) + QStringLiteral("月");
}

// The Money value one half, used as a multiplier to halve amounts of halved rows.
const Money kHalf = Money::fromUnits(Money::Scale / 2);

} // namespace

// The order matches the Dimension enum values, because the chosen index is cast to Dimension.
QStringList dimensionCaptions()
{
    return {QStringLiteral("年月"), QStringLiteral("门店"), QStringLiteral("车辆"), QStringLiteral("信息来源"), QStringLiteral("业务员")};
}

QStringList dateTypeCaptions()
{
    return {QStringLiteral("租赁日期"), QStringLiteral("打印日期"), QStringLiteral("审核日期"), QStringLiteral("回访日期"),
            QStringLiteral("还车日期"), QStringLiteral("结算日期"), QStringLiteral("预退押金日期"), QStringLiteral("退押日期")};
}

QStringList measureCaptions()
{
    // The position is the measure index that rank takes. Index 0 and any unknown index sort by
    // 应收款.
    return {QStringLiteral("应收款"), QStringLiteral("已收款"),   QStringLiteral("欠款"),   QStringLiteral("押金"),
            QStringLiteral("已退押金"), QStringLiteral("剩余押金"), QStringLiteral("笔数"),   QStringLiteral("天数"),
            QStringLiteral("小时数"), QStringLiteral("分钟数"),   QStringLiteral("按次数")};
}

void addConditions(FilterBuilder &f, const Filter &filter)
{
    f.departScope(QStringLiteral("a"));
    f.add(QStringLiteral("a.DanjuFlags & 4 = 0"));
    // An out-of-range dateType falls back to 0, a.CarDate. For example, 7 filters on a.TuiyaDate
    // and 8 filters on a.CarDate.
    const int type = filter.dateType >= 0 && filter.dateType < int(std::size(kDateColumns)) ? filter.dateType : 0;
    // A date range is applied only when both ends are valid. One valid end alone adds no date
    // condition.
    if (filter.from.isValid() && filter.to.isValid())
        f.dateRange(QString::fromLatin1(kDateColumns[type]), filter.from, filter.to);
    f.equalsId(QStringLiteral("a.DepartID"), filter.departId);
    f.contains(QStringLiteral("a.CarCPH"), filter.plate);
    f.contains(QStringLiteral("a.UserName"), filter.customer);
    f.contains(QStringList{QStringLiteral("a.UserTele"), QStringLiteral("a.MobilePhone")}, filter.phone);
    f.contains(QStringLiteral("a.InfoCome"), filter.source);
    const QString sales = filter.salesperson.trimmed();
    // Matches the salesperson by code in either position, or by name through DepartPeson. The
    // three binds fill the three placeholders in order.
    if (!sales.isEmpty())
        f.add(QStringLiteral("(a.YewuMan = ? OR a.YewuMan2 = ? OR EXISTS (SELECT 1 FROM DepartPeson p WHERE p.C_name = ? "
                             "AND (p.C_code = a.YewuMan OR p.C_code = a.YewuMan2)))"),
              {sales, sales, sales});
}

QVector<PivotRow> analyse(const Database &db, const Filter &filter)
{
    // One pass: the orders grouped by key and day (by month, simply by the
    // day, the month cut from it here); the pivot and the total row are
    // summed from the grouped rows.
    const Dimension d = filter.dimension;
    const bool sales = d == BySalesperson;
    const Dialect &dialect = db.dialect();
    FilterBuilder f(dialect);
    addConditions(f, filter);
    // Counts always cover FixType 0 and 2. Amounts count FixType 0 only, except by salesperson,
    // where FixType 2 is summed too.
    const QString amountCase = sales ? QStringLiteral("COALESCE(a.SumMoneys, 0)")
                                     : QStringLiteral("CASE WHEN a.FixType = 0 THEN COALESCE(a.SumMoneys, 0) ELSE 0 END");
    const QString where = QStringLiteral(" WHERE a.FixType IN (0, 2)") + f.where() + extraCondition(d);
    const QString half = sales ? QStringLiteral("a.half") : QStringLiteral("0");
    // By month the query groups by the whole day, and the month key is cut from it in C++. Other
    // dimensions group by day of month only.
    const QString day = d == ByMonth ? DateKeys::day(dialect, QStringLiteral("a.CarDate")) : DateKeys::dayOfMonth(dialect, QStringLiteral("a.CarDate"));
    // By month there is no k column, so GROUP BY 1 is the day. Otherwise the query groups by key,
    // day and half.
    const QString key = d == ByMonth ? QString() : keyExpr(d, dialect) + QStringLiteral(" AS k, ");
    const QString grouped = QStringLiteral("SELECT ") + key + day + QStringLiteral(" AS dd, ") + half
        + QStringLiteral(" AS half, COUNT(*) AS n, SUM(") + amountCase + QStringLiteral(") AS amt FROM ") + source(d) + where
        + (d == ByMonth ? QStringLiteral(" GROUP BY 1") : QStringLiteral(" GROUP BY 1, 2, 3"));
    // Only non-month dimensions need the outer query that adds the label hj. Month labels are
    // built by monthLabel.
    const QString sql = d == ByMonth ? grouped
                                     : QStringLiteral("SELECT ") + labelExpr(d) + QStringLiteral(" AS hj, g.k, g.dd, g.half, g.n, g.amt FROM (")
            + grouped + QStringLiteral(") g");

    QVector<PivotRow> result;
    QHash<QString, int> index;   // key -> row
    // Keyed by label. Months sort by their "yyyy-MM" key, so ordering is chronological. Other rows
    // sort by label text.
    QHash<QString, QString> sortKey;
    // The total counts every order once: an order of two salespersons is
    // in two halved rows, so the halved rows are summed whole and halved once.
    std::array<double, 32> totalCount{}, halvedCount{};
    std::array<Money, 32> totalAmount{}, halvedAmount{};
    for (const QSqlRecord &r : Sql::rows(db, sql, f.binds())) {
        QString k;
        int dayOfMonth = 0;
        if (d == ByMonth) {
            const QDate date = Sql::toDate(r.value(QStringLiteral("dd")));
            // A NULL or invalid date leaves an empty key and day 0. Such rows still count in their
            // row's totals.
            if (date.isValid()) {
                k = date.toString(QStringLiteral("yyyy-MM"));
                dayOfMonth = date.day();
            }
        } else {
            k = r.value(QStringLiteral("k")).toString();
            dayOfMonth = r.value(QStringLiteral("dd")).toInt();
        }
        // A group's first grouped row creates its PivotRow. Later rows of the same key add to it.
        int i = index.value(k, -1);
        if (i < 0) {
            PivotRow p;
            p.label = d == ByMonth ? monthLabel(k) : r.value(QStringLiteral("hj")).toString();
            i = int(result.size());
            index.insert(k, i);
            sortKey.insert(p.label, d == ByMonth ? k : p.label);
            result.append(p);
        }
        PivotRow &p = result[i];
        // Slot 0 collects days outside 1 to 31. Those days add to count and amount but to no day
        // column.
        const int slot = dayOfMonth >= 1 && dayOfMonth <= 31 ? dayOfMonth : 0;
        const bool halved = r.value(QStringLiteral("half")).toInt() == 1;
        const double whole = r.value(QStringLiteral("n")).toDouble();
        const Money wholeAmount = Money::fromVariant(r.value(QStringLiteral("amt")));
        (halved ? halvedCount : totalCount)[slot] += whole;
        (halved ? halvedAmount : totalAmount)[slot] += wholeAmount;
        const double n = halved ? whole * 0.5 : whole;
        const Money amount = halved ? wholeAmount * kHalf : wholeAmount;
        p.count += n;
        p.amount += amount;
        if (slot > 0) {
            p.countByDay[slot - 1] += n;
            p.amountByDay[slot - 1] += amount;
        }
    }
    // Descending order puts the newest month, or the highest label as text, first.
    std::sort(result.begin(), result.end(),
              [&](const PivotRow &a, const PivotRow &b) { return sortKey.value(a.label) > sortKey.value(b.label); });

    PivotRow total;
    total.label = QStringLiteral("合计");
    total.total = true;
    // All 32 slots add to the overall total, but slot 0 goes into no day column, matching the
    // per-group rows.
    for (int slot = 0; slot < 32; ++slot) {
        const double n = totalCount[slot] + halvedCount[slot] * 0.5;
        const Money amount = totalAmount[slot] + halvedAmount[slot] * kHalf;
        total.count += n;
        total.amount += amount;
        if (slot > 0) {
            total.countByDay[slot - 1] += n;
            total.amountByDay[slot - 1] += amount;
        }
    }
    result.append(total);
    return result;
}

Sql::Statement rankStatement(const Database &db, const Filter &filter)
{
    const Dimension d = filter.dimension;
    FilterBuilder f(db.dialect());
    addConditions(f, filter);
    // Grouping by key and half keeps whole and halved rows of a salesperson apart, so rank can
    // weigh each kind.
    const QString grouped = QStringLiteral("SELECT ") + keyExpr(d, db.dialect()) + QStringLiteral(" AS k, ")
        + (d == BySalesperson ? QStringLiteral("a.half") : QStringLiteral("0"))
        + QStringLiteral(" AS half, COUNT(*) AS n, SUM(COALESCE(a.UsCarDay, 0)) AS ds, SUM(COALESCE(a.UsCarHour, 0)) AS hs, "
                         "SUM(COALESCE(a.UsCarMinute, 0)) AS ms, SUM(COALESCE(a.UsCarNumber, 0)) AS us, "
                         "SUM(COALESCE(a.SumMoneys, 0)) AS m0, SUM(COALESCE(a.SumShoukMoney, 0)) AS m1, "
                         "SUM(COALESCE(a.SumQKMoney, 0)) AS m2, SUM(COALESCE(a.YajinMoneys, 0)) AS m3, "
                         "SUM(COALESCE(a.YTYajinMoney, 0)) AS m4, SUM(COALESCE(a.SyYajinMoney, 0)) AS m5, "
                         "SUM(COALESCE(a.CBSumMoney, 0)) AS cb FROM ")
        + source(d) + QStringLiteral(" WHERE a.FixType IN (0, 2)") + f.where() + extraCondition(d)
        + QStringLiteral(" GROUP BY 1, 2");
    return {QStringLiteral("SELECT ") + labelExpr(d) + QStringLiteral(" AS hj, g.* FROM (") + grouped + QStringLiteral(") g"), f.binds()};
}

QVector<RankRow> rank(const Database &db, const Filter &filter, int measure)
{
    const Dimension d = filter.dimension;
    const Sql::Statement statement = rankStatement(db, filter);
    const auto rows = Sql::rows(db, statement.sql, statement.binds);
    QVector<RankRow> result;
    QHash<QString, int> index;
    // The half 0 and half 1 rows of one key merge into one RankRow.
    for (const QSqlRecord &r : rows) {
        const QString key = r.value(QStringLiteral("k")).toString();
        int i = index.value(key, -1);
        if (i < 0) {
            RankRow row;
            row.label = d == ByMonth ? monthLabel(key) : r.value(QStringLiteral("hj")).toString();
            i = int(result.size());
            index.insert(key, i);
            result.append(row);
        }
        RankRow &row = result[i];
        const bool halved = r.value(QStringLiteral("half")).toInt() == 1;
        // For example, a halved row with n = 3 and ds = 10 adds 1.5 orders and 5 days.
        const double w = halved ? 0.5 : 1.0;
        auto money = [&](const char *field) {
            const Money m = Money::fromVariant(r.value(QString::fromLatin1(field)));
            return halved ? m * kHalf : m;
        };
        row.orders += r.value(QStringLiteral("n")).toDouble() * w;
        row.days += r.value(QStringLiteral("ds")).toDouble() * w;
        row.hours += r.value(QStringLiteral("hs")).toDouble() * w;
        row.minutes += r.value(QStringLiteral("ms")).toDouble() * w;
        row.uses += r.value(QStringLiteral("us")).toDouble() * w;
        row.receivable += money("m0");
        row.collected += money("m1");
        row.outstanding += money("m2");
        row.deposit += money("m3");
        row.refunded += money("m4");
        row.remaining += money("m5");
        // Cost is summed only for RankRow::margin.
        row.cost += money("cb");
    }
    // Money measures compare by their units, so the double ordering follows the money ordering.
    auto measureOf = [measure](const RankRow &r) -> double {
        switch (measure) {
        case 1: return double(r.collected.units());
        case 2: return double(r.outstanding.units());
        case 3: return double(r.deposit.units());
        case 4: return double(r.refunded.units());
        case 5: return double(r.remaining.units());
        case 6: return r.orders;
        case 7: return r.days;
        case 8: return r.hours;
        case 9: return r.minutes;
        case 10: return r.uses;
        default: return double(r.receivable.units());
        }
    };
    // Equal measures fall back to label order, ascending.
    std::stable_sort(result.begin(), result.end(), [&](const RankRow &a, const RankRow &b) {
        const double ma = measureOf(a), mb = measureOf(b);
        if (ma != mb) return ma > mb;
        return a.label < b.label;
    });
    // Places run 1, 2, 3 in sorted order. Equal measures still get distinct places.
    for (int i = 0; i < result.size(); ++i) result[i].place = i + 1;
    return result;
}

} // namespace RentalAnalysis
