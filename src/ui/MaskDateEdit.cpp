/*
 * Keeps a masked yyyy-MM-dd line edit whose text counts as a date only when QDate parses it;
 * anything else is cleared when focus leaves. Today's date comes from a provider set for all
 * boxes, or from the local clock when none is set.
 */
#include "ui/MaskDateEdit.h"

namespace {
// Null until setTodayProvider is called.
QDate (*todayProvider)() = nullptr;
QDate today() { return todayProvider ? todayProvider() : QDate::currentDate(); }
}

void TMaskDateEdit::setTodayProvider(QDate (*provider)()) { todayProvider = provider; }

TMaskDateEdit::TMaskDateEdit(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("9999-99-99;_"));
    setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    clear();
}

QDate TMaskDateEdit::date() const
{
    const QDate d = QDate::fromString(text(), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : QDate();
}

void TMaskDateEdit::setDate(const QDate &date)
{
    if (date.isValid())
        setText(date.toString(QStringLiteral("yyyy-MM-dd")));
    else
        clear();
}

void TMaskDateEdit::focusInEvent(QFocusEvent *e)
{
    // The zeros give the mask digits to type over, but fromString rejects them, so hasDate stays
    // false until a real date is typed.
    if (!hasDate() && !isReadOnly()) setText(QStringLiteral("0000-00-00"));
    QLineEdit::focusInEvent(e);
}

void TMaskDateEdit::focusOutEvent(QFocusEvent *e)
{
    if (!hasDate()) clear();
    QLineEdit::focusOutEvent(e);
}

void TMaskDateEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (isEnabled() && !isReadOnly() && !hasDate()) {
        setDate(today());
        return;
    }
    QLineEdit::mouseDoubleClickEvent(e);
}
