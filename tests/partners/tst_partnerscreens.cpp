/*
 * Drives the partner screens through their widgets against a fresh test database: the directory
 * tree and list, moving partners between directories, the partner editor, the spreadsheet import
 * dialog and the kind-filtered picker. Each test opens a Shop, which installs the data module with
 * the chosen edit right and creates one top-level directory. Partners are then added through
 * PartnerService::save rather than through a screen. A MessageRecorder collects every message the
 * screens show and supplies the answer to confirmations, so assertions read its texts and set its
 * answer flag. Each screen is created only after the data it must show has been saved.
 */
#include "TestDb.h"
#include "../ui/MessageRecorder.h"
#include "../ui/XlsxFixture.h"

#include "core/DataModule.h"
#include "db/Sql.h"
#include "partners/PartnerScreens.h"
#include "partners/PartnerService.h"
#include "shell/ScreenRegistry.h"
#include "ui/DataGrid.h"
#include "ui/PathTree.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace PartnerService;

namespace {

// Holds the test database and the id of the top-level directory that partners go to when no other
// directory is given.
struct Shop {
    Database db;
    qint64 dir = 0;
};

// Sets the global DM_data rights before returning, so every screen built later in the test sees
// them. Only the edit right varies; delete is always granted. The directory is created with parent
// 0, which makes it the single top-level tree item.
Shop openShop(const QString &user = QStringLiteral("ADMIN"), bool canEditBase = true)
{
    Shop s{TestDb::fresh()};
    TestDb::installDataModule(s.db, user);
    DM_data->CanEditBase = canEditBase;
    DM_data->CanDeleteBase = true;
    s.dir = TypeInsProc(s.db, QStringLiteral("供应商"), 0);
    return s;
}

// Saves as a new record with no previous version under ADMIN and returns the new ClientID. A
// typeId of 0 files the partner in the shop's own directory.
qint64 addPartner(const Shop &s, const QString &code, const QString &name, int kind = Supplier, qint64 typeId = 0)
{
    Record r(&clientInfo());
    r.setValue(QStringLiteral("TypeID"), typeId ? typeId : s.dir);
    r.setValue(QStringLiteral("ClientCode"), code);
    r.setValue(QStringLiteral("ClientName"), name);
    r.setValue(QStringLiteral("LeixingFlag"), kind);
    return save(s.db, std::nullopt, r, QStringLiteral("ADMIN")).toLongLong();
}

// Turns UTF-8 literals into QString so Chinese text compares equal to what the screens and the
// database return.
QString s(const char *t) { return QString::fromUtf8(t); }

} // namespace

class TestPartnerScreens : public QObject {
    Q_OBJECT
private slots:
    // Screens must be registered before the registry lookups in directoriesAndList.
    void initTestCase()
    {
        TestDb::homeDir();
        registerAllScreens();
    }

