#include "TestDb.h"

#include "core/DataModule.h"
#include "core/Session.h"
#include "db/Sql.h"
#include "core/FilterBuilder.h"

#include <QtTest>

using Build = std::function<void(FilterBuilder &)>;
// Registers the std::function type so that a QTest column can hold a different chain of builder
// calls in each row.
Q_DECLARE_METATYPE(Build)

namespace {
// The second fragment has two placeholders, and the person row expects the value to be bound once
// for each.
const QVector<FilterChoice> kRoles = {
    {QStringLiteral("制单员 "), QStringLiteral(" and a.InputMan = ?")},
    {QStringLiteral("业务员"), QStringLiteral(" and (a.YewuMan = ? or a.YewuMan2 = ?) ")},
};
// Index 0 has a null fragment, so choosing it adds no condition; index 1 adds a condition with no
// bind.
const QVector<FilterChoice> kStates = {
    {QStringLiteral(""), QString()},
    {QStringLiteral("未还车"), QStringLiteral(" and a.HuanCarDate is null")},
};
// Captions paired with column names; the blank row passes index 5, past the end, and that adds
// nothing even with the text "x".
const QVector<FilterChoice> kColumns = {
    {QStringLiteral("证件号码"), QStringLiteral("a.ZhengjianCode")},
    {QStringLiteral("电子邮箱"), QStringLiteral("a.Email")},
};
} // namespace

