/*
 * Tests PartnerService and the partner spreadsheet importer directly on a fresh database, with no
 * widgets. It covers kind names and import text, save validation and trimming, rights, uniqueness
 * when two connections save at once, directory path format and subtree deletion, all-or-nothing
 * moves, delete refusals while a partner is referenced, picker filtering and import row reporting.
 * Each test or data row builds its own Fixture: a fresh database with one top-level directory,
 * closed in the destructor. Refusals are checked through refusal, which runs a lambda and returns
 * the refused message. When given a pointer, it also fills in the field name.
 */
#include "Refusal.h"
#include "TestDb.h"
#include "../ui/XlsxFixture.h"

#include "core/SpreadsheetImport.h"
#include "core/SpreadsheetReader.h"
#include "db/DbError.h"
#include "db/InputError.h"
#include "db/RecordStore.h"
#include "db/Sql.h"
#include "partners/PartnerImport.h"
#include "partners/PartnerService.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace PartnerService;

namespace {

// Saves as ADMIN pass the rights checks without any UserPower rows. U1 holds only what grant
// inserts.
const QString kAdmin = QStringLiteral("ADMIN");

// Replaces a user's rights: it deletes the existing rows, then inserts one row per right. An empty
// list leaves the user with none.
void grant(const Database &db, const QString &user, const QList<int> &rights)
{
    Sql::exec(db, QStringLiteral("DELETE FROM UserPower WHERE UserId = ?"), {user});
    for (int r : rights) Sql::exec(db, QStringLiteral("INSERT INTO UserPower (UserId, PowerId) VALUES (?, ?)"), {user, r});
}

// Builds an unsaved ClientInfo record with directory, code, name and kind set; the kind defaults
// to Supplier.
Record partner(qint64 typeId, const QString &code, const QString &name, int kind = Supplier)
{
    Record r(&clientInfo());
    r.setValue(QStringLiteral("TypeID"), typeId);
    r.setValue(QStringLiteral("ClientCode"), code);
    r.setValue(QStringLiteral("ClientName"), name);
    r.setValue(QStringLiteral("LeixingFlag"), kind);
    return r;
}

int count(const Database &db, const QString &sql, const QVariantList &binds = {}) { return Sql::scalar(db, sql, binds).toInt(); }

// A new one is built per data row, so rows never see each other's partners or directories.
struct Fixture {
    Database db;
    qint64 dir = 0;
    Fixture() : db(TestDb::fresh()) { dir = TypeInsProc(db, QStringLiteral("供应商"), 0); }
    ~Fixture() { db.close(); }
    qint64 add(const QString &code, const QString &name, int kind = Supplier, qint64 typeId = 0)
    {
        return save(db, std::nullopt, partner(typeId ? typeId : dir, code, name, kind), kAdmin).toLongLong();
    }
    // Dereferences the load result without a check, so it is only used for ids that are known to
    // exist.
    Record load(qint64 id) const { return *RecordStore(db, clientInfo()).load(id); }
};

QString s(const char *t) { return QString::fromUtf8(t); }

} // namespace

