/*
 * Exercises the department service, the staff service and the staff queries directly on a fresh
 * test database, with no widgets. Helpers insert departments and people with raw SQL, as an
 * existing database holds them. The functions under test, such as save, load, remove, batchChange
 * and the DepartmentService calls, are then checked both through load and by counting rows in
 * DepartPeson, Z_sys_user, DataGuanxia and UserPower. Many data-driven tests compare a RuleError
 * message exactly. Several use TestDb::failOn to make one insert fail, then assert that nothing of
 * the save remains and that the transaction depth is back to 0.
 */
#include "TestDb.h"

#include "core/Passwords.h"
#include "shell/Startup.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "staff/DepartmentService.h"
#include "staff/StaffQueries.h"
#include "staff/StaffService.h"

#include <QtTest>

using namespace StaffService;
using DepartmentService::Department;

namespace {

// Only the code, name and flag are set. The id, parent and Paths come from
// DepartmentService::create, which the first test checks.
Department dept(const QString &code, const QString &name, int flag = 0)
{
    Department d;
    d.DepartCode = code;
    d.DepartName = name;
    d.DepartFlag = flag;
    return d;
}

// A department with a chosen id and path, as an existing database has them.
void addDepartment(const Database &db, int id, const QString &paths, int parent = 0)
{
    // The name is 部门 followed by the id, which staffListTexts expects as DepartName "部门3". Parent
    // 0 becomes an int-typed NULL ParentID.
    Sql::exec(db, QStringLiteral("INSERT INTO Department (DepartID, DepartCode, DepartName, DepartFlag, ParentID, Paths) "
                                 "VALUES (?, ?, ?, 0, ?, ?)"),
              {id, QStringLiteral("D%1").arg(id), QStringLiteral("部门%1").arg(id),
               parent ? QVariant(parent) : QVariant(QMetaType(QMetaType::Int)), paths});
}

StaffRecord person(const QString &code, const QString &name, int departId, bool isOperator = false,
                   const QList<int> &scope = {})
{
    // The start date is fixed. Scope is the list of department ids the operator manages, and it
    // may hold duplicates, as newOperatorIsSavedWithAccountAndScope passes {2, 1, 2}.
    StaffRecord r;
    r.C_code = code;
    r.C_name = name;
    r.DepartID = departId;
    r.OnWorkDate = QDate(2024, 3, 1);
    r.setOperator(isOperator);
    r.scope = scope;
    return r;
}

void addPerson(const Database &db, const QString &code, int departId, const QDate &birthday = {}, int userClass = 0,
               bool onDuty = true)
{
    // An invalid birthday is stored as NULL. userClass holds role bits, and I_signed is 1 for on
    // duty and 0 for off duty.
    Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID, DT_birthday, UserClass, I_signed) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
              {code, QStringLiteral("名") + code, departId,
               birthday.isValid() ? QVariant(birthday) : QVariant(QMetaType(QMetaType::QString)), userClass, onDuty ? 1 : 0});
}

int count(const Database &db, const QString &sql, const QVariantList &binds = {})
{
    return Sql::scalar(db, sql, binds).toInt();
}

QList<int> scopeOf(const Database &db, const QString &code) { return loadScope(db, code); }


QStringList codes(const Database &db, const StaffQueries::Built &b)
{
    QStringList out;
    // ORDER BY 1 sorts by the first selected column, the person code, as plain text. For example
    // "1002" sorts before "A001", which sorts before "B3", matching the expected lists.
    QSqlQuery q = Sql::exec(db, b.sql + QStringLiteral(" ORDER BY 1"), b.binds);
    while (q.next()) out << q.value(0).toString();
    return out;
}

} // namespace

class TestStaffService : public QObject {
    Q_OBJECT
private slots:
    void departmentPathsFollowTheTree()
    {
        Database db = TestDb::fresh();
        // Parent -1 creates a top-level department.
        const int top = DepartmentService::create(db, -1, dept(QStringLiteral("01"), QStringLiteral("总店")));
        const int child = DepartmentService::create(db, top, dept(QStringLiteral("0101"), QStringLiteral("一店")));
        const int grandchild = DepartmentService::create(db, child, dept(QStringLiteral("010101"), QStringLiteral("仓库")));
        QVERIFY(top < child && child < grandchild);
        const auto t = DepartmentService::load(db, top);
        QCOMPARE(t->Paths, QStringLiteral(",%1,").arg(top));
        QCOMPARE(t->ParentID, 0);
        // The top department loads with ParentID 0 but is stored with a NULL ParentID.
        QVERIFY(Sql::scalar(db, QStringLiteral("SELECT ParentID FROM Department WHERE DepartID = ?"), {top}).isNull());
        const auto g = DepartmentService::load(db, grandchild);
        // The grandchild's path lists every ancestor id and then its own id.
        QCOMPARE(g->Paths, QStringLiteral(",%1,%2,%3,").arg(top).arg(child).arg(grandchild));
        QCOMPARE(g->ParentID, child);

        // An existing tree with its own ids: a child of 4 under 1 gets ,1,4,n,
        addDepartment(db, 1001, QStringLiteral(",1001,"));
        addDepartment(db, 1004, QStringLiteral(",1001,1004,"), 1001);
        // The new path is built from the parent's stored Paths ",1001,1004," with the new id
        // appended.
        const int n = DepartmentService::create(db, 1004, dept(QStringLiteral("X"), QStringLiteral("新部门")));
        QCOMPARE(DepartmentService::load(db, n)->Paths, QStringLiteral(",1001,1004,%1,").arg(n));

        // The count is 6: the three created departments, the two inserted ones and n.
        QCOMPARE(DepartmentService::loadAll(db).size(), 6);
        db.close();
    }

