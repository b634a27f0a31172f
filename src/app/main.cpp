/*
 * Starts the application: it sets names and date formats, then opens the data module. On success
 * `Shell::run` supplies the exit code, and a failure exits with 1.
 */
#include "app/DataModule.h"
#include "app/Startup.h"
#include "app/Shell.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vandrel"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(Startup::Title));
    Startup::applyDateFormats();

    if (!Startup::openDataModule()) return 1;
    return Shell::run(app);
}
