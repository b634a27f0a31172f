/*
 * Tests the settings data layer against a fresh test database in each case. It covers dictionary
 * values, regions, parameters, serial numbers, system and SMS settings, company details and
 * cash/bank accounts. Each slot seeds its own rows with Sql::exec or the helpers in the anonymous
 * namespace. It then calls the settings functions directly and checks both their results and the
 * stored rows. Refusals arrive as DbError or InputError exceptions, and refusal() turns a DbError
 * into its message text so a check can compare it. Cases that touch SysSetInfo first install the
 * data module and make sure the Infocode 1 row exists, because the saves and the checks read that
 * row.
 */
#include "TestDb.h"
#include "core/LoginService.h"

#include "core/AppPaths.h"
#include "core/DataModule.h"
#include "core/IniFile.h"
#include "core/Scrambler.h"
#include "db/DbError.h"
#include "db/Sql.h"
#include "settings/BasicSettings.h"
#include "settings/CashBank.h"
#include "settings/Dictionary.h"
#include "settings/InputError.h"
#include "settings/Regions.h"
#include "settings/SettingsDemo.h"
#include "settings/SmsSettings.h"

#include <QtTest>

namespace {

// Adds the Infocode 1 row only when it is missing, so calling this twice, or on a database that
// already has the row, leaves exactly one row.
void ensureSettingsRows(const Database &db)
{
    Sql::exec(db, QStringLiteral("INSERT INTO SysSetInfo (Infocode) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM SysSetInfo WHERE Infocode = 1)"));
}

// Creates dictionary category itemId only if no row has that ItemID yet, so a category the fresh
// database already seeds keeps its seeded name.
void ensureCategory(const Database &db, int itemId, const QString &name)
{
    Sql::exec(db, QStringLiteral("INSERT INTO SBItem (ItemID, ItemName) SELECT ?, ? WHERE NOT EXISTS (SELECT 1 FROM SBItem WHERE ItemID = ?)"),
              {itemId, name, itemId});
}

// The message a call refuses with, empty when it passes.
template <typename Fn>
QString refusal(Fn &&fn)
{
    // Only DbError is caught here; an InputError or any other exception leaves this helper and
    // fails the test slot, which keeps input checks from being mistaken for database refusals.
    try {
        fn();
    } catch (const DbError &e) {
        return e.message();
    }
    // An empty QString means the call went through, so a check against QString() asserts that no
    // refusal happened.
    return {};
}

// Adds a top-level category (ParentID 0) and returns the TypeID the database assigned, read back
// through Sql::insertId.
qint64 addCategory(const Database &db, const QString &name, int flag)
{
    return Sql::insertId(db, QStringLiteral("INSERT INTO CanshuMulu (TypeName, ParentID, TypeFlag) VALUES (?, 0, ?)"), {name, flag},
                         QStringLiteral("TypeID"));
}

// Builds an account with only the fields the checks need; with the defaults, an account is a cash
// account in category 1.
CashBank::Account account(const QString &code, const QString &name, int kind = CashBank::Cash, qint64 typeId = 1)
{
    CashBank::Account a;
    a.code = code;
    a.name = name;
    a.kind = kind;
    a.typeId = typeId;
    return a;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // Clearing SBItemValue for category 77 first makes numbering start at 1 no matter what the
    // fresh database seeds.
    void dictionaryNumbersNewValuesAndRefusesDuplicates()
    {
        Database db = TestDb::fresh();
        ensureCategory(db, 77, QStringLiteral("测试类别"));
        Sql::exec(db, QStringLiteral("DELETE FROM SBItemValue WHERE ItemID = 77"));
        // The text is trimmed before storing: " 红色 " is kept as "红色" and gets number 1. A blank "
        // " trims to nothing, is not stored and returns 0.
        QCOMPARE(Dictionary::addValue(db, 77, QStringLiteral(" 红色 ")), 1);
        QCOMPARE(Dictionary::addValue(db, 77, QStringLiteral("蓝色")), 2);
        QCOMPARE(Dictionary::addValue(db, 77, QStringLiteral("  ")), 0);
        // The duplicate check compares the trimmed form, so "红色" clashes with the " 红色 " stored
        // earlier.
        QCOMPARE(refusal([&] { Dictionary::addValue(db, 77, QStringLiteral("红色")); }), QStringLiteral("数据重复，请重新输入!"));
        const auto vals = Dictionary::values(db, 77);
        QCOMPARE(vals.size(), 2);
        QCOMPARE(vals.first().text, QStringLiteral("红色"));
        // 3 is simply the flags value a newly added value reads back with.
        QCOMPARE(vals.first().flags, 3);
        // A change keeps the text unique but may keep its own text.
        QCOMPARE(refusal([&] { Dictionary::changeValue(db, 77, 2, QStringLiteral("红色")); }), QStringLiteral("数据重复，请重新输入!"));
        // Value 1 already holds "红色", so renaming it to the same text is not counted as a
        // duplicate of itself.
        QCOMPARE(refusal([&] { Dictionary::changeValue(db, 77, 1, QStringLiteral("红色")); }), QString());
        Dictionary::changeValue(db, 77, 2, QStringLiteral("深蓝"));
        QCOMPARE(Dictionary::values(db, 77).last().text, QStringLiteral("深蓝"));
        // Numbers are never reused after a delete of the last value but the gap stays.
        Dictionary::deleteValue(db, 77, 1);
        // Values 1 and 2 have existed, and value 1 was deleted, yet the next number is 3.
        // Numbering follows the highest number used so far, not the count of values.
        QCOMPARE(Dictionary::addValue(db, 77, QStringLiteral("绿色")), 3);
    }

    // Each row names a dictionary category, SQL that makes another table use value 1 ("值一") of
    // that category, and the refusal text. The text names the table in use and its row count.
    void dictionaryRefusesDeletingAValueInUse_data()
    {
        QTest::addColumn<int>("itemId");
        QTest::addColumn<QString>("useSql");
        QTest::addColumn<QString>("expected");
        // Staff posts are matched by value number: C_dutyS holds 1, the number of "值一".
        QTest::newRow("staff post by number") << 2 << QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, C_dutyS) VALUES ('P1', '张三', 1)")
                                              << QStringLiteral("该数据已被使用（人员信息 1 条），不能删除!");
        // Vehicle colours are matched by text: CarYanse holds the string "值一" itself.
        QTest::newRow("vehicle colour by text")
            << 5 << QStringLiteral("INSERT INTO CarListInfo (CarCPH, CarYanse) VALUES ('浙A1', '值一')")
            << QStringLiteral("该数据已被使用（车辆档案 1 条），不能删除!");
        QTest::newRow("department attribute") << 0 << QStringLiteral("INSERT INTO Department (DepartName, DepartFlag) VALUES ('一店', 1)")
                                              << QStringLiteral("该数据已被使用（部门 1 条），不能删除!");
        // Categories 12 and 13 are both refused by the same warehouse row, so two categories share
        // one usage check.
        QTest::newRow("warehouse attribute, category 12")
            << 12 << QStringLiteral("INSERT INTO YansecimaKf (TypeCode, TypeName, TypeFlags, Zuflag) VALUES ('K1', '一号库', 2, 1)")
            << QStringLiteral("该数据已被使用（库房 1 条），不能删除!");
        QTest::newRow("warehouse attribute, category 13")
            << 13 << QStringLiteral("INSERT INTO YansecimaKf (TypeCode, TypeName, TypeFlags, Zuflag) VALUES ('K1', '一号库', 2, 1)")
            << QStringLiteral("该数据已被使用（库房 1 条），不能删除!");
    }
    void dictionaryRefusesDeletingAValueInUse()
    {
        QFETCH(int, itemId);
        QFETCH(QString, useSql);
        Database db = TestDb::fresh();
        ensureCategory(db, itemId, QStringLiteral("类别"));
        Sql::exec(db, QStringLiteral("DELETE FROM SBItemValue WHERE ItemID = ?"), {itemId});
        QCOMPARE(Dictionary::addValue(db, itemId, QStringLiteral("值一")), 1);
        QCOMPARE(Dictionary::addValue(db, itemId, QStringLiteral("值二")), 2);
        Sql::exec(db, useSql);
        // Value 1 is in use and refused; the count check on the next line proves nothing was
        // deleted. Value 2 is unused, so deleting it right after goes through.
        QTEST(refusal([&] { Dictionary::deleteValue(db, itemId, 1); }), "expected");
        QCOMPARE(Dictionary::values(db, itemId).size(), 2);
        Dictionary::deleteValue(db, itemId, 2);
        QCOMPARE(Dictionary::values(db, itemId).size(), 1);
    }

