/*
 * Drives the finance screens against a fresh database with the data module installed: the four
 * approvable lists, the TApprovableEdit window, printing through a replaceable print output, and
 * ApproveDocument with its money dialog. Shop saves documents through the Approvable service and
 * can advance them to saved, printed, approved or reversed. Outcomes are checked in the database
 * and through rec.last(), which is expected to match the message for the result. A modal dialog is
 * answered by a zero-delay timer, which must be queued before the call that opens it. cleanup
 * resets the print output after each test.
 */
#include "TestDb.h"
#include "../settings/ScreenTestHelpers.h"

#include "cash/CashDialogs.h"
#include "core/DataModule.h"
#include "core/PagedQueryModel.h"
#include "finance/ApprovableScreens.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintService.h"
#include "ui/DataGrid.h"
#include "ui/MoneyEdit.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

namespace A = Approvable;

namespace {

// One store with a cash box and an applicant; documents go in through the
// document service as the lists would leave them.
struct Shop {
    Database db;
    qint64 depart = 0, cash = 0;

    Shop() : db(TestDb::fresh())
    {
        depart = Sql::insertId(db, QStringLiteral("INSERT INTO Department (DepartCode, DepartName, DepartFlag) VALUES ('S1', '总店', 0)"),
                               {}, QStringLiteral("DepartID"));
        cash = Sql::insertId(db, QStringLiteral("INSERT INTO CanshuInit (KemuCode, KemuName, KemuFlag) VALUES ('X01', '前台现金', 2)"), {},
                             QStringLiteral("KemuID"));
        // A single staff member E01 in the shop's department.
        Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID) VALUES ('E01', '员工E01', ?)"), {depart});
        TestDb::installDataModule(db);
        // The screens work in the shop's department; the key is narrowed to int for DepartId.
        DM_data->DepartId = int(depart);
    }
    ~Shop() { db.close(); }

    // Saves a new document by ADMIN with an integer amount and no offset, returning its key.
    qint64 add(const A::Kind &kind, int amount)
    {
        Record r(&A::table());
        r.setValue(QStringLiteral("SKtite"), QStringLiteral("差旅"));
        r.setValue(QStringLiteral("InOutDate"), QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        r.setValue(QStringLiteral("SKMoneys"), QVariant::fromValue(Money::fromInt(amount)));
        r.setValue(QStringLiteral("SKtype"), 1);
        r.setValue(QStringLiteral("Danjutype"), 1);
        r.setValue(QStringLiteral("DepartID"), depart);
        r.setValue(QStringLiteral("SellMan"), QStringLiteral("E01"));
        return A::save(db, kind, std::nullopt, r, QStringLiteral("ADMIN")).key.toLongLong();
    }
    // A document brought to a state: 0 saved, 1 printed, 2 approved, 3 reversed.
    qint64 addIn(const A::Kind &kind, int amount, int state)
    {
        // The steps are cumulative because each needs the previous one: approval needs a print,
        // reversal an approval.
        const qint64 key = add(kind, amount);
        if (state >= 1) A::markPrinted(db, kind, key, QStringLiteral("ADMIN"));
        if (state >= 2) A::audit(db, kind, key, QStringLiteral("ADMIN"), {});
        if (state >= 3) A::reverse(db, kind, key, QStringLiteral("ADMIN"));
        return key;
    }
    qint64 flags(qint64 key) const
    {
        // Reads the state bits straight from qtsk: 1 printed, 2 approved, 4 reversed.
        return Sql::scalar(db, QStringLiteral("SELECT InOutFlags FROM qtsk WHERE SkRecnum = ?"), {key}).toLongLong();
    }
    int count(const QString &sql) const { return Sql::scalar(db, sql).toInt(); }
};

// Answers the money dialog the next time one opens: fills the cash part
// and saves, or closes it.
void answerMoneyDialog(bool save, qint64 cash, bool *seen, QString *preset)
{
    // The zero-delay shot runs once the event loop turns, which is inside the modal dialog's loop;
    // with no TFrmEntryDialog active it returns and seen stays false.
    QTimer::singleShot(0, [=] {
        auto *dlg = qobject_cast<TFrmEntryDialog *>(QApplication::activeModalWidget());
        if (!dlg) return;
        *seen = true;
        *preset = dlg->field<TMoneyEdit>("SumMoneys")->text();
        if (!save) {
            dlg->reject();
            return;
        }
        // The preset total is copied into the cash part so the split matches; a failed save
        // rejects, so the modal loop still ends.
        dlg->field<TAccountBox>("CashID")->setAccount(cash, QStringLiteral("前台现金"));
        dlg->field<QLineEdit>("CashMoney")->setText(*preset);
        if (!dlg->save()) dlg->reject();
    });
}

} // namespace

class TestFinanceScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::homeDir(); }
    void cleanup() { setPrintOutput({}); }

    void listsQuery()
    {
        Shop shop;
        // Each list is shown and queried, and its model must be open afterwards.
        std::unique_ptr<TApprovableList> lists[] = {std::make_unique<TFrmFyShenqing>(), std::make_unique<TFrmFyBaoxiao>(),
                                                    std::make_unique<TFrmShouRu>(), std::make_unique<TFrmFeiyong>()};
        for (auto &l : lists) {
            l->show();
            l->runQuery();
            QVERIFY2(l->model()->isOpen(), qPrintable(l->objectName()));
        }
        // An empty key opens the window for a new document, with the add caption.
        TApprovableEdit edit(A::reimbursement());
        edit.openDocument({});
        QCOMPARE(edit.windowTitle(), QStringLiteral("费用报销添加"));
    }

    // An existing document opens for changing until it is approved; an
    // approved or reversed one is only browsed and never saved.
    void openExisting_data()
    {
        QTest::addColumn<int>("inOutType");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("editable");
        // States 0 and 1 open for changing; approved and reversed documents open in View mode.
        QTest::newRow("application saved") << int(A::ExpenseApplication) << 0 << QStringLiteral("费用申请修改") << true;
        QTest::newRow("reimbursement printed") << int(A::Reimbursement) << 1 << QStringLiteral("费用报销修改") << true;
        QTest::newRow("income approved") << int(A::OtherIncome) << 2 << QStringLiteral("其他收入") << false;
        QTest::newRow("expense reversed") << int(A::OtherExpense) << 3 << QStringLiteral("其他费用") << false;
    }
    void openExisting()
    {
        QFETCH(int, inOutType);
        QFETCH(int, state);
        QFETCH(QString, caption);
        QFETCH(bool, editable);
        Shop shop;
        Recorder rec;
        // kindOf maps the inOutType integer back to its kind.
        const A::Kind &kind = A::kindOf(inOutType);
        const qint64 key = shop.addIn(kind, 120, state);
        TApprovableEdit edit(kind);
        QVERIFY(edit.openDocument(key));
        QCOMPARE(edit.windowTitle(), caption);
        QCOMPARE(edit.mode(), editable ? EditMode::Edit : EditMode::View);
        QCOMPARE(edit.canChange(), editable);
        QCOMPARE(edit.findChild<QPushButton *>(QStringLiteral("btnSave"))->isEnabled(), editable);
        QCOMPARE(edit.findChild<QPushButton *>(QStringLiteral("btnSavePrint"))->isEnabled(), editable);
        auto *amount = edit.input<TMoneyEdit>(QStringLiteral("SKMoneys"));
        QVERIFY(amount);
        QCOMPARE(amount->isEnabled() && !amount->isReadOnly(), editable);

        // A change typed into the window is saved only while it may change.
        amount->setText(QStringLiteral("99"));
        QCOMPARE(edit.saveRecord(), editable);
        const Money stored = Money::fromVariant(Sql::scalar(shop.db, QStringLiteral("SELECT SKMoneys FROM qtsk WHERE SkRecnum = ?"), {key}));
        QCOMPARE(stored, Money::fromInt(editable ? 99 : 120));
    }

    // A document deleted by another workstation: the window says so and
    // never saves a new one in its place.
    void openMissingNeverSaves()
    {
        Shop shop;
        Recorder rec;
        const qint64 key = shop.add(A::expenseApplication(), 50);
        // Deleted directly in SQL, as another workstation would.
        Sql::exec(shop.db, QStringLiteral("DELETE FROM qtsk WHERE SkRecnum = ?"), {key});
        TApprovableEdit edit(A::expenseApplication());
        // The open fails, saving stays disabled, and saveRecord inserts no replacement, so qtsk
        // stays empty.
        QVERIFY(!edit.openDocument(key));
        QVERIFY(!edit.canChange());
        QVERIFY(!edit.findChild<QPushButton *>(QStringLiteral("btnSave"))->isEnabled());
        QVERIFY(!edit.saveRecord());
        QCOMPARE(shop.count(QStringLiteral("SELECT COUNT(*) FROM qtsk")), 0);
    }

    // Each kind prints from its shipped default template; the document is
    // marked printed (count, first printer) only when the print went out.
    void printMarksOnlyAfterPrint_data()
    {
        QTest::addColumn<int>("inOutType");
        QTest::addColumn<QString>("title");
        QTest::newRow("application") << int(A::ExpenseApplication) << QStringLiteral("费用申请单");
        QTest::newRow("reimbursement") << int(A::Reimbursement) << QStringLiteral("费用报销单");
        QTest::newRow("income") << int(A::OtherIncome) << QStringLiteral("其他收入单");
        QTest::newRow("expense") << int(A::OtherExpense) << QStringLiteral("其他费用单");
    }
    void printMarksOnlyAfterPrint()
    {
        QFETCH(int, inOutType);
        QFETCH(QString, title);
        Shop shop;
        Recorder rec;
        const A::Kind &kind = A::kindOf(inOutType);
        const qint64 key = shop.add(kind, 80);
        bool goesOut = false;
        QStringList titles;
        // The print output records each layout title and returns goesOut, which decides whether
        // the print counts as sent.
        setPrintOutput([&](const Printing::PreparedPrint &p, PrintJob::Mode) {
            titles << p.layout.title;
            return goesOut;
        });
        std::unique_ptr<TApprovableList> list;
        // Each kind has its own list class; any other type falls to the expense list.
        switch (inOutType) {
        case A::ExpenseApplication: list = std::make_unique<TFrmFyShenqing>(); break;
        case A::Reimbursement: list = std::make_unique<TFrmFyBaoxiao>(); break;
        case A::OtherIncome: list = std::make_unique<TFrmShouRu>(); break;
        default: list = std::make_unique<TFrmFeiyong>(); break;
        }
        list->show();
        list->runQuery();
        QCOMPARE(list->model()->rowCount(), 1);
        // printDocument works on the grid's current row, so the single document is selected first.
        list->grid()->setCurrentIndex(list->model()->index(0, 0));

        // When the print does not go out, the default template is still used but flags stay 0 and
        // PrintNum stays null, counted as 0 through COALESCE.
        QVERIFY(!list->printDocument());
        QCOMPARE(titles, QStringList{title});
        QCOMPARE(shop.flags(key), qint64(0));
        QCOMPARE(shop.count(QStringLiteral("SELECT COALESCE(PrintNum, 0) FROM qtsk")), 0);

        goesOut = true;
        // Each sent print keeps flags at 1 and raises PrintNum to 1, then 2; the row is selected
        // again in case a refresh moved it.
        for (int n = 1; n <= 2; ++n) {
            list->grid()->setCurrentIndex(list->model()->index(0, 0));
            QVERIFY(list->printDocument());
            QCOMPARE(shop.flags(key), qint64(1));
            QCOMPARE(shop.count(QStringLiteral("SELECT PrintNum FROM qtsk")), n);
        }
        // The operator of the session, ADMIN, is recorded as printer.
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT PrintMan FROM qtsk")).toString(), QStringLiteral("ADMIN"));
    }

    // Approval and red reversal with the money dialog: a cancelled dialog
    // changes nothing; a saved one writes the state and one journal row.
    void approveWithMoneyDialog_data()
    {
        QTest::addColumn<int>("inOutType");
        QTest::addColumn<bool>("reversal");
        QTest::addColumn<bool>("save");
        // preset is the total the dialog must open with: 300.00 for an approval, −300.00 for a
        // reversal.
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("message");
        const QString cancelled = QStringLiteral("付款保存取消, 如需操作请重新保存！");
        QTest::newRow("application approved") << int(A::ExpenseApplication) << false << true << QStringLiteral("300.00")
                                              << QStringLiteral("审核成功!");
        QTest::newRow("application cancelled") << int(A::ExpenseApplication) << false << false << QStringLiteral("300.00") << cancelled;
        QTest::newRow("income approved") << int(A::OtherIncome) << false << true << QStringLiteral("300.00") << QStringLiteral("审核成功!");
        // A cancelled income shows its own message; the other kinds share the cancelled text.
        QTest::newRow("income cancelled") << int(A::OtherIncome) << false << false << QStringLiteral("300.00")
                                          << QStringLiteral("收款保存出错, 请检查原因！");
        QTest::newRow("expense reversed") << int(A::OtherExpense) << true << true << QStringLiteral("-300.00") << QStringLiteral("红冲成功!");
        QTest::newRow("expense reversal cancelled") << int(A::OtherExpense) << true << false << QStringLiteral("-300.00") << cancelled;
    }
    void approveWithMoneyDialog()
    {
        QFETCH(int, inOutType);
        QFETCH(bool, reversal);
        QFETCH(bool, save);
        QFETCH(QString, preset);
        QFETCH(QString, message);
        Shop shop;
        Recorder rec;
        const A::Kind &kind = A::kindOf(inOutType);
        // Switches the kind's money parameter on; the guard sets it back to 0 even when a check
        // fails and returns early.
        DM_data->SysParams[kind.moneyParam] = 1;
        const auto reset = qScopeGuard([&] { DM_data->SysParams[kind.moneyParam] = 0; });
        // A reversal starts from an approved document (state 2), an approval from a printed one
        // (state 1).
        const qint64 key = shop.addIn(kind, 300, reversal ? 2 : 1);
        const qint64 before = shop.flags(key);

        bool seen = false;
        QString shownPreset;
        // Queued before ApproveDocument so it answers the dialog that call opens.
        answerMoneyDialog(save, shop.cash, &seen, &shownPreset);
        // ApproveDocument returns true only when the dialog was saved.
        QCOMPARE(ApproveDocument(kind, key, reversal, nullptr), save);
        QVERIFY(seen);
        QCOMPARE(shownPreset, preset);
        QCOMPARE(rec.last(), message);

        const int journal = shop.count(QStringLiteral("SELECT COUNT(*) FROM FinSyInfo"));
        const int copies = shop.count(QStringLiteral("SELECT COUNT(*) FROM qtsk WHERE Skcode LIKE '%-HC'"));
        // Cancelling leaves the flags, journal and red copies as they were.
        if (!save) {
            QCOMPARE(shop.flags(key), before);
            QCOMPARE(journal, 0);
            QCOMPARE(copies, 0);
            return;
        }
        // A saved step adds bit 2 for approval or bit 4 for reversal, writes one journal row, and
        // makes a copy only when reversing.
        QCOMPARE(shop.flags(key), before | (reversal ? 4 : 2));
        QCOMPARE(journal, 1);
        QCOMPARE(copies, reversal ? 1 : 0);
        const auto row = Sql::rows(shop.db, QStringLiteral("SELECT SyType, SumMoneys, FixNum FROM FinSyInfo")).first();
        // The row carries the kind's syType and the preset total.
        QCOMPARE(row.value(0).toInt(), kind.syType);
        QCOMPARE(Money::fromVariant(row.value(1)), Money::parse(preset));
        // The reversal pays against the copy, the approval against the document.
        const qint64 paidFor = reversal ? Sql::scalar(shop.db, QStringLiteral("SELECT SkRecnum FROM qtsk WHERE Skcode LIKE '%-HC'")).toLongLong()
                                        : key;
        QCOMPARE(row.value(2).toLongLong(), paidFor);

        // Once done, a second try is refused and pays nothing more.
        QVERIFY(!ApproveDocument(kind, key, reversal, nullptr));
        QCOMPARE(rec.last(), reversal ? QStringLiteral("该单已经是红冲单据!") : QStringLiteral("该单已审核，不需再审核!"));
        QCOMPARE(shop.count(QStringLiteral("SELECT COUNT(*) FROM FinSyInfo")), 1);
    }
};

// A full application is needed because the lists and windows are shown.
QTEST_MAIN(TestFinanceScreens)
#include "tst_financescreens.moc"
