#pragma once
#include <QLineEdit>
#include <QList>
#include <QPushButton>

class QLabel;

// Small factories for the named inputs and buttons of dialogs; tests find
// widgets by these object names.
inline QPushButton *namedButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

inline QLineEdit *namedLineEdit(QWidget *parent, const QString &name, int maxLength = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

// The label of an input: the input is the label's buddy (its keyboard
// mnemonic focuses it) and the label's text its accessible name.
QLabel *inputLabel(const QString &text, QWidget *input, QWidget *parent);

// What a screen reader says for a label's text: without mnemonic marks,
// trailing colons and the blanks that only align captions ("姓    名").
QString accessibleLabelText(const QString &labelText);

// Gives every input below root that has no accessible name yet the text of
// the label whose buddy it is. Run by InitFormStyle and by the window bases
// when they show, so every window names its inputs in one place.
void NameInputsFromLabels(QWidget *root);

// The visible inputs below root that a screen reader could not name: text
// boxes, drop-downs, spin and date boxes, memos, and check boxes without
// text, when they have no accessible name.
QList<QWidget *> UnnamedInputs(QWidget *root);
