/*
 * Tests the main-window rights table by building right predicates from lists of granted numbers,
 * passing them to applyMainRights or pageToolSlots, and comparing the resulting visibility,
 * enabled flags, start page and button positions with expected values. Three helpers in the
 * anonymous namespace turn number lists into predicates and turn results into captions or indices,
 * so the expectations can be written as readable lists. Data-driven slots pair each _data method
 * with a test of the same name. The last test checks the pure layout functions for the left button
 * column.
 */
#include "shell/MainMenuTable.h"

#include <QSet>
#include <QtTest>

namespace {
// Copies the granted numbers into a set captured by value, so the predicate stays valid after the
// argument list is gone; duplicates and an empty list are harmless, and an empty list grants
// nothing.
RightTest rightsOf(const QList<int> &granted)
{
    const QSet<int> set(granted.begin(), granted.end());
    return [set](int n) { return set.contains(n); };
}

// Collects captions in header order, not grant order, so the expected lists below must follow
// menuHeaders() order; it assumes menuVisible has at least as many entries as there are headers.
QStringList visibleMenus(const MainRights &r)
{
    QStringList out;
    for (int i = 0; i < menuHeaders().size(); ++i)
        if (r.menuVisible[i]) out << menuHeaders()[i].caption;
    return out;
}

// Returns the first button matching both page and caption, or -1 so the caller can assert before
// indexing navEnabled.
int navIndex(int page, const QString &caption)
{
    const auto &list = navPageButtons();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].page == page && list[i].caption == caption) return i;
    return -1;
}
} // namespace

class TestMainRights : public QObject {
    Q_OBJECT
private slots:
    // Captions must be unique because buttons name their target entry by caption and
    // menuEntryIndex looks it up by that string; a duplicate would make the lookup ambiguous.
    void everyButtonRunsAnEntry()
    {
        QSet<QString> captions;
        for (const MenuEntry &e : menuEntries()) {
            QVERIFY2(!captions.contains(e.caption), qPrintable(e.caption));
            captions.insert(e.caption);
        }
        for (const auto *list : {&navPageButtons(), &shortcutButtons(), &quickPanelButtons(), &pageToolButtons()})
            for (const LinkButton &b : *list) QVERIFY2(menuEntryIndex(b.entry) >= 0, qPrintable(b.entry));
        QCOMPARE(menuHeaders().size(), 11);
    }

    // The system and help menus appear in every row, even with nothing granted. The row names
    // state a priority for the start page when two subsystem rights are granted, for example
    // 600000 with 200000 gives page 0, while 800000 with 200000 gives page 1.
    void startPageAndMenus_data()
    {
        QTest::addColumn<QList<int>>("granted");
        QTest::addColumn<int>("startPage");
        QTest::addColumn<QStringList>("menus");
        const QString sys = QStringLiteral("【系统管理】"), help = QStringLiteral("【帮助中心】");
        QTest::newRow("no subsystem rights") << QList<int>{} << 7 << QStringList{sys, help};
        // Entry-level numbers alone show no menu and leave the start page at 7, the same as having
        // no rights.
        QTest::newRow("entries without their menu") << QList<int>{200100, 300100} << 7 << QStringList{sys, help};
        QTest::newRow("reminders first") << QList<int>{600000, 200000} << 0
                                         << QStringList{sys, QStringLiteral("【出租管理】"), QStringLiteral("【提醒管理】"), help};
        QTest::newRow("rental before sales") << QList<int>{800000, 200000} << 1
                                             << QStringList{sys, QStringLiteral("【出租管理】"), QStringLiteral("【销售管理】"), help};
        QTest::newRow("sales before customers") << QList<int>{300000, 800000} << 8
                                                << QStringList{sys, QStringLiteral("【销售管理】"), QStringLiteral("【客户管理】"), help};
        QTest::newRow("customers") << QList<int>{400000, 300000} << 2
                                   << QStringList{sys, QStringLiteral("【客户管理】"), QStringLiteral("【车辆管理】"), help};
        QTest::newRow("vehicles") << QList<int>{500000, 400000} << 3
                                  << QStringList{sys, QStringLiteral("【车辆管理】"), QStringLiteral("【账务管理】"), help};
        QTest::newRow("accounts") << QList<int>{500000, 103000} << 4
                                  << QStringList{sys, QStringLiteral("【账务管理】"), QStringLiteral("【企业管理】"), help};
        QTest::newRow("enterprise") << QList<int>{103000, 102000, 700000} << 5
                                    << QStringList{sys, QStringLiteral("【决策报表】"), QStringLiteral("【企业管理】"),
                                                   QStringLiteral("【基础设置】"), help};
    }
    void startPageAndMenus()
    {
        QFETCH(QList<int>, granted);
        QFETCH(int, startPage);
        QFETCH(QStringList, menus);
        const MainRights r = applyMainRights(rightsOf(granted));
        QCOMPARE(r.startPage, startPage);
        QCOMPARE(visibleMenus(r), menus);
        // The system button always shows; the others follow their subsystem right.
        for (int i = 0; i < leftButtons().size(); ++i)
            QCOMPARE(r.leftVisible[i], leftButtons()[i].right == 0 || granted.contains(leftButtons()[i].right));
    }

