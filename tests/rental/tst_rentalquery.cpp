/*
 * Runs RentalQueries against a fresh test database in every test. filterSql builds the list query
 * and its bound values for a screen, a Filter and a fixed server time. runBatch applies void,
 * audit, delete and picture deletion to a set of orders, refusing single rows and going on.
 * Fixture seeds two stores, three staff, seven orders that each differ in one respect, and a
 * cashier receipt; numbers() wraps the generated SQL as a subquery so each case compares only the
 * sorted order numbers. Filter fields come from table rows, with captions looked up by indexOf in
 * the lists that states, personTypes and otherFields return.
 */
#include "TestDb.h"

#include "core/DataModule.h"
#include "db/Sql.h"
#include "rental/RentalQueries.h"
#include "rental/RentalTable.h"

#include <QtTest>

using namespace RentalQueries;

namespace {

QString u(const char *utf8) { return QString::fromUtf8(utf8); }
QDateTime at(const char *text) { return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm")); }

// The server's time of every case: 10 May 2024, noon.
const QDateTime kNow = at("2024-05-10 12:00");

// A small shop: every order differs from the others in what one case looks for.
struct Fixture {
    // Each Fixture opens its own fresh database and closes it in the destructor, so batch changes
    // in one test never reach another.
    Database db = TestDb::fresh();

    Fixture()
    {
        TestDb::installDataModule(db);
        // Two stores are created; orders land in store 1 unless add is given a DepartID.
        Sql::exec(db, QStringLiteral("INSERT INTO Department (DepartID, DepartCode, DepartName, DepartFlag, Paths) VALUES (1, 'MD01', '城北门店', 0, ',1,')"));
        Sql::exec(db, QStringLiteral("INSERT INTO Department (DepartID, DepartCode, DepartName, DepartFlag, Paths) VALUES (2, 'MD02', '城南门店', 0, ',2,')"));
        // Each staff name is the prefix followed by the code, which is what the computed name
        // columns are expected to return.
        for (const char *p : {"P01", "P02", "P03"})
            Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID) VALUES (?, ?, 1)"),
                      {QString::fromLatin1(p), u("员工") + QString::fromLatin1(p)});
        // ZL1: overdue, not returned.
        add({{"CarCode", "ZL1"}, {"CarDate", at("2024-05-01 00:00")}, {"UserName", u("张三")}, {"MobilePhone", "13900001111"},
             {"CarCPH", u("浙A001")}, {"CarBeginDate", at("2024-05-01 09:00")}, {"CarEndDate", at("2024-05-05 09:00")},
             {"QucheDate", at("2024-05-01 09:00")}, {"InputMan", "P01"}, {"YewuMan2", "P02"}, {"Notes", u("老客户")},
             {"QixianType", u("按天")}, {"ZhengjianCode", "330101199001011234"}});
        // ZL2: its end passed, but it was renewed to the 20th.
        add({{"CarCode", "ZL2"}, {"CarDate", at("2024-05-01 23:59")}, {"UserName", u("李四")}, {"MobilePhone", "13800002222"},
             {"UserTele", "0571-8888"}, {"CarCPH", u("浙A002")}, {"CarBeginDate", at("2024-05-02 09:00")},
             {"CarEndDate", at("2024-05-08 09:00")}, {"QucheDate", at("2024-05-02 09:00")}, {"XuzuDate", at("2024-05-07 10:00")},
             {"XuzuEndDate", at("2024-05-20 09:00")}, {"InputMan", "P02"}, {"QixianType", u("按时")}});
        // ZL3: returned and settled, 500 deposit of which 300 refunded, printed.
        add({{"CarCode", "ZL3"}, {"CarDate", at("2024-05-02 00:00")}, {"UserName", u("王五")}, {"MobilePhone", "13700003333"},
             {"CarCPH", u("浙B003")}, {"CarBeginDate", at("2024-05-02 09:00")}, {"CarEndDate", at("2024-05-03 09:00")},
             {"QucheDate", at("2024-05-02 09:00")}, {"HuanCarDate", at("2024-05-03 08:00")}, {"JiesuanDate", at("2024-05-03 08:30")},
             {"YajinMoneys", 500}, {"YTYajinMoney", 300}, {"PrintDate", at("2024-05-02 10:00")}, {"Notes", "O'Brien 100%_x"},
             {"InputMan", "P01"}});
        // ZL4: void and overdue.
        add({{"CarCode", "ZL4"}, {"CarDate", at("2024-05-03 10:00")}, {"UserName", u("赵六")}, {"MobilePhone", "13600004444"},
             {"CarCPH", u("浙A004")}, {"CarBeginDate", at("2024-05-03 10:00")}, {"CarEndDate", at("2024-05-04 10:00")},
             {"DanjuFlags", 4}, {"InputMan", "P01"}});
        // ZL5: a reservation, ZL6: an order with agreed collections, running.
        add({{"CarCode", "ZL5"}, {"FixType", 1}, {"CarDate", at("2024-05-03 11:00")}, {"UserName", u("孙七")},
             {"CarCPH", u("浙A005")}, {"CarBeginDate", at("2024-05-01 10:00")}, {"CarEndDate", at("2024-05-02 10:00")}});
        // ZL5 has FixType 1 and ZL6 has FixType 2. The Query screen leaves both out when no state
        // is chosen, while the Overdue screen's running state lists ZL6.
        add({{"CarCode", "ZL6"}, {"FixType", 2}, {"CarDate", at("2024-05-03 12:00")}, {"UserName", u("周八")},
             {"CarCPH", u("浙A006")}, {"CarBeginDate", at("2024-05-03 12:00")}, {"CarEndDate", at("2024-05-30 12:00")}});
        // ZL7: sealed and settled in the other store, deposit fully refunded.
        add({{"CarCode", "ZL7"}, {"CarDate", at("2024-05-04 12:00")}, {"DepartID", 2}, {"UserName", u("吴九")},
             {"CarCPH", u("浙C007")}, {"CarBeginDate", at("2024-05-04 12:00")}, {"CarEndDate", at("2024-05-05 12:00")},
             {"HuanCarDate", at("2024-05-05 12:00")}, {"JiesuanDate", at("2024-05-05 12:00")}, {"DanjuFlags", 64},
             {"YajinMoneys", 200}, {"YTYajinMoney", 200}, {"CheckDate", at("2024-05-05 13:00")}});
        // P03 took a rental receipt for ZL3.
        Sql::exec(db, QStringLiteral("INSERT INTO FinSyInfo (SyInout, SyType, CarCode, DepartID, SyMan, SyDate) VALUES (0, 0, 'ZL3', 1, 'P03', ?)"),
                  {at("2024-05-03 08:30")});
    }
    ~Fixture() { db.close(); }

