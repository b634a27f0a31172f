/*
 * Seeds a demo database with maintenance and charging documents through the same
 * MaintenanceService calls the screens use. Dates are relative to the server clock, and the two
 * department ids are looked up by their codes. The single service document is saved, marked
 * printed and then audited, in that order. The repair and the two charges are only saved.
 */
#include "vehicles/MaintenanceDemo.h"
#include "core/DocumentService.h"
#include "db/Sql.h"
#include "vehicles/MaintenanceService.h"

namespace M = MaintenanceService;

namespace {

// Demo amounts are written as text and parsed into Money.
QVariant money(const char *text) { return QVariant::fromValue(Money::parse(QString::fromLatin1(text))); }

// Fills the fields every demo document shares; the handler is always staff code 0003.
Record doc(const char *plate, const char *partner, int type, const QDateTime &when, qint64 depart)
{
    Record r(&M::table());
    r.setValue(QStringLiteral("CarCPH"), QString::fromUtf8(plate));
    r.setValue(QStringLiteral("DanLianxiName"), QString::fromUtf8(partner));
    r.setValue(QStringLiteral("RanyouType"), type);
    r.setValue(QStringLiteral("BeginDate"), when);
    r.setValue(QStringLiteral("DepartID"), depart);
    r.setValue(QStringLiteral("JsMan"), QStringLiteral("0003"));
    return r;
}

} // namespace

void fillMaintenanceDemo(const Database &db)
{
    const QString admin = QStringLiteral("ADMIN");
    const QDateTime now = db.serverNow();
    const qint64 north = Sql::scalar(db, QStringLiteral("SELECT DepartID FROM Department WHERE DepartCode = 'MD01'")).toLongLong();
    const qint64 south = Sql::scalar(db, QStringLiteral("SELECT DepartID FROM Department WHERE DepartCode = 'MD02'")).toLongLong();

    Record service = doc("浙A-E1002", "快修电动车保养中心", 1, now.addDays(-10), north);
    service.setValue(QStringLiteral("DanjuName"), QStringLiteral("常规保养：刹车、链条、胎压"));
    service.setValue(QStringLiteral("DanPrice2"), money("30"));
    service.setValue(QStringLiteral("DanPrice3"), money("25.5"));
    service.setValue(QStringLiteral("EndDate"), now.date().addDays(-10));
    service.setValue(QStringLiteral("NextDate"), now.date().addDays(80));
    // std::nullopt means there is no loaded record, so a new document is saved; the key in the
    // result is what markPrinted and audit take.
    const QVariant audited = M::saveMaintenance(db, std::nullopt, service, admin).key;
    Documents::markPrinted(db, M::maintenanceKind(), audited, admin);
    M::audit(db, M::maintenanceKind(), audited, admin);

    Record repair = doc("浙A-E2001", "鑫达车辆维修", 2, now.addDays(-1), south);
    repair.setValue(QStringLiteral("DanjuName"), QStringLiteral("控制器故障，待换件"));
    repair.setValue(QStringLiteral("DanPrice"), money("20"));
    // Saved only and never audited, so this repair stays open.
    M::saveMaintenance(db, std::nullopt, repair, admin);

    // Two charges with the same station, price and quantity, one for each plate.
    for (const char *plate : {"浙A-E1001", "PH-0001"}) {
        Record charge = doc(plate, "城西充电站", 1, now.addDays(-2), north);
        charge.setValue(QStringLiteral("DanPrice"), money("1.2"));
        charge.setValue(QStringLiteral("DanNumber"), money("3.5"));
        M::saveCharging(db, std::nullopt, charge, admin);
    }
}
