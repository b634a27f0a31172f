/*
 * Exercises the customer top-up service against a fixture database: plain top-ups and withdrawals,
 * points exchanges, the checks that refuse a save, points clearing and the SMS text and queue
 * helpers. Each test creates customers through CashFixture, fills a TopUp with the topUp helper
 * and saves it. It then reads the newest CustomInfo_Xf movement with lastRow and the customer's
 * balance and points from the fixture. Refusals go through refusal(), which yields the message and
 * the name of the field it points at. The two-connection test uses Sql's statement hook to run a
 * second workstation's write while the first is writing.
 */
#include "../cash/CashFixture.h"

#include "core/DataModule.h"
#include "customers/TopUpService.h"
#include "db/TransactionGuard.h"

#include <QScopeGuard>
#include <QSqlRecord>
#include <QtTest>

using namespace TopUpService;

namespace {

// Fills every field the checks require (search text, department 1, handler, date, user) but leaves
// amount and points unset, so each test sets only what it exercises. The checks row with an empty
// setup depends on this to reach the refusal for having nothing to top up.
TopUp topUp(qint64 customId, int mode = TopUpMode)
{
    TopUp t;
    t.mode = mode;
    t.customId = customId;
    t.searchText = QStringLiteral("C001");
    t.departId = 1;
    t.handlerText = QStringLiteral("管理员");
    t.date = QDate(2025, 5, 1);
    t.userId = QStringLiteral("ADMIN");
    return t;
}

// The newest movement is the one with the highest XFRecnum; the tests call this only after
// something has been written.
QSqlRecord lastRow(const Database &db)
{
    return Sql::rows(db, QStringLiteral("SELECT * FROM CustomInfo_Xf ORDER BY XFRecnum DESC LIMIT 1")).first();
}

} // namespace

