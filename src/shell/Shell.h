#pragma once
class QApplication;
class QWidget;

// After the data module: the login screen, then the main window and the
// message loop. Returns the process exit code.
namespace Shell {
int run(QApplication &app);
// The administrator logged in with the default password: the change-password
// window opens at once. True once a new password is set; false when the
// window was closed without one (the program then ends).
bool requireNewPassword(QWidget *parent = nullptr);
}
