/*
 * Manages the program's tables. check classifies a database as empty, foreign, current or of
 * another version from its table list and SchemaVersion, and ensure acts on that class. create
 * builds the schema inside one transaction from the *.sql resource scripts, in file-name order.
 * createMissingIndexes reruns only the index statements of those scripts, and rowCounts counts
 * every table.
 */
#include "db/Schema.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "db/SqlFunctions.h"
#include "db/TransactionGuard.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>

namespace Schema {

QMap<QString, QString> scripts()
{
    QMap<QString, QString> out;
    QDir dir(QStringLiteral(":/schema"));
    // Files are sorted by name and kept in a QMap, so the scripts run in name order.
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) out.insert(name, QString::fromUtf8(f.readAll()));
    }
    return out;
}

QStringList tableNames(const Database &db)
{
    QStringList names;
    for (const QSqlRecord &r : Sql::rows(db, db.dialect().tableListSql())) names << r.value(0).toString();
    return names;
}

Check check(const Database &db)
{
    Check c;
    const QStringList tables = tableNames(db);
    if (tables.isEmpty()) {
        c.state = State::Empty;
        return c;
    }
    bool hasVersion = false;
    for (const QString &t : tables)
        if (t.compare(QStringLiteral("SchemaVersion"), Qt::CaseInsensitive) == 0) hasVersion = true;
    if (!hasVersion) {
        c.state = State::Foreign;
        c.message = QStringLiteral("数据库中已有其他程序的数据表，不能作为本系统的数据库使用。");
        return c;
    }
    // An empty SchemaVersion table gives NULL, read as 0, which falls under OtherVersion.
    c.version = Sql::scalar(db, QStringLiteral("SELECT MAX(Version) FROM SchemaVersion")).toInt();
    if (c.version == CurrentVersion) {
        c.state = State::Current;
    } else {
        c.state = State::OtherVersion;
        c.message = QStringLiteral("数据库结构版本为 %1，本程序需要版本 %2，请联系管理员！").arg(c.version).arg(CurrentVersion);
    }
    return c;
}

void resetIdentities(const Database &db)
{
    // Seed rows may carry explicit ids; move every identity past them.
    const auto cols = Sql::rows(db, QStringLiteral(
        "SELECT table_name, column_name FROM information_schema.columns "
        "WHERE table_schema = current_schema() AND is_identity = 'YES'"));
    // For each identity column, setval with false makes the next generated value MAX + 1 of that
    // column, or 1 for an empty table.
    for (const QSqlRecord &r : cols) {
        const QString table = r.value(0).toString();
        const QString column = r.value(1).toString();
        // Names come from the catalogue of our own schema, not from input.
        Sql::exec(db, QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                     "COALESCE((SELECT MAX(%2) FROM %1), 0) + 1, false)")
                          .arg(table, column));
    }
}

void create(const Database &db, const QString &adminPasswordHash)
{
    TransactionGuard tx(db);
    // Two workstations may start on the same empty database at once: the
    // second waits for the first (SQLite's write lock, a PostgreSQL advisory
    // lock) and then finds the schema in place.
    if (db.isPostgres()) Sql::exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {qint64(0x56616E6472656CLL)});
    // Checked again after the lock. If another workstation has just built the current schema, this
    // one commits and leaves it as it is; any other content is refused.
    if (!tableNames(db).isEmpty()) {
        const Check c = check(db);
        if (c.state == State::Current) {
            tx.commit();
            return;
        }
        throw DbError(c.message.isEmpty() ? QStringLiteral("the database is not empty") : c.message);
    }
    const auto all = scripts();
    if (all.isEmpty()) throw DbError(QStringLiteral("the schema scripts are missing from the program"));
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        try {
            Sql::execScript(db, db.dialect().expandMacros(it.value()));
        } catch (const DbError &e) {
            // The failing script's file name is put in front of the message.
            throw DbError(it.key() + QStringLiteral(": ") + e.message());
        }
    }
    if (db.isPostgres()) {
        SqlFunctions::createOnPostgres(db);
        // Identities are reset after all scripts have run, so seed rows inserted with explicit ids
        // are already counted.
        resetIdentities(db);
    }
    Sql::exec(db, QStringLiteral("INSERT INTO Z_sys_user (C_userid, C_username, pwd, C_deptid) VALUES (?, ?, ?, ?)"),
              {QStringLiteral("ADMIN"), QStringLiteral("系统管理员"), adminPasswordHash, 1});
    // Inserted before the single commit, so other connections see the version row together with
    // the tables it describes.
    Sql::exec(db, QStringLiteral("INSERT INTO SchemaVersion (Version) VALUES (?)"), {CurrentVersion});
    tx.commit();
}

int createMissingIndexes(const Database &db)
{
    QSet<QString> present;
    const QString listSql = db.isPostgres() ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()")
                                            : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'");
    // Names are lowered on both sides, because PostgreSQL folds unquoted index names to lower
    // case.
    for (const QSqlRecord &r : Sql::rows(db, listSql)) present.insert(r.value(0).toString().toLower());
    static const QRegularExpression createIndex(QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+(\\w+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    int created = 0;
    TransactionGuard tx(db);
    const auto all = scripts();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        for (const QString &stmt : Sql::scriptStatements(db.dialect().expandMacros(it.value()))) {
            const QRegularExpressionMatch m = createIndex.match(stmt);
            // Only statements that begin with CREATE [UNIQUE] INDEX are run, and only when no
            // index of that name exists yet; tables and other statements are skipped.
            if (!m.hasMatch() || present.contains(m.captured(1).toLower())) continue;
            Sql::exec(db, stmt);
            ++created;
        }
    }
    tx.commit();
    return created;
}

void ensure(const Database &db, const QString &adminPasswordHash)
{
    const Check c = check(db);
    switch (c.state) {
    case State::Current:
        return;
    case State::Empty:
        // create checks again under its lock, so an empty database that another workstation fills
        // in the meantime is accepted.
        create(db, adminPasswordHash);
        return;
    case State::OtherVersion:
    case State::Foreign:
        // Both refusals carry the class name ESchemaVersion, so they can be told apart from other
        // database errors.
        throw DbError(c.message, QStringLiteral("ESchemaVersion"));
    }
}

QMap<QString, qint64> rowCounts(const Database &db)
{
    QMap<QString, qint64> out;
    for (const QString &t : tableNames(db)) {
        // Names come from the catalogue, which anyone with the database's
        // rights can fill: always quoted.
        out.insert(t, Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ") + db.dialect().quoteIdentifier(t)).toLongLong());
    }
    return out;
}

} // namespace Schema
