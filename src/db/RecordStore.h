#pragma once
#include "db/Database.h"
#include "db/TableDef.h"

#include <optional>

// Generic load, insert, update and delete of the rows of a declared table.
// Identifiers come from the declaration only; every value is bound.
// Statements run on the caller's connection, inside the caller's
// transaction when there is one.
class RecordStore {
public:
    RecordStore(Database db, const TableDef &def) : m_db(std::move(db)), m_def(def) {}

    const TableDef &def() const { return m_def; }

    // The row with that key, every declared column typed; empty when the
    // row does not exist. `where` adds a fixed condition of the caller's
    // code (a document kind, "DanjuType = ?") with its bound values.
    std::optional<Record> load(const QVariant &key, const QString &where = {}, const QVariantList &binds = {}) const;
    // Inserts the columns the record holds a value for (an identity key is
    // left to the database, empty columns to the table's defaults) and
    // returns the new row's key.
    QVariant insert(const Record &record) const;
    // Writes the named columns of the record to the row with its key (plus
    // the optional fixed condition). Returns the number of rows changed: 0
    // when the row is gone or the condition no longer holds.
    int update(const Record &record, const QStringList &columns, const QString &where = {},
               const QVariantList &binds = {}) const;
    // Writes only the columns whose value in `current` differs from
    // `loaded`, so what another workstation changed in other columns since
    // the load stays. Returns the columns written; throws RuleError
    // ("该记录已不存在，请刷新后再试!") when the row is gone or `where` no
    // longer holds.
    QStringList updateChanged(const Record &loaded, const Record &current, const QString &where = {},
                              const QVariantList &binds = {}) const;
    // Deletes the row; false when there was none.
    bool remove(const QVariant &key, const QString &where = {}, const QVariantList &binds = {}) const;

    // "SELECT <every declared column> FROM <table>"
    QString selectSql() const;

private:
    QString keyCondition(const QString &where) const;
    Database m_db;
    const TableDef &m_def;
};
