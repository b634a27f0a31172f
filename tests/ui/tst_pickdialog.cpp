/*
 * Tests the list pick dialog (Tfrm_select) and the quick-locate dialog (TFrmQuickLocate) against a
 * fresh test database. Before each pick dialog is built, request() writes the query and field
 * names into the shared DM_data object. The dialog fills its list when it is constructed and
 * writes the chosen line back into DM_data->PickText and PickKey. The quick-locate test builds a
 * PagedQueryModel and a DataGrid over the t_loc table and checks which row the dialog moves the
 * grid to. MessageRecorder captures the message boxes so their text and caption can be compared.
 */
#include "MessageRecorder.h"
#include "TestDb.h"

#include "core/DataModule.h"
#include "db/Sql.h"
#include "ui/DataGrid.h"
#include "core/PagedQueryModel.h"
#include "ui/PickDialog.h"
#include "ui/QuickLocate.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QtTest>

class TestPickDialog : public QObject {
    Q_OBJECT
    Database m_db;

    // Must run before Tfrm_select is constructed, because the list count is checked right after
    // construction. The single bind fills the one ? placeholder, so the ADMIN row is left out.
    // Clearing PickText and PickKey stops a result from an earlier test from passing a later
    // check.
    void request(const QString &sql)
    {
        DM_data->PickSql = sql;
        DM_data->PickBinds = {QStringLiteral("ADMIN")};
        DM_data->PickKeyField = QStringLiteral("C_userid");
        DM_data->PickTextField = QStringLiteral("C_username");
        DM_data->PickText.clear();
        DM_data->PickKey.clear();
    }

private slots:
    void initTestCase()
    {
        m_db = TestDb::fresh();
        TestDb::installDataModule(m_db);
        // The first name holds an inner space and the second has spaces on both sides, so
        // splitting and trimming are both exercised.
        for (const auto &u : {std::pair{"U01", "张 三"}, std::pair{"U02", " 李四 "}})
            Sql::exec(m_db, QStringLiteral("INSERT INTO z_sys_user (C_userid, C_username) VALUES (?, ?)"),
                      {QString::fromUtf8(u.first), QString::fromUtf8(u.second)});
        Sql::exec(m_db, QStringLiteral("CREATE TABLE t_loc (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40), qty INTEGER, code VARCHAR(10))"));
        // Row index 2 is "Abba", the only name containing "bb", so the case-blind search for "BB"
        // below must land there. The qty values are 10, 20, 30 and 40, so none of them equals 2.
        const QStringList names = {"Apple", "banana", "Abba", "cherry"};
        for (int i = 0; i < names.size(); ++i)
            Sql::exec(m_db, QStringLiteral("INSERT INTO t_loc (id, name, qty, code) VALUES (?, ?, ?, ?)"),
                      {i + 1, names[i], (i + 1) * 10, QStringLiteral("C%1").arg(i)});
    }

