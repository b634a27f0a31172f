/*
 * Tests PagedQueryModel against a 1000-row t_items table built once in initTestCase, while tests
 * that need other data or change the schema build their own fresh database. It checks that rows
 * are fetched in pages on demand, that every sort returns each row once with ties ordered by key
 * and NULLs placed alike, and that quick-locate finds the first match in the grid's order. Ticks
 * and held edits are shown to live only in the model until stored elsewhere. Display formatting
 * and edit parsing are checked through the static formatValue and parseEdit.
 */
#include "TestDb.h"

#include "core/Session.h"
#include "db/DbError.h"
#include "db/Money.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "ui/DataGrid.h"
#include "core/FilterBuilder.h"
#include "ui/GridHelpers.h"
#include "core/PagedQueryModel.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Used both to build the table and in the assertions on keys and counts.
constexpr int kRows = 1000;
const QString kSelect = QStringLiteral("SELECT id, name, grp, price, amount, d FROM t_items");

// Only 37 names, repeating every 37 ids, so a sort by name has many ties to break by key.
QString nameOf(int i) { return QStringLiteral("item%1").arg(i % 37); }

// 1000 rows with repeated names and groups, so sorts have many ties.
Database itemsDb()
{
    // Row i has grp i % 7, price i × 12500 units, amount i × 5000 units and d i hours after the
    // start. Later, id 5's price shows as 6.25, so 10000 units make one, and id 10 costs 12.5; all
    // inserts run in one transaction.
    Database db = TestDb::fresh();
    Sql::exec(db, QStringLiteral("CREATE TABLE t_items (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(80), grp INTEGER, "
                                 "price NUMERIC(19,4), amount NUMERIC(19,4), d TIMESTAMP)"));
    inTransaction(db, [&] {
        const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
        for (int i = 1; i <= kRows; ++i)
            Sql::exec(db, QStringLiteral("INSERT INTO t_items (id, name, grp, price, amount, d) VALUES (?, ?, ?, ?, ?, ?)"),
                      {i, nameOf(i), i % 7, QVariant::fromValue(Money::fromUnits(i * 12500)),
                       QVariant::fromValue(Money::fromUnits(i * 5000)), start.addSecs(3600LL * i)});
    });
    return db;
}

// Order id, name, grp, price, amount, d: tests index cols[2] for grp and cols[3] for price, and
// ToggleColumnSort takes these positions.
QVector<GridColumn> itemColumns()
{
    GridColumn grp{QStringLiteral("grp"), QStringLiteral("组"), 40, ColumnKind::Int};
    return {{QStringLiteral("id"), QStringLiteral("编号"), 50, ColumnKind::Int},
            {QStringLiteral("name"), QStringLiteral("名称"), 100},
            grp,
            {QStringLiteral("price"), QStringLiteral("单价"), 80, ColumnKind::Money},
            {QStringLiteral("amount"), QStringLiteral("数量"), 80, ColumnKind::Money},
            {QStringLiteral("d"), QStringLiteral("日期"), 120, ColumnKind::DateTime}};
}

// Case-insensitive exact match on the displayed text, the reference that locate is checked
// against; -1 when no row matches.
int firstRowWithText(const PagedQueryModel &model, int column, const QString &text)
{
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.displayText(r, column).compare(text, Qt::CaseInsensitive) == 0) return r;
    return -1;
}

} // namespace

class TestPagedQueryModel : public QObject {
    Q_OBJECT
    Database m_db;

private slots:
    // Shared by the tests that only read the table or change nothing stored.
    void initTestCase() { m_db = itemsDb(); }

    // After setQuery the row count is known with no page cached. Rows 0, 49, 50 and 999 cross
    // pages of 50, a full scan must never keep more than three pages, and a row one past the end
    // gives an invalid value.
    void countsAndFetchesWindowsOnDemand()
    {
        PagedQueryModel model(m_db);
        model.setColumns(itemColumns());
        model.setPageSize(50);
        model.setMaxCachedPages(3);
        model.setQuery(kSelect, {}, QStringLiteral("id"));
        QCOMPARE(model.rowCount(), kRows);
        QCOMPARE(model.cachedPageCount(), 0);
        for (int row : {0, 49, 50, 999}) QCOMPARE(model.value(row, QStringLiteral("id")).toInt(), row + 1);
        for (int row = 0; row < kRows; ++row) QCOMPARE(model.keyAt(row).toInt(), row + 1);
        QVERIFY(model.cachedPageCount() <= 3);
        QVERIFY(!model.value(kRows, QStringLiteral("id")).isValid());
    }

