/*
 * Tests the system log. SysLog builds the queries and deletions over z_sys_log, Tfrm_syslog shows
 * them in a grid with its buttons, and TFrm_syslog_query gathers search conditions. init rebuilds
 * the database with logDb before each test and cleanup closes it. So every test starts from the
 * same five entries: three of the device category, one of them by GHOST who has no operator row,
 * and two without a category. The screen tests swap runQueryDialog and chooseExportFile for
 * lambdas and use MessageRecorder to capture and answer message boxes.
 */
#include "../ui/MessageRecorder.h"
#include "TestDb.h"
#include "../ui/ZipEntry.h"

#include "admin/SysLogScreen.h"
#include "admin/SysLogService.h"
#include "core/CoreServices.h"
#include "core/DataModule.h"
#include "shell/ScreenRegistry.h"
#include "db/Sql.h"
#include "ui/DataGrid.h"

#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The c_yylb value of device entries. The opening list and the cleanup prompt count only these.
const QString kDevice = QStringLiteral("设备");

void addEntry(const Database &db, const QString &user, const QString &menu, const QString &remarks, const QString &category,
              const QString &when = QString())
{
    // Without a time, dt_date is left out of the insert. With one, the given text fixes the
    // entry's place in the newest-first lists.
    if (when.isEmpty())
        Sql::exec(db, QStringLiteral("INSERT INTO z_sys_log (c_userid, c_menu, c_remarks, c_yylb) VALUES (?, ?, ?, ?)"),
                  {user, menu, remarks, category});
    else
        Sql::exec(db, QStringLiteral("INSERT INTO z_sys_log (dt_date, c_userid, c_menu, c_remarks, c_yylb) VALUES (?, ?, ?, ?, ?)"),
                  {when, user, menu, remarks, category});
}

int count(const Database &db, const QString &where = QStringLiteral("1 = 1"), const QVariantList &binds = {})
{
    // The where text is pasted into the SQL, so values go in binds. The default 1 = 1 counts every
    // row.
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE ") + where, binds).toInt();
}

// Two operators, device entries and entries of the system, one entry of an
// operator that no longer exists.
Database logDb()
{
    Database db = TestDb::fresh();
    TestDb::installDataModule(db);
    // The data module gives the screens their session. CanExport is switched on so the export
    // button is enabled.
    DM_data->CanExport = true;
    Sql::exec(db, QStringLiteral("INSERT INTO z_sys_user (C_userid, C_username) VALUES (?, ?)"),
              {QStringLiteral("U01"), QStringLiteral("张三")});
    // The log is emptied before seeding, so counts start from exactly five entries.
    Sql::exec(db, QStringLiteral("DELETE FROM z_sys_log"));
    addEntry(db, QStringLiteral("ADMIN"), QStringLiteral("门禁"), QStringLiteral("开门"), kDevice, QStringLiteral("2024-05-01 08:00:00"));
    addEntry(db, QStringLiteral("U01"), QStringLiteral("门禁"), QStringLiteral("关门"), kDevice, QStringLiteral("2024-05-02 08:00:00"));
    addEntry(db, QStringLiteral("U01"), QStringLiteral("客户档案"), QStringLiteral("进入客户档案"), QString(), QStringLiteral("2024-05-03 09:00:00"));
    addEntry(db, QStringLiteral("ADMIN"), QStringLiteral("租赁查询"), QStringLiteral("批量作废"), QString(), QStringLiteral("2024-05-04 10:00:00"));
    addEntry(db, QStringLiteral("GHOST"), QStringLiteral("门禁"), QStringLiteral("开门"), kDevice, QStringLiteral("2024-05-05 08:00:00"));
    return db;
}

QStringList remarksOf(const Database &db, const SysLog::Query &q)
{
    QStringList out;
    // The query is wrapped in an outer SELECT ordered by dt_date descending. Results therefore
    // compare newest first, whatever order q.sql has.
    for (const QSqlRecord &r : Sql::rows(db, QStringLiteral("SELECT c_remarks FROM (") + q.sql + QStringLiteral(") AS t ORDER BY dt_date DESC"), q.binds))
        out << r.value(0).toString();
    return out;
}


} // namespace

class TestSysLog : public QObject {
    Q_OBJECT
    Database m_db;

private slots:
    void init() { m_db = logDb(); }
    void cleanup() { m_db.close(); }

    // ---- service

