/*
 * Exercises the SMS queue and its delivery worker against a fresh test database: filling templates
 * from per-kind recipient data, queuing, editing and marking messages, number ranges, the records
 * and statistics queries, and sending through SmsGatewayHttp. LoopbackGateway plays the provider
 * on a local TCP port, collecting whole HTTP requests, recording their bodies and answering with
 * success, a refusal or nothing. configureSending stores the SMS settings the worker reads, and
 * options builds worker options whose pause does nothing, so waits cost no time. Worker tests
 * drive runPass, claim and backoffSeconds and then inspect dx columns such as FsFlag, SendTries,
 * NextTry and ClaimBy.
 */
#include "TestDb.h"

#include "db/DbError.h"
#include "db/InputError.h"
#include "db/Sql.h"
#include "settings/SmsSettings.h"
#include "sms/SmsGatewayHttp.h"
#include "sms/SmsQueue.h"
#include "sms/SmsWorker.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// A gateway on the loopback address: answers each request as `mode` says
// and remembers the bodies it was sent.
class LoopbackGateway : public QObject {
public:
    // Accept answers code 0, Refuse answers code 7 with an error message, and Silent records the
    // request but never answers, so the client has to time out.
    enum Mode { Accept, Refuse, Silent };
    Mode mode = Accept;
    // Request bodies in arrival order; tests read the last one.
    QList<QByteArray> requests;

    LoopbackGateway()
    {
        // No port is given, so a free one is chosen; url() reads it back from serverPort.
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                // A request can arrive in several chunks, so every readyRead goes through onData
                // for that socket.
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/send").arg(server.serverPort())); }

private:
    void onData(QTcpSocket *s)
    {
        // Bytes are kept per socket until a whole request has arrived.
        buffers[s] += s->readAll();
        const QByteArray &b = buffers[s];
        // Nothing can be parsed until the blank line that ends the headers is in the buffer.
        const int head = b.indexOf("\r\n\r\n");
        if (head < 0) return;
        int length = 0;
        for (const QByteArray &line : b.left(head).split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toInt();
        // Waits for the full body: with headers ending at 100 and a length of 20, 124 bytes are
        // needed.
        if (b.size() < head + 4 + length) return;
        requests << b.mid(head + 4, length);
        // Dropping the buffer lets a later request on the same socket start from empty.
        buffers.remove(s);
        if (mode == Silent) return;
        const QByteArray body = mode == Accept ? QByteArray("{\"code\":0}")
                                               : QByteArray("{\"code\":7,\"msg\":\"余额不足\"}");
        // Content-Length and Connection: close let the client know exactly where the reply ends.
        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    QTcpServer server;
    QHash<QTcpSocket *, QByteArray> buffers;
};

// Starts from the stored settings so other fields keep their values; the prefix set here is what
// the send tests expect in front of every message text.
void configureSending(const Database &db, bool on)
{
    SmsSettings::Data d = SmsSettings::load(db);
    d.enabled = on;
    d.account = QStringLiteral("shop01");
    d.password = QStringLiteral("s3cret+&pw");
    d.prefix = QStringLiteral("【车行】");
    SmsSettings::save(db, d);
}

int count(const Database &db, const QString &sql, const QVariantList &binds = {})
{
    return Sql::scalar(db, sql, binds).toInt();
}

// The pause does nothing, so back-off and rate waits do not slow the tests.
SmsWorker::Options options(const QString &id)
{
    SmsWorker::Options o;
    o.workerId = id;
    o.pause = [](int) {};
    return o;
}

} // namespace

class TstSmsQueue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::homeDir(); }