    void takesLineSplitAtFirstSpace_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pickKey");
        // The list shows the trimmed name, a space and the id. "李四 U02" splits at its first space
        // into the text "李四" and the key " U02", which keeps that space. "张 三 U01" splits after
        // "张", so the key becomes " 三 U01". Escape on a selected row also accepts the dialog.
        QTest::newRow("enter") << 1 << int(Qt::Key_Return) << "李四" << " U02";
        QTest::newRow("esc, name with a space") << 0 << int(Qt::Key_Escape) << "张" << " 三 U01";
    }

    void takesLineSplitAtFirstSpace()
    {
        QFETCH(int, row);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, pickKey);
        request(QStringLiteral("SELECT C_userid, C_username FROM z_sys_user WHERE C_userid <> ? ORDER BY C_userid"));
        Tfrm_select dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("选择"));
        QCOMPARE(dlg.list()->count(), 2);
        QCOMPARE(dlg.list()->item(1)->text(), QStringLiteral("李四 U02"));
        dlg.list()->setCurrentRow(row);
        QTest::keyClick(dlg.list(), Qt::Key(key));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(DM_data->PickText, text);
        QCOMPARE(DM_data->PickKey, pickKey);
    }

    void nothingSelectedTakesNothing()
    {
        request(QStringLiteral("SELECT C_userid, C_username FROM z_sys_user WHERE C_userid <> ? ORDER BY C_userid"));
        Tfrm_select dlg;
        dlg.show();
        // With no current row, neither Escape nor Return takes anything, so the dialog stays open.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QTest::keyClick(dlg.list(), Qt::Key_Return);
        QVERIFY(dlg.isVisible());
        QVERIFY(DM_data->PickText.isEmpty());
        // Rejecting the dialog must not write a pick either.
        dlg.reject();   // the close box
        QVERIFY(DM_data->PickText.isEmpty());
    }

    void databaseErrorLeavesEmptyList()
    {
        request(QStringLiteral("SELECT C_userid FROM no_such_table WHERE C_userid <> ?"));
        // Created before the dialog, so it catches the error box raised while the constructor runs
        // the bad query.
        MessageRecorder rec;
        Tfrm_select dlg;
        QCOMPARE(dlg.list()->count(), 0);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("数据库操作错误")});
    }

    void quickLocateChecksInputAndMovesTheGrid()
    {
        PagedQueryModel model(m_db);
        GridColumn code{QStringLiteral("code"), QStringLiteral("代码")};
        // A hidden column gets no radio button, which is why only two are expected.
        code.visible = false;
        model.setColumns({{QStringLiteral("name"), QStringLiteral("名称")},
                          {QStringLiteral("qty"), QStringLiteral("数量"), 60, ColumnKind::Int}, code});
        DataGrid grid;
        grid.setQueryModel(&model);
        model.setQuery(QStringLiteral("SELECT id, name, qty, code FROM t_loc"), {}, QStringLiteral("id"));

        MessageRecorder rec;
        {
            // A column index of -1 means no column is chosen, so search() refuses the input "x"
            // and warns.
            TFrmQuickLocate dlg(&grid, -1);
            QCOMPARE(dlg.windowTitle(), QStringLiteral("快速定位查询"));
            QCOMPARE(dlg.findChildren<QRadioButton *>().size(), 2);   // visible columns only
            dlg.input()->setText(QStringLiteral("x"));
            QCOMPARE(dlg.search(), -1);
            dlg.chooseColumn(0);
            QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("lblMode"))->text(), QStringLiteral("模糊定位"));
            // Input made only of spaces counts as empty. This gives the second warning and leaves
            // the result at 0.
            dlg.input()->setText(QStringLiteral("   "));
            QCOMPARE(dlg.search(), -1);
            QCOMPARE(dlg.result(), 0);
        }
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("请选择快速定位查询的列！"), QStringLiteral("请输入要查询的条件！")}));
        QCOMPARE(rec.shown[0].caption, QStringLiteral("系统提示"));
        {
            TFrmQuickLocate dlg(&grid, 0);
            dlg.input()->setText(QStringLiteral("BB"));
            // Text columns use fuzzy matching, so "BB" finds "Abba" at row 2, and the dialog
            // accepts and moves the grid there.
            QCOMPARE(dlg.search(), 2);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(grid.currentRow(), 2);
        }
        {
            TFrmQuickLocate dlg(&grid, 1);
            // An Int column switches the dialog to exact matching.
            QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("lblMode"))->text(), QStringLiteral("精确定位"));
            dlg.input()->setText(QStringLiteral("2"));   // no qty of 2: nothing moves
            QCOMPARE(dlg.search(), -1);
            QCOMPARE(grid.currentRow(), 2);
            // The dialog is still accepted even though it found no match.
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
    }
};

QTEST_MAIN(TestPickDialog)
#include "tst_pickdialog.moc"
