/*
 * Seeds demo data: two complaints saved through the complaint service, one blacklist entry saved
 * through the blacklist service, and two birthdays written directly by SQL. Every service save
 * passes std::nullopt as the loaded record and "ADMIN" as the user.
 */
#include "service/ServiceDemo.h"
#include "db/Sql.h"
#include "service/BlacklistService.h"
#include "service/ComplaintService.h"

namespace C = ComplaintService;

void fillServiceDemo(const Database &db)
{
    const QString admin = QStringLiteral("ADMIN");
    const QDateTime now = db.serverNow();
    // Both complaints are filed against the department whose code is MD01.
    const qint64 north = Sql::scalar(db, QStringLiteral("SELECT DepartID FROM Department WHERE DepartCode = 'MD01'")).toLongLong();

    Record open(&C::table());
    open.setValue(QStringLiteral("TsMan"), QStringLiteral("赵敏"));
    open.setValue(QStringLiteral("TsTel"), QStringLiteral("13900000001"));
    open.setValue(QStringLiteral("BToushuMan"), QStringLiteral("0001"));
    open.setValue(QStringLiteral("TsNote"), QStringLiteral("还车时等待时间过长"));
    open.setValue(QStringLiteral("DepartID"), north);
    open.setValue(QStringLiteral("TsDate"), now.addDays(-1));
    C::save(db, std::nullopt, open, admin);

    // The second complaint starts as a copy of the first, keeping its department, date and accused
    // staff, then adds handling fields, so it is stored as already handled with a penalty of 50.
    Record handled = open;
    handled.setValue(QStringLiteral("TsMan"), QStringLiteral("孙磊"));
    handled.setValue(QStringLiteral("TsTel"), QStringLiteral("13900000002"));
    handled.setValue(QStringLiteral("TsNote"), QStringLiteral("车辆电量不足即出租"));
    handled.setValue(QStringLiteral("ChuliMan"), QStringLiteral("0002"));
    handled.setValue(QStringLiteral("ChuliFangan"), 0);
    handled.setValue(QStringLiteral("ChuliMoney"), QVariant::fromValue(Money::fromInt(50)));
    handled.setValue(QStringLiteral("ChuliNote"), QStringLiteral("出车前检查电量"));
    C::save(db, std::nullopt, handled, admin);

    Record entry(&BlacklistService::table());
    entry.setValue(QStringLiteral("CustomName"), QStringLiteral("吴某"));
    entry.setValue(QStringLiteral("ZhengjianCode"), QStringLiteral("330102198001010099"));
    entry.setValue(QStringLiteral("FabuMan"), QStringLiteral("行业协会"));
    entry.setValue(QStringLiteral("Notes"), QStringLiteral("恶意损坏车辆"));
    BlacklistService::save(db, std::nullopt, entry, admin);

    // Birthdays in three days, for the reminder lists.
    const QDate soon = now.date().addDays(3);
    // A February 29 three days ahead would make an invalid date in 1995 and 1988, which are not
    // leap years, so the day drops to 28. For example, soon = 2024-02-29 stores 1995-02-28.
    const int day = soon.month() == 2 && soon.day() == 29 ? 28 : soon.day();
    Sql::exec(db, QStringLiteral("UPDATE CustomInfo SET BirthDate = ? WHERE CustomCode = 'KH0003'"), {QDate(1995, soon.month(), day)});
    Sql::exec(db, QStringLiteral("UPDATE DepartPeson SET DT_birthday = ? WHERE C_code = '0001'"), {QDate(1988, soon.month(), day)});
}
