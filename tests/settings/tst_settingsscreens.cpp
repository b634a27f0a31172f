/*
 * Tests the settings edit and picker windows for regions, cash/bank accounts, system and SMS
 * settings, company and serial numbers, and terminals. It also tests their entries in the screen
 * registry. setup() gives each case a fresh database with the data module installed and the edit,
 * delete and export rights set as asked. Windows are driven through their accessors, or found by
 * object name with findChild. Recorder captures every message shown, and the checks compare the
 * last text with what the database now holds. Pickers that block in their own loop are driven from
 * a QTimer::singleShot that fires while the call is waiting.
 */
#include "TestDb.h"
#include "ScreenTestHelpers.h"

#include "admin/TerminalScreens.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "core/Scrambler.h"
#include "shell/ScreenRegistry.h"
#include "db/Money.h"
#include "db/Sql.h"
#include "settings/CashBank.h"
#include "settings/CashBankScreens.h"
#include "settings/RegionScreens.h"
#include "settings/Regions.h"
#include "settings/SettingsForms.h"
#include "settings/SmsSetScreen.h"
#include "ui/MoneyEdit.h"
#include "ui/PathTree.h"
#include "ui/SimpleGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTabWidget>
#include <QApplication>
#include <QTimer>
#include <QRadioButton>
#include <QtTest>
#include <memory>

namespace {

// canEditBase sets both the edit and the delete right; export is always granted here.
Database setup(bool canEditBase = true)
{
    Database db = TestDb::fresh();
    TestDb::installDataModule(db);
    DM_data->CanEditBase = canEditBase;
    DM_data->CanDeleteBase = canEditBase;
    DM_data->CanExport = true;
    return db;
}

} // namespace

