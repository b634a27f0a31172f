/*
 * Tests LineDocumentWindow as an operator drives it: it logs once on opening and closing, stores
 * its grid layout in SYS.INI under the kind's key, applies line commands after sorting, validates
 * saves, and prints before marking. Shop builds a fresh database with the data module installed,
 * one warehouse holding 10 batteries from an audited receipt, a store client and salesperson S01.
 * fillSale fills the header inputs through the window's own combos and fields, as a user would.
 * Print and collection are replaced through static hooks that Shop's destructor clears, so one
 * test's hooks never reach the next. MessageRecorder collects the messages the window shows, so
 * refusals can be checked by text.
 */
#include "TestDb.h"
#include "../ui/MessageRecorder.h"

#include "core/DataModule.h"
#include "db/TransactionGuard.h"
#include "stock/StockLedger.h"
#include "db/Sql.h"
#include "stock/StockTables.h"
#include "trade/LineDocumentWindow.h"
#include "core/AppPaths.h"
#include "core/IniFile.h"
#include "ui/AskText.h"
#include "ui/Combos.h"
#include "ui/DataGrid.h"
#include "ui/GridColumns.h"
#include "ui/GridHelpers.h"
#include "core/GridModel.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using Trade::GridLine;

namespace {

// s() reads UTF-8 literals for SQL and messages; m() parses amounts.
QString s(const char *t) { return QString::fromUtf8(t); }
Money m(const char *t) { return Money::parse(QString::fromLatin1(t)); }

struct Shop {
    Database db = TestDb::fresh();
    qint64 w1 = 0, battery = 0, store = 0;
    Shop()
    {
        // Must come before any window is built, because the window and several tests use DM_data,
        // such as SysParams.
        TestDb::installDataModule(db);
        w1 = Sql::insertId(db, s("INSERT INTO YansecimaKf (TypeCode, TypeName, ZTFlags, TypeFlags) VALUES ('K1', '总库', 0, 2)"), {}, QStringLiteral("StoreID"));
        battery = Sql::insertId(db, s("INSERT INTO GoodsInfoList (SelfCode, GoodsName, GoodsFlag, BuyPrice, SalePrice) VALUES ('SP01', '锂电池', 0, 10, 50)"), {},
                                QStringLiteral("GoodsCode"));
        store = Sql::insertId(db, s("INSERT INTO ClientInfo (ClientCode, ClientName, LeixingFlag) VALUES ('M1', '门店甲', 1)"), {}, QStringLiteral("ClientID"));
        // The salesperson that header() and fillSale select.
        Sql::exec(db, s("INSERT INTO DepartPeson (C_code, C_name, UserClass) VALUES ('S01', '张三', 31)"));
        // Stock in: an audited receipt of 10.
        auto r = LineDocumentService::save(db, Trade::lineDocumentKind(Stock::PurchaseReceipt), std::nullopt, header(), {line("10", "10")}, QStringLiteral("ADMIN"));
        LineDocumentService::markPrinted(db, Trade::lineDocumentKind(Stock::PurchaseReceipt), r.key, QStringLiteral("ADMIN"), true);
    }
    ~Shop()
    {
        // The hooks are static, so they are reset before the next test builds its own Shop.
        LineDocumentWindow::setPrintHook({});
        LineDocumentWindow::setMoneyHook({});
        db.close();
    }
    Record header() const
    {
        Record r(&Stock::storeGoodsInOut());
        r.setValue(QStringLiteral("StoreID"), w1);
        r.setValue(QStringLiteral("SellMan"), QStringLiteral("S01"));
        return r;
    }
    GridLine line(const char *amount, const char *price) const
    {
        GridLine g;
        g.line.goodsCode = battery;
        g.line.amount = m(amount);
        g.line.salePrice = m(price);
        g.selfCode = QStringLiteral("SP01");
        return g;
    }
    qint64 flagsOf(const QVariant &key) const { return Sql::scalar(db, s("SELECT InOutFlags FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {key}).toLongLong(); }
};

void fillSale(LineDocumentWindow &w, const Shop &shop, const QVector<GridLine> &lines)
{
    auto pick = [&](const char *column, int id) {
        // Selects a combo entry by its record id, as the window stores ids rather than visible
        // texts.
        auto *cb = qobject_cast<QComboBox *>(w.input(QString::fromLatin1(column)));
        cb->setCurrentIndex(ComboIndexOfId(cb, id));
    };
    pick("StoreID", int(shop.w1));
    pick("ClientID", int(shop.store));
    ComboSelectByCode(qobject_cast<QComboBox *>(w.input(QStringLiteral("SellMan"))), QStringLiteral("S01"));
    // A note with a quote; the print hook later compares against this exact text.
    qobject_cast<QLineEdit *>(w.input(QStringLiteral("Note")))->setText(s("O'Brien 要发票"));
    w.setLines(lines);
}

} // namespace

class TestLineDocumentWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestDb::homeDir(); }

