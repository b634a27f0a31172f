/*
 * Tests the shared services with a fresh session per test, started in init and ended in cleanup:
 * server time and its UTC conversion, clock sync, rental time sums, report heights, voucher
 * checking and use, customer discounts, the blacklist, weekday text, JPEG compression and the text
 * validators. Voucher tests build their rows through addVoucher and limitVoucher, with dates taken
 * from day(), so every date is relative to the server's own date read in init. Messages the
 * services pop up are collected in shown, and tests assert on their count, caption and text.
 */
#include "SessionTest.h"

#include "core/AppPaths.h"
#include "core/CommonServices.h"
#include "ui/CommonDialogs.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "core/Validators.h"
#include "db/DbError.h"
#include "db/Sql.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtTest>

// Server time, rental time sums, report heights, vouchers, discounts, the
// blacklist and the small helpers.
class TestCommonServices : public SessionTest {
    Q_OBJECT

    QDate today;

    // Inserts one voucher worth 50 for the given department. DjFlag follows the check results
    // below: 0 usable, 1 used, 2 void, 3 used and void. Passing null begin and end leaves the
    // voucher unbounded in time.
    void addVoucher(const QString &code, int flag, const QVariant &begin, const QVariant &end, int departId = 1)
    {
        Sql::exec(db, QStringLiteral("INSERT INTO CashCouponInfo (DjCode, Moneys, DepartID, BeginDate, EndDate, DjFlag) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"),
                  {code, QVariant::fromValue(Money::fromInt(50)), departId, begin, end, flag});
    }
    // Midnight of today plus offset days, or h:m on that day; with today read from the server,
    // dates line up with what the voucher check compares against.
    QDateTime day(int offset, int h = 0, int m = 0) const { return QDateTime(today.addDays(offset), QTime(h, m)); }
    // Adds a DataGuanxia row tying a code to a department. With typeflag 1 the row limits the
    // voucher to that store; the "0007" case shows a typeflag 0 row is not read as a store limit.
    void limitVoucher(const QString &code, int departId, int typeflag = 1)
    {
        Sql::exec(db, QStringLiteral("INSERT INTO DataGuanxia (C_code, DepartID, Typeflag) VALUES (?, ?, ?)"),
                  {code, departId, typeflag});
    }
    // The voucher fixture shared by the check and the use tests.
    void addVouchers()
    {
        addVoucher(QStringLiteral("OK1"), 0, day(-10), day(10));
        addVoucher(QStringLiteral("OK2"), 0, day(-10), day(10));
        // Used, and its end date has also passed, yet the check reports only the use.
        addVoucher(QStringLiteral("USED"), 1, day(-10), day(-5));
        addVoucher(QStringLiteral("VOID"), 2, day(-10), day(10));
        addVoucher(QStringLiteral("USEDVOID"), 3, day(-10), day(10));
        addVoucher(QStringLiteral("FUTURE"), 0, day(1), day(30));
        // Ends at 23:59 yesterday, so any time of day today already counts as expired.
        addVoucher(QStringLiteral("PAST"), 0, day(-30), day(-1, 23, 59));
        addVoucher(QStringLiteral("BOTH"), 0, day(1), day(-1));
        // Begin lies later in the day than end, but both fall on today; the check accepts it,
        // which shows only the dates are compared, not the times.
        addVoucher(QStringLiteral("TODAY"), 0, day(0, 23, 59), day(0, 0, 0));
        addVoucher(QStringLiteral("NODATES"), 0, QVariant(), QVariant());
        addVoucher(QStringLiteral("STORE"), 0, day(-1), day(1));
        // Two store rows, so department 2 or 3 may use it and department 1 may not.
        limitVoucher(QStringLiteral("STORE"), 2);
        limitVoucher(QStringLiteral("STORE"), 3);
        // Expired and store-limited at once, so both reasons are reported together.
        addVoucher(QStringLiteral("PASTSTORE"), 0, day(-9), day(-2));
        limitVoucher(QStringLiteral("PASTSTORE"), 2);
        // An operator's data-scope row that happens to carry a voucher's code.
        addVoucher(QStringLiteral("0007"), 0, day(-1), day(1));
        limitVoucher(QStringLiteral("0007"), 5, 0);
        // Stored as used so that a match is visible; quote, percent and underscore must match
        // literally, never as a pattern.
        addVoucher(QStringLiteral("O'Brien%_"), 1, day(-1), day(1));
    }

private slots:
    // The UTC offset is set before today is read, so all voucher dates and the date checks in the
    // tests rest on the same server clock reading.
    void init()
    {
        startSession();
        DM_data->ServerUtcOffsetMinutes = 8 * 60;
        today = db.serverNow().date();
    }