    void administratorSeesEverything()
    {
        // A predicate that answers true for any number stands in for full rights.
        const MainRights r = applyMainRights([](int) { return true; });
        QCOMPARE(visibleMenus(r).size(), 11);
        QCOMPARE(r.startPage, 0);
        QVERIFY(!r.entryVisible.contains(false));
        QVERIFY(!r.navEnabled.contains(false));
        QVERIFY(!r.shortcutVisible.contains(false));
        // With every shortcut visible, the closed-up positions reduce to even spacing, so button i
        // sits at i times ShortcutStep.
        for (int i = 0; i < r.shortcutLeft.size(); ++i) QCOMPARE(r.shortcutLeft[i], i * ShortcutStep);
    }

    void entriesHiddenWithoutTheirRight()
    {
        const MainRights r = applyMainRights(rightsOf({200000, 200100}));
        QVERIFY(r.entryVisible[menuEntryIndex(QStringLiteral("租赁开单"))]);
        QVERIFY(!r.entryVisible[menuEntryIndex(QStringLiteral("还车结算"))]);
        // Entries with no right number stay visible whatever is granted.
        QVERIFY(r.entryVisible[menuEntryIndex(QStringLiteral("修改密码"))]);    // no right number
        QVERIFY(r.entryVisible[menuEntryIndex(QStringLiteral("退出系统"))]);
        // A sub-menu with its own right is hidden without it.
        const auto &groups = menuGroups();
        // The expectation assumes no group carries right 200000 or 200100, so only groups with
        // right 0 may show.
        for (int i = 0; i < groups.size(); ++i)
            QCOMPARE(r.groupVisible[i], groups[i].right == 0);
    }

    void shortcutRowClosesUp_data()
    {
        QTest::addColumn<QList<int>>("granted");
        QTest::addColumn<QList<int>>("visibleLefts");   // x of each visible button, in order
        const int s = ShortcutStep;
        // With nothing granted only the last button, exit, remains, and it moves to x 0.
        QTest::newRow("none but exit") << QList<int>{} << QList<int>{0};
        QTest::newRow("first missing") << QList<int>{204000, 300100} << QList<int>{0, s, 2 * s};
        QTest::newRow("gaps in the middle") << QList<int>{201000, 200100, 500100} << QList<int>{0, s, 2 * s, 3 * s};
        // Eight granted numbers give nine visible buttons, the ninth being exit, each one
        // ShortcutStep after the previous.
        QTest::newRow("last missing") << QList<int>{201000, 204000, 300100, 300200, 200100, 200800, 201800, 800100}
                                      << QList<int>{0, s, 2 * s, 3 * s, 4 * s, 5 * s, 6 * s, 7 * s, 8 * s};
    }
    void shortcutRowClosesUp()
    {
        QFETCH(QList<int>, granted);
        QFETCH(QList<int>, visibleLefts);
        const MainRights r = applyMainRights(rightsOf(granted));
        QList<int> lefts;
        for (int i = 0; i < r.shortcutVisible.size(); ++i)
            if (r.shortcutVisible[i]) lefts << r.shortcutLeft[i];
        QCOMPARE(lefts, visibleLefts);
        QVERIFY(r.shortcutVisible.last());   // "退出系统" always
    }

