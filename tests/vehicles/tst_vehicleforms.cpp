/*
 * Tests the vehicle screens: the vehicle list and its editor (including the photo), moving and
 * deleting vehicles, the plate picker, and the cleanup editor and list with their rights. Each
 * test builds a fresh database through openShop, with two departments and one staff member, and
 * adds vehicles through VehicleService::save. It then drives the widgets through their public
 * slots and named inputs, and checks the stored rows and the recorded messages. MessageRecorder
 * collects every message box and answers confirmations from its answer field, and modal editors
 * are inspected with whenModalShows before they would block.
 */
#include "TestDb.h"
#include "../ui/MessageRecorder.h"

#include "core/DataModule.h"
#include "core/Session.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "shell/ScreenRegistry.h"
#include "ui/Combos.h"
#include "ui/DataGrid.h"
#include "ui/MaskDateEdit.h"
#include "ui/MoneyEdit.h"
#include "ui/PathTree.h"
#include "vehicles/VehicleCleanupForms.h"
#include "vehicles/VehicleForms.h"
#include "vehicles/VehicleListScreens.h"
#include "vehicles/VehiclePickerDialog.h"
#include "vehicles/VehicleService.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace VehicleService;

namespace {

// Shorthand that turns a UTF-8 literal into a QString.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// A fresh database and the keys of its two departments.
struct Shop {
    Database db;
    qint64 north = 0, south = 0;
};

// Grants the edit, delete and export flags, and writes each given right twice: as ",id," into
// RightsList and as a UserPower row, so both the in-memory and the stored checks see it. The
// department scope filter is set to cover every department with a nonzero id.
Shop openShop(const QString &user = QStringLiteral("ADMIN"), const QList<int> &rights = {})
{
    Shop shop{TestDb::fresh()};
    TestDb::installDataModule(shop.db, user);
    DM_data->CanEditBase = true;
    DM_data->CanDeleteBase = true;
    DM_data->CanExport = true;
    DM_data->RightsList.clear();
    for (int r : rights) {
        DM_data->RightsList << QStringLiteral(",%1,").arg(r);
        Sql::exec(shop.db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES (?, ?)"), {user, r});
    }
    DepartScopeFilter = QStringLiteral("DepartID <> 0");
    // A department's id is known only after its insert, so its Paths is written in a second step
    // as ",id,".
    const auto store = [&](const char *code, const char *name) {
        const qint64 id = Sql::insertId(shop.db, QStringLiteral("INSERT INTO Department (DepartCode, DepartName, DepartFlag) VALUES (?, ?, 0)"),
                                        {QString::fromLatin1(code), s(name)}, QStringLiteral("DepartID"));
        Sql::exec(shop.db, QStringLiteral("UPDATE Department SET Paths = ? WHERE DepartID = ?"), {QStringLiteral(",%1,").arg(id), id});
        return id;
    };
    shop.north = store("MD01", "城北门店");
    shop.south = store("MD02", "城南门店");
    // The only staff member, code "0001", in the north department; ADMIN is not one of the staff.
    Sql::exec(shop.db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID, UserClass, I_signed) VALUES ('0001', ?, ?, 8, 1)"),
              {s("张伟"), shop.north});
    return shop;
}

// Saves through the service with no existing key, so the result is the new vehicle's key.
qint64 addVehicle(const Shop &shop, const QString &plate, qint64 depart)
{
    Record r(&carListInfo());
    r.setValue(QStringLiteral("CarCPH"), plate);
    r.setValue(QStringLiteral("CarName"), s("电动车"));
    r.setValue(QStringLiteral("CarType"), 1);
    r.setValue(QStringLiteral("CarYanse"), s("白色"));
    r.setValue(QStringLiteral("DepartID"), depart);
    return save(shop.db, std::nullopt, r, QStringLiteral("ADMIN")).toLongLong();
}

// Dereferences the loaded record without a check, so the id must exist.
Record load(const Shop &shop, qint64 id) { return *RecordStore(shop.db, carListInfo()).load(id); }

// A disposal of 600 handled by staff "0001"; the cleanup list test adds a second one of 150.5,
// which gives the 750.50 total.
Disposal sold(qint64 depart)
{
    Disposal d;
    d.method = 1;
    d.department = depart;
    d.handler = QStringLiteral("0001");
    d.amount = Money::fromInt(600);
    return d;
}

// Selects the combo entry whose id matches.
void selectComboId(QComboBox *c, int id) { c->setCurrentIndex(ComboIndexOfId(c, id)); }

// Runs `inspect` on the modal window of type W as soon as it shows, then closes it.
template <typename W>
void whenModalShows(std::function<void(W *)> inspect)
{
    // Zero delay queues the check into the event loop the modal window starts. Rejecting the
    // window afterwards lets the caller's blocking call return; if no window of type W is modal,
    // nothing is run.
    QTimer::singleShot(0, [inspect] {
        if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
            inspect(w);
            w->reject();
        }
    });
}

} // namespace

