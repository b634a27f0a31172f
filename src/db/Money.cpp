/*
 * Exact fixed-point money: amounts are int64 ten-thousandths. Text is read digit by digit rather
 * than through double, so typed decimals stay exact. Products, quotients and roundings go through
 * 128-bit intermediates and one shared half-away-from-zero division.
 */
#include "db/Money.h"

#include <cmath>
#include <limits>

namespace {
// Rounds half away from zero by dividing the magnitudes and restoring the sign: -15 / 10 gives (15
// + 5) / 10 = 2, so -2. A zero divisor gives 0.
int64_t roundDiv(__int128 num, __int128 den)
{
    if (den == 0) return 0;
    bool neg = (num < 0) != (den < 0);
    if (num < 0) num = -num;
    if (den < 0) den = -den;
    __int128 q = (num + den / 2) / den;
    return int64_t(neg ? -q : q);
}
} // namespace

// Thousands separators are taken only where they group: "1,234" and
// "12,345,678.5" are amounts, "1,5", "1,23", ",123" and "1234,567" are not
// (a comma typed as a decimal point must not turn 1,5 into 15).
static bool wellGrouped(const QString &s)
{
    const int comma = s.indexOf(QLatin1Char(','));
    if (comma < 0) return true;
    int start = (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) ? 1 : 0;
    int end = s.indexOf(QLatin1Char('.'));
    if (end < 0) end = s.size();
    if (comma > end) return false;   // a comma among the decimals
    const QStringList groups = s.mid(start, end - start).split(QLatin1Char(','));
    for (int i = 0; i < groups.size(); ++i) {
        const int n = int(groups.at(i).size());
        // The first group takes one to three digits and every later group exactly three, so
        // "1234,567" fails on its first group of four.
        if (i == 0 ? (n < 1 || n > 3) : n != 3) return false;
    }
    return true;
}

Money Money::parse(const QString &text, bool *ok)
{
    QString s = text.trimmed();
    if (!wellGrouped(s)) {
        if (ok) *ok = false;
        return {};
    }
    s.remove(QLatin1Char(','));
    bool good = false;
    Money result;
    do {
        if (s.isEmpty()) break;
        bool neg = false;
        int i = 0;
        if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) { neg = s[0] == QLatin1Char('-'); ++i; }
        __int128 whole = 0;
        int digits = 0;
        for (; i < s.size() && s[i] >= QLatin1Char(0x30) && s[i] <= QLatin1Char(0x39); ++i, ++digits) {
            whole = whole * 10 + (s[i].unicode() - '0');
            // Stops accumulating before the 128-bit value can grow without bound; i is then left
            // on a digit, so the check below refuses the text.
            if (whole > (__int128)1 << 60) break;
        }
        __int128 frac = 0;
        int fracDigits = 0;
        int roundDigit = -1;
        if (i < s.size() && s[i] == QLatin1Char('.')) {
            ++i;
            for (; i < s.size() && s[i] >= QLatin1Char(0x30) && s[i] <= QLatin1Char(0x39); ++i) {
                // Only four decimals are kept and the fifth digit alone decides the rounding, so
                // "1.23456" keeps 2345 and becomes 1.2346.
                if (fracDigits < 4) { frac = frac * 10 + (s[i].unicode() - '0'); ++fracDigits; }
                else if (roundDigit < 0) roundDigit = s[i].unicode() - '0';
                ++digits;
            }
        }
        // Refuses trailing characters, a text with no digit such as "." or "-", and whole parts
        // beyond 2^59.
        if (i != s.size() || digits == 0 || whole > (__int128)1 << 59) break;
        while (fracDigits < 4) { frac *= 10; ++fracDigits; }
        __int128 v = whole * Scale + frac;
        // Rounding is applied to the magnitude before the sign, which makes it half away from
        // zero: "-0.00005" gives -1 unit.
        if (roundDigit >= 5) v += 1;
        if (v > (__int128)std::numeric_limits<int64_t>::max()) break;   // would wrap round
        result.m_v = int64_t(neg ? -v : v);
        good = true;
    } while (false);
    if (ok) *ok = good;
    return good ? result : Money();
}

Money Money::fromDouble(double d)
{
    const double units = d * Scale;
    // Beyond the int64 range llround has no defined result.
    if (!std::isfinite(units) || std::fabs(units) >= 9.2e18) return {};
    return fromUnits(int64_t(std::llround(units)));
}

Money Money::fromVariant(const QVariant &v)
{
    if (v.isNull() || !v.isValid()) return {};
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromInt(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    default: {
        bool ok = false;
        Money m = parse(v.toString(), &ok);
        if (ok) return m;
        // Scientific notation and the like.
        double d = v.toString().toDouble(&ok);
        return ok ? fromDouble(d) : Money();
    }
    }
}

Money Money::operator*(Money factor) const
{
    // Both factors carry the scale, so the product is divided by it once: 2.5 × 1.5 is 25000 ×
    // 15000 / 10000 = 37500, that is 3.75.
    return fromUnits(roundDiv((__int128)m_v * factor.m_v, Scale));
}

Money Money::dividedBy(Money divisor) const
{
    if (divisor.m_v == 0) return {};
    // The dividend is scaled up before dividing: 10 / 3 is 100000 × 10000 / 30000 = 33333.3,
    // rounded to 33333, that is 3.3333.
    return fromUnits(roundDiv((__int128)m_v * Scale, divisor.m_v));
}

Money Money::rounded(int decimals) const
{
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    int64_t step = 1;
    // step is 10^(4 - decimals): at 2 decimals it is 100, so 12345 units become roundDiv(12345,
    // 100) × 100 = 12300, that is 1.23.
    for (int i = decimals; i < 4; ++i) step *= 10;
    return fromUnits(roundDiv(m_v, step) * step);
}

QString Money::toPlainString() const
{
    int64_t a = m_v < 0 ? -m_v : m_v;
    return QStringLiteral("%1%2.%3")
        .arg(m_v < 0 ? QStringLiteral("-") : QString())
        .arg(a / Scale)
        .arg(a % Scale, 4, 10, QLatin1Char('0'));
}

QString Money::toString(int decimals, bool blankZero) const
{
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    Money r = rounded(decimals);
    if (blankZero && r.isZero()) return {};
    int64_t a = r.m_v < 0 ? -r.m_v : r.m_v;
    QString s = QString::number(a / Scale);
    if (decimals > 0) {
        int64_t frac = a % Scale;
        for (int i = decimals; i < 4; ++i) frac /= 10;
        s += QLatin1Char('.') + QStringLiteral("%1").arg(frac, decimals, 10, QLatin1Char('0'));
    }
    // The sign comes from the rounded value, so -0.004 at two decimals prints "0.00" with no
    // minus.
    return r.m_v < 0 ? QLatin1Char('-') + s : s;
}
