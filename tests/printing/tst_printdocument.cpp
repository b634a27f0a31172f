/*
 * Drives Printing::printDocument end to end on a fresh database. Each case seeds a company, a
 * shop, an operator and a cash account, adds one document per print kind, and prints either to a
 * PDF that is read back as text or to a lambda acting as the printer. Each case then reads the
 * document's print mark (count, first printer, first time and, where the table has one, a flags
 * bit) to check that a document is marked once per successful print and never otherwise. Other
 * cases cover the kind-to-right table, a transfer that spans two journal rows, kinds that print
 * without marking, and a render of every shipped layout.
 */
#include "PrintTestHelpers.h"
#include "TestDb.h"

#include "db/DbError.h"
#include "db/Sql.h"
#include "printing/PrintService.h"
#include "printing/PrintSources.h"
#include "printing/ReportRegister.h"

#include <QTemporaryDir>
#include <QtTest>

using Printing::Outcome;

namespace {

const QString company = QStringLiteral("绿行电动车行");
const QString phone = QStringLiteral("0571-88886666");

void seed(const Database &db)
{
    // sysinfo is emptied first, so the single row inserted here supplies the company name and
    // phone that every print must show.
    Sql::exec(db, QStringLiteral("DELETE FROM sysinfo"));
    Sql::exec(db, QStringLiteral("INSERT INTO sysinfo (userID, COMname, tel) VALUES (9999, ?, ?)"), {company, phone});
    Sql::exec(db, QStringLiteral("INSERT INTO Department (DepartID, DepartCode, DepartName) VALUES (7, '07', '西湖店')"));
    Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID) VALUES ('P01', '张收银', 7)"));
    // Cash account 501 is the CashID the journal rows point at; the receipt case expects its name
    // on paper.
    Sql::exec(db, QStringLiteral("INSERT INTO CanshuInit (KemuID, KemuCode, KemuName, KemuFlag) VALUES (501, 'X1', '门店现金', 2)"));
}

// One document of each marked table, keyed as its print kinds expect.
qint64 addJournal(const Database &db, const QString &number, int inout, const QString &amount)
{
    // Inserts one FinSyInfo journal row with the amount as both total and cash amount, stores
    // inout in SyInout and returns the generated SyRecnum. Several rows may share the document
    // number.
    return Sql::insertId(db,
                         QStringLiteral("INSERT INTO FinSyInfo (SyInout, SyType, DepartID, SyDate, SyMan, SumMoneys, CashID, CashMoney, "
                                        "DanJucode, UserName, ComeNote) VALUES (?, 200, 7, ?, 'P01', ?, 501, ?, ?, '赵客户', '账务转移')"),
                         {inout, QStringLiteral("2024-05-06 09:30:00"), amount, amount, number}, QStringLiteral("SyRecnum"));
}

// Where a print of one kind should leave its mark: the key passed to printDocument, plus the table
// and row that markOf reads.
struct Doc {
    QString key;
    QString table;
    QString where;      // the row, by its key column
    QString flags;      // flags column with the printed bit, or empty
};