    // Builds root, child and grandchild directories, with C2 and C1 in root and C3 in grandchild.
    // The root lists 2 rows, so the list shows a directory's own partners and not its subtree. C1
    // comes first although it was added after C2.
    void directoriesAndList()
    {
        Shop shop = openShop();
        const qint64 child = TypeInsProc(shop.db, s("厂家"), shop.dir);
        const qint64 grandchild = TypeInsProc(shop.db, s("电动车"), child);
        addPartner(shop, QStringLiteral("C2"), s("小行"));
        addPartner(shop, QStringLiteral("C1"), s("绿源"), Maintenance);
        addPartner(shop, QStringLiteral("C3"), s("深处"), Supplier, grandchild);
        QVERIFY(ScreenRegistry::instance().has(QStringLiteral("TFrmBaseClient")));
        QCOMPARE(ScreenRegistry::instance().find(QStringLiteral("TFrmBaseClient"))->right, 103060);

        MessageRecorder messages;
        TFrmBaseClient w;
        w.show();
        QCOMPARE(w.tree()->topLevelItemCount(), 1);
        QCOMPARE(w.model()->rowCount(), 0);   // no directory chosen yet
        w.tree()->selectId(shop.dir);
        QCOMPARE(w.currentDirectory(), shop.dir);
        QCOMPARE(w.model()->rowCount(), 2);
        QCOMPARE(w.model()->value(0, QStringLiteral("ClientCode")).toString(), QStringLiteral("C1"));
        // Maintenance is stored as a number; the list carries its text in the computed
        // LeixingFlagName column.
        QCOMPARE(w.model()->value(0, QStringLiteral("LeixingFlagName")).toString(), s("保养公司"));
        QVERIFY(w.statusLabel()->text().contains(s("合计：2")));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblDirectory"))->text(), s("当前目录：供应商"));

        // "添加子目录" under the chosen node, named as it shows, then renamed in place.
        w.addDirectory(true);
        // Reading MAX(TypeID) relies on each new directory getting the largest id.
        const qint64 added = Sql::scalar(shop.db, QStringLiteral("SELECT MAX(TypeID) FROM TYClient")).toLongLong();
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT ParentID FROM TYClient WHERE TypeID = ?"), {added}).toLongLong(), shop.dir);
        QCOMPARE(w.tree()->selectedCaption(), s("新增子目录"));
        QCOMPARE(w.currentDirectory(), added);
        // Setting the item text stands in for finishing the in-place editor. The new name reaches
        // TYClient at once.
        w.tree()->itemForId(added)->setText(0, s("配件"));   // the in-place edit finishing
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT TypeName FROM TYClient WHERE TypeID = ?"), {added}).toString(), s("配件"));
        // A name of spaces only is refused, and the item goes back to the last stored name.
        w.renameNode(added, QStringLiteral("  "));
        QCOMPARE(messages.texts().last(), s("保存失败！"));
        QCOMPARE(w.tree()->itemForId(added)->text(0), s("配件"));

        // "添加新目录" beside the chosen node.
        w.addDirectory(false);
        // The new subdirectory is still the chosen node, so a directory beside it also gets
        // shop.dir as its parent.
        const qint64 beside = Sql::scalar(shop.db, QStringLiteral("SELECT MAX(TypeID) FROM TYClient")).toLongLong();
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT ParentID FROM TYClient WHERE TypeID = ?"), {beside}).toLongLong(), shop.dir);

        // "删除目录": asked first; a partner two levels down refuses it.
        w.tree()->selectId(shop.dir);
        // Cleared so that indexes 0 and 1 hold only this deletion's messages.
        messages.shown.clear();
        w.deleteDirectory();
        QCOMPARE(messages.shown.at(0).text, s("删除是彻底删除，是否确认删除吗？"));
        QCOMPARE(messages.shown.at(0).caption, s("系统提示"));
        // The confirmation comes first. The refusal follows because C3 lies two levels below, so
        // the check covers the whole subtree.
        QCOMPARE(messages.shown.at(1).text, s("本目录下面有客户数据，不能删除！"));
        // With the confirmation declined nothing is deleted. The next call, accepted, removes both
        // the tree item and the table row.
        messages.answer = false;
        w.tree()->selectId(beside);
        w.deleteDirectory();
        QVERIFY(w.tree()->itemForId(beside));
        messages.answer = true;
        w.deleteDirectory();
        QVERIFY(!w.tree()->itemForId(beside));
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT COUNT(*) FROM TYClient WHERE TypeID = ?"), {beside}).toInt(), 0);
        w.close();
        shop.db.close();
    }

    // Moving is two steps. takePartners collects the selected rows of the current list and reports
    // them; then, with the target chosen, moveTakenPartners confirms, moves, shows the target and
    // empties the taken list.
    void moveToAnotherDirectory()
    {
        Shop shop = openShop();
        const qint64 target = TypeInsProc(shop.db, s("新目录"), 0);
        const qint64 empty = TypeInsProc(shop.db, s("空目录"), 0);
        addPartner(shop, QStringLiteral("C1"), s("绿源"));
        addPartner(shop, QStringLiteral("C2"), s("小行"));
        MessageRecorder messages;
        TFrmBaseClient w;
        w.show();
        // An empty directory has no rows to select, so taking reports that nothing is chosen.
        w.showDirectory(empty);
        w.takePartners();
        QCOMPARE(messages.texts().last(), s("请先选择需要更换类别的客户！"));

        w.showDirectory(shop.dir);
        w.grid()->goToRow(0);
        w.takePartners();
        // The single-row text ends with a full stop and the multi-row text does not. Codes are
        // listed first, then names, each comma-joined.
        QCOMPARE(messages.texts().last(), s("你选中客户为: C1,绿源, 请选择对应类别."));
        w.grid()->selectAll();
        w.takePartners();
        QCOMPARE(messages.texts().last(), s("你选中客户为: C1,C2,绿源,小行, 请选择对应类别"));
        QCOMPARE(w.takenPartners().size(), 2);

        w.tree()->selectId(target);
        messages.shown.clear();
        w.moveTakenPartners();
        // The recorded confirmation was accepted, since the success message follows it.
        QCOMPARE(messages.texts(), (QStringList{s("您确认将: C1,C2,绿源,小行, 等客户移到新目录吗?"), s("类别更换成功")}));
        QCOMPARE(w.currentDirectory(), target);
        QCOMPARE(w.model()->rowCount(), 2);
        QVERIFY(w.takenPartners().isEmpty());
        w.close();
        shop.db.close();
    }

