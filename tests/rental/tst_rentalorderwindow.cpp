/*
 * Drives the rental order window TFrmFixInfo and the tracking-note dialog TFrmFixChangeEdit
 * through their public methods against a fresh database. Fixture seeds one store, a vehicle with
 * its prices, a customer and a cash account, then installs the data module for a user with an
 * emptied rights list, so each test grants only what it needs. order() saves an order through
 * RentalService, and stored() reloads one. MessageRecorder catches the window's messages and
 * answers its questions, and tests read the last text to see which branch ran. Modal receipt
 * dialogs are driven by a zero-delay timer that fires inside the dialog's own loop.
 */
#include "../ui/MessageRecorder.h"
#include "TestDb.h"

#include "cash/CashDialogs.h"
#include "core/DataModule.h"
#include "db/Sql.h"
#include "rental/RentalOrderForms.h"
#include "rental/RentalOrderWindow.h"
#include "ui/MoneyEdit.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace Rental;

namespace {

QString c(const char *name) { return QString::fromLatin1(name); }
const QString kPlate = QStringLiteral("浙A-T001");

struct Fixture {
    Database db = TestDb::fresh();
    QDateTime now;
    // KemuID of the cash account, which the receipt test puts into the dialog.
    qint64 cash = 0;

    explicit Fixture(const QString &user = QStringLiteral("ADMIN"))
    {
        Sql::exec(db, QStringLiteral("INSERT INTO Department (DepartID, DepartCode, DepartName, DepartFlag, Paths) VALUES (1, 'MD01', '城北门店', 0, ',1,')"));
        // By the day 50, deposit 500, by the hour 20 starting from 2. The window tests read these
        // back as CarDayPrice 50.00 or 20.00, YajinMoneys 500.00 and UsHourBegin 2.
        Sql::exec(db, QStringLiteral("INSERT INTO CarListInfo (CarCPH, CarName, DepartID, YajinMoneys, DuanzuMoneys, CarNumPrice, CarHourPrice, "
                                     "HourBegin, HourCaoPrice, CarMinPrice, MinBegin, MinCaoPrice, CarFlag) "
                                     "VALUES (?, '通勤车', 1, 500, 50, 15, 20, 2, 8, 5, 30, 0.2, 0)"), {kPlate});
        // Weixin zm01 is what the window copies into WeixinCode.
        Sql::exec(db, QStringLiteral("INSERT INTO CustomInfo (CustomCode, CustomName, CustomTel, DepartID, DisCount, Weixin) "
                                     "VALUES ('KH01', '赵敏', '139', 1, 0.9, 'zm01')"));
        cash = Sql::insertId(db, QStringLiteral("INSERT INTO CanshuInit (KemuCode, KemuName, KemuFlag) VALUES ('X01', '前台现金', 2)"), {},
                             QStringLiteral("KemuID"));
        TestDb::installDataModule(db, user);
        DM_data->DepartId = 1;
        // The rights list starts empty, so only grant() adds rights.
        DM_data->RightsList.clear();
        const QDateTime t = db.serverNow();
        // now is cut to the whole minute, matching the yyyy-MM-dd hh:mm text the tests type. A
        // date typed into the window and one saved through order() then compare equal.
        now = QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
    }
    ~Fixture() { db.close(); }

