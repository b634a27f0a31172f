/*
 * Seeds a database with demo approvable documents and invoices inside one transaction. For each of
 * the four approvable kinds it saves four documents and carries them through save, print, approval
 * with a cash journal entry and red reversal, so each ends in a later state than the one before.
 * It then saves four invoices and leaves one untouched, one printed, one reconciled and one
 * voided. The department and cash account are looked up by fixed codes first, and nothing is
 * written when either one is missing.
 */
#include "finance/FinanceDemo.h"
#include "finance/ApprovableDocuments.h"
#include "finance/InvoiceService.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"

namespace {

// Runs a one-parameter scalar query. A missing row gives a null QVariant, whose toLongLong() is 0,
// and the caller treats that as not found.
qint64 idOf(const Database &db, const char *sql, const char *value)
{
    return Sql::scalar(db, QString::fromLatin1(sql), {QString::fromLatin1(value)}).toLongLong();
}

} // namespace

void fillFinanceDemo(const Database &db)
{
    const qint64 store = idOf(db, "SELECT DepartID FROM Department WHERE DepartCode = ?", "MD01");
    const qint64 cash = idOf(db, "SELECT KemuID FROM CanshuInit WHERE KemuCode = ?", "XJ01");
    // Both lookups are checked before the transaction opens. A non-positive id means the demo base
    // data is absent, so the function returns without writing anything.
    if (store <= 0 || cash <= 0) return;
    TransactionGuard tx(db);
    const QString admin = QStringLiteral("ADMIN");
    const QDateTime now = db.serverNow();
    // Builds the journal entry for an approval or a reversal. The cash side carries the same
    // amount as the entry total, all of it on the one cash account.
    const auto entry = [&](const Money &amount) {
        CashJournal::JournalEntry e;
        e.departId = store;
        e.syMan = QStringLiteral("0001");
        e.inputMan = admin;
        e.syDate = now;
        e.amount = amount;
        e.cash = {cash, amount};
        return e;
    };
    int n = 0;
    for (const Approvable::Kind *k : {&Approvable::expenseApplication(), &Approvable::reimbursement(), &Approvable::otherIncome(),
                                      &Approvable::otherExpense()}) {
        // 0 saved, 1 printed, 2 approved and paid, 3 reversed
        for (int state = 0; state < 4; ++state) {
            Record r(&Approvable::table());
            r.setValue(QStringLiteral("SKtite"), k->caption);
            // ++n runs across all kinds, so each document is dated one day earlier than the last:
            // 16 documents, dated from 1 to 16 days ago.
            r.setValue(QStringLiteral("InOutDate"), now.addDays(-(++n)));
            // Amounts grow with the state: 100, 200, 300 and 400.
            r.setValue(QStringLiteral("SKMoneys"), QVariant::fromValue(Money::fromInt(100 * (state + 1))));
            if (k->inOutType == Approvable::Reimbursement) r.setValue(QStringLiteral("DikouMoneys"), QVariant::fromValue(Money::fromInt(50)));
            r.setValue(QStringLiteral("SKtype"), 1);
            r.setValue(QStringLiteral("Danjutype"), 1);
            r.setValue(QStringLiteral("DepartID"), store);
            r.setValue(QStringLiteral("SellMan"), QStringLiteral("0001"));
            const qint64 key = Approvable::save(db, *k, std::nullopt, r, admin).key.toLongLong();
            if (state >= 1) Approvable::markPrinted(db, *k, key, admin);
            if (state >= 2) {
                // The plan supplies the amount the entry must carry. The same option pair goes to
                // planning and to the audit, so both see the same amount.
                const Approvable::Plan p = Approvable::planAudit(db, *k, key, admin, {true, false});
                Approvable::auditWithEntry(db, *k, key, admin, {true, false}, entry(p.amount));
            }
            if (state == 3) {
                // The reversal plan is read after the approval, so its amount reflects the
                // approved document.
                const Approvable::Plan p = Approvable::planReverse(db, *k, key, {true, false});
                Approvable::reverseWithEntry(db, *k, key, admin, entry(p.amount));
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        Record inv(&InvoiceService::table());
        inv.setValue(QStringLiteral("InvoiceCode"), QStringLiteral("FP%1").arg(1001 + i));
        inv.setValue(QStringLiteral("InvoiceDate"), now.addDays(-i));
        inv.setValue(QStringLiteral("InvoiceType"), i % 3);
        inv.setValue(QStringLiteral("InvoiceInout"), i % 2);
        inv.setValue(QStringLiteral("SumMoneys"), QVariant::fromValue(Money::fromInt(500 + 100 * i)));
        inv.setValue(QStringLiteral("DepartID"), store);
        inv.setValue(QStringLiteral("Summary"), QStringLiteral("租金发票"));
        const qint64 key = InvoiceService::save(db, std::nullopt, inv, admin).toLongLong();
        // The printed state is written straight into the print columns, with a count of 1, instead
        // of through a print job.
        if (i == 1) Sql::exec(db, QStringLiteral("UPDATE FinInvoiceInOut SET PrintMan = ?, PrintDate = ?, PrintNum = 1 WHERE Recnum = ?"), {admin, now, key});
        if (i == 2) InvoiceService::runBatch(db, InvoiceService::Batch::Reconcile, {key}, admin);
        if (i == 3) InvoiceService::voidInvoice(db, key, admin);
    }
    // Nothing above becomes durable before this commit.
    tx.commit();
}
