#pragma once
#include "core/DocumentService.h"
#include "db/Database.h"
#include "db/Money.h"
#include "db/TableDef.h"

#include <QDate>
#include <QStringList>
#include <QVector>
#include <optional>

// Maintenance ("维修保养", DanjuType 3) and charging ("充电记录", DanjuType 4)
// documents of the vehicles, both rows of CarFuzhuInfo. Numbering, printing,
// auditing and deleting go through the document service; this adds the
// rules of the two kinds: the checks of a save, the totals, the audit that
// moves the vehicle's next maintenance date, and the vehicles under repair.
namespace MaintenanceService {

enum Right {
    RightMaintenance = 400500,
    RightMaintenanceAdd = 400501,
    RightMaintenanceChange = 400502,
    RightMaintenanceDelete = 400503,
    RightMaintenancePrint = 400504,
    RightMaintenanceAudit = 400505,
    RightCharging = 400600,
    RightChargingAdd = 400601,
    RightChargingChange = 400602,
    RightChargingDelete = 400603,
    RightChargingPrint = 400604,
    RightChargingAudit = 400605,
    RightMaintenanceStats = 401005,
    RightChargingStats = 401006,
};

// Print kinds: the maintenance list prints kind 6, its dialog kind 9,
// charging kind 7 from both.
enum PrintKind { PrintMaintenanceList = 6, PrintCharging = 7, PrintMaintenanceDialog = 9 };

const TableDef &table();
const Documents::DocumentKind &maintenanceKind();
const Documents::DocumentKind &chargingKind();

// Sum of the fees that hold an amount; null when none does or the sum is 0.
std::optional<Money> maintenanceTotal(const QList<std::optional<Money>> &fees);
// Unit price × quantity; null when either is missing or the amount is 0.
std::optional<Money> chargingAmount(const std::optional<Money> &price, const std::optional<Money> &quantity);

// A document without a handler is handled by the operator saving it.
Record withHandler(Record doc, const QString &userId);

// The checks of a save, in the order the operator meets them; throws
// InputError naming the column.
void checkMaintenance(const Record &doc);
void checkCharging(const Record &doc);

// Saves a document of the kind (checks, then Documents::save); the total
// of a maintenance document and the amount of a charge are computed here.
Documents::SaveResult saveMaintenance(const Database &db, const std::optional<Record> &loaded, Record doc, const QString &userId);
Documents::SaveResult saveCharging(const Database &db, const std::optional<Record> &loaded, Record doc, const QString &userId);

// The next maintenance date of a maintenance document goes to its vehicle;
// run inside the audit's transaction.
void moveNextMaintenance(const Database &db, const Record &doc);
// Audits a document: printed and not yet audited, checked by the UPDATE
// itself; a maintenance document moves its vehicle's next maintenance date
// in the same transaction.
Record audit(const Database &db, const Documents::DocumentKind &kind, const QVariant &key, const QString &userId);

// The contact of a partner chosen by name: its address, and its mobile and
// fixed telephone joined by a space (trimmed). Empty when none has the name.
struct Contact {
    QString address, telephone;
};
Contact partnerContact(const Database &db, const QString &name);

// A vehicle is under repair while one of its maintenance documents has no
// completion date. The condition on the rows of CarFuzhuInfo under an alias
// (documents of repairs under way), the condition on a plate column, and the
// plates.
QString underRepairRows(const QString &alias);
QString underRepairCondition(const QString &plateColumn);
// The same, counting only documents begun before `beganBefore` (an SQL
// expression, usually "?" bound to a time); one without a begin counts.
QString underRepairCondition(const QString &plateColumn, const QString &beganBefore);
bool isUnderRepair(const Database &db, const QString &plate);
QStringList underRepairPlates(const Database &db);

// Statistics of one kind: per vehicle (maintenance) or per vehicle and
// charging type (charging), or per company / station and type.
struct StatsFilter {
    bool charging = false;
    bool byCompany = false;
    QString dateColumn = QStringLiteral("BeginDate");   // BeginDate, DanDate, EndDate, PrintDate, CheckDate
    QDate from, to;                                     // invalid: no date condition
    qint64 departId = -1, typeId = -1;
    QString plate, company, notes;
    int auditState = 0;   // 0 all, 1 not audited, 2 audited
};
struct StatsRow {
    QString group;          // plate, or company / station
    QString carName, departName, typeName;
    int count = 0;
    Money fee1, fee2, fee3, fee4, total;   // maintenance fees; charging: total only
    Money quantity;                        // charging
    std::optional<Money> averagePrice;     // charging: total / quantity, none when the quantity is 0
    Money averageQuantity, averageTotal;
    QDate latest;
};
QVector<StatsRow> statistics(const Database &db, const StatsFilter &filter);

} // namespace MaintenanceService
