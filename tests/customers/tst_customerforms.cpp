/*
 * Drives the customer screens through their widgets against a fresh database: the edit form, the
 * type and gift dialog, the list opened as a picker, and the spreadsheet importer for CustomInfo.
 * openShop gives each test its own database, a data module for one operator with chosen rights,
 * one department and one customer type, and each test closes that database itself at its end.
 * addCustomer writes a customer through CustomerService::save and balanceOf reads its balance back
 * through the record store. MessageRecorder captures the messages the screens show, so tests
 * assert on their exact text.
 */
#include "TestDb.h"
#include "../ui/MessageRecorder.h"
#include "../ui/XlsxFixture.h"

#include "core/DataModule.h"
#include "shell/ScreenRegistry.h"
#include "customers/CustomerForms.h"
#include "customers/CustomerImport.h"
#include "customers/CustomerListScreen.h"
#include "customers/CustomerService.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "ui/DataGrid.h"
#include "ui/MoneyEdit.h"
#include "core/SpreadsheetImport.h"
#include "core/SpreadsheetReader.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace CustomerService;

namespace {

// The database plus the ids of the one department and one customer type that openShop creates;
// addCustomer files every customer under both.
struct Shop {
    Database db;
    qint64 depart = 0, type = 0;
};

// The rights go into both DM_data->RightsList, in the ",N," form, and UserPower, so a check
// against either source sees the same rights. The default ADMIN gets no UserPower rows at all.
Shop openShop(const QString &user = QStringLiteral("ADMIN"), const QList<int> &rights = {})
{
    Shop s{TestDb::fresh()};
    TestDb::installDataModule(s.db, user);
    // DM_data is shared state that survives between tests, so both base-data flags and the rights
    // list are reset here; typeDialogModes turns CanEditBase off later on.
    DM_data->CanEditBase = true;
    DM_data->CanDeleteBase = true;
    DM_data->RightsList.clear();
    for (int r : rights) {
        DM_data->RightsList << QStringLiteral(",%1,").arg(r);
        Sql::exec(s.db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES (?, ?)"), {user, r});
    }
    // The department name here is the one the import rows give in their department column.
    s.depart = Sql::insertId(s.db, QStringLiteral("INSERT INTO Department (DepartCode, DepartName, DepartFlag) VALUES ('D01', '总店', 0)"), {},
                             QStringLiteral("DepartID"));
    TypeValues v;
    v.name = QStringLiteral("普通");
    // The empty id makes saveType create the type. Its name "普通" is what the import rows use as
    // their customer type.
    s.type = saveType(s.db, TypeKind::CustomerType, {}, v, QStringLiteral("ADMIN"));
    return s;
}

// Saving with std::nullopt as the original makes a new row, written as ADMIN whatever operator the
// shop was opened for; save's result is the new CustomID. The balance is in whole units.
qint64 addCustomer(const Shop &s, const QString &code, int balance)
{
    Record r(&customInfo());
    r.setValue(QStringLiteral("CustomCode"), code);
    r.setValue(QStringLiteral("CustomName"), QStringLiteral("客户") + code);
    r.setValue(QStringLiteral("CustomType"), s.type);
    r.setValue(QStringLiteral("CustomTel"), QStringLiteral("13900000000"));
    r.setValue(QStringLiteral("DepartID"), s.depart);
    r.setValue(QStringLiteral("DanMoneys"), QVariant::fromValue(Money::fromInt(balance)));
    return save(s.db, std::nullopt, r, QStringLiteral("ADMIN")).toLongLong();
}

Money balanceOf(const Database &db, qint64 id)
{
    // The loaded record is dereferenced unchecked, so the id must exist.
    return RecordStore(db, customInfo()).load(id)->money(QStringLiteral("DanMoneys"));
}

// Turns UTF-8 literals into QString for the spreadsheet cells, which are QVariants.
QString s(const char *t) { return QString::fromUtf8(t); }

} // namespace

class TestCustomerForms : public QObject {
    Q_OBJECT
private slots:
    // registerAllScreens must run before listAndPicker, which expects the screen names in the
    // registry.
    void initTestCase()
    {
        TestDb::homeDir();
        registerAllScreens();
    }

