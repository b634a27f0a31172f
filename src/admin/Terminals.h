#pragma once
#include "db/Database.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// Computers allowed to run the system (UserSysOk) and the connections the
// database has right now.
namespace Terminals {

struct Terminal {
    qint64 recnum = 0;   // 0 for a new row
    QString name;        // Zhongduan: the computer's name
    QString ip;
    QString userList;    // blank: every operator; else the one operator id
    QString notes;
};

QVector<Terminal> list(const Database &db);
// Keeps only digits and "." (what the IP box accepts).
QString ipText(const QString &typed);
// Checks ("终端名称不能为空!" as InputError "Zhongduan"; "信息重复，不能保存!"
// when another row has the name) and saves the trimmed texts. Returns the
// row's SyRecnum.
qint64 save(const Database &db, const Terminal &t);
void remove(const Database &db, qint64 recnum);

struct Connection {
    QString id;          // server process number
    QString hostName;    // the workstation's application name / computer
    QDateTime loginTime;
    bool own = false;    // this program's connection
};
// PostgreSQL: every client connection to this database (pg_stat_activity);
// SQLite: this program's own connection.
QVector<Connection> online(const Database &db);
// Ends another workstation's connection (PostgreSQL only).
void disconnect(const Database &db, const Connection &c);

} // namespace Terminals