    void grant(const QString &user, std::initializer_list<int> rights) const
    {
        for (int r : rights) {
            Sql::exec(db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES (?, ?)"), {user, r});
            DM_data->RightsList << QLatin1Char(',') + QString::number(r) + QLatin1Char(',');
        }
    }

    // A saved order by the day over three days from an hour ago.
    qint64 order(qint64 flags = 0) const
    {
        // Rent 150 is three days at 50. Starting an hour ago puts the order in the 已取车租赁中 state.
        Record r(&carRepInfo());
        r.setValue(c("DepartID"), 1);
        r.setValue(c("CustomCode"), QStringLiteral("KH01"));
        r.setValue(c("UserName"), QStringLiteral("赵敏"));
        r.setValue(c("MobilePhone"), QStringLiteral("139"));
        r.setValue(c("CarCPH"), kPlate);
        r.setValue(c("QixianType"), QStringLiteral("按天"));
        r.setValue(c("CarBeginDate"), now.addSecs(-3600));
        r.setValue(c("CarEndDate"), now.addSecs(-3600).addDays(3));
        r.setValue(c("CarDayPrice"), QVariant::fromValue(Money::fromInt(50)));
        r.setValue(c("ZujinMoneys"), QVariant::fromValue(Money::fromInt(150)));
        r.setValue(c("YajinMoneys"), QVariant::fromValue(Money::fromInt(500)));
        const auto res = RentalService::P_RepZulinInfoSave(db, {r, true}, QStringLiteral("ADMIN"));
        // Flags are set afterwards by a direct update, so the save itself always runs on an open
        // order. res.id is the FixNum.
        if (flags) Sql::exec(db, QStringLiteral("UPDATE CarRepInfo SET DanjuFlags = ? WHERE FixNum = ?"), {flags, res.id});
        return res.id;
    }

    // Dereferences load's result without a check; only ids of saved orders are passed.
    Record stored(qint64 id) const { return *RentalService::load(db, id); }
};

// Looks the widget up by object name and gives null when no child has that name.
QLineEdit *line(QWidget *w, const char *name) { return w->findChild<QLineEdit *>(QString::fromLatin1(name)); }
QPushButton *button(QWidget *w, const char *name) { return w->findChild<QPushButton *>(QString::fromLatin1(name)); }

} // namespace

class TestRentalOrderWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestDb::homeDir(); }

    // A clerk's first order: customer and vehicle looked up, by the day,
    // priced, saved, and saved again in place.
    void newOrderByDayIsPricedAndSaved()
    {
        Fixture f;
        MessageRecorder rec;
        TFrmFixInfo w;
        w.resetOrder();
        // A new order has id -1, the by-hour mode and a filled order date.
        QCOMPARE(w.orderId(), -1);
        QCOMPARE(w.input<QComboBox>(c("QixianType"))->currentText(), QStringLiteral("按时"));
        QVERIFY(!line(&w, "CarDate")->text().isEmpty());

        line(&w, "CustomCode")->setText(QStringLiteral("KH01"));
        w.lookUpCustomer();
        QCOMPARE(line(&w, "UserName")->text(), QStringLiteral("赵敏"));
        QCOMPARE(line(&w, "WeixinCode")->text(), QStringLiteral("zm01"));

        // A leading space is typed on purpose; the lookup still finds the vehicle.
        line(&w, "CarCPH")->setText(QStringLiteral(" ") + kPlate);
        w.lookUpVehicle(TFrmFixInfo::PriceTrigger::Exit);
        QCOMPARE(line(&w, "CarName")->text(), QStringLiteral("通勤车"));
        QCOMPARE(line(&w, "YajinMoneys")->text(), QStringLiteral("500.00"));
        // In 按时 mode CarDayPrice holds the hour price 20 and UsHourBegin the vehicle's 2.
        QCOMPARE(line(&w, "CarDayPrice")->text(), QStringLiteral("20.00"));   // by the hour
        QCOMPARE(line(&w, "UsHourBegin")->text(), QStringLiteral("2"));

        w.input<QComboBox>(c("QixianType"))->setCurrentText(QStringLiteral("按天"));
        line(&w, "CarBeginDate")->setText(f.now.addSecs(-3600).toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        line(&w, "CarEndDate")->setText(f.now.addSecs(-3600).addDays(3).toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        // Switching to 按天 over three days gives price 50 and rent 3 × 50 = 150, and clears the
        // hour start. The total is 150 + 500 deposit = 650.
        w.lookUpVehicle(TFrmFixInfo::PriceTrigger::Choice);
        QCOMPARE(line(&w, "CarDayPrice")->text(), QStringLiteral("50.00"));
        QVERIFY(line(&w, "UsHourBegin")->text().isEmpty());
        QCOMPARE(line(&w, "ZujinMoneys")->text(), QStringLiteral("150.00"));
        QCOMPARE(line(&w, "KDSumMoney")->text(), QStringLiteral("650.00"));

        // The deposit changed by hand counts in the total at once.
        line(&w, "YajinMoneys")->setText(QStringLiteral("300"));
        // setText alone does not emit textEdited, so the signal is sent by hand as typing would.
        // The total becomes 150 + 300 = 450.
        emit line(&w, "YajinMoneys")->textEdited(QStringLiteral("300"));
        QCOMPARE(line(&w, "KDSumMoney")->text(), QStringLiteral("450.00"));

        // The first save assigns a ZL number and reports it. The second save, after a note,
        // reports no number and still leaves one row, so it updated in place.
        QVERIFY(w.save());
        const QString number = line(&w, "CarCode")->text();
        QVERIFY(number.startsWith(QStringLiteral("ZL")));
        QCOMPARE(rec.texts().last(), QStringLiteral("保存成功！单号为: ") + number);
        QVERIFY(w.orderId() > 0);
        const Record r = f.stored(w.orderId());
        QCOMPARE(r.money(c("ZujinMoneys")), Money::fromInt(150));
        QCOMPARE(r.money(c("KDSumMoney")), Money::fromInt(450));
        QCOMPARE(r.text(c("WeixinCode")), QStringLiteral("zm01"));
        // After saving, the label shows the deposit as not yet collected.
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblShoukuan"))->text().left(4), QStringLiteral("押金未收"));

        w.findChild<QPlainTextEdit *>(QStringLiteral("Notes"))->setPlainText(QStringLiteral("头盔一个"));
        QVERIFY(w.save());
        QCOMPARE(rec.texts().last(), QStringLiteral("保存成功！"));
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM CarRepInfo")).toInt(), 1);

        // "当前信息": an unsaved order for the same customer, WeChat cleared.
        w.resetOrder(true);
        QCOMPARE(w.orderId(), -1);
        QCOMPARE(line(&w, "UserName")->text(), QStringLiteral("赵敏"));
        QVERIFY(line(&w, "CarCPH")->text().isEmpty());
        QVERIFY(line(&w, "WeixinCode")->text().isEmpty());
        QVERIFY(line(&w, "CarCode")->text().isEmpty());
    }

    // What a clerk without the seal override may do on an order in each state.
    void enablingFollowsTheState_data()
    {
        // Each row gives the expected enabled state of save, delete, audit, unaudit and seal;
        // unseal is checked as the opposite of seal. An audited order allows unaudit instead of
        // audit, a sealed one blocks all five, and a void one behaves like an open one but is
        // labelled 已作废.
        QTest::addColumn<qint64>("flags");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("del");
        QTest::addColumn<bool>("audit");
        QTest::addColumn<bool>("unaudit");
        QTest::addColumn<bool>("seal");
        QTest::addColumn<QString>("document");
        QTest::newRow("open") << qint64(0) << true << true << true << false << true << QString();
        QTest::newRow("audited") << qint64(AuditedBit) << true << true << false << true << true << QStringLiteral("已审核");
        QTest::newRow("sealed") << qint64(SealedBit) << false << false << false << false << false << QStringLiteral("已封单");
        QTest::newRow("void") << qint64(VoidBit) << true << true << true << false << true << QStringLiteral("已作废");
    }
    void enablingFollowsTheState()
    {
        QFETCH(qint64, flags);
        QFETCH(bool, save);
        QFETCH(bool, del);
        QFETCH(bool, audit);
        QFETCH(bool, unaudit);
        QFETCH(bool, seal);
        QFETCH(QString, document);
        // U01 gets audit, seal, delete, rent and print rights but not deposit collection, which
        // the last check relies on.
        Fixture f(QStringLiteral("U01"));
        f.grant(QStringLiteral("U01"), {CanAuditRental, CanSealRental, CanDeleteRental, CanCollectRent, CanPrintRental});
        const qint64 id = f.order(flags);
        // The audited row also gets a CheckDate alongside its flag bit.
        if (flags & AuditedBit) Sql::exec(f.db, QStringLiteral("UPDATE CarRepInfo SET CheckDate = ? WHERE FixNum = ?"), {f.now, id});
        MessageRecorder rec;
        TFrmFixInfo w;
        w.resetOrder();
        QVERIFY(w.openOrder(id));
        QCOMPARE(button(&w, "BtnSave")->isEnabled(), save);
        QCOMPARE(button(&w, "BtnDel")->isEnabled(), del);
        QCOMPARE(w.menuAction(QStringLiteral("actAudit"))->isEnabled(), audit);
        QCOMPARE(w.menuAction(QStringLiteral("actUnaudit"))->isEnabled(), unaudit);
        QCOMPARE(w.menuAction(QStringLiteral("actSeal"))->isEnabled(), seal);
        QCOMPARE(w.menuAction(QStringLiteral("actUnseal"))->isEnabled(), !seal);
        // Check stays enabled and Msg disabled in every state.
        QVERIFY(button(&w, "BtnCheck")->isEnabled());
        QVERIFY(!button(&w, "BtnMsg")->isEnabled());
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("DanjuFlagName"))->text(), document);
        // Every row shows the same rental state, 已取车租赁中, whatever its document flags.
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("ZulinFlagName"))->text(), QStringLiteral("已取车租赁中"));
        if (flags & SealedBit) {
            // On a sealed order, rent collection stops with the sealed message.
            QVERIFY(!w.collectRent());
            QCOMPARE(rec.texts().last(), QStringLiteral("已经封单不能在修改！"));
        }
        // No right: told so, nothing done.
        QVERIFY(!w.collectDeposit());
        QCOMPARE(rec.texts().last(), QStringLiteral("你没有权限操作此功能！"));
    }

    // Audit through the window: the right is read in the database, the
    // order reloaded.
    void auditAndSettledLock()
    {
        Fixture f;
        const qint64 id = f.order();
        MessageRecorder rec;
        TFrmFixInfo w;
        w.resetOrder();
        QVERIFY(w.openOrder(id));
        // ADMIN has nothing from grant() here, yet the audit succeeds, the order shows 已审核 and
        // audit is disabled.
        QVERIFY(w.changeState(RentalService::StateChange::Audit));
        QCOMPARE(rec.texts().last(), QStringLiteral("审核成功！"));
        QVERIFY(w.findChild<QLabel *>(QStringLiteral("DanjuFlagName"))->text().contains(QStringLiteral("已审核")));
        QVERIFY(!w.menuAction(QStringLiteral("actAudit"))->isEnabled());

        // Return, settlement and pick-up dates are set straight in the database. Reopening reads
        // them, so the state becomes 已结算 and the vehicle, price, mode, period and deposit inputs
        // lock.
        Sql::exec(f.db, QStringLiteral("UPDATE CarRepInfo SET HuanCarDate = ?, JiesuanDate = ?, QucheDate = CarBeginDate WHERE FixNum = ?"),
                  {f.now, f.now, id});
        QVERIFY(w.openOrder(id));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("ZulinFlagName"))->text(), QStringLiteral("已结算"));
        for (const char *col : {"CarCPH", "CarDayPrice", "QixianType", "CarBeginDate", "CarEndDate", "YajinMoneys"})
            QVERIFY2(!w.input(c(col))->isEnabled(), col);
    }

    // Rent taken through the receipt dialog: the journal row and the order
    // change together; a changed, unsaved rent is refused first.
    void rentCollectedThroughTheReceipt()
    {
        Fixture f;
        const qint64 id = f.order();
        MessageRecorder rec;
        TFrmFixInfo w;
        w.resetOrder();
        QVERIFY(w.openOrder(id));

        // The typed 120 differs from the saved 150, so collection is refused until the order is
        // saved; putting 150 back makes the window match again.
        line(&w, "ZujinMoneys")->setText(QStringLiteral("120.00"));
        QVERIFY(!w.collectRent());
        QCOMPARE(rec.texts().last(), QStringLiteral("应收租金金额不符，请重新保存后再收取！"));
        line(&w, "ZujinMoneys")->setText(QStringLiteral("150.00"));

        bool seen = false;
        // The zero-delay timer fires once the receipt dialog's modal loop runs. It picks the cash
        // account, enters 100.55 and saves; seen proves the dialog opened.
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<TFrmFinSyInfo *>(QApplication::activeModalWidget());
            if (!dlg) return;
            seen = true;
            dlg->findChild<TAccountBox *>(QStringLiteral("CashID"))->setAccount(f.cash, QStringLiteral("前台现金"));
            dlg->findChild<QLineEdit *>(QStringLiteral("CashMoney"))->setText(QStringLiteral("100.55"));
            dlg->findChild<QLineEdit *>(QStringLiteral("SumMoneys"))->setText(QStringLiteral("100.55"));
            dlg->save();
        });
        QVERIFY(w.collectRent());
        QVERIFY(seen);
        const Record r = f.stored(id);
        QCOMPARE(r.money(c("SumShoukMoney")), Money::parse(QStringLiteral("100.55")));
        // 150 − 100.55 leaves 49.45 owed, and exactly one FinSyInfo journal row is tied to the
        // order.
        QCOMPARE(r.money(c("SumQKMoney")), Money::parse(QStringLiteral("49.45")));
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM FinSyInfo WHERE FixNum = ?"), {id}).toInt(), 1);
        QVERIFY(w.findChild<QLabel *>(QStringLiteral("lblShoukuan"))->text().contains(QStringLiteral("已收100.55元")));
        // The window keeps the new version: a later save is not refused.
        QVERIFY(w.save());

        // A receipt closed without saving changes nothing.
        QTimer::singleShot(0, [&] {
            // Rejecting the dialog makes collectRent return false and leaves the paid amount at
            // 100.55.
            if (auto *dlg = QApplication::activeModalWidget()) static_cast<QDialog *>(dlg)->reject();
        });
        QVERIFY(!w.collectRent());
        QCOMPARE(f.stored(id).money(c("SumShoukMoney")), Money::parse(QStringLiteral("100.55")));
    }

    // Another workstation saved the order after this window loaded it.
    void staleSaveIsRefused()
    {
        Fixture f;
        const qint64 id = f.order();
        MessageRecorder rec;
        TFrmFixInfo w;
        w.resetOrder();
        QVERIFY(w.openOrder(id));
        Record other = f.stored(id);
        other.setValue(c("Notes"), QStringLiteral("另一台电脑"));
        // The other save goes through TestDb::sibling(f.db), not through the window, so the window
        // still holds the version it loaded before.
        QVERIFY(RentalService::P_RepZulinInfoSave(TestDb::sibling(f.db), {other, false}, QStringLiteral("ADMIN")).saved);

        line(&w, "UserTele")->setText(QStringLiteral("0571"));
        // The window's save is refused. The other note stays and UserTele stays null, so nothing
        // from the window was written.
        QVERIFY(!w.save());
        QCOMPARE(rec.texts().last(), QStringLiteral("该单据已被其他操作员修改，请刷新后再试!"));
        QCOMPARE(f.stored(id).text(c("Notes")), QStringLiteral("另一台电脑"));
        QVERIFY(f.stored(id).isNull(c("UserTele")));
    }

    // The vehicle is already out over the period: asked, and "否" saves nothing.
    void doubleBookingIsAsked()
    {
        Fixture f;
        // The existing order has the vehicle from an hour ago for three days, and the new one from
        // now for two hours overlaps it.
        f.order();
        MessageRecorder rec;
        rec.answer = false;
        TFrmFixInfo w;
        w.resetOrder();
        line(&w, "CustomCode")->setText(QStringLiteral("KH01"));
        w.lookUpCustomer();
        line(&w, "CarCPH")->setText(kPlate);
        w.lookUpVehicle(TFrmFixInfo::PriceTrigger::Exit);
        line(&w, "CarBeginDate")->setText(f.now.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        line(&w, "CarEndDate")->setText(f.now.addSecs(7200).toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        // With the answer 否, the save stops after the question and the table keeps one row.
        // Answering yes saves a second order for the same vehicle.
        QVERIFY(!w.save());
        QVERIFY(rec.shown.last().question);
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM CarRepInfo")).toInt(), 1);
        rec.answer = true;
        QVERIFY(w.save());
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM CarRepInfo")).toInt(), 2);
    }

    void everyInputIsNamed()
    {
        Fixture f;
        TFrmFixInfo w;
        // UnnamedInputs lists input widgets without an object name. The form, the extra-info panel
        // and the notes dialog must have none, since inputs here are found by name.
        QCOMPARE(UnnamedInputs(&w), QList<QWidget *>());
        QCOMPARE(UnnamedInputs(w.moreInfo()), QList<QWidget *>());
        TFrmFixChangeEdit notes(1, QStringLiteral("ZL1"), 1);
        QCOMPARE(UnnamedInputs(&notes), QList<QWidget *>());
        // Screenshots are taken only when the grab environment variable is set; the test passes
        // without them.
        if (!qEnvironmentVariableIsEmpty("VANDREL_GRAB")) {
            w.resetOrder();
            w.grab().save(QStringLiteral("/tmp/order_window.png"));
            w.moreInfo()->grab().save(QStringLiteral("/tmp/order_more.png"));
        }
    }

    // Tracking notes: a type and a content are needed; then one row.
    void trackingNoteNeedsTypeAndContent()
    {
        Fixture f;
        // Seeds one tracking type, 电话回访, which the test later picks in GenTite.
        Sql::exec(f.db, QStringLiteral("INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues) VALUES (27, 901, '电话回访')"));
        const qint64 id = f.order();
        MessageRecorder rec;
        TFrmFixChangeEdit notes(id, QStringLiteral("ZL1"), 1);
        notes.addNote();
        notes.findChild<QPlainTextEdit *>(QStringLiteral("Notes"))->setPlainText(QStringLiteral("客户说车很好"));
        // Content without a type is refused and writes no row. Once a type is chosen, the save
        // adds one SFlag 1 row holding the note's text.
        QVERIFY(!notes.saveNote());
        QCOMPARE(rec.texts().last(), QStringLiteral("请选择跟踪类型！"));
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM CarRepInfo_Change WHERE SFlag = 1")).toInt(), 0);
        notes.findChild<QComboBox *>(QStringLiteral("GenTite"))->setCurrentText(QStringLiteral("电话回访"));
        QVERIFY(notes.saveNote());
        QCOMPARE(notes.rowCount(), 1);
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT Notes FROM CarRepInfo_Change WHERE FixNum = ? AND SFlag = 1"), {id}).toString(),
                 QStringLiteral("客户说车很好"));
    }
};

QTEST_MAIN(TestRentalOrderWindow)
#include "tst_rentalorderwindow.moc"
