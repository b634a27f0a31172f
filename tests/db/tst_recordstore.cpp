/*
 * Exercises RecordStore and Record against a throwaway table, TstRecord, which freshWithSample
 * creates beside the normal schema and sampleTable declares in code with one column of each
 * ColumnType. The tests insert a fully filled sample record, load it back and check that each
 * value returns in its declared type. They also check that updateChanged writes only the columns
 * changed since the load, so a sibling connection's concurrent edit survives, and that it throws
 * RuleError once the row is gone. Data-driven rows fix when changedFrom treats two values as
 * equal, and misspelled column names must throw std::invalid_argument.
 */
#include "TestDb.h"

#include "db/DbError.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "db/TableDef.h"

#include <QtTest>
#include <stdexcept>

namespace {

// A table of every column type, made for these tests.
const TableDef &sampleTable()
{
    // Built once as a function-local static, so every Record holding a pointer to it stays valid
    // for the whole run; the DDL in freshWithSample declares the same columns, with the same text
    // lengths of 20 and 50.
    static const TableDef def{QStringLiteral("TstRecord"), QStringLiteral("Recnum"), {
        {QStringLiteral("Code"), ColumnType::Text, 20, QStringLiteral("编号")},
        {QStringLiteral("Name"), ColumnType::Text, 50, QStringLiteral("名称")},
        {QStringLiteral("Qty"), ColumnType::Integer, 0, QStringLiteral("数量")},
        {QStringLiteral("Flags"), ColumnType::Flags, 0, QStringLiteral("标志")},
        {QStringLiteral("Price"), ColumnType::Money, 0, QStringLiteral("单价")},
        {QStringLiteral("Born"), ColumnType::Date, 0, QStringLiteral("日期")},
        {QStringLiteral("Stamp"), ColumnType::DateTime, 0, QStringLiteral("时间")},
        {QStringLiteral("Pic"), ColumnType::Picture, 0, QStringLiteral("图片")},
        {QStringLiteral("Active"), ColumnType::Bool, 0, QStringLiteral("在用")},
    }};
    return def;
}

Database freshWithSample()
{
    Database db = TestDb::fresh();
    // The dialect turns the @ID@, @FLAG@, @MONEY@ and @BLOB@ placeholders into concrete column
    // types, so one statement serves each engine TestDb can open.
    Sql::exec(db, db.dialect().expandMacros(QStringLiteral(
        "CREATE TABLE TstRecord (Recnum @ID@, Code VARCHAR(20) NOT NULL, Name VARCHAR(50), Qty INTEGER, Flags @FLAG@, "
        "Price @MONEY@, Born DATE, Stamp TIMESTAMP, Pic @BLOB@, Active INTEGER NOT NULL DEFAULT 0)")));
    return db;
}

Record sample()
{
    Record r(&sampleTable());
    r.setValue(QStringLiteral("Code"), QStringLiteral("A01"));
    // An apostrophe and non-ASCII letters must come back unchanged after insert and load.
    r.setValue(QStringLiteral("Name"), QStringLiteral("电动车 O'Neil"));
    r.setValue(QStringLiteral("Qty"), 7);
    r.setValue(QStringLiteral("Flags"), 5);
    // Four decimal places, later read back with money() and compared exactly.
    r.setValue(QStringLiteral("Price"), QVariant::fromValue(Money::parse(QStringLiteral("1234.5678"))));
    r.setValue(QStringLiteral("Born"), QDate(2024, 2, 29));
    r.setValue(QStringLiteral("Stamp"), QDateTime(QDate(2024, 3, 1), QTime(8, 30, 15)));
    // The explicit length of 6 keeps the leading NUL byte from ending the array early; the round
    // trip must keep all six bytes, including 0xff.
    r.setValue(QStringLiteral("Pic"), QByteArray("\x00\x01\xffpic", 6));
    r.setValue(QStringLiteral("Active"), true);
    return r;
}

} // namespace

class TestRecordStore : public QObject {
    Q_OBJECT
private slots:
    void insertThenLoadGivesTypedValues()
    {
        Database db = freshWithSample();
        const RecordStore store(db, sampleTable());
        const QVariant first = store.insert(sample());
        const QVariant second = store.insert(sample());
        QVERIFY(first.toLongLong() > 0);
        // Consecutive inserts get consecutive keys, so a first key of 1 must be followed by 2.
        QCOMPARE(second.toLongLong(), first.toLongLong() + 1);

        const auto r = store.load(first);
        QVERIFY(r.has_value());
        QCOMPARE(r->key().toLongLong(), first.toLongLong());
        QCOMPARE(r->text(QStringLiteral("name")), QStringLiteral("电动车 O'Neil"));   // any letter case
        QCOMPARE(r->integer(QStringLiteral("Qty")), 7);
        // Flags holds 5, binary 101: bit value 4 is set and bit value 2 is not, so flag() tests a
        // bit mask and not equality.
        QVERIFY(r->flag(QStringLiteral("Flags"), 4));
        QVERIFY(!r->flag(QStringLiteral("Flags"), 2));
        // Money columns come back as Money and not as a plain number, so the exact comparison
        // below holds.
        QCOMPARE(r->value(QStringLiteral("Price")).metaType(), QMetaType::fromType<Money>());
        QCOMPARE(r->money(QStringLiteral("Price")), Money::parse(QStringLiteral("1234.5678")));
        QCOMPARE(r->value(QStringLiteral("Born")).typeId(), int(QMetaType::QDate));
        QCOMPARE(r->date(QStringLiteral("Born")), QDate(2024, 2, 29));
        QCOMPARE(r->dateTime(QStringLiteral("Stamp")), QDateTime(QDate(2024, 3, 1), QTime(8, 30, 15)));
        QCOMPARE(r->value(QStringLiteral("Pic")).toByteArray(), QByteArray("\x00\x01\xffpic", 6));
        QCOMPARE(r->value(QStringLiteral("Active")).toBool(), true);
        // A freshly loaded record shows no differences from the one that was inserted, under
        // changedFrom's own comparison rules.
        QVERIFY(r->changedFrom(sample()).isEmpty());
        // A key with no row gives an empty optional instead of throwing.
        QVERIFY(!store.load(first.toLongLong() + 99).has_value());
    }

