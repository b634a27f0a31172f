/*
 * Tests the work plan and attendance service: a plan's life from save through print, audit and
 * completion, the completion-state filters, the checks on an attendance record, and the overtime
 * and leave summary. Office opens a fresh database with one department and one person, E01, and
 * saves records through the service as new, passing no earlier record. A plan can only be audited
 * after it is printed, and only completed after it is audited; the tests follow that order.
 */
#include "TestDb.h"

#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "workplan/WorkPlanService.h"

#include <QtTest>
#include <functional>

using namespace WorkPlanService;

namespace {

// Returns the message of a RuleError thrown by the call, or an empty string when none is thrown;
// any other exception passes through to the test.
QString refusal(const std::function<void()> &f)
{
    try {
        f();
    } catch (const RuleError &e) {
        return e.message();
    }
    return {};
}

struct Office {
    Database db;
    qint64 depart = 0;
    Office() : db(TestDb::fresh())
    {
        depart = Sql::insertId(db, QStringLiteral("INSERT INTO Department (DepartCode, DepartName, DepartFlag) VALUES ('S1', '总店', 0)"),
                               {}, QStringLiteral("DepartID"));
        Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID) VALUES ('E01', '张', ?)"), {depart});
    }
    ~Office() { db.close(); }
    // Saves a plan that runs from 30 days before the due date to the due date, both at 09:00. With
    // no person given, the saved plan names the operator as the one in charge.
    qint64 plan(const QDate &due, const QString &person = {})
    {
        Record r(&planTable());
        r.setValue(QStringLiteral("JihuaType"), 1);
        r.setValue(QStringLiteral("MailTile"), QStringLiteral("盘点"));
        r.setValue(QStringLiteral("BeginDate"), QDateTime(due.addDays(-30), QTime(9, 0)));
        r.setValue(QStringLiteral("EndDate"), QDateTime(due, QTime(9, 0)));
        r.setValue(QStringLiteral("DepartID"), depart);
        if (!person.isEmpty()) r.setValue(QStringLiteral("ZherenMan"), person);
        return savePlan(db, std::nullopt, r, QStringLiteral("ADMIN")).key.toLongLong();
    }
    // Printing first is required; auditing an unprinted plan is refused.
    void approve(qint64 key)
    {
        Documents::markPrinted(db, planKind(), key, QStringLiteral("ADMIN"));
        Documents::audit(db, planKind(), key, QStringLiteral("ADMIN"));
    }
    // Saves one evening record for E01: type 0 is overtime and 1 is leave. A null allowance or
    // deduction leaves that field unset.
    qint64 attendance(int type, const char *hours, const char *allowance, const char *deduction)
    {
        Record r(&attendanceTable());
        r.setValue(QStringLiteral("InoutType"), type);
        r.setValue(QStringLiteral("C_code"), QStringLiteral("E01"));
        r.setValue(QStringLiteral("DepartID"), depart);
        r.setValue(QStringLiteral("WorkTimeDuan"), 1);
        r.setValue(QStringLiteral("WorkDayType"), 1);
        r.setValue(QStringLiteral("BeginDate"), QDateTime(QDate(2026, 3, 1), QTime(18, 0)));
        r.setValue(QStringLiteral("EndDate"), QDateTime(QDate(2026, 3, 1), QTime(21, 0)));
        r.setValue(QStringLiteral("HourAmount"), QVariant::fromValue(Money::parse(QString::fromLatin1(hours))));
        if (allowance) r.setValue(QStringLiteral("BuZhuMoneys"), QVariant::fromValue(Money::parse(QString::fromLatin1(allowance))));
        if (deduction) r.setValue(QStringLiteral("KouMoneys"), QVariant::fromValue(Money::parse(QString::fromLatin1(deduction))));
        return saveAttendance(db, std::nullopt, r, QStringLiteral("ADMIN")).key.toLongLong();
    }
    // Lists the plan keys in the given completion state as seen on the given day, using the
    // condition and binds the service builds.
    QList<qint64> plansIn(int state, const QDate &today) const
    {
        QVariantList binds;
        const QString c = completionCondition(db.dialect(), state, &binds, today);
        QList<qint64> out;
        for (const auto &r : Sql::rows(db, QStringLiteral("SELECT a.Recnum FROM Workplan a WHERE ") + c + QStringLiteral(" ORDER BY a.Recnum"),
                                       binds))
            out << r.value(0).toLongLong();
        return out;
    }
};

} // namespace

