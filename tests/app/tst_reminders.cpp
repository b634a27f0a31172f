/*
 * Qt Test suite for Reminders::count, which reads a database under an Options value and returns
 * six counts. Each data row inserts one row into one of four tables through insertRow, and the
 * test compares the six counts with now fixed at 2025-12-30 10:00, user Z01 and scope "DepartID IN
 * (1,2)". init empties the four tables before each row, so every check sees only its own row.
 * Going by the row names, index 0 is overdue rentals, 1 agreed collections, 2 orders without a
 * follow-up, 3 maintenance, 4 customer birthdays and 5 staff birthdays. Separate tests probe the
 * birthday window at year and leap-day edges, and the check on the scope filter.
 */
#include "TestDb.h"

#include "core/Reminders.h"
#include "db/DbError.h"
#include "db/Sql.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {
// Inserts one row; the column names are the test's own fixed names.
void insertRow(const Database &db, const QString &table, QVariantMap values)
{
    // Code columns get a prefix and a random number, so repeated inserts do not share a code.
    if (table == QLatin1String("CarRepInfo")) {
        values.insert(QStringLiteral("CarCode"), QStringLiteral("ZL%1").arg(QRandomGenerator::global()->generate()));
        // Defaults to Z01, the user in options(), so a row counts as the user's own unless the
        // data row names someone else.
        if (!values.contains(QStringLiteral("InputMan"))) values.insert(QStringLiteral("InputMan"), QStringLiteral("Z01"));
    }
    if (table == QLatin1String("CarListInfo"))
        values.insert(QStringLiteral("CarCPH"), QStringLiteral("CP%1").arg(QRandomGenerator::global()->generate()));
    if (table == QLatin1String("CustomInfo")) {
        values.insert(QStringLiteral("CustomCode"), QStringLiteral("K%1").arg(QRandomGenerator::global()->generate()));
        values.insert(QStringLiteral("CustomName"), QStringLiteral("客户"));
    }
    if (table == QLatin1String("DepartPeson")) {
        values.insert(QStringLiteral("C_code"), QStringLiteral("P%1").arg(QRandomGenerator::global()->generate()));
        values.insert(QStringLiteral("C_name"), QStringLiteral("员工"));
    }
    // Department 1 lies inside the scope "DepartID IN (1,2)".
    if (!values.contains(QStringLiteral("DepartID"))) values.insert(QStringLiteral("DepartID"), 1);
    QStringList marks;
    QVariantList binds;
    // QVariantMap iterates in key order and keys() returns the same order, so column names, marks
    // and bound values line up.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        marks << QStringLiteral("?");
        binds << Sql::bindable(it.value());
    }
    // Table and column names are joined into the SQL text; values are bound.
    Sql::exec(db, QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + values.keys().join(QStringLiteral(", "))
                      + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
              binds);
}

