/*
 * Keeps the vehicle records in CarListInfo, along with the one photo per vehicle in ImgDataInfo.
 * The save path runs save, then editorRecord, validate and checkLengths, and then write inside a
 * transaction. write repeats the duplicate-plate check, inserts or locks and updates the changed
 * editor columns, writes the photo and commits. Deletion locks the row and refuses plates still
 * referenced by other documents. Disposal and restore set and clear bit 1 of CarFlag, and both
 * match the row by Recnum and by its case-insensitive trimmed plate. Every write checks the
 * operator's right first.
 */
#include "vehicles/VehicleService.h"
#include "core/CommonServices.h"
#include "core/CoreServices.h"
#include "core/DocumentService.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/RowLock.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace VehicleService {

namespace {

const QString kTable = QStringLiteral("CarListInfo");
const QString kPlate = QStringLiteral("CarCPH");
const QString kDuplicatePlate = QStringLiteral("车牌号重复!");
const QString kGone = QStringLiteral("该记录已不存在，请刷新后再试!");
const QString kNoEditRight = QStringLiteral("没有修改基础资料权限！");

// Throws a RuleError carrying the given message when the operator lacks the right.
void requireRight(const Database &db, const QString &userId, int right, const QString &message)
{
    if (!Documents::operatorHasRight(db, userId, right)) throw RuleError(message);
}

QString plateOf(const Record &r) { return r.text(kPlate).trimmed(); }

// Plates are one vehicle whatever the letter case; the unique index on
// UPPER(TRIM(CarCPH)) holds the same rule.
bool plateTakenByOther(const Database &db, const QString &plate, const QVariant &id)
{
    // A valid, non-null id excludes the vehicle's own row, so saving an unchanged plate is not a
    // duplicate. For example, when editing Recnum 7, a row 9 holding "AB123 " still clashes with
    // "ab123", because the stored side is trimmed and both sides are uppercased. The plate
    // parameter comes from plateOf, which has already trimmed it.
    if (id.isValid() && !id.isNull())
        return !Sql::scalar(db, QStringLiteral("SELECT Recnum FROM CarListInfo WHERE UPPER(TRIM(CarCPH)) = UPPER(?) AND Recnum <> ?"),
                            {plate, id})
                    .isNull();
    return !Sql::scalar(db, QStringLiteral("SELECT Recnum FROM CarListInfo WHERE UPPER(TRIM(CarCPH)) = UPPER(?)"), {plate}).isNull();
}

// The key and the window's columns of the record, texts trimmed.
Record editorRecord(const Record &r)
{
    // Only editor columns that the source record holds are copied, so columns the window never set
    // stay unset, and flags and cleanup columns never reach write.
    Record out(&carListInfo());
    out.setValue(carListInfo().key(), r.key());
    for (const QString &c : editorColumns()) {
        if (!r.contains(c)) continue;
        QVariant v = r.value(c);
        // Null text stays null. Only non-null text is trimmed.
        if (carListInfo().require(c).type == ColumnType::Text && !v.isNull()) v = v.toString().trimmed();
        out.setValue(c, v);
    }
    return out;
}

void checkLengths(const Record &r)
{
    // Gathers the record's column values into a map for the catalog's length check on the record's
    // table.
    QVariantMap values;
    for (const QString &c : r.columns()) values.insert(c, r.value(c));
    SchemaCatalog::checkLengths(r.def()->table(), values);
}

void lockDepartment(const Database &db, const QVariant &departId)
{
    // A null department is skipped here, because validate has already refused an empty DepartID on
    // the save path.
    if (departId.isNull()) return;
    // When the department row can't be locked for use, the failure is reported against the
    // DepartID field.
    if (!RowLock::forUse(db, QStringLiteral("Department"), QStringLiteral("DepartID = ?"), {departId}))
        throw InputError(QStringLiteral("部门不能为空!"), QStringLiteral("DepartID"));
}

void writePhoto(const Database &db, qint64 recnum, const PhotoChange &photo)
{
    // Keep leaves the photo row untouched, and Remove deletes it.
    if (photo.kind == PhotoChange::Keep) return;
    try {
        if (photo.kind == PhotoChange::Remove) {
            Sql::exec(db, QStringLiteral("DELETE FROM ImgDataInfo WHERE FixNum = ? AND Flag = ?"), {recnum, PhotoFlag});
            return;
        }
        // One photo row per vehicle: the existing one is overwritten.
        const QVariant blob(photo.bytes);
        // Tries the update first and inserts only when it changed 0 rows, so a vehicle ends up
        // with at most one photo row written by this path.
        if (Sql::execCount(db, QStringLiteral("UPDATE ImgDataInfo SET PrcImge = ? WHERE FixNum = ? AND Flag = ?"),
                           {blob, recnum, PhotoFlag})
            == 0)
            Sql::exec(db, QStringLiteral("INSERT INTO ImgDataInfo (FixNum, Flag, PrcImge) VALUES (?, ?, ?)"), {recnum, PhotoFlag, blob});
    } catch (const DbError &) {
        // Any database error while writing the photo becomes a RuleError. It propagates out of
        // write before tx.commit is reached.
        throw RuleError(QStringLiteral("图片保存失败!"));
    }
}

QVariant write(const Database &db, const std::optional<Record> &loaded, const Record &current, const QString &userId,
               const PhotoChange &photo)
{
    const RecordStore store(db, carListInfo());
    TransactionGuard tx(db);
    const QVariant id = loaded ? loaded->key() : QVariant();
    // Repeated inside the transaction, because validate ran before it began.
    if (plateTakenByOther(db, plateOf(current), id)) throw InputError(kDuplicatePlate, kPlate);

    QVariant key;
    if (!loaded) {
        lockDepartment(db, current.value(QStringLiteral("DepartID")));
        Record row = current;
        row.setValue(QStringLiteral("InputMan"), userId);
        // Flags start clear (never null), so the vehicle shows in every
        // list that tests a bit.
        row.setValue(QStringLiteral("CarFlag"), 0);
        row.setValue(QStringLiteral("GuakaoFlag"), 0);
        // The insert returns the new Recnum, which the photo write below uses.
        key = store.insert(row);
    } else {
        key = loaded->key();
        // Locks the row, so a photo written below belongs to a vehicle that exists.
        if (!RowLock::forDelete(db, kTable, QStringLiteral("Recnum = ?"), {key})) throw RuleError(kGone);
        QStringList changed;
        // Only editor columns that differ from the loaded record are updated. With none changed,
        // the update is skipped but a photo change is still written.
        for (const QString &c : current.changedFrom(*loaded))
            if (editorColumns().contains(c)) changed << c;
        // The department is locked only when the edit moves the vehicle to another department.
        if (changed.contains(QStringLiteral("DepartID"))) lockDepartment(db, current.value(QStringLiteral("DepartID")));
        // Zero updated rows means the row vanished after the lock, and this is reported as gone.
        if (!changed.isEmpty() && store.update(current, changed) == 0) throw RuleError(kGone);
    }
    writePhoto(db, key.toLongLong(), photo);
    tx.commit();
    return key;
}

} // namespace

