/*
 * Runs each fixed check in turn, turning its ":name" marks into "?" and binding the named values
 * in the order they appear. A check counts as found when the first value of its query is not null.
 */
#include "db/References.h"
#include "db/Sql.h"

#include <QRegularExpression>

namespace References {

QStringList found(const Database &db, std::initializer_list<Check> checks, const QVariantHash &values)
{
    static const QRegularExpression placeholder(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QStringList out;
    for (const Check &c : checks) {
        QString sql = QString::fromUtf8(c.sql);
        QVariantList binds;
        for (auto m = placeholder.match(sql); m.hasMatch(); m = placeholder.match(sql)) {
            binds << values.value(m.captured(1));
            sql.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("?"));
        }
        if (!Sql::scalar(db, sql, binds).isNull()) out << QString::fromUtf8(c.what);
    }
    return out;
}

} // namespace References
