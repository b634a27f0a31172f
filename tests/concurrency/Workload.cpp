/*
 * Drives a small shop's counter work through the same services the screens use, one randomly
 * chosen step at a time. prepare generates a tiny shop and switches on the settings the workload
 * relies on. It then seeds vouchers, printed income documents, queued messages, stocktakes and
 * scarce stock, and returns the shop that load reads back. load rebuilds that view by query on any
 * connection. run maps a Step to a helper that draws every choice from the caller's generator. It
 * counts the step as done when work was found, or as refused when a RuleError escapes; cash-moving
 * helpers post a journal entry whose before or after callback updates the business record.
 */
#include "Workload.h"

#include "admin/Generator.h"
#include "cash/CashJournal.h"
#include "core/CommonServices.h"
#include "customers/TopUpService.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "finance/ApprovableDocuments.h"
#include "rental/RentalService.h"
#include "rental/RentalTable.h"
#include "sms/SmsQueue.h"
#include "sms/SmsWorker.h"
#include "stock/StockLedger.h"
#include "stock/StockTables.h"
#include "stock/Stocktake.h"
#include "trade/LineDocumentService.h"
#include "vouchers/VoucherService.h"

#include <QSqlQuery>

namespace Workload {

namespace {

// Every record, journal entry and service call of the workload is made in this user's name.
const QString kUser = QStringLiteral("ADMIN");
// Wraps a Latin-1 field name as the QString that Record's setters and getters take.
QString c(const char *name) { return QString::fromLatin1(name); }

// Gives a value in [0, n) from the shared generator, e.g. n = 3 and a draw of 10 gives 1. An n of
// 0 or 1 returns 0 without advancing the generator.
int below(std::mt19937_64 &rng, int n) { return n <= 1 ? 0 : int(rng() % quint64(n)); }

// Collects the first column of every row as an integer, in the query's order; a query with no rows
// gives an empty list.
QList<qint64> ids(const Database &db, const QString &sql, const QVariantList &binds = {})
{
    QList<qint64> out;
    QSqlQuery q = Sql::exec(db, sql, binds);
    while (q.next()) out << q.value(0).toLongLong();
    return out;
}

// One of the workload's orders in a state the step wants, by the condition
// given; 0 when there is none.
qint64 someOrder(const Database &db, const Shop &shop, const QString &condition, std::mt19937_64 &rng)
{
    // Only the 20 newest matching orders from shop.since on are candidates, so stations often land
    // on the same orders. condition is spliced into the SQL text, not bound.
    const QList<qint64> found = ids(db, QStringLiteral("SELECT FixNum FROM CarRepInfo WHERE CarBeginDate >= ? AND ") + condition
                                            + QStringLiteral(" ORDER BY FixNum DESC LIMIT 20"), {shop.since});
    // Picks uniformly among what was found: 5 rows give an index from 0 to 4.
    return found.isEmpty() ? 0 : found.at(below(rng, int(found.size())));
}

// Builds a rent-kind receipt tied to the order's number, car code and customer, with the whole
// amount on one cash line to the shop's account. refundDeposit passes a negative amount, which
// goes unchanged into both amount and the cash line.
CashJournal::JournalEntry receipt(const Shop &shop, const Record &order, Money amount, const QString &title)
{
    CashJournal::JournalEntry e;
    e.direction = CashJournal::Receipt;
    e.syType = CashJournal::RentKind;
    e.fixNum = order.integer(c("FixNum"));
    e.carCode = order.text(c("CarCode"));
    e.customCode = order.text(c("CustomCode"));
    e.userName = order.text(c("UserName"));
    e.departId = shop.depart;
    e.syMan = kUser;
    e.inputMan = kUser;
    e.amount = amount;
    e.cash = {shop.account, amount};
    e.comeNote = title;
    return e;
}

void openOrder(const Database &db, const Shop &shop, std::mt19937_64 &rng)
{
    const Customer &who = shop.customers.at(below(rng, int(shop.customers.size())));
    const QDateTime t = db.serverNow();
    // Begins on a whole hour within the next 144 hours. At 14:37 with a draw of 30, the order
    // begins at 20:00 the next day.
    const QDateTime begin = QDateTime(t.date(), QTime(t.time().hour(), 0)).addSecs(3600 * qint64(below(rng, 24 * 6)));
    // Lasts one to three days at 50 a day, so a 2-day order carries 100 rent beside the fixed 300
    // deposit.
    const int days = 1 + below(rng, 3);
    Record r(&Rental::carRepInfo());
    r.setValue(c("DepartID"), shop.depart);
    r.setValue(c("CustomCode"), who.code);
    r.setValue(c("UserName"), who.name);
    r.setValue(c("MobilePhone"), who.tel.isEmpty() ? QStringLiteral("139") : who.tel);
    // Takes the plate from the few that load keeps (at most three), so overlapping periods on one
    // vehicle are common across stations and run into the clash rule.
    r.setValue(c("CarCPH"), shop.plates.at(below(rng, int(shop.plates.size()))));
    r.setValue(c("QixianType"), RentalPricing::modeText(RentalPricing::Mode::Day));
    r.setValue(c("CarBeginDate"), begin);
    r.setValue(c("CarEndDate"), begin.addDays(days));
    r.setValue(c("YajinMoneys"), QVariant::fromValue(Money::fromInt(300)));
    r.setValue(c("CarDayPrice"), QVariant::fromValue(Money::fromInt(50)));
    r.setValue(c("ZujinMoneys"), QVariant::fromValue(Money::fromInt(50) * qint64(days)));
    // Parameter 37 is on: a clash is refused, never left for a question.
    const RentalService::SaveResult res = RentalService::P_RepZulinInfoSave(db, {r, false}, kUser);
    // A result that was not saved becomes a DbError rather than a RuleError, so run does not count
    // it as a refusal.
    if (!res.saved) throw DbError(QStringLiteral("a clash was asked about in the refusing mode"));
}

// Whether the step found something to work on.
bool collectDeposit(const Database &db, const Shop &shop, std::mt19937_64 &rng)
{
    // Candidates have bit 8 of DanjuFlags clear; refundDeposit picks those with it set, so the bit
    // separates the two steps' orders.
    const qint64 id = someOrder(db, shop, QStringLiteral("(DanjuFlags & 8) = 0"), rng);
    if (!id) return false;
    const Record o = *RentalService::load(db, id);
    const Money amount = o.money(c("YajinMoneys"));
    CashJournal::BusinessChange change;
    // The callback receives the entry as posted, so the order records the receipt number that post
    // assigned.
    change.after = [id, amount](const Database &d, const CashJournal::JournalEntry &e) {
        RentalService::applyDepositCollection(d, id, amount, e.number, kUser, amount);
    };
    // Numbered from the receipt series; the fixed title becomes the entry's note.
    CashJournal::post(db, receipt(shop, o, amount, QStringLiteral("租赁收押金")), CashJournal::ReceiptNumber, change);
    return true;
}

bool refundDeposit(const Database &db, const Shop &shop, std::mt19937_64 &rng)
{
    const qint64 id = someOrder(db, shop, QStringLiteral("(DanjuFlags & 8) <> 0"), rng);
    if (!id) return false;
    const Record o = *RentalService::load(db, id);
    // A third of the deposit or more: a few refunds of one order meet the limit.
    const Money amount = Money::fromInt(100 + 10 * below(rng, 11));
    RentalService::RefundRequest r;
    r.orderId = id;
    r.amount = amount;
    CashJournal::BusinessChange change;
    // The refund is saved through the order's refund service inside the after callback, with the
    // request copied into the lambda.
    change.after = [r](const Database &d, const CashJournal::JournalEntry &) { RentalService::P_RepZulinInfoSave_Tuiya(d, r, kUser); };
    // Money() - amount negates the refund, so 140 becomes -140 on the receipt.
    CashJournal::post(db, receipt(shop, o, Money() - amount, QStringLiteral("租赁退押金")), CashJournal::ReceiptNumber, change);
    return true;
}

void topUp(const Database &db, const Shop &shop, std::mt19937_64 &rng)
{
    // Only the first four customers get top-ups, the same four whose balances payRent spends.
    const Customer &who = shop.customers.at(below(rng, 4));
    TopUpService::TopUp t;
    t.mode = TopUpService::TopUpMode;
    t.customId = who.id;
    t.searchText = who.code;
    t.departId = shop.depart;
    t.handlerCode = kUser;
    t.date = db.serverNow().date();
    t.points = Money();
    // Tops up 20 to 100 in steps of 20, with points left at zero.
    t.amount = Money::fromInt(20 * (1 + below(rng, 5)));
    t.userId = kUser;
    // Unlike the journal posts, the top-up write is wrapped in inTransaction here.
    inTransaction(db, [&] { TopUpService::write(db, t); });
}

// A rent collection paid from the customer's balance or with a voucher.
bool payRent(const Database &db, const Shop &shop, std::mt19937_64 &rng, const QString &voucher)
{
    // Candidates have bit 4 of DanjuFlags clear.
    const qint64 id = someOrder(db, shop, QStringLiteral("(DanjuFlags & 4) = 0"), rng);
    if (!id) return false;
    const Record o = *RentalService::load(db, id);
    // Starts as a zero-amount receipt. Amount and cash are replaced below, so no cash changes
    // hands.
    CashJournal::JournalEntry e = receipt(shop, o, Money(), QStringLiteral("租赁收款"));
    Money amount;
    if (voucher.isEmpty()) {
        // The order's customer pays from the balance the top-ups filled.
        const Customer &who = shop.customers.at(below(rng, 4));
        // Charges 30 to 80 in steps of 10 to the chosen customer's balance through balanceOffset.
        amount = Money::fromInt(30 + 10 * below(rng, 6));
        e.customCode = who.code;
        e.customId = who.id;
        e.balanceOffset = amount;
    } else {
        // Uses a fixed 20, the value prepare issues every voucher with.
        amount = Money::fromInt(20);
        e.voucherCodes = voucher;
        e.voucherMoney = amount;
    }
    e.amount = amount;
    // Clears the cash line so the money comes only from the balance offset or the voucher.
    e.cash = {};
    CashJournal::BusinessChange change;
    // Records the collection against the order under the number that post assigned to the entry.
    change.after = [id, amount](const Database &d, const CashJournal::JournalEntry &je) {
        RentalService::applyRentCollection(d, id, amount, je.number, kUser);
    };
    CashJournal::post(db, e, CashJournal::ReceiptNumber, change);
    return true;
}

// Builds a journal entry for an approvable document. Direction, kind and note come from the
// document kind, SkRecnum goes into fixNum and the plan's number into carCode, and the plan's
// amount goes wholly to the shop's cash account.
CashJournal::JournalEntry documentEntry(const Shop &shop, const Approvable::Kind &kind, const Approvable::Plan &plan)
{
    CashJournal::JournalEntry e;
    e.direction = kind.direction;
    e.syType = kind.syType;
    e.fixNum = plan.document.integer(c("SkRecnum"));
    e.carCode = plan.number;
    e.departId = shop.depart;
    e.syMan = kUser;
    e.inputMan = kUser;
    e.amount = plan.amount;
    e.cash = {shop.account, plan.amount};
    e.comeNote = kind.auditTitle;
    return e;
}

void approveDocument(const Database &db, const Shop &shop, std::mt19937_64 &rng, bool reverse)
{
    const Approvable::Kind &kind = Approvable::otherIncome();
    // Draws any of the printed income documents independently on each station, so two stations can
    // approve or reverse one document at the same time.
    const qint64 key = shop.incomeDocs.at(below(rng, int(shop.incomeDocs.size())));
    const Approvable::Settings settings{true, false};
    if (reverse) {
        // The plan is read first only to give the entry its amount and number before the reversal
        // is made with it.
        const Approvable::Plan plan = Approvable::planReverse(db, kind, key, settings);
        // The plan of a reversal already carries the negative amount.
        CashJournal::JournalEntry e = documentEntry(shop, kind, plan);
        // Replaces the audit title that documentEntry set.
        e.comeNote = kind.reverseTitle;
        Approvable::reverseWithEntry(db, kind, key, kUser, e);
    } else {
        const Approvable::Plan plan = Approvable::planAudit(db, kind, key, kUser, settings);
        Approvable::auditWithEntry(db, kind, key, kUser, settings, documentEntry(shop, kind, plan));
    }
}


// ---- goods

Trade::GridLine goodsLine(qint64 goods, Money quantity, Money price)
{
    // Builds a grid line holding only the goods, quantity and sale price; every other field keeps
    // its default.
    Trade::GridLine g;
    g.line.goodsCode = goods;
    g.line.amount = quantity;
    g.line.salePrice = price;
    return g;
}

// Builds a stock in/out header at the shop's store and department, dated by the server clock. With
// a customer, it also records the buyer and sets ReceMoneys to the lines' total amount; without
// one (restock, setScarceStock), those fields stay unset.
Record tradeHeader(const Database &db, const Shop &shop, const Customer *who, const QVector<Trade::GridLine> &lines)
{
    Record h(&Stock::storeGoodsInOut());
    h.setValue(c("StoreID"), shop.store);
    h.setValue(c("DepartID"), shop.depart);
    h.setValue(c("SellMan"), kUser);
    h.setValue(c("InOutDate"), db.serverNow());
    if (who) {
        h.setValue(c("CustomID"), who->id);
        h.setValue(c("CustomCode"), who->code);
        h.setValue(c("UserName"), who->name);
        h.setValue(c("ReceMoneys"), QVariant::fromValue(Trade::totalsOf(lines).amount));
    }
    return h;
}

// A sale's collection through the journal, the document's collected money
// raised in the same transaction (refused beyond what is still owed).
void collect(const Database &db, const Shop &shop, const LineDocumentService::Owed &owed, qint64 key, Money amount)
{
    CashJournal::JournalEntry e;
    e.direction = CashJournal::Receipt;
    e.syType = CashJournal::SaleKind;
    e.fixNum = key;
    e.carCode = owed.number;
    e.customCode = owed.customCode;
    e.departId = shop.depart;
    e.syMan = kUser;
    e.inputMan = kUser;
    e.amount = amount;
    e.cash = {shop.account, amount};
    e.comeNote = QStringLiteral("销售收款");
    CashJournal::BusinessChange change;
    // Hooked as before, the change adds the entry's amount to the sale's collected money using the
    // row about to be posted.
    change.before = [key](const Database &d, CashJournal::JournalEntry &row) { LineDocumentService::addCollected(d, key, *row.amount); };
    CashJournal::post(db, e, CashJournal::SaleNumber, change);
}

// Saves a document of the kind and prints it with its audit; a print the
// audit check refuses leaves the document unprinted, and the counter
// deletes it again so its lines no longer hold the goods.
QVariant saveAndAudit(const Database &db, int type, const Record &header, const QVector<Trade::GridLine> &lines,
                      const LineDocumentService::AlsoDo &also = {})
{
    const Trade::LineDocumentKind &kind = Trade::lineDocumentKind(type);
    // Saves with no existing key given; the returned key is what the print, the removal and the
    // caller use.
    const QVariant key = LineDocumentService::save(db, kind, std::nullopt, header, lines, kUser).key;
    try {
        // The also callback, when sellGoods sets one, runs as part of this print.
        LineDocumentService::markPrinted(db, kind, key, kUser, true, also);
    } catch (const RuleError &) {
        // Only a RuleError removes the saved document and is rethrown for run to count. Any other
        // exception leaves the document in place.
        LineDocumentService::remove(db, kind, key, kUser);
        throw;
    }
    return key;
}

// One or two of the scarce goods, one or two units each; now and then the
// whole sale is collected in the print's transaction.
bool sellGoods(const Database &db, const Shop &shop, std::mt19937_64 &rng)
{
    // Without scarce goods or a store, nothing is sold and the step counts as not done.
    if (shop.scarceGoods.isEmpty() || shop.store <= 0) return false;
    QVector<Trade::GridLine> lines;
    const int first = below(rng, int(shop.scarceGoods.size()));
    // The first line sells 1 or 2 units at 35.
    lines << goodsLine(shop.scarceGoods.at(first), Money::fromInt(1 + below(rng, 2)), Money::fromInt(35));
    if (below(rng, 3) == 0)
        lines << goodsLine(shop.scarceGoods.at((first + 1) % shop.scarceGoods.size()), Money::fromInt(1), Money::fromInt(20));
    const Customer &who = shop.customers.at(below(rng, int(shop.customers.size())));
    LineDocumentService::AlsoDo also;
    // Half of the sales also collect their full owed amount during the print.
    if (below(rng, 2) == 0)
        also = [&shop](const Database &d, const Record &doc) {
            const qint64 key = doc.integer(c("InOutRecnum"));
            const auto owed = LineDocumentService::owed(d, key, {Stock::Sale});
            // Nothing is collected when the sale is not found or owes nothing.
            if (owed && (owed->amount > Money())) collect(d, shop, *owed, key, owed->amount);
        };
    saveAndAudit(db, Stock::Sale, tradeHeader(db, shop, &who, lines), lines, also);
    return true;
}

// Collects all or half of what one of the latest audited sales still owes;
// several counters often pick the same sale.
bool collectSale(const Database &db, const Shop &shop, std::mt19937_64 &rng)
{
    // Sale documents with bit 4 set, dated from shop.since on, with more than 0.00005 still owed.
    // Only the two newest are kept, so stations often collect on the same sale.
    const QList<qint64> open = ids(db, QStringLiteral("SELECT InOutRecnum FROM StoreGoodsInOut WHERE InOutType = 2 AND (InOutFlags & 4) <> 0 "
                                                      "AND InOutDate >= ? AND COALESCE(DJMoneys, 0) - COALESCE(SYmoneys, 0) > 0.00005 "
                                                      "ORDER BY InOutRecnum DESC LIMIT 2"),
                                   {shop.since});
    if (open.isEmpty()) return false;
    const qint64 key = open.at(below(rng, int(open.size())));
    const auto owed = LineDocumentService::owed(db, key, {Stock::Sale});
    // Re-reads the owed amount through the service, which can now be zero if another station has
    // just collected the sale.
    if (!owed || !(owed->amount > Money())) return false;
    // Collects either the whole owed amount or half of it rounded to two decimals: 70 owed gives
    // 70 or 35.
    const Money amount = below(rng, 2) == 0 ? owed->amount : owed->amount.dividedBy(Money::fromInt(2)).rounded(2);
    collect(db, shop, *owed, key, amount);
    return true;
}

// A purchase of a few units of one scarce goods item, audited at its print.
bool restock(const Database &db, const Shop &shop, std::mt19937_64 &rng)
{
    if (shop.scarceGoods.isEmpty() || shop.store <= 0) return false;
    const qint64 goods = shop.scarceGoods.at(below(rng, int(shop.scarceGoods.size())));
    // Only once the shelf is nearly empty, so the goods stay scarce.
    if (StockLedger::fn_StoreNumber_DQ(db, shop.store, goods, QStringLiteral("完好")) > Money::fromInt(1)) return false;
    // Buys 2 or 3 units at 12 each, with no customer on the header.
    const QVector<Trade::GridLine> lines{goodsLine(goods, Money::fromInt(2 + below(rng, 2)), Money::fromInt(12))};
    saveAndAudit(db, Stock::PurchaseReceipt, tradeHeader(db, shop, nullptr, lines), lines);
    return true;
}

// Brings every scarce goods item to `units` on hand through audited
// purchases and sales.
void setScarceStock(const Database &db, const Shop &shop, int units)
{
    // Sells off any excess and buys in any shortage, with one audited document per goods item.
    // With units = 3, 5 on hand gives a sale of 2 and 1 on hand gives a purchase of 2.
    for (qint64 goods : shop.scarceGoods) {
        const Money have = StockLedger::fn_StoreNumber_DQ(db, shop.store, goods, QStringLiteral("完好"));
        const Money diff = have - Money::fromInt(units);
        // Goods already at the target get no document.
        if (diff.isZero()) continue;
        const QVector<Trade::GridLine> lines{goodsLine(goods, (diff > Money()) ? diff : Money() - diff, Money::fromInt(10))};
        saveAndAudit(db, (diff > Money()) ? Stock::Sale : Stock::PurchaseReceipt, tradeHeader(db, shop, nullptr, lines), lines);
    }
}

} // namespace

QString stepName(int step)
{
    // Indexed by Step, so the order must follow the enum and step must be below StepCount.
    static const char *names[] = {"open order", "collect deposit", "refund deposit", "top up", "spend balance", "use voucher",
                                  "approve document", "reverse document", "apply stocktake", "claim messages",
                                  "sell goods", "collect sale", "restock"};
    return QString::fromLatin1(names[step]);
}

void Tally::add(const Tally &other)
{
    // Sums counts per step name, adding names this tally lacks. Claimed ids and used voucher codes
    // are appended with duplicates kept, so the test can find a double use.
    for (auto it = other.done.begin(); it != other.done.end(); ++it) done[it.key()] += it.value();
    for (auto it = other.refused.begin(); it != other.refused.end(); ++it) refused[it.key()] += it.value();
    claimed += other.claimed;
    vouchersUsed += other.vouchersUsed;
}

Shop prepare(const Database &db, quint64 seed)
{
    Generator::generate(db, Generator::Scale::Tiny, seed);
    // The refusing double-booking mode; no goods below zero.
    Sql::exec(db, QStringLiteral("UPDATE Sysbase SET ValueInt = 1 WHERE SysID = 37"));
    Sql::exec(db, QStringLiteral("UPDATE Sysbase SET ValueInt = 0 WHERE SysID = 32"));
    // Sales audited at their print, purchases too.
    Sql::exec(db, QStringLiteral("UPDATE Sysbase SET ValueInt = 1 WHERE SysID = 31"));
    Sql::exec(db, QStringLiteral("UPDATE Sysbase SET ValueInt = 0 WHERE SysID = 36"));
    // Loaded now because the adjustments below need the store and the scarce goods.
    Shop shop = load(db);
    if (!shop.scarceGoods.isEmpty()) {
        // The first one may go below zero at save: only the audit guards it.
        Sql::exec(db, QStringLiteral("UPDATE GoodsInfoList SET GoodsFlag = COALESCE(GoodsFlag, 0) | 2 WHERE GoodsCode = ?"),
                  {shop.scarceGoods.first()});
        // Every scarce item starts with three units on hand.
        setScarceStock(db, shop, 3);
    }
    // Vouchers, income documents and messages are all seeded in one transaction.
    inTransaction(db, [&] {
        VoucherService::Values v;
        v.moneys = Money::fromInt(20);
        v.departId = shop.depart;
        v.jsrMan = kUser;
        // Issues the CQ-prefixed codes from 001 to 040, each worth 20; load lists them by that
        // prefix as the shop's vouchers.
        VoucherService::issue(db, VoucherService::codesOfRange(QStringLiteral("CQ"), QStringLiteral("001"), QStringLiteral("040")), v,
                              kUser);
        const Approvable::Kind &kind = Approvable::otherIncome();
        // Saves and prints twelve income documents worth 100 to 111, left unapproved; load finds
        // them by their title.
        for (int i = 0; i < 12; ++i) {
            Record r(&Approvable::table());
            r.setValue(c("InOutType"), kind.inOutType);
            r.setValue(c("InOutDate"), db.serverNow());
            r.setValue(c("SKtite"), QStringLiteral("场地租金"));
            r.setValue(c("SKMoneys"), QVariant::fromValue(Money::fromInt(100 + i)));
            r.setValue(c("SKtype"), 1);
            r.setValue(c("Danjutype"), 1);
            r.setValue(c("DepartID"), shop.depart);
            r.setValue(c("SellMan"), kUser);
            const qint64 key = Approvable::save(db, kind, std::nullopt, r, kUser).key.toLongLong();
            Approvable::markPrinted(db, kind, key, kUser);
        }
        // Queues 200 manual messages to distinct numbers, the index zero-padded to four digits: i
        // = 7 gives the suffix 0007.
        for (int i = 0; i < 200; ++i)
            SmsQueue::enqueue(db, kUser, QStringLiteral("1390000%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("取车提醒"), SmsQueue::Manual,
                              QString());
    });
    // Opens one stocktake for each store that has stock rows. Its first three lines get counted
    // quantities, 0 on odd line numbers and 7 on even ones.
    for (qint64 store : ids(db, QStringLiteral("SELECT DISTINCT StoreID FROM StoreGoodsShu ORDER BY StoreID"))) {
        const qint64 pd = Stocktake::P_StoreNumber_Pandian(db, kUser, store, db.serverNow());
        QVector<Stocktake::LineEdit> edits;
        for (qint64 line : ids(db, QStringLiteral("SELECT PDRecNum FROM StorePDDetail WHERE PDID = ? ORDER BY PDRecNum LIMIT 3"), {pd}))
            edits.append({line, QVariant::fromValue(Money::fromInt(line % 2 ? 0 : 7)), QVariant()});
        Stocktake::saveCounted(db, pd, edits, kUser);
    }
    // Reloaded so the returned shop includes the vouchers, documents, stocktakes and stock set up
    // above.
    shop = load(db);
    return shop;
}

Shop load(const Database &db)
{
    Shop shop;
    // Takes the lowest department and account ids.
    shop.depart = Sql::scalar(db, QStringLiteral("SELECT MIN(DepartID) FROM CarListInfo")).toLongLong();
    shop.account = Sql::scalar(db, QStringLiteral("SELECT MIN(KemuID) FROM CanshuInit")).toLongLong();
    QSqlQuery p = Sql::exec(db, QStringLiteral("SELECT CarCPH FROM CarListInfo ORDER BY CarCPH LIMIT 3"));
    while (p.next()) shop.plates << p.value(0).toString();
    // Takes the eight lowest customer ids; topUp and payRent use only the first four.
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT CustomID, CustomCode, CustomName, CustomTel FROM CustomInfo ORDER BY CustomID LIMIT 8"));
    while (q.next()) shop.customers.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    QSqlQuery v = Sql::exec(db, QStringLiteral("SELECT DjCode FROM CashCouponInfo WHERE DjCode LIKE 'CQ%' ORDER BY DjCode"));
    while (v.next()) shop.vouchers << v.value(0).toString();
    shop.incomeDocs = ids(db, QStringLiteral("SELECT SkRecnum FROM qtsk WHERE SKtite = '场地租金' ORDER BY SkRecnum"));
    shop.counts = ids(db, QStringLiteral("SELECT PDID FROM StorePD ORDER BY PDID"));
    // The warehouse of the first stock document and its last three goods.
    QSqlQuery w = Sql::exec(db, QStringLiteral("SELECT StoreID FROM StoreGoodsInOut ORDER BY InOutRecnum LIMIT 1"));
    if (w.next()) {
        shop.store = w.value(0).toLongLong();
        // Keeps the three highest goods codes in that warehouse. With no stock document, store
        // stays 0 and scarceGoods stays empty, and the goods steps then do nothing.
        shop.scarceGoods = ids(db, QStringLiteral("SELECT GoodsCode FROM StoreGoodsShu WHERE StoreID = ? ORDER BY GoodsCode DESC LIMIT 3"),
                               {shop.store});
    }
    // The generated period ends yesterday: the workload's orders are the
    // ones that begin from today on.
    shop.since = QDateTime(db.serverNow().date(), QTime(0, 0));
    return shop;
}

// Picks uniformly among the listed entries. OpenOrder appears twice, so it comes up 2 times in 10.
int saverStep(std::mt19937_64 &rng)
{
    static const int steps[] = {OpenOrder, OpenOrder, CollectDeposit, RefundDeposit, TopUp, SpendBalance, UseVoucher,
                                SellGoods, CollectSale, Restock};
    return steps[below(rng, int(std::size(steps)))];
}

void run(const Database &db, const Shop &shop, int step, std::mt19937_64 &rng, const QString &worker, Tally &tally)
{
    const QString name = stepName(step);
    try {
        // Stays true for helpers that always act. Helpers that can find nothing set it false,
        // which leaves both done and refused unchanged.
        bool worked = true;
        switch (step) {
        case OpenOrder: openOrder(db, shop, rng); break;
        case CollectDeposit: worked = collectDeposit(db, shop, rng); break;
        case RefundDeposit: worked = refundDeposit(db, shop, rng); break;
        case TopUp: topUp(db, shop, rng); break;
        case SpendBalance: worked = payRent(db, shop, rng, QString()); break;
        case UseVoucher: {
            // Draws from the whole voucher list whether or not the code was used before; the code
            // is recorded only when the post returns.
            const QString code = shop.vouchers.at(below(rng, int(shop.vouchers.size())));
            worked = payRent(db, shop, rng, code);
            if (worked) tally.vouchersUsed << code;
            break;
        }
        case ApproveDocument: approveDocument(db, shop, rng, false); break;
        case ReverseDocument: approveDocument(db, shop, rng, true); break;
        case ApplyStocktake:
            // Any listed stocktake may be applied, again by several stations at once.
            if (shop.counts.isEmpty()) worked = false;
            else Stocktake::apply(db, shop.counts.at(below(rng, int(shop.counts.size()))), kUser);
            break;
        case SellGoods: worked = sellGoods(db, shop, rng); break;
        case CollectSale: worked = collectSale(db, shop, rng); break;
        case Restock: worked = restock(db, shop, rng); break;
        case ClaimMessages: {
            SmsWorker::Options o;
            o.workerId = worker;
            // Claims up to three messages under this station's worker id; the ids go into the
            // tally for the duplicate check.
            o.batch = 3;
            const QList<qint64> got = SmsWorker::claim(db, o);
            tally.claimed += got;
            worked = !got.isEmpty();
            break;
        }
        }
        if (worked) ++tally.done[name];
    } catch (const RuleError &) {
        ++tally.refused[name];
    }
}

} // namespace Workload
