/*
 * Finds the input that shows a column and the caption beside it, then reports an overlong value
 * against that input. ShowColumnTooLong chains these steps: inputForColumn matches an object name,
 * and inputCaption tries the accessible name, then a buddy label, then the layout neighbour.
 * ShowInfo then shows the message, and focusInput raises every tab or stacked page holding the
 * input before focusing it.
 */
#include "ui/FieldProblem.h"
#include "ui/Messages.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

QString cleanCaption(QString text)
{
    text.remove(QLatin1Char('&'));
    text.remove(QLatin1Char(' '));
    // After the spaces, trailing colons are removed repeatedly, whether ASCII or full-width, so
    // "姓名::" gives "姓名".
    text.remove(QChar(0x3000));   // full-width space
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A))) text.chop(1);
    return text;
}

// The label placed before the input in the layout that holds it.
QString layoutLabel(const QWidget *input)
{
    const QWidget *parent = input->parentWidget();
    if (!parent) return {};
    // Every layout under the parent is searched, nested ones included, and the first label found
    // wins.
    for (QLayout *layout : parent->findChildren<QLayout *>()) {
        if (auto *form = qobject_cast<QFormLayout *>(layout)) {
            if (auto *label = qobject_cast<QLabel *>(form->labelForField(const_cast<QWidget *>(input))))
                return label->text();
        } else if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            const int index = grid->indexOf(input);
            if (index < 0) continue;
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            // An input in a grid's first column has no cell to its left to take a label from.
            if (column == 0) continue;
            if (QLayoutItem *before = grid->itemAtPosition(row, column - 1))
                if (auto *label = qobject_cast<QLabel *>(before->widget())) return label->text();
        }
    }
    return {};
}

} // namespace

QString inputCaption(const QWidget *input)
{
    if (!input) return {};
    if (!input->accessibleName().isEmpty()) return cleanCaption(input->accessibleName());
    // Buddy labels are looked for in the whole window, not only in the input's parent.
    if (const QWidget *top = input->window())
        for (const QLabel *label : top->findChildren<QLabel *>())
            if (label->buddy() == input) return cleanCaption(label->text());
    return cleanCaption(layoutLabel(input));
}

QWidget *inputForColumn(const QWidget *form, const QString &column)
{
    // All descendants are searched, and the first name match in findChildren order is returned.
    if (!form || column.isEmpty()) return nullptr;
    for (QWidget *w : form->findChildren<QWidget *>())
        if (w->objectName().compare(column, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

void focusInput(QWidget *input)
{
    if (!input) return;
    // Walks up from the input. At each stacked widget the child on the path is made current,
    // through the owning tab widget when there is one, so nested pages all come forward.
    for (QWidget *w = input; w && w->parentWidget(); w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (!stack) continue;
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget())) tabs->setCurrentWidget(w);
        else stack->setCurrentWidget(w);
    }
    input->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(input)) edit->selectAll();
}

void ShowColumnTooLong(QWidget *form, const ColumnTooLong &e)
{
    QWidget *input = inputForColumn(form, e.column());
    QString caption = inputCaption(input);
    if (caption.isEmpty()) caption = e.column();
    ShowInfo(ColumnTooLong::messageFor(caption, e.maxLength()), form);
    // With no matching input, focusInput does nothing and only the message is shown.
    focusInput(input);
}
