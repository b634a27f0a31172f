/*
 * Tests the SMS statistics screen, which counts dx rows grouped by month, sender or kind, with
 * optional date, sender and kind filters. fill seeds six messages from three senders, only S01
 * known as staff, and shown flattens the result grid's first two columns into "caption:count"
 * strings for comparison. Each data row picks a grouping and filters, runs the statistics and
 * expects the groups busiest first with a 合计 total row last. Other tests cover blank zero cells in
 * the per-day columns, the clear button restoring the filters, and the screen's registration.
 */
#include "TestDb.h"
#include "../settings/ScreenTestHelpers.h"
#include "../ui/MessageRecorder.h"

#include "core/ItemGridModel.h"
#include "db/Sql.h"
#include "shell/ScreenRegistry.h"
#include "sms/SmsScreens.h"
#include "sms/SmsStatScreens.h"
#include "staff/StaffListScreens.h"
#include "ui/Combos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QtTest>

namespace {

// Messages of two senders (one a known staff member) over three months.
void fill(const Database &db)
{
    // Only S01 gets a staff row, so the per-person grouping shows 张三 for S01 and the bare codes
    // for S02 and S03.
    Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID, UserClass, I_signed) VALUES ('S01', '张三', 1, 0, 1)"));
    struct M {
        const char *czy;
        int kind;
        QDate day;
    };
    // Counts these rows produce: by month, March 2024 has 3, December 2023 has 2 and April 2024
    // has 1; by sender, S01 has 3, S02 has 2 and S03 has 1.
    const M messages[] = {{"S02", 6, {2024, 3, 5}},   {"S02", 6, {2024, 3, 5}},  {"S03", 9, {2024, 3, 31}},
                          {"S01", 3, {2024, 4, 1}},   {"S01", 0, {2023, 12, 10}}, {"S01", 0, {2023, 12, 11}}};
    // Every message is stamped 10:00 on its day, so a date filter running to the last day of March
    // still takes the March 31 row.
    for (const M &m : messages)
        Sql::exec(db, QStringLiteral("INSERT INTO dx (bh, czy, tjrq, haoma, nr, dxlx, FsFlag) VALUES ('0', ?, ?, '139', 'x', ?, 0)"),
                  {QString::fromLatin1(m.czy), QDateTime(m.day, QTime(10, 0)), m.kind});
}

// Each grid row becomes column 0, a colon and column 1, so the person grouping yields "张三:3"; the
// total row is included as "合计:6".
QStringList shown(const TFrmMsginfoSum &w)
{
    QStringList out;
    const ItemGridModel *m = w.resultGrid();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString() + QLatin1Char(':') + m->index(r, 1).data().toString();
    return out;
}

} // namespace

