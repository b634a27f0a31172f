#include "shell/Application.h"
#include "core/DataModule.h"
#include "shell/Startup.h"
#include "shell/Shell.h"
#include "vehicles/GpsWindow.h"

int main(int argc, char **argv)
{
    PrepareWebEngine();
    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Vandrel"));
    TApplication::setApplicationDisplayName(QString::fromUtf8(Startup::Title));
    Startup::applyDateFormats();

    // Events are guarded by TApplication::notify; this guards what runs
    // outside them (start-up, creating the login screen and the main window).
    try {
        if (!Startup::openDataModule()) return 1;
        return Shell::run(app);
    } catch (const std::exception &e) {
        ReportUnhandledError(e, nullptr);
        return 1;
    }
}
