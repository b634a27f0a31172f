#pragma once
#include "db/Dialect.h"

#include <QString>

// Grouping keys of a date or timestamp column, in the cheapest form each
// engine groups by (PostgreSQL's to_char per row costs far more than a cast).
// The day and month keys are read back with Sql::toDate.
namespace DateKeys {

// The calendar day.
inline QString day(const Dialect &d, const QString &expr)
{
    if (d.isPostgres()) return QStringLiteral("CAST(") + expr + QStringLiteral(" AS DATE)");
    return QStringLiteral("substr(") + expr + QStringLiteral(", 1, 10)");
}

// The first day of the month.
inline QString month(const Dialect &d, const QString &expr)
{
    if (d.isPostgres())
        return QStringLiteral("CAST(date_trunc('month', ") + expr + QStringLiteral(") AS DATE)");
    return QStringLiteral("substr(") + expr + QStringLiteral(", 1, 8) || '01'");
}

// The day of the month, 1 to 31.
inline QString dayOfMonth(const Dialect &d, const QString &expr)
{
    if (d.isPostgres())
        return QStringLiteral("CAST(EXTRACT(DAY FROM ") + expr + QStringLiteral(") AS INTEGER)");
    return QStringLiteral("CAST(substr(") + expr + QStringLiteral(", 9, 2) AS INTEGER)");
}

} // namespace DateKeys