// Adds the row or rows that a print kind needs and returns its Doc; a kind with no case here gets
// an empty Doc.
Doc addDocument(const Database &db, int kind)
{
    switch (kind) {
    case 0:
        Sql::exec(db, QStringLiteral("INSERT INTO CarListInfo (CarCPH, CarName, DepartID, ChuliName, ChuliMoneys) "
                                     "VALUES ('浙A-E1001', '小牛N1', 7, '回收站', 800)"));
        return {QStringLiteral("浙A-E1001"), QStringLiteral("CarListInfo"), QStringLiteral("CarCPH = '浙A-E1001'"), {}};
    // Kinds 6, 7 and 9 share CarFuzhuInfo. They differ in DanjuType (4 for kind 7, 3 otherwise)
    // and in the number WX-<kind>.
    case 6:
    case 9:
    case 7:
        Sql::exec(db, QStringLiteral("INSERT INTO CarFuzhuInfo (DanjuType, Danhao, DanDate, CarCPH, DanLianxiName, DanMoney, JsMan, DepartID) "
                                     "VALUES (?, ?, '2024-05-06 10:00:00', '浙A-E1001', '快修厂', 320, 'P01', 7)"),
                  {kind == 7 ? 4 : 3, QStringLiteral("WX-%1").arg(kind)});
        return {QStringLiteral("WX-%1").arg(kind), QStringLiteral("CarFuzhuInfo"), QStringLiteral("Danhao = 'WX-%1'").arg(kind),
                QStringLiteral("DanjuFlag")};
    case 10:
        Sql::exec(db, QStringLiteral("INSERT INTO CustomInfo (CustomID, CustomCode, CustomName) VALUES (31, 'C031', '赵客户')"));
        Sql::exec(db, QStringLiteral("INSERT INTO CustomInfo_Xf (XFtype, XFCode, XFDate, CustomID, DepartID, OldCzMoneys, CzMoneys, JsrMan) "
                                     "VALUES (1, 'CZ-1', '2024-05-06 11:00:00', 31, 7, 100, 500, 'P01')"));
        return {QStringLiteral("CZ-1"), QStringLiteral("CustomInfo_Xf"), QStringLiteral("XFCode = 'CZ-1'"), {}};
    case 12:
        Sql::exec(db, QStringLiteral("INSERT INTO Workplan (JihuaCode, PlanDate, MailTile, ZherenMan, DepartID) "
                                     "VALUES ('JH-1', '2024-05-06 08:00:00', '月底盘点电池', 'P01', 7)"));
        return {QStringLiteral("JH-1"), QStringLiteral("Workplan"), QStringLiteral("JihuaCode = 'JH-1'"), QStringLiteral("DanjuFlag")};
    case 13:
        Sql::exec(db, QStringLiteral("INSERT INTO WorkKaohe (Danhao, DanDate, C_code, DepartID, HourAmount, BuZhuMoneys) "
                                     "VALUES ('KH-1', '2024-05-06 08:00:00', 'P01', 7, 3.5, 60)"));
        return {QStringLiteral("KH-1"), QStringLiteral("WorkKaohe"), QStringLiteral("Danhao = 'KH-1'"), QStringLiteral("DanjuFlag")};
    // Journal and invoice rows are keyed by their generated record number, passed as text.
    case 14: {
        const qint64 id = addJournal(db, QStringLiteral("SK-1"), 0, QStringLiteral("268.50"));
        return {QString::number(id), QStringLiteral("FinSyInfo"), QStringLiteral("SyRecnum = %1").arg(id), {}};
    }
    case 17: {
        const qint64 id = Sql::insertId(db,
                                        QStringLiteral("INSERT INTO FinInvoiceInOut (InvoiceCode, InvoiceDate, DepartID, InputMan, SumMoneys) "
                                                       "VALUES ('FP0001', '2024-05-06 00:00:00', 7, 'P01', 999)"),
                                        {}, QStringLiteral("Recnum"));
        return {QString::number(id), QStringLiteral("FinInvoiceInOut"), QStringLiteral("Recnum = %1").arg(id), QStringLiteral("InOutFlags")};
    }
    }
    return {};
}

struct Marked {
    int num;
    QString man;
    QDateTime date;
    qint64 flags;
};

// Reads the print mark of the document's row. With no flags column, the literal 0 is selected in
// its place, so the query keeps four columns and flags read as 0.
Marked markOf(const Database &db, const Doc &d)
{
    const QString flags = d.flags.isEmpty() ? QStringLiteral("0") : d.flags;
    const auto r = Sql::rows(db, QStringLiteral("SELECT PrintNum, PrintMan, PrintDate, %1 FROM %2 WHERE %3").arg(flags, d.table, d.where));
    return {r.first().value(0).toInt(), r.first().value(1).toString(), Sql::toDateTime(r.first().value(2)), r.first().value(3).toLongLong()};
}

} // namespace

