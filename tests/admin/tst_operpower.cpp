/*
 * Tests operator rights. PowerTrees splits the right catalogue into a granted and a forbidden tree
 * for one operator and moves nodes between them. OperPowerService loads those trees from the
 * database, saves the granted tree, copies rights between operators, deletes rights and operators,
 * and searches rights. The tree tests use the in-memory catalogue. The service tests first load
 * the same catalogue into a fresh database with loadCatalogue and add operators with addOperator.
 * Trees are compared as text through shape.
 */
#include "TestDb.h"

#include "admin/OperPowerService.h"
#include "admin/PowerTree.h"
#include "core/DataModule.h"
#include "core/Session.h"
#include "db/DbError.h"
#include "db/Sql.h"

#include <QtTest>

namespace {

// A small catalogue:
//   1 租赁 ── 11 开单 ── 111 保存
//          │          └─ 112 打印
//          └─ 12 查询
//   2 客户 ── 21 档案
//   3 系统
QVector<PowerRight> catalogue()
{
    // Rights are listed out of id order, with 112 before its parents, so the tests cover input in
    // any order. The fourth field is a path length, written to Paths as that many characters. The
    // last field is PowerFlag, set only on 21.
    return {
        {112, "打印", 11, 9, 0}, {1, "租赁", 0, 3, 0}, {11, "开单", 1, 6, 0}, {111, "保存", 11, 9, 0},
        {12, "查询", 1, 6, 0},   {2, "客户", 0, 3, 0}, {21, "档案", 2, 6, 1}, {3, "系统", 0, 3, 0},
    };
}

// The tree as text: "1(11(111),12) 2" for checking shapes at a glance.
QString shape(const PowerTree &t, const QList<int> &ids)
{
    // Recurses through children. "1(11(111,112),12),2(21),3" reads as 1 holding 11 and 12, with
    // 111 and 112 under 11. Siblings come in the order children and topLevel return them, and an
    // empty tree gives an empty string.
    QStringList parts;
    for (int id : ids) {
        const QList<int> kids = t.children(id);
        parts << (kids.isEmpty() ? QString::number(id) : QStringLiteral("%1(%2)").arg(id).arg(shape(t, kids)));
    }
    return parts.join(QLatin1Char(','));
}
QString shape(const PowerTree &t) { return shape(t, t.topLevel()); }

QSet<int> setOf(const QStringList &ids)
{
    QSet<int> s;
    // Text that is not a number becomes 0 through toInt.
    for (const QString &id : ids) s.insert(id.toInt());
    return s;
}

void loadCatalogue(const Database &db)
{
    // PowerQX is emptied first, so only the eight catalogue rights exist. A parent of 0 is written
    // as an Int-typed null, so top-level rights have no parent value.
    Sql::exec(db, QStringLiteral("DELETE FROM PowerQX"));
    for (const PowerRight &r : catalogue())
        Sql::exec(db, QStringLiteral("INSERT INTO PowerQX (PowerId, PowerName, ParentPowerID, Paths, PowerFlag) VALUES (?, ?, ?, ?, ?)"),
                  {r.PowerId, r.PowerName, r.ParentPowerID ? QVariant(r.ParentPowerID) : QVariant(QMetaType(QMetaType::Int)),
                   QString(r.pathLength, QLatin1Char('x')), r.PowerFlag});
}

void addOperator(const Database &db, const QString &id, const QList<int> &rights)
{
    // Each operator is placed in department 1 with an empty password and named 名 plus the id. One
    // UserPower row is added per right.
    Sql::exec(db, QStringLiteral("INSERT INTO Z_sys_user (C_userid, C_username, pwd, C_deptid) VALUES (?, ?, '', 1)"),
              {id, QStringLiteral("名") + id});
    for (int r : rights) Sql::exec(db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES (?, ?)"), {id, r});
}

QSet<int> rightsOf(const Database &db, const QString &id) { return OperPowerService::grantedRights(db, id); }

} // namespace

class TestOperPower : public QObject {
    Q_OBJECT
private slots:
    // A granted parent with some children still forbidden shows in both trees, each copy holding
    // its own side's children. A child granted without its parent stands at the top of the granted
    // tree, and the parent stays in the forbidden tree without it.
    void treesOfAnOperator_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<QString>("grantedTree");
        QTest::addColumn<QString>("forbiddenTree");
        QTest::newRow("nothing") << QStringList{} << "" << "1(11(111,112),12),2(21),3";
        QTest::newRow("some children: parent in both trees")
            << QStringList{"1", "11", "111"} << "1(11(111))" << "1(11(112),12),2(21),3";
        QTest::newRow("whole branch") << QStringList{"1", "11", "111", "112", "12"} << "1(11(111,112),12)" << "2(21),3";
        QTest::newRow("child without its parent") << QStringList{"21"} << "21" << "1(11(111,112),12),2,3";
        QTest::newRow("everything") << QStringList{"1", "11", "111", "112", "12", "2", "21", "3"}
                                    << "1(11(111,112),12),2(21),3" << "";
    }
    void treesOfAnOperator()
    {
        QFETCH(QStringList, granted);
        QFETCH(QString, grantedTree);
        QFETCH(QString, forbiddenTree);
        const OperatorTrees t = PowerTrees::build(catalogue(), setOf(granted));
        QCOMPARE(shape(t.granted), grantedTree);
        QCOMPARE(shape(t.forbidden), forbiddenTree);
    }

