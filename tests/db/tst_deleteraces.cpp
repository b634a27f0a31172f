// "Refuse if in use, else delete" with a second workstation adding a row
// that refers to the same record at the same moment. Whichever comes second
// must wait for the first and then respect its work: a dependant added first
// makes the delete refuse; a record deleted first makes the addition refuse
// (or, for a tree node, puts it at the top). Nothing is ever left pointing
// at a deleted record.
#include "TestDb.h"
#include "Workstation.h"

#include "db/DbError.h"
#include "db/RowLock.h"
#include "db/Sql.h"
#include "db/TransactionGuard.h"
#include "settings/CashBank.h"
#include "settings/Dictionary.h"
#include "settings/Regions.h"
#include "staff/DepartmentService.h"
#include "staff/StaffService.h"

#include <QtTest>
#include <functional>
#include <optional>

namespace {

using Work = std::function<void(const Database &)>;

struct Case {
    Work setup;       // the record and whatever the case needs, on the main connection
    Work addChild;    // another workstation adds a row referring to the record
    Work remove;      // "refuse if in use, else delete"
    QString orphans;  // COUNT(*) of rows referring to a record that no longer exists
};

int count(const Database &db, const QString &sql) { return Sql::scalar(db, sql).toInt(); }

StaffService::StaffRecord person(const QString &code, int departId)
{
    StaffService::StaffRecord r;
    r.C_code = code;
    r.C_name = QStringLiteral("名") + code;
    r.DepartID = departId;
    return r;
}

void addDepartments(const Database &db)
{
    for (int id : {1, 5})
        Sql::exec(db, QStringLiteral("INSERT INTO Department (DepartID, DepartCode, DepartName, DepartFlag, Paths) VALUES (?, ?, ?, 0, ?)"),
                  {id, QStringLiteral("D%1").arg(id), QStringLiteral("店%1").arg(id), QStringLiteral(",%1,").arg(id)});
    if (db.isPostgres())
        Sql::exec(db, QStringLiteral("SELECT setval(pg_get_serial_sequence('department', 'departid'), 5)"));
}

const QString kDepartmentOrphans = QStringLiteral("SELECT COUNT(*) FROM DepartPeson p WHERE NOT EXISTS "
                                                  "(SELECT 1 FROM Department d WHERE d.DepartID = p.DepartID)");

QMap<QString, Case> cases()
{
    QMap<QString, Case> m;
    m[QStringLiteral("department gains a person")] = {
        addDepartments,
        [](const Database &db) { StaffService::save(db, person(QStringLiteral("P1"), 5), StaffService::Mode::New, {}, QStringLiteral("ADMIN")); },
        [](const Database &db) { DepartmentService::remove(db, 5); },
        kDepartmentOrphans};
    m[QStringLiteral("department gains a sub-department")] = {
        addDepartments,
        [](const Database &db) {
            DepartmentService::Department d;
            d.DepartCode = QStringLiteral("D51");
            d.DepartName = QStringLiteral("店51");
            d.DepartFlag = 0;
            DepartmentService::create(db, 5, d);
        },
        [](const Database &db) { DepartmentService::remove(db, 5); },
        QStringLiteral("SELECT COUNT(*) FROM Department c WHERE c.ParentID IS NOT NULL AND NOT EXISTS "
                       "(SELECT 1 FROM Department d WHERE d.DepartID = c.ParentID)")};
    m[QStringLiteral("department joins an operator's data scope")] = {
        addDepartments,
        [](const Database &db) {
            auto r = person(QStringLiteral("P1"), 1);
            r.scope = {5};
            StaffService::save(db, r, StaffService::Mode::New, {}, QStringLiteral("ADMIN"));
        },
        [](const Database &db) { DepartmentService::remove(db, 5); },
        QStringLiteral("SELECT COUNT(*) FROM DataGuanxia g WHERE NOT EXISTS (SELECT 1 FROM Department d WHERE d.DepartID = g.DepartID)")};
    m[QStringLiteral("people move to the department")] = {
        [](const Database &db) {
            addDepartments(db);
            Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, DepartID) VALUES ('P1', 'p', 1)"));
        },
        [](const Database &db) { StaffService::changeDepartment(db, {QStringLiteral("P1")}, 5); },
        [](const Database &db) { DepartmentService::remove(db, 5); },
        kDepartmentOrphans};
    m[QStringLiteral("dictionary value given to a person")] = {
        addDepartments,
        [](const Database &db) {
            auto r = person(QStringLiteral("P1"), 1);
            r.C_dutyS = 4;
            StaffService::save(db, r, StaffService::Mode::New, {}, QStringLiteral("ADMIN"));
        },
        [](const Database &db) { Dictionary::deleteValue(db, 2, 4); },
        QStringLiteral("SELECT COUNT(*) FROM DepartPeson p WHERE p.C_dutyS IS NOT NULL AND NOT EXISTS "
                       "(SELECT 1 FROM SBItemValue v WHERE v.ItemID = 2 AND v.ValueOrder = p.C_dutyS)")};
    m[QStringLiteral("region gains a sub-region")] = {
        [](const Database &db) {
            Sql::exec(db, QStringLiteral("INSERT INTO Diqu (AddID, AddCode, AddName, Paths) VALUES (5, '33', '浙江省', ',5,')"));
            if (db.isPostgres()) Sql::exec(db, QStringLiteral("SELECT setval(pg_get_serial_sequence('diqu', 'addid'), 5)"));
        },
        [](const Database &db) { Regions::add(db, 5, QStringLiteral("3301"), QStringLiteral("杭州市")); },
        [](const Database &db) { Regions::remove(db, 5); },
        QStringLiteral("SELECT COUNT(*) FROM Diqu c WHERE c.ParentID IS NOT NULL AND NOT EXISTS "
                       "(SELECT 1 FROM Diqu d WHERE d.AddID = c.ParentID)")};
    m[QStringLiteral("account named by a journal row")] = {
        [](const Database &db) {
            Sql::exec(db, QStringLiteral("INSERT INTO CanshuInit (KemuID, KemuCode, KemuName, KemuFlag, TypeID) VALUES (5, 'X5', '备用金', 2, 1)"));
        },
        // What every journal writer does: lock the account, then write the row.
        [](const Database &db) {
            TransactionGuard tx(db);
            if (!RowLock::forUse(db, QStringLiteral("CanshuInit"), QStringLiteral("KemuID = ?"), {5}))
                throw RuleError(QStringLiteral("账户已被删除"));
            Sql::exec(db, QStringLiteral("INSERT INTO FinSyInfo (SyInout, SyType, DepartID, SyDate, CashID) VALUES (0, 0, 1, ?, 5)"),
                      {QDateTime::currentDateTime()});
            tx.commit();
        },
        [](const Database &db) { CashBank::remove(db, 5); },
        QStringLiteral("SELECT COUNT(*) FROM FinSyInfo f WHERE NOT EXISTS (SELECT 1 FROM CanshuInit k WHERE k.KemuID = f.CashID)")};
    return m;
}

