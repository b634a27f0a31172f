/*
 * Exercises the approvable finance documents (expense applications, reimbursements, other income
 * and other expenses) against a fresh test database for each test. A Shop fixture saves documents
 * through save() with ADMIN as operator. The tests then drive markPrinted, planAudit, audit or
 * auditWithEntry, and planReverse, reverse or reverseWithEntry, and check four things: the refusal
 * messages carried by RuleError, the InOutFlags bits, and the rows in qtsk, FinSyInfo and
 * z_sys_log. The rules need the order print, approve, reverse, and once a document is approved,
 * saving or deleting it is refused. A second connection from TestDb::sibling plays a second
 * workstation on the same data.
 */
#include "TestDb.h"

#include "cash/CashJournal.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "finance/ApprovableDocuments.h"

#include <QtTest>
#include <functional>

using namespace Approvable;

namespace {

// Runs f and returns the message of a RuleError it throws, or an empty string when f passes the
// rules; any other exception, such as DbError or InputError, propagates to the test.
QString refusal(const std::function<void()> &f)
{
    try {
        f();
    } catch (const RuleError &e) {
        return e.message();
    }
    return {};
}

// One store, a cash box, an applicant and a second operator's staff code.
struct Shop {
    // Fresh database per fixture, so tests share no rows; closed by the destructor.
    Database db;
    // Keys of the department and cash account inserted by the constructor, used by add() and
    // entry().
    qint64 depart = 0, cash = 0;

    // Inserts one department, one cash account, staff E01 and E02 in that department, then for
    // each staff code four blocks of six consecutive right ids, 24 UserPower rows per code.
    Shop() : db(TestDb::fresh())
    {
        depart = Sql::insertId(db, QStringLiteral("INSERT INTO Department (DepartCode, DepartName, DepartFlag) VALUES ('S1', '总店', 0)"),
                               {}, QStringLiteral("DepartID"));
        cash = Sql::insertId(db, QStringLiteral("INSERT INTO CanshuInit (KemuCode, KemuName, KemuFlag) VALUES ('X01', '前台现金', 2)"), {},
                             QStringLiteral("KemuID"));
        for (const char *code : {"E01", "E02"})
            Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID) VALUES (?, ?, ?)"),
                      {QString::fromLatin1(code), QStringLiteral("员工") + QString::fromLatin1(code), depart});
        // The two staff members are operators too, with the rights of every kind.
        for (const char *code : {"E01", "E02"})
            for (int first : {500301, 500401, 500901, 501001})
                for (int r = first; r < first + 6; ++r)
                    Sql::exec(db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES (?, ?)"), {QString::fromLatin1(code), r});
    }
    ~Shop() { db.close(); }

    // Saves a new document of the given kind (std::nullopt as the previous record) as ADMIN and
    // returns its key; amounts go through Money::parse, a null offset leaves DikouMoneys unset,
    // and the default date falls inside the period balanceSums queries.
    qint64 add(const Kind &kind, const char *amount, const char *offset = nullptr, const QString &person = QStringLiteral("E01"),
               const QDateTime &date = QDateTime(QDate(2025, 3, 10), QTime(9, 0)))
    {
        Record r(&table());
        r.setValue(QStringLiteral("SKtite"), QStringLiteral("差旅"));
        r.setValue(QStringLiteral("InOutDate"), date);
        r.setValue(QStringLiteral("SKMoneys"), QVariant::fromValue(Money::parse(QString::fromLatin1(amount))));
        if (offset) r.setValue(QStringLiteral("DikouMoneys"), QVariant::fromValue(Money::parse(QString::fromLatin1(offset))));
        r.setValue(QStringLiteral("SKtype"), 1);
        r.setValue(QStringLiteral("Danjutype"), 1);
        r.setValue(QStringLiteral("DepartID"), depart);
        r.setValue(QStringLiteral("SellMan"), person);
        // The key comes back as a variant and is read as a 64-bit integer.
        return save(db, kind, std::nullopt, r, QStringLiteral("ADMIN")).key.toLongLong();
    }
    // Builds the journal entry for the money step: E02 as the person, ADMIN as input operator, the
    // whole amount on the shop's cash account; the sign is whatever the caller passes.
    CashJournal::JournalEntry entry(const Money &amount) const
    {
        CashJournal::JournalEntry e;
        e.departId = depart;
        e.syMan = QStringLiteral("E02");
        e.inputMan = QStringLiteral("ADMIN");
        e.syDate = QDateTime(QDate(2025, 3, 11), QTime(10, 0));
        e.amount = amount;
        e.cash = {cash, amount};
        e.comeNote = QStringLiteral("付款");
        return e;
    }
    // Counts FinSyInfo rows, the journal rows a money step writes.
    int journalRows() const { return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM FinSyInfo")).toInt(); }
    // Dereferences the optional from load without a check, so it is only for keys known to exist.
    Record doc(const Kind &kind, qint64 key) const { return *Documents::load(db, kind.doc, key); }
};

// Maps the data-row names to kinds; any other name, "expense" included, yields otherExpense.
const Kind &kindNamed(const QString &name)
{
    if (name == QLatin1String("application")) return expenseApplication();
    if (name == QLatin1String("reimbursement")) return reimbursement();
    if (name == QLatin1String("income")) return otherIncome();
    return otherExpense();
}

} // namespace