    // Each row gives a recipient kind, a template with &name& placeholders, the filled text and
    // whether the recipient starts ticked. An unknown name such as "&未知&" stays as typed, money
    // shows two decimals (500 → 500.00, 20.5 → 20.50), points stay whole (120), the company name
    // comes trimmed and the staff birthday prints as 1990-02-28.
    void placeholdersPerKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("rental customer") << 3 << QStringLiteral("&客户名称&您好,单号&单号&,车牌&车牌号&,押金&应收押金&元。&公司名称&")
                                         << QStringLiteral("张三您好,单号ZL001,车牌A123,押金500.00元。示例车行") << true;
        QTest::newRow("settlement") << 5 << QStringLiteral("&单号&欠款&总欠款&,业务员&业务员名称&&未知&")
                                    << QStringLiteral("ZL001欠款20.50,业务员李四&未知&") << true;
        QTest::newRow("customers") << 6 << QStringLiteral("&客户编号&&客户名称&余额&客户余额&积分&客户积分& &公司电话&")
                                   << QStringLiteral("K001王五余额88.00积分120 0771-123") << false;
        QTest::newRow("staff") << 9 << QStringLiteral("&员工姓名&生日&员工生日&快乐") << QStringLiteral("李四生日1990-02-28快乐") << false;
    }
    void placeholdersPerKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, templ);
        QFETCH(QString, expected);
        QFETCH(bool, ticked);
        Database db = TestDb::fresh();
        // The sysinfo row is replaced so the company name and telephone are known values.
        Sql::exec(db, QStringLiteral("DELETE FROM sysinfo"));
        Sql::exec(db, QStringLiteral("INSERT INTO sysinfo (userID, COMname, tel) VALUES (1, ' 示例车行 ', '0771-123')"));
        Sql::exec(db, QStringLiteral("INSERT INTO DepartPeson (C_code, C_name, C_addtel, DT_birthday) VALUES ('P1', '李四', '13900000002', ?)"),
                  {QDate(1990, 2, 28)});
        // insertId returns the new key from the named column, used below as the order key.
        const qint64 order = Sql::insertId(db, QStringLiteral("INSERT INTO CarRepInfo (CarCode, UserName, MobilePhone, CarCPH, YajinMoneys, SumQKMoney, YewuMan) "
                                                              "VALUES ('ZL001', '张三', '13900000001', 'A123', 500, 20.5, 'P1')"),
                                           {}, QStringLiteral("FixNum"));
        const qint64 customer = Sql::insertId(db, QStringLiteral("INSERT INTO CustomInfo (CustomCode, CustomName, CustomTel, DanMoneys, DanJifen) "
                                                                 "VALUES ('K001', '王五', '13900000003', 88, 120)"),
                                              {}, QStringLiteral("CustomID"));
        // Staff kinds look recipients up by staff code, the customer bulk kind by customer id, and
        // the others by order id; "999" matches nothing, so exactly one recipient comes back.
        const QVariant key = SmsQueue::staffKind(kind) ? QVariant(QStringLiteral("P1"))
                             : kind == SmsQueue::CustomerBulk ? QVariant(customer) : QVariant(order);
        const auto rs = SmsQueue::loadRecipients(db, kind, {key, QVariant(QStringLiteral("999"))});
        QCOMPARE(rs.size(), 1);
        QCOMPARE(rs.first().ticked, ticked);
        QCOMPARE(SmsQueue::fillPlaceholders(templ, rs.first().values), expected);
    }

    // Only ticked recipients with a non-blank number are queued: "乙" has only a space and is named
    // back, "丙" is unticked and skipped without a word. The template is filled per recipient, so
    // "&客户名称&好" becomes "甲好", stored with kind 6, the given business code and FsFlag 0.
    void submitQueuesTickedAndNamesThoseWithoutNumber()
    {
        Database db = TestDb::fresh();
        QVector<SmsQueue::Recipient> rs(3);
        rs[0] = {1, QStringLiteral("甲"), QStringLiteral("13900000001"), {{QStringLiteral("客户名称"), QStringLiteral("甲")}}, true};
        rs[1] = {2, QStringLiteral("乙"), QStringLiteral(" "), {}, true};
        rs[2] = {3, QStringLiteral("丙"), QStringLiteral("13900000003"), {}, false};
        const auto res = SmsQueue::submit(db, 6, rs, QStringLiteral("&客户名称&好"), QStringLiteral("D9"), QStringLiteral("ADMIN"));
        QCOMPARE(res.queued, 1);
        QCOMPARE(res.withoutNumber, QStringList{QStringLiteral("乙")});
        const auto row = Sql::rows(db, QStringLiteral("SELECT haoma, nr, dxlx, YewuCode, czy, FsFlag, bh FROM dx"));
        QCOMPARE(row.size(), 1);
        QCOMPARE(row.first().value(1).toString(), QStringLiteral("甲好"));
        QCOMPARE(row.first().value(2).toInt(), 6);
        QCOMPARE(row.first().value(3).toString(), QStringLiteral("D9"));
        QCOMPARE(row.first().value(5).toInt(), 0);
    }

    void recordsNumberEditAndMark()
    {
        Database db = TestDb::fresh();
        // Number and text are trimmed; messages typed by hand get kind 0 and bh counts up from 1.
        const qint64 a = SmsQueue::addMessage(db, QStringLiteral("ADMIN"), QStringLiteral(" 139 "), QStringLiteral(" 你好 "));
        const qint64 b = SmsQueue::addMessage(db, QStringLiteral("ADMIN"), QStringLiteral("138"), QStringLiteral("再见"));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT bh FROM dx WHERE DxRecnum = ?"), {a}).toString(), QStringLiteral("1"));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT bh FROM dx WHERE DxRecnum = ?"), {b}).toString(), QStringLiteral("2"));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT haoma FROM dx WHERE DxRecnum = ?"), {a}).toString(), QStringLiteral("139"));
        QCOMPARE(count(db, QStringLiteral("SELECT dxlx FROM dx WHERE DxRecnum = ?"), {a}), 0);

        // Ten and more: numbers keep counting (no text ordering of "9" and "10").
        for (int i = 0; i < 9; ++i) SmsQueue::addMessage(db, QStringLiteral("ADMIN"), QStringLiteral("1"), QStringLiteral("x"));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(DISTINCT bh) FROM dx")), 11);

        try {
            // A blank number is refused with an InputError that also names the field "haoma".
            SmsQueue::addMessage(db, QStringLiteral("ADMIN"), QString(), QStringLiteral("x"));
            QFAIL("blank number accepted");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), QStringLiteral("手机号码不能为空！"));
            QCOMPARE(e.field(), QStringLiteral("haoma"));
        }
        try {
            SmsQueue::changeMessage(db, a, QStringLiteral("139"), QStringLiteral("  "));
            QFAIL("blank text accepted");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), QStringLiteral("发送内容不能为空！"));
        }

        // The done count covers rows that were marked; an id with no row comes back in the failed
        // list.
        const auto marked = SmsQueue::markSent(db, {a, 424242}, true);
        QCOMPARE(marked.done, 1);
        QCOMPARE(marked.failed, QList<qint64>{424242});
        try {
            SmsQueue::changeMessage(db, a, QStringLiteral("137"), QStringLiteral("改"));
            QFAIL("sent message changed");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), QStringLiteral("已发送不能修改!"));
        }
        // b is still unsent, so its number and text can be changed.
        SmsQueue::changeMessage(db, b, QStringLiteral("137"), QStringLiteral("改"));
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT nr FROM dx WHERE DxRecnum = ?"), {b}).toString(), QStringLiteral("改"));
        // Marking with false undoes the send, so all 11 rows are again unsent with no send date.
        QCOMPARE(SmsQueue::markSent(db, {a}, false).done, 1);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM dx WHERE fsrq IS NULL AND FsFlag = 0")), 11);

        // The records query: a kind filter of 0 finds the typed messages, a LIKE with "%" is literal.
        SmsQueue::RecordFilter f;
        // "%" matches no row because it is searched for literally, "再" matches none because b's
        // text was replaced, and "改" finds b.
        f.kind = 0;
        f.text = QStringLiteral("%");
        QVariantList binds;
        QCOMPARE(Sql::rows(db, SmsQueue::recordsSql(db, f, &binds), binds).size(), 0);
        f.text = QStringLiteral("再");
        binds.clear();
        QCOMPARE(Sql::rows(db, SmsQueue::recordsSql(db, f, &binds), binds).size(), 0);
        f.text = QStringLiteral("改");
        binds.clear();
        const auto found = Sql::rows(db, SmsQueue::recordsSql(db, f, &binds), binds);
        QCOMPARE(found.size(), 1);
        // The label column is looked up under both capitalisations of its name.
        QCOMPARE(found.first().value(QStringLiteral("dxlxname")).isValid()
                     ? found.first().value(QStringLiteral("dxlxname")).toString()
                     : found.first().value(QStringLiteral("dxlxName")).toString(),
                 QStringLiteral("手动添加"));
    }

    // rangeNumbers appends each number from "from" to "to" to the prefix, padded to the width of
    // "to": 1 to 0003 gives 0001, 0002, 0003. An empty expected list marks rows that must throw
    // InputError (a reversed range or letters).
    void promotionRangesAndTail_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("padded to the end's width") << "1" << "0003"
                                                   << QStringList{"13980080001", "13980080002", "13980080003"};
        QTest::newRow("one") << "9" << "9" << QStringList{"13980089"};
        QTest::newRow("reversed") << "5" << "2" << QStringList{};
        QTest::newRow("letters") << "a" << "2" << QStringList{};
    }
    void promotionRangesAndTail()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, expected);
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(InputError, SmsQueue::rangeNumbers(QStringLiteral("1398008"), from, to));
            return;
        }
        QCOMPARE(SmsQueue::rangeNumbers(QStringLiteral("1398008"), from, to), expected);
        // withTail puts the last four digits of the number in place of "（尾号）": "13980080001" gives
        // "尾号0001的客户".
        QCOMPARE(SmsQueue::withTail(QStringLiteral("尾号（尾号）的客户"), expected.first()),
                 QStringLiteral("尾号") + expected.first().right(4) + QStringLiteral("的客户"));
    }

    // Three kind-6 messages from ADMIN at the current time and one kind-9 message from P2 moved to
    // 31 January 2023 give two groups under each grouping plus a "合计" row whose count column is
    // their sum. In the month view the January 2023 group is the second row, and its day columns
    // start after column 2, so day 31 sits at index 33.
    void statisticsEndWithTotal()
    {
        Database db = TestDb::fresh();
        for (int i = 0; i < 3; ++i) SmsQueue::enqueue(db, QStringLiteral("ADMIN"), QStringLiteral("1"), QStringLiteral("x"), 6, {});
        SmsQueue::enqueue(db, QStringLiteral("P2"), QStringLiteral("1"), QStringLiteral("x"), 9, {});
        Sql::exec(db, QStringLiteral("UPDATE dx SET tjrq = ? WHERE dxlx = 9"), {QDateTime(QDate(2023, 1, 31), QTime(9, 0))});
        for (auto g : {SmsQueue::ByMonth, SmsQueue::ByPerson, SmsQueue::ByKind}) {
            SmsQueue::StatFilter f;
            f.grouping = g;
            QVariantList binds;
            const auto rows = Sql::rows(db, SmsQueue::statisticsSql(db, f, &binds), binds);
            QCOMPARE(rows.size(), 3);
            QCOMPARE(rows.last().value(1).toString(), QStringLiteral("合计"));
            QCOMPARE(rows.last().value(2).toInt(), rows.at(0).value(2).toInt() + rows.at(1).value(2).toInt());
            if (g == SmsQueue::ByMonth) {
                QCOMPARE(rows.at(1).value(1).toString(), QStringLiteral("2023年1月"));
                QCOMPARE(rows.at(1).value(2 + 31).toInt(), 1);   // day31
            }
        }
    }

    // ---- delivery

    void workerSendsRefusesAndTimesOut()
    {
        // JSON replies count as success when "code" equals "0", the error text comes from "msg",
        // and the 800 ms time-out keeps the silent case short.
        Database db = TestDb::fresh();
        configureSending(db, true);
        LoopbackGateway server;
        HttpGatewayConfig cfg;
        cfg.url = server.url();
        cfg.format = QStringLiteral("json");
        cfg.successField = QStringLiteral("code");
        cfg.successValue = QStringLiteral("0");
        cfg.errorField = QStringLiteral("msg");
        cfg.timeoutMs = 800;
        SmsGatewayHttp gateway(cfg);
        const qint64 id = SmsQueue::enqueue(db, QStringLiteral("ADMIN"), QStringLiteral("13900000001"), QStringLiteral("您好"), 6, {});
        const auto o = options(QStringLiteral("w1"));

        // After a refusal the row stays unsent with one try, the gateway's message but not the
        // password in SendError, a NextTry more than 30 s ahead and its claim released.
        server.mode = LoopbackGateway::Refuse;
        auto res = SmsWorker::runPass(db, gateway, o);
        QCOMPARE(res.failed, 1);
        auto row = Sql::rows(db, QStringLiteral("SELECT FsFlag, fsrq, SendTries, SendError, NextTry, ClaimBy FROM dx WHERE DxRecnum = ?"), {id}).first();
        QCOMPARE(row.value(0).toInt(), 0);
        QVERIFY(row.value(1).isNull());
        QCOMPARE(row.value(2).toInt(), 1);
        QVERIFY(row.value(3).toString().contains(QStringLiteral("余额不足")));
        QVERIFY(!row.value(3).toString().contains(QStringLiteral("s3cret")));
        QVERIFY(Sql::toDateTime(row.value(4)) > db.serverNow().addSecs(30));
        QVERIFY(row.value(5).isNull());
        // The request carries the stored account and password, the number, and the text with the
        // configured prefix in front.
        const QJsonObject sent = QJsonDocument::fromJson(server.requests.last()).object();
        QCOMPARE(sent.value(QStringLiteral("account")).toString(), QStringLiteral("shop01"));
        QCOMPARE(sent.value(QStringLiteral("password")).toString(), QStringLiteral("s3cret+&pw"));
        QCOMPARE(sent.value(QStringLiteral("mobile")).toString(), QStringLiteral("13900000001"));
        QCOMPARE(sent.value(QStringLiteral("content")).toString(), QStringLiteral("【车行】您好"));

        // Not due yet: the next pass leaves it alone.
        server.mode = LoopbackGateway::Accept;
        QCOMPARE(SmsWorker::runPass(db, gateway, o).sent, 0);

        // Due again, the gateway silent: a time-out is a failure like any other.
        Sql::exec(db, QStringLiteral("UPDATE dx SET NextTry = NULL"));
        server.mode = LoopbackGateway::Silent;
        res = SmsWorker::runPass(db, gateway, o);
        QCOMPARE(res.failed, 1);
        row = Sql::rows(db, QStringLiteral("SELECT FsFlag, fsrq, SendTries, SendError, NextTry FROM dx WHERE DxRecnum = ?"), {id}).first();
        QCOMPARE(row.value(2).toInt(), 2);
        QVERIFY(row.value(3).toString().contains(QStringLiteral("超时")));

        // Due again and accepted: marked sent and the error cleared.
        Sql::exec(db, QStringLiteral("UPDATE dx SET NextTry = NULL"));
        server.mode = LoopbackGateway::Accept;
        res = SmsWorker::runPass(db, gateway, o);
        QCOMPARE(res.sent, 1);
        row = Sql::rows(db, QStringLiteral("SELECT FsFlag, fsrq, SendError FROM dx WHERE DxRecnum = ?"), {id}).first();
        QCOMPARE(row.value(0).toInt(), 1);
        QVERIFY(!row.value(1).isNull());
        QVERIFY(row.value(2).isNull());
        // FsFlag is now 1, so a later pass finds nothing to send.
        QCOMPARE(SmsWorker::runPass(db, gateway, o).sent, 0);   // never twice
    }

    void formBodyEscapesEveryValue()
    {
        Database db = TestDb::fresh();
        configureSending(db, true);
        LoopbackGateway server;
        HttpGatewayConfig cfg;
        cfg.url = server.url();
        // With no format set the body is sent form-encoded, and success is found by looking for
        // this text in the reply.
        cfg.successText = QStringLiteral("\"code\":0");
        SmsGatewayHttp gateway(cfg);
        SmsQueue::enqueue(db, QStringLiteral("ADMIN"), QStringLiteral("139"), QStringLiteral("a+b&c=d"), 10, {});
        QCOMPARE(SmsWorker::runPass(db, gateway, options(QStringLiteral("w"))).sent, 1);
        const QByteArray body = server.requests.last();
        // '+' and '&' in the password must be percent-encoded as %2B and %26, or they would split
        // or change the form fields.
        QVERIFY2(body.contains("password=s3cret%2B%26pw"), body.constData());
        QVERIFY(body.contains("content=" + QUrl::toPercentEncoding(QStringLiteral("【车行】a+b&c=d"))));
    }

    // With sending off, runPass reports it is disabled, makes no request and leaves the row
    // unclaimed, unsent and untried.
    void switchedOffSendsNothing()
    {
        Database db = TestDb::fresh();
        configureSending(db, false);
        LoopbackGateway server;
        HttpGatewayConfig cfg;
        cfg.url = server.url();
        SmsGatewayHttp gateway(cfg);
        SmsQueue::enqueue(db, QStringLiteral("ADMIN"), QStringLiteral("139"), QStringLiteral("x"), 6, {});
        const auto res = SmsWorker::runPass(db, gateway, options(QStringLiteral("w")));
        QVERIFY(!res.enabled);
        QVERIFY(server.requests.isEmpty());
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM dx WHERE ClaimBy IS NULL AND FsFlag = 0 AND SendTries = 0")), 1);
    }

    void twoWorkersNeverClaimOneRow()
    {
        Database db = TestDb::fresh();
        // A second connection to the same database stands in for the second worker.
        Database other = TestDb::sibling(db);
        for (int i = 0; i < 6; ++i) SmsQueue::enqueue(db, QStringLiteral("ADMIN"), QStringLiteral("139"), QStringLiteral("x"), 6, {});
        auto a = options(QStringLiteral("A"));
        auto b = options(QStringLiteral("B"));
        a.batch = 4;
        // B claims at the moment A has read its candidates and claims its first row.
        QList<qint64> claimedByB;
        bool fired = false;
        // The hook fires on the first claiming UPDATE on A's connection, after A has read its
        // candidates, and makes B claim right then; the fired flag and the connection check keep
        // B's own statements from firing it again.
        Sql::setStatementHook([&](const Database &on, const QString &sql) {
            if (fired || on.connectionName() != db.connectionName() || !sql.startsWith(QStringLiteral("UPDATE dx SET ClaimBy"))) return;
            fired = true;
            claimedByB = SmsWorker::claim(other, b);
        });
        const QList<qint64> claimedByA = SmsWorker::claim(db, a);
        // Cleared so later statements in this test are not intercepted.
        Sql::setStatementHook({});
        QVERIFY(fired);
        QSet<qint64> all;
        for (qint64 id : claimedByA + claimedByB) QVERIFY2(!all.contains(id), "a row claimed twice");
        for (qint64 id : claimedByA + claimedByB) all.insert(id);
        // Six rows, each claimed by exactly one of the two workers.
        QCOMPARE(claimedByA.size() + claimedByB.size(), 6);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM dx WHERE ClaimBy = 'A'")), int(claimedByA.size()));
        // A stale claim (a worker that died) is taken over later.
        Sql::exec(db, QStringLiteral("UPDATE dx SET ClaimAt = ? WHERE ClaimBy = 'A'"), {db.serverNow().addSecs(-3600)});
        // With ClaimAt an hour old, B takes over every row A had claimed.
        QCOMPARE(SmsWorker::claim(other, b).size(), claimedByA.size());
    }

    // With default options the wait is 60 s doubled per earlier try (1 → 60, 2 → 120, 4 → 480) and
    // never above 3600 s, as 30 tries show.
    void backoffDoublesUpToTheCap()
    {
        SmsWorker::Options o;
        QCOMPARE(SmsWorker::backoffSeconds(1, o), 60);
        QCOMPARE(SmsWorker::backoffSeconds(2, o), 120);
        QCOMPARE(SmsWorker::backoffSeconds(4, o), 480);
        QCOMPARE(SmsWorker::backoffSeconds(30, o), 3600);
    }

    void rateLimitSpacesSends()
    {
        Database db = TestDb::fresh();
        configureSending(db, true);
        LoopbackGateway server;
        HttpGatewayConfig cfg;
        cfg.url = server.url();
        SmsGatewayHttp gateway(cfg);
        for (int i = 0; i < 3; ++i) SmsQueue::enqueue(db, QStringLiteral("ADMIN"), QStringLiteral("139"), QStringLiteral("x"), 6, {});
        auto o = options(QStringLiteral("w"));
        o.ratePerMinute = 2;
        QList<int> waits;
        // The pause records each wait instead of sleeping.
        o.pause = [&](int ms) { waits << ms; };
        QCOMPARE(SmsWorker::runPass(db, gateway, o).sent, 3);
        // Two sends per minute space sends 30 s apart; three sends need two waits, each above 25 s
        // and at most 30 s.
        QCOMPARE(waits.size(), 2);
        for (int w : waits) QVERIFY(w > 25000 && w <= 30000);
    }
};

QTEST_MAIN(TstSmsQueue)
#include "tst_smsqueue.moc"
