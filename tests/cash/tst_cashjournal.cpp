/*
 * Tests the CashJournal functions against CashFixture databases: validate, post, findCustomer,
 * balances, postTransfer, statistics, reconcile, unreconcile and batchPrintKind. Most tests call
 * TestDb::installDataModule first, then post entries built from f.receipt. They compare the rows
 * in FinSyInfo and CustomInfo_Xf, the voucher stamps and the numbering counter. Some install a
 * hook with Sql::setStatementHook to run another connection's posting, or throw, at a chosen
 * statement. A qScopeGuard clears the hook even when a check returns early.
 */
#include "CashFixture.h"

#include "core/DataModule.h"
#include "core/Session.h"

#include <QScopeGuard>
#include <QSqlRecord>
#include <QtTest>

using namespace CashJournal;

class TestCashJournal : public QObject {
    Q_OBJECT

private slots:
    // TestDb::homeDir runs once, before any test function.
    void initTestCase() { TestDb::homeDir(); }

    // The entry checks in the dialog's order, each naming its field.
    void validation_data()
    {
        // setup is a ;-separated list of key=amount pairs and bare keys, applied to a receipt of
        // 500. message and field are the expected refusal and are both empty when validate
        // accepts.
        QTest::addColumn<int>("wording");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        const int r = int(Wording::Receipt), p = int(Wording::Payment);
        // 200 + 300 equals the total of 500 and passes. 200 + 299.99 is 0.01 short and is refused
        // on the total.
        QTest::newRow("cash 200 + bank 300") << r << "cash=200;bank=300" << "" << "";
        QTest::newRow("breakdown short") << r << "cash=200;bank=299.99"
                                         << "收银明细金额和收银金额不等，请检查后才保存！" << "SumMoneys";
        QTest::newRow("payment breakdown") << p << "cash=100" << "付款明细金额和付款金额不等，请检查后才保存！" << "SumMoneys";
        // bankid sets the first bank account without an amount; bank2amt puts an amount on the
        // second bank slot without an account.
        QTest::newRow("bank chosen, no amount") << r << "cash=500;bankid" << "请输入银行金额！" << "BankMoney";
        QTest::newRow("bank 2 amount, no account") << r << "cash=400;bank2amt=100" << "请选择银行科目2！" << "BankID2";
        QTest::newRow("cash amount, no account") << r << "cashamt=500" << "请选择现金科目！" << "CashID";
        QTest::newRow("no department") << r << "nodepart;cash=500" << "请选择门店部门！" << "DepartID";
        QTest::newRow("no date") << p << "nodate;cash=500" << "请输入付款日期！" << "SyDate";
        QTest::newRow("no cashier") << r << "noman;cash=500" << "请选择收银人员！" << "SyMan";
        QTest::newRow("no amount") << p << "noamount" << "请输入付款金额！" << "SumMoneys";
        // The customer row holds 50, so an offset of 80 is refused and one of 50 accepted. Without
        // a customer the known balance is empty and an offset of 30 is refused too.
        QTest::newRow("offset over balance") << r << "customer;offset=80;cash=420" << "客户余额不足！" << "HYMoney";
        QTest::newRow("offset within balance") << r << "customer;offset=50;cash=450" << "" << "";
        QTest::newRow("offset without customer") << r << "offset=30;cash=470" << "客户余额不足！" << "HYMoney";
        QTest::newRow("vouchers without numbers") << r << "djq=100;cash=400" << "请输入代金券号，多个代金券用逗号隔开！"
                                                  << "DJQCodeList";
        QTest::newRow("other without name") << r << "onth=100;cash=400" << "请输入其他项目名称！" << "OnthName";
        // A negative total of -500 matched by a cash amount of -500 passes.
        QTest::newRow("negative refund") << r << "neg;cash=-500" << "" << "";
    }
    void validation()
    {
        QFETCH(int, wording);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QFETCH(QString, field);
        CashFixture f;
        JournalEntry e = f.receipt(500);
        // shown is the customer balance as the dialog knows it; it stays empty unless the customer
        // key adds a customer with 50.
        std::optional<Money> shown;
        for (const QString &part : setup.split(QLatin1Char(';'))) {
            const QString k = part.section(QLatin1Char('='), 0, 0);
            // Bare keys carry no amount after =, and their branches do not use v.
            const Money v = Money::parse(part.section(QLatin1Char('='), 1));
            if (k == QLatin1String("cash")) e.cash = {f.cash, v};
            else if (k == QLatin1String("cashamt")) e.cash.amount = v;
            else if (k == QLatin1String("bank")) e.banks[0] = {f.bank, v};
            else if (k == QLatin1String("bankid")) e.banks[0].accountId = f.bank;
            else if (k == QLatin1String("bank2amt")) e.banks[1].amount = v;
            else if (k == QLatin1String("nodepart")) e.departId = 0;
            else if (k == QLatin1String("nodate")) e.syDate = {};
            else if (k == QLatin1String("noman")) e.syMan.clear();
            else if (k == QLatin1String("noamount")) e.amount.reset();
            else if (k == QLatin1String("neg")) e.amount = Money::fromInt(-500);
            else if (k == QLatin1String("customer")) {
                e.customId = f.customer(QStringLiteral("C001"), QStringLiteral("13900000001"), 50);
                shown = Money::fromInt(50);
            } else if (k == QLatin1String("offset")) e.balanceOffset = v;
            else if (k == QLatin1String("djq")) e.voucherMoney = v;
            else if (k == QLatin1String("onth")) e.otherMoney = v;
        }
        QString got;
        // refusal returns an empty string when validate accepts, so accepted rows compare an empty
        // message and field.
        QCOMPARE(refusal([&] { validate(f.db, e, Wording(wording), shown, false); }, &got), message);
        QCOMPARE(got, field);
    }

