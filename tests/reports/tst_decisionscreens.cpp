/*
 * Smoke-tests the decision report screens on an empty fresh database with the data module
 * installed. Each class name in the data table is built through createReportScreen and shown, then
 * must run its statistics and return zero result rows. The day overview dialog is then run on the
 * same empty data to check how zero figures and unused captions are shown.
 */
#include "TestDb.h"

#include "core/DataModule.h"
#include "core/RowsModel.h"
#include "payroll/PayrollScreens.h"
#include "reports/ReportScreens.h"
#include "../ui/MessageRecorder.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

class TestDecisionScreens : public QObject {
    Q_OBJECT
private slots:
    void everyScreenQueriesAnEmptyShop_data()
    {
        QTest::addColumn<QString>("cls");
        for (const char *c : {"TFrmYingyeSum", "TFrmLirunSumRep", "TFrmDepartIDSum", "TFrmCarInfoSum", "TFrmCustomSum", "TFrmPersonSum",
                              "TFrmYewuyuanSum", "TFrmHuifangSum"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void everyScreenQueriesAnEmptyShop()
    {
        QFETCH(QString, cls);
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        MessageRecorder messages;
        // A null pointer means the factory does not know the name, so QVERIFY fails that row
        // before any call on it.
        std::unique_ptr<TStatScreen> screen(createReportScreen(cls));
        QVERIFY(screen);
        screen->show();
        QVERIFY(screen->runStatistics());
        QCOMPARE(screen->result()->rowCount(), 0);
    }

    void dayOverviewBlanksZeroAmounts()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        TFrmDayInfo dlg;
        QVERIFY(dlg.runQuery());
        QCOMPARE(dlg.box(QStringLiteral("ZulinSum"))->text(), QStringLiteral("0"));
        // Zero counts read 0, but a zero amount box stays blank.
        QVERIFY(dlg.box(QStringLiteral("SkMoneys"))->text().isEmpty());
        QCOMPARE(dlg.spareLabel(1)->text(), QString::fromUtf8("租赁应收"));
        QVERIFY(dlg.spareLabel(5)->text().isEmpty());
    }
};

QTEST_MAIN(TestDecisionScreens)
#include "tst_decisionscreens.moc"
