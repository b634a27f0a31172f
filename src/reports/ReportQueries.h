#pragma once
#include "db/Database.h"
#include "db/Money.h"
#include "db/Sql.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <QVector>

// The decision reports: each report procedure of the shop's server is a
// function here, named after it. They read rentals, sales and purchases,
// the cash journal, customer accounts, vehicle documents, other-money
// documents, follow-ups and complaints, group them with portable SQL (every
// filter bound) and merge the figures of each source by period, store,
// vehicle, customer or person. docs/reports.md defines every figure.
//
// Money figures are Money, counts are qint64 (double where a document with
// two salespeople counts 0.5 for each), rates are double percentages or a
// null value when the divisor is 0, dates are QDateTime.
namespace ReportQueries {

using ReportRow = QVariantHash;

struct ReportTable {
    QVector<ReportRow> rows;
    int size() const { return rows.size(); }
    QVariant value(int row, const QString &field) const { return rows.value(row).value(field); }
    Money money(int row, const QString &field) const { return Money::fromVariant(value(row, field)); }
};

// The departments an operator may see (DataGuanxia, kind 0); `all` for the
// administrator "admin" and for an operator without rows, as at login.
struct Scope {
    bool all = true;
    QList<qint64> ids;
};
Scope scopeOf(const Database &db, const QString &userId);

// The one place where a picked end date becomes the exclusive bound of a
// range: a report covers from <= date < to + 1 day.
struct DayRange {
    QDate from, toExclusive;
};
DayRange dayRange(const QDate &from, const QDate &to);

// Which date of the rental orders a range applies to ("租赁日期" ...
// "退押日期"); an index outside 0..7 means the rental date.
QString rentalDateColumn(int dateKind);
QStringList dateKindNames();

enum class Grouping { Day, Month, Year, Store };

// Business totals and profit totals: one row per day ("yyyy-MM-dd"),
// month ("yyyy-MM"), year ("yyyy") or store (its name) in DangqianDate.
// `to` is the picked end date itself.
ReportTable businessTotals(const Database &db, Grouping g, const QDate &from, const QDate &to, qint64 departId, const QString &userId);
ReportTable profitTotals(const Database &db, Grouping g, const QDate &from, const QDate &to, qint64 departId, const QString &userId);

ReportTable P_RepSearch_YingyeDaySum(const Database &db, const QDate &from, const QDate &to, qint64 departId, const QString &userId);
ReportTable P_RepSearch_YingyeMonthSum(const Database &db, const QDate &from, const QDate &to, qint64 departId, const QString &userId);
ReportTable P_RepSearch_YingyeYearSum(const Database &db, const QDate &from, const QDate &to, qint64 departId, const QString &userId);
ReportTable P_RepSearch_YingyeDepartIDSum(const Database &db, const QDate &from, const QDate &to, qint64 departId, const QString &userId);
ReportTable P_RepSearch_LirunDaySum(const Database &db, const QDate &from, const QDate &to, qint64 departId, const QString &userId);
ReportTable P_RepSearch_LirunMonthSum(const Database &db, const QDate &from, const QDate &to, qint64 departId, const QString &userId);
ReportTable P_RepSearch_LirunYearSum(const Database &db, const QDate &from, const QDate &to, qint64 departId, const QString &userId);
ReportTable P_RepSearch_LirunDepartIDSum(const Database &db, const QDate &from, const QDate &to, qint64 departId, const QString &userId);

// The daily overview: one row for the day.
ReportRow P_RepSearch_DaySum(const Database &db, const QDate &day, const QString &userId);

// Ranking entries of the store, customer and salesperson statistics: the
// field each index orders by (descending).
QStringList storeRankingFields();
QStringList customerRankingFields();
QStringList salespersonRankingFields();

struct StoreFilter {
    int dateKind = 0;
    QDate from, to;        // to: the picked end date
    qint64 departId = -1;
    QString plate;
    int ranking = 9;
};
ReportTable P_RepSearch_DepartIDSum(const Database &db, const StoreFilter &f, const QString &userId);

struct VehicleFilter {
    QDate from, to;
    qint64 departId = -1;
    QString plate, carName, colour;
    qint64 carType = -1, chargingType = -1;
};
// One row per vehicle and, when there is any, a last row of totals
// (DepartName "合计").
ReportTable P_RepSearch_CarSum(const Database &db, const VehicleFilter &f, const QString &userId);

struct CustomerFilter {
    int dateKind = 0;
    QDate from, to;
    qint64 departId = -1;
    QString plate, customerType, code, name, phone;
    bool withNonMembers = true;     // "含非会员"
    int ranking = 0;
};
ReportTable P_RepSearch_CustomSum(const Database &db, const CustomerFilter &f, const QString &userId);
// The statements P_RepSearch_CustomSum runs after the operator's scope, in
// order, with their binds: the grouped figures, then the members' details.
QVector<Sql::Statement> customSumStatements(const Database &db, const CustomerFilter &f, const QString &userId);

struct StaffFilter {
    QDate from, to;
    qint64 departId = -1;
    QString staffCode;      // empty: everyone
};
ReportTable P_RepSearch_Penson(const Database &db, const StaffFilter &f, const QString &userId);
ReportTable P_RepSearch_Huifang(const Database &db, const StaffFilter &f, const QString &userId);

struct SalespersonFilter {
    int dateKind = 0;
    QDate from, to;
    qint64 departId = -1;
    QString staffCode, plate, carName, carType, colour;
    int ranking = 0;
};
ReportTable P_RepSearch_YewunanSum(const Database &db, const SalespersonFilter &f, const QString &userId);

// "人员属性" of a staff member's role bits (UserClass).
QString staffRoleText(int userClass);

} // namespace ReportQueries
