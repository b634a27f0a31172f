/*
 * Exercises the rental service functions directly against a fresh database. The tests cover saving
 * orders, state changes, deletion, rent and deposit collection, settlement on return, deposit
 * refunds, double-booking checks, renewal, reservations, printing and the journal summary of
 * payment accounts. Fixture seeds one store, one vehicle and one customer, and builds order
 * records the way the order window fills them, relative to a minute-aligned server time. Refusals
 * are read through refusal(), which returns the refused message (empty when the call goes through)
 * and can also return the field that the refusal names. Two tests run a Station on a second
 * connection to show that concurrent refunds and bookings wait for the first transaction and are
 * then refused.
 */
#include "Refusal.h"
#include "TestDb.h"
#include "Workstation.h"

#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "rental/RentalService.h"

#include <QtTest>

using namespace RentalService;
using namespace Rental;
using RentalPricing::Mode;

namespace {

// m parses money text, and mv wraps the result for record fields and SQL binds.
Money m(const char *text) { return Money::parse(QString::fromLatin1(text)); }
QVariant mv(const char *text) { return QVariant::fromValue(m(text)); }
QString c(const char *name) { return QString::fromLatin1(name); }
const QString kAdmin = QStringLiteral("ADMIN");
const QString kClerk = QStringLiteral("U01");
const QString kPlate = QStringLiteral("浙A-T001");

struct Fixture {
    // Each Fixture gets its own fresh database, which the destructor closes.
    Database db = TestDb::fresh();
    QDateTime now;

    Fixture()
    {
        Sql::exec(db, QStringLiteral("INSERT INTO Department (DepartID, DepartCode, DepartName, DepartFlag, Paths) VALUES (1, 'MD01', '城北门店', 0, ',1,')"));
        addVehicle(kPlate);
        Sql::exec(db, QStringLiteral("INSERT INTO CustomInfo (CustomCode, CustomName, CustomTel, DepartID, DisCount) VALUES ('KH01', '赵敏', '139', 1, 0.9)"));
        // A minute boundary of the server's clock, so periods count exactly.
        const QDateTime t = db.serverNow();
        now = QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
    }
    ~Fixture() { db.close(); }

    void addVehicle(const QString &plate)
    {
        Sql::exec(db, QStringLiteral("INSERT INTO CarListInfo (CarCPH, CarName, DepartID, YajinMoneys, DuanzuMoneys, CarNumPrice, CarHourPrice, "
                                     "HourBegin, HourCaoPrice, CarMinPrice, MinBegin, MinCaoPrice, CarFlag) "
                                     "VALUES (?, '通勤车', 1, 500, 50, 15, 20, 2, 8, 5, 30, 0.2, 0)"), {plate});
    }

    void grant(const QString &user, std::initializer_list<int> rights) const
    {
        for (int r : rights) Sql::exec(db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES (?, ?)"), {user, r});
    }

    void setParam(int n, int value) const
    {
        // Writes ValueInt of the Sysbase row whose SysID is n; the tests use it to switch
        // DoubleBookingParam on.
        Sql::exec(db, QStringLiteral("UPDATE Sysbase SET ValueInt = ? WHERE SysID = ?"), {value, n});
    }

    // An order as the window fills it: by day, 3 days from `from` hours after now.
    Record window(Mode mode = Mode::Day, int fromHours = -1, int days = 3, const QString &plate = kPlate) const
    {
        Record r(&carRepInfo());
        r.setValue(c("DepartID"), 1);
        r.setValue(c("CustomCode"), QStringLiteral("KH01"));
        r.setValue(c("UserName"), QStringLiteral("赵敏"));
        r.setValue(c("MobilePhone"), QStringLiteral("139"));
        r.setValue(c("CarCPH"), plate);
        r.setValue(c("QixianType"), RentalPricing::modeText(mode));
        r.setValue(c("CarBeginDate"), now.addSecs(fromHours * 3600));
        // The end lies a whole number of days after the begin. With the defaults the order runs
        // from an hour ago to 71 hours ahead and costs 50 × 3 = 150 by day.
        r.setValue(c("CarEndDate"), now.addSecs(fromHours * 3600).addDays(days));
        r.setValue(c("YajinMoneys"), mv("500"));
        // Each mode fills only its own price fields, which match the settlement rows below. By
        // hour it is 20 for the first 2 hours plus 8 for each hour after. By minute it is 5 for 30
        // minutes plus 0.2 a minute. Per use it is 15 × 3 = 45.
        switch (mode) {
        case Mode::Day:
            r.setValue(c("CarDayPrice"), mv("50"));
            r.setValue(c("ZujinMoneys"), QVariant::fromValue(m("50") * qint64(days)));
            break;
        case Mode::Hour:
            r.setValue(c("CarDayPrice"), mv("20"));
            r.setValue(c("UsHourBegin"), 2);
            r.setValue(c("UsHourCaoPrice"), mv("8"));
            r.setValue(c("ZujinMoneys"), mv("20"));
            break;
        case Mode::Minute:
            r.setValue(c("CarDayPrice"), mv("5"));
            r.setValue(c("UsMinBegin"), 30);
            r.setValue(c("UsMinCaoPrice"), mv("0.2"));
            r.setValue(c("ZujinMoneys"), mv("5"));
            break;
        case Mode::Use:
            r.setValue(c("CarDayPrice"), mv("15"));
            r.setValue(c("UsCarNumber"), 3);
            r.setValue(c("ZujinMoneys"), mv("45"));
            break;
        }
        return r;
    }

    qint64 save(const Record &r, const QString &user = kAdmin) const
    {
        // false means the operator has not agreed to a clash. An unsaved result is then turned
        // into an exception, so tests that expect a plain save fail loudly.
        const SaveResult res = P_RepZulinInfoSave(db, {r, false}, user);
        if (!res.saved) throw std::runtime_error("the order clashes with another");
        return res.id;
    }

    // Dereferences load's result, so call it only with ids known to exist.
    Record order(qint64 id) const { return *load(db, id); }

    int count(const QString &sql, const QVariantList &binds = {}) const { return Sql::scalar(db, sql, binds).toInt(); }

    // The deposit taken as the receipt dialog does it.
    void takeDeposit(qint64 id) const { applyDepositCollection(db, id, order(id).money(c("YajinMoneys")), QStringLiteral("SK1"), kAdmin); }
};

} // namespace

class TestRentalService : public QObject {
    Q_OBJECT
private slots:
    void vehicleLookupNamesItsTypeAndCharging()
    {
        Fixture f;
        // An unknown plate gives no vehicle rather than a refusal.
        QVERIFY(!lookupVehicle(f.db, QStringLiteral("无此车")));
        const QString plate = kPlate;
        std::optional<VehicleInfo> v = lookupVehicle(f.db, plate);
        // Before the type codes are set, both names are empty.
        QVERIFY(v && v->typeName.isEmpty() && v->chargingTypeName.isEmpty());
        Sql::exec(f.db, QStringLiteral("UPDATE CarListInfo SET CarType = 2, RanyouType = 1 WHERE CarCPH = ?"), {plate});
        // The lookup ignores spaces around the plate.
        v = lookupVehicle(f.db, QStringLiteral(" ") + plate + QStringLiteral(" "));
        QVERIFY(v);
        QCOMPARE(v->typeName, QStringLiteral("平衡车"));
        QCOMPARE(v->chargingTypeName, QStringLiteral("锂电池"));
        // A new order keeps the vehicle's charging type by name.
        const SaveResult r = P_RepZulinInfoSave(f.db, {f.window(Mode::Day), false}, kAdmin);
        QCOMPARE(f.order(r.id).text(c("RanyouType")), QStringLiteral("锂电池"));
        // A newly created order starts at row version 0, and each later write raises it by one.
        QCOMPARE(r.rowVersion, 0);
    }

