/*
 * Drives the goods screens as a user would, each case on a fresh test database: the goods list
 * with its catalogue tree, search and move, the goods editor and its rights, the catalogue
 * drop-down, importing goods from a sheet, input labels, and the warehouse editor. Each case
 * builds a Shop, which installs the data module with edit and delete rights and seeds a
 * three-level catalogue. The test then calls screen methods directly and checks widget state and
 * database rows. MessageRecorder captures the messages the screens show, so the tests compare
 * their texts instead of waiting on dialogs. initTestCase must run first, so the home directory
 * exists and the screens are registered.
 */
#include "TestDb.h"
#include "../ui/MessageRecorder.h"
#include "../ui/XlsxFixture.h"

#include "core/DataModule.h"
#include "db/Sql.h"
#include "shell/ScreenRegistry.h"
#include "stock/GoodsScreens.h"
#include "stock/GoodsService.h"
#include "stock/StockTables.h"
#include "stock/WarehouseScreen.h"
#include "ui/DataGrid.h"
#include "ui/PathTree.h"
#include "ui/Widgets.h"
#include "stock/LineImportDialog.h"
#include "stock/StockQueryScreens.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Reads UTF-8 literals, so the Chinese names and messages compare equal to the QStrings the
// screens produce.
QString s(const char *t) { return QString::fromUtf8(t); }

// Per-test fixture: the database, the rights flags on the global data module, and the ids of root,
// child and leaf, each the parent of the next; root gets -1 as its parent.
struct Shop {
    Database db = TestDb::fresh();
    qint64 root = 0, child = 0, leaf = 0;
    Shop()
    {
        TestDb::installDataModule(db);
        DM_data->CanEditBase = true;
        DM_data->CanDeleteBase = true;
        root = GoodsService::addCatalogueNode(db, s("配件"), -1);
        child = GoodsService::addCatalogueNode(db, s("电池"), root);
        leaf = GoodsService::addCatalogueNode(db, s("锂电池"), child);
    }
    ~Shop() { db.close(); }
    // Saves one goods item through GoodsService as ADMIN, as a new record with no previous
    // version, and returns its new key as an integer.
    qint64 goods(const char *code, const char *name, qint64 mulu) const
    {
        Record r(&Stock::goodsInfoList());
        r.setValue(QStringLiteral("SelfCode"), QString::fromLatin1(code));
        r.setValue(QStringLiteral("GoodsName"), s(name));
        r.setValue(QStringLiteral("MuluID"), mulu);
        return GoodsService::save(db, std::nullopt, r, QStringLiteral("ADMIN")).toLongLong();
    }
};

// Writes a picture of the widget to /tmp only when VANDREL_SNAPSHOTS is set, so ordinary runs
// write no files.
void snap(QWidget *w, const char *name)
{
    if (qEnvironmentVariableIsSet("VANDREL_SNAPSHOTS")) w->grab().save(QStringLiteral("/tmp/%1.png").arg(QString::fromLatin1(name)));
}

} // namespace

class TestGoodsScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestDb::homeDir();
        registerAllScreens();
    }

    void goodsListByNodeAndSearch()
    {
        Shop shop;
        shop.goods("SP01", "锂电池48V", shop.leaf);
        shop.goods("SP02", "充电器", shop.child);
        QVERIFY(ScreenRegistry::instance().has(QStringLiteral("TFrmGoodsInfo")));
        MessageRecorder messages;
        TFrmGoodsInfo w;
        w.resize(1000, 500);
        w.show();
        // Only the root node is top level; child and leaf sit below it.
        QCOMPARE(w.tree()->topLevelItemCount(), 1);
        w.showNode(shop.child);   // its own goods only, not those below
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.model()->value(0, QStringLiteral("SelfCode")).toString(), QStringLiteral("SP02"));
        // A search with every field empty is refused, and the last recorded message must be the
        // one that asks for at least one condition.
        w.runQuery();
        QCOMPARE(messages.texts().last(), s("至少输入一个条件后才能查询!"));
        w.edtGoodsName->setText(s("电池"));
        // The name filter matches SP01, whose name contains the typed text, but not SP02, which
        // gives one row.
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 1);
        // Showing all goods lists both items, whatever their node.
        w.btnAllClick();
        QCOMPARE(w.model()->rowCount(), 2);
        snap(&w, "goods_list");
        // btnFull toggles the filter panel and its caption, so a second click brings the panel
        // back.
        w.findChild<QPushButton *>(QStringLiteral("btnFull"))->click();
        QVERIFY(!w.filterPanel()->isVisible());
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("btnFull"))->text(), s("查询"));
        w.findChild<QPushButton *>(QStringLiteral("btnFull"))->click();
        QVERIFY(w.filterPanel()->isVisible());

        // Moving the chosen goods to another node.
        w.showNode(shop.child);
        // Takes the single SP02 row into the taken list and moves it to the node selected in the
        // tree; the database row must then carry root's id.
        w.grid()->goToRow(0);
        w.takeGoods();
        QCOMPARE(w.takenGoods().size(), 1);
        w.tree()->selectId(shop.root);
        w.moveTakenGoods();
        QVERIFY(messages.saw(s("商品目录移动成功！")));
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT MuluID FROM GoodsInfoList WHERE SelfCode = 'SP02'")).toLongLong(), shop.root);
        w.close();
    }

    void goodsEditorRules()
    {
        Shop shop;
        shop.goods("SP01", "锂电池48V", shop.leaf);
        MessageRecorder messages;
        // Key 0 opens the editor on a new item under the leaf, and the title shows add mode.
        TFrmGoodsEdit w(shop.leaf);
        w.openGoods(0);
        w.show();
        QCOMPARE(w.windowTitle(), s("商品基础信息添加"));
        w.input<QLineEdit>(QStringLiteral("SelfCode"))->setText(QStringLiteral("SP01"));
        w.input<QLineEdit>(QStringLiteral("GoodsName"))->setText(s("重复"));
        // SP01 already exists, so the save fails with the duplicate message and puts focus back on
        // the code field for correction.
        QVERIFY(!w.saveRecord());
        QCOMPARE(messages.texts().last(), s("商品编号重复!"));
        QCOMPARE(w.focusWidget(), w.input(QStringLiteral("SelfCode")));
        w.input<QLineEdit>(QStringLiteral("SelfCode"))->setText(QStringLiteral("SP02"));
        snap(&w, "goods_edit");
        QVERIFY(w.saveRecord());
        // The new row must take the leaf the editor was opened with as its MuluID.
        const auto row = Sql::rows(shop.db, QStringLiteral("SELECT MuluID, BuyPrice, GoodsFlag FROM GoodsInfoList WHERE SelfCode = 'SP02'"));
        QCOMPARE(row.size(), 1);
        QCOMPARE(row[0].value(0).toLongLong(), shop.leaf);
        QVERIFY(row[0].value(1).isNull());   // a blank price stays NULL
        w.close();

        // Without the edit right, an existing item opens read-only: both save buttons are disabled
        // and the title says so. The flag is global, but every Shop sets it back to true.
        DM_data->CanEditBase = false;
        TFrmGoodsEdit viewOnly(shop.leaf);
        viewOnly.openGoods(Sql::scalar(shop.db, QStringLiteral("SELECT GoodsCode FROM GoodsInfoList WHERE SelfCode = 'SP01'")).toLongLong());
        QCOMPARE(viewOnly.windowTitle(), s("商品基础信息(无权限修改)"));
        QVERIFY(!viewOnly.btnSaveClose->isEnabled());
        QVERIFY(!viewOnly.btnSaveNew->isEnabled());
    }

    void catalogueDropDownOpensAtTheChosenNode()
    {
        Shop shop;
        QComboBox box;
        box.addItem(s("锂电池"), shop.leaf);
        // Built with an empty argument, the drop-down shows the whole catalogue under its one
        // root.
        TGoodsTypeFM fm({});
        QCOMPARE(fm.tree->topLevelItemCount(), 1);
        // PickedCatalogueId reads the node id stored as the combo item's data. expandTo opens the
        // tree down to that node and selects it, so its ancestors are expanded.
        QVERIFY(fm.expandTo(PickedCatalogueId(&box)));
        QCOMPARE(fm.chosenId(), shop.leaf);
        QCOMPARE(fm.chosenName(), s("锂电池"));
        QVERIFY(fm.tree->topLevelItem(0)->isExpanded());
        // Once the edit text is cleared, the box no longer holds a choice and PickedCatalogueId
        // returns -1.
        box.setEditable(true);
        box.setEditText(QString());
        QCOMPARE(PickedCatalogueId(&box), -1);
    }

    void importGoods()
    {
        Shop shop;
        shop.goods("SP01", "旧名称", shop.leaf);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("goods.xlsx"));
        // A header row and three data rows: two new numbers, and SP01, which already exists under
        // the leaf with another name.
        QVERIFY(writeXlsx(file, {{QStringLiteral("Sheet1"), {
            {s("商品类别"), s("商品编号"), s("商品名称")},
            {s("辅料"), s("SP10"), s("螺丝")},
            {s("配件"), s("SP11"), s("刹车片")},
            {s("商品"), s("SP01"), s("新名称")},
        }}}));
        MessageRecorder messages;
        // The dialog is opened for the child node, where the new goods must land; each row's
        // category column sets its SPType, which is 0 for SP10 and 1 for SP11.
        TFrmGoodsInfoDataInPut w(shop.child);
        w.show();
        QCOMPARE(w.windowTitle(), s("商品信息导入"));
        w.edtPath->setText(file);
        w.openWorkbook();
        w.btnImportClick();
        QCOMPARE(w.lastResult().imported, 2);   // an existing number is left alone when adding
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT SPType FROM GoodsInfoList WHERE SelfCode = 'SP10'")).toInt(), 0);
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT SPType FROM GoodsInfoList WHERE SelfCode = 'SP11'")).toInt(), 1);
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT MuluID FROM GoodsInfoList WHERE SelfCode = 'SP11'")).toLongLong(), shop.child);
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT GoodsName FROM GoodsInfoList WHERE SelfCode = 'SP01'")).toString(), s("旧名称"));
        // In update mode, SP01 takes the sheet's name but keeps its leaf node, so an update does
        // not move goods to the dialog's node.
        w.rbUpdate->setChecked(true);
        w.btnImportClick();
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT GoodsName FROM GoodsInfoList WHERE SelfCode = 'SP01'")).toString(), s("新名称"));
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT MuluID FROM GoodsInfoList WHERE SelfCode = 'SP01'")).toLongLong(), shop.leaf);
        w.close();
    }

    void everyInputHasItsLabel()
    {
        Shop shop;
        TFrmGoodsEdit edit(shop.leaf);
        edit.openGoods(0);
        TFrmGoodsSelect picker;
        TFrmGoodsListMuluEdit node(0, -1);
        TGoodsTypeFM dropDown({});
        TFrmGoodMxDataInPut lines(2, nullptr);
        TFrmGoodscodeInoutInfo viewer(1);
        TFrmGoodsInfoDataInPut import(shop.leaf);
        // UnnamedInputs lists a widget's inputs that have no label. A failure names the widget and
        // the inputs at fault.
        for (QWidget *w : std::initializer_list<QWidget *>{&edit, &picker, &node, &dropDown, &lines, &viewer, &import}) {
            QStringList names;
            for (QWidget *x : UnnamedInputs(w)) names << x->objectName();
            QVERIFY2(names.isEmpty(), qPrintable(w->objectName() + QStringLiteral(": ") + names.join(QLatin1Char(','))));
        }
    }

    void warehouses()
    {
        Shop shop;
        MessageRecorder messages;
        // The screen edits one kind of YansecimaKf row, and WarehouseKind selects warehouses.
        TFrmYansecimakf w(Stock::WarehouseKind);
        w.show();
        QCOMPARE(w.windowTitle(), s("商品库房"));
        // Save stays disabled until Add or Edit starts an edit.
        QVERIFY(!w.btnSave->isEnabled());
        w.btnAddClick();
        w.edtCode->setText(QStringLiteral("K1"));
        w.edtName->setText(s("总库"));
        QVERIFY(w.btnSaveClick());
        QCOMPARE(messages.texts().last(), s("信息保存成功!"));
        w.btnAddClick();
        w.edtCode->setText(QStringLiteral("K1"));
        w.edtName->setText(s("总库"));
        // A second K1 with the same name is refused as a duplicate, and cancel drops it, so the
        // grid keeps one row.
        QVERIFY(!w.btnSaveClick());
        QCOMPARE(messages.texts().last(), s("信息重复，不能保存!"));
        w.btnCancelClick();
        QCOMPARE(w.grid->rowCount(), 1);
        // Opening a row only shows it: the inputs stay disabled until Edit.
        w.openRow(0);
        QCOMPARE(w.state(), TFrmYansecimakf::State::Shown);
        QVERIFY(!w.edtName->isEnabled());
        w.btnEditClick();
        // Index 1 of the state box stops the warehouse, and after the save the grid's third column
        // shows the new state.
        w.cbState->setCurrentIndex(1);
        QVERIFY(w.btnSaveClick());
        QCOMPARE(w.grid->item(0, 2)->text(), s("停用"));
        snap(&w, "warehouses");
        w.close();
    }
};

QTEST_MAIN(TestGoodsScreens)
#include "tst_goodsscreens.moc"
