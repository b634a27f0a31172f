/*
 * Implements the save, audit, under-repair and statistics rules of the maintenance and charging
 * documents, which share one table and differ by DanjuType. A save runs in a fixed order: fill in
 * the handler, run the kind's checks, recompute DanMoney, then pass the record to Documents::save.
 * Auditing hands moveNextMaintenance to Documents::audit as a callback. The table definition and
 * both kinds are function-local statics, built on first use and shared by every caller. The
 * under-repair queries are all built from one row condition, and statistics assembles a filtered,
 * grouped query.
 */
#include "vehicles/MaintenanceService.h"
#include "db/RecordChecks.h"
#include "core/FilterBuilder.h"
#include "db/InputError.h"
#include "db/Sql.h"

#include <QSqlRecord>

namespace MaintenanceService {

namespace {

// Names are Latin-1 column identifiers, while captions are UTF-8 because they hold Chinese text.
ColumnDef col(const char *name, ColumnType type, const char *caption, int length = 0)
{
    return {QString::fromLatin1(name), type, length, QString::fromUtf8(caption)};
}

// A null column gives nullopt rather than zero, so maintenanceTotal can tell a fee left empty from
// a fee of 0.
std::optional<Money> moneyOf(const Record &r, const QString &column)
{
    if (r.isNull(column)) return std::nullopt;
    return r.money(column);
}

// An absent amount becomes a null QVariant, so DanMoney is stored as NULL rather than 0.
QVariant stored(const std::optional<Money> &m) { return m ? QVariant::fromValue(*m) : QVariant(); }

// Throws on the first blank column, so the order of the need calls is the order in which the
// operator sees the errors.
void need(const Record &r, const char *column, const char *message)
{
    const QString c = QString::fromLatin1(column);
    if (isBlank(r, c)) throw InputError(QString::fromUtf8(message), c);
}

// Both kinds use the Danhao number and the DanDate date of one table. typeColumn and typeValue
// confine each kind to the rows of its DanjuType.
Documents::DocumentKind makeKind(int type, int serial, int firstRight, const char *module, const char *noun)
{
    Documents::DocumentKind k = Documents::danjuKind(table(), QStringLiteral("Danhao"), serial, QStringLiteral("DanDate"), firstRight,
                                                     QString::fromUtf8(module), QString::fromUtf8(noun));
    k.typeColumn = QStringLiteral("DanjuType");
    k.typeValue = type;
    return k;
}

} // namespace

const TableDef &table()
{
    static const TableDef def{QStringLiteral("CarFuzhuInfo"), QStringLiteral("Recnum"), {
        col("Recnum", ColumnType::Integer, "记录号"),
        col("DanjuType", ColumnType::Integer, "单据类型"),
        col("Danhao", ColumnType::Text, "单据编号"),
        col("DanDate", ColumnType::DateTime, "制单日期"),
        col("CarCPH", ColumnType::Text, "车牌号"),
        col("DanLianxiName", ColumnType::Text, "维保公司"),
        col("DanLianxiAdder", ColumnType::Text, "联系地址"),
        col("DanLianxiTel", ColumnType::Text, "联系电话"),
        col("RanyouType", ColumnType::Integer, "保养类型"),
        col("InfoCode", ColumnType::Text, "维保单号"),
        col("DanjuName", ColumnType::Text, "维保内容"),
        col("DanjuName2", ColumnType::Text, "处理措施"),
        col("BeginDate", ColumnType::DateTime, "维保日期"),
        col("EndDate", ColumnType::Date, "完工日期"),
        col("NextDate", ColumnType::Date, "下次保养"),
        col("DanPrice", ColumnType::Money, "上门费"),
        col("DanPrice2", ColumnType::Money, "人工费"),
        col("DanPrice3", ColumnType::Money, "材料费"),
        col("DanPrice4", ColumnType::Money, "其他费"),
        col("DanNumber", ColumnType::Decimal, "充电量"),
        col("DanMoney", ColumnType::Money, "总费用"),
        col("DepartID", ColumnType::Integer, "部门"),
        col("JsMan", ColumnType::Text, "经办人"),
        col("InputMan", ColumnType::Text, "制单人"),
        col("InPutDate", ColumnType::DateTime, "录入时间"),
        col("DanjuFlag", ColumnType::Flags, "单据状态"),
        col("PrintNum", ColumnType::Integer, "打印次数"),
        col("PrintMan", ColumnType::Text, "打印人"),
        col("PrintDate", ColumnType::DateTime, "打印日期"),
        col("CheckMan", ColumnType::Text, "审核人"),
        col("CheckDate", ColumnType::DateTime, "审核日期"),
        col("Notes", ColumnType::Text, "备注"),
    }};
    return def;
}

const Documents::DocumentKind &maintenanceKind()
{
    // Type 3 is the value that moveNextMaintenance and underRepairRows test for.
    static const Documents::DocumentKind k = makeKind(3, 6, RightMaintenanceAdd, "维修保养", "维修保养单号：");
    return k;
}

const Documents::DocumentKind &chargingKind()
{
    static const Documents::DocumentKind k = makeKind(4, 7, RightChargingAdd, "加油充电记录", "加油充电记录单号：");
    return k;
}

// Example: fees {100, null, 50, null} give 150, and {null, null} gives nullopt. {100, -100} sums
// to 0, which also gives nullopt.
std::optional<Money> maintenanceTotal(const QList<std::optional<Money>> &fees)
{
    Money sum;
    bool any = false;
    for (const auto &f : fees) {
        if (!f) continue;
        sum = sum + *f;
        any = true;
    }
    if (!any || sum == Money()) return std::nullopt;
    return sum;
}

// Example: a price of 1.50 and a quantity of 40 give 60.00. A quantity of 0 gives an amount of 0,
// which returns nullopt.
std::optional<Money> chargingAmount(const std::optional<Money> &price, const std::optional<Money> &quantity)
{
    if (!price || !quantity) return std::nullopt;
    const Money amount = *price * *quantity;
    if (amount == Money()) return std::nullopt;
    return amount;
}

Record withHandler(Record doc, const QString &userId)
{
    // Because of trimmed(), a handler made only of spaces counts as missing and is replaced.
    if (doc.text(QStringLiteral("JsMan")).trimmed().isEmpty()) doc.setValue(QStringLiteral("JsMan"), userId);
    return doc;
}

void checkMaintenance(const Record &doc)
{
    need(doc, "CarCPH", "车牌号不能为空!");
    need(doc, "DanLianxiName", "维保公司不能为空!");
    need(doc, "RanyouType", "保养类型不能为空!");
    need(doc, "DanjuName", "维保内容不能为空!");
    need(doc, "JsMan", "请选择经办人!");
    need(doc, "DepartID", "请选择部门!");
}

void checkCharging(const Record &doc)
{
    need(doc, "CarCPH", "车牌号不能为空!");
    need(doc, "DanLianxiName", "充电站不能为空!");
    need(doc, "RanyouType", "充电类型不能为空!");
    need(doc, "DanNumber", "充电量不能为空!");
    need(doc, "DanPrice", "单价不能为空!");
    need(doc, "JsMan", "请选择经办人!");
    need(doc, "DepartID", "请选择部门!");
}

Documents::SaveResult saveMaintenance(const Database &db, const std::optional<Record> &loaded, Record doc, const QString &userId)
{
    // The handler is filled in before the checks, so the JsMan check fails only when userId is
    // blank too.
    doc = withHandler(doc, userId);
    checkMaintenance(doc);
    // DanMoney is always recomputed from the four fees, which overwrites any value the record
    // held.
    doc.setValue(QStringLiteral("DanMoney"),
                 stored(maintenanceTotal({moneyOf(doc, QStringLiteral("DanPrice")), moneyOf(doc, QStringLiteral("DanPrice2")),
                                          moneyOf(doc, QStringLiteral("DanPrice3")), moneyOf(doc, QStringLiteral("DanPrice4"))})));
    return Documents::save(db, maintenanceKind(), loaded, doc, userId);
}

Documents::SaveResult saveCharging(const Database &db, const std::optional<Record> &loaded, Record doc, const QString &userId)
{
    doc = withHandler(doc, userId);
    checkCharging(doc);
    // DanNumber, the quantity, is read as Money so that it can be multiplied by the unit price.
    doc.setValue(QStringLiteral("DanMoney"),
                 stored(chargingAmount(moneyOf(doc, QStringLiteral("DanPrice")), moneyOf(doc, QStringLiteral("DanNumber")))));
    return Documents::save(db, chargingKind(), loaded, doc, userId);
}

void moveNextMaintenance(const Database &db, const Record &doc)
{
    // Charging documents pass through unchanged. A null or invalid NextDate also leaves the
    // vehicle alone.
    if (doc.integer(QStringLiteral("DanjuType")) != 3) return;
    const QDate next = doc.date(QStringLiteral("NextDate"));
    if (!next.isValid()) return;
    // Updates every CarListInfo row with that plate; if no row has the plate, nothing changes.
    Sql::exec(db, QStringLiteral("UPDATE CarListInfo SET NextBaoyangDate = ? WHERE CarCPH = ?"),
              {next, doc.text(QStringLiteral("CarCPH"))});
}

Record audit(const Database &db, const Documents::DocumentKind &kind, const QVariant &key, const QString &userId)
{
    // The callback runs for both kinds, because moveNextMaintenance filters by DanjuType itself.
    return Documents::audit(db, kind, key, userId, [](const Database &d, const Record &doc) { moveNextMaintenance(d, doc); });
}

Contact partnerContact(const Database &db, const QString &name)
{
    // The name is trimmed before matching. With duplicate names, LIMIT 1 without ORDER BY returns
    // an arbitrary one of them.
    const auto rows = Sql::rows(db, QStringLiteral("SELECT Address, MobilePhone, TelePhone FROM ClientInfo WHERE ClientName = ? LIMIT 1"),
                                {name.trimmed()});
    if (rows.isEmpty()) return {};
    const QSqlRecord &r = rows.first();
    // Joining and then trimming means a missing mobile or fixed number leaves no stray space.
    return {r.value(0).toString().trimmed(),
            (r.value(1).toString() + QLatin1Char(' ') + r.value(2).toString()).trimmed()};
}

QString underRepairRows(const QString &alias)
{
    // A maintenance row with no EndDate is a repair still under way.
    return QStringLiteral("%1.DanjuType = 3 AND %1.EndDate IS NULL").arg(alias);
}

QString underRepairCondition(const QString &plateColumn)
{
    // plateColumn is pasted in as SQL. For "c.CarCPH" the result is EXISTS (SELECT 1 FROM
    // CarFuzhuInfo r WHERE r.CarCPH = c.CarCPH AND r.DanjuType = 3 AND r.EndDate IS NULL).
    return QStringLiteral("EXISTS (SELECT 1 FROM CarFuzhuInfo r WHERE r.CarCPH = %1 AND ").arg(plateColumn)
        + underRepairRows(QStringLiteral("r")) + QLatin1Char(')');
}

QString underRepairCondition(const QString &plateColumn, const QString &beganBefore)
{
    QString sql = underRepairCondition(plateColumn);
    // Drops the closing parenthesis so the begin-date condition lands inside the subquery, then
    // closes it again.
    sql.chop(1);
    return sql + QStringLiteral(" AND (r.BeginDate IS NULL OR r.BeginDate < %1))").arg(beganBefore);
}

bool isUnderRepair(const Database &db, const QString &plate)
{
    // The query yields 1 only for a matching open repair, and a valid result counts as under
    // repair.
    return Sql::scalar(db, QStringLiteral("SELECT 1 FROM CarFuzhuInfo r WHERE r.CarCPH = ? AND ") + underRepairRows(QStringLiteral("r"))
                               + QStringLiteral(" LIMIT 1"),
                       {plate})
        .isValid();
}

QStringList underRepairPlates(const Database &db)
{
    QStringList plates;
    // DISTINCT lists a vehicle with several open repairs once, and the result is sorted by plate.
    for (const QSqlRecord &r : Sql::rows(db, QStringLiteral("SELECT DISTINCT r.CarCPH FROM CarFuzhuInfo r WHERE ") + underRepairRows(QStringLiteral("r"))
                                                 + QStringLiteral(" ORDER BY r.CarCPH")))
        plates << r.value(0).toString();
    return plates;
}

QVector<StatsRow> statistics(const Database &db, const StatsFilter &f)
{
    // Only these columns may reach the SQL text. Any other dateColumn falls back to BeginDate.
    static const QStringList dateColumns{QStringLiteral("BeginDate"), QStringLiteral("DanDate"), QStringLiteral("EndDate"),
                                         QStringLiteral("PrintDate"), QStringLiteral("CheckDate")};
    FilterBuilder w(db.dialect());
    w.departScope(QStringLiteral("a"));
    // The date condition needs both bounds; with only one, no date condition is added.
    if (f.from.isValid() && f.to.isValid())
        w.dateRange(QStringLiteral("a.") + (dateColumns.contains(f.dateColumn) ? f.dateColumn : dateColumns.first()), f.from, f.to);
    // A negative id means no filter on that column.
    if (f.departId >= 0) w.equalsId(QStringLiteral("a.DepartID"), f.departId);
    if (f.typeId >= 0) w.equalsId(QStringLiteral("a.RanyouType"), f.typeId);
    w.contains(QStringLiteral("a.CarCPH"), f.plate);
    w.contains(QStringLiteral("a.DanLianxiName"), f.company);
    w.contains(QStringLiteral("a.Notes"), f.notes);
    // The value 2 in DanjuFlag marks an audited document: state 1 keeps rows without it, and state
    // 2 keeps rows with it.
    if (f.auditState == 1) w.add(QStringLiteral("(a.DanjuFlag & 2) = 0"));
    if (f.auditState == 2) w.add(QStringLiteral("(a.DanjuFlag & 2) = 2"));

    // Type names come from SBItemValue under item 6 for charging and item 14 for maintenance,
    // matched by ValueOrder to RanyouType.
    const int dictionary = f.charging ? 6 : 14;
    // Maintenance grouped per vehicle has no type split, so its type column is the empty string
    // ''.
    const bool byType = f.charging || f.byCompany;
    const QString group = f.byCompany ? QStringLiteral("a.DanLianxiName") : QStringLiteral("a.CarCPH");
    // LEFT JOINs keep documents whose plate has no vehicle, with empty names. The department comes
    // from the vehicle, not from the document's DepartID.
    QString sql = QStringLiteral("SELECT ") + group + QStringLiteral(", MAX(c.CarName), MAX(d.DepartName), ")
        + (byType ? QStringLiteral("(SELECT v.SBValues FROM SBItemValue v WHERE v.ItemID = %1 AND v.ValueOrder = a.RanyouType LIMIT 1)")
                        .arg(dictionary)
                  : QStringLiteral("''"))
        + QStringLiteral(", COUNT(*), SUM(a.DanPrice), SUM(a.DanPrice2), SUM(a.DanPrice3), SUM(a.DanPrice4), SUM(a.DanMoney), "
                         "SUM(a.DanNumber), MAX(a.BeginDate) FROM CarFuzhuInfo a "
                         "LEFT JOIN CarListInfo c ON c.CarCPH = a.CarCPH LEFT JOIN Department d ON d.DepartID = c.DepartID "
                         "WHERE a.DanjuType = ?")
        + w.where() + QStringLiteral(" GROUP BY ") + group + (byType ? QStringLiteral(", a.RanyouType") : QString())
        + QStringLiteral(" ORDER BY ") + group + (byType ? QStringLiteral(", a.RanyouType") : QString());
    QVector<StatsRow> rows;
    // The DanjuType value is bound first because its placeholder comes before the where text.
    for (const QSqlRecord &r : Sql::rows(db, sql, QVariantList{f.charging ? 4 : 3} + w.binds())) {
        StatsRow row;
        row.group = r.value(0).toString();
        // A company group spans several vehicles, so the car and department names stay empty.
        if (!f.byCompany) {
            row.carName = r.value(1).toString();
            row.departName = r.value(2).toString();
        }
        row.typeName = r.value(3).toString();
        row.count = r.value(4).toInt();
        row.fee1 = Money::fromVariant(r.value(5));
        row.fee2 = Money::fromVariant(r.value(6));
        row.fee3 = Money::fromVariant(r.value(7));
        row.fee4 = Money::fromVariant(r.value(8));
        row.total = Money::fromVariant(r.value(9));
        row.quantity = Money::fromVariant(r.value(10));
        row.latest = Sql::toDate(r.value(11));
        // Example: total 300, quantity 150 and count 3 give averagePrice 2, averageQuantity 50 and
        // averageTotal 100. A quantity of 0 leaves averagePrice empty.
        const Money count = Money::fromInt(row.count);
        if (!row.quantity.isZero()) row.averagePrice = row.total.dividedBy(row.quantity);
        row.averageQuantity = row.quantity.dividedBy(count);
        row.averageTotal = row.total.dividedBy(count);
        rows << row;
    }
    return rows;
}

} // namespace MaintenanceService
