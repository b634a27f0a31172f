/*
 * Tests SpreadsheetReader on its own, without a GUI. It covers opening xlsx and csv files, the
 * sheet names, rows streamed through the readRows callback with their sheet row numbers, the used
 * range, and the operator-facing refusals when a file passes a limit or is malformed. Inputs are
 * built in a temporary directory through writeXlsx, as raw sheet XML through writeRawXlsx, or as
 * plain bytes, and a few come from the fixtures directory. Some cases lower limits with setLimits
 * before open, so that a refusal can be reached with small inputs. The static helpers fromSerial
 * and columnNumber are checked directly.
 */
#include "XlsxFixture.h"

#include "ui/GridHelpers.h"
#include "core/SpreadsheetReader.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Turns a UTF-8 literal into a QString variant for use as a cell value.
QVariant s(const char *text) { return QString::fromUtf8(text); }

// Every row of the sheet as (row number, cells).
QVector<QPair<int, QVariantList>> readAll(SpreadsheetReader &r, int sheet, int first = 1, int last = 0)
{
    // Collects every row delivered, with its number; the callback always answers true, so reading
    // never stops early, and a failure only warns and returns the rows read so far.
    QVector<QPair<int, QVariantList>> out;
    const bool ok = r.readRows(sheet, first, last, [&](int row, const QVariantList &cells) {
        out.append({row, cells});
        return true;
    });
    if (!ok) qWarning() << r.errorString();
    return out;
}

} // namespace

// Every input file goes into m_dir for the run; path, writeBytes and rawXlsx build files there.
class TestSpreadsheetReader : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Writes the bytes as they are, so encoding, BOM and line endings reach the reader unchanged;
    // the file closes when f leaves scope, before the caller opens it.
    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

    // Wraps raw sheet XML, and optional shared-string XML, into a workbook file.
    QString rawXlsx(const QString &name, const QByteArray &sheetXml, const QByteArray &sharedXml = {})
    {
        if (!writeRawXlsx(path(name), sheetXml, sharedXml)) qWarning() << "cannot write" << name;
        return path(name);
    }

