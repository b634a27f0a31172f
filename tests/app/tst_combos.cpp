/*
 * Tests the combo-box loaders and helpers on a fresh administrator session from SessionTest, whose
 * init and cleanup run around every test function and data row: each starts with an empty rights
 * list, zeroed system parameters and an empty record of message boxes. Each test inserts its own
 * rows, calls a loader, and reads back item texts and the data under ComboRole::Id or
 * ComboRole::StaffCode. Several fixtures hold quotes, percent signs and underscores so that codes
 * are shown to reach the database as data, not as SQL text or LIKE patterns. Since seed rows may
 * exist, lookups compare only fixture entries through fixtureTexts.
 */
#include "SessionTest.h"

#include "ui/Combos.h"
#include "core/DataModule.h"
#include "ui/Messages.h"
#include "db/DbError.h"
#include "db/Sql.h"

#include <QComboBox>
#include <QtTest>
#include <stdexcept>

// Drop-down loaders and helpers.
class TestCombos : public SessionTest {
    Q_OBJECT


    static QStringList texts(const QComboBox &c)
    {
        QStringList out;
        for (int i = 0; i < c.count(); ++i) out << c.itemText(i);
        return out;
    }
    // Returns each entry's ComboRole::Id as an int, with -1 for entries that have no id, so plain
    // loaders and id-carrying loaders can be compared as one list.
    static QList<int> ids(const QComboBox &c)
    {
        QList<int> out;
        for (int i = 0; i < c.count(); ++i) {
            const QVariant v = c.itemData(i, ComboRole::Id);
            out << (v.isValid() ? v.toInt() : -1);
        }
        return out;
    }
    // The data rows write names as narrow UTF-8 literals; this turns them into QStrings.
    static QStringList utf8(std::initializer_list<const char *> list)
    {
        QStringList out;
        for (const char *s : list) out << QString::fromUtf8(s);
        return out;
    }
    // Entries of the fixture only: the database may hold seed rows too.
    static QStringList fixtureTexts(const QComboBox &c, const QStringList &fixture)
    {
        QStringList out;
        // Keeps the combo's order, so comparisons check the loader's sorting as well as its
        // filtering.
        for (const QString &t : texts(c))
            if (fixture.contains(t)) out << t;
        return out;
    }

    // Five people: A002 has trailing blanks in code and name, A003 has I_signed 0 (inactive), and
    // the last has a quote and percent sign in both; UserClass values are 1, 2, 1, 3, 4 and
    // departments 1, 2, 1, 1, 2.
    void addStaff()
    {
        const QString sql = QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, I_signed, UserClass, DepartID) VALUES (?, ?, ?, ?, ?)");
        Sql::exec(db, sql, {QStringLiteral("A001"), QStringLiteral("张三"), 1, 1, 1});
        Sql::exec(db, sql, {QStringLiteral("A002 "), QStringLiteral("李四 "), 1, 2, 2});
        Sql::exec(db, sql, {QStringLiteral("A003"), QStringLiteral("王五"), 0, 1, 1});
        Sql::exec(db, sql, {QStringLiteral("A004"), QStringLiteral("赵六"), 1, 3, 1});
        Sql::exec(db, sql, {QStringLiteral("B'01%"), QStringLiteral("O'Neil%"), 1, 4, 2});
    }

