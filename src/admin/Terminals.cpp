/*
 * Reads and writes the allowed-terminal table UserSysOk and lists or ends live database
 * connections. list returns every row in SyRecnum order with trimmed texts. save validates the
 * input, checks that the name is unique, and inserts or updates inside one transaction. online
 * reads the server's connection list on PostgreSQL and marks this program's backend. Otherwise it
 * reports a single entry for this process, dated from program start. disconnect refuses this
 * program's own connection and non-PostgreSQL databases before asking the server to end a backend.
 */
#include "admin/Terminals.h"
#include "core/DataModule.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "settings/InputError.h"

#include <QCoreApplication>
#include <QSqlRecord>

namespace Terminals {

namespace {
// When this program started: the embedded database's only connection
// opened with it.
const QDateTime &programStart()
{
    static const QDateTime t = QDateTime::currentDateTime();
    return t;
}
// Calling programStart during static initialization fixes the recorded time at program start
// rather than at the first call to online.
[[maybe_unused]] const bool kStartNoted = (programStart(), true);
}

QVector<Terminal> list(const Database &db)
{
    QVector<Terminal> out;
    for (const QSqlRecord &r : Sql::rows(db, QStringLiteral("SELECT SyRecnum, Zhongduan, IP, UserList, Notes FROM UserSysOk ORDER BY SyRecnum")))
        out.push_back({r.value(0).toLongLong(), r.value(1).toString().trimmed(), r.value(2).toString().trimmed(),
                       r.value(3).toString().trimmed(), r.value(4).toString().trimmed()});
    return out;
}

QString ipText(const QString &typed)
{
    QString out;
    for (const QChar c : typed)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')) out += c;
    return out;
}

qint64 save(const Database &db, const Terminal &t)
{
    const QString name = t.name.trimmed();
    if (name.isEmpty()) throw InputError(QStringLiteral("终端名称不能为空!"), QStringLiteral("Zhongduan"));
    SchemaCatalog::checkLengths(QStringLiteral("UserSysOk"),
                                QVariantMap{{QStringLiteral("Zhongduan"), name}, {QStringLiteral("IP"), ipText(t.ip).trimmed()},
                                            {QStringLiteral("UserList"), t.userList.trimmed()}, {QStringLiteral("Notes"), t.notes.trimmed()}});
    TransactionGuard tx(db);
    // The duplicate check runs inside the transaction and excludes the row's own SyRecnum, so
    // saving an edited row under its unchanged name is allowed.
    if (Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM UserSysOk WHERE Zhongduan = ? AND SyRecnum <> ?"), {name, t.recnum}).toInt() > 0)
        throw InputError(QStringLiteral("信息重复，不能保存!"), QStringLiteral("Zhongduan"));
    const QVariantList values{name, ipText(t.ip).trimmed(), t.userList.trimmed(), t.notes.trimmed()};
    qint64 id = t.recnum;
    // An update that touches no row means the row no longer exists. The throw then leaves before
    // tx.commit().
    if (id <= 0)
        id = Sql::insertId(db, QStringLiteral("INSERT INTO UserSysOk (Zhongduan, IP, UserList, Notes) VALUES (?, ?, ?, ?)"), values,
                           QStringLiteral("SyRecnum"));
    else if (Sql::execCount(db, QStringLiteral("UPDATE UserSysOk SET Zhongduan = ?, IP = ?, UserList = ?, Notes = ? WHERE SyRecnum = ?"),
                            values + QVariantList{id})
             == 0)
        throw RuleError(QStringLiteral("该终端已不存在，请刷新后再试!"));
    tx.commit();
    return id;
}

void remove(const Database &db, qint64 recnum) { Sql::exec(db, QStringLiteral("DELETE FROM UserSysOk WHERE SyRecnum = ?"), {recnum}); }

QVector<Connection> online(const Database &db)
{
    QVector<Connection> out;
    if (!db.isPostgres()) {
        Connection c;
        c.id = QString::number(QCoreApplication::applicationPid());
        c.hostName = db.config().applicationName.isEmpty() ? computerName() : db.config().applicationName;
        c.loginTime = programStart();
        c.own = true;
        out << c;
        return out;
    }
    // pg_backend_pid is this session's server process id. Each listed id is compared with it to
    // set own.
    const qint64 own = Sql::scalar(db, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    for (const QSqlRecord &r : Sql::rows(db, db.dialect().connectionListSql())) {
        Connection c;
        c.id = QString::number(r.value(0).toLongLong());
        c.hostName = r.value(1).toString().trimmed();
        // When the first name column is blank, the second is used instead.
        if (c.hostName.isEmpty()) c.hostName = r.value(2).toString().trimmed();
        c.loginTime = Sql::toDateTime(r.value(3));
        c.own = r.value(0).toLongLong() == own;
        out << c;
    }
    return out;
}

void disconnect(const Database &db, const Connection &c)
{
    if (c.own) throw RuleError(QStringLiteral("不能断开本机正在使用的连接!"));
    if (!db.isPostgres()) throw RuleError(QStringLiteral("单机数据库没有其他终端连接!"));
    // pg_terminate_backend returns false when the process has already ended or this role may not
    // signal it, and both cases become a RuleError.
    if (!Sql::scalar(db, QStringLiteral("SELECT pg_terminate_backend(?)"), {c.id.toLongLong()}).toBool())
        throw RuleError(QStringLiteral("该终端的连接已结束或无权断开!"));
}

} // namespace Terminals
