/*
 * Checks the complaint and blacklist services. Saves go through C::save and B::save with the
 * loaded original, or nullopt for a new record. inputRefusal turns an InputError or RuleError into
 * its message, and row counts confirm that nothing refused was written. Complaints are numbered
 * and stamped on creation, locked once handled, and can be printed and rendered as a form header.
 * Blacklist entries need a name and a document number and must not repeat the pair, and the same
 * rules apply to rows loaded by the spreadsheet import.
 */
#include "TestDb.h"

#include "core/SpreadsheetImport.h"
#include "core/SpreadsheetReader.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "service/BlacklistService.h"
#include "service/ComplaintService.h"

#include <QTemporaryDir>
#include <QtTest>

namespace C = ComplaintService;
namespace B = BlacklistService;

namespace {

const QString Admin = QStringLiteral("ADMIN");

// A complaint that passes every check; each row of complaintChecks breaks exactly one column of
// it.
Record complaint()
{
    Record r(&C::table());
    r.setValue(QStringLiteral("TsMan"), QStringLiteral("王女士"));
    r.setValue(QStringLiteral("TsTel"), QStringLiteral("13800000000"));
    r.setValue(QStringLiteral("BToushuMan"), QStringLiteral("S01"));
    r.setValue(QStringLiteral("TsNote"), QStringLiteral("还车时态度差"));
    return r;
}

Record entry(const QString &name, const QString &code)
{
    Record r(&B::table());
    r.setValue(QStringLiteral("CustomName"), name);
    r.setValue(QStringLiteral("ZhengjianCode"), code);
    return r;
}

// Runs fn and returns the message of an InputError, also storing its field when asked, or of a
// RuleError. An empty string means fn was not refused, and any other exception passes through and
// fails the test.
QString inputRefusal(const std::function<void()> &fn, QString *field = nullptr)
{
    try {
        fn();
    } catch (const InputError &e) {
        if (field) *field = e.field();
        return e.message();
    } catch (const RuleError &e) {
        return e.message();
    }
    return {};
}

int count(const Database &db, const QString &table)
{
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

} // namespace

class TestComplaintBlacklist : public QObject {
    Q_OBJECT
private slots:
    // Registers the blacklist importer once before any test, so the import test runs with it in
    // place.
    void initTestCase() { B::registerImporter(); }

