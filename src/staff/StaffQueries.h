#pragma once
#include "db/Database.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <optional>

// The SQL behind the staff list and the telephone directory: fixed text plus
// bound values, built from what the operator chose.
namespace StaffQueries {

struct Built {
    QString sql;
    QVariantList binds;
};

// One condition: a fragment with "?" placeholders and its values.
struct Condition {
    QString sql;
    QVariantList binds;
};
using Conditions = QVector<Condition>;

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
// days to this year's birthday (BirthDay). `today` is the server's date.
// No WHERE and no ORDER BY (the grid orders by C_code).
Built staffSelect(const Database &db, const QDate &today);
// The filter's conditions.
Conditions staffConditions(const Database &db, const StaffFilter &filter, const QDate &today);
// Both together, for running the list directly.
Built staffList(const Database &db, const StaffFilter &filter, const QDate &today);

struct DirectoryFilter {
    QString code;
    QString name;
    std::optional<int> post;   // dictionary category 2
    int duty = 0;              // 0 all, 1 on duty, 2 left
};

// The telephone directory ("通讯录"): its select (no WHERE, no ORDER BY) and
// conditions.
QString directorySelect();
Conditions directoryConditions(const Database &db, const DirectoryFilter &filter);
Built directory(const Database &db, const DirectoryFilter &filter);

} // namespace StaffQueries
