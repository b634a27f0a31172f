/*
 * Checks the shared form look and the text prompt. formStyleSheet builds a style sheet from
 * DM_data's colours in a framed and a flat variant, and hands back the same text while the colours
 * stay the same. InitFormStyle puts that sheet ahead of a form's own sheet and adjusts its text
 * boxes and drop-downs. TFrmInsert and AskText ask for a line of text. init resets colours and
 * SysParams and routes message boxes into the shown list, and cleanup swaps in a handler that only
 * returns true, so no box blocks and no handler outlives its slot.
 */
#include "TestDb.h"

#include "core/DataModule.h"
#include "ui/Messages.h"
#include "ui/AskText.h"
#include "ui/FormStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <climits>

// The look every screen gets, and the text prompt.
class TestFormStyle : public QObject {
    Q_OBJECT

    QList<Messages::Shown> shown;

private slots:
    // DM_data is created once here, then reset by init before each slot.
    void initTestCase()
    {
        if (!DM_data) DM_data = new TDM_data();
    }

    // Resetting here keeps a colour or SysParams value set by one slot from changing the sheet
    // another slot checks.
    void init()
    {
        DM_data->resetColorsToDefaults();
        DM_data->SysParams.fill(0);
        shown.clear();
        // Each box is appended to shown and answered with true instead of being displayed.
        Messages::setHandler([this](const Messages::Shown &s) { shown << s; return true; });
        // An empty handler lets AskText show the real dialog.
        setAskTextHandler({});
    }

    void cleanup() { Messages::setHandler([](const Messages::Shown &) { return true; }); }

    // QColor::name() gives lower-case #rrggbb, so 0xC8,0xFF,0xFF is looked for as "#c8ffff".
    void sheetFollowsTheColours()
    {
        DM_data->FormColor = QColor(0x12, 0x34, 0x56);
        DM_data->FocusColor = QColor(0xC8, 0xFF, 0xFF);
        const QString framed = formStyleSheet(*DM_data, false);
        QVERIFY(framed.contains(QStringLiteral("#123456")));
        QVERIFY(framed.contains(QStringLiteral("#c8ffff")));
        QVERIFY(framed.contains(DM_data->EditFrameColor.name()));
        QVERIFY(framed.contains(DM_data->NavBeginColor.name()) && framed.contains(DM_data->NavEndColor.name()));
        // Built once per colour set: the same text is handed out again.
        QCOMPARE(formStyleSheet(*DM_data, false).constData(), framed.constData());
        // Changing one colour must give new text, in which the new colour appears and the old one
        // is gone.
        DM_data->FormColor = QColor(0x65, 0x43, 0x21);
        const QString other = formStyleSheet(*DM_data, false);
        QVERIFY(other.contains(QStringLiteral("#654321")) && !other.contains(QStringLiteral("#123456")));
        // The flat look drops the frames of text boxes but keeps date boxes framed.
        const QString flat = formStyleSheet(*DM_data, true);
        QVERIFY(flat != other);
        QVERIFY(flat.contains(QStringLiteral("QDateTimeEdit { border: 1px solid")));
        QVERIFY(!other.contains(QStringLiteral("QDateTimeEdit { border")));
    }

    // An invalid colour has no name to write, so the sheet falls back to a fixed default for that
    // colour.
    void unnamedColourFallsBackToDefault()
    {
        DM_data->ButtonFrameColor = QColor();
        QVERIFY(formStyleSheet(*DM_data, false).contains(QStringLiteral("#003c74")));   // "$00743C00"
    }

