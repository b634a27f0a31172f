/*
 * Drives the stocktake screens TFrmStorePandian and TFrmPandianlist against a fresh database whose
 * one warehouse holds stock from two printed purchase receipts: 10 of SP01 and 4 of SP02. The
 * first test walks the whole count cycle on the screen: query with no count, take the count, edit
 * one counted amount, save, filter to changed rows, then apply. It then checks the stock levels
 * and that no button is left enabled. The second test makes a count directly through Stocktake and
 * checks that the list screen shows it.
 */
#include "TestDb.h"
#include "../ui/MessageRecorder.h"

#include "core/DataModule.h"
#include "db/Sql.h"
#include "stock/StockDocuments.h"
#include "stock/StockLedger.h"
#include "stock/StockTables.h"
#include "stock/StocktakeScreens.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Turns UTF-8 literals into QString so Chinese names and messages compare equal to what the
// screens show.
QString s(const char *t) { return QString::fromUtf8(t); }

// Holds the data for one test: a fresh database, warehouse K1 and two goods, with 10 batteries and
// 4 chargers received into K1 before any screen exists.
struct Shop {
    Database db = TestDb::fresh();
    qint64 w1 = 0, battery = 0, charger = 0;
    Shop()
    {
        // Points the data module at this database before the test builds any screen.
        TestDb::installDataModule(db);
        // insertId runs the INSERT and returns the new row's key, read from the named column.
        w1 = Sql::insertId(db, QStringLiteral("INSERT INTO YansecimaKf (TypeCode, TypeName, ZTFlags, TypeFlags) VALUES ('K1', '总库', 0, 2)"), {}, QStringLiteral("StoreID"));
        battery = Sql::insertId(db, QStringLiteral("INSERT INTO GoodsInfoList (SelfCode, GoodsName, BuyPrice) VALUES ('SP01', '锂电池', 10)"), {}, QStringLiteral("GoodsCode"));
        charger = Sql::insertId(db, QStringLiteral("INSERT INTO GoodsInfoList (SelfCode, GoodsName, BuyPrice) VALUES ('SP02', '充电器', 20)"), {}, QStringLiteral("GoodsCode"));
        receive(battery, 10);
        receive(charger, 4);
    }
    ~Shop() { db.close(); }
    // Puts stock into w1 by saving a one-line purchase receipt with no existing document and then
    // printing it, which is the order every receipt here follows.
    void receive(qint64 goods, int amount) const
    {
        Record h(&Stock::storeGoodsInOut());
        h.setValue(QStringLiteral("StoreID"), w1);
        StockDocuments::Line l;
        l.goodsCode = goods;
        l.amount = Money::fromInt(amount);
        l.salePrice = Money::fromInt(10);
        const qint64 key = StockDocuments::save(db, Stock::PurchaseReceipt, std::nullopt, h, {l}, QStringLiteral("ADMIN")).key.toLongLong();
        StockDocuments::print(db, Stock::PurchaseReceipt, key, QStringLiteral("ADMIN"), true);
    }
    // Current intact (完好) stock of a good in w1, read through the ledger function and not from the
    // screen.
    Money onHand(qint64 goods) const { return StockLedger::fn_StoreNumber_DQ(db, w1, goods, s("完好")); }
};

// Scans the SelfCode column by raw value and returns the first matching row, or -1 when no row
// matches.
int rowOf(TFrmStorePandian &w, const QString &selfCode)
{
    const int c = w.model()->columnOfField(QStringLiteral("SelfCode"));
    for (int r = 0; r < w.model()->rowCount(); ++r)
        if (w.model()->rawValue(r, c).toString() == selfCode) return r;
    return -1;
}

// Looks a button up by its object name on the count screen.
bool enabled(TFrmStorePandian &w, const char *name) { return w.button(QString::fromLatin1(name))->isEnabled(); }

} // namespace

class TestStocktakeScreens : public QObject {
    Q_OBJECT

private slots:
    // One count taken, edited, saved and applied through the screen's own handlers, in the order a
    // user would click them.
    void countEditSaveAndApply()
    {
        Shop shop;
        MessageRecorder rec;
        TFrmStorePandian w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.cbStore->setCurrentIndex(w.cbStore->findText(s("总库")));

        // With no count taken yet, the query reports that there is no data and leaves the count
        // button usable.
        w.runQuery();
        QVERIFY(rec.saw(s("没有盘点数据！")));
        QVERIFY(enabled(w, "btnPandian"));

        // Taking the count makes one row per good held in the warehouse, so 2 rows here, and swaps
        // which buttons are live.
        w.btnPandianClick();
        QVERIFY(rec.saw(s("盘点成功！")));
        QCOMPARE(w.model()->rowCount(), 2);
        QVERIFY(!enabled(w, "btnPandian"));
        QVERIFY(enabled(w, "btnSave"));

        // A held edit of the counted column, written by "保存数据".
        const int row = rowOf(w, QStringLiteral("SP01"));
        // The battery's counted amount goes from the book 10 to 7; the model holds this edit until
        // save writes it.
        QVERIFY(w.model()->setData(w.model()->index(row, w.model()->columnOfField(QStringLiteral("SRNumber"))), QStringLiteral("7")));
        w.btnSaveClick();
        QVERIFY(rec.saw(s("保存成功！")));
        QVERIFY(!w.model()->hasPendingEdits());

        // Filtering to changed rows leaves only the battery (counted 7 against 10), because the
        // charger's count still equals its stock of 4.
        w.chkChanged->setChecked(true);
        QCOMPARE(w.model()->rowCount(), 1);

        // Applying sets the battery's stock to the counted 7 and leaves the charger at 4, then
        // freezes the count.
        w.btnApplyClick();
        QCOMPARE(shop.onHand(shop.battery), Money::fromInt(7));
        QCOMPARE(shop.onHand(shop.charger), Money::fromInt(4));
        QVERIFY(w.shownCount()->applied());
        QVERIFY(!enabled(w, "btnApply"));
        QVERIFY(!enabled(w, "btnSave"));
        QVERIFY(!enabled(w, "btnPandian"));
        // the frozen count takes no edits
        QVERIFY(!(w.model()->flags(w.model()->index(0, w.model()->columnOfField(QStringLiteral("SRNumber")))) & Qt::ItemIsEditable));
    }

    // A count made without the screen must show up in the list with its warehouse name and status
    // name.
    void listShowsTheCounts()
    {
        Shop shop;
        // Takes the count for w1 at the server's current time, so the list has exactly one entry.
        Stocktake::P_StoreNumber_Pandian(shop.db, QStringLiteral("ADMIN"), shop.w1, shop.db.serverNow());
        TFrmPandianlist list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.runQuery();
        QCOMPARE(list.model()->rowCount(), 1);
        QCOMPARE(list.model()->rawValue(0, list.model()->columnOfField(QStringLiteral("StoreName"))).toString(), s("总库"));
        QCOMPARE(list.model()->rawValue(0, list.model()->columnOfField(QStringLiteral("PDFlagsName"))).toString(), s("只盘点"));
    }
};

QTEST_MAIN(TestStocktakeScreens)
#include "tst_stocktakescreens.moc"
