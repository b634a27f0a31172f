/*
 * Fills an empty database with a sample shop in a single transaction. It adds two stores and three
 * staff, two of whom become operators whose rights are expanded up the PowerQX parent chain. It
 * then adds five vehicles and three customers, and finally calls each area's own fill function in
 * a fixed order. A database that already holds any Department row is refused before anything is
 * written.
 */
#include "admin/DemoData.h"
#include "core/Passwords.h"
#include "cash/CashDemo.h"
#include "finance/FinanceDemo.h"
#include "workplan/WorkPlanDemo.h"
#include "customers/CustomerDemo.h"
#include "partners/PartnerDemo.h"
#include "payroll/PayrollDemo.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "rental/RentalDemo.h"
#include "settings/SettingsDemo.h"
#include "staff/StaffDemo.h"
#include "staff/StaffService.h"
#include "stock/StockDemo.h"
#include "stock/StocktakeDemo.h"
#include "trade/TradeDemo.h"
#include "vehicles/VehicleDemo.h"
#include "vehicles/MaintenanceDemo.h"
#include "service/ServiceDemo.h"

#include <QDate>

namespace {

qint64 addStore(const Database &db, const QString &code, const QString &name, const QString &head, const QString &tel)
{
    const qint64 id = Sql::insertId(db,
        QStringLiteral("INSERT INTO Department (DepartCode, DepartName, PersonFZR, Telephone, DepartFlag) VALUES (?, ?, ?, ?, ?)"),
        {code, name, head, tel, 0}, QStringLiteral("DepartID"));
    // The new id is known only after the insert, so Paths is set in a second statement to the id
    // between commas; an id of 7 gives ",7,".
    Sql::exec(db, QStringLiteral("UPDATE Department SET Paths = ? WHERE DepartID = ?"),
              {QStringLiteral(",%1,").arg(id), id});
    return id;
}

void addStaff(const Database &db, const QString &code, const QString &name, qint64 store, int userClass,
              const QString &passwordHash, const QList<int> &rights)
{
    // The telephone is "1380000" followed by the last four characters of the code, so code "0001"
    // gives "13800000001".
    Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID, C_sex, C_addtel, UserClass, I_signed, "
                                 "DT_birthday, OnWorkDate) VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?)"),
              {code, name, store, QStringLiteral("男"), QStringLiteral("1380000%1").arg(code.right(4)), userClass,
               QDate(1990, 1, 3), QDate(2024, 3, 1)});
    // Staff given an empty hash, such as the mechanic, get only the person row: no operator flag,
    // account, store link or rights.
    if (passwordHash.isEmpty()) return;
    // Bit 1 of FlagInt: the staff window shows the person as a system operator.
    Sql::exec(db, QStringLiteral("UPDATE DepartPeson SET FlagInt = 1 WHERE C_code = ?"), {code});
    StaffService::createOperatorAccount(db, code, name, passwordHash);
    // Links the operator to their own store in DataGuanxia, with Typeflag 0.
    Sql::exec(db, QStringLiteral("INSERT INTO DataGuanxia (C_code, DepartID, Typeflag) VALUES (?, ?, 0)"), {code, store});
    for (int right : rights) {
        // Grant the right with every parent above it, as the rights screen stores them.
        QVariant id = right;
        // Climbs from the granted right through ParentPowerID until the lookup gives null or 0.
        // The NOT EXISTS guard stops a parent shared by two granted rights from being inserted
        // twice for the same user.
        while (!id.isNull() && id.toInt() != 0) {
            Sql::exec(db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) SELECT ?, ? WHERE NOT EXISTS "
                                         "(SELECT 1 FROM UserPower WHERE UserId = ? AND PowerId = ?)"),
                      {code, id, code, id});
            id = Sql::scalar(db, QStringLiteral("SELECT ParentPowerID FROM PowerQX WHERE PowerId = ?"), {id});
        }
    }
}

} // namespace

