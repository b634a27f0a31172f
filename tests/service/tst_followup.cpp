/*
 * Tests the follow-up service against a fresh test database for each case. Helper functions insert
 * orders and customers with plain SQL. The cases then call recordVisit, loadSubject, history and
 * joinTicked and read the results back from CustomInfo_Hf, CarRepInfo and z_sys_log. List cases
 * build the SQL that RentalQueries::filterSql or the visit FilterBuilder produce, wrap it in an
 * outer SELECT ordered by a key column, and compare the codes or notes it returns. Data-driven
 * slots pair a _data table with a body that reads each column through QFETCH. Each case that opens
 * a database closes it before returning.
 */
#include "TestDb.h"

#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "rental/RentalQueries.h"
#include "service/FollowUpService.h"

#include <QtTest>

using namespace FollowUp;

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese texts in data rows compare correctly.
QString u(const char *t) { return QString::fromUtf8(t); }

// Operator name passed to recordVisit; tests expect it back in HuifangMan and EndHuifangMan.
const QString Admin = QStringLiteral("ADMIN");

// Inserts an order that runs from 2024-05-01 09:00 to 2024-05-03 09:00 and returns its FixNum.
// When settled is false, JiesuanDate is bound as a null string-typed QVariant, so the column stays
// NULL. notFollowedUpHonoursSettledOnly depends on that difference between settled and unsettled
// orders.
qint64 addOrder(const Database &db, const QString &code, const QString &customCode, bool settled = false)
{
    // The last argument names the key column; the id returned is the value that tests later pass
    // as the order id and compare with ZhuRecNum.
    return Sql::insertId(db, QStringLiteral(
        "INSERT INTO CarRepInfo (CarCode, FixType, CarDate, DepartID, CustomCode, UserName, MobilePhone, CarCPH, "
        "CarBeginDate, CarEndDate, JiesuanDate) VALUES (?, 0, ?, 1, ?, '订单客户', '13900000000', '浙A001', ?, ?, ?)"),
        {code, QStringLiteral("2024-05-01 09:00:00"), customCode, QStringLiteral("2024-05-01 09:00:00"),
         QStringLiteral("2024-05-03 09:00:00"),
         settled ? QVariant(QStringLiteral("2024-05-03 10:00:00")) : QVariant(QMetaType(QMetaType::QString))},
        QStringLiteral("FixNum"));
}

// Adds a customer and returns its CustomID; an order is linked to it only through a matching
// CustomCode.
qint64 addCustomer(const Database &db, const QString &code, const QString &name)
{
    return Sql::insertId(db, QStringLiteral("INSERT INTO CustomInfo (CustomCode, CustomName, CustomTel) VALUES (?, ?, '13811112222')"),
                         {code, name}, QStringLiteral("CustomID"));
}

// Builds an order-mode visit whose driverResult and notes carry surrounding spaces, so tests can
// check that recordVisit trims them. For example, " 非常满意 " must come back as "非常满意". The
// complaints text is expected verbatim in HuifangNote2.
Visit orderVisit(qint64 orderId, const QString &sales = QStringLiteral("满意"))
{
    Visit v;
    v.mode = OrderMode;
    v.id = orderId;
    v.driverResult = QStringLiteral(" 非常满意 ");
    v.salesResult = sales;
    v.complaints = QStringLiteral("车脏,等待久");
    v.notes = QStringLiteral("  下次再来  ");
    return v;
}

// Reads the first column of the first row as an int; used for COUNT(*) queries.
int count(const Database &db, const QString &sql, const QVariantList &binds = {})
{
    return Sql::scalar(db, sql, binds).toInt();
}

// Drops the trigger named test_fail_<table>. PostgreSQL's DROP TRIGGER requires the ON <table>
// clause, while the other dialect's form names only the trigger.
void dropFailTrigger(const Database &db, const QString &table)
{
    Sql::exec(db, db.isPostgres() ? QStringLiteral("DROP TRIGGER test_fail_%1 ON %1").arg(table)
                                  : QStringLiteral("DROP TRIGGER test_fail_%1").arg(table));
}

} // namespace

