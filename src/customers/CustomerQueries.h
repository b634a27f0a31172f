#pragma once
#include "db/Database.h"

#include <QDate>
#include <QString>
#include <QVariantList>

class FilterBuilder;

// The SQL behind the customer list and the customer picker: fixed text plus
// bound values, built from what the operator chose.
namespace CustomerQueries {

struct Built {
    QString sql;
    QVariantList binds;
};

struct CustomerFilter {
    bool useDates = false;        // "制单日期"
    QDate from, to;               // days, both inclusive
    QString code, name, address, sex, introducer, guarantor, notes;   // typed text anywhere
    QString tel;                  // main or second telephone, exactly
    qint64 type = -1;             // customer type id, -1 any
    qint64 depart = -1;           // department id, -1 any
    int status = 0;               // 0 "正常", 1 "停用", 2 "全部"
    int birthdayEntry = 0;        // 0 none, 1 "今日", n: today through n - 1 days ahead
    int consumption = 0;          // 0 any, 1 "有消费", 2 "无消费"
};

// Every column of CustomInfo plus TypeName, DepartName, CustomFlagName and
// BirthDay (days from `today` to this year's birthday; null when it has
// passed or is unknown). No WHERE, no ORDER BY.
Built customerSelect(const Database &db, const QDate &today);
// The filter's conditions, appended to `f` (the data scope is the caller's).
void addConditions(FilterBuilder &f, const Database &db, const CustomerFilter &filter, const QDate &today);
// The whole list within the operator's data scope, ordered by code and name.
Built customerList(const Database &db, const CustomerFilter &filter, const QDate &today);

// The picker's rows: customers in use ("正常") within the data scope whose
// code, name or telephone contains `text` (all when blank), by code.
Built pickerList(const Database &db, const QString &text, const QDate &today);

} // namespace CustomerQueries