class TestFilterBuilder : public QObject {
    Q_OBJECT
private slots:
    void buildsFragmentsAndBinds_data()
    {
        QTest::addColumn<Build>("build");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("binds");
        // The escape clause is taken from Sql so the expected SQL does not depend on its exact
        // text; it follows every LIKE placeholder.
        const QString esc = Sql::likeEscape();
        // "  张三 " is trimmed before wrapping, giving the bind "%张三%".
        QTest::newRow("contains, trimmed")
            << Build([](FilterBuilder &f) { f.contains(QStringLiteral("a.UserName"), QStringLiteral("  张三 ")); })
            << QStringLiteral(" AND (a.UserName LIKE ?") + esc + ')' << QVariantList{"%张三%"};
        QTest::newRow("contains, LIKE characters escaped")
            << Build([](FilterBuilder &f) { f.contains(QStringLiteral("a.Notes"), QStringLiteral("5%_x\\")); })
            << QStringLiteral(" AND (a.Notes LIKE ?") + esc + ')' << QVariantList{"%5\\%\\_x\\\\%"};
        // The columns are joined with OR inside one bracket, and the value is bound once per
        // column.
        QTest::newRow("phone in two columns")
            << Build([](FilterBuilder &f) { f.contains(QStringList{"a.UserTele", "MobilePhone"}, QStringLiteral("138")); })
            << QStringLiteral(" AND (a.UserTele LIKE ?") + esc + " OR MobilePhone LIKE ?" + esc + ')'
            << QVariantList{"%138%", "%138%"};
        // Whitespace-only text, a null string, id -1, a blank person, the empty choice, an
        // out-of-range column and invalid dates each leave both the SQL and the binds empty.
        QTest::newRow("blank inputs add nothing")
            << Build([](FilterBuilder &f) {
                   f.contains(QStringLiteral("a.x"), QStringLiteral("  ")).equalsText(QStringLiteral("a.y"), QString())
                       .equalsId(QStringLiteral("a.DepartID"), -1).person(kRoles, 0, QStringLiteral(" "))
                       .choice(kStates, 0).columnContains(kColumns, 5, QStringLiteral("x"))
                       .dateRange(QStringLiteral("a.CarDate"), QDate(), QDate());
               })
            << QString() << QVariantList{};
        // " 日租 " is trimmed to 日租, and the id 3 is bound as an int.
        QTest::newRow("equals and id")
            << Build([](FilterBuilder &f) {
                   f.equalsText(QStringLiteral("a.QixianType"), QStringLiteral(" 日租 ")).equalsId(QStringLiteral("a.DepartID"), 3);
               })
            << QStringLiteral(" AND (a.QixianType = ?) AND (a.DepartID = ?)") << QVariantList{"日租", 3};
        // The end date becomes an exclusive bound on the next day: 31 May turns into < 2024-06-01,
        // so the whole last day is covered.
        QTest::newRow("date range ends the day after")
            << Build([](FilterBuilder &f) { f.dateRange(QStringLiteral("a.CarDate"), QDate(2024, 5, 1), QDate(2024, 5, 31)); })
            << QStringLiteral(" AND (a.CarDate >= ?) AND (a.CarDate < ?)") << QVariantList{"2024-05-01", "2024-06-01"};
        // Unlike dateRange, both ends are kept as given, with seconds, and BETWEEN includes both.
        QTest::newRow("time between")
            << Build([](FilterBuilder &f) {
                   f.timeBetween(QStringLiteral("dt_date"), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)),
                                 QDateTime(QDate(2024, 1, 3), QTime(0, 0)));
               })
            << QStringLiteral(" AND (dt_date BETWEEN ? AND ?)") << QVariantList{"2024-01-02 03:04:05", "2024-01-03 00:00:00"};
        // The leading " and" and the trailing space of the kRoles fragment are dropped and the
        // rest is wrapped in brackets, which gives the double parentheses.
        QTest::newRow("person binds every placeholder")
            << Build([](FilterBuilder &f) { f.person(kRoles, 1, QStringLiteral("P01")); })
            << QStringLiteral(" AND ((a.YewuMan = ? or a.YewuMan2 = ?))") << QVariantList{"P01", "P01"};
        // Fragments and binds both follow call order: the is-null condition comes first and has no
        // bind, then the Email match with "%@qq%".
        QTest::newRow("state and chosen column")
            << Build([](FilterBuilder &f) { f.choice(kStates, 1).columnContains(kColumns, 1, QStringLiteral("@qq")); })
            << QStringLiteral(" AND (a.HuanCarDate is null) AND (a.Email LIKE ?") + esc + ')' << QVariantList{"%@qq%"};
    }

    // Every row gets a fresh builder on the SQLite dialect, so no state carries over between rows.
    void buildsFragmentsAndBinds()
    {
        QFETCH(Build, build);
        QFETCH(QString, sql);
        QFETCH(QVariantList, binds);
        const auto dialect = Dialect::create(Dialect::Engine::Sqlite);
        FilterBuilder f(*dialect);
        build(f);
        QCOMPARE(f.where(), sql);
        QCOMPARE(f.binds(), binds);
    }

    // Same contains call as the first row, but the Postgres dialect writes ILIKE where SQLite
    // writes LIKE.
    void postgresMatchesWithoutCase()
    {
        const auto dialect = Dialect::create(Dialect::Engine::Postgres);
        FilterBuilder f(*dialect);
        f.contains(QStringLiteral("a.UserName"), QStringLiteral("x"));
        QVERIFY(f.where().startsWith(QStringLiteral(" AND (a.UserName ILIKE ?")));
    }

    // Only the two listed shapes are copied into the query, with the a. prefix added. An empty
    // scope adds nothing, and any other text becomes 1 = 0, which matches no rows.
    void scopeAndOwnDocuments_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("binds");
        QTest::newRow("listed stores") << "DepartID IN (1,2)" << false << " AND (a.DepartID IN (1,2))" << QVariantList{};
        QTest::newRow("all stores, own documents") << "DepartID <> 0" << true
                                                   << " AND (a.DepartID <> 0) AND (a.InputMan = ?)" << QVariantList{"U01"};
        QTest::newRow("no scope yet") << "" << false << "" << QVariantList{};
        QTest::newRow("anything else refused") << "DepartID IN (1) OR 1=1" << false << " AND (1 = 0)" << QVariantList{};
    }

    // The globals are cleared before the comparisons because a failing QCOMPARE returns from the
    // slot, which would otherwise leave them set for the next row.
    void scopeAndOwnDocuments()
    {
        QFETCH(QString, scope);
        QFETCH(bool, own);
        QFETCH(QString, sql);
        QFETCH(QVariantList, binds);
        // Created only if absent, since all rows run in the same process.
        if (!DM_data) DM_data = new TDM_data();
        DM_data->UserId = QStringLiteral("U01");
        DM_data->OwnDocsOnly = own;
        DepartScopeFilter = scope;
        const auto dialect = Dialect::create(Dialect::Engine::Sqlite);
        FilterBuilder f(*dialect);
        f.departScope().ownDocsOnly();
        DepartScopeFilter.clear();
        DM_data->OwnDocsOnly = false;
        QCOMPARE(f.where(), sql);
        QCOMPARE(f.binds(), binds);
    }

    // The four times sit one second either side of the two midnights that bound 1 May. The one-day
    // range must keep ids 2 and 3 (00:00:00 and 23:59:59) and drop 1 and 4.
    void dateRangeCoversWholeDaysOnBothEngines()
    {
        Database db = TestDb::fresh();
        Sql::exec(db, QStringLiteral("CREATE TABLE t_dates (id INTEGER NOT NULL PRIMARY KEY, d TIMESTAMP)"));
        const QStringList times = {"2024-04-30 23:59:59", "2024-05-01 00:00:00", "2024-05-01 23:59:59", "2024-05-02 00:00:00"};
        for (int i = 0; i < times.size(); ++i)
            Sql::exec(db, QStringLiteral("INSERT INTO t_dates (id, d) VALUES (?, ?)"), {i + 1, times[i]});
        // The dialect comes from the database TestDb::fresh gives, so the same check runs on
        // whichever engine that is.
        FilterBuilder f(db.dialect());
        f.dateRange(QStringLiteral("d"), QDate(2024, 5, 1), QDate(2024, 5, 1));
        // WHERE 1 = 1 gives the fragment's leading AND something to join onto.
        const auto rows = Sql::rows(db, QStringLiteral("SELECT id FROM t_dates WHERE 1 = 1") + f.where()
                                            + QStringLiteral(" ORDER BY id"), f.binds());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value(0).toInt(), 2);
        QCOMPARE(rows[1].value(0).toInt(), 3);
        db.close();
    }
};

// No widgets are made here, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestFilterBuilder)
#include "tst_filterbuilder.moc"
