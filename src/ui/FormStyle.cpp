#include "ui/FormStyle.h"
#include "ui/Widgets.h"
#include "ui/Combos.h"
#include "core/DataModule.h"
#include "core/Session.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <climits>

namespace {

constexpr int QtDefaultMaxLength = 32767;
const char *const OwnSheetProperty = "vandrelOwnStyleSheet";
const char *const AutoCompleteProperty = "vandrelAutoComplete";

// The sheet picks the read-only background by the readOnly property, which
// Qt does not re-evaluate by itself: a box a screen makes editable (or
// read-only) later would keep the look of its first state.
class ReadOnlyRepolish : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ReadOnlyChange && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            w->style()->unpolish(w);
            w->style()->polish(w);
            w->update();
        }
        return false;
    }
};

void followReadOnly(QWidget *editor)
{
    static ReadOnlyRepolish *filter = new ReadOnlyRepolish;   // lives as long as the program
    editor->installEventFilter(filter);                      // installing twice keeps one
}

QString colorName(const TDM_data &dm, QColor TDM_data::*field)
{
    QColor c = dm.*field;
    if (!c.isValid()) {
        // A colour SYS.INI could not name falls back to the key's default.
        for (const auto &key : TDM_data::colorKeys())
            if (key.field == field) c = colorFromText(QString::fromLatin1(key.defaultText));
    }
    return c.name();
}

QString buildSheet(const TDM_data &dm, bool flat)
{
    const QString form = colorName(dm, &TDM_data::FormColor);
    const QString gradient = colorName(dm, &TDM_data::GradientColor);
    const QString navBegin = colorName(dm, &TDM_data::NavBeginColor);
    const QString navEnd = colorName(dm, &TDM_data::NavEndColor);
    const QString gridLine = colorName(dm, &TDM_data::GridLineColor);
    const QString gridFixed = colorName(dm, &TDM_data::GridFixedLineColor);
    const QString buttonFrame = colorName(dm, &TDM_data::ButtonFrameColor);
    const QString editFrame = colorName(dm, &TDM_data::EditFrameColor);
    const QString disabled = colorName(dm, &TDM_data::DisabledColor);
    const QString focus = colorName(dm, &TDM_data::FocusColor);
    const QString edit = colorName(dm, &TDM_data::EditColor);
    const QString editBorder = flat ? QStringLiteral("none") : QStringLiteral("1px solid ") + editFrame;

    QString s;
    s += QStringLiteral("*[vandrelForm=\"true\"], QDialog, QMainWindow, QGroupBox, QStatusBar, QTabWidget > QWidget"
                        " { background-color: %1; }\n").arg(form);
    s += QStringLiteral(".QFrame { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); }\n")
             .arg(form, gradient);
    // Labels and check boxes are drawn on whatever they sit on (check boxes
    // are by default: a background of their own would hide their box).
    s += QStringLiteral("QLabel { background: transparent; }\n");
    s += QStringLiteral("QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
                        " border: none; spacing: 2px; }\n").arg(navBegin, navEnd);
    s += QStringLiteral("QToolBar QToolButton { background: transparent; border: 1px solid transparent; border-radius: 3px;"
                        " padding: 2px; }\n"
                        "QToolBar QToolButton:hover { border-color: %1; }\n").arg(buttonFrame);
    s += QStringLiteral("QPushButton, QToolButton { border: 1px solid %1; border-radius: 3px; padding: 3px 12px;"
                        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 %2); min-height: 18px; }\n"
                        "QPushButton:hover, QToolButton:hover { background: #ffffff; }\n"
                        "QPushButton:pressed, QToolButton:pressed { background: %2; }\n"
                        "QPushButton:disabled, QToolButton:disabled { color: #8c8c8c; border-color: #b4b4b4; }\n")
             .arg(buttonFrame, form);
    s += QStringLiteral("QHeaderView::section, QTableCornerButton::section { background-color: %1; border: none;"
                        " border-right: 1px solid %2; border-bottom: 1px solid %2; padding: 2px 4px; }\n")
             .arg(form, gridFixed);
    s += QStringLiteral("QTableView { gridline-color: %1; border: 1px solid %1; }\n").arg(gridLine);
    s += QStringLiteral("QLineEdit, QComboBox, QAbstractSpinBox, QTextEdit, QPlainTextEdit, QListView, QTreeView"
                        " { background-color: %1; border: %2; }\n").arg(edit, editBorder);
    s += QStringLiteral("QComboBox, QLineEdit, QAbstractSpinBox { padding: 1px 3px; min-height: 18px; }\n"
                        "QComboBox::drop-down { width: 18px; }\n"
                        "QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { width: 16px; }\n");
    if (flat) s += QStringLiteral("QDateTimeEdit { border: 1px solid %1; }\n").arg(editFrame);
    s += QStringLiteral("QLineEdit:disabled, QComboBox:disabled, QAbstractSpinBox:disabled, QTextEdit:disabled,"
                        " QPlainTextEdit:disabled, QListView:disabled, QTreeView:disabled,"
                        " QLineEdit[readOnly=\"true\"], QTextEdit[readOnly=\"true\"], QPlainTextEdit[readOnly=\"true\"],"
                        " QAbstractSpinBox[readOnly=\"true\"] { background-color: %1; }\n").arg(disabled);
    s += QStringLiteral("QLineEdit:focus, QComboBox:focus, QAbstractSpinBox:focus, QTextEdit:focus, QPlainTextEdit:focus"
                        " { background-color: %1; }\n").arg(focus);
    return s;
}

} // namespace

