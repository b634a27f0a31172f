#pragma once
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>

// Fixed-point currency: int64 ten-thousandths. Four decimals in memory,
// products rounded to four decimals, equality within 0.0001. Never do money
// arithmetic in double.
class Money {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(int64_t tenThousandths) { Money m; m.m_v = tenThousandths; return m; }
    static constexpr Money fromInt(int64_t whole) { return fromUnits(whole * Scale); }
    // Parses "12", "-3.5", "1,234.5678", " 7.00 "; more than four decimals are
    // rounded half away from zero. Commas must group thousands ("1,234",
    // not "1,5" or "12,34"). ok is false for anything else.
    static Money parse(const QString &text, bool *ok = nullptr);
    // From a database value: exact decimal text, integer or (SQLite) double.
    static Money fromVariant(const QVariant &v);
    // Rounds a double to the nearest ten-thousandth (for values read from
    // engines that store decimals as binary floating point).
    static Money fromDouble(double d);

    int64_t units() const { return m_v; }
    bool isZero() const { return m_v == 0; }
    bool isNegative() const { return m_v < 0; }

    Money operator+(Money o) const { return fromUnits(m_v + o.m_v); }
    Money operator-(Money o) const { return fromUnits(m_v - o.m_v); }
    Money operator-() const { return fromUnits(-m_v); }
    Money &operator+=(Money o) { m_v += o.m_v; return *this; }
    Money &operator-=(Money o) { m_v -= o.m_v; return *this; }
    // Product with a factor that itself has four decimals (a discount, a
    // quantity), rounded to four decimals half away from zero.
    Money operator*(Money factor) const;
    Money operator*(int64_t n) const { return fromUnits(m_v * n); }
    // Quotient rounded to four decimals; dividing by zero gives zero.
    Money dividedBy(Money divisor) const;
    Money rounded(int decimals) const;

    // Equal within 0.0001.
    bool sameAs(Money o) const { int64_t d = m_v - o.m_v; return d >= -1 && d <= 1; }
    auto operator<=>(const Money &) const = default;
    bool operator==(const Money &) const = default;

    // "1234.5000": exact, for binding to the database.
    QString toPlainString() const;
    // Fixed number of decimals (rounded), "-12.30"; blankZero gives "" for 0.
    QString toString(int decimals = 2, bool blankZero = false) const;
    double toDouble() const { return double(m_v) / Scale; }

private:
    int64_t m_v = 0;
};

Q_DECLARE_METATYPE(Money)