void DemoData::fill(const Database &db)
{
    // The check runs before the transaction opens, so a second call throws without writing
    // anything.
    if (Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Department")).toInt() > 0)
        throw DbError(QStringLiteral("the database already holds stores; the sample shop goes into a new database only"));

    // Every row below, including those from each area's fill, is written under tx, which is
    // committed only after the last area has run. An exception on the way therefore leaves tx
    // uncommitted.
    TransactionGuard tx(db);
    const qint64 north = addStore(db, QStringLiteral("MD01"), QStringLiteral("城北门店"), QStringLiteral("王强"), QStringLiteral("0571-88000001"));
    const qint64 south = addStore(db, QStringLiteral("MD02"), QStringLiteral("城南门店"), QStringLiteral("李娜"), QStringLiteral("0571-88000002"));

    // Both operator accounts share one hash of the default password.
    const QString hash = Passwords::hash(Passwords::defaultPassword());
    // A counter clerk with the rental and customer menus, a store manager with
    // more, and a mechanic who does not log in.
    addStaff(db, QStringLiteral("0001"), QStringLiteral("张伟"), north, 1 | 2, hash,
             {200100, 200800, 201800, 201200, 204000, 300100, 300200, 104020});
    // The store manager gets the clerk's rights plus more. Each listed right also brings in its
    // parents through addStaff.
    addStaff(db, QStringLiteral("0002"), QStringLiteral("刘洋"), south, 1 | 2 | 4, hash,
             {200100, 200800, 201800, 201900, 201200, 201300, 204000, 201000, 300100, 300200, 400100, 500600, 700100,
              104020, 104030, 104040, 104070});
    // User class 8 with an empty hash and no rights: this person is recorded as staff but gets no
    // login.
    addStaff(db, QStringLiteral("0003"), QStringLiteral("陈师傅"), north, 8, QString(), {});
    fillStaffDemo(db);

    // The fields are plain C strings. Names and plates are decoded as UTF-8, while the deposit and
    // day rate stay as Latin-1 text and are bound as strings rather than numbers.
    struct Vehicle { const char *plate; const char *name; int type; const char *colour; qint64 store; const char *deposit; const char *day; };
    const Vehicle vehicles[] = {
        {"浙A-E1001", "城市通勤电动自行车", 1, "白色", north, "500", "45"},
        {"浙A-E1002", "城市通勤电动自行车", 1, "黑色", north, "500", "45"},
        {"浙A-E2001", "长续航电动自行车", 1, "红色", south, "800", "60"},
        {"PH-0001", "十寸平衡车", 2, "白色", south, "300", "30"},
        {"PH-0002", "十寸平衡车", 2, "黑色", north, "300", "30"},
    };
    // Each vehicle gets fuel type 1, CarFlag 0 and 'ADMIN' as the entering user, and is assigned
    // to the store named in its row.
    for (const Vehicle &v : vehicles)
        Sql::exec(db, QStringLiteral("INSERT INTO CarListInfo (CarCPH, CarName, CarType, CarYanse, RanyouType, DepartID, "
                                     "YajinMoneys, DuanzuMoneys, BuyDate, InPutDate, CarFlag, InputMan) "
                                     "VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, 0, 'ADMIN')"),
                  {QString::fromUtf8(v.plate), QString::fromUtf8(v.name), v.type, QString::fromUtf8(v.colour), v.store,
                   QString::fromLatin1(v.deposit), QString::fromLatin1(v.day), QDate(2025, 4, 1), QDate(2025, 4, 2)});

    struct Customer { const char *code; const char *name; const char *sex; const char *tel; const char *id; QDate birth; qint64 store; };
    const Customer customers[] = {
        {"KH0001", "赵敏", "女", "13900000001", "330102199001010021", QDate(1990, 1, 1), north},
        {"KH0002", "孙磊", "男", "13900000002", "330102198512120033", QDate(1985, 12, 12), north},
        {"KH0003", "周婷", "女", "13900000003", "330102199506060048", QDate(1995, 6, 6), south},
    };
    // Every sample customer is given the same identity document type. The codes, phone numbers and
    // document numbers are ASCII and are decoded as Latin-1.
    for (const Customer &c : customers)
        Sql::exec(db, QStringLiteral("INSERT INTO CustomInfo (CustomCode, CustomName, CustomSex, CustomTel, Zhengjian, "
                                     "ZhengjianCode, BirthDate, DepartID, InputMan) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'ADMIN')"),
                  {QString::fromLatin1(c.code), QString::fromUtf8(c.name), QString::fromUtf8(c.sex), QString::fromLatin1(c.tel),
                   QStringLiteral("身份证"), QString::fromLatin1(c.id), c.birth, c.store});
    // The areas' sample rows follow the stores, staff, vehicles and customers above, in this fixed
    // order.
    fillCustomerDemo(db);
    fillPartnerDemo(db);
    fillSettingsDemo(db);
    fillVehicleDemo(db);
    fillRentalDemo(db);
    fillCashDemo(db);
    fillFinanceDemo(db);
    fillWorkPlanDemo(db);
    fillStockDemo(db);
    fillTradeDemo(db);
    fillStocktakeDemo(db);
    fillMaintenanceDemo(db);
    fillServiceDemo(db);
    fillPayrollDemo(db);
    tx.commit();
}
