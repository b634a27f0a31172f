// A window whose data could not be read must not save: saving would delete
// or blank what it never showed. Each case breaks a table while the window
// opens, mends it (the failure was passing, as a dropped connection is) and
// then tries to save.
#include "TestDb.h"
#include "MessageRecorder.h"

#include "admin/OperPowerForm.h"
#include "core/AppPaths.h"
#include "core/DataModule.h"
#include "core/IniFile.h"
#include "shell/ShellDialogs.h"
#include "db/Sql.h"
#include "settings/CashBank.h"
#include "settings/CashBankScreens.h"
#include "settings/RegionScreens.h"
#include "settings/Regions.h"
#include "staff/DepartmentForms.h"
#include "staff/StaffRecordForm.h"
#include "staff/StaffService.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Message text the broken-load cases look for in the recorder; most expect it exactly once per
// window, while the rights screen only expects it to appear.
const QString kDbError = QStringLiteral("数据库操作错误");

// Gives each case a new database with departments 1 and 2 (codes D1 and D2, Paths ",1," and ",2,",
// DepartFlag 0), and with the edit, delete and export flags of DM_data turned on.
Database openShop()
{
    Database db = TestDb::fresh();
    TestDb::installDataModule(db);
    DM_data->CanEditBase = true;
    DM_data->CanDeleteBase = true;
    DM_data->CanExport = true;
    for (int id : {1, 2})
        Sql::exec(db, QStringLiteral("INSERT INTO Department (DepartID, DepartCode, DepartName, DepartFlag, Paths) VALUES (?, ?, ?, 0, ?)"),
                  {id, QStringLiteral("D%1").arg(id), QStringLiteral("店%1").arg(id), QStringLiteral(",%1,").arg(id)});
    return db;
}

// Renames the tables away while `open` runs, then back.
template <typename Fn>
void whileBroken(const Database &db, const QStringList &tables, Fn &&open)
{
    // Renaming to name_gone makes every query that names the table fail while open() runs.
    // Renaming back before returning means that the checks afterwards, and any save the window
    // tries, meet the real table again. Tables are renamed and restored in list order.
    for (const QString &t : tables) Sql::exec(db, QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" RENAME TO ") + t + QStringLiteral("_gone"));
    open();
    for (const QString &t : tables) Sql::exec(db, QStringLiteral("ALTER TABLE ") + t + QStringLiteral("_gone RENAME TO ") + t);
}

// P1: an operator restricted to department 2, post 1 and title 2.
void addRestrictedOperator(const Database &db)
{
    // Home department 1 differs from the scope list {2}, so reading the record back can tell the
    // stored scope apart from the home department.
    StaffService::StaffRecord r;
    r.C_code = QStringLiteral("P1");
    r.C_name = QStringLiteral("张三");
    r.DepartID = 1;
    r.C_dutyS = 1;
    r.C_duty = 2;
    r.scope = {2};
    r.setOperator(true);
    // Stored as a new record with ADMIN as the acting operator before any window opens; this is
    // the state every later read-back compares against.
    StaffService::save(db, r, StaffService::Mode::New, {}, QStringLiteral("ADMIN"));
}

} // namespace

// Most slots open a window while whileBroken has a table renamed, then check for one kDbError box,
// disabled save controls, a refused save even when called directly, and unchanged rows.
// staffWindowThatLoadedSaves is the control with nothing broken, and the feedback slot breaks its
// table only after the window opens.
class TestFailedLoads : public QObject {
    Q_OBJECT
private slots:
    // The "both" row makes two reads fail in one window, which is what the single-box count in the
    // test checks.
    void staffWindowDoesNotSaveWhatItCouldNotRead_data()
    {
        QTest::addColumn<QStringList>("tables");
        // Saving would write an empty data scope: the operator would see every store.
        QTest::newRow("department list") << QStringList{QStringLiteral("Department")};
        // Saving would write post and title as empty.
        QTest::newRow("dictionary") << QStringList{QStringLiteral("SBItemValue")};
        QTest::newRow("both") << QStringList{QStringLiteral("Department"), QStringLiteral("SBItemValue")};
    }
    void staffWindowDoesNotSaveWhatItCouldNotRead()
    {
        QFETCH(QStringList, tables);
        Database db = openShop();
        addRestrictedOperator(db);
        // Created before the window so the box shown during construction is recorded.
        MessageRecorder rec;
        // Held by pointer because the window is built inside the lambda but used after whileBroken
        // has restored the tables.
        std::unique_ptr<TFrmPensonInfo> w;
        whileBroken(db, tables, [&] { w = std::make_unique<TFrmPensonInfo>(EditMode::Edit, 1, QStringLiteral("P1")); });
        QCOMPARE(rec.texts().count(kDbError), 1);   // one box, however many reads failed
        // Checked after the tables are back: the buttons stay off from the failed load rather than
        // following the database's current state.
        for (QPushButton *b : {w->btnSave, w->btnSaveClose, w->btnSaveNew}) QVERIFY(!b->isEnabled());
        w->C_name->setText(QStringLiteral("李四"));
        // saveRecord is called directly, past the disabled buttons, so the refusal has to come
        // from the save path itself.
        QVERIFY(!w->saveRecord());
        // Read back with the tables restored; the name, scope, post and title must all still be
        // the values addRestrictedOperator stored.
        const auto back = StaffService::load(db, QStringLiteral("P1"));
        QCOMPARE(back->C_name, QStringLiteral("张三"));
        QCOMPARE(back->scope, QList<int>{2});
        QCOMPARE(back->C_dutyS, std::optional<int>(1));
        QCOMPARE(back->C_duty, std::optional<int>(2));
        db.close();
    }

