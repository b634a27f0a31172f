#pragma once
#include "db/Database.h"

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// One settings row of a table (the system settings record, the company
// information): read it into a map and write a map back. The table, key
// and column names are fixed by the caller's code.
class SettingsRecord {
public:
    SettingsRecord(QString table, QString keyColumn, QVariant key, QStringList columns);

    // The row's values by column name; empty when the row does not exist.
    QVariantMap load(const Database &db) const;
    // Writes the given columns (only those declared) in one transaction:
    // updates the row, or creates it when it is missing. A text longer than
    // its column allows throws ColumnTooLong and writes nothing.
    void save(const Database &db, const QVariantMap &values) const;

    const QStringList &columns() const { return m_columns; }

private:
    QString m_table, m_keyColumn;
    QVariant m_key;
    QStringList m_columns;
};