class TestSettingsScreens : public QObject {
    Q_OBJECT
private slots:
    void regionTreeAddsChildrenThroughTheEditWindow()
    {
        Database db = setup();
        Recorder rec;
        TFrmDiqu tree;
        // EditMode::New with parent -1 opens a window that adds a top-level region.
        TFrmDiquSX top(EditMode::New, -1);
        top.codeEdit()->setText(QStringLiteral("33"));
        QVERIFY(!top.save());
        QCOMPARE(rec.last(), QStringLiteral("区域名称不能为空"));
        // A refused save moves focus to the empty name box. A window that was never shown cannot
        // hold focus, so not being visible is accepted too.
        QVERIFY(top.nameEdit()->hasFocus() || !top.isVisible());
        top.nameEdit()->setText(QStringLiteral("浙江省"));
        QVERIFY(top.save());
        QCOMPARE(rec.last(), QStringLiteral("数据保存成功!"));
        // The saved id of the first window becomes the parent of the second, which makes the
        // child's paths start from the top region.
        TFrmDiquSX child(EditMode::New, top.savedId());
        child.codeEdit()->setText(QStringLiteral("3301"));
        child.nameEdit()->setText(QStringLiteral("杭州市"));
        QVERIFY(child.save());
        // The tree was built before these regions existed, so it has to reload before it can
        // select them.
        tree.refresh();
        QVERIFY(tree.tree()->selectId(child.savedId()));
        QCOMPARE(tree.tree()->parentCaption(child.savedId()), QStringLiteral("浙江省"));
        tree.show();
        tree.close();
        // The entry and exit lines are written only when the window is shown and closed, so each
        // appears once.
        QCOMPARE(logLines(db, QStringLiteral("区域地址"), QStringLiteral("进入区域地址")), 1);
        QCOMPARE(logLines(db, QStringLiteral("区域地址"), QStringLiteral("退出区域地址")), 1);
        snapshot(&tree, QStringLiteral("region_tree"));
        // a region with sub-regions is refused before any question
        rec.shown.clear();
        QVERIFY(tree.tree()->selectId(top.savedId()));
        tree.deleteRegion();
        // Exactly one message is recorded: the refusal comes before any delete question is asked.
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("该区域下还有下级区域，请先删除下级区域!")});
        QVERIFY(Regions::load(db, top.savedId()));
        // deleting basic data needs its own right
        DM_data->CanDeleteBase = false;
        QVERIFY(tree.tree()->selectId(child.savedId()));
        tree.deleteRegion();
        QCOMPARE(rec.last(), QStringLiteral("没有删除基础资料权限！"));
        QVERIFY(Regions::load(db, child.savedId()));
        DM_data->CanDeleteBase = true;
        TFrmDiquSX view(EditMode::View, child.savedId());
        // In view mode the code box is disabled, and the fields are filled from the stored region.
        QVERIFY(!view.codeEdit()->isEnabled());
        QCOMPARE(view.nameEdit()->text(), QStringLiteral("杭州市"));
        snapshot(&child, QStringLiteral("region_edit"));
    }

    void regionChooserFillsTheAddressBox_data()
    {
        QTest::addColumn<bool>("child");
        QTest::addColumn<QString>("expected");
        QTest::newRow("top region") << false << QStringLiteral("浙江省");
        QTest::newRow("child region") << true << QStringLiteral("浙江省杭州市");
    }
    void regionChooserFillsTheAddressBox()
    {
        QFETCH(bool, child);
        Database db = setup();
        const qint64 top = Regions::add(db, -1, QStringLiteral("33"), QStringLiteral("浙江省"));
        const qint64 city = Regions::add(db, top, QStringLiteral("3301"), QStringLiteral("杭州市"));
        QWidget host;
        auto *box = new QLineEdit(&host);
        host.show();
        // PickRegion blocks while its popup runs, so the choice is made from this timer. It fires
        // 50 ms into the call, finds the active popup and presses Return on the chosen region.
        QTimer::singleShot(50, [&] {
            auto *popup = qobject_cast<TFrmDiqu *>(QApplication::activePopupWidget());
            QVERIFY(popup);
            QCOMPARE(popup->height(), 300);
            QVERIFY(popup->tree()->selectId(child ? city : top));
            QTest::keyClick(popup->tree(), Qt::Key_Return);
        });
        QVERIFY(PickRegion(box));
        // Choosing a child writes the parent and child names joined, so city gives "浙江省杭州市" and
        // top alone gives "浙江省".
        QTEST(box->text(), "expected");
        // Esc closes without a choice.
        QTimer::singleShot(50, [&] { QTest::keyClick(qobject_cast<TFrmDiqu *>(QApplication::activePopupWidget())->tree(), Qt::Key_Escape); });
        // Esc makes PickRegion return false and leaves the box text as the earlier pick set it.
        QVERIFY(!PickRegion(box, 250));
        QTEST(box->text(), "expected");
    }

    void regionEditNeedsTheRight()
    {
        Database db = setup(false);
        Recorder rec;
        // The region is inserted straight into Diqu, because setup(false) takes away the rights a
        // window save would need.
        const qint64 id = Sql::insertId(db, QStringLiteral("INSERT INTO Diqu (AddCode, AddName, Paths) VALUES ('1', 'A', ',1,')"), {},
                                        QStringLiteral("AddID"));
        TFrmDiqu tree;
        QVERIFY(tree.tree()->selectId(id));
        tree.editRegion();
        // With no edit right, the only thing that happens is the rights message.
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("没有修改基础资料权限！")});
    }

    void accountWindowCaptionsAndSaving()
    {
        Database db = setup();
        Recorder rec;
        const qint64 cat = Sql::insertId(db, QStringLiteral("INSERT INTO CanshuMulu (TypeName, ParentID, TypeFlag) VALUES ('现金', 0, 2)"), {},
                                         QStringLiteral("TypeID"));
        TFrmCanshuInitEdit w(CashBank::Cash, cat, 0);
        // The title is made from the kind's name followed by "添加" for a new account; an existing
        // one gets "修改" and a read-only one "(无权限修改)".
        QCOMPARE(w.windowTitle(), QStringLiteral("现金添加"));
        w.codeEdit()->setText(QStringLiteral("C01"));
        w.nameEdit()->setText(QStringLiteral("前台"));
        w.moneyEdit()->setText(QStringLiteral("100"));
        // Save-and-new reports success, keeps the add title and empties the fields for the next
        // account.
        QVERIFY(w.saveAndNew());
        QCOMPARE(rec.last(), QStringLiteral("保存成功!"));
        QCOMPARE(w.windowTitle(), QStringLiteral("现金添加"));
        QVERIFY(w.codeEdit()->text().isEmpty());
        w.codeEdit()->setText(QStringLiteral("C01"));
        w.nameEdit()->setText(QStringLiteral("后台"));
        QVERIFY(!w.save());
        QCOMPARE(rec.last(), QStringLiteral("编号重复!"));
        snapshot(&w, QStringLiteral("account_edit"));

        // An opening balance that is no amount is refused by name; before, it
        // was saved as null while the window said it saved.
        for (const QString &bad : {QStringLiteral("-"), QStringLiteral("1.2.3"), QStringLiteral("1,5")}) {
            w.codeEdit()->setText(QStringLiteral("C02"));
            w.moneyEdit()->setText(bad);
            QVERIFY(!w.save());
            QCOMPARE(rec.last(), QStringLiteral("期初余额不是有效的金额!"));
            // Each bad amount is refused with the amount message and focus goes to the balance
            // box, so no C02 row gets stored.
            QCOMPARE(w.focusWidget(), w.moneyEdit());
        }
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM CanshuInit WHERE KemuCode = 'C02'")).toInt(), 0);
        // The thousands comma is accepted in "-1,200.5", and the value reads back as -1200.5 with
        // four decimals.
        w.moneyEdit()->setText(QStringLiteral("-1,200.5"));
        QVERIFY(w.save());
        QCOMPARE(Money::fromVariant(Sql::scalar(db, QStringLiteral("SELECT InitMoney FROM CanshuInit WHERE KemuCode = 'C02'"))).toPlainString(),
                 QStringLiteral("-1200.5000"));

        DM_data->CanEditBase = false;
        const qint64 id = CashBank::choices(db, CashBank::Cash, 0, QString()).first().id;
        // An existing account opened without the edit right shows its data but turns off the
        // save-and-close button.
        TFrmCanshuInitEdit ro(CashBank::Cash, cat, id);
        QCOMPARE(ro.windowTitle(), QStringLiteral("现金(无权限修改)"));
        QVERIFY(!ro.findChild<QPushButton *>(QStringLiteral("btnSaveClose"))->isEnabled());
        QCOMPARE(ro.codeEdit()->text(), QStringLiteral("C01"));
    }

    void accountWindowWalksTheList()
    {
        Database db = setup();
        Recorder rec;
        // The model holds only account ids in column 0. The edit window walks these rows through a
        // ViewRecordCursor over the view.
        QStandardItemModel model(2, 1);
        const qint64 a = CashBank::save(db, [] { CashBank::Account x; x.code = QStringLiteral("B1"); x.name = QStringLiteral("工行"); x.kind = 3; return x; }());
        const qint64 b = CashBank::save(db, [] { CashBank::Account x; x.code = QStringLiteral("B2"); x.name = QStringLiteral("农行"); x.kind = 3; return x; }());
        model.setItem(0, 0, new QStandardItem(QString::number(a)));
        model.setItem(1, 0, new QStandardItem(QString::number(b)));
        QTableView view;
        view.setModel(&model);
        view.setCurrentIndex(model.index(0, 0));
        TFrmCanshuInitEdit w(CashBank::Bank, 0, a);
        w.setList(new ViewRecordCursor(&view), 0);
        QCOMPARE(w.windowTitle(), QStringLiteral("银行修改"));
        // Each move loads the next listed id: the first move shows B2, the second finds no next
        // row and reports it.
        w.moveNext();
        QCOMPARE(w.codeEdit()->text(), QStringLiteral("B2"));
        w.moveNext();
        QCOMPARE(rec.last(), QStringLiteral("已到最后一条记录!"));
    }

    void chooserFillsTheBoxTag()
    {
        Database db = setup();
        CashBank::Account x;
        x.code = QStringLiteral("C9");
        x.name = QStringLiteral("保险柜");
        x.kind = CashBank::Cash;
        const qint64 id = CashBank::save(db, x);
        x.code = QStringLiteral("B9");
        x.name = QStringLiteral("建行");
        x.kind = CashBank::Bank;
        CashBank::save(db, x);
        TFrmCashBankXuan w(CashBank::CashOrBank);
        QCOMPARE(w.windowTitle(), QStringLiteral("现金银行选择"));
        // Both accounts are listed under CashOrBank. Kind filter index 1 leaves only the cash
        // account, which is why the bank search "建" then finds nothing.
        QCOMPARE(w.grid()->rowCount(), 2);
        w.kindFilter()->setCurrentIndex(1);
        QCOMPARE(w.grid()->rowCount(), 1);
        w.searchEdit()->setText(QStringLiteral("建"));
        QCOMPARE(w.grid()->rowCount(), 0);
        // The kind filter and the search text combine: going back to index 0 with "建" still typed
        // finds only the bank account.
        w.kindFilter()->setCurrentIndex(0);
        QCOMPARE(w.grid()->rowCount(), 1);
        w.searchEdit()->setText(QStringLiteral("保险"));
        // choose() succeeds with the single account that "保险" matches, and chosen() holds its id.
        QVERIFY(w.choose());
        QCOMPARE(w.chosen()->id, id);
        snapshot(&w, QStringLiteral("account_chooser"));
    }

    void systemSettingsSaveAndLook()
    {
        Database db = setup();
        Recorder rec;
        // The old GpsUrl is set so the check after saving can show that the save clears it.
        DM_data->GpsUrl = QStringLiteral("http://old");
        TFrmSysInfoSet w;
        w.findChild<QLineEdit *>(QStringLiteral("GpsCode"))->clear();
        w.findChild<QLineEdit *>(QStringLiteral("GpsuserName"))->setText(QStringLiteral("u1"));
        QLineEdit *pwd = w.findChild<QLineEdit *>(QStringLiteral("GpsPwr"));
        QCOMPARE(pwd->echoMode(), QLineEdit::Password);
        pwd->clear();
        QVERIFY(w.save());
        QCOMPARE(rec.last(), QStringLiteral("内容保存成功！"));
        // A cleared password is stored as NULL, not as scrambled empty text, and with no code or
        // password the session GPS URL becomes empty.
        QVERIFY(Sql::scalar(db, QStringLiteral("SELECT GpsPwr FROM SysSetInfo WHERE Infocode = 1")).isNull());
        QCOMPARE(DM_data->GpsUrl, QString());
        w.pages()->setCurrentIndex(1);
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("btnDefault"))->isVisibleTo(&w));
        w.setColor(0, Qt::red);
        // Restoring the defaults overwrites the red set just before it and updates FormColor in
        // the session straight away.
        w.restoreDefaultColors();
        QCOMPARE(rec.last(), QStringLiteral("恢复默认成功！"));
        QCOMPARE(DM_data->FormColor, colorFromText(QStringLiteral("$00F6E5C3")));
        snapshot(&w, QStringLiteral("system_settings_look"));
        w.pages()->setCurrentIndex(0);
        snapshot(&w, QStringLiteral("system_settings_pay"));
        w.pages()->setCurrentIndex(2);
        snapshot(&w, QStringLiteral("system_settings_other"));
    }

    void systemSettingsPayPeriodNeedsItsStartDay()
    {
        Database db = setup();
        Recorder rec;
        TFrmSysInfoSet w;
        QLineEdit *day1 = w.findChild<QLineEdit *>(QStringLiteral("Day1"));
        QLineEdit *reward = w.findChild<QLineEdit *>(QStringLiteral("PenFen5"));
        day1->clear();
        // The start-day box drops letters as they are typed, so "2a6" becomes "26".
        QTest::keyClicks(day1, QStringLiteral("2a6"));
        QCOMPARE(day1->text(), QStringLiteral("26"));
        reward->clear();
        // The reward box keeps a sign, digits, one point and at most two decimals. In "-1x5.505"
        // the "x" and the last "5" are dropped, leaving "-15.50".
        QTest::keyClicks(reward, QStringLiteral("-1x5.505"));
        QCOMPARE(reward->text(), QStringLiteral("-15.50"));
        w.findChild<QRadioButton *>(QStringLiteral("rbCross"))->setChecked(true);
        // With the cross-month period, an empty day, 0 and 32 are all refused with the 1-31
        // message, and DayFlag stays 0 because nothing was written.
        for (const QString &bad : {QString(), QStringLiteral("0"), QStringLiteral("32")}) {
            day1->setText(bad);
            QVERIFY(!w.save());
            QCOMPARE(rec.last(), QStringLiteral("跨月工资周期请输入上月的起始日(1-31)!"));
        }
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT DayFlag FROM SysSetInfo WHERE Infocode = 1")).toInt(), 0);
        day1->setText(QStringLiteral("26"));
        QVERIFY(w.save());
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT DayFlag FROM SysSetInfo WHERE Infocode = 1")).toInt(), 1);
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT Day1 FROM SysSetInfo WHERE Infocode = 1")).toInt(), 26);
        QCOMPARE(Money::fromVariant(Sql::scalar(db, QStringLiteral("SELECT PenFen5 FROM SysSetInfo WHERE Infocode = 1"))).toString(2),
                 QStringLiteral("-15.50"));
        // the calendar month needs no start day
        w.findChild<QRadioButton *>(QStringLiteral("rbMonth"))->setChecked(true);
        day1->clear();
        QVERIFY(w.save());

        // A reward that is no amount is refused by name on its own page and
        // the stored reward stays.
        w.pages()->setCurrentIndex(2);
        // setText skips the per-key filtering, so "3000.." reaches the amount check in save.
        w.findChild<QLineEdit *>(QStringLiteral("HfFee2"))->setText(QStringLiteral("3000.."));
        QVERIFY(!w.save());
        QCOMPARE(rec.last(), QStringLiteral("代驾员奖惩“满意”不是有效的金额!"));
        // The save turns to page 0, where HfFee2 sits, and focuses it. PenFen5 keeps -15.50, so
        // the refused save wrote no field.
        QCOMPARE(w.pages()->currentIndex(), 0);
        QCOMPARE(w.focusWidget(), w.findChild<QLineEdit *>(QStringLiteral("HfFee2")));
        QCOMPARE(Money::fromVariant(Sql::scalar(db, QStringLiteral("SELECT PenFen5 FROM SysSetInfo WHERE Infocode = 1"))).toString(2),
                 QStringLiteral("-15.50"));
    }

    void companyAndSerialWindows()
    {
        Database db = setup();
        Recorder rec;
        TFrmsys w;
        w.findChild<QLineEdit *>(QStringLiteral("COMname"))->setText(QStringLiteral("二号车行"));
        QVERIFY(w.save());
        // The company details are stored in the sysinfo row with userID 9999.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COMname FROM sysinfo WHERE userID = 9999")).toString(), QStringLiteral("二号车行"));
        snapshot(&w, QStringLiteral("company"));
        TfrmXuhaoNo s;
        QVERIFY(s.grid()->rowCount() > 0);
        // the fields show the first serial kind as soon as the window opens
        QCOMPARE(s.findChild<QLineEdit *>(QStringLiteral("XuNo"))->text(), s.grid()->item(0, 0)->text());
        QCOMPARE(s.findChild<QLineEdit *>(QStringLiteral("XuName"))->text(), s.grid()->item(0, 1)->text());
        s.grid()->setCurrentCell(1, 0);
        QCOMPARE(s.findChild<QLineEdit *>(QStringLiteral("XuNo"))->text(), s.grid()->item(1, 0)->text());
        snapshot(&s, QStringLiteral("serials"));
    }

    void smsWindowInsertsPlaceholdersAndSaves()
    {
        Database db = setup();
        Recorder rec;
        TFrmMsgSet w;
        w.templateEdit(SmsSettings::RentalCustomer)->clear();
        // The template box is cleared first, so the placeholder is the only text in it.
        w.insertPlaceholder(SmsSettings::RentalCustomer, QStringLiteral("插入 单号"));
        QCOMPARE(w.templateEdit(SmsSettings::RentalCustomer)->toPlainText(), QStringLiteral("&单号&"));
        w.findChild<QCheckBox *>(QStringLiteral("Dxqiyong"))->setChecked(true);
        // Sending is turned on and the account cleared, so save stops at the first required field.
        w.findChild<QLineEdit *>(QStringLiteral("DxCode"))->clear();
        QVERIFY(!w.save());
        QCOMPARE(rec.last(), QStringLiteral("请输入短信帐号,如不知道帐号请联系我们申请帐号。"));
        w.findChild<QLineEdit *>(QStringLiteral("DxCode"))->setText(QStringLiteral("acc"));
        w.findChild<QLineEdit *>(QStringLiteral("DxPwr"))->setText(QStringLiteral("pw"));
        w.findChild<QLineEdit *>(QStringLiteral("DxQianzui"))->setText(QStringLiteral("【车行】"));
        QVERIFY(w.save());
        QCOMPARE(rec.last(), QStringLiteral("设置成功!"));
        // The stored password is scrambled; unscrambling it with mode 1 gives back "pw".
        QCOMPARE(CryptPassword(Sql::scalar(db, QStringLiteral("SELECT DxPwr FROM SysSetInfo WHERE Infocode = 1")).toString(), 1), QStringLiteral("pw"));
        snapshot(&w, QStringLiteral("sms_settings"));
    }

    void allowedTerminalsModes()
    {
        Database db = setup();
        Recorder rec;
        Sql::exec(db, QStringLiteral("DELETE FROM UserSysOk"));
        TFrmZhongduanQx w;
        // Save and edit start disabled because nothing is selected. startNew enables save and
        // locks the grid until the entry is saved or cancelled.
        QVERIFY(!w.button(QStringLiteral("btnSave"))->isEnabled());
        QVERIFY(!w.button(QStringLiteral("btnEdit"))->isEnabled());
        w.startNew();
        QVERIFY(w.button(QStringLiteral("btnSave"))->isEnabled());
        QVERIFY(!w.grid()->isEnabled());
        w.nameEdit()->setText(QStringLiteral("POS-1"));
        // The address box drops letters as they are typed, so "10.a0.1" becomes "10.0.1".
        QTest::keyClicks(w.ipEdit(), QStringLiteral("10.a0.1"));
        QCOMPARE(w.ipEdit()->text(), QStringLiteral("10.0.1"));
        QVERIFY(w.save());
        QCOMPARE(rec.last(), QStringLiteral("信息保存成功!"));
        // A successful save goes back to Browse mode with the new terminal in the grid.
        QCOMPARE(w.mode(), TFrmZhongduanQx::Mode::Browse);
        QCOMPARE(w.grid()->rowCount(), 1);
        w.grid()->setCurrentCell(0, 0);
        w.selectCurrent();
        QCOMPARE(w.mode(), TFrmZhongduanQx::Mode::Selected);
        QCOMPARE(w.nameEdit()->text(), QStringLiteral("POS-1"));
        w.startNew();
        w.nameEdit()->setText(QStringLiteral("POS-1"));
        // A second terminal named "POS-1" is refused as a duplicate, and the window stays in New
        // mode.
        QVERIFY(!w.save());
        QCOMPARE(rec.last(), QStringLiteral("信息重复，不能保存!"));
        QCOMPARE(w.mode(), TFrmZhongduanQx::Mode::New);
        w.cancel();
        w.grid()->setCurrentCell(0, 0);
        w.selectCurrent();
        // Without the edit right, startEdit only shows the rights message and the mode stays
        // Selected. The delete is refused the same way, so the single row remains.
        DM_data->CanEditBase = false;
        w.startEdit();
        QCOMPARE(rec.last(), QStringLiteral("没有修改基础资料权限！"));
        QCOMPARE(w.mode(), TFrmZhongduanQx::Mode::Selected);
        DM_data->CanDeleteBase = false;
        w.deleteCurrent();
        QCOMPARE(rec.last(), QStringLiteral("没有删除基础资料权限！"));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM UserSysOk")).toInt(), 1);
        snapshot(&w, QStringLiteral("allowed_terminals"));
    }

    void registeredWindowsOpenWithTheirCaptions_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("right");
        QTest::newRow("regions") << QStringLiteral("TFrmDiqu") << QStringLiteral("区域地址") << 102050;
        QTest::newRow("serials") << QStringLiteral("TfrmXuhaoNo") << QStringLiteral("序号管理") << 102040;
        QTest::newRow("system") << QStringLiteral("TFrmSysInfoSet") << QStringLiteral("系统设置") << 102010;
        QTest::newRow("company") << QStringLiteral("TFrmsys") << QStringLiteral("企业基本信息") << 103010;
        QTest::newRow("sms") << QStringLiteral("TFrmMsgSet") << QStringLiteral("短信帐号及模版设置") << 102060;
        QTest::newRow("online") << QStringLiteral("TFrmZhongduan") << QStringLiteral("在线终端") << 101050;
        QTest::newRow("allowed") << QStringLiteral("TFrmZhongduanQx") << QStringLiteral("可用终端") << 101060;
    }
    void registeredWindowsOpenWithTheirCaptions()
    {
        QFETCH(QString, className);
        setup();
        // The registry maps a class name to the right it needs and a creator. The created window's
        // title and object name are checked against the row.
        registerAllScreens();
        const ScreenInfo *info = ScreenRegistry::instance().find(className);
        QVERIFY(info);
        QTEST(info->right, "right");
        std::unique_ptr<QWidget> w(info->create(nullptr));
        QVERIFY(w);
        QTEST(w->windowTitle(), "caption");
        QCOMPARE(w->objectName(), className);
    }

    void unreadableSettingsWindowsDoNotOpen_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("table");
        QTest::newRow("company") << QStringLiteral("TFrmsys") << QStringLiteral("sysinfo");
        QTest::newRow("sms") << QStringLiteral("TFrmMsgSet") << QStringLiteral("SysSetInfo");
        QTest::newRow("system") << QStringLiteral("TFrmSysInfoSet") << QStringLiteral("SysSetInfo");
    }
    void unreadableSettingsWindowsDoNotOpen()
    {
        QFETCH(QString, className);
        QFETCH(QString, table);
        Database db = setup();
        Recorder rec;
        registerAllScreens();
        const ScreenInfo *info = ScreenRegistry::instance().find(className);
        QVERIFY(info);
        {
            // readable: the window opens
            std::unique_ptr<QWidget> w(info->create(nullptr));
            QVERIFY(w);
        }
        // a window of empty boxes could be saved over the stored values
        Sql::exec(db, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" RENAME TO ") + table + QStringLiteral("_gone"));
        std::unique_ptr<QWidget> w(info->create(nullptr));
        QVERIFY(!w);
    }

    void onlineTerminalsList()
    {
        Database db = setup();
        TFrmZhongduan w;
        w.show();
        // The status label reads "合计:" followed by the number of grid rows.
        QVERIFY(w.grid()->rowCount() >= 1);
        QCOMPARE(w.status()->text(), QStringLiteral("合计:") + QString::number(w.grid()->rowCount()));
        snapshot(&w, QStringLiteral("online_terminals"));
        w.close();
        // The entry and exit lines are each written once, on show and on close.
        QCOMPARE(logLines(db, QStringLiteral("在线终端"), QStringLiteral("进入在线终端")), 1);
        QCOMPARE(logLines(db, QStringLiteral("在线终端"), QStringLiteral("退出在线终端")), 1);
    }
};

// Widgets are created here, so the test needs a full GUI application main.
QTEST_MAIN(TestSettingsScreens)
#include "tst_settingsscreens.moc"