class TestPartnerService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestDb::homeDir(); }

    // Flags 0, 3 and 4 have names of their own. The -1 and 9 rows, outside the named range, fall
    // back to the same text as 4.
    void kinds_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("name");
        QTest::newRow("supplier") << 0 << s("供应商");
        QTest::newRow("charging") << 3 << s("充电站");
        QTest::newRow("other") << 4 << s("其他");
        QTest::newRow("none") << -1 << s("其他");
        QTest::newRow("beyond") << 9 << s("其他");
    }
    // The same flag goes through kindName and through the SQL of directoryList. Both must yield
    // one text, so they have to change together.
    void kinds()
    {
        QFETCH(int, flag);
        QFETCH(QString, name);
        QCOMPARE(kindName(flag), name);
        // The list shows the same text the SQL computes.
        Fixture f;
        const qint64 id = f.add(QStringLiteral("C1"), QStringLiteral("单位"), flag);
        const Built b = directoryList(f.dir);
        const auto rows = Sql::rows(f.db, b.sql, b.binds);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("LeixingFlagName")).toString(), name);
        QCOMPARE(rows.first().value(QStringLiteral("ClientID")).toLongLong(), id);
    }

    // Import text is trimmed before matching, as in the padded maintenance row. Unknown and blank
    // text both give 1, the kind the import test names Store.
    void importKindText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("supplier") << s("供应商") << 0;
        QTest::newRow("maintenance") << s(" 保养公司 ") << 2;
        QTest::newRow("other") << s("其他") << 4;
        QTest::newRow("unknown") << s("批发商") << 1;
        QTest::newRow("blank") << QString() << 1;
    }
    void importKindText()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QCOMPARE(kindFromText(text), kind);
    }

    void validation_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // The " C1 " row is refused as taken, so codes are trimmed before the duplicate check.
        QTest::newRow("no code") << s("  ") << s("新单位") << s("单位编号不能为空!") << s("ClientCode");
        QTest::newRow("code taken") << s(" C1 ") << s("新单位") << s("单位编号重复!") << s("ClientCode");
        QTest::newRow("no name") << s("C2") << QString() << s("单位名称不能为空!") << s("ClientName");
        QTest::newRow("name taken") << s("C2") << s("老单位") << s("单位名称重复!") << s("ClientName");
        // The code is checked before the name.
        QTest::newRow("both taken") << s("C1") << s("老单位") << s("单位编号重复!") << s("ClientCode");
    }
    void validation()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, field);
        Fixture f;
        f.add(QStringLiteral("C1"), QStringLiteral("老单位"));
        QString got;
        // The refused field comes back through got. The count of 1 shows that nothing was written.
        QCOMPARE(refusal([&] { save(f.db, std::nullopt, partner(f.dir, code, name), kAdmin); }, &got), message);
        QCOMPARE(got, field);
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM ClientInfo")), 1);
    }

    void saveNewAndEdit()
    {
        Fixture f;
        Record r = partner(f.dir, QStringLiteral(" C1 "), QStringLiteral(" 绿源 "));
        r.setValue(QStringLiteral("LeixingFlag"), QVariant());
        r.setValue(QStringLiteral("Connector"), QStringLiteral(" 陈 "));
        // Text fields are trimmed on save, and a NULL kind is stored as NoKind.
        const qint64 id = save(f.db, std::nullopt, r, kAdmin).toLongLong();
        Record loaded = f.load(id);
        QCOMPARE(loaded.text(QStringLiteral("ClientCode")), QStringLiteral("C1"));
        QCOMPARE(loaded.text(QStringLiteral("Connector")), QStringLiteral("陈"));
        QCOMPARE(loaded.integer(QStringLiteral("LeixingFlag")), qint64(NoKind));   // no kind chosen: -1, listed as "其他"
        QCOMPARE(loaded.integer(QStringLiteral("TypeID")), f.dir);
        QVERIFY(loaded.isNull(QStringLiteral("XyMoneys")));

        // Its own code and name again are no duplicates; the changed column is written.
        Record edit = loaded;
        edit.setValue(QStringLiteral("TelePhone"), QStringLiteral("0571-1"));
        edit.setValue(QStringLiteral("XyMoneys"), QVariant::fromValue(Money::fromInt(5000)));
        // Saving with the loaded record as the previous version updates in place and returns the
        // same id.
        QCOMPARE(save(f.db, loaded, edit, kAdmin).toLongLong(), id);
        QCOMPARE(f.load(id).text(QStringLiteral("TelePhone")), QStringLiteral("0571-1"));
        QCOMPARE(f.load(id).money(QStringLiteral("XyMoneys")), Money::fromInt(5000));

        // Another row's code or name is refused on edit.
        const qint64 other = f.add(QStringLiteral("C2"), QStringLiteral("小行"));
        Record second = f.load(other);
        Record clash = second;
        clash.setValue(QStringLiteral("ClientCode"), QStringLiteral("C1"));
        QCOMPARE(refusal([&] { save(f.db, second, clash, kAdmin); }), QStringLiteral("单位编号重复!"));
        clash = second;
        clash.setValue(QStringLiteral("ClientName"), QStringLiteral("绿源"));
        QCOMPARE(refusal([&] { save(f.db, second, clash, kAdmin); }), QStringLiteral("单位名称重复!"));

        // Changing needs right 104040; adding does not.
        grant(f.db, QStringLiteral("U1"), {RightScreen});
        QCOMPARE(refusal([&] { save(f.db, loaded, edit, QStringLiteral("U1")); }), QStringLiteral("没有修改基础资料权限！"));
        // U1 holds only RightScreen but may still add.
        save(f.db, std::nullopt, partner(f.dir, QStringLiteral("C3"), QStringLiteral("安途")), QStringLiteral("U1"));

        // A directory deleted meanwhile takes no new partner.
        const qint64 gone = TypeInsProc(f.db, QStringLiteral("临时"), 0);
        QVERIFY(removeDirectory(f.db, gone, kAdmin));
        QCOMPARE(refusal([&] { save(f.db, std::nullopt, partner(gone, QStringLiteral("C4"), QStringLiteral("无处")), kAdmin); }),
                 QStringLiteral("该目录已不存在，请刷新后再试!"));
    }

    // Two workstations add the same code (or name) at once: one row, the other told.
    void uniqueUnderTwoConnections_data()
    {
        QTest::addColumn<QString>("otherCode");
        QTest::addColumn<QString>("otherName");
        QTest::addColumn<QString>("message");
        QTest::newRow("code") << s("DUP") << s("别家") << s("单位编号重复!");
        QTest::newRow("name") << s("X9") << s("同名") << s("单位名称重复!");
    }
    // A statement hook on f.db fires once at the chosen point and saves the clashing partner
    // through the sibling connection. Our save then carries the same code "DUP" or the same name
    // "同名", and it must be refused with the matching message. Exactly one row must remain.
    void uniqueUnderTwoConnections()
    {
        QFETCH(QString, otherCode);
        QFETCH(QString, otherName);
        QFETCH(QString, message);
        Fixture f;
        Database other = TestDb::sibling(f.db);
        // PostgreSQL: the other saves between our check and our insert, so
        // the unique index refuses ours. SQLite runs writers one at a time:
        // the other saves just before our transaction starts.
        const QString at = TestDb::isPostgres() ? QStringLiteral("INSERT INTO ClientInfo") : QStringLiteral("BEGIN");
        bool fired = false;
        Sql::setStatementHook([&](const Database &on, const QString &sql) {
            // The connection name check keeps the other connection's statements from triggering
            // the hook. fired keeps the nested save and later statements from firing it again.
            if (fired || on.connectionName() != f.db.connectionName() || !sql.startsWith(at, Qt::CaseInsensitive)) return;
            fired = true;
            save(other, std::nullopt, partner(f.dir, otherCode, otherName), kAdmin);
        });
        // The guard clears the hook even when an assertion leaves early. The explicit clear below
        // stops it before the next statements run.
        const auto unhook = qScopeGuard([] { Sql::setStatementHook({}); });
        QString field;
        const QString got = refusal(
            [&] { save(f.db, std::nullopt, partner(f.dir, QStringLiteral("DUP"), QStringLiteral("同名")), kAdmin); }, &field);
        Sql::setStatementHook({});
        QVERIFY(fired);
        QCOMPARE(got, message);
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM ClientInfo")), 1);
        // The connection that lost is usable again.
        f.add(QStringLiteral("NEXT"), QStringLiteral("下一个"));
        other.close();
    }

    // A directory's path ends with the separator: directory 1 never takes
    // in directory 10 (or 12) and what lies below it.
    void directoryPathsKeepSiblingsApart()
    {
        // Keeps creating top-level directories until one id begins with the digits of first, for
        // example first 1 and sibling 10. first's Paths is then ",1," and child's is ",10,12,", so
        // a prefix match on ",1," cannot reach them. The loop gives up after 30 tries, and the
        // QVERIFY then fails.
        Fixture f;
        const qint64 first = f.dir;
        qint64 sibling = 0;
        for (int i = 0; i < 30 && !sibling; ++i) {
            const qint64 id = TypeInsProc(f.db, QStringLiteral("目录%1").arg(i), 0);
            if (QString::number(id).startsWith(QString::number(first)) && id != first) sibling = id;
        }
        QVERIFY(sibling > 0);
        const qint64 child = TypeInsProc(f.db, QStringLiteral("子目录"), sibling);
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT Paths FROM TYClient WHERE TypeID = ?"), {first}).toString(),
                 QStringLiteral(",%1,").arg(first));
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT Paths FROM TYClient WHERE TypeID = ?"), {child}).toString(),
                 QStringLiteral(",%1,%2,").arg(sibling).arg(child));
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT ParentID FROM TYClient WHERE TypeID = ?"), {child}).toLongLong(), sibling);
        // The new directory has the largest id, as the tree relies on.
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT MAX(TypeID) FROM TYClient")).toLongLong(), child);

        f.add(QStringLiteral("C1"), QStringLiteral("下级单位"), Supplier, child);
        // first may be deleted although a partner lies under sibling's child. sibling is refused,
        // and deleting first leaves both sibling and child.
        QCOMPARE(directoryDeleteRefusal(f.db, first), QString());
        QCOMPARE(directoryDeleteRefusal(f.db, sibling), s("本目录下面有客户数据，不能删除！"));
        QVERIFY(removeDirectory(f.db, first, kAdmin));
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM TYClient WHERE TypeID IN (?, ?)"), {sibling, child}), 2);
    }

    // Four directories exist: root, child, grandchild and keep. The only partner sits in
    // grandchild.
    void deleteDirectoryWithItsSubtree()
    {
        Fixture f;
        const qint64 child = TypeInsProc(f.db, QStringLiteral("子"), f.dir);
        const qint64 grandchild = TypeInsProc(f.db, QStringLiteral("孙"), child);
        const qint64 keep = TypeInsProc(f.db, QStringLiteral("别的"), 0);
        const qint64 id = f.add(QStringLiteral("C1"), QStringLiteral("孙辈单位"), Supplier, grandchild);

        // A partner two levels down refuses the top directory; nothing goes.
        QCOMPARE(refusal([&] { removeDirectory(f.db, f.dir, kAdmin); }), s("本目录下面有客户数据，不能删除！"));
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM TYClient")), 4);

        // Once the partner is moved out, removing root also takes child and grandchild, leaving
        // only keep. A second removal returns false because the directory is gone.
        QCOMPARE(moveToDirectory(f.db, {id}, keep, kAdmin), 1);
        QVERIFY(removeDirectory(f.db, f.dir, kAdmin));
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM TYClient")), 1);
        QVERIFY(!removeDirectory(f.db, f.dir, kAdmin));
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT c_remarks FROM z_sys_log WHERE c_remarks LIKE '删除往来单位目录%'")).toString(),
                 s("删除往来单位目录 供应商"));
    }

    void moveIsAllOrNothing()
    {
        Fixture f;
        const qint64 a = f.add(QStringLiteral("C1"), QStringLiteral("甲"));
        const qint64 b = f.add(QStringLiteral("C2"), QStringLiteral("乙"));
        const qint64 target = TypeInsProc(f.db, QStringLiteral("新目录"), 0);
        // Every UPDATE on ClientInfo is made to fail. The move throws DbError, and neither partner
        // reaches target.
        TestDb::failOn(f.db, QStringLiteral("ClientInfo"), QStringLiteral("UPDATE"));
        QVERIFY_THROWS_EXCEPTION(DbError, moveToDirectory(f.db, {a, b}, target, kAdmin));
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM ClientInfo WHERE TypeID = ?"), {target}), 0);
    }

    // Each row inserts one record that refers to the partner. ":id" rows refer by ClientID and
    // ":name" rows by ClientName, so vehicle maker, maintenance and charging links are found by
    // name.
    void deleteRefusesWhileReferenced_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("message");
        QTest::newRow("vehicle owner") << "INSERT INTO CarListInfo (CarCPH, ClientID) VALUES ('A1', :id)" << s("该往来单位已有车辆，不能删除!");
        QTest::newRow("vehicle maker") << "INSERT INTO CarListInfo (CarCPH, CarPmtype) VALUES ('A1', :name)" << s("该往来单位已有车辆，不能删除!");
        QTest::newRow("maintenance")
            << "INSERT INTO CarFuzhuInfo (DanjuType, DanDate, CarCPH, DanLianxiName) VALUES (3, '2025-01-01', 'A1', :name)"
            << s("该往来单位已有维修保养记录，不能删除!");
        QTest::newRow("charging")
            << "INSERT INTO CarFuzhuInfo (DanjuType, DanDate, CarCPH, DanLianxiName) VALUES (4, '2025-01-01', 'A1', :name)"
            << s("该往来单位已有充电记录，不能删除!");
        QTest::newRow("stock") << "INSERT INTO StoreGoodsInOut (InOutType, InOutDate, StoreID, ClientID) VALUES (0, '2025-01-01', 1, :id)"
                               << s("该往来单位已有出入库单据，不能删除!");
        QTest::newRow("journal")
            << "INSERT INTO FinSyInfo (SyInout, SyType, DepartID, SyDate, ClientID) VALUES (1, 1, 1, '2025-01-01', :id)"
            << s("该往来单位已有收支流水，不能删除!");
        QTest::newRow("other money") << "INSERT INTO qtsk (InOutType, InOutDate, DepartID, ClientID) VALUES (2, '2025-01-01', 1, :id)"
                                     << s("该往来单位已有其他收支单据，不能删除!");
        QTest::newRow("invoice")
            << "INSERT INTO FinInvoiceInOut (InvoiceCode, InvoiceDate, DepartID, InputMan, ClientID) VALUES ('F1', '2025-01-01', 1, 'A', :id)"
            << s("该往来单位已有发票，不能删除!");
        QTest::newRow("business") << "INSERT INTO ClientYewu (DanCode, ClientID) VALUES ('D1', :id)" << s("该往来单位已有往来业务，不能删除!");
    }
    void deleteRefusesWhileReferenced()
    {
        QFETCH(QString, insert);
        QFETCH(QString, message);
        Fixture f;
        const qint64 id = f.add(QStringLiteral("C1"), QStringLiteral("绿源"));
        QVariantList binds;
        QString sql = insert;
        // Each statement has exactly one placeholder, so one bind is chosen by which name it uses.
        binds << (sql.contains(QStringLiteral(":id")) ? QVariant(id) : QVariant(QStringLiteral("绿源")));
        sql.replace(QStringLiteral(":id"), QStringLiteral("?")).replace(QStringLiteral(":name"), QStringLiteral("?"));
        Sql::exec(f.db, sql, binds);
        QCOMPARE(refusal([&] { PartnerService::remove(f.db, id, kAdmin); }), message);
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM ClientInfo")), 1);
    }

    void deleteNeedsRightAndLogs()
    {
        Fixture f;
        const qint64 id = f.add(QStringLiteral("C1"), QStringLiteral("绿源"));
        // Screen and edit rights together are still not enough to delete.
        grant(f.db, QStringLiteral("U1"), {RightScreen, RightEditBase});
        QCOMPARE(refusal([&] { PartnerService::remove(f.db, id, QStringLiteral("U1")); }), s("没有删除基础资料权限！"));
        QVERIFY(PartnerService::remove(f.db, id, kAdmin));
        // Removing a partner that is already gone returns false instead of being refused.
        QVERIFY(!PartnerService::remove(f.db, id, kAdmin));
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM ClientInfo")), 0);
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT c_remarks FROM z_sys_log WHERE c_remarks LIKE '删除往来单位 %'")).toString(),
                 s("删除往来单位 C1 绿源"));
    }

    void pickerByKind_data()
    {
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        // An empty kind list means all kinds. The search text matches names and telephones. "%" is
        // matched as a literal character, so only BY2, whose name contains it, is found.
        QTest::newRow("all") << QList<int>{} << QString() << QStringList{"BY1", "CD1", "GYS1", "MD1", "BY2"};
        QTest::newRow("maintenance") << QList<int>{Maintenance} << QString() << QStringList{"BY1", "BY2"};
        QTest::newRow("suppliers and stores") << QList<int>{Supplier, Store} << QString() << QStringList{"GYS1", "MD1"};
        QTest::newRow("part of the name") << QList<int>{Maintenance} << s("快修") << QStringList{"BY1"};
        QTest::newRow("telephone") << QList<int>{} << s("0571") << QStringList{"CD1"};
        QTest::newRow("percent is text") << QList<int>{} << s("%") << QStringList{"BY2"};
    }
    void pickerByKind()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        Fixture f;
        f.add(QStringLiteral("GYS1"), s("厂家甲"), Supplier);
        f.add(QStringLiteral("MD1"), s("门店乙"), Store);
        f.add(QStringLiteral("BY1"), s("保养快修"), Maintenance);
        f.add(QStringLiteral("BY2"), s("维修100%"), Maintenance);
        Record cd = partner(f.dir, QStringLiteral("CD1"), s("充电站丙"), Charging);
        cd.setValue(QStringLiteral("TelePhone"), QStringLiteral("0571-1234"));
        save(f.db, std::nullopt, cd, kAdmin);
        const Built b = pickerList(f.db, kinds, text);
        QStringList got;
        for (const QSqlRecord &r : Sql::rows(f.db, b.sql, b.binds)) got << r.value(QStringLiteral("ClientCode")).toString();
        // Both lists are sorted because the query's row order is not part of what is checked.
        got.sort();
        codes.sort();
        QCOMPARE(got, codes);
    }

    // Good rows are kept; refused rows are reported with their reason; an
    // unknown kind is imported as a store.
    void importReportsRefusedRows()
    {
        Fixture f;
        f.add(QStringLiteral("C1"), s("已有单位"));
        PartnerImport::registerImporter();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("partners.xlsx"));
        auto items = SpreadsheetImport::loadMapping(f.db, QStringLiteral("ClientInfo"));
        // ClientInfo's mapping has 12 items, and they map the sheet's columns by caption.
        QCOMPARE(items.size(), 12);
        QVERIFY(writeXlsx(file, {{QStringLiteral("Sheet1"), {
            {s("单位类别"), s("单位编号"), s("单位名称"), s("联系人"), s("电话"), s("手机"), s("地址")},
            {s("保养公司"), s("B1"), s("快修中心"), s("孙"), s("0571-1"), s("138"), s("文一路")},
            {s("批发商"), s("B2"), s("未知类别")},
            {s("供应商"), s("C1"), s("重复编号")},
            {s("供应商"), s("B3")},
            {s("充电站"), s("B4"), s("已有单位")},
            {QVariant(), s("B5"), s("没写类别")},
        }}}));
        SpreadsheetReader reader;
        QVERIFY(reader.open(file));
        SpreadsheetImport::Options options;
        options.userId = kAdmin;
        // Without a directory nothing is filed.
        auto result = SpreadsheetImport::run(f.db, reader, 0, QStringLiteral("ClientInfo"), items, 2, 2, options);
        QCOMPARE(result.errors, QStringList{s("第 2 行：请先选择导入的目录!")});

        options.target = f.dir;
        // Rows 2 to 7 give 3 imported: B1, B2 with an unknown kind, and B5 with a blank kind. 3
        // fail: row 4 with code C1, row 5 with no name, and row 6 whose name already exists.
        result = SpreadsheetImport::run(f.db, reader, 0, QStringLiteral("ClientInfo"), items, 2, 7, options);
        QCOMPARE(result.imported, 3);
        QCOMPARE(result.failed, 3);
        QCOMPARE(result.errors, (QStringList{s("第 4 行：单位编号重复!"), s("第 5 行：单位名称不能为空!"),
                                             s("第 6 行：单位名称重复!")}));
        const auto kindOf = [&](const char *code) {
            return Sql::scalar(f.db, QStringLiteral("SELECT LeixingFlag FROM ClientInfo WHERE ClientCode = ?"), {QString::fromLatin1(code)})
                .toInt();
        };
        QCOMPARE(kindOf("B1"), int(Maintenance));
        QCOMPARE(kindOf("B2"), int(Store));
        QCOMPARE(kindOf("B5"), int(Store));
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT Address FROM ClientInfo WHERE ClientCode = 'B1'")).toString(), s("文一路"));
        // The directory then holds the existing C1 plus the 3 imported partners, 4 in all.
        QCOMPARE(count(f.db, QStringLiteral("SELECT COUNT(*) FROM ClientInfo WHERE TypeID = ?"), {f.dir}), 4);
        // The refused row 4 did not overwrite the existing C1's name.
        QCOMPARE(Sql::scalar(f.db, QStringLiteral("SELECT ClientName FROM ClientInfo WHERE ClientCode = 'C1'")).toString(), s("已有单位"));
    }
};

QTEST_MAIN(TestPartnerService)
#include "tst_partnerservice.moc"