    // Every kind writes its closing line once, in the tab and in the modal
    // mode, whichever way the window goes.
    void closingLogsExitOnce_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("how");
        const QStringList ways{QStringLiteral("tab button"), QStringLiteral("tab close box"), QStringLiteral("button then close box"),
                               QStringLiteral("modal button"), QStringLiteral("modal escape")};
        // 5 kinds × 5 ways of closing give 25 rows.
        for (int t : {int(Stock::PurchaseReceipt), int(Stock::PurchaseReturn), int(Stock::Sale), int(Stock::SaleReturn), int(Stock::Transfer)})
            for (const QString &how : ways)
                QTest::newRow(qPrintable(Trade::lineDocumentKind(t).className + QLatin1Char(' ') + how)) << t << how;
    }
    void closingLogsExitOnce()
    {
        QFETCH(int, type);
        QFETCH(QString, how);
        Shop shop;
        MessageRecorder rec;
        const auto &kind = Trade::lineDocumentKind(type);
        auto clickClose = [](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("btnClose"))->click(); };
        if (how.startsWith(QLatin1String("modal"))) {
            // OpenLineDocument runs a modal loop and blocks. The zero timer fires inside that
            // loop, finds the dialog and closes it with the Close button or reject(), the Escape
            // path.
            QTimer::singleShot(0, [&] {
                auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                QVERIFY(dlg);
                if (how == QLatin1String("modal button")) clickClose(dlg->findChild<LineDocumentWindow *>());
                else dlg->reject();
            });
            OpenLineDocument(type, -1, false);
        } else {
            LineDocumentWindow w(kind);
            w.show();
            // "button then close box" takes both paths, and the exit must still be logged only
            // once.
            if (how != QLatin1String("tab close box")) clickClose(&w);
            if (how != QLatin1String("tab button")) w.close();
        }
        // Exactly one exit entry, whose remark is 退出 followed by the caption.
        QCOMPARE(Sql::scalar(shop.db, s("SELECT COUNT(*) FROM z_sys_log WHERE c_menu = ? AND c_remarks = ?"),
                             {kind.caption, QStringLiteral("退出") + kind.caption}).toInt(), 1);
        // And exactly one entry for opening the window.
        QCOMPARE(Sql::scalar(shop.db, s("SELECT COUNT(*) FROM z_sys_log WHERE c_remarks = ?"), {kind.enterVerb + kind.caption}).toInt(), 1);
    }

    // The line grid keeps its layout under the kind's key: a column hidden
    // and widened in SYS.INI shows so; the keys of a new grid are written.
    void lineGridLayoutUnderTheKindsKey_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("section");
        QTest::newRow("sale") << int(Stock::Sale) << "DBGrid1_SellOutKd";
        QTest::newRow("purchase return") << int(Stock::PurchaseReturn) << "DBGrid1_CaigouOutKd";
        QTest::newRow("transfer") << int(Stock::Transfer) << "DBGrid1_DiaoboStoreInfoKd";
    }
    void lineGridLayoutUnderTheKindsKey()
    {
        QFETCH(int, type);
        QFETCH(QString, section);
        Shop shop;
        {
            IniFile ini(AppPaths::iniPath());
            ini.setValue(section, QStringLiteral("FieldName2"), QStringLiteral("2,0,90,"));
            ini.setValue(section, QStringLiteral("FieldName3"), QStringLiteral("3,1,210,"));
            QVERIFY(ini.save());
        }
        LineDocumentWindow w(Trade::lineDocumentKind(type));
        w.show();
        // The test expects the two entries to hide grid position 1 and widen position 2 to 210
        // while position 0 stays visible.
        QVERIFY(!w.grid()->isVisibleAt(1));
        QCOMPARE(w.grid()->widthAt(2), 210);
        QVERIFY(w.grid()->isVisibleAt(0));
        const IniFile after(AppPaths::iniPath());
        // Opening the window writes the field list for a new grid into the _sx section.
        QCOMPARE(after.value(section + QStringLiteral("_sx"), QStringLiteral("FieldName1")), s("SelfCode,商品编号,"));
        // A layout key exists up to the last grid position.
        QVERIFY(after.contains(section, QStringLiteral("FieldName%1").arg(w.grid()->positionCount())));
        // The ini file is shared by the whole test process, so the section is cleared to keep the
        // next data row at defaults.
        IniFile clean(AppPaths::iniPath());
        QStringList keys;
        ClearGridSection(section, clean, keys);
        QVERIFY(clean.save());
    }

    // The line commands act on the line under the cursor, also after the
    // grid was sorted by a title click; the batch discount recomputes the
    // total once; the grid tools wait for the edit state.
    void lineCommandsFollowTheSortedGrid()
    {
        Shop shop;
        const qint64 charger = Sql::insertId(shop.db, s("INSERT INTO GoodsInfoList (SelfCode, GoodsName, GoodsFlag, BuyPrice, SalePrice) VALUES ('SP02', '充电器', 0, 5, 20)"), {},
                                             QStringLiteral("GoodsCode"));
        MessageRecorder rec;
        LineDocumentWindow w(Trade::lineDocumentKind(Stock::Sale));
        w.show();
        GridLine a = shop.line("1", "50"), b = shop.line("2", "20");
        a.goodsName = s("锂电池"), a.line.oldSalePrice = QVariant::fromValue(m("50"));
        b.line.goodsCode = charger, b.selfCode = QStringLiteral("SP02"), b.goodsName = s("充电器");
        b.line.oldSalePrice = QVariant::fromValue(m("20"));
        fillSale(w, shop, {a, b});
        // Two clicks on the title sort by SelfCode descending, so view row 0 shows SP02.
        ToggleColumnSort(w.grid(), w.grid()->gridModel()->columnOfField(QStringLiteral("SelfCode")));
        ToggleColumnSort(w.grid(), w.grid()->gridModel()->columnOfField(QStringLiteral("SelfCode")));   // descending: SP02 first
        w.grid()->goToRow(0);
        // currentLine reports the line's index in the document (1, the charger), not the view row.
        QCOMPARE(w.currentLine(), 1);
        w.findChild<QPushButton *>(QStringLiteral("btnDeleteLine"))->click();
        QCOMPARE(w.lines().size(), 1);
        QCOMPARE(w.lines()[0].selfCode, QStringLiteral("SP01"));

        // Answers 0.9 only to this exact title and prompt; any other question gets an empty
        // answer.
        setAskTextHandler([](const QString &title, const QString &prompt, const QString &) {
            return title == s("批量折扣") && prompt == s("提示:请输入折扣(如9折输入0.9)...") ? QStringLiteral("0.9") : QString();
        });
        QVERIFY(w.batchDiscount());
        setAskTextHandler({});
        // 50 × 0.9 = 45, and the status bar shows the recomputed total of 45.00.
        QCOMPARE(w.lines()[0].line.salePrice, m("45"));
        QVERIFY(w.findChild<QLabel *>(QStringLiteral("StatusBar1"))->text().contains(s("金额：45.00")));

        // Outside the edit state every grid tool is disabled, and batchDiscount does nothing and
        // returns false.
        w.cancelEdit();
        QVERIFY(!w.editing());
        for (const char *b : {"btnGridColumns", "btnGridReset", "btnLocate", "btnBatchDiscount"})
            QVERIFY2(!w.findChild<QPushButton *>(QString::fromLatin1(b))->isEnabled(), b);
        QVERIFY(!w.batchDiscount());
    }

    void onlySalesOfferTheBatchDiscount_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("offered");
        QTest::newRow("sale") << int(Stock::Sale) << true;
        QTest::newRow("sales return") << int(Stock::SaleReturn) << false;
        QTest::newRow("purchase receipt") << int(Stock::PurchaseReceipt) << false;
        QTest::newRow("transfer") << int(Stock::Transfer) << false;
    }
    void onlySalesOfferTheBatchDiscount()
    {
        QFETCH(int, type);
        QFETCH(bool, offered);
        Shop shop;
        LineDocumentWindow w(Trade::lineDocumentKind(type));
        // The button is absent for every kind except the sale, while the three grid tools exist
        // for all kinds.
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("btnBatchDiscount")) != nullptr, offered);
        for (const char *b : {"btnGridColumns", "btnGridReset", "btnLocate"}) QVERIFY(w.findChild<QPushButton *>(QString::fromLatin1(b)));
    }

    // Validation in order; a refused save keeps what was typed.
    void refusedSaveKeepsTheInput()
    {
        Shop shop;
        DM_data->SysParams[31] = 1;
        MessageRecorder rec;
        LineDocumentWindow w(Trade::lineDocumentKind(Stock::Sale));
        w.show();
        QVERIFY(w.editing());
        // With nothing filled in, the first check to fail is the warehouse.
        QVERIFY(!w.saveDocument());
        QVERIFY(rec.saw(s("请选择库房！")));
        // 11 is more than the 10 on hand.
        fillSale(w, shop, {shop.line("11", "50")});   // more than on hand
        QVERIFY(!w.saveDocument());
        QVERIFY(rec.texts().last().contains(s("负库不允许保存")));
        // After the refusal the window is still editing, with its line and note intact.
        QVERIFY(w.editing());
        QCOMPARE(w.lines().size(), 1);
        QCOMPARE(qobject_cast<QLineEdit *>(w.input(QStringLiteral("Note")))->text(), s("O'Brien 要发票"));
    }

    // Parameter 31 at 1: a failed print marks nothing; a print that
    // succeeded with the collection cancelled leaves the sale printed and
    // audited with the money still owed.
    void printFirstThenMarkAuditAndCollect()
    {
        Shop shop;
        DM_data->SysParams[31] = 1;
        MessageRecorder rec;
        LineDocumentWindow w(Trade::lineDocumentKind(Stock::Sale));
        w.show();
        fillSale(w, shop, {shop.line("2", "50")});
        QVERIFY(w.saveDocument());
        const QVariant key = w.currentKey();
        QVERIFY(key.isValid());
        QCOMPARE(shop.flagsOf(key) & 6, qint64(0));

        // The print fails because the note is not "never".
        LineDocumentWindow::setPrintHook([](const Record &header, const QVector<GridLine> &) {
            return header.text(QStringLiteral("Note")) == QString::fromUtf8("never");
        });
        int asked = 0;
        LineDocumentWindow::setMoneyHook([&](const QVariant &, const LineDocumentService::AlsoDo &) {
            ++asked;
            return false;   // the operator closed the collection
        });
        // A failed print leaves the sale unmarked and never asks for the money.
        QVERIFY(!w.printDocument());
        QVERIFY(rec.saw(s("打印出错！")));
        QCOMPARE(shop.flagsOf(key) & 6, qint64(0));
        QCOMPARE(asked, 0);

        // The print now succeeds because the note matches what fillSale typed.
        LineDocumentWindow::setPrintHook([](const Record &header, const QVector<GridLine> &) {
            return header.text(QStringLiteral("Note")) == QString::fromUtf8("O'Brien 要发票");
        });
        QVERIFY(w.printDocument());
        // The money hook was asked once and declined, yet the sale is printed and audited. 2 × 50
        // = 100 is still owed.
        QCOMPARE(asked, 1);
        QCOMPARE(shop.flagsOf(key) & 6, qint64(6));
        QCOMPARE(Money::fromVariant(Sql::scalar(shop.db, s("SELECT COALESCE(DJMoneys, 0) - COALESCE(SYmoneys, 0) FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {key})),
                 m("100"));
    }

    // The collection saved with the print: marked, audited and collected together.
    void collectionWithThePrint()
    {
        Shop shop;
        DM_data->SysParams[31] = 1;
        MessageRecorder rec;
        LineDocumentWindow w(Trade::lineDocumentKind(Stock::Sale));
        w.show();
        fillSale(w, shop, {shop.line("2", "50")});
        QVERIFY(w.saveDocument());
        const QVariant key = w.currentKey();
        LineDocumentWindow::setPrintHook([](const Record &, const QVector<GridLine> &) { return true; });
        // The hook runs the window's also action, which marks and audits, together with a
        // collection of 60 inside one transaction, so all three commit together.
        LineDocumentWindow::setMoneyHook([&](const QVariant &k, const LineDocumentService::AlsoDo &also) {
            TransactionGuard tx(shop.db);
            Record doc(&Stock::storeGoodsInOut());
            doc.setValue(QStringLiteral("InOutRecnum"), k);
            also(shop.db, doc);
            LineDocumentService::addCollected(shop.db, k, m("60"));
            tx.commit();
            return true;
        });
        QVERIFY(w.printDocument());
        QCOMPARE(shop.flagsOf(key) & 6, qint64(6));
        QCOMPARE(Money::fromVariant(Sql::scalar(shop.db, s("SELECT SYmoneys FROM StoreGoodsInOut WHERE InOutRecnum = ?"), {key})), m("60"));
        // 10 received minus 2 sold.
        QCOMPARE(StockLedger::fn_StoreNumber_DQ(shop.db, shop.w1, shop.battery, s("完好")), m("8"));
    }
};

// The window tests need a full application with widgets.
QTEST_MAIN(TestLineDocumentWindow)
#include "tst_linedocumentwindow.moc"