    void firstListShowsOnlyDeviceEntries()
    {
        QCOMPARE(remarksOf(m_db, SysLog::deviceList()), (QStringList{"开门", "关门", "开门"}));   // GHOST was deleted since
        // The count behind the cleanup prompt covers the same three device entries.
        QCOMPARE(SysLog::deviceEntryCount(m_db), 3);
    }

    void searchConditions_data()
    {
        QTest::addColumn<bool>("withConditions");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("remarks");
        const QString early = QStringLiteral("2024-01-01 00:00:00"), late = QStringLiteral("2024-12-31 00:00:00");
        // Without conditions, search returns every category. Content is trimmed before matching,
        // both ends of the time range count, and text with quotes matches as plain content and
        // finds nothing.
        QTest::newRow("返回: every entry of every category") << false << "" << "" << early << late
                                                              << QStringList{"开门", "批量作废", "进入客户档案", "关门", "开门"};
        QTest::newRow("operator") << true << "U01" << "" << early << late << QStringList{"进入客户档案", "关门"};
        QTest::newRow("content") << true << "" << " 客户 " << early << late << QStringList{"进入客户档案"};
        QTest::newRow("time range, ends included") << true << "" << "" << "2024-05-02 08:00:00" << "2024-05-03 09:00:00"
                                                   << QStringList{"进入客户档案", "关门"};
        QTest::newRow("hostile content as data") << true << "" << "%' OR '1'='1" << early << late << QStringList{};
    }

