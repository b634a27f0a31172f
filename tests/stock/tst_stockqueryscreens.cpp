/*
 * Drives the stock query screens as widgets over a small shop database: the stock query, the
 * movement summary, the movement list with its document viewer, and the movement list in pick
 * mode. Shop posts an audited receipt of 10 batteries into the first warehouse and a transfer of 4
 * of them to the second, both halves sharing one document number. Screens are registered once in
 * initTestCase. Each test then runs a query and checks row counts, the totals label text and which
 * controls are enabled.
 */
#include "TestDb.h"
#include "../ui/MessageRecorder.h"

#include "core/DataModule.h"
#include "db/Sql.h"
#include "shell/ScreenRegistry.h"
#include "stock/StockDocuments.h"
#include "stock/StockQueryScreens.h"
#include "stock/StockTables.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// Screen labels hold Chinese text, so expected strings are built from UTF-8.
QString s(const char *t) { return QString::fromUtf8(t); }

struct Shop {
    Database db = TestDb::fresh();
    qint64 w1 = 0, w2 = 0, battery = 0, charger = 0, out = 0, in = 0;
    Shop()
    {
        // The screens read settings such as CanSeeCost from the data module, so it is installed
        // before any screen is built.
        TestDb::installDataModule(db);
        w1 = Sql::insertId(db, QStringLiteral("INSERT INTO YansecimaKf (TypeCode, TypeName, ZTFlags, TypeFlags) VALUES ('K1', '总库', 0, 2)"), {}, QStringLiteral("StoreID"));
        w2 = Sql::insertId(db, QStringLiteral("INSERT INTO YansecimaKf (TypeCode, TypeName, ZTFlags, TypeFlags) VALUES ('K2', '门店库', 0, 2)"), {}, QStringLiteral("StoreID"));
        // A third warehouse with ZTFlags 1, kept out of the in-use lists; its id is never needed.
        Sql::exec(db, QStringLiteral("INSERT INTO YansecimaKf (TypeCode, TypeName, ZTFlags, TypeFlags) VALUES ('K3', '旧库', 1, 2)"));
        battery = Sql::insertId(db, QStringLiteral("INSERT INTO GoodsInfoList (SelfCode, GoodsName, BuyPrice) VALUES ('SP01', '锂电池', 10)"), {}, QStringLiteral("GoodsCode"));
        charger = Sql::insertId(db, QStringLiteral("INSERT INTO GoodsInfoList (SelfCode, GoodsName, BuyPrice) VALUES ('SP02', '充电器', 20)"), {}, QStringLiteral("GoodsCode"));
        doc(Stock::PurchaseReceipt, w1, battery, 10, 10, false);
        // The outgoing half is saved first so its InOutNo can be passed to the incoming half,
        // making both one transfer.
        out = doc(Stock::Transfer, w1, battery, 4, 0, true);
        in = doc(Stock::Transfer, w2, battery, 4, 0, false,
                 Sql::scalar(db, QStringLiteral("SELECT InOutNo FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {out}).toString());
    }
    ~Shop() { db.close(); }
    // Saves a one-line document and always prints it with the audit flag; number, when not empty,
    // sets InOutNo.
    qint64 doc(int type, qint64 store, qint64 goods, int amount, int price, bool outgoing, const QString &number = {}) const
    {
        Record h(&Stock::storeGoodsInOut());
        h.setValue(QStringLiteral("StoreID"), store);
        if (!number.isEmpty()) h.setValue(QStringLiteral("InOutNo"), number);
        StockDocuments::Line l;
        l.goodsCode = goods;
        l.amount = Money::fromInt(amount);
        l.salePrice = Money::fromInt(price);
        StockDocuments::SaveOptions o;
        o.outgoing = outgoing;
        const qint64 key = StockDocuments::save(db, type, std::nullopt, h, {l}, QStringLiteral("ADMIN"), o).key.toLongLong();
        StockDocuments::print(db, type, key, QStringLiteral("ADMIN"), true);
        return key;
    }
};

void snap(QWidget *w, const char *name)
{
    // Screenshots are written only when the snapshot environment variable is set, so normal runs
    // leave no files.
    if (qEnvironmentVariableIsSet("VANDREL_SNAPSHOTS")) w->grab().save(QStringLiteral("/tmp/%1.png").arg(QString::fromLatin1(name)));
}

} // namespace

class TestStockQueryScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestDb::homeDir();
        // Registers every screen, which the registry check in stockQuery depends on.
        registerAllScreens();
    }