    // Without right 300104 the balances are read-only as soon as the
    // customer shows, and a value forced into the box is not saved either.
    void balancesReadOnlyAtDisplay_data()
    {
        QTest::addColumn<bool>("withRight");
        QTest::newRow("without 300104") << false;
        QTest::newRow("with 300104") << true;
    }
    // Trace: loaded at 100, then the direct UPDATE makes it 130. With the right, typing 150 is +50
    // on top of what was read, giving 180; without it the typed value is ignored and 130 stays.
    void balancesReadOnlyAtDisplay()
    {
        QFETCH(bool, withRight);
        // RightChange alone lets the operator save a change; RightBalances is the one row of data
        // that differs.
        QList<int> rights{RightChange};
        if (withRight) rights << RightBalances;
        Shop shop = openShop(QStringLiteral("U1"), rights);
        const qint64 id = addCustomer(shop, QStringLiteral("K1"), 100);
        MessageRecorder messages;
        TFrmCustomListEdit w;
        QVERIFY(w.openCustomer(id, false));
        w.show();
        // input<T> finds the editor bound to a column by the column's name.
        auto *money = w.input<QLineEdit>(QStringLiteral("DanMoneys"));
        QVERIFY(money);
        QCOMPARE(money->isReadOnly(), !withRight);
        QVERIFY(w.input<QLineEdit>(QStringLiteral("CustomCode"))->isReadOnly());   // no 300105
        QVERIFY(!w.input<QLineEdit>(QStringLiteral("CustomName"))->isReadOnly());
        QVERIFY(w.btnSave->isEnabled());

        // Another workstation tops up meanwhile.
        Sql::exec(shop.db, QStringLiteral("UPDATE CustomInfo SET DanMoneys = DanMoneys + 30 WHERE CustomID = ?"), {id});
        money->setText(QStringLiteral("150"));
        w.input<QLineEdit>(QStringLiteral("CustomName"))->setText(QStringLiteral("新名"));
        QVERIFY(w.saveRecord());
        QVERIFY(messages.saw(QStringLiteral("保存成功!")));
        // The name change saved in both rows shows that the save went through without the right
        // too.
        QCOMPARE(balanceOf(shop.db, id), withRight ? Money::fromInt(180) : Money::fromInt(130));
        w.close();
        shop.db.close();
    }

    void newCustomerChecksAndViewOnly()
    {
        Shop shop = openShop();
        const qint64 id = addCustomer(shop, QStringLiteral("K1"), 0);
        MessageRecorder messages;
        {
            TFrmCustomListEdit w;
            // An empty QVariant id opens the form on a new customer, with the balance box
            // editable.
            w.openCustomer(QVariant(), false);
            w.show();
            QCOMPARE(w.windowTitle(), QStringLiteral("客户基础信息添加"));
            QVERIFY(!w.input<QLineEdit>(QStringLiteral("DanMoneys"))->isReadOnly());
            w.input<QLineEdit>(QStringLiteral("CustomCode"))->setText(QStringLiteral("K1"));
            // K1 already exists, so the duplicate check refuses it and moves focus back to the
            // code box.
            QVERIFY(!w.saveRecord());
            QCOMPARE(messages.texts().last(), QStringLiteral("客户编号重复!"));
            QCOMPARE(w.focusWidget(), w.input(QStringLiteral("CustomCode")));
            w.input<QLineEdit>(QStringLiteral("CustomCode"))->setText(QStringLiteral("K2"));
            w.input<QLineEdit>(QStringLiteral("CustomName"))->setText(QStringLiteral("张三"));
            QVERIFY(!w.saveRecord());
            QCOMPARE(messages.texts().last(), QStringLiteral("客户类型不能为空!"));
            // Index 0 picks the only type and the only department that openShop created.
            w.input<QComboBox>(QStringLiteral("CustomType"))->setCurrentIndex(0);
            w.input<QComboBox>(QStringLiteral("DepartID"))->setCurrentIndex(0);
            w.input<QLineEdit>(QStringLiteral("CustomTel"))->setText(QStringLiteral("13800000000"));
            // "保存|新增": saved, then an empty new record.
            w.btnSaveNew->click();
            QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT CustomName FROM CustomInfo WHERE CustomCode = 'K2'")).toString(),
                     QStringLiteral("张三"));
            QVERIFY(w.input<QLineEdit>(QStringLiteral("CustomCode"))->text().isEmpty());
            // After "保存|新增" the form is in New mode again, with its code box emptied.
            QCOMPARE(w.mode(), EditMode::New);
            w.close();
        }
        TFrmCustomListEdit view;
        // The second argument true opens the customer view-only: the save button is hidden and
        // canChange() is false.
        view.openCustomer(id, true);
        QVERIFY(view.windowTitle().endsWith(QStringLiteral("(查看信息)")));
        QVERIFY(view.btnSave->isHidden());
        QVERIFY(!view.canChange());
        shop.db.close();
    }

