#pragma once
#include <QString>
#include <QStringList>

// The desktop programs the help menu starts (calculator, text editor) and
// the user guide shipped with the program.
namespace DesktopTools {

enum class Tool { Calculator, Notepad };

// Programs tried in turn when SYS.INI [Tools] names none.
QStringList defaultCandidates(Tool tool);
// The program to start: SYS.INI [Tools] Calculator / Notepad when it names
// an executable program (a path or a name on PATH), else the first default
// found. Empty when none is installed.
QString findTool(Tool tool);
QString resolveProgram(const QString &configured, const QStringList &candidates);
// Starts the program on its own, without a shell and without arguments.
bool startTool(Tool tool);

// Writes the user guide next to SYS.INI (help/rumen.html) and returns its
// path; empty when it cannot be written.
QString writeUserGuide();
// Opens the user guide in the desktop browser.
bool openUserGuide();

} // namespace DesktopTools
