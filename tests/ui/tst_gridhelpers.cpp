/*
 * Exercises the grid helpers: spreadsheet column letters, workbook (xlsx) export from a
 * query-backed DataGrid and from a plain header-ordered model, and striped painting of grid rows.
 * Each export test builds its data through ExportFixture, calls an export function, then unzips
 * the workbook and searches the sheet XML for cells by reference, such as C4 or A6.
 * MessageRecorder captures any message box shown during a call, so a test can require none or
 * exactly one. Tests that pass a file name write into a QTemporaryDir, so their workbooks do not
 * outlive the run.
 */
#include "MessageRecorder.h"
#include "TestDb.h"
#include "ZipEntry.h"

#include "db/Money.h"
#include "db/Sql.h"
#include "ui/DataGrid.h"
#include "ui/GridExport.h"
#include "ui/GridHelpers.h"
#include "core/PagedQueryModel.h"
#include "ui/SimpleGrid.h"

#include <QHeaderView>
#include <QTemporaryDir>
#include <QtTest>

namespace {


// Three rows of t_exp behind a PagedQueryModel and a DataGrid, built again for each test so every
// test starts from the same data. The notes column is declared but hidden, which lets the export
// tests require that a hidden column's caption and values are left out.
struct ExportFixture {
    Database db = TestDb::fresh();
    PagedQueryModel model{db};
    DataGrid grid;

    ExportFixture()
    {
        Sql::exec(db, QStringLiteral("CREATE TABLE t_exp (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(60), price NUMERIC(19,4), "
                                     "d TIMESTAMP, notes VARCHAR(60))"));
        // The first name holds XML's special characters, so the export must write it escaped as
        // &lt;A&amp;B&gt;.
        const QStringList names = {"甲 <A&B>", "乙", "丙"};
        // Prices are 12.5 times the row number: ids 1, 2 and 3 get 12.5, 25 and 37.5, and every
        // row carries the same timestamp and the same hidden note.
        for (int i = 0; i < names.size(); ++i)
            Sql::exec(db, QStringLiteral("INSERT INTO t_exp (id, name, price, d, notes) VALUES (?, ?, ?, ?, ?)"),
                      {i + 1, names[i], QVariant::fromValue(Money::parse(QStringLiteral("12.5")) * Money::fromInt(i + 1)),
                       QStringLiteral("2024-05-01 13:45:00"), QStringLiteral("内部备注")});
        GridColumn notes{QStringLiteral("notes"), QStringLiteral("备注"), 80};
        notes.visible = false;
        model.setColumns({{QStringLiteral("id"), QStringLiteral("编号"), 50, ColumnKind::Int},
                          {QStringLiteral("name"), QStringLiteral("名称"), 200},
                          {QStringLiteral("price"), QStringLiteral("单价"), 80, ColumnKind::Money},
                          {QStringLiteral("d"), QStringLiteral("日期"), 120, ColumnKind::DateTime},
                          notes});
        // The grid gets the model before the query runs, and display formats are applied last,
        // once the columns and rows exist.
        grid.setQueryModel(&model);
        model.setQuery(QStringLiteral("SELECT id, name, price, d, notes FROM t_exp"), {}, QStringLiteral("id"));
        SetFieldDisplayFormats(&model);
    }
    ~ExportFixture() { db.close(); }
};

} // namespace

class TestGridHelpers : public QObject {
    Q_OBJECT
private slots:
    // Set once before any test, so every export in the run sees the same environment.
    void initTestCase() { qputenv("VANDREL_NO_OPEN", "1"); }

