/*
 * Tests the work-plan and attendance screens against a fresh test database, each slot building its
 * own Shop fixture. Shop adds one department and one signed staff member, P1. It points DM_data at
 * that department and creates approved plans or attendance entries through WorkPlanService. Each
 * test opens an edit or list window and clicks its buttons by object name. It then checks what
 * MessageRecorder caught, whether the window stayed visible, and the rows left in Workplan or
 * WorkKaohe.
 */
#include "TestDb.h"
#include "../ui/MessageRecorder.h"

#include "core/DataModule.h"
#include "core/ItemGridModel.h"
#include "core/PagedQueryModel.h"
#include "db/Sql.h"
#include "ui/Combos.h"
#include "ui/MaskDateEdit.h"
#include "ui/DataGrid.h"
#include "ui/MoneyEdit.h"
#include "workplan/WorkPlanScreens.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace W = WorkPlanService;

namespace {

// Fixture owning the test database for one slot; the destructor closes it, so every record a test
// reads must come from this instance's db.
struct Shop {
    Database db;
    qint64 depart = 0;
    Shop() : db(TestDb::fresh())
    {
        // DM_data is written only after this call, on the lines below.
        TestDb::installDataModule(db);
        // The generated DepartID is read back through the named key column; plans, attendance and
        // DM_data all use this key.
        depart = Sql::insertId(db, QStringLiteral("INSERT INTO Department (DepartCode, DepartName, DepartFlag) VALUES ('S1', '总店', 0)"),
                               {}, QStringLiteral("DepartID"));
        // DepartId is an int, so the qint64 key is narrowed here.
        DM_data->DepartId = int(depart);
        // The single staff member, code P1, signed (I_signed 1) into the new department; tests
        // pick this person by code.
        Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID, I_signed) VALUES ('P1', '张一', ?, 1)"), {depart});
    }
    ~Shop() { db.close(); }
    // An approved plan due on `due`, open.
    qint64 approvedPlan(const QDate &due)
    {
        Record r(&W::planTable());
        r.setValue(QStringLiteral("PlanDate"), QDateTime::currentDateTime());
        r.setValue(QStringLiteral("JihuaType"), 1);
        r.setValue(QStringLiteral("MailTile"), QStringLiteral("盘点车辆"));
        // The plan begins five days before the due day at 09:00 and ends on it at 18:00; e.g. due
        // = today−3 gives today−8 09:00 to today−3 18:00.
        r.setValue(QStringLiteral("BeginDate"), QDateTime(due.addDays(-5), QTime(9, 0)));
        r.setValue(QStringLiteral("EndDate"), QDateTime(due, QTime(18, 0)));
        r.setValue(QStringLiteral("DepartID"), depart);
        r.setValue(QStringLiteral("ZherenMan"), QStringLiteral("P1"));
        // A nullopt key saves a new plan as ADMIN; the returned key identifies it for the marking
        // calls below.
        const QVariant key = W::savePlan(db, std::nullopt, r, QStringLiteral("ADMIN")).key;
        // Marked printed and then audited, in that order, so the plan is approved but still has no
        // result.
        Documents::markPrinted(db, W::planKind(), key, QStringLiteral("ADMIN"));
        Documents::audit(db, W::planKind(), key, QStringLiteral("ADMIN"));
        return key.toLongLong();
    }
    // kind goes to InoutType (the test data uses 0 for overtime and 1 for leave); amounts are
    // Latin-1 text parsed by Money::parse, and a null allowance or deduction leaves that field
    // unset.
    void attendance(int kind, const char *hours, const char *allowance, const char *deduction)
    {
        Record r(&W::attendanceTable());
        r.setValue(QStringLiteral("InoutType"), kind);
        r.setValue(QStringLiteral("DanDate"), QDateTime::currentDateTime());
        r.setValue(QStringLiteral("WorkDayType"), 1);
        r.setValue(QStringLiteral("WorkTimeDuan"), 1);
        r.setValue(QStringLiteral("DepartID"), depart);
        r.setValue(QStringLiteral("C_code"), QStringLiteral("P1"));
        r.setValue(QStringLiteral("BeginDate"), QDateTime::currentDateTime());
        r.setValue(QStringLiteral("EndDate"), QDateTime::currentDateTime());
        r.setValue(QStringLiteral("HourAmount"), QVariant::fromValue(Money::parse(QString::fromLatin1(hours))));
        if (allowance) r.setValue(QStringLiteral("BuZhuMoneys"), QVariant::fromValue(Money::parse(QString::fromLatin1(allowance))));
        if (deduction) r.setValue(QStringLiteral("KouMoneys"), QVariant::fromValue(Money::parse(QString::fromLatin1(deduction))));
        W::saveAttendance(db, std::nullopt, r, QStringLiteral("ADMIN"));
    }
};

