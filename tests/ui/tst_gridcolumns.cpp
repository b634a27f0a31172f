/*
 * Checks how a grid's column layout is kept in the settings file. Section S holds one
 * "number,visible,width," entry per grid position and SX one "field,caption," entry per position.
 * LoadGridColumns and LoadGridColumnOrder apply these to a DataGrid, the Save functions write them
 * back, and the Reset functions clear sections after a yes/no question. Each slot builds a
 * Fixture, which points AppPaths at a new temporary folder so the slot starts with no settings
 * file, while MessageRecorder answers and records the boxes.
 */
#include "MessageRecorder.h"

#include "core/AppPaths.h"
#include "core/IniFile.h"
#include "ui/CheckCol.h"
#include "ui/DataGrid.h"
#include "ui/GridColumns.h"
#include "core/PagedQueryModel.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// SX is S with "_sx", the same pairing as the DBGrid1_kh and DBGrid1_kh_sx sections that are
// cleared together below.
const QString S = QStringLiteral("DBGrid1_Test");
const QString SX = QStringLiteral("DBGrid1_Test_sx");

// Members are built in declaration order: the folder before the model, and the model before the
// grid that shows it; the grid is destroyed first.
struct Fixture {
    QTemporaryDir dir;
    PagedQueryModel model{Database()};
    DataGrid grid;

    Fixture()
    {
        // From here on iniPath lies inside the temporary folder, which is removed together with
        // the fixture.
        AppPaths::setHomeDirOverride(dir.path());
        // Five columns with widths 100, 64, 80, 120 and 50: Notes starts hidden, Secret is not
        // offered in the column dialog, and Price is a money column.
        GridColumn hidden{QStringLiteral("Notes"), QStringLiteral("备注"), 80};
        hidden.visible = false;
        GridColumn notOffered{QStringLiteral("Secret"), QStringLiteral("内部"), 50};
        notOffered.offered = false;
        model.setColumns({{QStringLiteral("CarCode"), QStringLiteral("单号"), 100},
                          {QStringLiteral("UserName"), QStringLiteral("客户"), 64},
                          hidden,
                          {QStringLiteral("Price"), QStringLiteral("单价"), 120, ColumnKind::Money},
                          notOffered});
        grid.setQueryModel(&model);
    }
    // A new IniFile is made per call, so reads see what is on disk after the last save.
    IniFile ini() const { return IniFile(AppPaths::iniPath()); }
    // Writes the values as FieldName1, FieldName2 and so on, the key form the load functions read.
    void write(const QString &section, const QStringList &values)
    {
        IniFile f(AppPaths::iniPath());
        for (int i = 0; i < values.size(); ++i) f.setValue(section, QStringLiteral("FieldName%1").arg(i + 1), values[i]);
        QVERIFY(f.save());
    }
    // Returns key=value pairs in the order keys() gives, so the comparisons check order as well.
    QStringList read(const QString &section) const
    {
        const IniFile f = ini();
        QStringList out;
        for (const QString &k : f.keys(section)) out << k + QLatin1Char('=') + f.value(section, k);
        return out;
    }
    // Returns the raw file text so a test can prove a refused reset left the file byte for byte
    // the same; the result is empty if the file cannot be opened.
    QString fileText() const
    {
        QFile f(AppPaths::iniPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Applies the position section before the order section, as the reopen in
    // draggedColumnOrderRoundTrips does.
    void load()
    {
        LoadGridColumns(&grid, S);
        LoadGridColumnOrder(&grid, SX);
    }
};

} // namespace

class TestGridColumns : public QObject {
    Q_OBJECT
private slots:
    // With no file yet, loading writes an entry for each of the five columns, Secret included: the
    // position number, 1 or 0 for shown, and the width. The width 64 comes back as 65.
    void firstShowWritesOneKeyPerColumn()
    {
        Fixture fx;
        fx.load();
        QCOMPARE(fx.read(S), (QStringList{"FieldName1=1,1,100,", "FieldName2=2,1,65,", "FieldName3=3,0,80,",
                                          "FieldName4=4,1,120,", "FieldName5=5,1,50,"}));
        QCOMPARE(fx.read(SX), (QStringList{"FieldName1=CarCode,单号,", "FieldName2=UserName,客户,", "FieldName3=Notes,备注,",
                                           "FieldName4=Price,单价,", "FieldName5=Secret,内部,"}));
        // Nothing visible changed except 64 -> 65.
        QCOMPARE(fx.grid.widthAt(1), 65);
        QVERIFY(!fx.grid.isVisibleAt(2));
        QCOMPARE(fx.grid.fieldAt(3), QStringLiteral("Price"));
    }