// at parses "yyyy-MM-dd hh:mm", for example "2025-12-30 10:00"; day parses "yyyy-MM-dd".
QDateTime at(const char *text) { return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm")); }
QDate day(const char *text) { return QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd")); }

using Counts = QList<int>;
// Copies the result into a QList<int> so QCOMPARE can compare and print it.
Counts toList(const Reminders::Counts &c) { return Counts(c.begin(), c.end()); }
} // namespace

class TestReminders : public QObject {
    Q_OBJECT
    Database db;

    // Look-aheads: birthdays 5 days, maintenance 3 days, agreed collections 2 days, all counted
    // from 2025-12-30.
    Reminders::Options options() const
    {
        Reminders::Options o;
        o.now = at("2025-12-30 10:00");
        o.departScope = QStringLiteral("DepartID IN (1,2)");
        o.userId = QStringLiteral("Z01");
        o.birthdayDays = 5;
        o.maintenanceDays = 3;
        o.agreedDays = 2;
        return o;
    }

private slots:
    // One database for the class; init clears the tables the rows touch.
    void initTestCase() { db = TestDb::fresh(); }
    void cleanupTestCase() { db.close(); }
    void init()
    {
        for (const char *t : {"CarRepInfo", "CarListInfo", "CustomInfo", "DepartPeson"})
            Sql::exec(db, QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }

    void counts_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<bool>("ownOnly");
        QTest::addColumn<bool>("settledOnly");
        QTest::addColumn<Counts>("expected");
        const QString rent = QStringLiteral("CarRepInfo");
        // Adds a follow-up date unless one is given, so index 2 stays 0; rows built without
        // order(), such as "someone else's order", count there too.
        auto order = [&](QVariantMap m) {
            if (!m.contains(QStringLiteral("EndHuifangDate"))) m.insert(QStringLiteral("EndHuifangDate"), at("2025-12-01 09:00"));
            return m;
        };
        // Due 2025-12-29 18:00, before now at 2025-12-30 10:00, so index 0 is 1; due at 11:00
        // today is not yet late.
        QTest::newRow("overdue") << rent << order({{"CarEndDate", at("2025-12-29 18:00")}}) << false << false << Counts{1, 0, 0, 0, 0, 0};
        QTest::newRow("not yet due") << rent << order({{"CarEndDate", at("2025-12-30 11:00")}}) << false << false << Counts{0, 0, 0, 0, 0, 0};
        // A renewal end of 2026-01-05 replaces the end date, so the order is not late; a renewal
        // that ended at 09:00 today counts even though CarEndDate is a month away.
        QTest::newRow("renewed: the renewal end counts") << rent
            << order({{"CarEndDate", at("2025-12-29 18:00")}, {"XuzuDate", at("2025-12-28 09:00")}, {"XuzuEndDate", at("2026-01-05 18:00")}})
            << false << false << Counts{0, 0, 0, 0, 0, 0};
        QTest::newRow("renewal ended") << rent
            << order({{"CarEndDate", at("2026-01-29 18:00")}, {"XuzuDate", at("2025-12-20 09:00")}, {"XuzuEndDate", at("2025-12-30 09:00")}})
            << false << false << Counts{1, 0, 0, 0, 0, 0};
        QTest::newRow("returned") << rent << order({{"CarEndDate", at("2025-12-29 18:00")}, {"HuanCarDate", at("2025-12-29 17:00")}})
                                  << false << false << Counts{0, 0, 0, 0, 0, 0};
        QTest::newRow("void") << rent << order({{"CarEndDate", at("2025-12-29 18:00")}, {"DanjuFlags", 5}})
                              << false << false << Counts{0, 0, 0, 0, 0, 0};
        QTest::newRow("reservation row") << rent << order({{"CarEndDate", at("2025-12-29 18:00")}, {"FixType", 1}})
                                         << false << false << Counts{0, 0, 0, 0, 0, 0};
        QTest::newRow("other store") << rent << order({{"CarEndDate", at("2025-12-29 18:00")}, {"DepartID", 9}})
                                     << false << false << Counts{0, 0, 0, 0, 0, 0};
        // Another user's order counts normally, but with ownOnly both of its counts drop to 0.
        QTest::newRow("someone else's order") << rent << QVariantMap{{"CarEndDate", at("2025-12-29 18:00")}, {"InputMan", "Z02"}}
                                              << false << false << Counts{1, 0, 1, 0, 0, 0};
        QTest::newRow("someone else's order, own documents only") << rent
            << QVariantMap{{"CarEndDate", at("2025-12-29 18:00")}, {"InputMan", "Z02"}} << true << false << Counts{0, 0, 0, 0, 0, 0};
        QTest::newRow("own order, own documents only") << rent << QVariantMap{{"CarEndDate", at("2025-12-29 18:00")}}
                                                       << true << false << Counts{1, 0, 1, 0, 0, 0};
        // Collections count up to 2026-01-01 23:00 but not from 2026-01-02 00:00, so the
        // look-ahead ends with the second day after today; past dates still count.
        QTest::newRow("collection within the look-ahead") << rent << order({{"FixType", 2}, {"NextSKDate", at("2026-01-01 23:00")}})
                                                          << false << false << Counts{0, 1, 0, 0, 0, 0};
        QTest::newRow("collection after the look-ahead") << rent << order({{"FixType", 2}, {"NextSKDate", at("2026-01-02 00:00")}})
                                                         << false << false << Counts{0, 0, 0, 0, 0, 0};
        QTest::newRow("collection past") << rent << order({{"FixType", 2}, {"NextSKDate", at("2025-11-02 08:00")}})
                                         << false << false << Counts{0, 1, 0, 0, 0, 0};
        // FixType 2 without a follow-up date counts only in index 2, since NextSKDate is empty.
        QTest::newRow("no follow-up yet") << rent << QVariantMap{{"FixType", 2}} << false << false << Counts{0, 0, 1, 0, 0, 0};
        // With settledOnly, index 2 counts only a row that has JiesuanDate.
        QTest::newRow("no follow-up, not settled, settled only") << rent << QVariantMap{{"FixType", 0}} << false << true
                                                                 << Counts{0, 0, 0, 0, 0, 0};
        QTest::newRow("no follow-up, settled, settled only") << rent << QVariantMap{{"JiesuanDate", at("2025-12-20 10:00")}}
                                                             << false << true << Counts{0, 0, 1, 0, 0, 0};
        const QString car = QStringLiteral("CarListInfo");
        // 2026-01-01 is two days ahead and counts; 2026-01-02 is three days ahead and does not.
        // Overdue maintenance counts even with ownOnly set.
        QTest::newRow("maintenance in two days") << car << QVariantMap{{"NextBaoyangDate", day("2026-01-01")}} << false << false
                                                 << Counts{0, 0, 0, 1, 0, 0};
        QTest::newRow("maintenance in three days") << car << QVariantMap{{"NextBaoyangDate", day("2026-01-02")}} << false << false
                                                   << Counts{0, 0, 0, 0, 0, 0};
        QTest::newRow("maintenance overdue, own documents only") << car << QVariantMap{{"NextBaoyangDate", day("2025-11-01")}} << true << false
                                                                 << Counts{0, 0, 0, 1, 0, 0};
        QTest::newRow("vehicle out of service") << car << QVariantMap{{"NextBaoyangDate", day("2025-11-01")}, {"CarFlag", 1}}
                                                << false << false << Counts{0, 0, 0, 0, 0, 0};
        const QString cust = QStringLiteral("CustomInfo");
        // Today's birthday counts, 3 January is four days ahead across New Year and counts, 5
        // January is six days ahead and does not, and yesterday's does not.
        QTest::newRow("customer birthday today") << cust << QVariantMap{{"BirthDate", day("1990-12-30")}} << false << false
                                                 << Counts{0, 0, 0, 0, 1, 0};
        QTest::newRow("customer birthday after New Year") << cust << QVariantMap{{"BirthDate", day("1985-01-03")}} << true << false
                                                          << Counts{0, 0, 0, 0, 1, 0};
        QTest::newRow("customer birthday past the look-ahead") << cust << QVariantMap{{"BirthDate", day("1985-01-05")}} << false << false
                                                               << Counts{0, 0, 0, 0, 0, 0};
        QTest::newRow("customer birthday yesterday") << cust << QVariantMap{{"BirthDate", day("1990-12-29")}} << false << false
                                                     << Counts{0, 0, 0, 0, 0, 0};
        // Department 3 lies outside "DepartID IN (1,2)".
        QTest::newRow("customer birthday, other store") << cust << QVariantMap{{"BirthDate", day("1990-12-31")}, {"DepartID", 3}} << false << false
                                                        << Counts{0, 0, 0, 0, 0, 0};
        QTest::newRow("customer stopped") << cust << QVariantMap{{"BirthDate", day("1990-12-31")}, {"CustomFlag", 1}} << false << false
                                          << Counts{0, 0, 0, 0, 0, 0};
        const QString staff = QStringLiteral("DepartPeson");
        // 4 January is five days ahead, the edge of the window, and counts; I_signed 0 drops it.
        QTest::newRow("staff birthday after New Year") << staff << QVariantMap{{"DT_birthday", day("1991-01-04")}} << false << false
                                                       << Counts{0, 0, 0, 0, 0, 1};
        QTest::newRow("staff left") << staff << QVariantMap{{"DT_birthday", day("1991-01-04")}, {"I_signed", 0}} << false << false
                                    << Counts{0, 0, 0, 0, 0, 0};
    }
    void counts()
    {
        QFETCH(QString, table);
        QFETCH(QVariantMap, row);
        QFETCH(bool, ownOnly);
        QFETCH(bool, settledOnly);
        QFETCH(Counts, expected);
        // The tables were emptied in init, so this is the only row counted.
        insertRow(db, table, row);
        Reminders::Options o = options();
        o.ownDocsOnly = ownOnly;
        o.settledOnly = settledOnly;
        QCOMPARE(toList(Reminders::count(db, o)), expected);
    }

    void birthdayWindow_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<bool>("counted");
        // 29 February counts in 2025 from 24 February with 4 days, a window ending 28 February,
        // but not in 2024, where the same window ends before the 29th.
        QTest::newRow("same day, no look-ahead") << day("2025-06-10") << 0 << day("1980-06-10") << true;
        QTest::newRow("next day, no look-ahead") << day("2025-06-10") << 0 << day("1980-06-11") << false;
        QTest::newRow("29 February in a common year") << day("2025-02-24") << 4 << day("1980-02-29") << true;
        QTest::newRow("29 February in a leap year") << day("2024-02-24") << 4 << day("1980-02-29") << false;
        QTest::newRow("31 December to 1 January") << day("2025-12-31") << 1 << day("1980-01-01") << true;
        // 400 days covers more than a year, so even yesterday's birthday (9 June) comes round
        // again inside it.
        QTest::newRow("a whole year ahead") << day("2025-06-10") << 400 << day("1980-06-09") << true;
    }
    void birthdayWindow()
    {
        QFETCH(QDate, today);
        QFETCH(int, days);
        QFETCH(QDate, birth);
        QFETCH(bool, counted);
        insertRow(db, QStringLiteral("CustomInfo"), {{QStringLiteral("BirthDate"), birth}});
        Reminders::Options o = options();
        o.now = QDateTime(today, QTime(9, 0));
        o.birthdayDays = days;
        // Index 4 is the customer birthday count.
        QCOMPARE(Reminders::count(db, o)[4], counted ? 1 : 0);
    }

    // A scope with an added "OR 1 = 1" makes count throw DbError; the plain "DepartID <> 0" is
    // accepted and includes department 77.
    void refusesAForeignScope()
    {
        Reminders::Options o = options();
        o.departScope = QStringLiteral("DepartID <> 0 OR 1 = 1");
        QVERIFY_THROWS_EXCEPTION(DbError, Reminders::count(db, o));
        o.departScope = QStringLiteral("DepartID <> 0");
        insertRow(db, QStringLiteral("CustomInfo"), {{QStringLiteral("BirthDate"), day("1990-12-31")}, {QStringLiteral("DepartID"), 77}});
        QCOMPARE(Reminders::count(db, o)[4], 1);
    }
};

// No widgets are built, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestReminders)
#include "tst_reminders.moc"
