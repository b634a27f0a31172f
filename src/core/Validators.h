#pragma once
#include <QString>

// Text checks used before saving: true when the whole text converts, false
// otherwise. They show nothing; the screen gives its own message.

// "yyyy-MM-dd", "yyyy-MM-dd hh:mm" or "yyyy-MM-dd hh:mm:ss", a real date.
bool IsDateTimeText(const QString &text);
// A 32-bit integer.
bool IsIntegerText(const QString &text);
// A finite decimal number ("1.5", "-2", "3e2").
bool IsFloatText(const QString &text);
// A money amount as Money::parse reads it (at most four decimals kept).
bool IsMoneyText(const QString &text);
