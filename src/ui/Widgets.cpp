/*
 * Gives inputs accessible names taken from their labels, and finds the visible inputs that still
 * have none. inputLabel and NameInputsFromLabels both build the name with accessibleLabelText, and
 * neither replaces a name that is already set. UnnamedInputs uses isInput to decide what counts as
 * an input, so a check box or radio button with its own text is never reported.
 */
#include "ui/Widgets.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextEdit>

QLabel *inputLabel(const QString &text, QWidget *input, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(input);
    // The buddy link is made even for a null input; only the naming needs an input.
    if (input && input->accessibleName().isEmpty()) input->setAccessibleName(accessibleLabelText(text));
    return label;
}

QString accessibleLabelText(const QString &labelText)
{
    QString t = labelText;
    // A doubled ampersand is a literal one, so it is parked as \x01 while the single mnemonic
    // marks are removed, then put back. For example, "R&&D &Name:" gives "R&DName" once the blanks
    // and the colon are gone.
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    t.remove(blanks);
    while (t.endsWith(QLatin1Char(':')) || t.endsWith(QChar(0xFF1A))) t.chop(1);
    return t;
}

void NameInputsFromLabels(QWidget *root)
{
    if (!root) return;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        QWidget *input = label->buddy();
        // A label without a buddy is skipped, and a name set earlier, by inputLabel or by hand, is
        // kept.
        if (!input || !input->accessibleName().isEmpty()) continue;
        const QString name = accessibleLabelText(label->text());
        if (!name.isEmpty()) input->setAccessibleName(name);
    }
}

namespace {

// A line edit that is part of a drop-down or a spin box is named by its owner.
bool isInnerEditor(const QWidget *w)
{
    const QWidget *p = w->parentWidget();
    return qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p);
}

bool isInput(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w)) return !isInnerEditor(w);
    if (qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)) return true;
    if (qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w)) return true;
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w))
        return static_cast<const QAbstractButton *>(w)->text().trimmed().isEmpty();
    return false;
}

} // namespace

QList<QWidget *> UnnamedInputs(QWidget *root)
{
    QList<QWidget *> out;
    if (!root) return out;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root) || !isInput(w)) continue;
        if (w->accessibleName().trimmed().isEmpty()) out << w;
    }
    return out;
}
