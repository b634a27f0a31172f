/*
 * Tests the reminder lists for customer birthdays, staff birthdays and vehicle maintenance. Each
 * case inserts rows into a fresh database, builds a ReminderLists statement for a fixed date, runs
 * R::sql(st) with st.binds, and compares the keys listed with the day counts. The last case
 * installs the data module, registers every screen, and opens the three reminder windows to check
 * what they list and how they refresh or refuse.
 */
#include "../ui/MessageRecorder.h"
#include "TestDb.h"

#include "core/CommonServices.h"
#include "core/DataModule.h"
#include "db/Sql.h"
#include "service/ReminderLists.h"
#include "service/ReminderScreens.h"
#include "shell/ScreenRegistry.h"
#include "ui/DataGrid.h"

#include <QPushButton>
#include <QSqlRecord>
#include <QtTest>

namespace R = ReminderLists;

namespace {

// A nonzero flag marks a customer as stopped, and such a customer is never listed. Passing QDate()
// leaves the birth date empty.
void addCustomer(const Database &db, const QString &code, const QDate &birth, int flag = 0)
{
    Sql::exec(db, QStringLiteral("INSERT INTO CustomInfo (CustomCode, CustomName, BirthDate, CustomFlag) VALUES (?, ?, ?, ?)"),
              {code, QStringLiteral("客户") + code, Sql::bindable(birth), flag});
}

// signedOn 0 gives a staff member who must not be listed.
void addStaff(const Database &db, const QString &code, const QDate &birth, int signedOn = 1)
{
    Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DT_birthday, I_signed, UserClass) VALUES (?, ?, ?, ?, 3)"),
              {code, QStringLiteral("员工") + code, Sql::bindable(birth), signedOn});
}

// A vehicle with flag 1 is expected to be excluded even when it is overdue.
void addVehicle(const Database &db, const QString &plate, const QDate &next, int flag = 0)
{
    Sql::exec(db, QStringLiteral("INSERT INTO CarListInfo (CarCPH, CarName, NextBaoyangDate, CarFlag) VALUES (?, ?, ?, ?)"),
              {plate, QStringLiteral("车"), Sql::bindable(next), flag});
}

// Listed codes with their days to the birthday ("" when null).
QStringList listed(const Database &db, const R::Statement &st, const QString &keyField, const QString &daysField = {})
{
    QStringList out;
    for (const QSqlRecord &r : Sql::rows(db, R::sql(st), st.binds)) {
        QString item = r.value(keyField).toString();
        // A null day count shows as nothing after the colon, e.g. "C1:".
        if (!daysField.isEmpty()) item += QLatin1Char(':') + (r.value(daysField).isNull() ? QString() : r.value(daysField).toString());
        out << item;
    }
    return out;
}

} // namespace