class TestFollowUp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::homeDir(); }

    // A visit on an order stores one CustomInfo_Hf row linked both to the order (ZhuRecNum) and to
    // the customer that the order's CustomCode matches. HuifangFlag 0 marks it as an order visit;
    // the customer-visit case expects 1.
    void visitOnOrderStoresRowAndMarksOrder()
    {
        Database db = TestDb::fresh();
        const qint64 customer = addCustomer(db, QStringLiteral("K001"), QStringLiteral("张三"));
        const qint64 order = addOrder(db, QStringLiteral("ZL1"), QStringLiteral("K001"));
        recordVisit(db, orderVisit(order), Admin);

        const auto rows = Sql::rows(db, QStringLiteral("SELECT * FROM CustomInfo_Hf"));
        QCOMPARE(rows.size(), 1);
        const QSqlRecord &r = rows.first();
        QCOMPARE(r.value(QStringLiteral("ZhuRecNum")).toLongLong(), order);
        QCOMPARE(r.value(QStringLiteral("CustomID")).toLongLong(), customer);
        QCOMPARE(r.value(QStringLiteral("HuifangFlag")).toInt(), 0);
        QCOMPARE(r.value(QStringLiteral("HuifangEnd")).toString(), QStringLiteral("非常满意"));
        QCOMPARE(r.value(QStringLiteral("HuifangNote2")).toString(), QStringLiteral("车脏,等待久"));
        // orderVisit sets nothing that lands in HuifangNote1, so the column must stay empty.
        QVERIFY(r.value(QStringLiteral("HuifangNote1")).toString().isEmpty());
        QCOMPARE(r.value(QStringLiteral("Notes")).toString(), QStringLiteral("下次再来"));
        QCOMPARE(r.value(QStringLiteral("Dancode")).toString(), QStringLiteral("ZL1"));
        QCOMPARE(r.value(QStringLiteral("HuifangMan")).toString(), Admin);

        const auto o = Sql::rows(db, QStringLiteral("SELECT * FROM CarRepInfo WHERE FixNum = ?"), {order}).first();
        // Only bit 32 is checked, so other bits of DanjuFlags may be set as well.
        QCOMPARE(o.value(QStringLiteral("DanjuFlags")).toInt() & 32, 32);
        QVERIFY(!o.value(QStringLiteral("EndHuifangDate")).isNull());
        QCOMPARE(o.value(QStringLiteral("EndHuifangMan")).toString(), Admin);
        QCOMPARE(o.value(QStringLiteral("YewuHuifangResult")).toString(), QStringLiteral("满意"));
        // Exactly one log entry per visit, carrying the order code in its remarks.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_menu = '租赁回访' AND c_remarks = '租赁单号：ZL1'")), 1);

        // A second visit replaces the order's results and adds a history row.
        recordVisit(db, orderVisit(order, QStringLiteral("不满意")), Admin);
        QCOMPARE(history(db, OrderMode, order).size(), 2);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT YewuHuifangResult FROM CarRepInfo WHERE FixNum = ?"), {order}).toString(),
                 QStringLiteral("不满意"));
        // The customer's history also holds both rows, because each order visit carries the
        // CustomID found through the order.
        QCOMPARE(history(db, CustomerMode, customer).size(), 2);
        db.close();
    }

    // The order's CustomCode matches no customer. loadSubject still finds the order, reports
    // customerId 0, and takes the name and phone from the order row itself.
    void orderWithoutCustomerRecordKeepsOrderData()
    {
        Database db = TestDb::fresh();
        const qint64 order = addOrder(db, QStringLiteral("ZL2"), QStringLiteral("NOPE"));
        const Subject s = loadSubject(db, OrderMode, order);
        QVERIFY(s.found);
        QCOMPARE(s.customerId, 0);
        QCOMPARE(s.customName, QStringLiteral("订单客户"));
        QCOMPARE(s.phone, QStringLiteral("13900000000"));
        recordVisit(db, orderVisit(order), Admin);
        // With no customer, the stored CustomID is NULL rather than 0.
        QVERIFY(Sql::scalar(db, QStringLiteral("SELECT CustomID FROM CustomInfo_Hf")).isNull());
        db.close();
    }

    // A customer-mode visit gets HuifangFlag 1 and has no order link or Dancode. The customer's
    // order is neither marked nor given history.
    void customerVisitLeavesOrdersAlone()
    {
        Database db = TestDb::fresh();
        const qint64 customer = addCustomer(db, QStringLiteral("K9"), QStringLiteral("李四"));
        const qint64 order = addOrder(db, QStringLiteral("ZL3"), QStringLiteral("K9"));
        Visit v;
        v.mode = CustomerMode;
        v.id = customer;
        v.salesResult = QStringLiteral("一般");
        recordVisit(db, v, Admin);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CustomInfo_Hf WHERE HuifangFlag = 1 AND CustomID = ? "
                                          "AND ZhuRecNum IS NULL AND Dancode IS NULL"), {customer}), 1);
        QVERIFY(Sql::scalar(db, QStringLiteral("SELECT EndHuifangDate FROM CarRepInfo WHERE FixNum = ?"), {order}).isNull());
        QCOMPARE(history(db, OrderMode, order).size(), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_remarks = '客户回访 客户编号：K9'")), 1);
        db.close();
    }

    // mode 0 is an order visit and 1 is a customer visit. exists=false makes the id point at no
    // row. A sales result made only of spaces counts as missing.
    void refusals_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("sales");
        QTest::addColumn<QString>("message");
        QTest::newRow("no sales result") << 0 << true << QStringLiteral("  ") << QStringLiteral("请选择回访结果!");
        QTest::newRow("order gone") << 0 << false << QStringLiteral("满意") << QStringLiteral("租赁单不存在，可能已被删除！");
        QTest::newRow("customer gone") << 1 << false << QStringLiteral("满意") << QStringLiteral("客户不存在，可能已被删除！");
    }

    void refusals()
    {
        QFETCH(int, mode);
        QFETCH(bool, exists);
        QFETCH(QString, sales);
        QFETCH(QString, message);
        Database db = TestDb::fresh();
        const qint64 customer = addCustomer(db, QStringLiteral("K1"), QStringLiteral("王五"));
        const qint64 order = addOrder(db, QStringLiteral("ZL4"), QStringLiteral("K1"));
        // orderVisit is reused for both modes; the id is chosen to match the mode and the mode is
        // then overwritten.
        Visit v = orderVisit(mode == 0 ? order : customer, sales);
        v.mode = Mode(mode);
        // The fresh database holds one customer and one order, so adding 1000 to the id matches
        // nothing.
        if (!exists) v.id += 1000;
        try {
            recordVisit(db, v, Admin);
            QFAIL("saved");
        } catch (const RuleError &e) {
            QCOMPARE(e.message(), message);
            // Only an error that is also an InputError is checked for its field name; a plain
            // RuleError passes on its message alone.
            if (auto *ie = dynamic_cast<const InputError *>(&e)) QCOMPARE(ie->field(), QStringLiteral("YewuHuifangResult"));
        }
        // A refused visit must write no row and leave no transaction open.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CustomInfo_Hf")), 0);
        QCOMPARE(db.transactionDepth(), 0);
        db.close();
    }

    // The order update failing takes the visit row back with it, so saving
    // again after the failure records exactly one visit.
    void failedMarkWritesNothingAndRetryDoesNotDuplicate()
    {
        Database db = TestDb::fresh();
        const qint64 order = addOrder(db, QStringLiteral("ZL5"), QString());
        // Every UPDATE on CarRepInfo now fails, so recordVisit gets as far as marking the order
        // and then throws.
        TestDb::failOn(db, QStringLiteral("CarRepInfo"), QStringLiteral("UPDATE"));
        QVERIFY_THROWS_EXCEPTION(DbError, recordVisit(db, orderVisit(order), Admin));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CustomInfo_Hf")), 0);
        QVERIFY(Sql::scalar(db, QStringLiteral("SELECT EndHuifangDate FROM CarRepInfo WHERE FixNum = ?"), {order}).isNull());
        // The failure must unwind the whole transaction, not just the failed statement.
        QCOMPARE(db.transactionDepth(), 0);

        // With the trigger gone, the retry succeeds, and the count of 1 shows that the first
        // attempt left no row behind.
        dropFailTrigger(db, QStringLiteral("CarRepInfo"));
        recordVisit(db, orderVisit(order), Admin);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CustomInfo_Hf")), 1);
        db.close();
    }

    void joinTickedByGroup_data()
    {
        QTest::addColumn<QVector<bool>>("ticked");
        QTest::addColumn<QString>("good");
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("advice");
        // 0 <好评>, 1 车新, 2 准时, 3 <差评>, 4 车脏, 5 等待久, 6 <建议>, 7 多开门店
        QTest::newRow("nothing") << QVector<bool>(8, false) << QString() << QString() << QString();
        QTest::newRow("two complaints, one suggestion")
            << QVector<bool>{false, false, false, false, true, true, false, true} << QString() << QStringLiteral("车脏,等待久")
            << QStringLiteral("多开门店");
        // Headings at 0, 3 and 6 are ticked, but only item 1 ("车新") is collected, under the good
        // points.
        QTest::newRow("headings ticked count for nothing")
            << QVector<bool>{true, true, false, true, false, false, true, false} << QStringLiteral("车新") << QString() << QString();
    }

    void joinTickedByGroup()
    {
        QFETCH(QVector<bool>, ticked);
        QFETCH(QString, good);
        QFETCH(QString, bad);
        QFETCH(QString, advice);
        // Each heading starts a group, and the ticked items that follow it go into that group's
        // text, joined by commas.
        const QStringList items{goodHeading(), QStringLiteral("车新"), QStringLiteral("准时"), complaintHeading(),
                                QStringLiteral("车脏"), QStringLiteral("等待久"), suggestionHeading(), QStringLiteral("多开门店")};
        const OptionTexts t = joinTicked(items, ticked);
        QCOMPARE(t.goodPoints, good);
        QCOMPARE(t.complaints, bad);
        QCOMPARE(t.suggestions, advice);
    }

    // ZLA is unsettled, ZLB is settled, and ZLC is settled and already visited.
    void notFollowedUpHonoursSettledOnly_data()
    {
        QTest::addColumn<bool>("settledOnly");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("parameter off") << false << QStringList{QStringLiteral("ZLA"), QStringLiteral("ZLB")};
        QTest::newRow("parameter on") << true << QStringList{QStringLiteral("ZLB")};
    }

    void notFollowedUpHonoursSettledOnly()
    {
        QFETCH(bool, settledOnly);
        QFETCH(QStringList, codes);
        Database db = TestDb::fresh();
        addOrder(db, QStringLiteral("ZLA"), QString(), false);
        addOrder(db, QStringLiteral("ZLB"), QString(), true);
        // ZLC has a visit, so the 未回访 list must omit it with the parameter on or off.
        const qint64 done = addOrder(db, QStringLiteral("ZLC"), QString(), true);
        recordVisit(db, orderVisit(done), Admin);
        const QDateTime now = db.serverNow();
        RentalQueries::Filter filter;
        filter.state = RentalQueries::followUpDefaultState();
        filter.settledOnly = settledOnly;
        // The default state of the follow-up screen is the one captioned 未回访.
        QCOMPARE(RentalQueries::states(RentalQueries::Screen::FollowUp).at(filter.state).caption, QStringLiteral("未回访"));
        QVariantList binds;
        const QString sql = RentalQueries::filterSql(db, RentalQueries::Screen::FollowUp, filter, now, &binds);
        QStringList found;
        // Wrapping filterSql's output as a subquery lets the test impose its own ORDER BY whatever
        // the query contains.
        for (const auto &r : Sql::rows(db, QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") q ORDER BY CarCode"), binds))
            found << r.value(QStringLiteral("CarCode")).toString();
        QCOMPARE(found, codes);
        db.close();
    }

    // The visits tab: customer visits only, the result found on either
    // grade, the visit days inclusive, the remark as typed text (never SQL).
    void visitFilters_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QStringList>("found");
        // The visits are at 2024-05-01 23:30, 2024-05-02 00:00 and 2024-05-03 08:00. So d1..d1
        // keeps the 23:30 visit and drops midnight of d2, while d1..d2 keeps both but not the
        // 05-03 visit.
        const QDate d1(2024, 5, 1), d2(2024, 5, 2);
        QTest::newRow("the whole range") << QString() << d1 << d2 << QString() << QStringList{u("回访甲"), u("回访乙")};
        QTest::newRow("one day, visited late in the evening") << QString() << d1 << d1 << QString() << QStringList{u("回访甲")};
        QTest::newRow("the day after") << QString() << d2 << d2 << QString() << QStringList{u("回访乙")};
        // "一般" matches 回访甲 through HuifangEnd. "不满意" matches 回访乙 through YewuHuifangResult; the
        // HuifangFlag 0 row also has "不满意" but must not appear.
        QTest::newRow("result as the driver grade") << u("一般") << d1 << d2 << QString() << QStringList{u("回访甲")};
        QTest::newRow("result as the salesperson grade") << u("不满意") << d1 << d2 << QString() << QStringList{u("回访乙")};
        QTest::newRow("remark text") << QString() << d1 << d2 << u("乙") << QStringList{u("回访乙")};
        // Quote-laden input must match nothing rather than everything, which shows that it is
        // bound as a value.
        QTest::newRow("quote in the remark") << QString() << d1 << d2 << QStringLiteral("' OR '1'='1") << QStringList{};
        QTest::newRow("quote in the result") << QStringLiteral("x' OR 'x'='x") << d1 << d2 << QString() << QStringList{};
        // The range is extended to 05-03 so the third visit falls inside it. "%" then matches only
        // the note containing a literal percent sign.
        QTest::newRow("wildcard is plain text") << QString() << d1 << QDate(2024, 5, 3) << QStringLiteral("%") << QStringList{u("百分%之")};
    }

    void visitFilters()
    {
        QFETCH(QString, result);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, notes);
        QFETCH(QStringList, found);
        Database db = TestDb::fresh();
        const qint64 a = addCustomer(db, QStringLiteral("K001"), QStringLiteral("张三"));
        const qint64 b = addCustomer(db, QStringLiteral("K002"), QStringLiteral("李四"));
        const QString insert = QStringLiteral("INSERT INTO CustomInfo_Hf (CustomID, HuifangFlag, HuifangDate, HuifangEnd, YewuHuifangResult, Notes) "
                                              "VALUES (?, ?, ?, ?, ?, ?)");
        Sql::exec(db, insert, {a, 1, QStringLiteral("2024-05-01 23:30:00"), u("一般"), u("满意"), u("回访甲")});
        Sql::exec(db, insert, {b, 1, QStringLiteral("2024-05-02 00:00:00"), u("满意"), u("不满意"), u("回访乙")});
        Sql::exec(db, insert, {b, 1, QStringLiteral("2024-05-03 08:00:00"), u("满意"), u("满意"), u("百分%之")});
        // A rental visit of the same customer is not a customer visit.
        Sql::exec(db, insert, {a, 0, QStringLiteral("2024-05-01 10:00:00"), u("一般"), u("不满意"), u("订单回访")});

        // addVisitConditions adds its conditions to the builder. f.where() is appended straight
        // after visitFixedWhere(), and f.binds() fill its placeholders.
        FilterBuilder f(db.dialect());
        addVisitConditions(f, VisitFilter{result, from, to, notes});
        QStringList got;
        for (const auto &r : Sql::rows(db, QStringLiteral("SELECT * FROM (") + visitSelect() + QStringLiteral(" WHERE ")
                                               + visitFixedWhere() + f.where() + QStringLiteral(") q ORDER BY HuifangDate"),
                                       f.binds()))
            got << r.value(QStringLiteral("Notes")).toString();
        QCOMPARE(got, found);
        db.close();
    }

    // The follow-up list filters as the rental query does: void orders are
    // never listed, not even under "已作废"; the print state is the print date.
    void followUpListStates_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("已作废") << u("已作废") << QStringList{};
        QTest::newRow("已打印") << u("已打印") << QStringList{QStringLiteral("ZLP")};
        QTest::newRow("未打印") << u("未打印") << QStringList{QStringLiteral("ZLA")};
        QTest::newRow("未取车") << u("未取车") << QStringList{QStringLiteral("ZLA"), QStringLiteral("ZLP")};
    }

    void followUpListStates()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, codes);
        Database db = TestDb::fresh();
        addOrder(db, QStringLiteral("ZLA"), QString());
        const qint64 printed = addOrder(db, QStringLiteral("ZLP"), QString());
        const qint64 voided = addOrder(db, QStringLiteral("ZLV"), QString());
        // Only ZLP gets a PrintDate, which is what the print states test.
        Sql::exec(db, QStringLiteral("UPDATE CarRepInfo SET PrintDate = CarDate WHERE FixNum = ?"), {printed});
        // DanjuFlags 4 is set on the order this test calls voided; it is expected in none of the
        // lists.
        Sql::exec(db, QStringLiteral("UPDATE CarRepInfo SET DanjuFlags = 4 WHERE FixNum = ?"), {voided});
        RentalQueries::Filter filter;
        const auto states = RentalQueries::states(RentalQueries::Screen::FollowUp);
        // The state is chosen by matching its caption; the check that follows requires a match at
        // an index above 0.
        for (int i = 0; i < states.size(); ++i)
            if (states[i].caption == state) filter.state = i;
        QVERIFY(filter.state > 0);
        QVariantList binds;
        const QString sql = RentalQueries::filterSql(db, RentalQueries::Screen::FollowUp, filter, db.serverNow(), &binds);
        QStringList found;
        for (const auto &r : Sql::rows(db, QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") q ORDER BY CarCode"), binds)) {
            found << r.value(QStringLiteral("CarCode")).toString();
            // Every order from addOrder spans the same two days, so each listed row is expected to
            // show Sumday 2.
            QCOMPARE(r.value(QStringLiteral("Sumday")).toInt(), 2);
        }
        QCOMPARE(found, codes);
        db.close();
    }
};

// Runs the tests with a core application and no GUI, since this file shows no widgets.
QTEST_GUILESS_MAIN(TestFollowUp)
#include "tst_followup.moc"
