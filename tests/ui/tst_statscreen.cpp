/*
 * Qt Test suite for a statistics screen built from a descriptor and for the grid, chart, export
 * and layout helpers around it. Before each test, `init` gives the suite a fresh database with
 * five sales rows, grants export and clears the screen's ini sections, so no layout or chart state
 * carries over between tests. `SalesScreen` opens the screen, sets the May 2024 range and runs the
 * query, and its `column` helper reads the shown values back. The tests then check the totals row,
 * ranks, sorting, locate, export, saved layout, chart data, error handling and export rights. The
 * last tests use the chart builder, `PeriodStart` and a list screen on their own, without the SQL
 * fixture.
 */
#include "MessageRecorder.h"
#include "TestDb.h"

#include "core/AppPaths.h"
#include "core/DataModule.h"
#include "core/IniFile.h"
#include "core/ItemGridModel.h"
#include "core/RowsModel.h"
#include "core/Statistics.h"
#include "db/DbError.h"
#include "db/Money.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "ui/ChartPanel.h"
#include "ui/DataGrid.h"
#include "ui/GridColumns.h"
#include "ui/GridExport.h"
#include "ui/GridHelpers.h"
#include "ui/ListScreen.h"
#include "core/SpreadsheetReader.h"
#include "ui/StatScreen.h"

#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Grid section for the column layout; `_sx` and `_chart` are added to it for the column order and
// chart visibility, and `init` clears all three.
const QString kSection = QStringLiteral("DBGrid1_TestStatSum");

// Sales per store over a range of days, computed in SQL with the values
// bound; amounts are chosen so that adding them as doubles would not give
// the exact total.
QVector<QVariantList> salesByStore(const Database &db, const StatFilterValues &f)
{
    // Checking the "chkFail" filter throws here, so a test can make the query fail on demand and
    // see how the screen handles it.
    if (f.flag(QStringLiteral("chkFail"))) throw DbError(QStringLiteral("统计失败"));
    // The rank column is a constant 0 in SQL and is never read back; `salesDesc` names "mc" as the
    // rank field, and the tests expect 1, 2, 3 there in result order.
    QString sql = QStringLiteral("SELECT 0 AS mc, store, COUNT(*) AS cnt, SUM(amount) AS amount, MIN(d) AS first_day "
                                 "FROM t_sales WHERE d >= ? AND d < ?");
    // The range is half-open and ends at midnight after the last day, so the whole last day is
    // included. With to = 2024-05-31 the bound is 2024-06-01 00:00, which drops 北店's 2024-06-01
    // 08:00 sale.
    QVariantList binds{QDateTime(f.from, QTime(0, 0)), QDateTime(f.to.addDays(1), QTime(0, 0))};
    // An empty store box adds no condition, so every store in the range is grouped.
    if (!f.text(QStringLiteral("edtStore")).isEmpty()) {
        sql += QStringLiteral(" AND store = ?");
        binds << f.text(QStringLiteral("edtStore"));
    }
    // Descending total amount gives the rank order: 西店 10.05, 南店 0.7, 东店 0.3.
    sql += QStringLiteral(" GROUP BY store ORDER BY SUM(amount) DESC");
    QSqlQuery q = Sql::exec(db, sql, binds);
    QVector<QVariantList> rows;
    // Values are read by position, skipping the rank at 0. The sum goes through Money rather than
    // a double, so 0.1 + 0.2 stays exact.
    while (q.next())
        rows << QVariantList{QVariant(), q.value(1).toString(), q.value(2).toLongLong(),
                             QVariant::fromValue(Money::fromVariant(q.value(3))), Sql::toDateTime(q.value(4))};
    return rows;
}

