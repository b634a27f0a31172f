/*
 * Writes the sample shop's purchases, sales, returns and their journal rows into a database. A
 * TradeDemo first resolves the store, department, supplier, shop and cash and bank account ids
 * from fixed codes, and fill may only run after prepare has succeeded. fill saves each document
 * through LineDocumentService, posts money against documents through CashJournal, sets agreed
 * dates directly on the document table, marks some journal rows printed and reconciles the
 * collected keys at the end. fillTradeDemo runs all of fill inside one TransactionGuard and
 * reaches commit only when fill returns normally.
 */
#include "trade/TradeDemo.h"

#include "cash/CashJournal.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "printing/PrintService.h"
#include "stock/StockTables.h"
#include "trade/LineDocumentService.h"

#include <QDate>

namespace {

// Operator code used for every save, print mark, journal input and the reconciliation.
const QString kAdmin = QStringLiteral("ADMIN");

// Runs a query with one text parameter and takes its result as a qint64; prepare treats any result
// not above 0 as an absent code.
qint64 idOf(const Database &db, const char *sql, const char *code)
{
    return Sql::scalar(db, QString::fromUtf8(sql), {QString::fromUtf8(code)}).toLongLong();
}

struct Goods {
    qint64 code = 0;
    QString selfCode;
};

class TradeDemo {
public:
    explicit TradeDemo(const Database &db) : m_db(db) {}

    // Resolves the six reference ids and today's date; true only when every id is positive, and
    // fillTradeDemo writes nothing otherwise.
    bool prepare()
    {
        m_store = idOf(m_db, "SELECT StoreID FROM YansecimaKf WHERE TypeFlags = 2 AND TypeCode = ?", "KF01");
        m_depart = idOf(m_db, "SELECT DepartID FROM Department WHERE DepartCode = ?", "MD01");
        m_supplier = idOf(m_db, "SELECT ClientID FROM ClientInfo WHERE ClientCode = ?", "GYS003");
        m_shop = idOf(m_db, "SELECT ClientID FROM ClientInfo WHERE ClientCode = ?", "MD001");
        m_cash = idOf(m_db, "SELECT KemuID FROM CanshuInit WHERE KemuCode = ?", "XJ01");
        m_bank = idOf(m_db, "SELECT KemuID FROM CanshuInit WHERE KemuCode = ?", "YH01");
        // Taken from the server clock, so every sample date is relative to the server's today
        // rather than the local one.
        m_today = m_db.serverNow().date();
        return m_store > 0 && m_depart > 0 && m_supplier > 0 && m_shop > 0 && m_cash > 0 && m_bank > 0;
    }

    // Looks up the goods code by self code on every call and parses the price from text, so
    // line("SP0010", 20, "38") is 20 units at 38; negative amounts build return lines.
    Trade::GridLine line(const char *selfCode, int amount, const char *price) const
    {
        Trade::GridLine g;
        g.line.goodsCode = idOf(m_db, "SELECT GoodsCode FROM GoodsInfoList WHERE SelfCode = ?", selfCode);
        g.line.amount = Money::fromInt(amount);
        g.line.salePrice = Money::parse(QString::fromLatin1(price));
        g.selfCode = QString::fromLatin1(selfCode);
        return g;
    }

    // A purchase or sale document: saved only (Open), printed (Printed) or
    // printed and audited with its stock posted (Audited).
    enum State { Open, Printed, Audited };
    QVariant document(int type, const QVector<Trade::GridLine> &lines, const QString &note, State state = Audited,
                      const QString &source = {})
    {
        // The document kind follows from the type and decides below whether customer fields are
        // filled.
        const auto &kind = Trade::lineDocumentKind(type);
        Record h(&Stock::storeGoodsInOut());
        h.setValue(QStringLiteral("StoreID"), m_store);
        h.setValue(QStringLiteral("DepartID"), m_depart);
        // Types not below Stock::Sale count as sales, with salesman "0001" and the shop as
        // partner; lower types are purchases, with "0002" and the supplier.
        h.setValue(QStringLiteral("SellMan"), type >= Stock::Sale ? QStringLiteral("0001") : QStringLiteral("0002"));
        h.setValue(QStringLiteral("ClientID"), type >= Stock::Sale ? m_shop : m_supplier);
        h.setValue(QStringLiteral("Note"), note);
        // Only returns pass a source, the number of the document the goods came from.
        if (!source.isEmpty()) h.setValue(QStringLiteral("TuiInOutNo"), source);
        if (kind.hasCustomer) {
            // Customer "KH0001" is copied when it exists; when it does not, the customer fields
            // stay unset but ReceMoneys is still written.
            const auto c = Sql::rows(m_db, QStringLiteral("SELECT CustomID, CustomCode, CustomName, CustomTel FROM CustomInfo WHERE CustomCode = ?"),
                                     {QStringLiteral("KH0001")});
            if (!c.isEmpty()) {
                h.setValue(QStringLiteral("CustomID"), c[0].value(0));
                h.setValue(QStringLiteral("CustomCode"), c[0].value(1).toString().trimmed());
                h.setValue(QStringLiteral("UserName"), c[0].value(2).toString().trimmed());
                h.setValue(QStringLiteral("UserTele"), c[0].value(3).toString().trimmed());
            }
            // ReceMoneys is the total amount of the lines, e.g. 2×79 + 1×49 = 207.
            h.setValue(QStringLiteral("ReceMoneys"), QVariant::fromValue(Trade::totalsOf(lines).amount));
        }
        // No existing key is passed, so each call saves a new document; its key is what money,
        // agree and the returns refer to later.
        const QVariant key = LineDocumentService::save(m_db, kind, std::nullopt, h, lines, kAdmin).key;
        // Open stops after the save; Printed marks the document printed without auditing it;
        // Audited marks it printed and audited.
        if (state != Open) LineDocumentService::markPrinted(m_db, kind, key, kAdmin, state == Audited);
        return key;
    }

