/*
 * Exercises InvoiceService against a fresh test database: unique invoice numbers, voiding and
 * editing that depend on the invoice's current state, batch runs that count done, skipped and
 * failed rows, and required-field validation. Each test builds a Register, which opens the
 * database, inserts one department and builds invoice records on the service's table. refusal
 * turns a thrown RuleError into its message so a test can compare the text; an empty string means
 * the call went through. Cases with two workstations open a sibling connection on the same
 * database, change the row there, and then check that the first connection's stale view is
 * refused.
 */
#include "TestDb.h"

#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "db/RecordStore.h"
#include "finance/InvoiceService.h"

#include <QtTest>
#include <functional>

using namespace InvoiceService;

namespace {

// Runs f and returns the message of a RuleError it throws, or an empty QString when f returns
// normally; other exception types are not caught here and propagate out of the test.
QString refusal(const std::function<void()> &f)
{
    try {
        f();
    } catch (const RuleError &e) {
        return e.message();
    }
    return {};
}

// Per-test fixture that owns the connection and the key of the department that every built invoice
// points at; the destructor closes the connection when the test's scope ends.
struct Register {
    Database db;
    qint64 depart = 0;
    Register() : db(TestDb::fresh())
    {
        // The department has to exist before any invoice is built, because invoice() copies its
        // generated DepartID into each record.
        depart = Sql::insertId(db, QStringLiteral("INSERT INTO Department (DepartCode, DepartName, DepartFlag) VALUES ('S1', '总店', 0)"),
                               {}, QStringLiteral("DepartID"));
    }
    ~Register() { db.close(); }
    // Builds an unsaved invoice with the fields save() checks already set: number, a fixed date,
    // an amount of 100, the fixture's department and ADMIN as entry user. Tests clear one of them
    // to reach a specific refusal.
    Record invoice(const QString &number) const
    {
        Record r(&table());
        r.setValue(QStringLiteral("InvoiceCode"), number);
        r.setValue(QStringLiteral("InvoiceDate"), QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        r.setValue(QStringLiteral("SumMoneys"), QVariant::fromValue(Money::fromInt(100)));
        r.setValue(QStringLiteral("DepartID"), depart);
        r.setValue(QStringLiteral("InputMan"), QStringLiteral("ADMIN"));
        return r;
    }
    // Saves as a new invoice (std::nullopt as the previous state) and converts the key that save()
    // returns to qint64.
    qint64 add(const QString &number) { return save(db, std::nullopt, invoice(number), QStringLiteral("ADMIN")).toLongLong(); }
    // The loaded optional is dereferenced without a check, so the key must belong to a stored
    // invoice.
    Record load(qint64 key) const { return *RecordStore(db, table()).load(key); }
};

} // namespace


class TestInvoices : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::homeDir(); }

    // A number is refused when another invoice has it, on this workstation
    // and when another one took it after the check; an invoice keeps its own.
    void uniqueNumbers()
    {
        Register r;
        const qint64 key = r.add(QStringLiteral("FP001"));
        // A second new invoice with the same number is refused with the duplicate-number message.
        QCOMPARE(refusal([&] { r.add(QStringLiteral("FP001")); }), QStringLiteral("发票单号重复!"));
        const Record loaded = r.load(key);
        // Saving the loaded invoice over itself with only Notes changed must not be refused, so
        // the duplicate check has to leave the invoice's own row out.
        Record same = loaded;
        same.setValue(QStringLiteral("Notes"), QStringLiteral("改"));
        QCOMPARE(refusal([&] { save(r.db, loaded, same, QStringLiteral("ADMIN")); }), QString());
        // The edit leaves InputMan as it was stored.
        QCOMPARE(r.load(key).text(QStringLiteral("InputMan")), QStringLiteral("ADMIN"));

        // Two workstations adding one number: the index refuses the second.
        Database other = TestDb::sibling(r.db);
        // The sibling inserts FP002 straight through RecordStore, without save()'s checks, so
        // r.db's own insert below is the one that meets the existing row.
        RecordStore(other, table()).insert(r.invoice(QStringLiteral("FP002")).trimmedTexts());
        QString message;
        try {
            // The check before the insert passes on a stale view only in a
            // race; the insert itself is what must refuse.
            RecordStore(r.db, table()).insert(r.invoice(QStringLiteral("FP002")));
        } catch (const DbError &) {
            // Only a DbError from the insert is accepted here; a RuleError would escape the try
            // and fail the test.
            message = QStringLiteral("index");
        }
        QCOMPARE(message, QStringLiteral("index"));
        // Through save() the same number is refused by the rule check, and the count shows that
        // only the sibling's row was stored.
        QCOMPARE(refusal([&] { r.add(QStringLiteral("FP002")); }), QStringLiteral("发票单号重复!"));
        QCOMPARE(Sql::scalar(r.db, QStringLiteral("SELECT COUNT(*) FROM FinInvoiceInOut WHERE InvoiceCode = 'FP002'")).toInt(), 1);
        other.close();
    }

    // Voiding and editing hold only while the invoice is valid, also when
    // another workstation voided it after the list was read.
    void voidIsConditional()
    {
        Register r;
        const qint64 key = r.add(QStringLiteral("FP010"));
        const Record loaded = r.load(key);
        Database other = TestDb::sibling(r.db);
        // The void goes through the sibling, so loaded in r.db is stale and each later call on
        // r.db has to read the current state.
        voidInvoice(other, key, QStringLiteral("ADMIN"));
        QCOMPARE(refusal([&] { voidInvoice(r.db, key, QStringLiteral("ADMIN")); }), QStringLiteral("该发票已作废.."));
        QCOMPARE(refusal([&] { checkEditable(r.db, key); }), QStringLiteral("该发票已经作废,不能修改.."));
        Record changed = loaded;
        changed.setValue(QStringLiteral("Notes"), QStringLiteral("改"));
        QCOMPARE(refusal([&] { save(r.db, loaded, changed, QStringLiteral("ADMIN")); }), QStringLiteral("该发票已经作废,不能修改.."));
        // Un-voiding succeeds once; the second un-void is refused because the invoice is valid
        // again.
        unvoidInvoice(r.db, key, QStringLiteral("ADMIN"));
        QCOMPARE(refusal([&] { unvoidInvoice(r.db, key, QStringLiteral("ADMIN")); }), QStringLiteral("该发票未作废,不需要反作废.."));
        // Exactly one log row carries the void remark for FP010, so the refused second void added
        // no log entry.
        QCOMPARE(Sql::scalar(r.db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_remarks = ?"), {QStringLiteral("作废发票 编号：FP010")})
                     .toInt(),
                 1);
        other.close();
    }

    // A batch changes only the rows it applies to and reports the rows
    // that failed instead of calling the whole batch a success.
    void batchReportsFailures()
    {
        Register r;
        const qint64 a = r.add(QStringLiteral("FP1")), b = r.add(QStringLiteral("FP2")), c = r.add(QStringLiteral("FP3"));
        // b is voided in advance, so the Void batch below voids a and c and counts b as skipped
        // rather than failed.
        voidInvoice(r.db, b, QStringLiteral("ADMIN"));
        BatchResult v = runBatch(r.db, Batch::Void, {a, b, c}, QStringLiteral("ADMIN"));
        QCOMPARE(v.done, 2);
        QCOMPARE(v.skipped, 1);
        QVERIFY(v.failed.isEmpty());
        // The print callback reports failure for b only; its entry in failed is the invoice
        // number, a colon and the print-error message.
        const BatchResult p = runBatch(r.db, Batch::Print, {a, b}, QStringLiteral("ADMIN"), [&](qint64 key) { return key != b; });
        QCOMPARE(p.done, 1);
        QCOMPARE(p.failed, QStringList{QStringLiteral("FP2: 打印出现错误，请检查原因！")});
        // Key 99999 matches no invoice and ends up in failed, while a is still reconciled: one bad
        // key does not stop the other rows.
        const BatchResult rec = runBatch(r.db, Batch::Reconcile, {a, qint64(99999)}, QStringLiteral("ADMIN"));
        QCOMPARE(rec.done, 1);
        QCOMPARE(rec.failed.size(), 1);
        QVERIFY(!r.load(a).isNull(QStringLiteral("DuizhangDate")));
        // The Delete batch removes all three, voided and reconciled ones included, which leaves
        // the table empty.
        QCOMPARE(runBatch(r.db, Batch::Delete, {a, b, c}, QStringLiteral("ADMIN")).done, 3);
        QCOMPARE(Sql::scalar(r.db, QStringLiteral("SELECT COUNT(*) FROM FinInvoiceInOut")).toInt(), 0);
    }

    // Each row names the field to clear and the message save() must refuse with.
    void validation_data()
    {
        QTest::addColumn<QString>("clear");
        QTest::addColumn<QString>("message");
        QTest::newRow("number") << "InvoiceCode" << "发票单号不能为空!";
        QTest::newRow("department") << "DepartID" << "请选择部门!";
    }
    void validation()
    {
        QFETCH(QString, clear);
        QFETCH(QString, message);
        Register r;
        Record inv = r.invoice(QStringLiteral("FP9"));
        // An invalid QVariant leaves the field empty.
        inv.setValue(clear, QVariant());
        QCOMPARE(refusal([&] { save(r.db, std::nullopt, inv, QStringLiteral("ADMIN")); }), message);
    }
};

QTEST_GUILESS_MAIN(TestInvoices)
#include "tst_invoices.moc"