// Describes the screen: a date range whose editors are named "dtpDateFrom" and "dtpDateTo", a
// store text box and a fail check box. Count and amount are summed into a totals row labelled in
// the store column.
StatScreenDesc salesDesc()
{
    StatScreenDesc d;
    d.caption = QStringLiteral("门店销售统计");
    d.objectName = QStringLiteral("TFrmTestStatSum");
    d.gridSection = kSection;
    d.exportTitle = QStringLiteral("门店销售统计表");
    d.filters = {{StatFilterKind::DateRange, QStringLiteral("dtpDate"), QStringLiteral("日期")},
                 {StatFilterKind::Text, QStringLiteral("edtStore"), QStringLiteral("门店")},
                 {StatFilterKind::Check, QStringLiteral("chkFail"), QStringLiteral("失败")}};
    GridColumn count{QStringLiteral("cnt"), QStringLiteral("笔数"), 60, ColumnKind::Int};
    count.summed = true;
    GridColumn amount{QStringLiteral("amount"), QStringLiteral("金额"), 90, ColumnKind::Money};
    amount.summed = true;
    d.query.columns = {{QStringLiteral("mc"), QStringLiteral("排名"), 40, ColumnKind::Int},
                       {QStringLiteral("store"), QStringLiteral("门店"), 100},
                       count,
                       amount,
                       {QStringLiteral("first_day"), QStringLiteral("最早"), 120, ColumnKind::DateTime}};
    d.query.compute = salesByStore;
    d.query.rankField = QStringLiteral("mc");
    d.totalsLabelField = QStringLiteral("store");
    // Reads the total from the model, not from the SQL rows, so it shows the same value as the
    // totals row: "金额:11.05" for the fixture.
    d.summary = [](const ItemGridModel &m) {
        return QStringLiteral("金额:") + m.total(QStringLiteral("amount")).value<Money>().toString(2);
    };
    // One bar per store, with amount as the only series; the tests expect the bars in result
    // order.
    d.chart = {ChartKind::BarsByCategory, QStringLiteral("store"), {QStringLiteral("amount")}, QStringLiteral("门店金额")};
    return d;
}

// Opens the screen on the days of the fixture and runs "查询".
struct SalesScreen {
    // Built from a fresh descriptor each time; `init` cleared the ini, so the layout starts from
    // the descriptor unless a test saved one.
    TStatScreen screen{salesDesc()};
    // The query runs inside the constructor, so the grid is already filled when a test gets the
    // object. An empty store means no store filter.
    explicit SalesScreen(const QString &store = {})
    {
        screen.resize(900, 500);
        screen.show();
        screen.findChild<QDateEdit *>(QStringLiteral("dtpDateFrom"))->setDate(QDate(2024, 5, 1));
        screen.findChild<QDateEdit *>(QStringLiteral("dtpDateTo"))->setDate(QDate(2024, 5, 31));
        screen.findChild<QLineEdit *>(QStringLiteral("edtStore"))->setText(store);
        screen.button(QStringLiteral("btnQuery"))->click();
    }
    GridModel *grid() const { return screen.grid()->gridModel(); }
    // Returns the display text of every row, the totals row included, so the last entry is the
    // total for summed columns and "合计" for the store column.
    QStringList column(const QString &field) const
    {
        QStringList out;
        const int c = grid()->columnOfField(field);
        for (int r = 0; r < grid()->rowCount(); ++r) out << grid()->index(r, c).data().toString();
        return out;
    }
};

// A new IniFile is opened for each read, so it shows what has been saved to disk, not an open
// screen's in-memory state.
QString ini(const QString &section, const QString &key) { return IniFile(AppPaths::iniPath()).value(section, key); }

} // namespace

class TestStatScreen : public QObject {
    Q_OBJECT
    Database m_db;

private slots:
    // Runs before each test function. `CanExport` defaults to true here, and only `exportRight`
    // changes it.
    void init()
    {
        m_db = TestDb::fresh();
        TestDb::installDataModule(m_db);
        DM_data->CanExport = true;
        IniFile file(AppPaths::iniPath());
        for (const QString &s : {kSection, kSection + QStringLiteral("_sx"), kSection + QStringLiteral("_chart")})
            file.removeSection(s);
        QVERIFY(file.save());
        // NUMERIC(19,4) stores the amounts as exact decimals, which the exact-total checks rely
        // on.
        Sql::exec(m_db, QStringLiteral("CREATE TABLE t_sales (id INTEGER NOT NULL PRIMARY KEY, store VARCHAR(20), "
                                       "amount NUMERIC(19,4), d TIMESTAMP)"));
        const struct { const char *store; const char *amount; const char *day; } sales[] = {
            {"东店", "0.1000", "2024-05-02 09:00:00"}, {"东店", "0.2000", "2024-05-03 09:00:00"},
            {"西店", "10.0500", "2024-05-02 10:00:00"}, {"南店", "0.7000", "2024-05-20 11:00:00"},
            {"北店", "99.0000", "2024-06-01 08:00:00"},
        };
        // Ids are numbered from 1 in array order. Four sales fall in May; 北店's June sale lies
        // outside the range the tests use.
        inTransaction(m_db, [&] {
            int id = 0;
            for (const auto &s : sales)
                Sql::exec(m_db, QStringLiteral("INSERT INTO t_sales (id, store, amount, d) VALUES (?, ?, ?, ?)"),
                          {++id, QString::fromUtf8(s.store), QString::fromLatin1(s.amount), QString::fromLatin1(s.day)});
        });
    }
    // Runs after each test so that the next `init` starts from a new database.
    void cleanup() { m_db.close(); }

