/*
 * Tests the deposit refund window TFrmTuiyajin: two partial refunds through the receipt dialog,
 * the refusals before saving, choosing an order by its number, and picking an order through the
 * rental query window that PickRentalOrder opens. The fixture makes a day order with a 500
 * deposit. The window is built on its id, or -1 for none, and is filled through typeInto and
 * chooseStaff. A ReceiptDriver built before save() pays the receipt. Results are read back from
 * the order row, from FinSyInfo and from the log.
 */
#include "RentalWindowFixture.h"
#include "../ui/MessageRecorder.h"

#include "rental/DepositRefundWindow.h"
#include "rental/RentalTable.h"
#include "rental/RentalQueryScreens.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QPushButton>

using RentalPricing::Mode;

namespace {
QString c(const char *n) { return QString::fromLatin1(n); }
}

class TestDepositRefundWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::homeDir(); }

    // A deposit of 500 refunded 200 and then 300, each time through the
    // receipt dialog as a payment out; a third refund above what remains is
    // refused and pays nothing.
    void refundInTwoPartsThenRefused()
    {
        RentalWindowFixture f;
        // Set for this test only; the fixture's destructor puts it back to 0.
        DM_data->SysParams[8] = 1;
        const qint64 id = f.order(Mode::Day, 24);
        const QString number = f.stored(id).text(c("CarCode"));
        Recorder rec;
        bool saved = false;
        // A new window for each call, so each refund starts from the stored order.
        auto refund = [&](const QString &amount, bool expectDialog) {
            TFrmTuiyajin w(id);
            chooseStaff(&w, "TuiyaMan", QStringLiteral("S01"));
            typeInto(&w, "TuiyaDate", f.now.date().toString(QStringLiteral("yyyy-MM-dd")));
            typeInto(&w, "BenciTuiyajin", amount);
            ReceiptDriver receipt(f.cash, true);
            saved = w.save();
            // The receipt's preset is the refund as a negative amount with two decimals: "200"
            // shows as "-200.00".
            if (expectDialog) QCOMPARE(receipt.preset, QStringLiteral("-") + amount + QStringLiteral(".00"));
            else QVERIFY(!receipt.seen);
            if (saved) {
                // Reloaded: a second click would not send the same refund.
                QVERIFY(textOf(&w, "BenciTuiyajin").isEmpty());
                QCOMPARE(textOf(&w, "YTYajinMoney"), f.money(id, "YTYajinMoney").toString(2));
            }
        };
        refund(QStringLiteral("200"), true);
        QVERIFY(saved);
        QCOMPARE(rec.last(), QStringLiteral("保存成功！"));
        // 500 taken, 200 refunded, so 300 remains.
        QCOMPARE(f.money(id, "YTYajinMoney"), Money::fromInt(200));
        QCOMPARE(f.money(id, "SyYajinMoney"), Money::fromInt(300));
        refund(QStringLiteral("300"), true);
        QVERIFY(saved);
        QCOMPARE(f.money(id, "YTYajinMoney"), Money::fromInt(500));
        // After 300 more, the full 500 is refunded and the remaining column reads as Money().
        QCOMPARE(f.money(id, "SyYajinMoney"), Money());
        QCOMPARE(f.stored(id).text(c("TuiyaMan")), QStringLiteral("S01"));
        // Each saved refund writes one FinSyInfo row with this note, so two saves give two rows.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM FinSyInfo WHERE CarCode = ? AND ComeNote = '租赁退押金'"), {number}), 2);

        // Nothing remains, so even 1 exceeds the remaining deposit and is refused.
        refund(QStringLiteral("1"), false);
        QVERIFY(!saved);
        QCOMPARE(rec.last(), QStringLiteral("退押金额不能大于剩余押金！"));
        QCOMPARE(f.money(id, "YTYajinMoney"), Money::fromInt(500));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM FinSyInfo WHERE CarCode = ? AND ComeNote = '租赁退押金'"), {number}), 2);
        // One log line per saved refund; the refused one writes none.
        QCOMPARE(logLines(f.db, QStringLiteral("退还押金"), QStringLiteral("退还押金单号：") + number), 2);
    }

    // The checks before saving, in their order.
    void refusals_data()
    {
        QTest::addColumn<QString>("skip");
        QTest::addColumn<QString>("message");
        QTest::newRow("deposit not taken") << "deposit" << "未收取押金，不能退押金操作！";
        QTest::newRow("refunder") << "TuiyaMan" << "请选择退押人员！";
        QTest::newRow("refund date") << "TuiyaDate" << "请输入退押日期！";
        QTest::newRow("no amount") << "BenciTuiyajin" << "请输入本次退押金！";
    }
    void refusals()
    {
        QFETCH(QString, skip);
        QFETCH(QString, message);
        RentalWindowFixture f;
        // Only the "deposit" row makes an order without the deposit collected.
        const qint64 id = f.order(Mode::Day, 24, skip != QLatin1String("deposit"));
        Recorder rec;
        TFrmTuiyajin w(id);
        if (skip != QLatin1String("TuiyaMan")) chooseStaff(&w, "TuiyaMan", QStringLiteral("S01"));
        if (skip != QLatin1String("TuiyaDate")) typeInto(&w, "TuiyaDate", f.now.date().toString(QStringLiteral("yyyy-MM-dd")));
        if (skip != QLatin1String("BenciTuiyajin")) typeInto(&w, "BenciTuiyajin", QStringLiteral("100"));
        QVERIFY(!w.save());
        QCOMPARE(rec.last(), message);
        // No refusal records any refunded money.
        QCOMPARE(f.money(id, "YTYajinMoney"), Money());
    }

    // Opened without an order: the number chooses one; saving first asks
    // for it.
    void chooseByNumber()
    {
        RentalWindowFixture f;
        const qint64 id = f.order(Mode::Day, 24);
        Recorder rec;
        // -1 opens the window without an order.
        TFrmTuiyajin w(-1);
        QVERIFY(!w.save());
        QCOMPARE(rec.last(), QStringLiteral("请选择租赁单后，才保存！"));
        // The number is padded with spaces. Loading on Return still finds the order, so the input
        // is trimmed.
        typeInto(&w, "CarCode", QStringLiteral(" ") + f.stored(id).text(c("CarCode")) + QStringLiteral(" "));
        QTest::keyClick(w.field<QLineEdit>("CarCode"), Qt::Key_Return);
        QCOMPARE(w.orderId(), id);
        QCOMPARE(textOf(&w, "YajinMoneys"), QStringLiteral("500.00"));
        QCOMPARE(textOf(&w, "SyYajinMoney"), QStringLiteral("500.00"));
        // Nothing is refunded yet, so the refunded field stays empty while the remaining field
        // shows the whole 500.
        QVERIFY(textOf(&w, "YTYajinMoney").isEmpty());
        snapshot(&w, QStringLiteral("depositrefund"));
    }

    // The order chooser is the rental query in pick mode with its state
    // preselected: "押金未退完" (4) lists settled orders whose deposit is not
    // all refunded, "未结算" (3) the orders not settled.
    void pickOrder_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("picked");
        QTest::newRow("deposit to refund") << 4 << QStringLiteral("押金未退完") << 0;
        QTest::newRow("not settled") << 3 << QStringLiteral("未结算") << 1;
    }
    void pickOrder()
    {
        QFETCH(int, mode);
        QFETCH(QString, state);
        QFETCH(int, picked);
        RentalWindowFixture f;
        MessageRecorder messages;
        const qint64 taken = f.order(Mode::Day, 24);
        const qint64 open = f.order(Mode::Day, 24, false);
        const qint64 settled = f.order(Mode::Day, 24);
        Sql::exec(f.db, QStringLiteral("UPDATE CarRepInfo SET JiesuanDate = CarBeginDate, YTYajinMoney = 500 WHERE FixNum = ?"), {settled});
        Sql::exec(f.db, QStringLiteral("UPDATE CarRepInfo SET JiesuanDate = CarBeginDate WHERE FixNum = ?"), {taken});
        int rows = -1;
        QString shownState;
        // Waits for the pick window to be up and working, then chooses.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *dlg = QApplication::activeModalWidget();
            auto *screen = dlg ? dlg->findChild<TFrmZulinChaXun *>() : nullptr;
            if (!screen || !screen->isVisible()) return;
            poll.stop();
            shownState = screen->findChild<QComboBox *>(QStringLiteral("cbState"))->currentText();
            screen->runQuery();
            rows = screen->model()->rowCount();
            // Selects the first row in column 1 before "btnPick" is clicked.
            screen->grid()->setCurrentIndex(screen->model()->index(0, 1));
            screen->button(QStringLiteral("btnPick"))->click();
            // Closes the dialog if picking left it open, so the modal call returns.
            if (dlg->isVisible()) dlg->close();
        });
        poll.start(20);
        const QString number = PickRentalOrder(mode, nullptr);
        // No message box may appear on the way.
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(shownState, state);
        QCOMPARE(rows, 1);
        QCOMPARE(number, f.stored(picked == 0 ? taken : open).text(c("CarCode")));
    }

    // Closed without choosing: no number, the calling window stays as it was.
    void pickClosedReturnsNothing()
    {
        RentalWindowFixture f;
        f.order(Mode::Day, 24);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *dlg = QApplication::activeModalWidget();
            if (!dlg || !dlg->findChild<TFrmZulinChaXun *>()) return;
            poll.stop();
            dlg->close();
        });
        poll.start(20);
        // Closing without a pick returns an empty number. Entering and leaving the query screen
        // each write one log line.
        QCOMPARE(PickRentalOrder(4, nullptr), QString());
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_remarks IN ('进入租赁查询', '退出租赁查询')")), 2);
    }
};

QTEST_MAIN(TestDepositRefundWindow)
#include "tst_depositrefundwindow.moc"
