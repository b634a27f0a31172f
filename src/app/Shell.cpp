#include "app/Shell.h"
#include "app/Messages.h"

#include <QApplication>

int Shell::run(QApplication &)
{
    // The login screen and the main window are built on top of this.
    ShowInfo(QStringLiteral("数据库已连接。"));
    return 0;
}
