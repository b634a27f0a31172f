/*
 * Checks amount text in two layers. MoneyValidator's pattern and sign rule block impossible
 * keystrokes, and Money::parse tells finished amounts from partial ones. TMoneyEdit reads the
 * value back with the same parse and sign rule, and check/checkMoneyEdits report the first bad box
 * to the operator.
 */
#include "ui/MoneyEdit.h"
#include "ui/Messages.h"
#include "ui/FieldProblem.h"


MoneyValidator::MoneyValidator(bool allowNegative, QObject *parent) : QValidator(parent), m_negative(allowNegative)
{
    setDecimals(4);
}

void MoneyValidator::setDecimals(int decimals)
{
    decimals = qBound(0, decimals, 4);
    // Example: with 2 decimals the pattern accepts "1,234.5" while typing but rejects "1.234";
    // with 0 decimals any point is rejected.
    m_typing.setPattern(decimals == 0 ? QStringLiteral("^[-+]?[0-9,]{0,24}$")
                                      : QStringLiteral("^[-+]?[0-9,]{0,24}(\\.[0-9]{0,%1})?$").arg(decimals));
}

QValidator::State MoneyValidator::validate(QString &input, int &) const
{
    const QString t = input.trimmed();
    // Blank is Acceptable, so the box may be left empty; value() turns it into no amount.
    if (t.isEmpty()) return Acceptable;
    if (!m_typing.match(t).hasMatch()) return Invalid;
    if (t.startsWith(QLatin1Char('-')) && !m_negative) return Invalid;
    bool ok = false;
    Money::parse(t, &ok);
    return ok ? Acceptable : Intermediate;
}

TMoneyEdit::TMoneyEdit(QWidget *parent) : QLineEdit(parent), m_validator(new MoneyValidator(false, this))
{
    setValidator(m_validator);
    setMaxLength(32);
}

TMoneyEdit::TMoneyEdit(const QString &objectName, const QString &caption, QWidget *parent) : TMoneyEdit(parent)
{
    setObjectName(objectName);
    m_caption = caption;
}

void TMoneyEdit::setAllowNegative(bool on)
{
    m_negative = on;
    m_validator->setAllowNegative(on);
}

std::optional<Money> TMoneyEdit::value() const
{
    const QString t = text().trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const Money m = Money::parse(t, &ok);
    // The sign rule is repeated, so a negative amount is refused even when the text did not pass
    // through the validator.
    if (!ok || (m.isNegative() && !m_negative)) return std::nullopt;
    return m;
}

bool TMoneyEdit::isValid() const { return isBlank() || value().has_value(); }

void TMoneyEdit::setValue(const std::optional<Money> &amount, int decimals)
{
    setText(amount ? amount->toString(decimals) : QString());
}

QString TMoneyEdit::invalidMessage() const
{
    return (m_caption.isEmpty() ? QStringLiteral("金额") : m_caption) + QStringLiteral("不是有效的金额!");
}

bool TMoneyEdit::check()
{
    if (isValid()) return true;
    ShowInfo(invalidMessage(), window());
    focusInput(this);
    return false;
}

bool checkMoneyEdits(std::initializer_list<TMoneyEdit *> edits)
{
    for (TMoneyEdit *e : edits)
        if (e && !e->check()) return false;
    return true;
}
