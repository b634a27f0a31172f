/*
 * Tests the staff windows against a fresh database. openShop logs in as ADMIN with the edit,
 * delete and export rights set and adds a head department 1 and its branch 2. The tests then drive
 * the department edit window and tree, the staff record window's checks, saving and operator
 * creation, the masked date box, and the operator rights screen. A final test logs in as a newly
 * created operator. logLines reads the system log in insertion order, so tests can check the entry
 * and exit lines a window writes when it opens and when it is rejected.
 */
#include "TestDb.h"
#include "../ui/MessageRecorder.h"

#include "admin/OperPowerForm.h"
#include "admin/OperPowerService.h"
#include "core/LoginService.h"
#include "core/Session.h"
#include "shell/Startup.h"
#include "staff/StaffService.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "db/Money.h"
#include "db/Sql.h"
#include "staff/DepartmentForms.h"
#include "staff/StaffRecordForm.h"
#include "ui/AskText.h"
#include "ui/MaskDateEdit.h"
#include "ui/MoneyEdit.h"
#include "ui/PathTree.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

// Returns the first column of the first row as an int, for COUNT queries and single-id lookups
// alike.
int count(const Database &db, const QString &sql, const QVariantList &binds = {})
{
    return Sql::scalar(db, sql, binds).toInt();
}

// Paths lists the ids from the root down to the department itself, between commas, e.g. ",1,2,"
// for department 2 under 1.
void addDepartment(const Database &db, int id, const QString &name, const QString &paths, int parent = 0)
{
    // A top-level department gets a typed integer null as ParentID, not 0, keeping the bound
    // value's type an int.
    Sql::exec(db, QStringLiteral("INSERT INTO Department (DepartID, DepartCode, DepartName, DepartFlag, ParentID, Paths) "
                                 "VALUES (?, ?, ?, 0, ?, ?)"),
              {id, QStringLiteral("D%1").arg(id), name, parent ? QVariant(parent) : QVariant(QMetaType(QMetaType::Int)), paths});
    // New departments continue after the ids given here.
    if (db.isPostgres())
        Sql::exec(db, QStringLiteral("SELECT setval(pg_get_serial_sequence('department', 'departid'), "
                                     "(SELECT MAX(DepartID) FROM Department))"));
}

// The name is "名" plus the code, e.g. "名P1", which later tests read back.
void addPerson(const Database &db, const QString &code, int departId)
{
    Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID, I_signed) VALUES (?, ?, ?, 1)"),
              {code, QStringLiteral("名") + code, departId});
}

// The rights flags are set after installDataModule, so they override whatever the login gave the
// user.
Database openShop(const QString &user = QStringLiteral("ADMIN"))
{
    Database db = TestDb::fresh();
    TestDb::installDataModule(db, user);
    DM_data->CanEditBase = true;
    DM_data->CanDeleteBase = true;
    DM_data->CanExport = true;
    addDepartment(db, 1, QStringLiteral("总店"), QStringLiteral(",1,"));
    addDepartment(db, 2, QStringLiteral("分店"), QStringLiteral(",1,2,"), 1);
    return db;
}

// Ordering by i_id keeps the lines in the order they were written, so first and last are the
// window's entry and exit.
QStringList logLines(const Database &db)
{
    QStringList out;
    for (const QSqlRecord &r : Sql::rows(db, QStringLiteral("SELECT c_remarks FROM z_sys_log ORDER BY i_id"))) out << r.value(0).toString();
    return out;
}

} // namespace