    // With SysParams[22] set to 1, the form receives the flat sheet, as the startsWith check
    // against formStyleSheet(..., true) shows.
    void initFormStyleAppliesAndKeepsTheScreensOwnHandlers()
    {
        DM_data->SysParams[22] = 1;
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *combo = new QComboBox(&form);
        combo->setEditable(true);
        combo->addItems({QStringLiteral("Shanghai"), QStringLiteral("Beijing One"), QStringLiteral("Beijing Two")});
        // No item is current, so the first typed letter starts from an empty box.
        combo->setCurrentIndex(-1);
        auto *fixed = new QComboBox(&form);
        fixed->addItems({QStringLiteral("北京"), QStringLiteral("北京二")});
        auto *free = new QLineEdit(&form);
        auto *limited = new QLineEdit(&form);
        limited->setMaxLength(11);
        for (QWidget *w : std::initializer_list<QWidget *>{combo, fixed, free, limited}) layout->addWidget(w);
        QStringList screenSaw;
        // Connected before InitFormStyle, so the checks below show that the style's own handling
        // does not replace it.
        connect(combo, &QComboBox::editTextChanged, &form, [&](const QString &t) { screenSaw << t; });
        // The screen's own rule must survive at the end of the combined sheet, and appear only
        // once, even after two InitFormStyle calls.
        form.setStyleSheet(QStringLiteral("QLabel { color: red; }"));

        InitFormStyle(&form);
        InitFormStyle(&form);   // screens may call it again; nothing doubles
        const QString sheet = form.styleSheet();
        QVERIFY(sheet.startsWith(formStyleSheet(*DM_data, true)));
        QVERIFY(sheet.endsWith(QStringLiteral("QLabel { color: red; }")));
        QCOMPARE(sheet.count(QStringLiteral("QLabel { color: red; }")), 1);
        // A box left at Qt's default limit of 32767 is raised to INT_MAX, while one given its own
        // limit keeps it.
        QCOMPARE(free->maxLength(), INT_MAX);
        QCOMPARE(limited->maxLength(), 11);

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // "B" first matches "Beijing One", since Shanghai has no B, so index 1 is chosen and its
        // whole text is selected.
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("B"));
        // QTRY_ keeps processing events until the completion has been applied or the timeout
        // passes.
        QTRY_COMPARE(combo->currentIndex(), 1);   // type-ahead moved to the first entry containing the text
        QCOMPARE(combo->lineEdit()->selectedText(), QStringLiteral("Beijing One"));
        QVERIFY(screenSaw.contains(QStringLiteral("B")));   // the screen's own handler still ran
        // The screen's handler saw the typed letter and then the completed text as its last
        // change.
        QCOMPARE(screenSaw.last(), QStringLiteral("Beijing One"));
        // Typing over the selection leaves "T", which first matches "Beijing Two", index 2.
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("T"));   // replaces the highlighted text
        QTRY_COMPARE(combo->currentIndex(), 2);

        // A drop-down list without a text box keeps what the operator picked.
        fixed->setCurrentIndex(0);
        QCOMPARE(fixed->currentIndex(), 0);
    }

    // The box is sampled at its centre pixel. Toggling read-only afterwards shows that the colour
    // follows the current property, not the state when InitFormStyle ran.
    void readOnlyLookFollowsTheBox()
    {
        DM_data->DisabledColor = QColor(0x80, 0x80, 0x80);
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *box = new QLineEdit(&form);
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);   // the focus colour would cover the look
        layout->addWidget(box);
        InitFormStyle(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Grabbed anew on each call, so every check sees the box as drawn after the last change.
        const auto background = [box] { return box->grab().toImage().pixelColor(box->width() / 2, box->height() / 2); };
        QCOMPARE(background(), DM_data->DisabledColor);
        // a screen that opens the box for typing later shows it as editable
        box->setReadOnly(false);
        QVERIFY(background() != DM_data->DisabledColor);
        box->setReadOnly(true);
        QCOMPARE(background(), DM_data->DisabledColor);
    }

    void askTextDialog()
    {
        TFrmInsert dialog(QStringLiteral("数据字典"), QStringLiteral("新增提示：请输入数据内容..."), QStringLiteral("初始"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("数据字典"));
        QCOMPARE(dialog.Label1->text(), QStringLiteral("数据字典"));
        QCOMPARE(dialog.Label2->text(), QStringLiteral("新增提示：请输入数据内容..."));
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("初始"));
        QCOMPARE(dialog.btnOk->text(), QStringLiteral("确认"));
        QCOMPARE(dialog.btnCancel->text(), QStringLiteral("取消"));
        dialog.show();

        // Whitespace alone counts as empty: one box appears with this caption and text, and text()
        // stays empty because nothing was accepted.
        dialog.Edit1->setText(QStringLiteral("   "));
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("系统提示"));
        QCOMPARE(shown[0].text, QStringLiteral("请输入内容后保存！"));
        QVERIFY(dialog.isVisible());   // stays open
        QCOMPARE(dialog.text(), QString());

        // The empty check trims, but the accepted text keeps its spaces.
        dialog.Edit1->setText(QStringLiteral(" 红色 "));
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.text(), QStringLiteral(" 红色 "));   // as typed
    }

    void askTextAnswers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("answer");
        QTest::newRow("confirmed") << "蓝色" << true << "蓝色";
        // Cancelling returns an empty string, neither the typed text nor the initial one.
        QTest::newRow("cancelled") << "蓝色" << false << "";
    }

    // AskText blocks in a modal loop, so the answer is queued with a zero-delay timer. The timer
    // runs inside that loop, finds the dialog as the active modal widget, checks the initial text,
    // types and clicks.
    void askTextAnswers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, confirm);
        QFETCH(QString, answer);
        // Capturing by reference holds because AskText does not return until the lambda has run.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<TFrmInsert *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->Edit1->text(), QStringLiteral("旧值"));
            dialog->Edit1->setText(typed);
            QTest::mouseClick(confirm ? dialog->btnOk : dialog->btnCancel, Qt::LeftButton);
        });
        QCOMPARE(AskText(QStringLiteral("修改"), QStringLiteral("请输入"), QStringLiteral("旧值")), answer);
    }

    void askTextHandlerForScreenTests()
    {
        // The handler receives the title, prompt and initial text, and its return value is what
        // AskText returns, so screen tests can answer without a dialog; title plus initial gives
        // "权限查找x".
        setAskTextHandler([](const QString &title, const QString &, const QString &initial) { return title + initial; });
        QCOMPARE(AskText(QStringLiteral("权限查找"), QStringLiteral("提示：请输入权限名称..."), QStringLiteral("x")),
                 QStringLiteral("权限查找x"));
        // Cleared again so later slots get the real dialog.
        setAskTextHandler({});
    }
};

// QTEST_MAIN because the slots show widgets.
QTEST_MAIN(TestFormStyle)
#include "tst_formstyle.moc"
