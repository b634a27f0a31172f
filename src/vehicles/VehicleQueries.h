#pragma once
#include "db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class FilterBuilder;

// The SQL behind the vehicle list, the cleanup list and the vehicle
// pickers: fixed text plus bound values, built from what the operator chose.
namespace VehicleQueries {

// A select without ORDER BY (a paged grid adds its own), its bound values
// and the result columns it is ordered by.
struct Built {
    QString sql;
    QVariantList binds;
    QStringList order;
    // The select with its ORDER BY, for a plain query.
    QString ordered() const { return sql + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")); }
};

// "正常", "已清理", "全部"
enum class Status { InService = 0, Disposed = 1, All = 2 };

struct VehicleFilter {
    QString plate, name, notes, parking;   // typed text anywhere
    QString colour;                        // exactly
    qint64 type = -1, depart = -1, charging = -1, method = -1;   // ids, -1 any
    Status status = Status::InService;
};

// Every column of CarListInfo plus CarTypeName, RanyouTypeName, ClientName,
// DepartName, JsyManName, CarFlagName, GuakaoFlagName and JSFlagName.
// No WHERE, no ORDER BY.
QString vehicleSelect();
// The cleanup list's columns: every column plus CarTypeName,
// RanyouTypeName, DepartName, ChuliDepartIDName, ChuliFlagName and
// ChuliManName.
QString cleanupSelect();

// The filter's conditions, appended to `f` (the data scope is the caller's).
void addConditions(FilterBuilder &f, const VehicleFilter &filter);

// The whole list within the operator's data scope, ordered by plate and name.
Built vehicleList(const Database &db, const VehicleFilter &filter);
// Disposed vehicles within the scope (the status of the filter is ignored).
Built cleanupList(const Database &db, const VehicleFilter &filter);

// The picker's rows: plate, name, colour or displacement containing `text`
// (all when blank). In service only and within the data scope, ordered by
// store, plate, name, colour and displacement; or, with `allVehicles`,
// every vehicle ordered by plate, name, colour and displacement.
Built pickerList(const Database &db, const QString &text, bool allVehicles);

} // namespace VehicleQueries
