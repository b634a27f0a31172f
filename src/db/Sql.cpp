#include "db/Sql.h"
#include "db/DbError.h"
#include "db/Money.h"

#include <QSqlError>
#include <QStringList>

namespace Sql {

QVariant bindable(const QVariant &value)
{
    if (value.isNull()) return value;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return dateText(value.toDate());
    default:
        break;
    }
    if (value.canConvert<Money>() && value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toPlainString();
    return value;
}

namespace {
StatementHook &statementHook()
{
    static StatementHook hook;
    return hook;
}
} // namespace

void setStatementHook(StatementHook hook) { statementHook() = std::move(hook); }

QSqlQuery exec(const Database &db, const QString &sql, const QVariantList &binds)
{
    if (const StatementHook &hook = statementHook()) hook(db, sql);
    QSqlQuery q(db.qdb());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (binds.isEmpty()) {
        if (!q.exec(sql)) throw DbError(q.lastError(), sql);
        return q;
    }
    if (!q.prepare(sql)) throw DbError(q.lastError(), sql);
    for (int i = 0; i < binds.size(); ++i) q.bindValue(i, bindable(binds.at(i)));
    if (!q.exec()) throw DbError(q.lastError(), sql);
    return q;
}

int execCount(const Database &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(db, sql, binds);
    return q.numRowsAffected();
}

QVariant scalar(const Database &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(db, sql, binds);
    if (q.next()) return q.value(0);
    return {};
}

QVector<QSqlRecord> rows(const Database &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(db, sql, binds);
    QVector<QSqlRecord> out;
    while (q.next()) out.append(q.record());
    return out;
}

qint64 insertId(const Database &db, const QString &insertSql, const QVariantList &binds, const QString &idColumn)
{
    // Both engines understand RETURNING (SQLite since 3.35).
    QSqlQuery q = exec(db, insertSql + QStringLiteral(" RETURNING ") + idColumn, binds);
    if (!q.next()) throw DbError(QStringLiteral("the new row's id was not returned"));
    const qint64 id = q.value(0).toLongLong();
    while (q.next()) {}
    return id;
}

void execScript(const Database &db, const QString &script)
{
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (current.isEmpty() && (line.isEmpty() || line.startsWith(QStringLiteral("--")))) continue;
        current += raw + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            QString stmt = current.trimmed();
            stmt.chop(1);
            exec(db, stmt);
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty()) exec(db, current.trimmed());
}

QString likeEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString likeContains(const QString &text) { return QLatin1Char('%') + likeEscaped(text) + QLatin1Char('%'); }
QString likeStartsWith(const QString &text) { return likeEscaped(text) + QLatin1Char('%'); }
QString likeEscape() { return QStringLiteral(" ESCAPE '\\'"); }

QDateTime toDateTime(const QVariant &v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) return {};
    static const char *formats[] = {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm",
                                    "yyyy-MM-ddThh:mm:ss.zzz", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd"};
    for (const char *f : formats) {
        QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
        if (dt.isValid()) return dt;
    }
    return QDateTime::fromString(s, Qt::ISODate);
}

QDate toDate(const QVariant &v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return toDateTime(v).date();
}

QString dateTimeText(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace Sql