    // Checks run in this order: empty code, duplicate code, duplicate name. Each refusal leaves
    // focus on the input at fault. Unparsable money and no chosen kind still save.
    void editorChecksAndRights()
    {
        Shop shop = openShop();
        const qint64 id = addPartner(shop, QStringLiteral("C1"), s("绿源"));
        addPartner(shop, QStringLiteral("C2"), s("小行"));
        MessageRecorder messages;
        {
            // The directory passed to the constructor is where a new partner is filed; id 0 opens
            // a blank new record.
            TFrmBaseEditClient w(shop.dir);
            w.openPartner(0);
            w.show();
            QCOMPARE(w.windowTitle(), s("往来基础信息添加"));
            QVERIFY(!w.saveRecord());
            QCOMPARE(messages.texts().last(), s("单位编号不能为空!"));
            QCOMPARE(w.focusWidget(), w.input(QStringLiteral("ClientCode")));
            w.input<QLineEdit>(QStringLiteral("ClientCode"))->setText(QStringLiteral("C1"));
            QVERIFY(!w.saveRecord());
            QCOMPARE(messages.texts().last(), s("单位编号重复!"));
            w.input<QLineEdit>(QStringLiteral("ClientCode"))->setText(QStringLiteral("C3"));
            w.input<QLineEdit>(QStringLiteral("ClientName"))->setText(s("小行"));
            QVERIFY(!w.saveRecord());
            QCOMPARE(messages.texts().last(), s("单位名称重复!"));
            QCOMPARE(w.focusWidget(), w.input(QStringLiteral("ClientName")));
            w.input<QLineEdit>(QStringLiteral("ClientName"))->setText(s("安途"));
            w.input<QLineEdit>(QStringLiteral("XyMoneys"))->setText(QStringLiteral("abc"));
            QCOMPARE(w.input<QComboBox>(QStringLiteral("LeixingFlag"))->currentIndex(), -1);
            // Clicking the button, unlike calling saveRecord, also hides the dialog once the save
            // succeeds.
            w.btnSave->click();
            QCOMPARE(messages.texts().last(), s("保存成功!"));
            QVERIFY(!w.isVisible());
        }
        const auto row = Sql::rows(shop.db, QStringLiteral("SELECT LeixingFlag, XyMoneys, TypeID FROM ClientInfo WHERE ClientCode = 'C3'"));
        QCOMPARE(row.size(), 1);
        // No chosen kind (combo index -1) is stored as -1, and the text "abc" leaves XyMoneys
        // NULL.
        QCOMPARE(row.first().value(0).toInt(), -1);
        QVERIFY(row.first().value(1).isNull());
        QCOMPARE(row.first().value(2).toLongLong(), shop.dir);
        {
            // Its own code passes; the kind shows as stored.
            TFrmBaseEditClient w(shop.dir);
            QVERIFY(w.openPartner(id));
            w.show();
            QCOMPARE(w.windowTitle(), s("往来基础信息修改"));
            QCOMPARE(w.input<QComboBox>(QStringLiteral("LeixingFlag"))->currentText(), s("供应商"));
            // The combo index is written as the kind flag unchanged, so the item order must follow
            // the flag values.
            w.input<QComboBox>(QStringLiteral("LeixingFlag"))->setCurrentIndex(Charging);
            QVERIFY(w.saveRecord());
            QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT LeixingFlag FROM ClientInfo WHERE ClientID = ?"), {id}).toInt(),
                     int(Charging));
        }
        // The flag is set before this editor is created and opened. The title then says there is
        // no right to change, and Save is disabled.
        DM_data->CanEditBase = false;
        TFrmBaseEditClient w(shop.dir);
        QVERIFY(w.openPartner(id));
        w.show();
        QCOMPARE(w.windowTitle(), s("往来基础信息(无权限修改)"));
        QVERIFY(!w.btnSave->isEnabled());
        shop.db.close();
    }

    // The sheet has a header and three data rows. The last row repeats the existing code C1, and
    // "加盟商" is a kind text that import does not know.
    void importDialog()
    {
        Shop shop = openShop();
        addPartner(shop, QStringLiteral("C1"), s("绿源"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("partners.xlsx"));
        QVERIFY(writeXlsx(file, {{QStringLiteral("Sheet1"), {
            {s("单位类别"), s("单位编号"), s("单位名称")},
            {s("充电站"), s("D1"), s("城西充电站")},
            {s("加盟商"), s("D2"), s("城东加盟")},
            {s("供应商"), s("C1"), s("重复")},
        }}}));
        MessageRecorder messages;
        {
            // Directory 0 means none is chosen, so import is refused before any row is read.
            TFrmClientInfoDataInPut w(0);
            w.show();
            w.edtPath->setText(file);
            w.openWorkbook();
            w.btnImportClick();
            QCOMPARE(messages.texts().last(), s("请先选择导入的目录!"));
        }
        TFrmClientInfoDataInPut w(shop.dir);
        w.show();
        QCOMPARE(w.windowTitle(), s("门店单位导入"));
        // The store import shows no mode group. The note says rows default to store.
        QVERIFY(w.grpMode->isHidden());
        QVERIFY(w.findChild<QLabel *>(QStringLiteral("lblNote"))->text().contains(s("否则导入默认为门店")));
        QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("btnImport"))->text(), s("导入"));
        // Code and name are required: shown in blue.
        for (int r = 0; r < w.gridMapping->rowCount(); ++r) {
            const QString caption = w.gridMapping->item(r, 0)->text();
            const bool blue = w.gridMapping->item(r, 0)->foreground().color() == QColor(Qt::blue);
            QCOMPARE(blue, caption == s("单位编号") || caption == s("单位名称"));
        }
        w.edtPath->setText(file);
        w.openWorkbook();
        // After opening, the end row is the sheet's last row: 1 header plus 3 data rows gives 4.
        QCOMPARE(w.edtEnd->text(), QStringLiteral("4"));
        // The preview starts at the start row, so rows 2 to 4 give 3 preview rows.
        QCOMPARE(w.gridPreview->rowCount(), 3);   // from the start row on
        QCOMPARE(w.gridPreview->item(1, 0)->text(), s("加盟商"));
        w.btnImportClick();
        QCOMPARE(w.lastResult().imported, 2);
        // Error row numbers are sheet rows, so the C1 line is row 4. The other two rows still
        // import.
        QCOMPARE(w.lastResult().errors, QStringList{s("第 4 行：单位编号重复!")});
        QVERIFY(messages.texts().last().contains(s("第 4 行：单位编号重复!")));
        // The unknown kind text is stored as Store, while "充电站" maps to Charging.
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT LeixingFlag FROM ClientInfo WHERE ClientCode = 'D2'")).toInt(), int(Store));
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT LeixingFlag FROM ClientInfo WHERE ClientCode = 'D1'")).toInt(), int(Charging));
        w.close();
        shop.db.close();
    }

    // The picker is limited to Maintenance, so G1 is left out although its name also contains the
    // search text. Select emits picked once. Clearing the search lists both maintenance partners.
    void pickerByKind()
    {
        Shop shop = openShop();
        addPartner(shop, QStringLiteral("B1"), s("快修中心"), Maintenance);
        addPartner(shop, QStringLiteral("B2"), s("鑫达维修"), Maintenance);
        addPartner(shop, QStringLiteral("G1"), s("快修配件"), Supplier);
        TFrmPartnerPick picker({Maintenance});
        picker.show();
        picker.edtFind->setText(s("快修"));
        picker.runQuery();
        QCOMPARE(picker.model()->rowCount(), 1);
        QCOMPARE(picker.currentName(), s("快修中心"));
        QSignalSpy chosen(&picker, &TFrmPartnerPick::picked);
        picker.button(QStringLiteral("btnSelect"))->click();
        QCOMPARE(chosen.count(), 1);
        picker.edtFind->clear();
        picker.runQuery();
        QCOMPARE(picker.model()->rowCount(), 2);
        picker.close();
        shop.db.close();
    }
};

QTEST_MAIN(TestPartnerScreens)
#include "tst_partnerscreens.moc"