class TestVehicleForms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestDb::homeDir();
        registerAllScreens();
    }

    void screensRegistered()
    {
        // Both GPS entries are registered under the class name plus the window title.
        for (const char *name : {"TFrmCarList", "TFrmCarCarClear", "TFrmGps:车辆定位", "TFrmGps:行驶轨迹"})
            QVERIFY2(ScreenRegistry::instance().has(QString::fromUtf8(name)), name);
    }

    // A new vehicle: the department node chosen in the list, today's
    // dates; empty or unreadable numbers are stored as null.
    void newVehicleFromTheList()
    {
        Shop shop = openShop();
        MessageRecorder messages;
        TFrmCarList list;
        list.show();
        // The chosen department node becomes the default department of a vehicle added from the
        // list.
        QVERIFY(list.tvDepart->selectId(shop.south));
        qint64 shownDepart = -1;
        QString title;
        whenModalShows<TFrmCarListEdit>([&](TFrmCarListEdit *w) {
            shownDepart = ComboSelectedId(w->input<QComboBox>(QStringLiteral("DepartID")));
            title = w->windowTitle();
        });
        // The add button opens the modal editor, which whenModalShows reads and then closes.
        list.btnAddClick();
        QCOMPARE(shownDepart, shop.south);
        QCOMPARE(title, s("车辆基础信息添加"));

        TFrmCarListEdit w;
        w.openNew(shop.south);
        w.show();
        // A new vehicle's dates default to the server's today.
        QCOMPARE(w.input<TMaskDateEdit>(QStringLiteral("BuyDate"))->date(), shop.db.serverNow().date());
        // Spaces are trimmed but the case is kept: the plate is stored as "zj-e1".
        w.input<QLineEdit>(QStringLiteral("CarCPH"))->setText(QStringLiteral(" zj-e1 "));
        w.input<QLineEdit>(QStringLiteral("CarName"))->setText(s("通勤车"));
        selectComboId(w.input<QComboBox>(QStringLiteral("CarType")), 2);
        w.input<QComboBox>(QStringLiteral("CarYanse"))->setCurrentText(s("红色"));
        w.input<QLineEdit>(QStringLiteral("DuanzuMoneys"))->setText(QStringLiteral("45"));
        // Text that is no number, such as "12元", is stored as null, just like the cleared field
        // below.
        w.input<QLineEdit>(QStringLiteral("CarHourPrice"))->setText(s("12元"));
        w.input<QLineEdit>(QStringLiteral("ZuoweiNumber"))->clear();
        QVERIFY(w.saveRecord());
        QCOMPARE(messages.texts().last(), s("保存成功!"));
        const Record r = load(shop, w.currentKey().toLongLong());
        QCOMPARE(r.text(QStringLiteral("CarCPH")), QStringLiteral("zj-e1"));
        QCOMPARE(r.integer(QStringLiteral("DepartID")), shop.south);
        QCOMPARE(r.integer(QStringLiteral("CarType")), 2);
        QCOMPARE(r.text(QStringLiteral("CarYanse")), s("红色"));
        QCOMPARE(r.money(QStringLiteral("DuanzuMoneys")), Money::fromInt(45));
        QVERIFY(r.isNull(QStringLiteral("CarHourPrice")));
        QVERIFY(r.isNull(QStringLiteral("ZuoweiNumber")));
        QVERIFY(r.isNull(QStringLiteral("NextBaoyangDate")));
        // A new vehicle is not disposed, so its flag is 0; a disposal sets it to 1.
        QCOMPARE(r.integer(QStringLiteral("CarFlag")), 0);

        // "保存|新增" with the same plate in another case: refused, focus on the plate.
        w.btnSaveNewClick();
        QCOMPARE(w.mode(), EditMode::New);
        QVERIFY(w.input<QLineEdit>(QStringLiteral("CarCPH"))->text().isEmpty());
        QCOMPARE(ComboSelectedId(w.input<QComboBox>(QStringLiteral("DepartID"))), shop.south);
        w.input<QLineEdit>(QStringLiteral("CarCPH"))->setText(QStringLiteral("ZJ-E1"));
        // The duplicate check ignores case: "ZJ-E1" clashes with the stored "zj-e1".
        QVERIFY(!w.saveRecord());
        QCOMPARE(messages.texts().last(), s("车牌号重复!"));
        QCOMPARE(w.focusWidget(), w.input<QWidget>(QStringLiteral("CarCPH")));
        w.close();
        list.close();
        shop.db.close();
    }

    void editRightsAndViewOnly()
    {
        Shop shop = openShop();
        const qint64 id = addVehicle(shop, QStringLiteral("ZJ-A1"), shop.north);
        // Without the edit right, the title says so and all three save buttons are disabled.
        DM_data->CanEditBase = false;
        TFrmCarListEdit w;
        QVERIFY(w.openVehicle(id));
        QCOMPARE(w.windowTitle(), s("车辆基础信息(无权限修改)"));
        QVERIFY(!w.btnSave->isEnabled() && !w.btnSaveClose->isEnabled() && !w.btnSaveNew->isEnabled());
        DM_data->CanEditBase = true;

        TFrmCarListEdit view;
        // The second argument opens the vehicle view-only: the save button is hidden and nothing
        // can change.
        QVERIFY(view.openVehicle(id, true));
        QCOMPARE(view.windowTitle(), s("车辆基础信息(查看)"));
        QVERIFY(view.btnSave->isHidden());
        QVERIFY(!view.canChange());
        QCOMPARE(view.input<QLineEdit>(QStringLiteral("CarCPH"))->text(), QStringLiteral("ZJ-A1"));
        shop.db.close();
    }

    void photoAddSaveShowDelete()
    {
        Shop shop = openShop();
        const qint64 id = addVehicle(shop, QStringLiteral("ZJ-A1"), shop.north);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("car.jpg"));
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QVERIFY(img.save(file, "JPG"));
        MessageRecorder messages;
        {
            TFrmCarListEdit w;
            QVERIFY(w.openVehicle(id));
            // The hook replaces the file dialog with a fixed file.
            w.choosePhotoFile = [&](QWidget *) { return file; };
            w.addPhoto();
            QVERIFY(w.imgPhoto->pixmap().width() > 0);
            QVERIFY(w.saveRecord());
        }
        // After the first editor is gone, the photo is in the database.
        QVERIFY(!photo(shop.db, id).isEmpty());
        {
            TFrmCarListEdit w;
            QVERIFY(w.openVehicle(id));
            QCOMPARE(w.photoBytes(), photo(shop.db, id));
            // Deleting acts on the database at once, without a save.
            w.deletePhoto();
            QCOMPARE(messages.texts().last(), s("删除成功!"));
            QVERIFY(photo(shop.db, id).isEmpty());
        }
        // Bytes that are no picture at all.
        Sql::exec(shop.db, QStringLiteral("INSERT INTO ImgDataInfo (FixNum, Flag, PrcImge) VALUES (?, 1, ?)"), {id, QByteArray("junk")});
        TFrmCarListEdit w;
        QVERIFY(w.openVehicle(id));
        // Opening such a vehicle reports the error and keeps no photo bytes.
        QCOMPARE(messages.texts().last(), s("显示图片出错!"));
        QVERIFY(w.photoBytes().isEmpty());
        shop.db.close();
    }

    // Status "全部" and a department node: disposed vehicles listed in red.
    void listByDepartmentAndStatus()
    {
        Shop shop = openShop();
        addVehicle(shop, QStringLiteral("ZJ-A1"), shop.north);
        const qint64 gone = addVehicle(shop, QStringLiteral("ZJ-B2"), shop.north);
        addVehicle(shop, QStringLiteral("ZJ-C3"), shop.south);
        dispose(shop.db, gone, QStringLiteral("ZJ-B2"), sold(shop.north), QStringLiteral("ADMIN"));
        TFrmCarList list;
        list.show();
        QCOMPARE(list.model()->rowCount(), 0);   // empty until a node or "查询"
        list.showDepartment(shop.north);
        QCOMPARE(list.model()->rowCount(), 1);
        // With the default status, only the vehicle that is not disposed is listed: 1 of the 2 in
        // the north department.
        QCOMPARE(list.statusLabel()->text(), s("合计：1    当前部门：城北门店"));
        list.filterPanel()->findChild<QComboBox *>(QStringLiteral("cbStatus"))->setCurrentIndex(2);
        list.showDepartment(shop.north);
        QCOMPARE(list.model()->rowCount(), 2);
        const QModelIndex disposed = list.model()->index(1, 0);
        QCOMPARE(list.model()->value(1, QStringLiteral("CarFlagName")).toString(), s("已清理"));
        QCOMPARE(disposed.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        // Rows of vehicles that are not disposed carry no foreground colour.
        QVERIFY(!list.model()->index(0, 0).data(Qt::ForegroundRole).isValid());

        // The panel's "查询": by typed plate text over every department.
        list.filterPanel()->findChild<QLineEdit *>(QStringLiteral("edtCPH"))->setText(QStringLiteral("c3"));
        // The panel query ignores the department: "c3" matches ZJ-C3 in the south department
        // regardless of case.
        list.runPanelQuery();
        QCOMPARE(list.model()->rowCount(), 1);
        // With no current row the plate is empty, so the first row's plate is read instead.
        QCOMPARE(list.currentPlate().isEmpty() ? list.model()->value(0, QStringLiteral("CarCPH")).toString() : list.currentPlate(),
                 QStringLiteral("ZJ-C3"));
        list.grab().save(QStringLiteral("/tmp/vehicles_list.png"));
        list.close();
        shop.db.close();
    }

    void moveSelectedVehicles()
    {
        Shop shop = openShop();
        addVehicle(shop, QStringLiteral("ZJ-A1"), shop.north);
        addVehicle(shop, QStringLiteral("ZJ-B2"), shop.north);
        MessageRecorder messages;
        TFrmCarList list;
        list.show();
        list.showDepartment(shop.north);
        list.grid()->selectAll();
        // Setting the current index can change the selection, so select-all is repeated after it.
        list.grid()->setCurrentIndex(list.model()->index(0, 0));
        list.grid()->selectAll();
        list.rememberForMove();
        // The message lists every selected plate and then every name, all joined by commas.
        QCOMPARE(messages.texts().last(), s("你选中车辆为: ZJ-A1,ZJ-B2,电动车,电动车, 请选择对应部门"));
        list.tvDepart->selectId(shop.south);

        DM_data->CanEditBase = false;
        // The right is checked before any confirmation is asked.
        list.moveToSelectedDepartment();
        QCOMPARE(messages.texts().last(), s("没有修改基础资料权限！"));
        DM_data->CanEditBase = true;

        list.moveToSelectedDepartment();
        // The confirmation is second to last and the success message last.
        QCOMPARE(messages.shown.at(messages.shown.size() - 2).text, s("您确认将: ZJ-A1,ZJ-B2,电动车,电动车, 等车辆移到城南门店吗?"));
        QCOMPARE(messages.texts().last(), s("部门更换成功"));
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT COUNT(*) FROM CarListInfo WHERE DepartID = ?"), {shop.south}).toInt(), 2);
        // After the move, the list shows the target department.
        QCOMPARE(list.model()->rowCount(), 2);   // the target department is listed
        list.close();
        shop.db.close();
    }

    void deleteAsksAndRefusesWhileReferenced()
    {
        Shop shop = openShop();
        addVehicle(shop, QStringLiteral("ZJ-A1"), shop.north);
        MessageRecorder messages;
        TFrmCarList list;
        list.show();
        list.showDepartment(shop.north);
        list.grid()->setCurrentIndex(list.model()->index(0, 0));
        // A rental row naming the plate blocks the delete; the confirmation comes first, then the
        // refusal.
        Sql::exec(shop.db, QStringLiteral("INSERT INTO CarRepInfo (CarCPH) VALUES ('ZJ-A1')"));
        list.btnDeleteClick();
        QCOMPARE(messages.texts(), (QStringList{s("确定要删除车辆“ZJ-A1 电动车”吗？"), s("该车辆已有租赁单，不能删除!")}));
        Sql::exec(shop.db, QStringLiteral("DELETE FROM CarRepInfo"));
        // A declined confirmation leaves the vehicle in place.
        messages.answer = false;
        list.btnDeleteClick();
        QCOMPARE(list.model()->rowCount(), 1);
        messages.answer = true;
        list.btnDeleteClick();
        QCOMPARE(messages.texts().last(), s("删除成功!"));
        QCOMPARE(list.model()->rowCount(), 0);
        list.close();
        shop.db.close();
    }

    // The picker under a plate field: a click writes the plate.
    void pickerWritesThePlate()
    {
        Shop shop = openShop();
        addVehicle(shop, QStringLiteral("ZJ-A1"), shop.north);
        addVehicle(shop, QStringLiteral("ZJ-B2"), shop.south);
        QLineEdit field;
        field.setText(QStringLiteral("b2"));
        // The picker searches at once with the field's text, "b2", which matches only ZJ-B2.
        TFrmCarPick picker(&field, false, 490);
        QCOMPARE(picker.model()->rowCount(), 1);
        QCOMPARE(picker.lblCount->text(), s("合计：1条"));
        QCOMPARE(picker.lblHint->text(), s("说明：支持车牌号、名称、颜色、过滤"));
        // An empty search lists every vehicle.
        picker.search(QString());
        QCOMPARE(picker.model()->rowCount(), 2);
        // Choosing a row writes that row's plate into the field it was opened for.
        QVERIFY(picker.choose(1));
        QCOMPARE(field.text(), QStringLiteral("ZJ-B2"));
        TFrmCarPick all(&field, true, -1);
        QCOMPARE(all.model()->column(5).caption, s("排量"));
        shop.db.close();
    }

    // A plate typed over the loaded vehicle whose look-up failed names no
    // vehicle: nothing is disposed of.
    void cleanupTypedOverPlate()
    {
        Shop shop = openShop();
        const qint64 a = addVehicle(shop, QStringLiteral("ZJ-A1"), shop.north);
        MessageRecorder messages;
        TFrmCarCarClearEdit w;
        // edtCarCPH shows the loaded vehicle, while edtCPH is the plate typed for a look-up.
        QVERIFY(w.loadVehicle(a));
        QCOMPARE(w.edtCarCPH->text(), QStringLiteral("ZJ-A1"));
        selectComboId(w.cbChuliFlag, 2);
        w.edtCPH->setText(QStringLiteral("NOPE-9"));
        // The failed look-up keeps the shown plate but leaves no vehicle to dispose of, so the
        // save is refused with the same message and the flag stays 0.
        w.lookUpPlate();
        QCOMPARE(messages.texts().last(), s("请重新输入，你输入的信息不存在.."));
        QCOMPARE(w.edtCarCPH->text(), QStringLiteral("ZJ-A1"));   // what is shown stays
        QVERIFY(!w.save(false));
        QCOMPARE(messages.texts().last(), s("请重新输入，你输入的信息不存在.."));
        QCOMPARE(load(shop, a).integer(QStringLiteral("CarFlag")), 0);
        // The window either stayed open or was not accepted.
        QVERIFY(w.isVisible() || !w.result());
        shop.db.close();
    }

    // Choosing by plate, saving with an empty date: the server's date.
    void cleanupByPlateThenViewAgain()
    {
        Shop shop = openShop();
        const qint64 a = addVehicle(shop, QStringLiteral("ZJ-A1"), shop.north);
        MessageRecorder messages;
        {
            TFrmCarCarClearEdit w;
            w.show();
            // ADMIN is no staff member, so no handler is preselected.
            QCOMPARE(w.cbChuliMan->currentData(ComboRole::StaffCode).toString(), QString());   // ADMIN is no staff member
            w.edtCPH->setText(QStringLiteral("zj-a1"));
            // The look-up ignores case and loads vehicle a.
            w.lookUpPlate();
            QCOMPARE(w.loadedRecnum(), a);
            // Saving without a disposal method is refused, and the focus moves to the method
            // combo.
            QVERIFY(!w.save(false));
            QCOMPARE(messages.texts().last(), s("清理方式不能为空!"));
            QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.cbChuliFlag));
            selectComboId(w.cbChuliFlag, 2);
            selectComboId(w.cbChuliDepart, int(shop.south));
            ComboSelectByCode(w.cbChuliMan, QStringLiteral("0001"));
            // An empty date is saved as the server's date.
            w.edtChuliDate->setDate(QDate());
            w.edtChuliMoneys->setText(QStringLiteral("80"));
            w.grab().save(QStringLiteral("/tmp/vehicles_cleanup_edit.png"));
            QVERIFY(w.save(false));
            QCOMPARE(messages.texts().last(), s("保存成功!"));
        }
        Record r = load(shop, a);
        QCOMPARE(r.integer(QStringLiteral("CarFlag")), 1);
        QCOMPARE(r.integer(QStringLiteral("ChuliFlag")), 2);
        QCOMPARE(r.date(QStringLiteral("ChuliDate")), shop.db.serverNow().date());

        // Viewing the disposed vehicle: its look-up fails, it stays and saves.
        TFrmCarCarClearEdit view;
        // A disposed vehicle still loads, with its stored method and handler.
        QVERIFY(view.loadVehicle(a));
        QCOMPARE(ComboSelectedId(view.cbChuliFlag), 2);
        QCOMPARE(view.cbChuliMan->currentData(ComboRole::StaffCode).toString(), QStringLiteral("0001"));
        // The look-up fails because the vehicle is disposed, yet the loaded vehicle stays and a
        // save updates its note.
        view.lookUpPlate();
        QCOMPARE(messages.texts().last(), s("请重新输入，你输入的信息不存在.."));
        view.memChuliNote->setPlainText(s("补充说明"));
        QVERIFY(view.save(false));
        QCOMPARE(load(shop, a).text(QStringLiteral("ChuliNote")), s("补充说明"));
        shop.db.close();
    }

    void cleanupListRestoreAndRights()
    {
        // User "0001" holds only the cleanup right, so adding, viewing and restoring are refused
        // below.
        Shop shop = openShop(QStringLiteral("0001"), {RightCleanup});
        const qint64 a = addVehicle(shop, QStringLiteral("ZJ-A1"), shop.north);
        const qint64 b = addVehicle(shop, QStringLiteral("ZJ-B2"), shop.north);
        dispose(shop.db, a, QStringLiteral("ZJ-A1"), sold(shop.north), QStringLiteral("ADMIN"));
        Disposal more = sold(shop.north);
        more.amount = Money::parse(QStringLiteral("150.5"));
        dispose(shop.db, b, QStringLiteral("ZJ-B2"), more, QStringLiteral("ADMIN"));
        MessageRecorder messages;
        TFrmCarCarClear list;
        list.show();
        // The list stays empty until a query runs.
        QCOMPARE(list.model()->rowCount(), 0);
        list.runQuery();
        QCOMPARE(list.model()->rowCount(), 2);
        // 600 + 150.50 = 750.50.
        QCOMPARE(list.lblSum->text(), s("清理金额：750.50"));
        QVERIFY(!list.button(QStringLiteral("btnPrint"))->isEnabled());   // no right 400204
        list.grid()->setCurrentIndex(list.model()->index(0, 0));
        list.grab().save(QStringLiteral("/tmp/vehicles_cleanup_list.png"));

        // Each action is refused with its own message under the "系统提示" caption.
        for (const auto &[click, message] : {std::pair{&TFrmCarCarClear::btnAddClick, s("你没有权限添加！")},
                                             std::pair{&TFrmCarCarClear::btnViewClick, s("你没有权限查看及修改！")},
                                             std::pair{&TFrmCarCarClear::btnRestoreClick, s("你没有权限恢复！")}}) {
            (list.*click)();
            QCOMPARE(messages.shown.last().caption, s("系统提示"));
            QCOMPARE(messages.texts().last(), message);
        }

        // The restore right is granted both in memory and in UserPower, as openShop does.
        DM_data->RightsList << QStringLiteral(",%1,").arg(RightRestore);
        Sql::exec(shop.db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES ('0001', ?)"), {int(RightRestore)});
        // Another workstation restored the vehicle meanwhile: reported.
        Sql::exec(shop.db, QStringLiteral("UPDATE CarListInfo SET CarFlag = 0 WHERE Recnum = ?"), {a});
        list.btnRestoreClick();
        QCOMPARE(messages.shown.at(messages.shown.size() - 2).text, s("您是否确定要恢复车辆信息？"));
        QVERIFY(messages.texts().last().startsWith(s("恢复失败")));
        QCOMPARE(list.model()->rowCount(), 1);
        list.grid()->setCurrentIndex(list.model()->index(0, 0));
        // The remaining row is vehicle b, which now restores, and its flag returns to 0.
        list.btnRestoreClick();
        QCOMPARE(messages.texts().last(), s("恢复成功!"));
        QCOMPARE(list.model()->rowCount(), 0);
        QCOMPARE(load(shop, b).integer(QStringLiteral("CarFlag")), 0);
        list.close();
        shop.db.close();
    }

    void editorScreenshot()
    {
        Shop shop = openShop();
        const qint64 id = addVehicle(shop, QStringLiteral("ZJ-A1"), shop.north);
        TFrmCarListEdit w;
        QVERIFY(w.openVehicle(id));
        w.show();
        w.grab().save(QStringLiteral("/tmp/vehicles_edit.png"));
        w.close();
        shop.db.close();
    }
};

QTEST_MAIN(TestVehicleForms)
#include "tst_vehicleforms.moc"
