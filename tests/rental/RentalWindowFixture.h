/*
 * Sets up a small shop on a fresh test database for the tests of the return, deposit refund and
 * print windows: one store, one clerk who settles, one customer, one vehicle and a cash account,
 * with the data module installed on that database. A test builds a RentalWindowFixture first,
 * calls order() for each rental it needs, and then opens its window. typeInto, textOf and
 * chooseStaff reach the window's child widgets by object name. ReceiptDriver must be built before
 * the call that opens the receipt dialog, because its work waits on a zero timer that fires inside
 * the dialog's modal loop.
 */
#pragma once
#include "TestDb.h"
#include "../settings/ScreenTestHelpers.h"

#include "cash/CashDialogs.h"
#include "core/DataModule.h"
#include "db/Sql.h"
#include "rental/RentalService.h"
#include "ui/Combos.h"
#include "ui/MoneyEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

// A shop for the windows of the return, the deposit refund and the prints:
// a store, a cash box, a clerk who settles, a customer, a vehicle and a
// session of the administrator on the test database.
struct RentalWindowFixture {
    // Each fixture gets its own database from TestDb::fresh, so rows inserted by one test do not
    // reach the next.
    Database db = TestDb::fresh();
    // Holds the KemuID of the cash account inserted by the constructor; tests pass it to
    // ReceiptDriver so the receipt is paid from this account.
    qint64 cash = 0;
    QDateTime now;
    // Tests also use this plate to find the rented vehicle, for example as the expected row in
    // tst_boardscreen.
    static inline const QString kPlate = QStringLiteral("浙A-T001");

    RentalWindowFixture()
    {
        Sql::exec(db, QStringLiteral("INSERT INTO Department (DepartID, DepartCode, DepartName, DepartFlag, Paths) VALUES (1, 'MD01', '城北门店', 0, ',1,')"));
        Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID, UserClass, I_signed) VALUES ('S01', '李结算', 1, 4, 1)"));
        // The vehicle's own prices are stored here, but order() writes its prices straight onto
        // each order record and does not read them from this row.
        Sql::exec(db, QStringLiteral("INSERT INTO CarListInfo (CarCPH, CarName, DepartID, YajinMoneys, DuanzuMoneys, CarNumPrice, CarHourPrice, "
                                     "HourBegin, HourCaoPrice, CarMinPrice, MinBegin, MinCaoPrice, CarFlag) "
                                     "VALUES (?, '通勤车', 1, 500, 50, 15, 20, 2, 8, 5, 30, 0.2, 0)"), {kPlate});
        Sql::exec(db, QStringLiteral("INSERT INTO CustomInfo (CustomCode, CustomName, CustomTel, DepartID) VALUES ('KH01', '赵敏', '139', 1)"));
        // insertId returns the value of the KemuID column for the new row, and that value becomes
        // the fixture's cash account.
        cash = Sql::insertId(db, QStringLiteral("INSERT INTO CanshuInit (KemuCode, KemuName, KemuFlag) VALUES ('X01', '前台现金', 2)"), {},
                             QStringLiteral("KemuID"));
        TestDb::installDataModule(db);
        // Set after installDataModule, because DM_data is the module that call installs.
        DM_data->DepartId = 1;
        const QDateTime t = db.serverNow();
        // Drops the seconds and milliseconds from the server time, so 10:17:43.5 becomes 10:17:00
        // and every order time built from now falls on a whole minute.
        now = QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
    }
    ~RentalWindowFixture()
    {
        // A test may set this parameter, as the deposit refund test does. Resetting it here means
        // the next fixture starts with 0.
        DM_data->SysParams[8] = 0;
        db.close();
    }

    static QString c(const char *name) { return QString::fromLatin1(name); }
    // Parses the text as Money and wraps it in a QVariant so that Record::setValue can store it,
    // for example mv("500").
    static QVariant mv(const char *text) { return QVariant::fromValue(Money::parse(QString::fromLatin1(text))); }

    // An order of the billing mode that began `hoursAgo` hours ago: by day
    // 3 days at 50; by hour 20 for 2 hours and 8 beyond; per use 3 x 15. The
    // deposit of 500 is taken when asked.
    qint64 order(RentalPricing::Mode mode, int hoursAgo, bool depositTaken = true)
    {
        Record r(&Rental::carRepInfo());
        r.setValue(c("DepartID"), 1);
        r.setValue(c("CustomCode"), QStringLiteral("KH01"));
        r.setValue(c("UserName"), QStringLiteral("赵敏"));
        r.setValue(c("MobilePhone"), QStringLiteral("139"));
        r.setValue(c("CarCPH"), kPlate);
        r.setValue(c("QixianType"), RentalPricing::modeText(mode));
        // The start is now minus whole hours, so hoursAgo 24 starts exactly one day earlier. The
        // end is always three days after the start, whatever the mode.
        const QDateTime begin = now.addSecs(-hoursAgo * 3600);
        r.setValue(c("CarBeginDate"), begin);
        r.setValue(c("CarEndDate"), begin.addDays(3));
        r.setValue(c("YajinMoneys"), mv("500"));
        switch (mode) {
        case RentalPricing::Mode::Hour:
            r.setValue(c("CarDayPrice"), mv("20"));
            r.setValue(c("UsHourBegin"), 2);
            r.setValue(c("UsHourCaoPrice"), mv("8"));
            r.setValue(c("ZujinMoneys"), mv("20"));
            break;
        case RentalPricing::Mode::Use:
            r.setValue(c("CarDayPrice"), mv("15"));
            r.setValue(c("UsCarNumber"), 3);
            r.setValue(c("ZujinMoneys"), mv("45"));
            break;
        // Day mode and any other mode take the daily price: 50 a day, 150 in rent.
        default:
            r.setValue(c("CarDayPrice"), mv("50"));
            r.setValue(c("ZujinMoneys"), mv("150"));
            break;
        }
        // Saves the record as a new order for ADMIN and keeps only the id returned by the save.
        const qint64 id = RentalService::P_RepZulinInfoSave(db, {r, true}, QStringLiteral("ADMIN")).id;
        // Records the 500 deposit under receipt SK1 only when asked. The refusal test passes false
        // to reach the "deposit not taken" message.
        if (depositTaken) RentalService::applyDepositCollection(db, id, Money::fromInt(500), QStringLiteral("SK1"), QStringLiteral("ADMIN"));
        return id;
    }

    // Dereferences the result of load without a check, so id must be an order that exists.
    Record stored(qint64 id) const { return *RentalService::load(db, id); }
    Money money(qint64 id, const char *column) const
    {
        const Record r = stored(id);
        // A NULL column gives a default Money, which is why tests compare money that was never
        // written with Money().
        return r.isNull(c(column)) ? Money() : r.money(c(column));
    }
    // Reads the first value of the query as an int, for COUNT(*) queries with bound values.
    int count(const QString &sql, const QVariantList &binds = {}) const { return Sql::scalar(db, sql, binds).toInt(); }
};