    void typeDialogModes()
    {
        Shop shop = openShop();
        MessageRecorder messages;
        // TypeKind::Gift switches the dialog's title and the header of grid column 1.
        TFrmCustomType gifts(TypeKind::Gift);
        gifts.show();
        QCOMPARE(gifts.windowTitle(), QStringLiteral("赠品管理"));
        QCOMPARE(gifts.DBGrid1->horizontalHeaderItem(1)->text(), QStringLiteral("价值(元)"));
        gifts.btnAddClick();
        QCOMPARE(gifts.state(), TFrmCustomType::State::Adding);
        // A new gift starts with an empty discount box, while a customer type starts with "1" (see
        // the end of this test).
        QVERIFY(gifts.edtDis->text().isEmpty());
        gifts.edtName->setText(QStringLiteral("头盔"));
        gifts.btnSaveClick();
        // Points are required for a gift, so the first save is refused.
        QCOMPARE(messages.texts().last(), QStringLiteral("需要积分不能为空!"));
        gifts.edtJifen->setText(QStringLiteral("200"));
        gifts.btnSaveClick();
        QCOMPARE(messages.texts().last(), QStringLiteral("信息保存成功!"));
        QCOMPARE(gifts.state(), TFrmCustomType::State::Idle);
        QCOMPARE(gifts.DBGrid1->rowCount(), 1);
        gifts.showRow(0);
        QCOMPARE(gifts.state(), TFrmCustomType::State::Showing);
        // With CanEditBase off, edit is refused and the dialog stays in Showing. CanDeleteBase is
        // still on, so the delete that follows succeeds.
        DM_data->CanEditBase = false;
        gifts.btnEditClick();
        QCOMPARE(messages.texts().last(), QStringLiteral("没有修改基础资料权限！"));
        QCOMPARE(gifts.state(), TFrmCustomType::State::Showing);
        gifts.btnDeleteClick();
        QCOMPARE(messages.texts().last(), QStringLiteral("删除成功!"));
        QCOMPARE(gifts.DBGrid1->rowCount(), 0);
        gifts.close();

        TFrmCustomType types(TypeKind::CustomerType);
        types.btnAddClick();
        QCOMPARE(types.edtDis->text(), QStringLiteral("1"));
        shop.db.close();
    }

    void listAndPicker()
    {
        Shop shop = openShop();
        addCustomer(shop, QStringLiteral("K100"), 0);
        addCustomer(shop, QStringLiteral("K200"), 0);
        // registerAllScreens must have put both keys in the registry.
        QVERIFY(ScreenRegistry::instance().has(QStringLiteral("TFrmCustomList")));
        QVERIFY(ScreenRegistry::instance().has(QStringLiteral("TFrmCustomType:1")));

        // The true argument makes the list a picker, which adds a btnSelect button.
        TFrmCustomList picker(nullptr, true);
        picker.show();
        QVERIFY(picker.button(QStringLiteral("btnSelect")));
        // The picker shows no rows until the query runs.
        QCOMPARE(picker.model()->rowCount(), 0);   // empty until "查询"
        // "200" matches K200 only, so the code filter finds a part of the code.
        picker.filterPanel()->findChild<QLineEdit *>(QStringLiteral("edtCode"))->setText(QStringLiteral("200"));
        picker.runQuery();
        QCOMPARE(picker.model()->rowCount(), 1);
        QVERIFY(picker.statusLabel()->text().contains(QStringLiteral("合计：1")));
        // A current row is needed before btnSelect can pick; the click emits picked once and
        // currentCode() reports that row's code.
        picker.grid()->setCurrentIndex(picker.grid()->model()->index(0, 0));
        QSignalSpy chosen(&picker, &TFrmCustomList::picked);
        picker.button(QStringLiteral("btnSelect"))->click();
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(picker.currentCode(), QStringLiteral("K200"));
        picker.close();
        shop.db.close();
    }