    void newOrderIsNumberedAndSavedAgainInPlace()
    {
        Fixture f;
        Record r = f.window(Mode::Hour);
        r.setValue(c("UsMinBegin"), 99);   // another mode's field: not stored
        const SaveResult first = P_RepZulinInfoSave(f.db, {r, false}, kAdmin);
        QVERIFY(first.saved && first.created);
        // A new order is numbered with the ZL prefix, and the success message carries that number.
        QVERIFY(first.number.startsWith(QStringLiteral("ZL")));
        QCOMPARE(first.message(), QStringLiteral("保存成功！单号为: ") + first.number);
        Record stored = f.order(first.id);
        QCOMPARE(stored.text(c("InputMan")), kAdmin);
        QVERIFY(stored.isNull(c("UsMinBegin")));
        // After the save, the hourly rent of 20 makes up the whole sum and is all still owed, and
        // the full 500 deposit counts as remaining.
        QCOMPARE(stored.money(c("SumMoneys")), m("20"));
        QCOMPARE(stored.money(c("SumQKMoney")), m("20"));
        QCOMPARE(stored.money(c("SyYajinMoney")), m("500"));
        QVERIFY(!stored.isNull(c("CarDate")));

        stored.setValue(c("Notes"), QStringLiteral("头盔一个"));
        // Saving the loaded record again updates the same row: the number stays the same and the
        // row version moves up by one.
        const SaveResult second = P_RepZulinInfoSave(f.db, {stored, false}, kAdmin);
        QVERIFY(!second.created);
        QCOMPARE(second.message(), QStringLiteral("保存成功！"));
        QCOMPARE(second.id, first.id);
        QCOMPARE(second.number, first.number);
        // RowVer read straight from the table agrees with the returned version.
        QCOMPARE(second.rowVersion, f.count(QStringLiteral("SELECT RowVer FROM CarRepInfo")));
        QCOMPARE(first.rowVersion + 1, second.rowVersion);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CarRepInfo")), 1);
        QCOMPARE(f.order(first.id).text(c("Notes")), QStringLiteral("头盔一个"));
        QCOMPARE(second.rowVersion, first.rowVersion + 1);
    }

    void saveRefusesBadInput_data()
    {
        // Each row breaks one field of an otherwise valid order. It gives the message the refusal
        // must carry and the field it must point at.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        const int day = int(Mode::Day);
        QTest::newRow("store") << "DepartID" << QVariant() << day << "请选择服务门店！" << "DepartID";
        QTest::newRow("name") << "UserName" << QVariant(QStringLiteral("  ")) << day << "请输入客户名称！" << "UserName";
        QTest::newRow("phone") << "MobilePhone" << QVariant() << day << "手机号码必须输入！" << "MobilePhone";
        QTest::newRow("plate") << "CarCPH" << QVariant() << day << "请选择车辆信息！" << "CarCPH";
        QTest::newRow("unknown plate") << "CarCPH" << QVariant(QStringLiteral("无此车")) << day << "车辆信息不存在，请重新选择车辆！" << "CarCPH";
        QTest::newRow("begin") << "CarBeginDate" << QVariant() << day << "请输入正确的租车期限！" << "CarBeginDate";
        // The end date lies years before the begin, which is an hour before now.
        QTest::newRow("end before begin") << "CarEndDate" << QVariant(QDateTime(QDate(2001, 1, 1), QTime(0, 0))) << day
                                          << "请输入正确的租车期限！" << "CarEndDate";
        // Included hours and minutes are required only in their own billing modes.
        QTest::newRow("included hours") << "UsHourBegin" << QVariant() << int(Mode::Hour) << "请输入可用小时！" << "UsHourBegin";
        QTest::newRow("included minutes") << "UsMinBegin" << QVariant() << int(Mode::Minute) << "请输入可用分钟！" << "UsMinBegin";
    }
    void saveRefusesBadInput()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(int, mode);
        QFETCH(QString, message);
        QFETCH(QString, field);
        Fixture f;
        Record r = f.window(Mode(mode));
        r.setValue(column, value);
        QString got;
        // refusal returns the message and writes the named field into got.
        QCOMPARE(refusal([&] { P_RepZulinInfoSave(f.db, {r, false}, kAdmin); }, &got), message);
        QCOMPARE(got, field);
        // A refused save writes nothing.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CarRepInfo")), 0);
    }

    void perUseWithoutCountIsOneUse()
    {
        Fixture f;
        Record r = f.window(Mode::Use);
        // A per-use order saved with no count is stored as one use.
        r.setValue(c("UsCarNumber"), QVariant());
        QCOMPARE(f.order(f.save(r)).integer(c("UsCarNumber")), 1);
    }

    // Another window saved the order since this one loaded it.
    void staleSaveIsRefused()
    {
        Fixture f;
        const qint64 id = f.save(f.window());
        const Record mine = f.order(id);
        // A second connection to the same database stands in for the other window.
        Database other = TestDb::sibling(f.db);
        Record theirs = *load(other, id);
        theirs.setValue(c("Notes"), QStringLiteral("他们的"));
        // Their save raises the row version past the one that mine holds.
        P_RepZulinInfoSave(other, {theirs, false}, kAdmin);
        Record edited = mine;
        edited.setValue(c("Notes"), QStringLiteral("我的"));
        // The edit based on the old version is refused, and their notes survive.
        QCOMPARE(refusal([&] { P_RepZulinInfoSave(f.db, {edited, false}, kAdmin); }), Documents::changedMessage());
        QCOMPARE(f.order(id).text(c("Notes")), QStringLiteral("他们的"));
        // A collection changes the order too.
        const Record reloaded = f.order(id);
        // The collection raises the version after reloaded was read, so saving reloaded unchanged
        // is refused as well.
        applyRentCollection(f.db, id, m("10"), QStringLiteral("SK9"), kAdmin);
        QCOMPARE(refusal([&] { P_RepZulinInfoSave(f.db, {reloaded, false}, kAdmin); }), Documents::changedMessage());
        other.close();
    }

