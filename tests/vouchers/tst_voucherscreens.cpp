/*
 * Drives the voucher screens through their widgets against a fresh test database: the list window,
 * the issue and change window, and the import window. Each test opens a shop with one department
 * and one signed-in person, seeds vouchers through the service, then opens a screen, acts on it
 * and checks labels, colours, enabled buttons, focus and the recorded message texts. The screens
 * must be registered once in initTestCase before any registry lookup, and each test closes its
 * window before the database.
 */
#include "TestDb.h"
#include "../ui/MessageRecorder.h"

#include "core/DataModule.h"
#include "db/Sql.h"
#include "shell/ScreenRegistry.h"
#include "ui/DataGrid.h"
#include "ui/MoneyEdit.h"
#include "vouchers/VoucherScreens.h"
#include "vouchers/VoucherService.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using namespace VoucherService;

namespace {

// Turns a UTF-8 literal into a QString, so Chinese expected texts compare equal to widget texts.
QString s(const char *t) { return QString::fromUtf8(t); }

// One test's setup: the database, the id of its only department and the server's date, which every
// voucher date is offset from.
struct Shop {
    Database db;
    qint64 depart = 0;
    QDate today;
};

Shop openShop()
{
    // Aggregate initialisation fills db, the first member, from a fresh database; depart and today
    // are set below.
    Shop shop{TestDb::fresh()};
    TestDb::installDataModule(shop.db);
    shop.depart = Sql::insertId(shop.db, QStringLiteral("INSERT INTO Department (DepartCode, DepartName, DepartFlag) VALUES ('N', '北店', 0)"),
                                {}, QStringLiteral("DepartID"));
    // The only person, 'ADMIN', belongs to the new department and is signed in; the issue window
    // shows this person's name as its default handler.
    Sql::exec(shop.db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID, I_signed) VALUES ('ADMIN', '管理员', ?, 1)"),
              {shop.depart});
    // The date is taken from the server, not the local clock, so "expired" means the same thing to
    // the test and to the queries.
    shop.today = shop.db.serverNow().date();
    return shop;
}

// Issues one voucher valid from yesterday to today plus endOffset, then overwrites its state; an
// endOffset of -1 ends it yesterday, so the list shows it as expired. Flag 1 marks it used and 2
// marks it void, as the calls below note.
void addVoucher(const Shop &shop, const QString &code, int money, int endOffset = 30, int flag = 0)
{
    Values v;
    v.moneys = Money::fromInt(money);
    v.departId = shop.depart;
    v.jsrMan = QStringLiteral("ADMIN");
    v.beginDate = QDateTime(shop.today.addDays(-1), QTime(0, 0));
    v.endDate = QDateTime(shop.today.addDays(endOffset), QTime(0, 0));
    issue(shop.db, {code}, v, QStringLiteral("ADMIN"));
    Sql::exec(shop.db, QStringLiteral("UPDATE CashCouponInfo SET DjFlag = ? WHERE DjCode = ?"), {flag, code});
}

// Returns the model row holding the given voucher number, or -1 when it is absent; rows move after
// deletes, so callers look them up again each time.
int row(TFrmCashCouponInfo &w, const QString &code)
{
    for (int r = 0; r < w.model()->rowCount(); ++r)
        if (w.model()->value(r, QStringLiteral("DjCode")).toString() == code) return r;
    return -1;
}

} // namespace

class TestVoucherScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestDb::homeDir();
        // Fills the screen registry once for every test; the right checked for the list screen
        // comes from it.
        registerAllScreens();
    }

    void listStatesColoursAndTotals()
    {
        Shop shop = openShop();
        addVoucher(shop, QStringLiteral("V1"), 10);
        addVoucher(shop, QStringLiteral("V2"), 20, -1);     // expired
        addVoucher(shop, QStringLiteral("V3"), 30, 30, 1);  // used
        addVoucher(shop, QStringLiteral("V4"), 40, 30, 2);  // void
        // The list screen is registered under right 500800.
        QCOMPARE(ScreenRegistry::instance().find(QStringLiteral("TFrmCashCouponInfo"))->right, 500800);
        MessageRecorder messages;
        TFrmCashCouponInfo w;
        w.show();
        QCOMPARE(w.model()->rowCount(), 0);   // empty until "查询"
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 4);
        QCOMPARE(w.statusLabel()->text(), s("合计：4条"));
        // Issued total is 10 + 20 + 30 + 40 = 100.00; void is V4's 40.00; expired is V2's 20.00,
        // as only V2 ended before today.
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblIssued"))->text(), s("发布金额：100.00"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblVoid"))->text(), s("作废金额：40.00"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblExpired"))->text(), s("过期金额：20.00"));
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblColours"))->text(), s("颜色提示：红色已作废、蓝色为已使用、紫色已过期"));
        // The painter draws what the legend says.
        const auto colour = [&](const char *code) {
            // Reads the foreground colour of column 0 at the voucher's current row; a row with no
            // colour gives an invalid QColor.
            return w.grid()->model()->index(row(w, QString::fromLatin1(code)), 0).data(Qt::ForegroundRole).value<QColor>();
        };
        QCOMPARE(colour("V4"), QColor(Qt::red));
        QCOMPARE(colour("V3"), QColor(Qt::blue));
        // Expired rows are purple, 0x800080.
        QCOMPARE(colour("V2"), QColor(0x80, 0x00, 0x80));
        QVERIFY(!colour("V1").isValid());

        // Buttons follow the row's state.
        w.grid()->goToRow(row(w, QStringLiteral("V3")));
        // A used voucher can be neither edited nor deleted.
        QVERIFY(!w.button(QStringLiteral("btnEdit"))->isEnabled());
        QVERIFY(!w.button(QStringLiteral("btnDelete"))->isEnabled());
        w.grid()->goToRow(row(w, QStringLiteral("V4")));
        // A void voucher keeps Edit enabled; the refusal comes only on click, as shown further
        // down.
        QVERIFY(w.button(QStringLiteral("btnEdit"))->isEnabled());
        QVERIFY(!w.moreMenu()->actions().at(0)->isEnabled());   // 作废
        QVERIFY(w.moreMenu()->actions().at(1)->isEnabled());    // 反作废

        // "作废" asks, says so and shows the new state.
        w.grid()->goToRow(row(w, QStringLiteral("V1")));
        // Cleared so the texts hold only the confirmation question and the result of this void.
        messages.shown.clear();
        w.voidCurrent(true);
        QCOMPARE(messages.texts(), (QStringList{s("您是否确定要作废代金券信息？"), s("作废成功!")}));
        // The row is refreshed in place: V1 now reads 已作废 without a new query.
        QCOMPARE(w.model()->value(row(w, QStringLiteral("V1")), QStringLiteral("DjFlagName")).toString(), s("已作废"));
        // Editing a void voucher is refused with its reason.
        w.grid()->goToRow(row(w, QStringLiteral("V1")));
        w.btnEditClick();
        QCOMPARE(messages.texts().last(), s("该代金券已经作废.."));

        // "全部删除" never removes the used voucher.
        w.batchAction(BatchAction::DeleteAll);
        QCOMPARE(messages.texts().last(), s("批量操作成功!"));
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.model()->value(0, QStringLiteral("DjCode")).toString(), QStringLiteral("V3"));

        // The state filter.
        w.filterPanel()->findChild<QComboBox *>(QStringLiteral("cbState"))->setCurrentIndex(1);
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 0);
        w.close();
        shop.db.close();
    }

    void issueWindow()
    {
        Shop shop = openShop();
        addVoucher(shop, QStringLiteral("OLD"), 10);
        MessageRecorder messages;
        {
            // Key 0 opens the window for adding: add title and three tabs.
            TFrmCashCouponInfoEdit w(0);
            w.show();
            QCOMPARE(w.windowTitle(), s("代金券添加"));
            QCOMPARE(w.tabs->count(), 3);
            QCOMPARE(w.cbJsr->currentText(), s("管理员"));
            // The end date defaults to 365 days after the begin date.
            QCOMPARE(w.dtEnd->date(), w.dtBegin->date().addDays(365));
            // Save checks in this order: number, duplicate number, amount, department. Each
            // failure names the problem and, for number and amount, moves focus to that field.
            QVERIFY(!w.save());
            QCOMPARE(messages.texts().last(), s("请输入代金券号!"));
            QCOMPARE(w.focusWidget(), w.edtCode);
            w.edtCode->setText(QStringLiteral("OLD"));
            QVERIFY(!w.save());
            QCOMPARE(messages.texts().last(), s("代金券号信息重复!"));
            w.edtCode->setText(QStringLiteral("N1"));
            QVERIFY(!w.save());
            QCOMPARE(messages.texts().last(), s("请输入发行金额!"));
            QCOMPARE(w.focusWidget(), w.edtMoneys);
            w.edtMoneys->setText(QStringLiteral("50"));
            QVERIFY(!w.save());
            QCOMPARE(messages.texts().last(), s("请选择部门!"));
            w.cbDepart->setCurrentIndex(0);
            // Ticking the first store makes the voucher usable only there, which the stores()
            // check below confirms.
            w.lstStores->item(0)->setCheckState(Qt::Checked);
            QVERIFY(w.save());
            QCOMPARE(messages.texts().last(), s("保存成功!"));
        }
        QCOMPARE(stores(shop.db, QStringLiteral("N1")), QList<qint64>{shop.depart});
        {
            // A range: "7" to "12" with a prefix.
            TFrmCashCouponInfoEdit w(0);
            w.show();
            // Tab 2 issues a range: 7 to 12 gives six codes, padded to the width of the end
            // number, so R07 to R12.
            w.tabs->setCurrentIndex(2);
            w.edtPrefix->setText(QStringLiteral("R"));
            w.edtStart->setText(QStringLiteral("7"));
            QVERIFY(!w.save());
            QCOMPARE(messages.texts().last(), s("请输入号码结束段!"));
            // With a range, a missing end number is reported before the amount and focus goes to
            // the end field.
            QCOMPARE(w.focusWidget(), w.edtEnd);
            w.edtEnd->setText(QStringLiteral("12"));
            w.edtMoneys->setText(QStringLiteral("20"));
            w.cbDepart->setCurrentIndex(0);
            QVERIFY(w.save());
            QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT COUNT(*) FROM CashCouponInfo WHERE DjCode LIKE 'R%'")).toInt(), 6);
            QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT MIN(DjCode) FROM CashCouponInfo WHERE DjCode LIKE 'R%'")).toString(),
                     QStringLiteral("R07"));
        }
        {
            // A failed save is told as such and leaves nothing.
            TestDb::failOn(shop.db, QStringLiteral("DataGuanxia"), QStringLiteral("INSERT"));
            TFrmCashCouponInfoEdit w(0);
            w.show();
            w.tabs->setCurrentIndex(1);
            // Tab 1 takes one number per line, here L1 and L2.
            w.memoCodes->setPlainText(QStringLiteral("L1\nL2"));
            w.edtMoneys->setText(QStringLiteral("20"));
            w.cbDepart->setCurrentIndex(0);
            w.lstStores->item(0)->setCheckState(Qt::Checked);
            QVERIFY(!w.save());
            QVERIFY(messages.texts().contains(s("保存失败,请重新操作!")));
            // After the failure message no success message follows, and neither L voucher is left
            // in the table.
            QVERIFY(!messages.texts().mid(messages.texts().indexOf(s("保存失败,请重新操作!"))).contains(s("保存成功!")));
            QCOMPARE(Sql::scalar(shop.db, QStringLiteral("SELECT COUNT(*) FROM CashCouponInfo WHERE DjCode LIKE 'L%'")).toInt(), 0);
        }
        // Changing one voucher: no batch tabs, its stores ticked.
        const qint64 id = Sql::scalar(shop.db, QStringLiteral("SELECT DjRecnum FROM CashCouponInfo WHERE DjCode = 'N1'")).toLongLong();
        // A real key opens the change window: change title, only the single-voucher tab, and the
        // saved number, amount and store filled in.
        TFrmCashCouponInfoEdit w(id);
        w.show();
        QCOMPARE(w.windowTitle(), s("代金券修改"));
        QCOMPARE(w.tabs->count(), 1);
        QCOMPARE(w.edtCode->text(), QStringLiteral("N1"));
        QCOMPARE(w.edtMoneys->value(), std::optional<Money>(Money::fromInt(50)));
        QCOMPARE(w.lstStores->item(0)->checkState(), Qt::Checked);
        shop.db.close();
    }

    void importWindow()
    {
        Shop shop = openShop();
        TFrmCashCouponInfoDao w;
        w.show();
        QCOMPARE(w.windowTitle(), s("代金券导入"));
        QVERIFY(w.grpMode->isHidden());
        QVERIFY(w.findChild<QLabel *>(QStringLiteral("lblNote"))->text().contains(s("EXCEL不要设访问密码")));
        QCOMPARE(w.lstStores->count(), 1);
        int blue = 0;
        for (int r = 0; r < w.gridMapping->rowCount(); ++r)
            if (w.gridMapping->item(r, 0)->foreground().color() == QColor(Qt::blue)) ++blue;
        QCOMPARE(blue, 4);
        w.close();
        shop.db.close();
    }
};

QTEST_MAIN(TestVoucherScreens)
#include "tst_voucherscreens.moc"
