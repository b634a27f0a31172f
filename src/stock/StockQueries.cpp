/*
 * Builds the SQL and binds for the stock query, the goods movement summary and the stock movement
 * query from the filter structs. Each condition goes through a FilterBuilder, so user values are
 * bound rather than spliced into the text. addGoods is the goods part the three share, and whereOf
 * puts a fixed condition ahead of whatever the builder gathered. totals wraps any built select to
 * sum chosen columns. The choice lists give the combo captions whose indices the filter structs
 * carry, so their order must match the index tests in movementQuery.
 */
#include "stock/StockQueries.h"

#include "core/FilterBuilder.h"
#include "db/Sql.h"
#include "stock/StockTables.h"

namespace StockQueries {

namespace {

// A subtree of the catalogue: the node and all its descendants.
} // namespace

// Each text condition applies only when its text is given. The catalogue node matches itself and
// every node whose Paths text contains its id between commas: muluId 5 binds "%,5,%" and 5, so a
// node under 15 does not match.
void addGoods(FilterBuilder &f, const GoodsFilter &g, const QString &alias)
{
    f.contains(alias + QStringLiteral(".SelfCode"), g.selfCode);
    f.contains(alias + QStringLiteral(".GoodsName"), g.goodsName);
    f.contains(alias + QStringLiteral(".Model"), g.model);
    if (g.muluId > 0)
        f.add(alias + QStringLiteral(".MuluID IN (SELECT MuluID FROM GoodsMulu WHERE Paths LIKE ? OR MuluID = ?)"),
              {QStringLiteral("%,") + QString::number(g.muluId) + QStringLiteral(",%"), g.muluId});
}

namespace {

// The fixed condition always leads. The builder's where() is appended exactly as it returns it, so
// this relies on it starting with its own connective when it is not empty.
QString whereOf(const FilterBuilder &f, const QString &fixed)
{
    QString w = QStringLiteral(" WHERE ") + fixed;
    if (!f.isEmpty()) w += f.where();
    return w;
}

// Indexed by range1Column and range2Column, in the same order as dateColumnChoices(), so index 2
// means CheckDate in both places.
const QString kColumns[] = {QStringLiteral("a.InOutDate"), QStringLiteral("a.PrintDate"), QStringLiteral("a.CheckDate"),
                            QStringLiteral("a.NextSkDate")};

// Correlated subselect for a staff member's name from the code held in the given column; it is
// NULL when no staff row has that code.
QString staffName(const QString &column)
{
    return QStringLiteral("(SELECT p.C_name FROM DepartPeson p WHERE p.C_code = ") + column + QStringLiteral(")");
}

} // namespace

// One row per goods item and warehouse in use (ZTFlags 0, TypeFlags 2), through a cross join, so
// goods with no balance row still appear with NULL figures. RowKey packs both ids: goods 42 in
// warehouse 7 gives 42000007, which stays distinct while StoreID is below 1000000. Quantity and
// value sum the balance rows of every condition. The average comes from the 完好 row when there is
// one, otherwise from the first condition by name.
Built stockQuery(const Database &db, const GoodsFilter &goods, qint64 storeId, bool onlyInStock)
{
    FilterBuilder f(db.dialect());
    addGoods(f, goods, QStringLiteral("a"));
    if (storeId > 0) f.equalsId(QStringLiteral("b.StoreID"), storeId);
    const QString balance = QStringLiteral(" FROM StoreGoodsShu x WHERE x.GoodsCode = a.GoodsCode AND x.StoreID = b.StoreID");
    QString sql = QStringLiteral(
        "SELECT CAST(a.GoodsCode AS BIGINT) * 1000000 + b.StoreID AS RowKey, a.GoodsCode, b.StoreID, a.SelfCode, a.GoodsName, a.Model, a.Style, a.Unit, "
        "a.ChucangCode, b.TypeName, a.BuyPrice, a.SalePrice, "
        "(SELECT m.MuluName FROM GoodsMulu m WHERE m.MuluID = a.MuluID) AS MuluName, "
        "(SELECT SUM(x.CurrNumber)") + balance + QStringLiteral(") AS WHNumber, "
        "(SELECT x.AvePrice") + balance + QStringLiteral(" ORDER BY CASE WHEN x.GoodsState = '完好' THEN 0 ELSE 1 END, x.GoodsState LIMIT 1) AS WHAvePrice, "
        "(SELECT SUM(x.SPMoney)") + balance + QStringLiteral(") AS WHMoney "
        "FROM GoodsInfoList a CROSS JOIN YansecimaKf b")
        + whereOf(f, QStringLiteral("b.ZTFlags = 0 AND b.TypeFlags = 2"));
    // SUM over no balance rows is NULL, so the COALESCE drops goods without any row as well. The
    // subselect lets the filter use the WHNumber alias.
    if (onlyInStock) sql = QStringLiteral("SELECT s.* FROM (") + sql + QStringLiteral(") s WHERE COALESCE(s.WHNumber, 0) <> 0");
    return {sql, f.binds()};
}

// Only documents whose CheckDate falls in the range are summed, so documents with no CheckDate
// never count.
Built movementSummary(const Database &db, const SummaryFilter &s)
{
    FilterBuilder f(db.dialect());
    // The range is half-open: a last day D binds the start of D+1, so all of day D is included
    // whatever time CheckDate holds.
    f.add(QStringLiteral("a.CheckDate >= ? AND a.CheckDate < ?"), {s.from.startOfDay(), s.to.addDays(1).startOfDay()});
    if (s.storeId > 0) f.equalsId(QStringLiteral("a.StoreID"), s.storeId);
    if (s.clientId > 0) f.equalsId(QStringLiteral("a.ClientID"), s.clientId);
    if (s.departId > 0) f.equalsId(QStringLiteral("a.DepartID"), s.departId);
    const qsizetype beforeGoods = f.binds().size();
    addGoods(f, s.goods, QStringLiteral("c"));
    // Every goods condition binds its value: the lines need the catalogue
    // only when one was given.
    const bool goodsFiltered = f.binds().size() > beforeGoods;
    if (!s.ownDocsUser.isEmpty()) f.add(QStringLiteral("a.ZDMan = ?"), {s.ownDocsUser});
    // The lines are summed per warehouse and goods item first; names, the
    // catalogue and the current stock (intact goods only, one balance row)
    // are joined to the grouped rows.
    const QString out = QStringLiteral("(a.InOutFlags & 1) = 1");
    const QString in = QStringLiteral("(a.InOutFlags & 1) = 0");
    // The catalogue is joined inside the grouped select only for the goods conditions, which name
    // alias c. The outer select joins it again for the names.
    const QString goodsJoin = goodsFiltered ? QStringLiteral(" JOIN GoodsInfoList c ON c.GoodsCode = b.GoodsCode") : QString();
    // %1 is the incoming test and %2 the outgoing one (InOutFlags bit 0 set means out). Amounts on
    // both sides are at SalePrice. Cost and margin come from outgoing lines only, and a missing
    // CBPrice counts as 0. For example, 3 units sold at 50 with cost 30 give CKMoneyes 150,
    // CKCBMoneyes 90 and Maoli 60.
    const QString grouped = QStringLiteral(
        "SELECT a.StoreID, b.GoodsCode, "
        "SUM(CASE WHEN %1 THEN b.Amount ELSE 0 END) AS RKAmount, "
        "SUM(CASE WHEN %1 THEN b.Amount * b.SalePrice ELSE 0 END) AS RKMoneyes, "
        "SUM(CASE WHEN %2 THEN b.Amount ELSE 0 END) AS CKAmount, "
        "SUM(CASE WHEN %2 THEN b.Amount * b.SalePrice ELSE 0 END) AS CKMoneyes, "
        "SUM(CASE WHEN %2 THEN b.Amount * COALESCE(b.CBPrice, 0) ELSE 0 END) AS CKCBMoneyes, "
        "SUM(CASE WHEN %2 THEN b.Amount * (b.SalePrice - COALESCE(b.CBPrice, 0)) ELSE 0 END) AS Maoli "
        "FROM StoreGoodsInOut a JOIN StoreGoodsInOutDetail b ON b.InOutRecnum = a.InOutRecnum")
                                .arg(in, out)
        + goodsJoin + whereOf(f, QStringLiteral("a.InOutType IN (0,1,2,3,4,5)")) + QStringLiteral(" GROUP BY a.StoreID, b.GoodsCode");
    // Only grouped rows whose goods item still exists survive the inner join. Warehouse, catalogue
    // and the 完好 balance row are left joins and may be NULL.
    const QString inner = QStringLiteral(
        "SELECT g.StoreID, g.GoodsCode, c.MuluID, k.TypeName AS StoreName, m.MuluName, c.SelfCode, c.GoodsName, c.Model, c.Style, "
        "c.Unit, g.RKAmount, g.RKMoneyes, g.CKAmount, g.CKMoneyes, g.CKCBMoneyes, g.Maoli, "
        "x.CurrNumber AS DQNumber, x.AvePrice AS DQAvePrice, x.SPMoney AS DQMoney FROM (")
        + grouped + QStringLiteral(") g JOIN GoodsInfoList c ON c.GoodsCode = g.GoodsCode "
                                   "LEFT JOIN YansecimaKf k ON k.StoreID = g.StoreID LEFT JOIN GoodsMulu m ON m.MuluID = c.MuluID "
                                   "LEFT JOIN StoreGoodsShu x ON x.StoreID = g.StoreID AND x.GoodsCode = g.GoodsCode AND x.GoodsState = ?");
    // MaoliLv has no ELSE, so it is NULL when nothing went out at a price. Maoli 60 over CKMoneyes
    // 150 gives 40.
    const QString sql = QStringLiteral("SELECT s.*, CAST(s.GoodsCode AS BIGINT) * 1000000 + s.StoreID AS RowKey, "
                                       "CASE WHEN s.CKMoneyes <> 0 THEN s.Maoli * 100.0 / s.CKMoneyes END AS MaoliLv FROM (")
                        + inner + QStringLiteral(") s");
    // The 完好 value is bound last because its placeholder comes after all of the grouped select's
    // placeholders in the text.
    return {sql, f.binds() + QVariantList{QStringLiteral("完好")}};
}

// One row per line of kinds 0 to 5, with document, goods, names and derived money columns.
// Documents with InOutFlags bit 16 set are never listed.
Built movementQuery(const Database &db, const MovementFilter &m)
{
    FilterBuilder f(db.dialect());
    f.add(QStringLiteral("(a.InOutFlags & 16) = 0"));
    // An index outside 0–3 (−1 when a range is off) adds nothing. The range is half-open, as in
    // movementSummary.
    if (m.range1Column >= 0 && m.range1Column < 4)
        f.add(kColumns[m.range1Column] + QStringLiteral(" >= ? AND ") + kColumns[m.range1Column] + QStringLiteral(" < ?"),
              {m.from1.startOfDay(), m.to1.addDays(1).startOfDay()});
    if (m.range2Column >= 0 && m.range2Column < 4)
        f.add(kColumns[m.range2Column] + QStringLiteral(" >= ? AND ") + kColumns[m.range2Column] + QStringLiteral(" < ?"),
              {m.from2.startOfDay(), m.to2.addDays(1).startOfDay()});
    if (m.storeId > 0) f.equalsId(QStringLiteral("a.StoreID"), m.storeId);
    if (m.clientId > 0) f.equalsId(QStringLiteral("a.ClientID"), m.clientId);
    if (m.departId > 0) f.equalsId(QStringLiteral("a.DepartID"), m.departId);
    addGoods(f, m.goods, QStringLiteral("c"));
    f.contains(QStringLiteral("a.UserName"), m.userName);
    f.contains(QStringLiteral("a.UserTele"), m.userTele);
    f.contains(QStringLiteral("a.UserAddress"), m.userAddress);
    f.contains(QStringLiteral("a.InOutNo"), m.inOutNo);
    f.equalsText(QStringLiteral("a.CustomCode"), m.customCode);
    f.contains(QStringLiteral("a.Note"), m.note);
    f.contains(QStringLiteral("b.Notes"), m.lineNotes);
    // direction 1 keeps incoming documents (bit 0 clear) and 2 keeps outgoing ones; 0 adds
    // nothing.
    if (m.direction == 1) f.add(QStringLiteral("(a.InOutFlags & 1) = 0"));
    if (m.direction == 2) f.add(QStringLiteral("(a.InOutFlags & 1) = 1"));
    // Indexed by printState, in the order of printStateChoices(). Bit 2 is tested as printed and
    // bit 4 as audited, so entry 4 ("已打印未审核") needs (flags & 6) = 2: printed and not audited.
    static const char *const printStates[] = {"", "(a.InOutFlags & 2) = 0", "(a.InOutFlags & 2) = 2", "(a.InOutFlags & 4) = 0",
                                              "(a.InOutFlags & 6) = 2", "(a.InOutFlags & 4) = 4"};
    if (m.printState > 0 && m.printState < 6) f.add(QString::fromLatin1(printStates[m.printState]));
    // Every pay state also limits rows to kinds 0 to 3, so choosing one drops kinds 4 and 5.
    const QString docs = QStringLiteral("a.InOutType IN (0,1,2,3) AND ");
    switch (m.payState) {
    case 1: f.add(docs + QStringLiteral("COALESCE(a.SYmoneys, 0) = 0 AND COALESCE(a.DJMoneys, 0) <> 0")); break;
    case 2: f.add(docs + QStringLiteral("COALESCE(a.SYmoneys, 0) <> 0 AND COALESCE(a.DJMoneys, 0) <> COALESCE(a.SYmoneys, 0)")); break;
    // Both sides fall back to 0, so a document with no amounts at all also counts as "已全款".
    case 3: f.add(docs + QStringLiteral("COALESCE(a.DJMoneys, 0) = COALESCE(a.SYmoneys, 0)")); break;
    case 4:
        // Less than N days ahead of today, overdue ones included.
        f.add(docs + QStringLiteral("COALESCE(a.DJMoneys, 0) <> 0 AND COALESCE(a.DJMoneys, 0) <> COALESCE(a.SYmoneys, 0) "
                                    "AND a.NextSkDate IS NOT NULL AND a.NextSkDate < ?"),
              {m.today.addDays(m.payDaysAhead).startOfDay()});
        break;
    default: break;
    }
    // −1 means any kind. The screen maps its combo index i to InOutType i − 1.
    if (m.kind >= 0) f.add(QStringLiteral("a.InOutType = ?"), {m.kind});
    if (!m.personCode.isEmpty()) {
        switch (m.personRole) {
        // Either salesperson field matches; the same code is bound twice.
        case 1: f.add(QStringLiteral("a.SellMan = ? OR a.SellMan2 = ?"), {m.personCode, m.personCode}); break;
        case 2: f.equalsText(QStringLiteral("a.CheckMan"), m.personCode); break;
        case 3: f.equalsText(QStringLiteral("a.ZDMan"), m.personCode); break;
        case 4: f.equalsText(QStringLiteral("a.PrintMan"), m.personCode); break;
        default: break;
        }
    }
    // The scope is SQL text spliced after "a.", not a bound value, so it must already have passed
    // the caller's isValidDepartScope check.
    if (!m.departScope.isEmpty()) f.add(QStringLiteral("a.") + m.departScope + QStringLiteral(" OR a.DepartID IS NULL"));
    if (!m.ownDocsUser.isEmpty()) f.add(QStringLiteral("a.ZDMan = ?"), {m.ownDocsUser});

    const QString sql =
        QStringLiteral("SELECT b.MXRecNum, a.InOutRecnum, a.InOutType, a.InOutNo, a.InOutDate, a.StoreID, a.ClientID, a.DepartID, "
                       "a.InOutFlags, a.YewuFlag, a.SYmoneys, a.DJMoneys, a.NextSkDate, a.UserName, a.UserTele, a.UserAddress, "
                       "a.CustomCode, a.Note, a.CheckDate, a.PrintDate, a.ZDMan, a.SellMan, a.CheckMan, a.PrintMan, "
                       "c.SelfCode, c.ChucangCode, c.GoodsName, c.Model, c.Style, c.Unit, b.GoodsState, b.Amount, b.SalePrice, b.CBPrice, b.Notes, "
                       "COALESCE(a.DJMoneys, 0) - COALESCE(a.SYmoneys, 0) AS WSMoneys, b.Amount * b.SalePrice AS Moneyes, "
                       "CASE WHEN (a.InOutFlags & 1) = 1 THEN b.Amount * COALESCE(b.CBPrice, 0) END AS CBMoneyes, ")
        + Stock::kindTextSql(QStringLiteral("a")) + QStringLiteral(" AS InOutTypeName, ") + Stock::movementStateSql(QStringLiteral("a"))
        + QStringLiteral(" AS InoutName, m.MuluName, k.TypeName AS StoreName, cl.ClientName, d.DepartName, ")
        + staffName(QStringLiteral("a.ZDMan")) + QStringLiteral(" AS ZDManName, ") + staffName(QStringLiteral("a.SellMan"))
        + QStringLiteral(" AS SellManName, ") + staffName(QStringLiteral("a.SellMan2")) + QStringLiteral(" AS SellManName2, ")
        + staffName(QStringLiteral("a.CheckMan")) + QStringLiteral(" AS CheckManName, ") + staffName(QStringLiteral("a.PrintMan"))
        + QStringLiteral(" AS PrintManName, ") + staffName(QStringLiteral("a.ShiyongMan")) + QStringLiteral(" AS ShiyongManName ")
        + QStringLiteral("FROM StoreGoodsInOut a JOIN StoreGoodsInOutDetail b ON b.InOutRecnum = a.InOutRecnum "
                         "JOIN GoodsInfoList c ON c.GoodsCode = b.GoodsCode LEFT JOIN GoodsMulu m ON m.MuluID = c.MuluID "
                         "LEFT JOIN YansecimaKf k ON k.StoreID = a.StoreID LEFT JOIN ClientInfo cl ON cl.ClientID = a.ClientID "
                         "LEFT JOIN Department d ON d.DepartID = a.DepartID")
        + whereOf(f, QStringLiteral("a.InOutType IN (0,1,2,3,4,5)"));
    return {sql, f.binds()};
}

// Wraps the built select as a derived table and reads one row of sums, in the order of columns,
// with the same binds. If no row comes back, every column gets Money().
QVector<Money> totals(const Database &db, const Built &b, const QStringList &columns)
{
    QStringList sums;
    for (const QString &c : columns) sums << QStringLiteral("SUM(t.") + c + QLatin1Char(')');
    const auto rows = Sql::rows(db, QStringLiteral("SELECT ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + b.sql
                                        + QStringLiteral(") t"),
                                b.binds);
    QVector<Money> out;
    for (int i = 0; i < columns.size(); ++i) out << (rows.isEmpty() ? Money() : Money::fromVariant(rows[0].value(i)));
    return out;
}

// Entry i is MovementFilter::printState i; the blank entry 0 means any. payStateChoices and
// personRoleChoices index payState and personRole in the same way.
const QStringList &printStateChoices()
{
    static const QStringList c{QString(), QStringLiteral("未打印"), QStringLiteral("已打印"), QStringLiteral("未审核"),
                               QStringLiteral("已打印未审核"), QStringLiteral("已审核")};
    return c;
}

const QStringList &payStateChoices()
{
    static const QStringList c{QString(), QStringLiteral("未收付款"), QStringLiteral("已收付部分"), QStringLiteral("已全款"),
                               QStringLiteral("预约收付款")};
    return c;
}

const QStringList &kindChoices()
{
    static const QStringList c = [] {
        QStringList out{QString()};
        // A blank entry, then kindText of every kind from 0 to Stocktake, so entry i is InOutType
        // i − 1.
        for (int t = 0; t <= Stock::Stocktake; ++t) out << Stock::kindText(t);
        return out;
    }();
    return c;
}

const QStringList &dateColumnChoices()
{
    // There is no blank entry, because a checkbox switches each range on. The indices are
    // kColumns' indices.
    static const QStringList c{QStringLiteral("制单日期"), QStringLiteral("打印日期"), QStringLiteral("审核日期"), QStringLiteral("收付款日期")};
    return c;
}

const QStringList &personRoleChoices()
{
    static const QStringList c{QString(), QStringLiteral("销售员责任人"), QStringLiteral("审核人"), QStringLiteral("制单员"),
                               QStringLiteral("打印员")};
    return c;
}

} // namespace StockQueries
