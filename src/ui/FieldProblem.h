#pragma once
#include "db/SchemaCatalog.h"

#include <QString>

class QWidget;

// The caption shown beside an input: its accessible name, else the text of
// the label whose buddy it is, else the label before it in its form or grid
// layout; padding spaces, mnemonics and a trailing colon removed ("姓    名:"
// gives "姓名"). Empty when it has none.
QString inputCaption(const QWidget *input);

// The input of a form that shows a column: the child whose object name is the
// column's name, in any letter case; nullptr when there is none.
QWidget *inputForColumn(const QWidget *form, const QString &column);

// Puts the focus on an input (and selects its text), first bringing forward
// the tab page or stacked page it is on.
void focusInput(QWidget *input);

// Refuses a value longer than its column allows: says so with the caption of
// the column's input (or the column's name when the form has no such input)
// and puts the focus on that input.
void ShowColumnTooLong(QWidget *form, const ColumnTooLong &e);