    void searchConditions()
    {
        QFETCH(bool, withConditions);
        QFETCH(QString, user);
        QFETCH(QString, content);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, remarks);
        SysLog::Conditions c{user, content, Sql::toDateTime(from), Sql::toDateTime(to)};
        // A null pointer in place of conditions asks for the unconditioned search.
        QCOMPARE(remarksOf(m_db, SysLog::search(m_db, withConditions ? &c : nullptr)), remarks);
    }

    void resolvesOperatorByIdOrName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id");
        // Ids are trimmed and exact names become their id. GHOST, found only in the log, resolves
        // to itself. Unknown names, quoted text and blanks give an empty string.
        QTest::newRow("id") << " U01 " << "U01";
        QTest::newRow("name") << "张三" << "U01";
        QTest::newRow("unknown name") << "李四" << "";
        QTest::newRow("operator deleted since") << "GHOST" << "GHOST";
        QTest::newRow("hostile") << "x' OR '1'='1" << "";
        QTest::newRow("blank") << "  " << "";
    }

    void resolvesOperatorByIdOrName()
    {
        QFETCH(QString, text);
        QFETCH(QString, id);
        QCOMPARE(SysLog::resolveOperator(m_db, text), id);
    }

    void deletesAndClears()
    {
        const auto ids = Sql::rows(m_db, QStringLiteral("SELECT i_id FROM z_sys_log WHERE c_yylb = ? ORDER BY i_id"), {kDevice});
        // The first two device entries, by i_id, go first and leave three rows. clearDeviceEntries
        // then removes the last device entry, and clearAll the two uncategorised ones. Each call
        // returns how many rows it removed.
        QCOMPARE(SysLog::deleteEntries(m_db, {ids[0].value(0).toLongLong(), ids[1].value(0).toLongLong()}), 2);
        QCOMPARE(count(m_db), 3);
        QCOMPARE(SysLog::clearDeviceEntries(m_db), 1);
        QCOMPARE(SysLog::clearAll(m_db), 2);
        QCOMPARE(count(m_db), 0);
    }

    // ---- screen

    void screenOpensOnDeviceList()
    {
        // The screen opens on the device list: a total of three, four visible columns, newest
        // first. Times are shown without seconds, and an operator name replaces the id where an
        // operator row exists.
        Tfrm_syslog screen;
        screen.resize(900, 400);
        screen.show();
        QCOMPARE(screen.windowTitle(), QStringLiteral("系统日志"));
        QCOMPARE(screen.statusLabel()->text(), QStringLiteral("合计：3"));
        QStringList captions;
        for (int p = 0; p < screen.grid()->positionCount(); ++p)
            if (screen.grid()->isVisibleAt(p)) captions << screen.grid()->captionAt(p);
        QCOMPARE(captions, (QStringList{"操作日期", "操作员", "操作模块", "操作"}));
        QCOMPARE(screen.model()->displayText(0, 0), QStringLiteral("2024-05-05 08:00"));
        QCOMPARE(screen.model()->displayText(0, 1), QStringLiteral("GHOST"));   // deleted operators keep their lines
        QCOMPARE(screen.model()->displayText(1, 1), QStringLiteral("张三"));
        QStringList buttons;
        // Buttons are found by object name, and their captions are checked in this order.
        for (const char *name : {"btnClear", "btnDelete", "btnQuery", "btnRefresh", "btnExport", "btnClose"})
            buttons << screen.button(QLatin1String(name))->text();
        QCOMPARE(buttons, (QStringList{"清除", "删除", "查询", "刷新", "导出", "退出"}));
        QCOMPARE(screen.button(QStringLiteral("btnClear"))->shortcut(), QKeySequence(QStringLiteral("Alt+A")));
        QVERIFY(screen.button(QStringLiteral("btnClear"))->isEnabled());
        QVERIFY(screen.button(QStringLiteral("btnExport"))->isEnabled());
        QVERIFY(screen.findChild<QLabel *>(QStringLiteral("lblHint"))->text() == QStringLiteral("按CTRL键可多选"));
        // This screen writes no opening line.
        QCOMPARE(count(m_db, QStringLiteral("c_remarks LIKE ?"), {QStringLiteral("进入%")}), 1);
    }

    void tooManyDeviceEntriesAskForCleanUp_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void tooManyDeviceEntriesAskForCleanUp()
    {
        QFETCH(bool, answer);
        // The recursive CTE adds 9998 device rows to the three seeded ones, 10001 in all, just
        // past the limit in the prompt.
        Sql::exec(m_db, QStringLiteral("INSERT INTO z_sys_log (c_userid, c_menu, c_remarks, c_yylb) "
                                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9998) "
                                       "SELECT 'ADMIN', 'x', 'y', ? FROM n"), {kDevice});
        QCOMPARE(SysLog::deviceEntryCount(m_db), 10001);
        MessageRecorder rec;
        rec.answer = answer;
        Tfrm_syslog screen;
        screen.show();
        QCOMPARE(rec.texts().value(0), QStringLiteral("系统日志已经超过10000  条，需要清除吗?"));
        // Answering yes empties the device entries, writes one line recording the clearing and
        // disables the clear button. Answering no leaves all 10001 entries.
        QCOMPARE(SysLog::deviceEntryCount(m_db), answer ? 0 : 10001);
        QCOMPARE(count(m_db, QStringLiteral("c_menu = ? AND c_remarks = ?"),
                       {QStringLiteral("系统日志管理"), QStringLiteral("清除所有的日志信息")}), answer ? 1 : 0);
        QCOMPARE(screen.statusLabel()->text(), answer ? QStringLiteral("合计：0") : QStringLiteral("合计：10001"));
        QCOMPARE(screen.button(QStringLiteral("btnClear"))->isEnabled(), !answer);
    }

    void queryDialogListsEveryCategory()
    {
        Tfrm_syslog screen;
        screen.show();
        MessageRecorder rec;
        // A cancelled dialog still reloads the grid with all five entries of every category and
        // shows no message. A condition that matches nothing shows the empty-result message and
        // disables clearing.
        screen.runQueryDialog = [](QWidget *, SysLog::Conditions *) { return false; };
        screen.btnQueryClick();
        QCOMPARE(screen.model()->rowCount(), 5);
        QVERIFY(rec.shown.isEmpty());
        screen.runQueryDialog = [](QWidget *, SysLog::Conditions *c) {
            *c = {QString(), QStringLiteral("不存在"), QDateTime(QDate(2024, 1, 1), QTime()), QDateTime(QDate(2025, 1, 1), QTime())};
            return true;
        };
        screen.btnQueryClick();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("没有满足条件的记录！")});
        QVERIFY(!screen.button(QStringLiteral("btnClear"))->isEnabled());
    }

    void queryDialogResolvesOperator()
    {
        TFrm_syslog_query dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("查询条件设置"));
        // The default time range spans ten days.
        QCOMPARE(dlg.fromEdit()->dateTime().daysTo(dlg.toEdit()->dateTime()), 10);
        dlg.operatorEdit()->setText(QStringLiteral("张三"));
        // confirm resolves the operator text. A known name becomes its id, while an unknown one
        // leaves userId empty, so no operator condition applies.
        dlg.confirm();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.conditions().userId, QStringLiteral("U01"));
        dlg.operatorEdit()->setText(QStringLiteral("无此人"));
        dlg.confirm();
        QVERIFY(dlg.conditions().userId.isEmpty());   // no operator condition
    }

    void deletesSelectedEntries()
    {
        Tfrm_syslog screen;
        screen.show();
        screen.runQueryDialog = [](QWidget *, SysLog::Conditions *) { return false; };
        screen.btnQueryClick();
        DataGrid *grid = screen.grid();
        // After the unconditioned query the rows run newest first, so rows 1 and 3 hold 批量作废 and
        // 关门. Both rows are selected before deleting.
        grid->setCurrentIndex(screen.model()->index(1, 0));
        grid->selectionModel()->select(screen.model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        grid->selectionModel()->select(screen.model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(screen.button(QStringLiteral("btnDelete"))->isEnabled());
        MessageRecorder rec;
        screen.btnDeleteClick();
        QCOMPARE(rec.texts().value(0), QStringLiteral("您确定要删除您选定的日志信息吗?"));
        QCOMPARE(count(m_db, QStringLiteral("c_remarks IN (?, ?)"), {QStringLiteral("批量作废"), QStringLiteral("关门")}), 0);
        QCOMPARE(count(m_db, QStringLiteral("c_remarks = ?"), {QStringLiteral("删除选定的日志信息")}), 1);
        // Deleting writes one log line and reloads the grid, so four rows remain.
        QCOMPARE(screen.model()->rowCount(), 4);   // the three left and the new log line
    }

    void clearAllEmptiesTheTable_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void clearAllEmptiesTheTable()
    {
        QFETCH(bool, answer);
        Tfrm_syslog screen;
        screen.show();
        MessageRecorder rec;
        rec.answer = answer;
        screen.btnClearClick();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("您确定要清除所有的日志信息吗?")});
        // Yes leaves only the line that records the clearing. No keeps all five entries, with the
        // device total still three.
        QCOMPARE(count(m_db), answer ? 1 : 5);
        QCOMPARE(screen.statusLabel()->text(), answer ? QStringLiteral("合计：0") : QStringLiteral("合计：3"));
        QCOMPARE(screen.button(QStringLiteral("btnClear"))->isEnabled(), !answer);
    }

    void exportsToChosenFile()
    {
        // VANDREL_NO_OPEN is set to 1 before the export runs.
        qputenv("VANDREL_NO_OPEN", "1");
        Tfrm_syslog screen;
        screen.show();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("日志"));
        screen.chooseExportFile = [&](QWidget *) { return file; };
        MessageRecorder rec;
        screen.btnExportClick();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("Excel 文件保存成功")});
        // The chosen name has no extension, and the workbook is read back with .xlsx appended. Its
        // first sheet must hold the title, a caption, a minute-precision time and an operator
        // name.
        const QString sheet = QString::fromUtf8(zipEntry(file + QStringLiteral(".xlsx"), "xl/worksheets/sheet1.xml"));
        QVERIFY(sheet.contains(QStringLiteral("操作日志表")));
        QVERIFY(sheet.contains(QStringLiteral("操作模块")));
        QVERIFY(sheet.contains(QStringLiteral("2024-05-02 08:00")));
        QVERIFY(sheet.contains(QStringLiteral("张三")));
        // An empty name from the chooser stops the export without any message.
        screen.chooseExportFile = [](QWidget *) { return QString(); };
        rec.shown.clear();
        screen.btnExportClick();   // no file chosen: nothing happens
        QVERIFY(rec.shown.isEmpty());
    }

    void registeredAsTab()
    {
        // registerAllScreens fills the registry. The Tfrm_syslog entry must carry right 101010,
        // open as a tab captioned 系统日志, and create a Tfrm_syslog.
        registerAllScreens();
        const ScreenInfo *info = ScreenRegistry::instance().find(QStringLiteral("Tfrm_syslog"));
        QVERIFY(info);
        QCOMPARE(info->right, 101010);
        QCOMPARE(int(info->kind), int(ScreenKind::Tab));
        QCOMPARE(info->caption, QStringLiteral("系统日志"));
        std::unique_ptr<QWidget> w(info->create(nullptr));
        QVERIFY(qobject_cast<Tfrm_syslog *>(w.get()));
    }
};

QTEST_MAIN(TestSysLog)
#include "tst_syslog.moc"
