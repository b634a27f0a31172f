/*
 * Tests the document service on maintenance documents: numbering on first save, audit and unaudit,
 * printing, state text and how each step behaves under failures and under a second workstation.
 * Each test opens its own fresh database, creates a document through saved, and then calls save,
 * markPrinted, audit, unaudit, remove or checkPrintable, reading DanjuFlag back through flagsOf.
 * In DanjuFlag, bit 1 is printed and bit 2 is audited, and an audit needs a prior print. Refusals
 * surface as RuleError, whose message refusal returns so a test can compare it to the expected
 * text.
 */
#include "DocumentFixture.h"
#include "TestDb.h"

#include "core/DocumentService.h"
#include "db/DbError.h"
#include "db/Sql.h"

#include <QtTest>
#include <atomic>
#include <latch>
#include <thread>

using namespace DocumentFixture;
namespace D = Documents;

namespace {

// A user who holds only the rights each test grants.
const QString Clerk = QStringLiteral("C01");

// Saves a fresh maintenance document as a new record and returns its key.
QVariant saved(const Database &db, const QString &user = QStringLiteral("ADMIN"))
{
    return D::save(db, maintenance(), std::nullopt, newMaintenance(), user).key;
}

// DanjuFlag of the row, read straight from the table so it bypasses the service.
qint64 flagsOf(const Database &db, const QVariant &key)
{
    return Sql::scalar(db, QStringLiteral("SELECT DanjuFlag FROM CarFuzhuInfo WHERE Recnum = ?"), {key}).toLongLong();
}

// Runs a scalar query and returns it as int, used for row counts.
int count(const Database &db, const QString &sql, const QVariantList &binds = {}) { return Sql::scalar(db, sql, binds).toInt(); }

// Empty when the call succeeds; a RuleError yields its message, while any other exception passes
// on to fail the test.
QString refusal(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const RuleError &e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestDocuments : public QObject {
    Q_OBJECT
private slots:
    // The number is drawn, with its WB prefix, from counter 6 on the first save only; editing and
    // saving again keeps the number and leaves the counter alone.
    void numberIsDrawnOnTheFirstSaveOnly()
    {
        Database db = TestDb::fresh();
        const qint64 before = currNo(db, 6);
        const D::SaveResult first = D::save(db, maintenance(), std::nullopt, newMaintenance(), QStringLiteral("ADMIN"));
        QVERIFY(first.numberDrawn);
        QVERIFY(first.number.startsWith(QStringLiteral("WB")));
        QCOMPARE(currNo(db, 6), before + 1);

        const auto loaded = D::load(db, maintenance(), first.key);
        QVERIFY(loaded);
        QCOMPARE(loaded->text(QStringLiteral("Danhao")), first.number);
        // The save fills the type, the input user and the date itself.
        QCOMPARE(loaded->integer(QStringLiteral("DanjuType")), 3);
        QCOMPARE(loaded->text(QStringLiteral("InputMan")), QStringLiteral("ADMIN"));
        QVERIFY(loaded->dateTime(QStringLiteral("DanDate")).isValid());

        Record edited = *loaded;
        edited.setValue(QStringLiteral("Notes"), QStringLiteral("复查"));
        // Passing the loaded record marks this as an update, so no new number is drawn.
        const D::SaveResult second = D::save(db, maintenance(), loaded, edited, QStringLiteral("ADMIN"));
        QVERIFY(!second.numberDrawn);
        QCOMPARE(second.number, first.number);
        QCOMPARE(currNo(db, 6), before + 1);
        // Another kind's rows are not this kind's documents.
        Sql::exec(db, QStringLiteral("UPDATE CarFuzhuInfo SET DanjuType = 4 WHERE Recnum = ?"), {first.key});
        // load also checks DanjuType, so a row changed to type 4 loads as nothing.
        QVERIFY(!D::load(db, maintenance(), first.key));
    }

    // The save fails at three points: in the window's extra writes, on the number counter update,
    // or on the document insert.
    void failedSaveLeavesNoRowAndNoNumber_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("window's own writes fail") << "extra";
        QTest::newRow("number write refused") << "update";
        QTest::newRow("row refused") << "insert";
    }
    // Each failure throws DbError and rolls back both the document row and the number counter, so
    // no number is lost or left behind.
    void failedSaveLeavesNoRowAndNoNumber()
    {
        QFETCH(QString, failure);
        Database db = TestDb::fresh();
        const qint64 before = currNo(db, 6);
        // Extra writes run with the document key; here they hit a table that does not exist.
        D::ExtraWrites extra;
        if (failure == QLatin1String("extra"))
            extra = [](const Database &d, const QVariant &) { Sql::exec(d, QStringLiteral("INSERT INTO NoSuchTable VALUES (1)")); };
        else
            TestDb::failOn(db, QStringLiteral("CarFuzhuInfo"), failure.toUpper());
        QVERIFY_THROWS_EXCEPTION(DbError, D::save(db, maintenance(), std::nullopt, newMaintenance(), QStringLiteral("ADMIN"), extra));
        // No row remains, so the insert made before the failure was undone.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CarFuzhuInfo")), 0);
        QCOMPARE(currNo(db, 6), before);
    }

    void auditFollowsRightsAndState_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QList<int>>("rights");
        QTest::addColumn<bool>("printFirst");
        QTest::addColumn<QString>("refused");
        // 400505 is the audit right; 400504 alone is not enough.
        QTest::newRow("right and printed") << Clerk << QList<int>{400504, 400505} << true << "";
        // The lower-case admin user audits with no rights granted.
        QTest::newRow("administrator") << "admin" << QList<int>{} << true << "";
        QTest::newRow("no right") << Clerk << QList<int>{400504} << true << "你没有审核单据的权限!";
        // Rights whose digits merely contain 400505 do not count, so the right must match exactly;
        // the missing right is reported before the missing print.
        QTest::newRow("another right's digits") << Clerk << QList<int>{4005050, 40050} << false << "你没有审核单据的权限!";
        QTest::newRow("not printed") << Clerk << QList<int>{400505} << false << "该单未打印!";
    }
    // A successful audit sets bit 2, records the auditor and date, writes one log row naming the
    // document number, and a second audit is refused. A refusal leaves the flags and auditor
    // untouched.
    void auditFollowsRightsAndState()
    {
        QFETCH(QString, user);
        QFETCH(QList<int>, rights);
        QFETCH(bool, printFirst);
        QFETCH(QString, refused);
        Database db = TestDb::fresh();
        grant(db, user, rights);
        const QVariant key = saved(db);
        // An audit needs the document printed, so the print comes first when the case asks for it.
        if (printFirst) D::markPrinted(db, maintenance(), key, QStringLiteral("ADMIN"));
        const qint64 before = flagsOf(db, key);
        QCOMPARE(refusal([&] { D::audit(db, maintenance(), key, user); }), refused);
        const auto doc = D::load(db, maintenance(), key);
        if (refused.isEmpty()) {
            // Only bit 2 is added; the print bit stays set.
            QCOMPARE(flagsOf(db, key), before | 2);
            QCOMPARE(doc->text(QStringLiteral("CheckMan")), user);
            QVERIFY(doc->dateTime(QStringLiteral("CheckDate")).isValid());
            QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM z_sys_log WHERE c_menu = ? AND c_remarks = ?"),
                           {QStringLiteral("维修保养"), QStringLiteral("审核维修保养单号：") + doc->text(QStringLiteral("Danhao"))}),
                     1);
            // A second audit changes nothing.
            QCOMPARE(refusal([&] { D::audit(db, maintenance(), key, user); }), QStringLiteral("该单已审核，不需再审核!"));
        } else {
            QCOMPARE(flagsOf(db, key), before);
            QVERIFY(doc->isNull(QStringLiteral("CheckMan")));
        }
    }

    // The audit right is read from UserPower on each call, so withdrawing it takes effect for a
    // user already logged in.
    void rightIsReadAgainFromTheDatabase()
    {
        Database db = TestDb::fresh();
        grant(db, Clerk, {400504, 400505});
        const QVariant key = saved(db);
        D::markPrinted(db, maintenance(), key, Clerk);
        // The right is withdrawn while the clerk is still logged in.
        Sql::exec(db, QStringLiteral("DELETE FROM UserPower WHERE UserId = ? AND PowerId = 400505"), {Clerk});
        QCOMPARE(refusal([&] { D::audit(db, maintenance(), key, Clerk); }), QStringLiteral("你没有审核单据的权限!"));
        // Still printed only, without the audit bit.
        QCOMPARE(flagsOf(db, key), 1);
    }

    // Unaudit needs a prior audit and its own right, 400506; it clears bit 2 and empties CheckMan
    // and CheckDate.
    void unauditNeedsItsRightAndClearsTheAuditor()
    {
        Database db = TestDb::fresh();
        grant(db, Clerk, {400505});
        const QVariant key = saved(db);
        D::markPrinted(db, maintenance(), key, QStringLiteral("ADMIN"));
        // The state is checked before the right: ADMIN is refused only because nothing is audited
        // yet.
        QCOMPARE(refusal([&] { D::unaudit(db, maintenance(), key, QStringLiteral("ADMIN")); }), QStringLiteral("该单未审核，不需反审核!"));
        D::audit(db, maintenance(), key, Clerk);
        QCOMPARE(refusal([&] { D::unaudit(db, maintenance(), key, Clerk); }), QStringLiteral("你没有反审核单据的权限!"));
        // Printed and audited, unchanged by the refused unaudit.
        QCOMPARE(flagsOf(db, key), 3);
        grant(db, Clerk, {400506});
        D::unaudit(db, maintenance(), key, Clerk);
        QCOMPARE(flagsOf(db, key), 1);
        const auto doc = D::load(db, maintenance(), key);
        QVERIFY(doc->isNull(QStringLiteral("CheckMan")));
        QVERIFY(doc->isNull(QStringLiteral("CheckDate")));
    }

    // Work the caller runs inside the audit shares its transaction, so its failure undoes the flag
    // and the auditor too.
    void workOfTheAuditRollsBackWithIt()
    {
        Database db = TestDb::fresh();
        const QVariant key = saved(db);
        D::markPrinted(db, maintenance(), key, QStringLiteral("ADMIN"));
        QVERIFY_THROWS_EXCEPTION(DbError, D::audit(db, maintenance(), key, QStringLiteral("ADMIN"), [](const Database &d, const Record &) {
            Sql::exec(d, QStringLiteral("UPDATE NoSuchTable SET x = 1"));
        }));
        QCOMPARE(flagsOf(db, key), 1);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CarFuzhuInfo WHERE CheckMan IS NOT NULL")), 0);
    }

    // Two threads on separate connections audit the same printed document at once; exactly one
    // succeeds and the other is told it is audited or was changed.
    void twoWorkstationsAuditingAtOnce()
    {
        Database db = TestDb::fresh();
        const QVariant key = saved(db);
        D::markPrinted(db, maintenance(), key, QStringLiteral("ADMIN"));
        grant(db, QStringLiteral("W1"), {400505});
        grant(db, QStringLiteral("W2"), {400505});

        // Both threads wait here so their audits start together.
        std::latch start(2);
        std::atomic<int> successes{0};
        QStringList told[2];
        const auto workstation = [&](int n) {
            const QString user = QStringLiteral("W%1").arg(n + 1);
            // Each thread opens and closes its own connection under a distinct name.
            Database mine = db.openSibling(QStringLiteral("workstation_%1").arg(n));
            start.arrive_and_wait();
            try {
                D::audit(mine, maintenance(), key, user);
                ++successes;
            } catch (const RuleError &e) {
                told[n] << e.message();
            } catch (const std::exception &e) {
                told[n] << QString::fromUtf8(e.what());
            }
            mine.close();
        };
        std::thread a(workstation, 0), b(workstation, 1);
        a.join();
        b.join();
        QCOMPARE(successes.load(), 1);
        const QStringList all = told[0] + told[1];
        QCOMPARE(all.size(), 1);
        // Either refusal is accepted, since which one the loser gets depends on timing.
        QVERIFY2(all.first() == QStringLiteral("该单已审核，不需再审核!") || all.first() == D::changedMessage(), qPrintable(all.first()));
        QCOMPARE(flagsOf(db, key), 3);
        const QString auditor = D::load(db, maintenance(), key)->text(QStringLiteral("CheckMan"));
        // The recorded auditor is the workstation that got no message.
        QCOMPARE(auditor, told[0].isEmpty() ? QStringLiteral("W1") : QStringLiteral("W2"));
    }

    // The check before the print dialog refuses what marking would refuse,
    // and writes nothing either way.
    void printCheckRefusesWithoutWriting_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<qint64>("flags");
        QTest::addColumn<bool>("printOnce");
        QTest::addColumn<bool>("otherType");
        QTest::addColumn<QString>("refusal");
        // A flags value of -1 means the row is deleted before the check; otherType moves the row
        // to another kind.
        QTest::newRow("printable") << QStringLiteral("ADMIN") << qint64(0) << true << false << QString();
        QTest::newRow("printed again, kind may reprint") << QStringLiteral("ADMIN") << qint64(1) << false << false << QString();
        // With bit 1 already set, a print-once kind refuses the second print.
        QTest::newRow("printed, kind prints once") << QStringLiteral("ADMIN") << qint64(3) << true << false
                                                   << QStringLiteral("该单已经打印,只能特权打印!");
        QTest::newRow("no print right") << QStringLiteral("X9") << qint64(0) << false << false << QStringLiteral("你没有打印单据的权限不能打印!");
        QTest::newRow("row of another kind") << QStringLiteral("ADMIN") << qint64(0) << false << true << D::goneMessage();
        QTest::newRow("deleted meanwhile") << QStringLiteral("ADMIN") << qint64(-1) << false << false << D::goneMessage();
    }

    // checkPrintable returns the loaded document or refuses. Either way flags stay as set, and no
    // row gains a print count or printer.
    void printCheckRefusesWithoutWriting()
    {
        QFETCH(QString, user);
        QFETCH(qint64, flags);
        QFETCH(bool, printOnce);
        QFETCH(bool, otherType);
        QFETCH(QString, refusal);
        Database db = TestDb::fresh();
        const QVariant key = saved(db);
        // A negative flags value deletes the row instead of setting it.
        if (flags < 0)
            Sql::exec(db, QStringLiteral("DELETE FROM CarFuzhuInfo WHERE Recnum = ?"), {key});
        else
            Sql::exec(db, QStringLiteral("UPDATE CarFuzhuInfo SET DanjuFlag = ?, DanjuType = ? WHERE Recnum = ?"),
                      {flags, otherType ? 5 : 3, key});
        // A copy of the kind so printOnce can be changed for this case only.
        D::DocumentKind kind = maintenance();
        kind.printOnce = printOnce;
        // The leading :: selects the free helper over the local string of the same name.
        const QString got = ::refusal([&] {
            const Record doc = D::checkPrintable(db, kind, key, user);
            QCOMPARE(doc.key(), key);
        });
        QCOMPARE(got, refusal);
        if (flags >= 0) QCOMPARE(flagsOf(db, key), flags);
        // No row anywhere has a print count or printer, so the check wrote nothing.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CarFuzhuInfo WHERE COALESCE(PrintNum, 0) <> 0 OR PrintMan IS NOT NULL")), 0);
    }

    // Each print raises PrintNum and sets bit 1, while PrintMan and PrintDate keep the first
    // printer and time.
    void printingKeepsTheFirstPrinter()
    {
        Database db = TestDb::fresh();
        grant(db, Clerk, {400504});
        const QVariant key = saved(db);
        // X9 has no rights, so the print right 400504 is checked before anything is written.
        QCOMPARE(refusal([&] { D::markPrinted(db, maintenance(), key, QStringLiteral("X9")); }), QStringLiteral("你没有打印单据的权限不能打印!"));
        D::markPrinted(db, maintenance(), key, Clerk);
        const QDateTime first = D::load(db, maintenance(), key)->dateTime(QStringLiteral("PrintDate"));
        D::markPrinted(db, maintenance(), key, QStringLiteral("ADMIN"));
        const auto doc = D::load(db, maintenance(), key);
        QCOMPARE(doc->integer(QStringLiteral("PrintNum")), 2);
        QCOMPARE(doc->text(QStringLiteral("PrintMan")), Clerk);
        QCOMPARE(doc->dateTime(QStringLiteral("PrintDate")), first);
        QCOMPARE(flagsOf(db, key), 1);

        // A kind printed once only refuses the second print.
        D::DocumentKind once = maintenance();
        once.printOnce = true;
        // The print-once refusal leaves PrintNum at 2.
        QCOMPARE(refusal([&] { D::markPrinted(db, once, key, QStringLiteral("ADMIN")); }), QStringLiteral("该单已经打印,只能特权打印!"));
        QCOMPARE(D::load(db, maintenance(), key)->integer(QStringLiteral("PrintNum")), 2);
    }

    // Save writes only the fields changed between the loaded record and the edited one, so a field
    // changed elsewhere survives; audited or removed documents refuse later saves.
    void savesWriteOnlyChangesAndStopAtTheAudit()
    {
        Database db = TestDb::fresh();
        const QVariant key = saved(db);
        const auto loaded = D::load(db, maintenance(), key);
        // Meanwhile another workstation changes the notes.
        Database other = TestDb::sibling(db);
        Sql::exec(other, QStringLiteral("UPDATE CarFuzhuInfo SET Notes = ? WHERE Recnum = ?"), {QStringLiteral("别处写的"), key});
        Record mine = *loaded;
        mine.setValue(QStringLiteral("DanPrice"), QVariant::fromValue(Money::fromInt(80)));
        // Only DanPrice differs from loaded, so the Notes written by the other connection are
        // kept.
        D::save(db, maintenance(), loaded, mine, QStringLiteral("ADMIN"));
        auto now = D::load(db, maintenance(), key);
        QCOMPARE(now->money(QStringLiteral("DanPrice")), Money::fromInt(80));
        QCOMPARE(now->text(QStringLiteral("Notes")), QStringLiteral("别处写的"));

        // The other workstation prints and audits; this window still shows the old state.
        D::markPrinted(other, maintenance(), key, QStringLiteral("ADMIN"));
        D::audit(other, maintenance(), key, QStringLiteral("ADMIN"));
        Record late = *now;
        late.setValue(QStringLiteral("DanPrice"), QVariant::fromValue(Money::fromInt(99)));
        // The window still holds the unaudited state, yet the save reads the audit from the row
        // and refuses with the kind's locked message.
        QCOMPARE(refusal([&] { D::save(db, maintenance(), now, late, QStringLiteral("ADMIN")); }), maintenance().lockedMessage);
        // Removal of an audited document has its own refusal text.
        QCOMPARE(refusal([&] { D::remove(db, maintenance(), key, QStringLiteral("ADMIN")); }), maintenance().lockedDeleteMessage);
        QCOMPARE(D::load(db, maintenance(), key)->money(QStringLiteral("DanPrice")), Money::fromInt(80));

        // Once unaudited the document can be removed, after which audit and save both report it
        // gone.
        D::unaudit(other, maintenance(), key, QStringLiteral("ADMIN"));
        D::remove(db, maintenance(), key, QStringLiteral("ADMIN"));
        QCOMPARE(refusal([&] { D::audit(db, maintenance(), key, QStringLiteral("ADMIN")); }), D::goneMessage());
        QCOMPARE(refusal([&] { D::save(db, maintenance(), now, late, QStringLiteral("ADMIN")); }), D::goneMessage());
        other.close();
    }

    // For flags 0 to 3, the SQL state expression and stateText give the same text, so list columns
    // and screen labels match.
    void stateTextOfTheListMatches()
    {
        Database db = TestDb::fresh();
        for (int flags = 0; flags < 4; ++flags) {
            const QString sql = QStringLiteral("SELECT ") + D::stateSql(maintenance(), QString())
                                + QStringLiteral(" FROM CarFuzhuInfo WHERE Recnum = ?");
            // A new document each round, so each flags value is checked on its own row.
            const QVariant key = saved(db);
            Sql::exec(db, QStringLiteral("UPDATE CarFuzhuInfo SET DanjuFlag = ? WHERE Recnum = ?"), {flags, key});
            QCOMPARE(Sql::scalar(db, sql, {key}).toString(), D::stateText(maintenance(), flags));
        }
        QCOMPARE(D::stateText(maintenance(), 1), QStringLiteral("已打印未审核"));
        QCOMPARE(D::stateText(maintenance(), 0), QStringLiteral("未打印未审核"));
    }
};

// Runs the slots with a core application only, as no widget is needed.
QTEST_GUILESS_MAIN(TestDocuments)
#include "tst_documents.moc"