    // Good rows are kept; refused rows are reported with their reason.
    void importReportsRefusedRows()
    {
        Shop shop = openShop();
        addCustomer(shop, QStringLiteral("K1"), 0);
        // Registers the customer importer before SpreadsheetImport::run is called on CustomInfo.
        CustomerImport::registerImporter();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("customers.xlsx"));
        // The field mapping is read from the database. InitMoneys is switched on through msgflag
        // and bound to column M, the thirteenth column, which holds the opening amount.
        auto items = SpreadsheetImport::loadMapping(shop.db, QStringLiteral("CustomInfo"));
        QVERIFY(items.size() >= 13);
        for (auto &i : items)
            if (i.LField == QStringLiteral("InitMoneys")) {
                i.msgflag = true;
                i.LExcel = QStringLiteral("M");
            }
        // The opening amount of K5 becomes its balance too.
        QVERIFY(writeXlsx(file, {{QStringLiteral("Sheet1"), {
            {s("客户编号"), s("客户名称"), s("客户类型"), s("性别"), s("部门"), s("电话"), s("备用电话"), s("证件名称"), s("证件号码"),
             s("生日"), s("地址"), s("折扣"), s("初始金额")},
            {s("K2"), s("李四"), s("普通"), s("男"), s("总店"), s("13800000001"), QVariant(), s("身份证"), s("1101"), QDate(1990, 5, 6)},
            {s("K1"), s("重复"), s("普通"), s("男"), s("总店"), s("13800000002")},
            {s("K3"), s("王五"), s("金卡"), s("男"), s("总店"), s("13800000003")},
            {s("K4"), s("赵六"), s("普通"), s("女"), s("D01")},
            {s("K5"), s("钱七"), s("普通"), s("女"), s("总店"), s("13800000005"), QVariant(), QVariant(), QVariant(), QVariant(),
             QVariant(), QVariant(), 50},
        }}}));
        SpreadsheetReader reader;
        QVERIFY(reader.open(file));
        SpreadsheetImport::Options options;
        options.userId = QStringLiteral("ADMIN");
        // Reads sheet 0, rows 2 to 6: the header in row 1 is skipped and the five data rows are
        // read. Error texts use sheet row numbers, so the K1 row, the third in the sheet, is
        // reported as row 3.
        const auto result = SpreadsheetImport::run(shop.db, reader, 0, QStringLiteral("CustomInfo"), items, 2, 6, options);
        // K2 and K5 are saved. K1 is a duplicate, "金卡" is no existing type, and K4 has no
        // telephone.
        QCOMPARE(result.imported, 2);
        QCOMPARE(result.failed, 3);
        QCOMPARE(result.errors.at(0), QStringLiteral("第 3 行：客户编号重复!"));
        QCOMPARE(result.errors.at(1), QStringLiteral("第 4 行：客户类型“金卡”不存在"));
        QCOMPARE(result.errors.at(2), QStringLiteral("第 5 行：客户电话不能为空!"));
        // The refused duplicate leaves the K1 already there untouched, still holding its name from
        // addCustomer.
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT CustomName FROM CustomInfo WHERE CustomCode = 'K1'")).toString(),
                 QStringLiteral("客户K1"));
        QCOMPARE(Money::fromVariant(Sql::scalar(shop.db, QStringLiteral("SELECT DanMoneys FROM CustomInfo WHERE CustomCode = 'K5'"))),
                 Money::fromInt(50));
        // The import records options.userId as InputMan.
        QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT InputMan FROM CustomInfo WHERE CustomCode = 'K2'")).toString(),
                 QStringLiteral("ADMIN"));
        shop.db.close();
    }
};

QTEST_MAIN(TestCustomerForms)
#include "tst_customerforms.moc"
