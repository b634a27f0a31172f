#pragma once
#include "db/Database.h"
#include "db/Money.h"

#include <QDate>
#include <QString>
#include <QVariantHash>
#include <QVector>

// The monthly commission and pay run of the staff and its detail queries
// (docs/payroll.md gives every rule).
namespace PayrollService {

// The days of a pay month, both ends included.
struct PayPeriod {
    QDate from, to;
};
// Bit 1 of dayFlag clear: the calendar month. Set: from day `day1` of the
// month before to the day before day `day1` of the pay month; a day that a
// month lacks becomes its last day, so one period ends the day before the
// next begins.
PayPeriod payPeriod(int dayFlag, int day1, int year, int month);
// The same from the settings record (SysSetInfo).
PayPeriod payPeriodOf(const Database &db, int year, int month);

// One salesperson's or driver's share of a settled rental document.
struct DocumentShare {
    QString carCode, plate, carName, departName;
    qint64 departId = 0;
    QDateTime settled;
    QString salesman, salesman2, grade;   // names; the follow-up result
    int days = 0;
    Money rentalFee;
    QString person;                       // staff code of this share
    double weight = 1.0;                  // 0.5 when two share the role
    Money commission;                     // sales / driving commission and daily allowance
    Money followUp;                       // reward (+) or deduction (-) of the follow-up result
    int followGrade = -1;                 // 0 "非常满意" .. 4 "非常不满意", -1 none
};
// Every share of the settled rentals of the period (JiesuanDate within it),
// void orders left out; departId -1 for all departments.
QVector<DocumentShare> documentShares(const Database &db, const PayPeriod &period, qint64 departId = -1);

// A row of "提成明细".
struct DetailRow {
    QDateTime date;
    QString carCode, plate, carName, departName, salesman, salesman2, grade;
    int days = 0;
    Money rentalFee, commission, followUp, total;
};
// One row per document: without a person the shares of everyone on it
// added up, with a person (staffCode) that person's own share only.
QVector<DetailRow> P_ZulinRepCalGs_Mx(const Database &db, const QDate &from, const QDate &to, qint64 departId, const QString &staffCode);

struct RunResult {
    int people = 0;
    int lines = 0;
};
// Runs the pay calculation of a pay month: in one transaction the month's
// pay rows and reward and penalty lines are replaced. Two workstations
// running at once are serialised. Throws DbError (nothing changed).
RunResult P_ZulinRepCalGs(const Database &db, int year, int month, const QString &userId);

// Whether the month has pay rows.
bool isCalculated(const Database &db, int year, int month);

} // namespace PayrollService

namespace PayrollService {
// The pay rows of a month (keys: lower-case column names) as "提成核算" lists them (department, name, the
// calculating operator's name and every FixRepGs column); departId -1 and
// an empty staffCode for everyone.
QVector<QVariantHash> payRows(const Database &db, int year, int month, qint64 departId, const QString &staffCode);
// Reward and penalty lines; from/to invalid: any date; type 0 all, 1..3 JCtype.
QVector<QVariantHash> rewardLines(const Database &db, const QDate &from, const QDate &to, qint64 departId, const QString &staffCode, int type);
} // namespace PayrollService
