/*
 * Fills the demo cash journal inside one transaction. It looks up a store, three accounts and one
 * customer by fixed codes, and returns without writing if any is missing. It then posts two
 * receipts, a payment, a receipt partly paid from the customer's balance, a top-up receipt whose
 * business row is written by a hook during the post, and a transfer. Every row is dated relative
 * to the server's current date, and the guard commits only after all posts succeed.
 */
#include "cash/CashDemo.h"
#include "cash/CashJournal.h"
#include "customers/TopUpService.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

using namespace CashJournal;

namespace {

// The single value is read as `qint64`. The caller treats zero or less as not found.
qint64 idOf(const Database &db, const char *sql, const char *value)
{
    return Sql::scalar(db, QString::fromLatin1(sql), {QString::fromLatin1(value)}).toLongLong();
}

} // namespace

void fillCashDemo(const Database &db)
{
    TransactionGuard tx(db);
    const qint64 store = idOf(db, "SELECT DepartID FROM Department WHERE DepartCode = ?", "MD01");
    const qint64 cash = idOf(db, "SELECT KemuID FROM CanshuInit WHERE KemuCode = ?", "XJ01");
    const qint64 bank = idOf(db, "SELECT KemuID FROM CanshuInit WHERE KemuCode = ?", "YH01");
    const qint64 wechat = idOf(db, "SELECT KemuID FROM CanshuInit WHERE KemuCode = ?", "YH02");
    const qint64 customer = idOf(db, "SELECT CustomID FROM CustomInfo WHERE CustomCode = ?", "KH0004");
    // Returning here happens before any post, so nothing is written.
    if (store <= 0 || cash <= 0 || bank <= 0 || wechat <= 0 || customer <= 0) return;
    const QDate today = db.serverNow().date();

    // Builds the fields all demo rows share. For example, a `daysAgo` of 6 dates the row six days
    // before the server's date at 10:30.
    auto entry = [&](int direction, int amount, int daysAgo, const QString &summary) {
        JournalEntry e;
        e.direction = direction;
        e.syType = FreeStandingKind;
        e.departId = store;
        e.syMan = QStringLiteral("0001");
        e.inputMan = QStringLiteral("ADMIN");
        e.syDate = QDateTime(today.addDays(-daysAgo), QTime(10, 30));
        e.amount = Money::fromInt(amount);
        e.comeNote = summary;
        return e;
    };
    // A receipt of 300 is split as 100 to the cash account and 200 to the first bank slot.
    JournalEntry e = entry(Receipt, 300, 6, QStringLiteral("其他收款"));
    e.cash = {cash, Money::fromInt(100)};
    e.banks[0] = {wechat, Money::fromInt(200)};
    e.userName = QStringLiteral("配件零售");
    post(db, e, ReceiptNumber);

    e = entry(Payment, 180, 4, QStringLiteral("其他付款(电费)"));
    e.cash = {cash, Money::fromInt(180)};
    post(db, e, PaymentNumber);

    // A customer pays part of a receipt from the stored balance.
    e = entry(Receipt, 120, 2, QStringLiteral("其他收款"));
    e.customCode = QStringLiteral("KH0004");
    e.customId = customer;
    e.userName = QStringLiteral("吴芳");
    // The 120 is covered by 100 in cash plus 20 taken from the stored balance.
    e.balanceOffset = Money::fromInt(20);
    e.cash = {cash, Money::fromInt(100)};
    post(db, e, ReceiptNumber);

    // A top-up of 500 collected into the bank account, with its movement.
    TopUpService::TopUp t;
    t.customId = customer;
    t.departId = store;
    t.handlerCode = QStringLiteral("0001");
    t.date = today.addDays(-1);
    t.amount = Money::fromInt(500);
    t.points = Money::fromInt(50);
    t.userId = QStringLiteral("ADMIN");
    e = entry(Receipt, 500, 1, QStringLiteral("客户充值提现"));
    // The top-up kind replaces the free-standing kind set by the builder. All 500 goes to the bank
    // account.
    e.syType = TopUpKind;
    e.customCode = QStringLiteral("KH0004");
    e.userName = QStringLiteral("吴芳");
    e.banks[0] = {bank, Money::fromInt(500)};
    BusinessChange topUp;
    // The hook gets the database the post uses and the row before it is written. It writes the
    // top-up and copies its record number and code into `fixNum` and `carCode`, so the journal row
    // refers to it.
    topUp.before = [&](const Database &on, JournalEntry &row) {
        const auto written = TopUpService::write(on, t);
        row.fixNum = written.recnum;
        row.carCode = written.code;
    };
    post(db, e, ReceiptNumber, topUp);

    // Moves 1000 from the cash account to the bank account at 9:00 on the current date.
    Transfer move;
    move.departId = store;
    move.date = QDateTime(today, QTime(9, 0));
    move.man = QStringLiteral("0001");
    move.inputMan = QStringLiteral("ADMIN");
    move.amount = Money::fromInt(1000);
    move.outAccount = cash;
    move.inAccount = bank;
    move.summary = QStringLiteral("现金存银行");
    postTransfer(db, move);
    // Reached only when every post succeeded. An exception above skips the commit.
    tx.commit();
}
