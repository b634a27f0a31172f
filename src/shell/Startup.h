#pragma once
#include "core/Passwords.h"

#include <QString>

class QApplication;

// The process's start-up: title, date and time formats, the data module and
// its connection, the schema check, then the login and the main window.
namespace Startup {
constexpr const char *Title = "Vandrel电动自行平衡车租赁管理系统";

// Process-wide date and time texts (there are no Windows regional settings
// to force here; the program's own formats follow the wanted values).
void applyDateFormats();

// Creates DM_data, connects, creates the schema on an empty database or
// refuses a database of another version. Returns false (after the messages)
// when the program must end.
bool openDataModule(bool showMessages = true);

// The default password new operators receive and the administrator starts
// with (SYS.INI [Security] DefaultPassword).
inline QString defaultOperatorPassword() { return Passwords::defaultPassword(); }
}