    // Money taken on (or paid for) a document through the journal, in cash
    // or the bank; `next` is the agreed date of the rest.
    qint64 money(const QVariant &key, int syType, int amount, bool bank, int daysAgo, const QDate &next = {})
    {
        // The journal row copies the document's number, customer code and user name from its first
        // row.
        const auto doc = Sql::rows(m_db, QStringLiteral("SELECT InOutNo, CustomCode, UserName FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {key});
        CashJournal::JournalEntry e;
        // Purchase money is a payment and sales money a receipt, also for the negative refunds of
        // returns.
        e.direction = syType == CashJournal::PurchaseKind ? CashJournal::Payment : CashJournal::Receipt;
        e.syType = syType;
        e.fixNum = key.toLongLong();
        e.carCode = doc[0].value(0).toString().trimmed();
        e.customCode = doc[0].value(1).toString().trimmed();
        e.userName = doc[0].value(2).toString().trimmed();
        e.departId = m_depart;
        e.syMan = QStringLiteral("0001");
        e.inputMan = kAdmin;
        // The row is dated daysAgo days before today at 15:00.
        e.syDate = QDateTime(m_today.addDays(-daysAgo), QTime(15, 0));
        e.amount = Money::fromInt(amount);
        // The whole amount goes to one account: the first bank slot when bank is set, otherwise
        // the cash account.
        if (bank) e.banks[0] = {m_bank, Money::fromInt(amount)};
        else e.cash = {m_cash, Money::fromInt(amount)};
        e.comeNote = syType == CashJournal::PurchaseKind ? QStringLiteral("采购付款") : QStringLiteral("销售收款");
        CashJournal::BusinessChange change;
        const QDateTime nextAt = next.isValid() ? QDateTime(next, QTime(0, 0)) : QDateTime();
        // Handed to post as the business change: adds the row's amount to the document's collected
        // total and sets the agreed date of the rest, which is a null time when no next date is
        // given.
        change.before = [key, nextAt](const Database &d, CashJournal::JournalEntry &row) {
            LineDocumentService::addCollected(d, key, *row.amount, nextAt);
        };
        // Purchase and sale rows take their numbers from different series.
        const int numberKind = syType == CashJournal::PurchaseKind ? CashJournal::PurchaseNumber : CashJournal::SaleNumber;
        // The journal row's key is returned for the print marks and the reconciliation in fill.
        return CashJournal::post(m_db, e, numberKind, change).key;
    }

    void agree(const QVariant &key, const QDate &next)
    {
        // Sets only the agreed date, with no journal row; fill uses past dates here for documents
        // that are owed and overdue.
        Sql::exec(m_db, QStringLiteral("UPDATE StoreGoodsInOut SET NextSkDate = ? WHERE InOutRecnum = ?"), {QDateTime(next, QTime(0, 0)), key});
    }

    void fill()
    {
        using namespace CashJournal;
        // Journal keys gathered here are reconciled together once at the end.
        QVariantList reconciled;
        // Purchases: a paid one, a partly paid one due in a few days, an
        // unpaid overdue one, a printed one waiting for its audit, an open one.
        const QVariant paid = document(Stock::PurchaseReceipt, {line("SP0010", 20, "38"), line("SP0011", 10, "17")}, QStringLiteral("头盔雨衣补货"));
        // 20×38 + 10×17 = 760 + 170 = 930, so this bank payment six days ago settles the receipt
        // in full.
        const qint64 p1 = money(paid, PurchaseKind, 930, true, 6);
        reconciled << p1;
        Printing::markPrinted(m_db, PaymentPrint, QString::number(p1), kAdmin);
        // 10×82 + 20×14 = 1100; 500 is paid in cash four days ago and the remaining 600 is agreed
        // five days ahead.
        const QVariant part = document(Stock::PurchaseReceipt, {line("SP0004", 10, "82"), line("SP0007", 20, "14")}, QStringLiteral("充电器内胎"));
        money(part, PurchaseKind, 500, false, 4, m_today.addDays(5));
        // 10×24 = 240 with nothing paid, agreed three days ago, so it is overdue.
        const QVariant owed = document(Stock::PurchaseReceipt, {line("SP0012", 10, "24")}, QStringLiteral("车锁"));
        agree(owed, m_today.addDays(-3));
        // These two are never audited, so their stock is not posted.
        document(Stock::PurchaseReceipt, {line("SP0006", 20, "11")}, QStringLiteral("刹车片未打印"), Open);
        document(Stock::PurchaseReceipt, {line("SP0005", 5, "92")}, QStringLiteral("充电器待审核"), Printed);

        // A purchase return of two helmets from the paid receipt, refunded in cash.
        const QString paidNo = Sql::scalar(m_db, QStringLiteral("SELECT InOutNo FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {paid}).toString().trimmed();
        // -2×38 = -76, matching the cash refund three days ago.
        const QVariant back = document(Stock::PurchaseReturn, {line("SP0010", -2, "38")}, QStringLiteral("头盔有划痕退货"), Audited, paidNo);
        money(back, PurchaseKind, -76, false, 3);

        // Sales: fully collected (cash, printed and reconciled), partly
        // collected with the rest due this week, unpaid and overdue.
        const QVariant full = document(Stock::Sale, {line("SP0010", 2, "79"), line("SP0012", 1, "49")}, QStringLiteral("门店零售"));
        const qint64 s1 = money(full, SaleKind, 207, false, 5);
        Printing::markPrinted(m_db, ReceiptPrint, QString::number(s1), kAdmin);
        reconciled << s1;
        // 3×138 + 4×30 = 534; 300 arrives by bank two days ago and the 234 left is agreed three
        // days ahead.
        const QVariant partly = document(Stock::Sale, {line("SP0004", 3, "138"), line("SP0006", 4, "30")}, QStringLiteral("配件批发"));
        money(partly, SaleKind, 300, true, 2, m_today.addDays(3));
        // 2×88 = 176 with nothing collected, agreed four days ago.
        const QVariant unpaid = document(Stock::Sale, {line("SP0008", 2, "88")}, QStringLiteral("赊销外胎"));
        agree(unpaid, m_today.addDays(-4));
        document(Stock::Sale, {line("SP0011", 2, "39")}, QStringLiteral("未打印销售单"), Open);

        // A sales return of one helmet from the collected sale, paid back in cash.
        const QString fullNo = Sql::scalar(m_db, QStringLiteral("SELECT InOutNo FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {full}).toString().trimmed();
        // -1×79 = -79, paid back in cash one day ago.
        const QVariant ret = document(Stock::SaleReturn, {line("SP0010", -1, "79")}, QStringLiteral("尺码不合退货"), Audited, fullNo);
        money(ret, SaleKind, -79, false, 1);

        // Rental receipts: the first one printed and reconciled.
        const QVariant rent = Sql::scalar(m_db, QStringLiteral("SELECT MIN(SyRecnum) FROM FinSyInfo WHERE SyType = 0"));
        if (!rent.isNull()) {
            Printing::markPrinted(m_db, ReceiptPrint, rent.toString(), kAdmin);
            reconciled << rent;
        }
        // Reconciles all gathered keys in one call.
        reconcile(m_db, reconciled, kAdmin);
    }

private:
    // Every id is 0 until prepare resolves it.
    Database m_db;
    qint64 m_store = 0, m_depart = 0, m_supplier = 0, m_shop = 0, m_cash = 0, m_bank = 0;
    QDate m_today;
};

} // namespace

void fillTradeDemo(const Database &db)
{
    TradeDemo demo(db);
    // When any reference code is absent the database is left untouched.
    if (!demo.prepare()) return;
    // The guard spans the whole of fill, so every document and journal row is committed together
    // or not at all.
    TransactionGuard tx(db);
    demo.fill();
    tx.commit();
}
