/*
 * Implements Money's parsing, conversion and scaling by working in exact::Decimal and
 * exact::Int128, which are wider than Money's 64-bit count of ten-thousandths, and then narrowing
 * the result back. fromDecimal gives nothing when the wide value does not fit. narrowed throws
 * instead. parse and fromText go through fromDecimal; fromDouble, rounded, times and scaled go
 * through narrowed.
 */
#include "core/db/money.h"
#include "platform/decimal/decimal.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// A failed parse and a value beyond 64 bits both give an empty optional, so parse refuses both in
// the same way.
std::optional<Money> fromDecimal(const std::optional<exact::Decimal> &d)
{
    if (!d || d->units() > std::numeric_limits<qint64>::max() || d->units() < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return Money::fromUnits(qint64(d->units()));
}

// The 64-bit count of a result computed wider; throws when it does not fit.
Money narrowed(exact::Int128 units)
{
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
        throw std::overflow_error("amount of money out of range");
    return Money::fromUnits(qint64(units));
}

exact::Decimal toDecimal(Money m)
{
    return exact::Decimal::fromUnits(m.units());
}

} // namespace

std::optional<Money> Money::parse(const QString &text)
{
    return fromDecimal(exact::Decimal::parse(text));
}

Money Money::fromText(const QString &text)
{
    // Any text that parse refuses, an amount out of range included, gives the default Money of
    // zero units.
    return parse(text).value_or(Money());
}

Money Money::fromDouble(double value)
{
    // NaN is the only non-number turned into zero here. Infinities go on to Decimal::fromDouble,
    // and an empty result from it throws.
    if (std::isnan(value))
        return Money();
    const auto d = exact::Decimal::fromDouble(value);
    if (!d)
        throw std::overflow_error("amount of money out of range");
    return narrowed(d->units());
}

Money Money::rounded(int decimals) const
{
    // Rounding can carry the value up a digit, so the rounded count is narrowed again and may
    // throw at the very edge of the range.
    return narrowed(toDecimal(*this).rounded(decimals).units());
}

Money Money::times(double factor) const
{
    if (!std::isfinite(factor))
        throw std::overflow_error("factor of an amount of money out of range");
    // Multiplied exactly, rounded once: 3.00 x 0.33333 is 0.99999, so 1.0000.
    const auto f = exact::ShortestDecimal::of(factor);
    // Worked example: 3.00 is 30000 units, and 0.33333 has digits 33333 and exponent -5. The
    // product is 999990000, and divided by 10^5 it is 9999.9 units. Half to even gives 10000
    // units, which is 1.0000.
    exact::Int128 product = exact::checkedMul(exact::Int128(m_units), f.digits);
    // A non-negative exponent makes the factor a whole number. Each further multiplication by 10
    // is checked, so it cannot wrap around.
    if (f.exponent >= 0) {
        for (int i = 0; i < f.exponent; ++i)
            product = exact::checkedMul(product, exact::Int128(10));
        return narrowed(product);
    }
    // |product| < 10^37 (19 digits of the amount, 17 of the factor): past 38
    // places of division the result rounds to 0.
    if (-f.exponent > 38)
        return Money();
    // The divisor is at most 10^38 here, which still fits in Int128.
    exact::Int128 divisor = 1;
    for (int i = 0; i < -f.exponent; ++i)
        divisor *= 10;
    return narrowed(exact::divideHalfEven(product, divisor));
}

Money Money::scaled(qint64 numerator, qint64 denominator) const
{
    if (denominator == 0)
        throw std::overflow_error("amount of money divided by zero");
    // The 64-bit count times a 64-bit numerator fits in 128 bits, so only the quotient is
    // narrowed. Example: 10.0000 (100000 units) scaled 1/3 is 33333.33 units, which rounds to
    // 33333, giving 3.3333.
    return narrowed(exact::divideHalfEven(exact::Int128(m_units) * numerator, denominator));
}

QString Money::toString(int decimals) const
{
    return toDecimal(*this).toString(decimals);
}

QString Money::toPlainString() const
{
    return toDecimal(*this).toPlainString();
}
