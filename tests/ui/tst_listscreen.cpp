/*
 * Drives TListScreen through a test subclass over a fresh five-row t_list table for each test.
 * init builds the database, installs the data module, grants the export right and sets the global
 * store scope; cleanup clears that scope and closes the database, so no test leaks state into the
 * next. Tests work the screen through its buttons, filter widgets found by object name and its
 * close path, then check the model's row count, the status label, the ini file and z_sys_log
 * entries. SideEditScreen adds an editable name column, a side tree and its own save of held edits
 * for the splitter and closing tests.
 */
#include "MessageRecorder.h"
#include "TestDb.h"

#include "core/AppPaths.h"
#include "core/DataModule.h"
#include "core/IniFile.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "ui/DataGrid.h"
#include "ui/ListScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A list over t_list with three columns, three filters and four standard buttons; rowActivated
// only records the row so a test can read it. The base condition a.id > ? bound to 0 keeps every
// row, and the state combo's first entry has no condition, so with empty filters all five rows
// show.
class TestListScreenImpl : public TListScreen {
public:
    // Stays -1 until a row is activated.
    int activated = -1;
    TestListScreenImpl()
    {
        setObjectName(QStringLiteral("TestList"));
        setScreenName(QStringLiteral("测试列表"));
        setGridSection(QStringLiteral("DBGrid1_TestList"));
        setColumns({{QStringLiteral("name"), QStringLiteral("名称"), 120},
                    {QStringLiteral("d"), QStringLiteral("日期"), 120, ColumnKind::DateTime},
                    {QStringLiteral("DepartID"), QStringLiteral("门店"), 60, ColumnKind::Int}});
        setBaseQuery(QStringLiteral("SELECT a.id, a.name, a.d, a.DepartID FROM t_list a"), QStringLiteral("a.id > ?"), {0});
        setKey(QStringLiteral("id"), {{QStringLiteral("id"), Qt::AscendingOrder}});
        // Store scope applies to the table aliased a; tests choose which stores it keeps through
        // DepartScopeFilter.
        setDepartScope(QStringLiteral("a"));
        addFilter({FilterKind::Text, QStringLiteral("edtName"), QStringLiteral("名称"), {QStringLiteral("a.name")}});
        // The date filter's widgets take names built from chkDate: the tests find chkDateFrom and
        // chkDateTo.
        addFilter({FilterKind::DateRange, QStringLiteral("chkDate"), QStringLiteral("制单日期"), {},
                   {{QStringLiteral("制单日期"), QStringLiteral("a.d")}}});
        addFilter({FilterKind::State, QStringLiteral("cmbState"), QStringLiteral("状态"), {},
                   {{QString(), QString()}, {QStringLiteral("一号店"), QStringLiteral("a.DepartID = 1")}}});
        addStandardButtons(QueryButton | SearchButton | ExportButton | CloseButton);
    }

protected:
    void rowActivated(int row) override { activated = row; }
};

// The same list with an editable name column and a tree beside the grid.
class SideEditScreen : public TestListScreenImpl {
public:
    QTreeWidget *tree = new QTreeWidget;
    // When set, the save throws after its UPDATEs, still inside the transaction.
    bool failSave = false;
    // Counts calls to savePendingEdits, whether or not they succeed.
    int saves = 0;
    SideEditScreen()
    {
        GridColumn name{QStringLiteral("name"), QStringLiteral("名称"), 120};
        name.editable = true;
        setColumns({name, {QStringLiteral("d"), QStringLiteral("日期"), 120, ColumnKind::DateTime},
                    {QStringLiteral("DepartID"), QStringLiteral("门店"), 60, ColumnKind::Int}});
        setSidePanel(tree);
    }

protected:
    // Writes every held edit by its key in one transaction. The DbError for failSave is thrown
    // after the UPDATEs, and the test then finds the stored name unchanged, so those writes are
    // not kept. On failure the error is reported and false returned, which leaves the edits held;
    // only a full success clears them.
    bool savePendingEdits() override
    {
        ++saves;
        const Database db = model()->database();
        try {
            inTransaction(db, [&] {
                for (const PendingEdit &e : model()->pendingEdits())
                    Sql::exec(db, QStringLiteral("UPDATE t_list SET name = ? WHERE id = ?"), {e.value, e.key});
                if (failSave) throw DbError(QStringLiteral("refused"));
            });
        } catch (const DbError &e) {
            handleDbError(e, QStringLiteral("Save"));
            return false;
        }
        model()->clearPendingEdits();
        return true;
    }
};

// Side-panel width stored for this grid, in the grid section's name plus _split; empty when
// nothing was written.
QString splitWidth()
{
    return IniFile(AppPaths::iniPath()).value(QStringLiteral("DBGrid1_TestList_split"), QStringLiteral("Width"));
}

// Counts log rows with the given remark under this screen's name, to check entry and exit logging.
int logCount(const Database &db, const QString &remarks)
{
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_remarks = ? AND c_menu = ?"),
                       {remarks, QStringLiteral("测试列表")}).toInt();
}

} // namespace