    void emptyColumnsTakeTheTableDefaults()
    {
        Database db = freshWithSample();
        Record r(&sampleTable());
        r.setValue(QStringLiteral("Code"), QStringLiteral("B"));
        // An explicit null for Flags is left to the table, and the check below expects 0 back.
        r.setValue(QStringLiteral("Flags"), QVariant());
        const QVariant id = RecordStore(db, sampleTable()).insert(r);
        const auto back = RecordStore(db, sampleTable()).load(id);
        QCOMPARE(back->integer(QStringLiteral("Flags")), 0);
        // Columns that were never set come back null, not zero.
        QVERIFY(back->isNull(QStringLiteral("Price")));
        QVERIFY(back->isNull(QStringLiteral("Born")));
    }

    void updateWritesOnlyTheChangedColumns()
    {
        Database db = freshWithSample();
        const RecordStore store(db, sampleTable());
        const QVariant id = store.insert(sample());
        const Record loaded = *store.load(id);

        // Another workstation changes the name after our load.
        Database other = TestDb::sibling(db);
        // The sibling connection commits outside the store, between our load and our update.
        Sql::exec(other, QStringLiteral("UPDATE TstRecord SET Name = ? WHERE Recnum = ?"), {QStringLiteral("别人改的"), id});

        Record mine = loaded;
        mine.setValue(QStringLiteral("Price"), QVariant::fromValue(Money::fromInt(5)));
        mine.setValue(QStringLiteral("Born"), QVariant());
        mine.setValue(QStringLiteral("Qty"), 7);   // same value: not written
        // Only Price and Born differ from loaded, and Name is absent from the list, so the other
        // station's name is not overwritten, as the next load confirms.
        QCOMPARE(store.updateChanged(loaded, mine), (QStringList{QStringLiteral("Price"), QStringLiteral("Born")}));

        const Record now = *store.load(id);
        QCOMPARE(now.text(QStringLiteral("Name")), QStringLiteral("别人改的"));
        QCOMPARE(now.money(QStringLiteral("Price")), Money::fromInt(5));
        QVERIFY(now.isNull(QStringLiteral("Born")));
        other.close();
    }

    void updateOfAGoneRowIsRefused()
    {
        Database db = freshWithSample();
        const RecordStore store(db, sampleTable());
        const QVariant id = store.insert(sample());
        const Record loaded = *store.load(id);
        // remove reports whether a row was deleted: true the first time, false when nothing
        // matched.
        QVERIFY(store.remove(id));
        QVERIFY(!store.remove(id));
        Record mine = loaded;
        mine.setValue(QStringLiteral("Name"), QStringLiteral("x"));
        try {
            // The update finds no row with this key and must throw instead of re-creating it; the
            // count below confirms the table stays empty.
            store.updateChanged(loaded, mine);
            QFAIL("saved over a deleted row");
        } catch (const RuleError &e) {
            QCOMPARE(e.message(), QStringLiteral("该记录已不存在，请刷新后再试!"));
        }
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TstRecord")).toInt(), 0);
    }

    void sameValuesAreNotChanges_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");
        QTest::addColumn<bool>("changed");
        // Null and empty text count as equal, but for Money and Integer null differs from zero;
        // text forms are compared by value, so "12.5" equals 12.50, while a one-minute shift is a
        // change.
        QTest::newRow("null and empty text") << "Name" << QVariant() << QVariant(QString()) << false;
        QTest::newRow("text") << "Name" << QVariant("a") << QVariant("b") << true;
        QTest::newRow("money as text and Money") << "Price" << QVariant("12.5") << QVariant::fromValue(Money::parse("12.50")) << false;
        QTest::newRow("money null and zero") << "Price" << QVariant() << QVariant::fromValue(Money()) << true;
        QTest::newRow("integer null and zero") << "Qty" << QVariant() << QVariant(0) << true;
        QTest::newRow("date as text") << "Born" << QVariant("2024-01-02") << QVariant(QDate(2024, 1, 2)) << false;
        QTest::newRow("time moved") << "Stamp" << QVariant("2024-01-02 10:00:00") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(10, 1))) << true;
    }
    void sameValuesAreNotChanges()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        QFETCH(bool, changed);
        Record a(&sampleTable()), b(&sampleTable());
        a.setValue(column, before);
        b.setValue(column, after);
        // changedFrom reports the column in its declared spelling, taken here from require, or
        // returns an empty list.
        QCOMPARE(b.changedFrom(a), changed ? QStringList{sampleTable().require(column).name} : QStringList{});
    }

    void undeclaredColumnsFailLoudly()
    {
        Record r(&sampleTable());
        // A name the TableDef does not declare is not silently added: both setValue and value
        // throw.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, r.setValue(QStringLiteral("Nmae"), 1));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, r.value(QStringLiteral("Nmae")));
        // require matches names regardless of case, so CODE finds Code with its length of 20.
        QCOMPARE(sampleTable().require(QStringLiteral("CODE")).length, 20);
        // keyColumn describes Recnum, which the TableDef names as its key but does not list among
        // its columns; it is typed Integer.
        QCOMPARE(sampleTable().keyColumn().type, ColumnType::Integer);
    }
};

QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
