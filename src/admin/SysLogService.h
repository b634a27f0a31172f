#pragma once
#include "db/Database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

// The operation log z_sys_log as the log screen reads and trims it.
namespace SysLog {

constexpr int AlarmCount = 10000;          // device entries above this ask for a clean-up
QString deviceCategory();                  // "设备"
QString moduleName();                      // "系统日志管理", the module of this screen's own log lines

struct Query {
    QString sql;                           // select without ORDER BY (the grid orders by time, newest first)
    QVariantList binds;
};

// Conditions of the query dialog; an empty operator id or content adds nothing.
struct Conditions {
    QString userId;
    QString content;
    QDateTime from, to;
};

// Entries of category "设备" with their operator's name.
Query deviceList();
// Entries of every category; without conditions every entry.
Query search(const Database &db, const Conditions *conditions);

int deviceEntryCount(const Database &db);
// Deletes the device entries; returns how many.
int clearDeviceEntries(const Database &db);
// Deletes the given entries in one transaction; returns how many.
int deleteEntries(const Database &db, const QList<qint64> &ids);
// Deletes every entry of every category.
int clearAll(const Database &db);
// The operator whose id or name is the text (an id match first); empty when none.
QString resolveOperator(const Database &db, const QString &text);

} // namespace SysLog