class TestListScreen : public QObject {
    Q_OBJECT
    Database m_db;

private slots:
    void init()
    {
        // The data module is installed on the new database before any screen is built.
        m_db = TestDb::fresh();
        TestDb::installDataModule(m_db);
        DM_data->CanExport = true;
        // This default scope keeps every store, since all rows have DepartID 1 or 2.
        DepartScopeFilter = QStringLiteral("DepartID <> 0");
        Sql::exec(m_db, QStringLiteral("CREATE TABLE t_list (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40), d TIMESTAMP, DepartID INTEGER)"));
        // A quote and a percent sign check that filter text is taken as data. DepartID is i % 2 +
        // 1, giving ids 1, 3, 5 to store 1 and ids 2, 4 to store 2; timestamps are one day apart
        // at 10:00.
        const QStringList names = {"O'Brien", "100%", "张三", "李四", "王五"};
        for (int i = 0; i < names.size(); ++i)
            Sql::exec(m_db, QStringLiteral("INSERT INTO t_list (id, name, d, DepartID) VALUES (?, ?, ?, ?)"),
                      {i + 1, names[i], QStringLiteral("2024-05-0%1 10:00:00").arg(i + 1), i % 2 + 1});
    }
    void cleanup()
    {
        DepartScopeFilter.clear();
        m_db.close();
    }

    // Opening must log one entry, show the total, store the column layout under the grid section
    // plus _sx and show the date to the minute; d is the second declared column and is stored as
    // FieldName2. The close button must emit closeRequested once, and after requestClose exactly
    // one exit log exists.
    void opensWithLogLayoutAndCount()
    {
        TestListScreenImpl screen;
        screen.resize(800, 400);
        screen.show();
        QCOMPARE(logCount(m_db, QStringLiteral("进入测试列表")), 1);
        QCOMPARE(screen.statusLabel()->text(), QStringLiteral("合计：5"));
        QCOMPARE(IniFile(AppPaths::iniPath()).value(QStringLiteral("DBGrid1_TestList_sx"), QStringLiteral("FieldName2")),
                 QStringLiteral("d,日期,"));
        QCOMPARE(screen.model()->displayText(0, 1), QStringLiteral("2024-05-01 10:00"));
        QSignalSpy closing(&screen, &TListScreen::closeRequested);
        screen.button(QStringLiteral("btnClose"))->click();
        QCOMPARE(closing.count(), 1);
        screen.requestClose();
        QCOMPARE(logCount(m_db, QStringLiteral("退出测试列表")), 1);
    }

