/*
 * Builds the SQL text and bound values for the vehicle list, the cleanup list and the picker. Two
 * select strings join lookup subselects for names onto every CarListInfo column. A FilterBuilder
 * gathers the data-scope condition, the filter conditions and their binds. finish then appends
 * those conditions after an always-true WHERE and returns the order columns separately, so that a
 * paged grid can add ORDER BY itself, or Built::ordered can add it for a plain query.
 */
#include "vehicles/VehicleQueries.h"
#include "core/FilterBuilder.h"

namespace VehicleQueries {

namespace {

// Each lookup is a scalar subselect, so it yields NULL when no matching row exists rather than
// dropping the vehicle. The trailing comma lets the fragments be concatenated ahead of the next
// column.
const QString kTypeName = QStringLiteral(
    "(SELECT x.SBValues FROM SBItemValue x WHERE x.ItemID = 4 AND x.ValueOrder = a.CarType) AS CarTypeName, ");
const QString kChargingName = QStringLiteral(
    "(SELECT x.SBValues FROM SBItemValue x WHERE x.ItemID = 6 AND x.ValueOrder = a.RanyouType) AS RanyouTypeName, ");
const QString kDepartName = QStringLiteral("(SELECT d.DepartName FROM Department d WHERE d.DepartID = a.DepartID) AS DepartName, ");

Built finish(const QString &select, const FilterBuilder &f, const QStringList &order)
{
    // The always-true WHERE keeps the statement valid when the builder adds no condition at all.
    return {select + QStringLiteral(" WHERE 1 = 1") + f.where(), f.binds(), order};
}

QStringList byPlate() { return {QStringLiteral("CarCPH"), QStringLiteral("CarName")}; }

} // namespace

QString vehicleSelect()
{
    // The CASE columns decode flag bits. CarFlag with bit 1 set gets the first label. GuakaoFlag 3
    // gives 3&5=1, which is the first Guakao label, and 3&3=3, which is the second JSFlag label.
    // GuakaoFlag 5 gives 5&5=5 and 5&3=1. a.* comes last.
    return QStringLiteral("SELECT ") + kTypeName + kChargingName
        + QStringLiteral("(SELECT c.ClientName FROM ClientInfo c WHERE c.ClientID = a.ClientID) AS ClientName, ") + kDepartName
        + QStringLiteral(
            "(SELECT p.C_name FROM DepartPeson p WHERE p.C_code = a.JsyMan) AS JsyManName, "
            "CASE WHEN (a.CarFlag & 1) = 1 THEN '已清理' ELSE '正常' END AS CarFlagName, "
            "CASE WHEN (a.GuakaoFlag & 5) = 1 THEN '挂靠中' WHEN (a.GuakaoFlag & 5) = 5 THEN '挂靠终止' ELSE '' END AS GuakaoFlagName, "
            "CASE WHEN (a.GuakaoFlag & 3) = 1 THEN '租赁费比列' WHEN (a.GuakaoFlag & 3) = 3 THEN '固定结算价' ELSE '' END AS JSFlagName, "
            "a.* FROM CarListInfo a");
}

QString cleanupSelect()
{
    // The Department lookup is used twice, once for the owning DepartID and once, under
    // ChuliDepartIDName, for ChuliDepartID.
    return QStringLiteral("SELECT ") + kTypeName + kChargingName + kDepartName
        + QStringLiteral(
            "(SELECT d.DepartName FROM Department d WHERE d.DepartID = a.ChuliDepartID) AS ChuliDepartIDName, "
            "(SELECT x.SBValues FROM SBItemValue x WHERE x.ItemID = 19 AND x.ValueOrder = a.ChuliFlag) AS ChuliFlagName, "
            "(SELECT p.C_name FROM DepartPeson p WHERE p.C_code = a.ChuliMan) AS ChuliManName, "
            "a.* FROM CarListInfo a");
}

void addConditions(FilterBuilder &f, const VehicleFilter &c)
{
    // Free-text fields use contains, while colour uses an exact text match and the ids use
    // equalsId.
    f.contains(QStringLiteral("a.CarCPH"), c.plate);
    f.contains(QStringLiteral("a.CarName"), c.name);
    f.equalsText(QStringLiteral("a.CarYanse"), c.colour);
    f.contains(QStringLiteral("a.CarNotes"), c.notes);
    f.contains(QStringLiteral("a.CarAdder"), c.parking);
    f.equalsId(QStringLiteral("a.CarType"), c.type);
    f.equalsId(QStringLiteral("a.DepartID"), c.depart);
    f.equalsId(QStringLiteral("a.RanyouType"), c.charging);
    f.equalsId(QStringLiteral("a.ChuliFlag"), c.method);
    // InService requires bit 1 of CarFlag clear and Disposed requires it set. Status::All adds no
    // condition.
    if (c.status == Status::InService) f.add(QStringLiteral("(a.CarFlag & 1) = 0"));
    else if (c.status == Status::Disposed) f.add(QStringLiteral("(a.CarFlag & 1) = 1"));
}

Built vehicleList(const Database &db, const VehicleFilter &filter)
{
    FilterBuilder f(db.dialect());
    // The operator's data scope is added before the filter's own conditions.
    f.departScope(QStringLiteral("a"));
    addConditions(f, filter);
    return finish(vehicleSelect(), f, byPlate());
}

Built cleanupList(const Database &db, const VehicleFilter &filter)
{
    FilterBuilder f(db.dialect());
    f.departScope(QStringLiteral("a"));
    // A copy with the status forced to Disposed, so the caller's status never reaches the SQL.
    VehicleFilter disposed = filter;
    disposed.status = Status::Disposed;
    addConditions(f, disposed);
    return finish(cleanupSelect(), f, byPlate());
}

Built pickerList(const Database &db, const QString &text, bool allVehicles)
{
    FilterBuilder f(db.dialect());
    // Only the scoped picker limits rows to in-service vehicles within the data scope. The
    // all-vehicles picker has no condition apart from the text.
    if (!allVehicles) {
        f.add(QStringLiteral("(a.CarFlag & 1) = 0"));
        f.departScope(QStringLiteral("a"));
    }
    // COALESCE keeps one NULL column from making the whole concatenation NULL. Since the four
    // columns are joined without a separator, text spanning the end of the plate and the start of
    // the name also matches.
    f.contains(QStringLiteral("COALESCE(a.CarCPH, '') || COALESCE(a.CarName, '') || COALESCE(a.CarYanse, '') || "
                              "COALESCE(a.CarPailiang, '')"),
               text);
    QStringList order{QStringLiteral("CarCPH"), QStringLiteral("CarName"), QStringLiteral("CarYanse"), QStringLiteral("CarPailiang")};
    // The scoped picker groups rows by DepartName first.
    if (!allVehicles) order.prepend(QStringLiteral("DepartName"));
    return finish(vehicleSelect(), f, order);
}

} // namespace VehicleQueries