    void departmentInputIsChecked_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank code") << "  " << "店" << 0 << "部门编码不能为空";
        QTest::newRow("blank name") << "07" << " " << 0 << "部门名称不能为空";
        // Flag -1 means no attribute was chosen.
        QTest::newRow("no attribute") << "07" << "店" << -1 << "请选择部门属性";
        // " 01 " is trimmed before the uniqueness check, so it collides with the existing code 01.
        QTest::newRow("code of another") << " 01 " << "店" << 0 << "部门编码不能相同!";
    }
    void departmentInputIsChecked()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(int, flag);
        QFETCH(QString, message);
        Database db = TestDb::fresh();
        DepartmentService::create(db, -1, dept(QStringLiteral("01"), QStringLiteral("总店")));
        // Counting before and after shows that a refused create writes no row.
        const int before = count(db, QStringLiteral("SELECT COUNT(*) FROM Department"));
        try {
            DepartmentService::create(db, -1, dept(code, name, flag));
            QFAIL("saved");
        } catch (const RuleError &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Department")), before);
        db.close();
    }

    void departmentEditKeepsOwnCodeButNotAnothers()
    {
        Database db = TestDb::fresh();
        const int a = DepartmentService::create(db, -1, dept(QStringLiteral("01"), QStringLiteral("总店")));
        DepartmentService::create(db, -1, dept(QStringLiteral("02"), QStringLiteral("二店")));
        Department d = dept(QStringLiteral("01"), QStringLiteral("总店改名"), 1);
        d.PersonFZR = QStringLiteral(" 王 ");
        // Updating a department with its own code 01 is accepted, and the person in charge,
        // PersonFZR, is stored trimmed.
        DepartmentService::update(db, a, d);
        const auto back = DepartmentService::load(db, a);
        QCOMPARE(back->DepartName, QStringLiteral("总店改名"));
        QCOMPARE(back->PersonFZR, QStringLiteral("王"));
        QCOMPARE(back->DepartFlag, 1);
        // Taking the code 02 of the other department is refused, and the stored code stays 01.
        QVERIFY_THROWS_EXCEPTION(RuleError, DepartmentService::update(db, a, dept(QStringLiteral("02"), QStringLiteral("x"))));
        QCOMPARE(DepartmentService::load(db, a)->DepartCode, QStringLiteral("01"));
        db.close();
    }

    void departmentDeleteIsRefusedWhileUsed_data()
    {
        QTest::addColumn<QString>("use");
        QTest::addColumn<QString>("message");
        // The child row has ParentID 500 and a path under ",500,", so it counts as a lower
        // department.
        QTest::newRow("child") << "INSERT INTO Department (DepartCode, DepartName, ParentID, Paths) VALUES ('C', 'c', 500, ',500,x,')"
                               << "该部门下还有下级部门，不能删除!";
        QTest::newRow("staff") << "INSERT INTO DepartPeson (C_code, C_name, DepartID) VALUES ('P1', 'p', 500)"
                               << "该部门下还有人员，不能删除!";
        // DataGuanxia rows with Typeflag 0 are operator scopes and give the scope message.
        // Typeflag 1 gives the business-data message instead.
        QTest::newRow("operator scope") << "INSERT INTO DataGuanxia (C_code, DepartID, Typeflag) VALUES ('P1', 500, 0)"
                                        << "该部门是操作员的管辖部门，不能删除!";
        QTest::newRow("voucher store") << "INSERT INTO DataGuanxia (C_code, DepartID, Typeflag) VALUES ('Q1', 500, 1)"
                                       << "该部门已有业务数据，不能删除!";
        QTest::newRow("vehicle") << "INSERT INTO CarListInfo (CarCPH, DepartID) VALUES ('沪A1', 500)"
                                 << "该部门已有业务数据，不能删除!";
        // An unused department gives an empty refusal, and remove goes through.
        QTest::newRow("unused") << "" << "";
    }
    void departmentDeleteIsRefusedWhileUsed()
    {
        QFETCH(QString, use);
        QFETCH(QString, message);
        Database db = TestDb::fresh();
        addDepartment(db, 500, QStringLiteral(",500,"));
        addDepartment(db, 5000, QStringLiteral(",5000,"));   // a sibling whose id starts alike
        // P9 in 5000 must not count as staff of 500. Otherwise the "unused" row would be refused.
        Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID) VALUES ('P9', 'p', 5000)"));
        if (!use.isEmpty()) Sql::exec(db, use);
        // deleteRefusal only reports the message. remove throws RuleError in the same cases and
        // leaves the row in place.
        QCOMPARE(DepartmentService::deleteRefusal(db, 500), message);
        if (message.isEmpty()) {
            DepartmentService::remove(db, 500);
            QVERIFY(!DepartmentService::load(db, 500));
        } else {
            QVERIFY_THROWS_EXCEPTION(RuleError, DepartmentService::remove(db, 500));
            QVERIFY(DepartmentService::load(db, 500));
        }
        QVERIFY(DepartmentService::load(db, 5000));
        db.close();
    }

    void subtreeNeverCatchesASibling()
    {
        Database db = TestDb::fresh();
        // The ids are chosen so that text matching would mislead. 14 begins with 1, and 41 both
        // contains and follows 4 in its own path.
        addDepartment(db, 1, QStringLiteral(",1,"));
        addDepartment(db, 4, QStringLiteral(",1,4,"), 1);
        addDepartment(db, 41, QStringLiteral(",1,4,41,"), 4);
        addDepartment(db, 14, QStringLiteral(",14,"));
        addDepartment(db, 12, QStringLiteral(",12,"));
        for (int id : {1, 4, 41, 14, 12}) addPerson(db, QStringLiteral("S%1").arg(id), id);
        const QDate today(2026, 6, 1);
        StaffQueries::StaffFilter f;
        // The subtree of 4 yields S4 and S41 but not S14.
        f.subtreeOf = 4;
        QCOMPARE(codes(db, StaffQueries::staffList(db, f, today)), (QStringList{"S4", "S41"}));
        f.subtreeOf = 1;
        // The subtree of 1 takes its descendants 4 and 41, but not the top-level 14 or 12.
        QCOMPARE(codes(db, StaffQueries::staffList(db, f, today)), (QStringList{"S1", "S4", "S41"}));
        f.subtreeOf.reset();
        // departId alone matches the department exactly, without its children.
        f.departId = 4;
        QCOMPARE(codes(db, StaffQueries::staffList(db, f, today)), (QStringList{"S4"}));
        db.close();
    }

    void newOperatorIsSavedWithAccountAndScope()
    {
        Database db = TestDb::fresh();
        addDepartment(db, 1, QStringLiteral(",1,"));
        addDepartment(db, 2, QStringLiteral(",2,"));
        // The code and name carry spaces that save trims. Scope {2, 1, 2} is stored without the
        // duplicate and loads as {1, 2}.
        StaffRecord r = person(QStringLiteral(" A01 "), QStringLiteral(" 张三 "), 1, true, {2, 1, 2});
        r.ywtc = Money::fromInt(5);
        r.DT_birthday = QDate(1990, 5, 3);
        const SaveResult res = save(db, r, Mode::New, {}, QStringLiteral("ADMIN"));
        QVERIFY(res.operatorAdded);

        const auto back = load(db, QStringLiteral("A01"));
        QVERIFY(back);
        QCOMPARE(back->C_name, QStringLiteral("张三"));
        QCOMPARE(back->DepartID, 1);
        QVERIFY(back->isOperator());
        QCOMPARE(back->DT_birthday, QDate(1990, 5, 3));
        QVERIFY(back->ywtc && back->ywtc->sameAs(Money::fromInt(5)));
        // An unset money field loads as empty rather than zero.
        QVERIFY(!back->BasicSalary);
        QCOMPARE(back->scope, (QList<int>{1, 2}));
        const auto acct = Sql::rows(db, QStringLiteral("SELECT C_username, pwd, C_deptid FROM Z_sys_user WHERE C_userid = 'A01'"));
        QCOMPARE(acct.size(), 1);
        QCOMPARE(acct.first().value(0).toString(), QStringLiteral("张三"));
        // The new account takes the person's name, a hash of the startup default operator
        // password, and the person's department as C_deptid.
        QVERIFY(Passwords::verify(acct.first().value(1).toString(), Startup::defaultOperatorPassword()));
        QCOMPARE(acct.first().value(2).toInt(), 1);
        db.close();
    }

    void duplicateNewCodeSavesNothing()
    {
        Database db = TestDb::fresh();
        addDepartment(db, 1, QStringLiteral(",1,"));
        addDepartment(db, 2, QStringLiteral(",2,"));
        save(db, person(QStringLiteral("A01"), QStringLiteral("张三"), 1, false, {1}), Mode::New, {}, QStringLiteral("ADMIN"));
        try {
            // "A01 " matches A01 once trimmed. The second save is refused, so its name, its scope
            // {2} and its operator account are all absent.
            save(db, person(QStringLiteral("A01 "), QStringLiteral("李四"), 2, true, {2}), Mode::New, {}, QStringLiteral("ADMIN"));
            QFAIL("duplicate saved");
        } catch (const RuleError &e) {
            QCOMPARE(e.message(), QStringLiteral("人员编号不能相同!"));
        }
        QCOMPARE(load(db, QStringLiteral("A01"))->C_name, QStringLiteral("张三"));
        QCOMPARE(scopeOf(db, QStringLiteral("A01")), (QList<int>{1}));
        // The count is 0 because the first A01 was saved as staff only, and the refused save added
        // no account.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user WHERE C_userid = 'A01'")), 0);
        db.close();
    }

    void failureInTheMiddleLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        QTest::newRow("account insert fails") << "Z_sys_user" << "INSERT";
        QTest::newRow("scope insert fails") << "DataGuanxia" << "INSERT";
    }
    void failureInTheMiddleLeavesNothingBehind()
    {
        QFETCH(QString, table);
        QFETCH(QString, event);
        Database db = TestDb::fresh();
        addDepartment(db, 1, QStringLiteral(",1,"));
        // From here on, every insert into the given table fails with DbError, partway through a
        // new operator's save.
        TestDb::failOn(db, table, event);
        QVERIFY_THROWS_EXCEPTION(DbError, save(db, person(QStringLiteral("N1"), QStringLiteral("新人"), 1, true, {1}),
                                               Mode::New, {}, QStringLiteral("ADMIN")));
        // The person row, scopes and account inserted before the failure are all gone, and
        // transactionDepth 0 shows the transaction was closed.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM DepartPeson")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM DataGuanxia")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user WHERE C_userid = 'N1'")), 0);
        QCOMPARE(db.transactionDepth(), 0);
        db.close();
    }

    void failedEditNeverWidensTheScope()
    {
        Database db = TestDb::fresh();
        addDepartment(db, 1, QStringLiteral(",1,"));
        addDepartment(db, 2, QStringLiteral(",2,"));
        save(db, person(QStringLiteral("A01"), QStringLiteral("张三"), 1, true, {1}), Mode::New, {}, QStringLiteral("ADMIN"));
        // The failure is armed after the first save, so only the edit's scope insert fails. The
        // name change in the same edit is undone as well.
        TestDb::failOn(db, QStringLiteral("DataGuanxia"), QStringLiteral("INSERT"));
        QVERIFY_THROWS_EXCEPTION(DbError, save(db, person(QStringLiteral("A01"), QStringLiteral("张三丰"), 1, true, {2}),
                                               Mode::Edit, QStringLiteral("A01"), QStringLiteral("ADMIN")));
        // Not empty (which would mean every department): still the old scope.
        QCOMPARE(scopeOf(db, QStringLiteral("A01")), (QList<int>{1}));
        QCOMPARE(load(db, QStringLiteral("A01"))->C_name, QStringLiteral("张三"));
        db.close();
    }

    void editKeepsPasswordAndOtherFlagBits()
    {
        Database db = TestDb::fresh();
        addDepartment(db, 1, QStringLiteral(",1,"));
        save(db, person(QStringLiteral("A01"), QStringLiteral("张三"), 1, true), Mode::New, {}, QStringLiteral("ADMIN"));
        const QString secret = Passwords::hash(QStringLiteral("own-pw"));
        Sql::exec(db, QStringLiteral("UPDATE Z_sys_user SET pwd = ? WHERE C_userid = 'A01'"), {secret});
        // Bit 1 of FlagInt is set by the operator save, and bits 2 and 4 are added here. After the
        // edit the value is still 1 | 6 = 7, so save keeps bits it does not own.
        Sql::exec(db, QStringLiteral("UPDATE DepartPeson SET FlagInt = FlagInt | 6 WHERE C_code = 'A01'"));
        // The department is changed only by moving people, not by the record window.
        const SaveResult res = save(db, person(QStringLiteral("A01"), QStringLiteral("张三丰"), 9, true), Mode::Edit,
                                    QStringLiteral("A01"), QStringLiteral("ADMIN"));
        QCOMPARE(load(db, QStringLiteral("A01"))->DepartID, 1);
        QVERIFY(!res.operatorAdded);
        // The edit keeps the password set here but copies the new name into C_username.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT pwd FROM Z_sys_user WHERE C_userid = 'A01'")).toString(), secret);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT C_username FROM Z_sys_user WHERE C_userid = 'A01'")).toString(),
                 QStringLiteral("张三丰"));
        QCOMPARE(load(db, QStringLiteral("A01"))->FlagInt, 7);
        db.close();
    }

    void untickingOperatorDeletesAccountButKeepsRights()
    {
        Database db = TestDb::fresh();
        addDepartment(db, 1, QStringLiteral(",1,"));
        save(db, person(QStringLiteral("A01"), QStringLiteral("张三"), 1, true), Mode::New, {}, QStringLiteral("ADMIN"));
        Sql::exec(db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES ('A01', 103030)"));
        // FlagInt becomes 1 | 4 = 5. Unticking the operator clears bit 1 and leaves 4, while the
        // UserPower row stays and the account row is deleted.
        Sql::exec(db, QStringLiteral("UPDATE DepartPeson SET FlagInt = FlagInt | 4 WHERE C_code = 'A01'"));
        save(db, person(QStringLiteral("A01"), QStringLiteral("张三"), 1, false), Mode::Edit, QStringLiteral("A01"),
             QStringLiteral("ADMIN"));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user WHERE C_userid = 'A01'")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM UserPower WHERE UserId = 'A01'")), 1);
        QCOMPARE(load(db, QStringLiteral("A01"))->FlagInt, 4);
        db.close();
    }

    void protectedAccountsAndCodesAreRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("editedCode");
        QTest::addColumn<bool>("isOperator");
        QTest::addColumn<QString>("message");
        // Lower-case admin still counts as the administrator.
        QTest::newRow("administrator unticked") << "admin" << "admin" << false << "系统管理员ADMIN不能删除!";
        // B02 is the logged-in operator, passed as the last argument to save below.
        QTest::newRow("own account unticked") << "B02" << "B02" << false << "当前登录的操作员不能删除!";
        // Editing B02 with the code A01 is refused as a duplicate.
        QTest::newRow("code into another's") << "A01" << "B02" << true << "人员编号不能相同!";
        // Editing B02 with the new code Z99 is refused, because an existing person's code is
        // fixed.
        QTest::newRow("code changed") << "Z99" << "B02" << true << "已有人员的编号不能修改!";
    }
    void protectedAccountsAndCodesAreRefused()
    {
        QFETCH(QString, code);
        QFETCH(QString, editedCode);
        QFETCH(bool, isOperator);
        QFETCH(QString, message);
        Database db = TestDb::fresh();
        addDepartment(db, 1, QStringLiteral(",1,"));
        for (const QString &c : {QStringLiteral("A01"), QStringLiteral("B02")})
            save(db, person(c, QStringLiteral("名") + c, 1, true), Mode::New, {}, QStringLiteral("ADMIN"));
        // A lower-case administrator from an older database.
        addPerson(db, QStringLiteral("admin"), 1);
        Sql::exec(db, QStringLiteral("UPDATE DepartPeson SET C_name = '名admin', FlagInt = 1 WHERE C_code = 'admin'"));
        Sql::exec(db, QStringLiteral("INSERT INTO Z_sys_user (C_userid, C_username, pwd, C_deptid) VALUES ('admin', '名admin', ?, 1)"),
                  {Passwords::hash(QStringLiteral("x"))});
        try {
            save(db, person(code, QStringLiteral("改"), 1, isOperator), Mode::Edit, editedCode, QStringLiteral("B02"));
            QFAIL("saved");
        } catch (const RuleError &e) {
            QCOMPARE(e.message(), message);
        }
        // Each refused edit leaves every name and each of the three accounts as before.
        for (const QString &c : {QStringLiteral("A01"), QStringLiteral("B02"), QStringLiteral("admin")}) {
            QCOMPARE(load(db, c)->C_name, QStringLiteral("名") + c);
            QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user WHERE C_userid = ?"), {c}), 1);
        }
        db.close();
    }

    // "ADMIN" in any letter case is the administrator: no new person or
    // operator account may take it, and nothing of the save is written.
    void administratorCodeIsRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("isOperator");
        QTest::newRow("admin, operator") << "admin" << true;
        QTest::newRow("Admin, operator") << "Admin" << true;
        QTest::newRow(" admin , operator") << " admin " << true;
        QTest::newRow("ADMIN, operator") << "ADMIN" << true;
        QTest::newRow("admin, staff only") << "admin" << false;
        QTest::newRow("aDmIn, staff only") << "aDmIn" << false;
    }
    void administratorCodeIsRefused()
    {
        QFETCH(QString, code);
        QFETCH(bool, isOperator);
        Database db = TestDb::fresh();
        // The message quotes the trimmed code, so " admin " appears as "admin".
        const QString expected = QStringLiteral("人员编号不能为“%1”：ADMIN是系统管理员专用的编号!").arg(code.trimmed());
        // checkNewCode reports the refusal with its message and the field C_code.
        QCOMPARE(checkNewCode(code)->message, expected);
        QCOMPARE(checkNewCode(code)->field, QStringLiteral("C_code"));
        try {
            save(db, person(code, QStringLiteral("冒充"), 1, isOperator, {1}), Mode::New, {}, QStringLiteral("ADMIN"));
            QFAIL("saved");
        } catch (const RuleError &e) {
            QCOMPARE(e.message(), expected);
        }
        QVERIFY_THROWS_EXCEPTION(RuleError, createOperatorAccount(db, code, QStringLiteral("冒充")));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM DepartPeson")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM DataGuanxia")), 0);
        // The fresh database already holds one account, the administrator named 系统管理员, and no
        // refused save adds another.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user")), 1);   // the administrator only
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user WHERE C_username = '系统管理员'")), 1);
        QCOMPARE(db.transactionDepth(), 0);
        db.close();
    }

    // An older database may hold a person "admin" without an account: the
    // record may still be edited, but not be given an operator account.
    void existingAdminPersonGetsNoAccount()
    {
        Database db = TestDb::fresh();
        addPerson(db, QStringLiteral("admin"), 1);
        save(db, person(QStringLiteral("admin"), QStringLiteral("改名"), 1, false), Mode::Edit, QStringLiteral("admin"),
             QStringLiteral("ADMIN"));
        QCOMPARE(load(db, QStringLiteral("admin"))->C_name, QStringLiteral("改名"));
        QVERIFY_THROWS_EXCEPTION(RuleError, save(db, person(QStringLiteral("admin"), QStringLiteral("再改"), 1, true),
                                                 Mode::Edit, QStringLiteral("admin"), QStringLiteral("ADMIN")));
        QCOMPARE(load(db, QStringLiteral("admin"))->C_name, QStringLiteral("改名"));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user WHERE C_userid = 'admin'")), 0);
        // Another code still gets its account through the same function.
        createOperatorAccount(db, QStringLiteral(" B07 "), QStringLiteral(" 新人 "));
        const auto acct = Sql::rows(db, QStringLiteral("SELECT C_username, pwd FROM Z_sys_user WHERE C_userid = 'B07'"));
        QCOMPARE(acct.size(), 1);
        QCOMPARE(acct.first().value(0).toString(), QStringLiteral("新人"));
        // createOperatorAccount hashes Passwords::defaultPassword and stores the trimmed code and
        // name.
        QVERIFY(Passwords::verify(acct.first().value(1).toString(), Passwords::defaultPassword()));
        db.close();
    }

    void driverDataOnlyForDrivers()
    {
        Database db = TestDb::fresh();
        addDepartment(db, 1, QStringLiteral(",1,"));
        StaffRecord r = person(QStringLiteral("D1"), QStringLiteral("司机"), 1);
        // UserClass holds role bits, and Driver makes the licence fields apply.
        r.UserClass = Driver | Salesperson;
        r.JszCode = QStringLiteral("J123");
        r.daoqirq = QDate(2030, 1, 1);
        save(db, r, Mode::New, {}, QStringLiteral("ADMIN"));
        auto back = load(db, QStringLiteral("D1"));
        QCOMPARE(back->JszCode, QStringLiteral("J123"));
        // For a driver, DayMoney and Jiashiticheng load as zero even though the record never set
        // them.
        QVERIFY(back->DayMoney && back->DayMoney->isZero());
        QVERIFY(back->Jiashiticheng && back->Jiashiticheng->isZero());

        // Dropping the Driver bit on edit clears the licence code and expiry and leaves both
        // driver amounts empty.
        r.UserClass = Salesperson;
        save(db, r, Mode::Edit, QStringLiteral("D1"), QStringLiteral("ADMIN"));
        back = load(db, QStringLiteral("D1"));
        QCOMPARE(back->JszCode, QString());
        QVERIFY(!back->daoqirq.isValid());
        QVERIFY(!back->DayMoney);
        QVERIFY(!back->Jiashiticheng);
        db.close();
    }

    void loadingShowsEmptyDatesAndExistingAccounts()
    {
        Database db = TestDb::fresh();
        // A birthday of 1899-12-30 loads as an invalid, empty date.
        addPerson(db, QStringLiteral("P1"), 1, QDate(1899, 12, 30));
        // An operator account without the flag still shows as an operator.
        Sql::exec(db, QStringLiteral("INSERT INTO Z_sys_user (C_userid, C_username, pwd) VALUES ('P1', 'p', '')"));
        QVERIFY(load(db, QStringLiteral("P1"))->isOperator());
        QVERIFY(!load(db, QStringLiteral("P1"))->DT_birthday.isValid());
        QVERIFY(!load(db, QStringLiteral("nobody")));
        db.close();
    }

    void deleteRemovesPeopleWithTheirAccounts()
    {
        Database db = TestDb::fresh();
        addDepartment(db, 1, QStringLiteral(",1,"));
        for (const QString &c : {QStringLiteral("A01"), QStringLiteral("B02"), QStringLiteral("C03")}) {
            save(db, person(c, c, 1, true, {1}), Mode::New, {}, QStringLiteral("ADMIN"));
            Sql::exec(db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES (?, 103030)"), {c});
        }
        // The list includes C03, the logged-in operator passed last, so remove throws and all
        // three people remain.
        QVERIFY_THROWS_EXCEPTION(RuleError, remove(db, {QStringLiteral("A01"), QStringLiteral("C03")}, QStringLiteral("C03")));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM DepartPeson")), 3);
        // " B02 " is trimmed to match B02. Afterwards Z_sys_user holds C03 and the administrator
        // account, 2 rows, while each other table holds only C03's row.
        remove(db, {QStringLiteral("A01"), QStringLiteral(" B02 ")}, QStringLiteral("C03"));
        for (const char *table : {"DepartPeson", "Z_sys_user", "UserPower", "DataGuanxia"})
            QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), table == QByteArray("Z_sys_user") ? 2 : 1);
        QVERIFY(load(db, QStringLiteral("C03")));
        db.close();
    }

    void batchChangeAndMove()
    {
        Database db = TestDb::fresh();
        addDepartment(db, 7, QStringLiteral(",7,"));
        for (const QString &c : {QStringLiteral("A01"), QStringLiteral("B02"), QStringLiteral("C03")}) addPerson(db, c, 1);
        // changeDepartment returns the number of people moved, and batchChange returns the number
        // of rows changed.
        QCOMPARE(changeDepartment(db, {QStringLiteral("A01"), QStringLiteral("B02")}, 7), 2);
        QCOMPARE(batchChange(db, {QStringLiteral("B02"), QStringLiteral("C03")}, QStringLiteral("BasicSalary"),
                             QVariant::fromValue(Money::parse(QStringLiteral("3000.5")))), 2);
        QCOMPARE(load(db, QStringLiteral("A01"))->DepartID, 7);
        QCOMPARE(load(db, QStringLiteral("C03"))->DepartID, 1);
        QVERIFY(load(db, QStringLiteral("C03"))->BasicSalary->sameAs(Money::parse(QStringLiteral("3000.5"))));
        QVERIFY(!load(db, QStringLiteral("A01"))->BasicSalary);
        // C_code cannot be batch-changed, and department 0 is refused as a move target. Neither
        // refused call alters A01.
        QVERIFY_THROWS_EXCEPTION(RuleError, batchChange(db, {QStringLiteral("A01")}, QStringLiteral("C_code"), QStringLiteral("X")));
        QVERIFY_THROWS_EXCEPTION(RuleError, changeDepartment(db, {QStringLiteral("A01")}, 0));
        QCOMPARE(load(db, QStringLiteral("A01"))->DepartID, 7);
        db.close();
    }

    void birthdayDays_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("birthday");
        QTest::addColumn<QVariant>("days");
        QTest::newRow("on the day") << QDate(2026, 6, 10) << QDate(1990, 6, 10) << QVariant(0);
        // A birthday one day past gives NULL rather than a count toward next year.
        QTest::newRow("day after") << QDate(2026, 6, 11) << QDate(1990, 6, 10) << QVariant();
        QTest::newRow("in five days") << QDate(2026, 6, 5) << QDate(1985, 6, 10) << QVariant(5);
        // In a year without 29 February the birthday falls on 28 February: 2026-02-20 to
        // 2026-02-28 is 8 days.
        QTest::newRow("29 February, no leap year") << QDate(2026, 2, 20) << QDate(2000, 2, 29) << QVariant(8);
        // In the leap year 2028, 2028-02-20 to 2028-02-29 is 9 days.
        QTest::newRow("29 February, leap year") << QDate(2028, 2, 20) << QDate(2000, 2, 29) << QVariant(9);
    }
    void birthdayDays()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, birthday);
        QFETCH(QVariant, days);
        Database db = TestDb::fresh();
        addPerson(db, QStringLiteral("P1"), 1, birthday);
        addPerson(db, QStringLiteral("P2"), 1);
        const auto b = StaffQueries::staffList(db, {}, today);
        // Ordering by code puts P1, who has a birthday, first and P2, who has none, second.
        QSqlQuery q = Sql::exec(db, b.sql + QStringLiteral(" ORDER BY a.C_code"), b.binds);
        QVERIFY(q.next());
        const QVariant got = q.record().value(QStringLiteral("BirthDay"));
        QCOMPARE(got.isNull(), days.isNull());
        if (!days.isNull()) QCOMPARE(got.toInt(), days.toInt());
        QVERIFY(q.next());
        QVERIFY(q.record().value(QStringLiteral("BirthDay")).isNull());
        db.close();
    }

    void staffListFilters_data()
    {
        QTest::addColumn<int>("within");
        QTest::addColumn<int>("roles");
        QTest::addColumn<bool>("includeStopped");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");
        // today is 2026-12-30; P1 born 12-30, P2 01-02, P3 01-03, P4 left, born 12-31
        QTest::newRow("today") << 0 << 0 << false << "" << QStringList{"P1"};
        // From 12-30, P2's 01-02 is 3 days ahead and P3's 01-03 is 4, so only P2 joins. P4 is off
        // duty and needs includeStopped.
        QTest::newRow("three days cross the year") << 3 << 0 << false << "" << QStringList{"P1", "P2"};
        QTest::newRow("with those who left") << 3 << 0 << true << "" << QStringList{"P1", "P2", "P4"};
        // Roles 3 needs both bits 1 and 2. P2 (3) and P4 (7) qualify, while P1 (1) and P3 (2) do
        // not.
        QTest::newRow("drivers and salespeople") << -1 << 3 << true << "" << QStringList{"P2", "P4"};
        QTest::newRow("name part") << -1 << 0 << false << "P3" << QStringList{"P3"};
        // The name filter treats % literally, so no name matches.
        QTest::newRow("percent is no wildcard") << -1 << 0 << true << "%" << QStringList{};
    }
    void staffListFilters()
    {
        QFETCH(int, within);
        QFETCH(int, roles);
        QFETCH(bool, includeStopped);
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        Database db = TestDb::fresh();
        addPerson(db, QStringLiteral("P1"), 1, QDate(1990, 12, 30), 1);
        addPerson(db, QStringLiteral("P2"), 1, QDate(1991, 1, 2), 3);
        addPerson(db, QStringLiteral("P3"), 1, QDate(1992, 1, 3), 2);
        addPerson(db, QStringLiteral("P4"), 2, QDate(1993, 12, 31), 7, false);
        StaffQueries::StaffFilter f;
        f.birthdayWithinDays = within;
        f.roles = roles;
        f.includeStopped = includeStopped;
        f.name = name;
        QCOMPARE(codes(db, StaffQueries::staffList(db, f, QDate(2026, 12, 30))), expected);
        db.close();
    }

    void staffListTexts()
    {
        Database db = TestDb::fresh();
        // Only the one duty value inserted below remains for item 2, and the second statement adds
        // item 2 itself only when it is missing.
        Sql::exec(db, QStringLiteral("DELETE FROM SBItemValue WHERE ItemID IN (2, 3)"));
        Sql::exec(db, QStringLiteral("INSERT INTO SBItem (ItemID, ItemName) SELECT 2, '工作岗位' WHERE NOT EXISTS (SELECT 1 FROM SBItem WHERE ItemID = 2)"));
        Sql::exec(db, QStringLiteral("INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues) VALUES (2, 5, '店长')"));
        addDepartment(db, 3, QStringLiteral(",3,"));
        // Role bits 1 | 4 | 16 become three role names joined by spaces, the same text roleNames
        // gives.
        addPerson(db, QStringLiteral("P1"), 3, {}, 1 | 4 | 16, false);
        Sql::exec(db, QStringLiteral("UPDATE DepartPeson SET C_dutyS = 5, TichengFlag = 3 WHERE C_code = 'P1'"));
        StaffQueries::StaffFilter f;
        f.includeStopped = true;
        const auto b = StaffQueries::staffList(db, f, QDate(2026, 1, 1));
        QSqlQuery q = Sql::exec(db, b.sql, b.binds);
        QVERIFY(q.next());
        const QSqlRecord r = q.record();
        QCOMPARE(r.value(QStringLiteral("PensonSx")).toString(), QStringLiteral("驾驶员 财务人员 其他人员"));
        QCOMPARE(r.value(QStringLiteral("I_signedName")).toString(), QStringLiteral("离岗"));
        QCOMPARE(r.value(QStringLiteral("TichengFlagName")).toString(), QStringLiteral("按补贴和租赁费提成"));
        QCOMPARE(r.value(QStringLiteral("DepartName")).toString(), QStringLiteral("部门3"));
        // C_dutyS 5 is shown as the item 2 value whose ValueOrder is 5.
        QCOMPARE(r.value(QStringLiteral("C_dutyS")).toString(), QStringLiteral("店长"));
        QCOMPARE(roleNames(1 | 4 | 16), QStringLiteral("驾驶员 财务人员 其他人员"));
        db.close();
    }

    void directoryFilters_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("duty");
        QTest::addColumn<QStringList>("expected");
        // The code filter matches part of a code: "00" finds 1002 and A001 but not B3.
        QTest::newRow("code part 00") << "00" << 0 << QStringList{"1002", "A001"};
        QTest::newRow("on duty") << "" << 1 << QStringList{"1002", "A001"};
        // Duty 1 means on duty, 2 means left, and 0 means everyone.
        QTest::newRow("left") << "" << 2 << QStringList{"B3"};
        QTest::newRow("all") << "" << 0 << QStringList{"1002", "A001", "B3"};
    }
    void directoryFilters()
    {
        QFETCH(QString, code);
        QFETCH(int, duty);
        QFETCH(QStringList, expected);
        Database db = TestDb::fresh();
        addPerson(db, QStringLiteral("A001"), 1);
        addPerson(db, QStringLiteral("1002"), 1);
        addPerson(db, QStringLiteral("B3"), 1, {}, 0, false);
        StaffQueries::DirectoryFilter f;
        f.code = code;
        f.duty = duty;
        QCOMPARE(codes(db, StaffQueries::directory(db, f)), expected);
        db.close();
    }
};

QTEST_GUILESS_MAIN(TestStaffService)
#include "tst_staffservice.moc"