    void add(const QList<std::pair<const char *, QVariant>> &values) const
    {
        // DepartID is always the first column, bound to 1 by default; a DepartID pair replaces
        // that bind instead of adding a second column. Every other pair adds a column and a ?
        // placeholder, so the values are bound rather than written into the SQL text.
        QStringList cols{QStringLiteral("DepartID")}, marks{QStringLiteral("?")};
        QVariantList binds{1};
        for (const auto &[c, v] : values) {
            if (QLatin1String(c) == QLatin1String("DepartID")) {
                binds[0] = v;
                continue;
            }
            cols << QString::fromLatin1(c);
            marks << QStringLiteral("?");
            binds << v;
        }
        Sql::exec(db, QStringLiteral("INSERT INTO CarRepInfo (%1) VALUES (%2)").arg(cols.join(','), marks.join(',')), binds);
    }

    QStringList numbers(Screen screen, const Filter &filter) const
    {
        QVariantList binds;
        // filterSql appends its values to binds, and they must travel with the wrapped query. kNow
        // (2024-05-10 12:00) fixes the time that overdue and running states are judged against.
        const QString sql = filterSql(db, screen, filter, kNow, &binds);
        QStringList out;
        for (const QSqlRecord &r : Sql::rows(db, QStringLiteral("SELECT CarCode FROM (") + sql + QStringLiteral(") t"), binds))
            out << r.value(0).toString();
        // Sorting makes the comma list independent of the query's row order.
        out.sort();
        return out;
    }

    qint64 id(const char *number) const
    {
        return Sql::scalar(db, QStringLiteral("SELECT FixNum FROM CarRepInfo WHERE CarCode = ?"), {QString::fromLatin1(number)}).toLongLong();
    }
    int count(const QString &sql, const QVariantList &binds = {}) const { return Sql::scalar(db, sql, binds).toInt(); }
};

// Returns -1 when no caption matches exactly, which the tests reject with QVERIFY before
// filtering.
int indexOf(const QVector<FilterChoice> &list, const QString &caption)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].caption == caption) return i;
    return -1;
}

} // namespace

