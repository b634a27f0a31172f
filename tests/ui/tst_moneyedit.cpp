/*
 * Checks TMoneyEdit: which keystrokes it refuses, which texts count as valid and what amount they
 * give, how setValue shows an amount, and how checkMoneyEdits and inputCaption report a bad field.
 * The data-driven slots pair each typed or set text with the expected box text, validity and
 * amount, comparing amounts at four decimals through toPlainString. MessageRecorder captures
 * messages so a test can require exactly one.
 */
#include "MessageRecorder.h"

#include "ui/FieldProblem.h"
#include "ui/MoneyEdit.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QtTest>

class TestMoneyEdit : public QObject {
    Q_OBJECT
private slots:
    // What typing leaves in the box: characters that cannot lead to an amount
    // are refused as they are typed.
    void typing_data()
    {
        QTest::addColumn<bool>("negative");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("second point refused") << false << 4 << "3000.." << "3000.";
        QTest::newRow("letters refused") << false << 4 << "1a2b" << "12";
        QTest::newRow("no minus for salaries") << false << 4 << "-12" << "12";
        QTest::newRow("minus where allowed") << true << 4 << "-12" << "-12";
        QTest::newRow("minus only in front") << true << 4 << "1-2" << "12";
        QTest::newRow("grouping may be typed") << false << 4 << "1,234.5" << "1,234.5";
        QTest::newRow("four decimals") << false << 4 << "1.23456" << "1.2345";
        // The x is refused and, with two decimals, so is the third decimal digit: -1x5.505 leaves
        // -15.50.
        QTest::newRow("two decimals") << true << 2 << "-1x5.505" << "-15.50";
    }
    void typing()
    {
        QFETCH(bool, negative);
        QFETCH(int, decimals);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        TMoneyEdit e;
        e.setAllowNegative(negative);
        e.setDecimals(decimals);
        QTest::keyClicks(&e, keys);
        QCOMPARE(e.text(), shown);
    }

    // Whatever reaches the box (typed halfway, pasted, set), only a blank or
    // an amount is valid; blank is no amount.
    void value_data()
    {
        QTest::addColumn<bool>("negative");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("amount");   // empty: no amount
        // Blank is valid yet gives no amount, so an empty expected amount means value() returns
        // nothing.
        QTest::newRow("blank") << false << "  " << true << "";
        QTest::newRow("plain") << false << " 3000 " << true << "3000.0000";
        QTest::newRow("grouped") << false << "1,234.5" << true << "1234.5000";
        // A set text is rounded rather than cut: 1.23455 becomes 1.2346, though typing would have
        // refused the fifth digit.
        QTest::newRow("rounded fifth decimal") << false << "1.23455" << true << "1.2346";
        QTest::newRow("negative allowed") << true << "-0.5" << true << "-0.5000";
        QTest::newRow("negative refused") << false << "-0.5" << false << "";
        QTest::newRow("two points") << false << "1.2.3" << false << "";
        QTest::newRow("trailing points") << false << "3000.." << false << "";
        QTest::newRow("sign alone") << true << "-" << false << "";
        // A comma only groups digits, so 1,5 is not an amount.
        QTest::newRow("comma as decimal point") << false << "1,5" << false << "";
        QTest::newRow("words") << false << "abc" << false << "";
    }
    void value()
    {
        QFETCH(bool, negative);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, amount);
        TMoneyEdit e;
        e.setAllowNegative(negative);
        e.setText(text);
        QCOMPARE(e.isValid(), valid);
        const auto v = e.value();
        QCOMPARE(v.has_value(), !amount.isEmpty());
        if (v) QCOMPARE(v->toPlainString(), amount);
    }

    // setValue shows two decimals, 1234.5 as 1234.50, and nullopt leaves the box blank.
    void setValueShowsTwoDecimals()
    {
        TMoneyEdit e;
        e.setValue(Money::parse(QStringLiteral("1234.5")));
        QCOMPARE(e.text(), QStringLiteral("1234.50"));
        e.setValue(std::nullopt);
        QVERIFY(e.isBlank());
    }

    // A box that is not an amount names its field, and the focus goes there,
    // even on a tab page that is not shown.
    void checkNamesTheFieldAndFocusesIt()
    {
        MessageRecorder rec;
        QWidget w;
        auto *tabs = new QTabWidget(&w);
        auto *first = new QWidget;
        auto *second = new QWidget;
        auto *ok = new TMoneyEdit(QStringLiteral("ok"), QStringLiteral("基本工资"), first);
        auto *bad = new TMoneyEdit(QStringLiteral("bad"), QStringLiteral("其他补贴"), second);
        tabs->addTab(first, QStringLiteral("1"));
        tabs->addTab(second, QStringLiteral("2"));
        w.show();
        ok->setText(QStringLiteral("12"));
        bad->setText(QStringLiteral("3000.."));
        // ok holds an amount and bad does not, so the check fails on bad: its caption goes into
        // the single message, its tab is brought forward though not shown before, and it takes the
        // focus. After bad is cleared the check passes without a new message, since blank is
        // valid.
        QVERIFY(!checkMoneyEdits({ok, bad}));
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("其他补贴不是有效的金额!")});
        QCOMPARE(tabs->currentWidget(), second);
        QCOMPARE(w.focusWidget(), bad);
        bad->clear();
        QVERIFY(checkMoneyEdits({ok, bad}));
        QCOMPARE(rec.shown.size(), 1);
    }

    // The caption a message names: accessible name, buddy label, the form's
    // label or the label before the input in a grid; padding removed.
    void inputCaptions()
    {
        QWidget w;
        auto *grid = new QGridLayout(&w);
        auto *byGrid = new QLineEdit(&w);
        grid->addWidget(new QLabel(QStringLiteral("姓    名"), &w), 0, 0);
        grid->addWidget(byGrid, 0, 1);
        auto *byBuddy = new QLineEdit(&w);
        auto *label = new QLabel(QStringLiteral("手机号码(&M):"), &w);
        label->setBuddy(byBuddy);
        // byBuddy sits in column 0 with no label to its left, so only the buddy link can name it.
        grid->addWidget(byBuddy, 1, 0);
        auto *form = new QFormLayout;
        auto *byForm = new QLineEdit(&w);
        form->addRow(QStringLiteral("部门编码: "), byForm);
        grid->addLayout(form, 2, 0, 1, 2);
        auto *byName = new QLineEdit(&w);
        byName->setAccessibleName(QStringLiteral("备注"));
        grid->addWidget(byName, 3, 0);
        auto *none = new QLineEdit(&w);
        // With no label, buddy or accessible name the caption is empty.
        grid->addWidget(none, 4, 0);
        // Inner spaces of 姓    名 are removed, the buddy label loses its & and colon, and the form
        // label its colon and trailing space.
        QCOMPARE(inputCaption(byGrid), QStringLiteral("姓名"));
        QCOMPARE(inputCaption(byBuddy), QStringLiteral("手机号码(M)"));
        QCOMPARE(inputCaption(byForm), QStringLiteral("部门编码"));
        QCOMPARE(inputCaption(byName), QStringLiteral("备注"));
        QCOMPARE(inputCaption(none), QString());
    }
};

QTEST_MAIN(TestMoneyEdit)
#include "tst_moneyedit.moc"