// Selects the combo entry whose ComboRole::Id data equals id; a failed QVERIFY here returns only
// from this helper, not from the calling test.
void selectId(QComboBox *c, qint64 id)
{
    QVERIFY(c);
    const int i = c->findData(id, ComboRole::Id);
    QVERIFY2(i >= 0, "entry not in the drop-down");
    c->setCurrentIndex(i);
}

// Linear scan of the list model by key; returns -1 when absent, which makes model()->index give an
// invalid index.
int rowOf(TListScreen &list, qint64 key)
{
    for (int i = 0; i < list.model()->rowCount(); ++i)
        if (list.model()->keyAt(i).toLongLong() == key) return i;
    return -1;
}

} // namespace

class TestWorkPlanScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::homeDir(); }

    // A plan refused for its content keeps the window open with the input;
    // completed, it saves with a number and, with nobody chosen, belongs to
    // the operator.
    void planRefusedThenSaved()
    {
        Shop shop;
        MessageRecorder messages;
        TFrmWorkPanlEdit w;
        // An empty key opens the window for a new plan.
        QVERIFY(w.openPlan({}));
        QCOMPARE(w.windowTitle(), QStringLiteral("工作计划添加"));
        selectId(w.input<QComboBox>(QStringLiteral("JihuaType")), 2);
        w.input<QPlainTextEdit>(QStringLiteral("Notes"))->setPlainText(QStringLiteral("周五前"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        // MailTile was never filled, so the content check refuses the save with exactly one
        // message.
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("计划内容不能为空!")});
        QVERIFY(w.isVisible());
        QCOMPARE(w.focusWidget(), w.input(QStringLiteral("MailTile")));
        QCOMPARE(w.input<QPlainTextEdit>(QStringLiteral("Notes"))->toPlainText(), QStringLiteral("周五前"));
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT COUNT(*) FROM Workplan")).toInt(), 0);

        w.input<QPlainTextEdit>(QStringLiteral("MailTile"))->setPlainText(QStringLiteral("整理仓库"));
        // Clears earlier messages so the next comparison sees only this save's text.
        messages.shown.clear();
        w.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存成功!")});
        QVERIFY(!w.isVisible());
        const auto rows = Sql::rows(shop.db, QStringLiteral("SELECT JihuaCode, ZherenMan, JihuaType, ResultFlag FROM Workplan"));
        QCOMPARE(rows.size(), 1);
        QVERIFY(!rows[0].value(0).toString().isEmpty());
        QCOMPARE(rows[0].value(1).toString(), QStringLiteral("ADMIN"));
        QCOMPARE(rows[0].value(2).toInt(), 2);
        // A new plan has no completion result yet.
        QVERIFY(rows[0].value(3).isNull());
    }

    // Overtime needs a period and a day type; leave does not.
    void attendanceRules_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withPeriod");
        QTest::addColumn<QString>("message");
        // Kind 0 without a period fails on the period check first; with a period it still fails
        // because no day type is ever chosen; kind 1 saves with neither.
        QTest::newRow("overtime without period") << 0 << false << QStringLiteral("加班，必须选择工作时段!");
        QTest::newRow("overtime with period") << 0 << true << QStringLiteral("加班，必须选择工作日类型!");
        QTest::newRow("leave") << 1 << false << QStringLiteral("保存成功!");
    }
    void attendanceRules()
    {
        QFETCH(int, kind);
        QFETCH(bool, withPeriod);
        QFETCH(QString, message);
        Shop shop;
        MessageRecorder messages;
        TFrmWorkKaoheEdit w;
        QVERIFY(w.openRecord({}));
        // The combo index is used as the kind, so overtime must sit at index 0 and leave at index
        // 1.
        w.input<QComboBox>(QStringLiteral("InoutType"))->setCurrentIndex(kind);
        auto *person = w.input<QComboBox>(QStringLiteral("C_code"));
        person->setCurrentIndex(person->findData(QStringLiteral("P1"), ComboRole::StaffCode));
        // Hours are set in every row, so only the period and day-type rules decide the outcome.
        w.input<TMoneyEdit>(QStringLiteral("HourAmount"))->setText(QStringLiteral("2.5"));
        if (withPeriod) selectId(w.input<QComboBox>(QStringLiteral("WorkTimeDuan")), 1);
        w.show();
        w.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        QCOMPARE(messages.texts(), QStringList{message});
        const bool saved = message == QStringLiteral("保存成功!");
        QCOMPARE(w.isVisible(), !saved);
        // The hours input keeps its text whether or not the save went through.
        QCOMPARE(w.input<TMoneyEdit>(QStringLiteral("HourAmount"))->text().isEmpty(), false);
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT COUNT(*) FROM WorkKaohe WHERE C_code = 'P1'")).toInt(), saved ? 1 : 0);
    }

    // A plan completed after its due day: "完成处理" is offered only for the
    // approved open plan, the completion is stored, and the list counts it
    // as completed late.
    void completionLate()
    {
        Shop shop;
        // Today comes from the database server's clock, matching the dates the list query compares
        // against.
        const QDate today = shop.db.serverNow().date();
        // Due three days ago and still open, so it falls under the open-overdue filter.
        const qint64 key = shop.approvedPlan(today.addDays(-3));
        MessageRecorder messages;
        TFrmWorkPanl list;
        list.show();
        // The enum value is used directly as the combo index, so the enum order must match the
        // combo entries.
        list.completionCombo()->setCurrentIndex(W::OpenOverdue);
        list.runQuery();
        QCOMPARE(list.model()->rowCount(), 1);
        // Selecting a cell in the plan's row is what updates the enabled state of the buttons
        // checked below.
        list.grid()->setCurrentIndex(list.model()->index(rowOf(list, key), 1));
        QVERIFY(list.button(QStringLiteral("btnComplete"))->isEnabled());
        QVERIFY(!list.button(QStringLiteral("btnEdit"))->isEnabled());
        QVERIFY(!list.button(QStringLiteral("btnAudit"))->isEnabled());

        // Completion mode locks the plan fields and asks for the result instead.
        TFrmWorkPanlEdit w(TFrmWorkPanlEdit::Completion);
        QVERIFY(w.openPlan(key));
        QCOMPARE(w.windowTitle(), QStringLiteral("工作计划完成处理"));
        QVERIFY(!w.input(QStringLiteral("JihuaType"))->isEnabled());
        QVERIFY(w.input<QPlainTextEdit>(QStringLiteral("MailTile"))->isReadOnly());
        w.show();
        w.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("请选择处理结果!")});
        QVERIFY(w.isVisible());
        selectId(w.input<QComboBox>(QStringLiteral("ResultFlag")), 1);
        w.input<TMaskDateEdit>(QStringLiteral("SjWanchengDate"))->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
        w.input<QPlainTextEdit>(QStringLiteral("ResultNote"))->setPlainText(QStringLiteral("延误"));
        messages.shown.clear();
        w.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存成功!")});
        const auto rows = Sql::rows(shop.db, QStringLiteral("SELECT ResultFlag, ResultNote, SjWanchengDate FROM Workplan"));
        QCOMPARE(rows[0].value(0).toInt(), 1);
        QCOMPARE(rows[0].value(1).toString(), QStringLiteral("延误"));
        // The completion date is today, after the due day of today−3, which makes it late.
        QCOMPARE(rows[0].value(2).toDate(), today);

        list.runQuery();
        // The open-overdue filter is still set and the plan now has a result, so it drops out.
        QCOMPARE(list.model()->rowCount(), 0);
        list.completionCombo()->setCurrentIndex(W::DoneLate);
        list.runQuery();
        QCOMPARE(list.model()->rowCount(), 1);
        list.grid()->setCurrentIndex(list.model()->index(0, 1));
        QVERIFY(!list.button(QStringLiteral("btnComplete"))->isEnabled());
        // The status label reports the row count.
        QCOMPARE(list.statusLabel()->text(), QStringLiteral("合计：1条"));
    }

    // The summary page: leave hours count against overtime, an allowance
    // without a deduction in full.
    void attendanceSummary()
    {
        Shop shop;
        // Overtime of 3 hours with an allowance of 50 and no deduction.
        shop.attendance(0, "3", "50", nullptr);
        // Leave of 1 hour with a deduction of 20 and no allowance.
        shop.attendance(1, "1", nullptr, "20");
        TFrmWorkKaohe list;
        list.show();
        list.runQuery();
        QCOMPARE(list.model()->rowCount(), 2);
        // Page 1 is the summary, which the grid then shows instead of the detail rows.
        list.showPage(1);
        ItemGridModel *m = list.summaryModel();
        QCOMPARE(list.gridModel(), m);
        QCOMPARE(m->dataRowCount(), 1);
        // Finds the column by field name and reads the raw value of row 0; an absent field yields
        // a default Money, which fails the comparison.
        const auto money = [m](const char *field) {
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->columns().value(c).field == QLatin1String(field)) return Money::fromVariant(m->rawValue(0, c));
            return Money();
        };
        QCOMPARE(money("JiabanHour"), Money::fromInt(3));
        QCOMPARE(money("QingjiaHour"), Money::fromInt(1));
        // Difference in hours: 3 overtime − 1 leave = 2.
        QCOMPARE(money("ChayiHour"), Money::fromInt(2));
        // Difference in money: 50 allowance − 20 deduction = 30.
        QCOMPARE(money("ChayiMoneys"), Money::fromInt(30));
        // Two detail rows and one summary row.
        QCOMPARE(list.statusLabel()->text(), QStringLiteral("合计：2条,1条"));
        QCOMPARE(list.findChild<QLabel *>(QStringLiteral("lblSums"))->text(),
                 QStringLiteral("小时：4.00  补助金额：50.00  扣款金额：20.00  补扣差异：30.00"));
    }
};

// Builds the application object and runs every private slot in declaration order.
QTEST_MAIN(TestWorkPlanScreens)
#include "tst_workplanscreens.moc"
