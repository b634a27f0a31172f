/*
 * Widget tests for the cash and customer top-up screens, run against a fixture database. Each case
 * builds a CashFixture and installs its database into the data module before constructing any
 * screen. It then fills fields through the name-based helpers below and calls the screen's save,
 * search, query or clear method directly. Finally it checks both the message caught by Recorder
 * and the rows written. Some cases change shared globals such as DM_data fields or
 * DepartScopeFilter before building the screen, because the screen reads them.
 */
#include "CashFixture.h"
#include "../settings/ScreenTestHelpers.h"

#include "cash/CashDialogs.h"
#include "cash/CashScreens.h"
#include "core/DataModule.h"
#include "core/PagedQueryModel.h"
#include "core/RowsModel.h"
#include "core/Session.h"
#include "customers/TopUpScreens.h"
#include "ui/MoneyEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

namespace {

// Looks up the account picker by object name and sets its id with a generated label built from the
// id, so no real account name is needed. On a failed lookup, QVERIFY records the failure and
// returns from this helper only; the calling test goes on.
void setAccount(QWidget *w, const char *box, qint64 id)
{
    auto *b = w->findChild<TAccountBox *>(QString::fromLatin1(box));
    QVERIFY(b);
    b->setAccount(id, QStringLiteral("科目%1").arg(id));
}

// Money fields such as SumMoneys and HYMoney are reached through this QLineEdit lookup as well.
// The object name is passed to QVERIFY2 so a failure names the missing field.
void type(QWidget *w, const char *name, const QString &text)
{
    auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(name));
    QVERIFY2(e, name);
    e->setText(text);
}

// Returns an empty string when nothing has focus. Tests use it to check which field a refused save
// moved focus to.
QString focused(QWidget *w) { return w->focusWidget() ? w->focusWidget()->objectName() : QString(); }

} // namespace