    // Ends the session started in init so each test starts from its own fresh session.
    void cleanup() { endSession(); }

    // ---------------------------------------------------------------- time

    void serverDateTime()
    {
        const QDateTime server = db.serverNow();
        const QDateTime got = GetServerDateTime(db);
        // Five seconds of slack covers the time between the two reads.
        QVERIFY(qAbs(got.secsTo(server)) < 5);
        // A successful read shows no message.
        QVERIFY(shown.isEmpty());
    }

    // With the connection closed the call does not throw: it falls back to the local clock, shows
    // exactly one error box and appends the error to the daily error log.
    void serverDateTimeFailureReportedAndLocalClockUsed()
    {
        db.qdb().close();
        const QDateTime got = GetServerDateTime(db);
        QVERIFY(qAbs(got.secsTo(QDateTime::currentDateTime())) < 5);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("错误"));
        // The log file is named by the local date, so it is the file written during this test.
        QFile f(AppPaths::errorLogPath(QDate::currentDate()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll())
                    .contains(QStringLiteral("出错模块  :  Ucommon\r\n出错过程  :  GetServerDateTime\r\n备注      :  获取系统时间错误！")));
    }

    // Subtracts the offset in minutes from the server's wall time. Example: 12:00 at +480 gives
    // 04:00 UTC; 20:00 on 31 December at -300 adds five hours and gives 01:00 on 1 January, so
    // month and year roll over both ways.
    void serverTimeToUtc_data()
    {
        QTest::addColumn<QDateTime>("server");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QDateTime>("utc");
        // Expected values are built as UTC so the comparison also checks the time spec.
        auto dt = [](int y, int mo, int d, int h, int mi, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC); };
        QTest::newRow("same day") << dt(2024, 6, 15, 12, 0) << 480 << dt(2024, 6, 15, 4, 0);
        QTest::newRow("previous day") << dt(2024, 6, 15, 7, 30) << 480 << dt(2024, 6, 14, 23, 30);
        QTest::newRow("previous month, leap year") << dt(2024, 3, 1, 7, 59, 59) << 480 << dt(2024, 2, 29, 23, 59, 59);
        QTest::newRow("previous month, common year") << dt(2023, 3, 1, 0, 0) << 480 << dt(2023, 2, 28, 16, 0);
        QTest::newRow("previous year") << dt(2024, 1, 1, 3, 0) << 480 << dt(2023, 12, 31, 19, 0);
        QTest::newRow("zone west of UTC into next year") << dt(2024, 12, 31, 20, 0) << -300 << dt(2025, 1, 1, 1, 0);
        QTest::newRow("server on UTC") << dt(2024, 6, 15, 12, 0) << 0 << dt(2024, 6, 15, 12, 0);
    }

    void serverTimeToUtc()
    {
        QFETCH(QDateTime, server);
        QFETCH(int, offset);
        QFETCH(QDateTime, utc);
        // The server's reading carries no zone of its own.
        const QDateTime wall(server.date(), server.time());
        // The leading :: selects the free function rather than this test slot of the same name.
        const QDateTime got = ::serverTimeToUtc(wall, offset);
        QCOMPARE(got.timeSpec(), Qt::UTC);
        QCOMPARE(got, utc);
    }

    // The setter is handed the converted UTC time, which is also returned in the result next to
    // the raw server reading; a success shows no message.
    void syncClockHandsUtcToTheSetter()
    {
        DM_data->ServerUtcOffsetMinutes = 480;
        QDateTime handed;
        // The lambda stands in for the code that sets the machine clock; returning true reports
        // success.
        const ClockSyncResult r = SyncClockWithServer(db, [&](const QDateTime &utc, QString *) { handed = utc; return true; });
        QVERIFY(r.ok);
        QCOMPARE(handed, r.utc);
        QCOMPARE(r.utc, ::serverTimeToUtc(r.serverTime, 480));
        QVERIFY(shown.isEmpty());   // success is silent
    }

    // A refusing setter fills in its reason; SyncClockWithServer returns it in error without
    // showing anything, and only ShowClockSyncFailure puts up one box with both the failure text
    // and that reason.
    void syncClockFailureIsToldWithTheReason()
    {
        const ClockSyncResult r = SyncClockWithServer(db, [](const QDateTime &, QString *why) {
            *why = QStringLiteral("没有权限");
            return false;
        });
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QStringLiteral("没有权限"));
        QVERIFY(shown.isEmpty());
        ShowClockSyncFailure(r);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("系统提示"));
        QVERIFY(shown[0].text.contains(QStringLiteral("同步时间失败")));
        QVERIFY(shown[0].text.contains(QStringLiteral("没有权限")));
    }

    // When the server time cannot be read the setter is never called and the database error is
    // shown once by the sync itself, unlike the setter failure above.
    void syncClockServerUnreachable()
    {
        db.qdb().close();
        bool called = false;
        const ClockSyncResult r = SyncClockWithServer(db, [&](const QDateTime &, QString *) { called = true; return true; });
        QVERIFY(!r.ok);
        QVERIFY(!called);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("数据库操作错误"));
    }

    // Minutes are end minus start with seconds dropped; hours and days round up with a floor of
    // one, and an end before the start gives zero for all three. Example: 10:00 to 10:01 next day
    // is 1441 minutes, 25 hours and 2 days.
    void sumUseCar_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        // Equal times still count as one day and one hour, while minutes stay 0.
        QTest::newRow("same minute") << "2024-05-01 10:00" << "2024-05-01 10:00" << 1 << 1 << 0;
        QTest::newRow("a day and a minute") << "2024-05-01 10:00" << "2024-05-02 10:01" << 2 << 25 << 1441;
        // Seconds are cut before subtracting, so 30 and 59 seconds make exactly 1440 minutes and
        // no extra hour or day.
        QTest::newRow("exactly a day, seconds ignored") << "2024-05-01 10:00:30" << "2024-05-02 10:00:59" << 1 << 24 << 1440;
        QTest::newRow("over midnight") << "2024-05-01 23:00" << "2024-05-02 01:00" << 1 << 2 << 120;
        QTest::newRow("end before start") << "2024-05-02 10:00" << "2024-05-01 10:00" << 0 << 0 << 0;
    }

    void sumUseCar()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, days);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QCOMPARE(SumUseCarDays(start, end, db), days);
        QCOMPARE(SumUseCarHours(start, end, db), hours);
        QCOMPARE(SumUseCarMinutes(start, end, db), minutes);
    }

    // Text that is no valid time, including an empty end, raises RuleError instead of reaching the
    // database.
    void sumUseCarRefusesTextThatIsNoTime()
    {
        QVERIFY_THROWS_EXCEPTION(RuleError, SumUseCarDays(QStringLiteral("2024-05-01'); --"), QStringLiteral("2024-05-02 10:00"), db));
        QVERIFY_THROWS_EXCEPTION(RuleError, SumUseCarMinutes(QStringLiteral("2024-05-01 10:00"), QString(), db));
    }

    // The stored ReportGao is scaled by 10000 (14.85 becomes 148500, 10 becomes 100000); zero,
    // null or a missing row all give the default 93200.
    void reportHeight_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("height");
        QTest::newRow("height set") << "租赁单.rmf" << 148500;
        QTest::newRow("zero height") << "zero.rmf" << 93200;
        QTest::newRow("no height") << "null.rmf" << 93200;
        QTest::newRow("no row") << "missing.rmf" << 93200;
        // The name holds a quote and a percent sign and still finds its own row exactly.
        QTest::newRow("quote and percent as data") << "单'据%.rmf" << 100000;
        // A bare percent sign matches no name, so the lookup is an exact comparison and not a
        // pattern.
        QTest::newRow("percent does not widen") << "%" << 93200;
    }

    void reportHeight()
    {
        QFETCH(QString, name);
        QFETCH(int, height);
        // Every row is inserted in each run, so each case reads its height among all the fixture
        // names.
        const QString ins = QStringLiteral("INSERT INTO ReportSet (ReportName, ReportGao) VALUES (?, ?)");
        Sql::exec(db, ins, {QStringLiteral("租赁单.rmf"), QVariant::fromValue(Money::parse(QStringLiteral("14.85")))});
        Sql::exec(db, ins, {QStringLiteral("zero.rmf"), 0});
        Sql::exec(db, ins, {QStringLiteral("null.rmf"), QVariant()});
        Sql::exec(db, ins, {QStringLiteral("单'据%.rmf"), 10});
        QCOMPARE(GetReportHeight(name, db), height);
    }

    // ---------------------------------------------------------------- vouchers

    void checkCashCoupon_data()
    {
        // Each input is split into codes, and the reasons of all codes are joined in order; an
        // empty result means usable. Used wins over void, and when both apply, not-started comes
        // before expired, with the store reason last.
        QTest::addColumn<QString>("codes");
        QTest::addColumn<int>("depart");
        QTest::addColumn<QString>("result");
        QTest::newRow("usable") << "OK1" << 1 << "";
        QTest::newRow("used") << "USED" << 1 << "已使用";
        QTest::newRow("void") << "VOID" << 1 << "已作废";
        QTest::newRow("used and void") << "USEDVOID" << 1 << "已使用";
        QTest::newRow("not started") << "FUTURE" << 1 << "未开始";
        QTest::newRow("expired") << "PAST" << 1 << "已过期";
        QTest::newRow("not started and expired") << "BOTH" << 1 << "未开始已过期";
        // The voucher runs from 23:59 today to 00:00 today; the check passes because only dates
        // are compared.
        QTest::newRow("first and last day today") << "TODAY" << 1 << "";
        QTest::newRow("no dates") << "NODATES" << 1 << "";
        QTest::newRow("other store") << "STORE" << 1 << "非本店使用范围";
        QTest::newRow("listed store") << "STORE" << 3 << "";
        QTest::newRow("expired and other store") << "PASTSTORE" << 1 << "已过期非本店使用范围";
        QTest::newRow("data scope row is no store limit") << "0007" << 1 << "";
        // A full-width comma separates codes just like an ASCII comma.
        QTest::newRow("full-width comma") << "USED，FUTURE" << 1 << "已使用未开始";
        // Codes are trimmed, empty pieces are skipped, and the usable OK1 adds nothing to the
        // text.
        QTest::newRow("comma and spaces") << " OK1 , PAST ," << 1 << "已过期";
        // Unknown codes produce no reason, so an empty result alone does not prove a code exists.
        QTest::newRow("unknown code") << "NOPE" << 1 << "";
        QTest::newRow("nothing typed") << "" << 1 << "";
        // Quote, percent and underscore in a code are matched literally against the stored code.
        QTest::newRow("hostile code is data") << "O'Brien%_" << 1 << "已使用";
        QTest::newRow("quote prefix does not widen") << "O'Brien" << 1 << "";
        QTest::newRow("percent does not widen") << "%" << 1 << "";
        QTest::newRow("injection attempt") << "' OR 1=1;--" << 1 << "";
        QTest::newRow("Chinese unknown") << "代金券" << 1 << "";
    }

    // Each row loads the full voucher fixture, so the cases share one set of codes.
    void checkCashCoupon()
    {
        QFETCH(QString, codes);
        QFETCH(int, depart);
        QFETCH(QString, result);
        addVouchers();
        QCOMPARE(CheckCashCoupon(codes, depart, db), result);
    }

    // Both codes are marked in one call and the count of marked vouchers is returned. Each gets
    // flag 1, the sale's code, the using department and today's date, while DepartID keeps the
    // issuing department.
    void useCashCouponMarksAllInOneGo()
    {
        addVouchers();
        QCOMPARE(UseCashCoupon(QStringLiteral("OK1，OK2"), QStringLiteral("SK20240501-000001"), 3, db), 2);
        const auto rows = Sql::rows(db, QStringLiteral(
            "SELECT DjFlag, SyDanCode, SyDepartID, DepartID, SyDate FROM CashCouponInfo WHERE DjCode IN ('OK1', 'OK2')"));
        QCOMPARE(rows.size(), 2);
        for (const QSqlRecord &r : rows) {
            QCOMPARE(r.value(0).toInt(), 1);
            QCOMPARE(r.value(1).toString(), QStringLiteral("SK20240501-000001"));
            QCOMPARE(r.value(2).toInt(), 3);
            QCOMPARE(r.value(3).toInt(), 1);   // the issuing department stays
            // SyDate is compared by date only, against the server date read in init.
            QCOMPARE(Sql::toDateTime(r.value(4)).date(), today);
        }
        // Once used, the voucher is refused by the check even at the department that used it.
        QCOMPARE(CheckCashCoupon(QStringLiteral("OK1"), 3, db), QStringLiteral("已使用"));
    }

    // A batch with a used or void voucher, or the same code twice, is refused as a whole.
    void useCashCouponRefusesUsedOrVoid_data()
    {
        QTest::addColumn<QString>("codes");
        QTest::newRow("already used") << "OK1，USED";
        QTest::newRow("void") << "VOID,OK1";
        QTest::newRow("same voucher twice") << "OK1,OK1";
    }

    void useCashCouponRefusesUsedOrVoid()
    {
        QFETCH(QString, codes);
        addVouchers();
        // Snapshot of every voucher row, in key order, to compare after the refusal.
        const auto before = Sql::rows(db, QStringLiteral("SELECT DjCode, DjFlag, SyDanCode FROM CashCouponInfo ORDER BY DjRecnum"));
        QVERIFY_THROWS_EXCEPTION(RuleError, UseCashCoupon(codes, QStringLiteral("SK1"), 1, db));
        const auto after = Sql::rows(db, QStringLiteral("SELECT DjCode, DjFlag, SyDanCode FROM CashCouponInfo ORDER BY DjRecnum"));
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i)
            for (int c = 0; c < 3; ++c) QCOMPARE(after[i].value(c), before[i].value(c));   // nothing marked
    }

    // A second connection stands in for another workstation: it must see the first use and be
    // refused, and the first sale keeps the voucher.
    void useCashCouponOnSecondWorkstationRefused()
    {
        addVouchers();
        Database other = TestDb::sibling(db);
        QCOMPARE(UseCashCoupon(QStringLiteral("OK1"), QStringLiteral("SK1"), 1, db), 1);
        QVERIFY_THROWS_EXCEPTION(RuleError, UseCashCoupon(QStringLiteral("OK1"), QStringLiteral("SK2"), 2, other));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT SyDanCode FROM CashCouponInfo WHERE DjCode = 'OK1'")).toString(),
                 QStringLiteral("SK1"));
        other.close();
    }

    void useCashCouponLeavesUnknownAndHostileCodesAlone()
    {
        addVouchers();
        // Only OK1 is marked; the unknown, quoted and percent codes are skipped rather than
        // refused, and the return counts only marked rows.
        QCOMPARE(UseCashCoupon(QStringLiteral("OK1,NOPE,' OR '1'='1,%"), QStringLiteral("SK1"), 1, db), 1);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CashCouponInfo WHERE SyDanCode = 'SK1'")).toInt(), 1);
        // An empty code list marks nothing and returns 0 without throwing.
        QCOMPARE(UseCashCoupon(QString(), QStringLiteral("SK2"), 1, db), 0);
    }

    // ---------------------------------------------------------------- customers

    void customerDiscount_data()
    {
        // The customer's own discount wins when it is neither null nor zero; otherwise the type's
        // TypeDis is used when the type has TypeFlag 0 and a discount. In every other case the
        // result is 1.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("discount");
        QTest::newRow("own discount") << "C1" << "0.85";
        QTest::newRow("own zero, type's") << "C2" << "0.9";
        QTest::newRow("own null, type's") << "C3" << "0.8";
        QTest::newRow("type without discount") << "C4" << "1";
        QTest::newRow("type missing") << "C5" << "1";
        // TypeFlag 1 marks a type that is not a customer type, so its 0.5 is ignored.
        QTest::newRow("gift type is no customer type") << "C6" << "1";
        QTest::newRow("unknown customer") << "NOPE" << "1";
        QTest::newRow("hostile code is data") << "O'Brien%" << "0.7";
        QTest::newRow("quote prefix does not widen") << "O'" << "1";
        QTest::newRow("percent does not widen") << "%" << "1";
        QTest::newRow("Chinese code") << "客户一" << "0.95";
    }

    void customerDiscount()
    {
        QFETCH(QString, code);
        QFETCH(QString, discount);
        // Discounts are stored as Money so the comparison below is exact decimal text.
        auto money = [](const char *t) { return QVariant::fromValue(Money::parse(QString::fromLatin1(t))); };
        const QString typeSql = QStringLiteral("INSERT INTO CustomInfo_Type (TypeName, TypeDis, TypeFlag) VALUES (?, ?, ?)");
        // insertId returns the new type key, read through the CustomType key column.
        const qint64 t90 = Sql::insertId(db, typeSql, {QStringLiteral("银卡"), money("0.9"), 0}, QStringLiteral("CustomType"));
        const qint64 t80 = Sql::insertId(db, typeSql, {QStringLiteral("金卡"), money("0.8"), 0}, QStringLiteral("CustomType"));
        const qint64 tNull = Sql::insertId(db, typeSql, {QStringLiteral("普通"), QVariant(), 0}, QStringLiteral("CustomType"));
        // Flag 1 type whose discount must never reach a customer.
        const qint64 gift = Sql::insertId(db, typeSql, {QStringLiteral("头盔"), money("0.5"), 1}, QStringLiteral("CustomType"));
        const QString custSql = QStringLiteral("INSERT INTO CustomInfo (CustomCode, CustomName, CustomType, DisCount) VALUES (?, ?, ?, ?)");
        Sql::exec(db, custSql, {QStringLiteral("C1"), QStringLiteral("一"), t90, money("0.85")});
        Sql::exec(db, custSql, {QStringLiteral("C2"), QStringLiteral("二"), t90, money("0")});
        Sql::exec(db, custSql, {QStringLiteral("C3"), QStringLiteral("三"), t80, QVariant()});
        Sql::exec(db, custSql, {QStringLiteral("C4"), QStringLiteral("四"), tNull, QVariant()});
        // Type 999 has no row, so the fallback to 1 applies.
        Sql::exec(db, custSql, {QStringLiteral("C5"), QStringLiteral("五"), 999, QVariant()});
        Sql::exec(db, custSql, {QStringLiteral("C6"), QStringLiteral("六"), gift, QVariant()});
        Sql::exec(db, custSql, {QStringLiteral("O'Brien%"), QStringLiteral("七"), t90, money("0.7")});
        Sql::exec(db, custSql, {QStringLiteral("客户一"), QStringLiteral("八"), t90, money("0.95")});
        // Compared as plain text so 1 and 1.00 style differences in Money cannot hide a mismatch.
        QCOMPARE(GetCustomerDiscount(code, db).toPlainString(), Money::parse(discount).toPlainString());
    }

    // The check runs only when system parameter 20 is 1; the number is trimmed, blanks are never
    // listed, and matching is exact on ZhengjianCode.
    void blacklist_data()
    {
        QTest::addColumn<int>("param20");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("listed");
        QTest::newRow("listed") << 1 << "320102199001011234" << true;
        QTest::newRow("listed, typed with spaces") << 1 << " 320102199001011234 " << true;
        QTest::newRow("parameter 20 off") << 0 << "320102199001011234" << false;
        QTest::newRow("blank") << 1 << "  " << false;
        QTest::newRow("not listed") << 1 << "110101199001011234" << false;
        QTest::newRow("hostile number is data") << 1 << "3201'%_;--" << true;
        QTest::newRow("quote prefix does not widen") << 1 << "3201'" << false;
        QTest::newRow("percent does not widen") << 1 << "%" << false;
        QTest::newRow("Chinese number") << 1 << "护照甲" << true;
    }

    void blacklist()
    {
        QFETCH(int, param20);
        QFETCH(QString, number);
        QFETCH(bool, listed);
        const QString sql = QStringLiteral("INSERT INTO CustomInfo_Hmd (CustomName, ZhengjianCode) VALUES (?, ?)");
        // Two Latin-1 numbers, one of them holding quote, percent, underscore and semicolon to
        // show matching is literal.
        for (const char *n : {"320102199001011234", "3201'%_;--"})
            Sql::exec(db, sql, {QStringLiteral("某人"), QString::fromLatin1(n)});
        Sql::exec(db, sql, {QStringLiteral("某人"), QStringLiteral("护照甲")});
        // Set after the fixture rows so each case picks the parameter value it needs.
        DM_data->SysParams[20] = param20;
        QCOMPARE(CheckBlacklist(number, db), listed);
        // A listed number shows exactly one notice with this caption and text; an unlisted one
        // shows nothing.
        if (listed) {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].caption, QStringLiteral("提示"));
            QCOMPARE(shown[0].text, QStringLiteral("请注意，本客户为黑名单.."));
        } else {
            QVERIFY(shown.isEmpty());
        }
    }

    // ---------------------------------------------------------------- helpers

    void weekdayText_data()
    {
        // 1 to 7 map to Monday to Sunday; anything outside that range gives empty text.
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "";
        QTest::newRow("Monday") << 1 << "一";
        QTest::newRow("Wednesday") << 3 << "三";
        QTest::newRow("Saturday") << 6 << "六";
        QTest::newRow("Sunday") << 7 << "日";
        QTest::newRow("8") << 8 << "";
        QTest::newRow("-1") << -1 << "";
    }

    void weekdayText()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(WeekdayText(n), text);
    }

    // The QByteArray overload rewrites PNG bytes in place as a smaller JPEG of the same size; the
    // QImage overload replaces the image with one that has no alpha channel.
    void compressPictureJpeg()
    {
        // A patterned picture with partial transparency, so the alpha must be dropped and
        // compression has real content to work on.
        QImage image(320, 240, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgba((x * 7) % 256, (y * 5) % 256, (x * y) % 256, 200));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "PNG"));
        // Keeps the PNG bytes, since the buffer is overwritten by the call.
        const QByteArray png = bytes;

        QVERIFY(CompressPictureJpeg(bytes));
        // FF D8 is the JPEG start-of-image marker.
        QVERIFY(bytes.startsWith("\xFF\xD8"));
        QVERIFY(bytes.size() < png.size());
        QImage decoded;
        QVERIFY(decoded.loadFromData(bytes, "JPEG"));
        QCOMPARE(decoded.size(), image.size());

        // Quality 10: clearly smaller than the same picture at quality 90.
        QByteArray fine;
        QBuffer fineBuffer(&fine);
        fineBuffer.open(QIODevice::WriteOnly);
        QVERIFY(decoded.save(&fineBuffer, "JPEG", 90));
        // Re-encoding the decoded picture at quality 90 must give more than twice the compressed
        // size.
        QVERIFY(bytes.size() < fine.size() / 2);

        // A copy so the original stays untouched for the size comparison.
        QImage held = image;
        QVERIFY(CompressPictureJpeg(held));
        QCOMPARE(held.size(), image.size());
        QVERIFY(!held.hasAlphaChannel());
    }

    // Bytes that are no picture make the call return false and stay as they were; a null image
    // also returns false.
    void compressPictureJpegLeavesUnreadableDataAlone()
    {
        QByteArray junk("not a picture");
        QVERIFY(!CompressPictureJpeg(junk));
        QCOMPARE(junk, QByteArray("not a picture"));
        QImage empty;
        QVERIFY(!CompressPictureJpeg(empty));
    }

    // Dates need yyyy-MM-dd, with optional HH:mm or HH:mm:ss, and a real calendar day and hour.
    // Integers must fit in 32 bits; a float may use an exponent, money may not; surrounding spaces
    // are accepted by the number checks.
    void validators_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dateTime");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<bool>("number");
        QTest::addColumn<bool>("money");
        QTest::newRow("date") << "2024-02-29" << true << false << false << false;
        QTest::newRow("date and minutes") << "2024-05-01 10:05" << true << false << false << false;
        QTest::newRow("date and seconds") << "2024-05-01 10:05:59" << true << false << false << false;
        QTest::newRow("no such day") << "2023-02-29" << false << false << false << false;
        QTest::newRow("no such hour") << "2024-05-01 24:00" << false << false << false << false;
        QTest::newRow("slashes") << "2024/05/01" << false << false << false << false;
        QTest::newRow("integer") << "123" << false << true << true << true;
        QTest::newRow("negative integer") << "-42" << false << true << true << true;
        QTest::newRow("largest int") << "2147483647" << false << true << true << true;
        // One past the 32-bit maximum fails only the integer check.
        QTest::newRow("past 32 bits") << "2147483648" << false << false << true << true;
        QTest::newRow("decimal") << "12.5" << false << false << true << true;
        QTest::newRow("five decimals") << "0.12345" << false << false << true << true;
        // The exponent form passes as a float but not as money.
        QTest::newRow("exponent") << "1e3" << false << false << true << false;
        QTest::newRow("spaces around") << " 7 " << false << true << true << true;
        QTest::newRow("empty") << "" << false << false << false << false;
        QTest::newRow("letters") << "12a" << false << false << false << false;
        QTest::newRow("two points") << "1.2.3" << false << false << false << false;
        // inf is refused even by the float check.
        QTest::newRow("infinity") << "inf" << false << false << false << false;
        QTest::newRow("Chinese") << "十二" << false << false << false << false;
    }

    // All four validators are run on each text, so every row states the expected result of each.
    void validators()
    {
        QFETCH(QString, text);
        QFETCH(bool, dateTime);
        QFETCH(bool, integer);
        QFETCH(bool, number);
        QFETCH(bool, money);
        QCOMPARE(IsDateTimeText(text), dateTime);
        QCOMPARE(IsIntegerText(text), integer);
        QCOMPARE(IsFloatText(text), number);
        QCOMPARE(IsMoneyText(text), money);
    }
};

// Runs the slots with a core application only, as no widget is needed.
QTEST_GUILESS_MAIN(TestCommonServices)
#include "tst_commonservices.moc"