    // Uses the same P1 record and the same rights as the failing case, so the only difference is
    // the broken table.
    void staffWindowThatLoadedSaves()
    {
        // The same window with nothing broken still saves (the guard is not
        // simply "never save").
        Database db = openShop();
        addRestrictedOperator(db);
        MessageRecorder rec;
        TFrmPensonInfo w(EditMode::Edit, 1, QStringLiteral("P1"));
        QVERIFY(w.btnSave->isEnabled());
        w.C_name->setText(QStringLiteral("李四"));
        QVERIFY(w.saveRecord());
        // After a clean load, the save writes back the scope it read, {2}, not an empty list.
        QCOMPARE(StaffService::load(db, QStringLiteral("P1"))->scope, QList<int>{2});
        db.close();
    }

    void departmentWindowDoesNotBlankTheDepartment()
    {
        Database db = openShop();
        // Values for fields the window could not show while broken; a blank save going through
        // would overwrite them.
        Sql::exec(db, QStringLiteral("UPDATE Department SET PersonFZR = '王五', Telephone = '123' WHERE DepartID = 2"));
        MessageRecorder rec;
        std::unique_ptr<TFrmDepartmentSX> w;
        whileBroken(db, {QStringLiteral("Department")}, [&] { w = std::make_unique<TFrmDepartmentSX>(EditMode::Edit, 2); });
        QCOMPARE(rec.texts().count(kDbError), 1);
        QVERIFY(!w->btnOK->isEnabled());
        // What the operator types into the blank window is not saved over the rest.
        w->DepartCode->setText(QStringLiteral("D2"));
        w->DepartName->setText(QStringLiteral("新名"));
        // btnOKClick is called although OK is disabled, and must return false.
        QVERIFY(!w->btnOKClick());
        const auto row = Sql::rows(db, QStringLiteral("SELECT DepartName, PersonFZR, Telephone FROM Department WHERE DepartID = 2")).first();
        QCOMPARE(row.value(0).toString(), QStringLiteral("店2"));
        QCOMPARE(row.value(1).toString(), QStringLiteral("王五"));
        db.close();
    }

    // Only the dictionary table is broken, so the department row itself loads; the save is still
    // refused, and DepartFlag keeps the 0 that openShop inserted.
    void departmentWindowWithoutAttributesDoesNotSave()
    {
        Database db = openShop();
        MessageRecorder rec;
        std::unique_ptr<TFrmDepartmentSX> w;
        whileBroken(db, {QStringLiteral("SBItemValue")}, [&] { w = std::make_unique<TFrmDepartmentSX>(EditMode::Edit, 2); });
        QCOMPARE(rec.texts().count(kDbError), 1);
        QVERIFY(!w->btnOKClick());
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT DepartFlag FROM Department WHERE DepartID = 2")).toInt(), 0);
        db.close();
    }

    void regionWindowDoesNotBlankTheRegion()
    {
        Database db = openShop();
        // The returned id both opens the window and reloads the region afterwards.
        const qint64 id = Regions::add(db, -1, QStringLiteral("33"), QStringLiteral("浙江省"));
        MessageRecorder rec;
        std::unique_ptr<TFrmDiquSX> w;
        whileBroken(db, {QStringLiteral("Diqu")}, [&] { w = std::make_unique<TFrmDiquSX>(EditMode::Edit, id); });
        QCOMPARE(rec.texts().count(kDbError), 1);
        w->codeEdit()->setText(QStringLiteral("34"));
        w->nameEdit()->setText(QStringLiteral("安徽省"));
        // New code and name are typed, yet save() returns false and the stored name stays.
        QVERIFY(!w->save());
        QCOMPARE(Regions::load(db, id)->name, QStringLiteral("浙江省"));
        db.close();
    }