void addRows()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : cases().keys()) QTest::newRow(name.toUtf8().constData()) << name;
}

} // namespace

class TestDeleteRaces : public QObject {
    Q_OBJECT
private slots:
    void dependantAddedFirstMakesTheDeleteRefuse_data() { addRows(); }
    void dependantAddedFirstMakesTheDeleteRefuse()
    {
        QFETCH(QString, name);
        const Case c = cases().value(name);
        Database db = TestDb::fresh();
        Database observer = TestDb::sibling(db);
        c.setup(db);
        {
            // Declared first, so that a failing check rolls back before it waits for the other station.
            std::optional<Station> other;
            // This workstation has added the dependant but not committed yet.
            TransactionGuard tx(db);
            c.addChild(db);
            other.emplace(db.config(), c.remove);
            QVERIFY(other->waitBlockedOrFinished(observer));
            tx.commit();
            const QString outcome = other->outcome();
            QVERIFY2(outcome.startsWith(QLatin1String("refused: ")), qPrintable(outcome));
        }
        QCOMPARE(count(db, c.orphans), 0);
        observer.close();
        db.close();
    }

    void deleteFirstKeepsTheDependantFromPointingAtNothing_data() { addRows(); }
    void deleteFirstKeepsTheDependantFromPointingAtNothing()
    {
        QFETCH(QString, name);
        const Case c = cases().value(name);
        Database db = TestDb::fresh();
        Database observer = TestDb::sibling(db);
        c.setup(db);
        {
            std::optional<Station> other;
            // This workstation has deleted the record but not committed yet.
            TransactionGuard tx(db);
            c.remove(db);
            other.emplace(db.config(), c.addChild);
            QVERIFY(other->waitBlockedOrFinished(observer));
            tx.commit();
            const QString outcome = other->outcome();
            QVERIFY2(!outcome.startsWith(QLatin1String("failed: ")), qPrintable(outcome));
        }
        QCOMPARE(count(db, c.orphans), 0);
        observer.close();
        db.close();
    }
};

QTEST_GUILESS_MAIN(TestDeleteRaces)
#include "tst_deleteraces.moc"
