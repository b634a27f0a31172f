/*
 * Tests the voucher service functions directly against a fresh database. They cover numbers from
 * ranges and lines, issuing with its checks and rights, changing, the state names, filters and
 * totals, voiding and restoring, deleting one or a batch, use at the counter, and spreadsheet
 * import. Fixture opens two departments and builds issue Values with the north department as
 * issuer. Its list() joins listSelect to addStateCondition exactly as a screen query would.
 * refusal runs a call expected to be refused and returns its message, optionally with the field it
 * names.
 */
#include "Refusal.h"
#include "TestDb.h"
#include "../ui/XlsxFixture.h"

#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "core/FilterBuilder.h"
#include "core/SpreadsheetImport.h"
#include "core/SpreadsheetReader.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "vouchers/VoucherImport.h"
#include "vouchers/VoucherService.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace VoucherService;

namespace {

// The operator for most calls; the rights tests use 'U1' instead, a user given only one right.
const QString kAdmin = QStringLiteral("ADMIN");

QString s(const char *t) { return QString::fromUtf8(t); }

// Runs a one-value query and reads it as an int, for row counts.
int count(const Database &db, const QString &sql, const QVariantList &binds = {}) { return Sql::scalar(db, sql, binds).toInt(); }

struct Fixture {
    Database db;
    qint64 north = 0, south = 0;
    QDate today;
    // Creates the north and south departments and reads the server's date; the destructor closes
    // the database after each test.
    Fixture() : db(TestDb::fresh())
    {
        TestDb::installDataModule(db);
        north = Sql::insertId(db, QStringLiteral("INSERT INTO Department (DepartCode, DepartName, DepartFlag) VALUES ('N', '北店', 0)"), {},
                              QStringLiteral("DepartID"));
        south = Sql::insertId(db, QStringLiteral("INSERT INTO Department (DepartCode, DepartName, DepartFlag) VALUES ('S', '南店', 0)"), {},
                              QStringLiteral("DepartID"));
        today = db.serverNow().date();
    }
    ~Fixture() { db.close(); }
    // Default values: amount 50, handler S001, valid from today to today plus 30 days, no stores.
    // With no stores the voucher writes no store rows and passes the store check in any
    // department.
    Values values(int money = 50, const QList<qint64> &stores = {}) const
    {
        Values v;
        v.moneys = Money::fromInt(money);
        v.departId = north;
        v.jsrMan = QStringLiteral("S001");
        v.beginDate = QDateTime(today, QTime(0, 0));
        v.endDate = QDateTime(today.addDays(30), QTime(0, 0));
        v.stores = stores;
        return v;
    }
    qint64 id(const QString &code) const
    {
        return Sql::scalar(db, QStringLiteral("SELECT DjRecnum FROM CashCouponInfo WHERE DjCode = ?"), {code}).toLongLong();
    }
    qint64 flag(const QString &code) const
    {
        return Sql::scalar(db, QStringLiteral("SELECT DjFlag FROM CashCouponInfo WHERE DjCode = ?"), {code}).toLongLong();
    }
    void setFlag(const QString &code, int f) const
    {
        Sql::exec(db, QStringLiteral("UPDATE CashCouponInfo SET DjFlag = ? WHERE DjCode = ?"), {f, code});
    }
    // Lists "number=state name" for every voucher, ordered by number, filtered by state; state 0
    // adds no filter. The select's binds come before the filter's because its text, placeholders
    // included, comes first in the query.
    QStringList list(int state = 0) const
    {
        QVariantList binds;
        const QString select = listSelect(&binds, today);
        FilterBuilder f(db.dialect());
        addStateCondition(f, state, today);
        QStringList out;
        // "1 = 1" gives the builder's conditions a WHERE to follow and keeps the query valid when
        // it adds none.
        for (const QSqlRecord &r : Sql::rows(db, select + QStringLiteral(" WHERE 1 = 1") + f.where() + QStringLiteral(" ORDER BY a.DjCode"),
                                             binds + f.binds()))
            out << r.value(QStringLiteral("DjCode")).toString() + QLatin1Char('=') + r.value(QStringLiteral("DjFlagName")).toString();
        return out;
    }
};

} // namespace