    // The columns list goes to S and the order list to SX; fields, captions, widths and visibility
    // are then expected position by position.
    void storedLayoutApplies_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<bool>>("visible");
        // Stored entries cover positions 1 to 3 only. Their widths replace the model's, and Notes
        // is shown because its entry says 1, while positions 4 and 5 keep the model's values.
        QTest::newRow("widths and visibility")
            << QStringList{"1,0,150,", "2,1,70,", "3,1,90,"} << QStringList{}
            << QStringList{"CarCode", "UserName", "Notes", "Price", "Secret"}
            << QStringList{"单号", "客户", "备注", "单价", "内部"}
            << QList<int>{150, 70, 90, 120, 50} << QList<bool>{false, true, true, true, true};
        // Width and visibility stay with the position, field and caption move.
        QTest::newRow("moved columns")
            << QStringList{"1,1,70,", "2,0,200,"} << QStringList{"Price,价格,", "CarCode,单号,"}
            << QStringList{"Price", "CarCode", "Notes", "UserName", "Secret"}
            << QStringList{"价格", "单号", "备注", "客户", "内部"}
            << QList<int>{70, 200, 80, 120, 50} << QList<bool>{true, false, false, true, true};
        // Gone names no column and is skipped, but it still uses up slot 0, so Price, listed
        // second, lands in position 1 and UserName takes Price's old place.
        QTest::newRow("unknown stored field is skipped")
            << QStringList{} << QStringList{"Gone,旧列,", "Price,单价,"}
            << QStringList{"CarCode", "Price", "Notes", "UserName", "Secret"}
            << QStringList{"单号", "单价", "备注", "客户", "内部"}
            << QList<int>{100, 65, 80, 120, 50} << QList<bool>{true, true, false, true, true};
        // A width of 0, or one that is not a number, leaves the grid's width: 100 for position 0
        // and the loaded 65 for position 1.
        QTest::newRow("zero width keeps the grid's width")
            << QStringList{"1,1,0,", "2,1,abc,"} << QStringList{}
            << QStringList{"CarCode", "UserName", "Notes", "Price", "Secret"}
            << QStringList{"单号", "客户", "备注", "单价", "内部"}
            << QList<int>{100, 65, 80, 120, 50} << QList<bool>{true, true, false, true, true};
    }

