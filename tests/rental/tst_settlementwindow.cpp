/*
 * Drives the rental return-and-settlement window, TFrmHuanCarJiesuan, through its proposals,
 * saves, refusals and list navigation. Each test builds a fresh RentalWindowFixture with its own
 * orders, opens the window on an order id, and fills fields through the typeInto and chooseStaff
 * helpers. It then checks the window's text, the message caught by Recorder, and the rows read
 * back through the fixture. The fixture's "now" is typed as both the return and the settlement
 * time, so the order's age in hours decides how late the car comes back.
 */
#include "RentalWindowFixture.h"

#include "rental/SettlementWindow.h"
#include "ui/RecordEditor.h"

#include <QPushButton>

using RentalPricing::Mode;

namespace {
// Expected last message in the receipt test whenever the dialog is closed or its transaction
// fails.
const QString kCancelled = QStringLiteral("收款取消，如需要操作请重新保存！");
// Builds a QString from a Latin-1 literal; used for column names and widget object names.
QString c(const char *n) { return QString::fromLatin1(n); }
}

// Each slot builds its own fixture, so orders, parameters and the database state do not carry over
// between tests.
class TestSettlementWindow : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before every other slot.
    void initTestCase() { TestDb::homeDir(); }

    // Entering the return time proposes the charges of the billing mode;
    // a typed overdue charge sets the actual rent; the total follows.
    void proposal_data()
    {
        // The mode is passed as int because QTest columns hold it as a plain integer; it is cast
        // back to Mode before use.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("hoursAgo");
        QTest::addColumn<QString>("measure");     // field: value
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("overdue");
        QTest::addColumn<QString>("typedOverdue");
        QTest::addColumn<QString>("actualAfterTyping");
        // The rows fit a daily rent of 50.00. An order 96 hours old counts 4 days, which is 200.00
        // with one day of 50.00 overdue. At 48 hours it counts 2 days, which is 100.00 with
        // -50.00, a day returned early.
        QTest::newRow("day, a day late") << int(Mode::Day) << 96 << "Sumday:4" << "200.00" << "50.00" << "" << "";
        QTest::newRow("day, a day early") << int(Mode::Day) << 48 << "Sumday:2" << "100.00" << "-50.00" << "" << "";
        // For the hour rows, the actual rent is 20.00 plus the overdue charge. Five hours gives
        // 20.00 + 24.00 = 44.00, and typing 30 gives 20.00 + 30 = 50.00. One hour stays at 20.00
        // with no overdue.
        QTest::newRow("hour, 3 beyond") << int(Mode::Hour) << 5 << "sumHour:5" << "44.00" << "24.00" << "30" << "50.00";
        QTest::newRow("hour, within") << int(Mode::Hour) << 1 << "sumHour:1" << "20.00" << "" << "" << "";
        // Per use has no duration field to check and no overdue charge, so those cells are empty.
        QTest::newRow("per use") << int(Mode::Use) << 30 << "" << "45.00" << "" << "" << "";
    }
    void proposal()
    {
        QFETCH(int, mode);
        QFETCH(int, hoursAgo);
        QFETCH(QString, measure);
        QFETCH(QString, actual);
        QFETCH(QString, overdue);
        QFETCH(QString, typedOverdue);
        QFETCH(QString, actualAfterTyping);
        RentalWindowFixture f;
        const qint64 id = f.order(Mode(mode), hoursAgo);
        TFrmHuanCarJiesuan w(id);
        QCOMPARE(textOf(&w, "CarCode"), f.stored(id).text(c("CarCode")));
        // Nothing is proposed until a return time is entered.
        QVERIFY(textOf(&w, "ZujinSJMoneys").isEmpty());
        // Set directly with setText rather than typed, so the proposal comes from the return time
        // changing alone.
        w.field<QLineEdit>("HuanCarDate")->setText(f.now.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        if (!measure.isEmpty()) {
            const QStringList m = measure.split(QLatin1Char(':'));
            // The measure cell names the duration field before the colon and its expected value
            // after it.
            QCOMPARE(textOf(&w, m[0].toLatin1().constData()), m[1]);
        }
        QCOMPARE(textOf(&w, "ZujinSJMoneys"), actual);
        QCOMPARE(textOf(&w, "ChaoqiMoney"), overdue);
        // With no damage and no discount yet, the total equals the actual rent.
        QCOMPARE(textOf(&w, "SumMoneys"), actual);
        // Only per-use orders lock the overdue field.
        QCOMPARE(w.field<QLineEdit>("ChaoqiMoney")->isReadOnly(), mode == int(Mode::Use));
        if (!typedOverdue.isEmpty()) {
            typeInto(&w, "ChaoqiMoney", typedOverdue);
            QCOMPARE(textOf(&w, "ZujinSJMoneys"), actualAfterTyping);
        }
        // Charges add, the discount takes off, and the total may go below 0.
        typeInto(&w, "CheshunMoney", QStringLiteral("30"));
        typeInto(&w, "ZhekouMoney", QStringLiteral("1000"));
        // For the day-late row this is 200 + 30 - 1000 = -770.00, so the outstanding amount goes
        // negative too.
        const Money expected = Money::parse(textOf(&w, "ZujinSJMoneys")) + Money::fromInt(30) - Money::fromInt(1000);
        QCOMPARE(textOf(&w, "SumMoneys"), expected.toString(2));
        QCOMPARE(textOf(&w, "SumQKMoney"), expected.toString(2));
    }

    // Returned a day late and settled at the counter with the receipt dialog
    // (parameter 8): damage charged, rent collected, part of the deposit
    // refunded; the journal row and the order are written together and the
    // window shows the order as stored.
    void returnLateAndSettleThroughReceipt()
    {
        RentalWindowFixture f;
        // Turns on the receipt dialog for this test's fixture only.
        DM_data->SysParams[8] = 1;
        const qint64 id = f.order(Mode::Day, 96);
        Recorder rec;
        TFrmHuanCarJiesuan w(id);
        chooseStaff(&w, "HuanCarMan", QStringLiteral("S01"));
        chooseStaff(&w, "JiesuanMan", QStringLiteral("S01"));
        typeInto(&w, "HuanCarDate", f.now.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        typeInto(&w, "JiesuanDate", f.now.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        typeInto(&w, "CheshunMoney", QStringLiteral("30"));
        typeInto(&w, "CheshunInfo", QStringLiteral("左镜划痕"));
        // 200.00 of rent plus 30 of damage.
        QCOMPARE(textOf(&w, "SumMoneys"), QStringLiteral("230.00"));
        typeInto(&w, "BenciSkMoney", QStringLiteral("230"));
        typeInto(&w, "BenciTuiyajin", QStringLiteral("100"));
        // Amount actually taken in: 230 collected minus the 100 refunded.
        QCOMPARE(textOf(&w, "BenciShishou"), QStringLiteral("130.00"));
        // Stands in for the cashier; true means the dialog is paid, and it records whether it was
        // shown and what amount it was preset with.
        ReceiptDriver receipt(f.cash, true);
        QVERIFY(w.save());
        QVERIFY(receipt.seen);
        // The dialog is preset with the net amount, not the gross 230.
        QCOMPARE(receipt.preset, QStringLiteral("130.00"));
        QCOMPARE(rec.last(), QStringLiteral("保存成功！"));

        const Record o = f.stored(id);
        QCOMPARE(o.money(c("ChaoqiMoney")), Money::fromInt(50));
        QCOMPARE(o.money(c("ZujinSJMoneys")), Money::fromInt(200));
        QCOMPARE(o.money(c("SumMoneys")), Money::fromInt(230));
        QCOMPARE(o.money(c("SumShoukMoney")), Money::fromInt(230));
        QCOMPARE(o.money(c("YTYajinMoney")), Money::fromInt(100));
        QVERIFY(!o.isNull(c("JiesuanDate")));
        QCOMPARE(o.text(c("JiesuanMan")), QStringLiteral("S01"));
        // Exactly one journal row is written, tagged as a rental-settlement receipt for this
        // order.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM FinSyInfo WHERE CarCode = ? AND ComeNote = '租赁结算收款'"), {o.text(c("CarCode"))}), 1);
        // Reloaded: the amounts of this time are gone, the totals are the stored ones.
        QVERIFY(textOf(&w, "BenciSkMoney").isEmpty());
        QVERIFY(textOf(&w, "BenciTuiyajin").isEmpty());
        QCOMPARE(textOf(&w, "YTYajinMoney"), QStringLiteral("100.00"));
        QCOMPARE(textOf(&w, "SyYajinMoney"), QStringLiteral("400.00"));
        QCOMPARE(textOf(&w, "SumShoukMoney"), QStringLiteral("230.00"));
        QVERIFY(textOf(&w, "SumQKMoney").isEmpty());
    }

    // Closing the receipt dialog, or a failure in the middle of its
    // transaction, leaves neither a journal row nor a change of the order.
    void receiptCancelledOrFailedLeavesNothing_data()
    {
        QTest::addColumn<bool>("pay");
        QTest::newRow("closed") << false;
        // In the second row the dialog is paid, but the hook makes the insert into CustomInfo_Xf
        // fail inside its transaction.
        QTest::newRow("failure in the order's update") << true;
    }
    void receiptCancelledOrFailedLeavesNothing()
    {
        QFETCH(bool, pay);
        RentalWindowFixture f;
        DM_data->SysParams[8] = 1;
        const qint64 id = f.order(Mode::Day, 96);
        const Record before = f.stored(id);
        Recorder rec;
        TFrmHuanCarJiesuan w(id);
        chooseStaff(&w, "HuanCarMan", QStringLiteral("S01"));
        chooseStaff(&w, "JiesuanMan", QStringLiteral("S01"));
        typeInto(&w, "HuanCarDate", f.now.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        typeInto(&w, "JiesuanDate", f.now.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        typeInto(&w, "BenciSkMoney", QStringLiteral("200"));
        // The trial run before the dialog passes; the write inside it fails.
        ReceiptDriver receipt(f.cash, pay, [&] { TestDb::failOn(f.db, QStringLiteral("CustomInfo_Xf"), QStringLiteral("INSERT")); });
        // Either way save returns false, and the window shows the cancellation message.
        QVERIFY(!w.save());
        QVERIFY(receipt.seen);
        QCOMPARE(rec.last(), kCancelled);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM FinSyInfo")), 0);
        const Record after = f.stored(id);
        QVERIFY(after.isNull(c("HuanCarDate")));
        // An unchanged RowVer shows the order row was never updated, not just that the return time
        // stayed empty.
        QCOMPARE(after.integer(c("RowVer")), before.integer(c("RowVer")));
        // The window is not reloaded, so the typed amount stays and can be saved again.
        QCOMPARE(textOf(&w, "BenciSkMoney"), QStringLiteral("200"));
    }

    // The checks before saving, in their order, each with its message and
    // the focus on its field.
    void refusals_data()
    {
        QTest::addColumn<QString>("skip");       // the input left out or spoiled
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // The rows follow the order of the checks, each leaving all later inputs valid so that
        // only its own check fires.
        QTest::newRow("handler") << "HuanCarMan" << "请选择还车办理人！" << "HuanCarMan";
        QTest::newRow("return time") << "HuanCarDate" << "请输入还车日期！" << "HuanCarDate";
        QTest::newRow("settler") << "JiesuanMan" << "请选择结算人员！" << "JiesuanMan";
        QTest::newRow("settlement time") << "JiesuanDate" << "请输入结算日期！" << "JiesuanDate";
        QTest::newRow("not an amount") << "CheshunMoney" << "车损金额不是有效的金额!" << "CheshunMoney";
        // 500.01 is one cent above the deposit left when nothing has been refunded; 100.00
        // refunded leaves 400.00 in the receipt test.
        QTest::newRow("refund above the rest") << "BenciTuiyajin" << "退押金额不能大于剩余押金！" << "BenciTuiyajin";
    }
    void refusals()
    {
        QFETCH(QString, skip);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        RentalWindowFixture f;
        const qint64 id = f.order(Mode::Day, 96);
        Recorder rec;
        TFrmHuanCarJiesuan w(id);
        // The window must be shown and exposed, or QApplication::focusWidget would have no focused
        // widget in it to compare.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (skip != QLatin1String("HuanCarMan")) chooseStaff(&w, "HuanCarMan", QStringLiteral("S01"));
        if (skip != QLatin1String("JiesuanMan")) chooseStaff(&w, "JiesuanMan", QStringLiteral("S01"));
        if (skip != QLatin1String("HuanCarDate")) typeInto(&w, "HuanCarDate", f.now.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        if (skip != QLatin1String("JiesuanDate")) typeInto(&w, "JiesuanDate", f.now.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        // A collected amount is always entered so the save takes the settlement path, where the
        // settler, settlement time and amount checks apply.
        typeInto(&w, "BenciSkMoney", QStringLiteral("10"));
        if (skip == QLatin1String("CheshunMoney")) typeInto(&w, "CheshunMoney", QStringLiteral("三十"));
        if (skip == QLatin1String("BenciTuiyajin")) typeInto(&w, "BenciTuiyajin", QStringLiteral("500.01"));
        QVERIFY(!w.save());
        QCOMPARE(rec.last(), message);
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        // No refusal may write the return time.
        QVERIFY(f.stored(id).isNull(c("HuanCarDate")));
    }

    // Another workstation refunded part of the deposit after this window
    // loaded the order: the save is refused instead of writing over it.
    void changedSinceLoadedIsRefused()
    {
        RentalWindowFixture f;
        const qint64 id = f.order(Mode::Day, 96);
        Recorder rec;
        TFrmHuanCarJiesuan w(id);
        chooseStaff(&w, "HuanCarMan", QStringLiteral("S01"));
        typeInto(&w, "HuanCarDate", f.now.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        // A second connection to the same database plays the other workstation.
        Database other = TestDb::sibling(f.db);
        RentalService::RefundRequest r;
        r.orderId = id;
        r.amount = Money::fromInt(100);
        // The refund goes through the service on that connection, after the window has loaded the
        // order, so the stored row differs from the one the window holds.
        RentalService::P_RepZulinInfoSave_Tuiya(other, r, QStringLiteral("ADMIN"));
        QVERIFY(!w.save());
        QCOMPARE(rec.last(), QStringLiteral("该单据已被其他操作员修改，请刷新后再试!"));
        // The refused save leaves the other workstation's change in place and adds no return time.
        QVERIFY(f.stored(id).isNull(c("HuanCarDate")));
        other.close();
    }

    // A pure return needs no settler; no order chosen is refused first.
    void pureReturnAndNoOrder()
    {
        RentalWindowFixture f;
        const qint64 id = f.order(Mode::Day, 96);
        Recorder rec;
        {
            // An id of -1 opens the window with no order, and the order number stays editable so
            // one can be chosen.
            TFrmHuanCarJiesuan none(-1);
            QVERIFY(!none.field<QLineEdit>("CarCode")->isReadOnly());
            QVERIFY(!none.save());
            QCOMPARE(rec.last(), QStringLiteral("请选择租赁单后，才保存！"));
            // Choosing by number: an unknown one changes nothing.
            typeInto(&none, "CarCode", QStringLiteral("ZL-无此单"));
            // An unknown number fails the query and keeps the window without an order.
            QVERIFY(!none.query());
            QCOMPARE(none.orderId(), qint64(-1));
            typeInto(&none, "CarCode", f.stored(id).text(c("CarCode")));
            // A known number loads that order, which is the first of the three logged loads
            // counted below.
            QVERIFY(none.query());
            QCOMPARE(none.orderId(), id);
            QCOMPARE(textOf(&none, "CarCPH"), RentalWindowFixture::kPlate);
        }
        TFrmHuanCarJiesuan w(id);
        // Opened with an id, the number is locked.
        QVERIFY(w.field<QLineEdit>("CarCode")->isReadOnly());
        chooseStaff(&w, "HuanCarMan", QStringLiteral("S01"));
        typeInto(&w, "HuanCarDate", f.now.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        // Return only: no settler, settlement time or amount is entered, and the save still
        // succeeds.
        QVERIFY(w.save());
        QCOMPARE(rec.last(), QStringLiteral("保存成功！"));
        const Record o = f.stored(id);
        QVERIFY(!o.isNull(c("HuanCarDate")));
        QVERIFY(o.isNull(c("JiesuanDate")));
        // Status is computed against the server's clock; a return time without a settlement time
        // reads as returned but not settled.
        QCOMPARE(Rental::statusText(o, f.db.serverNow()), QStringLiteral("已还车未结算"));
        // Each load logs: chosen by number, opened with the order, reloaded after saving.
        QCOMPARE(logLines(f.db, QStringLiteral("还车结算"), QStringLiteral("进入还车结算 单号：") + o.text(c("CarCode"))), 3);
        // Keeps an image of the window in its saved state under the name "settlement".
        snapshot(&w, QStringLiteral("settlement"));
    }

    // "上一条" / "下一条" walk the list the window was opened with, stop at
    // its ends with the messages, and a row whose order cannot be read
    // leaves the window without an order, so it saves nothing.
    void stepsThroughList()
    {
        RentalWindowFixture f;
        const qint64 first = f.order(Mode::Day, 96);
        const qint64 second = f.order(Mode::Hour, 5);
        // Minimal cursor over order ids. Only column 1 yields a value, the id at the current row;
        // every other column is an empty QVariant.
        struct Ids : RecordCursor {
            QVector<qint64> ids;
            int at = 0;
            int count() const override { return ids.size(); }
            int row() const override { return at; }
            void setRow(int r) override { at = r; }
            QVariant value(int column) const override { return column == 1 ? QVariant(ids[at]) : QVariant(); }
        };
        auto *list = new Ids;
        // 999999 is never created by the fixture, so the third row names an order that cannot be
        // read.
        list->ids = {first, second, 999999};
        Recorder rec;
        TFrmHuanCarJiesuan w(first);
        // Without a list, the previous-record button is hidden.
        QVERIFY(!w.findChild<QPushButton *>(c("btnPrior"))->isVisibleTo(&w));
        w.setRecordList(list, 1);
        auto *prior = w.findChild<QPushButton *>(c("btnPrior"));
        auto *next = w.findChild<QPushButton *>(c("btnNext"));
        // The cursor starts at row 0, so at first only the next button is enabled.
        QVERIFY(prior->isVisibleTo(&w) && !prior->isEnabled() && next->isEnabled());
        w.movePrior();
        QCOMPARE(rec.last(), QStringLiteral("已到第一条记录!"));
        QCOMPARE(w.orderId(), first);

        w.moveNext();
        QCOMPARE(w.orderId(), second);
        QCOMPARE(textOf(&w, "CarCode"), f.stored(second).text(c("CarCode")));
        QCOMPARE(textOf(&w, "QixianType"), RentalPricing::modeText(Mode::Hour));
        QVERIFY(prior->isEnabled());

        w.moveNext();   // an order gone meanwhile
        // Moving onto the unreadable row clears the order. The cursor is now at its last row, so
        // next is disabled.
        QCOMPARE(w.orderId(), qint64(-1));
        QVERIFY(!next->isEnabled());
        chooseStaff(&w, "HuanCarMan", QStringLiteral("S01"));
        typeInto(&w, "HuanCarDate", f.now.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        // With no order the save fails, even with the handler and return time filled, and neither
        // real order is touched.
        QVERIFY(!w.save());
        QVERIFY(f.stored(second).isNull(c("HuanCarDate")));
        QVERIFY(f.stored(first).isNull(c("HuanCarDate")));
        // At the end of the list, moving on only shows the last-record message.
        w.moveNext();
        QCOMPARE(rec.last(), QStringLiteral("已到最后一条记录!"));

        w.movePrior();
        // Moving back from the unreadable row reloads the second order, which then saves normally.
        QCOMPARE(w.orderId(), second);
        chooseStaff(&w, "HuanCarMan", QStringLiteral("S01"));
        typeInto(&w, "HuanCarDate", f.now.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        QVERIFY(w.save());
        QVERIFY(!f.stored(second).isNull(c("HuanCarDate")));
    }
};

// Generates main(), creating the application object that the window tests need and running every
// slot in turn.
QTEST_MAIN(TestSettlementWindow)
#include "tst_settlementwindow.moc"
