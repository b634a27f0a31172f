/*
 * Each function checks whether the whole typed text converts to one kind of value (a date-time in
 * one of three layouts, a 32-bit integer, a finite number or a money amount) and returns only true
 * or false.
 */
#include "core/Validators.h"
#include "db/Money.h"

#include <QDateTime>
#include <cmath>

bool IsDateTimeText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    // The layouts are tried in order and the first that yields a valid QDateTime wins, so
    // "2024-02-30" fails every layout because no real date matches.
    static const QString formats[] = {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM-dd hh:mm"),
                                      QStringLiteral("yyyy-MM-dd hh:mm:ss")};
    for (const QString &f : formats)
        if (QDateTime::fromString(t, f).isValid()) return true;
    return false;
}

bool IsIntegerText(const QString &text)
{
    bool ok = false;
    text.trimmed().toInt(&ok, 10);
    return ok;
}

bool IsFloatText(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    // A conversion that reports success is still refused when the value is infinite or NaN.
    return ok && std::isfinite(v);
}

bool IsMoneyText(const QString &text)
{
    bool ok = false;
    Money::parse(text, &ok);
    return ok;
}
