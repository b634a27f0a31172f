#pragma once
#include "core/FilterBuilder.h"
#include "db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVector>

// Follow-up visits: the shop calls a customer back after a rental (order
// mode) or about the customer alone (customer mode) and records how
// satisfied the customer was. Each visit is a row of CustomInfo_Hf; a visit
// on an order also marks the order as followed up, in the same transaction.
namespace FollowUp {

enum Mode { OrderMode = 0, CustomerMode = 1 };

// System parameter: 1 = an order is due for a follow-up only once settled.
constexpr int SettledOnlyParam = 23;

// Dictionary categories of the options offered.
enum OptionCategory { GoodPoints = 16, Complaints = 17, Suggestions = 18 };

// The satisfaction grades offered for the driver and the salesperson.
QStringList grades();

// Who is being called: the order's customer (from the customer record when
// the order's customer number has one, else from the order) or a customer.
struct Subject {
    bool found = false;
    qint64 orderId = 0;       // order mode
    QString orderCode;        // CarCode of the order, kept for Dancode
    qint64 customerId = 0;    // 0 when there is no customer record
    QString customCode, customName, customType, sex, phone, address, notes;
    qint64 departId = -1;
    QDate birthday;           // invalid when none or before 1901-01-02
    QString points, balance;  // as stored (decimal text)
};
// Throws DbError.
Subject loadSubject(const Database &db, Mode mode, qint64 id);

// Earlier visits of the order (order mode) or of the customer, newest
// first: HuifangDate, HuifangManName, HuifangEnd, YewuHuifangResult,
// HuifangNote1..3, Dancode, Notes.
QVector<QSqlRecord> history(const Database &db, Mode mode, qint64 id);

struct Visit {
    Mode mode = OrderMode;
    qint64 id = 0;                 // order id or customer id
    QString driverResult;          // HuifangEnd
    QString salesResult;           // YewuHuifangResult (required)
    QString goodPoints, complaints, suggestions;   // ticked options joined with ","
    QString notes;
    QDateTime visitDate;           // invalid: the server's time
};

// Records one visit: the CustomInfo_Hf row and, in order mode, the order's
// last results, EndHuifangDate, EndHuifangMan and the followed-up bit, all
// in one transaction; the log line follows. Refuses a visit without the
// salesperson result (InputError on YewuHuifangResult) and an order or
// customer that no longer exists. Returns the new HfRecnum.
qint64 recordVisit(const Database &db, const Visit &visit, const QString &operatorId);

// The ticked options of a list built as "<好评选项>", good points,
// "<差评选项>", complaints, "<服务建议>", suggestions: each group's ticked
// texts joined with ",", in list order.
struct OptionTexts {
    QString goodPoints, complaints, suggestions;
};
OptionTexts joinTicked(const QStringList &items, const QVector<bool> &ticked);
// Heading lines of the option list.
QString goodHeading();
QString complaintHeading();
QString suggestionHeading();

// ---- "客户回访" visits tab ("回访明细")
// The visit filters of the tab, on top of the customer filters (alias a):
// a result found as the driver or the salesperson result, the visit days
// (always applied; inclusive) and text in the remarks.
struct VisitFilter {
    QString result;
    QDate from, to;
    QString notes;
};
void addVisitConditions(FilterBuilder &f, const VisitFilter &filter);
// Customer visits (HuifangFlag 1) joined with their customers: customer
// alias a, visit alias b; key HfRecnum.
QString visitSelect();
QString visitFixedWhere();

} // namespace FollowUp
