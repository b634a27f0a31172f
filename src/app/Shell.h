#pragma once
class QApplication;

// After the data module: the login screen, then the main window and the
// message loop. Returns the process exit code.
namespace Shell {
int run(QApplication &app);
}
