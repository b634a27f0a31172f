/*
 * Tests the quick locate dialog on the all-vehicles grid of TFrmCarNet. The shop has three
 * vehicles, the fixture's plate rented by the day since an hour ago. Column 2 holds the plate, and
 * BoardModel::kFixed is the first day column, which is today. The grid is sorted by plate,
 * descending, before the dialog opens. The row search() returns, and the grid's current row, must
 * therefore follow the sorted order, and text holding a quote must find nothing.
 */
#include "RentalWindowFixture.h"
#include "../ui/MessageRecorder.h"

#include "rental/BoardScreens.h"
#include "ui/DataGrid.h"
#include "ui/QuickLocate.h"

#include <QLineEdit>

using RentalPricing::Mode;

namespace {
// Turns a UTF-8 literal into a QString, for the plates and state names in Chinese.
QString u(const char *t) { return QString::fromUtf8(t); }
}

class TestBoardScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestDb::homeDir(); }

    // "快速定位" on the "全部" grid finds a vehicle by its plate, and a day
    // column by the state's name, in the grid's own order.
    void quickLocate_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plate");
        QTest::newRow("plate, part of it") << 2 << QStringLiteral("T003") << QStringLiteral("浙A-T003");
        QTest::newRow("today rented") << BoardModel::kFixed << u("已租") << RentalWindowFixture::kPlate;
        // The quote and OR text is matched as plain text, so no row is found and -1 is expected.
        QTest::newRow("quote is text") << 2 << QStringLiteral("' OR '1'='1") << QString();
    }

    void quickLocate()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, plate);
        RentalWindowFixture f;
        MessageRecorder messages;
        // Together with the fixture's T001 this gives the three rows counted below.
        for (const char *p : {"浙A-T002", "浙A-T003"})
            Sql::exec(f.db, QStringLiteral("INSERT INTO CarListInfo (CarCPH, CarName, DepartID, CarFlag) VALUES (?, '备用车', 1, 0)"),
                      {u(p)});
        // A day order started an hour ago makes today's column show the fixture's vehicle as
        // rented.
        f.order(Mode::Day, 1);
        TFrmCarNet w;
        w.show();
        DataGrid *grid = w.allGrid();
        QCOMPARE(grid->gridModel()->dataRowCount(), 3);
        // The title click sorts the grid; the dialog follows the grid's order.
        grid->gridModel()->sortByField(QStringLiteral("CarCPH"), Qt::DescendingOrder);
        TFrmQuickLocate dialog(grid, column);
        dialog.input()->setText(text);
        // Returns the matching row index or -1. On a match the grid's current row moves to it,
        // which the next check confirms.
        const int row = dialog.search();
        if (plate.isEmpty()) {
            QCOMPARE(row, -1);
            return;
        }
        QVERIFY(row >= 0);
        QCOMPARE(grid->currentRow(), row);
        QCOMPARE(grid->gridModel()->rawValue(row, 2).toString(), plate);
    }
};

QTEST_MAIN(TestBoardScreen)
#include "tst_boardscreen.moc"
