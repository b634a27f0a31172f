/*
 * Checks the shared building blocks. TreePaths keeps each region row's ParentID and comma-wrapped
 * Paths in the Diqu table. TPathTree builds a tree widget from (id, parent, caption) rows.
 * TRecordEditor sets captions and button states from mode and rights, walks a view's rows and
 * moves focus on Enter. SettingsRecord and TSettingsRecordForm keep one settings row and scramble
 * secret fields. Tests that set a message handler put back an accept-all one at their end.
 */
#include "TestDb.h"

#include "core/DataModule.h"
#include "ui/Messages.h"
#include "core/Scrambler.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "ui/PathTree.h"
#include "ui/RecordEditor.h"
#include "ui/SettingsRecordForm.h"
#include "core/TreePaths.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

class TestBases : public QObject {
    Q_OBJECT
private:
    // The name fills both AddCode and AddName. A parent of -1 makes a top node.
    static qint64 addRegion(const Database &db, const QString &name, qint64 parent)
    {
        return TreePaths::insertNode(db, TreeTables::Region, QStringLiteral("INSERT INTO Diqu (AddCode, AddName) VALUES (?, ?)"),
                                     {name, name}, parent);
    }
    static QString paths(const Database &db, qint64 id)
    {
        return Sql::scalar(db, QStringLiteral("SELECT Paths FROM Diqu WHERE AddID = ?"), {id}).toString();
    }

private slots:
    void newNodesTakeTheirOwnIdAndPath()
    {
        Database db = TestDb::fresh();
        const qint64 top = addRegion(db, QStringLiteral("浙江"), -1);
        const qint64 child = addRegion(db, QStringLiteral("杭州"), top);
        const qint64 grandChild = addRegion(db, QStringLiteral("西湖区"), child);
        // Paths lists ids from the root to the node, each wrapped in commas: with ids 5, 6, 7 the
        // grandchild's path is ",5,6,7,".
        QCOMPARE(paths(db, top), QStringLiteral(",%1,").arg(top));
        QCOMPARE(paths(db, grandChild), QStringLiteral(",%1,%2,%3,").arg(top).arg(child).arg(grandChild));
        QVERIFY(Sql::scalar(db, QStringLiteral("SELECT ParentID FROM Diqu WHERE AddID = ?"), {top}).isNull());
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT ParentID FROM Diqu WHERE AddID = ?"), {grandChild}).toLongLong(), child);
        // A parent that has gone meanwhile makes a top node, not a broken path.
        const qint64 orphan = addRegion(db, QStringLiteral("孤儿"), 99999);
        QCOMPARE(paths(db, orphan), QStringLiteral(",%1,").arg(orphan));
    }

    void failedInsertLeavesNoRow()
    {
        Database db = TestDb::fresh();
        const int before = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Diqu")).toInt();
        // A NULL AddName makes the insert throw DbError, and the unchanged count shows no
        // half-made row remains.
        QVERIFY_THROWS_EXCEPTION(DbError, TreePaths::insertNode(db, TreeTables::Region,
            QStringLiteral("INSERT INTO Diqu (AddCode, AddName) VALUES (?, ?)"), {QStringLiteral("x"), QVariant()}, -1));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Diqu")).toInt(), before);
    }

    void subtreeNeverCatchesASibling()
    {
        Database db = TestDb::fresh();
        QVector<qint64> ids;
        // Twelve top-level siblings, so one id can appear inside another's digits, as 1 does
        // inside 12.
        for (int i = 0; i < 12; ++i) ids << addRegion(db, QStringLiteral("R%1").arg(i), -1);
        const qint64 first = ids.first();
        const qint64 twelfth = ids.last();
        // Make the ids line up as 1 and 12 in their digits: a child under each.
        const qint64 childOfFirst = addRegion(db, QStringLiteral("C1"), first);
        const qint64 childOfTwelfth = addRegion(db, QStringLiteral("C12"), twelfth);
        const auto sub = TreePaths::subtreeIds(db, TreeTables::Region, first);
        // The root comes first, then its one child; neither the twelfth node nor its child leaks
        // in by a digit match.
        QCOMPARE(sub, (QVector<qint64>{first, childOfFirst}));
        QVERIFY(!sub.contains(childOfTwelfth));
        QVERIFY(!sub.contains(twelfth));
        QCOMPARE(TreePaths::childCount(db, TreeTables::Region, first), 1);
    }