const TableDef &carListInfo()
{
    using T = ColumnType;
    // Built once on the first call. Each entry gives the column name, its type, a length and a
    // caption, and Recnum is the key column.
    static const TableDef def(kTable, QStringLiteral("Recnum"),
        {
            {QStringLiteral("Recnum"), T::Integer, 0, QString()},
            {QStringLiteral("CarCPH"), T::Text, 30, QStringLiteral("车牌号")},
            {QStringLiteral("CarName"), T::Text, 100, QStringLiteral("车辆名称")},
            {QStringLiteral("CarType"), T::Integer, 0, QStringLiteral("车辆类型")},
            {QStringLiteral("CarYanse"), T::Text, 30, QStringLiteral("车辆颜色")},
            {QStringLiteral("RanyouType"), T::Integer, 0, QStringLiteral("充电类型")},
            {QStringLiteral("DepartID"), T::Integer, 0, QStringLiteral("所属部门")},
            {QStringLiteral("CarPmtype"), T::Text, 100, QStringLiteral("车辆厂家")},
            {QStringLiteral("ZuoweiNumber"), T::Integer, 0, QStringLiteral("座位")},
            {QStringLiteral("CarPailiang"), T::Text, 30, QStringLiteral("排量")},
            {QStringLiteral("FadongCode"), T::Text, 50, QStringLiteral("发动机号")},
            {QStringLiteral("ChejiaCode"), T::Text, 50, QStringLiteral("车架号")},
            {QStringLiteral("BuyPrice"), T::Money, 0, QStringLiteral("购买价格")},
            {QStringLiteral("BuyDate"), T::Date, 0, QStringLiteral("购买日期")},
            {QStringLiteral("InPutDate"), T::Date, 0, QStringLiteral("登记日期")},
            {QStringLiteral("NextBaoyangDate"), T::Date, 0, QStringLiteral("下次保养")},
            {QStringLiteral("CarAdder"), T::Text, 100, QStringLiteral("存车位置")},
            {QStringLiteral("GpsHttp"), T::Text, 255, QStringLiteral("GPS 地址")},
            {QStringLiteral("CarNotes"), T::Text, 0, QStringLiteral("备    注")},
            {QStringLiteral("YajinMoneys"), T::Money, 0, QStringLiteral("押金")},
            {QStringLiteral("DuanzuMoneys"), T::Money, 0, QStringLiteral("短租单价")},
            {QStringLiteral("CarNumPrice"), T::Money, 0, QStringLiteral("按次单价")},
            {QStringLiteral("CarHourPrice"), T::Money, 0, QStringLiteral("按时基价")},
            {QStringLiteral("HourBegin"), T::Integer, 0, QStringLiteral("可用小时")},
            {QStringLiteral("HourCaoPrice"), T::Money, 0, QStringLiteral("超时单价")},
            {QStringLiteral("CarMinPrice"), T::Money, 0, QStringLiteral("按分基价")},
            {QStringLiteral("MinBegin"), T::Integer, 0, QStringLiteral("可用分钟")},
            {QStringLiteral("MinCaoPrice"), T::Money, 0, QStringLiteral("超分单价")},
            {QStringLiteral("ZCzuMoneys"), T::Money, 0, QString()},
            {QStringLiteral("CangzuMoneys"), T::Money, 0, QString()},
            {QStringLiteral("DayMaxLichen"), T::Decimal, 0, QString()},
            {QStringLiteral("ChaoliPrice"), T::Money, 0, QString()},
            {QStringLiteral("InputMan"), T::Text, 30, QString()},
            {QStringLiteral("CarFlag"), T::Flags, 0, QStringLiteral("车辆状态")},
            {QStringLiteral("ChuliFlag"), T::Integer, 0, QStringLiteral("清理方式")},
            {QStringLiteral("ChuliDepartID"), T::Integer, 0, QStringLiteral("处理部门")},
            {QStringLiteral("ChuliMan"), T::Text, 30, QStringLiteral("处理人员")},
            {QStringLiteral("ChuliName"), T::Text, 100, QStringLiteral("单位个人")},
            {QStringLiteral("ChuliMoneys"), T::Money, 0, QStringLiteral("处理金额")},
            {QStringLiteral("ChuliDate"), T::Date, 0, QStringLiteral("清理日期")},
            {QStringLiteral("ChuliNote"), T::Text, 0, QStringLiteral("清理说明")},
            {QStringLiteral("HFMan"), T::Text, 30, QString()},
            {QStringLiteral("HFDate"), T::DateTime, 0, QString()},
            {QStringLiteral("PrintNum"), T::Integer, 0, QString()},
            {QStringLiteral("PrintMan"), T::Text, 30, QString()},
            {QStringLiteral("PrintDate"), T::DateTime, 0, QString()},
            {QStringLiteral("ClientID"), T::Integer, 0, QString()},
            {QStringLiteral("JsyMan"), T::Text, 30, QString()},
            {QStringLiteral("GuakaoFlag"), T::Flags, 0, QString()},
        });
    return def;
}