    // A receipt split over cash, a bank, a voucher and the customer's
    // balance: one row with its number, the movement, the balance and the
    // voucher, and the caller's own change, all together.
    void postWritesEverything()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        const qint64 c = f.customer(QStringLiteral("C001"), QStringLiteral("13900000001"), 50);
        Sql::exec(f.db, QStringLiteral("INSERT INTO CashCouponInfo (DjCode, Moneys, DjFlag) VALUES ('Q1', 100, 0)"));
        const qint64 order = Sql::insertId(f.db, QStringLiteral("INSERT INTO CarRepInfo (CarCode, CustomCode, DepartID) VALUES ('ZL001', 'C001', ?)"),
                                           {f.depart}, QStringLiteral("FixNum"));
        // The breakdown is cash 200 + bank 170 + voucher 100 + offset 30 = 500, equal to the
        // total.
        JournalEntry e = f.receipt(500);
        e.syType = RentKind;
        e.fixNum = order;
        e.carCode = QStringLiteral("ZL001");
        e.customCode = QStringLiteral("C001");
        e.customId = c;
        e.cash = {f.cash, Money::fromInt(200)};
        e.banks[0] = {f.bank, Money::fromInt(170)};
        e.voucherCodes = QStringLiteral("Q1");
        e.voucherMoney = Money::fromInt(100);
        e.balanceOffset = Money::fromInt(30);
        e.comeNote = QStringLiteral("租赁收款");
        // validate runs first with the shown balance of 50, as the dialog would before posting.
        validate(f.db, e, Wording::Receipt, Money::fromInt(50), true);
        BusinessChange change;
        // after receives the saved entry inside the posting, so the caller's update uses the final
        // amount and, as postIsAtomic shows, stands or falls with the posting.
        change.after = [](const Database &db, const JournalEntry &saved) {
            Sql::exec(db, QStringLiteral("UPDATE CarRepInfo SET SumShoukMoney = COALESCE(SumShoukMoney, 0) + ? WHERE FixNum = ?"),
                      {QVariant::fromValue(*saved.amount), saved.fixNum});
        };
        // ReceiptNumber selects the numbering. The new number starts with SK and is stored in
        // DanJucode of the row keyed by saved.key.
        const JournalEntry saved = post(f.db, e, ReceiptNumber, change);
        QVERIFY(saved.key > 0);
        QVERIFY(saved.number.startsWith(QStringLiteral("SK")));
        const auto row = Sql::rows(f.db, QStringLiteral("SELECT * FROM FinSyInfo WHERE SyRecnum = ?"), {saved.key}).first();
        QCOMPARE(row.value(QStringLiteral("DanJucode")).toString(), saved.number);
        QCOMPARE(Money::fromVariant(row.value(QStringLiteral("CashMoney"))), Money::fromInt(200));
        // Only the first bank slot was used, so BankID2 stays NULL rather than 0.
        QCOMPARE(row.value(QStringLiteral("BankID2")).isNull(), true);
        // The offset takes 30 off the stored 50, leaving 20. The movement row records -30 against
        // the old 50, under its own number starting with CZ.
        QCOMPARE(f.balanceOf(c), Money::fromInt(20));
        const auto mv = Sql::rows(f.db, QStringLiteral("SELECT * FROM CustomInfo_Xf WHERE CustomID = ?"), {c});
        QCOMPARE(mv.size(), 1);
        QCOMPARE(Money::fromVariant(mv.first().value(QStringLiteral("CzMoneys"))), Money::fromInt(-30));
        QCOMPARE(Money::fromVariant(mv.first().value(QStringLiteral("OldCzMoneys"))), Money::fromInt(50));
        QCOMPARE(mv.first().value(QStringLiteral("Notes")).toString(), QStringLiteral("抵扣余额"));
        QVERIFY(mv.first().value(QStringLiteral("XFCode")).toString().startsWith(QStringLiteral("CZ")));
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT SyDanCode FROM CashCouponInfo WHERE DjCode = 'Q1'")).toString(), saved.number);
        QCOMPARE(Money::fromVariant(Sql::scalar(f.db, QStringLiteral("SELECT SumShoukMoney FROM CarRepInfo WHERE FixNum = ?"), {order})),
                 Money::fromInt(500));
    }

    // A failure anywhere (here the caller's own update, then a used
    // voucher) leaves no journal row, movement, balance change or number.
    void postIsAtomic_data()
    {
        QTest::addColumn<bool>("failCaller");
        QTest::newRow("caller's update fails") << true;
        QTest::newRow("voucher already used") << false;
    }
    void postIsAtomic()
    {
        // With failCaller set, TestDb::failOn makes the caller's CarRepInfo UPDATE fail. Otherwise
        // the voucher is inserted with DjFlag 1, already used. Both rows expect the throw to be
        // caught as DbError.
        QFETCH(bool, failCaller);
        CashFixture f;
        TestDb::installDataModule(f.db);
        const qint64 c = f.customer(QStringLiteral("C001"), QStringLiteral("13900000001"), 50);
        Sql::exec(f.db, QStringLiteral("INSERT INTO CashCouponInfo (DjCode, Moneys, DjFlag) VALUES ('Q1', 100, ?)"), {failCaller ? 0 : 1});
        const qint64 order = Sql::insertId(f.db, QStringLiteral("INSERT INTO CarRepInfo (CarCode, DepartID) VALUES ('ZL001', ?)"),
                                           {f.depart}, QStringLiteral("FixNum"));
        // CurrNo of counter row 12 is read before posting; an unchanged value afterwards shows no
        // number was used up.
        const QVariant counter = Sql::scalar(f.db, QStringLiteral("SELECT CurrNo FROM SetXuhaoNo WHERE XuNo = 12"));
        if (failCaller) TestDb::failOn(f.db, QStringLiteral("CarRepInfo"), QStringLiteral("UPDATE"));
        JournalEntry e = f.receipt(200);
        e.customId = c;
        e.customCode = QStringLiteral("C001");
        e.cash = {f.cash, Money::fromInt(70)};
        e.balanceOffset = Money::fromInt(30);
        e.voucherCodes = QStringLiteral("Q1");
        e.voucherMoney = Money::fromInt(100);
        BusinessChange change;
        change.after = [order](const Database &db, const JournalEntry &) {
            Sql::exec(db, QStringLiteral("UPDATE CarRepInfo SET SumShoukMoney = 200 WHERE FixNum = ?"), {order});
        };
        bool threw = false;
        try {
            post(f.db, e, ReceiptNumber, change);
        } catch (const DbError &) {
            threw = true;
        }
        QVERIFY(threw);
        QCOMPARE(f.count(QStringLiteral("FinSyInfo")), 0);
        QCOMPARE(f.count(QStringLiteral("CustomInfo_Xf")), 0);
        QCOMPARE(f.balanceOf(c), Money::fromInt(50));
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT CurrNo FROM SetXuhaoNo WHERE XuNo = 12")), counter);
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COALESCE(SyDanCode, '') FROM CashCouponInfo WHERE DjCode = 'Q1'")).toString(),
                 QString());
    }

    // Vouchers are refused inside the posting itself, whatever the dialog
    // checked: a code that names no voucher, a used one, or one voucher
    // given twice. Nothing is written and the voucher field is named.
    void postRefusesVouchers_data()
    {
        // Codes may be separated by an ASCII or a full-width comma, as the given-twice row shows.
        // A repeated code is reported with the same message as a used one.
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << QStringLiteral("Q1,Q9") << QStringLiteral("代金券Q9不存在，请检查代金券号！");
        QTest::newRow("used") << QStringLiteral("Q2") << QStringLiteral("代金券Q2已使用或已作废，不能再使用！");
        QTest::newRow("given twice") << QStringLiteral("Q1，Q1") << QStringLiteral("代金券Q1已使用或已作废，不能再使用！");
    }
    void postRefusesVouchers()
    {
        QFETCH(QString, codes);
        QFETCH(QString, message);
        CashFixture f;
        TestDb::installDataModule(f.db);
        Sql::exec(f.db, QStringLiteral("INSERT INTO CashCouponInfo (DjCode, Moneys, DjFlag) VALUES ('Q1', 100, 0), ('Q2', 100, 1)"));
        JournalEntry e = f.receipt(200);
        e.cash = {f.cash, Money::fromInt(100)};
        e.voucherCodes = codes;
        e.voucherMoney = Money::fromInt(100);
        QString field;
        QCOMPARE(refusal([&] { post(f.db, e, ReceiptNumber); }, &field), message);
        QCOMPARE(field, QStringLiteral("DJQCodeList"));
        QCOMPARE(f.count(QStringLiteral("FinSyInfo")), 0);
        // Afterwards only Q2 has the used bit (DjFlag & 1), so the refused posting marked nothing.
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM CashCouponInfo WHERE (DjFlag & 1) = 1")).toInt(), 1);
    }

    // Found by telephone, the offset comes off that customer, by key, not
    // off a customer whose code happens to be typed text.
    void offsetByPhoneDeductsTheFoundCustomer()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        // Both customers share one phone number, and findCustomer returns a, not the C009 customer
        // with CustomFlag 1. customCode holds the typed phone text, while the deduction follows
        // customId.
        const qint64 a = f.customer(QStringLiteral("C001"), QStringLiteral("13900000001"), 80);
        const qint64 stopped = f.customer(QStringLiteral("C009"), QStringLiteral("13900000001"), 500, 0, 1);
        const auto found = findCustomer(f.db, QStringLiteral("13900000001"));
        QVERIFY(found);
        QCOMPARE(found->id, a);
        QCOMPARE(found->balance, Money::fromInt(80));
        JournalEntry e = f.receipt(30);
        e.customCode = QStringLiteral("13900000001");
        e.customId = found->id;
        e.balanceOffset = Money::fromInt(30);
        post(f.db, e, ReceiptNumber);
        QCOMPARE(f.balanceOf(a), Money::fromInt(50));
        QCOMPARE(f.balanceOf(stopped), Money::fromInt(500));
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT CustomID FROM CustomInfo_Xf")).toLongLong(), a);
        // Text that matches no customer gives an empty result.
        QVERIFY(!findCustomer(f.db, QStringLiteral("nobody")));
    }

    // Two workstations spend the same balance: the second is refused.
    void offsetUnderTwoConnections()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        const qint64 c = f.customer(QStringLiteral("C001"), QStringLiteral("13900000001"), 50);
        Database other = TestDb::sibling(f.db);
        JournalEntry e = f.receipt(40);
        e.customId = c;
        e.balanceOffset = Money::fromInt(40);
        // Both saw 50. PostgreSQL: the other spends between our row and our
        // deduction; SQLite runs writers one at a time, so it spends just
        // before our transaction starts.
        const QString at = TestDb::isPostgres() ? QStringLiteral("UPDATE CustomInfo") : QStringLiteral("BEGIN");
        bool fired = false;
        // The hook fires once, on our connection only, and posts the same offset of 40 through the
        // other connection. That leaves 10, so our deduction finds too little and is refused on
        // HYMoney. The one journal row and one movement left are the other connection's.
        Sql::setStatementHook([&](const Database &on, const QString &sql) {
            // fired and the connection check together keep the nested post's own statements from
            // firing the hook again.
            if (fired || on.connectionName() != f.db.connectionName() || !sql.startsWith(at, Qt::CaseInsensitive)) return;
            fired = true;
            post(other, e, ReceiptNumber);
        });
        const auto unhook = qScopeGuard([] { Sql::setStatementHook({}); });
        QString field;
        QCOMPARE(refusal([&] { post(f.db, e, ReceiptNumber); }, &field), QStringLiteral("客户余额不足！"));
        // The hook is cleared before the checks; the guard covers the early returns of a failing
        // check.
        Sql::setStatementHook({});
        QVERIFY(fired);
        QCOMPARE(field, QStringLiteral("HYMoney"));
        QCOMPARE(f.balanceOf(c), Money::fromInt(10));
        QCOMPARE(f.count(QStringLiteral("FinSyInfo")), 1);
        QCOMPARE(f.count(QStringLiteral("CustomInfo_Xf")), 1);
        other.close();
    }

    // Opening 100, earlier receipts 50 and payments 20, in the period
    // receipts 30 and payments 10: carried 130, balance 150. Every account
    // slot counts; accounts with nothing are left out.
    void balancesFromOpeningAndJournal()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        const qint64 acc = f.account(QStringLiteral("B09"), QStringLiteral("农业银行"), 3, 100);
        // slot 0 puts the whole amount on the first bank slot. Otherwise amount - 1 goes to cash
        // and 1 to the third bank slot, with the total set back to amount.
        auto add = [&](int amount, int direction, const QDate &day, int slot) {
            JournalEntry e = f.receipt(amount, direction);
            e.syDate = QDateTime(day, QTime(10, 0));
            if (slot == 0) e.banks[0] = {acc, Money::fromInt(amount)};
            else {
                e.cash = {f.cash, Money::fromInt(amount - 1)};
                e.banks[2] = {acc, Money::fromInt(1)};
                e.amount = Money::fromInt(amount);
            }
            post(f.db, e, direction == Receipt ? ReceiptNumber : PaymentNumber);
        };
        // For acc, which opens with InitMoney 100, January gives +50 - 20 = 30 earlier. February
        // receipts are 29 plus the 1 from the third slot of the 2 entry, 30 in all. The 99 falls
        // in March, outside the period.
        add(50, Receipt, QDate(2025, 1, 5), 0);
        add(20, Payment, QDate(2025, 1, 20), 0);
        add(29, Receipt, QDate(2025, 2, 3), 0);
        add(2, Receipt, QDate(2025, 2, 28), 1);   // 1 on the third bank slot of acc
        add(10, Payment, QDate(2025, 2, 10), 0);
        add(99, Receipt, QDate(2025, 3, 1), 0);   // after the period
        BalanceFilter bf;
        bf.from = QDate(2025, 2, 1);
        bf.to = QDate(2025, 2, 28);
        const auto rows = balances(f.db, bf);
        QCOMPARE(rows.size(), 2);   // the cash box (1 received) and acc; the two idle banks are left out
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const BalanceRow &r) { return r.id == acc; });
        QVERIFY(it != rows.end());
        QCOMPARE(it->init, Money::fromInt(100));
        QCOMPARE(it->earlier, Money::fromInt(30));
        QCOMPARE(it->carried, Money::fromInt(130));
        QCOMPARE(it->receipts, Money::fromInt(30));
        QCOMPARE(it->payments, Money::fromInt(10));
        QCOMPARE(it->balance, Money::fromInt(150));
        // With banks off only the cash box remains. With cash off and bankId set to f.bank,
        // nothing remains, because f.bank has no movements.
        bf.bank = false;
        QCOMPARE(balances(f.db, bf).size(), 1);
        bf.bank = true;
        bf.cash = false;
        bf.bankId = f.bank;
        QCOMPARE(balances(f.db, bf).size(), 0);
    }

    // A transfer of 1000 from cash to a bank: two rows under one number,
    // and the balances follow.
    void transfer()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        Transfer t;
        t.departId = f.depart;
        t.date = QDateTime(QDate(2025, 3, 1), QTime(8, 0));
        t.man = QStringLiteral("ADMIN");
        t.inputMan = QStringLiteral("ADMIN");
        t.amount = Money::fromInt(1000);
        t.outAccount = f.cash;
        t.inAccount = f.bank;
        // postTransfer writes an outgoing row (SyInout 1) on the cash account and an incoming row
        // (SyInout 0) on the bank, both under one number starting with ZZ. With no opening
        // balances, that day leaves cash at -1000 and the bank at +1000.
        const TransferResult r = postTransfer(f.db, t);
        const auto rows = Sql::rows(f.db, QStringLiteral("SELECT * FROM FinSyInfo ORDER BY SyRecnum"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value(QStringLiteral("SyInout")).toInt(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("CashID")).toLongLong(), f.cash);
        QCOMPARE(Money::fromVariant(rows[0].value(QStringLiteral("CashMoney"))), Money::fromInt(1000));
        QCOMPARE(rows[0].value(QStringLiteral("ComeNote")).toString(), QStringLiteral("账务转出"));
        QCOMPARE(rows[1].value(QStringLiteral("SyInout")).toInt(), 0);
        QCOMPARE(rows[1].value(QStringLiteral("BankID")).toLongLong(), f.bank);
        QCOMPARE(rows[1].value(QStringLiteral("ComeNote")).toString(), QStringLiteral("账务转入"));
        for (const auto &row : rows) QCOMPARE(row.value(QStringLiteral("DanJucode")).toString(), r.number);
        QVERIFY(r.number.startsWith(QStringLiteral("ZZ")));
        BalanceFilter bf;
        bf.from = bf.to = QDate(2025, 3, 1);
        QHash<qint64, Money> yue;
        for (const auto &b : balances(f.db, bf)) yue[b.id] = b.balance;
        QCOMPARE(yue.value(f.cash), Money::fromInt(-1000));
        QCOMPARE(yue.value(f.bank), Money::fromInt(1000));

        // The statistics by kind name the two rows.
        StatFilter sf;
        sf.from = sf.to = QDate(2025, 3, 1);
        sf.grouping = ByKind;
        QStringList groups;
        for (const auto &s : statistics(f.db, sf)) groups << s.group;
        QCOMPARE(groups.size(), 2);
        QVERIFY(groups.contains(QStringLiteral("账务转入")));
        QVERIFY(groups.contains(QStringLiteral("账务转出")));
    }

    // The second row of a transfer failing leaves neither.
    void transferIsAtomic()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        Transfer t;
        t.departId = f.depart;
        t.date = QDateTime::currentDateTime();
        t.man = QStringLiteral("ADMIN");
        t.amount = Money::fromInt(10);
        t.outAccount = f.cash;
        t.inAccount = f.bank;
        int inserts = 0;
        // The throw comes on the second FinSyInfo insert, after the first has run, so an empty
        // table afterwards shows the first row was undone too.
        Sql::setStatementHook([&](const Database &, const QString &sql) {
            if (sql.startsWith(QStringLiteral("INSERT INTO FinSyInfo")) && ++inserts == 2) throw DbError(QStringLiteral("disk full"));
        });
        const auto unhook = qScopeGuard([] { Sql::setStatementHook({}); });
        QVERIFY_THROWS_EXCEPTION(DbError, postTransfer(f.db, t));
        Sql::setStatementHook({});
        QCOMPARE(inserts, 2);
        QCOMPARE(f.count(QStringLiteral("FinSyInfo")), 0);
        // An inAccount of 0 counts as no account chosen, and postTransfer refuses it with a
        // RuleError or InputError message.
        t.inAccount = 0;
        QCOMPARE(refusal([&] { postTransfer(f.db, t); }), QStringLiteral("请选择转入科目！"));
    }

    void statisticsByMonth()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        // Every entry is posted with ReceiptNumber, the payment too; the statistics still count it
        // as a payment by its direction.
        auto add = [&](int amount, int direction, const QDate &day) {
            JournalEntry e = f.receipt(amount, direction);
            e.syDate = QDateTime(day, QTime(10, 0));
            e.cash = {f.cash, Money::fromInt(amount)};
            post(f.db, e, ReceiptNumber);
        };
        add(100, Receipt, QDate(2025, 1, 5));
        add(30, Payment, QDate(2025, 1, 6));
        add(7, Receipt, QDate(2025, 2, 6));
        // With no grouping set, the rows come by month. January has 2 entries, 1 receipt, a
        // payment of 30 and a difference of 100 - 30 = 70; February holds the 7. With payments
        // off, January counts only its receipt.
        StatFilter sf;
        sf.from = QDate(2025, 1, 1);
        sf.to = QDate(2025, 12, 31);
        const auto rows = statistics(f.db, sf);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].group, QStringLiteral("2025年1月"));
        QCOMPARE(rows[0].count, 2);
        QCOMPARE(rows[0].receiptCount, 1);
        QCOMPARE(rows[0].paymentAmount, Money::fromInt(30));
        QCOMPARE(rows[0].difference, Money::fromInt(70));
        QCOMPARE(rows[1].group, QStringLiteral("2025年2月"));
        sf.payments = false;
        QCOMPARE(statistics(f.db, sf).first().count, 1);
    }

    // Named groups: two cashier codes of the same name are one row, a code
    // without a person stays itself; departments and kinds by their names.
    void statisticsByName_data()
    {
        QTest::addColumn<int>("grouping");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QList<int>>("counts");
        QTest::newRow("cashier") << int(ByCashier) << QStringList{QStringLiteral("U9"), QStringLiteral("张三")} << QList<int>{1, 3};
        QTest::newRow("department") << int(ByDepartment) << QStringList{QString(), QStringLiteral("总店")} << QList<int>{1, 3};
        QTest::newRow("kind") << int(ByKind) << QStringList{QStringLiteral("其他付款"), QStringLiteral("其他收款")} << QList<int>{1, 3};
    }
    void statisticsByName()
    {
        QFETCH(int, grouping);
        QFETCH(QStringList, groups);
        QFETCH(QList<int>, counts);
        CashFixture f;
        TestDb::installDataModule(f.db);
        // U1 and U2 share one name and U9 has no person row. By cashier, U1 and U2 merge into one
        // group of 3 (receipts 10 and 20, payment 5), and U9 stays alone with 1. The entry without
        // a department falls into the empty-named group.
        Sql::exec(f.db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name) VALUES ('U1', '张三'), ('U2', '张三')"));
        auto add = [&](int amount, int direction, const QString &man, bool withDepart) {
            JournalEntry e = f.receipt(amount, direction);
            e.syMan = man;
            // A departId of 0 posts the entry with no department.
            if (!withDepart) e.departId = 0;
            e.cash = {f.cash, Money::fromInt(amount)};
            post(f.db, e, direction == Receipt ? ReceiptNumber : PaymentNumber);
        };
        add(10, Receipt, QStringLiteral("U1"), true);
        add(20, Receipt, QStringLiteral("U2"), true);
        add(5, Payment, QStringLiteral("U1"), true);
        add(1, Receipt, QStringLiteral("U9"), false);
        StatFilter sf;
        // useDates false includes every date.
        sf.useDates = false;
        sf.grouping = grouping;
        const auto rows = statistics(f.db, sf);
        QStringList got;
        QList<int> n;
        for (const StatRow &r : rows) {
            got << r.group;
            n << int(r.count);
        }
        QCOMPARE(got, groups);
        QCOMPARE(n, counts);
        Money total;
        for (const StatRow &r : rows) total += r.receiptAmount;
        // Receipts total 10 + 20 + 1 = 31 in every grouping, so no entry is lost or counted twice.
        QCOMPARE(total, Money::fromInt(31));
    }

    void reconcileMarks()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        JournalEntry e = f.receipt(5);
        e.cash = {f.cash, Money::fromInt(5)};
        // The same entry is posted twice to get two journal keys.
        const qint64 a = post(f.db, e, ReceiptNumber).key;
        const qint64 b = post(f.db, e, ReceiptNumber).key;
        // reconcile returns the number of rows it stamped with DuizhangMan and DuizhangDate;
        // unreconcile clears the date on the given rows and returns their count.
        QCOMPARE(reconcile(f.db, {a, b}, QStringLiteral("U1")), 2);
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM FinSyInfo WHERE DuizhangMan = 'U1' AND DuizhangDate IS NOT NULL")).toInt(), 2);
        QCOMPARE(unreconcile(f.db, {a}), 1);
        QVERIFY(Sql::scalar(f.db, QStringLiteral("SELECT DuizhangDate FROM FinSyInfo WHERE SyRecnum = ?"), {a}).isNull());
    }

    void batchPrintKinds_data()
    {
        // The rows fix batchPrintKind's result for each case. Types 0 and -2 and transfer 200, all
        // with direction 0, give 14. Types -3 and 2 with direction 1 give 15. Types 11 and 12 give
        // 0 in either direction.
        QTest::addColumn<int>("syType");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("kind");
        QTest::newRow("rent") << 0 << 0 << 14;
        QTest::newRow("long rent") << -2 << 0 << 14;
        QTest::newRow("affiliation") << -3 << 1 << 15;
        QTest::newRow("other expense") << 2 << 1 << 15;
        QTest::newRow("transfer in") << 200 << 0 << 14;
        QTest::newRow("purchase") << 11 << 1 << 0;
        QTest::newRow("sale") << 12 << 0 << 0;
    }
    void batchPrintKinds()
    {
        QFETCH(int, syType);
        QFETCH(int, direction);
        QFETCH(int, kind);
        QCOMPARE(batchPrintKind(syType, direction), kind);
    }
};

QTEST_MAIN(TestCashJournal)
#include "tst_cashjournal.moc"
