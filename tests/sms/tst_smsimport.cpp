/*
 * Checks that the SMS importer turns rows of a CSV file into queued messages through the generic
 * spreadsheet import. The test writes a temporary UTF-8 CSV, opens it with SpreadsheetReader,
 * loads the column mapping stored under "dx" and runs the import over the data rows. It then reads
 * the dx table to check the numbers, texts, operator and queue state of each kept row.
 */
#include "TestDb.h"

#include "core/SpreadsheetImport.h"
#include "core/SpreadsheetReader.h"
#include "db/Sql.h"
#include "sms/SmsImport.h"
#include "sms/SmsQueue.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

class TestSmsImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestDb::homeDir();
        // Done once per run, before any test asks for the "dx" import by name.
        SmsImport::registerImporter();
    }

    // Every good row becomes one queued message typed by the operator; a
    // row without a number or text, or with a number that is no number, is
    // reported with its line and skipped, and the others are kept.
    void rowsBecomeQueuedMessages()
    {
        Database db = TestDb::fresh();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dx.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("手机号码,短信内容\n"
                               "139 0000 0001,您好\n"
                               "+86-139-0000-0002,  第二条  \n"
                               ",没有号码\n"
                               "13900000003,\n"
                               "abc123,文字号码\n"
                               ",\n"
                               "13900000004,最后一条\n")
                    .toUtf8());
        f.close();
        SpreadsheetReader reader;
        QVERIFY(reader.open(path));
        const auto items = SpreadsheetImport::loadMapping(db, QStringLiteral("dx"));
        // The stored mapping has two items: the number caption and the text in column B.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].LCaption, QStringLiteral("手机号码"));
        QCOMPARE(items[1].LExcel, QStringLiteral("B"));
        SpreadsheetImport::Options options;
        options.userId = QStringLiteral("S07");
        // Rows 2 to 8 cover every data line below the header; the options give the operator that
        // each queued row records.
        const auto result = SpreadsheetImport::run(db, reader, 0, QStringLiteral("dx"), items, 2, 8, options);
        const QString errors = result.errors.join(QLatin1Char('|'));
        QCOMPARE(result.imported, 3);
        QCOMPARE(result.failed, 3);
        QVERIFY2(errors.contains(QStringLiteral("第 4 行")) && errors.contains(QStringLiteral("手机号码不能为空！")), qPrintable(errors));
        QVERIFY(errors.contains(QStringLiteral("发送内容不能为空！")));
        QVERIFY(errors.contains(QStringLiteral("手机号码“abc123”不正确")));

        const auto rows = Sql::rows(db, QStringLiteral("SELECT haoma, nr, czy, dxlx, FsFlag, fsrq, bh, DxRecnum, tjrq FROM dx ORDER BY DxRecnum"));
        QCOMPARE(rows.size(), 3);
        // Spaces and dashes are stripped but a leading "+" is kept, so "+86-139-0000-0002" becomes
        // "+8613900000002"; texts are trimmed.
        const QStringList numbers{QStringLiteral("13900000001"), QStringLiteral("+8613900000002"), QStringLiteral("13900000004")};
        const QStringList texts{QStringLiteral("您好"), QStringLiteral("第二条"), QStringLiteral("最后一条")};
        for (int i = 0; i < 3; ++i) {
            const QSqlRecord &r = rows[i];
            QCOMPARE(r.value(0).toString(), numbers[i]);
            QCOMPARE(r.value(1).toString(), texts[i]);
            QCOMPARE(r.value(2).toString(), QStringLiteral("S07"));
            QCOMPARE(r.value(3).toInt(), int(SmsQueue::Manual));
            // A queued row is unsent, has no send date, has bh equal to its DxRecnum as text, and
            // has a submit time.
            QCOMPARE(r.value(4).toInt(), 0);           // waiting to be sent
            QVERIFY(r.value(5).isNull());
            QCOMPARE(r.value(6).toString(), r.value(7).toString());
            QVERIFY(!r.value(8).isNull());
        }
    }
};

QTEST_MAIN(TestSmsImport)
#include "tst_smsimport.moc"
