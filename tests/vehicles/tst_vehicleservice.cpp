/*
 * Runs the vehicle service, its list and picker queries, photo file reading and the spreadsheet
 * import against a fresh test database for each test. Each test builds a Fixture, which creates
 * two departments, widens the global department scope filter and offers helpers to add, load,
 * count and pick vehicles. Helpers in the anonymous namespace build a valid vehicle record, a
 * baseline disposal, rights grants and photo files. Refusals go through refusal(), which turns an
 * InputError or RuleError into its message and field, so tests compare the exact text the user
 * would see. Tests that act as a second workstation open a sibling connection and close it before
 * the Fixture closes its own.
 */
#include "TestDb.h"
#include "../ui/XlsxFixture.h"

#include "core/Session.h"
#include "core/SpreadsheetImport.h"
#include "core/SpreadsheetReader.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "vehicles/VehicleImport.h"
#include "vehicles/VehicleQueries.h"
#include "vehicles/VehicleService.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace VehicleService;

namespace {

// Converts a UTF-8 literal to QString; it is used for the Chinese messages and values compared
// below.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }

qint64 addDepartment(const Database &db, const QString &code)
{
    // Inserts a department and returns its new DepartID. The name is the fixed prefix plus the
    // code, so S1 and S2 get distinct names, and the flag is always 0.
    return Sql::insertId(db, QStringLiteral("INSERT INTO Department (DepartCode, DepartName, DepartFlag) VALUES (?, ?, 0)"),
                         {code, QStringLiteral("门店") + code}, QStringLiteral("DepartID"));
}

void grant(const Database &db, const QString &user, const QList<int> &rights)
{
    // Clears every right of the user first, so the list passed in becomes the user's whole set; an
    // empty list leaves the user with no rights at all.
    Sql::exec(db, QStringLiteral("DELETE FROM UserPower WHERE UserId = ?"), {user});
    for (int r : rights) Sql::exec(db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES (?, ?)"), {user, r});
}

Record vehicle(const QString &plate, qint64 depart)
{
    // Builds a record that passes every required-field check in validation(): plate, name, type,
    // colour and department are all filled. A test can therefore blank one column and see only
    // that column's refusal.
    Record r(&carListInfo());
    r.setValue(QStringLiteral("CarCPH"), plate);
    r.setValue(QStringLiteral("CarName"), QStringLiteral("电动车") + plate);
    r.setValue(QStringLiteral("CarType"), 1);
    r.setValue(QStringLiteral("CarYanse"), s("白色"));
    r.setValue(QStringLiteral("DepartID"), depart);
    return r;
}

// Per-test state: a fresh database, two departments and the helpers every test uses. The
// departments are created in the constructor because vehicles and the scope filter refer to them.
struct Fixture {
    Database db;
    qint64 depart = 0, other = 0;
    Fixture() : db(TestDb::fresh())
    {
        depart = addDepartment(db, QStringLiteral("S1"));
        other = addDepartment(db, QStringLiteral("S2"));
        // Sets the global scope filter to admit any nonzero department, so vehicles in S1 and S2
        // both show in scoped queries. pickerScopeAndText narrows it and then puts this value
        // back.
        DepartScopeFilter = QStringLiteral("DepartID <> 0");
    }
    // Closes the connection when the test ends; any sibling connection a test opens is closed by
    // that test first.
    ~Fixture() { db.close(); }
    // Saves a new vehicle as ADMIN and returns its key. A negative dept, the default, means the
    // fixture's first department.
    qint64 add(const QString &plate, qint64 dept = -1)
    {
        return save(db, std::nullopt, vehicle(plate, dept < 0 ? depart : dept), QStringLiteral("ADMIN")).toLongLong();
    }
    // Expects the row to exist, because the load result is dereferenced directly.
    Record load(qint64 id) const { return *RecordStore(db, carListInfo()).load(id); }
    // Counts vehicle rows that match a raw SQL condition appended to the query text; the default
    // condition counts all rows.
    int count(const QString &where = QStringLiteral("1 = 1")) const
    {
        return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarListInfo WHERE ") + where).toInt();
    }
    // Returns the plates the picker query yields, in the query's own order. text filters the list,
    // and all switches from the in-scope, in-service picker to the every-vehicle one (see
    // pickerScopeAndText).
    QStringList picker(const QString &text = {}, bool all = false) const
    {
        QStringList out;
        const auto b = VehicleQueries::pickerList(db, text, all);
        // ordered() supplies the SQL with its ordering, and binds supplies the values for its
        // placeholders.
        for (const QSqlRecord &r : Sql::rows(db, b.ordered(), b.binds)) out << r.value(QStringLiteral("CarCPH")).toString();
        return out;
    }
};

// Runs f and returns the message of an InputError or RuleError it throws, or an empty string if it
// returns normally. An InputError also reports its field through the optional pointer. Any other
// exception passes through to the test and fails it.
QString refusal(const std::function<void()> &f, QString *field = nullptr)
{
    try {
        f();
    } catch (const InputError &e) {
        if (field) *field = e.field();
        return e.message();
    } catch (const RuleError &e) {
        return e.message();
    }
    // An empty result means nothing was refused, so a comparison against an expected message fails
    // visibly.
    return {};
}

// A valid disposal used as the baseline, with method 1, handler 0001 and an amount of 600.
// disposalChecks breaks one part of it at a time.
Disposal sold(qint64 dept)
{
    Disposal d;
    d.method = 1;
    d.department = dept;
    d.handler = QStringLiteral("0001");
    d.receiver = s("二手车行");
    d.amount = Money::fromInt(600);
    d.note = s("出售");
    return d;
}

// A JPEG of noise, larger than the compression threshold at quality 100.
QByteArray bigJpeg()
{
    // Random pixels compress poorly, so at quality 100 this 700×500 image stays above
    // CompressAbove. photoFileCompression checks that before relying on it.
    QImage img(700, 500, QImage::Format_RGB32);
    auto *rng = QRandomGenerator::global();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, rng->generate());
    QByteArray bytes;
    // The buffer writes into bytes, so the saved JPEG ends up in the returned array.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG", 100);
    return bytes;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // The file is closed and flushed when f is destroyed on return, so the path is ready to read
    // when the caller gets it.
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

// Each slot is a QtTest case. A slot ending in _data supplies rows for the test of the same name,
// which runs once per row with a fresh Fixture.
class TestVehicleService : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests, not once per test.
    void initTestCase() { TestDb::homeDir(); }

    // Each row names a column, the value written over a valid vehicle and the message save must
    // give. The duplicate rows rely on ZJ-A1 being saved first. The last of them shows that the
    // check trims and ignores case, because " zj-a1 " collides with "ZJ-A1".
    void validation_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("plate") << "CarCPH" << QVariant(QStringLiteral("  ")) << s("车牌号不能为空!");
        QTest::newRow("duplicate") << "CarCPH" << QVariant(QStringLiteral("ZJ-A1")) << s("车牌号重复!");
        QTest::newRow("duplicate, other case and spaces") << "CarCPH" << QVariant(QStringLiteral(" zj-a1 ")) << s("车牌号重复!");
        QTest::newRow("name") << "CarName" << QVariant(QString()) << s("车辆名称不能为空!");
        QTest::newRow("type") << "CarType" << QVariant() << s("车辆类型不能为空!");
        QTest::newRow("colour") << "CarYanse" << QVariant(QString()) << s("车辆颜色不能为空!");
        QTest::newRow("department") << "DepartID" << QVariant() << s("部门不能为空!");
    }
    void validation()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        Fixture f;
        f.add(QStringLiteral("ZJ-A1"));
        Record r = vehicle(QStringLiteral("ZJ-B2"), f.depart);
        // Only one column differs from a valid vehicle, so the refusal must come from that column.
        // The field comparison proves the error points at it, and the count of 1 proves nothing
        // was written.
        r.setValue(column, value);
        QString field;
        QCOMPARE(refusal([&] { save(f.db, std::nullopt, r, QStringLiteral("ADMIN")); }, &field), message);
        QCOMPARE(field, column);
        QCOMPARE(f.count(), 1);
    }

    void saveNewAndEdit()
    {
        Fixture f;
        // The plate has outer spaces; the stored plate is checked to be trimmed to ZJ-A1.
        Record r = vehicle(QStringLiteral(" ZJ-A1 "), f.depart);
        r.setValue(QStringLiteral("DuanzuMoneys"), QVariant::fromValue(Money::parse(QStringLiteral("45.5"))));
        const qint64 id = save(f.db, std::nullopt, r, QStringLiteral("0001")).toLongLong();
        Record loaded = f.load(id);
        QCOMPARE(loaded.text(QStringLiteral("CarCPH")), QStringLiteral("ZJ-A1"));
        QCOMPARE(loaded.text(QStringLiteral("InputMan")), QStringLiteral("0001"));   // adding needs no right
        QCOMPARE(loaded.money(QStringLiteral("DuanzuMoneys")), Money::parse(QStringLiteral("45.5")));
        // A column left unset on the record stays NULL rather than being written as 0.
        QVERIFY(loaded.isNull(QStringLiteral("ZuoweiNumber")));

        // Saving its own plate again (in another case) is no duplicate; another vehicle's is.
        Record edit = loaded;
        edit.setValue(QStringLiteral("CarCPH"), QStringLiteral("zj-a1"));
        edit.setValue(QStringLiteral("CarName"), s("新名字"));
        // Passing the loaded record as the old value makes this an edit, and the same key comes
        // back. The duplicate check leaves out this row, so its own plate in lower case passes.
        QCOMPARE(save(f.db, loaded, edit, QStringLiteral("ADMIN")).toLongLong(), id);
        QCOMPARE(f.load(id).text(QStringLiteral("CarName")), s("新名字"));
        const qint64 second = f.add(QStringLiteral("ZJ-B2"));
        Record clash = f.load(second);
        Record clashEdit = clash;
        // Once trimmed and compared without case, "ZJ-A1 " matches the first vehicle, so the
        // second vehicle may not take it.
        clashEdit.setValue(QStringLiteral("CarCPH"), QStringLiteral("ZJ-A1 "));
        QCOMPARE(refusal([&] { save(f.db, clash, clashEdit, QStringLiteral("ADMIN")); }), s("车牌号重复!"));

        // Changing an existing vehicle needs right 104040.
        grant(f.db, QStringLiteral("0001"), {});
        // Reloads the row after the earlier edit, so the next edit is compared with current
        // values.
        const Record now = f.load(id);
        Record mine = now;
        mine.setValue(QStringLiteral("CarName"), s("无权修改"));
        QCOMPARE(refusal([&] { save(f.db, now, mine, QStringLiteral("0001")); }), s("没有修改基础资料权限！"));
        // With RightEditBase granted, the same old and new pair saves. This shows that the earlier
        // refusal came from the right check alone.
        grant(f.db, QStringLiteral("0001"), {RightEditBase});
        save(f.db, now, mine, QStringLiteral("0001"));
        QCOMPARE(f.load(id).text(QStringLiteral("CarName")), s("无权修改"));
    }

    // Only the columns the window changed are written: a disposal, a print
    // or a maintenance date written elsewhere meanwhile stays.
    void editKeepsOtherWritersColumns()
    {
        Fixture f;
        const qint64 id = f.add(QStringLiteral("ZJ-A1"));
        const Record loaded = f.load(id);
        // A second connection stands in for another workstation that writes the flag, the print
        // count and the maintenance date after the window loaded the row.
        Database other = TestDb::sibling(f.db);
        Sql::exec(other, QStringLiteral("UPDATE CarListInfo SET CarFlag = 5, PrintNum = 2, NextBaoyangDate = ? WHERE Recnum = ?"),
                  {QDate(2030, 1, 2), id});
        Record edit = loaded;
        edit.setValue(QStringLiteral("CarNotes"), s("备注"));
        // Columns the window does not own are never written, whatever it sends.
        edit.setValue(QStringLiteral("CarFlag"), 0);
        // loaded still holds the old CarFlag, PrintNum and date, so writing whole rows would put
        // them back. The checks below prove that only changed columns the window owns are updated.
        save(f.db, loaded, edit, QStringLiteral("ADMIN"));
        const Record now = f.load(id);
        QCOMPARE(now.integer(QStringLiteral("CarFlag")), 5);
        QCOMPARE(now.integer(QStringLiteral("PrintNum")), 2);
        QCOMPARE(now.date(QStringLiteral("NextBaoyangDate")), QDate(2030, 1, 2));
        QCOMPARE(now.text(QStringLiteral("CarNotes")), s("备注"));
        // Closed before the Fixture closes f.db.
        other.close();
    }

    // Two workstations add the same plate at once: one row, the other told.
    void plateUniqueUnderTwoConnections()
    {
        Fixture f;
        Database other = TestDb::sibling(f.db);
        // Chooses the statement on f.db at which the other connection steps in: the vehicle INSERT
        // on PostgreSQL, and the transaction's BEGIN otherwise.
        const QString at = TestDb::isPostgres() ? QStringLiteral("INSERT INTO CarListInfo") : QStringLiteral("BEGIN");
        bool fired = false;
        // The hook sees every statement but acts once, and only for f.db. It then saves the same
        // plate through the other connection, so that save commits while f.db's save is halfway
        // through.
        Sql::setStatementHook([&](const Database &on, const QString &sql) {
            if (fired || on.connectionName() != f.db.connectionName() || !sql.startsWith(at, Qt::CaseInsensitive)) return;
            fired = true;
            save(other, std::nullopt, vehicle(QStringLiteral("ZJ-dup"), f.depart), QStringLiteral("ADMIN"));
        });
        // Removes the hook even if a check fails, so later tests run without it. The explicit
        // reset below stops it before the checks run.
        const auto unhook = qScopeGuard([] { Sql::setStatementHook({}); });
        QString field;
        const QString message =
            refusal([&] { save(f.db, std::nullopt, vehicle(QStringLiteral("zj-DUP"), f.depart), QStringLiteral("ADMIN")); }, &field);
        Sql::setStatementHook({});
        QVERIFY(fired);
        QCOMPARE(message, s("车牌号重复!"));
        QCOMPARE(field, QStringLiteral("CarCPH"));
        // Exactly one row remains, whichever case it kept, under the upper-cased comparison.
        QCOMPARE(f.count(QStringLiteral("UPPER(CarCPH) = 'ZJ-DUP'")), 1);
        f.add(QStringLiteral("NEXT"));   // the connection that lost works on
        other.close();
    }

    // The database itself refuses a second plate that differs only in case
    // or outer spaces, whoever writes it.
    void uniqueIndexIgnoresCaseAndSpaces()
    {
        Fixture f;
        f.add(QStringLiteral("ZJ-A1"));
        for (const QString &plate : {QStringLiteral("zj-a1"), QStringLiteral(" ZJ-A1 ")})
            QVERIFY_THROWS_EXCEPTION(DbError, Sql::exec(f.db, QStringLiteral("INSERT INTO CarListInfo (CarCPH) VALUES (?)"), {plate}));
        // A different plate still inserts, so the failures above come from the plate and not from
        // the bare insert.
        Sql::exec(f.db, QStringLiteral("INSERT INTO CarListInfo (CarCPH) VALUES ('ZJ-A2')"));
    }

    // Flags are never null: a vehicle written without them tests as "正常".
    void flagsNeverNull()
    {
        Fixture f;
        // This raw insert leaves out CarFlag, GuakaoFlag and PrintNum, so the database has to fill
        // them.
        Sql::exec(f.db, QStringLiteral("INSERT INTO CarListInfo (CarCPH, CarName, DepartID) VALUES ('RAW-1', 'raw', ?)"), {f.depart});
        f.add(QStringLiteral("NEW-1"));
        QCOMPARE(f.count(QStringLiteral("CarFlag IS NULL OR GuakaoFlag IS NULL OR PrintNum IS NULL")), 0);
        // The database refuses to set a flag to NULL, so the rule does not depend on the service
        // avoiding it.
        QVERIFY_THROWS_EXCEPTION(DbError, Sql::exec(f.db, QStringLiteral("UPDATE CarListInfo SET CarFlag = NULL")));
        const auto list = VehicleQueries::vehicleList(f.db, {});
        // The unfiltered list includes both rows, the raw one among them.
        QCOMPARE(Sql::rows(f.db, list.ordered(), list.binds).size(), 2);
        // The picker counts the raw row as in service and returns NEW-1 before RAW-1.
        QCOMPARE(f.picker(), (QStringList{QStringLiteral("NEW-1"), QStringLiteral("RAW-1")}));
    }

    // Each row gives the filter to set, its value and the plates expected from three vehicles:
    // ZJ-A1 in S1, ZJ-B2 in S2 with its colour changed, and ZJ-C3 disposed. The quote-and-percent
    // row must match nothing, which shows the text is bound and not spliced into the SQL or
    // treated as a wildcard.
    void listFilters_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("plates");
        QTest::newRow("plate part, any case") << "plate" << QVariant(QStringLiteral("a1")) << QStringList{QStringLiteral("ZJ-A1")};
        QTest::newRow("quote and percent are text") << "plate" << QVariant(QStringLiteral("'%")) << QStringList{};
        QTest::newRow("colour exactly") << "colour" << QVariant(s("黑色")) << QStringList{QStringLiteral("ZJ-B2")};
        QTest::newRow("status all") << "status" << QVariant(2)
                                    << QStringList{QStringLiteral("ZJ-A1"), QStringLiteral("ZJ-B2"), QStringLiteral("ZJ-C3")};
        QTest::newRow("status disposed") << "status" << QVariant(1) << QStringList{QStringLiteral("ZJ-C3")};
        // The department value is filled in by the test from f.other, because the id is only known
        // after setup.
        QTest::newRow("department") << "depart" << QVariant() << QStringList{QStringLiteral("ZJ-B2")};
    }
    void listFilters()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QStringList, plates);
        Fixture f;
        f.add(QStringLiteral("ZJ-A1"));
        const qint64 b = f.add(QStringLiteral("ZJ-B2"), f.other);
        // Only ZJ-B2 gets a different colour, so the exact-colour row must match it alone.
        Sql::exec(f.db, QStringLiteral("UPDATE CarListInfo SET CarYanse = ? WHERE Recnum = ?"), {s("黑色"), b});
        const qint64 c = f.add(QStringLiteral("ZJ-C3"));
        // Disposing ZJ-C3 separates it from the others for the two status rows.
        dispose(f.db, c, QStringLiteral("ZJ-C3"), sold(f.depart), QStringLiteral("ADMIN"));
        VehicleQueries::VehicleFilter filter;
        if (field == QLatin1String("plate")) filter.plate = value.toString();
        if (field == QLatin1String("colour")) filter.colour = value.toString();
        if (field == QLatin1String("status")) filter.status = VehicleQueries::Status(value.toInt());
        if (field == QLatin1String("depart")) filter.depart = f.other;
        const auto list = VehicleQueries::vehicleList(f.db, filter);
        QStringList got;
        for (const QSqlRecord &r : Sql::rows(f.db, list.ordered(), list.binds)) got << r.value(QStringLiteral("CarCPH")).toString();
        QCOMPARE(got, plates);
    }

    // The picker of the rental order: vehicles in service within the data
    // scope; the picker of the maintenance screens: every vehicle.
    void pickerScopeAndText()
    {
        Fixture f;
        f.add(QStringLiteral("ZJ-A1"));
        f.add(QStringLiteral("ZJ-B2"), f.other);
        // Narrows the scope to S1. The guard puts back the Fixture's filter even if a check fails,
        // because the filter is global and later tests share it.
        DepartScopeFilter = QStringLiteral("DepartID IN (%1)").arg(f.depart);
        const auto restoreScope = qScopeGuard([] { DepartScopeFilter = QStringLiteral("DepartID <> 0"); });
        // The default picker obeys the scope and hides ZJ-B2 in S2; with all set to true the scope
        // is ignored and both appear.
        QCOMPARE(f.picker(), QStringList{QStringLiteral("ZJ-A1")});
        QCOMPARE(f.picker({}, true), (QStringList{QStringLiteral("ZJ-A1"), QStringLiteral("ZJ-B2")}));
        QCOMPARE(f.picker(s("白"), true).size(), 2);                        // by colour
        QCOMPARE(f.picker(QStringLiteral("b2"), true), QStringList{QStringLiteral("ZJ-B2")});
        QCOMPARE(f.picker(QStringLiteral("_"), true), QStringList{});      // a wildcard is only text
    }

    // Each row inserts a document that refers to the plate into one table. The CarFuzhuInfo rows
    // with DanjuType 3, 4 and 0 each expect their own message, so the document type chooses the
    // wording.
    void deleteRefusesWhileReferenced_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("message");
        QTest::newRow("rental") << "INSERT INTO CarRepInfo (CarCPH) VALUES (?)" << s("该车辆已有租赁单，不能删除!");
        QTest::newRow("maintenance") << "INSERT INTO CarFuzhuInfo (DanjuType, DanDate, CarCPH) VALUES (3, '2025-01-01', ?)"
                                     << s("该车辆已有维修保养，不能删除!");
        QTest::newRow("charging") << "INSERT INTO CarFuzhuInfo (DanjuType, DanDate, CarCPH) VALUES (4, '2025-01-01', ?)"
                                  << s("该车辆已有充电记录，不能删除!");
        QTest::newRow("other document") << "INSERT INTO CarFuzhuInfo (DanjuType, DanDate, CarCPH) VALUES (0, '2025-01-01', ?)"
                                        << s("该车辆已有车辆单据，不能删除!");
    }
    void deleteRefusesWhileReferenced()
    {
        QFETCH(QString, insert);
        QFETCH(QString, message);
        Fixture f;
        const qint64 id = f.add(QStringLiteral("ZJ-A1"));
        // The document refers to the vehicle by its plate text, not by its key.
        Sql::exec(f.db, insert, {QStringLiteral("ZJ-A1")});
        QCOMPARE(refusal([&] { remove(f.db, id, QStringLiteral("ADMIN")); }), message);
        // The refused delete leaves the vehicle row in place.
        QCOMPARE(f.count(), 1);
    }

    void deleteRemovesPhotoAndLogs()
    {
        Fixture f;
        const qint64 id = f.add(QStringLiteral("ZJ-A1"));
        const qint64 keep = f.add(QStringLiteral("ZJ-B2"));
        const Record loaded = f.load(id);
        // Saves the loaded record unchanged but with a photo, which stores the vehicle's picture;
        // the test later expects it under Flag 1.
        save(f.db, loaded, loaded, QStringLiteral("ADMIN"), PhotoChange::set(QByteArrayLiteral("photo")));
        // A customer picture under the same number is not the vehicle's.
        Sql::exec(f.db, QStringLiteral("INSERT INTO ImgDataInfo (FixNum, Flag, PrcImge) VALUES (?, 2, ?)"), {id, QByteArray("c")});

        grant(f.db, QStringLiteral("0001"), {});
        // Deleting needs a right that 0001 no longer has.
        QCOMPARE(refusal([&] { remove(f.db, id, QStringLiteral("0001")); }), s("没有删除基础资料权限！"));
        // remove returns true when it deleted the row and false when there was nothing to delete,
        // as the final call shows.
        QVERIFY(remove(f.db, id, QStringLiteral("ADMIN")));
        QCOMPARE(f.count(), 1);
        QCOMPARE(f.load(keep).text(QStringLiteral("CarCPH")), QStringLiteral("ZJ-B2"));
        // Only the vehicle's picture (Flag 1) is deleted; the Flag 2 picture with the same FixNum
        // stays.
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM ImgDataInfo WHERE FixNum = ? AND Flag = 1"), {id}).toInt(), 0);
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM ImgDataInfo WHERE FixNum = ? AND Flag = 2"), {id}).toInt(), 1);
        // Expects one log line whose remark starts with the delete text and the plate; the
        // trailing % lets more text follow.
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_remarks LIKE ?"), {s("删除车辆档案 车牌号：ZJ-A1%")})
                     .toInt(),
                 1);
        QVERIFY(!remove(f.db, id, QStringLiteral("ADMIN")));   // gone already
    }

    // One photo row per vehicle; a photo that cannot be written fails the
    // whole save.
    void photoSavedWithTheVehicle()
    {
        Fixture f;
        Record r = vehicle(QStringLiteral("ZJ-A1"), f.depart);
        const qint64 id = save(f.db, std::nullopt, r, QStringLiteral("ADMIN"), PhotoChange::set(QByteArrayLiteral("one"))).toLongLong();
        const Record loaded = f.load(id);
        // Replacing the photo updates the one existing row rather than adding a second, as the
        // count below checks.
        save(f.db, loaded, loaded, QStringLiteral("ADMIN"), PhotoChange::set(QByteArrayLiteral("two")));
        QCOMPARE(photo(f.db, id), QByteArrayLiteral("two"));
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM ImgDataInfo WHERE FixNum = ?"), {id}).toInt(), 1);
        // PhotoChange::remove leaves photo() returning empty bytes for this vehicle.
        save(f.db, loaded, loaded, QStringLiteral("ADMIN"), PhotoChange::remove());
        QVERIFY(photo(f.db, id).isEmpty());

        // From here on, INSERTs into ImgDataInfo fail. The new vehicle's save must then undo its
        // vehicle row too, which the count of ZJ-B2 proves.
        TestDb::failOn(f.db, QStringLiteral("ImgDataInfo"), QStringLiteral("INSERT"));
        QCOMPARE(refusal([&] {
                     save(f.db, std::nullopt, vehicle(QStringLiteral("ZJ-B2"), f.depart), QStringLiteral("ADMIN"),
                          PhotoChange::set(QByteArrayLiteral("x")));
                 }),
                 s("图片保存失败!"));
        QCOMPARE(f.count(QStringLiteral("CarCPH = 'ZJ-B2'")), 0);
    }

    // Runs readPhotoFile on the same large file with the compression switch on and off.
    void photoFileCompression_data()
    {
        QTest::addColumn<bool>("parameterOn");
        QTest::newRow("parameter 4 on: re-encoded") << true;
        QTest::newRow("parameter 4 off: unchanged") << false;
    }
    void photoFileCompression()
    {
        QFETCH(bool, parameterOn);
        QTemporaryDir dir;
        const QByteArray original = bigJpeg();
        // Checks the premise: unless the file is above the threshold, the compression branch would
        // not be taken.
        QVERIFY(original.size() > CompressAbove);
        const QString path = writeFile(dir, QStringLiteral("car.jpg"), original);
        QByteArray bytes;
        QString message;
        QVERIFY(readPhotoFile(path, parameterOn, &bytes, &message));
        if (parameterOn) {
            // Re-encoding shrinks the noise JPEG but keeps it a JPEG of the same 700×500 size.
            QVERIFY(bytes.size() < original.size());
            QImage img;
            QVERIFY(img.loadFromData(bytes, "JPG"));
            QCOMPARE(img.size(), QSize(700, 500));
        } else {
            // With the switch off, the bytes come back exactly as they are on disk.
            QCOMPARE(bytes, original);
        }
    }

    void photoFileRefused()
    {
        QTemporaryDir dir;
        QByteArray bytes;
        QString message;
        // Bytes that are not an image and a path with no file behind it both give the same
        // cannot-open message.
        QVERIFY(!readPhotoFile(writeFile(dir, QStringLiteral("x.jpg"), "not a picture"), true, &bytes, &message));
        QCOMPARE(message, s("不能打开此图片文件!"));
        QVERIFY(!readPhotoFile(dir.filePath(QStringLiteral("missing.jpg")), true, &bytes, &message));
        QCOMPARE(message, s("不能打开此图片文件!"));
        QFile big(dir.filePath(QStringLiteral("big.jpg")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // Makes a file one byte over MaxPhotoFileBytes, which is refused with the size message
        // rather than the cannot-open one.
        QVERIFY(big.resize(MaxPhotoFileBytes + 1));
        big.close();
        QVERIFY(!readPhotoFile(big.fileName(), true, &bytes, &message));
        QCOMPARE(message, s("图片文件不能超过20MB!"));
        // After these refusals, the output array is still empty.
        QVERIFY(bytes.isEmpty());
    }

    // All or none: a vehicle that cannot be moved keeps every one where it was.
    void changeDepartmentAllOrNone()
    {
        Fixture f;
        const qint64 a = f.add(QStringLiteral("ZJ-A1"));
        const qint64 b = f.add(QStringLiteral("ZJ-B2"));
        const qint64 c = f.add(QStringLiteral("ZJ-C3"));
        // 999999 is an id the fixture never created. With it in the middle of the list, a and c
        // must not move either, so all three stay in S1.
        QCOMPARE(refusal([&] { changeDepartment(f.db, {a, 999999, c}, f.other, QStringLiteral("ADMIN")); }), s("部门更换失败!"));
        QCOMPARE(f.count(QStringLiteral("DepartID = %1").arg(f.depart)), 3);

        grant(f.db, QStringLiteral("0001"), {});
        // Moving vehicles needs the same edit right as changing a vehicle.
        QCOMPARE(refusal([&] { changeDepartment(f.db, {a}, f.other, QStringLiteral("0001")); }), s("没有修改基础资料权限！"));
        // A target department that does not exist is refused with the same failure message as a
        // missing vehicle.
        QCOMPARE(refusal([&] { changeDepartment(f.db, {a}, 999999, QStringLiteral("ADMIN")); }), s("部门更换失败!"));

        // Returns how many vehicles were moved: all three here.
        QCOMPARE(changeDepartment(f.db, {a, b, c}, f.other, QStringLiteral("ADMIN")), 3);
        QCOMPARE(f.count(QStringLiteral("DepartID = %1").arg(f.other)), 3);
    }

    // Each row breaks one part of a valid disposal and gives the message and field the refusal
    // must carry. Method, department and handler are reported on ChuliFlag, ChuliDepartID and
    // ChuliMan.
    void disposalChecks_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("plate") << "plate" << s("车牌号不能为空!") << "CarCPH";
        QTest::newRow("method") << "method" << s("清理方式不能为空!") << "ChuliFlag";
        QTest::newRow("department") << "department" << s("处理部门不能为空!") << "ChuliDepartID";
        QTest::newRow("handler") << "handler" << s("处理人员不能为空!") << "ChuliMan";
        QTest::newRow("plate typed over") << "typed over" << s("请重新输入，你输入的信息不存在..") << "CarCPH";
    }
    void disposalChecks()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        QFETCH(QString, field);
        Fixture f;
        const qint64 id = f.add(QStringLiteral("ZJ-A1"));
        f.add(QStringLiteral("ZJ-B2"));
        Disposal d = sold(f.depart);
        QString plate = QStringLiteral("ZJ-A1");
        // A plate that is blank after trimming counts as empty.
        if (what == QLatin1String("plate")) plate = QStringLiteral(" ");
        // The expected messages show that -1 counts as not chosen for both the method and the
        // department.
        if (what == QLatin1String("method")) d.method = -1;
        if (what == QLatin1String("department")) d.department = -1;
        if (what == QLatin1String("handler")) d.handler.clear();
        // Another vehicle's plate over the loaded vehicle: neither is disposed.
        if (what == QLatin1String("typed over")) plate = QStringLiteral("ZJ-B2");
        QString got;
        QCOMPARE(refusal([&] { dispose(f.db, id, plate, d, QStringLiteral("ADMIN")); }, &got), message);
        QCOMPARE(got, field);
        // Whichever check failed, no vehicle was disposed or marked.
        QCOMPARE(f.count(QStringLiteral("CarFlag <> 0 OR ChuliFlag IS NOT NULL")), 0);
    }

    // Disposal and restoration by the row's key: the vehicle leaves the
    // picker and the plate look-up, and returns; other bits stay.
    void disposeAndRestore()
    {
        Fixture f;
        const qint64 id = f.add(QStringLiteral("ZJ-A1"));
        f.add(QStringLiteral("ZJ-B2"));
        // Sets CarFlag to 4 so the test can watch it survive: 4 becomes 5 on disposal and goes
        // back to 4 on restore.
        Sql::exec(f.db, QStringLiteral("UPDATE CarListInfo SET CarFlag = 4 WHERE Recnum = ?"), {id});
        // The lookup trims and ignores case, and a vehicle with flag 4 still counts as in service.
        QCOMPARE(findInService(f.db, QStringLiteral(" zj-a1")), std::optional<qint64>(id));

        Disposal d = sold(f.depart);
        d.date.reset();   // no date typed: the server's date
        // The typed plate differs from the stored one in case and spacing, yet matches the row.
        // The log remark checked below records the trimmed text as typed, in lower case.
        dispose(f.db, id, QStringLiteral("zj-a1 "), d, QStringLiteral("ADMIN"));
        Record r = f.load(id);
        QCOMPARE(r.integer(QStringLiteral("CarFlag")), 5);
        QCOMPARE(r.integer(QStringLiteral("ChuliFlag")), 1);
        QCOMPARE(r.money(QStringLiteral("ChuliMoneys")), Money::fromInt(600));
        // With no date given, the disposal takes the database server's date and not the
        // workstation's.
        QCOMPARE(r.date(QStringLiteral("ChuliDate")), f.db.serverNow().date());
        QCOMPARE(r.text(QStringLiteral("HFMan")), QStringLiteral("ADMIN"));
        QVERIFY(r.dateTime(QStringLiteral("HFDate")).isValid());
        // A disposed vehicle leaves the default picker and findInService, while the every-vehicle
        // picker still lists both.
        QCOMPARE(f.picker(), QStringList{QStringLiteral("ZJ-B2")});
        QCOMPARE(f.picker({}, true).size(), 2);
        QVERIFY(!findInService(f.db, QStringLiteral("ZJ-A1")));
        const auto cleanup = VehicleQueries::cleanupList(f.db, {});
        // The cleanup list contains only the one disposed vehicle.
        QCOMPARE(Sql::rows(f.db, cleanup.ordered(), cleanup.binds).size(), 1);
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_remarks = ?"), {s("车辆清理信息 车牌号：zj-a1")})
                     .toInt(),
                 1);

        // A disposed vehicle can be saved again.
        d.note = s("改说明");
        // Disposing an already disposed vehicle replaces the note instead of being refused.
        dispose(f.db, id, QStringLiteral("ZJ-A1"), d, QStringLiteral("ADMIN"));
        QCOMPARE(f.load(id).text(QStringLiteral("ChuliNote")), s("改说明"));

        // The plate given must belong to the row with this key. ZJ-B2 does not, so the restore is
        // refused and the flag stays 5.
        QString message = refusal([&] { restore(f.db, id, QStringLiteral("ZJ-B2"), QStringLiteral("ADMIN")); });
        QVERIFY(message.startsWith(s("恢复失败")));
        QCOMPARE(f.load(id).integer(QStringLiteral("CarFlag")), 5);

        restore(f.db, id, QStringLiteral("ZJ-A1"), QStringLiteral("ADMIN"));
        r = f.load(id);
        QCOMPARE(r.integer(QStringLiteral("CarFlag")), 4);
        // Restoring clears the method, amount, department and note, while the handler, receiver
        // and date stay, as the next checks show.
        for (const char *gone : {"ChuliFlag", "ChuliMoneys", "ChuliDepartID", "ChuliNote"}) QVERIFY(r.isNull(QLatin1String(gone)));
        QCOMPARE(r.text(QStringLiteral("ChuliMan")), QStringLiteral("0001"));
        QCOMPARE(r.text(QStringLiteral("ChuliName")), s("二手车行"));
        QVERIFY(r.date(QStringLiteral("ChuliDate")).isValid());
        QCOMPARE(f.picker(), (QStringList{QStringLiteral("ZJ-A1"), QStringLiteral("ZJ-B2")}));
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_remarks = ?"), {s("恢复车辆档案 车牌号：ZJ-A1")})
                     .toInt(),
                 1);

        // Restoring again (another workstation did) is reported, not silent.
        QVERIFY(refusal([&] { restore(f.db, id, QStringLiteral("ZJ-A1"), QStringLiteral("ADMIN")); }).startsWith(s("恢复失败")));
    }

    // A first disposal needs RightCleanupAdd, and disposing an already disposed vehicle needs
    // RightCleanupView; each has its own refusal message.
    void cleanupRights_data()
    {
        QTest::addColumn<bool>("disposedAlready");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("message");
        QTest::newRow("new disposal") << false << int(RightCleanupAdd) << s("你没有权限添加！");
        QTest::newRow("disposed again") << true << int(RightCleanupView) << s("你没有权限查看及修改！");
    }
    void cleanupRights()
    {
        QFETCH(bool, disposedAlready);
        QFETCH(int, right);
        QFETCH(QString, message);
        Fixture f;
        const qint64 id = f.add(QStringLiteral("ZJ-A1"));
        if (disposedAlready) dispose(f.db, id, QStringLiteral("ZJ-A1"), sold(f.depart), QStringLiteral("ADMIN"));
        const qint64 flags = f.load(id).integer(QStringLiteral("CarFlag"));
        grant(f.db, QStringLiteral("0001"), {});
        // The refusal without rights leaves CarFlag as it was before the attempt.
        QCOMPARE(refusal([&] { dispose(f.db, id, QStringLiteral("ZJ-A1"), sold(f.other), QStringLiteral("0001")); }), message);
        QCOMPARE(f.load(id).integer(QStringLiteral("CarFlag")), flags);
        // Restoring has its own refusal when the user has no rights.
        if (disposedAlready)
            QCOMPARE(refusal([&] { restore(f.db, id, QStringLiteral("ZJ-A1"), QStringLiteral("0001")); }), s("你没有权限恢复！"));
        // The row's one right is enough for the same disposal, which then records the other
        // department.
        grant(f.db, QStringLiteral("0001"), {right});
        dispose(f.db, id, QStringLiteral("ZJ-A1"), sold(f.other), QStringLiteral("0001"));
        QCOMPARE(f.load(id).integer(QStringLiteral("ChuliDepartID")), f.other);
    }

    // Good rows are kept; refused rows are reported with their reason.
    void importReportsRefusedRows()
    {
        Fixture f;
        f.add(QStringLiteral("ZJ-A1"));
        VehicleImport::registerImporter();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("vehicles.xlsx"));
        auto items = SpreadsheetImport::loadMapping(f.db, QStringLiteral("CarListInfo"));
        // The import mapping stored for CarListInfo has 24 columns.
        QCOMPARE(items.size(), 24);
        for (auto &i : items)
            if (QStringList{QStringLiteral("RanyouType"), QStringLiteral("CarPmtype"), QStringLiteral("ZuoweiNumber")}.contains(i.LField))
                i.msgflag = true;
        // Counting the header as sheet row 1: row 2 is good, row 3 repeats ZJ-A1 in lower case,
        // row 4 has a type missing from the dictionary, row 5 has 1.5 seats and row 6 is good in
        // S2.
        QVERIFY(writeXlsx(file, {{QStringLiteral("Sheet1"), {
            {s("车牌号"), s("车辆名称"), s("车辆类型"), s("颜色"), s("部门"), s("充电类型"), s("厂家"), s("座位")},
            {s("ZJ-N1"), s("新车一"), s("电动自行车"), s("白色"), s("S1"), s("锂电池"), s("绿源"), 2},
            {s("zj-a1"), s("重复"), s("电动自行车"), s("白色"), s("S1")},
            {s("ZJ-N2"), s("新车二"), s("飞车"), s("白色"), s("S1")},
            {s("ZJ-N3"), s("新车三"), s("平衡车"), s("白色"), s("S1"), QVariant(), QVariant(), 1.5},
            {s("ZJ-N4"), s("新车四"), s("平衡车"), s("黑色"), s("S2")},
        }}}));
        SpreadsheetReader reader;
        QVERIFY(reader.open(file));
        SpreadsheetImport::Options options;
        options.userId = QStringLiteral("ADMIN");
        // Imports sheet rows 2 to 6 of the first sheet as ADMIN.
        const auto result = SpreadsheetImport::run(f.db, reader, 0, QStringLiteral("CarListInfo"), items, 2, 6, options);
        QCOMPARE(result.imported, 2);
        QCOMPARE(result.failed, 3);
        // Errors name the sheet row and its reason, in the order the rows were read.
        QCOMPARE(result.errors.at(0), s("第 3 行：车牌号重复!"));
        QCOMPARE(result.errors.at(1), s("第 4 行：车辆类型“飞车”不在数据字典中"));
        QCOMPARE(result.errors.at(2), s("第 5 行：座位必须是整数"));
        const Record n1 = *RecordStore(f.db, carListInfo())
                               .load(Sql::scalar(f.db, QStringLiteral("SELECT Recnum FROM CarListInfo WHERE CarCPH = 'ZJ-N1'")));
        // Values looked up in the dictionary are stored as their codes: the type and the charging
        // type become 1, and S1 becomes its department id.
        QCOMPARE(n1.integer(QStringLiteral("CarType")), 1);
        QCOMPARE(n1.integer(QStringLiteral("RanyouType")), 1);
        QCOMPARE(n1.integer(QStringLiteral("ZuoweiNumber")), 2);
        QCOMPARE(n1.integer(QStringLiteral("DepartID")), f.depart);
        // The import fills the same defaults as a saved vehicle: flag 0, plus the input user and
        // date.
        QCOMPARE(n1.integer(QStringLiteral("CarFlag")), 0);
        QCOMPARE(n1.text(QStringLiteral("InputMan")), QStringLiteral("ADMIN"));
        QVERIFY(n1.date(QStringLiteral("InPutDate")).isValid());
        QCOMPARE(f.count(QStringLiteral("CarCPH = 'ZJ-N4' AND DepartID = %1").arg(f.other)), 1);
    }
};

// Generates a main() that runs every slot of the class. The moc include supplies the Q_OBJECT code
// for a class declared in a .cpp file.
QTEST_MAIN(TestVehicleService)
#include "tst_vehicleservice.moc"
