// Pop-up menus of the list screens and exports that check the right again
// when they run (a button disabled earlier is not the only guard).
#include "TestDb.h"
#include "MessageRecorder.h"

#include "admin/SysLogScreen.h"
#include "admin/TerminalScreens.h"
#include "core/DataModule.h"
#include "db/Sql.h"
#include "settings/SettingsListScreens.h"
#include "staff/StaffListScreens.h"
#include "ui/SimpleGrid.h"

#include <QMenu>
#include <QtTest>

namespace {

// Grants the edit and delete rights so that only the export right varies between the data rows.
// The caller closes the returned database.
Database openShop(bool canExport)
{
    Database db = TestDb::fresh();
    TestDb::installDataModule(db);
    DM_data->CanEditBase = true;
    DM_data->CanDeleteBase = true;
    DM_data->CanExport = canExport;
    return db;
}

struct Entry {
    QString text;
    bool enabled;
};

// Separators are skipped, so positions in the returned list count only named actions. This is what
// the mid(0, 7) comparison relies on.
QList<Entry> entries(QMenu &menu)
{
    QList<Entry> out;
    for (QAction *a : menu.actions())
        if (!a->isSeparator()) out << Entry{a->text(), a->isEnabled()};
    return out;
}

QStringList texts(const QList<Entry> &list)
{
    QStringList out;
    for (const Entry &e : list) out << e.text;
    return out;
}

// A missing entry reads as disabled, so a test that expects false also checks that the entry
// exists.
bool enabled(const QList<Entry> &list, const QString &text)
{
    for (const Entry &e : list)
        if (e.text == text) return e.enabled;
    return false;
}

} // namespace

class TestScreenActions : public QObject {
    Q_OBJECT
private slots:
    // Shared by every _data function below, so each test runs once with the export right and once
    // without it.
    void canExport_data()
    {
        QTest::addColumn<bool>("canExport");
        QTest::newRow("with the export right") << true;
        QTest::newRow("without it") << false;
    }

    void cashBankListHasItsMenu_data() { canExport_data(); }
    void cashBankListHasItsMenu()
    {
        QFETCH(bool, canExport);
        Database db = openShop(canExport);
        TFrmCanshuInit w;
        QMenu menu;
        w.fillGridMenu(&menu);
        const auto list = entries(menu);
        QCOMPARE(texts(list).mid(0, 7), (QStringList{QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除"),
                                                     QStringLiteral("刷新"), QStringLiteral("导出"), QStringLiteral("搜索"),
                                                     QStringLiteral("退出")}));
        QCOMPARE(enabled(list, QStringLiteral("导出")), canExport);
        QVERIFY(enabled(list, QStringLiteral("新增")));
        db.close();
    }

    void staffListMenuExports_data() { canExport_data(); }
    void staffListMenuExports()
    {
        QFETCH(bool, canExport);
        Database db = openShop(canExport);
        TFrmperson w;
        QMenu menu;
        w.fillGridMenu(&menu);
        const auto list = entries(menu);
        QVERIFY(texts(list).contains(QStringLiteral("导出数据")));
        QCOMPARE(enabled(list, QStringLiteral("导出数据")), canExport);
        db.close();
    }

    void operationLogExportChecksTheRight_data() { canExport_data(); }
    void operationLogExportChecksTheRight()
    {
        QFETCH(bool, canExport);
        // The screen always opens with the export right, so the right is checked again when the
        // export runs, not only when the screen opens.
        Database db = openShop(true);
        Sql::exec(db, QStringLiteral("INSERT INTO z_sys_log (c_userid, c_menu, c_remarks, c_yylb) VALUES ('ADMIN', '设备', '上线', '设备')"));
        Tfrm_syslog w;
        w.show();
        QVERIFY(w.model()->rowCount() > 0);
        // The right is taken away after the screen opened.
        DM_data->CanExport = canExport;
        int asked = 0;
        // The stub counts file prompts and returns an empty name, so no file is ever written. A
        // count of 0 shows that the right check stopped the export before it asked for a file.
        w.chooseExportFile = [&](QWidget *) {
            ++asked;
            return QString();
        };
        w.btnExportClick();
        QCOMPARE(asked, canExport ? 1 : 0);
        db.close();
    }

    void onlineTerminalsExportChecksTheRight_data() { canExport_data(); }
    void onlineTerminalsExportChecksTheRight()
    {
        QFETCH(bool, canExport);
        Database db = openShop(true);
        TFrmZhongduan w;
        // A single row is enough to make the export reach the file prompt.
        w.grid()->setRows({QStringList{QStringLiteral("1"), QStringLiteral("前台"), QStringLiteral("2024-05-02 08:00:00")}}, {0});
        DM_data->CanExport = canExport;
        int asked = 0;
        w.chooseExportFile = [&](QWidget *) {
            ++asked;
            return QString();
        };
        w.exportList();
        QCOMPARE(asked, canExport ? 1 : 0);
        db.close();
    }
};

QTEST_MAIN(TestScreenActions)
#include "tst_screenactions.moc"
