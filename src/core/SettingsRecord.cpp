/*
 * Reads and writes one row chosen by a key column and value, over a fixed list of columns. load
 * maps the columns by position to their names. save keeps only the declared columns, checks their
 * lengths first, and then updates the row or inserts it in one transaction.
 */
#include "core/SettingsRecord.h"
#include "db/DbError.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QSqlRecord>

SettingsRecord::SettingsRecord(QString table, QString keyColumn, QVariant key, QStringList columns)
    : m_table(std::move(table)), m_keyColumn(std::move(keyColumn)), m_key(std::move(key)), m_columns(std::move(columns))
{
}

QVariantMap SettingsRecord::load(const Database &db) const
{
    QVariantMap out;
    // The table and column names are pasted into the SQL; only the key value is bound.
    const auto rows = Sql::rows(db, QStringLiteral("SELECT ") + m_columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                                        + m_table + QStringLiteral(" WHERE ") + m_keyColumn + QStringLiteral(" = ?"),
                                {m_key});
    if (rows.isEmpty()) return out;
    for (int i = 0; i < m_columns.size(); ++i) out.insert(m_columns.at(i), rows.first().value(i));
    return out;
}

void SettingsRecord::save(const Database &db, const QVariantMap &values) const
{
    QVariantMap declared;
    // Keys in values that are not declared columns are ignored, both here and in the write.
    for (const QString &c : m_columns)
        if (values.contains(c)) declared.insert(c, values.value(c));
    SchemaCatalog::checkLengths(m_table, declared);
    QStringList cols;
    QVariantList binds;
    for (const QString &c : m_columns) {
        if (!values.contains(c)) continue;
        cols << c;
        binds << Sql::bindable(values.value(c));
    }
    // The length check has already run, so a value that is too long throws before the transaction
    // starts.
    TransactionGuard tx(db);
    int changed = 0;
    if (!cols.isEmpty()) {
        QStringList sets;
        for (const QString &c : cols) sets << c + QStringLiteral(" = ?");
        changed = Sql::execCount(db, QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                                         + QStringLiteral(" WHERE ") + m_keyColumn + QStringLiteral(" = ?"),
                                 binds + QVariantList{m_key});
    } else {
        // With no columns to write, the row is only counted, so the insert below runs just when
        // the row is missing.
        changed = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ") + m_table + QStringLiteral(" WHERE ") + m_keyColumn
                                      + QStringLiteral(" = ?"),
                              {m_key})
                      .toInt();
    }
    // A result of zero means the UPDATE matched no row, or that the count found none.
    if (changed == 0) {
        // The INSERT has one placeholder for the key and one for each column, with the key first.
        // For example, columns A and B give "(key, A, B) VALUES (?, ?, ?)".
        QStringList marks(cols.size() + 1, QStringLiteral("?"));
        Sql::exec(db, QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + (QStringList{m_keyColumn} + cols).join(QStringLiteral(", "))
                          + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                  QVariantList{m_key} + binds);
    }
    tx.commit();
}
