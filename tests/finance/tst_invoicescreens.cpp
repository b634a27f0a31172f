/*
 * Drives the invoice edit window and the invoice list through their widgets, while a
 * MessageRecorder captures the text of every message shown. Shop opens a fresh database, installs
 * the data module, inserts one department and sets DM_data's DepartId to it; add() stores invoices
 * through InvoiceService::save instead of the UI. Tests fill inputs, click buttons or call the
 * list's public actions, then check the recorded messages, widget state and the rows in
 * FinInvoiceInOut. Each list test calls runQuery() after show() before it reads, selects or ticks
 * rows, and batch results are read back through lastBatch().
 */
#include "TestDb.h"
#include "../ui/MessageRecorder.h"

#include "core/DataModule.h"
#include "core/PagedQueryModel.h"
#include "db/Sql.h"
#include "finance/InvoiceScreens.h"
#include "ui/DataGrid.h"
#include "ui/MoneyEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Per-test fixture holding the connection and the key of the department it created; the destructor
// closes the connection.
struct Shop {
    Database db;
    qint64 depart = 0;
    Shop() : db(TestDb::fresh())
    {
        TestDb::installDataModule(db);
        depart = Sql::insertId(db, QStringLiteral("INSERT INTO Department (DepartCode, DepartName, DepartFlag) VALUES ('S1', '总店', 0)"),
                               {}, QStringLiteral("DepartID"));
        // editSaves expects a new invoice that is saved without touching the department to carry
        // this id, so the module's DepartId must be set here.
        DM_data->DepartId = int(depart);
    }
    ~Shop() { db.close(); }
    // direction is stored as InvoiceInout; directionFilters uses 0 and 1 to exercise the chkIn and
    // chkOut filters, with 1 as the default.
    qint64 add(const QString &number, int direction = 1)
    {
        Record r(&InvoiceService::table());
        r.setValue(QStringLiteral("InvoiceCode"), number);
        r.setValue(QStringLiteral("InvoiceDate"), QDateTime::currentDateTime());
        r.setValue(QStringLiteral("InvoiceInout"), direction);
        r.setValue(QStringLiteral("SumMoneys"), QVariant::fromValue(Money::fromInt(100)));
        r.setValue(QStringLiteral("DepartID"), depart);
        r.setValue(QStringLiteral("InputMan"), QStringLiteral("ADMIN"));
        return InvoiceService::save(db, std::nullopt, r, QStringLiteral("ADMIN")).toLongLong();
    }
    // The condition is concatenated into the SQL, not bound, so only fixed conditions are passed;
    // the default 1 = 1 counts every row.
    int count(const QString &where = QStringLiteral("1 = 1")) const
    {
        return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM FinInvoiceInOut WHERE ") + where).toInt();
    }
};

// Types into the two inputs the save checks; an empty string leaves that input blank for the
// refusal cases.
void fill(TFrmInvoiceEdit &w, const QString &number, const QString &amount)
{
    w.input<QLineEdit>(QStringLiteral("InvoiceCode"))->setText(number);
    w.input<TMoneyEdit>(QStringLiteral("SumMoneys"))->setText(amount);
}

// Linear search of the model for the row that holds key, returning -1 when none does; the test
// does not assume any row order.
int rowOf(TFrmFinInvoiceInOut &list, qint64 key)
{
    for (int i = 0; i < list.model()->rowCount(); ++i)
        if (list.model()->keyAt(i).toLongLong() == key) return i;
    return -1;
}

} // namespace

class TestInvoiceScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::homeDir(); }

    // "保存" writes the invoice and closes the window.
    void editSaves()
    {
        Shop shop;
        MessageRecorder messages;
        TFrmInvoiceEdit w;
        // An empty key opens the window for a new invoice, which the add title confirms.
        QVERIFY(w.openInvoice({}));
        QCOMPARE(w.windowTitle(), QStringLiteral("发票添加"));
        // The spaces around the number are expected to be removed on save, as the stored FP-1
        // shows.
        fill(w, QStringLiteral(" FP-1 "), QStringLiteral("123.45"));
        w.show();
        w.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        QVERIFY(messages.saw(QStringLiteral("保存成功!")));
        // A successful save hides the window.
        QVERIFY(!w.isVisible());
        const auto rows = Sql::rows(shop.db, QStringLiteral("SELECT InvoiceCode, SumMoneys, InvoiceInout, InputMan, DepartID FROM FinInvoiceInOut"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(0).toString(), QStringLiteral("FP-1"));
        // The amount is compared as Money after reading it back, not as text.
        QCOMPARE(Money::fromVariant(rows[0].value(1)), Money::parse(QStringLiteral("123.45")));
        QCOMPARE(rows[0].value(2).toInt(), 1);   // a new invoice starts on "开出"
        QCOMPARE(rows[0].value(3).toString(), QStringLiteral("ADMIN"));
        QCOMPARE(rows[0].value(4).toLongLong(), shop.depart);
    }

    // A refused save keeps the window open with what was typed.
    void refusedSaveStaysOpen_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no number") << QString() << QStringLiteral("10") << QStringLiteral("发票单号不能为空!") << QStringLiteral("InvoiceCode");
        QTest::newRow("number taken") << QStringLiteral("FP-OLD") << QStringLiteral("10") << QStringLiteral("发票单号重复!")
                                      << QStringLiteral("InvoiceCode");
        // With the number taken and the amount empty, only the duplicate message appears, so the
        // number check comes before the amount check.
        QTest::newRow("taken before no amount") << QStringLiteral("FP-OLD") << QString() << QStringLiteral("发票单号重复!")
                                                << QStringLiteral("InvoiceCode");
        QTest::newRow("no amount") << QStringLiteral("FP-NEW") << QString() << QStringLiteral("发票金额不能为空!")
                                   << QStringLiteral("SumMoneys");
    }
    void refusedSaveStaysOpen()
    {
        QFETCH(QString, number);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Shop shop;
        shop.add(QStringLiteral("FP-OLD"));
        MessageRecorder messages;
        TFrmInvoiceEdit w;
        w.openInvoice({});
        fill(w, number, amount);
        w.show();
        // Waits until the window is exposed so the focus check below runs against a shown window.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        // Exactly one message is shown for a refused save.
        QCOMPARE(messages.texts(), QStringList{message});
        QVERIFY(w.isVisible());
        QCOMPARE(w.input<QLineEdit>(QStringLiteral("InvoiceCode"))->text(), number);
        // Focus moves to the input of the check that failed.
        QCOMPARE(w.focusWidget(), w.input(focus));
        // Only FP-OLD, added by the fixture, is stored.
        QCOMPARE(shop.count(), 1);
    }

    // A batch over ticked rows: a void over a voided row leaves it; rows
    // the database refuses are reported by number, never as a success.
    void batchReportsFailedRows()
    {
        Shop shop;
        shop.add(QStringLiteral("FP-A"));
        shop.add(QStringLiteral("FP-B"));
        const qint64 c = shop.add(QStringLiteral("FP-C"));
        InvoiceService::voidInvoice(shop.db, c, QStringLiteral("ADMIN"));
        MessageRecorder messages;
        TFrmFinInvoiceInOut list;
        list.show();
        list.runQuery();
        QCOMPARE(list.model()->rowCount(), 3);
        // Three invoices of 100 each give a sum starting with 300.00; the voided one counts toward
        // the sum.
        QVERIFY(list.findChild<QLabel *>(QStringLiteral("lblSums"))->text().startsWith(QStringLiteral("金额:300.00")));

        // Nothing ticked.
        QVERIFY(!list.runBatch(InvoiceService::Batch::Void));
        QVERIFY(messages.saw(QStringLiteral("请选择单据后批量操作！")));

        list.model()->setAllTicked(true);
        // Clearing the recorded messages makes the following saw() checks see only this batch's
        // output.
        messages.shown.clear();
        QVERIFY(list.runBatch(InvoiceService::Batch::Void));
        QCOMPARE(list.lastBatch().done, 2);
        QCOMPARE(list.lastBatch().skipped, 1);
        QVERIFY(messages.saw(QStringLiteral("批量处理成功！")));
        // All three rows are voided now: two by the batch and c beforehand.
        QCOMPARE(shop.count(QStringLiteral("ZuofeiDate IS NOT NULL")), 3);
        // The list was read again with nothing ticked.
        QVERIFY(list.model()->tickedKeys().isEmpty());

        // From here on every UPDATE of FinInvoiceInOut fails in the database, so the reconcile
        // batch can change no row.
        TestDb::failOn(shop.db, QStringLiteral("FinInvoiceInOut"), QStringLiteral("UPDATE"));
        // Rows are ticked again by index because the reload after the void batch cleared all
        // ticks.
        list.model()->setTicked(0, true);
        list.model()->setTicked(2, true);
        messages.shown.clear();
        // With every row failing, runBatch returns false and counts nothing as done.
        QVERIFY(!list.runBatch(InvoiceService::Batch::Reconcile));
        QCOMPARE(list.lastBatch().done, 0);
        QCOMPARE(list.lastBatch().failed.size(), 2);
        QVERIFY(!messages.saw(QStringLiteral("批量处理成功！")));
        const QString told = messages.texts().join(QString());
        // The message shown includes the first failure text, so the user sees which row failed.
        QVERIFY(told.contains(list.lastBatch().failed.first()));
        QCOMPARE(shop.count(QStringLiteral("DuizhangDate IS NOT NULL")), 0);
    }

    // A batch print that fails on one invoice names it.
    void batchPrintFailure()
    {
        Shop shop;
        shop.add(QStringLiteral("FP-A"));
        const qint64 b = shop.add(QStringLiteral("FP-B"));
        MessageRecorder messages;
        TFrmFinInvoiceInOut list;
        list.show();
        list.runQuery();
        // batchPrinter replaces the print step per key; returning false for b makes only its print
        // fail.
        list.batchPrinter = [b](qint64 key) { return key != b; };
        list.model()->setAllTicked(true);
        // One failed print makes runBatch return false although FP-A printed.
        QVERIFY(!list.runBatch(InvoiceService::Batch::Print));
        QCOMPARE(list.lastBatch().done, 1);
        QCOMPARE(list.lastBatch().failed, QStringList{QStringLiteral("FP-B: 打印出现错误，请检查原因！")});
    }

    // "修改" of an invoice voided after the list was read is refused; the
    // void and un-void buttons follow the row.
    void changeVoidedMeanwhileRefused()
    {
        Shop shop;
        const qint64 key = shop.add(QStringLiteral("FP-A"));
        MessageRecorder messages;
        TFrmFinInvoiceInOut list;
        list.show();
        list.runQuery();
        // Selecting a cell of the row updates which buttons are enabled.
        list.grid()->setCurrentIndex(list.model()->index(rowOf(list, key), 1));
        QVERIFY(list.button(QStringLiteral("btnVoid"))->isEnabled());
        QVERIFY(!list.button(QStringLiteral("btnUnvoid"))->isEnabled());
        // The void goes through a temporary sibling connection, so the list still shows the row as
        // valid.
        InvoiceService::voidInvoice(TestDb::sibling(shop.db), key, QStringLiteral("ADMIN"));
        // changeInvoice has to check the current state and shows the voided-invoice refusal
        // instead of opening the editor.
        list.changeInvoice();
        QVERIFY(messages.saw(QStringLiteral("该发票已经作废,不能修改..")));
        // After reselecting, the buttons match the voided state: edit off, un-void on.
        list.grid()->setCurrentIndex(list.model()->index(rowOf(list, key), 1));
        QVERIFY(!list.button(QStringLiteral("btnEdit"))->isEnabled());
        QVERIFY(list.button(QStringLiteral("btnUnvoid"))->isEnabled());
        messages.shown.clear();
        // Voiding again is refused with the already-voided message.
        QVERIFY(!list.voidInvoice());
        QVERIFY(messages.saw(QStringLiteral("该发票已作废..")));
    }

    // Unticking both directions lists nothing; one of them lists the other.
    void directionFilters()
    {
        Shop shop;
        // FP-IN is stored with direction 0 and FP-OUT with 1; unticking chkIn leaves only FP-OUT,
        // so 0 is the direction chkIn covers.
        shop.add(QStringLiteral("FP-IN"), 0);
        shop.add(QStringLiteral("FP-OUT"), 1);
        TFrmFinInvoiceInOut list;
        list.show();
        auto *in = list.filterPanel()->findChild<QCheckBox *>(QStringLiteral("chkIn"));
        auto *out = list.filterPanel()->findChild<QCheckBox *>(QStringLiteral("chkOut"));
        QVERIFY(in && out);
        list.runQuery();
        QCOMPARE(list.model()->rowCount(), 2);
        in->setChecked(false);
        list.runQuery();
        QCOMPARE(list.model()->rowCount(), 1);
        QCOMPARE(list.model()->value(0, QStringLiteral("InvoiceCode")).toString(), QStringLiteral("FP-OUT"));
        // With both directions unticked the query returns no rows rather than all of them.
        out->setChecked(false);
        list.runQuery();
        QCOMPARE(list.model()->rowCount(), 0);
    }
};

QTEST_MAIN(TestInvoiceScreens)
#include "tst_invoicescreens.moc"