    void settledOrDepositTakenKeepsItsTerms_data()
    {
        // Every order has its deposit taken. settle says whether the order is also settled before
        // the edit.
        QTest::addColumn<bool>("settle");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("settled: price") << true << "CarDayPrice" << mv("60") << "该单已结算，不能修改车辆、价格、计费模式、租期和押金！";
        QTest::newRow("settled: mode") << true << "QixianType" << QVariant(QStringLiteral("按次")) << "该单已结算，不能修改车辆、价格、计费模式、租期和押金！";
        QTest::newRow("deposit taken: deposit") << false << "YajinMoneys" << mv("800") << "已经收取押金，不能修改押金！";
        // An empty message means the save must go through.
        QTest::newRow("settled: notes may change") << true << "Notes" << QVariant(QStringLiteral("好")) << "";
    }
    void settledOrDepositTakenKeepsItsTerms()
    {
        QFETCH(bool, settle);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        Fixture f;
        const qint64 id = f.save(f.window());
        f.takeDeposit(id);
        if (settle) {
            SettlementRequest s;
            s.orderId = id;
            s.settleTime = f.now;
            s.settler = kAdmin;
            // Settles with only a settle time and a settler in the request.
            P_RepZulinInfoSave_HCJiesuan(f.db, s, kAdmin);
        }
        Record r = f.order(id);
        r.setValue(column, value);
        QString field;
        QCOMPARE(refusal([&] { P_RepZulinInfoSave(f.db, {r, false}, kAdmin); }, &field), message);
        // The refusal names the changed column.
        if (!message.isEmpty()) QCOMPARE(field, column);
    }