class TestWorkPlan : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::homeDir(); }

    // Saved with a number and the operator in charge, approved only when
    // printed, then frozen; completion only once, only after approval.
    void planLife()
    {
        Office o;
        const qint64 key = o.plan(QDate(2026, 3, 10));
        const Record saved = *Documents::load(o.db, planKind(), key);
        // Saving assigns a plan number when none was set.
        QVERIFY(!saved.text(QStringLiteral("JihuaCode")).isEmpty());
        QCOMPARE(saved.text(QStringLiteral("ZherenMan")), QStringLiteral("ADMIN"));
        QCOMPARE(refusal([&] { completePlan(o.db, key, 1, {}, QDate(2026, 3, 9), QStringLiteral("ADMIN")); }),
                 QStringLiteral("该单未审核，不能完成处理!"));
        QCOMPARE(refusal([&] { Documents::audit(o.db, planKind(), key, QStringLiteral("ADMIN")); }), QStringLiteral("该单未打印!"));
        o.approve(key);
        Record changed = saved;
        changed.setValue(QStringLiteral("Notes"), QStringLiteral("改"));
        // Once audited, the plan refuses changes and deletion.
        QCOMPARE(refusal([&] { savePlan(o.db, saved, changed, QStringLiteral("ADMIN")); }), QStringLiteral("该单已审核，不能修改!"));
        QCOMPARE(refusal([&] { Documents::remove(o.db, planKind(), key, QStringLiteral("ADMIN")); }), QStringLiteral("该单已审核，不能删除!"));
        // Completing without a result is refused before the plan is marked done.
        QCOMPARE(refusal([&] { completePlan(o.db, key, QVariant(), {}, QDate(2026, 3, 9), QStringLiteral("ADMIN")); }),
                 QStringLiteral("请选择处理结果!"));
        // The result note is trimmed: " 完成 " is stored as "完成".
        completePlan(o.db, key, 1, QStringLiteral(" 完成 "), QDate(2026, 3, 9), QStringLiteral("ADMIN"));
        QCOMPARE(refusal([&] { completePlan(o.db, key, 1, {}, QDate(2026, 3, 9), QStringLiteral("ADMIN")); }),
                 QStringLiteral("该计划已完成处理!"));
        QCOMPARE(Documents::load(o.db, planKind(), key)->text(QStringLiteral("ResultNote")), QStringLiteral("完成"));
    }

    // Overdue from the day after the due date; completed on the due date is
    // not late.
    void completionStates()
    {
        Office o;
        const QDate due(2026, 3, 10);
        // Three plans due on the 10th; only onTime and late are approved and completed.
        const qint64 open = o.plan(due), onTime = o.plan(due), late = o.plan(due);
        for (qint64 k : {onTime, late}) o.approve(k);
        completePlan(o.db, onTime, 1, {}, due, QStringLiteral("ADMIN"));
        completePlan(o.db, late, 1, {}, due.addDays(2), QStringLiteral("ADMIN"));
        // On the due date the open plan is not yet overdue; on the 11th it is.
        QCOMPARE(o.plansIn(OpenOverdue, due), QList<qint64>{});
        QCOMPARE(o.plansIn(OpenOverdue, due.addDays(1)), QList<qint64>{open});
        QCOMPARE(o.plansIn(Open, due), QList<qint64>{open});
        QCOMPARE(o.plansIn(Done, due), (QList<qint64>{onTime, late}));
        // Completed on the 12th, two days after the due date, counts as late; completed on the due
        // date does not.
        QCOMPARE(o.plansIn(DoneLate, due), QList<qint64>{late});
    }

    void attendanceChecks_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("clear");
        QTest::addColumn<QString>("message");
        QTest::newRow("person") << 1 << "C_code" << "请选择加班请假人!";
        QTest::newRow("start") << 1 << "BeginDate" << "请输入开始时间!";
        QTest::newRow("hours") << 1 << "HourAmount" << "请输入发生小时!";
        QTest::newRow("overtime period") << 0 << "WorkTimeDuan" << "加班，必须选择工作时段!";
        QTest::newRow("overtime day type") << 0 << "WorkDayType" << "加班，必须选择工作日类型!";
        // Leave needs no work period, so clearing it raises no refusal and the message is empty.
        QTest::newRow("leave needs no period") << 1 << "WorkTimeDuan" << "";
    }
    void attendanceChecks()
    {
        QFETCH(int, type);
        QFETCH(QString, clear);
        QFETCH(QString, message);
        // A complete record that validates on its own without the database; each data row then
        // clears one field.
        Record r(&attendanceTable());
        r.setValue(QStringLiteral("InoutType"), type);
        r.setValue(QStringLiteral("C_code"), QStringLiteral("E01"));
        r.setValue(QStringLiteral("DepartID"), 1);
        r.setValue(QStringLiteral("WorkTimeDuan"), 1);
        r.setValue(QStringLiteral("WorkDayType"), 1);
        r.setValue(QStringLiteral("BeginDate"), QDateTime(QDate(2026, 3, 1), QTime(18, 0)));
        r.setValue(QStringLiteral("EndDate"), QDateTime(QDate(2026, 3, 1), QTime(21, 0)));
        r.setValue(QStringLiteral("HourAmount"), QVariant::fromValue(Money::fromInt(3)));
        r.setValue(clear, QVariant());
        QCOMPARE(refusal([&] { validateAttendance(r); }), message);
    }

    // Leave counts against overtime; an allowance without a deduction counts in full.
    void summaryDifferences()
    {
        Office o;
        o.attendance(0, "5", "50", nullptr);
        o.attendance(1, "2", nullptr, "20");
        // Empty filters summarise all records, giving one row for E01.
        const QVector<SummaryRow> rows = summary(o.db, {}, {});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].overtime, Money::fromInt(5));
        QCOMPARE(rows[0].leave, Money::fromInt(2));
        // Hours difference is 5 - 2 = 3, and money difference is 50 - 20 = 30.
        QCOMPARE(rows[0].difference, Money::fromInt(3));
        QCOMPARE(rows[0].moneyDifference, Money::fromInt(30));
    }
};

QTEST_GUILESS_MAIN(TestWorkPlan)
#include "tst_workplan.moc"