    void navigationButtonRights_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QList<int>>("granted");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("own right") << 1 << QStringLiteral("租赁开单") << QList<int>{200100} << true;
        QTest::newRow("without right") << 1 << QStringLiteral("租赁开单") << QList<int>{200800} << false;
        // Some navigation buttons need two rights, their own number and the right of the entry
        // they run; either one alone leaves the button disabled.
        QTest::newRow("complaints: own number only") << 2 << QStringLiteral("客户投诉") << QList<int>{300500} << false;
        QTest::newRow("complaints: entry right only") << 2 << QStringLiteral("客户投诉") << QList<int>{200500} << false;
        QTest::newRow("complaints: both") << 2 << QStringLiteral("客户投诉") << QList<int>{300500, 200500} << true;
        QTest::newRow("follow-ups: own number only") << 2 << QStringLiteral("客户回访") << QList<int>{300400} << false;
        QTest::newRow("follow-ups: both") << 2 << QStringLiteral("客户回访") << QList<int>{300400, 301100} << true;
        // Unlike the two rows above, this button is enabled by 300400 alone.
        QTest::newRow("points exchange") << 2 << QStringLiteral("积分兑换") << QList<int>{300400} << true;
        QTest::newRow("settings: own number only") << 7 << QStringLiteral("系统配置") << QList<int>{102050} << false;
        QTest::newRow("settings: both") << 7 << QStringLiteral("系统配置") << QList<int>{102050, 102030} << true;
        QTest::newRow("change password") << 7 << QStringLiteral("修改密码") << QList<int>{} << true;
        QTest::newRow("staff") << 5 << QStringLiteral("人员管理") << QList<int>{103030} << true;
        QTest::newRow("stocktake") << 8 << QStringLiteral("库房盘点") << QList<int>{800600} << true;
    }
    void navigationButtonRights()
    {
        QFETCH(int, page);
        QFETCH(QString, caption);
        QFETCH(QList<int>, granted);
        QFETCH(bool, enabled);
        const int i = navIndex(page, caption);
        QVERIFY(i >= 0);
        QCOMPARE(applyMainRights(rightsOf(granted)).navEnabled[i], enabled);
    }

    void quickPanelNeedsTheVehicleRight()
    {
        const int car = 2;
        // Checks the caption first, so reordering the quick panel fails here instead of silently
        // testing another button.
        QCOMPARE(quickPanelButtons()[car].caption, QStringLiteral("车辆档案"));
        // 102040 alone is not enough; the vehicle right 400100 must be granted too.
        QVERIFY(!applyMainRights(rightsOf({102040})).quickEnabled[car]);
        QVERIFY(applyMainRights(rightsOf({102040, 400100})).quickEnabled[car]);
        QVERIFY(applyMainRights(rightsOf({102020})).quickEnabled[1]);
    }

    void pageToolSlots_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("reminders") << 0 << QStringList{};
        QTest::newRow("rental") << 1 << QStringList{QStringLiteral("收款查询"), QStringLiteral("租赁超期"), QStringLiteral("租赁分析"),
                                                   QStringLiteral("租赁排行")};
        QTest::newRow("accounts") << 4 << QStringList{QStringLiteral("账务统计"), QStringLiteral("账务余额"), QStringLiteral("费用余额"),
                                                     QStringLiteral("提成明细"), QStringLiteral("奖惩查询")};
        QTest::newRow("enterprise") << 5 << QStringList{};
        QTest::newRow("system") << 7 << QStringList{};
    }
    void pageToolSlots()
    {
        QFETCH(int, page);
        QFETCH(QStringList, captions);
        // The global scope qualifier reaches the free function, which the slot of the same name
        // would otherwise hide. The result always has PageToolSlots entries, with unused slots
        // marked not visible.
        const auto out = ::pageToolSlots(page, rightsOf({201300, 501900}));
        QCOMPARE(out.size(), PageToolSlots);
        QStringList shown;
        for (const ToolSlot &s : out) {
            if (!s.visible) continue;
            shown << s.caption;
            QVERIFY(s.entry >= 0);
            // Only the two captions expected here are enabled with this grant; other visible tools
            // are shown but disabled.
            QCOMPARE(s.enabled, s.caption == QStringLiteral("收款查询") || s.caption == QStringLiteral("账务统计"));
        }
        QCOMPARE(shown, captions);
    }

    void leftColumnClosesUp()
    {
        const QVector<bool> visible{true, false, false, true, false, true, true};
        // Visible buttons stack without gaps: index 0 at 10, index 3 at 90, index 5 at 170, index
        // 6 at 250, each 80 below the previous visible one, which is 60 plus 20. Tops of hidden
        // buttons are not checked.
        const QVector<int> tops = leftButtonTops(visible, 10, 60, 20);
        QCOMPARE(tops[0], 10);
        QCOMPARE(tops[3], 90);   // takes the place of the hidden ones
        QCOMPARE(tops[5], 170);
        QCOMPARE(tops[6], 250);
        // Only the first argument changes across these three calls; the gap rises from 20 at 300
        // to 30 at 650 and 36 at 900.
        QCOMPARE(leftButtonGap(900, 800, 64, 10, 800), 36);
        QCOMPARE(leftButtonGap(300, 800, 64, 10, 800), 20);
        QCOMPARE(leftButtonGap(650, 800, 64, 10, 800), 30);
    }
};

// Runs without a GUI application object; the moc include is required because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(TestMainRights)
#include "tst_mainrights.moc"
