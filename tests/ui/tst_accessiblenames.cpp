// Every input of every window carries its label as its accessible name, so
// screen readers and keyboard users can tell the inputs apart.
#include "TestDb.h"
#include "MessageRecorder.h"

#include "admin/SysLogScreen.h"
#include "core/DataModule.h"
#include "shell/ScreenRegistry.h"
#include "settings/CashBank.h"
#include "settings/CashBankScreens.h"
#include "settings/RegionScreens.h"
#include "staff/DepartmentForms.h"
#include "staff/StaffListScreens.h"
#include "staff/StaffRecordForm.h"
#include "ui/Widgets.h"
#include "vehicles/GpsWindow.h"
#include "vehicles/VehicleCleanupForms.h"
#include "vehicles/VehicleForms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

using Factory = std::function<QWidget *()>;

// Entries of the registry that run an action instead of opening a window
// (the location entries show their window modally themselves, or only a
// message while no tracking address is set; the rental order opens a new
// window of its own each time, whose inputs tst_rentalorderwindow checks).
const QStringList kActions = {QStringLiteral("DataBackup"), QStringLiteral("SyncClockWithServer"),
                              QString::fromUtf8("TFrmGps:车辆定位"), QString::fromUtf8("TFrmGps:行驶轨迹"),
                              QStringLiteral("TFrmFixInfo")};

// Lists failing inputs as "ClassName#objectName", comma-separated, for the failure text.
QString describe(const QList<QWidget *> &widgets)
{
    QStringList out;
    for (const QWidget *w : widgets)
        out << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName();
    return out.join(QStringLiteral(", "));
}

} // namespace

class TestAccessibleNames : public QObject {
    Q_OBJECT
private slots:
    // The edit, delete and export rights are granted before any window is built, so each window is
    // checked as a user holding them would see it.
    void initTestCase()
    {
        m_db = TestDb::fresh();
        TestDb::installDataModule(m_db);
        DM_data->CanEditBase = true;
        DM_data->CanDeleteBase = true;
        DM_data->CanExport = true;
        registerAllScreens();
    }
    void cleanupTestCase() { m_db.close(); }

    void labelTextBecomesTheName_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::newRow("aligning blanks") << QStringLiteral("姓    名") << QStringLiteral("姓名");
        QTest::newRow("colon and blank") << QStringLiteral("负 责 人: ") << QStringLiteral("负责人");
        QTest::newRow("full-width colon") << QStringLiteral("编号：") << QStringLiteral("编号");
        QTest::newRow("mnemonic") << QStringLiteral("查询(&Q)") << QStringLiteral("查询(Q)");
        QTest::newRow("plain") << QStringLiteral("IP") << QStringLiteral("IP");
    }
    void labelTextBecomesTheName()
    {
        QFETCH(QString, label);
        QWidget form;
        auto *grid = new QGridLayout(&form);
        auto *edit = new QLineEdit(&form);
        auto *combo = new QComboBox(&form);
        // inputLabel names the edit as it is created. The combo's plain QLabel is only a buddy, so
        // it is the single unnamed input until NameInputsFromLabels runs.
        grid->addWidget(inputLabel(label, edit, &form), 0, 0);
        grid->addWidget(edit, 0, 1);
        auto *plain = new QLabel(label, &form);
        plain->setBuddy(combo);
        grid->addWidget(plain, 1, 0);
        grid->addWidget(combo, 1, 1);
        QCOMPARE(UnnamedInputs(&form).size(), 1);   // the combo's label is a buddy only
        // Both inputs get the same cleaned text: blanks, ASCII and full-width colons and the
        // mnemonic ampersand are dropped. For example, "负 责 人: " becomes "负责人".
        NameInputsFromLabels(&form);
        QTEST(edit->accessibleName(), "name");
        QTEST(combo->accessibleName(), "name");
        QVERIFY(UnnamedInputs(&form).isEmpty());
    }

    // One row per registry screen except the kActions entries, plus one per sub-window factory.
    // Each name comes from exactly one source, so the lookup below always finds a factory.
    void everyWindowNamesItsInputs_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : ScreenRegistry::instance().classNames())
            if (!kActions.contains(name)) QTest::newRow(name.toUtf8().constData()) << name;
        // Windows opened by other windows rather than from the menu.
        for (const QString &name : windows().keys()) QTest::newRow(name.toUtf8().constData()) << name;
    }
    void everyWindowNamesItsInputs()
    {
        QFETCH(QString, name);
        MessageRecorder rec;
        std::unique_ptr<QWidget> w;
        // Registry screens are built through their ScreenInfo; anything else comes from the
        // factory map.
        if (const ScreenInfo *info = ScreenRegistry::instance().find(name))
            w.reset(info->create(nullptr));
        else
            w.reset(windows().value(name)());
        QVERIFY2(w, "the window did not open");
        w->show();
        // Processes queued events so any setup posted during show has run before the inputs are
        // inspected.
        QCoreApplication::processEvents();
        const QList<QWidget *> unnamed = UnnamedInputs(w.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("inputs without a name: ") + describe(unnamed)));
        w->close();
    }

private:
    // Returns a new map on each call. Each factory builds its window with fixed arguments, such as
    // a new record or parent id -1, so the constructor needs no prior selection.
    static QMap<QString, Factory> windows()
    {
        return {
            {QStringLiteral("TFrmPensonInfo"), [] { return new TFrmPensonInfo(EditMode::New, 1, QString()); }},
            {QStringLiteral("TFrmDepartmentSX"), [] { return new TFrmDepartmentSX(EditMode::New, -1); }},
            {QStringLiteral("TFrmDiquSX"), [] { return new TFrmDiquSX(EditMode::New, -1); }},
            {QStringLiteral("TFrmCanshuInitEdit"), [] { return new TFrmCanshuInitEdit(CashBank::Cash, 1, 0); }},
            {QStringLiteral("TFrmCashBankXuan"), [] { return new TFrmCashBankXuan(CashBank::CashOrBank); }},
            {QStringLiteral("TFrmPersonBatch"), [] { return new TFrmPersonBatch(); }},
            {QStringLiteral("TFrmGps"), [] { return new TFrmGps(); }},
            {QStringLiteral("TFrmCarListEdit"), [] { return new TFrmCarListEdit(); }},
            {QStringLiteral("TFrmCarCarClearEdit"), [] { return new TFrmCarCarClearEdit(); }},
            {QStringLiteral("TFrm_syslog_query"), [] { return new TFrm_syslog_query(); }},
        };
    }

    // Opened once in initTestCase and shared by every row, so windows built in any row see the
    // same data module.
    Database m_db;
};

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