const QStringList &editorColumns()
{
    // The 24 columns the editing window may write. Flags, cleanup, print and input columns are
    // outside this list.
    static const QStringList c{
        QStringLiteral("CarCPH"), QStringLiteral("CarName"), QStringLiteral("CarType"), QStringLiteral("CarYanse"),
        QStringLiteral("RanyouType"), QStringLiteral("DepartID"), QStringLiteral("CarPmtype"), QStringLiteral("ZuoweiNumber"),
        QStringLiteral("BuyPrice"), QStringLiteral("BuyDate"), QStringLiteral("InPutDate"), QStringLiteral("NextBaoyangDate"),
        QStringLiteral("CarAdder"), QStringLiteral("GpsHttp"), QStringLiteral("CarNotes"), QStringLiteral("YajinMoneys"),
        QStringLiteral("DuanzuMoneys"), QStringLiteral("CarNumPrice"), QStringLiteral("CarHourPrice"), QStringLiteral("HourBegin"),
        QStringLiteral("HourCaoPrice"), QStringLiteral("CarMinPrice"), QStringLiteral("MinBegin"), QStringLiteral("MinCaoPrice"),
    };
    return c;
}

void validate(const Database &db, const Record &v, const QVariant &id)
{
    // A value that is null or only spaces counts as empty. An id of 0 becomes "0" and passes.
    const auto need = [&](const QString &column, const QString &message) {
        if (v.value(column).toString().trimmed().isEmpty()) throw InputError(message, column);
    };
    // The checks run in a fixed order and the first failure throws, so a blank plate is reported
    // before any other field and before the duplicate check.
    need(kPlate, QStringLiteral("车牌号不能为空!"));
    if (plateTakenByOther(db, plateOf(v), id)) throw InputError(kDuplicatePlate, kPlate);
    need(QStringLiteral("CarName"), QStringLiteral("车辆名称不能为空!"));
    need(QStringLiteral("CarType"), QStringLiteral("车辆类型不能为空!"));
    need(QStringLiteral("CarYanse"), QStringLiteral("车辆颜色不能为空!"));
    need(QStringLiteral("DepartID"), QStringLiteral("部门不能为空!"));
}

