/*
 * Builds every statement from the declaration's names, binds all values and runs it through the
 * Sql helpers on the held connection. keyCondition supplies the shared "key = ?" filter plus the
 * caller's optional condition, so the key's value always goes first in the bind list and the
 * caller's values follow. update puts its SET values before both. bindValue turns nulls into typed
 * nulls and booleans into 1 or 0 for every write.
 */
#include "db/RecordStore.h"
#include "db/Placeholders.h"
#include "db/DbError.h"
#include "db/Sql.h"

#include <QSqlRecord>

namespace {
QVariant bindValue(const ColumnDef &c, const QVariant &v)
{
    if (v.isNull()) {
        // A typed null: PostgreSQL must not guess text for a number or date.
        switch (c.type) {
        case ColumnType::Integer:
        case ColumnType::Flags:
        case ColumnType::Bool:
            return QVariant(QMetaType(QMetaType::LongLong));
        case ColumnType::Picture:
            return QVariant(QMetaType(QMetaType::QByteArray));
        default:
            return QVariant(QMetaType(QMetaType::QString));
        }
    }
    if (c.type == ColumnType::Bool) return v.toBool() ? 1 : 0;
    return v;
}
}

QString RecordStore::selectSql() const
{
    return QStringLiteral("SELECT ") + m_def.columnNames().join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + m_def.table();
}

QString RecordStore::keyCondition(const QString &where) const
{
    QString sql = QStringLiteral(" WHERE ") + m_def.key() + QStringLiteral(" = ?");
    if (!where.isEmpty()) sql += QStringLiteral(" AND (") + where + QLatin1Char(')');
    return sql;
}

std::optional<Record> RecordStore::load(const QVariant &key, const QString &where, const QVariantList &binds) const
{
    const auto rows = Sql::rows(m_db, selectSql() + keyCondition(where), QVariantList{key} + binds);
    if (rows.isEmpty()) return std::nullopt;
    const QSqlRecord &row = rows.first();
    Record r(&m_def);
    // selectSql lists every declared column, so each one is present in the row and is copied by
    // name.
    for (const ColumnDef &c : m_def.columns()) r.setValue(c.name, row.value(c.name));
    return r;
}

QVariant RecordStore::insert(const Record &record) const
{
    QStringList names;
    QVariantList values;
    for (const QString &col : record.columns()) {
        // An identity key is never sent; the database assigns it and insertId reads it back.
        if (col == m_def.key() && m_def.keyIsIdentity()) continue;
        // Columns left empty take the table's defaults.
        if (record.value(col).isNull()) continue;
        names << col;
        values << bindValue(m_def.require(col), record.value(col));
    }
    const QString marks = Sql::placeholders(int(names.size()));
    const QString sql = QStringLiteral("INSERT INTO ") + m_def.table() + QStringLiteral(" (") + names.join(QStringLiteral(", "))
                        + QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
    if (m_def.keyIsIdentity()) return Sql::insertId(m_db, sql, values, m_def.key());
    Sql::exec(m_db, sql, values);
    // Without an identity, the key is whatever the record already held.
    return record.key();
}

int RecordStore::update(const Record &record, const QStringList &columns, const QString &where, const QVariantList &binds) const
{
    QStringList sets;
    QVariantList values;
    for (const QString &col : columns) {
        const ColumnDef &c = m_def.require(col);
        if (c.name == m_def.key()) continue;
        sets << c.name + QStringLiteral(" = ?");
        values << bindValue(c, record.value(c.name));
    }
    // With nothing to write, the row is still counted under the same condition. The result
    // therefore still means "row still there", so updateChanged can tell a vanished row from a
    // record with no changes.
    if (sets.isEmpty()) {
        return Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM ") + m_def.table() + keyCondition(where),
                           QVariantList{record.key()} + binds)
            .toInt();
    }
    return Sql::execCount(m_db, QStringLiteral("UPDATE ") + m_def.table() + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                                    + keyCondition(where),
                          values + QVariantList{record.key()} + binds);
}

QStringList RecordStore::updateChanged(const Record &loaded, const Record &current, const QString &where,
                                       const QVariantList &binds) const
{
    const QStringList changed = current.changedFrom(loaded);
    Record target = current;
    // A current record without a key takes the loaded one, so the update targets the row that was
    // read.
    if (target.key().isNull()) target.setValue(m_def.key(), loaded.key());
    // update also returns 0 when nothing changed but the row or condition is gone, so this throws
    // in that case too.
    if (update(target, changed, where, binds) == 0) throw RuleError(QStringLiteral("该记录已不存在，请刷新后再试!"));
    return changed;
}

bool RecordStore::remove(const QVariant &key, const QString &where, const QVariantList &binds) const
{
    return Sql::execCount(m_db, QStringLiteral("DELETE FROM ") + m_def.table() + keyCondition(where), QVariantList{key} + binds) > 0;
}