    // Each state change with and without its right, and on a sealed order.
    void stateChanges_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("right");
        QTest::addColumn<qint64>("before");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<QString>("log");
        using S = StateChange;
        // before is written straight into the flags, so each change starts from the state it
        // needs: void from a deposit-taken order, restore from a void one.
        QTest::newRow("audit") << int(S::Audit) << int(CanAuditRental) << qint64(0) << qint64(AuditedBit) << "审核租赁单号：";
        QTest::newRow("unaudit") << int(S::Unaudit) << int(CanAuditRental) << qint64(AuditedBit) << qint64(0) << "反审核租赁单号：";
        QTest::newRow("seal") << int(S::Seal) << int(CanSealRental) << qint64(AuditedBit) << qint64(AuditedBit | SealedBit) << "封单租赁单号：";
        QTest::newRow("void") << int(S::Void) << int(CanDeleteRental) << qint64(DepositTakenBit) << qint64(DepositTakenBit | VoidBit)
                              << "作废租赁单号：";
        QTest::newRow("restore") << int(S::Restore) << int(CanDeleteRental) << qint64(VoidBit) << qint64(0) << "反作废租赁单号：";
    }
    void stateChanges()
    {
        QFETCH(int, change);
        QFETCH(int, right);
        QFETCH(qint64, before);
        QFETCH(qint64, after);
        QFETCH(QString, log);
        Fixture f;
        const qint64 id = f.save(f.window());
        Sql::exec(f.db, QStringLiteral("UPDATE CarRepInfo SET DanjuFlags = ? WHERE FixNum = ?"), {before, id});
        const StateChange s = StateChange(change);
        // Without the right, the clerk is refused and the flags stay as they were.
        QCOMPARE(refusal([&] { changeState(f.db, id, s, kClerk); }), QStringLiteral("你没有权限操作此功能！"));
        QCOMPARE(f.order(id).integer(c("DanjuFlags")), before);

        f.grant(kClerk, {right});
        const qint64 version = f.order(id).integer(c("RowVer"));
        const Record done = changeState(f.db, id, s, kClerk);
        QCOMPARE(done.integer(c("DanjuFlags")), after);
        // Each successful change raises the row version by one.
        QCOMPARE(done.integer(c("RowVer")), version + 1);
        if (s == StateChange::Audit) QCOMPARE(done.text(c("CheckMan")), kClerk);
        if (s == StateChange::Unaudit) QVERIFY(done.isNull(c("CheckDate")));
        // Exactly one log line is expected, with the change's prefix followed by the order's car
        // code as its remark.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_menu = '租赁单' AND c_remarks = ?"),
                         {log + done.text(c("CarCode"))}), 1);
        // The same change again finds the order no longer in the state it needs.
        QVERIFY(!refusal([&] { changeState(f.db, id, s, kClerk); }).isEmpty());
        QCOMPARE(f.order(id).integer(c("DanjuFlags")), after);
    }

    void sealedOrderRefusesAllButUnsealing()
    {
        Fixture f;
        const qint64 id = f.save(f.window());
        // The clerk holds every right used here except the one for editing sealed orders.
        f.grant(kClerk, {CanAuditRental, CanSealRental, CanDeleteRental, CanCollectRent});
        changeState(f.db, id, StateChange::Seal, kClerk);
        // Even unsealing is refused until CanEditSealedRental is granted.
        for (StateChange s : {StateChange::Audit, StateChange::Void, StateChange::Unseal})
            QCOMPARE(refusal([&] { changeState(f.db, id, s, kClerk); }), QStringLiteral("已经封单不能在修改！"));
        QCOMPARE(refusal([&] { P_RepZulinInfoSave(f.db, {f.order(id), false}, kClerk); }), QStringLiteral("已经封单不能在修改！"));
        // The amount passed is empty, yet the refusal is still the sealed message.
        QCOMPARE(refusal([&] { checkRentCollection(f.db, id, {}, kClerk); }), QStringLiteral("已经封单不能在修改！"));
        QCOMPARE(refusal([&] { P_RepZulinInfoDel(f.db, id, kClerk); }), QStringLiteral("该单已封单，不能删除！"));
        f.grant(kClerk, {CanEditSealedRental});
        // With CanEditSealedRental the sealed order saves, and unsealing clears the flags back to
        // 0.
        P_RepZulinInfoSave(f.db, {f.order(id), false}, kClerk);
        QCOMPARE(changeState(f.db, id, StateChange::Unseal, kClerk).integer(c("DanjuFlags")), 0);
    }

    void completeDeletion()
    {
        Fixture f;
        const qint64 id = f.save(f.window());
        // A second order starting 200 hours ahead, clear of the first, which must survive the
        // deletion.
        const qint64 keep = f.save(f.window(Mode::Day, 200));
        Sql::exec(f.db, QStringLiteral("INSERT INTO ImgDataInfo (FixNum, Flag) VALUES (?, 0)"), {id});
        Sql::exec(f.db, QStringLiteral("INSERT INTO ImgDataInfo (FixNum, Flag) VALUES (?, 2)"), {id});   // a customer's
        // The first collection adds no change-log row and the second does, so the deletion has a
        // change row to remove.
        applyRentCollection(f.db, id, m("10"), QStringLiteral("SK1"), kAdmin);
        applyRentCollection(f.db, id, m("10"), QStringLiteral("SK2"), kAdmin);   // a change-log line
        QCOMPARE(refusal([&] { P_RepZulinInfoDel(f.db, id, kClerk); }), QStringLiteral("你没有权限操作此功能！"));
        f.grant(kClerk, {CanDeleteRental});
        // The number is read before deletion so the log line can be checked afterwards.
        const QString number = f.order(id).text(c("CarCode"));
        P_RepZulinInfoDel(f.db, id, kClerk);
        QVERIFY(!load(f.db, id));
        QVERIFY(load(f.db, keep));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CarRepInfo_Change WHERE FixNum = ?"), {id}), 0);
        // One of the two image rows stays after the deletion.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ImgDataInfo WHERE FixNum = ?"), {id}), 1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_remarks = ?"), {QStringLiteral("彻底删除租赁单号：") + number}), 1);
        // Deleting again finds the order gone.
        QCOMPARE(refusal([&] { P_RepZulinInfoDel(f.db, id, kClerk); }), Documents::goneMessage());
    }

    void rentCollectionsAddUp()
    {
        Fixture f;
        const qint64 id = f.save(f.window());   // rent 150
        // The check compares the amount the window shows with the stored rent: 160 against 150 is
        // refused, and 150 passes.
        QCOMPARE(refusal([&] { checkRentCollection(f.db, id, m("160"), kAdmin); }), QStringLiteral("应收租金金额不符，请重新保存后再收取！"));
        checkRentCollection(f.db, id, m("150"), kAdmin);
        applyRentCollection(f.db, id, m("100"), QStringLiteral("SK1"), kAdmin);
        // A first collection writes no change-log row.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CarRepInfo_Change WHERE FixNum = ?"), {id}), 0);
        applyRentCollection(f.db, id, m("12.3456"), QStringLiteral("SK2"), kAdmin);
        const Record o = f.order(id);
        // Collections add up: 100 + 12.3456 = 112.3456 collected, and 150 − 112.3456 = 37.6544
        // still owed. The last collection is the latest amount on its own.
        QCOMPARE(o.money(c("SumShoukMoney")), m("112.3456"));
        QCOMPARE(o.money(c("LastShouMoney")), m("12.3456"));
        QCOMPARE(o.money(c("SumQKMoney")), m("37.6544"));
        // The second collection's change row records the collection before it, 100.
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT Notes FROM CarRepInfo_Change WHERE FixNum = ? AND SFlag = 0"), {id}).toString(),
                 QStringLiteral("上次收款金额：100"));
        // The overview rounds to two places, so 112.3456 shows as 112.35 and 37.6544 as 37.65. The
        // deposit is still uncollected.
        QCOMPARE(collectionOverview(o), QStringLiteral("押金未收、其他应收150.00元<已收112.35元、欠款37.65元>"));
        QCOMPARE(statusText(o, f.now), QStringLiteral("已取车租赁中"));
    }

    void depositCollectedOnce()
    {
        Fixture f;
        const qint64 id = f.save(f.window());
        // The check refuses a missing amount and refuses 400 against the stored 500. With 500 it
        // returns the amount to collect.
        QCOMPARE(refusal([&] { checkDepositCollection(f.db, id, std::nullopt, kAdmin); }), QStringLiteral("请输入押金后收银！"));
        QCOMPARE(refusal([&] { checkDepositCollection(f.db, id, m("400"), kAdmin); }), QStringLiteral("押金金额不符，请重新保存后再收取！"));
        QCOMPARE(checkDepositCollection(f.db, id, m("500"), kAdmin), m("500"));
        f.takeDeposit(id);
        // Taking the deposit sets DepositTakenBit, and a second taking is refused.
        QVERIFY(f.order(id).flag(c("DanjuFlags"), DepositTakenBit));
        QCOMPARE(refusal([&] { f.takeDeposit(id); }), QStringLiteral("已经收取押金，不能重复收取！"));
        // The overview now shows the 500 deposit taken and the 150 rent all owed.
        QCOMPARE(collectionOverview(f.order(id)), QStringLiteral("押金已收500.00元、其他应收150.00元<已收0.00元、欠款150.00元>"));

        // A deposit of 0 has nothing to collect.
        Record free = f.window(Mode::Day, 200);
        // Placed 200 hours ahead so it does not clash with the first order.
        free.setValue(c("YajinMoneys"), mv("0"));
        const qint64 zero = f.save(free);
        // A zero deposit makes the check return a default Money, and applying that leaves
        // DepositTakenBit clear.
        QCOMPARE(checkDepositCollection(f.db, zero, m("0"), kAdmin), Money());
        applyDepositCollection(f.db, zero, Money(), QStringLiteral("SK0"), kAdmin);
        QVERIFY(!f.order(zero).flag(c("DanjuFlags"), DepositTakenBit));
    }

    // The receipt dialog's journal row and the order's update commit together:
    // a failure in the middle of the order's update leaves neither.
    void collectionFailureLeavesNothing()
    {
        Fixture f;
        const qint64 id = f.save(f.window());
        // This first collection makes the next one write a change-log row, which is where the
        // injected failure strikes.
        applyRentCollection(f.db, id, m("100"), QStringLiteral("SK1"), kAdmin);
        const Record before = f.order(id);
        // Makes inserts into the change log fail on this connection.
        TestDb::failOn(f.db, QStringLiteral("CarRepInfo_Change"), QStringLiteral("INSERT"));
        // The journal insert runs first and succeeds, so its absence afterwards shows the whole
        // transaction rolled back.
        QVERIFY_THROWS_EXCEPTION(DbError, inTransaction(f.db, [&] {
            Sql::exec(f.db, QStringLiteral("INSERT INTO FinSyInfo (SyInout, SyType, FixNum, CarCode, DepartID, SyDate, SumMoneys, ComeNote, DanJucode) "
                                           "VALUES (0, 0, ?, ?, 1, ?, 50, '租赁收款', 'SK2')"),
                      {id, before.text(c("CarCode")), f.now});
            applyRentCollection(f.db, id, m("50"), QStringLiteral("SK2"), kAdmin);
        }));
        // The failure leaves no open transaction behind.
        QCOMPARE(f.db.transactionDepth(), 0);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM FinSyInfo")), 0);
        const Record after = f.order(id);
        // The order still shows only the first 100, with its sums and row version unchanged.
        QCOMPARE(after.money(c("SumShoukMoney")), m("100"));
        QCOMPARE(after.money(c("LastShouMoney")), m("100"));
        QCOMPARE(after.integer(c("RowVer")), before.integer(c("RowVer")));
    }

    // Settlement in each billing mode, the vehicle back a day or hours late.
    void settlementByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("usedMinutes");   // from the begin to the return
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("overdue");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        // Each row gives the minutes used, the expected actual rent and overdue part, and the
        // days, hours and minutes the settlement stores. By day, 3 days are booked at 50: 4 days
        // used costs 200, of which 50 is overdue. Three days plus 1 minute also counts as 4 days
        // and 73 hours.
        QTest::newRow("by day, a day late") << int(Mode::Day) << 4 * 24 * 60 << "200" << "50" << 4 << 96 << 5760;
        QTest::newRow("by day, a minute late") << int(Mode::Day) << 3 * 24 * 60 + 1 << "200" << "50" << 4 << 73 << 4321;
        // By hour, 5 hours costs 20 + 3 × 8 = 44, of which 24 is overdue. By minute, 45 minutes
        // costs 5 + 15 × 0.2 = 8, of which 3 is overdue, and those 45 minutes still count as 1
        // hour.
        QTest::newRow("by hour, 5 of 2") << int(Mode::Hour) << 5 * 60 << "44" << "24" << 1 << 5 << 300;
        QTest::newRow("by minute, 45 of 30") << int(Mode::Minute) << 45 << "8" << "3" << 1 << 1 << 45;
        // Per use, the rent stays 3 × 15 = 45 with nothing overdue, however long the vehicle was
        // out.
        QTest::newRow("per use") << int(Mode::Use) << 120 << "45" << "0" << 1 << 2 << 120;
    }
    void settlementByMode()
    {
        QFETCH(int, mode);
        QFETCH(int, usedMinutes);
        QFETCH(QString, actual);
        QFETCH(QString, overdue);
        QFETCH(int, days);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        Fixture f;
        // The period began long enough ago for the return to lie in the past.
        Record w = f.window(Mode(mode), -(usedMinutes / 60 + 2));
        const qint64 id = f.save(w);
        f.takeDeposit(id);
        // The booked rent is collected in full before the return, so the settlement only collects
        // the rest.
        applyRentCollection(f.db, id, f.order(id).money(c("ZujinMoneys")), QStringLiteral("SK1"), kAdmin);
        const Record o = f.order(id);
        const QDateTime begin = o.dateTime(c("CarBeginDate"));
        const QDateTime returned = begin.addSecs(qint64(usedMinutes) * 60);

        const RentalPricing::Proposal p = RentalPricing::proposeOnReturn(termsOf(o), returned);
        QCOMPARE(p.actualRent.toString(4), m(actual.toLatin1().constData()).toString(4));
        QCOMPARE(p.overdue.toString(4), m(overdue.toLatin1().constData()).toString(4));

        SettlementRequest s;
        s.orderId = id;
        s.rowVersion = o.integer(c("RowVer"));
        s.returnTime = returned;
        s.returnMan = kAdmin;
        s.actualRent = p.actualRent;
        s.overdue = p.overdue;
        // Damage of 30 less a discount of 5.5 adds 24.5 to the actual rent.
        s.damage = m("30");
        s.discount = m("5.5");
        // Brings the collected sum up to the total. For 4 days by day that is 200 + 24.5 − 150 =
        // 74.5 on top of the 150 already collected.
        s.collectedNow = p.actualRent + m("24.5") - o.money(c("ZujinMoneys"));
        s.refundedNow = m("200");
        // The settlement comes ten minutes after the return.
        s.settleTime = returned.addSecs(600);
        s.settler = kAdmin;
        const SettlementResult r = P_RepZulinInfoSave_HCJiesuan(f.db, s, kAdmin);
        const Money total = p.actualRent + m("24.5");
        QCOMPARE(r.total, total);
        const Record done = f.order(id);
        QCOMPARE(done.money(c("SumMoneys")), total);
        QCOMPARE(done.money(c("SumShoukMoney")), total);
        // Nothing is left owing.
        QCOMPARE(done.money(c("SumQKMoney")), Money());
        // Of the 500 deposit, 200 is refunded now, leaving 300, and the last refund is that 200.
        QCOMPARE(done.money(c("YTYajinMoney")), m("200"));
        QCOMPARE(done.money(c("SyYajinMoney")), m("300"));
        QCOMPARE(done.money(c("LastYajinMoney")), m("200"));
        QCOMPARE(done.integer(c("UsCarDay")), days);
        QCOMPARE(done.integer(c("UsCarHour")), hours);
        QCOMPARE(done.integer(c("UsCarMinute")), minutes);
        QCOMPARE(statusText(done, f.now), QStringLiteral("已结算"));
        // The customer's consumption, once, and the vehicle free again.
        QCOMPARE(Money::fromVariant(Sql::scalar(f.db, QStringLiteral("SELECT CzMoneys FROM CustomInfo_Xf WHERE XFtype = 0 AND XFCode = ?"),
                                                {done.text(c("CarCode"))})),
                 total);
        QVERIFY(clashes(f.db, kPlate, begin, f.now.addDays(30)).isEmpty());
        // Saved again for a later collection: still one consumption row, following the total.
        SettlementRequest again = s;
        again.rowVersion.reset();
        // No row version and no refund this time, only 10 more in other charges, collected at
        // once.
        again.other = m("10");
        again.collectedNow = m("10");
        again.refundedNow.reset();
        P_RepZulinInfoSave_HCJiesuan(f.db, again, kAdmin);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomInfo_Xf WHERE XFtype = 0")), 1);
        // The single consumption row follows the new total, total + 10, and nothing is owed.
        QCOMPARE(Money::fromVariant(Sql::scalar(f.db, QStringLiteral("SELECT CzMoneys FROM CustomInfo_Xf WHERE XFtype = 0"))), total + m("10"));
        QCOMPARE(f.order(id).money(c("SumQKMoney")), Money());
        // The settlement time taken back: no longer consumption.
        again.settleTime = QDateTime();
        again.settler.clear();
        again.collectedNow.reset();
        QCOMPARE(statusText(P_RepZulinInfoSave_HCJiesuan(f.db, again, kAdmin).order, f.now), QStringLiteral("已还车未结算"));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomInfo_Xf")), 0);
    }

    void returnWithoutMoneyNeedsNoSettler()
    {
        Fixture f;
        // Began 100 hours ago for 3 days, so the order ended 28 hours ago.
        const qint64 id = f.save(f.window(Mode::Day, -100));
        f.takeDeposit(id);
        SettlementRequest s;
        s.orderId = id;
        s.refundedNow = m("100");
        QString field;
        // Refunding money needs a settler, and the refusal names the JiesuanMan field.
        QCOMPARE(refusal([&] { P_RepZulinInfoSave_HCJiesuan(f.db, s, kAdmin); }, &field), QStringLiteral("请选择结算人员！"));
        QCOMPARE(field, QStringLiteral("JiesuanMan"));
        s.settler = kAdmin;
        // With a settler but no settle time, the request is still refused.
        QCOMPARE(refusal([&] { P_RepZulinInfoSave_HCJiesuan(f.db, s, kAdmin); }), QStringLiteral("请输入结算日期！"));
        s.refundedNow.reset();
        s.settler.clear();
        // With no money moving, neither a settler nor a settle time is needed, and the order is
        // marked returned by the calling user.
        const Record returned = P_RepZulinInfoSave_HCJiesuan(f.db, s, kAdmin).order;
        QCOMPARE(statusText(returned, f.now), QStringLiteral("已还车未结算"));
        QCOMPARE(returned.text(c("HuanCarMan")), kAdmin);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomInfo_Xf")), 0);
        // Without the right to take returns.
        QCOMPARE(refusal([&] { P_RepZulinInfoSave_HCJiesuan(f.db, s, kClerk); }), QStringLiteral("你没有权限操作此功能！"));
    }

    void settlementFailureLeavesNothing()
    {
        Fixture f;
        const qint64 id = f.save(f.window(Mode::Day, -100));
        f.takeDeposit(id);
        const Record before = f.order(id);
        // Makes the insert of the customer's consumption row fail; the settlement below writes one
        // because it sets a settle time.
        TestDb::failOn(f.db, QStringLiteral("CustomInfo_Xf"), QStringLiteral("INSERT"));
        SettlementRequest s;
        s.orderId = id;
        s.actualRent = m("150");
        s.collectedNow = m("150");
        s.refundedNow = m("500");
        s.settleTime = f.now;
        s.settler = kAdmin;
        QVERIFY_THROWS_EXCEPTION(DbError, P_RepZulinInfoSave_HCJiesuan(f.db, s, kAdmin));
        QCOMPARE(f.db.transactionDepth(), 0);
        const Record after = f.order(id);
        // Return, settle, refund and collection fields stay empty and the row version is
        // unchanged: the whole settlement rolled back.
        QVERIFY(after.isNull(c("HuanCarDate")) && after.isNull(c("JiesuanDate")));
        QVERIFY(after.isNull(c("YTYajinMoney")));
        QVERIFY(after.isNull(c("SumShoukMoney")));
        QCOMPARE(after.integer(c("RowVer")), before.integer(c("RowVer")));
    }

    void depositRefundedInParts()
    {
        Fixture f;
        const qint64 id = f.save(f.window());
        RefundRequest r;
        r.orderId = id;
        r.amount = m("200");
        // A refund before the deposit is taken is refused.
        QCOMPARE(refusal([&] { P_RepZulinInfoSave_Tuiya(f.db, r, kAdmin); }), QStringLiteral("未收取押金，不能退押金操作！"));
        f.takeDeposit(id);
        QCOMPARE(refusal([&] { P_RepZulinInfoSave_Tuiya(f.db, r, kClerk); }), QStringLiteral("你没有权限操作此功能！"));
        // The surrounding spaces of the note are dropped when it is stored.
        r.note = QStringLiteral(" 第一次 ");
        // Refunding 200 of the 500 leaves 300.
        RefundResult first = P_RepZulinInfoSave_Tuiya(f.db, r, kAdmin);
        QCOMPARE(first.refunded, m("200"));
        QCOMPARE(first.remaining, m("300"));
        QVERIFY(collectionOverview(f.order(id)).startsWith(QStringLiteral("押金已收<已退200.00元 剩余300.00元>")));
        r.amount = m("300.01");
        QString field;
        // 300.01 exceeds the 300 left, and the refusal points at the BenciTuiyajin field.
        QCOMPARE(refusal([&] { P_RepZulinInfoSave_Tuiya(f.db, r, kAdmin); }, &field), QStringLiteral("退押金额不能大于剩余押金！"));
        QCOMPARE(field, QStringLiteral("BenciTuiyajin"));
        r.amount = m("-1");
        QCOMPARE(refusal([&] { P_RepZulinInfoSave_Tuiya(f.db, r, kAdmin); }), QStringLiteral("退押金额不能为负数！"));
        r.amount = m("300");
        // The second refund carries a date and the row version that the first refund returned.
        r.refundDate = f.now.date();
        r.rowVersion = first.rowVersion;
        const RefundResult second = P_RepZulinInfoSave_Tuiya(f.db, r, kAdmin);
        // Both parts add up to the whole 500 deposit, with none remaining, and the last refund
        // recorded is 300.
        QCOMPARE(second.refunded, m("500"));
        QCOMPARE(second.remaining, Money());
        const Record o = f.order(id);
        QCOMPARE(o.text(c("TuiyaNote")), QStringLiteral("第一次"));
        QCOMPARE(o.text(c("TuiyaMan")), kAdmin);
        QCOMPARE(o.money(c("LastYajinMoney")), m("300"));
        QCOMPARE(o.dateTime(c("TuiyaDate")).date(), f.now.date());
        QVERIFY(collectionOverview(o).startsWith(QStringLiteral("押金已收<已退完500.00元>")));
        // A window that still shows the old amounts cannot refund again.
        QCOMPARE(refusal([&] { P_RepZulinInfoSave_Tuiya(f.db, r, kAdmin); }), QStringLiteral("退押金额不能大于剩余押金！"));
    }

    // Two workstations refund 300 of a 500 deposit at the same moment: the
    // second waits for the first and is refused.
    void refundLimitUnderTwoConnections()
    {
        Fixture f;
        const qint64 id = f.save(f.window());
        f.takeDeposit(id);
        // observer is handed to the wait below to watch the other station.
        Database observer = TestDb::sibling(f.db);
        RefundRequest r;
        r.orderId = id;
        r.amount = m("300");
        {
            std::optional<Station> other;
            // The first refund of 300 is made inside a transaction on f.db that is still open.
            TransactionGuard tx(f.db);
            P_RepZulinInfoSave_Tuiya(f.db, r, kAdmin);
            // The other station runs the same 300 refund on its own connection while that
            // transaction is open.
            other.emplace(f.db.config(), [r](const Database &db) { P_RepZulinInfoSave_Tuiya(db, r, kAdmin); });
            QVERIFY(other->waitBlockedOrFinished(observer));
            // After the commit the waiting refund sees 300 already refunded. Since 300 + 300
            // exceeds 500, it is refused.
            tx.commit();
            QCOMPARE(other->outcome(), QStringLiteral("refused: 退押金额不能大于剩余押金！"));
        }
        // Only the first 300 is recorded.
        QCOMPARE(f.order(id).money(c("YTYajinMoney")), m("300"));
        observer.close();
    }

    void doubleBookingAsksOrRefuses()
    {
        Fixture f;
        // The first booking runs from 24 to 96 hours ahead.
        const qint64 first = f.save(f.window(Mode::Day, 24, 3));
        // Overlapping by an hour at either end, or inside.
        for (int from : {24 - 47, 24 + 71, 48}) {
            const SaveResult asked = P_RepZulinInfoSave(f.db, {f.window(Mode::Day, from, 2), false}, kAdmin);
            // Without the operator's yes, and with the refusal parameter off, a clash comes back
            // as a question: nothing is saved and the clashing order is listed.
            QVERIFY2(!asked.saved, qPrintable(QString::number(from)));
            QCOMPARE(asked.clashes.size(), 1);
            QCOMPARE(asked.clashes.first().id, first);
        }
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CarRepInfo")), 1);
        // Back to back is no clash; another vehicle neither.
        QVERIFY(P_RepZulinInfoSave(f.db, {f.window(Mode::Day, 24 + 72, 1), false}, kAdmin).saved);
        f.addVehicle(QStringLiteral("浙A-T002"));
        const SaveResult other = P_RepZulinInfoSave(f.db, {f.window(Mode::Day, 24, 3, QStringLiteral("浙A-T002")), false}, kAdmin);
        QVERIFY(other.saved);
        const qint64 second = other.id;
        // The operator answers yes.
        const SaveResult yesSaved = P_RepZulinInfoSave(f.db, {f.window(Mode::Day, 48, 1), true}, kAdmin);
        QVERIFY(yesSaved.saved);
        const qint64 yesId = yesSaved.id;
        // A void order holds nothing; a saved order does not clash with itself.
        changeState(f.db, first, StateChange::Void, kAdmin);
        // Setting DoubleBookingParam to 1 turns the question into a refusal that a yes cannot
        // override.
        f.setParam(DoubleBookingParam, 1);
        QVERIFY(P_RepZulinInfoSave(f.db, {f.order(second), false}, kAdmin).saved);
        QString field;
        // With the first booking void, 48 to 72 hours now clashes with the order saved by yes, and
        // the refusal names the plate field.
        const QString refused = refusal([&] { P_RepZulinInfoSave(f.db, {f.window(Mode::Day, 48, 1), true}, kAdmin); }, &field);
        QVERIFY2(refused.endsWith(QStringLiteral("，不能重复租赁！")), qPrintable(refused));
        QCOMPARE(field, QStringLiteral("CarCPH"));
        // The order booked anyway earlier can still be edited, not moved.
        Record yes = f.order(yesId);
        yes.setValue(c("Notes"), QStringLiteral("改备注"));
        // Changing only the notes of the order saved by yes still passes with the refusal on.
        QVERIFY(P_RepZulinInfoSave(f.db, {yes, false}, kAdmin).saved);
        yes = f.order(yesId);
        yes.setValue(c("CarEndDate"), yes.dateTime(c("CarBeginDate")).addSecs(49 * 3600));   // into the back-to-back order
        // Ending at 48 + 49 = 97 hours overlaps the 96 to 120 order and is refused.
        QVERIFY(!refusal([&] { P_RepZulinInfoSave(f.db, {yes, false}, kAdmin); }).isEmpty());
    }

    // Two workstations book one vehicle for the same time with the refusal
    // on: the second waits for the first and is refused.
    void doubleBookingUnderTwoConnections()
    {
        Fixture f;
        f.setParam(DoubleBookingParam, 1);
        Database observer = TestDb::sibling(f.db);
        // Booked from 24 to 72 hours ahead.
        const Record booking = f.window(Mode::Day, 24, 2);
        {
            std::optional<Station> other;
            TransactionGuard tx(f.db);
            QVERIFY(P_RepZulinInfoSave(f.db, {booking, false}, kAdmin).saved);
            // The other station sends the same booking with the operator's yes, which the refusal
            // parameter overrides.
            other.emplace(f.db.config(), [booking](const Database &db) { P_RepZulinInfoSave(db, {booking, true}, kAdmin); });
            QVERIFY(other->waitBlockedOrFinished(observer));
            // After the commit the waiting save sees the first booking and is refused, leaving one
            // order.
            tx.commit();
            const QString outcome = other->outcome();
            QVERIFY2(outcome.startsWith(QStringLiteral("refused: ")) && outcome.endsWith(QStringLiteral("，不能重复租赁！")),
                     qPrintable(outcome));
        }
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CarRepInfo")), 1);
        observer.close();
    }

    void pickUpAndRenewal()
    {
        Fixture f;
        // Begins 200 hours ahead, so the order is not yet picked up.
        const qint64 ahead = f.save(f.window(Mode::Day, 200));
        QVERIFY(f.order(ahead).isNull(c("QucheDate")));
        QCOMPARE(statusText(f.order(ahead), f.now), QStringLiteral("已开单"));
        // Extending an order not yet picked up is an ordinary change.
        Record later = f.order(ahead);
        later.setValue(c("CarEndDate"), later.dateTime(c("CarEndDate")).addDays(1));
        P_RepZulinInfoSave(f.db, {later, false}, kAdmin);
        QVERIFY(f.order(ahead).isNull(c("XuzuDate")));

        const qint64 out = f.save(f.window(Mode::Day, -80, 4));   // began 80 hours ago, ends in 16
        Record o = f.order(out);
        // An order that began in the past counts as picked up at its begin.
        QCOMPARE(o.dateTime(c("QucheDate")), o.dateTime(c("CarBeginDate")));
        QCOMPARE(statusText(o, f.now), QStringLiteral("已取车租赁中"));
        // A day later the 16 hours left have passed, so the order is overdue.
        QCOMPARE(statusText(o, f.now.addDays(1)), QStringLiteral("超期未还"));
        const QDateTime newEnd = o.dateTime(c("CarEndDate")).addDays(2);
        o.setValue(c("CarEndDate"), newEnd);
        // Moving the end of a picked-up order by two days is recorded as a renewal: the saving
        // user, the time and the new end.
        P_RepZulinInfoSave(f.db, {o, false}, kClerk);
        const Record renewed = f.order(out);
        QVERIFY(!renewed.isNull(c("XuzuDate")));
        QCOMPARE(renewed.text(c("XuzuMan")), kClerk);
        QCOMPARE(renewed.dateTime(c("XuzuEndDate")), newEnd);
        QCOMPARE(effectiveEnd(renewed), newEnd);
        QVERIFY(Sql::scalar(f.db, QStringLiteral("SELECT Notes FROM CarRepInfo_Change WHERE FixNum = ?"), {out}).toString().startsWith(QStringLiteral("续租：")));
        // The status as a select column says the same as in C++.
        const QString sql = QStringLiteral("SELECT ") + statusSql() + QStringLiteral(" FROM CarRepInfo a WHERE a.FixNum = ?");
        // The binds from statusSqlBinds come first, then the order id for the WHERE. At now + 3
        // days the new end, 64 hours ahead of now, has passed.
        QCOMPARE(Sql::scalar(f.db, sql, statusSqlBinds(f.now) + QVariantList{out}).toString(), QStringLiteral("已取车租赁中"));
        QCOMPARE(Sql::scalar(f.db, sql, statusSqlBinds(f.now.addDays(3)) + QVariantList{out}).toString(), QStringLiteral("超期未还"));
        QCOMPARE(Sql::scalar(f.db, sql, statusSqlBinds(f.now) + QVariantList{ahead}).toString(), QStringLiteral("已开单"));
    }

    void reservationIsTakenUpOnce()
    {
        Fixture f;
        Record res = f.window(Mode::Day, 48);
        // A reservation with a prepaid deposit of 100.
        res.setValue(c("FixType"), qint64(ReservationType));
        res.setValue(c("YjYajinMoneys"), mv("100"));
        const SaveResult reserved = P_RepZulinInfoSave(f.db, {res, false}, kAdmin);
        // A reservation never holds the vehicle.
        QVERIFY(clashes(f.db, kPlate, f.now, f.now.addDays(30)).isEmpty());
        Record order = f.window(Mode::Day, 48);
        // The order names the reservation by its number. Saving carries over the 100 and seals the
        // reservation.
        order.setValue(c("YdCarCode"), reserved.number);
        const qint64 id = f.save(order);
        QCOMPARE(f.order(id).money(c("YjYajinMoneys")), m("100"));
        QVERIFY(f.order(reserved.id).flag(c("DanjuFlags"), SealedBit));
        // A second order, 200 hours ahead to avoid a clash, that names the same reservation is
        // refused on YdCarCode.
        Record second = f.window(Mode::Day, 200);
        second.setValue(c("YdCarCode"), reserved.number);
        QString field;
        QCOMPARE(refusal([&] { P_RepZulinInfoSave(f.db, {second, false}, kAdmin); }, &field), QStringLiteral("预约单不存在或已使用！"));
        QCOMPARE(field, QStringLiteral("YdCarCode"));
    }

    void printingMarksAfterThePrint()
    {
        Fixture f;
        const qint64 id = f.save(f.window());
        // Settlement and deposit-refund prints are refused before the order reaches those states.
        QCOMPARE(refusal([&] { P_ZizAdudoPrint(f.db, id, SettlementPrint, false); }), QStringLiteral("未结算，不能打印！"));
        QCOMPARE(refusal([&] { P_ZizAdudoPrint(f.db, id, DepositRefundPrint, false); }), QStringLiteral("未退押金，不能打印！"));
        const PrintData d = P_ZizAdudoPrint(f.db, id, ContractPrint, true);
        QCOMPARE(d.priceCaption, QStringLiteral("租赁金额"));
        QCOMPARE(d.order.key().toLongLong(), id);
        // Marking the print is refused to the clerk until CanPrintRental is granted.
        QCOMPARE(refusal([&] { markPrinted(f.db, id, ContractPrint, kClerk); }), QStringLiteral("你没有权限操作此功能！"));
        f.grant(kClerk, {CanPrintRental});
        markPrinted(f.db, id, ContractPrint, kClerk);
        // A second mark by another user raises the count to 2 but keeps the clerk as printer. Each
        // mark adds one change-log row and one log line.
        const Record twice = markPrinted(f.db, id, ContractPrint, kAdmin);
        QCOMPARE(twice.integer(c("PrintNum")), 2);
        QCOMPARE(twice.text(c("PrintMan")), kClerk);
        QVERIFY(twice.flag(c("DanjuFlags"), PrintedBit));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CarRepInfo_Change WHERE FixNum = ? AND Notes = '打印'"), {id}), 2);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_remarks = ?"), {QStringLiteral("打印单号:") + twice.text(c("CarCode"))}),
                 2);
        QCOMPARE(documentText(twice), QStringLiteral("已打印"));
    }

    void depositMannerFromTheJournal()
    {
        Fixture f;
        const qint64 id = f.save(f.window());
        const QString number = f.order(id).text(c("CarCode"));
        Sql::exec(f.db, QStringLiteral("INSERT INTO CanshuInit (KemuID, KemuCode, KemuName, KemuFlag, TypeID) VALUES (7, 'XJ', '前台现金', 2, 1)"));
        Sql::exec(f.db, QStringLiteral("INSERT INTO CanshuInit (KemuID, KemuCode, KemuName, KemuFlag, TypeID) VALUES (8, 'YH', '工商银行', 3, 2)"));
        const QString insert = QStringLiteral("INSERT INTO FinSyInfo (SyInout, SyType, FixNum, CarCode, DepartID, SyDate, SumMoneys, CashID, CashMoney, "
                                              "BankID, BankMoney, ComeNote) VALUES (0, 0, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?)");
        // The deposit of 500 is paid as 300 to account 7 and 200 to account 8. The rent of 150 is
        // then paid to account 7 alone.
        Sql::exec(f.db, insert, {id, number, f.now, mv("500"), 7, mv("300"), 8, mv("200"), QStringLiteral("租赁收押金")});
        Sql::exec(f.db, insert, {id, number, f.now, mv("150"), 7, mv("150"), QVariant(), QVariant(), QStringLiteral("租赁收款")});
        // With the default arguments only the deposit row is summed per account. With the third
        // argument 1 the rent row is included, so account 7 shows 300 + 150 = 450. With the fourth
        // argument 1 only the account names are listed.
        QCOMPARE(fn_ShouKuanTypeInfo(f.db, number), QStringLiteral("前台现金300.00,工商银行200.00"));
        QCOMPARE(fn_ShouKuanTypeInfo(f.db, number, 1), QStringLiteral("前台现金450.00,工商银行200.00"));
        QCOMPARE(fn_ShouKuanTypeInfo(f.db, number, 0, 1), QStringLiteral("前台现金,工商银行"));
        // An unknown number gives an empty string.
        QCOMPARE(fn_ShouKuanTypeInfo(f.db, QStringLiteral("ZL-NONE")), QString());
    }
};

QTEST_GUILESS_MAIN(TestRentalService)
#include "tst_rentalservice.moc"
