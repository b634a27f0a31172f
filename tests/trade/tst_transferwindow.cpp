/*
 * Drives the transfer window and its line entry dialog against a fresh database. Shop seeds two
 * warehouses, one good, a salesperson and a printed receipt of 10 into the first warehouse; tests
 * then fill the header through pick and fill and save, print, audit or delete. A saved transfer is
 * two StoreGoodsInOut rows of type 4 sharing one InOutNo, and the row with bit 1 of InOutFlags
 * clear lives in the receiving warehouse. MessageRecorder captures every message box so tests can
 * assert its text and answer questions. The print hook is static, so Shop's destructor resets it.
 */
#include "TestDb.h"
#include "../ui/MessageRecorder.h"

#include "core/DataModule.h"
#include "db/Sql.h"
#include "stock/StockLedger.h"
#include "stock/StockTables.h"
#include "trade/LineDocumentWindow.h"
#include "trade/LineEntryDialog.h"
#include "ui/Combos.h"
#include "ui/MoneyEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using Trade::GridLine;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }
Money m(const char *t) { return Money::parse(QString::fromLatin1(t)); }
// Goods state used on every line and every stock lookup. It must equal the state the receipt
// stored, or onHand would read another balance.
const QString kIntact = QStringLiteral("完好");

// Two warehouses, one good with 10 on hand in the first.
struct Shop {
    // Initialised before the constructor body runs, so the inserts below have an open database.
    Database db = TestDb::fresh();
    qint64 w1 = 0, w2 = 0, battery = 0;
    Shop()
    {
        // Binds the data module to this database, so the tests' DM_data->SysParams changes apply
        // to it.
        TestDb::installDataModule(db);
        w1 = Sql::insertId(db, s("INSERT INTO YansecimaKf (TypeCode, TypeName, ZTFlags, TypeFlags) VALUES ('K1', '总库', 0, 2)"), {}, QStringLiteral("StoreID"));
        w2 = Sql::insertId(db, s("INSERT INTO YansecimaKf (TypeCode, TypeName, ZTFlags, TypeFlags) VALUES ('K2', '门店库', 0, 2)"), {}, QStringLiteral("StoreID"));
        battery = Sql::insertId(db, s("INSERT INTO GoodsInfoList (SelfCode, GoodsName, GoodsFlag, BuyPrice, SalePrice) VALUES ('SP01', '锂电池', 0, 10, 50)"), {},
                                QStringLiteral("GoodsCode"));
        Sql::exec(db, s("INSERT INTO DepartPeson (C_code, C_name, UserClass) VALUES ('S01', '张三', 31)"));
        const auto &receipt = Trade::lineDocumentKind(Stock::PurchaseReceipt);
        Record h(&Stock::storeGoodsInOut());
        h.setValue(QStringLiteral("StoreID"), w1);
        h.setValue(QStringLiteral("SellMan"), QStringLiteral("S01"));
        // A std::nullopt key saves a new receipt of 10 at price 10 into w1. After markPrinted, the
        // tests read 10 on hand in w1 before any transfer.
        const auto r = LineDocumentService::save(db, receipt, std::nullopt, h, {line("10", "10", "10")}, QStringLiteral("ADMIN"));
        LineDocumentService::markPrinted(db, receipt, r.key, QStringLiteral("ADMIN"), true);
    }
    ~Shop()
    {
        // The print hook is process-wide, so a test's lambda would otherwise outlive its Shop.
        LineDocumentWindow::setPrintHook({});
        db.close();
    }
    // Out price goes to the line's salePrice and in price to inSalePrice, so the two sides can
    // differ. Notes let two lines of the same good be told apart after a reload.
    GridLine line(const char *amount, const char *outPrice, const char *inPrice, const char *notes = "") const
    {
        GridLine g;
        g.line.goodsCode = battery;
        g.line.goodsState = kIntact;
        g.line.amount = m(amount);
        g.line.salePrice = m(outPrice);
        g.line.notes = s(notes);
        g.inSalePrice = m(inPrice);
        g.selfCode = QStringLiteral("SP01");
        g.goodsName = s("锂电池");
        return g;
    }
    int rowsOfNumber(const QString &number) const
    {
        // Counts both halves of a transfer: 2 after a save, 0 after a delete.
        return Sql::scalar(db, s("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutNo = ? AND InOutType = 4"), {number}).toInt();
    }
    QVariant inRowOf(const QString &number) const
    {
        // The receiving half of the pair is the row whose bit 1 is clear.
        return Sql::scalar(db, s("SELECT InOutRecnum FROM StoreGoodsInOut WHERE InOutNo = ? AND InOutType = 4 AND (InOutFlags & 1) = 0"), {number});
    }
    qint64 flagsOf(const QVariant &key) const { return Sql::scalar(db, s("SELECT InOutFlags FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {key}).toLongLong(); }
    Money onHand(qint64 store) const { return StockLedger::fn_StoreNumber_DQ(db, store, battery, kIntact); }
};

void pick(LineDocumentWindow &w, const char *column, qint64 id)
{
    auto *cb = qobject_cast<QComboBox *>(w.input(QString::fromLatin1(column)));
    // An id of 0 clears the selection (index -1), which gives the "no warehouse" validation case.
    // Otherwise the index is looked up by id, narrowed to int.
    cb->setCurrentIndex(id ? ComboIndexOfId(cb, int(id)) : -1);
}

void fill(LineDocumentWindow &w, const Shop &shop, const QVector<GridLine> &lines)
{
    pick(w, "StoreID", shop.w1);
    pick(w, "InStoreID", shop.w2);
    ComboSelectByCode(qobject_cast<QComboBox *>(w.input(QStringLiteral("SellMan"))), QStringLiteral("S01"));
    // The apostrophe checks that the note survives quoting on save; the print test reads it back
    // through the hook.
    qobject_cast<QLineEdit *>(w.input(QStringLiteral("Note")))->setText(s("O'Brien 调货"));
    w.setLines(lines);
}

QString numberOf(const LineDocumentWindow &w) { return qobject_cast<QLineEdit *>(w.input(QStringLiteral("InOutNo")))->text(); }

} // namespace

class TestTransferWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestDb::homeDir(); }