    void movingNodes_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("grant");   // forbidden → granted, else back
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("grantedTree");
        QTest::addColumn<QString>("forbiddenTree");
        // A moved node brings its missing ancestors and joins ancestors already in the target. A
        // parent left without children in the source disappears from it, as 11 does in the third
        // row. Moving a node that is not in the source changes nothing.
        QTest::newRow("parent with its subtree")
            << QStringList{} << true << 1 << "1(11(111,112),12)" << "2(21),3";
        QTest::newRow("leaf brings its ancestors")
            << QStringList{} << true << 112 << "1(11(112))" << "1(11(111),12),2(21),3";
        QTest::newRow("merges into present ancestors")
            << QStringList{"1", "11", "111"} << true << 112 << "1(11(111,112))" << "1(12),2(21),3";
        QTest::newRow("last child takes the empty parent along")
            << QStringList{"1", "11", "111"} << false << 111 << "" << "1(11(111,112),12),2(21),3";
        QTest::newRow("frame with children merges")
            << QStringList{"1", "11", "111"} << true << 11 << "1(11(111,112))" << "1(12),2(21),3";
        QTest::newRow("parent joins child placed at the top")
            << QStringList{"21"} << true << 2 << "2(21)" << "1(11(111,112),12),3";
        QTest::newRow("not in the source: nothing")
            << QStringList{"3"} << true << 3 << "3" << "1(11(111,112),12),2(21)";
    }
    void movingNodes()
    {
        QFETCH(QStringList, granted);
        QFETCH(bool, grant);
        QFETCH(int, node);
        QFETCH(QString, grantedTree);
        QFETCH(QString, forbiddenTree);
        OperatorTrees t = PowerTrees::build(catalogue(), setOf(granted));
        if (grant)
            PowerTrees::move(t.forbidden, t.granted, node);
        else
            PowerTrees::move(t.granted, t.forbidden, node);
        QCOMPARE(shape(t.granted), grantedTree);
        QCOMPARE(shape(t.forbidden), forbiddenTree);
    }

    void movingAll()
    {
        // Starting from a mixed state, moving everything one way leaves the whole catalogue in the
        // target and an empty source. Moving it back mirrors that.
        OperatorTrees t = PowerTrees::build(catalogue(), setOf({"1", "11", "111", "21"}));
        PowerTrees::moveAll(t.forbidden, t.granted);
        QCOMPARE(shape(t.granted), QStringLiteral("1(11(111,112),12),2(21),3"));
        QVERIFY(t.forbidden.isEmpty());
        PowerTrees::moveAll(t.granted, t.forbidden);
        QCOMPARE(shape(t.forbidden), QStringLiteral("1(11(111,112),12),2(21),3"));
        QVERIFY(t.granted.isEmpty());
    }

    // A01 starts with 3 and 21. Granting 111 brings in 1 and 11, and taking 3 back removes it, so
    // exactly 1, 11, 111 and 21 are stored. On reload, 21 stands at the top because 2 is not
    // granted.
    void saveKeepsWhatTheTreesShow()
    {
        Database db = TestDb::fresh();
        loadCatalogue(db);
        addOperator(db, QStringLiteral("A01"), {3, 21});
        OperatorTrees t = OperPowerService::loadTrees(db, QStringLiteral("A01"));
        PowerTrees::move(t.forbidden, t.granted, 111);
        PowerTrees::move(t.granted, t.forbidden, 3);
        OperPowerService::saveRights(db, QStringLiteral("A01"), t.granted);
        QCOMPARE(rightsOf(db, QStringLiteral("A01")), setOf({"1", "11", "111", "21"}));
        const OperatorTrees again = OperPowerService::loadTrees(db, QStringLiteral("A01"));
        QCOMPARE(shape(again.granted), QStringLiteral("1(11(111)),21"));
        QCOMPARE(shape(again.forbidden), shape(t.forbidden));
        db.close();
    }

    // DST holds 2 and 3. Pasting SRC's rights adds only the three DST lacks and returns 3, and the
    // source is unchanged. Repeating the paste, or pasting an operator onto itself, returns 0.
    void pasteAddsOnlyWhatIsMissing()
    {
        Database db = TestDb::fresh();
        loadCatalogue(db);
        addOperator(db, QStringLiteral("SRC"), {1, 11, 111, 2});
        addOperator(db, QStringLiteral("DST"), {2, 3});
        QCOMPARE(OperPowerService::pasteRights(db, QStringLiteral("DST"), QStringLiteral("SRC")), 3);
        QCOMPARE(rightsOf(db, QStringLiteral("DST")), setOf({"1", "11", "111", "2", "3"}));
        QCOMPARE(rightsOf(db, QStringLiteral("SRC")), setOf({"1", "11", "111", "2"}));
        QCOMPARE(OperPowerService::pasteRights(db, QStringLiteral("DST"), QStringLiteral("SRC")), 0);
        QCOMPARE(OperPowerService::pasteRights(db, QStringLiteral("SRC"), QStringLiteral("SRC")), 0);
        db.close();
    }

    // deleteAllRights keeps the operator row. deleteOperator, with A01 as the current operator,
    // removes B02's rights and user row. It changes B02's DepartPeson FlagInt from 5 to 4 and
    // leaves its DataGuanxia row in place.
    void deletingRightsAndOperators()
    {
        Database db = TestDb::fresh();
        loadCatalogue(db);
        addOperator(db, QStringLiteral("A01"), {1, 11});
        addOperator(db, QStringLiteral("B02"), {3});
        Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, FlagInt) VALUES ('B02', 'b', 5)"));
        Sql::exec(db, QStringLiteral("INSERT INTO DataGuanxia (C_code, DepartID, Typeflag) VALUES ('B02', 1, 0)"));

        OperPowerService::deleteAllRights(db, QStringLiteral("A01"));
        QVERIFY(rightsOf(db, QStringLiteral("A01")).isEmpty());
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user WHERE C_userid = 'A01'")).toInt(), 1);

        OperPowerService::deleteOperator(db, QStringLiteral("B02"), QStringLiteral("A01"));
        QVERIFY(rightsOf(db, QStringLiteral("B02")).isEmpty());
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user WHERE C_userid = 'B02'")).toInt(), 0);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT FlagInt FROM DepartPeson WHERE C_code = 'B02'")).toInt(), 4);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM DataGuanxia WHERE C_code = 'B02'")).toInt(), 1);
        db.close();
    }

    // ADMIN and the operator passed as current are refused with a RuleError whose message is
    // compared exactly. The operator row must still be there afterwards.
    void protectedOperatorsStay_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("message");
        QTest::newRow("administrator") << "ADMIN" << "系统管理员ADMIN不能删除!";
        QTest::newRow("own account") << "A01" << "当前登录的操作员不能删除!";
    }
    void protectedOperatorsStay()
    {
        QFETCH(QString, id);
        QFETCH(QString, message);
        Database db = TestDb::fresh();
        loadCatalogue(db);
        addOperator(db, QStringLiteral("A01"), {1});
        try {
            OperPowerService::deleteOperator(db, id, QStringLiteral("A01"));
            QFAIL("deleted");
        } catch (const RuleError &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user WHERE C_userid = ?"), {id}).toInt(), 1);
        db.close();
    }

    // Only 11's name contains 单. 档案 matches 21 alone, which its PowerFlag of 1 excludes. A bare %
    // finds nothing, so it does not act as a wildcard matching every name.
    void searchFindsOnlySearchableRights()
    {
        Database db = TestDb::fresh();
        loadCatalogue(db);
        QCOMPARE(OperPowerService::searchRights(db, QStringLiteral("单")), (QList<int>{11}));
        QCOMPARE(OperPowerService::searchRights(db, QStringLiteral("档案")), QList<int>{});   // PowerFlag 1
        QCOMPARE(OperPowerService::searchRights(db, QStringLiteral("%")), QList<int>{});
        db.close();
    }

    // Besides B02, the fresh database holds at least one other operator. text() joins the id and
    // name with two underscores. Once the data module is installed for ADMIN, HasRight succeeds
    // without any UserPower rows.
    void operatorListAndAdministrator()
    {
        Database db = TestDb::fresh();
        addOperator(db, QStringLiteral("B02"), {});
        const auto ops = OperPowerService::operators(db);
        QVERIFY(ops.size() >= 2);
        QStringList texts;
        for (const auto &o : ops) texts << o.text();
        QVERIFY(texts.contains(QStringLiteral("B02__名B02")));
        // The administrator needs no rights rows.
        TestDb::installDataModule(db, QStringLiteral("ADMIN"));
        QVERIFY(rightsOf(db, QStringLiteral("ADMIN")).isEmpty());
        QVERIFY(HasRight(101030));
        db.close();
    }
};

QTEST_GUILESS_MAIN(TestOperPower)
#include "tst_operpower.moc"