    // Columns are numbered from 1 and written in base 26 with no zero digit: 53 is 2×26+1, giving
    // B then A, "BA"; 702 is 26×26+26, "ZZ". Numbers outside 1..702, zero or any that would need a
    // third letter, give an empty string.
    void columnLetters_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("letters");
        QTest::newRow("1") << 1 << "A";
        QTest::newRow("26") << 26 << "Z";
        QTest::newRow("27") << 27 << "AA";
        QTest::newRow("52") << 52 << "AZ";
        QTest::newRow("53") << 53 << "BA";
        QTest::newRow("701") << 701 << "ZY";
        QTest::newRow("702") << 702 << "ZZ";
        QTest::newRow("0") << 0 << "";
        QTest::newRow("703") << 703 << "";
    }

    void columnLetters()
    {
        QFETCH(int, n);
        QFETCH(QString, letters);
        QCOMPARE(ColumnLetters(n), letters);
    }

    // Title and subtitle take rows 1 and 2 and the visible captions row 3, so the three data rows
    // land in rows 4 to 6 and no cell A7 may exist.
    void exportWritesReadableWorkbook()
    {
        ExportFixture fx;
        QTemporaryDir dir;
        ExportOptions options;
        options.fileName = dir.filePath(QStringLiteral("out.xlsx"));
        MessageRecorder rec;
        // The export returns the path it wrote, and no message may be shown on success.
        QCOMPARE(ExportGridToExcel(&fx.grid, QStringLiteral("测试标题"), QStringLiteral("副标题"), options), options.fileName);
        QVERIFY(rec.shown.isEmpty());
        const QString sheet = QString::fromUtf8(zipEntry(options.fileName, "xl/worksheets/sheet1.xml"));
        QVERIFY2(!sheet.isEmpty(), "no sheet1.xml in the workbook");
        // Title row 1, subtitle row 2, captions row 3 of the visible columns, data from row 4.
        QVERIFY(sheet.contains(QStringLiteral("<c r=\"A1\"")));
        QVERIFY(sheet.contains(QStringLiteral("测试标题")));
        QVERIFY(sheet.contains(QStringLiteral("副标题")));
        QVERIFY(sheet.contains(QStringLiteral("名称")));
        // Neither the hidden column's caption nor its stored note may appear anywhere in the
        // sheet.
        QVERIFY(!sheet.contains(QStringLiteral("备注")));
        QVERIFY(!sheet.contains(QStringLiteral("内部备注")));
        QVERIFY(sheet.contains(QStringLiteral("甲 &lt;A&amp;B&gt;")));
        // Timestamps are written to the minute, without the stored seconds.
        QVERIFY(sheet.contains(QStringLiteral("2024-05-01 13:45")));
        // Price is the third visible column, C, so C4 holds the first row's 12.5 as a numeric
        // value cell rather than text; A6 holds the last id, 3.
        QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"C4\"[^>]*><v>12.5</v></c>"))));
        QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"A6\"[^>]*><v>3</v></c>"))));
        QVERIFY(!sheet.contains(QStringLiteral("r=\"A7\"")));
        const QString styles = QString::fromUtf8(zipEntry(options.fileName, "xl/styles.xml"));
        // The styles part must include this exact colour value.
        QVERIFY(styles.contains(QStringLiteral("FF0000FF")));
    }

    // With no options the workbook goes to the system temp folder, and the '/' in the title must
    // not become a folder in the file name. The test removes the file itself, since no
    // QTemporaryDir owns it.
    void exportToTemporaryFileByDefault()
    {
        ExportFixture fx;
        const QString path = ExportGridToExcel(&fx.grid, QStringLiteral("租赁/信息表"), QString());
        QVERIFY(!path.isEmpty());
        QVERIFY(QFileInfo(path).absolutePath() == QFileInfo(QDir::tempPath()).absoluteFilePath());
        QVERIFY(!QFileInfo(path).fileName().contains(QLatin1Char('/')));
        QVERIFY(!zipEntry(path, "xl/worksheets/sheet1.xml").isEmpty());
        QFile::remove(path);
    }

    // A folder that cannot exist makes the save fail: the call returns an empty path, shows
    // exactly one failure message and leaves no file behind.
    void exportFailureIsReported()
    {
        ExportFixture fx;
        ExportOptions options;
        options.fileName = QStringLiteral("/nonexistent-folder/x/out.xlsx");
        MessageRecorder rec;
        QVERIFY(ExportGridToExcel(&fx.grid, QStringLiteral("t"), QString(), options).isEmpty());
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("Excel 文件保存失败!")});
        QVERIFY(!QFile::exists(options.fileName));
    }

    void plainModelExportsWhatTheHeaderShows()
    {
        // A modal window's small grid: texts as shown, hidden and moved columns as the header has them.
        TSimpleGrid grid;
        grid.setColumns({QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("内部"), QStringLiteral("数量")});
        grid.setRows({{QStringLiteral("001"), QStringLiteral("甲 <A&B>"), QStringLiteral("x"), QString()},
                      {QStringLiteral("002"), QStringLiteral("乙"), QStringLiteral("y"), QStringLiteral("3")}});
        // Hiding column 2 and moving section 1 to the front leaves the header order 名称, 编号, 数量,
        // which the export writes to columns A to C.
        grid.setColumnHidden(2, true);
        grid.horizontalHeader()->moveSection(1, 0);
        QTemporaryDir dir;
        ExportOptions options;
        options.fileName = dir.filePath(QStringLiteral("simple.xlsx"));
        options.openAfterwards = false;
        MessageRecorder rec;
        QCOMPARE(ExportModelToExcel(grid.model(), grid.horizontalHeader(), QStringLiteral("终端表"), QString(), options),
                 options.fileName);
        QVERIFY(rec.shown.isEmpty());
        const QString sheet = QString::fromUtf8(zipEntry(options.fileName, "xl/worksheets/sheet1.xml"));
        const QString strings = QString::fromUtf8(zipEntry(options.fileName, "xl/sharedStrings.xml"));
        // Text may be written inline in the sheet or into the shared-strings part, so searches run
        // over both.
        const QString all = sheet + strings;
        QVERIFY(all.contains(QStringLiteral("终端表")));
        QVERIFY(all.contains(QStringLiteral("甲 &lt;A&amp;B&gt;")));
        QVERIFY(!all.contains(QStringLiteral("内部")));
        QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"A3\"[^>]*><is><t>名称</t>"))));   // the header's order
        QVERIFY(!sheet.contains(QStringLiteral("r=\"D3\"")));     // three columns
        QVERIFY(sheet.contains(QStringLiteral("r=\"C5\"")));      // the second row's count
        QVERIFY(!sheet.contains(QStringLiteral("r=\"C4\"")));     // an empty cell stays empty
        QVERIFY(!sheet.contains(QStringLiteral("r=\"A6\"")));
    }

    // Samples one pixel per row, 6 pixels inside the right edge of the name column and at the
    // row's vertical middle: row 1 must carry the stripe colour, row 0 must not, and the selected
    // row 2 must show the palette's highlight.
    void rowsAreStripedAndSelectionHighlighted()
    {
        ExportFixture fx;
        fx.grid.resize(600, 200);
        fx.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fx.grid));
        fx.grid.selectRow(2);
        const QImage img = fx.grid.viewport()->grab().toImage();
        const int nameRight = fx.grid.columnViewportPosition(1) + fx.grid.columnWidth(1) - 6;
        // Viewport coordinates are scaled by the grabbed image's size over the viewport's, so the
        // sample hits the same spot when the image has more pixels than the widget.
        auto pixel = [&](int row) { return QColor(img.pixel(nameRight * img.width() / fx.grid.viewport()->width(),
                                                             (row * DataGrid::RowHeight + DataGrid::RowHeight / 2)
                                                                 * img.height() / fx.grid.viewport()->height())); };
        QCOMPARE(pixel(1), DrawStripedGridCell::stripeColor());
        QVERIFY(pixel(0) != DrawStripedGridCell::stripeColor());
        QCOMPARE(pixel(2), fx.grid.palette().color(QPalette::Active, QPalette::Highlight));
        // Rows keep a fixed height, which the row * RowHeight arithmetic of the sampling also
        // relies on.
        QCOMPARE(fx.grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    }
};

QTEST_MAIN(TestGridHelpers)
#include "tst_gridhelpers.moc"
