/*
 * Backs up the open database to a chosen file, through SQLite's online backup API for an embedded
 * database or a pg_dump child process for PostgreSQL. run picks the path from the connection. Both
 * paths first check the target, then write to a ".part" file beside it and rename that over the
 * target only once the copy is complete; on failure or cancel the ".part" file is removed and any
 * earlier backup stays as it was. The progress callback gets pages done and total pages for
 * SQLite, or bytes written so far and zero for PostgreSQL, and returning false cancels.
 */
#include "admin/Backup.h"
#include "core/AppPaths.h"
#include "core/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDriver>
#include <sqlite3.h>

namespace Backup {

namespace {

// The temporary file sits in the target's own folder, so the final rename stays on one file
// system.
QString tempNameFor(const QString &target) { return target + QStringLiteral(".part"); }

Result finish(const QString &temp, const QString &target)
{
    // rename(2) replaces the old backup in one step: it is either the old
    // file or the new one, never neither.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        // Only the temporary file is removed here; an existing backup at the target is left
        // untouched.
        QFile::remove(temp);
        return {Result::Failed, QStringLiteral("备份文件无法写入：") + QDir::toNativeSeparators(target)};
    }
    return {Result::Ok, QStringLiteral("数据备份成功！备份文件：") + QDir::toNativeSeparators(target)};
}

bool checkTarget(const QString &target, Result &r)
{
    const QFileInfo fi(target);
    // Refuses a blank name, a folder, or a file whose folder does not exist; whether the file can
    // actually be written is only found out when writing.
    if (target.trimmed().isEmpty() || fi.isDir() || !fi.absoluteDir().exists()) {
        r = {Result::Failed, QStringLiteral("请选择有效的备份文件位置！")};
        return false;
    }
    return true;
}

} // namespace

QString pgDumpProgram()
{
    IniFile ini(AppPaths::iniPath());
    const QString p = ini.value(QStringLiteral("Backup"), QStringLiteral("PgDump")).trimmed();
    // An empty or missing [Backup] PgDump key falls back to "pg_dump", which QProcess then looks
    // up on the search path.
    return p.isEmpty() ? QStringLiteral("pg_dump") : p;
}

QString suggestedFileName(const Database &db, const QDateTime &now)
{
    // The name carries a timestamp to the minute, so two backups taken within the same minute
    // suggest the same name. The extension is .dump for PostgreSQL's custom format and .db for
    // SQLite.
    return QStringLiteral("vandrel_") + now.toString(QStringLiteral("yyyyMMdd_HHmm")) + (db.isPostgres() ? QStringLiteral(".dump") : QStringLiteral(".db"));
}

Result run(const Database &db, const QString &targetFile, const Progress &progress)
{
    return db.isPostgres() ? postgres(db.config(), pgDumpProgram(), targetFile, progress) : sqlite(db, targetFile, progress);
}

