/*
 * Verifies SchemaCatalog, the table and column description parsed from the schema scripts, against
 * a live database from TestDb::fresh and against its own parser. Lookups by table and column name
 * ignore letter case, macros resolve to concrete types, and unknown names give null, 0 or a
 * DbError. checkLengths refuses a value longer than its column's declared length by throwing
 * ColumnTooLong, which names the first offending column in declared order. The last test stores a
 * value at the limit to show the engine keeps what the check accepts.
 */
#include "TestDb.h"

#include "db/DbError.h"
#include "db/Schema.h"
#include "db/SchemaCatalog.h"
#include "db/Sql.h"

#include <QSqlRecord>
#include <QtTest>

class TestSchemaCatalog : public QObject {
    Q_OBJECT
private slots:
    // The catalogue is read from the same scripts the database is made from:
    // every table and column the engine holds is declared, and nothing more.
    void declaresWhatTheDatabaseHolds()
    {
        Database db = TestDb::fresh();
        QStringList live = Schema::tableNames(db);
        QStringList declared = SchemaCatalog::tableNames();
        // Both lists are lowercased and sorted, so only the set of names is compared, not their
        // case or order.
        const auto lower = [](QStringList l) {
            for (QString &s : l) s = s.toLower();
            l.sort();
            return l;
        };
        QCOMPARE(lower(declared), lower(live));
        for (const QString &t : live) {
            const SchemaCatalog::Table *table = SchemaCatalog::table(t);
            QVERIFY2(table, qPrintable(t));
            const QSqlRecord rec = db.qdb().record(t);
            // The column counts must match as well as the names, so the catalogue cannot declare
            // an extra column either.
            QCOMPARE(table->columns.size(), qsizetype(rec.count()));
            for (int i = 0; i < rec.count(); ++i)
                QVERIFY2(table->column(rec.fieldName(i)), qPrintable(t + QLatin1Char('.') + rec.fieldName(i)));
        }
        db.close();
    }