inline void typeInto(QWidget *w, const char *name, const QString &text)
{
    auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(name));
    // Marks the current test as failed when no QLineEdit has that object name.
    QVERIFY2(e, name);
    e->setText(text);
}

inline QString textOf(QWidget *w, const char *name)
{
    auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(name));
    // Returns a "<missing name>" marker instead of failing, so a failed comparison shows which
    // field was absent.
    return e ? e->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

inline void chooseStaff(QWidget *w, const char *name, const QString &code)
{
    auto *combo = w->findChild<QComboBox *>(QString::fromLatin1(name));
    QVERIFY2(combo, name);
    ComboSelectByCode(combo, code);
    // A negative index means no entry matched the code.
    QVERIFY(combo->currentIndex() >= 0);
}

// Drives the receipt dialog when it opens: checks its preset, then pays it
// from the cash box (`pay`), lets the save fail after `beforeSave`, or
// closes it without saving.
struct ReceiptDriver {
    // Becomes true only if a TFrmFinSyInfo was the active modal widget when the timer fired. Tests
    // check it is false when no receipt dialog should open.
    bool seen = false;
    // The SumMoneys text as the dialog opened, before the driver changes anything. A refund of 200
    // shows "-200.00".
    QString preset;
    ReceiptDriver(qint64 cashAccount, bool pay, std::function<void()> beforeSave = {})
    {
        // With a zero delay the lambda runs on the next pass of the event loop, which is the
        // dialog's own exec, so the driver must exist before the dialog opens. It captures this,
        // so the driver must also outlive the dialog.
        QTimer::singleShot(0, [this, cashAccount, pay, beforeSave] {
            auto *dlg = qobject_cast<TFrmFinSyInfo *>(QApplication::activeModalWidget());
            if (!dlg) return;
            seen = true;
            preset = dlg->field<TMoneyEdit>("SumMoneys")->text();
            if (pay) {
                auto *box = dlg->findChild<TAccountBox *>(QStringLiteral("CashID"));
                if (box) box->setAccount(cashAccount, QStringLiteral("前台现金"));
                // Pays exactly the preset sum in cash.
                if (auto *e = dlg->findChild<QLineEdit *>(QStringLiteral("CashMoney"))) e->setText(preset);
                // Runs after the fields are filled and just before save, so a test can make the
                // save fail at that point.
                if (beforeSave) beforeSave();
                dlg->save();
            }
            // Rejects the dialog when saving did not close it or when pay is false, so the modal
            // call returns and the test does not hang.
            if (dlg->isVisible()) dlg->reject();
        });
    }
};