QVariant save(const Database &db, const std::optional<Record> &loaded, const Record &current, const QString &userId,
              const PhotoChange &photo)
{
    // Only edits of existing records need RightEditBase, and a new record is not checked against
    // it here.
    if (loaded) requireRight(db, userId, RightEditBase, kNoEditRight);
    const Record row = editorRecord(current);
    const QVariant id = loaded ? loaded->key() : QVariant();
    validate(db, row, id);
    checkLengths(row);
    try {
        return write(db, loaded, row, userId, photo);
    } catch (const RuleError &) {
        throw;
    } catch (const DbError &) {
        // The unique index refused the plate: another workstation saved it
        // after our check. Anything else stays the database's own error.
        if (plateTakenByOther(db, plateOf(row), id)) throw InputError(kDuplicatePlate, kPlate);
        // When the plate is still free, the original database error is rethrown.
        throw;
    }
}

// ---------------------------------------------------------------- photo

QByteArray photo(const Database &db, qint64 recnum)
{
    // Takes the row with the lowest ImgRecNum. The result is empty when the vehicle has no photo
    // row.
    return Sql::scalar(db, QStringLiteral("SELECT PrcImge FROM ImgDataInfo WHERE FixNum = ? AND Flag = ? ORDER BY ImgRecNum LIMIT 1"),
                       {recnum, PhotoFlag})
        .toByteArray();
}

void removePhoto(const Database &db, qint64 recnum, const QString &userId)
{
    requireRight(db, userId, RightEditBase, kNoEditRight);
    // Runs outside any transaction and succeeds even when no photo row exists.
    Sql::exec(db, QStringLiteral("DELETE FROM ImgDataInfo WHERE FixNum = ? AND Flag = ?"), {recnum, PhotoFlag});
}

bool readPhotoFile(const QString &path, bool compressLarge, QByteArray *bytes, QString *message)
{
    const QString cannotOpen = QStringLiteral("不能打开此图片文件!");
    const QFileInfo info(path);
    // The size reported by the file system is checked before reading. The megabyte figure in the
    // message comes from integer division.
    if (info.size() > MaxPhotoFileBytes) {
        *message = QStringLiteral("图片文件不能超过%1MB!").arg(MaxPhotoFileBytes / (1024 * 1024));
        return false;
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        *message = cannotOpen;
        return false;
    }
    // Reads one byte past the limit, so a file that grew after the size check is still caught by
    // the test below.
    QByteArray data = file.read(MaxPhotoFileBytes + 1);
    if (data.size() > MaxPhotoFileBytes) {
        *message = QStringLiteral("图片文件不能超过%1MB!").arg(MaxPhotoFileBytes / (1024 * 1024));
        return false;
    }
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    // The image format is judged from the bytes themselves, not from the file's extension.
    if (!reader.canRead()) {
        *message = cannotOpen;
        return false;
    }
    // Large files are compressed only when the caller asks for it. A compression failure is
    // reported with the same message as an unreadable file.
    if (compressLarge && data.size() > CompressAbove && !CompressPictureJpeg(data)) {
        *message = cannotOpen;
        return false;
    }
    *bytes = data;
    return true;
}

// ---------------------------------------------------------------- stores