private slots:
    void xlsxValues_data()
    {
        // constantMemory goes to writeXlsx; the row names tie false to a shared-string table and
        // true to inline strings, and the values must read the same both ways.
        QTest::addColumn<bool>("constantMemory");
        QTest::newRow("shared strings") << false;
        QTest::newRow("inline strings") << true;
    }
    void xlsxValues()
    {
        QFETCH(bool, constantMemory);
        QVariantList wide;
        // 27 empty cells and then 末列, so the only value in row 5 sits in column 28, AB.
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

        // The numbers in the results are sheet row numbers, not positions in the result.
        const auto rows = readAll(r, 0);
        QCOMPARE(rows.size(), 4);   // the blank fourth row is left out
        QCOMPARE(rows[0].first, 1);
        QCOMPARE(rows[0].second.value(1).toString(), QStringLiteral("姓名"));
        const QVariantList &p = rows[1].second;
        QCOMPARE(p[0], s("S001"));
        QCOMPARE(p[1].toString(), QStringLiteral("张三"));
        // Numbers keep the type double, so 13800138000 comes back exact; dates, date-times and
        // booleans keep their own types.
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
        // Row 5 arrives with all 28 cells, the empty ones included, up to its last value.
        QCOMPARE(rows[3].first, 5);
        QCOMPARE(rows[3].second.size(), 28);
        QCOMPARE(rows[3].second[27].toString(), QStringLiteral("末列"));

        // The used range counts the blank row 4 among its 5 rows, and the empty sheet gives 0 rows
        // by 0 columns.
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
        // Rows 3 to 5 inclusive give three rows, numbered 3 through 5.
        const auto some = readAll(r, 0, 3, 5);
        QCOMPARE(some.size(), 3);
        QCOMPARE(some.first().first, 3);
        QCOMPARE(some.last().first, 5);
        int seen = 0;
        // A last row of 0 means read to the end. The callback stops on the fourth row by answering
        // false, and readRows still returns true, since stopping is not a failure.
        QVERIFY(r.readRows(0, 1, 0, [&](int, const QVariantList &) { return ++seen < 4; }));
        QCOMPARE(seen, 4);
        // Sheet index 7 does not exist, so readRows returns false.
        QVERIFY(!r.readRows(7, 1, 0, [](int, const QVariantList &) { return true; }));
    }

    void csv_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVector<QStringList>>("expected");
        const QVector<QStringList> names = {{QStringLiteral("编号"), QStringLiteral("姓名")},
                                            {QStringLiteral("S1"), QStringLiteral("张三")}};
        // The first three cases hold the same two rows under different encodings, BOMs and line
        // endings.
        QTest::newRow("utf-8") << QStringLiteral("编号,姓名\nS1,张三\n").toUtf8() << names;
        QTest::newRow("utf-8 with BOM, CRLF") << QByteArray("\xEF\xBB\xBF") + QStringLiteral("编号,姓名\r\nS1,张三\r\n").toUtf8()
                                              << names;
        // "编号,姓名\r\nS1,张三" as a Chinese spreadsheet program saves it
        QTest::newRow("gb18030") << QByteArray::fromHex("b1e0bac52cd0d5c3fb0d0a53312cd5c5c8fd0d0a") << names;
        // Quoted fields may hold commas and doubled quotes, and a doubled quote reads as one.
        QTest::newRow("quotes") << QByteArray("a,\"b,c\",\"say \"\"hi\"\"\"\n")
                                << QVector<QStringList>{{QStringLiteral("a"), QStringLiteral("b,c"), QStringLiteral("say \"hi\"")}};
        // A quoted newline stays inside the cell, an empty field reads as empty text, and the last
        // line counts without a final newline.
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
        // A CSV file has one sheet, named after the file without its suffix.
        QCOMPARE(r.sheetNames(), QStringList{QStringLiteral("data")});
        const auto rows = readAll(r, 0);
        QCOMPARE(rows.size(), expected.size());
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].first, i + 1);
            const QVariantList &cells = rows[i].second;
            for (int c = 0; c < expected[i].size(); ++c) QCOMPARE(cells.value(c).toString(), expected[i][c]);
        }
        // The used range of a CSV counts its rows.
        QCOMPARE(r.usedRange(0).rows, expected.size());
    }

    void oldXlsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // The .xls suffix alone is refused, whatever the content; a .xlsx file that starts with
        // the fixed bytes of the next row is refused with the same message.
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
        // A failed open leaves the reader closed.
        QVERIFY(!r.isOpen());
    }

    // The hostile files kept under tests/fixtures: each is refused with a
    // message for the operator, at opening or at reading the sheet.
    void committedHostileFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("rowsBefore");   // rows read before the refusal
        QTest::newRow("cells without references") << "cells-without-references.xlsx"
                                                  << "第 1 行列数过多，无法导入（超过 16384 列）。" << 0;
        QTest::newRow("huge shared string") << "huge-shared-string.xlsx" << "文件中有内容过长，无法导入（一段文字超过 1 MB）。" << 0;
        QTest::newRow("row number overflow") << "row-number-overflow.xlsx" << "行数过多，无法导入（超过 1048576 行）。" << 0;
        QTest::newRow("header claims too much") << "entry-claims-too-much.xlsx" << "文件过大，无法导入（解压后超过 256 MB）。" << 0;
        // The header says 300 bytes: four rows lie within them.
        QTest::newRow("expands beyond its header") << "entry-expands-beyond-header.xlsx"
                                                   << "文件已损坏，无法导入（压缩内容与文件中声明的大小或校验值不符）。" << 4;
        QTest::newRow("a line of commas") << "commas.csv" << "第 1 行列数过多，无法导入（超过 16384 列）。" << 0;
    }
    void committedHostileFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QFETCH(int, rowsBefore);
        SpreadsheetReader r;
        int rows = 0;
        // The && skips readRows when open fails, so read is false in either case and errorString
        // holds the refusal.
        const bool read = r.open(QStringLiteral(VANDREL_FIXTURES "/spreadsheet/") + file)
            && r.readRows(0, 1, 0, [&](int, const QVariantList &) { return ++rows, true; });
        QVERIFY(!read);
        QCOMPARE(r.errorString(), expected);
        QVERIFY(rows <= rowsBefore);
        // After a refusal usedRange reports no rows.
        QCOMPARE(r.usedRange(0).rows, 0);
    }

    void committedSeedsRead()
    {
        SpreadsheetReader r;
        QVERIFY2(r.open(QStringLiteral(VANDREL_FIXTURES "/spreadsheet/staff.xlsx")), qPrintable(r.errorString()));
        const auto rows = readAll(r, 0);
        QCOMPARE(rows.size(), 3);
        // Column D of row 2 is a real date, while row 3 holds the text 1985-01-31, which the
        // reader leaves as text.
        QCOMPARE(rows[1].second.value(3).toDate(), QDate(1990, 5, 6));
        QCOMPARE(rows[2].second.value(3).toString(), QStringLiteral("1985-01-31"));
        // The same reader opens a second file, replacing the first.
        QVERIFY(r.open(QStringLiteral(VANDREL_FIXTURES "/spreadsheet/staff.csv")));
        const auto csv = readAll(r, 0);
        QCOMPARE(csv.size(), 4);
        // Doubled quotes and a quoted line break come through as in csv_data.
        QCOMPARE(csv[2].second.value(1).toString(), QStringLiteral("李\"四\""));
        QCOMPARE(csv[3].second.value(1).toString(), QStringLiteral("多行\n备注"));
    }

    // Hostile sheets generated here: the limits as shipped, or lowered where
    // reaching the real one would take megabytes.
    void hostileXlsx_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QByteArray>("shared");
        QTest::addColumn<QString>("limit");   // "name=value" lowered for the case, or empty
        QTest::addColumn<QString>("expected");
        // Wraps row XML in worksheet and sheetData elements.
        const auto rows = [](const QByteArray &body) { return "<worksheet><sheetData>" + body + "</sheetData></worksheet>"; };
        // One row whose A1 points to shared string 0, for cases where the shared-string table is
        // the hostile part.
        const QByteArray a1 = rows("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
        // Builds a shared-string table of n entries, each made of the given number of x
        // characters.
        const auto strings = [](int n, int length) {
            QByteArray x = "<sst>";
            for (int i = 0; i < n; ++i) x += "<si><t>" + QByteArray(length, 'x') + "</t></si>";
            return x + "</sst>";
        };
        // XFE is column 16385, one past the last column XFD.
        QTest::newRow("reference past XFD") << rows("<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"XFE2\"><v>1</v></c></row>")
                                            << QByteArray() << QString() << "第 2 行列数过多，无法导入（超过 16384 列）。";
        // Five letters go past any column of three letters or fewer.
        QTest::newRow("reference of five letters") << rows("<row r=\"1\"><c r=\"AAAAA1\"><v>1</v></c></row>") << QByteArray()
                                                   << QString() << "第 1 行列数过多，无法导入（超过 16384 列）。";
        // Row 1048577 is one past the last sheet row, 1048576.
        QTest::newRow("row past the last") << rows("<row r=\"1048577\"><c><v>1</v></c></row>") << QByteArray() << QString()
                                           << "行数过多，无法导入（超过 1048576 行）。";
        // Eleven rows without an r attribute still count one each against a limit lowered to 10.
        QTest::newRow("rows without numbers past the limit") << rows(QByteArray("<row><c><v>1</v></c></row>").repeated(11))
                                                             << QByteArray() << "rows=10" << "行数过多，无法导入（超过 10 行）。";
        // 32768 characters, one over the 32767 a cell may hold.
        QTest::newRow("inline cell too long") << rows("<row r=\"3\"><c t=\"inlineStr\"><is><t>" + QByteArray(32768, 'x') + "</t></is></c></row>")
                                              << QByteArray() << QString()
                                              << "第 3 行有单元格内容过长，无法导入（超过 32767 个字符）。";
        // 4000 pieces of ten characters, split by empty comments, add up to 40000; the pieces are
        // summed, not checked one by one.
        QTest::newRow("value split by comments") << rows("<row r=\"1\"><c t=\"str\"><v>" + QByteArray("xxxxxxxxxx<!---->").repeated(4000) + "</v></c></row>")
                                                 << QByteArray() << QString()
                                                 << "第 1 行有单元格内容过长，无法导入（超过 32767 个字符）。";
        // Eleven cells of ten characters make 110 against a row limit of 100, though each cell
        // alone is short.
        QTest::newRow("row text too long") << rows("<row r=\"1\">" + QByteArray("<c t=\"inlineStr\"><is><t>abcdefghij</t></is></c>").repeated(11) + "</row>")
                                           << QByteArray() << "rowChars=100" << "第 1 行内容过多，无法导入（超过 100 个字符）。";
        QTest::newRow("shared string too long") << a1 << strings(1, 32768) << QString()
                                                << "单元格内容过长，无法导入（超过 32767 个字符）。";
        // Eleven entries against a limit of 10.
        QTest::newRow("too many shared strings") << a1 << strings(11, 1) << "sharedStrings=10"
                                                 << "文件中的文字过多，无法导入（超过 10 条）。";
        // Five entries of 30 characters total 150 against a limit of 100.
        QTest::newRow("shared strings too long together") << a1 << strings(5, 30) << "sharedChars=100"
                                                          << "文件中的文字过多，无法导入（合计超过 100 个字符）。";
        // The sheet part unpacks to more than 40 bytes.
        QTest::newRow("entry larger than its limit") << a1 << QByteArray() << "entryBytes=40"
                                                     << "文件过大，无法导入（解压后超过 40 字节）。";
        // 300 levels of nesting are refused as an abnormal structure.
        QTest::newRow("deep nesting") << rows(QByteArray("<x>").repeated(300) + QByteArray("</x>").repeated(300)) << QByteArray()
                                      << QString() << "文件格式不正确，无法导入（内容结构异常）。";
        QByteArray attributes;
        // Gives one cell 3000 attributes, each with a quoted ">" as its value.
        for (int i = 0; i < 3000; ++i) attributes += " a" + QByteArray::number(i) + "=\">\"";
        QTest::newRow("thousands of attributes") << rows("<row r=\"1\"><c" + attributes + "><v>1</v></c></row>") << QByteArray()
                                                 << QString() << "文件格式不正确，无法导入（内容结构异常）。";
        // 2 << 20 gives 2 MiB of blanks in one text run, past the 1 MB limit.
        QTest::newRow("megabytes of blanks") << rows("<row r=\"1\">" + QByteArray(2 << 20, ' ') + "</row>") << QByteArray()
                                             << QString() << "文件中有内容过长，无法导入（一段文字超过 1 MB）。";
    }
    void hostileXlsx()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QByteArray, shared);
        QFETCH(QString, limit);
        QFETCH(QString, expected);
        SpreadsheetReader r;
        SpreadsheetReader::Limits limits;
        // The limit text "name=value" is split at the '='; an empty text leaves every limit as
        // shipped, and an unknown name fails the test.
        const QString name = limit.section(u'=', 0, 0);
        const qint64 value = limit.section(u'=', 1).toLongLong();
        if (name == u"rows") limits.rows = int(value);
        else if (name == u"rowChars") limits.rowChars = int(value);
        else if (name == u"sharedStrings") limits.sharedStrings = int(value);
        else if (name == u"sharedChars") limits.sharedChars = value;
        else if (name == u"entryBytes") limits.entryBytes = value;
        else QVERIFY(name.isEmpty());
        // Limits are set before open, since some refusals come at open.
        r.setLimits(limits);
        int rows = 0;
        const bool read = r.open(rawXlsx(QStringLiteral("hostile.xlsx"), sheet, shared))
            && r.readRows(0, 1, 0, [&](int, const QVariantList &) { return ++rows, true; });
        QVERIFY(!read);
        QCOMPARE(r.errorString(), expected);
    }

    // The column part of "XFD99999999999" is the last column; its row part
    // is not read. A dimension past the last row is not believed.
    void lastColumnWithAnOverlongRow()
    {
        SpreadsheetReader r;
        QVERIFY(r.open(rawXlsx(QStringLiteral("xfd.xlsx"),
            "<worksheet><dimension ref=\"A1:XFD99999999999\"/><sheetData><row r=\"1\">"
            "<c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c>"
            "<c r=\"XFD99999999999\" t=\"inlineStr\"><is><t>last</t></is></c>"
            "</row></sheetData></worksheet>")));
        const auto rows = readAll(r, 0);
        QCOMPARE(rows.size(), 1);
        // The row holds all 16384 cells and ends at XFD with "last"; the huge row part of the
        // reference does not fail the read.
        QCOMPARE(rows.first().second.size(), 16384);
        QCOMPARE(rows.first().second.last().toString(), QStringLiteral("last"));
        const auto used = r.usedRange(0);
        QCOMPARE(used.rows, 1);
        QCOMPARE(used.columns, 16384);
    }

    void csvLimits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<bool>("atOpen");
        QTest::addColumn<QString>("expected");
        // 2000 bytes against csvBytes 1000 is refused at open; every other case opens and then
        // fails in readRows.
        QTest::newRow("file too large") << QByteArray(2000, 'x') << "csvBytes=1000" << true
                                        << "文件过大，无法导入（CSV 文件超过 1000 字节）。";
        QTest::newRow("too many rows") << QByteArray("a\n").repeated(11) << "rows=10" << false
                                       << "行数过多，无法导入（超过 10 行）。";
        // Eleven empty lines count as eleven rows.
        QTest::newRow("blank lines count as rows") << QByteArray("\r\n").repeated(11) << "rows=10" << false
                                                   << "行数过多，无法导入（超过 10 行）。";
        // Row 2 holds a quoted field of 32768 characters.
        QTest::newRow("field too long") << "a,b\nc,\"" + QByteArray(32768, 'x') + "\"\n" << QString() << false
                                        << "第 2 行有单元格内容过长，无法导入（超过 32767 个字符）。";
        // Ten runs of "0123456789," plus an x make 111 characters on one line.
        QTest::newRow("row too long") << QByteArray("0123456789,").repeated(10) + "x\n" << "rowChars=100" << false
                                      << "第 1 行内容过多，无法导入（超过 100 个字符）。";
        // Two hundred line breaks inside one quoted field make a single row of over 100
        // characters.
        QTest::newRow("quoted line breaks past the row limit") << "\"" + QByteArray("\n").repeated(200) + "\"" << "rowChars=100"
                                                               << false << "第 1 行内容过多，无法导入（超过 100 个字符）。";
    }
    void csvLimits()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, limit);
        QFETCH(bool, atOpen);
        QFETCH(QString, expected);
        SpreadsheetReader::Limits limits;
        // Limit texts are matched by prefix here, and only int limits are set.
        const int value = limit.section(u'=', 1).toInt();
        if (limit.startsWith(u"csvBytes")) limits.csvBytes = value;
        else if (limit.startsWith(u"rows")) limits.rows = value;
        else if (limit.startsWith(u"rowChars")) limits.rowChars = value;
        SpreadsheetReader r;
        r.setLimits(limits);
        const bool opened = r.open(writeBytes(QStringLiteral("hostile.csv"), bytes));
        // atOpen says whether open itself must fail; otherwise readRows must fail, and both leave
        // the expected text in errorString.
        QCOMPARE(opened, !atOpen);
        if (opened) QVERIFY(!r.readRows(0, 1, 0, [](int, const QVariantList &) { return true; }));
        QCOMPARE(r.errorString(), expected);
    }

    // The file is read in pieces of 64 KB: a character and a quoted field cut
    // by the end of a piece come out whole, in UTF-8 and in GB18030.
    void csvAcrossPieces_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<int>("width");   // bytes of "好"
        QTest::newRow("utf-8") << QByteArray("UTF-8") << 3;
        QTest::newRow("gb18030") << QByteArray("GB18030") << 2;
    }
    void csvAcrossPieces()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(int, width);
        QStringEncoder encode(encoding.constData());
        // The test stops early if no encoder exists for the name.
        QVERIFY(encode.isValid());
        QString text;
        QStringList expected;
        // 3000 short rows come before the long field, and their names are the expected second
        // cells.
        for (int i = 0; i < 3000; ++i) {
            const QString name = QStringLiteral("张三%1").arg(i);
            text += QStringLiteral("S%1,%2\r\n").arg(i).arg(name);
            expected << name;
        }
        const QString head = QStringLiteral("引号内,\n\"\"换行");
        // Pad the row so that the first piece ends inside a "好".
        const qsizetype start = QByteArray(encode.encode(text + QStringLiteral("Q,\"") + head)).size();
        // pad makes start + pad leave a remainder of 65535 modulo width, so the 64 KB boundary
        // falls one byte into a 好. With width 3 and start 50000, pad is 1 and 65536 − 50001 =
        // 15535 = 3·5178 + 1. Adding width before the last modulo keeps pad non-negative if start
        // passes 65535.
        const int pad = int(((65536 - start - 1) % width + width) % width);
        // head puts a comma, a line break and a doubled quote into the same quoted field, so quote
        // state must also carry across pieces.
        const QString quoted = head + QString(30000, u'好');
        text += QStringLiteral("Q") + QString(pad, u'x') + QStringLiteral(",\"") + quoted + QStringLiteral("\"\r\nlast,末行");
        // The expected cell has the doubled quote read as one.
        expected << QString(quoted).replace(QStringLiteral("\"\""), QStringLiteral("\"")) << QStringLiteral("末行");
        const QString file = writeBytes(QStringLiteral("pieces.csv"), encode.encode(text));
        SpreadsheetReader r;
        QVERIFY(r.open(file));
        QStringList seen;
        QVERIFY(r.readRows(0, 1, 0, [&](int, const QVariantList &cells) {
            seen << cells.value(1).toString();
            return true;
        }));
        QCOMPARE(seen.size(), expected.size());
        QCOMPARE(seen, expected);
    }

    void brokenZipIsAnError()
    {
        SpreadsheetReader r;
        // The bytes start like a zip file but are not one; the error string must not be empty.
        QVERIFY(!r.open(writeBytes(QStringLiteral("broken.xlsx"), QByteArray("PK\x03\x04 not really a zip"))));
        QVERIFY(!r.errorString().isEmpty());
        // A file that does not exist also fails to open.
        QVERIFY(!r.open(path(QStringLiteral("missing.xlsx"))));
    }

    void serialDates_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("2023-03-15") << 45000.0 << false << QDateTime(QDate(2023, 3, 15), QTime(0, 0));
        // The fraction .5 is noon.
        QTest::newRow("noon") << 45000.5 << false << QDateTime(QDate(2023, 3, 15), QTime(12, 0));
        // In the 1900 system serial 60 stands for the nonexistent 1900-02-29, so serials 59 and 61
        // fall on consecutive days.
        QTest::newRow("before the phantom leap day") << 59.0 << false << QDateTime(QDate(1900, 2, 28), QTime(0, 0));
        QTest::newRow("after it") << 61.0 << false << QDateTime(QDate(1900, 3, 1), QTime(0, 0));
        // In the 1904 system serial 0 is 1904-01-01.
        QTest::newRow("1904 system") << 0.0 << true << QDateTime(QDate(1904, 1, 1), QTime(0, 0));
        // A negative serial gives an invalid QDateTime.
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
        // Round trips through ColumnLetters: 26 is Z, 27 AA, 28 AB, 52 AZ and 702 ZZ.
        for (int n : {1, 26, 27, 28, 52, 702}) QCOMPARE(SpreadsheetReader::columnNumber(ColumnLetters(n)), n);
        // Lower-case letters count like upper-case ones.
        QCOMPARE(SpreadsheetReader::columnNumber(QStringLiteral("ab")), 28);
        QCOMPARE(SpreadsheetReader::columnNumber(QStringLiteral("XFD")), 16384);
        // Empty text, digits, a reference with a row, signs, four letters and anything past XFD
        // (16384) all give 0; ZZZ would be 18278.
        for (const char *bad : {"", "1", "A1", "-", "ABCD", "XFE", "ZZZ"}) QCOMPARE(SpreadsheetReader::columnNumber(QLatin1String(bad)), 0);
    }
};

// The reader tests create only a core application, with no widgets.
QTEST_GUILESS_MAIN(TestSpreadsheetReader)
#include "tst_spreadsheetreader.moc"