class TestApprovable : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::homeDir(); }

    // Every kind walks the same life through the shared rules: a script of
    // transitions with the outcome each must have.
    void lifecycle_data()
    {
        // One row per name kindNamed understands; the prefix column is filled with an empty
        // string.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("prefix");
        for (const char *k : {"application", "reimbursement", "income", "expense"}) QTest::newRow(k) << QString::fromLatin1(k) << "";
    }
    void lifecycle()
    {
        QFETCH(QString, kind);
        const Kind &k = kindNamed(kind);
        Shop shop;
        const QString admin = QStringLiteral("ADMIN");
        const Settings settings;
        const qint64 key = shop.add(k, "250");
        const Record saved = shop.doc(k, key);
        // Saving assigns a number and stamps the kind's inOutType; with no handler set, ZDMan
        // takes the operator.
        QVERIFY(!saved.text(QStringLiteral("Skcode")).isEmpty());
        QCOMPARE(saved.integer(QStringLiteral("InOutType")), qint64(k.inOutType));
        QCOMPARE(saved.text(QStringLiteral("ZDMan")), admin);   // no handler chosen: the operator

        // Approval before printing and reversal before approval are both refused.
        QCOMPARE(refusal([&] { audit(shop.db, k, key, admin, settings); }), QStringLiteral("该单未打印!"));
        QCOMPARE(refusal([&] { reverse(shop.db, k, key, admin); }), QStringLiteral("该单未审核，可以直接删除!"));
        // Two prints by different people: PrintNum counts both, while PrintMan and PrintDate keep
        // the first print.
        markPrinted(shop.db, k, key, QStringLiteral("E01"));
        const QDateTime firstPrint = shop.doc(k, key).dateTime(QStringLiteral("PrintDate"));
        markPrinted(shop.db, k, key, QStringLiteral("E02"));
        Record printed = shop.doc(k, key);
        QCOMPARE(printed.integer(QStringLiteral("PrintNum")), qint64(2));
        QCOMPARE(printed.text(QStringLiteral("PrintMan")), QStringLiteral("E01"));
        QCOMPARE(printed.dateTime(QStringLiteral("PrintDate")), firstPrint);

        // Once printed, approval passes; flags 3 is the printed bit 1 plus the approved bit 2.
        QCOMPARE(refusal([&] { audit(shop.db, k, key, admin, settings); }), QString());
        QCOMPARE(shop.doc(k, key).integer(QStringLiteral("InOutFlags")), qint64(3));
        // The state is re-checked, so a second approval is refused.
        QCOMPARE(refusal([&] { audit(shop.db, k, key, admin, settings); }), QStringLiteral("该单已审核，不需再审核!"));
        // Saving or deleting what was approved meanwhile.
        Record changed = printed;
        // printed is the record as it was before approval, passed to save as the previous state.
        changed.setValue(QStringLiteral("Note"), QStringLiteral("改"));
        QCOMPARE(refusal([&] { save(shop.db, k, printed, changed, admin); }), QStringLiteral("该单已审核，不能修改!"));
        QCOMPARE(refusal([&] { remove(shop.db, k, key, admin); }), QStringLiteral("该单已审核，不能删除!"));

        // The first reversal passes and a second is refused; qtsk then holds the original and its
        // red copy, 2 rows.
        QCOMPARE(refusal([&] { reverse(shop.db, k, key, admin); }), QString());
        QCOMPARE(refusal([&] { reverse(shop.db, k, key, admin); }), QStringLiteral("该单已经是红冲单据!"));
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT COUNT(*) FROM qtsk")).toInt(), 2);
        // Exactly one log row is written, its remark built from the kind's caption and the
        // original number.
        const QString log = Sql::scalar(shop.db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_remarks = ?"),
                                        {QStringLiteral("红冲") + k.caption + QStringLiteral("单号：") + saved.text(QStringLiteral("Skcode"))})
                                .toString();
        QCOMPARE(log, QStringLiteral("1"));

        // A document not yet approved is deleted.
        const qint64 other = shop.add(k, "10");
        remove(shop.db, k, other, admin);
        QVERIFY(!Documents::load(shop.db, k.doc, other));
    }

    // Both workstations saw the document printed and unapproved; only the
    // first approval pays, the second is refused and writes nothing.
    void twoStationsApprove()
    {
        Shop shop;
        const Kind &k = expenseApplication();
        const qint64 key = shop.add(k, "300");
        markPrinted(shop.db, k, key, QStringLiteral("ADMIN"));
        // Second connection on the same database; both plans below are taken before either
        // approval commits.
        Database other = TestDb::sibling(shop.db);
        // First field switches the money step on (as param does in moneyPlan), second the
        // self-approval check (as in selfApproval).
        const Settings settings{true, false};
        const Plan a = planAudit(shop.db, k, key, QStringLiteral("ADMIN"), settings);
        const Plan b = planAudit(other, k, key, QStringLiteral("ADMIN"), settings);
        QVERIFY(a.pay && b.pay);
        // The first approval writes the journal row; the second station's approval re-checks the
        // state inside its own call and is refused.
        auditWithEntry(shop.db, k, key, QStringLiteral("ADMIN"), settings, shop.entry(a.amount));
        QCOMPARE(refusal([&] { auditWithEntry(other, k, key, QStringLiteral("ADMIN"), settings, shop.entry(b.amount)); }),
                 QStringLiteral("该单已审核，不需再审核!"));
        // Only one journal row exists, and its FixNum is the approved document's key.
        QCOMPARE(shop.journalRows(), 1);
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT FixNum FROM FinSyInfo")).toLongLong(), key);
        // The same for two reversals.
        reverseWithEntry(shop.db, k, key, QStringLiteral("ADMIN"), shop.entry(a.amount));
        QCOMPARE(refusal([&] { reverseWithEntry(other, k, key, QStringLiteral("ADMIN"), shop.entry(a.amount)); }),
                 QStringLiteral("该单已经是红冲单据!"));
        QCOMPARE(shop.journalRows(), 2);
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT COUNT(*) FROM qtsk")).toInt(), 2);
        other.close();
    }

    // The red copy: its own key and number, every amount negated, the
    // state, approval and print columns of the reversed document, the
    // operator as handler; the pair nets out in the balances.
    void reversalCopy()
    {
        Shop shop;
        const Kind &k = reimbursement();
        // Amount 800 with offset 300; save derives SjbxMoneys as 800 − 300 = 500.
        const qint64 key = shop.add(k, "800", "300");
        QCOMPARE(shop.doc(k, key).money(QStringLiteral("SjbxMoneys")), Money::fromInt(500));
        markPrinted(shop.db, k, key, QStringLiteral("E02"));
        // Approved by E02 with default Settings, so no money step runs.
        audit(shop.db, k, key, QStringLiteral("E02"), {});
        const Reversal r = reverse(shop.db, k, key, QStringLiteral("ADMIN"));
        const Record orig = shop.doc(k, key);
        // The copy gets a new key, the original number plus "-HC", and each amount negated: −800,
        // −300, −500.
        QVERIFY(r.copy.key().toLongLong() != key);
        QCOMPARE(r.copy.text(QStringLiteral("Skcode")), orig.text(QStringLiteral("Skcode")) + QStringLiteral("-HC"));
        QCOMPARE(r.copy.money(QStringLiteral("SKMoneys")), Money::fromInt(-800));
        QCOMPARE(r.copy.money(QStringLiteral("DikouMoneys")), Money::fromInt(-300));
        QCOMPARE(r.copy.money(QStringLiteral("SjbxMoneys")), Money::fromInt(-500));
        // Both rows end with flags 7: printed 1, approved 2, reversed 4.
        QCOMPARE(r.copy.integer(QStringLiteral("InOutFlags")), qint64(7));
        QCOMPARE(orig.integer(QStringLiteral("InOutFlags")), qint64(7));
        for (const char *c : {"PrintMan", "PrintNum", "PrintDate", "CheckMan", "CheckDate", "SellMan", "InOutDate"})
            QCOMPARE(r.copy.value(QString::fromLatin1(c)), orig.value(QString::fromLatin1(c)));
        // Only the handler differs: the copy takes the reversing operator.
        QCOMPARE(r.copy.text(QStringLiteral("ZDMan")), QStringLiteral("ADMIN"));

        // The range covers every date used, so an empty result under each date basis means the
        // original and its copy cancel out.
        for (int dateKind : {ByDocumentDate, ByPrintDate, ByCheckDate}) {
            BalanceFilter f;
            f.from = QDate(2000, 1, 1);
            f.to = QDate(2100, 1, 1);
            f.dateKind = dateKind;
            QVERIFY2(balances(shop.db, f).isEmpty(), qPrintable(QString::number(dateKind)));
        }
    }

    // The money step is part of the approval's or reversal's transaction: a
    // journal row that cannot be written leaves the document as it was.
    void moneyStepAtomic_data()
    {
        // Each row names the table whose INSERT is made to fail and whether the step is a
        // reversal.
        QTest::addColumn<bool>("reversal");
        QTest::addColumn<QString>("failingTable");
        QTest::newRow("approval, journal fails") << false << "FinSyInfo";
        QTest::newRow("reversal, journal fails") << true << "FinSyInfo";
        QTest::newRow("reversal, copy fails") << true << "qtsk";
    }
    void moneyStepAtomic()
    {
        QFETCH(bool, reversal);
        QFETCH(QString, failingTable);
        Shop shop;
        const Kind &k = otherExpense();
        const qint64 key = shop.add(k, "250");
        markPrinted(shop.db, k, key, QStringLiteral("ADMIN"));
        // Reversal rows approve first with default Settings so only the reversal carries the money
        // step.
        if (reversal) audit(shop.db, k, key, QStringLiteral("ADMIN"), {});
        // Snapshots of flags and log count taken before the failure is armed, to prove nothing
        // changed.
        const qint64 flagsBefore = shop.doc(k, key).integer(QStringLiteral("InOutFlags"));
        const int logBefore = Sql::scalar(shop.db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log")).toInt();
        // From here every INSERT into failingTable fails inside the database.
        TestDb::failOn(shop.db, failingTable, QStringLiteral("INSERT"));
        bool failed = false;
        try {
            // The reversal's journal entry carries −250, the approval's +250.
            if (reversal) reverseWithEntry(shop.db, k, key, QStringLiteral("ADMIN"), shop.entry(Money::fromInt(-250)));
            else auditWithEntry(shop.db, k, key, QStringLiteral("ADMIN"), {true, false}, shop.entry(Money::fromInt(250)));
        } catch (const DbError &) {
            failed = true;
        }
        // The failure surfaces as DbError, not as a rule refusal.
        QVERIFY(failed);
        // Flags, journal, qtsk and z_sys_log are all unchanged, so the log write and the red copy
        // roll back with the journal row.
        QCOMPARE(shop.doc(k, key).integer(QStringLiteral("InOutFlags")), flagsBefore);
        QCOMPARE(shop.journalRows(), 0);
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT COUNT(*) FROM qtsk")).toInt(), 1);
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log")).toInt(), logBefore);
    }

    // When the money step runs, and with what amount.
    void moneyPlan_data()
    {
        // param switches the money step; pay and paid are the expected plan.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<bool>("param");
        QTest::addColumn<bool>("pay");
        QTest::addColumn<QString>("paid");
        // Worked cases: application 0 never pays; parameter off never pays but the amount is still
        // computed; reimbursement 800 − 300 pays 500; a fully offset one (800 − 800 = 0) does not
        // pay; income pays even at 0.
        QTest::newRow("application 0, never") << "application" << "0" << "" << true << false << "0";
        QTest::newRow("application, parameter off") << "application" << "100" << "" << false << false << "100";
        QTest::newRow("application 100") << "application" << "100" << "" << true << true << "100";
        QTest::newRow("reimbursement 800 - 300") << "reimbursement" << "800" << "300" << true << true << "500";
        QTest::newRow("reimbursement fully offset") << "reimbursement" << "800" << "800" << true << false << "0";
        QTest::newRow("income 0 still") << "income" << "0" << "" << true << true << "0";
        QTest::newRow("expense, parameter off") << "expense" << "250" << "" << false << false << "250";
    }
    void moneyPlan()
    {
        QFETCH(QString, kind);
        QFETCH(QString, amount);
        QFETCH(QString, offset);
        QFETCH(bool, param);
        QFETCH(bool, pay);
        QFETCH(QString, paid);
        Shop shop;
        const Kind &k = kindNamed(kind);
        // The byte arrays keep the Latin-1 data alive while add reads constData.
        const QByteArray a = amount.toLatin1(), o = offset.toLatin1();
        const qint64 key = shop.add(k, a.constData(), offset.isEmpty() ? nullptr : o.constData());
        markPrinted(shop.db, k, key, QStringLiteral("ADMIN"));
        const Plan p = planAudit(shop.db, k, key, QStringLiteral("ADMIN"), {param, false});
        QCOMPARE(p.pay, pay);
        QCOMPARE(p.amount, Money::parse(paid));
        // Approved with default Settings, so no journal row; planReverse is then taken on the
        // approved document.
        audit(shop.db, k, key, QStringLiteral("ADMIN"), {});
        // The reversal plan mirrors the approval's: same pay decision, negated amount, and the
        // number with "-HC" appended.
        const Plan r = planReverse(shop.db, k, key, {param, false});
        QCOMPARE(r.pay, pay);
        QCOMPARE(r.amount, -Money::parse(paid));
        QCOMPARE(r.number, p.number + QStringLiteral("-HC"));
    }

    // Parameter 30: the applicant (or the handler of income and expenses)
    // cannot approve his own document, whoever made it.
    void selfApproval_data()
    {
        // Applications and income refuse with different wording, one naming the applicant, the
        // other the handler.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("application") << "application" << "不能审核申请人为自己的单据!";
        QTest::newRow("income") << "income" << "不能审核经办人为自己的单据!";
    }
    void selfApproval()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        Shop shop;
        const Kind &k = kindNamed(kind);
        // E02 is the document's person, while ADMIN saved and printed it.
        const qint64 key = shop.add(k, "100", nullptr, QStringLiteral("E02"));
        markPrinted(shop.db, k, key, QStringLiteral("ADMIN"));
        // With the check on, both the plan and the approval are refused and the flags stay at 1
        // (printed only).
        QCOMPARE(refusal([&] { planAudit(shop.db, k, key, QStringLiteral("E02"), {false, true}); }), message);
        QCOMPARE(refusal([&] { audit(shop.db, k, key, QStringLiteral("E02"), {false, true}); }), message);
        QCOMPARE(shop.doc(k, key).integer(QStringLiteral("InOutFlags")), qint64(1));
        // With the check off, the same operator approves his own document.
        QCOMPARE(refusal([&] { audit(shop.db, k, key, QStringLiteral("E02"), {false, false}); }), QString());
    }

    // Input checks in the window's order, each naming its field.
    void validation_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("clear");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("application title") << "application" << "SKtite" << "申请名称不能为空!" << "SKtite";
        QTest::newRow("application depart") << "application" << "DepartID" << "部门不能为空!" << "DepartID";
        QTest::newRow("application person") << "application" << "SellMan" << "申请人不能为空!" << "SellMan";
        QTest::newRow("reimbursement amount") << "reimbursement" << "SKMoneys" << "报销金额输入不正确!" << "SKMoneys";
        QTest::newRow("income type") << "income" << "Danjutype" << "单据类型不能为空!" << "Danjutype";
        QTest::newRow("income method") << "income" << "SKtype" << "收款方式不能为空!" << "SKtype";
        QTest::newRow("expense handler") << "expense" << "SellMan" << "经办人不能为空!" << "SellMan";
    }
    void validation()
    {
        QFETCH(QString, kind);
        QFETCH(QString, clear);
        QFETCH(QString, message);
        QFETCH(QString, field);
        // Every field any kind checks is filled, then one is cleared; validate must throw
        // InputError with that field's message and name.
        Record r(&table());
        r.setValue(QStringLiteral("SKtite"), QStringLiteral("x"));
        r.setValue(QStringLiteral("DepartID"), 1);
        r.setValue(QStringLiteral("SellMan"), QStringLiteral("E01"));
        r.setValue(QStringLiteral("ZDMan"), QStringLiteral("E01"));
        r.setValue(QStringLiteral("SKMoneys"), QVariant::fromValue(Money::fromInt(1)));
        r.setValue(QStringLiteral("SKtype"), 1);
        r.setValue(QStringLiteral("Danjutype"), 1);
        r.setValue(clear, QVariant());
        try {
            // validate takes only the kind and record, with no database.
            validate(kindNamed(kind), r);
            QFAIL("accepted");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(e.field(), field);
        }
    }

    // Balances per applicant: before the period, in it, and the totals.
    void balanceSums()
    {
        Shop shop;
        const QDateTime early(QDate(2025, 2, 1), QTime(9, 0)), inside(QDate(2025, 3, 10), QTime(9, 0));
        // For E01: applications of 1000 before the period and 200 inside; a reimbursement of 800
        // with offset 300 inside; one of 50 with no offset before. None are printed or approved.
        shop.add(expenseApplication(), "1000", nullptr, QStringLiteral("E01"), early);
        shop.add(expenseApplication(), "200", nullptr, QStringLiteral("E01"), inside);
        shop.add(reimbursement(), "800", "300", QStringLiteral("E01"), inside);
        shop.add(reimbursement(), "50", nullptr, QStringLiteral("E01"), early);
        BalanceFilter f;
        f.from = QDate(2025, 3, 1);
        f.to = QDate(2025, 3, 10);   // the whole last day counts
        const QVector<BalanceRow> rows = balances(shop.db, f);
        // A single row, since only E01 has documents.
        QCOMPARE(rows.size(), 1);
        const BalanceRow &r = rows.first();
        QCOMPARE(r.code, QStringLiteral("E01"));
        // initMoney 1000 counts earlier applications, ywMoney 200 in-period ones, skMoney 300 the
        // in-period offset; yue = 1000 + 200 − 300 = 900.
        QCOMPARE(r.initMoney, Money::fromInt(1000));
        QCOMPARE(r.ywMoney, Money::fromInt(200));
        QCOMPARE(r.skMoney, Money::fromInt(300));
        QCOMPARE(r.yue, Money::fromInt(900));
        // Reimbursed 50 before and 800 inside; paid = 800 − 300 = 500; totals 50 + 800 = 850 and
        // 50 + 500 = 550.
        QCOMPARE(r.oldReimbursed, Money::fromInt(50));
        QCOMPARE(r.reimbursed, Money::fromInt(800));
        QCOMPARE(r.paid, Money::fromInt(500));
        QCOMPARE(r.totalReimbursed, Money::fromInt(850));
        QCOMPARE(r.totalPaid, Money::fromInt(550));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestApprovable)
#include "tst_approvable.moc"