class TestVoucherService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestDb::homeDir(); }

    void numberRange_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // Numbers are padded to the width of the end number: 1 to 9999 makes 9999 codes,
        // D13980080001 to D13980089999.
        QTest::newRow("form example") << "D1398008" << "1" << "9999" << 9999 << "D13980080001" << "D13980089999";
        QTest::newRow("padded to the end") << "" << "7" << "12" << 6 << "07" << "12";
        // An end below the start gives no codes rather than a refusal.
        QTest::newRow("end below start") << "A" << "5" << "3" << 0 << "" << "";
        // Prefix, start and end are trimmed before use.
        QTest::newRow("trimmed") << " Q " << " 1 " << " 3 " << 3 << "Q1" << "Q3";
    }
    void numberRange()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const QStringList codes = codesOfRange(prefix, start, end);
        QCOMPARE(codes.size(), count);
        QCOMPARE(codes.value(0), first);
        // last() on an empty list is undefined, so the empty case compares against an empty
        // string.
        QCOMPARE(codes.isEmpty() ? QString() : codes.last(), last);
    }

    void numberRangeRefused_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // Each bad input names its message and the field to return to; a start of only spaces
        // counts as missing after trimming.
        QTest::newRow("no start") << "" << " " << "9" << s("请输入号码开始段!") << "edtStart";
        QTest::newRow("no end") << "" << "1" << "" << s("请输入号码结束段!") << "edtEnd";
        QTest::newRow("start not a number") << "" << "1a" << "9" << s("号码开始段只能是4位以内的数字!") << "edtStart";
        // Start and end are limited to four digits, so 10000 is refused.
        QTest::newRow("end too long") << "" << "1" << "10000" << s("号码结束段只能是4位以内的数字!") << "edtEnd";
        // The twelve-letter prefix is one over the eleven-character limit.
        QTest::newRow("prefix too long") << "ABCDEFGHIJKL" << "1" << "2" << s("号码前缀不能超过11个字符!") << "edtPrefix";
    }
    void numberRangeRefused()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QString got;
        QCOMPARE(refusal([&] { codesOfRange(prefix, start, end); }, &got), message);
        QCOMPARE(got, field);
    }

    // Lines are split on both LF and CRLF, trimmed, and blank lines dropped.
    void numberLines() { QCOMPARE(codesOfLines(QStringLiteral(" A1 \r\n\nA2\n  \nA3")), (QStringList{"A1", "A2", "A3"})); }

    void issueChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("blank");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("no number") << "" << "" << s("请输入代金券号!") << "DjCode";
        // This row also blanks the amount, which shows the duplicate check runs before the amount
        // check.
        QTest::newRow("number taken") << "OLD" << "Moneys" << s("代金券号信息重复!") << "DjCode";
        QTest::newRow("no amount") << "NEW" << "Moneys" << s("请输入发行金额!") << "Moneys";
        QTest::newRow("no handler") << "NEW" << "JsrMan" << s("请选择经手人!") << "JsrMan";
        QTest::newRow("no department") << "NEW" << "DepartID" << s("请选择部门!") << "DepartID";
    }
    void issueChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, blank);
        QFETCH(QString, message);
        QFETCH(QString, field);
        Fixture f;
        issue(f.db, {QStringLiteral("OLD")}, f.values(), kAdmin);
        Values v = f.values();
        if (blank == QLatin1String("Moneys")) v.moneys.reset();
        if (blank == QLatin1String("JsrMan")) v.jsrMan.clear();
        if (blank == QLatin1String("DepartID")) v.departId = QVariant();
        QString got;
        // The refusal names the field, and the count below shows nothing beyond OLD was written.
        QCOMPARE(refusal([&] { issue(f.db, {code}, v, kAdmin, QStringLiteral("请输入代金券号!"), true); }, &got), message);
        QCOMPARE(got, field);
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM CashCouponInfo")), 1);
    }

    void batchSkipsNumbersOnFileAndWritesStores()
    {
        Fixture f;
        // Returns how many vouchers were added.
        QCOMPARE(issue(f.db, {QStringLiteral("A1"), QStringLiteral("A2")}, f.values(), kAdmin).added, 2);
        // A2 already exists, so only A3 is added and A2 counts as skipped. A2 keeps its amount of
        // 50, not the new 80, and gets no stores.
        const IssueResult r = issue(f.db, {QStringLiteral("A2"), QStringLiteral("A3")}, f.values(80, {f.south}), kAdmin);
        QCOMPARE(r.added, 1);
        QCOMPARE(r.skipped, 1);
        QCOMPARE(Money::fromVariant(Sql::scalar(f.db, QStringLiteral("SELECT Moneys FROM CashCouponInfo WHERE DjCode = 'A2'"))),
                 Money::fromInt(50));
        QCOMPARE(stores(f.db, QStringLiteral("A3")), QList<qint64>{f.south});
        QVERIFY(stores(f.db, QStringLiteral("A2")).isEmpty());
        // InputMan records the operator who issued, not the handler from the values.
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT InputMan FROM CashCouponInfo WHERE DjCode = 'A3'")).toString(), kAdmin);
        // Limited to the south store: another store is told so.
        QCOMPARE(CheckCashCoupon(QStringLiteral("A3"), int(f.north), f.db), s("非本店使用范围"));
        QCOMPARE(CheckCashCoupon(QStringLiteral("A3"), int(f.south), f.db), QString());
        QCOMPARE(CheckCashCoupon(QStringLiteral("A1"), int(f.south), f.db), QString());

        // Without right 500801 nothing is issued.
        Sql::exec(f.db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES ('U1', 500802)"));
        QCOMPARE(refusal([&] { issue(f.db, {QStringLiteral("A9")}, f.values(), QStringLiteral("U1")); }), s("你没有此操作的权限!"));
    }

    // A failure half-way leaves no voucher of the batch behind.
    void batchIsOneTransaction()
    {
        Fixture f;
        TestDb::failOn(f.db, QStringLiteral("DataGuanxia"), QStringLiteral("INSERT"));
        // Five codes, each with a north store row; the first failed store insert throws DbError
        // and none of the five vouchers remains.
        QVERIFY_THROWS_EXCEPTION(DbError, issue(f.db, codesOfRange({}, QStringLiteral("1"), QStringLiteral("5")), f.values(50, {f.north}), kAdmin));
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM CashCouponInfo")), 0);
    }

    void change()
    {
        Fixture f;
        issue(f.db, {QStringLiteral("A1"), QStringLiteral("A2")}, f.values(50, {f.north}), kAdmin);
        const qint64 a1 = f.id(QStringLiteral("A1"));
        // Taking another voucher's number is refused; re-saving under its own number passes.
        QCOMPARE(refusal([&] { update(f.db, a1, QStringLiteral("A2"), f.values(), kAdmin); }), s("代金券号信息重复!"));
        // Its own number passes; a new number takes the stores along.
        update(f.db, a1, QStringLiteral("A1"), f.values(60, {f.north}), kAdmin);
        // Renaming A1 to B1 moves the stores: B1 gets south and no store row keeps the old number.
        update(f.db, a1, QStringLiteral("B1"), f.values(70, {f.south}), kAdmin);
        QCOMPARE(stores(f.db, QStringLiteral("B1")), QList<qint64>{f.south});
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM DataGuanxia WHERE C_code = 'A1'")), 0);
        QCOMPARE(Money::fromVariant(Sql::scalar(f.db, QStringLiteral("SELECT Moneys FROM CashCouponInfo WHERE DjRecnum = ?"), {a1})),
                 Money::fromInt(70));
        // Used and void vouchers are not changed.
        f.setFlag(QStringLiteral("B1"), 1);
        // Used and void vouchers refuse changes, and the amount stays at 70.
        QCOMPARE(refusal([&] { update(f.db, a1, QStringLiteral("B1"), f.values(90), kAdmin); }), s("该代金券已经使用.."));
        f.setFlag(QStringLiteral("B1"), 2);
        QCOMPARE(refusal([&] { update(f.db, a1, QStringLiteral("B1"), f.values(90), kAdmin); }), s("该代金券已经作废.."));
        QCOMPARE(Money::fromVariant(Sql::scalar(f.db, QStringLiteral("SELECT Moneys FROM CashCouponInfo WHERE DjRecnum = ?"), {a1})),
                 Money::fromInt(70));
    }

    void statesAndTotals()
    {
        Fixture f;
        // Issues one voucher with begin and end offsets in days from today, then sets its state.
        const auto add = [&](const char *code, int money, int beginOffset, int endOffset, int flag) {
            Values v = f.values(money);
            v.beginDate = QDateTime(f.today.addDays(beginOffset), QTime(0, 0));
            v.endDate = QDateTime(f.today.addDays(endOffset), QTime(0, 0));
            issue(f.db, {QString::fromLatin1(code)}, v, kAdmin);
            f.setFlag(QString::fromLatin1(code), flag);
        };
        add("V1", 10, 0, 0, 0);     // usable through today
        add("V2", 20, -9, -1, 0);   // ended yesterday
        add("V3", 30, 1, 5, 0);     // starts tomorrow
        add("V4", 40, 1, -1, 0);    // both
        add("V5", 50, 0, 9, 1);     // used
        add("V6", 60, -9, -1, 2);   // void (and past its end)
        Sql::exec(f.db, QStringLiteral("UPDATE CashCouponInfo SET SyMoneys = 35 WHERE DjCode = 'V5'"));
        // State names are built per voucher: empty when usable; 未开始 when it begins after today;
        // 已过期 when it ended before today; both joined when both hold. Used and void replace the
        // date names, so the expired V6 shows only 已作废.
        QCOMPARE(f.list(), (QStringList{s("V1="), s("V2=已过期"), s("V3=未开始"), s("V4=未开始已过期"), s("V5=已使用"), s("V6=已作废")}));
        // Filter 1 keeps unused and unvoided vouchers, 2 used, 3 void, 4 expired among those not
        // used or void, and 5 not yet started.
        QCOMPARE(f.list(1), (QStringList{s("V1="), s("V2=已过期"), s("V3=未开始"), s("V4=未开始已过期")}));
        QCOMPARE(f.list(2), QStringList{s("V5=已使用")});
        QCOMPARE(f.list(3), QStringList{s("V6=已作废")});
        QCOMPARE(f.list(4), (QStringList{s("V2=已过期"), s("V4=未开始已过期")}));
        QCOMPARE(f.list(5), (QStringList{s("V3=未开始"), s("V4=未开始已过期")}));
        // The check at the counter says the same.
        QCOMPARE(CheckCashCoupon(QStringLiteral("V4，V5"), int(f.north), f.db), s("未开始已过期已使用"));

        QVariantList binds;
        const QString select = listSelect(&binds, f.today);
        const Totals t = totals(f.db, select, binds);
        QCOMPARE(t.rows, 6);
        // Issued is 10 + 20 + 30 + 40 + 50 + 60 = 210. Used is V5's spent 35, and its remaining 50
        // - 35 = 15. Void is V6's 60. Expired is V2's 20 plus V4's 40.
        QCOMPARE(t.issued, Money::fromInt(210));
        QCOMPARE(t.used, Money::fromInt(35));
        QCOMPARE(t.usedRemaining, Money::fromInt(15));
        QCOMPARE(t.voided, Money::fromInt(60));
        QCOMPARE(t.expired, Money::fromInt(60));   // V2 and V4; the void V6 is not counted again
    }

    void voidAndRestore()
    {
        Fixture f;
        issue(f.db, {QStringLiteral("A1"), QStringLiteral("A2")}, f.values(), kAdmin);
        const qint64 a1 = f.id(QStringLiteral("A1"));
        // Void sets the flag to 2, restore sets it back to 0; doing either twice is refused.
        setVoid(f.db, a1, true, kAdmin);
        QCOMPARE(f.flag(QStringLiteral("A1")), qint64(2));
        QCOMPARE(refusal([&] { setVoid(f.db, a1, true, kAdmin); }), s("该代金券已经作废.."));
        setVoid(f.db, a1, false, kAdmin);
        QCOMPARE(f.flag(QStringLiteral("A1")), qint64(0));
        QCOMPARE(refusal([&] { setVoid(f.db, a1, false, kAdmin); }), s("该代金券未作废.."));
        f.setFlag(QStringLiteral("A2"), 1);
        // A used voucher cannot be voided, and an unknown key is reported as gone.
        QCOMPARE(refusal([&] { setVoid(f.db, f.id(QStringLiteral("A2")), true, kAdmin); }), s("该代金券已经使用.."));
        QCOMPARE(refusal([&] { setVoid(f.db, 999999, true, kAdmin); }), s("该代金券已不存在!"));
        // One log row for the void and one for the restore of A1.
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_menu = '代金券' AND c_remarks IN "
                                                  "('作废代金券 编号：A1', '反作废代金券 编号：A1')"))
                     .toInt(),
                 2);
        // U1 holds only right 500801, which is not enough to void.
        Sql::exec(f.db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES ('U1', 500801)"));
        QCOMPARE(refusal([&] { setVoid(f.db, a1, true, QStringLiteral("U1")); }), s("你没有此操作的权限!"));
    }

    // Deleting a voucher takes its store rows along; used vouchers stay.
    void deleteOneAndAll()
    {
        Fixture f;
        issue(f.db, {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("A4")},
              f.values(50, {f.north, f.south}), kAdmin);
        f.setFlag(QStringLiteral("A2"), 1);
        f.setFlag(QStringLiteral("A3"), 2);
        // Deleting one voucher also deletes its store rows; a used voucher refuses deletion.
        VoucherService::remove(f.db, f.id(QStringLiteral("A1")), kAdmin);
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM DataGuanxia WHERE C_code = 'A1'")), 0);
        QCOMPARE(refusal([&] { VoucherService::remove(f.db, f.id(QStringLiteral("A2")), kAdmin); }), s("该代金券已经使用.."));

        const QList<qint64> listed{f.id(QStringLiteral("A2")), f.id(QStringLiteral("A3")), f.id(QStringLiteral("A4"))};
        // Batch calls return how many vouchers were acted on: A2 is used and A3 already void, so
        // only A4 is voided.
        QCOMPARE(batch(f.db, BatchAction::VoidAll, listed, kAdmin), 1);   // A4 only
        QCOMPARE(f.flag(QStringLiteral("A2")), qint64(1));
        // Both A3 and A4 are void by now and are restored; the used A2 is left as it was.
        QCOMPARE(batch(f.db, BatchAction::RestoreAll, listed, kAdmin), 2);   // A3, A4
        QCOMPARE(f.flag(QStringLiteral("A2")), qint64(1));
        // A3 and A4 are deleted and A2 stays. Its two store rows, north and south, are the only
        // ones left.
        QCOMPARE(batch(f.db, BatchAction::DeleteAll, listed, kAdmin), 2);
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM CashCouponInfo")), 1);
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM DataGuanxia WHERE Typeflag = 1")), 2);   // A2's
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_remarks = '删除代金券 编号：A4'")), 1);
    }

    // A voucher taken in records who took it, the amount and the document.
    void useFillsTheUse()
    {
        Fixture f;
        issue(f.db, {QStringLiteral("A1")}, f.values(45), kAdmin);
        // Returns 1 when the voucher is taken.
        QCOMPARE(UseCashCoupon(QStringLiteral("A1"), QStringLiteral("SK1"), int(f.south), f.db), 1);
        const auto r = Sql::rows(f.db, QStringLiteral("SELECT DjFlag, SyDanCode, SyDepartID, SyJsrMan, SyMoneys, SyNotes, SyDate "
                                                      "FROM CashCouponInfo WHERE DjCode = 'A1'"))
                           .first();
        QCOMPARE(r.value(0).toInt(), 1);
        QCOMPARE(r.value(1).toString(), QStringLiteral("SK1"));
        QCOMPARE(r.value(2).toLongLong(), f.south);
        // The user who took it is recorded as ADMIN, not S001, the handler the voucher was issued
        // with.
        QCOMPARE(r.value(3).toString(), kAdmin);
        // The whole amount of 45 is recorded as spent.
        QCOMPARE(Money::fromVariant(r.value(4)), Money::fromInt(45));
        QCOMPARE(r.value(5).toString(), s("用于单号：SK1"));
        QVERIFY(!r.value(6).isNull());
    }

    void importReportsRefusedRows()
    {
        Fixture f;
        issue(f.db, {QStringLiteral("OLD")}, f.values(), kAdmin);
        VoucherImport::registerImporter();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("vouchers.xlsx"));
        auto items = SpreadsheetImport::loadMapping(f.db, QStringLiteral("CashCouponInfo"));
        // The voucher mapping has eight fields; marking the department field with msgflag makes an
        // unknown department name fail its row.
        QCOMPARE(items.size(), 8);
        for (auto &i : items)
            if (i.LField == QLatin1String("DepartID")) i.msgflag = true;
        const QDate from(2025, 1, 1), to(2025, 12, 31);
        // Row 1 is the header; rows 2 to 8 are the data read below. I1 and I6 are valid. The
        // others fail for a duplicate number, a missing amount, a text amount, a missing end date
        // and the unknown department 西店.
        QVERIFY(writeXlsx(file, {{QStringLiteral("Sheet1"), {
            {s("代金券号"), s("发行金额"), s("开始日期"), s("结束日期"), s("发布部门")},
            {s("I1"), 50, from, to, s("南店")},
            {s("OLD"), 50, from, to},
            {s("I2"), QVariant(), from, to},
            {s("I3"), s("五十"), from, to},
            {s("I4"), 20, from, QVariant()},
            {s("I5"), 30, s("2025-02-01"), s("2025-03-01"), s("西店")},
            {s("I6"), 30, s("2025-02-01"), s("2025-03-01")},
        }}}));
        SpreadsheetReader reader;
        QVERIFY(reader.open(file));
        SpreadsheetImport::Options options;
        options.userId = kAdmin;
        // The target stores given here are written for each imported voucher, apart from the
        // department read from the sheet.
        options.target = QVariantList{f.north};
        const auto result = SpreadsheetImport::run(f.db, reader, 0, QStringLiteral("CashCouponInfo"), items, 2, 8, options);
        QCOMPARE(result.imported, 2);
        QCOMPARE(result.failed, 5);
        // Each error names the spreadsheet row it came from.
        QCOMPARE(result.errors.at(0), s("第 3 行：代金券号信息重复!"));
        QCOMPARE(result.errors.at(1), s("第 4 行：请输入发行金额!"));
        QVERIFY(result.errors.at(2).startsWith(s("第 5 行：发行金额：")));
        QCOMPARE(result.errors.at(3), s("第 6 行：请输入结束日期!"));
        QVERIFY(result.errors.at(4).startsWith(s("第 7 行：")));
        QCOMPARE(stores(f.db, QStringLiteral("I1")), QList<qint64>{f.north});
        // I1 takes its issuing department from the sheet's column (south) and its store from the
        // target (north).
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT DepartID FROM CashCouponInfo WHERE DjCode = 'I1'")).toLongLong(), f.south);
        // With no handler column, the importing user becomes the handler; date strings are parsed
        // as dates.
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT JsrMan FROM CashCouponInfo WHERE DjCode = 'I6'")).toString(), kAdmin);
        QCOMPARE(Sql::toDate(Sql::scalar(f.db, QStringLiteral("SELECT EndDate FROM CashCouponInfo WHERE DjCode = 'I6'"))), QDate(2025, 3, 1));
    }
};

QTEST_MAIN(TestVoucherService)
#include "tst_voucherservice.moc"