class TestStaffForms : public QObject {
    Q_OBJECT
private slots:
    void departmentWindowChecksAndSaves()
    {
        Database db = openShop();
        MessageRecorder rec;
        // A new department under department 2; its saved Paths must extend ",1,2," with its own
        // id.
        TFrmDepartmentSX w(EditMode::New, 2, nullptr);
        w.show();
        // An empty form is refused on the code alone: exactly one message is recorded.
        QVERIFY(!w.btnOKClick());
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("部门编码不能为空")});
        w.DepartCode->setText(QStringLiteral("0201"));
        w.DepartName->setText(QStringLiteral("维修部"));
        // The flag defaults to 门店 without being touched.
        QCOMPARE(w.DepartFlag->currentText(), QStringLiteral("门店"));
        QVERIFY(w.btnOKClick());
        QVERIFY(rec.saw(QStringLiteral("数据保存成功!")));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT Paths FROM Department WHERE DepartCode = '0201'")).toString(),
                 QStringLiteral(",1,2,%1,").arg(w.savedId()));

        TFrmDepartmentSX view(EditMode::View, w.savedId(), nullptr);
        QCOMPARE(view.DepartName->text(), QStringLiteral("维修部"));
        // View mode loads the record but disables its fields and the OK button.
        QVERIFY(!view.DepartName->isEnabled());
        QVERIFY(!view.btnOK->isEnabled());
        db.close();
    }

    void departmentTreeDeletesOnlyUnused()
    {
        Database db = openShop();
        // A person in department 2 blocks its deletion.
        addPerson(db, QStringLiteral("P1"), 2);
        MessageRecorder rec;
        TFrmDepartment w;
        w.show();
        QVERIFY(w.tvDepart->selectId(2));
        w.deleteSelected();
        QCOMPARE(rec.texts().last(), QStringLiteral("该部门下还有人员，不能删除!"));
        Sql::exec(db, QStringLiteral("DELETE FROM DepartPeson"));
        // deleting basic data needs its own right
        DM_data->CanDeleteBase = false;
        w.deleteSelected();
        QCOMPARE(rec.texts().last(), QStringLiteral("没有删除基础资料权限！"));
        // Without the delete right, the refusal leaves the department in the tree.
        QVERIFY(w.tvDepart->itemForId(2));
        DM_data->CanDeleteBase = true;
        w.deleteSelected();
        QCOMPARE(rec.texts().last(), QStringLiteral("部门删除成功!"));
        QVERIFY(!w.tvDepart->itemForId(2));
        // Rejecting the window writes the exit line checked below.
        w.reject();
        const QStringList log = logLines(db);
        QVERIFY(log.contains(QStringLiteral("进入部门管理")));
        QVERIFY(log.contains(QStringLiteral("删除部门[分店]")));
        QVERIFY(log.contains(QStringLiteral("退出部门管理")));
        db.close();
    }

    void staffWindowSavesAnOperator()
    {
        Database db = openShop();
        MessageRecorder rec;
        TFrmPensonInfo w(EditMode::New, 2, QString());
        w.show();
        // Defaults of a new record: signed, 男, business commission 0, and the driver box disabled
        // until chkDriver is ticked.
        QVERIFY(w.I_signed->isChecked());
        QCOMPARE(w.C_sex->currentText(), QStringLiteral("男"));
        QCOMPARE(w.ywtc->text(), QStringLiteral("0"));
        QVERIFY(!w.gbDriver->isEnabled());
        w.chkDriver->setChecked(true);
        QVERIFY(w.gbDriver->isEnabled());
        w.C_code->setText(QStringLiteral("A01"));
        // The code is filled but the name is not, so the name check fails.
        QVERIFY(!w.saveRecord());
        QCOMPARE(rec.texts().last(), QStringLiteral("人员姓名不能为空!"));
        w.C_name->setText(QStringLiteral("张三"));
        w.DT_birthday->setText(QStringLiteral("1990-13-01"));   // not a date: stored as null
        w.chkOperator->setChecked(true);
        // Ticking 分店 in the scope list grants the operator department 2, checked in DataGuanxia
        // below.
        for (int i = 0; i < w.lstScope->count(); ++i)
            if (w.lstScope->item(i)->text() == QStringLiteral("分店")) w.lstScope->item(i)->setCheckState(Qt::Checked);
        // Earlier messages are cleared so only this save's two messages are compared.
        rec.shown.clear();
        QVERIFY(w.saveRecord());
        // Making the person an operator reports the new operator first, then the save.
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("添加操作员:A01成功!"), QStringLiteral("数据保存成功!")}));
        QCOMPARE(w.mode(), EditMode::Edit);
        // After the first save the window switches to Edit and the code can no longer change.
        QVERIFY(w.C_code->isReadOnly());
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM DataGuanxia WHERE C_code = 'A01' AND DepartID = 2")), 1);
        QVERIFY(Sql::scalar(db, QStringLiteral("SELECT DT_birthday FROM DepartPeson WHERE C_code = 'A01'")).isNull());
        // The record keeps the department the window was opened with.
        QCOMPARE(count(db, QStringLiteral("SELECT DepartID FROM DepartPeson WHERE C_code = 'A01'")), 2);

        // A second save changes the same person; "保存|新增" then empties the window.
        rec.shown.clear();
        w.C_name->setText(QStringLiteral("张三丰"));
        w.btnSaveNewClick();
        // The second save only updates, so no operator message appears this time.
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("数据保存成功!")});
        QCOMPARE(w.mode(), EditMode::New);
        QVERIFY(w.C_code->text().isEmpty());
        // Emptying the window restores the default ticks and keeps the department.
        QVERIFY(w.I_signed->isChecked());
        QCOMPARE(w.departId(), 2);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT C_name FROM DepartPeson WHERE C_code = 'A01'")).toString(),
                 QStringLiteral("张三丰"));

        w.C_code->setText(QStringLiteral("A01"));
        w.C_name->setText(QStringLiteral("李四"));
        QVERIFY(!w.saveRecord());
        // The window is New again, so reusing A01 is caught as a duplicate code.
        QCOMPARE(rec.texts().last(), QStringLiteral("人员编号不能相同!"));
        db.close();
    }

    // The administrator's id in any letter case is refused before anything
    // is saved, with the focus on the code.
    void staffWindowRefusesTheAdministratorsCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("isOperator");
        // Lowercase, mixed case, and padded with spaces for a plain staff record are all refused.
        QTest::newRow("admin, operator") << "admin" << true;
        QTest::newRow("Admin, operator") << "Admin" << true;
        QTest::newRow(" admin , staff only") << " admin " << false;
    }
    void staffWindowRefusesTheAdministratorsCode()
    {
        QFETCH(QString, code);
        QFETCH(bool, isOperator);
        Database db = openShop();
        MessageRecorder rec;
        TFrmPensonInfo w(EditMode::New, 2, QString());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.C_code->setText(code);
        w.C_name->setText(QStringLiteral("冒充"));
        w.chkOperator->setChecked(isOperator);
        QVERIFY(!w.saveRecord());
        // The message quotes the code as trimmed, e.g. "admin" for " admin ".
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("人员编号不能为“%1”：ADMIN是系统管理员专用的编号!").arg(code.trimmed())});
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.C_code));
        QCOMPARE(w.mode(), EditMode::New);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM DepartPeson")), 0);
        // The one row already present in Z_sys_user is still the only one, so no operator was
        // added.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user")), 1);
        db.close();
    }

    // An amount box that holds no amount is refused by name, with the focus
    // on it, and nothing is written; before, it was saved as null.
    void staffWindowRefusesBadAmounts_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Each row names the line edit's object name, which is also its DepartPeson column, the
        // text typed and the expected refusal.
        QTest::newRow("two points") << "BasicSalary" << "1.2.3" << "基本工资不是有效的金额!";
        QTest::newRow("trailing points") << "OntherM" << "3000.." << "其他补贴不是有效的金额!";
        QTest::newRow("sign alone") << "ywtc" << "-" << "业务提成不是有效的金额!";
        QTest::newRow("comma as decimal point") << "BasicSalary" << "1,5" << "基本工资不是有效的金额!";
    }
    void staffWindowRefusesBadAmounts()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Database db = openShop();
        MessageRecorder rec;
        TFrmPensonInfo w(EditMode::New, 2, QString());
        w.show();
        w.C_code->setText(QStringLiteral("A05"));
        w.C_name->setText(QStringLiteral("张三"));
        auto *edit = w.findChild<QLineEdit *>(box);
        QVERIFY(edit);
        // Only this box holds a bad amount; the others keep their defaults.
        edit->setText(text);
        QVERIFY(!w.saveRecord());
        QCOMPARE(rec.texts(), QStringList{message});
        QCOMPARE(w.focusWidget(), edit);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM DepartPeson WHERE C_code = 'A05'")), 0);
        // A comma followed by three digits is accepted where "1,5" was refused, and the value is
        // stored as 1234.5.
        edit->setText(QStringLiteral("1,234.5"));
        QVERIFY(w.saveRecord());
        // The column selected is the box's object name, so each row reads back the field it
        // edited.
        QCOMPARE(Money::fromVariant(Sql::scalar(db, QStringLiteral("SELECT ") + box + QStringLiteral(" FROM DepartPeson WHERE C_code = 'A05'")))
                     .toPlainString(),
                 QStringLiteral("1234.5000"));
        db.close();
    }

    // A text longer than its column is refused naming the field's caption,
    // with the focus on it (the boxes' own limits aside, e.g. pasted text).
    void staffWindowRefusesOverlongText()
    {
        Database db = openShop();
        MessageRecorder rec;
        TFrmPensonInfo w(EditMode::New, 2, QString());
        w.show();
        w.C_code->setText(QStringLiteral("A06"));
        // Raising the box's limit lets the overlong text reach the save check instead of being cut
        // off by the box.
        w.C_name->setMaxLength(32767);
        // 51 characters against a 50-character limit on the name.
        w.C_name->setText(QString(51, QChar(u'张')));
        QVERIFY(!w.saveRecord());
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("姓名长度不能超过50个字符!")});
        QCOMPARE(w.focusWidget(), w.C_name);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM DepartPeson WHERE C_code = 'A06'")), 0);
        // Neither a staff row nor an operator row is written.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user WHERE C_userid = 'A06'")), 0);
        db.close();
    }

    void staffWindowWithoutEditRight()
    {
        Database db = openShop();
        addPerson(db, QStringLiteral("P1"), 1);
        // The right is removed before the window is built, since the title and buttons are set up
        // from it.
        DM_data->CanEditBase = false;
        TFrmPensonInfo w(EditMode::Edit, 1, QStringLiteral("P1"));
        QCOMPARE(w.windowTitle(), QStringLiteral("人员信息(无权限修改)"));
        QVERIFY(!w.btnSave->isEnabled());
        QVERIFY(!w.btnSaveClose->isEnabled());
        // Without the edit right the record still loads for viewing.
        QCOMPARE(w.C_name->text(), QStringLiteral("名P1"));
        QVERIFY(w.C_code->isReadOnly());
        db.close();
    }

    void maskedDateBox()
    {
        TMaskDateEdit e;
        // 2024 is a leap year, so February 29 is kept.
        e.setDate(QDate(2024, 2, 29));
        QCOMPARE(e.date(), QDate(2024, 2, 29));
        // 2023 has no February 29, so the text holds no date.
        e.setText(QStringLiteral("2023-02-29"));
        QVERIFY(!e.hasDate());
        // A null date also leaves the box without a date.
        e.setDate(QDate());
        QVERIFY(!e.hasDate());
    }

    void rightsScreenMovesSavesAndPastes()
    {
        Database db = openShop();
        // Two operators in department 1 besides ADMIN; the list shows each as code, two
        // underscores and name.
        Sql::exec(db, QStringLiteral("INSERT INTO Z_sys_user (C_userid, C_username, pwd, C_deptid) VALUES ('A01', '甲', '', 1), ('B02', '乙', '', 1)"));
        MessageRecorder rec;
        TfrmOperPower w;
        w.show();
        w.selectOperator(QStringLiteral("A01"));
        QCOMPARE(w.selectedEntry(), QStringLiteral("A01__甲"));
        // A freshly created operator starts with no granted rights and nothing to revoke.
        QVERIFY(w.trees().granted.isEmpty());
        QVERIFY(!w.btnRevoke->isEnabled());
        QVERIFY(w.tvForbid->selectId(101030));
        // Moving a right to the granted tree also brings its parent, 101000, so two UserPower rows
        // are saved.
        w.moveSelected(true);
        QVERIFY(w.tvGrant->itemForId(101030));
        QVERIFY(w.tvGrant->itemForId(101000));
        w.btnSaveClick();
        QCOMPARE(rec.texts().last(), QStringLiteral("操作员 [A01__甲] 的权限修改成功!"));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM UserPower WHERE UserId = 'A01'")), 2);

        // Pasting before anything is copied only shows a prompt.
        w.pasteRights();
        QCOMPARE(rec.texts().last(), QStringLiteral("请先选择一个操作员复制权限后粘贴.."));
        w.copyRights();
        w.selectOperator(QStringLiteral("B02"));
        // Pasting copies A01's rights to B02 and saves them at once, with the success message.
        w.pasteRights();
        QCOMPARE(rec.texts().last(), QStringLiteral("操作员 [B02__乙] 的权限修改成功!"));
        QCOMPARE(w.selectedUserId(), QStringLiteral("B02"));
        QVERIFY(w.tvGrant->itemForId(101030));

        // The search prompt is answered with a name missing from the tree, so the not-found
        // message is shown.
        setAskTextHandler([](const QString &, const QString &, const QString &) { return QStringLiteral("不存在的权限"); });
        w.searchTree(w.tvForbid);
        QCOMPARE(rec.texts().last(), QStringLiteral("“不存在的权限”无此权限！"));
        // The default prompt handler is put back so later tests are not answered by this one.
        setAskTextHandler({});

        w.selectOperator(QStringLiteral("ADMIN"));
        w.deleteOperator();
        // ADMIN cannot be deleted; B02 can.
        QCOMPARE(rec.texts().last(), QStringLiteral("系统管理员ADMIN不能删除!"));
        w.selectOperator(QStringLiteral("B02"));
        w.deleteOperator();
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Z_sys_user WHERE C_userid = 'B02'")), 0);
        w.reject();
        const QStringList log = logLines(db);
        QCOMPARE(log.first(), QStringLiteral("进入权限设置"));
        QVERIFY(log.contains(QStringLiteral("修改操作员 [A01__甲] 权限")));
        QVERIFY(log.contains(QStringLiteral("删除操作员 [B02__乙]")));
        QCOMPARE(log.last(), QStringLiteral("退出权限设置"));
        db.close();
    }

    void newOperatorLogsInWithRightsAndScope()
    {
        Database db = openShop();
        StaffService::StaffRecord p;
        p.C_code = QStringLiteral("A01");
        p.C_name = QStringLiteral("甲");
        p.DepartID = 2;
        // Saved as an operator with department 2 as its only scope, so the operator row exists for
        // the login below.
        p.setOperator(true);
        p.scope = {2};
        StaffService::save(db, p, StaffService::Mode::New, {}, QStringLiteral("ADMIN"));
        OperatorTrees t = OperPowerService::loadTrees(db, QStringLiteral("A01"));
        // Granting 103030 carries its parent 103000 into the granted tree as well, which HasRight
        // confirms after login.
        PowerTrees::move(t.forbidden, t.granted, 103030);
        OperPowerService::saveRights(db, QStringLiteral("A01"), t.granted);

        MessageRecorder rec;
        LoginService::Attempt attempt(db);
        // The login text is code, a bar and name, with the password new operators get by default.
        QCOMPARE(attempt.login(QStringLiteral("A01|甲"), Startup::defaultOperatorPassword()), LoginService::Outcome::LoggedIn);
        QVERIFY(HasRight(103030));
        QVERIFY(HasRight(103000));
        // A right that was never granted stays refused.
        QVERIFY(!HasRight(101030));
        // The login resets the edit right openShop turned on, since this operator was not given
        // it.
        QVERIFY(!DM_data->CanEditBase);
        // The scope {2} becomes a department filter for the logged-in operator.
        QCOMPARE(DepartScopeFilter, QStringLiteral("DepartID IN (2)"));
        QCOMPARE(DM_data->DepartId, 2);
        db.close();
    }
};

QTEST_MAIN(TestStaffForms)
#include "tst_staffforms.moc"
