/*
 * Builds the shop's reports as tables of named figures from SQL aggregates over rental orders,
 * journals, goods documents, member accounts and staff records. Most reports describe each figure
 * as a Field (name, aggregate, Kind) and run one grouped statement per source through group(). The
 * results merge into rows keyed by a period, store, customer or person, and figures of the same
 * key and name from different sources add up. Every source is narrowed by sourceWhere() to the
 * half-open day range, the chosen store and the operator's data scope from scopeOf(). After
 * grouping, fillZeros() gives absent figures their zero, derived figures are computed from the
 * sums, and rank() orders and numbers the rows where a ranking field is chosen.
 */
#include "reports/ReportQueries.h"

#include "db/Dialect.h"
#include "db/Sql.h"

#include <QMap>
#include <algorithm>

namespace ReportQueries {

namespace {

// Converts the UTF-8 literals of this file, the Chinese titles and captions included, into
// QString.
QString s(const char *text) { return QString::fromUtf8(text); }

// The journal title of a deposit collection (written by the rental order).
const char *kDepositTitle = "租赁收押金";
// Rental orders that count: not a reservation row, not void.
const char *kLiveOrder = "a.FixType <> 1 AND (a.DanjuFlags & 4) = 0";

// How a figure is read from a result column (read()), combined across sources (merge()) and zeroed
// (zeroOf()): Count as a whole number, Weighted as a number with one decimal, Money as Money, Date
// as a timestamp, Text as text.
enum class Kind { Count, Weighted, Money, Date, Text };

// One figure of a report: the row key it is stored under, the aggregate that produces it, and how
// its value is read and combined. An empty expr marks a figure computed after grouping, listed
// only so fillZeros() knows its name and kind.
struct Field {
    QString name;
    QString expr;   // SQL aggregate over the source
    Kind kind;
};

// The value an absent figure gets: 0 for counts, 0.0 for weighted counts and a default Money;
// dates and text get a null QVariant, so they stay empty instead of showing a value.
QVariant zeroOf(Kind k)
{
    switch (k) {
    case Kind::Count: return qint64(0);
    case Kind::Weighted: return 0.0;
    case Kind::Money: return QVariant::fromValue(Money());
    default: return {};
    }
}

QVariant read(const QVariant &v, Kind k)
{
    switch (k) {
    case Kind::Count: return v.isNull() ? qint64(0) : qint64(qRound64(v.toDouble()));
    case Kind::Weighted: return v.isNull() ? 0.0 : qRound(v.toDouble() * 10.0) / 10.0;
    case Kind::Money: return QVariant::fromValue(Money::fromVariant(v));
    case Kind::Date: return v.isNull() ? QVariant() : QVariant(Sql::toDateTime(v));
    case Kind::Text: return v.toString();
    }
    // Reached only for a k outside the five enum values; the raw value then passes through
    // unchanged.
    return v;
}

// Adds a figure into a row: counts and money add up (one figure may come
// from several sources); dates keep the earliest (Min*) or latest.
void merge(ReportRow &row, const QString &field, const QVariant &v, Kind k)
{
    auto it = row.find(field);
    // The first value of a field, or one arriving over a stored null such as an empty MIN date, is
    // stored as it is without combining.
    if (it == row.end() || it->isNull()) { row.insert(field, v); return; }
    switch (k) {
    case Kind::Count: *it = it->toLongLong() + v.toLongLong(); break;
    case Kind::Weighted: *it = it->toDouble() + v.toDouble(); break;
    case Kind::Money: *it = QVariant::fromValue(Money::fromVariant(*it) + Money::fromVariant(v)); break;
    // A null date never replaces a stored one; a field name starting with "Min" keeps the earlier
    // of the two, any other name the later, as MinCarDate and MaxCarDate need.
    case Kind::Date:
        if (v.isNull()) break;
        if (field.startsWith(QLatin1String("Min")) ? v.toDateTime() < it->toDateTime() : v.toDateTime() > it->toDateTime()) *it = v;
        break;
    // Text keeps the first value read for the key.
    case Kind::Text: break;
    }
}

// A WHERE clause with its bound values.
struct Where {
    // Conditions and their values in matching order: binds holds the value of every ? in parts, so
    // when two Wheres are joined their parts and binds must be appended together and in the same
    // order.
    QStringList parts;
    QVariantList binds;
    // Appends a condition, ANDed with the others, and its values; returns itself so calls chain.
    Where &add(const QString &cond, const QVariantList &values = {})
    {
        parts << cond;
        binds << values;
        return *this;
    }
    // An empty string when there are no conditions, so callers can append the result straight
    // after the FROM text.
    QString sql() const { return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND ")); }
};

// What every source of one report call is narrowed by: the connection, the operator's data scope,
// a store (-1 for every store) and the day range. Each Ctx built here with an empty DayRange goes
// with an empty date column, so no range is applied.
struct Ctx {
    const Database &db;
    Scope scope;
    qint64 departId = -1;
    DayRange range;
};

// Range, department and data scope of a source whose alias carries DepartID.
Where sourceWhere(const Ctx &c, const QString &alias, const QString &dateCol)
{
    Where w;
    // The range is half-open, from <= col < toExclusive, so a timestamp late on the last day still
    // counts and one at midnight of the next day does not.
    if (!dateCol.isEmpty()) {
        w.add(dateCol + QStringLiteral(" >= ?"), {c.range.from});
        w.add(dateCol + QStringLiteral(" < ?"), {c.range.toExclusive});
    }
    // A negative departId means no store filter.
    if (c.departId >= 0) w.add(alias + QStringLiteral(".DepartID = ?"), {c.departId});
    if (!c.scope.all) {
        // A restricted operator with no permitted store sees nothing: "1 = 0" keeps the statement
        // valid while matching no row.
        if (c.scope.ids.isEmpty()) {
            w.add(QStringLiteral("1 = 0"));
        } else {
            QStringList marks;
            QVariantList ids;
            // One placeholder per permitted store: ids 3 and 7 give "a.DepartID IN (?,?)" with
            // binds 3 and 7.
            for (qint64 id : c.scope.ids) { marks << QStringLiteral("?"); ids << id; }
            w.add(alias + QStringLiteral(".DepartID IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), ids);
        }
    }
    return w;
}

using Groups = QMap<QString, ReportRow>;

// A group key: what the statement selects and what it groups by. They
// differ where the engine groups on a cheap expression and formats the
// key's text once per group rather than once per row.
struct Key {
    // select is the text placed before AS k and groupBy what GROUP BY uses. The one-argument
    // constructor is implicit, so a plain column such as "a.DepartID" can be passed wherever a Key
    // is expected.
    QString select, groupBy;
    Key(const QString &k) : select(k), groupBy(k) {}
    Key(const QString &sel, const QString &by) : select(sel), groupBy(by) {}
};

// Runs "SELECT key, aggregates FROM ... WHERE ... GROUP BY key" and merges
// each row's figures into the group of its key.
Sql::Statement groupStatement(const Key &key, const QVector<Field> &fields, const QString &from, const Where &w)
{
    // The key is always the first column, aliased k, and the figures follow in the order of
    // fields, which group() relies on when it reads column i + 1 for fields[i].
    QStringList select{key.select + QStringLiteral(" AS k")};
    for (const Field &f : fields) select << f.expr;
    // Only w.binds are bound. A ? written inside a field's expr needs its value put at the front
    // of w.binds by the caller, ahead of the WHERE values.
    return {QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from + w.sql()
                + QStringLiteral(" GROUP BY ") + key.groupBy,
            w.binds};
}

// Runs the statement and merges its rows into `into` under the text of their key. Several calls on
// the same Groups combine the figures of different sources under one key.
void group(const Ctx &c, Groups &into, const Key &key, const QVector<Field> &fields, const QString &from, const Where &w)
{
    const Sql::Statement statement = groupStatement(key, fields, from, w);
    QSqlQuery q = Sql::exec(c.db, statement.sql, statement.binds);
    while (q.next()) {
        const QVariant k = q.value(0);
        // Rows with a NULL key, such as a staff role whose condition fails, are dropped.
        if (k.isNull()) continue;
        // operator[] creates the group the first time a key is seen, so a key produced by any
        // source gets a row.
        ReportRow &row = into[k.toString()];
        for (int i = 0; i < fields.size(); ++i) merge(row, fields[i].name, read(q.value(i + 1), fields[i].kind), fields[i].kind);
    }
}

// Gives each row every listed figure it lacks, with zeroOf() of its kind; existing values are left
// alone.
void fillZeros(QVector<ReportRow> &rows, const QVector<Field> &fields)
{
    for (ReportRow &r : rows)
        for (const Field &f : fields)
            if (!r.contains(f.name)) r.insert(f.name, zeroOf(f.kind));
}

Money m(const ReportRow &r, const char *field) { return Money::fromVariant(r.value(QString::fromLatin1(field))); }
// Stores a Money figure, replacing any value of that name.
void setMoney(ReportRow &r, const char *field, Money v) { r.insert(QString::fromLatin1(field), QVariant::fromValue(v)); }

// Percentage a * 100 / b, null when b is 0.
QVariant rate(double a, double b) { return b == 0.0 ? QVariant() : QVariant(qRound(a * 10000.0 / b) / 100.0); }

// The period key of a date column: "yyyy-MM-dd", "yyyy-MM" or "yyyy".
// SQLite keeps a timestamp as "yyyy-MM-dd hh:mm:ss" text, so the key is its
// head; PostgreSQL groups on the truncated timestamp and writes the text of
// each group only.
Key periodKey(const Database &db, Grouping g, const QString &col)
{
    // Store grouping ignores the date column and keys on the store id, so each source's figures
    // land under its DepartID.
    if (g == Grouping::Store) return Key(QStringLiteral("a.DepartID"));
    // Index into the tables below: 0 day, 1 month, 2 year.
    const int i = g == Grouping::Day ? 0 : g == Grouping::Month ? 1 : 2;
    if (db.dialect().isPostgres()) {
        static const char *units[] = {"day", "month", "year"};
        static const char *formats[] = {"YYYY-MM-DD", "YYYY-MM", "YYYY"};
        // For Month the statement selects to_char(date_trunc('month', col), 'YYYY-MM') and groups
        // by date_trunc('month', col).
        const QString trunc = QStringLiteral("date_trunc('%1', %2)").arg(QLatin1String(units[i]), col);
        return Key(QStringLiteral("to_char(%1, '%2')").arg(trunc, QLatin1String(formats[i])), trunc);
    }
    // Prefix lengths of "yyyy-MM-dd hh:mm:ss": 10 characters keep the day, 7 the month, 4 the
    // year.
    static const int lengths[] = {10, 7, 4};
    return Key(QStringLiteral("substr(%1, 1, %2)").arg(col).arg(lengths[i]));
}

// Maps each DepartID, as text so it matches the group keys, to its store name.
QHash<QString, QString> departmentNames(const Database &db)
{
    QHash<QString, QString> names;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT DepartID, DepartName FROM Department"));
    while (q.next()) names.insert(q.value(0).toString(), q.value(1).toString());
    return names;
}

// ---- the figures shared by the business, profit, store and daily reports

const QVector<Field> &orderFields()
{
    // Rental-order figures per key: all orders, those with and without a customer code (an empty
    // or NULL code counts as none), those with no JiesuanDate yet, and the receivable. Built once
    // and shared by every call.
    static const QVector<Field> f{
        {s("ZulinSum"), s("COUNT(*)"), Kind::Count},
        {s("ZulinHYSum"), s("SUM(CASE WHEN COALESCE(a.CustomCode, '') <> '' THEN 1 ELSE 0 END)"), Kind::Count},
        {s("ZulinNOSum"), s("SUM(CASE WHEN COALESCE(a.CustomCode, '') = '' THEN 1 ELSE 0 END)"), Kind::Count},
        {s("Daoqi"), s("SUM(CASE WHEN a.JiesuanDate IS NULL THEN 1 ELSE 0 END)"), Kind::Count},
        {s("SumMoneys"), s("SUM(a.SumMoneys)"), Kind::Money},
    };
    return f;
}

const QVector<Field> &journalFields()
{
    // ShouYajin takes the receipts whose ComeNote equals the bound deposit title, ShouZujin every
    // other receipt, a NULL note counting as not the title. businessFigures() supplies both ? by
    // prepending the title twice to the binds.
    static const QVector<Field> f{
        {s("ShouYajin"), s("SUM(CASE WHEN a.SyType = 0 AND a.SyInout = 0 AND a.ComeNote = ? THEN a.SumMoneys ELSE 0 END)"), Kind::Money},
        {s("TuiYajin"), s("SUM(CASE WHEN a.SyType = 0 AND a.SyInout = 1 THEN a.SumMoneys ELSE 0 END)"), Kind::Money},
        {s("ShouZujin"), s("SUM(CASE WHEN a.SyType = 0 AND a.SyInout = 0 AND COALESCE(a.ComeNote, '') <> ? THEN a.SumMoneys ELSE 0 END)"), Kind::Money},
        {s("SellSkMoney"), s("SUM(CASE WHEN a.SyType = 12 AND a.SyInout = 0 THEN a.SumMoneys ELSE 0 END)"), Kind::Money},
        {s("CaigFkMoney"), s("SUM(CASE WHEN a.SyType = 11 AND a.SyInout = 1 THEN a.SumMoneys ELSE 0 END)"), Kind::Money},
        {s("DKMoneys"), s("SUM(CASE WHEN a.SyInout = 0 THEN COALESCE(a.HYMoney, 0) ELSE 0 END)"), Kind::Money},
        {s("DJQMoney"), s("SUM(CASE WHEN a.SyInout = 0 THEN COALESCE(a.DJQMoney, 0) ELSE 0 END)"), Kind::Money},
        {s("SkMoneys"), s("SUM(CASE WHEN a.SyInout = 0 THEN a.SumMoneys ELSE 0 END)"), Kind::Money},
        {s("FKMoneys"), s("SUM(CASE WHEN a.SyInout = 1 THEN a.SumMoneys ELSE 0 END)"), Kind::Money},
    };
    return f;
}

const QVector<Field> &stockFields()
{
    // Goods-document figures: a type 3 amount is subtracted from the type 2 money and a type 1
    // amount from the type 0 money, while the document counts take types 2 and 0 only.
    static const QVector<Field> f{
        {s("SellDan"), s("SUM(CASE WHEN a.InOutType = 2 THEN 1 ELSE 0 END)"), Kind::Count},
        {s("SellMoney"), s("SUM(CASE WHEN a.InOutType = 2 THEN a.ReceMoneys WHEN a.InOutType = 3 THEN -a.ReceMoneys ELSE 0 END)"), Kind::Money},
        {s("CaigDan"), s("SUM(CASE WHEN a.InOutType = 0 THEN 1 ELSE 0 END)"), Kind::Count},
        {s("CaigMoney"), s("SUM(CASE WHEN a.InOutType = 0 THEN a.ReceMoneys WHEN a.InOutType = 1 THEN -a.ReceMoneys ELSE 0 END)"), Kind::Money},
    };
    return f;
}

const QVector<Field> &accountFields()
{
    // Member-account figures: top-up amounts of XFtype 1 rows and the DhNumber of XFtype 2 rows,
    // NULL read as 0.
    static const QVector<Field> f{
        {s("CZMoneys"), s("SUM(CASE WHEN a.XFtype = 1 THEN COALESCE(a.CzMoneys, 0) ELSE 0 END)"), Kind::Money},
        {s("DhNumber"), s("SUM(CASE WHEN a.XFtype = 2 THEN COALESCE(a.DhNumber, 0) ELSE 0 END)"), Kind::Count},
    };
    return f;
}

const QVector<Field> &vehicleDocFields()
{
    // Vehicle-document counts and money for DanjuType 4 and 3, and the money of every document of
    // the source in CarFuzhuFee.
    static const QVector<Field> f{
        {s("AddNumberCs"), s("SUM(CASE WHEN a.DanjuType = 4 THEN 1 ELSE 0 END)"), Kind::Count},
        {s("AddYouFee"), s("SUM(CASE WHEN a.DanjuType = 4 THEN COALESCE(a.DanMoney, 0) ELSE 0 END)"), Kind::Money},
        {s("WeiBaoCs"), s("SUM(CASE WHEN a.DanjuType = 3 THEN 1 ELSE 0 END)"), Kind::Count},
        {s("WeiBaoFee"), s("SUM(CASE WHEN a.DanjuType = 3 THEN COALESCE(a.DanMoney, 0) ELSE 0 END)"), Kind::Money},
        {s("CarFuzhuFee"), s("SUM(COALESCE(a.DanMoney, 0))"), Kind::Money},
    };
    return f;
}

const QVector<Field> &otherMoneyFields()
{
    // qtsk money per InOutType 0 to 3, paired by deriveBusiness() into OnthCYMoneys and
    // FeeCYMoneys.
    static const QVector<Field> f{
        {s("OnthSkMoneys"), s("SUM(CASE WHEN a.InOutType = 0 THEN a.SKMoneys ELSE 0 END)"), Kind::Money},
        {s("OnthFKMoneys"), s("SUM(CASE WHEN a.InOutType = 1 THEN a.SKMoneys ELSE 0 END)"), Kind::Money},
        {s("FeeSkMoneys"), s("SUM(CASE WHEN a.InOutType = 2 THEN a.SKMoneys ELSE 0 END)"), Kind::Money},
        {s("FeeFKMoneys"), s("SUM(CASE WHEN a.InOutType = 3 THEN a.SKMoneys ELSE 0 END)"), Kind::Money},
    };
    return f;
}

const QVector<Field> &derivedFields()
{
    // Figures filled after grouping by a separate count pass, the profit pass or deriveBusiness();
    // their empty exprs are never run, they only give fillZeros() a name and kind.
    static const QVector<Field> f{
        {s("JiesuanSum"), {}, Kind::Count},   {s("NewhySum"), {}, Kind::Count},      {s("ToushuSum"), {}, Kind::Count},
        {s("OnthCYMoneys"), {}, Kind::Money}, {s("FeeCYMoneys"), {}, Kind::Money},   {s("CYMoneys"), {}, Kind::Money},
        {s("CBSumMoney"), {}, Kind::Money},   {s("LSumMoneys"), {}, Kind::Money},    {s("MaoliMoney"), {}, Kind::Money},
        {s("SFKCY"), {}, Kind::Money},
    };
    return f;
}

QVector<Field> allBusinessFields()
{
    // Every figure a business row can hold, used to zero missing figures before deriveBusiness()
    // reads them.
    return orderFields() + journalFields() + stockFields() + accountFields() + vehicleDocFields() + otherMoneyFields() + derivedFields();
}

// Every business figure of the range, grouped by `keyOf(date column)`.
// `orderDateCol` and `orderExtra` narrow the rental orders (the store
// statistics choose their date kind and plate); `moreOrderFields` are read in
// the same pass over the orders (a figure of the same name is read once).
void businessFigures(const Ctx &c, Groups &g, const std::function<Key(const QString &)> &keyOf, bool profit,
                     const QString &orderDateCol = s("a.CarDate"), const Where &orderExtra = {}, const QVector<Field> &moreOrderFields = {})
{
    const QString deposit = s(kDepositTitle);
    // Live orders dated in the range by orderDateCol; the caller's extra conditions follow with
    // their binds in the same order.
    Where orders = sourceWhere(c, s("a"), orderDateCol).add(s(kLiveOrder));
    orders.parts << orderExtra.parts;
    orders.binds << orderExtra.binds;
    // A more field whose name is already among the order fields is skipped, so a second SumMoneys
    // does not add the receivable into the same row twice.
    QVector<Field> ofOrders = orderFields();
    for (const Field &f : moreOrderFields)
        if (std::none_of(ofOrders.begin(), ofOrders.end(), [&](const Field &o) { return o.name == f.name; })) ofOrders << f;
    // Orders are keyed by their chosen date column and the settlement count below by JiesuanDate,
    // so an order taken in one period and settled in another counts in each period.
    group(c, g, keyOf(orderDateCol), ofOrders, s("CarRepInfo a"), orders);
    Where settled = sourceWhere(c, s("a"), s("a.JiesuanDate")).add(s(kLiveOrder));
    settled.parts << orderExtra.parts;
    settled.binds << orderExtra.binds;
    // JiesuanSum counts live orders settled in the range, narrowed by the same extra conditions as
    // the orders.
    group(c, g, keyOf(s("a.JiesuanDate")), {{s("JiesuanSum"), s("COUNT(*)"), Kind::Count}}, s("CarRepInfo a"), settled);

    // Journal: transfers between accounts are neither receipts nor payments of the shop.
    Where journal = sourceWhere(c, s("a"), s("a.SyDate")).add(s("a.SyType <> 200"));
    journal.binds.prepend(deposit);
    journal.binds.prepend(deposit);
    // The two deposit titles are bound in the select list, before the WHERE values.
    group(c, g, keyOf(s("a.SyDate")), journalFields(), s("FinSyInfo a"), journal);

    // Goods documents in one pass; the profit adds the cost of the goods
    // sold less that of the goods returned, line by line.
    QVector<Field> goods = stockFields();
    // Profit reports add CBSumMoney: a correlated subquery sums |Amount| times cost price (NULL
    // cost as 0) over each document's lines, positive for type 2 and negative for type 3; other
    // types give NULL, which SUM ignores.
    if (profit) {
        const QString cost = s("(SELECT SUM(ABS(d.Amount) * COALESCE(d.CBPrice, 0)) FROM StoreGoodsInOutDetail d WHERE d.InOutRecnum = a.InOutRecnum)");
        goods << Field{s("CBSumMoney"), s("SUM(CASE WHEN a.InOutType = 2 THEN ") + cost + s(" WHEN a.InOutType = 3 THEN -") + cost + s(" END)"),
                       Kind::Money};
    }
    // Only goods documents of types 0 to 3 are read.
    group(c, g, keyOf(s("a.InOutDate")), goods, s("StoreGoodsInOut a"), sourceWhere(c, s("a"), s("a.InOutDate")).add(s("a.InOutType IN (0, 1, 2, 3)")));
    // Each remaining source is keyed by its own date column and narrowed only by range, store and
    // scope; orderExtra does not apply to them.
    group(c, g, keyOf(s("a.XFDate")), accountFields(), s("CustomInfo_Xf a"), sourceWhere(c, s("a"), s("a.XFDate")));
    // NewhySum counts customers entered in the range, ToushuSum the Tscl rows dated in it.
    group(c, g, keyOf(s("a.InPutDate")), {{s("NewhySum"), s("COUNT(*)"), Kind::Count}}, s("CustomInfo a"), sourceWhere(c, s("a"), s("a.InPutDate")));
    group(c, g, keyOf(s("a.TsDate")), {{s("ToushuSum"), s("COUNT(*)"), Kind::Count}}, s("Tscl a"), sourceWhere(c, s("a"), s("a.TsDate")));
    group(c, g, keyOf(s("a.DanDate")), vehicleDocFields(), s("CarFuzhuInfo a"), sourceWhere(c, s("a"), s("a.DanDate")));
    group(c, g, keyOf(s("a.InOutDate")), otherMoneyFields(), s("qtsk a"), sourceWhere(c, s("a"), s("a.InOutDate")));
}

// The differences and profit figures of a row, from its sums.
void deriveBusiness(ReportRow &r)
{
    // Works on zero-filled rows. The order matters: MaoliMoney reads LSumMoneys and SFKCY reads
    // CYMoneys, both set just before.
    setMoney(r, "OnthCYMoneys", m(r, "OnthSkMoneys") - m(r, "OnthFKMoneys"));
    setMoney(r, "FeeCYMoneys", m(r, "FeeSkMoneys") - m(r, "FeeFKMoneys"));
    setMoney(r, "CYMoneys", m(r, "SkMoneys") - m(r, "FKMoneys"));
    // LSumMoneys is rental receivable plus net goods sales; MaoliMoney subtracts CBSumMoney, which
    // only profit reports fill and fillZeros() otherwise sets to zero.
    setMoney(r, "LSumMoneys", m(r, "SumMoneys") + m(r, "SellMoney"));
    setMoney(r, "MaoliMoney", m(r, "LSumMoneys") - m(r, "CBSumMoney"));
    // MaoliLv is a percentage, null when LSumMoneys is zero: 250 on 1000 gives 25.0.
    r.insert(s("MaoliLv"), rate(m(r, "MaoliMoney").toDouble(), m(r, "LSumMoneys").toDouble()));
    // SFKCY is receipts less payments, less the offsets DKMoneys and DJQMoney.
    setMoney(r, "SFKCY", m(r, "CYMoneys") - m(r, "DKMoneys") - m(r, "DJQMoney"));
}

// Business or profit figures per day, month, year or store, one row per key seen in any source.
ReportTable totals(const Ctx &c, Grouping g, bool profit)
{
    const Database &db = c.db;
    Groups groups;
    // Each source's date column becomes the key through periodKey(), so all sources land in the
    // same period rows.
    businessFigures(c, groups, [&](const QString &col) { return periodKey(db, g, col); }, profit);
    const auto names = g == Grouping::Store ? departmentNames(db) : QHash<QString, QString>();
    QVector<std::pair<QString, ReportRow>> keyed;
    // Groups is a QMap, so keys come out in text order, which is date order for the fixed-width
    // period keys.
    for (auto it = groups.begin(); it != groups.end(); ++it) keyed.append({it.key(), it.value()});
    // Store keys are text; sorting them as numbers puts store 2 before store 10, which text order
    // would not.
    if (g == Grouping::Store)
        std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first.toLongLong() < b.first.toLongLong(); });
    ReportTable t;
    const QVector<Field> fields = allBusinessFields();
    for (auto &[key, row] : keyed) {
        // DangqianDate shows the period, or for stores the store name, falling back to the id for
        // a store missing from Department.
        row.insert(s("DangqianDate"), g == Grouping::Store ? names.value(key, key) : key);
        if (g == Grouping::Store) row.insert(s("DepartID"), key.toLongLong());
        t.rows.append(row);
    }
    // Zeros come first so deriveBusiness() never reads a missing figure.
    fillZeros(t.rows, fields);
    for (ReportRow &r : t.rows) deriveBusiness(r);
    return t;
}

// Orders rows by the ranking field (largest first, ties in their order)
// and numbers them in mc. Each row's value is read once: money, a time or a
// number, as the field holds.
void rank(ReportTable &t, const QString &field)
{
    // Only one of money, at and number is set per row, chosen by the value's type. When every row
    // holds the same type the others keep their defaults, so the comparison below in effect
    // compares the one that was set.
    struct Entry {
        Money money;
        QDateTime at;
        double number = 0;
        int row = 0;
    };
    QVector<Entry> order;
    order.reserve(t.rows.size());
    for (int i = 0; i < t.rows.size(); ++i) {
        const QVariant v = t.rows[i].value(field);
        Entry e;
        e.row = i;
        if (v.metaType() == QMetaType::fromType<Money>()) e.money = Money::fromVariant(v);
        else if (v.typeId() == QMetaType::QDateTime) e.at = v.toDateTime();
        else e.number = v.toDouble();
        order << e;
    }
    // stable_sort keeps rows of equal value in their prior order, which is key order for most
    // callers.
    std::stable_sort(order.begin(), order.end(), [](const Entry &a, const Entry &b) {
        if (a.money != b.money) return a.money > b.money;
        if (a.at != b.at) return a.at > b.at;
        return a.number > b.number;
    });
    QVector<ReportRow> rows;
    rows.reserve(order.size());
    const QString mc = s("mc");
    for (const Entry &e : order) {
        rows << std::move(t.rows[e.row]);
        // mc is 1-based: size() is read after the row is appended, so the first row gets 1.
        rows.last().insert(mc, int(rows.size()));
    }
    // Each row was moved out of t.rows once; the reordered vector replaces it.
    t.rows = std::move(rows);
}

// Figures of rental orders per store, customer or salesperson.
QVector<Field> rentalFields(const QString &weight, const QString &prefix)
{
    // With no weight every order counts 1 and columns sum as they are. With a weight, such as the
    // salesperson share a.Wt, each count and each sum is multiplied by it, NULL columns taken as
    // 0.
    const QString w = weight.isEmpty() ? s("1") : weight;
    auto cnt = [&](const QString &cond) { return s("SUM(CASE WHEN ") + cond + s(" THEN ") + w + s(" ELSE 0 END)"); };
    // Unweighted, a plain sum (an empty one reads as 0).
    auto sum = [&](const QString &col) {
        // Weighted, SUM(a.UsCarDay) becomes SUM(COALESCE(a.UsCarDay, 0) * a.Wt): a 4-day order
        // shared at 0.5 adds 2.
        return weight.isEmpty() ? s("SUM(") + col + s(")") : s("SUM(COALESCE(") + col + s(", 0) * ") + w + s(")");
    };
    // Weighted counts can be fractional, such as 1.5 orders, so they are read as Weighted.
    const Kind ck = weight.isEmpty() ? Kind::Count : Kind::Weighted;
    // The prefix names the count and time figures only, as NewSumDan; the money figures and the
    // car-date bounds keep their plain names. With an empty prefix the usage figure is
    // SumCarNumber, otherwise prefix + SumrNum.
    return {
        {prefix + s("SumDan"), s("SUM(") + w + s(")"), ck},
        {prefix + s("SumYjsDan"), cnt(s("a.JiesuanDate IS NOT NULL")), ck},
        {prefix + s("SumWjsDan"), cnt(s("a.JiesuanDate IS NULL")), ck},
        {prefix + (prefix.isEmpty() ? s("Sumday") : s("Sumday")), sum(s("a.UsCarDay")), ck},
        {prefix + s("SumHour"), sum(s("a.UsCarHour")), ck},
        {prefix + s("SumMin"), sum(s("a.UsCarMinute")), ck},
        {prefix.isEmpty() ? s("SumCarNumber") : prefix + s("SumrNum"), sum(s("a.UsCarNumber")), ck},
        {s("SumMoneys"), sum(s("a.SumMoneys")), Kind::Money},
        {s("SumShoukMoney"), sum(s("a.SumShoukMoney")), Kind::Money},
        {s("SumQKMoney"), sum(s("a.SumQKMoney")), Kind::Money},
        {s("YajinMoneys"), sum(s("a.YajinMoneys")), Kind::Money},
        {s("YTYajinMoney"), sum(s("a.YTYajinMoney")), Kind::Money},
        {s("SyYajinMoney"), sum(s("a.SyYajinMoney")), Kind::Money},
        {s("MinCarDate"), s("MIN(a.CarDate)"), Kind::Date},
        {s("MaxCarDate"), s("MAX(a.CarDate)"), Kind::Date},
    };
}

// An empty plate adds nothing; otherwise a contains-match with the dialect's LIKE operator and
// escape clause, on a.CarCPH unless another column is given.
Where plateWhere(const Database &db, const QString &plate, const QString &col = s("a.CarCPH"))
{
    Where w;
    if (!plate.isEmpty()) w.add(col + QLatin1Char(' ') + db.dialect().likeOp() + s(" ?") + Sql::likeEscape(), {Sql::likeContains(plate)});
    return w;
}

// A salesperson's share of an order: the first salesperson alone counts 1,
// two different salespeople 0.5 each. Each half reads the columns the
// salesperson reports use, not the whole order row (which also keeps the
// statement quick to plan).
#define SHARE_COLUMNS                                                                                                   \
    "a.DepartID, a.FixType, a.DanjuFlags, a.CarDate, a.PrintDate, a.CheckDate, a.EndHuifangDate, a.HuanCarDate, "     \
    "a.JiesuanDate, a.YYTuiyajinDate, a.TuiyaDate, a.CarCPH, a.CarName, a.CarPmtype, a.UsCarDay, a.UsCarHour, "         \
    "a.UsCarMinute, a.UsCarNumber, a.SumMoneys, a.SumShoukMoney, a.SumQKMoney, a.YajinMoneys, a.YTYajinMoney, "        \
    "a.SyYajinMoney, a.YewuHuifangResult"
// A derived table, aliased a, with one row per order and salesperson and the weight Wt. YewuMan A
// with YewuMan2 B gives two rows of 0.5; A with A gives one row for A of 1; only YewuMan2 B gives
// one row for B of 1. Callers' conditions on a.DepartID, a.CarDate and the like refer to the
// carried columns.
const char *kSalesShares =
    "(SELECT " SHARE_COLUMNS ", a.YewuMan AS Ywy, CASE WHEN COALESCE(a.YewuMan2, '') <> '' AND a.YewuMan2 <> a.YewuMan THEN 0.5 ELSE 1 END AS Wt "
    "FROM CarRepInfo a WHERE COALESCE(a.YewuMan, '') <> '' "
    "UNION ALL SELECT " SHARE_COLUMNS ", a.YewuMan2 AS Ywy, CASE WHEN COALESCE(a.YewuMan, '') <> '' THEN 0.5 ELSE 1 END AS Wt "
    "FROM CarRepInfo a WHERE COALESCE(a.YewuMan2, '') <> '' AND a.YewuMan2 <> COALESCE(a.YewuMan, '')) a";
#undef SHARE_COLUMNS

} // namespace

// ---------------------------------------------------------------------------

Scope scopeOf(const Database &db, const QString &userId)
{
    // Starts as the default Scope; the admin user and any user with no DataGuanxia rows of
    // Typeflag 0 get it unchanged.
    Scope sc;
    if (userId == QLatin1String("admin")) return sc;
    const auto rows = Sql::rows(db, s("SELECT DepartID FROM DataGuanxia WHERE C_code = ? AND Typeflag = 0 ORDER BY DepartID"), {userId});
    if (rows.isEmpty()) return sc;
    // A user with rows is limited to the listed DepartIDs, read in ascending order.
    sc.all = false;
    for (const QSqlRecord &r : rows) sc.ids << r.value(0).toLongLong();
    return sc;
}

// Whole days: from..to inclusive becomes from <= t < to + 1 day, so from == to covers exactly one
// day.
DayRange dayRange(const QDate &from, const QDate &to) { return {from, to.addDays(1)}; }

QStringList dateKindNames()
{
    // In the order of rentalDateColumn()'s indexes, so a list position is the dateKind passed to
    // it.
    return {s("租赁日期"), s("打印日期"), s("审核日期"), s("回访日期"), s("还车日期"), s("结算日期"), s("预退押金日期"), s("退押日期")};
}

QString rentalDateColumn(int dateKind)
{
    static const QStringList cols{s("a.CarDate"),        s("a.PrintDate"),  s("a.CheckDate"),      s("a.EndHuifangDate"),
                                  s("a.HuanCarDate"),    s("a.JiesuanDate"), s("a.YYTuiyajinDate"), s("a.TuiyaDate")};
    // An index outside 0..7 falls back to CarDate.
    return cols.value(dateKind, cols.first());
}

QString staffRoleText(int userClass)
{
    static const char *names[] = {"驾驶员", "业务员", "财务人员", "信息人员", "其他人员"};
    QStringList parts;
    // Bit i of userClass adds names[i]: 5 (bits 0 and 2) gives "驾驶员 财务人员"; bits above 4 are
    // ignored.
    for (int i = 0; i < 5; ++i)
        if (userClass & (1 << i)) parts << s(names[i]);
    return parts.join(QLatin1Char(' '));
}

ReportTable businessTotals(const Database &db, Grouping g, const QDate &from, const QDate &to, qint64 departId, const QString &userId)
{
    // The context of a report call: the user's scope, the store filter and the whole-day range.
    return totals(Ctx{db, scopeOf(db, userId), departId, dayRange(from, to)}, g, false);
}

ReportTable profitTotals(const Database &db, Grouping g, const QDate &from, const QDate &to, qint64 departId, const QString &userId)
{
    // As businessTotals, with the cost of goods read so the margin figures are filled.
    return totals(Ctx{db, scopeOf(db, userId), departId, dayRange(from, to)}, g, true);
}

// Defines one named report function per grouping that forwards to businessTotals or profitTotals.
#define REPORT_TOTALS(name, fn, grouping)                                                                                   \
    ReportTable name(const Database &db, const QDate &from, const QDate &to, qint64 departId, const QString &userId)     \
    {                                                                                                                     \
        return fn(db, grouping, from, to, departId, userId);                                                              \
    }
REPORT_TOTALS(P_RepSearch_YingyeDaySum, businessTotals, Grouping::Day)
REPORT_TOTALS(P_RepSearch_YingyeMonthSum, businessTotals, Grouping::Month)
REPORT_TOTALS(P_RepSearch_YingyeYearSum, businessTotals, Grouping::Year)
REPORT_TOTALS(P_RepSearch_YingyeDepartIDSum, businessTotals, Grouping::Store)
REPORT_TOTALS(P_RepSearch_LirunDaySum, profitTotals, Grouping::Day)
REPORT_TOTALS(P_RepSearch_LirunMonthSum, profitTotals, Grouping::Month)
REPORT_TOTALS(P_RepSearch_LirunYearSum, profitTotals, Grouping::Year)
REPORT_TOTALS(P_RepSearch_LirunDepartIDSum, profitTotals, Grouping::Store)
#undef REPORT_TOTALS

ReportRow P_RepSearch_DaySum(const Database &db, const QDate &day, const QString &userId)
{
    // One day, every store within the user's scope.
    const Ctx c{db, scopeOf(db, userId), -1, dayRange(day, day)};
    const ReportTable t = totals(c, Grouping::Day, false);
    // value(0) yields an empty row when the day has no figures, so the copy is zero-filled and
    // derived again before the day's own figures are added.
    ReportRow r = t.rows.value(0);
    QVector<ReportRow> one{r};
    fillZeros(one, allBusinessFields());
    r = one.first();
    deriveBusiness(r);
    // The exclusive end of the day, that is the start of the next.
    const QDate end = c.range.toExclusive;

    // Orders out at the end of the day and orders due back that day and not
    // back yet, in one pass: both are orders not back by the end of the day.
    Where open = sourceWhere(Ctx{db, c.scope, -1, {}}, s("a"), {}).add(s(kLiveOrder)).add(s("(a.HuanCarDate IS NULL OR a.HuanCarDate >= ?)"), {end});
    // The three ? of the select list come first: end for CarDate, then the day's start and end for
    // CarEndDate, before the scope values and the HuanCarDate bound.
    open.binds = QVariantList{end, c.range.from, end} + open.binds;
    // ZulinZhong counts orders taken before the day's end and not returned by then; Daoqi,
    // replacing the business figure of that name, counts those due in the day with no return time
    // at all.
    const QSqlRecord counts = Sql::rows(db, s("SELECT SUM(CASE WHEN a.CarDate < ? THEN 1 ELSE 0 END), "
                                              "SUM(CASE WHEN a.HuanCarDate IS NULL AND a.CarEndDate >= ? AND a.CarEndDate < ? THEN 1 ELSE 0 END) "
                                              "FROM CarRepInfo a") + open.sql(),
                                      open.binds).value(0);
    r.insert(s("ZulinZhong"), read(counts.value(0), Kind::Count));
    r.insert(s("Daoqi"), read(counts.value(1), Kind::Count));

    // The day's orders by store: the leading store by rental receivable and
    // what is still owed on them.
    Where day_ = sourceWhere(c, s("a"), s("a.CarDate")).add(s(kLiveOrder));
    QString leader;
    Money best, owed;
    bool any = false;
    // Groups by store name through a LEFT JOIN, so orders whose store is not in Department form
    // one NULL-named group.
    for (const QSqlRecord &row : Sql::rows(db, s("SELECT d.DepartName, SUM(a.SumMoneys), SUM(a.SumQKMoney) FROM CarRepInfo a "
                                                 "LEFT JOIN Department d ON d.DepartID = a.DepartID")
                                                   + day_.sql() + s(" GROUP BY d.DepartName"),
                                         day_.binds)) {
        const QString name = row.value(0).toString();
        const Money v = Money::fromVariant(row.value(1));
        // owed is summed before the NULL check, so it covers every order of the day, named store
        // or not.
        owed += Money::fromVariant(row.value(2));
        if (row.value(0).isNull()) continue;   // an order of no store leads nothing
        // The highest receivable wins; a tie goes to the name that sorts first, so the result does
        // not depend on row order.
        if (!any || v > best || (v == best && name < leader)) {
            leader = name;
            best = v;
            any = true;
        }
    }
    r.insert(s("DepartName"), leader);
    // The day's top salesperson by weighted receivable, a tie going to the name that sorts first;
    // day_'s conditions act on the share table's carried columns. Salespeople missing from
    // DepartPeson are left out by the JOIN.
    const auto seller = Sql::rows(db, s("SELECT p.C_name, SUM(a.SumMoneys * a.Wt) AS v FROM ") + s(kSalesShares)
                                          + s(" JOIN DepartPeson p ON p.C_code = a.Ywy") + day_.sql()
                                          + s(" GROUP BY p.C_name ORDER BY v DESC, p.C_name LIMIT 1"),
                                  day_.binds);
    // Empty when no salesperson had an order that day.
    r.insert(s("YewuName"), seller.isEmpty() ? QString() : seller.first().value(0).toString());

    // The five spare figures, named here.
    const QStringList captions{s("租赁应收"), s("租赁欠款"), s("其他差额"), s("收付实额"), QString()};
    // OntherCaption1..5 and OntherNote1..5 pair a caption with a Money; the fifth slot holds an
    // empty caption and a default Money.
    const QList<Money> values{m(r, "SumMoneys"), owed, m(r, "OnthCYMoneys"), m(r, "SFKCY"), Money()};
    for (int i = 0; i < 5; ++i) {
        r.insert(s("OntherCaption") + QString::number(i + 1), captions[i]);
        r.insert(s("OntherNote") + QString::number(i + 1), QVariant::fromValue(values[i]));
    }
    return r;
}

// Indexed by the filter's ranking number; an index outside the list ranks by SumMoneys.
QStringList storeRankingFields()
{
    return {s("SumDan"),      s("HySumDan"),     s("NoHySumDan"),   s("SumYjsDan"),   s("SumWjsDan"), s("Sumday"),   s("SumHour"),
            s("SumMin"),      s("SumCarNumber"), s("SumMoneys"),    s("AvgMoneys"),   s("SumShoukMoney"), s("SumQKMoney"),
            s("YajinMoneys"), s("YTYajinMoney"), s("SyYajinMoney"), s("SumSellDan"),  s("SumSellMoney"), s("NewhySum"),
            s("HuiyuanSum"),  s("DhNumber"),     s("CZMoneys"),     s("DKMoneys"),    s("DJQMoney"),  s("SkMoneys"),  s("FKMoneys"),
            s("CYMoneys")};
}

// Indexed by the customer filter's ranking number, with SumMoneys for any other.
QStringList customerRankingFields()
{
    return {s("SumMoneys"), s("SumShoukMoney"), s("SumQKMoney"), s("YajinMoneys"), s("YTYajinMoney"), s("SyYajinMoney"), s("SumDan"),
            s("SumYjsDan"), s("SumWjsDan"),     s("Sumday"),     s("SumHour"),     s("SumMin"),       s("SumCarNumber"), s("SumSellDan"),
            s("SumSellMoney"), s("BegMoneys"),  s("CZMoneys"),   s("DKMoneys"),    s("EndMoneys"),    s("DanMoneys"),    s("BegJifen"),
            s("CZJifen"),   s("DhNumber"),      s("DHJifen"),    s("EndJifen"),    s("DanJifen")};
}

// Indexed by the salesperson filter's ranking number, with SumMoneys for any other.
QStringList salespersonRankingFields()
{
    return {s("SumMoneys"),    s("SumShoukMoney"), s("SumQKMoney"), s("YajinMoneys"), s("YTYajinMoney"), s("SyYajinMoney"),
            s("NewSumDan"),    s("NewSumYjsDan"),  s("NewSumWjsDan"), s("NewSumday"),  s("NewSumHour"),   s("NewSumMin"),
            s("NewSumrNum"),   s("InitMoney"),     s("YwMoney"),    s("SkMoney"),     s("EndMoney")};
}

ReportTable P_RepSearch_DepartIDSum(const Database &db, const StoreFilter &f, const QString &userId)
{
    const Ctx c{db, scopeOf(db, userId), f.departId, dayRange(f.from, f.to)};
    const QString dateCol = rentalDateColumn(f.dateKind);
    Groups g;
    const Where plate = plateWhere(db, f.plate);
    // Rental figures plus member and non-member counts and the average receivable; NULLIF turns a
    // zero count into NULL instead of a division by zero.
    QVector<Field> rental = rentalFields({}, {});
    rental << Field{s("HySumDan"), s("SUM(CASE WHEN COALESCE(a.CustomCode, '') <> '' THEN 1 ELSE 0 END)"), Kind::Count}
           << Field{s("NoHySumDan"), s("SUM(CASE WHEN COALESCE(a.CustomCode, '') = '' THEN 1 ELSE 0 END)"), Kind::Count}
           << Field{s("AvgMoneys"), s("SUM(a.SumMoneys) * 1.0 / NULLIF(COUNT(*), 0)"), Kind::Money};
    // The store's rental figures come with the business figures' pass over
    // the same orders, so the receivable is counted once.
    businessFigures(c, g, [](const QString &) { return s("a.DepartID"); }, false, dateCol, plate, rental);
    // HuiyuanSum counts every customer of the store with no date range, since an empty date column
    // adds none.
    group(c, g, s("a.DepartID"), {{s("HuiyuanSum"), s("COUNT(*)"), Kind::Count}}, s("CustomInfo a"), sourceWhere(c, s("a"), {}));
    const auto names = departmentNames(db);
    ReportTable t;
    // Every key is a DepartID, whichever date column the orders use; the store name falls back to
    // the id.
    for (auto it = g.begin(); it != g.end(); ++it) {
        ReportRow r = it.value();
        r.insert(s("DepartID"), it.key().toLongLong());
        r.insert(s("DepartName"), names.value(it.key(), it.key()));
        t.rows << r;
    }
    // Zeros for the rental, business and HuiyuanSum figures before the derived figures are
    // computed.
    fillZeros(t.rows, rental + allBusinessFields() + QVector<Field>{{s("HuiyuanSum"), {}, Kind::Count}});
    for (ReportRow &r : t.rows) {
        deriveBusiness(r);
        // SumSellDan and SumSellMoney copy SellDan and SellMoney under the names the ranking list
        // uses.
        r.insert(s("SumSellDan"), r.value(s("SellDan")));
        r.insert(s("SumSellMoney"), r.value(s("SellMoney")));
    }
    rank(t, storeRankingFields().value(f.ranking, s("SumMoneys")));
    return t;
}

ReportTable P_RepSearch_CarSum(const Database &db, const VehicleFilter &f, const QString &userId)
{
    const Ctx c{db, scopeOf(db, userId), f.departId, dayRange(f.from, f.to)};
    // The outer WHERE narrows vehicles of CarListInfo (alias v) by store, scope, plate, name,
    // colour, car type and charging type; the date range acts only inside the two joined
    // subqueries.
    Where w = sourceWhere(c, s("v"), {});
    const Where plate = plateWhere(db, f.plate, s("v.CarCPH"));
    w.parts << plate.parts;
    w.binds << plate.binds;
    if (!f.carName.isEmpty())
        w.add(s("v.CarName ") + db.dialect().likeOp() + s(" ?") + Sql::likeEscape(), {Sql::likeContains(f.carName)});
    if (!f.colour.isEmpty()) w.add(s("v.CarYanse = ?"), {f.colour});
    // A negative car type or charging type means no filter on it.
    if (f.carType >= 0) w.add(s("v.CarType = ?"), {f.carType});
    if (f.chargingType >= 0) w.add(s("v.RanyouType = ?"), {f.chargingType});
    // Range bounds bound twice per joined source, before the WHERE values.
    const QVariantList range{c.range.from, c.range.toExclusive};
    // One row per vehicle: its rental totals and vehicle-document totals in the range come from
    // two subqueries grouped by plate and LEFT JOINed, so a vehicle with no activity still
    // appears, its counts 0 through COALESCE. CarTypeName is looked up in SBItemValue by the
    // vehicle's type number.
    const QString sql = s(
        "SELECT d.DepartName, (SELECT x.SBValues FROM SBItemValue x WHERE x.ItemID = 4 AND x.ValueOrder = v.CarType) AS CarTypeName, "
        "v.CarCPH, v.CarName, v.CarYanse, "
        "COALESCE(r.ZulinCs, 0), COALESCE(r.UsCarDay, 0), COALESCE(r.UsCarHour, 0), COALESCE(r.UsCarMinute, 0), COALESCE(r.UsCarNumber, 0), "
        "r.SumMoneys, COALESCE(k.WBCs, 0), k.WBFee, COALESCE(k.AddCs, 0), k.AddNumber, k.AddYouFee "
        "FROM CarListInfo v LEFT JOIN Department d ON d.DepartID = v.DepartID "
        "LEFT JOIN (SELECT a.CarCPH, COUNT(*) AS ZulinCs, SUM(COALESCE(a.UsCarDay, 0)) AS UsCarDay, SUM(COALESCE(a.UsCarHour, 0)) AS UsCarHour, "
        "SUM(COALESCE(a.UsCarMinute, 0)) AS UsCarMinute, SUM(COALESCE(a.UsCarNumber, 0)) AS UsCarNumber, SUM(a.SumMoneys) AS SumMoneys "
        "FROM CarRepInfo a WHERE a.CarDate >= ? AND a.CarDate < ? AND ") + s(kLiveOrder) + s(" GROUP BY a.CarCPH) r ON r.CarCPH = v.CarCPH "
        "LEFT JOIN (SELECT a.CarCPH, SUM(CASE WHEN a.DanjuType = 3 THEN 1 ELSE 0 END) AS WBCs, "
        "SUM(CASE WHEN a.DanjuType = 3 THEN COALESCE(a.DanMoney, 0) ELSE 0 END) AS WBFee, "
        "SUM(CASE WHEN a.DanjuType = 4 THEN 1 ELSE 0 END) AS AddCs, SUM(CASE WHEN a.DanjuType = 4 THEN COALESCE(a.DanNumber, 0) ELSE 0 END) AS AddNumber, "
        "SUM(CASE WHEN a.DanjuType = 4 THEN COALESCE(a.DanMoney, 0) ELSE 0 END) AS AddYouFee "
        "FROM CarFuzhuInfo a WHERE a.DanDate >= ? AND a.DanDate < ? GROUP BY a.CarCPH) k ON k.CarCPH = v.CarCPH")
        + w.sql() + s(" ORDER BY d.DepartName, v.CarCPH");
    // Column names and kinds in select order; index i in both matches result column i.
    static const QStringList names{s("DepartName"), s("CarTypeName"), s("CarCPH"), s("CarName"), s("CarYanse"), s("ZulinCs"), s("UsCarDay"),
                                   s("UsCarHour"), s("UsCarMinute"), s("UsCarNumber"), s("SumMoneys"), s("WBCs"), s("WBFee"), s("AddCs"),
                                   s("AddNumber"), s("AddYouFee")};
    static const QList<Kind> kinds{Kind::Text,  Kind::Text,  Kind::Text,  Kind::Text,  Kind::Text,  Kind::Count, Kind::Count, Kind::Count,
                                   Kind::Count, Kind::Count, Kind::Money, Kind::Count, Kind::Money, Kind::Count, Kind::Money, Kind::Money};
    // Binds in statement order: the rental subquery's range, the vehicle-document subquery's
    // range, then the outer WHERE values.
    QSqlQuery q = Sql::exec(db, sql, range + range + w.binds);
    ReportTable t;
    ReportRow total;
    while (q.next()) {
        ReportRow r;
        for (int i = 0; i < names.size(); ++i) {
            const QVariant v = read(q.value(i), kinds[i]);
            r.insert(names[i], v);
            // Columns from ZulinCs (index 5) on are summed into the total row; the first five are
            // text.
            if (i >= 5) merge(total, names[i], v, kinds[i]);
        }
        t.rows << r;
    }
    // The 合计 total row is added only when at least one vehicle was listed, so an empty result
    // stays empty.
    if (!t.rows.isEmpty()) {
        total.insert(s("DepartName"), s("合计"));
        t.rows << total;
    }
    return t;
}

namespace {

// One grouped source of a report: what group() runs.
struct GroupedSource {
    Key key;
    QVector<Field> fields;
    QString from;
    Where where;
};

// The sources of the customer statistics: the grouped figures, the
// members' details and the rental fields.
struct CustomSources {
    // In run order: orders, goods sales, account movements, then cash-desk offsets.
    QVector<GroupedSource> grouped;
    // Not grouped: one row per customer matching the member filters, read separately after the
    // groups.
    Sql::Statement details;
    QVector<Field> rental;
};

CustomSources customSources(const Ctx &c, const CustomerFilter &f)
{
    const Database &db = c.db;
    CustomSources src;
    const QString dateCol = rentalDateColumn(f.dateKind);
    // A customer is its code; a non-member rental is grouped by name and telephone.
    const QString key = s("CASE WHEN COALESCE(a.CustomCode, '') <> '' THEN 'C' || a.CustomCode "
                          "ELSE 'N' || COALESCE(a.UserName, '') || '|' || COALESCE(a.MobilePhone, '') END");
    // Example keys: customer code X gives "CX"; a non-member with name N and phone P gives "NN|P",
    // and the same name and phone on two orders share one row.
    Where orders = sourceWhere(c, s("a"), dateCol).add(s(kLiveOrder));
    const Where plate = plateWhere(db, f.plate);
    orders.parts << plate.parts;
    orders.binds << plate.binds;
    // Without non-members only orders carrying a customer code are read, so no "N" key appears.
    if (!f.withNonMembers) orders.add(s("COALESCE(a.CustomCode, '') <> ''"));
    src.rental = rentalFields({}, {});
    // Non-member rows take their name and phone from their orders, as the MAX of each group.
    src.rental << Field{s("UserName"), s("MAX(a.UserName)"), Kind::Text} << Field{s("MobilePhone"), s("MAX(a.MobilePhone)"), Kind::Text};
    src.grouped << GroupedSource{key, src.rental, s("CarRepInfo a"), orders};
    // Members' goods documents of types 2 and 3, keyed like member orders; only type 2 counts as a
    // sale and a type 3 amount is subtracted from the sales money.
    Where sales = sourceWhere(c, s("a"), s("a.InOutDate")).add(s("a.InOutType IN (2, 3)")).add(s("COALESCE(a.CustomCode, '') <> ''"));
    src.grouped << GroupedSource{s("'C' || a.CustomCode"),
                                 {{s("SumSellDan"), s("SUM(CASE WHEN a.InOutType = 2 THEN 1 ELSE 0 END)"), Kind::Count},
                                  {s("SumSellMoney"), s("SUM(CASE WHEN a.InOutType = 2 THEN a.ReceMoneys ELSE -a.ReceMoneys END)"), Kind::Money}},
                                 s("StoreGoodsInOut a"),
                                 sales};
    // Account movements within and after the range (customer's own store scope).
    const QVariantList range{c.range.from, c.range.toExclusive, c.range.from, c.range.toExclusive, c.range.from, c.range.toExclusive,
                             c.range.toExclusive, c.range.toExclusive, c.range.from, c.range.toExclusive};
    // Every figure starts at the range: earlier movements are not read at all.
    Where accounts = sourceWhere(Ctx{db, c.scope, f.departId, {}}, s("u"), {}).add(s("a.XFDate >= ?"), {c.range.from});
    // The ten values match the fields' ? in order: in-range pairs for CZMoneys, CZJifen and
    // DhNumber, the range end for LaterCz and for LaterJifen, then an in-range pair for DHJifen.
    // Later figures are movements at or after the range end.
    accounts.binds = range + accounts.binds;
    // Keyed by the member's code through CustomInfo; store and scope act on the member's DepartID
    // (alias u), not the movement's. LaterJifen nets points: XFtype 1 adds, types 2 and 3
    // subtract.
    src.grouped << GroupedSource{
        s("'C' || u.CustomCode"),
        {{s("CZMoneys"), s("SUM(CASE WHEN a.XFtype = 1 AND a.XFDate >= ? AND a.XFDate < ? THEN COALESCE(a.CzMoneys, 0) ELSE 0 END)"), Kind::Money},
         {s("CZJifen"), s("SUM(CASE WHEN a.XFtype = 1 AND a.XFDate >= ? AND a.XFDate < ? THEN COALESCE(a.Jifen, 0) ELSE 0 END)"), Kind::Money},
         {s("DhNumber"), s("SUM(CASE WHEN a.XFtype = 2 AND a.XFDate >= ? AND a.XFDate < ? THEN COALESCE(a.DhNumber, 0) ELSE 0 END)"), Kind::Count},
         {s("LaterCz"), s("SUM(CASE WHEN a.XFtype = 1 AND a.XFDate >= ? THEN COALESCE(a.CzMoneys, 0) ELSE 0 END)"), Kind::Money},
         {s("LaterJifen"), s("SUM(CASE WHEN a.XFDate >= ? THEN CASE WHEN a.XFtype = 1 THEN COALESCE(a.Jifen, 0) WHEN a.XFtype IN (2, 3) THEN -COALESCE(a.Jifen, 0) ELSE 0 END ELSE 0 END)"), Kind::Money},
         {s("DHJifen"), s("SUM(CASE WHEN a.XFtype = 2 AND a.XFDate >= ? AND a.XFDate < ? THEN COALESCE(a.Jifen, 0) ELSE 0 END)"), Kind::Money}},
        s("CustomInfo_Xf a JOIN CustomInfo u ON u.CustomID = a.CustomID"),
        accounts};
    // Balance offsets paid at the cash desk.
    const QVariantList two{c.range.from, c.range.toExclusive, c.range.toExclusive};
    Where offsets = sourceWhere(Ctx{db, c.scope, f.departId, {}}, s("a"), {})
                        .add(s("a.SyDate >= ?"), {c.range.from})
                        .add(s("a.SyInout = 0"))
                        .add(s("COALESCE(a.CustomCode, '') <> ''"));
    // The range pair for DKMoneys and the range end for LaterDk go ahead of the WHERE values.
    offsets.binds = two + offsets.binds;
    src.grouped << GroupedSource{s("'C' || a.CustomCode"),
                                 {{s("DKMoneys"), s("SUM(CASE WHEN a.SyDate >= ? AND a.SyDate < ? THEN COALESCE(a.HYMoney, 0) ELSE 0 END)"), Kind::Money},
                                  {s("LaterDk"), s("SUM(CASE WHEN a.SyDate >= ? THEN COALESCE(a.HYMoney, 0) ELSE 0 END)"), Kind::Money}},
                                 s("FinSyInfo a"),
                                 offsets};

    // Customer details; a customer appears only with something in the range.
    Where cw;
    // cw.sql() is therefore always a WHERE clause; with no filter it matches every customer.
    cw.add(s("1 = 1"));
    if (!f.customerType.isEmpty()) cw.add(s("t.TypeName = ?"), {f.customerType});
    if (!f.code.isEmpty()) cw.add(s("u.CustomCode ") + db.dialect().likeOp() + s(" ?") + Sql::likeEscape(), {Sql::likeContains(f.code)});
    if (!f.name.isEmpty()) cw.add(s("u.CustomName ") + db.dialect().likeOp() + s(" ?") + Sql::likeEscape(), {Sql::likeContains(f.name)});
    if (!f.phone.isEmpty()) cw.add(s("u.CustomTel ") + db.dialect().likeOp() + s(" ?") + Sql::likeEscape(), {Sql::likeContains(f.phone)});
    // P_RepSearch_CustomSum reads these columns by index: code 0, name 1, telephone 2, balance 3,
    // points 4, type 5.
    src.details = {s("SELECT u.CustomCode, u.CustomName, u.CustomTel, u.DanMoneys, u.DanJifen, t.TypeName "
                     "FROM CustomInfo u LEFT JOIN CustomInfo_Type t ON t.CustomType = u.CustomType") + cw.sql(),
                   cw.binds};
    return src;
}

} // namespace

// The statements P_RepSearch_CustomSum runs, built from the same sources without running them: the
// grouped ones in order, then the details.
QVector<Sql::Statement> customSumStatements(const Database &db, const CustomerFilter &f, const QString &userId)
{
    const Ctx c{db, scopeOf(db, userId), f.departId, dayRange(f.from, f.to)};
    const CustomSources src = customSources(c, f);
    QVector<Sql::Statement> statements;
    for (const GroupedSource &g : src.grouped) statements << groupStatement(g.key, g.fields, g.from, g.where);
    statements << src.details;
    return statements;
}

ReportTable P_RepSearch_CustomSum(const Database &db, const CustomerFilter &f, const QString &userId)
{
    const Ctx c{db, scopeOf(db, userId), f.departId, dayRange(f.from, f.to)};
    const CustomSources src = customSources(c, f);
    Groups g;
    // The four grouped sources merge into one Groups, so a member's orders, sales, account
    // movements and offsets share the row keyed "C" + code.
    for (const GroupedSource &source : src.grouped) group(c, g, source.key, source.fields, source.from, source.where);
    const QVector<Field> &rental = src.rental;
    // Details are kept for the members with figures in the range only.
    struct Member {
        QString code, name, phone, type;
        Money balance, points;
    };
    // Keyed like the groups, "C" + code.
    QHash<QString, Member> customers;
    {
        // Details are kept only for members some grouped source produced; customers that match the
        // filters but have no figures are skipped.
        QSqlQuery q = Sql::exec(db, src.details.sql, src.details.binds);
        while (q.next()) {
            const QString key = s("C") + q.value(0).toString();
            if (!g.contains(key)) continue;
            customers.insert(key, Member{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(5).toString(),
                                         Money::fromVariant(q.value(3)), Money::fromVariant(q.value(4))});
        }
    }
    // With any member filter set, non-member rows are dropped below.
    const bool memberFilter = !f.customerType.isEmpty() || !f.code.isEmpty() || !f.name.isEmpty() || !f.phone.isEmpty();
    const QString sumDan = s("SumDan"), sumSellDan = s("SumSellDan"), czMoneys = s("CZMoneys"), dkMoneys = s("DKMoneys"), dhNumber = s("DhNumber");
    ReportTable t;
    for (auto it = g.begin(); it != g.end(); ++it) {
        const bool member = it.key().startsWith(QLatin1Char('C'));
        const auto detail = member ? customers.constFind(it.key()) : customers.constEnd();
        // A member left out by the detail filters has no detail row and is skipped.
        if (member && detail == customers.constEnd()) continue;
        if (!member && (memberFilter || !f.withNonMembers)) continue;
        const ReportRow &figures = it.value();
        // A non-member row needs the order figures to be shown.
        if (!member && !figures.contains(sumDan)) continue;
        // A row shows only with orders, sales, a top-up, an offset or a redemption in the range;
        // later movements alone do not count.
        const bool active = figures.value(sumDan).toLongLong() > 0 || figures.value(sumSellDan).toLongLong() > 0
            || !Money::fromVariant(figures.value(czMoneys)).isZero() || !Money::fromVariant(figures.value(dkMoneys)).isZero()
            || figures.value(dhNumber).toLongLong() > 0;
        if (!active) continue;
        // Moved out of the group; this key's figures are not read from g again.
        ReportRow r = std::move(it.value());
        if (member) {
            r.insert(s("CustomCode"), detail->code);
            r.insert(s("UserName"), detail->name);
            r.insert(s("MobilePhone"), detail->phone);
            r.insert(s("UserType"), detail->type);
            r.insert(s("DanMoneys"), QVariant::fromValue(detail->balance));
            r.insert(s("DanJifen"), QVariant::fromValue(detail->points));
        } else {
            // Non-members keep the UserName and MobilePhone read from their orders.
            r.insert(s("CustomCode"), QString());
            r.insert(s("UserType"), s("非会员"));
        }
        t.rows << std::move(r);
    }
    const QVector<Field> moneyFields{{s("CZMoneys"), {}, Kind::Money}, {s("CZJifen"), {}, Kind::Money}, {s("DhNumber"), {}, Kind::Count},
                                     {s("LaterCz"), {}, Kind::Money},  {s("LaterJifen"), {}, Kind::Money}, {s("DHJifen"), {}, Kind::Money},
                                     {s("DKMoneys"), {}, Kind::Money}, {s("LaterDk"), {}, Kind::Money},
                                     {s("SumSellDan"), {}, Kind::Count}, {s("SumSellMoney"), {}, Kind::Money}, {s("DanMoneys"), {}, Kind::Money},
                                     {s("DanJifen"), {}, Kind::Money}};
    // Zeros for every figure the balance lines read, so a member with orders only still gets
    // balances.
    fillZeros(t.rows, rental + moneyFields);
    for (ReportRow &r : t.rows) {
        // Balance at the end of the range: the present balance less what moved after it.
        const Money end = m(r, "DanMoneys") - m(r, "LaterCz") + m(r, "LaterDk");
        setMoney(r, "EndMoneys", end);
        setMoney(r, "BegMoneys", end - m(r, "CZMoneys") + m(r, "DKMoneys"));
        // Points run the same way: LaterJifen is already net of later redemptions, and points
        // redeemed in the range (DHJifen) are added back for the start.
        const Money endPoints = m(r, "DanJifen") - m(r, "LaterJifen");
        setMoney(r, "EndJifen", endPoints);
        setMoney(r, "BegJifen", endPoints - m(r, "CZJifen") + m(r, "DHJifen"));
        // The helper figures are removed so they do not show as report columns.
        for (const char *tmp : {"LaterCz", "LaterJifen", "LaterDk"}) r.remove(QString::fromLatin1(tmp));
    }
    rank(t, customerRankingFields().value(f.ranking, s("SumMoneys")));
    return t;
}

namespace {

// The staff rows of a person filter, in department and code order.
QVector<ReportRow> staffRows(const Ctx &c, const QString &staffCode, QStringList &codes)
{
    // Staff are narrowed by their own DepartID (alias p), the store and the scope; no date
    // applies.
    Where w = sourceWhere(Ctx{c.db, c.scope, c.departId, {}}, s("p"), {});
    if (!staffCode.isEmpty()) w.add(s("p.C_code = ?"), {staffCode});
    QVector<ReportRow> rows;
    for (const QSqlRecord &r : Sql::rows(c.db, s("SELECT d.DepartName, p.C_code, p.C_name, p.UserClass FROM DepartPeson p "
                                                 "LEFT JOIN Department d ON d.DepartID = p.DepartID")
                                                   + w.sql() + s(" ORDER BY p.DepartID, p.C_code"),
                                         w.binds)) {
        ReportRow row;
        row.insert(s("DepartName"), r.value(0).toString());
        row.insert(s("C_code"), r.value(1).toString());
        row.insert(s("C_name"), r.value(2).toString());
        row.insert(s("PensonSx"), staffRoleText(r.value(3).toInt()));
        rows << row;
        // codes receives each person's code, in row order.
        codes << r.value(1).toString();
    }
    return rows;
}

} // namespace

ReportTable P_RepSearch_Penson(const Database &db, const StaffFilter &f, const QString &userId)
{
    // Counts, per staff member of the filter, of every role they played in documents of the range.
    const Ctx c{db, scopeOf(db, userId), -1, dayRange(f.from, f.to)};
    // Document counts are not narrowed by store: docs carries departId -1, so only the staff list
    // follows f.departId.
    const Ctx docs{db, c.scope, -1, c.range};
    QStringList codes;
    ReportTable t;
    t.rows = staffRows(Ctx{db, c.scope, f.departId, c.range}, f.staffCode, codes);
    // The roles counted, read in one pass per table and date column. Roles
    // of different person columns share the pass by reading each row once
    // per role (a CROSS JOIN to the role numbers) and grouping on the person
    // of that role.
    struct Role { const char *field, *man, *cond; };
    struct Pass { const char *table, *date, *cond; QVector<Role> roles; };
    // Order passes after the first leave out only rows with flag 4, the flag test that kLiveOrder
    // also makes besides FixType.
    static const char *kOpen = "(a.DanjuFlags & 4) = 0";
    // Each pass is one statement over a table by one date column. Roles with the same field name
    // add into one figure: YewuMan and YewuMan2 both count YWNumber, the second only when it
    // differs from the first.
    static const Pass passes[] = {
        {"CarRepInfo", "CarDate", kLiveOrder,
         {{"ZDNumber", "InputMan", nullptr}, {"JSNumber", "JSMan", nullptr}, {"YWNumber", "YewuMan", nullptr},
          {"YWNumber", "YewuMan2", "a.YewuMan2 <> COALESCE(a.YewuMan, '')"}}},
        {"CarFuzhuInfo", "DanDate", nullptr, {{"ZDNumber", "InputMan", nullptr}, {"JSNumber", "JsMan", nullptr}}},
        {"CustomInfo_Xf", "XFDate", nullptr, {{"ZDNumber", "InputMan", nullptr}, {"JSNumber", "JsrMan", nullptr}}},
        {"FinSyInfo", "SyDate", nullptr, {{"ZDNumber", "InputMan", nullptr}, {"JSNumber", "SyMan", nullptr}}},
        {"CarRepInfo", "HuanCarDate", kOpen, {{"HCNumber", "HuanCarMan", nullptr}}},
        {"CarRepInfo", "JiesuanDate", kOpen, {{"JSYNumber", "JiesuanMan", nullptr}}},
        {"CarRepInfo", "TuiyaDate", kOpen, {{"TYNumber", "TuiyaMan", nullptr}}},
        {"CarRepInfo", "PrintDate", kOpen, {{"DYNumber", "PrintMan", nullptr}}},
        {"CarFuzhuInfo", "PrintDate", nullptr, {{"DYNumber", "PrintMan", nullptr}}},
        {"CarRepInfo", "CheckDate", kOpen, {{"SHNumber", "CheckMan", nullptr}}},
        {"CarFuzhuInfo", "CheckDate", nullptr, {{"SHNumber", "CheckMan", nullptr}}},
        {"FinSyInfo", "DuizhangDate", nullptr, {{"DZNumber4", "DuizhangMan", nullptr}}},
        {"qtsk", "InOutDate", "a.InOutType IN (2, 3)", {{"SQNumber5", "SellMan", "a.InOutType = 2"}, {"BXNumber5", "SellMan", "a.InOutType = 3"}}},
    };
    Groups g;
    for (const Pass &p : passes) {
        // The range on the pass's own date column, the scope, and the pass's condition when it has
        // one.
        Where w = sourceWhere(docs, s("a"), s("a.") + s(p.date));
        if (p.cond) w.add(s(p.cond));
        // True when every role reads the same person column, as in the qtsk pass where SellMan
        // takes both SQNumber5 and BXNumber5.
        const bool onePerson = std::all_of(p.roles.begin(), p.roles.end(), [&](const Role &r) { return qstrcmp(r.man, p.roles.first().man) == 0; });
        QStringList fieldNames;
        // Distinct field names, in role order.
        for (const Role &r : p.roles)
            if (!fieldNames.contains(s(r.field))) fieldNames << s(r.field);
        QVector<Field> fields;
        if (onePerson) {
            // One person column: each role is a condition on the same rows.
            for (const QString &name : fieldNames) {
                QStringList conds;
                for (const Role &r : p.roles)
                    if (name == s(r.field)) conds << (r.cond ? s(r.cond) : s("1 = 1"));
                fields << Field{name, s("SUM(CASE WHEN ") + conds.join(s(" OR ")) + s(" THEN 1 ELSE 0 END)"), Kind::Count};
            }
            group(docs, g, s("a.") + s(p.roles.first().man), fields, s(p.table) + s(" a"), w);
            continue;
        }
        // Otherwise each row is read once per role: role i's number is a row of the joined table r
        // and the key is that role's person. For the first pass the key is CASE r.n WHEN 0 THEN
        // a.InputMan ... WHEN 3 THEN CASE WHEN cond THEN a.YewuMan2 END END, and a failed
        // condition gives a NULL key, which group() drops.
        QStringList numbers, persons;
        for (int i = 0; i < p.roles.size(); ++i) {
            const Role &r = p.roles[i];
            numbers << s("SELECT %1 AS n").arg(i);
            const QString man = s("a.") + s(r.man);
            persons << s("WHEN %1 THEN ").arg(i) + (r.cond ? s("CASE WHEN ") + s(r.cond) + s(" THEN ") + man + s(" END") : man);
        }
        for (const QString &name : fieldNames) {
            QStringList ns;
            for (int i = 0; i < p.roles.size(); ++i)
                if (name == s(p.roles[i].field)) ns << QString::number(i);
            // A figure counts the rows of its roles' numbers: YWNumber counts r.n IN (2, 3).
            fields << Field{name, s("SUM(CASE WHEN r.n IN (") + ns.join(s(", ")) + s(") THEN 1 ELSE 0 END)"), Kind::Count};
        }
        group(docs, g, s("CASE r.n ") + persons.join(QLatin1Char(' ')) + s(" END"), fields,
              s(p.table) + s(" a CROSS JOIN (") + numbers.join(s(" UNION ALL ")) + s(") r"), w);
    }
    // Follow-ups carry no department of their own: that of their order,
    // joined only when the operator's scope asks for it.
    Where hf = sourceWhere(docs, s("o"), s("a.HuifangDate"));
    // Scope acts on the order's DepartID (alias o); with an all scope sourceWhere adds no o
    // condition, so the join is left out. Follow-ups are dated by their own HuifangDate.
    group(docs, g, s("a.HuifangMan"), {{s("HFNumber"), s("COUNT(*)"), Kind::Count}},
          c.scope.all ? s("CustomInfo_Hf a") : s("CustomInfo_Hf a LEFT JOIN CarRepInfo o ON o.FixNum = a.ZhuRecNum"), hf);
    static const QStringList fields{s("ZDNumber"), s("JSNumber"), s("YWNumber"), s("HCNumber"), s("JSYNumber"), s("TYNumber"),
                                    s("DYNumber"), s("SHNumber"), s("HFNumber"), s("DZNumber4"), s("SQNumber5"), s("BXNumber5")};
    for (ReportRow &row : t.rows) {
        // A person with no counts gets 0 for each of the twelve figures; SumNumber is their total.
        const ReportRow figures = g.value(row.value(s("C_code")).toString());
        qint64 sum = 0;
        for (const QString &field : fields) {
            const qint64 n = figures.value(field).toLongLong();
            row.insert(field, n);
            sum += n;
        }
        row.insert(s("SumNumber"), sum);
    }
    return t;
}

ReportTable P_RepSearch_Huifang(const Database &db, const StaffFilter &f, const QString &userId)
{
    const Ctx c{db, scopeOf(db, userId), f.departId, dayRange(f.from, f.to)};
    QStringList codes;
    ReportTable t;
    // The staff list by store and scope; the figures come from the salesperson shares.
    t.rows = staffRows(Ctx{db, c.scope, f.departId, c.range}, f.staffCode, codes);
    // Live orders by CarDate in the store and scope; the conditions act on the share table's
    // carried columns.
    Where w = sourceWhere(c, s("a"), s("a.CarDate")).add(s(kLiveOrder));
    // Weighted count of orders whose result equals the grade text: a shared order rated 满意 adds
    // 0.5 to each salesperson's MYNumber.
    auto graded = [](const char *grade) {
        return s("SUM(CASE WHEN a.YewuHuifangResult = '") + s(grade) + s("' THEN a.Wt ELSE 0 END)");
    };
    Groups g;
    // HuifangNumber counts orders with an end follow-up date or flag 32 set.
    group(c, g, s("a.Ywy"),
          {{s("DanjuNumber"), s("SUM(a.Wt)"), Kind::Weighted},
           {s("HuifangNumber"), s("SUM(CASE WHEN a.EndHuifangDate IS NOT NULL OR (a.DanjuFlags & 32) = 32 THEN a.Wt ELSE 0 END)"), Kind::Weighted},
           {s("FCMYNumber"), graded("非常满意"), Kind::Weighted},
           {s("MYNumber"), graded("满意"), Kind::Weighted},
           {s("YBNumber"), graded("一般"), Kind::Weighted},
           {s("NMYNumber"), graded("不满意"), Kind::Weighted},
           {s("FCNMYNumber"), graded("非常不满意"), Kind::Weighted}},
          s(kSalesShares), w);
    static const QStringList fields{s("DanjuNumber"), s("HuifangNumber"), s("FCMYNumber"), s("MYNumber"), s("YBNumber"), s("NMYNumber"), s("FCNMYNumber")};
    for (ReportRow &row : t.rows) {
        const ReportRow figures = g.value(row.value(s("C_code")).toString());
        // A salesperson without shares reads 0.0 for each figure.
        for (const QString &field : fields) row.insert(field, figures.value(field, 0.0).toDouble());
        const double d = row.value(s("DanjuNumber")).toDouble(), h = row.value(s("HuifangNumber")).toDouble();
        row.insert(s("NoHuifangNumber"), d - h);
        // HuifangLv is followed-up orders over all orders; the satisfaction rates are over
        // followed-up orders, so 8 satisfied of 10 followed up gives 80.0. Each is null when its
        // denominator is 0.
        row.insert(s("HuifangLv"), rate(h, d));
        row.insert(s("ManyiLv"), rate(row.value(s("FCMYNumber")).toDouble() + row.value(s("MYNumber")).toDouble(), h));
        row.insert(s("NoManyiLv"), rate(row.value(s("NMYNumber")).toDouble() + row.value(s("FCNMYNumber")).toDouble(), h));
    }
    return t;
}

ReportTable P_RepSearch_YewunanSum(const Database &db, const SalespersonFilter &f, const QString &userId)
{
    const Ctx c{db, scopeOf(db, userId), f.departId, dayRange(f.from, f.to)};
    const QString dateCol = rentalDateColumn(f.dateKind);
    // Orders in the range by the chosen date column; plate, car name and car type match order
    // columns, while colour is looked up in CarListInfo by plate.
    Where w = sourceWhere(c, s("a"), dateCol).add(s(kLiveOrder));
    const Where plate = plateWhere(db, f.plate);
    w.parts << plate.parts;
    w.binds << plate.binds;
    if (!f.carName.isEmpty()) w.add(s("a.CarName ") + db.dialect().likeOp() + s(" ?") + Sql::likeEscape(), {Sql::likeContains(f.carName)});
    if (!f.carType.isEmpty()) w.add(s("a.CarPmtype = ?"), {f.carType});
    if (!f.colour.isEmpty()) w.add(s("EXISTS (SELECT 1 FROM CarListInfo v WHERE v.CarCPH = a.CarCPH AND v.CarYanse = ?)"), {f.colour});
    // a.Ywy is the salesperson of each share row, so this keeps only that person's shares.
    if (!f.staffCode.isEmpty()) w.add(s("a.Ywy = ?"), {f.staffCode});
    Groups g;
    const QVector<Field> rental = rentalFields(s("a.Wt"), s("New"));
    group(c, g, s("a.Ywy"), rental, s(kSalesShares), w);

    // The salesperson's expense account: applications less reimbursements.
    // Every figure ends with the range: later documents are not read at all.
    Where fee = sourceWhere(Ctx{db, c.scope, f.departId, {}}, s("a"), {})
                    .add(s("a.InOutType IN (2, 3)"))
                    .add(s("(a.InOutFlags & 4) = 0"))
                    .add(s("a.InOutDate < ?"), {c.range.toExclusive});
    // The figures' ? in order: the range start for InitMoney, then a range pair each for YwMoney
    // and SkMoney, before the WHERE values. InitMoney nets every document before the range, type 2
    // adding and type 3 subtracting.
    fee.binds = QVariantList{c.range.from, c.range.from, c.range.toExclusive, c.range.from, c.range.toExclusive} + fee.binds;
    // Keyed by SellMan, so these figures join the salesperson's row by code.
    group(c, g, s("a.SellMan"),
          {{s("InitMoney"), s("SUM(CASE WHEN a.InOutDate < ? THEN (CASE WHEN a.InOutType = 2 THEN a.SKMoneys ELSE -a.SKMoneys END) ELSE 0 END)"), Kind::Money},
           {s("YwMoney"), s("SUM(CASE WHEN a.InOutType = 2 AND a.InOutDate >= ? AND a.InOutDate < ? THEN a.SKMoneys ELSE 0 END)"), Kind::Money},
           {s("SkMoney"), s("SUM(CASE WHEN a.InOutType = 3 AND a.InOutDate >= ? AND a.InOutDate < ? THEN a.SKMoneys ELSE 0 END)"), Kind::Money}},
          s("qtsk a"), fee);

    // Every staff member by code, for the name and store; this lookup is not scoped.
    QHash<QString, QSqlRecord> people;
    for (const QSqlRecord &r : Sql::rows(db, s("SELECT p.C_code, p.C_name, d.DepartName FROM DepartPeson p LEFT JOIN Department d ON d.DepartID = p.DepartID")))
        people.insert(r.value(0).toString(), r);
    ReportTable t;
    for (auto it = g.begin(); it != g.end(); ++it) {
        if (!it.value().contains(s("NewSumDan"))) continue;   // only salespeople with orders in the range
        // The fee pass is not filtered by staffCode, so its other keys are skipped here.
        if (!f.staffCode.isEmpty() && it.key() != f.staffCode) continue;
        ReportRow r = it.value();
        const QSqlRecord p = people.value(it.key());
        r.insert(s("C_code"), it.key());
        // A code missing from DepartPeson shows as its own name, with no store.
        r.insert(s("YewuManName"), p.isEmpty() ? it.key() : p.value(1).toString());
        r.insert(s("DepartName"), p.isEmpty() ? QString() : p.value(2).toString());
        t.rows << r;
    }
    fillZeros(t.rows, rental + QVector<Field>{{s("InitMoney"), {}, Kind::Money}, {s("YwMoney"), {}, Kind::Money}, {s("SkMoney"), {}, Kind::Money}});
    // EndMoney = InitMoney + YwMoney - SkMoney, e.g. 100 + 300 - 250 = 150.
    for (ReportRow &r : t.rows) setMoney(r, "EndMoney", m(r, "InitMoney") + m(r, "YwMoney") - m(r, "SkMoney"));
    rank(t, salespersonRankingFields().value(f.ranking, s("SumMoneys")));
    return t;
}

} // namespace ReportQueries