    void treeBuildsFromRows()
    {
        TPathTree tree;
        // Rows are (id, parent, caption). Node 7's parent 55 is absent, so it becomes a top item
        // beside 1 and 14: three top items.
        tree.setRows({{1, 0, QStringLiteral("总部")}, {4, 1, QStringLiteral("一店")}, {9, 4, QStringLiteral("柜台")},
                      {7, 55, QStringLiteral("无上级")}, {14, 0, QStringLiteral("二部")}});
        QCOMPARE(tree.topLevelItemCount(), 3);
        QVERIFY(tree.selectId(9));
        QCOMPARE(tree.selectedCaption(), QStringLiteral("柜台"));
        QCOMPARE(tree.parentCaption(9), QStringLiteral("一店"));
        QCOMPARE(tree.parentCaption(1), QString());
        QVERIFY(tree.itemForId(4)->isExpanded() || tree.itemForId(1)->isExpanded());
        QSignalSpy chosen(&tree, &TPathTree::nodeChosen);
        // Return on the selected node emits nodeChosen once, carrying its id, 9.
        QTest::keyClick(&tree, Qt::Key_Return);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toLongLong(), qint64(9));
    }

    void editorCaptionAndButtonsFollowModeAndRight_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("canEditBase");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("saveEnabled");
        QTest::addColumn<bool>("inputEnabled");
        QTest::newRow("new") << 0 << false << QStringLiteral("现金添加") << true << true;
        QTest::newRow("edit with right") << 1 << true << QStringLiteral("现金修改") << true << true;
        QTest::newRow("edit without right") << 1 << false << QStringLiteral("现金(无权限修改)") << false << true;
        QTest::newRow("view") << 2 << true << QStringLiteral("现金") << false << false;
    }
    // The caption is the base plus the mode's word. An edit without the right gets a marked
    // caption and a disabled save, but inputs stay enabled. View mode disables both.
    void editorCaptionAndButtonsFollowModeAndRight()
    {
        QFETCH(int, mode);
        QFETCH(bool, canEditBase);
        Database db = TestDb::fresh();
        TestDb::installDataModule(db, QStringLiteral("U1"));
        DM_data->CanEditBase = canEditBase;
        TRecordEditor ed;
        auto *save = new QPushButton(QStringLiteral("保存"), &ed);
        auto *input = new QLineEdit(&ed);
        ed.addSaveButton(save);
        ed.addInput(input);
        ed.setBaseCaption(QStringLiteral("现金"), QStringLiteral("添加"), QStringLiteral("修改"));
        ed.setMode(EditMode(mode));
        QTEST(ed.windowTitle(), "caption");
        QTEST(save->isEnabled(), "saveEnabled");
        QTEST(input->isEnabled(), "inputEnabled");
    }

    void editorWalksTheListAndStopsAtItsEnds()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        QStringList shown;
        // Records "caption|text" so the test can check both parts of each message.
        Messages::setHandler([&](const Messages::Shown &s) { shown << s.caption + QLatin1Char('|') + s.text; return true; });
        QStandardItemModel model(3, 1);
        for (int i = 0; i < 3; ++i) model.setItem(i, 0, new QStandardItem(QStringLiteral("K%1").arg(i)));
        QTableView view;
        view.setModel(&model);
        view.setCurrentIndex(model.index(1, 0));

        // Records column 0 of each row the cursor loads, which shows which record the editor moved
        // to.
        struct Ed : TRecordEditor {
            QStringList loaded;
            void loadFromCursor() override { loaded << recordCursor()->value(0).toString(); }
        } ed;
        // The cursor starts on the middle row, so both buttons begin enabled.
        ed.setRecordCursor(new ViewRecordCursor(&view));
        QVERIFY(ed.btnPrior()->isEnabled() && ed.btnNext()->isEnabled());
        ed.moveNext();
        QCOMPARE(ed.loaded, QStringList{QStringLiteral("K2")});
        QVERIFY(!ed.btnNext()->isEnabled());
        // A move past the last row only shows a message; nothing new is loaded.
        ed.moveNext();
        QCOMPARE(shown, QStringList{QStringLiteral("系统提示|已到最后一条记录!")});
        ed.movePrior();
        ed.movePrior();
        QCOMPARE(ed.loaded.last(), QStringLiteral("K0"));
        QVERIFY(!ed.btnPrior()->isEnabled());
        ed.movePrior();
        QCOMPARE(shown.last(), QStringLiteral("系统提示|已到第一条记录!"));
        // The view's current row follows the editor's moves.
        QCOMPARE(view.currentIndex().row(), 0);
        // The handler captures the local `shown`, so it must be replaced before `shown` goes out
        // of scope.
        Messages::setHandler([](const Messages::Shown &) { return true; });
    }

    void enterMovesToTheNextInput()
    {
        TRecordEditor ed;
        auto *lay = new QVBoxLayout(&ed);
        auto *a = new QLineEdit(&ed);
        auto *b = new QLineEdit(&ed);
        auto *c = new QLineEdit(&ed);
        lay->addWidget(a);
        lay->addWidget(b);
        lay->addWidget(c);
        // Return in a moves focus to b, and Return in b moves it back to a through the function.
        ed.setEnterTarget(b, [a] { return a; });
        ed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ed));
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        // Focus changes arrive through events, so the checks retry instead of reading once.
        QTRY_VERIFY(b->hasFocus());
        QTest::keyClick(b, Qt::Key_Return);
        QTRY_VERIFY(a->hasFocus());
    }

    void settingsRecordCreatesAMissingRowAndKeepsSecretsScrambled()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        // Removes the row first, so load starts with nothing and save has to create it.
        Sql::exec(db, QStringLiteral("DELETE FROM sysinfo WHERE userID = 9999"));
        SettingsRecord rec(QStringLiteral("sysinfo"), QStringLiteral("userID"), 9999,
                           {QStringLiteral("COMname"), QStringLiteral("tel")});
        QVERIFY(rec.load(db).isEmpty());
        rec.save(db, {{QStringLiteral("COMname"), QStringLiteral("一号车行")}, {QStringLiteral("tel"), QStringLiteral("0571-1")}});
        // A save with only tel changes tel and keeps COMname, and the count below shows it updates
        // the same single row.
        rec.save(db, {{QStringLiteral("tel"), QStringLiteral("0571-2")}});
        const QVariantMap v = rec.load(db);
        QCOMPARE(v.value(QStringLiteral("COMname")).toString(), QStringLiteral("一号车行"));
        QCOMPARE(v.value(QStringLiteral("tel")).toString(), QStringLiteral("0571-2"));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM sysinfo WHERE userID = 9999")).toInt(), 1);

        TSettingsRecordForm form;
        auto *secret = new QLineEdit(&form);
        auto *count = new QLineEdit(&form);
        form.bindSecret(secret, QStringLiteral("DxPwr"));
        form.bindInt(count, QStringLiteral("Dxshengyu"), 500);
        secret->setText(QStringLiteral(" pw9 "));
        count->setText(QStringLiteral("abc"));
        const QVariantMap out = form.collect();
        QVERIFY(secret->echoMode() == QLineEdit::Password);
        // The stored secret is scrambled. CryptPassword with mode 1 turns it back into the trimmed
        // "pw9".
        QVERIFY(out.value(QStringLiteral("DxPwr")).toString() != QStringLiteral("pw9"));
        QCOMPARE(CryptPassword(out.value(QStringLiteral("DxPwr")).toString(), 1), QStringLiteral("pw9"));
        // Non-numeric text falls back to the bound default, 500.
        QCOMPARE(out.value(QStringLiteral("Dxshengyu")).toInt(), 500);
        secret->clear();
        // An empty secret is collected as NULL, not as a scrambled empty string.
        QVERIFY(form.collect().value(QStringLiteral("DxPwr")).isNull());
        // fill unscrambles the stored value back into the password field.
        form.fill(out);
        QCOMPARE(secret->text(), QStringLiteral("pw9"));
    }
};

QTEST_MAIN(TestBases)
#include "tst_bases.moc"
