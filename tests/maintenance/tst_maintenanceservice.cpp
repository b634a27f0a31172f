/*
 * Tests MaintenanceService without any UI: fee totals and charging amounts, the field checks of
 * both save kinds, numbering, what an audit does to the vehicle, deletion, two concurrent audits,
 * statistics, demo data and the under-repair state. maintenanceDoc() and chargingDoc() build
 * records with the required fields set, so a test clears one field or changes one value to reach
 * its case. addVehicle() seeds the CarListInfo row whose NextBaoyangDate an audit may move, and
 * nextDateOf() reads it back. A document has to be marked printed through Documents before
 * M::audit accepts it; once audited it is refused a second audit and refused removal.
 */
#include "TestDb.h"

#include "admin/DemoData.h"
#include "core/DocumentService.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "vehicles/MaintenanceService.h"

#include <QtTest>
#include <atomic>
#include <latch>
#include <thread>

namespace M = MaintenanceService;

namespace {

const QString Admin = QStringLiteral("ADMIN");
const QString Plate = QStringLiteral("浙A10001");

// Turns a test literal into an optional Money: an empty string gives no value, so table rows can
// leave a fee out; the text is read as Latin-1, which covers the digit strings used here.
std::optional<Money> m(const char *text)
{
    if (!*text) return std::nullopt;
    return Money::parse(QString::fromLatin1(text));
}

void addVehicle(const Database &db, const QString &plate = Plate)
{
    // Each vehicle starts with 2026-01-01 as its next maintenance date, which the tests compare
    // against to see whether an audit moved it.
    Sql::exec(db, QStringLiteral("INSERT INTO CarListInfo (CarCPH, CarName, NextBaoyangDate) VALUES (?, ?, ?)"),
              {plate, QStringLiteral("踏板车"), QDate(2026, 1, 1)});
}

// Two fees, 50 and 20.5, so the saved document's DanMoney is 70.5.
Record maintenanceDoc(const QString &plate = Plate)
{
    Record r(&M::table());
    r.setValue(QStringLiteral("CarCPH"), plate);
    r.setValue(QStringLiteral("DanLianxiName"), QStringLiteral("快修厂"));
    r.setValue(QStringLiteral("RanyouType"), 1);
    r.setValue(QStringLiteral("DanjuName"), QStringLiteral("换刹车片"));
    r.setValue(QStringLiteral("JsMan"), Admin);
    r.setValue(QStringLiteral("DepartID"), 1);
    r.setValue(QStringLiteral("DanPrice"), QVariant::fromValue(Money::fromInt(50)));
    r.setValue(QStringLiteral("DanPrice3"), QVariant::fromValue(Money::parse(QStringLiteral("20.5"))));
    return r;
}

// 35 units at 1.2 each, so the charging amount is 42.
Record chargingDoc()
{
    Record r(&M::table());
    r.setValue(QStringLiteral("CarCPH"), Plate);
    r.setValue(QStringLiteral("DanLianxiName"), QStringLiteral("东站充电桩"));
    r.setValue(QStringLiteral("RanyouType"), 1);
    r.setValue(QStringLiteral("DanNumber"), QVariant::fromValue(Money::fromInt(35)));
    r.setValue(QStringLiteral("DanPrice"), QVariant::fromValue(Money::parse(QStringLiteral("1.2"))));
    r.setValue(QStringLiteral("JsMan"), Admin);
    r.setValue(QStringLiteral("DepartID"), 1);
    return r;
}

// Sql::toDate turns the scalar into a QDate for comparison.
QDate nextDateOf(const Database &db, const QString &plate = Plate)
{
    return Sql::toDate(Sql::scalar(db, QStringLiteral("SELECT NextBaoyangDate FROM CarListInfo WHERE CarCPH = ?"), {plate}));
}

// Returns the message of a RuleError thrown by fn, or an empty QString when fn returns normally.
QString refusal(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const RuleError &e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestMaintenanceService : public QObject {
    Q_OBJECT
private slots:
    void totals_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("c");
        QTest::addColumn<QString>("d");
        QTest::addColumn<QString>("total");
        QTest::newRow("two fees empty") << "50" << "" << "20.5" << "" << "70.5";
        QTest::newRow("all empty") << "" << "" << "" << "" << "";
        // Empty fees are skipped; when nothing is given, or the fees add up to 0, there is no
        // total at all.
        QTest::newRow("zero sum") << "0" << "" << "0" << "" << "";
        // Four decimal places survive the sum: 1.0001 + 2 + 3 + 4 = 10.0001.
        QTest::newRow("four fees") << "1.0001" << "2" << "3" << "4" << "10.0001";
    }
    void totals()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, c);
        QFETCH(QString, d);
        QFETCH(QString, total);
        const auto sum = M::maintenanceTotal({m(qPrintable(a)), m(qPrintable(b)), m(qPrintable(c)), m(qPrintable(d))});
        // Whether a total exists must match whether one is expected; values are compared only when
        // both exist.
        QCOMPARE(sum.has_value(), !total.isEmpty());
        if (sum) QCOMPARE(*sum, Money::parse(total));