    void complaintChecks_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        // Whitespace alone counts as no complainant.
        QTest::newRow("complainant") << "TsMan" << QVariant(QStringLiteral("  ")) << "请输入投诉人！";
        QTest::newRow("telephone") << "TsTel" << QVariant() << "请输入投诉电话！";
        QTest::newRow("complained about") << "BToushuMan" << QVariant() << "被投诉人不能为空!";
        QTest::newRow("complaint") << "TsNote" << QVariant() << "投诉内容不能为空!";
        // A handler without a measure is refused on ChuliFangan, not on the column that was set.
        QTest::newRow("handler without measure") << "ChuliMan" << QVariant(QStringLiteral("S02")) << "处理方式不能为空!";
    }
    void complaintChecks()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        Database db = TestDb::fresh();
        Record c = complaint();
        c.setValue(column, value);
        QString field;
        QCOMPARE(inputRefusal([&] { C::save(db, std::nullopt, c, Admin); }, &field), message);
        QCOMPARE(field, column == QLatin1String("ChuliMan") ? QStringLiteral("ChuliFangan") : column);
        // A refused save leaves the Tscl table empty.
        QCOMPARE(count(db, QStringLiteral("Tscl")), 0);
    }

    void newComplaintGetsNumberAndRecorder()
    {
        Database db = TestDb::fresh();
        // Two saves of identical data must still get distinct non-empty Tscode values, the saving
        // user as ZDMan, a complaint time and no handling time.
        const QVariant a = C::save(db, std::nullopt, complaint(), Admin);
        const QVariant b = C::save(db, std::nullopt, complaint(), Admin);
        const auto first = C::load(db, a), second = C::load(db, b);
        QVERIFY(!first->text(QStringLiteral("Tscode")).isEmpty());
        QVERIFY(first->text(QStringLiteral("Tscode")) != second->text(QStringLiteral("Tscode")));
        QCOMPARE(first->text(QStringLiteral("ZDMan")), Admin);
        QVERIFY(first->isNull(QStringLiteral("ChuliDate")));
        QVERIFY(first->dateTime(QStringLiteral("TsDate")).isValid());
    }

    void handlingTime()
    {
        Database db = TestDb::fresh();
        // A handler and no time: handled now.
        Record c = complaint();
        c.setValue(QStringLiteral("ChuliMan"), QStringLiteral("S02"));
        // Measure 0 with a handler is accepted and is later named by measureName as checked below.
        c.setValue(QStringLiteral("ChuliFangan"), 0);
        c.setValue(QStringLiteral("ChuliMoney"), QVariant::fromValue(Money::fromInt(50)));
        // No ChuliDate is given, so the save stamps one.
        const auto now = C::load(db, C::save(db, std::nullopt, c, Admin));
        QVERIFY(now->dateTime(QStringLiteral("ChuliDate")).isValid());
        // A typed time is kept.
        const QDateTime typed(QDate(2026, 5, 4), QTime(9, 30));
        c.setValue(QStringLiteral("ChuliDate"), typed);
        const QVariant key = C::save(db, std::nullopt, c, Admin);
        auto kept = C::load(db, key);
        QCOMPARE(kept->dateTime(QStringLiteral("ChuliDate")), typed);
        QCOMPARE(C::measureName(kept->value(QStringLiteral("ChuliFangan"))), QStringLiteral("处罚"));
        // Handled: no change, no delete.
        Record changed = *kept;
        changed.setValue(QStringLiteral("TsNote"), QStringLiteral("改"));
        // Once a complaint is handled, both an edit and a delete are refused, and both saved
        // complaints remain.
        QCOMPARE(inputRefusal([&] { C::save(db, kept, changed, Admin); }), QStringLiteral("该投诉已处理，不能修改!"));
        QVERIFY(!inputRefusal([&] { C::remove(db, key); }).isEmpty());
        QCOMPARE(count(db, QStringLiteral("Tscl")), 2);
    }

    void handlingAnOpenComplaintAndPrinting()
    {
        Database db = TestDb::fresh();
        const QVariant key = C::save(db, std::nullopt, complaint(), Admin);
        auto loaded = C::load(db, key);
        Record handled = *loaded;
        handled.setValue(QStringLiteral("ChuliMan"), QStringLiteral("S02"));
        handled.setValue(QStringLiteral("ChuliFangan"), 1);
        // Passing the loaded record as the original lets an open complaint be handled.
        C::save(db, loaded, handled, Admin);
        C::markPrinted(db, key, Admin);
        // Each markPrinted adds one to PrintNum, so two calls on a fresh complaint give 2.
        C::markPrinted(db, key, Admin);
        const auto after = C::load(db, key);
        QCOMPARE(after->integer(QStringLiteral("PrintNum")), 2);
        // The header turns the handled flag and measure 1 into text and shows the name passed in
        // as printer.
        const QVariantMap header = C::formHeader(db, key, QStringLiteral("管理员"));
        QCOMPARE(header.value(QStringLiteral("ChuliFlag")).toString(), QStringLiteral("已处理"));
        QCOMPARE(header.value(QStringLiteral("ChuliFangshi")).toString(), QStringLiteral("奖励"));
        QCOMPARE(header.value(QStringLiteral("PrintMan")).toString(), QStringLiteral("管理员"));

        const QVariant open = C::save(db, std::nullopt, complaint(), Admin);
        // An unhandled complaint can be removed, which leaves only the handled one.
        C::remove(db, open);
        QCOMPARE(count(db, QStringLiteral("Tscl")), 1);
    }

    void blacklistChecks()
    {
        Database db = TestDb::fresh();
        QString field;
        QCOMPARE(inputRefusal([&] { B::save(db, std::nullopt, entry({}, QStringLiteral("X1")), Admin); }, &field),
                 QStringLiteral("姓名单位不能为空!"));
        QCOMPARE(field, QStringLiteral("CustomName"));
        // A number of only a space counts as empty.
        QCOMPARE(inputRefusal([&] { B::save(db, std::nullopt, entry(QStringLiteral("张三"), QStringLiteral(" ")), Admin); }, &field),
                 QStringLiteral("证件号码不能为空!"));
        QCOMPARE(field, QStringLiteral("ZhengjianCode"));
        const QVariant key = B::save(db, std::nullopt, entry(QStringLiteral("张三"), QStringLiteral("X1")), Admin);
        // This name differs from the saved entry only by a trailing space, yet with the same
        // number it counts as a repeat.
        QCOMPARE(inputRefusal([&] { B::save(db, std::nullopt, entry(QStringLiteral("张三 "), QStringLiteral("X1")), Admin); }),
                 QStringLiteral("信息重复，不能保存!"));
        // Another name may share the number; an entry saved again is no duplicate of itself.
        B::save(db, std::nullopt, entry(QStringLiteral("李四"), QStringLiteral("X1")), Admin);
        auto loaded = B::load(db, key);
        Record same = *loaded;
        same.setValue(QStringLiteral("Notes"), QStringLiteral("逾期不还"));
        // Saving the loaded entry against its original passes the repeat check and keeps InputMan.
        // The count of 2 shows it updated rather than inserted.
        B::save(db, loaded, same, Admin);
        QCOMPARE(B::load(db, key)->text(QStringLiteral("InputMan")), Admin);
        QCOMPARE(count(db, QStringLiteral("CustomInfo_Hmd")), 2);
    }

    void blacklistImportRefusesRows()
    {
        Database db = TestDb::fresh();
        B::save(db, std::nullopt, entry(QStringLiteral("已有"), QStringLiteral("K0")), Admin);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hmd.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A header plus five rows: one valid row with a date, three that break the name, number
        // and repeat rules, and one with only a name and a number.
        f.write(QStringLiteral("姓名单位,证件号码,发布机构,发布日期,黑名事由\n"
                               "赵一,K1,总店,2026-03-01,损坏车辆\n"
                               ",K2,总店,,没有姓名\n"
                               "钱二,,总店,,没有证件\n"
                               "已有,K0,总店,,重复\n"
                               "孙三,K3,,,\n")
                    .toUtf8());
        f.close();
        SpreadsheetReader reader;
        QVERIFY(reader.open(path));
        const auto items = SpreadsheetImport::loadMapping(db, QStringLiteral("CustomInfo_Hmd"));
        QCOMPARE(items.size(), 5);
        SpreadsheetImport::Options options;
        options.userId = Admin;
        // Rows 2 to 6 of sheet 0 cover the five data rows after the header. Each refused row adds
        // to failed and puts its message in errors, while the other rows are imported.
        const auto result = SpreadsheetImport::run(db, reader, 0, QStringLiteral("CustomInfo_Hmd"), items, 2, 6, options);
        QCOMPARE(result.imported, 2);
        QCOMPARE(result.failed, 3);
        QVERIFY2(result.errors.join('|').contains(QStringLiteral("姓名单位不能为空!")), qPrintable(result.errors.join('|')));
        QVERIFY(result.errors.join('|').contains(QStringLiteral("证件号码不能为空!")));
        QVERIFY(result.errors.join('|').contains(QStringLiteral("信息重复，不能保存!")));
        // The date text of the first data row is stored in FabuDate as a date.
        QCOMPARE(Sql::toDate(Sql::scalar(db, QStringLiteral("SELECT FabuDate FROM CustomInfo_Hmd WHERE CustomName = ?"),
                                         {QStringLiteral("赵一")})),
                 QDate(2026, 3, 1));
    }
};

QTEST_MAIN(TestComplaintBlacklist)
#include "tst_complaintblacklist.moc"