    void everySortReadsEachRowOnce_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("descending");
        QTest::newRow("name asc") << "name" << false;
        QTest::newRow("name desc") << "name" << true;
        QTest::newRow("grp desc") << "grp" << true;
        QTest::newRow("price desc") << "price" << true;
        QTest::newRow("d asc") << "d" << false;
    }

    // With pages of 64 and many ties, rows read page by page must still form one order: no id seen
    // twice, values never out of order, and equal values ordered by id in the sort's direction.
    // grp and price are compared as Money, and d, tested only ascending, as a date-time.
    void everySortReadsEachRowOnce()
    {
        QFETCH(QString, field);
        QFETCH(bool, descending);
        PagedQueryModel model(m_db);
        model.setColumns(itemColumns());
        model.setPageSize(64);
        model.setQuery(kSelect, {}, QStringLiteral("id"));
        QVERIFY(model.sortByField(field, descending ? Qt::DescendingOrder : Qt::AscendingOrder));
        const int c = model.columnOfField(field);
        QSet<int> seen;
        QVariant prev;
        int prevId = 0;
        for (int row = 0; row < kRows; ++row) {
            const int id = model.keyAt(row).toInt();
            QVERIFY2(!seen.contains(id), qPrintable(QStringLiteral("row %1 repeats id %2").arg(row).arg(id)));
            seen.insert(id);
            const QVariant v = model.rawValue(row, c);
            if (row > 0) {
                const QString a = model.displayText(row - 1, c), b = model.displayText(row, c);
                if (field == QLatin1String("name")) {
                    QVERIFY(descending ? a >= b : a <= b);
                    if (a == b) QVERIFY(descending ? prevId > id : prevId < id);   // ties by key
                } else if (field != QLatin1String("d")) {
                    const Money ma = Money::fromVariant(prev), mb = Money::fromVariant(v);
                    QVERIFY(descending ? ma >= mb : ma <= mb);
                    if (ma == mb) QVERIFY(descending ? prevId > id : prevId < id);
                } else {
                    QVERIFY(Sql::toDateTime(prev) <= Sql::toDateTime(v));
                }
            }
            prev = v;
            prevId = id;
        }
        QCOMPARE(seen.size(), kRows);
    }

    // Before setQuery there is no data set, so a title click leaves the sort empty. The declared
    // order d descending puts id 1000 first. Clicking name sorts ascending then descending,
    // clicking price starts ascending again, and clicking grp, marked not sortable, keeps price.
    // sortByField refuses SQL text and a name that is no declared column, keeping the current
    // sort.
    void titleClickTogglesOnlyDeclaredSortableColumns()
    {
        PagedQueryModel model(m_db);
        QVector<GridColumn> cols = itemColumns();
        cols[2].sortable = false;   // grp
        model.setColumns(cols);
        DataGrid grid;
        grid.setQueryModel(&model);
        ToggleColumnSort(&grid, 1);   // closed data set: nothing
        QVERIFY(model.sortField().isEmpty());
        model.setQuery(kSelect, {}, QStringLiteral("id"), {{QStringLiteral("d"), Qt::DescendingOrder}});
        QCOMPARE(model.keyAt(0).toInt(), kRows);   // declared order
        ToggleColumnSort(&grid, 1);
        QCOMPARE(model.sortField(), QStringLiteral("name"));
        QCOMPARE(model.sortOrder(), Qt::AscendingOrder);
        ToggleColumnSort(&grid, 1);
        QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
        ToggleColumnSort(&grid, 3);
        QCOMPARE(model.sortField(), QStringLiteral("price"));
        QCOMPARE(model.sortOrder(), Qt::AscendingOrder);
        ToggleColumnSort(&grid, 2);
        QCOMPARE(model.sortField(), QStringLiteral("price"));
        QVERIFY(!model.sortByField(QStringLiteral("id; DROP TABLE t_items"), Qt::AscendingOrder));
        QVERIFY(!model.sortByField(QStringLiteral("pwd"), Qt::AscendingOrder));
        QCOMPARE(model.sortField(), QStringLiteral("price"));
    }

    void hostileFilterTextArrivesAsData_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quote") << "O'Brien";
        QTest::newRow("percent") << "100%";
        QTest::newRow("underscore") << "a_b";
        QTest::newRow("comment") << "x'; DROP TABLE t_hostile;--";
        QTest::newRow("chinese") << "张三";
        QTest::newRow("backslash") << "back\\slash";
        QTest::newRow("upper case") << "O'BRIEN";
    }

    // The expected count comes from a case-insensitive contains, so wildcards must match only
    // themselves: a_b finds a_b but not axb, 100% finds 100% sure but not 100 sure, and O'BRIEN
    // finds both O'Brien rows. The unchanged row count of the table shows the comment text ran as
    // data.
    void hostileFilterTextArrivesAsData()
    {
        QFETCH(QString, text);
        Database db = TestDb::fresh();
        Sql::exec(db, QStringLiteral("CREATE TABLE t_hostile (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(80))"));
        const QStringList names = {"O'Brien", "o'brien jr", "100% sure", "100 sure", "a_b", "axb", "张三丰", "张四",
                                   "x'; DROP TABLE t_hostile;-- y", "back\\slash", "backslash"};
        for (int i = 0; i < names.size(); ++i)
            Sql::exec(db, QStringLiteral("INSERT INTO t_hostile (id, name) VALUES (?, ?)"), {i + 1, names[i]});
        int expected = 0;
        for (const QString &n : names) expected += n.contains(text, Qt::CaseInsensitive) ? 1 : 0;
        FilterBuilder f(db.dialect());
        f.contains(QStringLiteral("name"), text);
        PagedQueryModel model(db);
        model.setColumns({{QStringLiteral("name"), QStringLiteral("名称")}});
        model.setQuery(QStringLiteral("SELECT id, name FROM t_hostile WHERE 1 = 1") + f.where(), f.binds(), QStringLiteral("id"));
        QCOMPARE(model.rowCount(), expected);
        for (int r = 0; r < model.rowCount(); ++r)
            QVERIFY(model.displayText(r, 0).contains(text, Qt::CaseInsensitive));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM t_hostile")).toInt(), int(names.size()));
        db.close();
    }

    void displayFormats_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("dateOnly");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        const int money = int(ColumnKind::Money), flt = int(ColumnKind::Float), dt = int(ColumnKind::DateTime),
                  date = int(ColumnKind::Date), integer = int(ColumnKind::Int);
        QTest::newRow("money mask") << money << "Price" << QVariant("12.5000") << false << 2 << "12.50";
        QTest::newRow("money zero") << money << "Price" << QVariant(0) << false << 2 << "0.00";
        QTest::newRow("three decimals") << money << "Price" << QVariant(12.5) << false << 3 << "12.500";
        QTest::newRow("AMOUNT unmasked") << money << "GoodsAmount" << QVariant("12.5000") << false << 2 << "12.5";
        QTest::newRow("NUM unmasked") << flt << "CarNum" << QVariant(3.0) << false << 2 << "3";
        QTest::newRow("null money") << money << "Price" << QVariant() << false << 2 << "";
        QTest::newRow("date-time") << dt << "CarDate" << QVariant("2024-05-01 13:45:10") << false << 2 << "2024-05-01 13:45";
        QTest::newRow("date-time date only") << dt << "CarDate" << QVariant("2024-05-01 13:45:10") << true << 2 << "2024-05-01";
        QTest::newRow("date") << date << "Birthday" << QVariant(QDate(1990, 2, 3)) << false << 2 << "1990-02-03";
        QTest::newRow("old date blank") << dt << "CarDate" << QVariant("1899-12-30 00:00:00") << false << 2 << "";
        QTest::newRow("1901-01-01 blank") << date << "Birthday" << QVariant("1901-01-01") << false << 2 << "";
        QTest::newRow("1901-01-02 shown") << date << "Birthday" << QVariant("1901-01-02") << false << 2 << "1901-01-02";
        QTest::newRow("date-time with T") << dt << "CarDate" << QVariant("2024-05-01T13:45:10") << false << 2 << "2024-05-01 13:45";
        QTest::newRow("day only as date-time") << dt << "CarDate" << QVariant("2024-05-01") << false << 2 << "2024-05-01 00:00";
        QTest::newRow("date-time value") << dt << "CarDate" << QVariant(QDateTime(QDate(2024, 5, 1), QTime(7, 8, 9))) << false << 2
                                         << "2024-05-01 07:08";
        QTest::newRow("int") << integer << "FixNum" << QVariant(qlonglong(42)) << false << 2 << "42";
    }

    // The decimals are set before SetFieldDisplayFormats and put back to 2 before formatting, so
    // the three-decimal case shows the format is kept in the column when applied. GoodsAmount and
    // CarNum show without the money mask, and the table's two oldest dates show blank while the
    // day after the second does not.
    void displayFormats()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, dateOnly);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        setMoneyFormats(decimals);
        PagedQueryModel model(m_db);
        model.setColumns({{field, QStringLiteral("x"), 80, ColumnKind(kind)}});
        SetFieldDisplayFormats(&model, dateOnly);
        setMoneyFormats(2);
        QCOMPARE(PagedQueryModel::formatValue(value, model.column(0)), expected);
    }

    void locateFindsFirstMatchInGridOrder_data()
    {
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::newRow("text contains, any case") << "" << false << "name" << " ITEM2 " << true;
        QTest::newRow("text under desc sort") << "name" << true << "name" << "item1" << true;
        QTest::newRow("int exact") << "" << false << "grp" << "3" << true;
        QTest::newRow("int not a number") << "" << false << "grp" << "abc" << false;
        QTest::newRow("money exact") << "price" << true << "price" << "12.5" << true;
        QTest::newRow("money no match") << "" << false << "price" << "12.51" << false;
        QTest::newRow("date day") << "" << false << "d" << "2024-01-02" << true;
        QTest::newRow("date minute") << "d" << true << "d" << "2024-01-03 05:00" << true;
        QTest::newRow("like characters as data") << "" << false << "name" << "item_" << false;
        QTest::newRow("no match") << "" << false << "name" << "zzz" << false;
    }

    // The expected row comes from reading displayed text top to bottom: text by case-insensitive
    // contains of the trimmed text, date-times by prefix, money by equal amount, the rest by exact
    // text. grp 3 first shows at id 3, price 12.5 is id 10, 05:00 on the third day is 53 hours in,
    // id 53, and item_ finds nothing since _ is literal.
    void locateFindsFirstMatchInGridOrder()
    {
        QFETCH(QString, sortField);
        QFETCH(bool, descending);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, found);
        PagedQueryModel model(m_db);
        model.setColumns(itemColumns());
        SetFieldDisplayFormats(&model);
        model.setQuery(kSelect, {}, QStringLiteral("id"));
        if (!sortField.isEmpty()) model.sortByField(sortField, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        const int c = model.columnOfField(field);
        const ColumnKind kind = model.column(c).kind;
        const bool partial = kind == ColumnKind::Text;
        const int row = model.locate(c, text, partial);
        // The first row the operator would find by reading the grid.
        int expected = -1;
        for (int r = 0; r < model.rowCount() && expected < 0; ++r) {
            const QString shown = model.displayText(r, c);
            const QString t = text.trimmed();
            bool match = false;
            if (partial) match = shown.contains(t, Qt::CaseInsensitive);
            else if (kind == ColumnKind::DateTime) match = shown.startsWith(t);
            else if (kind == ColumnKind::Money) match = Money::fromVariant(model.rawValue(r, c)).sameAs(Money::parse(t));
            else match = shown == t;
            if (match) expected = r;
        }
        QCOMPARE(row >= 0, found);
        QCOMPARE(row, expected);
    }

    // Exact text: a typed value without letters (a phone) is compared as it
    // stands, one with letters ignoring case; either way the first row in
    // the grid's order, with empty values and ties in the sort column.
    void locateExactText_data()
    {
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<bool>("descending");
        QTest::newRow("by phone asc") << "tel" << false;
        QTest::newRow("by phone desc") << "tel" << true;
        QTest::newRow("by code desc") << "code" << true;
        QTest::newRow("key only") << "" << false;
    }

    void locateExactText()
    {
        QFETCH(QString, sortField);
        QFETCH(bool, descending);
        Database db = TestDb::fresh();
        Sql::exec(db, QStringLiteral("CREATE TABLE t_tel (id INTEGER NOT NULL PRIMARY KEY, code VARCHAR(20), tel VARCHAR(20))"));
        // Three codes differ only in case and one is NULL, so ab1 must land on whichever of them
        // the grid shows first.
        const QStringList codes = {QStringLiteral("Ab1"), QStringLiteral("aB1"), QStringLiteral("c2"), QString(), QStringLiteral("AB1"),
                                   QStringLiteral("张三"), QStringLiteral("d-4")};
        // 13900 is held by ids 3 and 4 and two phones are NULL; 139 must match nothing, since
        // exact text is not a prefix.
        const QVariantList tels = {QStringLiteral("138 0001"), QVariant(), QStringLiteral("13900"), QStringLiteral("13900"), QVariant(),
                                   QStringLiteral("1390"), QStringLiteral("+86-1")};
        for (int i = 0; i < codes.size(); ++i)
            Sql::exec(db, QStringLiteral("INSERT INTO t_tel (id, code, tel) VALUES (?, ?, ?)"),
                      {i + 1, codes[i].isNull() ? QVariant() : QVariant(codes[i]), tels[i]});
        PagedQueryModel model(db);
        model.setColumns({{QStringLiteral("code"), QStringLiteral("编号")}, {QStringLiteral("tel"), QStringLiteral("电话")}});
        model.setQuery(QStringLiteral("SELECT id, code, tel FROM t_tel"), {}, QStringLiteral("id"));
        if (!sortField.isEmpty()) model.sortByField(sortField, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        const auto firstShown = [&](int c, const QString &t) { return firstRowWithText(model, c, t); };
        for (const QString &t : {QStringLiteral("13900"), QStringLiteral("138 0001"), QStringLiteral("1390"), QStringLiteral("+86-1"),
                                 QStringLiteral("139")})
            QCOMPARE(model.locate(1, t, false), firstShown(1, t));
        for (const QString &t : {QStringLiteral("ab1"), QStringLiteral("C2"), QStringLiteral("张三"), QStringLiteral("D-4"), QStringLiteral("ab")})
            QCOMPARE(model.locate(0, t, false), firstShown(0, t));
        db.close();
    }

    void locateCountsNullsInTheirPlace_data()
    {
        QTest::addColumn<bool>("descending");
        QTest::newRow("asc, nulls first") << false;
        QTest::newRow("desc, nulls last") << true;
    }

    // Names n1 to n7 are unique, so each must be located at exactly the row where the sort of qty
    // put it, the two NULL quantities included.
    void locateCountsNullsInTheirPlace()
    {
        QFETCH(bool, descending);
        Database db = TestDb::fresh();
        Sql::exec(db, QStringLiteral("CREATE TABLE t_null (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(20), qty INTEGER)"));
        const QVariantList qty = {3, QVariant(), 1, 3, QVariant(), 2, 1};
        for (int i = 0; i < qty.size(); ++i)
            Sql::exec(db, QStringLiteral("INSERT INTO t_null (id, name, qty) VALUES (?, ?, ?)"),
                      {i + 1, QStringLiteral("n%1").arg(i + 1), qty[i]});
        PagedQueryModel model(db);
        model.setColumns({{QStringLiteral("name"), QStringLiteral("名称")},
                          {QStringLiteral("qty"), QStringLiteral("数量"), 60, ColumnKind::Int}});
        model.setQuery(QStringLiteral("SELECT id, name, qty FROM t_null"), {}, QStringLiteral("id"));
        model.sortByField(QStringLiteral("qty"), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        // Every row is found where the grid shows it.
        for (int r = 0; r < model.rowCount(); ++r)
            QCOMPARE(model.locate(0, model.displayText(r, 0), false), r);
        db.close();
    }

    void nullsComeFirstAscendingAndLastDescending_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("descending");
        QTest::newRow("with nulls, asc") << "qty" << false;
        QTest::newRow("with nulls, desc") << "qty" << true;
        QTest::newRow("without nulls, asc") << "name" << false;
        QTest::newRow("without nulls, desc") << "name" << true;
    }

    // The same order on both engines, whether or not the column holds NULLs,
    // also after a refresh brings the first NULL into a column that had none.
    void nullsComeFirstAscendingAndLastDescending()
    {
        QFETCH(QString, field);
        QFETCH(bool, descending);
        Database db = TestDb::fresh();
        Sql::exec(db, QStringLiteral("CREATE TABLE t_order (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(20), qty INTEGER)"));
        const QVariantList qty = {3, QVariant(), 1, 3, QVariant(), 2, 1};
        // Names repeat as n0, n1, n2 and qty repeats 3 and 1, so both sort columns have ties to
        // break by key.
        for (int i = 0; i < qty.size(); ++i)
            Sql::exec(db, QStringLiteral("INSERT INTO t_order (id, name, qty) VALUES (?, ?, ?)"),
                      {i + 1, QStringLiteral("n%1").arg(i % 3), qty[i]});
        PagedQueryModel model(db);
        model.setPageSize(16);
        model.setColumns({{QStringLiteral("name"), QStringLiteral("名称")},
                          {QStringLiteral("qty"), QStringLiteral("数量"), 60, ColumnKind::Int}});
        model.setQuery(QStringLiteral("SELECT id, name, qty FROM t_order"), {}, QStringLiteral("id"));
        QVERIFY(model.sortByField(field, descending ? Qt::DescendingOrder : Qt::AscendingOrder));
        const auto check = [&] {
            const int c = model.columnOfField(field);
            // Expected: NULLs at the front (ascending) or back (descending),
            // values in order, ties by key in the direction of the sort.
            QVector<std::pair<QVariant, int>> rows;
            for (int r = 0; r < model.rowCount(); ++r) rows.append({model.rawValue(r, c), model.keyAt(r).toInt()});
            auto expected = rows;
            std::stable_sort(expected.begin(), expected.end(), [&](const auto &a, const auto &b) {
                if (a.first.isNull() != b.first.isNull()) return descending ? !a.first.isNull() : a.first.isNull();
                // Values are compared by their text, which orders these one-digit quantities and
                // short names correctly.
                if (!a.first.isNull() && a.first.toString() != b.first.toString())
                    return descending ? a.first.toString() > b.first.toString() : a.first.toString() < b.first.toString();
                return descending ? a.second > b.second : a.second < b.second;
            });
            for (int r = 0; r < rows.size(); ++r) QCOMPARE(rows[r].second, expected[r].second);
            // Quick-locate lands on the first row the grid shows with the text.
            for (int col = 0; col < 2; ++col)
                for (int r = 0; r < rows.size(); ++r) {
                    const QString text = model.displayText(r, col);
                    // Blank cells are not located.
                    if (!text.isEmpty()) QCOMPARE(model.locate(col, text, false), firstRowWithText(model, col, text));
                }
        };
        check();
        // Brings the first NULL into name and a third into qty; after refresh the eighth row must
        // take its place in the order.
        Sql::exec(db, QStringLiteral("INSERT INTO t_order (id, name, qty) VALUES (8, NULL, NULL)"));
        model.refresh();
        QCOMPARE(model.rowCount(), 8);
        check();
        db.close();
    }

    // Ids 1 to 14 with grp = id % 7 leave ids 7 and 14 at 0, so 12 start ticked. After unticking
    // all, ticking id 5 through setData and id 2 through setTicked gives keys 2 and 5; ticking all
    // and unticking one gives 13. refresh restores the stored 12, and the count of grp 0 rows,
    // 1000 / 7 = 142, shows nothing was written.
    void ticksLiveInTheResultOnly()
    {
        PagedQueryModel model(m_db);
        model.setColumns(itemColumns());
        model.setTickColumn(QStringLiteral("grp"));   // stored grp != 0 starts ticked
        model.setQuery(kSelect + QStringLiteral(" WHERE id <= ?"), {14}, QStringLiteral("id"));
        QVERIFY(model.isTicked(0));
        QVERIFY(!model.isTicked(6));                  // id 7: grp 0
        QCOMPARE(model.tickedKeys().size(), 12);
        model.setAllTicked(false);                    // "全反选"
        QVERIFY(model.setData(model.index(4, model.tickColumn()), Qt::Checked, Qt::CheckStateRole));
        model.setTicked(1, true);
        QCOMPARE(model.tickedKeys(), (QVariantList{2, 5}));
        QCOMPARE(model.data(model.index(4, model.tickColumn()), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        model.setAllTicked(true);                     // "全选"
        model.setTicked(0, false);
        QCOMPARE(model.tickedKeys().size(), 13);
        model.refresh();                              // stored values again
        QCOMPARE(model.tickedKeys().size(), 12);
        QCOMPARE(Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM t_items WHERE grp = 0")).toInt(), kRows / 7);
    }

    // Edits are held by key: grp of id 3 to 42 and price of id 5 to 9.5, each signalled once,
    // while a non-editable column and non-numeric int text are refused. original is the stored
    // grp, 3 % 7 = 3. Typing 3 back drops that edit, and after clearing, id 5 shows its stored
    // 6.25 again while the table still holds 3.
    void heldEditsFollowTheirRowThroughRequeryAndSort()
    {
        PagedQueryModel model(m_db);
        QVector<GridColumn> cols = itemColumns();
        cols[2].editable = true;   // grp
        cols[3].editable = true;   // price
        model.setColumns(cols);
        QSignalSpy changed(&model, &PagedQueryModel::pendingEditsChanged);
        model.setQuery(kSelect + QStringLiteral(" WHERE id <= ?"), {20}, QStringLiteral("id"));
        QVERIFY(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("x")));          // not declared editable
        QVERIFY(!model.setData(model.index(0, 2), QStringLiteral("abc")));        // not a number
        QVERIFY(model.setData(model.index(2, 2), QStringLiteral("42")));          // id 3
        QVERIFY(model.setData(model.index(4, 3), QStringLiteral("9.5")));         // id 5
        QCOMPARE(changed.count(), 2);
        QCOMPARE(model.data(model.index(2, 2)).toString(), QStringLiteral("42"));
        QCOMPARE(model.data(model.index(2, 2), Qt::EditRole).toLongLong(), 42);
        QVERIFY(model.isEdited(2, 2));

        // A filter that hides the row, a refresh, a sort: the edit stays with id 3.
        model.setQuery(kSelect + QStringLiteral(" WHERE id > ?"), {10}, QStringLiteral("id"));
        QCOMPARE(model.pendingEdits().size(), 2);
        model.setQuery(kSelect + QStringLiteral(" WHERE id <= ?"), {20}, QStringLiteral("id"));
        model.refresh();
        model.sortByField(QStringLiteral("id"), Qt::DescendingOrder);
        // Twenty rows descending by id put id 3 at row 20 − 3 = 17, and its neighbour id 4 at row
        // 16 must be unedited.
        QCOMPARE(model.keyAt(17).toInt(), 3);
        QCOMPARE(model.data(model.index(17, 2)).toString(), QStringLiteral("42"));
        QVERIFY(!model.isEdited(16, 2));

        const QVector<PendingEdit> edits = model.pendingEdits();
        QCOMPARE(edits.size(), 2);
        QCOMPARE(edits[0].key.toInt(), 3);
        QCOMPARE(edits[0].field, QStringLiteral("grp"));
        QCOMPARE(edits[0].original.toInt(), 3);
        QCOMPARE(edits[1].field, QStringLiteral("price"));
        QCOMPARE(Money::fromVariant(edits[1].value), Money::parse(QStringLiteral("9.5")));

        // Typed back to the stored value: no edit any more.
        QVERIFY(model.setData(model.index(17, 2), QStringLiteral("3")));
        QCOMPARE(model.pendingEdits().size(), 1);
        model.clearPendingEdits();
        QVERIFY(!model.hasPendingEdits());
        QCOMPARE(model.data(model.index(15, 3)).toString(), QStringLiteral("6.25"));   // id 5 stored again
        QCOMPARE(Sql::scalar(m_db, QStringLiteral("SELECT grp FROM t_items WHERE id = 3")).toInt(), 3);
    }

    void typedValuesMustFitTheColumn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("shown");
        QTest::newRow("int") << int(ColumnKind::Int) << " 42 " << true << "42";
        QTest::newRow("negative int") << int(ColumnKind::Int) << "-7" << true << "-7";
        QTest::newRow("int with decimals") << int(ColumnKind::Int) << "4.5" << false << "";
        QTest::newRow("empty int") << int(ColumnKind::Int) << "" << false << "";
        QTest::newRow("money") << int(ColumnKind::Money) << "12.5" << true << "12.50";
        QTest::newRow("empty money") << int(ColumnKind::Money) << " " << false << "";
        QTest::newRow("date") << int(ColumnKind::Date) << "2024-3-5" << true << "2024-03-05";
        QTest::newRow("impossible date") << int(ColumnKind::Date) << "2024-02-30" << false << "";
        QTest::newRow("cleared date") << int(ColumnKind::Date) << "" << true << "";
        QTest::newRow("text kept as typed") << int(ColumnKind::Text) << " a b " << true << " a b ";
    }

    // Numbers are trimmed, so " 42 " is 42, but Int refuses decimals and both Int and Money refuse
    // empty text. An empty Date is accepted as cleared and an impossible day refused; text is kept
    // with its spaces. Money shows with the #0.00 format set here, 12.5 as 12.50.
    void typedValuesMustFitTheColumn()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, shown);
        GridColumn col{QStringLiteral("v"), QStringLiteral("值"), 60, ColumnKind(kind)};
        if (col.kind == ColumnKind::Money) col.format = QStringLiteral("#0.00");
        if (col.kind == ColumnKind::Date) col.format = QStringLiteral("yyyy-MM-dd");
        bool parsed = false;
        const QVariant v = PagedQueryModel::parseEdit(text, col, &parsed);
        QCOMPARE(parsed, ok);
        if (ok) QCOMPARE(PagedQueryModel::formatValue(v, col), shown);
    }

    // Rows with grp 3 sorted by name descending: sums must equal the total read row by row, and
    // forEachRow must stream the ids in the same order. A callback returning false stops the
    // stream at its fifth call, and forEachRow then returns false.
    void sumsAndStreamingFollowTheResult()
    {
        PagedQueryModel model(m_db);
        model.setColumns(itemColumns());
        model.setPageSize(100);
        model.setQuery(kSelect + QStringLiteral(" WHERE grp = ?"), {3}, QStringLiteral("id"));
        model.sortByField(QStringLiteral("name"), Qt::DescendingOrder);
        Money total;
        QList<int> windowIds;
        for (int r = 0; r < model.rowCount(); ++r) {
            total += Money::fromVariant(model.value(r, QStringLiteral("price")));
            windowIds << model.keyAt(r).toInt();
        }
        QCOMPARE(model.sums({QStringLiteral("price")}).first().value<Money>(), total);
        QList<int> streamed;
        QVERIFY(model.forEachRow([&](const QSqlRecord &rec) {
            streamed << rec.value(QStringLiteral("id")).toInt();
            return true;
        }));
        QCOMPARE(streamed, windowIds);
        int n = 0;
        QVERIFY(!model.forEachRow([&](const QSqlRecord &) { return ++n < 5; }));
        QCOMPARE(n, 5);
    }

    // Uses its own database since it drops t_items. A bad query makes setQuery throw DbError and
    // leaves the model closed with no rows. Once the table is gone, cells read as empty text and
    // fetchFailed fires a single time, although rows 0 and 500 are both read.
    void databaseErrorsAreRaisedOrSignalled()
    {
        Database db = itemsDb();
        PagedQueryModel model(db);
        model.setColumns(itemColumns());
        QVERIFY_THROWS_EXCEPTION(DbError, model.setQuery(QStringLiteral("SELECT * FROM no_such_table"), {}, QStringLiteral("id")));
        QVERIFY(!model.isOpen());
        QCOMPARE(model.rowCount(), 0);
        model.setQuery(kSelect, {}, QStringLiteral("id"));
        QSignalSpy failed(&model, &PagedQueryModel::fetchFailed);
        Sql::exec(db, QStringLiteral("DROP TABLE t_items"));
        QVERIFY(model.data(model.index(0, 0)).toString().isEmpty());
        QVERIFY(model.data(model.index(500, 0)).toString().isEmpty());
        QCOMPARE(failed.count(), 1);   // once, not for every cell
        db.close();
    }
};

QTEST_MAIN(TestPagedQueryModel)
#include "tst_pagedquerymodel.moc"