QString formStyleSheet(const TDM_data &colors, bool flat)
{
    // Every screen asks for it: build the text once per colour set.
    static QString cachedKey;
    static QString cachedSheet;
    QString key = flat ? QStringLiteral("f") : QStringLiteral("r");
    for (const auto &k : TDM_data::colorKeys()) key += QLatin1Char(':') + (colors.*(k.field)).name(QColor::HexArgb);
    if (key != cachedKey) {
        cachedSheet = buildSheet(colors, flat);
        cachedKey = key;
    }
    return cachedSheet;
}

void InitFormStyle(QWidget *form)
{
    if (!form) return;
    static TDM_data defaults;   // colours of a fresh SYS.INI when no data module exists
    const TDM_data &colors = DM_data ? *DM_data : defaults;
    const QString sheet = formStyleSheet(colors, GetSysParam(6) == 0);

    // The screen's own rules come after ours, so they win.
    if (!form->property(OwnSheetProperty).isValid()) form->setProperty(OwnSheetProperty, form->styleSheet());
    const QString own = form->property(OwnSheetProperty).toString();
    form->setProperty("vandrelForm", true);
    form->setAttribute(Qt::WA_StyledBackground, true);
    form->setStyleSheet(own.isEmpty() ? sheet : sheet + QLatin1Char('\n') + own);

    // Type-ahead on typed text, besides whatever the screen itself connected.
    // It runs once the key is handled, so the screen's own handlers see the
    // typed text first and the chosen entry last.
    for (QComboBox *combo : form->findChildren<QComboBox *>()) {
        if (!combo->isEditable() || combo->property(AutoCompleteProperty).toBool()) continue;
        combo->setProperty(AutoCompleteProperty, true);
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                         [combo] { QTimer::singleShot(0, combo, [combo] { ComboAutoComplete(combo); }); });
    }

    // Text boxes take any length unless the screen set its own limit.
    for (QLineEdit *line : form->findChildren<QLineEdit *>()) {
        if (qobject_cast<QAbstractSpinBox *>(line->parentWidget())) continue;
        if (line->maxLength() == QtDefaultMaxLength) line->setMaxLength(INT_MAX);
        followReadOnly(line);
    }
    for (QWidget *w : form->findChildren<QTextEdit *>()) followReadOnly(w);
    for (QWidget *w : form->findChildren<QPlainTextEdit *>()) followReadOnly(w);
    for (QWidget *w : form->findChildren<QAbstractSpinBox *>()) followReadOnly(w);

    // Screen readers and keyboard users name each input by its label.
    NameInputsFromLabels(form);
}
