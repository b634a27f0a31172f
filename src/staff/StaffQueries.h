#pragma once
#include "db/Database.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>

// The SQL behind the staff list and the telephone directory: fixed text plus
// bound values, built from what the operator chose.
namespace StaffQueries {

struct Built {
    QString sql;
    QVariantList binds;
};

struct StaffFilter {
    std::optional<int> departId;      // one department (tree selection)
    std::optional<int> subtreeOf;     // "查看全部": the department and everything below
    QString code;                     // part of the staff code
    QString name;                     // part of the name
    int roles = 0;                    // UserClass bits that must all be set
    int birthdayWithinDays = -1;      // -1 off; 0 today; n: today through n days ahead
    bool includeStopped = false;      // "含停用": list people who have left too
};

// The staff list ("人员管理"): every column of the row plus the texts of
// title, post, roles, duty and commission mode, the department name and the
// days to this year's birthday (BirthDay), ordered by code. `today` is the
// server's date.
Built staffList(const Database &db, const StaffFilter &filter, const QDate &today);

struct DirectoryFilter {
    QString code;
    QString name;
    std::optional<int> post;   // dictionary category 2
    int duty = 0;              // 0 all, 1 on duty, 2 left
};

// The telephone directory ("通讯录").
Built directory(const Database &db, const DirectoryFilter &filter);

// The "MM-dd" days from today through today + n (a 29 February birthday
// counts on the 28th in years without one).
QStringList birthdayMonthDays(const QDate &today, int n);

} // namespace StaffQueries
