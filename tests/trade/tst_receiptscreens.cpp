/*
 * Drives the receipts query screen and the agreed-collections screen as shown widgets against a
 * fresh test database. A MessageRecorder captures each message so a case can check the last text
 * shown. Shop seeds journal rows and documents timed from the server clock, and rowOf finds a grid
 * row by field value. The receipts screen loads nothing until runQuery, and its batch actions work
 * on the ticked keys. setPrintOutput routes prints to a callback that is reset after each case.
 */
#include "TestDb.h"
#include "../ui/MessageRecorder.h"

#include "core/DataModule.h"
#include "db/Sql.h"
#include "printing/PrintDialogs.h"
#include "trade/ReceiptScreens.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using ReceiptQueries::ReceiptBatch;

namespace {

QString u(const char *t) { return QString::fromUtf8(t); }

struct Shop {
    Database db = TestDb::fresh();
    Shop() { TestDb::installDataModule(db); }
    ~Shop() { db.close(); }

    // Writes a journal row in department 1, dated now, with the whole amount as cash.
    qint64 journal(int type, int direction, const char *number, int amount) const
    {
        return Sql::insertId(db,
                             QStringLiteral("INSERT INTO FinSyInfo (SyType, SyInout, DanJucode, DepartID, SyDate, SumMoneys, CashMoney) "
                                            "VALUES (?, ?, ?, 1, ?, ?, ?)"),
                             {type, direction, QString::fromLatin1(number), db.serverNow(), amount, amount}, QStringLiteral("SyRecnum"));
    }
    // Writes a document in store 1 due dueInDays days after the server's current time.
    qint64 document(const char *number, int type, int total, int paid, int dueInDays) const
    {
        return Sql::insertId(db,
                             QStringLiteral("INSERT INTO StoreGoodsInOut (InOutType, InOutNo, InOutDate, StoreID, DJMoneys, SYmoneys, "
                                            "NextSkDate) VALUES (?, ?, ?, 1, ?, ?, ?)"),
                             {type, QString::fromLatin1(number), db.serverNow(), total, paid, db.serverNow().addDays(dueInDays)},
                             QStringLiteral("InOutRecnum"));
    }
    QVariant value(qint64 key, const char *column) const
    {
        return Sql::scalar(db, QStringLiteral("SELECT %1 FROM FinSyInfo WHERE SyRecnum = ?").arg(QString::fromLatin1(column)), {key});
    }
};

// Returns the first model row whose field equals value as text, or -1 when none does.
int rowOf(TListScreen &w, const QString &field, const QString &value)
{
    for (int r = 0; r < w.model()->rowCount(); ++r)
        if (w.model()->value(r, field).toString() == value) return r;
    return -1;
}

} // namespace

class TestReceiptScreens : public QObject {
    Q_OBJECT
private slots:
    // Prepares the test home directory once, before any case runs.
    void initTestCase() { TestDb::homeDir(); }
    // Clears the print callback so that a failing printer set by one case cannot reach the next.
    void cleanup() { setPrintOutput({}); }

    // Nothing ticked stops before anything is done; a batch over the ticked
    // rows reconciles them, and the list comes back unticked.
    void batchReconcileUnticksTheList()
    {
        Shop shop;
        MessageRecorder messages;
        const qint64 a = shop.journal(0, 0, "SK1", 100), b = shop.journal(12, 0, "SK2", 50);
        shop.journal(2, 0, "QT3", 70);   // other income is not listed
        TFrmSellShouFuChaXun w;
        w.show();
        QCOMPARE(w.model()->isOpen(), false);   // runs only on "查询"
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 2);
        // Totals cover the two listed rows: 100 + 50, all in cash.
        QCOMPARE(w.totalsLabel()->text(), u("合计:2  金额:150.00  现金:150.00  银行:0.00  余额冲抵:0.00  代金券:0.00  其他:0.00"));

        // With nothing ticked, runBatch returns false and only shows a message.
        QVERIFY(!w.runBatch(ReceiptBatch::Reconcile));
        QCOMPARE(messages.texts().last(), u("请选择单据后批量操作！"));

