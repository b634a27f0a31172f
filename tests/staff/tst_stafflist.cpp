/*
 * Drives the staff list screen, the phone directory screen and the main window against a freshly
 * built test database. After each user action it checks row counts, status text, recorded messages
 * and the stored rows. Every test starts from openShop, which grants the edit, delete and export
 * rights and inserts three departments and four people, one of them off duty; the expected counts
 * below depend on exactly that data. MessageRecorder collects the messages the screens show, so a
 * test reads the last text, or the one before it, to check a confirmation and its result.
 */
#include "TestDb.h"
#include "../settings/ScreenTestHelpers.h"
#include "../ui/MessageRecorder.h"

#include "core/DataModule.h"
#include "shell/FrmMain.h"
#include "shell/ScreenRegistry.h"
#include "db/Sql.h"
#include "staff/StaffListScreens.h"
#include "ui/DataGrid.h"
#include "core/PagedQueryModel.h"
#include "ui/PathTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// Reads the first value of a single-value query as an int, for row counts and ids.
int count(const Database &db, const QString &sql) { return Sql::scalar(db, sql).toInt(); }

// The code is "D" followed by the id. Paths lists the ids from the root down to the department
// itself between commas, such as ",1,2,". Parent 0 stores an int-typed NULL ParentID rather than
// 0, so a top-level department has no parent value.
void addDepartment(const Database &db, int id, const QString &name, const QString &paths, int parent = 0)
{
    Sql::exec(db, QStringLiteral("INSERT INTO Department (DepartID, DepartCode, DepartName, DepartFlag, ParentID, Paths) "
                                 "VALUES (?, ?, ?, 0, ?, ?)"),
              {id, QStringLiteral("D%1").arg(id), name, parent ? QVariant(parent) : QVariant(QMetaType(QMetaType::Int)), paths});
}

void addPerson(const Database &db, const QString &code, int departId, bool onDuty = true)
{
    // I_signed is 1 for on duty and 0 for off duty. The name is 名 followed by the code, which the
    // move messages below show as "P2名P2".
    Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID, I_signed, C_addtel) VALUES (?, ?, ?, ?, '139')"),
              {code, QStringLiteral("名") + code, departId, onDuty ? 1 : 0});
}

// 总店 (1) with 分店 (2) below it, and 十二店 (12) beside it.
Database openShop()
{
    // The rights are set on the DM_data installed here. The screens read them, as
    // deleteAndBatchChange shows by clearing two rights and reloading.
    Database db = TestDb::fresh();
    TestDb::installDataModule(db, QStringLiteral("ADMIN"));
    DM_data->CanEditBase = true;
    DM_data->CanDeleteBase = true;
    DM_data->CanExport = true;
    addDepartment(db, 1, QStringLiteral("总店"), QStringLiteral(",1,"));
    addDepartment(db, 2, QStringLiteral("分店"), QStringLiteral(",1,2,"), 1);
    addDepartment(db, 12, QStringLiteral("十二店"), QStringLiteral(",12,"));
    // P1 is in 1, P2 is in its child 2, and P3 and the off-duty P4 are in 12. The default list
    // hides off-duty people, so it starts with 3 rows.
    addPerson(db, QStringLiteral("P1"), 1);
    addPerson(db, QStringLiteral("P2"), 2);
    addPerson(db, QStringLiteral("P3"), 12);
    addPerson(db, QStringLiteral("P4"), 12, false);
    return db;
}

} // namespace

class TestStaffList : public QObject {
    Q_OBJECT
private slots:
    void listByDepartmentSubtreeAndMove()
    {
        Database db = openShop();
        MessageRecorder rec;
        TFrmperson w;
        w.show();
        // On this screen the department tree serves as the side panel.
        QCOMPARE(w.sidePanel(), static_cast<QWidget *>(w.tvDepart));
        QCOMPARE(w.model()->rowCount(), 3);
        w.chkStopped->setChecked(true);
        // Ticking the stopped box adds the off-duty P4, giving 4.
        QCOMPARE(w.model()->rowCount(), 4);
        w.chkStopped->setChecked(false);
        // showDepartment lists that department alone, so department 1 shows only P1. showSubtree
        // works from the tree's selected id, which is why selectId(1) comes first, and it adds P2
        // from child 2.
        w.showDepartment(1);
        QCOMPARE(w.model()->rowCount(), 1);
        QVERIFY(w.tvDepart->selectId(1));
        w.showSubtree();
        QCOMPARE(w.model()->rowCount(), 2);
        QVERIFY(w.statusLabel()->text().startsWith(QStringLiteral("合计：2    当前部门：总店")));

        // Row 1 of the subtree list is P2. rememberForMove takes the current row's person and asks
        // the user to pick the target department.
        w.grid()->goToRow(1);
        w.rememberForMove();
        QCOMPARE(rec.texts().last(), QStringLiteral("你选中人员为: P2名P2 请选择对应部门."));
        QVERIFY(w.tvDepart->selectId(12));
        // The confirmation naming the target department is the message before last, and the
        // success message follows it. So the confirmation was accepted and P2's DepartID is
        // written as 12.
        w.moveToSelectedDepartment();
        QCOMPARE(rec.shown.at(rec.shown.size() - 2).text, QStringLiteral("您确认将: P2名P2 等人员移到十二店吗?"));
        QCOMPARE(rec.texts().last(), QStringLiteral("部门更换成功"));
        QCOMPARE(count(db, QStringLiteral("SELECT DepartID FROM DepartPeson WHERE C_code = 'P2'")), 12);
        QCOMPARE(w.model()->rowCount(), 2);
        snapshot(&w, QStringLiteral("staff_list"));
        db.close();
    }

