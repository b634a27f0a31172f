/*
 * Drives the rental query windows the way an operator would. Each test builds orders through
 * RentalWindowFixture, opens the window, and sets filter widgets found by object name. It then
 * runs the query and checks the model's rows, colours and totals, along with the messages that
 * MessageRecorder captures. Orders are placed relative to the current time, so "overdue" or
 * "running" follows from how many hours ago each one began.
 */
#include "RentalWindowFixture.h"
#include "../ui/MessageRecorder.h"

#include "rental/RentalQueryScreens.h"
#include "rental/RentalTable.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using RentalPricing::Mode;

namespace {
// Wraps UTF-8 literals so they compare equal to the Chinese texts the windows show.
QString u(const char *t) { return QString::fromUtf8(t); }
}

class TestRentalQueryScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestDb::homeDir(); }

    void findsOrdersAndShowsTotals()
    {
        RentalWindowFixture f;
        MessageRecorder messages;
        const qint64 a = f.order(Mode::Day, 24);
        f.order(Mode::Day, 24, false);
        TFrmZulinChaXun w;
        w.show();
        // Filters on the first order's car code, so only one of the two orders matches.
        w.findChild<QLineEdit *>(QStringLiteral("edtCarCode"))->setText(f.stored(a).text(QStringLiteral("CarCode")));
        w.runQuery();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(w.model()->rowCount(), 1);
        // The totals line starts with the matched row's deposit, refunded and remaining amounts:
        // 500 held, nothing refunded, 500 left.
        QVERIFY2(w.totalsLabel()->text().startsWith(u("押金/已退/剩余:500.00/0.00/500.00")), qPrintable(w.totalsLabel()->text()));
        // A filter made of quotes and an always-true condition must match nothing, so the query
        // has to take the text as a value, not as SQL.
        w.findChild<QLineEdit *>(QStringLiteral("edtCarCode"))->setText(QStringLiteral("' OR '1'='1"));
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 0);
    }

    // Each ticked order goes through the order's rules: a sealed one is
    // refused and named, the others are audited, and the list comes back
    // unticked.
    void batchAuditReportsRefusedRows()
    {
        RentalWindowFixture f;
        MessageRecorder messages;
        const qint64 a = f.order(Mode::Day, 24), b = f.order(Mode::Day, 24, false);
        RentalService::changeState(f.db, b, RentalService::StateChange::Seal, QStringLiteral("ADMIN"));
        TFrmZulinChaXun w;
        w.show();
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 2);

        // With nothing ticked, the batch returns false and only prompts the operator to select
        // orders.
        QVERIFY(!w.runBatch(RentalQueries::Batch::Audit));
        QCOMPARE(messages.texts().last(), u("请选择单据后批量操作！"));

        w.button(QStringLiteral("btnSelectAll"))->click();
        QCOMPARE(w.tickedIds().size(), 2);
        QVERIFY(w.runBatch(RentalQueries::Batch::Audit));
        const QString report = messages.texts().last();
        // The report names the sealed order by its car code, while the unsealed order gets its
        // audit date.
        QVERIFY2(report.contains(f.stored(b).text(QStringLiteral("CarCode"))), qPrintable(report));
        QVERIFY(!f.stored(a).isNull(QStringLiteral("CheckDate")));
        QVERIFY(f.stored(b).isNull(QStringLiteral("CheckDate")));
        // After the batch both orders stay listed, and only the ticks are cleared.
        QCOMPARE(w.tickedIds().size(), 0);
        QCOMPARE(w.model()->rowCount(), 2);
    }

    // Green for a void order (even overdue), red for an overdue one, blue for
    // a settled one whose deposit is not all refunded.
    void rowColours()
    {
        RentalWindowFixture f;
        MessageRecorder messages;
        const qint64 overdue = f.order(Mode::Day, 24 * 5);
        const qint64 voided = f.order(Mode::Day, 24 * 5);
        const qint64 settled = f.order(Mode::Day, 24);
        // Sets flag bit 4 on the order held in voided. It began five days ago like overdue, so the
        // expected green must win over red.
        Sql::exec(f.db, QStringLiteral("UPDATE CarRepInfo SET DanjuFlags = DanjuFlags | 4 WHERE FixNum = ?"), {voided});
        // Returned and settled at its begin time with 300 refunded, short of the 500 deposit,
        // which is the blue case.
        Sql::exec(f.db, QStringLiteral("UPDATE CarRepInfo SET HuanCarDate = CarBeginDate, JiesuanDate = CarBeginDate, YTYajinMoney = 300 "
                                       "WHERE FixNum = ?"), {settled});
        TFrmZulinChaXun w;
        w.show();
        // Ticks the void box so the query lists the void order along with the other two.
        w.findChild<QCheckBox *>(QStringLiteral("chkVoid"))->setChecked(true);
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 3);
        QHash<qint64, QColor> colours;
        // Maps each row's order id to the foreground colour of column 1, so the checks below do
        // not depend on the row order.
        for (int row = 0; row < 3; ++row)
            colours.insert(w.idAt(row), w.model()->data(w.model()->index(row, 1), Qt::ForegroundRole).value<QColor>());
        QCOMPARE(colours.value(overdue), QColor(Qt::red));
        QCOMPARE(colours.value(voided), QColor(0, 128, 0));
        QCOMPARE(colours.value(settled), QColor(Qt::blue));
    }

    void overdueListOpensWithItsQuery()
    {
        RentalWindowFixture f;
        MessageRecorder messages;
        f.order(Mode::Day, 24 * 5);   // three days, begun five days ago
        f.order(Mode::Day, 24);
        // Showing the window runs its default query with the filter panel hidden. Only the order
        // begun five days ago for three days is past its end.
        TFrmZulinChaoqi w;
        w.show();
        QCOMPARE(messages.texts(), QStringList());
        QVERIFY(!w.filterPanel()->isVisible());
        QCOMPARE(w.model()->rowCount(), 1);
        w.toggleFilterPanel();
        QVERIFY(w.filterPanel()->isVisible());
        QCOMPARE(w.button(QStringLiteral("btnFull"))->text(), u("隐藏查询"));
        // "即将到期": the order still running.
        auto *state = w.findChild<QComboBox *>(QStringLiteral("cbState"));
        state->setCurrentIndex(1);
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 1);
        // Clearing the filters puts the state box back on its overdue choice.
        w.button(QStringLiteral("btnClear"))->click();
        QCOMPARE(state->currentText(), u("超期未还"));
    }
};

QTEST_MAIN(TestRentalQueryScreens)
#include "tst_rentalqueryscreens.moc"
