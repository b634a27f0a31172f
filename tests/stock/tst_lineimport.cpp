/*
 * Tests importing document lines from a sheet: the setup checks made before an import, how
 * importLines turns rows into lines, and the dialog that appends the lines to a document and saves
 * its column settings. run() maps sheet columns 0 to 3 to code, amount, price and note. It feeds
 * rows 1 to n through a reader callback, so importLines is tested without a workbook.
 */
#include "TestDb.h"
#include "../ui/MessageRecorder.h"
#include "../ui/XlsxFixture.h"

#include "core/DataModule.h"
#include "db/Sql.h"
#include "stock/DocumentLineImport.h"
#include "stock/LineImportDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace DocumentLineImport;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// The reader gets an inclusive row range and calls fn once for each row with that row's values.
// Rows are 1-based, so row r reads sheet[r - 1]. Returning true reports that the read succeeded.
Result run(const Database &db, int kind, const QVector<QVariantList> &sheet)
{
    Columns c;
    c.selfCode = 0;
    c.amount = 1;
    c.price = 2;
    c.note = 3;
    c.noteTicked = true;
    return importLines(db, kind, 1, int(sheet.size()), c, [&](int first, int last, const auto &fn) {
        for (int r = first; r <= last; ++r) fn(r, sheet[r - 1]);
        return true;
    });
}

} // namespace

class TestLineImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestDb::homeDir(); }

    // Each row breaks one setup rule and expects that rule's message. A code column of -1 means
    // none was chosen, and ticking the note with no note column fails. The ready row expects an
    // empty message.
    void setupChecks_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("codeColumn");
        QTest::addColumn<bool>("noteTicked");
        QTest::addColumn<QString>("message");
        QTest::newRow("no workbook") << false << "2" << "5" << 0 << false << s("外部数据库没有连接!");
        QTest::newRow("start") << true << "x" << "5" << 0 << false << s("导入起始行错误!");
        QTest::newRow("end") << true << "2" << "" << 0 << false << s("导入终止行错误!");
        QTest::newRow("end before start") << true << "5" << "2" << 0 << false << s("导入终止行比起始行小!");
        QTest::newRow("no code column") << true << "2" << "5" << -1 << false << s("请给商品编码选择数据!");
        QTest::newRow("remark without column") << true << "2" << "5" << 0 << true << s("请给说明选择数据!");
        QTest::newRow("ready") << true << "2" << "5" << 0 << false << QString();
    }
    void setupChecks()
    {
        QFETCH(bool, open);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, codeColumn);
        QFETCH(bool, noteTicked);
        QFETCH(QString, message);
        Columns c;
        c.selfCode = codeColumn;
        c.amount = 1;
        c.price = 2;
        c.noteTicked = noteTicked;
        // The same open flag fills both of checkSetup's first two arguments.
        QCOMPARE(checkSetup(open, open, start, end, c), message);
    }

    void returnsAreNegatedAndBlanksDefaulted()
    {
        Database db = TestDb::fresh();
        Sql::exec(db, QStringLiteral("INSERT INTO GoodsInfoList (SelfCode, GoodsName, GoodsFlag) VALUES ('SP01', '电池', 1)"));
        // Row 1 has a padded code and a note, row 2 a blank amount and a non-numeric price, and
        // row 3 an unknown code.
        const QVector<QVariantList> sheet{
            {QStringLiteral(" SP01 "), 2.0, 15.5, s("退回")},
            {QStringLiteral("SP01"), QVariant(), s("abc"), QVariant()},
            {QStringLiteral("SP99"), 1.0, 1.0, QVariant()},
        };
        // Kind 10 negates amounts, so 2 becomes -2 and row 2's blank amount, defaulted to 1,
        // becomes -1. The bad price becomes zero, and the discount defaults to 1.
        const Result r = run(db, 10, sheet);
        QCOMPARE(r.lines.size(), 2);   // stopped goods included
        QCOMPARE(r.lines[0].line.amount, Money::fromInt(-2));
        QCOMPARE(r.lines[0].line.salePrice, Money::parse(QStringLiteral("15.5")));
        QCOMPARE(r.lines[0].line.notes, s("退回"));
        QCOMPARE(r.lines[0].line.discount.value<Money>(), Money::fromInt(1));
        QCOMPARE(r.lines[1].line.amount, Money::fromInt(-1));
        QCOMPARE(r.lines[1].line.salePrice, Money());
        QCOMPARE(r.messages, QStringList{s("商品不存在：SP99")});
        // The summary counts the 2 lines imported and the 1 unknown code.
        QCOMPARE(r.summary(), s("数据导入完成! 成功导入数据:2条,1条数据未能导入"));
        // Kind 6 keeps the sign, so the same defaulted amount stays 1.
        QCOMPARE(run(db, 6, sheet).lines[1].line.amount, Money::fromInt(1));
        db.close();
    }

    void dialogAppendsToTheDocument()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        Sql::exec(db, QStringLiteral("INSERT INTO GoodsInfoList (SelfCode, GoodsName) VALUES ('SP01', '电池')"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lines.xlsx"));
        QVERIFY(writeXlsx(file, {{QStringLiteral("Sheet1"), {{s("编号"), s("数量"), s("单价")}, {s("SP01"), 3, 20}}}}));
        MessageRecorder messages;
        // The document already holds one line, so the imported line is appended as the second.
        QVector<ImportedLine> lines(1);
        TFrmGoodMxDataInPut w(9, &lines);
        w.show();
        QCOMPARE(w.windowTitle(), s("销售单明细导入"));
        w.edtPath->setText(file);
        w.openWorkbook();
        // Opening the workbook sets the end row to the sheet's last row, which is 2 here.
        QCOMPARE(w.edtEnd->text(), QStringLiteral("2"));
        // The combo indexes pick sheet columns 0, 1 and 2 for code, amount and price.
        w.cbSelfCode->setCurrentIndex(0);
        w.cbAmount->setCurrentIndex(1);
        w.cbSalePrice->setCurrentIndex(2);
        w.btnImportClick();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1].line.amount, Money::fromInt(3));
        QCOMPARE(messages.texts().last(), s("数据导入完成! 成功导入数据:1条,0条数据未能导入"));
        w.btnSaveSettingsClick();
        QCOMPARE(messages.texts().last(), s("保存设置成功！"));
        w.close();
        db.close();
    }
};

QTEST_MAIN(TestLineImport)
#include "tst_lineimport.moc"