Result sqlite(const Database &db, const QString &targetFile, const Progress &progress)
{
    Result r;
    if (!checkTarget(targetFile, r)) return r;
    const QVariant h = db.qdb().driver()->handle();
    // Qt's SQLite driver hands out its handle as a QVariant whose type name is "sqlite3*"; any
    // other driver, or no handle at all, leaves src null.
    sqlite3 *src = (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) ? *static_cast<sqlite3 *const *>(h.data()) : nullptr;
    if (!src) return {Result::Failed, QStringLiteral("无法访问数据库连接，备份失败！")};
    // Comparing canonical paths resolves links and relative parts, so the live database file is
    // refused however its path is spelled.
    if (QFileInfo(QString::fromUtf8(sqlite3_db_filename(src, "main"))).canonicalFilePath() == QFileInfo(targetFile).canonicalFilePath())
        return {Result::Failed, QStringLiteral("不能备份到正在使用的数据库文件！")};

    const QString temp = tempNameFor(targetFile);
    // A leftover ".part" file from an earlier run is removed, so the copy starts from an empty
    // file.
    QFile::remove(temp);
    sqlite3 *dst = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here as well.
        sqlite3_close(dst);
        return {Result::Failed, QStringLiteral("备份文件无法创建：") + QDir::toNativeSeparators(targetFile)};
    }
    sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b) {
        const QString err = QString::fromUtf8(sqlite3_errmsg(dst));
        sqlite3_close(dst);
        QFile::remove(temp);
        return {Result::Failed, QStringLiteral("数据备份失败：") + err};
    }
    int rc = SQLITE_OK;
    bool cancelled = false;
    do {
        // Copies 64 pages per step. For example, a 1000-page database takes 16 steps and reports
        // 64, 128 and so on up to 1000 of 1000.
        rc = sqlite3_backup_step(b, 64);
        const int total = sqlite3_backup_pagecount(b);
        const int left = sqlite3_backup_remaining(b);
        if (progress && !progress(total - left, total)) {
            cancelled = true;
            break;
        }
        // A busy or locked source is retried after 20 ms. The loop ends on SQLITE_DONE or on any
        // other error code.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(20);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(b);
    // The message is read from dst before it is closed, because the handle cannot be used once it
    // is closed.
    const QString err = QString::fromUtf8(sqlite3_errmsg(dst));
    sqlite3_close(dst);
    if (cancelled) {
        QFile::remove(temp);
        return {Result::Cancelled, QStringLiteral("数据备份已取消。")};
    }
    if (rc != SQLITE_DONE) {
        QFile::remove(temp);
        return {Result::Failed, QStringLiteral("数据备份失败：") + err};
    }
    return finish(temp, targetFile);
}

Result postgres(const DbConfig &config, const QString &pgDump, const QString &targetFile, const Progress &progress)
{
    Result r;
    if (!checkTarget(targetFile, r)) return r;
    const QString temp = tempNameFor(targetFile);
    QFile::remove(temp);
    // --no-password makes pg_dump fail rather than wait at a prompt when it needs a password that
    // it has not been given.
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--file"), temp};
    if (!config.host.isEmpty()) args << QStringLiteral("--host") << config.host;
    // The port is always passed. Host and user are passed only when they are set, so pg_dump's own
    // defaults apply otherwise.
    args << QStringLiteral("--port") << QString::number(config.port);
    if (!config.user.isEmpty()) args << QStringLiteral("--username") << config.user;
    args << QStringLiteral("--dbname") << config.name;

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password reaches only the child, never its command line or a log.
    if (!config.password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), config.password);
    // PGAPPNAME is the application name the server shows for the dump's session.
    env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("ZizAdudo-backup"));
    p.setProcessEnvironment(env);
    p.start(pgDump, args);
    // Allows 10 s for the program to start; when it does not start, the message points to the INI
    // key that holds its path.
    if (!p.waitForStarted(10000))
        return {Result::Failed, QStringLiteral("无法启动备份程序 pg_dump，请在 SYS.INI [Backup] PgDump 中设置其路径！")};
    QElapsedTimer t;
    t.start();
    // Polls every 100 ms so the callback can cancel. The callback gets the ".part" file's current
    // size and a total of 0, because the final size of the dump is not known.
    while (!p.waitForFinished(100)) {
        if (p.state() == QProcess::NotRunning) break;
        if (progress && !progress(QFileInfo(temp).size(), 0)) {
            p.kill();
            // Waits up to 5 s after the kill so the child has stopped before its file is removed.
            p.waitForFinished(5000);
            QFile::remove(temp);
            return {Result::Cancelled, QStringLiteral("数据备份已取消。")};
        }
    }
    // Either a crash or a nonzero exit code counts as failure, and pg_dump's stderr text is used
    // as the reason when it has any.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QFile::remove(temp);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return {Result::Failed, QStringLiteral("数据备份失败：") + (err.isEmpty() ? QStringLiteral("pg_dump 异常结束") : err)};
    }
    return finish(temp, targetFile);
}

} // namespace Backup
