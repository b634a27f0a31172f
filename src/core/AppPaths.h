#pragma once
#include <QDate>
#include <QString>

// Where this installation keeps SYS.INI, the embedded database and the
// day's error logs: $VANDREL_HOME when set, else the program's folder when
// it is writable, else the user's configuration folder.
namespace AppPaths {
QString homeDir();
QString iniPath();
QString errorLogPath(const QDate &day);
// Overrides the folder (tests); an empty text restores the normal rule.
void setHomeDirOverride(const QString &dir);
}
