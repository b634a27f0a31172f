#pragma once
#include "db/Database.h"
#include "db/Money.h"
#include "db/TableDef.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Vehicle records (CarListInfo) with their photo, moving vehicles between
// stores, deleting them, and the cleanup: disposal and restoration.
namespace VehicleService {

// Rights.
enum Right {
    RightList = 400100,          // "车辆档案"
    RightCleanup = 400200,       // "车辆清理"
    RightCleanupAdd = 400201,    // "新增" a disposal
    RightCleanupView = 400202,   // "查看" and saving a disposed vehicle again
    RightRestore = 400203,       // "恢复"
    RightCleanupPrint = 400204,  // "打印", "保存|打印"
    RightEditBase = 104040,      // CanEditBase: change a vehicle, move it to another store
    RightDeleteBase = 104050,    // CanDeleteBase: delete a vehicle
};

// CarFlag bit 1: the vehicle has been disposed of ("已清理").
constexpr qint64 DisposedBit = 1;
// ImgDataInfo.Flag of vehicle photos (orders 0, customers 2).
constexpr int PhotoFlag = 1;
// Photos larger than this are re-encoded when system parameter 4 is 1.
constexpr qint64 CompressAbove = 204800;
// A picture file larger than this is refused before it is read.
constexpr qint64 MaxPhotoFileBytes = 20 * 1024 * 1024;

const TableDef &carListInfo();

// The columns the vehicle window shows and writes.
const QStringList &editorColumns();

// The window's checks, in the window's order; throws InputError naming the
// field: plate, plate used by another vehicle (the row `id` itself excluded;
// plates compare trimmed and in any letter case), name, type, colour,
// department.
void validate(const Database &db, const Record &vehicle, const QVariant &id = {});

// What happens to the photo with a save.
struct PhotoChange {
    enum Kind { Keep, Set, Remove };
    Kind kind = Keep;
    QByteArray bytes;   // Set
    static PhotoChange keep() { return {}; }
    static PhotoChange set(const QByteArray &b) { return {Set, b}; }
    static PhotoChange remove() { return {Remove, {}}; }
};

// Saves a vehicle with its photo in one transaction and returns its Recnum.
// New (`loaded` empty): the window's columns given, InputMan = userId, the
// flags at 0; no right needed. Existing: only the window's columns that
// changed from `loaded` are written, and only with right 104040 ("没有修改基础
// 资料权限！"). A plate another vehicle holds, also when another workstation
// saved it meanwhile, is refused with "车牌号重复!" (field CarCPH). A photo
// that cannot be written fails the whole save with "图片保存失败!".
// Throws InputError / RuleError / DbError; ColumnTooLong for a long text.
QVariant save(const Database &db, const std::optional<Record> &loaded, const Record &current, const QString &userId,
              const PhotoChange &photo = {});

// ---- photo

// The vehicle's photo; empty when it has none.
QByteArray photo(const Database &db, qint64 recnum);
// Deletes the vehicle's photo ("删除" on a saved vehicle); needs 104040.
void removePhoto(const Database &db, qint64 recnum, const QString &userId);
// Reads a picture file for the photo: refused (false, with the operator's
// message) when it is missing, unreadable, larger than MaxPhotoFileBytes or
// not a picture; re-encoded as JPEG when `compressLarge` (system parameter
// 4 is 1) and the file is larger than CompressAbove.
bool readPhotoFile(const QString &path, bool compressLarge, QByteArray *bytes, QString *message);

// ---- stores

// Moves the vehicles to a department in one transaction: all or none. Needs
// right 104040. Throws RuleError ("部门更换失败!") when a vehicle or the
// department is gone; returns the number moved.
int changeDepartment(const Database &db, const QList<qint64> &recnums, qint64 departId, const QString &userId);

// ---- delete

// What still refers to a vehicle: "租赁单", "维修保养", "充电记录",
// "车辆单据"; empty when nothing.
QStringList references(const Database &db, const QString &plate);
// Deletes the vehicle with its photo in one transaction and logs it.
// Refuses without right 104050 and while anything refers to it
// ("该车辆已有租赁单、维修保养，不能删除!"). False when the row was gone.
bool remove(const Database &db, qint64 recnum, const QString &userId);

// ---- cleanup

// The vehicle in service with this plate (trimmed, any letter case); empty
// when there is none (also for a disposed vehicle).
std::optional<qint64> findInService(const Database &db, const QString &plate);

struct Disposal {
    qint64 method = -1;              // ChuliFlag (dictionary 19), -1 none
    qint64 department = -1;          // ChuliDepartID, -1 none
    QString handler;                 // ChuliMan, staff code
    QString receiver;                // ChuliName
    std::optional<QDate> date;       // ChuliDate; none: the server's date
    std::optional<Money> amount;     // ChuliMoneys
    QString note;                    // ChuliNote
};

// Disposes of the vehicle `recnum`, which must still carry `plate`: checks
// (plate "车牌号不能为空!", method "清理方式不能为空!", department "处理部门
// 不能为空!", handler "处理人员不能为空!", as InputError naming CarCPH,
// ChuliFlag, ChuliDepartID, ChuliMan), then writes the disposal columns,
// HFMan / HFDate and bit 1 of CarFlag (the other bits stay) in one
// statement keyed by the row. Right 400201 for a vehicle in service, 400202
// for one disposed already. A row that is gone or carries another plate
// changes nothing (RuleError). Logs "车辆清理信息 车牌号：" + plate.
void dispose(const Database &db, qint64 recnum, const QString &plate, const Disposal &disposal, const QString &userId);

// Returns a disposed vehicle to service: clears bit 1 of CarFlag, the
// method, amount, handling department and remarks; the handler, receiving
// party and date stay. Right 400203. A row that is gone, carries another
// plate or is not disposed changes nothing (RuleError). Logs
// "恢复车辆档案 车牌号：" + plate under "车辆档案".
void restore(const Database &db, qint64 recnum, const QString &plate, const QString &userId);

} // namespace VehicleService