    void panelQueryOverAllDepartments()
    {
        Database db = openShop();
        TFrmperson w;
        w.show();
        // Only department 1 is shown, yet the name query still finds P2 from department 2. The
        // panel query is not limited to the current department.
        w.showDepartment(1);
        w.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("P2"));
        w.runPanelQuery();
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.model()->value(0, QStringLiteral("C_code")).toString(), QStringLiteral("P2"));
        db.close();
    }

    void deleteAndBatchChange()
    {
        Database db = openShop();
        MessageRecorder rec;
        TFrmperson w;
        w.show();
        // Selects the three listed on-duty people. P4 is hidden and so is not selected.
        w.grid()->selectAll();
        // Replaces the batch dialog. It fills in the column C_dutyS and the value 2, and returns
        // true as a confirming user would.
        w.runBatchDialog = [](QWidget *, QString *column, QVariant *value) {
            *column = QStringLiteral("C_dutyS");
            *value = 2;
            return true;
        };
        w.btnBatchClick();
        QCOMPARE(rec.texts().last(), QStringLiteral("批量修改成功!"));
        // The count is 3, not 4: only the selected rows change, and P4 was never among them.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM DepartPeson WHERE C_dutyS = 2")), 3);

        // With the selection cleared, delete acts on the current row 0, which is P1.
        w.grid()->clearSelection();
        w.grid()->goToRow(0);
        w.btnDeleteClick();
        QCOMPARE(rec.texts().last(), QStringLiteral("删除成功!"));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM DepartPeson WHERE C_code = 'P1'")), 0);

        // Deleting people needs the delete right, changing many the edit right.
        DM_data->CanDeleteBase = false;
        // reload re-reads the rights and sets the buttons' enabled state from them.
        w.reload();
        QVERIFY(!w.button(QStringLiteral("btnDelete"))->isEnabled());
        QVERIFY(w.button(QStringLiteral("btnBatch"))->isEnabled());
        DM_data->CanEditBase = false;
        w.reload();
        QVERIFY(!w.button(QStringLiteral("btnBatch"))->isEnabled());
        db.close();
    }

    void directoryFilters()
    {
        Database db = openShop();
        TFrmTelS w;
        w.show();
        // The directory shows 4 rows by default, so it includes the off-duty P4.
        QCOMPARE(w.model()->rowCount(), 4);
        // Index 2 of the duty box selects people who have left. The I_signed column then shows the
        // text 离岗 rather than 0.
        w.findChild<QComboBox *>(QStringLiteral("cbDuty"))->setCurrentIndex(2);
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.model()->value(0, QStringLiteral("I_signed")).toString(), QStringLiteral("离岗"));
        db.close();
    }

    void mainWindowOpensTheStaffTabs()
    {
        Database db = openShop();
        // The screens are registered first, and the tabs are then opened by class name.
        registerAllScreens();
        TFrmMain w;
        w.show();
        QVERIFY(w.OpenFormInTab(QStringLiteral("TFrmperson")));
        QVERIFY(w.OpenFormInTab(QStringLiteral("TFrmTelS")));
        auto *staff = qobject_cast<TFrmperson *>(w.openScreenWidget(QStringLiteral("TFrmperson")));
        QVERIFY(staff);
        // The staff screen opened in a tab shows the same 3 on-duty rows as one built directly.
        QCOMPARE(staff->model()->rowCount(), 3);
        QVERIFY(ScreenRegistry::instance().has(QStringLiteral("TFrmDepartment")));
        QVERIFY(ScreenRegistry::instance().has(QStringLiteral("TfrmOperPower")));
        db.close();
    }

    // "短信" offers every listed person to the SMS sender; without a
    // sender, or without rows, the button is disabled.
    void smsGoesToEveryListedPerson()
    {
        Database db = openShop();
        // smsOpener is a shared static slot. The test saves it here and puts it back at the end,
        // so that later code sees the original sender.
        auto &opener = TFrmperson::smsOpener();
        const auto saved = opener;
        opener = nullptr;
        TFrmperson w;
        w.show();
        QPushButton *sms = w.button(QStringLiteral("btnSms"));
        QVERIFY(sms && !sms->isEnabled());
        QStringList sent;
        opener = [&](QWidget *, const QStringList &codes) { sent = codes; };
        // The button only picks up the new sender on reload.
        w.reload();
        QVERIFY(sms->isEnabled());
        sms->click();
        // The sender gets the code of every listed person, in list order.
        QCOMPARE(sent, (QStringList{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}));
        // Department 99 does not exist, so the list is empty and the button is disabled again.
        w.showDepartment(99);   // nobody there
        QVERIFY(!sms->isEnabled());
        opener = saved;
    }
};

QTEST_MAIN(TestStaffList)
#include "tst_stafflist.moc"
