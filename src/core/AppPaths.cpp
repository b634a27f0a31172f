/*
 * Finds the installation's home folder in a fixed order and builds the ini file and daily error
 * log paths inside it. The order is a test override, then $VANDREL_HOME (created if missing), then
 * the program's folder when it is writable, then the user's configuration folder.
 */
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// A function-local static, so the override is already constructed on first use whatever order
// other files initialise in.
QString &overrideDir()
{
    static QString dir;
    return dir;
}
} // namespace

void AppPaths::setHomeDirOverride(const QString &dir) { overrideDir() = dir; }

QString AppPaths::homeDir()
{
    if (!overrideDir().isEmpty()) return overrideDir();
    const QString env = qEnvironmentVariable("VANDREL_HOME").trimmed();
    if (!env.isEmpty()) {
        QDir().mkpath(env);
        return QDir(env).absolutePath();
    }
    // Without an application object the program folder cannot be asked for, so the search goes on
    // to the configuration folder.
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        QFileInfo info(appDir);
        if (info.isDir() && info.isWritable()) return appDir;
    }
    QString conf = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (conf.isEmpty()) conf = QDir::homePath() + QStringLiteral("/.config/vandrel");
    QDir().mkpath(conf);
    return conf;
}

QString AppPaths::iniPath() { return QDir(homeDir()).filePath(QStringLiteral("SYS.INI")); }

QString AppPaths::errorLogPath(const QDate &day)
{
    // The name carries month and day only: 5 March gives Error_0305.log, and the same file is
    // reused on that date every year.
    return QDir(homeDir()).filePath(QStringLiteral("Error_") + day.toString(QStringLiteral("MMdd")) + QStringLiteral(".log"));
}
