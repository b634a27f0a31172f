/*
 * Exercises the vehicle maintenance, complaint and blacklist screens through their widgets on a
 * seeded database. session() installs the data module and then inserts one vehicle, one staff
 * member, one department and one repair company with an address and two phone numbers.
 * MessageRecorder collects the message texts, and setPrintOutput replaces the print step with a
 * callback that cleanup() removes after each test. Documents are created either through the edit
 * dialogs or directly through MaintenanceService, then printed, audited or listed, and the tests
 * check both widget state and the rows stored in CarFuzhuInfo, Tscl and CustomInfo_Hmd.
 */
#include "../ui/MessageRecorder.h"
#include "TestDb.h"

#include "core/DataModule.h"
#include "core/DocumentService.h"
#include "db/Sql.h"
#include "service/ServiceScreens.h"
#include "shell/ScreenRegistry.h"
#include "core/RowsModel.h"
#include "printing/PrintDialogs.h"
#include "ui/DataGrid.h"
#include "ui/MoneyEdit.h"
#include "vehicles/MaintenanceScreens.h"
#include "vehicles/MaintenanceService.h"

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace M = MaintenanceService;

namespace {

// Every seed row is inserted with plain SQL, so no service rule runs on the seed; the data module
// is installed before the inserts.
Database session()
{
    Database db = TestDb::fresh();
    TestDb::installDataModule(db);
    Sql::exec(db, QStringLiteral("INSERT INTO CarListInfo (CarCPH, CarName, NextBaoyangDate) VALUES ('浙A1', '踏板车', '2026-01-01')"));
    Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name) VALUES ('S01', '李师傅')"));
    Sql::exec(db, QStringLiteral("INSERT INTO Department (DepartCode, DepartName, DepartFlag) VALUES ('S1', '总店', 0)"));
    Sql::exec(db, QStringLiteral("INSERT INTO ClientInfo (ClientCode, ClientName, LeixingFlag, Address, MobilePhone, TelePhone) "
                                 "VALUES ('K1', '快修厂', 2, '东路1号', '139', '0571-1')"));
    return db;
}

// Fills the fields the maintenance save requires, using the seeded vehicle, company and staff.
void fillMaintenance(TVehicleDocEdit &dlg)
{
    dlg.input<QLineEdit>(QStringLiteral("CarCPH"))->setText(QStringLiteral("浙A1"));
    auto *company = dlg.input<QComboBox>(QStringLiteral("DanLianxiName"));
    company->setCurrentIndex(company->findText(QStringLiteral("快修厂")));
    // Setting the index alone does not emit textActivated, which Qt emits only on user
    // interaction, so it is emitted by hand to run the dialog's company lookup.
    emit company->textActivated(company->currentText());
    // The lookup fills the contact field with the company's mobile and landline joined by a space.
    QCOMPARE(dlg.input<QLineEdit>(QStringLiteral("DanLianxiTel"))->text(), QStringLiteral("139 0571-1"));
    auto *type = dlg.input<QComboBox>(QStringLiteral("RanyouType"));
    QVERIFY(type->count() > 0);
    type->setCurrentIndex(0);
    dlg.input<QPlainTextEdit>(QStringLiteral("DanjuName"))->setPlainText(QStringLiteral("换刹车片"));
    auto *depart = dlg.input<QComboBox>(QStringLiteral("DepartID"));
    // The first department is picked only when none is preselected.
    if (depart->currentIndex() < 0 && depart->count() > 0) depart->setCurrentIndex(0);
}

// A saved maintenance document of 浙A1 (not printed).
QVariant addMaintenance(const Database &db, const QDate &next = {})
{
    // The fields are set directly on the record, without any dialog, and BeginDate comes from the
    // server clock.
    Record doc(&M::table());
    for (const auto &[c, v] : std::initializer_list<std::pair<const char *, QVariant>>{
             {"CarCPH", QStringLiteral("浙A1")}, {"DanLianxiName", QStringLiteral("快修厂")}, {"RanyouType", 1},
             {"DanjuName", QStringLiteral("保养")}, {"JsMan", QStringLiteral("ADMIN")}, {"DepartID", 1}, {"BeginDate", db.serverNow()}})
        doc.setValue(QString::fromLatin1(c), v);
    // NextDate is set only for a valid date, so the default argument leaves it out.
    if (next.isValid()) doc.setValue(QStringLiteral("NextDate"), next);
    // Only the key of the save result is returned.
    return M::saveMaintenance(db, std::nullopt, doc, QStringLiteral("ADMIN")).key;
}

} // namespace

class TestMaintenanceScreens : public QObject {
    Q_OBJECT
private slots:
    // Removing the print callback after each test keeps a callback that captures a finished test's
    // locals from being called later.
    void cleanup() { setPrintOutput({}); }