    void stockQuery()
    {
        Shop shop;
        QVERIFY(ScreenRegistry::instance().has(QStringLiteral("TFrmStoreChaxun")));
        TFrmStoreChaxun w;
        w.resize(1100, 500);
        w.show();
        // The stopped warehouse is left out.
        QCOMPARE(w.cbStore->count(), 3);   // blank + the two warehouses in use
        w.runQuery();
        // Two goods items × two warehouses in use.
        QCOMPARE(w.model()->rowCount(), 4);
        // 6 batteries remain in w1 and 4 sit in w2, making 10; at 10 each the value is 100.
        QCOMPARE(w.lblTotals->text(), s("数量：10.00  库存金额：100.00"));
        w.chkInStock->setChecked(true);
        // Checking the box requeries on its own; only the two battery rows hold stock.
        QCOMPARE(w.model()->rowCount(), 2);
        snap(&w, "stock_query");
    }

    void summary()
    {
        Shop shop;
        TFrmStoreInOutSum w;
        w.resize(1100, 500);
        w.show();
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 2);   // the battery in both warehouses
        // Incoming is 14: the receipt of 10 plus the 4 moved into w2.
        QVERIFY(w.lblTotals->text().startsWith(s("合计:2  入库数量:14.00")));
        // Nothing was sold, so the rate after the label is blank.
        QVERIFY(w.lblTotals->text().endsWith(s("毛利率(%):")));
        snap(&w, "movement_summary");
    }

    void movementQueryAndViewer()
    {
        Shop shop;
        // With cost hidden the CBPrice column must be hidden; the flag is restored at the end of
        // the test.
        DM_data->CanSeeCost = false;
        TFrmGoodsCodeInoutChaXun w;
        w.resize(1200, 600);
        w.show();
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 3);
        QVERIFY(w.grid()->isColumnHidden(w.model()->columnOfField(QStringLiteral("CBPrice"))));
        // Quantities 10 + 4 + 4 = 18; only the receipt has a price, 10 × 10 = 100.
        QCOMPARE(w.lblTotals->text(), s("数量：18.00  金额：100.00"));
        w.grid()->goToRow(0);
        QVERIFY(w.button(QStringLiteral("btnPrivilegedPrint"))->isEnabled());
        // Row 0 is audited, so editing is off while the privileged print stays on.
        QVERIFY(!w.button(QStringLiteral("btnEdit"))->isEnabled());
        snap(&w, "movement_query");

        TFrmGoodscodeInoutInfo out(shop.out);
        QCOMPARE(out.lblKind->text(), s("调拨单-出库"));
        QCOMPARE(out.lblState->text(), s("单据已审核"));
        QCOMPARE(out.grid->rowCount(), 1);
        QCOMPARE(out.field(QStringLiteral("StoreName"))->text(), s("总库"));
        // The incoming half of the same transfer is labelled as the incoming kind.
        TFrmGoodscodeInoutInfo in(shop.in);
        QCOMPARE(in.lblKind->text(), s("调拨单-入库"));
        snap(&in, "document_viewer");
        DM_data->CanSeeCost = true;
    }

    void pickModeIsLocked()
    {
        Shop shop;
        MessageRecorder messages;
        // The argument 1 opens the list in pick mode, with kind and print state fixed.
        TFrmGoodsCodeInoutChaXun w(1);
        w.show();
        QCOMPARE(w.cbKind->currentText(), s("采购入库单"));
        QCOMPARE(w.cbPrintState->currentText(), s("已打印"));
        QVERIFY(!w.cbKind->isEnabled());
        QVERIFY(!w.cbPrintState->isEnabled());
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 1);
        w.grid()->goToRow(0);
        w.btnPickClick();
        QVERIFY(!w.pickedNumber().isEmpty());
        // Setting the index from code still works on the disabled combo; after the rerun, picking
        // is refused with the message below.
        w.cbKind->setCurrentIndex(3);
        w.runQuery();
        w.btnPickClick();
        QCOMPARE(messages.texts().last(), s("请选择一张出库单！"));
    }
};

QTEST_MAIN(TestStockQueryScreens)
#include "tst_stockqueryscreens.moc"
