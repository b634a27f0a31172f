#pragma once
#include "db/Dialect.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVector>

// A caption and the fixed SQL it stands for: a column ("a.CarDate") or a
// condition fragment (" and a.HuanCarDate is null"). Query screens declare
// them in code; the operator only chooses one by its position in a list.
struct FilterChoice {
    QString caption;
    QString sql;
};

// Turns a query screen's conditions into one WHERE fragment and its bound
// values. Each method appends " AND (...)" when its input is given and does
// nothing otherwise; typed text only ever travels as a bound value, and
// columns come only from the code of the screen.
class FilterBuilder {
public:
    explicit FilterBuilder(const Dialect &dialect) : m_dialect(dialect) {}

    // A fixed fragment with "?" placeholders for the given values.
    FilterBuilder &add(const QString &fragment, const QVariantList &binds = {});
    // Typed text found anywhere in any of the columns, ignoring case;
    // blank text adds nothing.
    FilterBuilder &contains(const QString &column, const QString &text);
    FilterBuilder &contains(const QStringList &columns, const QString &text);
    // Column equal to the trimmed text; blank text adds nothing.
    FilterBuilder &equalsText(const QString &column, const QString &text);
    // Column equal to an id picked from a drop-down; a negative id adds nothing.
    FilterBuilder &equalsId(const QString &column, qint64 id);
    // Days from..to inclusive: column >= from and column < to + 1 day.
    FilterBuilder &dateRange(const QString &column, const QDate &from, const QDate &to);
    // Times from..to inclusive (BETWEEN).
    FilterBuilder &timeBetween(const QString &column, const QDateTime &from, const QDateTime &to);
    // A person by role: the role's fragment with every "?" bound to the
    // staff code; an empty code or role adds nothing.
    FilterBuilder &person(const QVector<FilterChoice> &roles, int roleIndex, const QString &code);
    // One state out of a fixed list (its fragment); index < 0 adds nothing.
    FilterBuilder &choice(const QVector<FilterChoice> &states, int index);
    // Typed text in the column chosen from a fixed list.
    FilterBuilder &columnContains(const QVector<FilterChoice> &columns, int index, const QString &text);
    // The operator's department scope (DepartScopeFilter) on the table alias.
    FilterBuilder &departScope(const QString &alias = QStringLiteral("a"));
    // Only the operator's own documents when OwnDocsOnly is on.
    FilterBuilder &ownDocsOnly(const QString &column = QStringLiteral("a.InputMan"));

    // " AND (...) AND (...)", empty when nothing was added.
    QString where() const { return m_sql; }
    QVariantList binds() const { return m_binds; }
    bool isEmpty() const { return m_sql.isEmpty(); }

    static bool isIdentifier(const QString &name);

private:
    const Dialect &m_dialect;
    QString m_sql;
    QVariantList m_binds;
};
