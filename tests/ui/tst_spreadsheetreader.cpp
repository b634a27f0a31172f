#include "XlsxFixture.h"

#include "ui/GridHelpers.h"
#include "ui/SpreadsheetReader.h"

#include <QTemporaryDir>
#include <zip.h>
#include <QtTest>

namespace {

QVariant s(const char *text) { return QString::fromUtf8(text); }

// Every row of the sheet as (row number, cells).
QVector<QPair<int, QVariantList>> readAll(SpreadsheetReader &r, int sheet, int first = 1, int last = 0)
{
    QVector<QPair<int, QVariantList>> out;
    const bool ok = r.readRows(sheet, first, last, [&](int row, const QVariantList &cells) {
        out.append({row, cells});
        return true;
    });
    if (!ok) qWarning() << r.errorString();
    return out;
}

} // namespace

class TestSpreadsheetReader : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

    // A workbook written by hand, for sheets no spreadsheet program makes.
    QString writeRawXlsx(const QString &name, const QByteArray &sheetXml)
    {
        const QList<QPair<const char *, QByteArray>> entries = {
            {"xl/_rels/workbook.xml.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
             "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
            {"xl/workbook.xml",
             "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
            {"xl/worksheets/sheet1.xml", sheetXml},
        };
        zipFile z = zipOpen(QFile::encodeName(path(name)).constData(), APPEND_STATUS_CREATE);
        for (const auto &[entry, data] : entries) {
            zipOpenNewFileInZip(z, entry, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
            zipWriteInFileInZip(z, data.constData(), unsigned(data.size()));
            zipCloseFileInZip(z);
        }
        zipClose(z, nullptr);
        return path(name);
    }

private slots:
    void xlsxValues_data()
    {
        QTest::addColumn<bool>("constantMemory");
        QTest::newRow("shared strings") << false;
        QTest::newRow("inline strings") << true;
    }
    void xlsxValues()
    {
        QFETCH(bool, constantMemory);
        QVariantList wide;
        for (int c = 0; c < 28; ++c) wide << (c == 27 ? s("末列") : QVariant());
        const QVector<XlsxSheet> sheets = {
            {QStringLiteral("人员"),
             {{s("编号"), s("姓名"), s("电话"), s("工资"), s("生日"), s("登记"), s("在岗")},
              {s("S001"), s("张三"), 13800138000.0, 12.5, QDate(1990, 5, 6), QDateTime(QDate(2024, 3, 1), QTime(9, 30)), true},
              {s("S002"), QVariant(), 0, -3, QDate(2000, 2, 29), QVariant(), false},
              {},
              wide}},
            {QStringLiteral("Sheet2"), {{s("x")}}},
            {QStringLiteral("空表"), {}},
        };
        const QString file = path(QStringLiteral("values.xlsx"));
        QVERIFY(writeXlsx(file, sheets, constantMemory));

        SpreadsheetReader r;
        QVERIFY2(r.open(file), qPrintable(r.errorString()));
        QCOMPARE(r.sheetNames(), QStringList({QStringLiteral("人员"), QStringLiteral("Sheet2"), QStringLiteral("空表")}));

        const auto rows = readAll(r, 0);
        QCOMPARE(rows.size(), 4);   // the blank fourth row is left out
        QCOMPARE(rows[0].first, 1);
        QCOMPARE(rows[0].second.value(1).toString(), QStringLiteral("姓名"));
        const QVariantList &p = rows[1].second;
        QCOMPARE(p[0], s("S001"));
        QCOMPARE(p[1].toString(), QStringLiteral("张三"));
        QCOMPARE(p[2].typeId(), int(QMetaType::Double));
        QCOMPARE(p[2].toDouble(), 13800138000.0);
        QCOMPARE(p[3].toDouble(), 12.5);
        QCOMPARE(p[4].typeId(), int(QMetaType::QDate));
        QCOMPARE(p[4].toDate(), QDate(1990, 5, 6));
        QCOMPARE(p[5].typeId(), int(QMetaType::QDateTime));
        QCOMPARE(p[5].toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(9, 30)));
        QCOMPARE(p[6].typeId(), int(QMetaType::Bool));
        QVERIFY(p[6].toBool());
        const QVariantList &q = rows[2].second;
        QVERIFY(!q[1].isValid());   // empty cell between values
        QCOMPARE(q[2].toDouble(), 0.0);
        QCOMPARE(q[4].toDate(), QDate(2000, 2, 29));
        QCOMPARE(rows[3].first, 5);
        QCOMPARE(rows[3].second.size(), 28);
        QCOMPARE(rows[3].second[27].toString(), QStringLiteral("末列"));

        const SpreadsheetReader::UsedRange used = r.usedRange(0);
        QCOMPARE(used.rows, 5);
        QCOMPARE(used.columns, 28);
        QCOMPARE(ColumnLetters(used.columns), QStringLiteral("AB"));
        QCOMPARE(r.usedRange(1).rows, 1);
        QCOMPARE(r.usedRange(2).rows, 0);
        QCOMPARE(r.usedRange(2).columns, 0);
    }

    void xlsxRowRangeAndStop()
    {
        QVector<QVariantList> rows;
        for (int i = 1; i <= 10; ++i) rows << QVariantList{i};
        const QString file = path(QStringLiteral("range.xlsx"));
        QVERIFY(writeXlsx(file, {{QStringLiteral("S"), rows}}));
        SpreadsheetReader r;
        QVERIFY(r.open(file));
        const auto some = readAll(r, 0, 3, 5);
        QCOMPARE(some.size(), 3);
        QCOMPARE(some.first().first, 3);
        QCOMPARE(some.last().first, 5);
        int seen = 0;
        QVERIFY(r.readRows(0, 1, 0, [&](int, const QVariantList &) { return ++seen < 4; }));
        QCOMPARE(seen, 4);
        QVERIFY(!r.readRows(7, 1, 0, [](int, const QVariantList &) { return true; }));
    }

    void csv_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVector<QStringList>>("expected");
        const QVector<QStringList> names = {{QStringLiteral("编号"), QStringLiteral("姓名")},
                                            {QStringLiteral("S1"), QStringLiteral("张三")}};
        QTest::newRow("utf-8") << QStringLiteral("编号,姓名\nS1,张三\n").toUtf8() << names;
        QTest::newRow("utf-8 with BOM, CRLF") << QByteArray("\xEF\xBB\xBF") + QStringLiteral("编号,姓名\r\nS1,张三\r\n").toUtf8()
                                              << names;
        // "编号,姓名\r\nS1,张三" as a Chinese spreadsheet program saves it
        QTest::newRow("gb18030") << QByteArray::fromHex("b1e0bac52cd0d5c3fb0d0a53312cd5c5c8fd0d0a") << names;
        QTest::newRow("quotes") << QByteArray("a,\"b,c\",\"say \"\"hi\"\"\"\n")
                                << QVector<QStringList>{{QStringLiteral("a"), QStringLiteral("b,c"), QStringLiteral("say \"hi\"")}};
        QTest::newRow("newline in a cell, no final newline")
            << QByteArray("1,\"line one\nline two\",x\n2,,y")
            << QVector<QStringList>{{QStringLiteral("1"), QStringLiteral("line one\nline two"), QStringLiteral("x")},
                                    {QStringLiteral("2"), QString(), QStringLiteral("y")}};
    }
    void csv()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QVector<QStringList>, expected);
        const QString file = writeBytes(QStringLiteral("data.csv"), bytes);
        SpreadsheetReader r;
        QVERIFY(r.open(file));
        QCOMPARE(r.sheetNames(), QStringList{QStringLiteral("data")});
        const auto rows = readAll(r, 0);
        QCOMPARE(rows.size(), expected.size());
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].first, i + 1);
            const QVariantList &cells = rows[i].second;
            for (int c = 0; c < expected[i].size(); ++c) QCOMPARE(cells.value(c).toString(), expected[i][c]);
        }
        QCOMPARE(r.usedRange(0).rows, expected.size());
    }

    void oldXlsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("xls suffix") << QStringLiteral("old.xls") << QByteArray("whatever");
        QTest::newRow("binary workbook renamed") << QStringLiteral("renamed.xlsx")
                                                 << QByteArray::fromHex("d0cf11e0a1b11ae10000000000000000");
    }
    void oldXlsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        SpreadsheetReader r;
        QVERIFY(!r.open(writeBytes(name, bytes)));
        QCOMPARE(r.errorString(), QStringLiteral("不支持旧版 .xls 文件，请另存为 .xlsx 或 .csv 后导入。"));
        QVERIFY(!r.isOpen());
    }

    // A cell reference past the last column a sheet can have is ignored
    // rather than widening the row to match it.
    void cellBeyondTheLastColumnIsIgnored()
    {
        SpreadsheetReader r;
        QVERIFY(r.open(writeRawXlsx(QStringLiteral("far.xlsx"),
            "<worksheet><sheetData><row r=\"1\">"
            "<c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c>"
            "<c r=\"AAAAA1\" t=\"inlineStr\"><is><t>far</t></is></c>"
            "<c r=\"B1\" t=\"inlineStr\"><is><t>y</t></is></c>"
            "</row></sheetData></worksheet>")));
        const auto rows = readAll(r, 0);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().second, (QVariantList{s("x"), s("y")}));
    }

    void brokenZipIsAnError()
    {
        SpreadsheetReader r;
        QVERIFY(!r.open(writeBytes(QStringLiteral("broken.xlsx"), QByteArray("PK\x03\x04 not really a zip"))));
        QVERIFY(!r.errorString().isEmpty());
        QVERIFY(!r.open(path(QStringLiteral("missing.xlsx"))));
    }

    void serialDates_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("2023-03-15") << 45000.0 << false << QDateTime(QDate(2023, 3, 15), QTime(0, 0));
        QTest::newRow("noon") << 45000.5 << false << QDateTime(QDate(2023, 3, 15), QTime(12, 0));
        QTest::newRow("before the phantom leap day") << 59.0 << false << QDateTime(QDate(1900, 2, 28), QTime(0, 0));
        QTest::newRow("after it") << 61.0 << false << QDateTime(QDate(1900, 3, 1), QTime(0, 0));
        QTest::newRow("1904 system") << 0.0 << true << QDateTime(QDate(1904, 1, 1), QTime(0, 0));
        QTest::newRow("negative") << -1.0 << false << QDateTime();
    }
    void serialDates()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(QDateTime, expected);
        QCOMPARE(SpreadsheetReader::fromSerial(serial, date1904), expected);
    }

    void columnNumbers()
    {
        for (int n : {1, 26, 27, 28, 52, 702}) QCOMPARE(SpreadsheetReader::columnNumber(ColumnLetters(n)), n);
        QCOMPARE(SpreadsheetReader::columnNumber(QStringLiteral("ab")), 28);
        for (const char *bad : {"", "1", "A1", "-", "ABCD"}) QCOMPARE(SpreadsheetReader::columnNumber(QLatin1String(bad)), 0);
    }
};

QTEST_GUILESS_MAIN(TestSpreadsheetReader)
#include "tst_spreadsheetreader.moc"