class TestSmsStats : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::homeDir(); }

    // Each grouping with the filters: one row per group, busiest first,
    // and the "合计" row last with the sum.
    void groupings_data()
    {
        // The grouping value is the index set on cbGroup, with 0 month, 1 person and 2 kind in the
        // rows below.
        QTest::addColumn<int>("grouping");
        QTest::addColumn<QString>("dates");      // "from..to", empty: not ticked
        QTest::addColumn<QString>("sender");     // staff code
        QTest::addColumn<QString>("kind");       // kind filter caption
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("month") << 0 << "" << "" << ""
                               << QStringList{"2024年3月:3", "2023年12月:2", "2024年4月:1", "合计:6"};
        QTest::newRow("person, known name and bare code") << 1 << "" << "" << ""
                                                          << QStringList{"张三:3", "S02:2", "S03:1", "合计:6"};
        QTest::newRow("kind, March only") << 2 << "2024-03-01..2024-03-31" << "" << ""
                                          << QStringList{"客户群发短信:2", "员工短信:1", "合计:3"};
        QTest::newRow("month of one sender") << 0 << "" << "S01" << ""
                                             << QStringList{"2023年12月:2", "2024年4月:1", "合计:3"};
        QTest::newRow("typed messages") << 2 << "" << "" << "手动添加" << QStringList{"手动添加:2", "合计:2"};
        // With no message in range, the total row's count cell is blank rather than "0".
        QTest::newRow("nothing in range") << 0 << "2022-01-01..2022-01-31" << "" << "" << QStringList{"合计:"};
    }
    void groupings()
    {
        QFETCH(int, grouping);
        QFETCH(QString, dates);
        QFETCH(QString, sender);
        QFETCH(QString, kind);
        QFETCH(QStringList, rows);
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        fill(db);
        MessageRecorder rec;
        TFrmMsginfoSum w;
        w.show();
        auto *group = w.findChild<QComboBox *>(QStringLiteral("cbGroup"));
        group->setCurrentIndex(grouping);
        // The first column's header follows the chosen grouping's caption.
        QCOMPARE(w.resultGrid()->headerData(0, Qt::Horizontal).toString(), group->currentText());
        if (!dates.isEmpty()) {
            const QStringList d = dates.split(QStringLiteral(".."));
            w.findChild<QCheckBox *>(QStringLiteral("chkDate"))->setChecked(true);
            w.findChild<QDateEdit *>(QStringLiteral("dtpDateFrom"))->setDate(QDate::fromString(d[0], Qt::ISODate));
            w.findChild<QDateEdit *>(QStringLiteral("dtpDateTo"))->setDate(QDate::fromString(d[1], Qt::ISODate));
        }
        // The sender is chosen by staff code, not by the caption shown in the combo.
        if (!sender.isEmpty()) ComboSelectByCode(w.findChild<QComboBox *>(QStringLiteral("cbCzy")), sender);
        if (!kind.isEmpty()) {
            auto *k = w.findChild<QComboBox *>(QStringLiteral("cbKind"));
            k->setCurrentIndex(k->findText(kind));
            // An index above 0 proves the caption was found and is not simply the first entry.
            QVERIFY(k->currentIndex() > 0);
        }
        if (!sender.isEmpty()) {
            auto *c = w.findChild<QComboBox *>(QStringLiteral("cbCzy"));
            // Confirms the code lookup really selected the requested sender before running.
            QCOMPARE(c->currentData(ComboRole::StaffCode).toString(), sender);
        }
        QVERIFY(w.runStatistics());
        QCOMPARE(shown(w), rows);
        // A successful run shows no message box.
        QVERIFY(rec.shown.isEmpty());
    }

    // Zeros are blank in the grid; the total row counts the days; "清空"
    // puts the filters back.
    void blankZerosAndClear()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        fill(db);
        TFrmMsginfoSum w;
        w.show();
        QVERIFY(w.runStatistics());
        const ItemGridModel *m = w.resultGrid();
        // The total row is always last in the grid.
        const int total = m->rowCount() - 1;
        // Day columns start at column 2, so column 2 + 4 is the 5th day of the month.
        QCOMPARE(m->headerData(2 + 4, Qt::Horizontal).toString(), QStringLiteral("5日"));
        // The two S02 messages fall on March 5, giving 2 in that day's total cell.
        QCOMPARE(m->index(total, 2 + 4).data().toString(), QStringLiteral("2"));     // the 5th
        QCOMPARE(m->index(total, 2 + 30).data().toString(), QStringLiteral("1"));    // the 31st
        // No message falls on the 2nd of any month, so the cell shows nothing.
        QCOMPARE(m->index(total, 2 + 1).data().toString(), QString());              // none on the 2nd
        // The model still holds 0 underneath; only the displayed text is blank.
        QCOMPARE(m->rawValue(total, 2 + 1).toInt(), 0);
        QCOMPARE(w.statusLabel()->text(), QStringLiteral("合计：4"));
        snapshot(&w, QStringLiteral("smsstats"));

        auto *group = w.findChild<QComboBox *>(QStringLiteral("cbGroup"));
        group->setCurrentIndex(2);
        w.findChild<QDateEdit *>(QStringLiteral("dtpDateFrom"))->setDate(QDate(2020, 1, 1));
        // Clearing puts the grouping back to month (index 0) and the start date back to today.
        w.btnClearClick();
        QCOMPARE(group->currentIndex(), 0);
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("年月"));
        QCOMPARE(w.findChild<QDateEdit *>(QStringLiteral("dtpDateFrom"))->date(), QDate::currentDate());
    }

    // The menu entry opens the screen by its class name.
    void registered()
    {
        // Registration must run before the registry lookup can find the screen by its class name.
        registerSmsScreens();
        const ScreenInfo *s = ScreenRegistry::instance().find(QStringLiteral("TFrmMsginfoSum"));
        QVERIFY(s);
        // The entry carries this right id, which the menu uses to decide access.
        QCOMPARE(s->right, 303200);
        // The staff list's "短信" goes to the sender too.
        QVERIFY(bool(TFrmperson::smsOpener()));
    }
};

QTEST_MAIN(TestSmsStats)
#include "tst_smsstats.moc"
