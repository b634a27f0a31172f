// Start-up times: from the program's start to the login window shown, and
// from the login button to the main window shown, on a fresh embedded
// database in a temporary folder. Run with QT_QPA_PLATFORM=offscreen.
#include "core/AppPaths.h"
#include "core/DataModule.h"
#include "shell/FrmLogin.h"
#include "shell/FrmMain.h"
#include "core/LoginService.h"
#include "ui/Messages.h"
#include "shell/ScreenRegistry.h"
#include "shell/Startup.h"
#include "db/Sql.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

// Five passes of the event loop let queued show, layout and paint events run before the clock is
// read; any event posted after the fifth pass is not timed.
static void settle()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

int main(int argc, char **argv)
{
    // Started before QApplication is built, so the total includes its construction as well as
    // every round.
    QElapsedTimer total;
    total.start();
    QApplication app(argc, argv);
    QTemporaryDir home;
    // The application's home folder becomes the temporary folder, and QTemporaryDir deletes that
    // folder when main returns.
    AppPaths::setHomeDirOverride(home.path());
    // Every shown message is printed to stderr by this handler, which answers true.
    Messages::setHandler([](const Messages::Shown &s) {
        fprintf(stderr, "message: %s\n", s.text.toUtf8().constData());
        return true;
    });
    // atoi gives 0 for text that is not a number, and std::max raises that to 1. For example, "0"
    // or "x" runs one round, and no argument runs three.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    // The first start creates the database; measure it apart.
    QElapsedTimer t;
    t.start();
    if (!Startup::openDataModule(false)) return 1;
    printf("first start (creates the database): %lld ms\n", t.elapsed());
    const Database db = DM_data->ADOConnection1;
    // Inserts one SysSetInfo row, with Infocode 1 and the application version, only when the table
    // holds no rows.
    if (!Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM SysSetInfo")).toInt())
        Sql::exec(db, QStringLiteral("INSERT INTO SysSetInfo (Infocode, SoftVision) VALUES (1, ?)"), {DM_data->AppVersion});
    // Screens are registered once, before any main window is built in the loop.
    registerAllScreens();

    for (int round = 1; round <= rounds; ++round) {
        t.restart();
        // Each round closes and reopens the existing database, so its time leaves out the creation
        // that the first start paid for.
        DM_data->ADOConnection1.close();
        Startup::openDataModule(false);
        auto *login = new TFrm_login(DM_data->ADOConnection1);
        login->show();
        settle();
        const qint64 toLogin = t.elapsed();

        t.restart();
        LoginService::Attempt attempt(DM_data->ADOConnection1);
        // Any outcome other than LoggedIn ends the benchmark with exit code 1.
        if (attempt.login(QStringLiteral("ADMIN"), Startup::defaultOperatorPassword()) != LoginService::Outcome::LoggedIn) return 1;
        const qint64 checked = t.elapsed();
        // The login window is deleted after "checked" is read, so its teardown counts toward
        // toMain but not toward the password check.
        delete login;
        auto *main = new TFrmMain;
        main->show();
        settle();
        const qint64 toMain = t.elapsed();
        main->TimerTishi->stop();
        printf("round %d: start-up to login window %lld ms, login to main window %lld ms (password check and session %lld ms)\n",
               round, toLogin, toMain, checked);
        delete main;
    }
    printf("total %lld ms\n", total.elapsed());
    return 0;
}