class TestPrintDocument : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestDb::homeDir(); }

    void everyKindPrintsItsDataAndMarksOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("0 vehicle cleanup") << 0 << QStringList{QStringLiteral("浙A-E1001"), QStringLiteral("回收站"), QStringLiteral("捌佰元整")};
        QTest::newRow("6 maintenance") << 6 << QStringList{QStringLiteral("WX-6"), QStringLiteral("快修厂"), QStringLiteral("张收银")};
        QTest::newRow("7 charging") << 7 << QStringList{QStringLiteral("WX-7"), QStringLiteral("充电记录")};
        QTest::newRow("9 maintenance entry") << 9 << QStringList{QStringLiteral("WX-9"), QStringLiteral("320.00")};
        QTest::newRow("10 top-up") << 10 << QStringList{QStringLiteral("CZ-1"), QStringLiteral("赵客户"), QStringLiteral("600.00")};
        QTest::newRow("12 work plan") << 12 << QStringList{QStringLiteral("JH-1"), QStringLiteral("月底盘点电池")};
        QTest::newRow("13 attendance") << 13 << QStringList{QStringLiteral("KH-1"), QStringLiteral("3.5"), QStringLiteral("加班")};
        QTest::newRow("14 receipt") << 14 << QStringList{QStringLiteral("SK-1"), QStringLiteral("门店现金"), QStringLiteral("贰佰陆拾捌元伍角")};
        QTest::newRow("17 invoice") << 17 << QStringList{QStringLiteral("FP0001"), QStringLiteral("999.00")};
    }
    void everyKindPrintsItsDataAndMarksOnce()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, expected);
        Database db = TestDb::fresh();
        seed(db);
        const Doc doc = addDocument(db, kind);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("doc.pdf"));

        // Printed by user ADMIN under a separate display name: the name must show in the PDF,
        // while the mark records the user id.
        const auto r = Printing::printDocument(db, doc.key, kind, QStringLiteral("ADMIN"), QStringLiteral("王小明"), Printing::pdfPrinter(pdf));
        QCOMPARE(int(r.outcome), int(Outcome::Printed));
        QCOMPARE(r.marked, 1);
        const QString text = PrintTest::pdfText(pdf);
        for (const QString &s : QStringList{company, phone, QStringLiteral("王小明")} + expected)
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));

        const Marked first = markOf(db, doc);
        QCOMPARE(first.num, 1);
        QCOMPARE(first.man, QStringLiteral("ADMIN"));
        QVERIFY(first.date.isValid());
        // Only tables with a flags column carry the printed bit, the bit of value 1.
        if (!doc.flags.isEmpty()) QCOMPARE(first.flags & 1, 1);

        // Printed again by someone else: counted, first printer and time kept.
        QTest::qWait(1100);
        // P01 is granted the kind's right when the kind has one; kinds whose right is 0 are
        // printed by P01 without a grant.
        if (Printing::printRight(kind))
            Sql::exec(db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES ('P01', ?)"), {Printing::printRight(kind)});
        const auto again = Printing::printDocument(db, doc.key, kind, QStringLiteral("P01"), QStringLiteral("张收银"), Printing::pdfPrinter(pdf));
        QCOMPARE(int(again.outcome), int(Outcome::Printed));
        const Marked second = markOf(db, doc);
        QCOMPARE(second.num, 2);
        QCOMPARE(second.man, QStringLiteral("ADMIN"));
        // The wait of 1100 ms puts the second print in a later second, so an equal date shows the
        // first time was kept rather than rewritten.
        QCOMPARE(second.date, first.date);
        db.close();
    }

    void nothingIsMarkedUnlessThePrintSucceeded_data()
    {
        QTest::addColumn<int>("what");   // 0 cancelled, 1 printer fails, 2 no right, 3 unknown document
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled preview") << 0 << int(Outcome::Cancelled) << QString();
        QTest::newRow("failed printer") << 1 << int(Outcome::Failed) << QStringLiteral("打印出现错误，请检查原因！");
        QTest::newRow("no print right") << 2 << int(Outcome::NoRight) << QStringLiteral("你没有打印单据的权限不能打印!");
        QTest::newRow("document not found") << 3 << int(Outcome::NotFound) << QStringLiteral("没有找到要打印的单据！");
    }
    void nothingIsMarkedUnlessThePrintSucceeded()
    {
        QFETCH(int, what);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        Database db = TestDb::fresh();
        seed(db);
        const Doc doc = addDocument(db, 6);
        bool printerCalled = false;
        // The printer reports a cancelled preview by returning false and a failure by throwing
        // RuleError, whose text becomes the result's message.
        const Printing::Printer printer = [&](const Printing::PreparedPrint &) -> bool {
            printerCalled = true;
            if (what == 1) throw RuleError(QStringLiteral("打印出现错误，请检查原因！"));
            return false;
        };
        // P01 holds no right for kind 6, and WX-404 matches no document.
        const QString user = what == 2 ? QStringLiteral("P01") : QStringLiteral("ADMIN");
        const QString key = what == 3 ? QStringLiteral("WX-404") : doc.key;
        const auto r = Printing::printDocument(db, key, 6, user, QStringLiteral("张收银"), printer);
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.message, message);
        // For a missing right or an unknown document, the printer must not be reached at all.
        QCOMPARE(printerCalled, what < 2);
        // In every case the real document keeps a count of 0, no printer and no flag bit.
        const Marked m = markOf(db, doc);
        QCOMPARE(m.num, 0);
        QVERIFY(m.man.isEmpty());
        QCOMPARE(m.flags, 0);
        db.close();
    }

    void printRightsFollowTheKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("right");
        // Pairs of a kind and the right id printRight must return for it; 10, 14, 16, 17, 23 and
        // the unknown kind 99 must return 0.
        const int table[][2] = {{0, 400204}, {3, 400904}, {4, 400304}, {5, 400404}, {6, 400504}, {7, 400604}, {8, 400804},
                                {9, 400704}, {12, 103074}, {13, 103084}, {10, 0}, {14, 0}, {16, 0}, {17, 0}, {23, 0}, {99, 0}};
        // Each row is named by its kind number.
        for (const auto &row : table) QTest::newRow(qPrintable(QString::number(row[0]))) << row[0] << row[1];
    }
    void printRightsFollowTheKind()
    {
        QFETCH(int, kind);
        QFETCH(int, right);
        QCOMPARE(Printing::printRight(kind), right);
    }

    void anOperatorWithTheRightMayPrint()
    {
        Database db = TestDb::fresh();
        seed(db);
        const Doc doc = addDocument(db, 6);
        // 400504 is the right the table above pairs with kind 6.
        Sql::exec(db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES ('P01', 400504)"));
        const auto r = Printing::printDocument(db, doc.key, 6, QStringLiteral("P01"), QStringLiteral("张收银"),
                                               [](const Printing::PreparedPrint &) { return true; });
        QCOMPARE(int(r.outcome), int(Outcome::Printed));
        // The recorded first printer is the operator who printed, here P01.
        QCOMPARE(markOf(db, doc).man, QStringLiteral("P01"));
        db.close();
    }

    void aTransferPrintsAndMarksBothRows()
    {
        Database db = TestDb::fresh();
        seed(db);
        // Two rows share the number ZY-1: the paying row of -150 and the receiving row of 150.
        // ZY-2 is an unrelated row that must stay unmarked.
        const qint64 out = addJournal(db, QStringLiteral("ZY-1"), 1, QStringLiteral("-150"));
        const qint64 in = addJournal(db, QStringLiteral("ZY-1"), 0, QStringLiteral("150"));
        addJournal(db, QStringLiteral("ZY-2"), 0, QStringLiteral("70"));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
        // Printing the receiving row as kind 16 covers the whole transfer, so both rows appear in
        // the PDF and both are marked.
        const auto r = Printing::printDocument(db, QString::number(in), 16, QStringLiteral("ADMIN"), QStringLiteral("王小明"),
                                               Printing::pdfPrinter(pdf));
        QCOMPARE(int(r.outcome), int(Outcome::Printed));
        QCOMPARE(r.marked, 2);
        const QString text = PrintTest::pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("付款")) && text.contains(QStringLiteral("收款")));
        QVERIFY(text.contains(QStringLiteral("-150.00")) && text.contains(QStringLiteral("150.00")));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT SUM(PrintNum) FROM FinSyInfo WHERE SyRecnum IN (?, ?)"), {out, in}).toInt(), 2);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT PrintNum FROM FinSyInfo WHERE DanJucode = 'ZY-2'")).toInt(), 0);
        db.close();
    }

    void kindsWithoutAMarkOnlyPrint()
    {
        Database db = TestDb::fresh();
        seed(db);
        const qint64 id = addJournal(db, QStringLiteral("XS-1"), 0, QStringLiteral("88"));
        // The printer succeeds only for the expected template name, so the Printed outcome also
        // shows that kind 23 chose that template.
        const auto r = Printing::printDocument(db, QString::number(id), 23, QStringLiteral("ADMIN"), QStringLiteral("王小明"),
                                               [](const Printing::PreparedPrint &p) { return p.templateName == QStringLiteral("销售收款单.rmf"); });
        QCOMPARE(int(r.outcome), int(Outcome::Printed));
        QCOMPARE(r.marked, 0);
        // Kind 23 leaves PrintNum at 0 on the journal row it printed.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT PrintNum FROM FinSyInfo WHERE SyRecnum = ?"), {id}).toInt(), 0);
        // A record number that is not a number is refused before any SQL.
        const auto bad = Printing::printDocument(db, QStringLiteral("1 OR 1=1"), 14, QStringLiteral("ADMIN"), QStringLiteral("王小明"),
                                                 [](const Printing::PreparedPrint &) { return true; });
        QCOMPARE(int(bad.outcome), int(Outcome::Failed));
        db.close();
    }

    void everyShippedLayoutShowsItsValues()
    {
        Database db = TestDb::fresh();
        ReportRegister::installDefaults(db);
        QTemporaryDir dir;
        // For every registered source, a one-row data set is built from its declared fields:
        // header values read H<name>, row values read R<name>, and a field with a format gets
        // 12.5.
        for (const Printing::Source &s : Printing::sources()) {
            Report::Data data;
            for (const auto &f : s.header) data.header.insert(f.name, QStringLiteral("H%1").arg(f.name));
            QVariantMap row;
            for (const auto &f : s.rows)
                row.insert(f.name, f.format.isEmpty() ? QVariant(QStringLiteral("R%1").arg(f.name)) : QVariant(QStringLiteral("12.5")));
            if (!s.rows.isEmpty()) data.rows << row;
            const auto p = Printing::prepareTemplate(db, s.templateName, data.header, data.rows);
            // Each PDF is named by the offset of s from the start of sources().
            const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(&s - Printing::sources().data()));
            // Rendering each layout at its template height must return 1.
            QCOMPARE(Report::renderToPdf(p.layout, p.data, pdf, p.heightUnits), 1);
            const QString text = PrintTest::pdfText(pdf);
            // Every layout must print the COMname and ZDName header values.
            QVERIFY2(text.contains(QStringLiteral("HCOMname")), qPrintable(s.templateName));
            QVERIFY2(text.contains(QStringLiteral("HZDName")), qPrintable(s.templateName));
        }
        db.close();
    }
};

// QTEST_MAIN creates a GUI application object for the rendering and the text in the PDFs, unlike
// the GUI-less main of the payroll test.
QTEST_MAIN(TestPrintDocument)
#include "tst_printdocument.moc"