    void validationInOrder_data()
    {
        QTest::addColumn<int>("outStore");   // 0 none, 1 first, 2 second
        QTest::addColumn<int>("inStore");
        QTest::addColumn<bool>("man");
        QTest::addColumn<bool>("lines");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no out warehouse") << 0 << 2 << true << true << s("请选择出库库房！") << s("系统提示");
        QTest::newRow("no in warehouse") << 1 << 0 << true << true << s("请选择入库库房！") << s("系统提示");
        // Of the five cases, only the same-warehouse one expects a different caption.
        QTest::newRow("same warehouse") << 1 << 1 << true << true << s("出库和入库库房不能相同！") << s("系统列表");
        QTest::newRow("no responsible person") << 1 << 2 << false << true << s("请选择责任人！") << s("系统提示");
        QTest::newRow("no lines") << 1 << 2 << true << false << s("商品列表不能为空！") << s("系统提示");
    }
    // Each row meets every check before its own and fails exactly one, so the last message shown
    // identifies which check ran. Nothing may be saved.
    void validationInOrder()
    {
        QFETCH(int, outStore);
        QFETCH(int, inStore);
        QFETCH(bool, man);
        QFETCH(bool, lines);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        Shop shop;
        MessageRecorder rec;
        LineDocumentWindow w(Trade::lineDocumentKind(Stock::Transfer));
        w.show();
        QVERIFY(w.editing());
        // Maps 0, 1 and 2 to none, w1 and w2 for pick.
        auto store = [&](int which) { return which == 0 ? 0 : which == 1 ? shop.w1 : shop.w2; };
        pick(w, "StoreID", store(outStore));
        pick(w, "InStoreID", store(inStore));
        if (man) ComboSelectByCode(qobject_cast<QComboBox *>(w.input(QStringLiteral("SellMan"))), QStringLiteral("S01"));
        if (lines) w.setLines({shop.line("1", "10", "10")});
        QVERIFY(!w.saveDocument());
        QCOMPARE(rec.texts().last(), message);
        QCOMPARE(rec.shown.last().caption, caption);
        QVERIFY(w.editing());
        QCOMPARE(Sql::scalar(shop.db, s("SELECT COUNT(*) FROM StoreGoodsInOut WHERE InOutType = 4")).toInt(), 0);
    }

