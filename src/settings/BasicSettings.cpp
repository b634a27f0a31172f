/*
 * Data access behind the settings screens. It covers the numeric system parameters in Sysbase, the
 * serial-number definitions in SetXuhaoNo, the single-row system and company records (through
 * SettingsRecord, keyed by a fixed row value), and the display colors. Parameters are listed with
 * an optional text filter and written back in one transaction. Colors are stored in the INI file's
 * ColorSetup section and also copied into the live data module when one exists.
 */
#include "settings/BasicSettings.h"
#include "core/AppPaths.h"
#include "core/DataModule.h"
#include "core/IniFile.h"
#include "db/DbError.h"
#include "core/LoginService.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "core/SettingsRecord.h"

#include <QSqlRecord>

namespace Parameters {

QVector<Parameter> list(const Database &db, const QString &filter)
{
    // Rows with a null Name are left out, and the names and notes are trimmed.
    QString sql = QStringLiteral("SELECT SysID, Name, ValueInt, Note FROM Sysbase WHERE Name IS NOT NULL");
    QVariantList binds;
    const QString f = filter.trimmed();
    if (!f.isEmpty()) {
        // A non-empty filter is matched against Name or Note using the dialect's LIKE operator
        // with escaping, and the same contains-pattern is bound twice. For example, "租" matches
        // any parameter whose name or note contains it.
        const QString like = QLatin1Char(' ') + db.dialect().likeOp() + QStringLiteral(" ?") + Sql::likeEscape();
        sql += QStringLiteral(" AND (Name") + like + QStringLiteral(" OR Note") + like + QLatin1Char(')');
        binds << Sql::likeContains(f) << Sql::likeContains(f);
    }
    sql += QStringLiteral(" ORDER BY SysID");
    QVector<Parameter> out;
    for (const QSqlRecord &r : Sql::rows(db, sql, binds))
        out.push_back({r.value(0).toInt(), r.value(1).toString().trimmed(), r.value(2).toInt(), r.value(3).toString().trimmed()});
    return out;
}

void save(const Database &db, const QMap<int, int> &changed)
{
    // All updates run in one transaction. If any update touches other than exactly one row, a
    // RuleError is thrown before commit is reached.
    TransactionGuard tx(db);
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        if (Sql::execCount(db, QStringLiteral("UPDATE Sysbase SET ValueInt = ? WHERE SysID = ?"), {it.value(), it.key()}) != 1)
            throw RuleError(QStringLiteral("序号为 %1 的参数已不存在，保存失败!").arg(it.key()));
    tx.commit();
}

} // namespace Parameters

namespace Serials {

QVector<Serial> list(const Database &db)
{
    QVector<Serial> out;
    for (const QSqlRecord &r : Sql::rows(db, QStringLiteral("SELECT XuNo, XuName, Flag, Qianzui, CurrNo, MinNo, MaxNo FROM SetXuhaoNo ORDER BY XuNo")))
        out.push_back({r.value(0).toInt(), r.value(1).toString().trimmed(), r.value(2).toInt(), r.value(3).toString().trimmed(),
                       r.value(4).toLongLong(), r.value(5), r.value(6)});
    return out;
}

} // namespace Serials

namespace SystemSettings {

static SettingsRecord record()
{
    return SettingsRecord(QStringLiteral("SysSetInfo"), QStringLiteral("Infocode"), 1, columns());
}

QStringList columns()
{
    return {QStringLiteral("SoftName"), QStringLiteral("DatabaseDate"), QStringLiteral("UserNo"), QStringLiteral("DayFlag"),
            QStringLiteral("Day1"), QStringLiteral("Day2"), QStringLiteral("PenFen5"), QStringLiteral("PenFen4"),
            QStringLiteral("PenFen3"), QStringLiteral("PenFen2"), QStringLiteral("PenFen1"), QStringLiteral("HfFee1"),
            QStringLiteral("HfFee2"), QStringLiteral("HfFee3"), QStringLiteral("HfFee4"), QStringLiteral("HfFee5"),
            QStringLiteral("GpsCode"), QStringLiteral("GpsuserName"), QStringLiteral("GpsPwr"), QStringLiteral("GpsType")};
}

QVariantMap load(const Database &db) { return record().load(db); }

void save(const Database &db, const QVariantMap &values) { record().save(db, values); }

QString gpsUrl(const QString &gpsCode, int gpsType, const QString &user, const QString &plainPassword)
{
    // The same address the login builds, so the location page does not
    // change host between saving the settings and the next login.
    return LoginService::buildGpsUrl(gpsCode, gpsType, user, plainPassword.trimmed());
}

QVector<QColor> sessionColors()
{
    QVector<QColor> out;
    // Colors come from the data module when it exists, and otherwise from each key's default text.
    // The order follows colorKeys().
    for (const auto &k : TDM_data::colorKeys()) out << (DM_data ? DM_data->*(k.field) : colorFromText(QLatin1String(k.defaultText)));
    return out;
}

QVector<QColor> defaultColors()
{
    QVector<QColor> out;
    for (const auto &k : TDM_data::colorKeys()) out << colorFromText(QLatin1String(k.defaultText));
    return out;
}

bool saveColors(const QVector<QColor> &colors)
{
    IniFile ini(AppPaths::iniPath());
    const auto &keys = TDM_data::colorKeys();
    // Only as many entries as both lists share are written, and any extras are ignored.
    for (int i = 0; i < int(keys.size()) && i < colors.size(); ++i) {
        ini.setValue(QStringLiteral("ColorSetup"), QLatin1String(keys[size_t(i)].key), colorToText(colors.at(i)));
        // The data module is updated even if ini.save() later fails. The return value reports only
        // the file write.
        if (DM_data) DM_data->*(keys[size_t(i)].field) = colors.at(i);
    }
    return ini.save();
}

} // namespace SystemSettings

namespace Company {

static SettingsRecord record() { return SettingsRecord(QStringLiteral("sysinfo"), QStringLiteral("userID"), 9999, columns()); }

QStringList columns()
{
    return {QStringLiteral("SoftName"), QStringLiteral("COMname"), QStringLiteral("LXpen"), QStringLiteral("tel"), QStringLiteral("adder"),
            QStringLiteral("CZnum"), QStringLiteral("YBnum"), QStringLiteral("Email"), QStringLiteral("ZYinfo")};
}

QVariantMap load(const Database &db) { return record().load(db); }

void save(const Database &db, const QVariantMap &values) { record().save(db, values); }

} // namespace Company
