/*
 * Exercises CustomerService's rules for saving, deleting, rights and types, and CustomerQueries'
 * list and picker SQL, directly against a fresh database with no widgets. Each test builds a
 * Fixture, which creates one department and one customer type and closes the database when it goes
 * out of scope. customer() returns a record that passes validation, so a test changes one field to
 * bring out one refusal. refusal runs a call and returns the message of the refusal it raised, and
 * with a second argument the field it named. Concurrency tests open a second connection with
 * TestDb::sibling, and one of them interleaves statements through Sql::setStatementHook.
 */
#include "Refusal.h"
#include "TestDb.h"

#include "customers/CustomerQueries.h"
#include "customers/CustomerService.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/Sql.h"

#include <QScopeGuard>
#include <QtTest>

using namespace CustomerService;

namespace {

// The department name is built from its code, and the new DepartID comes back from the insert.
qint64 addDepartment(const Database &db, const QString &code)
{
    return Sql::insertId(db, QStringLiteral("INSERT INTO Department (DepartCode, DepartName, DepartFlag) VALUES (?, ?, 0)"),
                         {code, QStringLiteral("门店") + code}, QStringLiteral("DepartID"));
}

// The empty id makes saveType add a new customer type, saved as ADMIN; its id is returned.
qint64 addType(const Database &db, const QString &name)
{
    TypeValues v;
    v.name = name;
    return saveType(db, TypeKind::CustomerType, {}, v, QStringLiteral("ADMIN"));
}

// An operator with exactly these rights.
void grant(const Database &db, const QString &user, const QList<int> &rights)
{
    // Deleting first makes the call replace the operator's rights, so an empty list leaves the
    // operator none.
    Sql::exec(db, QStringLiteral("DELETE FROM UserPower WHERE UserId = ?"), {user});
    for (int r : rights) Sql::exec(db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES (?, ?)"), {user, r});
}

// Fills every field that validation requires. The telephone is "139" followed by the code, so each
// code gives its own number; picker relies on that.
Record customer(const QString &code, qint64 type, qint64 depart)
{
    Record r(&customInfo());
    r.setValue(QStringLiteral("CustomCode"), code);
    r.setValue(QStringLiteral("CustomName"), QStringLiteral("客户") + code);
    r.setValue(QStringLiteral("CustomType"), type);
    r.setValue(QStringLiteral("CustomTel"), QStringLiteral("139") + code);
    r.setValue(QStringLiteral("DepartID"), depart);
    return r;
}

Money m(int whole) { return Money::fromInt(whole); }

// Fields and the closing destructor belong to one test; every test makes its own Fixture, so no
// rows carry over.
struct Fixture {
    Database db;
    qint64 depart = 0, type = 0;
    Fixture() : db(TestDb::fresh())
    {
        depart = addDepartment(db, QStringLiteral("S1"));
        type = addType(db, QStringLiteral("普通"));
    }
    ~Fixture() { db.close(); }
    // Balance and points default to an empty Money; the record is saved as a new row by ADMIN and
    // its new CustomID returned.
    qint64 add(const QString &code, const Money &balance = {}, const Money &points = {})
    {
        Record r = customer(code, type, depart);
        r.setValue(QStringLiteral("DanMoneys"), QVariant::fromValue(balance));
        r.setValue(QStringLiteral("DanJifen"), QVariant::fromValue(points));
        return save(db, std::nullopt, r, QStringLiteral("ADMIN")).toLongLong();
    }
    // Dereferences the loaded optional unchecked, so the id must exist.
    Record load(qint64 id) const { return *RecordStore(db, customInfo()).load(id); }
};

// Keeps the codes in the order the built SQL returns them, so comparisons also check the ordering.
QStringList codes(const Database &db, const CustomerQueries::Built &b)
{
    QStringList out;
    for (const QSqlRecord &r : Sql::rows(db, b.sql, b.binds)) out << r.value(QStringLiteral("CustomCode")).toString();
    return out;
}

} // namespace

class TestCustomerService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestDb::homeDir(); }

    // Each row sets one column of an otherwise valid K2 to a bad value. A code of blanks counts as
    // empty, and K1 clashes with the customer the test adds first.
    void validation_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("code") << "CustomCode" << QVariant(QStringLiteral("  ")) << "客户编号不能为空!";
        QTest::newRow("duplicate") << "CustomCode" << QVariant(QStringLiteral("K1")) << "客户编号重复!";
        QTest::newRow("name") << "CustomName" << QVariant(QString()) << "客户名称不能为空!";
        QTest::newRow("type") << "CustomType" << QVariant() << "客户类型不能为空!";
        QTest::newRow("tel") << "CustomTel" << QVariant(QString()) << "客户电话不能为空!";
        QTest::newRow("department") << "DepartID" << QVariant() << "部门不能为空!";
    }
    void validation()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        Fixture f;
        f.add(QStringLiteral("K1"));
        Record r = customer(QStringLiteral("K2"), f.type, f.depart);
        r.setValue(column, value);
        QString field;
        // The refused save must name the column it refused and write nothing, leaving only the
        // first customer.
        QCOMPARE(refusal([&] { save(f.db, std::nullopt, r, QStringLiteral("ADMIN")); }, &field), message);
        QCOMPARE(field, column);
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM CustomInfo")).toInt(), 1);
    }

    void saveNewAndEdit()
    {
        Fixture f;
        // The code is stored trimmed, and save fills InputMan and InPutDate itself.
        const qint64 id = f.add(QStringLiteral(" K1 "), m(100), m(5));
        Record loaded = f.load(id);
        QCOMPARE(loaded.text(QStringLiteral("CustomCode")), QStringLiteral("K1"));
        QCOMPARE(loaded.text(QStringLiteral("InputMan")), QStringLiteral("ADMIN"));
        QVERIFY(loaded.dateTime(QStringLiteral("InPutDate")).isValid());
        QCOMPARE(loaded.money(QStringLiteral("DanMoneys")), m(100));

        // Saving its own code again is no duplicate; another row's is.
        Record edit = loaded;
        edit.setValue(QStringLiteral("CustomName"), QStringLiteral("新名字"));
        // Passing the loaded record as the original turns the save into an update of that row,
        // which returns its id; keeping its own code is no duplicate.
        QCOMPARE(save(f.db, loaded, edit, QStringLiteral("ADMIN")).toLongLong(), id);
        QCOMPARE(f.load(id).text(QStringLiteral("CustomName")), QStringLiteral("新名字"));
        const qint64 other = f.add(QStringLiteral("K2"));
        Record second = f.load(other);
        Record clash = second;
        clash.setValue(QStringLiteral("CustomCode"), QStringLiteral("K1"));
        QCOMPARE(refusal([&] { save(f.db, second, clash, QStringLiteral("ADMIN")); }), QStringLiteral("客户编号重复!"));

        // A text longer than its column is refused before anything is written.
        Record tooLong = f.load(id);
        tooLong.setValue(QStringLiteral("CustomSex"), QStringLiteral("男男男男男"));
        // The refusal must come before anything is written, and its text must contain "4".
        QVERIFY(refusal([&] { save(f.db, f.load(id), tooLong, QStringLiteral("ADMIN")); }).contains(QStringLiteral("4")));
    }

    // Each row adds one right to RightChange. RightBalances unlocks DanMoneys, DanJifen,
    // InitMoneys and DisCount, and RightCode unlocks CustomCode.
    void rightsGuardBalancesAndCode_data()
    {
        QTest::addColumn<QList<int>>("rights");
        QTest::addColumn<bool>("balancesWritten");
        QTest::addColumn<bool>("codeWritten");
        QTest::newRow("change only") << QList<int>{RightChange} << false << false;
        QTest::newRow("balances") << QList<int>{RightChange, RightBalances} << true << false;
        QTest::newRow("code") << QList<int>{RightChange, RightCode} << false << true;
    }
    void rightsGuardBalancesAndCode()
    {
        QFETCH(QList<int>, rights);
        QFETCH(bool, balancesWritten);
        QFETCH(bool, codeWritten);
        Fixture f;
        const qint64 id = f.add(QStringLiteral("K1"), m(100), m(10));
        grant(f.db, QStringLiteral("U1"), rights);
        const Record loaded = f.load(id);
        // The same record changes every guarded column plus Notes, which any operator with
        // RightChange may change.
        Record sent = loaded;
        sent.setValue(QStringLiteral("CustomCode"), QStringLiteral("K9"));
        sent.setValue(QStringLiteral("DanMoneys"), QVariant::fromValue(m(500)));
        sent.setValue(QStringLiteral("DanJifen"), QVariant::fromValue(m(50)));
        sent.setValue(QStringLiteral("InitMoneys"), QVariant::fromValue(m(7)));
        sent.setValue(QStringLiteral("DisCount"), QVariant::fromValue(Money::parse(QStringLiteral("0.8"))));
        sent.setValue(QStringLiteral("Notes"), QStringLiteral("备注"));
        save(f.db, loaded, sent, QStringLiteral("U1"));
        const Record now = f.load(id);
        QCOMPARE(now.text(QStringLiteral("Notes")), QStringLiteral("备注"));
        QCOMPARE(now.text(QStringLiteral("CustomCode")), codeWritten ? QStringLiteral("K9") : QStringLiteral("K1"));
        QCOMPARE(now.money(QStringLiteral("DanMoneys")), balancesWritten ? m(500) : m(100));
        QCOMPARE(now.money(QStringLiteral("DanJifen")), balancesWritten ? m(50) : m(10));
        // InitMoneys and DisCount start null, so a column the operator may not write stays null.
        QCOMPARE(now.isNull(QStringLiteral("InitMoneys")), !balancesWritten);
        QCOMPARE(now.isNull(QStringLiteral("DisCount")), !balancesWritten);
        // fieldRights reports the same balance right that save applied.
        QCOMPARE(fieldRights(f.db, QStringLiteral("U1")).balances, balancesWritten);
    }

    void saveNeedsTheRight()
    {
        Fixture f;
        grant(f.db, QStringLiteral("U2"), {RightAdd});
        const Record r = customer(QStringLiteral("K1"), f.type, f.depart);
        // RightAdd alone does not allow a normal save. The same record passes with Origin::Import,
        // and the count shows it was written once.
        QCOMPARE(refusal([&] { save(f.db, std::nullopt, r, QStringLiteral("U2")); }), QStringLiteral("你没有保存客户资料的权限!"));
        // The import adds with the add right.
        save(f.db, std::nullopt, r, QStringLiteral("U2"), Origin::Import);
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM CustomInfo")).toInt(), 1);
    }

    // Another workstation tops up after this window read the customer: the
    // top-up stays, and a change typed here is added as a difference.
    void balancesChangeRelatively()
    {
        Fixture f;
        const qint64 id = f.add(QStringLiteral("K1"), m(100), m(10));
        const Record loaded = f.load(id);
        // A second connection plays the other workstation and changes the balances after loaded
        // was read.
        Database other = TestDb::sibling(f.db);
        Sql::exec(other, QStringLiteral("UPDATE CustomInfo SET DanMoneys = DanMoneys + 50, DanJifen = DanJifen + 3 WHERE CustomID = ?"),
                  {id});

        // A save that does not touch the balances leaves them alone.
        Record name = loaded;
        name.setValue(QStringLiteral("CustomName"), QStringLiteral("改名"));
        save(f.db, loaded, name, QStringLiteral("ADMIN"));
        // Trace: loaded at 100 and 10, the other connection makes it 150 and 13, and a save that
        // leaves the balances as read keeps both values.
        QCOMPARE(f.load(id).money(QStringLiteral("DanMoneys")), m(150));
        QCOMPARE(f.load(id).money(QStringLiteral("DanJifen")), m(13));

        // 100 → 120 here while the other top-up happened: 170, not 120.
        Record more = loaded;
        more.setValue(QStringLiteral("DanMoneys"), QVariant::fromValue(m(120)));
        more.setValue(QStringLiteral("DanJifen"), QVariant::fromValue(m(8)));
        save(f.db, loaded, more, QStringLiteral("ADMIN"));
        // Trace: here 100 becomes 120, so +20 is added to 150 giving 170; points go from 10 to 8,
        // so -2 is taken from 13 giving 11.
        QCOMPARE(f.load(id).money(QStringLiteral("DanMoneys")), m(170));
        QCOMPARE(f.load(id).money(QStringLiteral("DanJifen")), m(11));
        other.close();
    }

    // Two workstations add the same code at once: one row, the other told.
    void codeUniqueUnderTwoConnections()
    {
        Fixture f;
        Database other = TestDb::sibling(f.db);
        // PostgreSQL: the other saves between our check and our insert, so
        // the unique index refuses ours. SQLite runs writers one at a time:
        // the other saves just before our transaction starts.
        const QString at = TestDb::isPostgres() ? QStringLiteral("INSERT INTO CustomInfo") : QStringLiteral("BEGIN");
        // Fires the hook only once, only for f.db's own statements, and only for the statement
        // that starts with the chosen text. The other connection's save goes through the hook too
        // but is skipped by its connection name, so the hook does not run again.
        bool fired = false;
        Sql::setStatementHook([&](const Database &on, const QString &sql) {
            if (fired || on.connectionName() != f.db.connectionName() || !sql.startsWith(at, Qt::CaseInsensitive)) return;
            fired = true;
            save(other, std::nullopt, customer(QStringLiteral("DUP"), f.type, f.depart), QStringLiteral("ADMIN"));
        });
        // Clears the hook even when a check fails and leaves the test early; the explicit clear
        // below stops the hook before the later saves.
        const auto unhook = qScopeGuard([] { Sql::setStatementHook({}); });
        QString field;
        const QString message =
            refusal([&] { save(f.db, std::nullopt, customer(QStringLiteral("DUP"), f.type, f.depart), QStringLiteral("ADMIN")); },
                    &field);
        Sql::setStatementHook({});
        QVERIFY(fired);
        QCOMPARE(message, QStringLiteral("客户编号重复!"));
        QCOMPARE(field, QStringLiteral("CustomCode"));
        // Only the other connection's DUP row exists, so the losing save wrote nothing.
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM CustomInfo WHERE CustomCode = 'DUP'")).toInt(), 1);
        // The connection that lost is usable again.
        f.add(QStringLiteral("NEXT"));
        other.close();
    }

    void deleteRefusesWhileReferenced_data()
    {
        // Each row inserts one reference to K1 into a table that blocks the delete: rental orders
        // and journal entries name the customer by code, consumption and sales rows by id.
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("message");
        QTest::newRow("rental") << "INSERT INTO CarRepInfo (CustomCode) VALUES (:code)" << "该客户已有租赁单，不能删除!";
        QTest::newRow("journal")
            << "INSERT INTO FinSyInfo (SyInout, SyType, DepartID, SyDate, CustomCode) VALUES (1, 1, 1, '2025-01-01', :code)"
            << "该客户已有收支流水，不能删除!";
        QTest::newRow("account")
            << "INSERT INTO CustomInfo_Xf (XFtype, XFDate, CustomID) VALUES (1, '2025-01-01', :id)" << "该客户已有消费记录，不能删除!";
        QTest::newRow("sales") << "INSERT INTO StoreGoodsInOut (InOutType, InOutDate, StoreID, CustomID) VALUES (1, '2025-01-01', 1, :id)" << "该客户已有销售单据，不能删除!";
    }
    void deleteRefusesWhileReferenced()
    {
        QFETCH(QString, insert);
        QFETCH(QString, message);
        Fixture f;
        const qint64 id = f.add(QStringLiteral("K1"));
        QVariantList binds;
        QString sql = insert;
        // Each insert holds just one of the two placeholders, so appending the code and then the
        // id puts the bind in place.
        if (sql.contains(QStringLiteral(":code"))) binds << QStringLiteral("K1");
        if (sql.contains(QStringLiteral(":id"))) binds << id;
        // The named placeholders become positional "?" for Sql::exec.
        sql.replace(QStringLiteral(":code"), QStringLiteral("?")).replace(QStringLiteral(":id"), QStringLiteral("?"));
        Sql::exec(f.db, sql, binds);
        QCOMPARE(refusal([&] { remove(f.db, id, QStringLiteral("ADMIN")); }), message);
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM CustomInfo")).toInt(), 1);
    }

    void deleteTakesPicturesAndLogs()
    {
        Fixture f;
        const qint64 id = f.add(QStringLiteral("K1"));
        const qint64 keep = f.add(QStringLiteral("K2"));
        // The pictures with Flag 2 belong to customers. The Flag 1 row shares K1's id but is a
        // vehicle's, so it must survive, as must K2's picture.
        Sql::exec(f.db, QStringLiteral("INSERT INTO ImgDataInfo (FixNum, Flag) VALUES (?, 2)"), {id});
        Sql::exec(f.db, QStringLiteral("INSERT INTO ImgDataInfo (FixNum, Flag) VALUES (?, 1)"), {id});   // a vehicle's
        Sql::exec(f.db, QStringLiteral("INSERT INTO ImgDataInfo (FixNum, Flag) VALUES (?, 2)"), {keep});
        grant(f.db, QStringLiteral("U1"), {RightChange});
        // RightChange does not cover deleting, so U1 is refused first.
        QCOMPARE(refusal([&] { remove(f.db, id, QStringLiteral("U1")); }), QStringLiteral("你没有删除客户资料的权限!"));
        QVERIFY(remove(f.db, id, QStringLiteral("ADMIN")));
        // A second delete of the same id returns false, since the customer is already gone.
        QVERIFY(!remove(f.db, id, QStringLiteral("ADMIN")));
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM ImgDataInfo WHERE Flag = 2")).toInt(), 1);
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM ImgDataInfo WHERE Flag = 1")).toInt(), 1);
        // The delete writes a line to z_sys_log under its menu name, with the code and name of the
        // customer deleted.
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT c_remarks FROM z_sys_log WHERE c_menu = '客户档案'")).toString(),
                 QStringLiteral("客户档案 删除K1 客户K1"));
    }

    void typesAndGifts()
    {
        Fixture f;
        // An empty discount is 1 for a type, null for a gift; gifts need points.
        const qint64 gold = addType(f.db, QStringLiteral("金卡"));
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT TypeDis FROM CustomInfo_Type WHERE CustomType = ?"), {gold}).toString().toDouble(),
                 1.0);
        TypeValues gift;
        gift.name = QStringLiteral("头盔");
        QCOMPARE(refusal([&] { saveType(f.db, TypeKind::Gift, {}, gift, QStringLiteral("ADMIN")); }), QStringLiteral("需要积分不能为空!"));
        gift.points = m(200);
        const qint64 helmet = saveType(f.db, TypeKind::Gift, {}, gift, QStringLiteral("ADMIN"));
        QVERIFY(Sql::scalar(f.db, QStringLiteral("SELECT TypeDis FROM CustomInfo_Type WHERE CustomType = ?"), {helmet}).isNull());

        // Names are unique within their kind only; a row keeps its own name.
        TypeValues same;
        same.name = QStringLiteral("金卡");
        QCOMPARE(refusal([&] { saveType(f.db, TypeKind::CustomerType, {}, same, QStringLiteral("ADMIN")); }),
                 QStringLiteral("信息重复，不能保存!"));
        same.points = m(1);
        // With points set, "金卡" is accepted as a gift even though a customer type of that name
        // exists, since names are unique within their kind only.
        saveType(f.db, TypeKind::Gift, {}, same, QStringLiteral("ADMIN"));
        same.discount = Money::parse(QStringLiteral("0.9"));
        // Saving gold again under its own name is an update of that row, not a duplicate.
        saveType(f.db, TypeKind::CustomerType, gold, same, QStringLiteral("ADMIN"));
        TypeValues empty;
        QCOMPARE(refusal([&] { saveType(f.db, TypeKind::CustomerType, {}, empty, QStringLiteral("ADMIN")); }),
                 QStringLiteral("类型名称不能为空!"));

        // Rights: change needs 104040, delete 104050.
        grant(f.db, QStringLiteral("U1"), {});
        QCOMPARE(refusal([&] { saveType(f.db, TypeKind::CustomerType, gold, same, QStringLiteral("U1")); }),
                 QStringLiteral("没有修改基础资料权限！"));
        QCOMPARE(refusal([&] { removeType(f.db, TypeKind::CustomerType, gold, QStringLiteral("U1")); }),
                 QStringLiteral("没有删除基础资料权限！"));

        // Deleting a type in use: its customers show no type name.
        Record r = customer(QStringLiteral("K1"), gold, f.depart);
        save(f.db, std::nullopt, r, QStringLiteral("ADMIN"));
        QVERIFY(removeType(f.db, TypeKind::CustomerType, gold, QStringLiteral("ADMIN")));
        const auto list = CustomerQueries::customerList(f.db, {}, QDate(2025, 6, 1));
        const auto rows = Sql::rows(f.db, list.sql, list.binds);
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().value(QStringLiteral("TypeName")).isNull());
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT c_remarks FROM z_sys_log WHERE c_menu = '客户类型'")).toString(),
                 QStringLiteral("客户类型 删除金卡"));
    }

    // From the rows: status 0 keeps customers in use, 1 keeps stopped ones and 2 keeps all.
    // Birthday entry 1 keeps birthdays on today only, and 4 keeps today through 13 June while 9
    // June, a day back, is left out. A telephone matches only whole, on either number. A name
    // matches in part, with a quote inside it, and "%" is taken as text, so it matches nothing.
    void listFilters_data()
    {
        QTest::addColumn<QString>("tel");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("birthday");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("main tel") << "13900000001" << 2 << 0 << "" << QStringList{"A"};
        QTest::newRow("second tel") << "13800000002" << 2 << 0 << "" << QStringList{"A"};
        QTest::newRow("partial tel") << "139000" << 2 << 0 << "" << QStringList{};
        QTest::newRow("in use") << "" << 0 << 0 << "" << QStringList{"A", "C"};
        QTest::newRow("stopped") << "" << 1 << 0 << "" << QStringList{"B"};
        QTest::newRow("today") << "" << 2 << 1 << "" << QStringList{"A"};
        QTest::newRow("3 days") << "" << 2 << 4 << "" << QStringList{"A", "B"};
        QTest::newRow("quote in name") << "" << 2 << 0 << "O'B" << QStringList{"C"};
        QTest::newRow("percent") << "" << 2 << 0 << "%" << QStringList{};
    }
    void listFilters()
    {
        QFETCH(QString, tel);
        QFETCH(int, status);
        QFETCH(int, birthday);
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        Fixture f;
        const QDate today(2025, 6, 10);
        // The main telephone ends in the letter's position: A is 13900000001, B is ...2 and C is
        // ...3. Only A has a second number.
        const auto addRow = [&](const QString &code, const QString &nm, const QDate &birth, qint64 flag, const QString &byTel) {
            Sql::exec(f.db, QStringLiteral("INSERT INTO CustomInfo (CustomCode, CustomName, CustomTel, CustomByTel, BirthDate, CustomFlag) "
                                           "VALUES (?, ?, ?, ?, ?, ?)"),
                      {code, nm, QStringLiteral("1390000000%1").arg(code.at(0).unicode() - 'A' + 1), byTel, birth, flag});
        };
        addRow(QStringLiteral("A"), QStringLiteral("甲"), QDate(1990, 6, 10), 0, QStringLiteral("13800000002"));
        // B is the only stopped customer, carrying StoppedBit in CustomFlag.
        addRow(QStringLiteral("B"), QStringLiteral("乙"), QDate(1991, 6, 13), StoppedBit, QString());
        addRow(QStringLiteral("C"), QStringLiteral("O'Brien"), QDate(1992, 6, 9), 0, QString());
        CustomerQueries::CustomerFilter filter;
        filter.tel = tel;
        filter.status = status;
        filter.birthdayEntry = birthday;
        filter.name = name;
        QCOMPARE(codes(f.db, CustomerQueries::customerList(f.db, filter, today)), expected);
    }

    void birthdayDays()
    {
        Fixture f;
        const QDate today(2025, 6, 10);
        Sql::exec(f.db, QStringLiteral("INSERT INTO CustomInfo (CustomCode, CustomName, BirthDate) VALUES ('T', 't', ?), ('Y', 'y', ?)"),
                  {QDate(1990, 6, 10), QDate(1990, 6, 9)});
        // Today is 10 June: T's birthday is today and Y's was the day before.
        const auto b = CustomerQueries::customerList(f.db, {}, today);
        const auto rows = Sql::rows(f.db, b.sql, b.binds);
        QCOMPARE(rows.size(), 2);
        // Today's birthday gives 0 days, which must be a real 0 and not null. A birthday already
        // gone this year gives null.
        QCOMPARE(rows.at(0).value(QStringLiteral("BirthDay")).toInt(), 0);
        QVERIFY(rows.at(0).value(QStringLiteral("BirthDay")).isValid());
        QVERIFY(rows.at(1).value(QStringLiteral("BirthDay")).isNull());
        // T was inserted with no CustomFlag, and it is listed under that flag name.
        QCOMPARE(rows.at(0).value(QStringLiteral("CustomFlagName")).toString(), QStringLiteral("正常"));
    }

    void picker()
    {
        Fixture f;
        f.add(QStringLiteral("K100"));
        f.add(QStringLiteral("K200"));
        const qint64 stopped = f.add(QStringLiteral("K300"));
        // K300 is stopped and also gets a name with "明", so the filtered lookup shows that the
        // picker leaves stopped customers out.
        Sql::exec(f.db, QStringLiteral("UPDATE CustomInfo SET CustomFlag = 1, CustomName = '王小明' WHERE CustomID = ?"), {stopped});
        Sql::exec(f.db, QStringLiteral("UPDATE CustomInfo SET CustomName = '王大明' WHERE CustomCode = 'K200'"));
        const QDate today(2025, 1, 1);
        // With no text the picker lists every customer in use, in code order.
        QCOMPARE(codes(f.db, CustomerQueries::pickerList(f.db, QString(), today)), (QStringList{"K100", "K200"}));
        QCOMPARE(codes(f.db, CustomerQueries::pickerList(f.db, QStringLiteral("明"), today)), (QStringList{"K200"}));
        // "139K1" is part of K100's telephone "139K100", so the picker, unlike the list filter,
        // matches part of a telephone number.
        QCOMPARE(codes(f.db, CustomerQueries::pickerList(f.db, QStringLiteral("139K1"), today)), (QStringList{"K100"}));
    }
};

QTEST_GUILESS_MAIN(TestCustomerService)
#include "tst_customerservice.moc"