    void registered()
    {
        // registerAllScreens must run before the lookups; QVERIFY2 reports a missing screen by its
        // name.
        registerAllScreens();
        for (const char *name : {"TFrmCarBaoYang", "TFrmAddYou", "TFrmSumBaoYang", "TFrmAddYouSum", "TFrmKefuToushu", "TFrmHeimingdan"})
            QVERIFY2(ScreenRegistry::instance().has(QLatin1String(name)), name);
    }

    void dialogTotalsAndStaysOpenOnRefusal()
    {
        Database db = session();
        MessageRecorder messages;
        TFrmCarBaoYangEdit dlg;
        QVERIFY(dlg.openDocument({}, QStringLiteral("浙A1")));
        dlg.show();
        dlg.input<TMoneyEdit>(QStringLiteral("DanPrice"))->setText(QStringLiteral("50"));
        dlg.input<TMoneyEdit>(QStringLiteral("DanPrice3"))->setText(QStringLiteral("20.5"));
        // DanMoney follows the fee inputs as they are typed: 50 plus 20.5 gives 70.5.
        QCOMPARE(dlg.input<TMoneyEdit>(QStringLiteral("DanMoney"))->value(), std::optional<Money>(Money::parse(QStringLiteral("70.5"))));
        // No company: refused, the dialog stays open with what was typed.
        dlg.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        // Without a company the save is refused, and the dialog stays open with the typed fee.
        QVERIFY(messages.saw(QStringLiteral("维保公司不能为空!")));
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.input<TMoneyEdit>(QStringLiteral("DanPrice"))->text(), QStringLiteral("50"));
        fillMaintenance(dlg);
        dlg.grab().save(QStringLiteral("/tmp/maint_edit.png"));
        dlg.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        QVERIFY2(messages.saw(QStringLiteral("保存成功!")), qPrintable(messages.texts().join('|')));
        // DanjuType 3 is the maintenance document, and the save gave it a number in Danhao.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CarFuzhuInfo WHERE DanjuType = 3 AND Danhao IS NOT NULL")).toInt(), 1);
        // The document saved without an end date leaves the vehicle under repair.
        QVERIFY(M::isUnderRepair(db, QStringLiteral("浙A1")));
    }

    void listAuditMovesTheDate()
    {
        Database db = session();
        const QVariant key = addMaintenance(db, QDate(2027, 2, 1));
        // The audit requires the document to be printed, so it is marked printed before the list
        // opens.
        Documents::markPrinted(db, M::maintenanceKind(), key, QStringLiteral("ADMIN"));

        MessageRecorder messages;
        TFrmCarBaoYang list;
        list.show();
        list.runQuery();
        QCOMPARE(list.model()->rowCount(), 1);
        list.grid()->setCurrentIndex(list.model()->index(0, 0));
        // Audit is enabled for the printed, not yet audited row.
        QVERIFY(list.button(QStringLiteral("btnAudit"))->isEnabled());
        QVERIFY(list.sumsLabel()->text().contains(QStringLiteral("总费用：")));
        list.grab().save(QStringLiteral("/tmp/maint_list.png"));
        QVERIFY(list.auditCurrent());
        QVERIFY(messages.saw(QStringLiteral("审核成功!")));
        // The audit copies the document's NextDate into the vehicle's NextBaoyangDate.
        QCOMPARE(Sql::toDate(Sql::scalar(db, QStringLiteral("SELECT NextBaoyangDate FROM CarListInfo WHERE CarCPH = '浙A1'"))), QDate(2027, 2, 1));
        list.grid()->setCurrentIndex(list.model()->index(0, 0));
        // After the audit, edit and delete are disabled for the row.
        QVERIFY(!list.button(QStringLiteral("btnEdit"))->isEnabled());
        QVERIFY(!list.button(QStringLiteral("btnDelete"))->isEnabled());

        // The statistics screen counts the audited document as one result row.
        TStatScreen stats(maintenanceStatsDesc());
        stats.show();
        QVERIFY(stats.runStatistics());
        QCOMPARE(stats.result()->rowCount(), 1);
        QVERIFY2(stats.summaryLabel()->text().startsWith(QStringLiteral("维保次数：：1")), qPrintable(stats.summaryLabel()->text()));
        stats.resize(900, 500);
        stats.grab().save(QStringLiteral("/tmp/maint_stats.png"));
    }

    // The list's "打印" counts the document printed only once the print went out.
    void listPrintMarksOnlyAfterThePrint()
    {
        Database db = session();
        const QVariant key = addMaintenance(db);
        bool goesOut = false;
        int shown = 0;
        // Replaces the print step with a callback that counts each attempt and returns goesOut as
        // whether the print went out.
        setPrintOutput([&](const Printing::PreparedPrint &, PrintJob::Mode) {
            ++shown;
            return goesOut;
        });
        // Reads DanjuFlag and PrintNum of the document with nulls as 0; the tests look at the low
        // bit of the flag as the printed mark.
        const auto printState = [&] {
            return Sql::rows(db, QStringLiteral("SELECT COALESCE(DanjuFlag, 0), COALESCE(PrintNum, 0) FROM CarFuzhuInfo WHERE Recnum = ?"), {key})
                .first();
        };
        MessageRecorder messages;
        TFrmCarBaoYang list;
        list.show();
        list.runQuery();
        QCOMPARE(list.model()->rowCount(), 1);
        list.grid()->setCurrentIndex(list.model()->index(0, 0));
        // A print that does not go out makes printCurrentDocument return false and leaves the
        // printed bit and the print count at 0.
        QVERIFY(!list.printCurrentDocument());
        QCOMPARE(shown, 1);
        QCOMPARE(printState().value(0).toLongLong() & 1, qint64(0));
        QCOMPARE(printState().value(1).toInt(), 0);

        goesOut = true;
        // The row is selected again before the second print.
        list.grid()->setCurrentIndex(list.model()->index(0, 0));
        QVERIFY(list.printCurrentDocument());
        QCOMPARE(shown, 2);
        // Once the print goes out, the low bit is set and PrintNum rises to 1.
        QCOMPARE(printState().value(0).toLongLong() & 1, qint64(1));
        QCOMPARE(printState().value(1).toInt(), 1);
    }

    void complaintDialogRefusesAndSaves()
    {
        Database db = session();
        MessageRecorder messages;
        TFrmKefuToushuEdit dlg(TFrmKefuToushuEdit::Record);
        QVERIFY(dlg.openComplaint({}));
        dlg.show();
        // Saving the empty complaint is refused with the complainant prompt, and the dialog stays
        // open.
        dlg.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        QVERIFY(messages.saw(QStringLiteral("请输入投诉人！")));
        QVERIFY(dlg.isVisible());
        dlg.input<QLineEdit>(QStringLiteral("TsMan"))->setText(QStringLiteral("王女士"));
        dlg.input<QLineEdit>(QStringLiteral("TsTel"))->setText(QStringLiteral("138"));
        auto *staff = dlg.input<QComboBox>(QStringLiteral("BToushuMan"));
        QVERIFY(staff->count() > 0);
        staff->setCurrentIndex(0);
        dlg.input<QPlainTextEdit>(QStringLiteral("TsNote"))->setPlainText(QStringLiteral("态度差"));
        dlg.grab().save(QStringLiteral("/tmp/maint_complaint.png"));
        dlg.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();
        QVERIFY2(messages.saw(QStringLiteral("保存成功!")), qPrintable(messages.texts().join('|')));
        // The saved complaint has a code and no handling date, so it counts as not handled.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Tscl WHERE Tscode IS NOT NULL AND ChuliDate IS NULL")).toInt(), 1);

        TFrmKefuToushu list;
        list.show();
        list.runQuery();
        QCOMPARE(list.model()->rowCount(), 1);
        // The counts label shows one unhandled complaint.
        QVERIFY2(list.countsLabel()->text().contains(QStringLiteral("未处理：：1条")), qPrintable(list.countsLabel()->text()));
        // Not handled: drawn in red.
        QCOMPARE(list.model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    }

    void blacklistDialogSaveAndNew()
    {
        Database db = session();
        MessageRecorder messages;
        TFrmHeimingdanEdit dlg;
        QVERIFY(dlg.openEntry({}));
        dlg.show();
        dlg.input<QLineEdit>(QStringLiteral("CustomName"))->setText(QStringLiteral("张三"));
        // Save-and-new is refused while ZhengjianCode is empty.
        dlg.findChild<QPushButton *>(QStringLiteral("btnSaveNew"))->click();
        QVERIFY(messages.saw(QStringLiteral("证件号码不能为空!")));
        dlg.input<QLineEdit>(QStringLiteral("ZhengjianCode"))->setText(QStringLiteral("X1"));
        // A successful saveAndNew clears the form for the next entry.
        QVERIFY(dlg.saveAndNew());
        QVERIFY(dlg.input<QLineEdit>(QStringLiteral("CustomName"))->text().isEmpty());
        dlg.input<QLineEdit>(QStringLiteral("CustomName"))->setText(QStringLiteral("张三"));
        dlg.input<QLineEdit>(QStringLiteral("ZhengjianCode"))->setText(QStringLiteral("X1"));
        // The same name and ZhengjianCode again are refused as a duplicate, so only one row is
        // stored.
        QVERIFY(!dlg.saveAndNew());
        QVERIFY(messages.saw(QStringLiteral("信息重复，不能保存!")));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CustomInfo_Hmd")).toInt(), 1);
    }
};

QTEST_MAIN(TestMaintenanceScreens)
#include "tst_maintenancescreens.moc"