int changeDepartment(const Database &db, const QList<qint64> &recnums, qint64 departId, const QString &userId)
{
    requireRight(db, userId, RightEditBase, kNoEditRight);
    const QString failed = QStringLiteral("部门更换失败!");
    TransactionGuard tx(db);
    // The target department is locked once before any vehicle is moved. If it can't be locked,
    // nothing is updated.
    if (!RowLock::forUse(db, QStringLiteral("Department"), QStringLiteral("DepartID = ?"), {departId})) throw RuleError(failed);
    int moved = 0;
    for (qint64 recnum : recnums) {
        // A Recnum that matches no row throws before commit, so the batch is all or nothing. The
        // return value then equals the number of recnums, and an empty list returns 0.
        if (Sql::execCount(db, QStringLiteral("UPDATE CarListInfo SET DepartID = ? WHERE Recnum = ?"), {departId, recnum}) == 0)
            throw RuleError(failed);
        ++moved;
    }
    tx.commit();
    return moved;
}

// ---------------------------------------------------------------- delete

QStringList references(const Database &db, const QString &plate)
{
    struct Ref {
        const char *sql;
        const char *what;
    };
    // Each probe looks for one row with the exact plate in a document table, and the labels are
    // collected in the order listed.
    static const Ref refs[] = {
        {"SELECT 1 FROM CarRepInfo WHERE CarCPH = ? LIMIT 1", "租赁单"},
        {"SELECT 1 FROM CarFuzhuInfo WHERE CarCPH = ? AND DanjuType = 3 LIMIT 1", "维修保养"},
        {"SELECT 1 FROM CarFuzhuInfo WHERE CarCPH = ? AND DanjuType = 4 LIMIT 1", "充电记录"},
        {"SELECT 1 FROM CarFuzhuInfo WHERE CarCPH = ? AND DanjuType NOT IN (3, 4) LIMIT 1", "车辆单据"},
    };
    QStringList out;
    for (const Ref &r : refs)
        if (!Sql::scalar(db, QString::fromUtf8(r.sql), {plate}).isNull()) out << QString::fromUtf8(r.what);
    return out;
}

bool remove(const Database &db, qint64 recnum, const QString &userId)
{
    requireRight(db, userId, RightDeleteBase, QStringLiteral("没有删除基础资料权限！"));
    QString plate, name;
    {
        TransactionGuard tx(db);
        // A row that can't be locked, for example one already deleted, returns false without an
        // error.
        if (!RowLock::forDelete(db, kTable, QStringLiteral("Recnum = ?"), {recnum})) return false;
        const auto row = Sql::rows(db, QStringLiteral("SELECT CarCPH, CarName FROM CarListInfo WHERE Recnum = ?"), {recnum});
        // If the select finds no row, plate and name stay empty.
        if (!row.isEmpty()) {
            plate = row.first().value(0).toString().trimmed();
            name = row.first().value(1).toString().trimmed();
        }
        const QStringList refs = references(db, plate);
        // Lists every kind of referencing document in one message, joined with "、".
        if (!refs.isEmpty()) throw RuleError(QStringLiteral("该车辆已有%1，不能删除!").arg(refs.join(QStringLiteral("、"))));
        // The photo row is deleted before the vehicle, in the same transaction.
        Sql::exec(db, QStringLiteral("DELETE FROM ImgDataInfo WHERE FixNum = ? AND Flag = ?"), {recnum, PhotoFlag});
        Sql::exec(db, QStringLiteral("DELETE FROM CarListInfo WHERE Recnum = ?"), {recnum});
        tx.commit();
    }
    // Logged only after commit, so refused or failed deletions leave no log entry.
    write_sys_log(db, userId, QStringLiteral("车辆档案"), QStringLiteral("删除车辆档案 车牌号：%1 %2").arg(plate, name));
    return true;
}

// ---------------------------------------------------------------- cleanup

std::optional<qint64> findInService(const Database &db, const QString &plate)
{
    // A blank plate returns nullopt without a query. Otherwise the match is case-insensitive and
    // requires bit 1 of CarFlag clear.
    const QString p = plate.trimmed();
    if (p.isEmpty()) return std::nullopt;
    const QVariant v = Sql::scalar(
        db, QStringLiteral("SELECT Recnum FROM CarListInfo WHERE UPPER(TRIM(CarCPH)) = UPPER(?) AND (CarFlag & 1) = 0"), {p});
    if (v.isNull()) return std::nullopt;
    return v.toLongLong();
}

