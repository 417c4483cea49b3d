#include "core/db/money.h"
#include "platform/decimal/decimal.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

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
    return parse(text).value_or(Money());
}

Money Money::fromDouble(double value)
{
    if (std::isnan(value))
        return Money();
    const auto d = exact::Decimal::fromDouble(value);
    if (!d)
        throw std::overflow_error("amount of money out of range");
    return narrowed(d->units());
}

Money Money::rounded(int decimals) const
{
    return narrowed(toDecimal(*this).rounded(decimals).units());
}

Money Money::times(double factor) const
{
    // The factor taken as the decimal it was typed as, to four places: plenty
    // for quantities, discount rates and points rates.
    const auto f = exact::Decimal::fromDouble(factor);
    if (!f)
        throw std::overflow_error("factor of an amount of money out of range");
    return narrowed((toDecimal(*this) * *f).units());
}

Money Money::scaled(qint64 numerator, qint64 denominator) const
{
    if (denominator == 0)
        throw std::overflow_error("amount of money divided by zero");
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