    // Expected counts: o'b matches only O'Brien whatever the case, % only 100%, store 1 holds
    // three rows, the scope IN (2) keeps two, and the range from the second to the third day keeps
    // ids 2 and 3, the upper day counted whole since id 3's time is 10:00.
    void filtersNarrowTheList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dates");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<int>("rows");
        QTest::newRow("quote as data") << "o'b" << false << 0 << "DepartID <> 0" << 1;
        QTest::newRow("percent as data") << "%" << false << 0 << "DepartID <> 0" << 1;
        QTest::newRow("chinese") << "张" << false << 0 << "DepartID <> 0" << 1;
        QTest::newRow("date range") << "" << true << 0 << "DepartID <> 0" << 2;
        QTest::newRow("state") << "" << false << 1 << "DepartID <> 0" << 3;
        QTest::newRow("store scope") << "" << false << 0 << "DepartID IN (2)" << 2;
    }

    void filtersNarrowTheList()
    {
        QFETCH(QString, name);
        QFETCH(bool, dates);
        QFETCH(int, state);
        QFETCH(QString, scope);
        QFETCH(int, rows);
        DepartScopeFilter = scope;
        TestListScreenImpl screen;
        screen.show();
        screen.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(name);
        screen.findChild<QCheckBox *>(QStringLiteral("chkDate"))->setChecked(dates);
        // The dates are set even when the range is unticked, so an unticked box must ignore them.
        screen.findChild<QDateEdit *>(QStringLiteral("chkDateFrom"))->setDate(QDate(2024, 5, 2));
        screen.findChild<QDateEdit *>(QStringLiteral("chkDateTo"))->setDate(QDate(2024, 5, 3));
        screen.findChild<QComboBox *>(QStringLiteral("cmbState"))->setCurrentIndex(state);
        screen.button(QStringLiteral("btnQuery"))->click();
        QCOMPARE(screen.model()->rowCount(), rows);
        QCOMPARE(screen.statusLabel()->text(), QStringLiteral("合计：%1").arg(rows));
        // Clearing the filters keeps the store scope, so the full list is five rows, or two under
        // store 2.
        screen.clearFilters();
        screen.runQuery();
        QCOMPARE(screen.model()->rowCount(), scope == QLatin1String("DepartID <> 0") ? 5 : 2);
    }

    void exportNeedsTheRight_data()
    {
        QTest::addColumn<bool>("canExport");
        QTest::newRow("with") << true;
        QTest::newRow("without") << false;
    }

    // The export button follows the data module's CanExport right, while querying stays available
    // either way.
    void exportNeedsTheRight()
    {
        QFETCH(bool, canExport);
        DM_data->CanExport = canExport;
        TestListScreenImpl screen;
        screen.show();
        QCOMPARE(screen.button(QStringLiteral("btnExport"))->isEnabled(), canExport);
        QVERIFY(screen.button(QStringLiteral("btnQuery"))->isEnabled());
    }

    // With the table dropped the query fails: the screen must stay open, show exactly one error
    // captioned 错误 that names the table, and report a total of zero.
    void databaseErrorKeepsScreenOpen()
    {
        TestListScreenImpl screen;
        screen.show();
        Sql::exec(m_db, QStringLiteral("DROP TABLE t_list"));
        MessageRecorder rec;
        screen.runQuery();
        QVERIFY(screen.isVisible());
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].caption, QStringLiteral("错误"));
        QVERIFY(rec.shown[0].text.contains(QStringLiteral("t_list")));
        QCOMPARE(screen.statusLabel()->text(), QStringLiteral("合计：0"));
    }

    // Row 3 is made current and Return pressed; rowActivated must receive that same row.
    void enterOrDoubleClickOpensTheRow()
    {
        TestListScreenImpl screen;
        screen.show();
        screen.grid()->goToRow(3);
        QTest::keyClick(screen.grid(), Qt::Key_Return);
        QCOMPARE(screen.activated, 3);
    }

    // The split section is removed first, so the first screen shows the default width, 180, with
    // the side panel at splitter index 0 and the grid at 1. Only a moved splitter is written on
    // closing; the third screen reads back 240 and still loads all five rows.
    void sidePanelWidthIsKeptPerGrid()
    {
        IniFile ini(AppPaths::iniPath());
        ini.removeSection(QStringLiteral("DBGrid1_TestList_split"));
        QVERIFY(ini.save());
        {
            SideEditScreen screen;
            screen.resize(800, 400);
            screen.show();
            QCOMPARE(screen.sidePanel(), static_cast<QWidget *>(screen.tree));
            QCOMPARE(screen.splitter()->widget(1), static_cast<QWidget *>(screen.grid()));
            QCOMPARE(screen.sidePanelWidth(), 180);
            screen.requestClose();
        }
        QCOMPARE(splitWidth(), QString());   // an unmoved splitter writes nothing
        {
            SideEditScreen screen;
            screen.resize(800, 400);
            screen.show();
            screen.setSidePanelWidth(240);
            screen.requestClose();
        }
        QCOMPARE(splitWidth(), QStringLiteral("240"));
        SideEditScreen screen;
        screen.resize(800, 400);
        screen.show();
        QCOMPARE(screen.sidePanelWidth(), 240);
        QCOMPARE(screen.model()->rowCount(), 5);
    }

    // answer is the reply to the save question, closes whether closeRequested fires, and stored
    // the name id 3 holds afterwards.
    void heldEditsAreSettledOnClosing_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("failSave");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("stored");
        QTest::newRow("save") << true << false << true << "张三丰";
        QTest::newRow("drop") << false << false << true << "张三";
        QTest::newRow("save fails") << true << true << false << "张三";
    }

    // Row 2 is id 3, 张三, under the ascending key. Saving writes the new name and closes; declining
    // drops the edit and closes; a failed save keeps the screen open, the edit held and no exit
    // log. The save question must be the first message in each case.
    void heldEditsAreSettledOnClosing()
    {
        QFETCH(bool, answer);
        QFETCH(bool, failSave);
        QFETCH(bool, closes);
        QFETCH(QString, stored);
        SideEditScreen screen;
        screen.failSave = failSave;
        screen.show();
        // Typed into the grid's own editor and left open: closing takes it.
        const QModelIndex cell = screen.model()->index(2, 0);
        screen.grid()->setCurrentIndex(cell);
        screen.grid()->edit(cell);
        auto *editor = screen.grid()->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("张三丰"));
        QVERIFY(!screen.model()->hasPendingEdits());
        MessageRecorder rec;
        rec.answer = answer;
        QSignalSpy closing(&screen, &TListScreen::closeRequested);
        screen.requestClose();
        QCOMPARE(rec.shown.value(0).text, QStringLiteral("数据已修改，是否保存？"));
        QCOMPARE(screen.saves, answer ? 1 : 0);
        QCOMPARE(closing.count(), closes ? 1 : 0);
        QCOMPARE(screen.model()->hasPendingEdits(), !closes);
        QCOMPARE(Sql::scalar(m_db, QStringLiteral("SELECT name FROM t_list WHERE id = 3")).toString(), stored);
        QCOMPARE(logCount(m_db, QStringLiteral("退出测试列表")), closes ? 1 : 0);
    }
};

QTEST_MAIN(TestListScreen)
#include "tst_listscreen.moc"