class TestTopUp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::homeDir(); }

    // Points only: no money columns, nothing added to the balance.
    void pointsOnlyTopUp()
    {
        CashFixture f;
        // Balance 30 and points 10. Adding 25 points gives the 35 checked below while the balance
        // stays 30.
        const qint64 c = f.customer(QStringLiteral("C001"), QStringLiteral("139"), 30, 10);
        TopUp t = topUp(c);
        t.points = Money::fromInt(25);
        const Written w = save(f.db, t);
        const QSqlRecord r = lastRow(f.db);
        // A top-up movement is type 1; the clearing test expects type 3 for a clearing.
        QCOMPARE(r.value(QStringLiteral("XFtype")).toInt(), 1);
        // With no amount set, both money columns stay NULL rather than holding zero.
        QVERIFY(r.value(QStringLiteral("OldCzMoneys")).isNull());
        QVERIFY(r.value(QStringLiteral("CzMoneys")).isNull());
        QCOMPARE(Money::fromVariant(r.value(QStringLiteral("OldJifen"))), Money::fromInt(10));
        QCOMPARE(Money::fromVariant(r.value(QStringLiteral("Jifen"))), Money::fromInt(25));
        QCOMPARE(r.value(QStringLiteral("JsrMan")).toString(), QStringLiteral("ADMIN"));
        // Top-up codes begin with CZ; the exchange test expects JF.
        QVERIFY(w.code.startsWith(QStringLiteral("CZ")));
        QCOMPARE(r.value(QStringLiteral("XFCode")).toString(), w.code);
        QCOMPARE(f.pointsOf(c), Money::fromInt(35));
        QCOMPARE(f.balanceOf(c), Money::fromInt(30));
    }

    // A withdrawal may take the balance below zero.
    void withdrawalBelowZero()
    {
        CashFixture f;
        const qint64 c = f.customer(QStringLiteral("C001"), QStringLiteral("139"), 30);
        TopUp t = topUp(c);
        t.amount = Money::fromInt(-50);
        save(f.db, t);
        // 30 + (-50) = -20, and the save is not refused.
        QCOMPARE(f.balanceOf(c), Money::fromInt(-20));
        const QSqlRecord r = lastRow(f.db);
        QCOMPARE(Money::fromVariant(r.value(QStringLiteral("OldCzMoneys"))), Money::fromInt(30));
        QCOMPARE(Money::fromVariant(r.value(QStringLiteral("CzMoneys"))), Money::fromInt(-50));
    }

    // The setup column holds flags that checks() finds with contains(), so one row can combine
    // several. Message is the expected refusal and field is the input it names. Each row fixes
    // just enough that the earlier checks pass and only its own check fails.
    void checks_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("empty search") << "nosearch" << "客户编号|会员编号不能为空!" << "edtSearch";
        QTest::newRow("no customer loaded") << "nocustomer" << "请先查询并选择客户!" << "edtSearch";
        QTest::newRow("no department") << "nodepart" << "处理部门不能为空!" << "cbDepart";
        QTest::newRow("no handler") << "nohandler" << "经办人员不能为空!" << "cbHandler";
        QTest::newRow("nothing to top up") << "" << "充值积分或金额必须充值一个!" << "edtPoints";
        QTest::newRow("no gift") << "exchange" << "请选择要兑换的商品!" << "cbGift";
        QTest::newRow("no quantity") << "exchange;gift" << "请输入要兑换的数量!" << "edtQuantity";
        // The customer in checks() has 299 points, and 2 gifts at 150 points need 300.
        QTest::newRow("2 x 150 with 299") << "exchange;gift;qty" << "当前积分余额不足，不能兑换!" << "edtPoints";
    }
    void checks()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QFETCH(QString, field);
        CashFixture f;
        // Zero balance and 299 points, one short of the 300 in the last row.
        const qint64 c = f.customer(QStringLiteral("C001"), QStringLiteral("139"), 0, 299);
        // Only rows whose setup includes "exchange" run in ExchangeMode.
        TopUp t = topUp(c, setup.contains(QLatin1String("exchange")) ? ExchangeMode : TopUpMode);
        if (setup.contains(QLatin1String("nosearch"))) t.searchText.clear();
        if (setup.contains(QLatin1String("nocustomer"))) t.customId = 0;
        if (setup.contains(QLatin1String("nodepart"))) t.departId = -1;
        if (setup.contains(QLatin1String("nohandler"))) t.handlerText.clear();
        if (setup.contains(QLatin1String("gift"))) t.gift = QStringLiteral("头盔");
        if (setup.contains(QLatin1String("qty"))) {
            t.quantity = 2;
            // The test supplies the points needed itself instead of looking up the gift's price.
            t.pointsNeeded = Money::fromInt(300);
        }
        QString got;
        // refusal runs the lambda, returns the refusal message and stores the named field in got.
        QCOMPARE(refusal([&] { save(f.db, t); }, &got), message);
        QCOMPARE(got, field);
        // No movement row is written for any refused save.
        QCOMPARE(f.count(QStringLiteral("CustomInfo_Xf")), 0);
    }

    // 2 gifts of 150 points with 300 points leave 0.
    void exchange()
    {
        CashFixture f;
        const qint64 c = f.customer(QStringLiteral("C001"), QStringLiteral("139"), 0, 300);
        // A gift type worth 150 points, which giftPoints reads back below.
        Sql::exec(f.db, QStringLiteral("INSERT INTO CustomInfo_Type (TypeName, TypeJifen, TypeFlag) VALUES ('头盔', 150, 1)"));
        QCOMPARE(giftPoints(f.db, QStringLiteral("头盔")), Money::fromInt(150));
        TopUp t = topUp(c, ExchangeMode);
        t.gift = QStringLiteral("头盔");
        t.quantity = 2;
        // 150 × 2 = 300 needed, exactly the customer's 300, so the exchange goes through and
        // leaves the default, zero Money.
        t.pointsNeeded = giftPoints(f.db, t.gift) * 2;
        const Written w = save(f.db, t);
        QVERIFY(w.code.startsWith(QStringLiteral("JF")));
        QCOMPARE(f.pointsOf(c), Money());
        const QSqlRecord r = lastRow(f.db);
        // The movement stores the points spent as -300 and the points held before as 300.
        QCOMPARE(Money::fromVariant(r.value(QStringLiteral("Jifen"))), Money::fromInt(-300));
        QCOMPARE(Money::fromVariant(r.value(QStringLiteral("OldJifen"))), Money::fromInt(300));
        QCOMPARE(r.value(QStringLiteral("DhNumber")).toInt(), 2);
        QCOMPARE(r.value(QStringLiteral("DhGoodsName")).toString(), QStringLiteral("头盔"));
    }

    // Two workstations exchange the same points: the second is refused and
    // writes nothing.
    void exchangeUnderTwoConnections()
    {
        CashFixture f;
        const qint64 c = f.customer(QStringLiteral("C001"), QStringLiteral("139"), 0, 300);
        // A second connection to the same database acts as the other workstation.
        Database other = TestDb::sibling(f.db);
        TopUp t = topUp(c, ExchangeMode);
        t.gift = QStringLiteral("头盔");
        t.quantity = 2;
        t.pointsNeeded = Money::fromInt(300);
        // Both workstations pass validation because each still sees the full 300 points.
        validate(f.db, t);   // both saw 300
        // The hook waits for this statement from f.db: on Postgres the CustomInfo update, on other
        // engines the BEGIN.
        const QString at = TestDb::isPostgres() ? QStringLiteral("UPDATE CustomInfo") : QStringLiteral("BEGIN");
        bool fired = false;
        Sql::setStatementHook([&](const Database &on, const QString &sql) {
            // The fired flag makes the other workstation write only once. The connection filter
            // skips statements from other's own write, which also pass through the hook.
            if (fired || on.connectionName() != f.db.connectionName() || !sql.startsWith(at, Qt::CaseInsensitive)) return;
            fired = true;
            write(other, t);
        });
        // Clears the hook even if a QCOMPARE returns early, so later tests do not inherit it.
        const auto unhook = qScopeGuard([] { Sql::setStatementHook({}); });
        // By now the other workstation has used the 300 points, so f.db's write must find too few
        // points and be refused.
        QCOMPARE(refusal([&] { write(f.db, t); }), QStringLiteral("当前积分余额不足，不能兑换!"));
        Sql::setStatementHook({});
        QVERIFY(fired);
        QCOMPARE(f.pointsOf(c), Money());
        // Only the other workstation's movement exists.
        QCOMPARE(f.count(QStringLiteral("CustomInfo_Xf")), 1);
        other.close();
    }

    // A top-up collected through the journal: one transaction for the
    // movement, the balance and the journal row; a failing journal row
    // leaves none of them.
    void topUpWithReceiptIsAtomic_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("saved") << false;
        QTest::newRow("journal row refused") << true;
    }
    void topUpWithReceiptIsAtomic()
    {
        QFETCH(bool, fail);
        CashFixture f;
        const qint64 c = f.customer(QStringLiteral("C001"), QStringLiteral("139"), 30);
        // Makes the journal insert fail, so the whole post has to roll back.
        if (fail) TestDb::failOn(f.db, QStringLiteral("FinSyInfo"), QStringLiteral("INSERT"));
        TopUp t = topUp(c);
        t.amount = Money::fromInt(100);
        // The test expects a receipt for a 100 top-up when the second argument is 1 but not when
        // it is 0.
        QVERIFY(needsReceipt(t, 1));
        QVERIFY(!needsReceipt(t, 0));
        CashJournal::JournalEntry e = f.receipt(100);
        e.syType = CashJournal::TopUpKind;
        e.banks[0] = {f.bank, Money::fromInt(100)};
        CashJournal::BusinessChange change;
        // Runs inside post's transaction before the journal row is stored. It writes the movement
        // first so the journal row can carry its recnum and code.
        change.before = [&](const Database &db, CashJournal::JournalEntry &row) {
            const Written w = write(db, t);
            row.fixNum = w.recnum;
            row.carCode = w.code;
        };
        bool threw = false;
        try {
            CashJournal::post(f.db, e, CashJournal::ReceiptNumber, change);
        } catch (const DbError &) {
            threw = true;
        }
        // When the journal insert fails, the DbError reaches the caller and the balance stays 30.
        // Otherwise it becomes 30 + 100 = 130.
        QCOMPARE(threw, fail);
        QCOMPARE(f.balanceOf(c), Money::fromInt(fail ? 30 : 130));
        QCOMPARE(f.count(QStringLiteral("CustomInfo_Xf")), fail ? 0 : 1);
        QCOMPARE(f.count(QStringLiteral("FinSyInfo")), fail ? 0 : 1);
        if (!fail) {
            // Each table holds exactly one row here, so the cross join pairs the journal row with
            // the movement it points at.
            const auto row = Sql::rows(f.db, QStringLiteral("SELECT a.CarCode, b.XFCode, a.FixNum, b.XFRecnum FROM FinSyInfo a, "
                                                           "CustomInfo_Xf b")).first();
            QCOMPARE(row.value(0).toString(), row.value(1).toString());
            QCOMPARE(row.value(2).toLongLong(), row.value(3).toLongLong());
        }
    }

    // Ratio 0.6 on 100.5 points cuts 60.3 and leaves 40.2; customers
    // without points are left alone.
    void clearing()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        const qint64 a = f.customer(QStringLiteral("C001"), QStringLiteral("139"), 0, 0);
        // Sets a fractional balance of 100.5 points directly.
        Sql::exec(f.db, QStringLiteral("UPDATE CustomInfo SET DanJifen = 100.5 WHERE CustomID = ?"), {a});
        // A customer with no points must get no clearing movement.
        const qint64 none = f.customer(QStringLiteral("C002"), QStringLiteral("138"), 0, 0);
        Clearing c;
        c.method = ClearCustom;
        c.userId = QStringLiteral("ADMIN");
        // A custom clearing is refused with an empty ratio, and again with a ratio above 1.
        QCOMPARE(refusal([&] { clearPoints(f.db, c); }), QStringLiteral("请输入自定义比例.."));
        c.ratioText = QStringLiteral("1.2");
        QCOMPARE(refusal([&] { clearPoints(f.db, c); }), QStringLiteral("输入自定义比例不能大于1.."));
        c.ratioText = QStringLiteral("0.6");
        // Returns 1, the number of customers cleared. 100.5 × 0.6 = 60.3 is cut and 40.2 remains.
        QCOMPARE(clearPoints(f.db, c), 1);
        QCOMPARE(f.pointsOf(a), money("40.2"));
        const QSqlRecord r = lastRow(f.db);
        QCOMPARE(r.value(QStringLiteral("XFtype")).toInt(), 3);
        QCOMPARE(Money::fromVariant(r.value(QStringLiteral("Jifen"))), money("-60.3"));
        QCOMPARE(Money::fromVariant(r.value(QStringLiteral("OldJifen"))), money("100.5"));
        // The note shows the ratio as a percentage, 0.6 giving 60%.
        QCOMPARE(r.value(QStringLiteral("Notes")).toString(), QStringLiteral("积分清理60%"));
        // count() takes a table name followed by a WHERE clause.
        QCOMPARE(f.count(QStringLiteral("CustomInfo_Xf WHERE CustomID = ") + QString::number(none)), 0);
        c.method = ClearAll;
        // With notes empty, the clear-all note is the one written.
        c.notes.clear();
        clearPoints(f.db, c);
        QCOMPARE(f.pointsOf(a), Money());
        QCOMPARE(lastRow(f.db).value(QStringLiteral("Notes")).toString(), QStringLiteral("积分清零"));
        // Once every customer has zero points, another clear-all has nothing to do and is refused.
        QCOMPARE(refusal([&] { clearPoints(f.db, c); }), QStringLiteral("没有可清理的数据.."));
    }

    // Placeholders are names between ampersands. A template with none comes back unchanged.
    void smsText_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("text");
        QTest::newRow("no placeholders") << "感谢惠顾" << "感谢惠顾";
        // Balance 30.5 + 100 = 130.5. The company " 车行 " is trimmed, and two adjacent placeholders
        // share the && between them.
        QTest::newRow("top-up") << "&客户名称&充值&充值金额&元，余额&客户余额&元。&公司名称&&公司电话&"
                                << "张三充值100元，余额130.5元。车行88001";
        // The exchange shows the number 2, the 300 points spent (from points -300) and 320 - 300 =
        // 20 points left.
        QTest::newRow("exchange") << "兑换&兑换商品&x&兑换数量&，用&兑换积分&分，剩&客户积分&分"
                                  << "兑换头盔x2，用300分，剩20分";
    }
    void smsText()
    {
        QFETCH(QString, templ);
        QFETCH(QString, text);
        SmsValues v;
        v.customerName = QStringLiteral("张三");
        // Exchange templates get points -300 and the others get 0, so one set of values serves
        // every row.
        const bool exchange = templ.contains(QStringLiteral("兑换"));
        v.oldPoints = QVariant::fromValue(Money::fromInt(320));
        v.points = QVariant::fromValue(Money::fromInt(exchange ? -300 : 0));
        v.oldMoney = QVariant::fromValue(money("30.5"));
        v.money = QVariant::fromValue(Money::fromInt(100));
        v.number = 2;
        v.goods = QStringLiteral("头盔");
        v.company = QStringLiteral(" 车行 ");
        v.companyTel = QStringLiteral("88001");
        QCOMPARE(TopUpService::smsText(templ, v), text);
    }

    // Parameter 14 decides; the message goes into the queue only.
    void smsQueue_data()
    {
        // Rows as the test expects smsWanted to answer: 3 wants exchanges but not top-ups, 2 wants
        // top-ups, 1 wants exchanges, and 0 wants no top-ups.
        QTest::addColumn<int>("param");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("wanted");
        QTest::newRow("3, top-up") << 3 << 1 << false;
        QTest::newRow("3, exchange") << 3 << 2 << true;
        QTest::newRow("2, top-up") << 2 << 1 << true;
        QTest::newRow("1, exchange") << 1 << 2 << true;
        QTest::newRow("0, top-up") << 0 << 1 << false;
    }
    void smsQueue()
    {
        QFETCH(int, param);
        QFETCH(int, mode);
        QFETCH(bool, wanted);
        QCOMPARE(smsWanted(mode, param), wanted);
    }

    void queueSmsWritesTheQueue()
    {
        CashFixture f;
        const qint64 c = f.customer(QStringLiteral("C001"), QStringLiteral("13911112222"), 30);
        // Sets the template that queueSms uses for this top-up.
        Sql::exec(f.db, QStringLiteral("UPDATE SysSetInfo SET ZulinTixianDx = '&客户编号&充值&充值金额&，余额&客户余额&'"));
        TopUp t = topUp(c);
        t.amount = Money::fromInt(70);
        const Written w = save(f.db, t);
        QVERIFY(queueSms(f.db, w.recnum, TopUpMode, QStringLiteral("C001"), QStringLiteral("客户C001"), QStringLiteral("13911112222"),
                         QStringLiteral("ADMIN")));
        const QSqlRecord r = Sql::rows(f.db, QStringLiteral("SELECT * FROM dx")).first();
        // 30 + 70 gives the balance 100, and whole amounts are printed without decimals.
        QCOMPARE(r.value(QStringLiteral("nr")).toString(), QStringLiteral("C001充值70，余额100"));
        QCOMPARE(r.value(QStringLiteral("dxlx")).toInt(), 8);
        QCOMPARE(r.value(QStringLiteral("haoma")).toString(), QStringLiteral("13911112222"));
        // The queued message carries the code of the movement it reports.
        QCOMPARE(r.value(QStringLiteral("YewuCode")).toString(), w.code);
    }
};

QTEST_MAIN(TestTopUp)
#include "tst_topup.moc"
