/*
 * Tests three SMS screens against a fresh database. The message dialog must refuse an empty number
 * and then empty text, writing nothing to dx until both are filled. The bulk sender fills each
 * recipient's placeholders into the text and names in a message any ticked recipient it could not
 * queue. The promotion dialog shows one tab per random text, as many tabs as the count box asks
 * for.
 */
#include "TestDb.h"
#include "../ui/MessageRecorder.h"

#include "db/Sql.h"
#include "sms/SmsScreens.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QtTest>

class TstSmsScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestDb::homeDir(); }

    void messageDialogChecksAndSaves()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        MessageRecorder messages;
        TDuanXinEdit dlg(0, 0);
        // With no number and no text, the number is checked first, so its message comes before the
        // one about empty content.
        QVERIFY(!dlg.btnSaveClick());
        QVERIFY(messages.saw(QStringLiteral("手机号码不能为空！")));
        dlg.numberBox()->setText(QStringLiteral("13900000001"));
        QVERIFY(!dlg.btnSaveClick());
        QVERIFY(messages.saw(QStringLiteral("发送内容不能为空！")));
        // Both refused saves left dx empty; the only row comes from the save below.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM dx")).toInt(), 0);
        dlg.textBox()->setPlainText(QStringLiteral("您好"));
        QVERIFY(dlg.btnSaveClick());
        QVERIFY(messages.saw(QStringLiteral("保存成功!")));
        // The first saved message gets bh "1", and czy holds the operator that installDataModule
        // logged in, ADMIN here.
        const auto row = Sql::rows(db, QStringLiteral("SELECT bh, haoma, nr, czy FROM dx")).first();
        QCOMPARE(row.value(0).toString(), QStringLiteral("1"));
        QCOMPARE(row.value(3).toString(), QStringLiteral("ADMIN"));
    }

    void senderTicksPerKindAndSubmits()
    {
        Database db = TestDb::fresh();
        TestDb::installDataModule(db);
        MessageRecorder messages;
        QVector<SmsQueue::Recipient> rs(2);
        // Only the first recipient has a number and a value for 客户名称; the second has neither, so
        // at most one row can reach dx.
        rs[0] = {1, QStringLiteral("甲"), QStringLiteral("13900000001"), {{QStringLiteral("客户名称"), QStringLiteral("甲")}}, false};
        rs[1] = {2, QStringLiteral("乙"), QString(), {}, false};
        TFrmPlmsg dlg(SmsQueue::CustomerBulk, rs, QString());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("客户群发短信"));
        // "&客户名称&" is replaced by each recipient's own value, so the first recipient's text
        // becomes "甲好".
        dlg.textBox()->setPlainText(QStringLiteral("&客户名称&好"));
        QVERIFY(!dlg.btnSubmitClick());          // nobody ticked
        // Ticking everyone makes the submit succeed even though one recipient cannot be sent to.
        dlg.setAll(true);
        QVERIFY(dlg.btnSubmitClick());
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT nr FROM dx")).toString(), QStringLiteral("甲好"));
        // The recipient without a number is reported by name in the last message shown.
        QVERIFY(messages.texts().last().contains(QStringLiteral("乙")));
        dlg.grab().save(QStringLiteral("/tmp/sms_sender.png"));
    }

    void promotionShowsRandomTabs()
    {
        TFrmMsgChuxiao dlg;
        dlg.findChild<QCheckBox *>(QStringLiteral("chkRandom"))->setChecked(true);
        dlg.findChild<QSpinBox *>(QStringLiteral("spnCount"))->setValue(3);
        // Ticking random with a count of 3 gives exactly three tabs, captioned 随机1 to 随机3.
        QCOMPARE(dlg.textTabs()->count(), 3);
        QCOMPARE(dlg.textTabs()->tabText(0), QStringLiteral("随机1"));
        QCOMPARE(dlg.textTabs()->tabText(2), QStringLiteral("随机3"));
    }
};

QTEST_MAIN(TstSmsScreens)
#include "tst_smsscreens.moc"
