/*
 * Tests the two follow-up list windows through their widgets. RentalWindowFixture supplies a
 * database with rental orders and customer KH01, and MessageRecorder collects every message the
 * screens show. Each case shows a window, sets filter widgets by object name, calls runQuery, and
 * checks model row counts, tick state, button state and the recorded messages.
 */
#include "../rental/RentalWindowFixture.h"
#include "../ui/MessageRecorder.h"

#include "service/FollowUpScreens.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

using RentalPricing::Mode;

namespace {
// Turns a UTF-8 literal into a QString for comparing the Chinese captions and messages.
QString u(const char *t) { return QString::fromUtf8(t); }
}

class TestFollowUpScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestDb::homeDir(); }

    // "批量短信" needs a ticked order; "全选 " / "全反选" tick and untick
    // every listed row; a new query lists them unticked.
    void smsNeedsTickedOrders()
    {
        RentalWindowFixture f;
        MessageRecorder messages;
        f.order(Mode::Day, 1);
        f.order(Mode::Day, 2);
        TFrmZulinHuifangList w;
        w.show();
        QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("cbState"))->currentText(), u("未回访"));
        // Unchecking chkDate removes the date condition, so both fixture orders are listed.
        w.findChild<QCheckBox *>(QStringLiteral("chkDate"))->setChecked(false);
        w.runQuery();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(w.model()->rowCount(), 2);

        // With nothing ticked, sendSms returns false and shows a prompt instead of sending.
        QVERIFY(!w.sendSms());
        QCOMPARE(messages.texts().last(), u("请选择单据后批量操作！"));
        w.button(QStringLiteral("btnSelectAll"))->click();
        QCOMPARE(w.tickedIds().size(), 2);
        w.button(QStringLiteral("btnSelectNone"))->click();
        QCOMPARE(w.tickedIds().size(), 0);
        w.button(QStringLiteral("btnSelectAll"))->click();
        // Running the query again clears every tick, even after select-all.
        w.runQuery();
        QCOMPARE(w.tickedIds().size(), 0);

        // btnFull hides the filter panel and relabels itself 查询.
        w.button(QStringLiteral("btnFull"))->click();
        QVERIFY(!w.filterPanel()->isVisible());
        QCOMPARE(w.button(QStringLiteral("btnFull"))->text(), u("查询"));
    }

    // The visits tab lists the customer visits of the visit days; its grid,
    // count and filters are its own, and typed text stays text.
    void visitsTab()
    {
        RentalWindowFixture f;
        MessageRecorder messages;
        const qint64 customer = f.count(QStringLiteral("SELECT CustomID FROM CustomInfo WHERE CustomCode = 'KH01'"));
        const QDateTime today = f.db.serverNow();
        const QString insert = QStringLiteral("INSERT INTO CustomInfo_Hf (CustomID, HuifangFlag, HuifangDate, HuifangEnd, YewuHuifangResult, Notes) "
                                              "VALUES (?, 1, ?, ?, ?, ?)");
        Sql::exec(f.db, insert, {customer, today, u("满意"), u("一般"), u("电话回访")});
        // The second visit is three days old, outside the default visit days until dtHuifangFrom
        // is moved back.
        Sql::exec(f.db, insert, {customer, today.addDays(-3), u("满意"), u("满意"), u("上次回访")});
        TFrmHuifangList w;
        w.show();
        // The visit button stays disabled until the first query has run.
        QVERIFY(!w.button(QStringLiteral("btnHuifang"))->isEnabled());
        w.runQuery();
        QVERIFY(w.button(QStringLiteral("btnHuifang"))->isEnabled());
        QCOMPARE(messages.texts(), QStringList());
        // On tab 0 the grid shows the main model; after showTab(1) it shows the visit model under
        // its own grid section name.
        QCOMPARE(w.gridModel(), static_cast<GridModel *>(w.model()));
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.visitModel()->rowCount(), 1);   // today only
        QCOMPARE(w.statusLabel()->text(), u("合计：1, 1条"));

        w.showTab(1);
        QCOMPARE(w.gridModel(), static_cast<GridModel *>(w.visitModel()));
        QCOMPARE(w.gridSection(), QStringLiteral("DBGrid2_CustomHuifang1"));
        QCOMPARE(w.visitModel()->value(0, QStringLiteral("Notes")).toString(), u("电话回访"));

        w.findChild<QDateEdit *>(QStringLiteral("dtHuifangFrom"))->setDate(today.date().addDays(-3));
        w.findChild<QLineEdit *>(QStringLiteral("edtHuifangResult"))->setText(u("一般"));
        w.runQuery();
        QCOMPARE(w.visitModel()->rowCount(), 1);
        w.findChild<QLineEdit *>(QStringLiteral("edtHuifangResult"))->clear();
        w.runQuery();
        QCOMPARE(w.visitModel()->rowCount(), 2);
        // Quote text in the notes filter must match no visit and raise no message, and it leaves
        // the main model's row unchanged.
        w.findChild<QLineEdit *>(QStringLiteral("edtHuifangNotes"))->setText(QStringLiteral("' OR '1'='1"));
        w.runQuery();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(w.visitModel()->rowCount(), 0);
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.gridModel(), static_cast<GridModel *>(w.visitModel()));

        w.showTab(0);
        QCOMPARE(w.gridSection(), QStringLiteral("DBGrid1_CustomHuifang1"));
    }
};

// Uses QTEST_MAIN because these cases create and show widgets.
QTEST_MAIN(TestFollowUpScreens)
#include "tst_followupscreens.moc"
