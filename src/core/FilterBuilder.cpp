/*
 * Collects WHERE conditions and their bound values side by side. Each accepted condition is
 * appended to m_sql as " AND (fragment)", and its values go to m_binds in the same order, so
 * placeholders and binds stay aligned. Every specific method checks its input and either returns
 * unchanged or calls add, the only place both members grow. Column names and fragments come from
 * the caller; typed text is trimmed and travels only as a bound value.
 */
#include "core/FilterBuilder.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "db/Sql.h"

#include <QRegularExpression>

bool FilterBuilder::isIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

FilterBuilder &FilterBuilder::add(const QString &fragment, const QVariantList &binds)
{
    QString f = fragment.trimmed();
    // Choice fragments may begin with "and ..."; the keyword is dropped, in any letter case, so
    // the result is not "AND (and ...)".
    if (f.startsWith(QLatin1String("and "), Qt::CaseInsensitive)) f = f.mid(4).trimmed();
    if (f.isEmpty()) return *this;
    // The parentheses keep an OR inside a fragment from binding to the neighbouring conditions.
    m_sql += QStringLiteral(" AND (") + f + QLatin1Char(')');
    m_binds += binds;
    return *this;
}

FilterBuilder &FilterBuilder::contains(const QString &column, const QString &text)
{
    return contains(QStringList{column}, text);
}

FilterBuilder &FilterBuilder::contains(const QStringList &columns, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || columns.isEmpty()) return *this;
    QStringList parts;
    QVariantList binds;
    for (const QString &c : columns) {
        // One LIKE per column, each with its own copy of the pattern: two columns give two ORed
        // terms and two binds.
        parts << c + QLatin1Char(' ') + m_dialect.likeOp() + QStringLiteral(" ?") + Sql::likeEscape();
        binds << Sql::likeContains(t);
    }
    return add(parts.join(QStringLiteral(" OR ")), binds);
}

FilterBuilder &FilterBuilder::equalsText(const QString &column, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return *this;
    return add(column + QStringLiteral(" = ?"), {t});
}

FilterBuilder &FilterBuilder::equalsId(const QString &column, qint64 id)
{
    if (id < 0) return *this;
    return add(column + QStringLiteral(" = ?"), {id});
}

FilterBuilder &FilterBuilder::dateRange(const QString &column, const QDate &from, const QDate &to)
{
    if (from.isValid()) add(column + QStringLiteral(" >= ?"), {Sql::dateText(from)});
    // The exclusive upper bound is the following day, so values at any time on the last day still
    // match.
    if (to.isValid()) add(column + QStringLiteral(" < ?"), {Sql::dateText(to.addDays(1))});
    return *this;
}

FilterBuilder &FilterBuilder::timeBetween(const QString &column, const QDateTime &from, const QDateTime &to)
{
    // Both ends are required; a single given end adds nothing.
    if (!from.isValid() || !to.isValid()) return *this;
    return add(column + QStringLiteral(" BETWEEN ? AND ?"), {Sql::dateTimeText(from), Sql::dateTimeText(to)});
}

FilterBuilder &FilterBuilder::person(const QVector<FilterChoice> &roles, int roleIndex, const QString &code)
{
    const QString c = code.trimmed();
    if (c.isEmpty() || roleIndex < 0 || roleIndex >= roles.size()) return *this;
    const QString &fragment = roles[roleIndex].sql;
    QVariantList binds;
    // Binds the same code once per '?', so a fragment comparing two columns gets two binds.
    for (int i = int(fragment.count(QLatin1Char('?'))); i > 0; --i) binds << c;
    return add(fragment, binds);
}

FilterBuilder &FilterBuilder::choice(const QVector<FilterChoice> &states, int index)
{
    if (index < 0 || index >= states.size()) return *this;
    return add(states[index].sql);
}

FilterBuilder &FilterBuilder::columnContains(const QVector<FilterChoice> &columns, int index, const QString &text)
{
    if (index < 0 || index >= columns.size()) return *this;
    // The chosen entry's sql is used as the column name.
    return contains(columns[index].sql, text);
}

FilterBuilder &FilterBuilder::departScope(const QString &alias)
{
    const QString scope = DepartScopeFilter.trimmed();
    if (scope.isEmpty()) return *this;
    // The scope is built at login from department ids; anything else is refused.
    if (!isValidDepartScope(scope) || (!alias.isEmpty() && !isIdentifier(alias))) return add(QStringLiteral("1 = 0"));
    return add(alias.isEmpty() ? scope : alias + QLatin1Char('.') + scope);
}

FilterBuilder &FilterBuilder::ownDocsOnly(const QString &column)
{
    // With no data module or the flag off, nothing is restricted.
    if (!DM_data || !DM_data->OwnDocsOnly) return *this;
    return add(column + QStringLiteral(" = ?"), {DM_data->UserId});
}
