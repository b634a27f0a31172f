/*
 * Builds the log screen's queries on z_sys_log and runs its counts and deletes. Both list queries
 * share one select that left-joins the operator table, so a line shows the operator's name, or its
 * stored id when no operator matches. The caller adds the ordering and runs the returned text with
 * its binds. Deletes go by category, by id or over all rows, and return how many rows went.
 */
#include "admin/SysLogService.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "core/FilterBuilder.h"

namespace {
const char *kSelect =
    // Lines of operators deleted since keep showing, under their id.
    "SELECT z_sys_log.i_id, z_sys_log.dt_date, COALESCE(z_sys_user.C_username, z_sys_log.c_userid) AS c_username, "
    "z_sys_log.c_menu, z_sys_log.c_remarks FROM z_sys_log "
    "LEFT JOIN z_sys_user ON z_sys_user.C_userid = z_sys_log.c_userid WHERE 1 = 1";
}

namespace SysLog {

QString deviceCategory() { return QStringLiteral("设备"); }
QString moduleName() { return QStringLiteral("系统日志管理"); }

Query deviceList()
{
    // The base select ends in WHERE 1 = 1, so this clause can be appended with AND and no check
    // for earlier conditions.
    return {QString::fromLatin1(kSelect) + QStringLiteral(" AND z_sys_log.c_yylb = ?"), {deviceCategory()}};
}

Query search(const Database &db, const Conditions *c)
{
    FilterBuilder f(db.dialect());
    if (c) {
        // The id is trimmed before both the empty test and the bind, so a blank id adds no clause
        // and an id typed with spaces still matches.
        if (!c->userId.trimmed().isEmpty()) f.add(QStringLiteral("z_sys_log.c_userid = ?"), {c->userId.trimmed()});
        f.contains(QStringLiteral("z_sys_log.c_remarks"), c->content);
        f.timeBetween(QStringLiteral("z_sys_log.dt_date"), c->from, c->to);
    }
    return {QString::fromLatin1(kSelect) + f.where(), f.binds()};
}

int deviceEntryCount(const Database &db)
{
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_yylb = ?"), {deviceCategory()}).toInt();
}

int clearDeviceEntries(const Database &db)
{
    return Sql::execCount(db, QStringLiteral("DELETE FROM z_sys_log WHERE c_yylb = ?"), {deviceCategory()});
}

int deleteEntries(const Database &db, const QList<qint64> &ids)
{
    // The result is the sum of the rows each delete removed. An id that is gone adds 0, and a
    // repeated id is counted once because its second delete finds nothing.
    return inTransaction(db, [&] {
        int n = 0;
        for (qint64 id : ids) n += Sql::execCount(db, QStringLiteral("DELETE FROM z_sys_log WHERE i_id = ?"), {id});
        return n;
    });
}

int clearAll(const Database &db) { return Sql::execCount(db, QStringLiteral("DELETE FROM z_sys_log")); }

QString resolveOperator(const Database &db, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // The ORDER BY puts an exact id match before name matches and then takes the lowest id. So
    // text that is one operator's id and another's name resolves to the id, and of several
    // operators with the same name the smallest id wins.
    const QString id = Sql::scalar(db, QStringLiteral("SELECT C_userid FROM z_sys_user WHERE C_userid = ? OR C_username = ? "
                                                      "ORDER BY CASE WHEN C_userid = ? THEN 0 ELSE 1 END, C_userid LIMIT 1"),
                                   {t, t, t}).toString().trimmed();
    if (!id.isEmpty()) return id;
    // An operator deleted since is still found by the id on their lines.
    return Sql::scalar(db, QStringLiteral("SELECT c_userid FROM z_sys_log WHERE c_userid = ? LIMIT 1"), {t}).toString().trimmed();
}

} // namespace SysLog
