/*
 * Drives the settings list windows for the data dictionary, the parameter values and the cash/bank
 * accounts, each on a fresh test database with the data module installed. Each window is shown and
 * then steered through its own methods and its model, grid and tree. The tests read back both the
 * rows stored in the database and the message texts captured by Recorder. Text prompts are
 * answered by a handler set with setAskTextHandler, and Recorder clears that handler when it goes
 * out of scope. Permissions are toggled on DM_data between steps to reach the refusal paths. Entry
 * and exit log lines are counted with logLines once a window closes.
 */
#include "TestDb.h"
#include "ScreenTestHelpers.h"

#include "core/DataModule.h"
#include "ui/Messages.h"
#include "db/Sql.h"
#include "settings/CashBank.h"
#include "settings/SettingsListScreens.h"
#include "ui/AskText.h"
#include "ui/DataGrid.h"
#include "core/PagedQueryModel.h"
#include "ui/PathTree.h"

#include <QDir>
#include <QLineEdit>
#include <QtTest>


class TestSettingsLists : public QObject {
    Q_OBJECT
private slots:
    void dictionaryAddsChangesAndRefusesDeletingUsedValues()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        // Both rights are granted first, so the refusals at the end come only from turning them
        // off again.
        DM_data->CanEditBase = true;
        DM_data->CanDeleteBase = true;
        Recorder rec;
        TFrm_BJSZ w;
        w.show();
        // Category 5 is the vehicle colour category; the prompt title checked below is that
        // category's name.
        QVERIFY(w.tree()->selectId(5));
        const int before = w.model()->rowCount();
        QVERIFY(before > 0);
        QString askedTitle;
        // The handler stands in for the text prompt: it records the title it was shown and answers
        // "紫色" every time.
        setAskTextHandler([&](const QString &title, const QString &, const QString &) {
            askedTitle = title;
            return QStringLiteral("紫色");
        });
        w.addValue();
        QCOMPARE(askedTitle, QStringLiteral("车辆颜色"));
        QCOMPARE(w.model()->rowCount(), before + 1);
        // The new value is appended as the last row, and the grid moves its current row onto it.
        QCOMPARE(w.grid()->currentRow(), before);
        // The handler answers "紫色" again, so this add hits the duplicate check and no row is
        // added.
        w.addValue();
        QCOMPARE(rec.last(), QStringLiteral("数据重复，请重新输入!"));
        QCOMPARE(w.model()->rowCount(), before + 1);

        // A value a vehicle keeps as text: the change warns, the delete is refused.
        Sql::exec(db, QStringLiteral("INSERT INTO CarListInfo (CarCPH, CarYanse) VALUES ('浙A-T1', '紫色')"));
        // The change prompt is answered with its initial text plus "2", which turns "紫色" into
        // "紫色2".
        setAskTextHandler([](const QString &, const QString &, const QString &initial) { return initial + QStringLiteral("2"); });
        w.grid()->goToRow(before);
        w.changeValue();
        // The change is not refused while the value is in use: it warns with the count of
        // vehicles, and the row takes the new text anyway.
        QVERIFY(rec.last().contains(QStringLiteral("车辆档案 1 条")));
        QCOMPARE(w.model()->value(before, QStringLiteral("SBValues")).toString(), QStringLiteral("紫色2"));
        // The vehicle is moved to the new text by hand, because the change above did not update it
        // and the delete must find the value in use.
        Sql::exec(db, QStringLiteral("UPDATE CarListInfo SET CarYanse = '紫色2'"));
        w.grid()->goToRow(before);
        w.deleteValue();
        QCOMPARE(rec.last(), QStringLiteral("该数据已被使用（车辆档案 1 条），不能删除!"));
        QCOMPARE(w.model()->rowCount(), before + 1);

