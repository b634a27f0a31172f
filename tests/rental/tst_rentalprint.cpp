/*
 * Checks PrintRentalDocument on rental orders built by RentalWindowFixture. It covers which
 * document kinds are refused and with which message, and that an order is marked as printed only
 * after the print output reports success. It also covers the print and return rights, and checks
 * that contract and settlement documents rendered to PDF contain the order's data. setPrintOutput
 * swaps the print output for a callback that receives each prepared print and returns whether it
 * succeeded; cleanup clears it after every test. A Recorder yields the last message raised, and
 * f.stored re-reads the order's row, so each check sees what was actually written.
 */
#include "RentalWindowFixture.h"
#include "../printing/PrintTestHelpers.h"

#include "db/DbError.h"
#include "printing/PrintService.h"
#include "rental/RentalOrderLinks.h"
#include "rental/RentalPrintForms.h"

#include <QScopeGuard>
#include <QTemporaryDir>

using RentalPricing::Mode;

namespace {
QString c(const char *n) { return QString::fromLatin1(n); }
}

class TestRentalPrint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::homeDir(); }
    // Clears the fake print output after every test so that one test's callback cannot reach the
    // next.
    void cleanup() { setPrintOutput({}); }

    // The settlement and refund prints need a settled order and a refund;
    // the refusal prints nothing and marks nothing.
    void refusedBeforeSettlementOrRefund_data()
    {
        // A fresh order has neither a settlement nor a deposit refund, so kinds 1 and 6 must each
        // be refused with the message in their row.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("settlement") << 1 << "未结算，不能打印！";
        QTest::newRow("deposit refund") << 6 << "未退押金，不能打印！";
    }
    void refusedBeforeSettlementOrRefund()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        RentalWindowFixture f;
        const qint64 id = f.order(Mode::Day, 24);
        int printed = 0;
        // The fake output counts every call and reports success, so a refusal is proven by the
        // count staying at 0.
        setPrintOutput([&](const Printing::PreparedPrint &, PrintJob::Mode) { return ++printed > 0; });
        Recorder rec;
        QVERIFY(!PrintRentalDocument(id, kind, nullptr));
        QCOMPARE(rec.last(), message);
        QCOMPARE(printed, 0);
        // A refusal must also leave the order's print count untouched.
        QCOMPARE(f.stored(id).integer(c("PrintNum")), 0);
    }

    // Marked only after the print succeeded: cancelled and failed prints
    // leave the order as it was; two prints count 2 and keep the first
    // printer, with the change-log line and the log line of each.
    void marksOnlyAfterSuccess()
    {
        RentalWindowFixture f;
        const qint64 id = f.order(Mode::Day, 24);
        const QString number = f.stored(id).text(c("CarCode"));
        Recorder rec;
        // A false return stands for a cancelled print, and a thrown RuleError for a failed one
        // whose text becomes the last message. Neither may raise PrintNum or set the printed bit.
        setPrintOutput([](const Printing::PreparedPrint &, PrintJob::Mode) { return false; });
        QVERIFY(!PrintRentalDocument(id, 0, nullptr));
        setPrintOutput([](const Printing::PreparedPrint &, PrintJob::Mode) -> bool { throw RuleError(QStringLiteral("打印机缺纸")); });
        QVERIFY(!PrintRentalDocument(id, 0, nullptr));
        QCOMPARE(rec.last(), QStringLiteral("打印机缺纸"));
        QCOMPARE(f.stored(id).integer(c("PrintNum")), 0);
        QVERIFY(!f.stored(id).flag(c("DanjuFlags"), Rental::PrintedBit));

        QString seenTemplate;
        // Records the template that kind 0 prepares and reports success.
        setPrintOutput([&](const Printing::PreparedPrint &p, PrintJob::Mode) {
            seenTemplate = p.templateName;
            return true;
        });
        QVERIFY(PrintRentalDocument(id, 0, nullptr));
        QCOMPARE(seenTemplate, QStringLiteral("租赁合同.rmf"));
        // The first print's date is kept to show that the second print does not overwrite it.
        const QDateTime first = f.stored(id).dateTime(c("PrintDate"));
        QVERIFY(PrintRentalDocument(id, 0, nullptr));
        const Record o = f.stored(id);
        // Two successful prints count 2, keep ADMIN as PrintMan and the first PrintDate, and set
        // the printed bit. Each print adds one change-log row with SFlag 0 and one log row naming
        // the order number.
        QCOMPARE(o.integer(c("PrintNum")), 2);
        QCOMPARE(o.text(c("PrintMan")), QStringLiteral("ADMIN"));
        QCOMPARE(o.dateTime(c("PrintDate")), first);
        QVERIFY(o.flag(c("DanjuFlags"), Rental::PrintedBit));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CarRepInfo_Change WHERE FixNum = ? AND SFlag = 0 AND Notes = '打印'"), {id}), 2);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_remarks = ?"), {QStringLiteral("打印单号:") + number}), 2);
    }

    // Without the print right nothing prints; the settlement print is
    // allowed with the return right alone.
    void rights()
    {
        RentalWindowFixture f;
        const qint64 id = f.order(Mode::Day, 24);
        // Setting JiesuanDate settles the order, so kind 1 passes its settlement check and only
        // the rights decide.
        Sql::exec(f.db, QStringLiteral("UPDATE CarRepInfo SET JiesuanDate = CarBeginDate WHERE FixNum = ?"), {id});
        // U01 gets only the return right before the data module is installed for U01.
        Sql::exec(f.db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES ('U01', ?)"), {Rental::RightReturn});
        TestDb::installDataModule(f.db, QStringLiteral("U01"));
        setPrintOutput([](const Printing::PreparedPrint &, PrintJob::Mode) { return true; });
        Recorder rec;
        // Kind 0 needs the print right and is refused. Kind 1 passes with the return right alone
        // and is counted once.
        QVERIFY(!PrintRentalDocument(id, 0, nullptr));
        QCOMPARE(rec.last(), QStringLiteral("你没有打印单据的权限不能打印!"));
        QVERIFY(PrintRentalDocument(id, 1, nullptr));
        QCOMPARE(f.stored(id).integer(c("PrintNum")), 1);
    }

    // The contract as a PDF a shop can send: its text holds the order
    // number, the customer and the plate.
    void contractAsPdf()
    {
        RentalWindowFixture f;
        const qint64 id = f.order(Mode::Day, 24);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("contract.pdf"));
        Recorder rec;
        // Pdf mode writes the document to the given path. The run still counts as a print, so
        // PrintNum becomes 1.
        QVERIFY(PrintRentalDocument(id, 0, nullptr, PrintJob::Pdf, path));
        const QString text = PrintTest::pdfText(path);
        QVERIFY2(text.contains(f.stored(id).text(c("CarCode"))), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("赵敏")));
        QVERIFY(text.contains(RentalWindowFixture::kPlate));
        QCOMPARE(f.stored(id).integer(c("PrintNum")), 1);
    }

    // The settlement slip shows the charges of the return, the settler by
    // name and the price caption of the shop's setting.
    void settlementAsPdf()
    {
        RentalWindowFixture f;
        // The order is first settled through the service with an actual rent of 200, an overdue of
        // 50, electricity of 12.5, 100 collected now, and settler S01.
        const qint64 id = f.order(Mode::Day, 96);
        RentalService::SettlementRequest r;
        r.orderId = id;
        r.returnTime = f.now;
        r.actualRent = Money::fromInt(200);
        r.overdue = Money::fromInt(50);
        r.electricity = Money::parse(QStringLiteral("12.5"));
        r.settleTime = f.now;
        r.settler = QStringLiteral("S01");
        r.collectedNow = Money::fromInt(100);
        RentalService::P_RepZulinInfoSave_HCJiesuan(f.db, r, QStringLiteral("ADMIN"));
        // The shop setting at SysParams[28] is switched to 1 for this test. The scope guard puts
        // back 0 when the function returns, also after a failed check.
        DM_data->SysParams[28] = 1;
        const auto reset = qScopeGuard([] { DM_data->SysParams[28] = 0; });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settlement.pdf"));
        Recorder rec;
        QVERIFY(PrintRentalDocument(id, 1, nullptr, PrintJob::Pdf, path));
        const QString text = PrintTest::pdfText(path);
        // The electricity must show with two places as 12.50, the settler must appear by name
        // rather than as S01, and the caption must be the one the setting selects.
        for (const char *part : {"212.50", "12.50", "李结算", "租赁金额"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(text));
    }
};

QTEST_MAIN(TestRentalPrint)
#include "tst_rentalprint.moc"