    void accountWindowDoesNotBlankTheAccount()
    {
        Database db = openShop();
        CashBank::Account a;
        a.code = QStringLiteral("X1");
        a.name = QStringLiteral("前台现金");
        a.notes = QStringLiteral("收银台");
        a.typeId = 1;
        // The returned id opens the window and reloads the account.
        const qint64 id = CashBank::save(db, a);
        MessageRecorder rec;
        std::unique_ptr<TFrmCanshuInitEdit> w;
        whileBroken(db, {QStringLiteral("CanshuInit")},
                    [&] { w = std::make_unique<TFrmCanshuInitEdit>(CashBank::Cash, 1, id); });
        QCOMPARE(rec.texts().count(kDbError), 1);
        w->codeEdit()->setText(QStringLiteral("X1"));
        w->nameEdit()->setText(QStringLiteral("新名"));
        QVERIFY(!w->save());
        // Notes are never typed into the window, so they could only change if the blank form were
        // written over the account.
        QCOMPARE(CashBank::load(db, id)->notes, QStringLiteral("收银台"));
        db.close();
    }

    void rightsScreenDoesNotDeleteRightsItCouldNotRead()
    {
        Database db = openShop();
        addRestrictedOperator(db);
        // Grants P1 every PowerId in PowerQX, the table broken below, so the count afterwards
        // shows whether any grant was lost.
        Sql::exec(db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) SELECT 'P1', PowerId FROM PowerQX"));
        const int granted = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM UserPower WHERE UserId = 'P1'")).toInt();
        // With no rows in PowerQX, the unchanged-count check at the end would pass without proving
        // anything.
        QVERIFY(granted > 0);
        MessageRecorder rec;
        std::unique_ptr<TfrmOperPower> w;
        whileBroken(db, {QStringLiteral("PowerQX")}, [&] {
            w = std::make_unique<TfrmOperPower>();
            w->selectOperator(QStringLiteral("P1"));
        });
        QCOMPARE(w->selectedUserId(), QStringLiteral("P1"));
        // Uses contains rather than a count of one, so more than one box is accepted here.
        QVERIFY(rec.texts().contains(kDbError));
        QVERIFY(!w->btnSave->isEnabled());
        // Clicked through code while the button is disabled; the count below must still equal
        // granted.
        w->btnSaveClick();
        QVERIFY(!rec.texts().contains(QStringLiteral("操作员 [P1__张三] 的权限修改成功!")));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM UserPower WHERE UserId = 'P1'")).toInt(), granted);
        // Choosing the operator again reads the rights and allows saving.
        w->selectOperator(QStringLiteral("ADMIN"));
        // ADMIN is chosen in between so that P1 becomes a new selection rather than the current
        // one.
        w->selectOperator(QStringLiteral("P1"));
        QVERIFY(w->btnSave->isEnabled());
        db.close();
    }

    // Here the window opens normally, and UserFeedback is renamed only after the form is filled,
    // so the failure hits the write itself.
    void feedbackWindowSaysWhenItCouldNotSave()
    {
        Database db = openShop();
        DM_data->FeedbackFlag = QStringLiteral("0");
        MessageRecorder rec;
        TFrmYijian w;
        w.findChild<QLineEdit *>(QStringLiteral("ClientName"))->setText(QStringLiteral("某车行"));
        w.findChild<QLineEdit *>(QStringLiteral("TelePhone"))->setText(QStringLiteral("13800000000"));
        // Left renamed until the database is closed at the end of the slot.
        Sql::exec(db, QStringLiteral("ALTER TABLE UserFeedback RENAME TO UserFeedback_gone"));
        w.btnOkClick();
        // The whole list is compared, so the failure text must be the only box, with no success
        // message before it.
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("数据保存失败!")});
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(DM_data->FeedbackFlag, QStringLiteral("0"));
        // Compared against "1" so that an absent key passes too; the flag must stay unchanged on
        // disk as well as in DM_data.
        QVERIFY(IniFile(AppPaths::iniPath()).value(QStringLiteral("Self_Set"), QStringLiteral("FeedbackFlag")) != QLatin1String("1"));
        db.close();
    }
};

// QTEST_MAIN rather than the GUI-less variant because the slots build widgets.
QTEST_MAIN(TestFailedLoads)
#include "tst_failedloads.moc"
