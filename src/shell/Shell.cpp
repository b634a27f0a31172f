/*
 * Runs one session: it fills the screen registry, shows the login dialog, can force a password
 * change, then opens the maximized main window and runs the Qt event loop. Every early exit
 * returns 0 without showing the main window.
 */
#include "shell/Shell.h"
#include "core/DataModule.h"
#include "shell/FrmLogin.h"
#include "shell/FrmMain.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellDialogs.h"
#include "core/CommonServices.h"
#include "sms/SmsWorker.h"

#include <QApplication>
#include <memory>

bool Shell::requireNewPassword(QWidget *parent)
{
    Tfrm_changepwd dlg(parent, true);
    return dlg.exec() == QDialog::Accepted;
}

int Shell::run(QApplication &app)
{
    // Filled before any window exists, so every lookup made by the login or main window finds its
    // screens.
    registerAllScreens();
    {
        // The inner block destroys the login dialog before the main window is created.
        TFrm_login login(DM_data->ADOConnection1);
        const int result = login.exec();
        if (login.terminated() || result != QDialog::Accepted) return 0;
        if (!DM_data->LoggedIn) return 0;
        // Only reached after a successful login. Declining the forced change still ends the
        // program with 0.
        if (login.passwordChangeRequired() && !requireNewPassword()) return 0;
    }

    auto main = std::make_unique<TFrmMain>();
    main->setOperatorText(QStringLiteral("操作员：") + DM_data->UserId.trimmed() + QLatin1Char(' ') + DM_data->UserName.trimmed());
    main->showMaximized();
    // Queued messages go out from a thread of their own while the program is open.
    const auto smsWorker = SmsWorker::startInProgram(appDatabase());
    return app.exec();
}