        w.button(QStringLiteral("btnSelectAll"))->click();
        QCOMPARE(w.tickedKeys().size(), 2);
        QVERIFY(w.runBatch(ReceiptBatch::Reconcile));
        QCOMPARE(messages.texts().last(), u("批量处理成功！"));
        QCOMPARE(shop.value(a, "DuizhangMan").toString(), QStringLiteral("ADMIN"));
        QVERIFY(!shop.value(b, "DuizhangDate").isNull());
        // A finished batch unticks every row but keeps the rows listed.
        QCOMPARE(w.tickedKeys().size(), 0);
        QCOMPARE(w.model()->rowCount(), 2);

        // Hostile text in a filter finds nothing and breaks nothing.
        w.findChild<QLineEdit *>(QStringLiteral("edtDanJucode"))->setText(QStringLiteral("' OR '1'='1"));
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 0);
        // No new message appeared; the count is still the two from the batch attempts.
        QCOMPARE(messages.texts().size(), 2);
    }

    // The batch print prints the rent receipts only and stops at the first
    // print that fails; the sales row is passed over.
    void batchPrintPassesOverSalesAndStopsOnFailure()
    {
        Shop shop;
        MessageRecorder messages;
        shop.journal(0, 0, "SK1", 100);
        shop.journal(12, 0, "SK2", 50);
        shop.journal(0, 0, "SK3", 30);
        int printed = 0;
        // Counts each print and reports success.
        setPrintOutput([&](const Printing::PreparedPrint &, PrintJob::Mode) { return ++printed > 0; });
        TFrmSellShouFuChaXun w;
        w.show();
        w.runQuery();
        w.button(QStringLiteral("btnSelectAll"))->click();
        QVERIFY(w.runBatch(ReceiptBatch::Print));
        // SK1 and SK3 print; SK2, SyType 12, is passed over, so two prints.
        QCOMPARE(printed, 2);
        QCOMPARE(messages.texts().last(), u("批量处理成功！"));
        QCOMPARE(w.tickedKeys().size(), 0);

        // From here every print fails.
        setPrintOutput([&](const Printing::PreparedPrint &, PrintJob::Mode) { return false; });
        w.button(QStringLiteral("btnSelectAll"))->click();
        // runBatch still returns true; the failure shows only in the message.
        QVERIFY(w.runBatch(ReceiptBatch::Print));
        QVERIFY2(messages.texts().last().contains(u("打印中止，未打印")), qPrintable(messages.texts().last()));
    }

    // Opens with the documents due within parameter 29; "余款处理" only on a
    // row with something owed.
    void agreedListOpensWithDueDocuments()
    {
        Shop shop;
        MessageRecorder messages;
        // Parameter 29 sets the look-ahead to 3 days.
        DM_data->SysParams[29] = 3;
        shop.document("XS1", 2, 100, 0, 1);
        shop.document("XS2", 2, 100, 0, 5);
        shop.document("XS3", 2, 100, 100, 1);
        TFrmYueDingSFChaXun w;
        w.show();
        // This screen runs its query on opening: XS2 is due in 5 days and XS3 is paid, leaving
        // XS1.
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.model()->value(0, QStringLiteral("InOutNo")).toString(), QStringLiteral("XS1"));
        QVERIFY(w.statusLabel()->text().startsWith(u("合计：1条")));
        QCOMPARE(w.totalsLabel()->text(), u("金额：100.00"));

        // Index 0 of the pay-state box lists every state, so all three documents come back.
        w.findChild<QComboBox *>(QStringLiteral("cbPayState"))->setCurrentIndex(0);
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 3);
        QPushButton *rest = w.button(QStringLiteral("btnRest"));
        w.grid()->setCurrentIndex(w.model()->index(rowOf(w, QStringLiteral("InOutNo"), QStringLiteral("XS3")), 1));
        // XS3 owes nothing, so the button is off; XS2 owes 100 and turns it on.
        QVERIFY(!rest->isEnabled());
        w.grid()->setCurrentIndex(w.model()->index(rowOf(w, QStringLiteral("InOutNo"), QStringLiteral("XS2")), 1));
        QVERIFY(rest->isEnabled());
        // No message was shown during the whole case.
        QCOMPARE(messages.texts(), QStringList());
    }
};

// Uses a full application because these cases show widgets.
QTEST_MAIN(TestReceiptScreens)
#include "tst_receiptscreens.moc"
