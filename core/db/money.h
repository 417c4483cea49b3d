#pragma once
// Amounts of money as an exact count of ten-thousandths of the currency unit.
// Built from text or from the count, never from a double by accident; every
// rounding is half to even and happens only where a method says so. An amount
// beyond the 64-bit count (about 922 trillion) is never wrapped around:
// arithmetic that would leave the range throws std::overflow_error.

#include "platform/decimal/decimal.h"

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

class Money
{
public:
    static constexpr int Scale = 4;
    static constexpr qint64 UnitsPerOne = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { Money m; m.m_units = units; return m; }
    static constexpr Money fromWhole(qint64 whole) { return fromUnits(exact::checkedMul(whole, UnitsPerOne)); }
    // Parses "12", "-3.5", "1.015", " 8,00 " is refused. More than four decimals round half to even.
    static std::optional<Money> parse(const QString &text);
    // Like parse, but unparsable or empty text gives zero.
    static Money fromText(const QString &text);
    // A double that came from outside (a spin box, a chart): rounded half to
    // even to four decimals. NaN gives zero; a value beyond the range throws.
    static Money fromDouble(double value);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / UnitsPerOne; }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    // Fixed number of decimals (rounded half to even when fewer than four).
    QString toString(int decimals = 2) const;
    // Shortest text that keeps the value: "12", "12.5", "1.015".
    QString toPlainString() const;

    // Rounded half to even to the given number of decimals (0..4).
    Money rounded(int decimals) const;
    // This amount times a quantity or rate, multiplied exactly with the factor's
    // shortest decimal form (0.33333, not its binary value) and rounded once,
    // half to even, to four decimals.
    Money times(double factor) const;
    // This amount times numerator / denominator, rounded half to even to four decimals.
    Money scaled(qint64 numerator, qint64 denominator) const;

    constexpr Money operator-() const { return fromUnits(exact::checkedSub(qint64(0), m_units)); }
    constexpr Money operator+(Money o) const { return fromUnits(exact::checkedAdd(m_units, o.m_units)); }
    constexpr Money operator-(Money o) const { return fromUnits(exact::checkedSub(m_units, o.m_units)); }
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money &) const = default;

private:
    qint64 m_units = 0;
};

Q_DECLARE_METATYPE(Money)