class TestRentalQuery : public QObject {
    Q_OBJECT
private slots:
    void filters_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // Without a filter the Query screen shows orders only: ZL5 and ZL6 of the other kinds and
        // the void ZL4 are left out.
        QTest::newRow("nothing: orders only, no void") << "" << "" << "ZL1,ZL2,ZL3,ZL7";
        QTest::newRow("void included") << "includeVoid" << "" << "ZL1,ZL2,ZL3,ZL4,ZL7";
        // The void state finds nothing unless void data is also included.
        QTest::newRow("state void without void data") << "state" << u("已作废") << "";
        // At kNow, ZL1's end on the 5th has passed unreturned. ZL2's end on the 8th has passed
        // too, but its renewal runs to the 20th, so only ZL1 is overdue.
        QTest::newRow("state overdue follows the renewed end") << "state" << u("超期未还") << "ZL1";
        QTest::newRow("state not returned") << "state" << u("未还车") << "ZL1,ZL2";
        QTest::newRow("state deposit not all refunded") << "state" << u("押金未退完") << "ZL3";
        // ZL1 and ZL2 carry no deposit and count as fully refunded, along with ZL7 at 200 of 200;
        // ZL3 has refunded only 300 of 500.
        QTest::newRow("state deposit all refunded") << "state" << u("押金已退完") << "ZL1,ZL2,ZL7";
        QTest::newRow("state sealed") << "state" << u("已封单") << "ZL7";
        QTest::newRow("state printed") << "state" << u("已打印") << "ZL3";
        // Both edges of the day match (ZL1 at 00:00 and ZL2 at 23:59), while ZL3 at 00:00 on the
        // 2nd does not.
        QTest::newRow("one day of order dates") << "dates" << "2024-05-01" << "ZL1,ZL2";
        // Phone text matches part of the mobile or of the spare phone.
        QTest::newRow("phone matches the mobile") << "phone" << "0001111" << "ZL1";
        QTest::newRow("phone matches the spare phone") << "phone" << "0571" << "ZL2";
        QTest::newRow("name part") << "name" << u("李") << "ZL2";
        QTest::newRow("plate part") << "plate" << u("浙A") << "ZL1,ZL2";
        QTest::newRow("number part") << "number" << "L3" << "ZL3";
        QTest::newRow("billing mode equals") << "mode" << u("按时") << "ZL2";
        // P02 is ZL1's second salesperson and ZL2's creator, so only ZL1 matches the salesperson
        // role.
        QTest::newRow("salesperson as second salesperson") << "person" << u("业务员|P02") << "ZL1";
        QTest::newRow("creator") << "person" << u("制单员 |P01") << "ZL1,ZL3";
        // The cashier is found through the receipt row in FinSyInfo, not through a column of the
        // order.
        QTest::newRow("cashier took a receipt") << "person" << u("收银员|P03") << "ZL3";
        QTest::newRow("store") << "store" << "2" << "ZL7";
        QTest::newRow("other field: identity number") << "other" << u("证件号码|19900101") << "ZL1";
        // Quote, percent and underscore are matched literally. Only ZL3's remark holds them, and a
        // lone % or _ does not act as a wildcard.
        QTest::newRow("remarks with a quote") << "notes" << "O'Brien" << "ZL3";
        QTest::newRow("percent and underscore are plain text") << "notes" << "100%_x" << "ZL3";
        QTest::newRow("percent alone matches no remark without it") << "notes" << "%" << "ZL3";
        QTest::newRow("underscore alone") << "name" << "_" << "";
        // Values holding quotes and SQL text match nothing, and filters() then checks that the
        // table still has its 7 rows.
        QTest::newRow("hostile name") << "name" << "'; DROP TABLE CarRepInfo; --" << "";
        QTest::newRow("hostile other field") << "other" << u("证件号码|' OR '1'='1") << "";
        QTest::newRow("hostile follow-up result") << "followUp" << "x' OR 1=1 --" << "";
    }

    void filters()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        Fixture f;
        Filter filter;
        // person and other values carry caption|text, split at the bar.
        const QStringList parts = value.split(QLatin1Char('|'));
        if (key == QLatin1String("includeVoid")) filter.includeVoid = true;
        else if (key == QLatin1String("state")) filter.state = indexOf(states(Screen::Query), value);
        else if (key == QLatin1String("dates")) {
            filter.useDates = true;
            filter.from = filter.to = QDate::fromString(value, Qt::ISODate);
        } else if (key == QLatin1String("phone")) filter.phone = value;
        else if (key == QLatin1String("name")) filter.name = value;
        else if (key == QLatin1String("plate")) filter.plate = value;
        else if (key == QLatin1String("number")) filter.number = value;
        else if (key == QLatin1String("mode")) filter.mode = value;
        else if (key == QLatin1String("notes")) filter.notes = value;
        else if (key == QLatin1String("followUp")) filter.followUp = value;
        else if (key == QLatin1String("store")) filter.departId = value.toLongLong();
        else if (key == QLatin1String("person")) {
            filter.personType = indexOf(personTypes(Screen::Query), parts[0]);
            QVERIFY(filter.personType >= 0);
            filter.person = parts[1];
        } else if (key == QLatin1String("other")) {
            filter.otherField = indexOf(otherFields(Screen::Query), parts[0]);
            filter.otherText = parts[1];
        }
        // A state caption that is not found would give -1, so the lookup must succeed first.
        if (key == QLatin1String("state")) QVERIFY(filter.state >= 0);
        QCOMPARE(f.numbers(Screen::Query, filter).join(QLatin1Char(',')), expected);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CarRepInfo")), 7);
    }

    void overdueList_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("expected");
        // Not returned and not void only; the renewed ZL2 runs until the 20th.
        QTest::newRow("overdue") << u("超期未还") << "ZL1";
        // The running state lists ZL2, kept running by its renewal, and ZL6; ZL1 is overdue
        // instead, and void ZL4 and ZL5 appear in neither list.
        QTest::newRow("still running, agreed collections included") << u("即将到期") << "ZL2,ZL6";
    }

    void overdueList()
    {
        QFETCH(QString, state);
        QFETCH(QString, expected);
        Fixture f;
        Filter filter;
        filter.state = indexOf(states(Screen::Overdue), state);
        QVERIFY(filter.state >= 0);
        QCOMPARE(f.numbers(Screen::Overdue, filter).join(QLatin1Char(',')), expected);
    }

    void computedColumns()
    {
        Fixture f;
        Filter filter;
        // Void data is included so that ZL4's computed columns can be read too.
        filter.includeVoid = true;
        QVariantList binds;
        const QString sql = filterSql(f.db, Screen::Query, filter, kNow, &binds);
        QHash<QString, QSqlRecord> rows;
        for (const QSqlRecord &r : Sql::rows(f.db, sql, binds)) rows.insert(r.value(QStringLiteral("CarCode")).toString(), r);
        auto v = [&](const char *number, const char *field) { return rows.value(QString::fromLatin1(number)).value(QString::fromLatin1(field)); };
        // The rental status name chains the stages an order reached: ZL1 ends at overdue, ZL2 at
        // its renewal, and ZL3 runs through return and settlement to a deposit not fully refunded.
        // The void ZL4 gets an empty name.
        QCOMPARE(v("ZL1", "ZulinFlagName").toString(), u("已取车→超期未还"));
        QCOMPARE(v("ZL2", "ZulinFlagName").toString(), u("已取车→有续租"));
        QCOMPARE(v("ZL3", "ZulinFlagName").toString(), u("已取车→已还车→已结算→押金未退完"));
        QCOMPARE(v("ZL4", "ZulinFlagName").toString(), QString());
        QCOMPARE(v("ZL1", "DanjuFlagInt").toInt(), 1);
        QCOMPARE(v("ZL2", "DanjuFlagInt").toInt(), 0);
        QCOMPARE(v("ZL4", "DanjuFlagInt").toInt(), 0);
        QCOMPARE(v("ZL4", "DanjuFlagName").toString(), u("已作废"));
        QCOMPARE(v("ZL3", "DanjuFlagName").toString(), u("已打印"));
        QCOMPARE(v("ZL7", "DanjuFlagName").toString(), u("已审核已封单"));
        // Staff and store names come from the creator, second salesperson and store codes of the
        // order.
        QCOMPARE(v("ZL1", "InputManName").toString(), u("员工P01"));
        QCOMPARE(v("ZL1", "YewuMan2Name").toString(), u("员工P02"));
        QCOMPARE(v("ZL7", "DepartName").toString(), u("城南门店"));
        QCOMPARE(v("ZL1", "ASelf").toInt(), 0);
    }

    void pickModesPreselectTheirState()
    {
        // pickModeState maps a pick mode to a state index. QVector::value gives an empty caption
        // for a bad index, so a wrong mapping fails the compare.
        QCOMPARE(states(Screen::Query).value(pickModeState(3)).caption, u("未结算"));
        QCOMPARE(states(Screen::Query).value(pickModeState(4)).caption, u("押金未退完"));
    }

    void batchRefusesRowsAndGoesOn()
    {
        Fixture f;
        // ZL7 is sealed: voiding it is refused, the two others are voided.
        const QVector<qint64> ids{f.id("ZL1"), f.id("ZL7"), f.id("ZL2")};
        // ZL7 is sealed and refused, while ZL1 and ZL2 are voided; the batch goes on past the
        // refusal.
        const BatchReport report = runBatch(f.db, Batch::Void, ids, QStringLiteral("ADMIN"));
        QCOMPARE(report.done, 2);
        QCOMPARE(report.refused.size(), 1);
        QCOMPARE(report.refused[0].number, QStringLiteral("ZL7"));
        QVERIFY(!report.refused[0].reason.isEmpty());
        QVERIFY(report.message().contains(QStringLiteral("ZL7")));
        // Three orders are now void: ZL4 from the fixture plus the two just voided. Each voided
        // order gets its own change row, while the log gets a single row for the whole batch.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CarRepInfo WHERE (DanjuFlags & 4) = 4")), 3);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CarRepInfo_Change WHERE Notes = ?"), {u("批量作废")}), 2);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_menu = ? AND c_remarks = ?"),
                         {u("租赁查询"), u("批量作废")}), 1);
        // The voided orders leave the list unless void data is asked for.
        QCOMPARE(f.numbers(Screen::Query, Filter()).join(QLatin1Char(',')), QStringLiteral("ZL3,ZL7"));
    }

    void batchRechecksTheRightPerRow()
    {
        Fixture f;
        const QString clerk = QStringLiteral("U01");
        // U01 holds no rights, so each row is refused with the no-right message and nothing is
        // audited.
        const BatchReport refused = runBatch(f.db, Batch::Audit, {f.id("ZL1"), f.id("ZL2")}, clerk);
        QCOMPARE(refused.done, 0);
        QCOMPARE(refused.refused.size(), 2);
        QCOMPARE(refused.refused[0].reason, u("你没有权限操作此功能！"));
        QVERIFY(!mayRun(f.db, Batch::Audit, clerk));
        // The batch right is enough: the order screen's audit right is not needed.
        Sql::exec(f.db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES (?, ?)"), {clerk, batchRight(Batch::Audit)});
        // With the batch audit right granted, both rows pass. CheckDate is now set on 3 orders:
        // ZL7's from the fixture and the two just audited.
        const BatchReport done = runBatch(f.db, Batch::Audit, {f.id("ZL1"), f.id("ZL2")}, clerk);
        QCOMPARE(done.done, 2);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CarRepInfo WHERE CheckDate IS NOT NULL")), 3);
    }

    void batchDeletesOrdersAndOrderPictures()
    {
        Fixture f;
        const qint64 zl1 = f.id("ZL1"), zl3 = f.id("ZL3");
        // Three pictures share ZL3's key: two with Flag 0 and one with Flag 1.
        for (int flag : {0, 0, 1})
            Sql::exec(f.db, QStringLiteral("INSERT INTO ImgDataInfo (FixNum, Flag) VALUES (?, ?)"), {zl3, flag});
        // Deleting ZL3's pictures counts as one done order and removes the two Flag 0 rows, while
        // the Flag 1 row with the same FixNum stays.
        const BatchReport pictures = runBatch(f.db, Batch::DeletePictures, {zl3}, QStringLiteral("ADMIN"));
        QCOMPARE(pictures.done, 1);
        // Only the order's pictures: a vehicle's picture with the same key stays.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ImgDataInfo WHERE FixNum = ?"), {zl3}), 1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ImgDataInfo WHERE Flag = 1")), 1);

        // ZL1 is deleted and the sealed ZL7 is refused; the log line names the deleted order's
        // number.
        const BatchReport deleted = runBatch(f.db, Batch::Delete, {zl1, f.id("ZL7")}, QStringLiteral("ADMIN"));
        QCOMPARE(deleted.done, 1);
        QCOMPARE(deleted.refused.size(), 1);   // sealed
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CarRepInfo WHERE FixNum = ?"), {zl1}), 0);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_remarks = ?"), {u("批量删除单号：ZL1")}), 1);
    }
};

QTEST_MAIN(TestRentalQuery)
#include "tst_rentalquery.moc"