    // Checks the May result. There are three store rows plus a totals row, and the status counts
    // only the data rows. The count total is 1 + 1 + 2 = 4.
    void showsRowsWithTotalsRankAndCount()
    {
        SalesScreen s;
        QCOMPARE(s.screen.statusLabel()->text(), QStringLiteral("合计：3"));
        QCOMPARE(s.grid()->rowCount(), 4);
        QCOMPARE(s.grid()->dataRowCount(), 3);
        QCOMPARE(s.column(QStringLiteral("store")), (QStringList{"西店", "南店", "东店", "合计"}));
        QCOMPARE(s.column(QStringLiteral("mc")), (QStringList{"1", "2", "3", ""}));
        QCOMPARE(s.column(QStringLiteral("cnt")), (QStringList{"1", "1", "2", "4"}));
        // 10.05 + 0.7 + 0.1 + 0.2, exactly.
        QCOMPARE(s.column(QStringLiteral("amount")).last(), QStringLiteral("11.05"));
        // Compared as Money rather than as text, so the total is checked exactly and not only
        // after formatting.
        QCOMPARE(s.screen.resultGrid()->total(QStringLiteral("amount")).value<Money>(), Money::fromUnits(110500));
        QCOMPARE(s.screen.summaryLabel()->text(), QStringLiteral("金额:11.05"));
        // Row 3 is the totals row, which is shown in bold.
        QVERIFY(s.grid()->index(3, 0).data(Qt::FontRole).value<QFont>().bold());
        // Opening and closing the screen each add one log row, counted by remarks.
        QCOMPARE(logCount(QStringLiteral("进入门店销售统计")), 1);
        s.screen.requestClose();
        QCOMPARE(logCount(QStringLiteral("退出门店销售统计")), 1);
    }