private slots:
    // Runs before each test function and each data row, so every row starts from a fresh database.
    void init() { startSession(); }

    void cleanup() { endSession(); }

    void dictionary_data()
    {
        QTest::addColumn<int>("itemId");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QList<int>>("entryIds");
        const QStringList colours{QStringLiteral("黑色"), QStringLiteral("红色"), QStringLiteral("白'色%")};
        // Plain mode always puts a first entry (empty when none is given) and carries no ids; id
        // mode adds the first entry only when one is given, with no id, and for item 9002, which
        // has no values, adds nothing at all.
        QTest::newRow("plain, no first entry: empty first") << 9001 << "" << true << (QStringList{QString()} + colours)
                                                            << QList<int>{-1, -1, -1, -1};
        QTest::newRow("plain with first entry") << 9001 << "颜色" << true << (QStringList{QStringLiteral("颜色")} + colours)
                                                << QList<int>{-1, -1, -1, -1};
        QTest::newRow("ids, no first entry") << 9001 << "" << false << colours << QList<int>{1, 2, 3};
        QTest::newRow("ids with first entry") << 9001 << "颜色" << false << (QStringList{QStringLiteral("颜色")} + colours)
                                              << QList<int>{-1, 1, 2, 3};
        QTest::newRow("empty item, plain") << 9002 << "" << true << QStringList{QString()} << QList<int>{-1};
        QTest::newRow("empty item, ids: no first entry") << 9002 << "颜色" << false << QStringList() << QList<int>();
    }

    void dictionary()
    {
        QFETCH(int, itemId);
        QFETCH(QString, first);
        QFETCH(bool, plain);
        QFETCH(QStringList, entries);
        QFETCH(QList<int>, entryIds);
        // Rows go in with ValueOrder 2, 3, 1, yet entries come out by ValueOrder and their ids are
        // 1, 2, 3, the ValueOrder of each; " 红色 " comes back trimmed.
        const QString sql = QStringLiteral("INSERT INTO SBItemValue (ItemID, ValueOrder, SBValues) VALUES (9001, ?, ?)");
        Sql::exec(db, sql, {2, QStringLiteral(" 红色 ")});
        Sql::exec(db, sql, {3, QStringLiteral("白'色%")});
        Sql::exec(db, sql, {1, QStringLiteral("黑色")});
        QComboBox combo;
        // A stale entry shows the loader clears the combo before filling it.
        combo.addItem(QStringLiteral("old"));
        int changes = 0;
        // Adding to an empty QComboBox normally selects its first item and emits this signal, so
        // counting it shows the loader suppresses that.
        connect(&combo, &QComboBox::currentIndexChanged, this, [&] { ++changes; });
        LoadDictionaryCombo(&combo, itemId, first, plain, db);
        QCOMPARE(texts(combo), entries);
        QCOMPARE(ids(combo), entryIds);
        QCOMPARE(combo.currentIndex(), -1);
        QCOMPARE(changes, 0);   // loading does not run the screen's change handlers
    }

    void dictionaryErrorIsRaised()
    {
        // A screen must learn that the list is missing: saving an empty
        // choice would blank what the record holds.
        Sql::exec(db, QStringLiteral("DROP TABLE SBItemValue"));
        QComboBox combo;
        combo.addItem(QStringLiteral("旧值"));
        QVERIFY_THROWS_EXCEPTION(DbError, LoadDictionaryCombo(&combo, 9001, QStringLiteral("颜色"), true, db));
        // Even on failure the old entry is gone, so no stale value stays selectable.
        QCOMPARE(combo.count(), 0);
    }

    void staff_data()
    {
        QTest::addColumn<int>("param3");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("anyBits");
        QTest::addColumn<int>("depart");
        QTest::addColumn<bool>("blank");
        QTest::addColumn<bool>("inactive");
        QTest::addColumn<QStringList>("names");
        // Against UserClass 1, 2, 1, 3, 4, kind 0 keeps classes 1 and 3, kind 1 keeps 2 and 3,
        // kind 2 keeps 4, as if kind k tests bit 1<<k; anyBits 3 in department 1 keeps A001 and
        // A004. Parameter 3 on makes kind 0 list every active person. A003 appears only when
        // inactive staff are included.
        QTest::newRow("role kind 0 with parameter 3 off") << 0 << 0 << 0 << -1 << false << false << utf8({"张三", "赵六"});
        QTest::newRow("role kind 0 with parameter 3 on") << 1 << 0 << 0 << -1 << false << false
                                                         << utf8({"O'Neil%", "张三", "李四", "赵六"});
        QTest::newRow("role kind 2") << 0 << 2 << 0 << -1 << false << false << utf8({"O'Neil%"});
        QTest::newRow("no role kind") << 0 << -1 << 0 << -1 << false << false << utf8({"O'Neil%", "张三", "李四", "赵六"});
        QTest::newRow("inactive included") << 0 << 0 << 0 << -1 << false << true << utf8({"张三", "王五", "赵六"});
        QTest::newRow("blank first") << 0 << 1 << 0 << -1 << true << false << utf8({"", "李四", "赵六"});
        QTest::newRow("drivers or salespeople of department 1") << 0 << -1 << 3 << 1 << false << false << utf8({"张三", "赵六"});
    }

    void staff()
    {
        QFETCH(int, param3);
        QFETCH(int, kind);
        QFETCH(int, anyBits);
        QFETCH(int, depart);
        QFETCH(bool, blank);
        QFETCH(bool, inactive);
        QFETCH(QStringList, names);
        addStaff();
        DM_data->SysParams[3] = param3;
        StaffFilter filter;
        filter.anyRoleBits = anyBits;
        if (depart >= 0) filter.departId = depart;
        QComboBox combo;
        LoadStaffCombo(&combo, kind, filter, blank, inactive, db);
        QCOMPARE(texts(combo), names);
        QCOMPARE(combo.currentIndex(), -1);
        const int li = combo.findText(QStringLiteral("李四"));
        // Codes come back trimmed: A002 was stored with a trailing blank.
        if (li >= 0) QCOMPARE(combo.itemData(li, ComboRole::StaffCode).toString(), QStringLiteral("A002"));
    }

    void lookup_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("leixing");
        QTest::addColumn<int>("departFlag");
        QTest::addColumn<QStringList>("names");
        // Kind 0 lists clients with LeixingFlag 1, kind 1 all clients unless leixingFlag narrows
        // them, kind 10 flags 0 and 1, kind 2 departments in insertion order, optionally only
        // those with a given DepartFlag, and kind 3 the YansecimaKf rows in code order.
        QTest::newRow("0 partner stores") << 0 << "" << -1 << -1 << utf8({"合作店乙"});
        QTest::newRow("1 all partners") << 1 << "" << -1 << -1 << utf8({"供应商甲", "充电丁", "合作店乙", "维修丙"});
        QTest::newRow("1 maintenance companies") << 1 << "" << 2 << -1 << utf8({"维修丙"});
        QTest::newRow("10 suppliers and partner stores") << 10 << "" << -1 << -1 << utf8({"供应商甲", "合作店乙"});
        QTest::newRow("2 stores by id with first entry") << 2 << "门店" << -1 << 0 << utf8({"门店", "二店", "一店"});
        QTest::newRow("2 all departments") << 2 << "" << -1 << -1 << utf8({"二店", "总部", "一店"});
        QTest::newRow("3 warehouses") << 3 << "" << -1 << -1 << utf8({"主仓", "配件仓"});
    }

    void lookup()
    {
        QFETCH(int, kind);
        QFETCH(QString, first);
        QFETCH(int, leixing);
        QFETCH(int, departFlag);
        QFETCH(QStringList, names);
        const QString client = QStringLiteral("INSERT INTO ClientInfo (ClientCode, ClientName, LeixingFlag) VALUES (?, ?, ?)");
        Sql::exec(db, client, {QStringLiteral("K1"), QStringLiteral("供应商甲"), 0});
        Sql::exec(db, client, {QStringLiteral("K2"), QStringLiteral("合作店乙"), 1});
        Sql::exec(db, client, {QStringLiteral("K3"), QStringLiteral("维修丙"), 2});
        Sql::exec(db, client, {QStringLiteral("K4"), QStringLiteral("充电丁"), 3});
        const QString depart = QStringLiteral("INSERT INTO Department (DepartName, DepartFlag) VALUES (?, ?)");
        for (auto [name, flag] : {std::pair{"二店", 0}, std::pair{"总部", 1}, std::pair{"一店", 0}})
            Sql::exec(db, depart, {QString::fromUtf8(name), flag});
        const QString store = QStringLiteral("INSERT INTO YansecimaKf (TypeCode, TypeName) VALUES (?, ?)");
        Sql::exec(db, store, {QStringLiteral("W2"), QStringLiteral("配件仓")});
        Sql::exec(db, store, {QStringLiteral("W1"), QStringLiteral("主仓")});

        LookupFilter filter;
        if (leixing >= 0) filter.leixingFlag = leixing;
        if (departFlag >= 0) filter.departFlag = departFlag;
        QComboBox combo;
        LoadLookupCombo(&combo, kind, first, filter, db);
        const QStringList fixture = utf8({"门店", "供应商甲", "合作店乙", "维修丙", "充电丁", "二店", "总部", "一店", "配件仓", "主仓"});
        QCOMPARE(fixtureTexts(combo, fixture), names);
        // The given first entry sits at index 0, ahead of the rows.
        if (!first.isEmpty()) QCOMPARE(combo.itemText(0), first);
        // Every named entry carries its row's id.
        for (int i = first.isEmpty() ? 0 : 1; i < combo.count(); ++i) QVERIFY(combo.itemData(i, ComboRole::Id).toInt() > 0);
        // The department filter leaves the head office out entirely.
        if (departFlag == 0) QCOMPARE(combo.findText(QStringLiteral("总部")), -1);
    }

    // Kind 5 has no loader, and a departFlag fits only departments, so passing it with client
    // kinds 1 or 0 is refused instead of ignored.
    void lookupRefusesUnknownKindOrFilter()
    {
        QComboBox combo;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, LoadLookupCombo(&combo, 5, QString(), {}, db));
        LookupFilter wrong;
        wrong.departFlag = 0;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, LoadLookupCombo(&combo, 1, QString(), wrong, db));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, LoadLookupCombo(&combo, 0, QString(), wrong, db));
    }

    void platesAndTypes()
    {
        const QString car = QStringLiteral("INSERT INTO CarListInfo (CarCPH, CarFlag) VALUES (?, ?)");
        Sql::exec(db, car, {QStringLiteral("苏A002"), 0});
        Sql::exec(db, car, {QStringLiteral("苏A001 "), 2});
        Sql::exec(db, car, {QStringLiteral("苏A003"), 1});   // out of service
        Sql::exec(db, car, {QStringLiteral("苏A004"), 3});
        // Only plates with CarFlag 0 or 2 are listed; the trailing blank is trimmed and "苏A001"
        // comes before "苏A002" although inserted after it.
        QComboBox plates;
        LoadCarPlateCombo(&plates, db);
        QCOMPARE(fixtureTexts(plates, {QStringLiteral("苏A001"), QStringLiteral("苏A002"), QStringLiteral("苏A003"),
                                       QStringLiteral("苏A004")}),
                 (QStringList{QStringLiteral("苏A001"), QStringLiteral("苏A002")}));

        const QString type = QStringLiteral("INSERT INTO CustomInfo_Type (TypeName, TypeFlag) VALUES (?, ?)");
        const qint64 gold = Sql::insertId(db, type, {QStringLiteral("金卡"), 0}, QStringLiteral("CustomType"));
        Sql::insertId(db, type, {QStringLiteral("头盔"), 1}, QStringLiteral("CustomType"));
        const qint64 silver = Sql::insertId(db, type, {QStringLiteral("银卡"), 0}, QStringLiteral("CustomType"));
        Sql::insertId(db, type, {QStringLiteral("雨衣"), 1}, QStringLiteral("CustomType"));
        QComboBox types;
        // TypeFlag 0 rows fill the custom-type combo and TypeFlag 1 rows the gift combo; each
        // custom-type entry carries the id insertId returned for its row.
        LoadCustomTypeCombo(&types, db);
        QCOMPARE(fixtureTexts(types, {QStringLiteral("金卡"), QStringLiteral("银卡"), QStringLiteral("头盔")}),
                 (QStringList{QStringLiteral("金卡"), QStringLiteral("银卡")}));
        QCOMPARE(types.itemData(types.findText(QStringLiteral("银卡")), ComboRole::Id).toLongLong(), silver);
        // ComboIndexOfId takes an int, hence the cast of the qint64 id.
        QCOMPARE(ComboIndexOfId(&types, int(gold)), types.findText(QStringLiteral("金卡")));
        QComboBox gifts;
        LoadGiftTypeCombo(&gifts, db);
        QCOMPARE(fixtureTexts(gifts, {QStringLiteral("金卡"), QStringLiteral("头盔"), QStringLiteral("雨衣")}),
                 (QStringList{QStringLiteral("头盔"), QStringLiteral("雨衣")}));
        // The first gift entry carries no id.
        QVERIFY(!gifts.itemData(0, ComboRole::Id).isValid());
    }

    void selectedIdAndIndexOfId()
    {
        QComboBox combo;
        combo.setEditable(true);
        combo.addItem(QString());
        combo.addItem(QStringLiteral("一店"), 7);
        combo.addItem(QStringLiteral("无编号"));
        combo.addItem(QStringLiteral("二店"), 9);
        combo.addItem(QStringLiteral("二店副本"), 9);
        // Editable so edit text can differ from the selected entry; with nothing selected the id
        // is -1.
        combo.setCurrentIndex(-1);
        QCOMPARE(ComboSelectedId(&combo), -1);
        combo.setCurrentIndex(1);
        QCOMPARE(ComboSelectedId(&combo), 7);
        // Edit text does not change the current index, yet blank shown text still yields -1 while
        // entry 1 stays selected.
        combo.setEditText(QStringLiteral("  "));
        QCOMPARE(ComboSelectedId(&combo), -1);   // shown text blank
        combo.setCurrentIndex(0);
        QCOMPARE(ComboSelectedId(&combo), -1);
        combo.setCurrentIndex(2);
        QCOMPARE(ComboSelectedId(&combo), -1);   // entry without id
        // Two entries carry id 9; the first one, at index 3, is returned.
        QCOMPARE(ComboIndexOfId(&combo, 9), 3);
        QCOMPARE(ComboIndexOfId(&combo, 8), -1);
    }

    void selectByCode()
    {
        addStaff();
        QComboBox combo;
        // All staff with a blank first entry, whose code is empty.
        LoadStaffCombo(&combo, -1, {}, true, false, db);
        ComboSelectByCode(&combo, QStringLiteral("A002"));
        QCOMPARE(combo.currentText(), QStringLiteral("李四"));
        // Quote and percent in the code match literally.
        ComboSelectByCode(&combo, QStringLiteral("B'01%"));
        QCOMPARE(combo.currentText(), QStringLiteral("O'Neil%"));
        // An unknown code clears the selection instead of keeping the previous one.
        ComboSelectByCode(&combo, QStringLiteral("ZZZ"));
        QCOMPARE(combo.currentIndex(), -1);
        // A real selection first, so the empty code must clear it.
        ComboSelectByCode(&combo, QStringLiteral("A001"));
        ComboSelectByCode(&combo, QString());
        QCOMPARE(combo.currentIndex(), -1);   // an empty code never picks the blank entry
    }

    // GetStaffName matches the whole code exactly: a code prefix, "%", "_" or a quoted SQL
    // fragment returns an empty name, as does a person's name given in place of a code, while
    // inactive staff are still found.
    void staffName_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("known") << "A001" << "张三";
        QTest::newRow("inactive staff still named") << "A003" << "王五";
        QTest::newRow("hostile code is data") << "B'01%" << "O'Neil%";
        QTest::newRow("quote prefix does not widen") << "B'" << "";
        QTest::newRow("percent does not widen") << "%" << "";
        QTest::newRow("underscore does not widen") << "A00_" << "";
        QTest::newRow("injection attempt") << "x' OR '1'='1';--" << "";
        QTest::newRow("Chinese") << "张三" << "";
        QTest::newRow("empty") << "" << "";
    }

    void staffName()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        addStaff();
        QCOMPARE(GetStaffName(code, db), name);
    }

    // A typed name or an active person's code selects that person and puts their code in the
    // tooltip; anything else, an inactive person's code included, shows one message, clears the
    // selection and fails, while empty text passes with no message.
    void checkStaffCombo_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("hint");
        QTest::newRow("name typed") << "赵六" << true << "赵六" << "A004";
        QTest::newRow("code typed") << "A001" << true << "张三" << "A001";
        QTest::newRow("hostile code typed") << "B'01%" << true << "O'Neil%" << "B'01%";
        QTest::newRow("unknown") << "不存在" << false << "" << "";
        QTest::newRow("inactive person's code") << "A003" << false << "" << "";
        QTest::newRow("injection attempt") << "' OR '1'='1" << false << "" << "";
        QTest::newRow("nothing typed") << "" << true << "" << "";
    }

    void checkStaffCombo()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QString, selected);
        QFETCH(QString, hint);
        addStaff();
        QComboBox combo;
        combo.setEditable(true);
        LoadStaffCombo(&combo, -1, {}, false, false, db);
        // Sets the shown text only; the check must find the person from it.
        combo.setEditText(typed);
        QCOMPARE(CheckStaffCombo(&combo, db), ok);
        QCOMPARE(combo.currentText(), selected);
        QCOMPARE(combo.toolTip(), hint);
        if (ok) {
            QVERIFY(shown.isEmpty());
        } else {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].caption, QStringLiteral("系统提示"));
            QCOMPARE(shown[0].text, QStringLiteral("此人员不存在!"));
            QCOMPARE(combo.currentIndex(), -1);
        }
    }

    // Parameter 22 turns the search on; it starts after the current entry, selects the next entry
    // matching the typed text and never wraps: from 0, "北京" moves to 2, from 2 it stays at 2, and
    // from 1 "一店" finds nothing later and stays at 1. Matching is case-sensitive, and blank text
    // selects nothing.
    void autoComplete_data()
    {
        QTest::addColumn<int>("param22");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("to");
        QTest::newRow("parameter 22 off") << 0 << -1 << "北京" << -1;
        QTest::newRow("from nothing selected") << 1 << -1 << "北京" << 0;
        QTest::newRow("next after the selected") << 1 << 0 << "北京" << 2;
        QTest::newRow("no wrap-around") << 1 << 2 << "北京" << 2;
        QTest::newRow("no later match") << 1 << 1 << "一店" << 1;
        QTest::newRow("blank text") << 1 << -1 << "  " << -1;
        QTest::newRow("case matters") << 1 << -1 << "vip" << -1;
        QTest::newRow("Latin text") << 1 << -1 << "VIP" << 3;
    }

    void autoComplete()
    {
        QFETCH(int, param22);
        QFETCH(int, from);
        QFETCH(QString, typed);
        QFETCH(int, to);
        DM_data->SysParams[22] = param22;
        QComboBox combo;
        combo.setEditable(true);
        combo.addItems({QStringLiteral("北京一店"), QStringLiteral("上海一店"), QStringLiteral("北京二店"), QStringLiteral("VIP店")});
        combo.setCurrentIndex(from);
        combo.setEditText(typed);
        ComboAutoComplete(&combo);
        QCOMPARE(combo.currentIndex(), to);
    }
};

// QComboBox is a widget and needs a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(TestCombos)
#include "tst_combos.moc"
