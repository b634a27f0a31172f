#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace Sql {

// "?, ?, ?": the marks of `count` bound values, for an IN list or a VALUES row.
inline QString placeholders(int count)
{
    return QStringList(QList<QString>(count, QStringLiteral("?"))).join(QStringLiteral(", "));
}

} // namespace Sql
