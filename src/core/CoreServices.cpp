#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "core/ErrorLog.h"
#include "db/DbError.h"
#include "db/ServerFunctions.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <optional>

QString NewDanCode(const Database &db, int serialKind)
{
    return NewDanCode(db, serialKind, QDate());
}

QString NewDanCode(const Database &db, int serialKind, const QDate &today)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "UPDATE SetXuhaoNo SET CurrNo = CASE "
        "WHEN MaxNo > 0 AND COALESCE(CurrNo, 0) + 1 > MaxNo THEN (CASE WHEN MinNo > 0 THEN MinNo ELSE 1 END) "
        "WHEN COALESCE(CurrNo, 0) + 1 < MinNo THEN MinNo "
        "ELSE COALESCE(CurrNo, 0) + 1 END "
        "WHERE XuNo = ? RETURNING CurrNo, Qianzui"), {serialKind});
    if (!q.next()) return {};
    const qint64 counter = q.value(0).toLongLong();
    const QString prefix = q.value(1).toString();
    while (q.next()) {}
    return formatDanCode(prefix, today.isValid() ? today : db.serverNow().date(), counter);
}

QString NewDanCode(int serialKind)
{
    return NewDanCode(DM_data->ADOConnection1, serialKind);
}

void write_sys_log(const Database &db, const QString &userId, const QString &module, const QString &remarks)
{
    try {
        // On PostgreSQL a failed statement spoils the whole transaction it
        // runs in: inside the caller's transaction the line gets a savepoint
        // of its own, so a line that cannot be written never takes the
        // caller's work with it (SQLite undoes just the failed statement).
        std::optional<TransactionGuard> own;
        if (db.transactionDepth() > 0 && db.isPostgres()) own.emplace(db);
        Sql::exec(db, QStringLiteral("INSERT INTO z_sys_log (c_userid, c_menu, c_remarks, c_yylb) VALUES (?, ?, ?, ?)"),
                  {userId.trimmed(), module.trimmed(), remarks.trimmed(), QString()});
        if (own) own->commit();
    } catch (const std::exception &e) {
        ReportError(e, QStringLiteral("Ucommon"), QStringLiteral("write_sys_log"),
                    module + QStringLiteral("模块中写系统操作日志错误！"));
    }
}

void write_sys_log(const QString &userId, const QString &module, const QString &remarks)
{
    if (!DM_data || !DM_data->ADOConnection1.isValid()) return;
    write_sys_log(DM_data->ADOConnection1, userId, module, remarks);
}