class TestReminderLists : public QObject {
    Q_OBJECT
private slots:
    // The window runs from today through today+days inclusive. From 06-10 with 7 days, a birthday
    // on 06-17 shows 7, while 06-18 and yesterday are not listed.
    void customerBirthdayWindow_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QString>("expected");   // "" = not listed, else the days shown
        QTest::newRow("today") << QDate(2026, 6, 10) << 7 << QDate(1990, 6, 10) << "0";
        QTest::newRow("in 7 days") << QDate(2026, 6, 10) << 7 << QDate(1990, 6, 17) << "7";
        QTest::newRow("in 8 days") << QDate(2026, 6, 10) << 7 << QDate(1990, 6, 18) << "";
        QTest::newRow("yesterday") << QDate(2026, 6, 10) << 7 << QDate(1990, 6, 9) << "";
        // From 12-29, a birthday on 01-02 is four days ahead. It is listed, but with a null day
        // count, which the "null" marker stands for.
        QTest::newRow("after New Year") << QDate(2026, 12, 29) << 7 << QDate(1985, 1, 2) << "null";
        // 2027 has no 29 February, and from 02-25 the expected count of 3 reaches 02-28, so that
        // birthday counts as 28 February.
        QTest::newRow("29 February, other year") << QDate(2027, 2, 25) << 3 << QDate(1988, 2, 29) << "3";
        QTest::newRow("29 February, leap year") << QDate(2028, 2, 27) << 2 << QDate(1988, 2, 29) << "2";
    }
    void customerBirthdayWindow()
    {
        QFETCH(QDate, today);
        QFETCH(int, days);
        QFETCH(QDate, birth);
        QFETCH(QString, expected);
        Database db = TestDb::fresh();
        addCustomer(db, QStringLiteral("C1"), birth);
        addCustomer(db, QStringLiteral("C2"), birth, 1);   // stopped: never listed
        addCustomer(db, QStringLiteral("C3"), QDate());
        const QStringList rows = listed(db, R::customerBirthdays(db, today, days), QStringLiteral("CustomCode"), QStringLiteral("BirthDay"));
        // An empty expectation means no rows at all; otherwise C1 alone must appear, with C2
        // stopped and C3 lacking a date.
        if (expected.isEmpty())
            QVERIFY2(rows.isEmpty(), qPrintable(rows.join(',')));
        else
            QCOMPARE(rows, QStringList{QStringLiteral("C1:") + (expected == QLatin1String("null") ? QString() : expected)});
    }

    // From 12-30 with 5 days, the window runs to 01-04. S1 (12-31, 1 day) and S2 (01-03) are
    // listed, S3 is unsigned, and S4 (01-09) falls outside.
    void staffBirthdaysOfActiveStaffOnly()
    {
        Database db = TestDb::fresh();
        const QDate today(2026, 12, 30);
        addStaff(db, QStringLiteral("S1"), QDate(1980, 12, 31));
        addStaff(db, QStringLiteral("S2"), QDate(1980, 1, 3));
        addStaff(db, QStringLiteral("S3"), QDate(1980, 12, 31), 0);
        addStaff(db, QStringLiteral("S4"), QDate(1980, 1, 9));
        const auto st = R::staffBirthdays(db, today, 5);
        QCOMPARE(listed(db, st, QStringLiteral("C_code")), (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));
        const auto rows = Sql::rows(db, R::sql(st), st.binds);
        // PensonSx must hold this role text for staff inserted by addStaff, and S1 comes first
        // with BirthDay 1.
        QCOMPARE(rows.first().value(QStringLiteral("PensonSx")).toString(), QStringLiteral("驾驶员 业务员"));
        QCOMPARE(rows.first().value(QStringLiteral("BirthDay")).toInt(), 1);
    }

    void maintenanceDue_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("plates");
        QTest::newRow("a week") << 7 << QStringList{QStringLiteral("P-LATE"), QStringLiteral("P-SOON")};
        QTest::newRow("none ahead") << 0 << QStringList{QStringLiteral("P-LATE")};
    }
    void maintenanceDue()
    {
        QFETCH(int, days);
        QFETCH(QStringList, plates);
        Database db = TestDb::fresh();
        const QDate today(2026, 6, 10);
        // Overdue vehicles are listed even with 0 days ahead. With 7 days, +6 is listed but +7 is
        // not, so the upper bound is exclusive, unlike the birthday window.
        addVehicle(db, QStringLiteral("P-LATE"), today.addDays(-1));
        addVehicle(db, QStringLiteral("P-SOON"), today.addDays(6));
        addVehicle(db, QStringLiteral("P-FAR"), today.addDays(7));
        addVehicle(db, QStringLiteral("P-GONE"), today.addDays(-1), 1);
        addVehicle(db, QStringLiteral("P-NONE"), QDate());
        // maintenanceDue takes only the date and day count, not the database.
        QCOMPARE(listed(db, R::maintenanceDue(today, days), QStringLiteral("CarCPH")), plates);
    }

    void screensOpenFromTheRegistryAndList()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        DM_data->SysParams[12] = 7;
        DM_data->SysParams[13] = 10;
        const QDate today = GetServerDateTime(db).date();
        // C1's birthday is today and C2's is 20 days away, and only C1 is expected in the customer
        // list.
        addCustomer(db, QStringLiteral("C1"), today.addYears(-30));
        addCustomer(db, QStringLiteral("C2"), today.addYears(-30).addDays(20));
        addVehicle(db, QStringLiteral("P1"), today.addDays(3));
        registerAllScreens();
        for (const char *name : {"TFrmCustomBrth", "TFrmPensonBrth", "TFrmBaoyangBrth"}) QVERIFY(ScreenRegistry::instance().has(QLatin1String(name)));

        TFrmCustomBrth customers;
        customers.show();
        // The model opens asynchronously; on timeout, today's error log is printed as the failure
        // message.
        QTRY_VERIFY2(customers.model()->isOpen(), qPrintable(TestDb::todaysErrorLog()));
        QCOMPARE(customers.model()->rowCount(), 1);
        QCOMPARE(customers.model()->value(0, QStringLiteral("CustomCode")).toString(), QStringLiteral("C1"));
        QVERIFY(customers.button(QStringLiteral("btnSms")));
        // Writes a screenshot of the customer window to a file.
        customers.grab().save(QStringLiteral("/tmp/maint_custombrth.png"));

        TFrmBaoyangBrth vehicles;
        vehicles.show();
        QTRY_VERIFY(vehicles.model()->isOpen());
        QCOMPARE(vehicles.model()->rowCount(), 1);
        // A refresh sees a vehicle added meanwhile.
        addVehicle(db, QStringLiteral("P2"), today);
        vehicles.button(QStringLiteral("btnRefresh"))->click();
        QCOMPARE(vehicles.model()->rowCount(), 2);

        TFrmPensonBrth staff;
        MessageRecorder messages;
        staff.show();
        QTRY_VERIFY(staff.model()->isOpen());
        // Nothing to greet: the sender is not opened.
        QVERIFY(!staff.sendGreetings());
        QVERIFY(messages.texts().isEmpty());
    }
};

// Uses QTEST_MAIN because the screens are widgets that get shown.
QTEST_MAIN(TestReminderLists)
#include "tst_reminderlists.moc"