void dispose(const Database &db, qint64 recnum, const QString &plate, const Disposal &d, const QString &userId)
{
    const QString p = plate.trimmed();
    // Input checks run before any transaction. Negative ids mean no method or no department was
    // chosen.
    if (p.isEmpty()) throw InputError(QStringLiteral("车牌号不能为空!"), kPlate);
    if (d.method < 0) throw InputError(QStringLiteral("清理方式不能为空!"), QStringLiteral("ChuliFlag"));
    if (d.department < 0) throw InputError(QStringLiteral("处理部门不能为空!"), QStringLiteral("ChuliDepartID"));
    if (d.handler.trimmed().isEmpty()) throw InputError(QStringLiteral("处理人员不能为空!"), QStringLiteral("ChuliMan"));
    {
        QVariantMap lengths{{QStringLiteral("ChuliMan"), d.handler.trimmed()}, {QStringLiteral("ChuliName"), d.receiver.trimmed()}};
        // Only the two free-text fields are length-checked, using their trimmed values.
        SchemaCatalog::checkLengths(kTable, lengths);
    }
    const QString notFound = QStringLiteral("请重新输入，你输入的信息不存在..");
    {
        TransactionGuard tx(db);
        // The row must match both the Recnum and the plate, so a stale Recnum paired with another
        // plate is not found.
        const auto rows = Sql::rows(
            db, QStringLiteral("SELECT CarFlag FROM CarListInfo WHERE Recnum = ? AND UPPER(TRIM(CarCPH)) = UPPER(?)"), {recnum, p});
        if (rows.isEmpty()) throw InputError(notFound, kPlate);
        const bool disposed = (rows.first().value(0).toLongLong() & DisposedBit) != 0;
        // Editing the disposal details of a vehicle that is already disposed needs the view right,
        // while disposing an in-service vehicle needs the add right.
        if (disposed) requireRight(db, userId, RightCleanupView, QStringLiteral("你没有权限查看及修改！"));
        else requireRight(db, userId, RightCleanupAdd, QStringLiteral("你没有权限添加！"));
        if (!RowLock::forUse(db, QStringLiteral("Department"), QStringLiteral("DepartID = ?"), {d.department}))
            throw InputError(QStringLiteral("处理部门不能为空!"), QStringLiteral("ChuliDepartID"));

        // Server time stamps HFDate, and its date part is the disposal date when the caller gives
        // none.
        const QDateTime now = db.serverNow();
        // A missing amount is stored as NULL rather than 0.
        const QVariant amount = d.amount ? QVariant::fromValue(*d.amount) : QVariant();
        const QVariant note = d.note.trimmed();
        // CarFlag | 1 sets only bit 1 and keeps the others, so CarFlag 4 becomes 5.
        const int changed = Sql::execCount(
            db,
            QStringLiteral("UPDATE CarListInfo SET ChuliFlag = ?, ChuliDepartID = ?, ChuliMan = ?, ChuliName = ?, ChuliDate = ?, "
                           "ChuliMoneys = ?, ChuliNote = ?, HFMan = ?, HFDate = ?, CarFlag = CarFlag | 1 "
                           "WHERE Recnum = ? AND UPPER(TRIM(CarCPH)) = UPPER(?)"),
            {d.method, d.department, d.handler.trimmed(), d.receiver.trimmed(), d.date ? *d.date : now.date(), amount, note, userId,
             now, recnum, p});
        // Zero rows means the row changed or vanished after the select above.
        if (changed == 0) throw InputError(notFound, kPlate);
        tx.commit();
    }
    // Logged after the transaction commits.
    write_sys_log(db, userId, QStringLiteral("车辆清理信息"), QStringLiteral("车辆清理信息 车牌号：") + p);
}

void restore(const Database &db, qint64 recnum, const QString &plate, const QString &userId)
{
    // The restore right is checked before anything else.
    requireRight(db, userId, RightRestore, QStringLiteral("你没有权限恢复！"));
    const QString p = plate.trimmed();
    // Only bit 1 is cleared; any other bit stays.
    const int changed = Sql::execCount(
        db,
        QStringLiteral("UPDATE CarListInfo SET CarFlag = CarFlag - (CarFlag & 1), ChuliFlag = NULL, ChuliMoneys = NULL, "
                       "ChuliDepartID = NULL, ChuliNote = NULL, HFMan = ?, HFDate = ? "
                       "WHERE Recnum = ? AND UPPER(TRIM(CarCPH)) = UPPER(?) AND (CarFlag & 1) = 1"),
        {userId, db.serverNow(), recnum, p});
    // A vehicle already restored, or a Recnum and plate that no longer match, changes 0 rows and
    // is reported as a RuleError.
    if (changed == 0) throw RuleError(QStringLiteral("恢复失败!该车辆已恢复或已不存在，请刷新后再试!"));
    write_sys_log(db, userId, QStringLiteral("车辆档案"), QStringLiteral("恢复车辆档案 车牌号：") + p);
}

} // namespace VehicleService