        // The delete right is checked before anything else, so the same row now gets the rights
        // message instead of the usage refusal.
        DM_data->CanDeleteBase = false;
        w.deleteValue();
        QCOMPARE(rec.last(), QStringLiteral("没有删除基础资料权限！"));
        DM_data->CanEditBase = false;
        w.changeValue();
        QCOMPARE(rec.last(), QStringLiteral("没有修改基础资料权限！"));
        snapshot(&w, QStringLiteral("dictionary"));
        // The log counts are read only after the close, because the exit line is written on close;
        // the entry line was written when the window opened.
        w.requestClose();
        QCOMPARE(logLines(db, QStringLiteral("数据字典设置"), QStringLiteral("进入数据字典设置")), 1);
        QCOMPARE(logLines(db, QStringLiteral("数据字典设置"), QStringLiteral("退出数据字典设置")), 1);
    }

    void parametersEditInPlaceAndSaveTogether()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        Recorder rec;
        TFrm_CONSet w;
        w.show();
        const int all = w.model()->rowCount();
        QVERIFY(all > 10);
        // Typing in the filter re-queries at once, and clearing it brings back all rows.
        w.filterEdit()->setText(QStringLiteral("短信"));
        QVERIFY(w.model()->rowCount() < all);
        w.filterEdit()->clear();
        QCOMPARE(w.model()->rowCount(), all);
        PagedQueryModel *e = w.model();
        const int row1 = 0, row2 = 1;
        const int id1 = w.model()->value(row1, QStringLiteral("SysID")).toInt();
        const int id2 = w.model()->value(row2, QStringLiteral("SysID")).toInt();
        const int old1 = w.model()->value(row1, QStringLiteral("ValueInt")).toInt();
        // Only column 2, the value, can be edited. It is shaded and centred, and the other columns
        // are read only.
        QVERIFY(e->flags(e->index(row1, 2)) & Qt::ItemIsEditable);
        QVERIFY(!(e->flags(e->index(row1, 1)) & Qt::ItemIsEditable));
        QCOMPARE(e->data(e->index(row1, 2), Qt::BackgroundRole).value<QColor>(), QColor(0xE6, 0xFF, 0xFF));
        QCOMPARE(e->data(e->index(row1, 2), Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::Alignment(Qt::AlignCenter));
        // Non-integer text is refused by setData. Integers are held as pending edits and shown in
        // the grid before they are saved.
        QVERIFY(!e->setData(e->index(row1, 2), QStringLiteral("abc")));
        QVERIFY(e->setData(e->index(row1, 2), old1 + 5));
        QVERIFY(e->setData(e->index(row2, 2), 7));
        QCOMPARE(e->data(e->index(row1, 2)).toString(), QString::number(old1 + 5));
        // A filter in between loses no edit.
        w.filterEdit()->setText(QStringLiteral("zzz"));
        w.filterEdit()->clear();
        // Both edits are still pending after the filter changes, and the database still has the
        // old value until save() runs.
        QCOMPARE(e->pendingEdits().size(), 2);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT ValueInt FROM Sysbase WHERE SysID = ?"), {id1}).toInt(), old1);
        QVERIFY(w.save());
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT ValueInt FROM Sysbase WHERE SysID = ?"), {id1}).toInt(), old1 + 5);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT ValueInt FROM Sysbase WHERE SysID = ?"), {id2}).toInt(), 7);
        // A successful save writes both edits and clears the pending set.
        QVERIFY(!e->hasPendingEdits());
        snapshot(&w, QStringLiteral("parameters"));
        w.close();
        // Entry and exit are logged under the two module names shown here, once each.
        QCOMPARE(logLines(db, QStringLiteral("参数配置值"), QStringLiteral("进入参数配置值")), 1);
        QCOMPARE(logLines(db, QStringLiteral("系统参数配置值"), QStringLiteral("退出系统参数配置值")), 1);
    }

    void parameterSaveIsAllOrNothing()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        Recorder rec;
        TFrm_CONSet w;
        w.show();
        PagedQueryModel *m = w.model();
        const int id1 = m->value(0, QStringLiteral("SysID")).toInt();
        const int id2 = m->value(1, QStringLiteral("SysID")).toInt();
        const int old1 = m->value(0, QStringLiteral("ValueInt")).toInt();
        QVERIFY(m->setData(m->index(0, 2), old1 + 1));
        QVERIFY(m->setData(m->index(1, 2), 9));
        // Another workstation removed the second parameter meanwhile.
        Sql::exec(db, QStringLiteral("DELETE FROM Sysbase WHERE SysID = ?"), {id2});
        // The whole save fails when one pending SysID no longer exists, and the message names that
        // id.
        QVERIFY(!w.save());
        QCOMPARE(rec.last(), QStringLiteral("序号为 %1 的参数已不存在，保存失败!").arg(id2));
        // The first parameter keeps its old value, so nothing is written when any row fails. The
        // two pending edits are kept so the user can try again.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT ValueInt FROM Sysbase WHERE SysID = ?"), {id1}).toInt(), old1);
        QCOMPARE(m->pendingEdits().size(), 2);

        // Typed through the grid, then "退出" without saving: the edits go.
        w.grid()->setCurrentIndex(m->index(0, 2));
        // This goes through the grid's real editor: the QLineEdit found in the viewport is typed
        // into, then committed back to the model.
        w.grid()->edit(m->index(0, 2));
        auto *editor = w.grid()->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("12"));
        w.grid()->commitEdit();
        QCOMPARE(m->data(m->index(0, 2)).toString(), QStringLiteral("12"));
        // Recorder answers no to the question it records, so closing throws the edits away instead
        // of saving them.
        rec.answer = false;
        w.requestClose();
        QCOMPARE(rec.last(), QStringLiteral("数据已修改，是否保存？"));
        QVERIFY(!m->hasPendingEdits());
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT ValueInt FROM Sysbase WHERE SysID = ?"), {id1}).toInt(), old1);
        QCOMPARE(logLines(db, QStringLiteral("系统参数配置值"), QStringLiteral("退出系统参数配置值")), 1);
    }

    void cashBankListsAccountsByCategory()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        DM_data->CanDeleteBase = true;
        Recorder rec;
        const auto cats = CashBank::categories(db);
        CashBank::Account a;
        a.code = QStringLiteral("XJ01");
        a.name = QStringLiteral("前台现金");
        a.kind = CashBank::Cash;
        a.typeId = cats.first().id;
        const qint64 used = CashBank::save(db, a);
        a.code = QStringLiteral("XJ02");
        a.name = QStringLiteral("备用金");
        CashBank::save(db, a);
        // A journal row referencing the first account through CashID makes it in use, so its
        // delete is refused while the second one goes through.
        Sql::exec(db, QStringLiteral("INSERT INTO FinSyInfo (SyInout, SyType, DepartID, SyDate, CashID) VALUES (0, 1, 1, ?, ?)"),
                  {QDateTime::currentDateTime(), used});
        TFrmCanshuInit w;
        w.show();
        // The window's side panel is the category tree itself, with one top-level item for each
        // seeded category.
        QCOMPARE(w.sidePanel(), static_cast<QWidget *>(w.tree()));
        QCOMPARE(w.tree()->topLevelItemCount(), 2);
        QVERIFY(w.tree()->selectId(cats.first().id));
        QCOMPARE(w.model()->rowCount(), 2);
        w.grid()->goToRow(0);
        w.deleteAccount();
        QCOMPARE(rec.last(), QStringLiteral("该账户已有 1 条收付款记录，不能删除!"));
        w.grid()->goToRow(1);
        w.deleteAccount();
        QCOMPARE(w.model()->rowCount(), 1);
        // Picking the other category reloads the grid with that category's accounts; it has none.
        // Picking the first category again shows its remaining account.
        QVERIFY(w.tree()->selectId(cats.last().id));
        QCOMPARE(w.model()->rowCount(), 0);
        QVERIFY(w.tree()->selectId(cats.first().id));
        snapshot(&w, QStringLiteral("cash_bank"));
    }
};

// Widgets are created here, so the test needs a full GUI application main.
QTEST_MAIN(TestSettingsLists)
#include "tst_settingslists.moc"