    // Two lines of the same goods keep their own prices through a save and
    // a re-save; each side's total follows its own prices.
    void duplicateGoodsLinesKeepTheirPairs()
    {
        Shop shop;
        MessageRecorder rec;
        LineDocumentWindow w(Trade::lineDocumentKind(Stock::Transfer));
        w.show();
        // Two lines of the same good: 3 at out 10 / in 12, and 2 at out 10 / in 10.
        fill(w, shop, {shop.line("3", "10", "12", "first"), shop.line("2", "10", "10", "second")});
        QVERIFY(w.saveDocument());
        QVERIFY(rec.saw(s("数据保存成功！")));
        const QString number = numberOf(w);
        QVERIFY(!number.isEmpty());
        QCOMPARE(shop.rowsOfNumber(number), 2);
        const QVariant out = w.currentKey();
        const QVariant in = shop.inRowOf(number);
        // Out total is 3×10 + 2×10 = 50. In total is 3×12 + 2×10 = 56, so each row's DJMoneys uses
        // its own side's prices.
        QCOMPARE(Money::fromVariant(Sql::scalar(shop.db, s("SELECT DJMoneys FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {out})), m("50"));
        QCOMPARE(Money::fromVariant(Sql::scalar(shop.db, s("SELECT DJMoneys FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {in})), m("56"));
        QCOMPARE(Sql::scalar(shop.db, s("SELECT StoreID FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {in}).toLongLong(), shop.w2);

        // Runs twice so a second unchanged re-save is checked as well. The detail count still uses
        // the in key from the first save, so re-saving keeps that row's key.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(w.lines().size(), 2);
            QCOMPARE(w.lines()[0].line.notes, QStringLiteral("first"));
            QCOMPARE(w.lines()[0].inSalePrice, m("12"));
            QCOMPARE(w.lines()[1].line.notes, QStringLiteral("second"));
            QCOMPARE(w.lines()[1].inSalePrice, m("10"));
            QCOMPARE(Sql::scalar(shop.db, s("SELECT COUNT(*) FROM StoreGoodsInOutDetail WHERE InOutRecnum = ?"), {in}).toInt(), 2);
            // Saved again unchanged: still the same two pairs, same number.
            QVERIFY(w.editDocument());
            QVERIFY(w.saveDocument());
            QCOMPARE(numberOf(w), number);
            QCOMPARE(shop.rowsOfNumber(number), 2);
        }
        QVERIFY(w.findChild<QLabel *>(QStringLiteral("StatusBar1"))->text().contains(s("出库金额：50.00  入库金额：56.00")));
    }

    // Printing marks both rows; with parameter 36 at 0 it audits both and
    // moves the stock, at 1 "审核" does that afterwards.
    void printAndAuditBothRows_data()
    {
        QTest::addColumn<int>("param36");
        QTest::newRow("audit with the print") << 0;
        QTest::newRow("audit of its own") << 1;
    }
    void printAndAuditBothRows()
    {
        QFETCH(int, param36);
        Shop shop;
        // Set after Shop installs the data module and before the window is built; the audit
        // button's visibility, checked right after show, follows it.
        DM_data->SysParams[36] = param36;
        MessageRecorder rec;
        LineDocumentWindow w(Trade::lineDocumentKind(Stock::Transfer));
        w.show();
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("btnAudit"))->isVisibleTo(&w), param36 != 0);
        fill(w, shop, {shop.line("3", "10", "12"), shop.line("2", "10", "10")});
        QVERIFY(w.saveDocument());
        const QString number = numberOf(w);
        const QVariant out = w.currentKey();
        const QVariant in = shop.inRowOf(number);

        // A hook returning false makes printing fail with an error message, and bits 2 and 4 of
        // the out row stay clear.
        LineDocumentWindow::setPrintHook([](const Record &, const QVector<GridLine> &) { return false; });
        QVERIFY(!w.printDocument());
        QVERIFY(rec.saw(s("打印出错！")));
        QCOMPARE(shop.flagsOf(out) & 6, qint64(0));

        // The hook succeeds only if the header record passed to it carries the note fill set, so
        // it also checks what printing receives.
        LineDocumentWindow::setPrintHook([](const Record &h, const QVector<GridLine> &) { return h.text(QStringLiteral("Note")) == s("O'Brien 调货"); });
        QVERIFY(w.printDocument());
        // Per the test's own comment, 6 means printed and audited; 2 means printed only.
        const qint64 expected = param36 == 0 ? 6 : 2;
        QCOMPARE(shop.flagsOf(out) & 6, expected);
        QCOMPARE(shop.flagsOf(in) & 6, expected);
        if (param36 != 0) {
            // Stock has not moved before the audit, so w1 still holds the receipt's 10.
            QCOMPARE(shop.onHand(shop.w1), m("10"));
            QVERIFY(w.auditDocument());
            QVERIFY(rec.saw(s("审核成功!")));
            QCOMPARE(shop.flagsOf(out) & 6, qint64(6));
            QCOMPARE(shop.flagsOf(in) & 6, qint64(6));
        }
        // 10 − (3 + 2) = 5 remain in w1, and 0 + 5 arrive in w2.
        QCOMPARE(shop.onHand(shop.w1), m("5"));
        QCOMPARE(shop.onHand(shop.w2), m("5"));
        // Audited transfers leave the list of open ones.
        QVERIFY(w.currentKey() != out);
        // The audit writes a log row whose remark is a fixed prefix followed by the transfer
        // number.
        QVERIFY(Sql::scalar(shop.db, s("SELECT COUNT(*) FROM z_sys_log WHERE c_remarks = ?"), {s("审核调拨单号：") + number}).toInt() >= 1);
    }

    // Delete takes both rows and their lines; a printed transfer stays.
    void deleteRemovesBothRows()
    {
        Shop shop;
        // At 1, printing the second transfer leaves it unaudited.
        DM_data->SysParams[36] = 1;
        MessageRecorder rec;
        LineDocumentWindow w(Trade::lineDocumentKind(Stock::Transfer));
        w.show();
        fill(w, shop, {shop.line("1", "10", "10")});
        QVERIFY(w.saveDocument());
        const QString first = numberOf(w);
        // Starts a blank transfer; its save must draw a new number.
        w.addDocument();
        fill(w, shop, {shop.line("1", "10", "10")});
        QVERIFY(w.saveDocument());
        const QString second = numberOf(w);
        QVERIFY(first != second);

        LineDocumentWindow::setPrintHook([](const Record &, const QVector<GridLine> &) { return true; });
        QVERIFY(w.printDocument());
        // The printed second transfer refuses deletion and both of its rows remain.
        QVERIFY(!w.deleteDocument());
        QCOMPARE(shop.rowsOfNumber(second), 2);

        // Steps back to the first, unprinted transfer, whose delete must succeed.
        w.movePrior();
        QCOMPARE(numberOf(w), first);
        const QVariant out = w.currentKey(), in = shop.inRowOf(first);
        QVERIFY(w.deleteDocument());
        QCOMPARE(shop.rowsOfNumber(first), 0);
        // Both halves' detail lines go along with the header rows.
        QCOMPARE(Sql::scalar(shop.db, s("SELECT COUNT(*) FROM StoreGoodsInOutDetail WHERE InOutRecnum IN (?, ?)"), {out, in}).toInt(), 0);
        QCOMPARE(shop.rowsOfNumber(second), 2);
    }

    // The transfer line entry shows both warehouses' stock and asks when
    // the two prices differ.
    void lineEntryShowsBothWarehouses()
    {
        Shop shop;
        MessageRecorder rec;
        // The first question is declined, so take must fail on the price mismatch.
        rec.answer = false;
        // Out warehouse w1 and in warehouse w2 are passed so the dialog can show both balances.
        LineEntryDialog dlg(Trade::lineDocumentKind(Stock::Transfer), shop.w1, std::nullopt, nullptr, shop.w2);
        QCOMPARE(dlg.objectName(), QStringLiteral("TFrmStoreDiaoboDetail"));
        QVERIFY(dlg.inState);
        dlg.goodsNumber->setText(QStringLiteral("SP01"));
        QVERIFY(dlg.lookUpGoods());
        QVERIFY(dlg.stockInfo->text().contains(s("出库库存：10.00")));
        QVERIFY(dlg.stockInfo->text().contains(s("入库库存：0.00")));
        // The in price starts at 10 before the user changes it.
        QCOMPARE(dlg.inPrice->value(), std::optional<Money>(m("10")));
        dlg.quantity->setText(QStringLiteral("3"));
        dlg.inPrice->setValue(m("12"), 2);
        // Out price 10 against in price 12 triggers the question. Declining keeps take from
        // accepting; answering yes lets the same input through.
        QVERIFY(!dlg.take());
        QCOMPARE(rec.texts().last(), s("出库单价和入库单价不一致,是否继续?"));
        rec.answer = true;
        QVERIFY(dlg.take());
        QCOMPARE(dlg.line().line.amount, m("3"));
        QCOMPARE(dlg.line().inSalePrice, m("12"));
        QCOMPARE(dlg.line().inGoodsState, kIntact);
    }

    void openTransferWithoutOpenDocument()
    {
        Shop shop;
        MessageRecorder rec;
        // An unknown number makes OpenTransfer return false after exactly one message.
        QVERIFY(!OpenTransfer(QStringLiteral("DB-none"), true));
        QCOMPARE(rec.texts().size(), 1);
    }
};

QTEST_MAIN(TestTransferWindow)
#include "tst_transferwindow.moc"