    void regionChecksInputsAndWritesPaths_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // A lone space counts as blank, so the code is trimmed before the check. InputError also
        // names the field (AddCode, AddName) so a window can focus it.
        QTest::newRow("blank code") << QStringLiteral(" ") << QStringLiteral("杭州") << QStringLiteral("区域编码不能为空") << QStringLiteral("AddCode");
        QTest::newRow("blank name") << QStringLiteral("01") << QString() << QStringLiteral("区域名称不能为空") << QStringLiteral("AddName");
    }
    void regionChecksInputsAndWritesPaths()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        Database db = TestDb::fresh();
        try {
            Regions::add(db, -1, code, name);
            QFAIL("accepted");
        } catch (const InputError &e) {
            QTEST(e.message(), "message");
            QTEST(e.field(), "field");
        }
        // A refused add writes nothing, so Diqu is still empty.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Diqu")).toInt(), 0);
    }

    void regionTreeAddEditDelete()
    {
        Database db = TestDb::fresh();
        // -1 as the parent makes a top-level region.
        const qint64 top = Regions::add(db, -1, QStringLiteral("33"), QStringLiteral("浙江省"));
        const qint64 city = Regions::add(db, top, QStringLiteral("3301"), QStringLiteral("杭州市"));
        // Paths lists the ids from the root down, with a comma on each side. For example, top 1
        // and city 2 give ",1,2,".
        QCOMPARE(Regions::load(db, city)->paths, QStringLiteral(",%1,%2,").arg(top).arg(city));
        QCOMPARE(Regions::load(db, city)->parentId, top);
        // Update trims the name, so " 杭州 " is stored as "杭州".
        Regions::update(db, city, QStringLiteral("3301"), QStringLiteral(" 杭州 "));
        QCOMPARE(Regions::load(db, city)->name, QStringLiteral("杭州"));
        // A region that still has children cannot be removed. Here the child must go first, and
        // then the parent removes cleanly.
        QCOMPARE(refusal([&] { Regions::remove(db, top); }), QStringLiteral("该区域下还有下级区域，请先删除下级区域!"));
        Regions::remove(db, city);
        Regions::remove(db, top);
        QVERIFY(!Regions::load(db, top));
        // choiceText joins parent and child names with no separator. An empty parent yields the
        // child name alone.
        QCOMPARE(Regions::choiceText(QStringLiteral("浙江省"), QStringLiteral("杭州市")), QStringLiteral("浙江省杭州市"));
        QCOMPARE(Regions::choiceText(QString(), QStringLiteral("浙江省")), QStringLiteral("浙江省"));
    }

    void parametersFilterAndSave()
    {
        Database db = TestDb::fresh();
        // Replacing every Sysbase row makes the counts below depend only on the five rows inserted
        // here.
        Sql::exec(db, QStringLiteral("DELETE FROM Sysbase"));
        Sql::exec(db, QStringLiteral("INSERT INTO Sysbase (SysID, Name, ValueInt, Note) VALUES "
                                     "(1, '启用公告', 1, NULL), (2, '终端检查', 0, '短信提醒'), (3, '短信签名', 0, NULL), "
                                     "(4, NULL, 9, '短信'), (5, '100%折扣', 0, NULL)"));
        // Five rows are inserted but four are listed: row 4 has a NULL Name and is left out.
        QCOMPARE(Parameters::list(db).size(), 4);
        // The filter matches the name or the note. Row 2 matches by its note, row 3 by its name.
        // Row 4 has "短信" in its note but no name, so it stays out. Rows come in SysID order, so 2
        // is first.
        const auto sms = Parameters::list(db, QStringLiteral("短信"));
        QCOMPARE(sms.size(), 2);
        QCOMPARE(sms.first().sysId, 2);
        // "%" is matched as a literal character, not a wildcard, so only "100%折扣" matches.
        QCOMPARE(Parameters::list(db, QStringLiteral("%")).size(), 1);
        // Pairs are (SysID, new ValueInt). Setting 2 to 1 and 3 to 7 gives a sum of 8.
        Parameters::save(db, {{2, 1}, {3, 7}});
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT SUM(ValueInt) FROM Sysbase WHERE SysID IN (2, 3)")).toInt(), 8);
    }

    void serialsListInNumberOrder()
    {
        Database db = TestDb::fresh();
        Sql::exec(db, QStringLiteral("DELETE FROM SetXuhaoNo"));
        // Rows go in out of order, and the second has a NULL MaxNo, to show that the list sorts by
        // XuNo and accepts a missing maximum.
        Sql::exec(db, QStringLiteral("INSERT INTO SetXuhaoNo (XuNo, XuName, Qianzui, CurrNo, MaxNo) VALUES (4, '销售', 'XS', 12, 99999999), (2, '采购', 'CG', 0, NULL)"));
        const auto list = Serials::list(db);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.first().xuNo, 2);
        QCOMPARE(list.last().currNo, qint64(12));
    }

    void systemSettingsKeepTheTrackingPasswordScrambled()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        ensureSettingsRows(db);
        QVariantMap v = SystemSettings::load(db);
        v.insert(QStringLiteral("GpsuserName"), QStringLiteral("shop1"));
        // The map carries the password already scrambled with mode 0, just as the window would
        // hand it over. Mode 1 turns the stored text back into plain text.
        v.insert(QStringLiteral("GpsPwr"), CryptPassword(QStringLiteral("secret9"), 0));
        v.insert(QStringLiteral("DayFlag"), 1);
        v.insert(QStringLiteral("Day1"), 26);
        SystemSettings::save(db, v);
        const QString stored = Sql::scalar(db, QStringLiteral("SELECT GpsPwr FROM SysSetInfo WHERE Infocode = 1")).toString();
        QVERIFY(!stored.contains(QStringLiteral("secret9")));
        QCOMPARE(CryptPassword(stored, 1), QStringLiteral("secret9"));
        // Day1 makes the round trip through save and load unchanged.
        QCOMPARE(SystemSettings::load(db).value(QStringLiteral("Day1")).toInt(), 26);

        // An empty first argument means the URL is built from the user name and password.
        const QString url = SystemSettings::gpsUrl(QString(), 0, QStringLiteral("shop1"), QStringLiteral("secret9"));
        QVERIFY(url.contains(QStringLiteral("userName=shop1")));
        QVERIFY(url.contains(QStringLiteral("password=secret9")));
        // the page the login would open for the same settings
        QCOMPARE(url, LoginService::buildGpsUrl(QString(), 0, QStringLiteral("shop1"), QStringLiteral("secret9")));
        // The password is trimmed before use, so " secret9 " gives the same URL as "secret9".
        QCOMPARE(SystemSettings::gpsUrl(QString(), 0, QStringLiteral("shop1"), QStringLiteral(" secret9 ")), url);
        // A blank password, or a second argument of 1, gives no URL.
        QCOMPARE(SystemSettings::gpsUrl(QString(), 0, QStringLiteral("shop1"), QString()), QString());
        QCOMPARE(SystemSettings::gpsUrl(QString(), 1, QStringLiteral("shop1"), QStringLiteral("x")), QString());
        // A non-empty first argument is returned trimmed as the URL, whatever the other arguments
        // say.
        QCOMPARE(SystemSettings::gpsUrl(QStringLiteral(" http://a/b "), 0, QString(), QString()), QStringLiteral("http://a/b"));
    }

    void lookColoursGoToTheSettingsFileAndSession()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        QVector<QColor> colors = SystemSettings::defaultColors();
        // Only the first colour changes. It is the one that shows up as DM_data->FormColor.
        colors[0] = QColor(0x12, 0x34, 0x56);
        QVERIFY(SystemSettings::saveColors(colors));
        QCOMPARE(DM_data->FormColor, QColor(0x12, 0x34, 0x56));
        IniFile ini(AppPaths::iniPath());
        // The colour is written as "$00" followed by the blue, green and red bytes. So red 0x12,
        // green 0x34, blue 0x56 becomes "$00563412".
        QCOMPARE(ini.value(QStringLiteral("ColorSetup"), QStringLiteral("SetColor")), QStringLiteral("$00563412"));
        // EditColor is left at its default and is stored by the name "clWhite" rather than as a
        // hex value.
        QCOMPARE(ini.value(QStringLiteral("ColorSetup"), QStringLiteral("EditColor")), QStringLiteral("clWhite"));
        // Saving the defaults again puts the ini file and the session colours back, so other cases
        // do not see the changed colour.
        QVERIFY(SystemSettings::saveColors(SystemSettings::defaultColors()));
        QCOMPARE(SystemSettings::sessionColors(), SystemSettings::defaultColors());
    }

    void companyInformationIsSavedEvenWithoutItsRow()
    {
        Database db = TestDb::fresh();
        // With no sysinfo row at all, save must create the row; an update alone would change
        // nothing and the loads below would come back empty.
        Sql::exec(db, QStringLiteral("DELETE FROM sysinfo"));
        Company::save(db, {{QStringLiteral("COMname"), QStringLiteral("一号车行")}, {QStringLiteral("tel"), QStringLiteral("0571-8888")}});
        const QVariantMap v = Company::load(db);
        QCOMPARE(v.value(QStringLiteral("COMname")).toString(), QStringLiteral("一号车行"));
        QCOMPARE(v.value(QStringLiteral("tel")).toString(), QStringLiteral("0571-8888"));
    }

    void cashBankKindFollowsTheCategory_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("kind");
        QTest::newRow("cash") << QStringLiteral("现金") << 2;
        // Only the exact caption "现金" maps to kind 2. A trailing space is enough to make the same
        // caption kind 3, like any bank name.
        QTest::newRow("near cash") << QStringLiteral("现金 ") << 3;
        QTest::newRow("bank") << QStringLiteral("工商银行") << 3;
    }
    void cashBankKindFollowsTheCategory()
    {
        QFETCH(QString, caption);
        QTEST(CashBank::kindForCategory(caption), "kind");
    }

    void cashBankChecksCodesAndNames()
    {
        Database db = TestDb::fresh();
        const qint64 cat = addCategory(db, QStringLiteral("现金"), 2);
        // The code " 001 " is trimmed before it is stored; the load further down reads back "001".
        const qint64 a = CashBank::save(db, account(QStringLiteral(" 001 "), QStringLiteral("前台现金"), CashBank::Cash, cat));
        // The same code is free in another kind.
        QVERIFY(CashBank::save(db, account(QStringLiteral("001"), QStringLiteral("工行"), CashBank::Bank, cat)) > 0);
        // The checks below run in order: blank code, duplicate code, blank name, duplicate name.
        // Each refusal carries its own message.
        QCOMPARE(refusal([&] { CashBank::save(db, account(QString(), QStringLiteral("x"), CashBank::Cash, cat)); }), QStringLiteral("编号不能为空!"));
        QCOMPARE(refusal([&] { CashBank::save(db, account(QStringLiteral("001"), QStringLiteral("x"), CashBank::Cash, cat)); }), QStringLiteral("编号重复!"));
        QCOMPARE(refusal([&] { CashBank::save(db, account(QStringLiteral("002"), QString(), CashBank::Cash, cat)); }), QStringLiteral("单位名称不能为空!"));
        QCOMPARE(refusal([&] { CashBank::save(db, account(QStringLiteral("002"), QStringLiteral("前台现金"), CashBank::Cash, cat)); }), QStringLiteral("名称重复!"));
        // Editing keeps its own code and name.
        CashBank::Account edited = *CashBank::load(db, a);
        QCOMPARE(edited.code, QStringLiteral("001"));
        edited.notes = QStringLiteral("收银台");
        edited.initMoney = std::nullopt;
        // Saving a loaded account updates that account and returns its existing id, not a new one.
        QCOMPARE(CashBank::save(db, edited), a);
        // An empty initMoney is stored as NULL and loads back as no value, not as zero.
        QVERIFY(!CashBank::load(db, a)->initMoney.has_value());
        edited.initMoney = Money::parse(QStringLiteral("1200.5"));
        CashBank::save(db, edited);
        // The amount "1200.5" is stored as a Money value and prints with two decimals as
        // "1200.50".
        QCOMPARE(CashBank::load(db, a)->initMoney->toString(2), QStringLiteral("1200.50"));
        // Renaming onto another account's code is refused.
        const qint64 b = CashBank::save(db, account(QStringLiteral("002"), QStringLiteral("后台现金"), CashBank::Cash, cat));
        CashBank::Account other = *CashBank::load(db, b);
        other.code = QStringLiteral("001");
        QCOMPARE(refusal([&] { CashBank::save(db, other); }), QStringLiteral("编号重复!"));
        // accounts() lists by category, not by kind, so the cash accounts a and b and the bank
        // account in the same category make three.
        QCOMPARE(CashBank::accounts(db, cat).size(), 3);
    }

    void cashBankDeleteIsRefusedWhileTheJournalUsesIt()
    {
        Database db = TestDb::fresh();
        const qint64 cat = addCategory(db, QStringLiteral("银行"), 3);
        const qint64 used = CashBank::save(db, account(QStringLiteral("B1"), QStringLiteral("工行"), CashBank::Bank, cat));
        const qint64 unused = CashBank::save(db, account(QStringLiteral("B2"), QStringLiteral("农行"), CashBank::Bank, cat));
        // A journal row that points at the account through BankID2 counts as a use; the refusal
        // reports how many such rows exist.
        Sql::exec(db, QStringLiteral("INSERT INTO FinSyInfo (SyInout, SyType, DepartID, SyDate, BankID2) VALUES (0, 1, 1, ?, ?)"),
                  {QDateTime::currentDateTime(), used});
        QCOMPARE(refusal([&] { CashBank::remove(db, used); }), QStringLiteral("该账户已有 1 条收付款记录，不能删除!"));
        CashBank::remove(db, unused);
        QVERIFY(CashBank::load(db, used));
        QVERIFY(!CashBank::load(db, unused));
    }

    void cashBankChooserFiltersByKindAndText()
    {
        Database db = TestDb::fresh();
        CashBank::save(db, account(QStringLiteral("C1"), QStringLiteral("前台"), CashBank::Cash));
        CashBank::save(db, account(QStringLiteral("B1"), QStringLiteral("工行"), CashBank::Bank));
        CashBank::save(db, account(QStringLiteral("B2"), QStringLiteral("农行_100%"), CashBank::Bank));
        // choices() filters by kind, by a number and by search text. Cash gives 1 of the 3
        // accounts, CashOrBank gives all 3, and a second argument of 2 narrows those 3 down to 2.
        QCOMPARE(CashBank::choices(db, CashBank::Cash, 0, QString()).size(), 1);
        QCOMPARE(CashBank::choices(db, CashBank::CashOrBank, 0, QString()).size(), 3);
        QCOMPARE(CashBank::choices(db, CashBank::CashOrBank, 2, QString()).size(), 2);
        // "_1" is matched literally. As a LIKE wildcard it would also match "C1" and "B1". Here
        // only "农行_100%" contains it.
        QCOMPARE(CashBank::choices(db, CashBank::CashOrBank, 0, QStringLiteral("_1")).size(), 1);
        QCOMPARE(CashBank::choices(db, CashBank::Bank, 0, QStringLiteral("工")).first().code, QStringLiteral("B1"));
        // The display text is the code and name joined by "-".
        QCOMPARE(CashBank::choiceText(CashBank::choices(db, CashBank::Cash, 0, QString()).first()), QStringLiteral("C1-前台"));
    }

    // Typed search text ignores letter case on every engine.
    void searchesIgnoreLetterCase()
    {
        Database db = TestDb::fresh();
        CashBank::save(db, account(QStringLiteral("BK01"), QStringLiteral("ICBC"), CashBank::Bank));
        // "bk0" finds code "BK01", and "icbc" finds name "ICBC". The same case-blind matching is
        // then checked for the parameter list with "sms" against "SMS签名".
        QCOMPARE(CashBank::choices(db, CashBank::Bank, 0, QStringLiteral("bk0")).size(), 1);
        QCOMPARE(CashBank::choices(db, CashBank::CashOrBank, 0, QStringLiteral("icbc")).size(), 1);
        Sql::exec(db, QStringLiteral("DELETE FROM Sysbase"));
        Sql::exec(db, QStringLiteral("INSERT INTO Sysbase (SysID, Name, ValueInt, Note) VALUES (1, 'SMS签名', 0, NULL)"));
        QCOMPARE(Parameters::list(db, QStringLiteral("sms")).size(), 1);
    }

    void smsChecksOnlyWhenSendingIsOn_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("message");
        // With sending off, even all-blank fields pass. The other rows turn sending on and leave
        // out one required field at a time.
        QTest::newRow("off, all blank") << false << QString() << QString() << QString() << QString();
        QTest::newRow("no account") << true << QString() << QStringLiteral("p") << QStringLiteral("【车行】")
                                    << QStringLiteral("请输入短信帐号,如不知道帐号请联系我们申请帐号。");
        // A password of one space counts as missing, so it is trimmed before the check.
        QTest::newRow("no password") << true << QStringLiteral("a") << QStringLiteral(" ") << QStringLiteral("【车行】")
                                     << QStringLiteral("请输入短信帐号的密码。");
        // The signature check passes when either prefix or suffix is set. This row leaves out the
        // prefix and never sets the suffix.
        QTest::newRow("no signature") << true << QStringLiteral("a") << QStringLiteral("p") << QString() << QStringLiteral("短信前缀或后缀不能同时为空。");
        QTest::newRow("complete") << true << QStringLiteral("a") << QStringLiteral("p") << QStringLiteral("【车行】") << QString();
    }
    void smsChecksOnlyWhenSendingIsOn()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, prefix);
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        ensureSettingsRows(db);
        SmsSettings::Data d;
        d.enabled = enabled;
        d.account = account;
        d.password = password;
        d.prefix = prefix;
        d.threshold = QStringLiteral("300");
        d.templates[SmsSettings::RentalCustomer] = QStringLiteral("原模版");
        // The old template '旧' is planted first so that a refused save can be told apart from a
        // successful one.
        Sql::exec(db, QStringLiteral("UPDATE SysSetInfo SET ZulinUserDx = '旧' WHERE Infocode = 1"));
        const QString msg = refusal([&] { SmsSettings::save(db, d); });
        QTEST(msg, "message");
        // A refused save keeps nothing.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT ZulinUserDx FROM SysSetInfo WHERE Infocode = 1")).toString(),
                 msg.isEmpty() ? QStringLiteral("原模版") : QStringLiteral("旧"));
    }

    void smsSavesScrambledPasswordAndThreshold()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        ensureSettingsRows(db);
        SmsSettings::Data d;
        d.enabled = true;
        d.account = QStringLiteral("shop");
        // The password is trimmed and stored scrambled; the load below turns it back into
        // "gw-pass".
        d.password = QStringLiteral(" gw-pass ");
        d.suffix = QStringLiteral("【车行】");
        // "12a" is not a number, so it loads back as "500".
        d.threshold = QStringLiteral("12a");
        d.templates[SmsSettings::Staff] = QStringLiteral("&员工姓名&您好");
        SmsSettings::save(db, d);
        const QString stored = Sql::scalar(db, QStringLiteral("SELECT DxPwr FROM SysSetInfo WHERE Infocode = 1")).toString();
        QVERIFY(!stored.contains(QStringLiteral("gw-pass")));
        const SmsSettings::Data back = SmsSettings::load(db);
        QCOMPARE(back.password, QStringLiteral("gw-pass"));
        QCOMPARE(back.threshold, QStringLiteral("500"));
        QVERIFY(back.enabled);
        QCOMPARE(back.templates[SmsSettings::Staff], QStringLiteral("&员工姓名&您好"));
        QCOMPARE(SmsSettings::thresholdValue(QStringLiteral("300")), 300);
        // Negative text falls back to 500, the same as the non-numeric threshold above; valid text
        // such as "300" is kept as its number.
        QCOMPARE(SmsSettings::thresholdValue(QStringLiteral("-5")), 500);
    }

    void newDatabaseHasCashAndBankCategoriesAndDemoAccounts()
    {
        Database db = TestDb::fresh();
        // A fresh database already has two categories, and the first one is the cash category.
        const auto cats = CashBank::categories(db);
        QCOMPARE(cats.size(), 2);
        QCOMPARE(CashBank::kindForCategory(cats.first().caption), int(CashBank::Cash));
        fillSettingsDemo(db);
        // Running the demo fill twice still leaves 2 cash and 3 bank accounts, so a second run
        // adds no duplicates.
        fillSettingsDemo(db);
        QCOMPARE(CashBank::choices(db, CashBank::Cash, 0, QString()).size(), 2);
        QCOMPARE(CashBank::choices(db, CashBank::Bank, 0, QString()).size(), 3);
        QCOMPARE(CashBank::accounts(db, cats.first().id).size(), 2);
        // A new category takes the next id after the seeded ones on both engines.
        QVERIFY(addCategory(db, QStringLiteral("其他银行"), 3) > cats.last().id);
    }

    void smsPlaceholderInsertion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("expected");
        // The caption's text after "插入 " becomes the placeholder wrapped in "&" and is appended to
        // the template. A note in brackets, such as "(元)", is dropped, so "总欠款(元)" gives "&总欠款&".
        QTest::newRow("empty template") << QString() << QStringLiteral("插入 单号") << QStringLiteral("&单号&");
        QTest::newRow("appended") << QStringLiteral("您好") << QStringLiteral("插入 客户名称") << QStringLiteral("您好&客户名称&");
        QTest::newRow("note in brackets") << QString() << QStringLiteral("插入 总欠款(元)") << QStringLiteral("&总欠款&");
    }
    void smsPlaceholderInsertion()
    {
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QTEST(SmsSettings::insertPlaceholder(text, caption), "expected");
    }
};

// The data-layer checks show no widgets, so a main function without a GUI application is enough.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
