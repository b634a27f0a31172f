/*
 * Finds and starts helper desktop programs and writes out the bundled user guide. findTool reads
 * the configured program from the INI file and passes it, with a fixed list of fallback names, to
 * resolveProgram. startTool launches whatever that finds. openUserGuide first copies the guide
 * from the program's resources to a help folder under the home directory, then opens the written
 * file.
 */
#include "shell/DesktopTools.h"
#include "core/AppPaths.h"
#include "core/IniFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace DesktopTools {

QStringList defaultCandidates(Tool tool)
{
    if (tool == Tool::Calculator)
        return {QStringLiteral("gnome-calculator"), QStringLiteral("galculator"), QStringLiteral("kcalc"),
                QStringLiteral("mate-calc"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
    return {QStringLiteral("gedit"), QStringLiteral("gnome-text-editor"), QStringLiteral("mousepad"), QStringLiteral("kate"),
            QStringLiteral("kwrite"), QStringLiteral("pluma"), QStringLiteral("xed"), QStringLiteral("leafpad")};
}

QString resolveProgram(const QString &configured, const QStringList &candidates)
{
    // A name containing a slash is taken as a path and must be an executable file. Any other name
    // is looked up on PATH. Either way the result is an absolute path or empty.
    auto executable = [](const QString &name) -> QString {
        if (name.isEmpty()) return {};
        if (name.contains(QLatin1Char('/'))) {
            const QFileInfo info(name);
            return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
        }
        return QStandardPaths::findExecutable(name);
    };
    // The configured value wins when it resolves. An empty or unresolvable setting falls through
    // to the candidates, which are tried in list order.
    const QString chosen = executable(configured.trimmed());
    if (!chosen.isEmpty()) return chosen;
    for (const QString &c : candidates) {
        const QString found = executable(c);
        if (!found.isEmpty()) return found;
    }
    return {};
}

QString findTool(Tool tool)
{
    IniFile ini(AppPaths::iniPath());
    const QString key = tool == Tool::Calculator ? QStringLiteral("Calculator") : QStringLiteral("Notepad");
    return resolveProgram(ini.value(QStringLiteral("Tools"), key), defaultCandidates(tool));
}

bool startTool(Tool tool)
{
    const QString program = findTool(tool);
    return !program.isEmpty() && QProcess::startDetached(program, {});
}

QString writeUserGuide()
{
    QFile source(QStringLiteral(":/help/rumen.html"));
    if (!source.open(QIODevice::ReadOnly)) return {};
    const QString dir = QDir(AppPaths::homeDir()).filePath(QStringLiteral("help"));
    if (!QDir().mkpath(dir)) return {};
    const QString path = QDir(dir).filePath(QStringLiteral("rumen.html"));
    // QSaveFile writes to a temporary file and replaces rumen.html only on commit, so a failed
    // write leaves any earlier copy in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return {};
    out.write(source.readAll());
    return out.commit() ? path : QString();
}

bool openUserGuide()
{
    const QString path = writeUserGuide();
    return !path.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace DesktopTools
