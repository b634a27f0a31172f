#include "shell/Startup.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "core/Passwords.h"
#include "db/DbError.h"
#include "db/Schema.h"

#include <QLocale>

void Startup::applyDateFormats()
{
    // Every date and time the program shows is formatted explicitly
    // ("yyyy-MM-dd", "yyyy-MM-dd hh:mm", "H:mm:ss"); the default locale keeps
    // numbers with a plain point and Chinese month names where Qt uses them.
    QLocale locale(QLocale::Chinese, QLocale::China);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(locale);
}

bool Startup::openDataModule(bool showMessages)
{
    auto *dm = DM_data ? DM_data : new TDM_data();
    dm->DataModuleCreate();
    if (dm->ConnectState == 1) {
        if (showMessages) ShowInfo(QStringLiteral("连接数据库不成功,请检查sys.ini配置文件!是否安装SQL server2000数据库?"));
        if (showMessages) ShowMessage(QStringLiteral("连接"), QStringLiteral("连接服务器失败!"), QMessageBox::NoIcon);
        return false;
    }
    try {
        const auto check = Schema::check(dm->ADOConnection1);
        if (check.state == Schema::State::Empty)
            Schema::create(dm->ADOConnection1, Passwords::hash(defaultOperatorPassword()));
        else if (check.state != Schema::State::Current)
            throw DbError(check.message);
    } catch (const DbError &e) {
        if (showMessages) ShowInfo(e.message());
        return false;
    }
    return true;
}