    void columnsByName_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("notNull");
        QTest::newRow("primary key text") << "DepartPeson" << "C_code" << "VARCHAR(30)" << 30 << true;
        QTest::newRow("any letter case") << "departpeson" << "c_NAME" << "VARCHAR(50)" << 50 << true;
        // Only character types carry a length; NUMERIC(19,4) and TEXT both report 0.
        QTest::newRow("money macro") << "DepartPeson" << "BasicSalary" << "NUMERIC(19,4)" << 0 << false;
        QTest::newRow("flag macro") << "DepartPeson" << "UserClass" << "INTEGER" << 0 << true;
        QTest::newRow("identity macro") << "Department" << "DepartID" << "INTEGER" << 0 << true;
        QTest::newRow("unbounded text") << "DepartPeson" << "C_sremark" << "TEXT" << 0 << false;
        QTest::newRow("short code") << "sysinfo" << "YBnum" << "VARCHAR(6)" << 6 << false;
        QTest::newRow("composite key member") << "SBItemValue" << "SBValues" << "VARCHAR(100)" << 100 << true;
    }
    void columnsByName()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, type);
        QFETCH(int, length);
        QFETCH(bool, notNull);
        const SchemaCatalog::Column *c = SchemaCatalog::column(table, column);
        QVERIFY(c);
        QCOMPARE(c->type, type);
        QCOMPARE(c->length, length);
        QCOMPARE(c->notNull, notNull);
        // maxLength gives the same limit as the column's length, with 0 meaning no limit.
        QCOMPARE(SchemaCatalog::maxLength(table, column), length);
    }

    void unknownNames()
    {
        QVERIFY(!SchemaCatalog::table(QStringLiteral("NoSuchTable")));
        QVERIFY(!SchemaCatalog::column(QStringLiteral("DepartPeson"), QStringLiteral("NoSuchColumn")));
        // An unknown table gives 0, the same as an unbounded column, while checkLengths throws
        // DbError for it even with an empty map.
        QCOMPARE(SchemaCatalog::maxLength(QStringLiteral("NoSuchTable"), QStringLiteral("C_code")), 0);
        QVERIFY_THROWS_EXCEPTION(DbError, SchemaCatalog::checkLengths(QStringLiteral("NoSuchTable"), QVariantMap{}));
    }

    void parsesConstraintsAndComments()
    {
        // The script mixes comments with parentheses and commas, spaces inside a length, a
        // table-level PRIMARY KEY clause, an index and a lower-case IF NOT EXISTS table; only the
        // two tables come back, and the key clause is not taken as a column, leaving T1 with four.
        const auto tables = SchemaCatalog::parse(QStringLiteral(
            "-- a comment (with parentheses, and commas)\n"
            "CREATE TABLE T1 (\n"
            "    A VARCHAR( 12 ) NOT NULL, -- trailing note\n"
            "    B NUMERIC(19,4) DEFAULT 0,\n"
            "    C CHARACTER VARYING(7),\n"
            "    D INTEGER PRIMARY KEY,\n"
            "    PRIMARY KEY (A, D)\n"
            ");\n"
            "CREATE INDEX IX_T1 ON T1 (A);\n"
            "create table if not exists t2 (x text);\n"));
        QCOMPARE(tables.size(), 2);
        const SchemaCatalog::Table &t = tables.first();
        QCOMPARE(t.name, QStringLiteral("T1"));
        QCOMPARE(t.columns.size(), 4);
        QCOMPARE(t.column(QStringLiteral("a"))->length, 12);
        QVERIFY(t.column(QStringLiteral("a"))->notNull);
        QCOMPARE(t.column(QStringLiteral("B"))->type, QStringLiteral("NUMERIC(19,4)"));
        // The type keeps its full text, but the length is 0 because 19 and 4 are precision and
        // scale, not a character limit.
        QCOMPARE(t.column(QStringLiteral("B"))->length, 0);
        // CHARACTER VARYING(7) is read as a bounded text column, like VARCHAR.
        QCOMPARE(t.column(QStringLiteral("C"))->length, 7);
        // An inline PRIMARY KEY marks D as not null without an explicit NOT NULL.
        QVERIFY(t.column(QStringLiteral("D"))->notNull);
        QCOMPARE(tables.at(1).columns.first().type, QStringLiteral("TEXT"));
    }

    // Values at the limit pass; one character more is refused, naming the
    // first column (in declared order) that is too long.
    void checkLengths_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("refused");   // empty: accepted
        QTest::addColumn<int>("limit");
        // U+20000 lies outside the Basic Multilingual Plane, so each one takes two UTF-16 units:
        // 50 of them are 100 units but 50 characters, and the check counts characters.
        const QString rare = QString::fromUcs4(U"\U00020000");
        QTest::newRow("at the limit") << QVariantMap{{"C_code", QString(30, QChar(u'码'))}, {"C_name", QString(50, QChar(u'名'))}}
                                      << QString() << 0;
        QTest::newRow("characters, not UTF-16 units") << QVariantMap{{"C_name", rare.repeated(50)}} << QString() << 0;
        QTest::newRow("one over") << QVariantMap{{"C_name", QString(51, QChar(u'名'))}} << "C_name" << 50;
        // C_code is reported with its limit of 30 because the check walks columns in their
        // declared order.
        QTest::newRow("first in declared order") << QVariantMap{{"jiguan", QString(101, QChar(u'x'))}, {"C_code", QString(31, QChar(u'x'))}}
                                                 << "C_code" << 30;
        // A lower-case key still matches C_comyb, and the error uses the catalogue's spelling.
        QTest::newRow("name in other case") << QVariantMap{{"c_comyb", QStringLiteral("12345678901")}} << "C_comyb" << 10;
        QTest::newRow("unbounded text") << QVariantMap{{"C_sremark", QString(100000, QChar(u'x'))}} << QString() << 0;
        QTest::newRow("null and unknown pass") << QVariantMap{{"C_name", QVariant()}, {"NoSuchColumn", QString(999, QChar(u'x'))}}
                                               << QString() << 0;
        // A number is measured by its text form, "123456789012", which has 12 characters against a
        // limit of 10.
        QTest::newRow("number in a text column") << QVariantMap{{"C_comyb", 123456789012.0}} << "C_comyb" << 10;
    }
    void checkLengths()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QString, refused);
        QFETCH(int, limit);
        try {
            SchemaCatalog::checkLengths(QStringLiteral("DepartPeson"), values);
            // Reaching this line means the values were accepted, which only rows with an empty
            // refused expect.
            QVERIFY2(refused.isEmpty(), "accepted");
        } catch (const ColumnTooLong &e) {
            QCOMPARE(e.column(), refused);
            QCOMPARE(e.table(), QStringLiteral("DepartPeson"));
            QCOMPARE(e.maxLength(), limit);
            // The message is the column name followed by a fixed text with the limit filled in.
            QCOMPARE(e.message(), refused + QStringLiteral("长度不能超过%1个字符!").arg(limit));
        }
    }

    // What the check accepts, the engine stores as it is, and PostgreSQL
    // agrees on where the limit lies.
    void engineAgreesAtTheLimit()
    {
        Database db = TestDb::fresh();
        const QString rare = QString::fromUcs4(U"\U00020000");
        const QString atLimit = rare.repeated(50);
        // Throws if the check refuses, so reaching the insert shows that the check accepted 50
        // characters.
        SchemaCatalog::checkLengths(QStringLiteral("DepartPeson"), QVariantMap{{QStringLiteral("C_name"), atLimit}});
        Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name) VALUES (?, ?)"), {QStringLiteral("L1"), atLimit});
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT C_name FROM DepartPeson WHERE C_code = 'L1'")).toString(), atLimit);
        // Only PostgreSQL must refuse the 51st character; on other engines only the stored value
        // is compared.
        if (TestDb::isPostgres()) {
            QVERIFY_THROWS_EXCEPTION(DbError, Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name) VALUES (?, ?)"),
                                                        {QStringLiteral("L2"), atLimit + rare}));
        }
        db.close();
    }
};

QTEST_GUILESS_MAIN(TestSchemaCatalog)
#include "tst_schemacatalog.moc"