// Each private slot is one test case, run in declaration order by QTEST_MAIN.
class TestCashScreens : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any case.
    void initTestCase() { TestDb::homeDir(); }

    // The receipt's breakdown must add up; once it does, one row is saved
    // with the title as summary.
    void receiptBreakdown()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        // Points the data module at the fixture's department before the dialog is built.
        DM_data->DepartId = int(f.depart);
        // Captures message boxes instead of showing them: last() is the latest text, and shown
        // keeps caption and icon.
        Recorder rec;
        ReceiptRequest r;
        r.syType = CashJournal::RentKind;
        r.title = QStringLiteral("租赁收款");
        TFrmFinSyInfo w(r);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("收款"));
        // Worked case: the total is 500 and cash is 200, and a bank account is picked with no bank
        // amount. Save is refused and focus moves to BankMoney.
        type(&w, "SumMoneys", QStringLiteral("500"));
        setAccount(&w, "CashID", f.cash);
        type(&w, "CashMoney", QStringLiteral("200"));
        setAccount(&w, "BankID", f.bank);
        QVERIFY(!w.save());
        QCOMPARE(rec.last(), QStringLiteral("请输入银行金额！"));
        QCOMPARE(focused(&w), QStringLiteral("BankMoney"));
        // 200 + 299.99 = 499.99, which differs from 500, so the breakdown check refuses the save.
        type(&w, "BankMoney", QStringLiteral("299.99"));
        QVERIFY(!w.save());
        QCOMPARE(rec.last(), QStringLiteral("收银明细金额和收银金额不等，请检查后才保存！"));
        QCOMPARE(rec.shown.last().caption, QStringLiteral("系统提示"));
        // 200 + 300 = 500 matches the total, so the next save succeeds.
        type(&w, "BankMoney", QStringLiteral("300"));
        // Snapshot is taken in the filled, valid state, before saving.
        snapshot(&w, QStringLiteral("receipt"));
        QVERIFY(w.save());
        QVERIFY(w.result().saved);
        QCOMPARE(w.result().amount, Money::fromInt(500));
        // With no note typed, the summary is just the title.
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT ComeNote FROM FinSyInfo")).toString(), QStringLiteral("租赁收款"));
        // Exactly one entry line and one exit line are logged for the save.
        QCOMPARE(logLines(f.db, QStringLiteral("收款"), QStringLiteral("进入收银 单号：")), 1);
        QCOMPARE(logLines(f.db, QStringLiteral("收款"), QStringLiteral("退出收银单号：")), 1);
    }

    // Opened for a rental order: its number and customer show; the
    // customer's balance (found by telephone) limits the offset.
    void receiptForOrderWithBalance()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        Recorder rec;
        // Customer C001 with a balance of 50; the order below refers to it only by telephone.
        const qint64 c = f.customer(QStringLiteral("C001"), QStringLiteral("13900000001"), 50);
        // The order's CustomCode holds the telephone, so the dialog must resolve the customer from
        // it; insertId returns the new FixNum key.
        const qint64 order = Sql::insertId(f.db, QStringLiteral("INSERT INTO CarRepInfo (CarCode, CustomCode, UserName, DepartID) "
                                                                "VALUES ('ZL0007', '13900000001', '张三', ?)"),
                                           {f.depart}, QStringLiteral("FixNum"));
        ReceiptRequest r;
        r.businessKey = order;
        r.syType = CashJournal::RentKind;
        r.title = QStringLiteral("租赁收押金");
        // A preset amount of 80 locks SumMoneys as read-only.
        r.preset = Money::fromInt(80);
        TFrmFinSyInfo w(r);
        QCOMPARE(w.field<QLineEdit>("CarCode")->text(), QStringLiteral("ZL0007"));
        QVERIFY(w.field<QLineEdit>("CarCode")->isReadOnly());
        QVERIFY(w.field<TMoneyEdit>("SumMoneys")->isReadOnly());
        QCOMPARE(w.field<QLabel>("lblYue")->text(), QStringLiteral("50.00"));
        // An offset of 80 exceeds the balance of 50, so the save is refused.
        type(&w, "HYMoney", QStringLiteral("80"));
        QVERIFY(!w.save());
        QCOMPARE(rec.last(), QStringLiteral("客户余额不足！"));
        // 50 from the balance plus 30 cash makes 80, so the save succeeds and the balance drops to
        // zero.
        type(&w, "HYMoney", QStringLiteral("50"));
        setAccount(&w, "CashID", f.cash);
        type(&w, "CashMoney", QStringLiteral("30"));
        QVERIFY(w.save());
        QCOMPARE(f.balanceOf(c), Money());
        // The saved row carries the customer's code rather than the telephone, and the order key
        // in FixNum.
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT CustomCode FROM FinSyInfo")).toString(), QStringLiteral("C001"));
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT FixNum FROM FinSyInfo")).toLongLong(), order);
    }

    // A top-up's receipt has no balance offset or vouchers.
    void topUpReceiptHidesOffset()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        ReceiptRequest r;
        r.syType = CashJournal::TopUpKind;
        TFrmFinSyInfo w(r);
        // Shown first so that isHidden reflects the fields the dialog hid itself.
        w.show();
        QVERIFY(w.field<TMoneyEdit>("HYMoney")->isHidden());
        QVERIFY(w.field<QLineEdit>("DJQCodeList")->isHidden());
        QVERIFY(!w.field<QLineEdit>("CustomCode")->isHidden());
    }

    // Payment wording, the summary after the title, and a refused write
    // that keeps the dialog open with nothing saved.
    void payment()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        DM_data->DepartId = int(f.depart);
        Recorder rec;
        ReceiptRequest r;
        r.title = QStringLiteral("其他付款");
        TFrmFinFkInfo w(r);
        QCOMPARE(w.windowTitle(), QStringLiteral("其他付款"));
        QVERIFY(!w.field<QLineEdit>("CarCode")->isReadOnly());
        // The empty amount is rejected before any account check.
        QVERIFY(!w.save());
        QCOMPARE(rec.last(), QStringLiteral("请输入付款金额！"));
        type(&w, "SumMoneys", QStringLiteral("60"));
        setAccount(&w, "CashID", f.cash);
        type(&w, "CashMoney", QStringLiteral("60"));
        type(&w, "ComeNote", QStringLiteral("电费"));
        // Makes FinSyInfo inserts fail, via a trigger dropped below by name.
        TestDb::failOn(f.db, QStringLiteral("FinSyInfo"), QStringLiteral("INSERT"));
        // The failed write is reported with a critical icon, and the result stays unsaved.
        QVERIFY(!w.save());
        QCOMPARE(rec.last(), QStringLiteral("保存出错, 请检查原因！"));
        QCOMPARE(rec.shown.last().icon, QMessageBox::Critical);
        QVERIFY(!w.result().saved);
        // The drop syntax differs on PostgreSQL. Once the trigger is gone, the same open dialog
        // saves without being refilled.
        Sql::exec(f.db, TestDb::isPostgres() ? QStringLiteral("DROP TRIGGER test_fail_FinSyInfo ON FinSyInfo")
                                             : QStringLiteral("DROP TRIGGER test_fail_FinSyInfo"));
        QVERIFY(w.save());
        // With no syType given, the row is stored with SyInout 1 and SyType 100. Its summary is
        // "title(note)", and its document code starts with FK.
        const auto row = Sql::rows(f.db, QStringLiteral("SELECT SyInout, SyType, ComeNote, DanJucode FROM FinSyInfo")).first();
        QCOMPARE(row.value(0).toInt(), 1);
        QCOMPARE(row.value(1).toInt(), 100);
        QCOMPARE(row.value(2).toString(), QStringLiteral("其他付款(电费)"));
        QVERIFY(row.value(3).toString().startsWith(QStringLiteral("FK")));
    }

    void transferDialog()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        DM_data->DepartId = int(f.depart);
        Recorder rec;
        TFrmChangeSyInfo w;
        // 1000 with only the outgoing account set is refused for the missing incoming account.
        type(&w, "SumMoneys", QStringLiteral("1000"));
        setAccount(&w, "OutKemu", f.cash);
        QVERIFY(!w.save());
        QCOMPARE(rec.last(), QStringLiteral("请选择转入科目！"));
        setAccount(&w, "InKemu", f.bank);
        snapshot(&w, QStringLiteral("transfer"));
        QVERIFY(w.save());
        QCOMPARE(rec.last(), QStringLiteral("保存成功！"));
        // One save of a transfer writes two journal rows.
        QCOMPARE(f.count(QStringLiteral("FinSyInfo")), 2);
    }

    // Batch reconciliation of the ticked rows.
    void reconciliationScreen()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        // Lets the query see rows from every department with a nonzero id.
        DepartScopeFilter = QStringLiteral("DepartID <> 0");
        Recorder rec;
        // Three receipts of 10, 11 and 12 at 08:00, 08:01 and 08:02 today, totalling 33.
        for (int i = 0; i < 3; ++i) {
            CashJournal::JournalEntry e = f.receipt(10 + i);
            e.syDate = QDateTime(QDate::currentDate(), QTime(8, i));
            e.cash = {f.cash, Money::fromInt(10 + i)};
            CashJournal::post(f.db, e, CashJournal::ReceiptNumber);
        }
        TFrmShouFuChaXun s;
        s.show();
        // Before any query there is nothing ticked, so the batch is refused.
        QVERIFY(!s.batchReconcile(true));
        QCOMPARE(rec.last(), QStringLiteral("请选择单据后批量操作！"));
        s.runQuery();
        QCOMPARE(s.model()->rowCount(), 3);
        QVERIFY(s.totalsLabel()->text().startsWith(QStringLiteral("金额：33.00")));
        // Ticking rows 0 and 2 marks exactly two rows reconciled by ADMIN.
        s.model()->setTicked(0, true);
        s.model()->setTicked(2, true);
        snapshot(&s, QStringLiteral("reconcile"));
        QVERIFY(s.batchReconcile(true));
        QCOMPARE(rec.last(), QStringLiteral("批量处理成功！"));
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM FinSyInfo WHERE DuizhangMan = 'ADMIN'")).toInt(), 2);
        auto *state = s.filterPanel()->findChild<QComboBox *>(QStringLiteral("cbState"));
        // Filtering to unreconciled rows leaves only the untouched third receipt.
        state->setCurrentText(QStringLiteral("未对账"));
        s.runQuery();
        QCOMPARE(s.model()->rowCount(), 1);
    }

    void balanceScreenShowsAccounts()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        // An initial amount of 100 on the cash account becomes its balance, and one row is
        // expected.
        Sql::exec(f.db, QStringLiteral("UPDATE CanshuInit SET InitMoney = 100 WHERE KemuID = ?"), {f.cash});
        TStatScreen s(balanceScreen());
        s.show();
        QVERIFY(s.runStatistics());
        QCOMPARE(s.result()->rowCount(), 1);
        QCOMPARE(s.result()->value(0, QStringLiteral("KemuName")).toString(), QStringLiteral("前台现金"));
        QCOMPARE(Money::fromVariant(s.result()->value(0, QStringLiteral("Yue"))), Money::fromInt(100));
        QVERIFY(s.summaryLabel()->text().contains(QStringLiteral("余额：100.00")));
        snapshot(&s, QStringLiteral("balances"));
    }

    // With parameter 9 the top-up passes the receipt dialog: cancelling it
    // writes nothing; collecting writes movement, balance and journal row.
    void topUpThroughReceipt_data()
    {
        // Runs the case below twice, once cancelling the receipt dialog and once collecting
        // through it.
        QTest::addColumn<bool>("collect");
        QTest::newRow("cancelled") << false;
        QTest::newRow("collected") << true;
    }
    void topUpThroughReceipt()
    {
        QFETCH(bool, collect);
        CashFixture f;
        TestDb::installDataModule(f.db);
        DM_data->DepartId = int(f.depart);
        // Routes the top-up through the receipt dialog. The scope guard restores 0 even when a
        // check returns early.
        DM_data->SysParams[9] = 1;
        const auto reset = qScopeGuard([] { DM_data->SysParams[9] = 0; });
        Recorder rec;
        const qint64 c = f.customer(QStringLiteral("C001"), QStringLiteral("139"), 30);
        TFrmChongzhiDuihuan w(c, TopUpService::TopUpMode);
        QCOMPARE(w.field<QLineEdit>("edtCode")->text(), QStringLiteral("C001"));
        type(&w, "edtAmount", QStringLiteral("100"));
        bool seen = false;
        // w.save() blocks in the modal receipt dialog, so this zero-delay timer fires inside that
        // dialog's event loop. If no modal receipt dialog is active, seen stays false and the
        // check after save fails. A QCOMPARE failure in here returns from the lambda only.
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<TFrmFinSyInfo *>(QApplication::activeModalWidget());
            if (!dlg) return;
            seen = true;
            QCOMPARE(dlg->field<TMoneyEdit>("SumMoneys")->text(), QStringLiteral("100.00"));
            if (!collect) {
                dlg->reject();
                return;
            }
            setAccount(dlg, "BankID", f.bank);
            type(dlg, "BankMoney", QStringLiteral("100"));
            dlg->save();
        });
        // save reports success only when the receipt was collected.
        QCOMPARE(w.save(), collect);
        QVERIFY(seen);
        if (!collect) {
            QCOMPARE(rec.last(), QStringLiteral("收银取消，请重新保存后操作！"));
            // Cancelling leaves no movement row and no journal row, and the balance stays at 30.
            QCOMPARE(f.count(QStringLiteral("CustomInfo_Xf")), 0);
            QCOMPARE(f.count(QStringLiteral("FinSyInfo")), 0);
            QCOMPARE(f.balanceOf(c), Money::fromInt(30));
            return;
        }
        QCOMPARE(rec.last(), QStringLiteral("保存成功!"));
        // 30 + 100 = 130.
        QCOMPARE(f.balanceOf(c), Money::fromInt(130));
        // Each table holds one row, so the cross join pairs them. The journal's CarCode must equal
        // the movement's XFCode.
        const auto row = Sql::rows(f.db, QStringLiteral("SELECT a.SyType, a.ComeNote, a.CarCode, b.XFCode FROM FinSyInfo a, CustomInfo_Xf b")).first();
        QCOMPARE(row.value(0).toInt(), 1);
        QCOMPARE(row.value(1).toString(), QStringLiteral("客户充值提现"));
        QCOMPARE(row.value(2).toString(), row.value(3).toString());
        QCOMPARE(logLines(f.db, QStringLiteral("充值提现"), QStringLiteral("充值提现 客户编号：C001 充值金额：100")), 1);
    }

    // Searching, saving without a customer, and the exchange's gift points.
    void topUpScreenChecks()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        DM_data->DepartId = int(f.depart);
        Recorder rec;
        // Customer with no balance and 299 points.
        const qint64 c = f.customer(QStringLiteral("C001"), QStringLiteral("13900000001"), 0, 299);
        // A gift costing 150 points each.
        Sql::exec(f.db, QStringLiteral("INSERT INTO CustomInfo_Type (TypeName, TypeJifen, TypeFlag) VALUES ('头盔', 150, 1)"));
        // Built with customer id 0, so no customer is selected until a search succeeds.
        TFrmChongzhiDuihuan w(0, TopUpService::ExchangeMode);
        QCOMPARE(w.windowTitle(), QStringLiteral("积分兑换"));
        // Typing a code without searching does not select the customer.
        type(&w, "edtSearch", QStringLiteral("C001"));
        QVERIFY(!w.save());
        QCOMPARE(rec.last(), QStringLiteral("请先查询并选择客户!"));
        type(&w, "edtSearch", QStringLiteral("nobody"));
        QVERIFY(!w.search());
        QCOMPARE(rec.last(), QStringLiteral("请重新输入，你输入的信息不存在.."));
        // Searching by telephone finds the customer.
        type(&w, "edtSearch", QStringLiteral("13900000001"));
        QVERIFY(w.search());
        QCOMPARE(w.customId(), c);
        w.field<QComboBox>("cbGift")->setCurrentText(QStringLiteral("头盔"));
        // 2 × 150 = 300 points, one more than the 299 held, so the exchange is refused.
        type(&w, "edtQuantity", QStringLiteral("2"));
        QCOMPARE(w.field<QLineEdit>("edtPoints")->text(), QStringLiteral("300"));
        snapshot(&w, QStringLiteral("exchange"));
        QVERIFY(!w.save());
        QCOMPARE(rec.last(), QStringLiteral("当前积分余额不足，不能兑换!"));
        QCOMPARE(w.field<QLineEdit>("edtCurPoints")->text(), QStringLiteral("299"));
        // Raising the points to exactly 300 lets the exchange through, leaving zero.
        Sql::exec(f.db, QStringLiteral("UPDATE CustomInfo SET DanJifen = 300"));
        QVERIFY(w.save());
        QCOMPARE(f.pointsOf(c), Money());
    }

    void clearingDialog()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        Recorder rec;
        // Customer holding 80 points.
        const qint64 c = f.customer(QStringLiteral("C001"), QStringLiteral("139"), 0, 80);
        TFrmJifenClear w;
        // Choosing the half option fixes the ratio at 0.5 and locks the field. 80 × 0.5 leaves 40
        // points.
        w.field<QRadioButton>("rbHalf")->setChecked(true);
        QCOMPARE(w.field<QLineEdit>("edtRatio")->text(), QStringLiteral("0.5"));
        QVERIFY(w.field<QLineEdit>("edtRatio")->isReadOnly());
        QVERIFY(w.clear());
        QCOMPARE(rec.last(), QStringLiteral("清理成功！"));
        QCOMPARE(f.pointsOf(c), Money::fromInt(40));
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT Notes FROM CustomInfo_Xf")).toString(), QStringLiteral("积分对半清理"));
        // The custom option with no ratio entered is refused.
        w.field<QRadioButton>("rbCustom")->setChecked(true);
        QVERIFY(!w.clear());
        QCOMPARE(rec.last(), QStringLiteral("请输入自定义比例.."));
    }

    void journalList()
    {
        CashFixture f;
        TestDb::installDataModule(f.db);
        DepartScopeFilter = QStringLiteral("DepartID <> 0");
        const qint64 c = f.customer(QStringLiteral("C001"), QStringLiteral("139"), 0, 0);
        // Writes one top-up of 5 points straight through the service, bypassing any screen.
        TopUpService::TopUp t;
        t.customId = c;
        t.departId = f.depart;
        t.date = QDate::currentDate();
        t.points = Money::fromInt(5);
        t.userId = QStringLiteral("ADMIN");
        TopUpService::write(f.db, t);
        TFrmCustomListXiaofei s;
        s.show();
        s.runQuery();
        QCOMPARE(s.model()->rowCount(), 1);
        QCOMPARE(s.model()->value(0, QStringLiteral("XFtypeName")).toString(), QStringLiteral("充值提现"));
        // With a row loaded, printing is expected to be available.
        QVERIFY(s.button(QStringLiteral("btnPrint"))->isEnabled());
        snapshot(&s, QStringLiteral("xiaofei"));
    }
};

// Creates the application object and runs every slot. The moc include is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestCashScreens)
#include "tst_cashscreens.moc"