        // 1.2 × 35 = 42; a missing price or a zero quantity gives no amount.
        QCOMPARE(*M::chargingAmount(m("1.2"), m("35")), Money::fromInt(42));
        QVERIFY(!M::chargingAmount(m(""), m("35")));
        QVERIFY(!M::chargingAmount(m("1.2"), m("0")));
    }

    // Each row clears one field of an otherwise complete record; the charging rows show that the
    // shared company and type fields carry charging-specific messages.
    void checksInOrder_data()
    {
        QTest::addColumn<bool>("charging");
        QTest::addColumn<QString>("cleared");
        QTest::addColumn<QString>("message");
        QTest::newRow("plate") << false << "CarCPH" << "车牌号不能为空!";
        QTest::newRow("company") << false << "DanLianxiName" << "维保公司不能为空!";
        QTest::newRow("type") << false << "RanyouType" << "保养类型不能为空!";
        QTest::newRow("content") << false << "DanjuName" << "维保内容不能为空!";
        QTest::newRow("department") << false << "DepartID" << "请选择部门!";
        QTest::newRow("station") << true << "DanLianxiName" << "充电站不能为空!";
        QTest::newRow("charging type") << true << "RanyouType" << "充电类型不能为空!";
        QTest::newRow("quantity") << true << "DanNumber" << "充电量不能为空!";
        QTest::newRow("unit price") << true << "DanPrice" << "单价不能为空!";
    }
    void checksInOrder()
    {
        QFETCH(bool, charging);
        QFETCH(QString, cleared);
        QFETCH(QString, message);
        Database db = TestDb::fresh();
        Record doc = charging ? chargingDoc() : maintenanceDoc();
        doc.setValue(cleared, QVariant());
        try {
            // Either save must throw InputError; reaching QFAIL means the record was saved.
            charging ? M::saveCharging(db, std::nullopt, doc, Admin) : M::saveMaintenance(db, std::nullopt, doc, Admin);
            QFAIL("saved");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), message);
            // field() must name the cleared column.
            QCOMPARE(e.field(), cleared);
        }
        // A refused save stores nothing.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarFuzhuInfo")).toInt(), 0);
    }

    void handlerChecked()
    {
        Record doc = chargingDoc();
        // A blank handler fails checkCharging, while the record returned by withHandler with Admin
        // passes.
        doc.setValue(QStringLiteral("JsMan"), QStringLiteral(" "));
        QVERIFY_THROWS_EXCEPTION(InputError, M::checkCharging(doc));
        M::checkCharging(M::withHandler(doc, Admin));
    }

    void saveNumbersEachKindFromItsSerial()
    {
        Database db = TestDb::fresh();
        Record noHandler = maintenanceDoc();
        noHandler.setValue(QStringLiteral("JsMan"), QVariant());
        // Saving with JsMan cleared stores the saving user as handler, as the load below shows.
        const auto first = M::saveMaintenance(db, std::nullopt, noHandler, Admin);
        QCOMPARE(Documents::load(db, M::maintenanceKind(), first.key)->text(QStringLiteral("JsMan")), Admin);
        const auto second = M::saveMaintenance(db, std::nullopt, maintenanceDoc(), Admin);
        const auto charge = M::saveCharging(db, std::nullopt, chargingDoc(), Admin);
        QVERIFY(!first.number.isEmpty());
        // Each saved document gets its own number, and a charging document's number differs from a
        // maintenance one.
        QVERIFY(first.number != second.number);
        QVERIFY(charge.number != first.number);
        const auto doc = Documents::load(db, M::maintenanceKind(), first.key);
        QCOMPARE(doc->money(QStringLiteral("DanMoney")), Money::parse(QStringLiteral("70.5")));
        // A new document's DanjuFlag starts at 0.
        QCOMPARE(doc->integer(QStringLiteral("DanjuFlag")), 0);
        const auto c = Documents::load(db, M::chargingKind(), charge.key);
        // Charging documents are stored with DanjuType 4, and their DanMoney is the computed 42.
        QCOMPARE(c->integer(QStringLiteral("DanjuType")), 4);
        QCOMPARE(c->money(QStringLiteral("DanMoney")), Money::fromInt(42));
        // Flags are never null, whatever a raw insert leaves out.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarFuzhuInfo WHERE DanjuFlag IS NULL")).toInt(), 0);
    }

    void auditMovesTheNextMaintenanceDate()
    {
        Database db = TestDb::fresh();
        addVehicle(db);
        Record doc = maintenanceDoc();
        doc.setValue(QStringLiteral("NextDate"), QDate(2027, 3, 15));
        const QVariant key = M::saveMaintenance(db, std::nullopt, doc, Admin).key;
        // Not printed yet: refused, nothing moves.
        QVERIFY(!refusal([&] { M::audit(db, M::maintenanceKind(), key, Admin); }).isEmpty());
        // The refused audit left the vehicle's date at its seed value.
        QCOMPARE(nextDateOf(db), QDate(2026, 1, 1));
        Documents::markPrinted(db, M::maintenanceKind(), key, Admin);
        M::audit(db, M::maintenanceKind(), key, Admin);
        QCOMPARE(nextDateOf(db), QDate(2027, 3, 15));
        // A second audit is refused with the already-audited message.
        QCOMPARE(refusal([&] { M::audit(db, M::maintenanceKind(), key, Admin); }), QStringLiteral("该单已审核，不需再审核!"));
        // Audited: no longer deleted.
        QVERIFY(!refusal([&] { Documents::remove(db, M::maintenanceKind(), key, Admin); }).isEmpty());
        // The refused removal left the row in place.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarFuzhuInfo")).toInt(), 1);
    }

    void auditWithoutNextDateOrOfAChargeLeavesTheVehicle()
    {
        Database db = TestDb::fresh();
        addVehicle(db);
        const QVariant key = M::saveMaintenance(db, std::nullopt, maintenanceDoc(), Admin).key;
        Documents::markPrinted(db, M::maintenanceKind(), key, Admin);
        M::audit(db, M::maintenanceKind(), key, Admin);
        // Without a NextDate the audit leaves the vehicle's date unchanged.
        QCOMPARE(nextDateOf(db), QDate(2026, 1, 1));

        const QVariant charge = M::saveCharging(db, std::nullopt, chargingDoc(), Admin).key;
        Documents::markPrinted(db, M::chargingKind(), charge, Admin);
        M::audit(db, M::chargingKind(), charge, Admin);
        // Auditing a charging document does not move the vehicle's date either.
        QCOMPARE(nextDateOf(db), QDate(2026, 1, 1));
        // A maintenance key is no charging document.
        QVERIFY(!refusal([&] { M::audit(db, M::chargingKind(), key, Admin); }).isEmpty());
    }

    void deletionBeforeAudit()
    {
        Database db = TestDb::fresh();
        const QVariant key = M::saveMaintenance(db, std::nullopt, maintenanceDoc(), Admin).key;
        Documents::markPrinted(db, M::maintenanceKind(), key, Admin);
        // A printed document that is not yet audited can be removed.
        Documents::remove(db, M::maintenanceKind(), key, Admin);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarFuzhuInfo")).toInt(), 0);
    }

    void twoWorkstationsAuditOnce()
    {
        Database db = TestDb::fresh();
        addVehicle(db);
        Record doc = maintenanceDoc();
        doc.setValue(QStringLiteral("NextDate"), QDate(2027, 6, 1));
        const QVariant key = M::saveMaintenance(db, std::nullopt, doc, Admin).key;
        Documents::markPrinted(db, M::maintenanceKind(), key, Admin);
        // The latch holds both threads until each has opened its connection, so the two audits
        // start together.
        std::latch start(2);
        std::atomic<int> successes{0}, refusals{0};
        const auto workstation = [&](int n) {
            // Each thread opens its own sibling connection under a distinct name, since a Qt
            // database connection is used only in the thread that created it.
            Database mine = db.openSibling(QStringLiteral("maint_ws_%1").arg(n));
            start.arrive_and_wait();
            try {
                M::audit(mine, M::maintenanceKind(), key, Admin);
                ++successes;
            } catch (const std::exception &) {
                ++refusals;
            }
            mine.close();
        };
        std::thread a(workstation, 0), b(workstation, 1);
        a.join();
        b.join();
        QCOMPARE(successes.load(), 1);
        QCOMPARE(refusals.load(), 1);
        // After the one successful audit DanjuFlag is 3 and the date moved exactly once.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT DanjuFlag FROM CarFuzhuInfo WHERE Recnum = ?"), {key}).toInt(), 3);
        QCOMPARE(nextDateOf(db), QDate(2027, 6, 1));
    }

    void statistics()
    {
        Database db = TestDb::fresh();
        addVehicle(db);
        Record second = maintenanceDoc();
        // The second document keeps only a fee of 10, so Plate totals 70.5 + 10 = 80.5 over two
        // documents, an average of 40.25.
        second.setValue(QStringLiteral("DanPrice"), QVariant());
        second.setValue(QStringLiteral("DanPrice3"), QVariant::fromValue(Money::fromInt(10)));
        second.setValue(QStringLiteral("DanLianxiName"), QStringLiteral("二厂"));
        M::saveMaintenance(db, std::nullopt, maintenanceDoc(), Admin);
        M::saveMaintenance(db, std::nullopt, second, Admin);
        M::saveCharging(db, std::nullopt, chargingDoc(), Admin);
        Record empty = chargingDoc();
        empty.setValue(QStringLiteral("CarCPH"), QStringLiteral("浙A10009"));
        // A zero quantity on another plate makes that plate's quantities sum to 0, which gives it
        // no average price below.
        empty.setValue(QStringLiteral("DanNumber"), QVariant::fromValue(Money()));
        M::saveCharging(db, std::nullopt, empty, Admin);

        M::StatsFilter f;
        const auto perVehicle = M::statistics(db, f);
        // Charging documents are not counted with maintenance, so only Plate appears, with its 2
        // documents.
        QCOMPARE(perVehicle.size(), 1);
        QCOMPARE(perVehicle[0].group, Plate);
        QCOMPARE(perVehicle[0].carName, QStringLiteral("踏板车"));
        QCOMPARE(perVehicle[0].count, 2);
        QCOMPARE(perVehicle[0].total, Money::parse(QStringLiteral("80.5")));
        QCOMPARE(perVehicle[0].averageTotal, Money::parse(QStringLiteral("40.25")));
        f.byCompany = true;
        const auto perCompany = M::statistics(db, f);
        QCOMPARE(perCompany.size(), 2);
        // Grouped by company there are two groups, and the test expects 二厂 first.
        QCOMPARE(perCompany[0].group, QStringLiteral("二厂"));
        // The company filter matches part of the name: 快修 selects only 快修厂.
        f.company = QStringLiteral("快修");
        QCOMPARE(M::statistics(db, f).size(), 1);

        M::StatsFilter c;
        c.charging = true;
        const auto charges = M::statistics(db, c);
        QCOMPARE(charges.size(), 2);
        QCOMPARE(*charges[0].averagePrice, Money::parse(QStringLiteral("1.2")));
        // Quantities that sum to 0 give no average price.
        QVERIFY(!charges[1].averagePrice);
        // A date range with no documents gives an empty result.
        c.from = QDate(2000, 1, 1);
        c.to = QDate(2000, 1, 2);
        QVERIFY(M::statistics(db, c).isEmpty());
    }

    void demoShop()
    {
        Database db = TestDb::fresh();
        // The demo data is expected to hold one vehicle under repair, two charging documents, one
        // vehicle whose next date is 80 days after the server date, and one unhandled complaint.
        DemoData::fill(db);
        QCOMPARE(M::underRepairPlates(db), QStringList{QStringLiteral("浙A-E2001")});
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarFuzhuInfo WHERE DanjuType = 4")).toInt(), 2);
        QCOMPARE(nextDateOf(db, QStringLiteral("浙A-E1002")), db.serverNow().date().addDays(80));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Tscl WHERE ChuliDate IS NULL")).toInt(), 1);
    }

    void unfinishedJobMarksTheVehicleUnderRepair()
    {
        Database db = TestDb::fresh();
        addVehicle(db);
        addVehicle(db, QStringLiteral("浙A10002"));
        const QVariant key = M::saveMaintenance(db, std::nullopt, maintenanceDoc(), Admin).key;
        M::saveCharging(db, std::nullopt, chargingDoc(), Admin);
        // The open maintenance document (no EndDate) puts Plate under repair, while the second
        // plate, with no document, stays clear.
        QVERIFY(M::isUnderRepair(db, Plate));
        QVERIFY(!M::isUnderRepair(db, QStringLiteral("浙A10002")));
        QCOMPARE(M::underRepairPlates(db), QStringList{Plate});
        // underRepairCondition builds an SQL condition on the given column for use inside other
        // queries; it matches the same single vehicle.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarListInfo a WHERE ") + M::underRepairCondition(QStringLiteral("a.CarCPH")))
                     .toInt(),
                 1);

        auto loaded = Documents::load(db, M::maintenanceKind(), key);
        Record done = *loaded;
        done.setValue(QStringLiteral("EndDate"), QDate(2026, 12, 1));
        // Saving the loaded document again with an EndDate, passing the loaded record as the
        // previous state, ends the repair.
        M::saveMaintenance(db, loaded, done, Admin);
        QVERIFY(!M::isUnderRepair(db, Plate));
    }
};

QTEST_MAIN(TestMaintenanceService)
#include "tst_maintenanceservice.moc"