    void storedLayoutApplies()
    {
        QFETCH(QStringList, columns);
        QFETCH(QStringList, order);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, widths);
        QFETCH(QList<bool>, visible);
        Fixture fx;
        fx.write(S, columns);
        fx.write(SX, order);
        fx.load();
        for (int p = 0; p < fields.size(); ++p) {
            QCOMPARE(fx.grid.fieldAt(p), fields[p]);
            QCOMPARE(fx.grid.captionAt(p), captions[p]);
            QCOMPARE(fx.grid.widthAt(p), widths[p]);
            QCOMPARE(fx.grid.isVisibleAt(p), visible[p]);
        }
    }

    // The stored numbers 7 and 8 are written back unchanged in the first two entries, while
    // positions 3 to 5, which had no entries, get their position numbers.
    void saveKeepsNumbersAndWrites63()
    {
        Fixture fx;
        fx.write(S, {"7,1,100,", "8,1,90,"});
        fx.load();
        // Width 64 is written as 63, the case the slot name refers to.
        fx.grid.setWidthAt(0, 64);
        // Gives the second entry 0 in its visible field.
        fx.grid.setVisibleAt(1, false);
        QVERIFY(SaveGridColumns(&fx.grid, S));
        QCOMPARE(fx.read(S), (QStringList{"FieldName1=7,1,63,", "FieldName2=8,0,90,", "FieldName3=3,0,80,",
                                          "FieldName4=4,1,120,", "FieldName5=5,1,50,"}));
    }

    void draggedColumnOrderRoundTrips()
    {
        QStringList saved;
        {
            Fixture fx;
            fx.load();
            // A header drag changes only the visual order; the save must still record Price as the
            // first field.
            fx.grid.horizontalHeader()->moveSection(3, 0);   // Price to the front
            fx.grid.setWidthAt(0, 140);
            QVERIFY(SaveGridColumns(&fx.grid, S));
            QVERIFY(SaveGridColumnOrder(&fx.grid, SX));
            saved = fx.read(SX);
            QCOMPARE(saved.first(), QStringLiteral("FieldName1=Price,单价,"));
            // Reopen: a fresh grid on the same file.
            PagedQueryModel model2{Database()};
            // The second grid gets the same columns in their original order, so only the file can
            // move Price to the front.
            model2.setColumns(fx.model.columns());
            DataGrid grid2;
            grid2.setQueryModel(&model2);
            LoadGridColumns(&grid2, S);
            LoadGridColumnOrder(&grid2, SX);
            QCOMPARE(grid2.fieldAt(0), QStringLiteral("Price"));
            // The width set after the drag comes back with Price at position 0.
            QCOMPARE(grid2.widthAt(0), 140);
            QCOMPARE(grid2.fieldAt(1), QStringLiteral("CarCode"));
            // With Price moved to the front, the others shift right, so Notes, still hidden, is at
            // index 3.
            QVERIFY(!grid2.isVisibleAt(3));   // Notes, hidden, now at position 4
            QCOMPARE(grid2.fieldAt(3), QStringLiteral("Notes"));
        }
    }

    void resetAnsweredNoChangesNothing_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("恢复默认列") << false;
        QTest::newRow("初始化列") << true;
    }

    // Both reset paths ask the same question; answering no returns false, and the file bytes do
    // not change.
    void resetAnsweredNoChangesNothing()
    {
        QFETCH(bool, all);
        Fixture fx;
        // DBGrid1_kh is filled as well, so the reset-all path has something it would clear.
        fx.write(QStringLiteral("DBGrid1_kh"), {"1,1,100,"});
        fx.write(S, {"1,1,100,"});
        const QString before = fx.fileText();
        MessageRecorder rec;
        // The recorder answers the yes/no box with no.
        rec.answer = false;
        QVERIFY(!(all ? ResetAllGridColumns() : ResetGridColumns(S)));
        QCOMPARE(fx.fileText(), before);
        QCOMPARE(rec.shown.size(), 1);
        QCOMPARE(rec.shown[0].caption, QStringLiteral("提示"));
        QCOMPARE(rec.shown[0].text, QStringLiteral("是否恢复默认显示列？"));
    }

    // Resetting clears both stored sections but leaves the open grid's hidden column as it is.
    void resetKeepsOpenGridAndSaveWritesNoVisibilityKeys()
    {
        Fixture fx;
        fx.load();
        fx.grid.setVisibleAt(0, false);
        MessageRecorder rec;
        QVERIFY(ResetGridColumns(S));
        QVERIFY(rec.saw(QStringLiteral("恢复成功，请重新打开界面后查看！")));
        QVERIFY(fx.read(S).isEmpty());
        QVERIFY(fx.read(SX).isEmpty());
        QVERIFY(!fx.grid.isVisibleAt(0));   // the open grid is untouched
        // The column dialog's saves: no visibility keys until reopened, order keys written.
        QVERIFY(SaveGridColumns(&fx.grid, S));
        QVERIFY(SaveGridColumnOrder(&fx.grid, SX));
        // After a reset, saving the positions writes nothing to S, while the order save still
        // writes all five entries to SX.
        QVERIFY(fx.read(S).isEmpty());
        QCOMPARE(fx.read(SX).size(), 5);
    }

    // Only sections on the AllGridSections list are cleared, both the position sections and the
    // _sx ones; DBGrid1_Other, which is not on the list, keeps its entry.
    void resetAllClearsOnlyListedSections()
    {
        Fixture fx;
        fx.write(QStringLiteral("DBGrid1_kh"), {"1,1,100,", "2,0,60,"});
        fx.write(QStringLiteral("DBGrid1_kh_sx"), {"A,甲,"});
        fx.write(QStringLiteral("DBGrid1_FixZulinInfoCX1907"), {"1,1,100,"});
        fx.write(QStringLiteral("DBGrid1_Other"), {"1,1,100,"});
        MessageRecorder rec;
        QVERIFY(ResetAllGridColumns());
        QVERIFY(fx.read(QStringLiteral("DBGrid1_kh")).isEmpty());
        QVERIFY(fx.read(QStringLiteral("DBGrid1_kh_sx")).isEmpty());
        QVERIFY(fx.read(QStringLiteral("DBGrid1_FixZulinInfoCX1907")).isEmpty());
        QCOMPARE(fx.read(QStringLiteral("DBGrid1_Other")), QStringList{"FieldName1=1,1,100,"});
        QCOMPARE(rec.shown.last().text, QStringLiteral("恢复成功！"));
        // The list is expected to hold 79 names; removeDuplicates returns how many it dropped, so
        // 0 means no name appears twice.
        QCOMPARE(AllGridSections().size(), 79);
        QStringList copy = AllGridSections();
        QCOMPARE(copy.removeDuplicates(), 0);
    }

    // Secret, which is not offered, is missing from the list, and Notes, item 2, starts unchecked
    // because it is hidden.
    void columnDialogHidesUncheckedAndNotOffered()
    {
        Fixture fx;
        fx.load();
        TCheckCol dlg(&fx.grid, S);
        QStringList offered;
        for (int i = 0; i < dlg.list()->count(); ++i) offered << dlg.list()->item(i)->text();
        QCOMPARE(offered, (QStringList{"单号", "客户", "备注", "单价"}));
        QCOMPARE(dlg.list()->item(2)->checkState(), Qt::Unchecked);
        dlg.checkAll(true);
        dlg.list()->item(0)->setCheckState(Qt::Unchecked);
        // Applying hides CarCode and shows the other listed columns, and it leaves Secret hidden
        // although it was shown after loading.
        dlg.applyToGrid();
        QList<bool> visible;
        for (int p = 0; p < fx.grid.positionCount(); ++p) visible << fx.grid.isVisibleAt(p);
        QCOMPARE(visible, (QList<bool>{false, true, true, true, false}));
        QVERIFY(SaveGridColumns(&fx.grid, S));
        // The hidden first column is saved with 0 in its visible field.
        QCOMPARE(fx.read(S).first(), QStringLiteral("FieldName1=1,0,100,"));
    }

    void unwritableSettingsFileIsReported()
    {
        Fixture fx;
        fx.load();
        QFile::remove(AppPaths::iniPath());
        // A folder at the settings path makes opening that path for writing fail.
        QVERIFY(QDir().mkdir(AppPaths::iniPath()));   // a folder where the file should be
        MessageRecorder rec;
        // The save returns false and shows one box that starts with the unwritable-file text.
        QVERIFY(!SaveGridColumnOrder(&fx.grid, SX));
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY(rec.shown[0].text.startsWith(QStringLiteral("设置文件无法写入：")));
    }
};

// QTEST_MAIN because the slots build widgets.
QTEST_MAIN(TestGridColumns)
#include "tst_gridcolumns.moc"
