/*
 * Fills a database with sample vehicle data. First it updates the vehicles already present, then
 * it inserts three rental vehicles through the vehicle service and keeps each new key by plate.
 * Last it records a sale for one of them with dispose. The disposal must come after the inserts
 * because it needs the new key.
 */
#include "vehicles/VehicleDemo.h"
#include "db/Sql.h"
#include "vehicles/VehicleService.h"

using namespace VehicleService;

namespace {

qint64 store(const Database &db, const char *code)
{
    // Turns a department code into its DepartID for the vehicles' DepartID and the disposal's
    // department.
    return Sql::scalar(db, QStringLiteral("SELECT DepartID FROM Department WHERE DepartCode = ?"), {QString::fromLatin1(code)})
        .toLongLong();
}

Money money(const char *text) { return Money::parse(QString::fromLatin1(text)); }

} // namespace

void fillVehicleDemo(const Database &db)
{
    const qint64 north = store(db, "MD01");
    const qint64 south = store(db, "MD02");
    const QDate today = db.serverNow().date();

    // The sample fleet gets its parking places and next maintenance dates.
    Sql::exec(db, QStringLiteral("UPDATE CarListInfo SET CarAdder = ?, CarPmtype = ?, ZuoweiNumber = 1"),
              {QStringLiteral("门店停车区"), QStringLiteral("绿源车业")});
    Sql::exec(db, QStringLiteral("UPDATE CarListInfo SET NextBaoyangDate = ? WHERE CarCPH = ?"),
              {today.addDays(5), QStringLiteral("浙A-E1001")});

    struct Vehicle {
        const char *plate, *name;
        int type;
        const char *colour;
        qint64 store;
        const char *deposit, *day, *hourBase, *hourExtra, *minuteBase, *minuteExtra;
    };
    // A null hourly price means the vehicle is rented by the day only; the hour and minute columns
    // are then left unset.
    const Vehicle vehicles[] = {
        {"HB-0001", "折叠电动滑板车", 3, "蓝色", north, "300", "40", "10", "5", "3", "0.2"},
        {"HB-0002", "折叠电动滑板车", 3, "灰色", south, "300", "40", "10", "5", "3", "0.2"},
        {"浙A-E0999", "旧款电动自行车", 1, "黄色", south, "400", "35", nullptr, nullptr, nullptr, nullptr},
    };
    QHash<QString, qint64> ids;
    for (const Vehicle &v : vehicles) {
        Record r(&carListInfo());
        r.setValue(QStringLiteral("CarCPH"), QString::fromUtf8(v.plate));
        r.setValue(QStringLiteral("CarName"), QString::fromUtf8(v.name));
        r.setValue(QStringLiteral("CarType"), v.type);
        r.setValue(QStringLiteral("CarYanse"), QString::fromUtf8(v.colour));
        r.setValue(QStringLiteral("RanyouType"), 1);
        r.setValue(QStringLiteral("DepartID"), v.store);
        r.setValue(QStringLiteral("CarAdder"), QStringLiteral("门店停车区"));
        r.setValue(QStringLiteral("BuyDate"), today.addMonths(-6));
        r.setValue(QStringLiteral("InPutDate"), today.addMonths(-6));
        r.setValue(QStringLiteral("BuyPrice"), QVariant::fromValue(money("1800")));
        r.setValue(QStringLiteral("YajinMoneys"), QVariant::fromValue(money(v.deposit)));
        r.setValue(QStringLiteral("DuanzuMoneys"), QVariant::fromValue(money(v.day)));
        if (v.hourBase) {
            r.setValue(QStringLiteral("CarHourPrice"), QVariant::fromValue(money(v.hourBase)));
            r.setValue(QStringLiteral("HourBegin"), 2);
            r.setValue(QStringLiteral("HourCaoPrice"), QVariant::fromValue(money(v.hourExtra)));
            r.setValue(QStringLiteral("CarMinPrice"), QVariant::fromValue(money(v.minuteBase)));
            r.setValue(QStringLiteral("MinBegin"), 15);
            r.setValue(QStringLiteral("MinCaoPrice"), QVariant::fromValue(money(v.minuteExtra)));
        }
        // Passing no loaded record makes save insert a new vehicle; its returned key is kept by
        // plate for the disposal below.
        ids.insert(QString::fromUtf8(v.plate), save(db, std::nullopt, r, QStringLiteral("ADMIN")).toLongLong());
    }

    // The old bicycle was sold.
    Disposal sold;
    sold.method = 1;   // 出售
    sold.department = south;
    sold.handler = QStringLiteral("0002");
    sold.receiver = QStringLiteral("城南二手车行");
    sold.date = today.addDays(-10);
    sold.amount = money("600");
    sold.note = QStringLiteral("电池老化，整车出售");
    // The disposal uses the key saved above and the same plate, which dispose receives alongside
    // the key.
    dispose(db, ids.value(QStringLiteral("浙A-E0999")), QStringLiteral("浙A-E0999"), sold, QStringLiteral("ADMIN"));
}