    // One header click sorts ascending and a second sorts descending. The rank stays with its row,
    // so sorting by amount ascending shows ranks 3, 2, 1. 西店 and 南店 tie on count 1, so the sort is
    // stable and keeps the computed order. Sorting by first day descending gives 南店 (May 20), then
    // 西店 (May 2, 10:00), then 东店 (May 2, 09:00).
    void titleClickSortsAndKeepsTotalsLast_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("stores");
        QTest::addColumn<QStringList>("ranks");
        QTest::newRow("amount ascending") << "amount" << 1 << QStringList{"东店", "南店", "西店", "合计"}
                                          << QStringList{"3", "2", "1", ""};
        QTest::newRow("amount descending") << "amount" << 2 << QStringList{"西店", "南店", "东店", "合计"}
                                           << QStringList{"1", "2", "3", ""};
        QTest::newRow("count keeps ties in computed order") << "cnt" << 1 << QStringList{"西店", "南店", "东店", "合计"}
                                                            << QStringList{"1", "2", "3", ""};
        QTest::newRow("date") << "first_day" << 2 << QStringList{"南店", "西店", "东店", "合计"}
                              << QStringList{"2", "1", "3", ""};
    }

    void titleClickSortsAndKeepsTotalsLast()
    {
        QFETCH(QString, field);
        QFETCH(int, clicks);
        QFETCH(QStringList, stores);
        QFETCH(QStringList, ranks);
        SalesScreen s;
        const int c = s.grid()->columnOfField(field);
        // Emitting the header's `sectionClicked` signal directly stands in for a mouse click on
        // the title.
        for (int i = 0; i < clicks; ++i) s.screen.grid()->horizontalHeader()->sectionClicked(c);
        QCOMPARE(s.column(QStringLiteral("store")), stores);
        QCOMPARE(s.column(QStringLiteral("mc")), ranks);
        QCOMPARE(s.grid()->sortField(), field);
        QCOMPARE(s.screen.grid()->horizontalHeader()->sortIndicatorSection(), c);
        // Quick locate searches the rows in the order shown, never the totals.
        QCOMPARE(s.grid()->locate(s.grid()->columnOfField(QStringLiteral("store")), QStringLiteral("南"), true),
                 stores.indexOf(QStringLiteral("南店")));
        QCOMPARE(s.grid()->locate(s.grid()->columnOfField(QStringLiteral("store")), QStringLiteral("合计"), true), -1);
    }

    void exportWritesRowsAndTotalsAsShown()
    {
        SalesScreen s;
        // Column 4 is "最早", so only four columns reach the sheet.
        s.screen.grid()->setVisibleAt(4, false);   // "最早" hidden: not exported
        QTemporaryDir dir;
        ExportOptions options;
        options.fileName = dir.filePath(QStringLiteral("stat.xlsx"));
        options.openAfterwards = false;
        QCOMPARE(ExportGridToExcel(s.screen.grid(), QStringLiteral("门店销售统计表"), QString(), options), options.fileName);

        SpreadsheetReader reader;
        QVERIFY2(reader.open(options.fileName), qPrintable(reader.errorString()));
        QMap<int, QVariantList> rows;
        // Rows are keyed by their spreadsheet row number: the title is row 1, the headers row 3,
        // the data rows 4 to 6 and the totals row 7. Numbers read back as doubles, and the totals
        // row has no rank.
        QVERIFY(reader.readRows(0, 1, 0, [&](int row, const QVariantList &cells) {
            rows.insert(row, cells);
            return true;
        }));
        QCOMPARE(rows.value(1).value(0).toString(), QStringLiteral("门店销售统计表"));
        QCOMPARE(rows.value(3), (QVariantList{QStringLiteral("排名"), QStringLiteral("门店"), QStringLiteral("笔数"), QStringLiteral("金额")}));
        QCOMPARE(rows.value(4), (QVariantList{1.0, QStringLiteral("西店"), 1.0, 10.05}));
        QCOMPARE(rows.value(6), (QVariantList{3.0, QStringLiteral("东店"), 2.0, 0.3}));
        QCOMPARE(rows.value(7), (QVariantList{QVariant(), QStringLiteral("合计"), 4.0, 11.05}));
        // Six rows are 1, 3, 4, 5, 6 and 7. The subtitle passed as an empty QString leaves row 2
        // absent.
        QCOMPARE(rows.size(), 6);   // the empty subtitle row is no row
    }

    void layoutIsKeptInSysIni()
    {
        {
            SalesScreen s;
            // Opening the screen already writes the column-order section.
            QCOMPARE(ini(kSection + QStringLiteral("_sx"), QStringLiteral("FieldName2")), QStringLiteral("store,门店,"));
            DataGrid *g = s.screen.grid();
            // Moves the amount column to the first visual position; the later checks use the
            // visual index 0.
            g->horizontalHeader()->moveSection(3, 0);   // "金额" first
            g->setWidthAt(0, 150);
            g->setVisibleAt(4, false);
            QVERIFY(SaveGridColumns(g, kSection));
            // Width and visibility go to the grid section, the order to its `_sx` section. The
            // screen is destroyed at the end of this block before the second one is opened.
            QVERIFY(SaveGridColumnOrder(g, kSection + QStringLiteral("_sx")));
        }
        SalesScreen s;
        DataGrid *g = s.screen.grid();
        QCOMPARE(g->fieldAt(0), QStringLiteral("amount"));
        QCOMPARE(g->widthAt(0), 150);
        QVERIFY(!g->isVisibleAt(4));
        // The rebound grid still shows the right values and the totals.
        QCOMPARE(g->gridModel()->index(3, g->logicalAt(0)).data().toString(), QStringLiteral("11.05"));
        QCOMPARE(s.screen.statusLabel()->text(), QStringLiteral("合计：3"));
    }

    void chartFollowsTheResultAndCanBeHidden()
    {
        {
            SalesScreen s;
            ChartPanel *chart = s.screen.chartPanel();
            QVERIFY(chart);
            // The grid is the first widget of the splitter, and the chart panel sits beside it.
            QCOMPARE(s.screen.companionSplitter()->widget(0), static_cast<QWidget *>(s.screen.grid()));
            QCOMPARE(chart->chartData().categories, (QStringList{"西店", "南店", "东店"}));
            QCOMPARE(chart->chartData().series.value(0).name, QStringLiteral("金额"));
            QCOMPARE(chart->chartData().series.value(0).values, (QVector<double>{10.05, 0.7, 0.3}));
            QCOMPARE(chart->chart()->series().size(), 1);
            // Sorting the grid does not reorder the ranking's bars.
            s.screen.grid()->horizontalHeader()->sectionClicked(s.grid()->columnOfField(QStringLiteral("amount")));
            QCOMPARE(chart->chartData().categories, (QStringList{"西店", "南店", "东店"}));
            s.screen.findChild<QLineEdit *>(QStringLiteral("edtStore"))->setText(QStringLiteral("东店"));
            // Running the query again rebuilds the chart from the new result, here only 东店.
            s.screen.runQuery();
            QCOMPARE(chart->chartData().categories, QStringList{"东店"});
            s.screen.button(QStringLiteral("btnChart"))->click();
            QVERIFY(!s.screen.isChartShown());
        }
        // The chart's visibility is saved when it is toggled or when the screen closes, and the
        // next screen reads it back hidden with its button unchecked.
        QCOMPARE(ini(kSection + QStringLiteral("_chart"), QStringLiteral("Visible")), QStringLiteral("0"));
        SalesScreen s;
        QVERIFY(!s.screen.isChartShown());
        QVERIFY(!s.screen.button(QStringLiteral("btnChart"))->isChecked());
    }

    // Row order is 2024年12月, 其他, 2024年9月, 2023年12月. Period bars sort by time with 其他 last, and 4
    // rows under a limit of 60 are not truncated. With a limit of 2, the line chart keeps 2024年12月
    // and 其他. Category bars keep the first three rows in row order.
    void chartOrdersPeriodsByTime_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("maxPoints");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<bool>("truncated");
        QTest::newRow("bars by period") << int(ChartKind::BarsByPeriod) << 60
                                        << QStringList{"2023年12月", "2024年9月", "2024年12月", "其他"} << false;
        QTest::newRow("line keeps the latest") << int(ChartKind::LineOverTime) << 2
                                               << QStringList{"2024年12月", "其他"} << true;
        QTest::newRow("categories keep their order") << int(ChartKind::BarsByCategory) << 3
                                                     << QStringList{"2024年12月", "其他", "2024年9月"} << true;
    }

    void chartOrdersPeriodsByTime()
    {
        QFETCH(int, kind);
        QFETCH(int, maxPoints);
        QFETCH(QStringList, categories);
        QFETCH(bool, truncated);
        // A plain rows model stands in for a grid, so the chart builder is tested without a
        // screen.
        RowsModel rows({QStringLiteral("hj"), QStringLiteral("SumDay")});
        rows.setRows({{QStringLiteral("2024年12月"), 5}, {QStringLiteral("其他"), 1}, {QStringLiteral("2024年9月"), 3},
                      {QStringLiteral("2023年12月"), 2}});
        const ChartData data = BuildChartData(&rows, {ChartKind(kind), QStringLiteral("hj"), {QStringLiteral("SumDay")}, {}, maxPoints});
        QCOMPARE(data.categories, categories);
        QCOMPARE(data.truncated, truncated);
        QCOMPARE(data.series.value(0).values.size(), categories.size());
    }

    // Day, timestamp, month, Chinese month, Chinese year and QDate labels map to the first day of
    // their period. A store name and month 13 give a null QDate.
    void periodStart_data()
    {
        QTest::addColumn<QVariant>("label");
        QTest::addColumn<QDate>("start");
        QTest::newRow("day") << QVariant(QStringLiteral("2024-05-06")) << QDate(2024, 5, 6);
        QTest::newRow("time") << QVariant(QStringLiteral("2024-05-06 10:00:00")) << QDate(2024, 5, 6);
        QTest::newRow("month") << QVariant(QStringLiteral("2024-05")) << QDate(2024, 5, 1);
        QTest::newRow("chinese month") << QVariant(QStringLiteral("2024年5月")) << QDate(2024, 5, 1);
        QTest::newRow("chinese year") << QVariant(QStringLiteral("2024年")) << QDate(2024, 1, 1);
        QTest::newRow("date value") << QVariant(QDate(2024, 2, 29)) << QDate(2024, 2, 29);
        QTest::newRow("store name") << QVariant(QStringLiteral("东店")) << QDate();
        QTest::newRow("bad month") << QVariant(QStringLiteral("2024-13")) << QDate();
    }

    void periodStart()
    {
        QFETCH(QVariant, label);
        QFETCH(QDate, start);
        QCOMPARE(PeriodStart(label), start);
    }

    // After a failed run, the earlier result and its totals row are gone: the grid has 0 rows, the
    // status reads 0 and the chart has no categories.
    void serviceErrorLeavesTheGridEmpty()
    {
        SalesScreen s;
        QCOMPARE(s.grid()->rowCount(), 4);
        s.screen.findChild<QCheckBox *>(QStringLiteral("chkFail"))->setChecked(true);
        // Records the message boxes shown from here on; the thrown text becomes the first one.
        MessageRecorder rec;
        QVERIFY(!s.screen.runStatistics());
        QCOMPARE(rec.shown.value(0).text, QStringLiteral("统计失败"));
        QCOMPARE(s.grid()->rowCount(), 0);
        QCOMPARE(s.screen.statusLabel()->text(), QStringLiteral("合计：0"));
        QVERIFY(s.screen.chartPanel()->chartData().categories.isEmpty());
        // Nothing to export from an empty result.
        s.screen.exportGrid();
        QVERIFY(rec.shown.size() == 1);
    }

    // The export button is disabled only when the descriptor needs the right and `CanExport` is
    // false.
    void exportRight_data()
    {
        QTest::addColumn<bool>("needsRight");
        QTest::addColumn<bool>("canExport");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("right held") << true << true << true;
        QTest::newRow("right missing") << true << false << false;
        QTest::newRow("offered to all") << false << false << true;
    }

    void exportRight()
    {
        QFETCH(bool, needsRight);
        QFETCH(bool, canExport);
        QFETCH(bool, enabled);
        DM_data->CanExport = canExport;
        StatScreenDesc d = salesDesc();
        d.exportNeedsRight = needsRight;
        TStatScreen screen(d);
        screen.show();
        QCOMPARE(screen.button(QStringLiteral("btnExport"))->isEnabled(), enabled);
    }

    // A list screen shows any item model: the grid follows the model's rows
    // without losing its layout, sorts, locates and counts.
    void listScreenShowsAnyItemModel()
    {
        QStandardItemModel source(0, 2);
        source.setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("数量")});
        const std::pair<const char *, int> items[] = {{"乙", 2}, {"甲", 10}, {"丙", 1}};
        for (const auto &[name, n] : items)
            source.appendRow({new QStandardItem(QString::fromUtf8(name)), new QStandardItem(QString::number(n))});
        // Setting the count as an int in EditRole makes the column typed as Int, which
        // `view.column(1).kind` checks.
        for (int r = 0; r < source.rowCount(); ++r) source.item(r, 1)->setData(source.item(r, 1)->text().toInt(), Qt::EditRole);
        TListScreen screen;
        ItemGridModel view;
        view.setSourceModel(&source);
        screen.showGridModel(&view);
        screen.show();
        QCOMPARE(screen.gridModel(), static_cast<GridModel *>(&view));
        QCOMPARE(view.column(1).kind, ColumnKind::Int);
        screen.grid()->setWidthAt(0, 140);
        // A numeric ascending sort gives 丙 1, 乙 2, 甲 10; sorting the text would put "10" before
        // "2".
        ToggleColumnSort(screen.grid(), 1);
        QCOMPARE(view.index(0, 0).data().toString(), QStringLiteral("丙"));
        // Searches column 1 with the flag set to false; 甲's "10" is found at sorted row 2.
        QCOMPARE(view.locate(1, QStringLiteral("10"), false), 2);
        source.appendRow({new QStandardItem(QStringLiteral("丁")), new QStandardItem()});
        // Once its count is set to 5, the new row 丁 sits at sorted position 2, between 2 and 10.
        // The width set earlier survives the change to the source model.
        source.item(3, 1)->setData(5, Qt::EditRole);
        QCOMPARE(view.rowCount(), 4);
        QCOMPARE(view.index(2, 0).data().toString(), QStringLiteral("丁"));   // kept in order
        QCOMPARE(screen.grid()->widthAt(0), 140);
    }

private:
    // Counts log rows whose remarks match exactly, in the test's database.
    int logCount(const QString &remarks)
    {
        return Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_remarks = ?"), {remarks}).toInt();
    }
};

// Creates the application and runs each private slot in turn, with `init` and `cleanup` around
// each test.
QTEST_MAIN(TestStatScreen)
#include "tst_statscreen.moc"
