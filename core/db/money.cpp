#include "money.h"
#include "decimal.h"

#include <limits>

namespace {

std::optional<Money> fromDecimal(const std::optional<exact::Decimal> &d)
{
    if (!d || d->units() > std::numeric_limits<qint64>::max() || d->units() < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return Money::fromUnits(qint64(d->units()));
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
    return fromDecimal(exact::Decimal::fromDouble(value)).value_or(Money());
}

Money Money::rounded(int decimals) const
{
    return fromUnits(qint64(toDecimal(*this).rounded(decimals).units()));
}

Money Money::times(double factor) const
{
    // The factor taken as the decimal it was typed as, to four places: plenty
    // for quantities, discount rates and points rates.
    const auto f = exact::Decimal::fromDouble(factor).value_or(exact::Decimal());
    return fromUnits(qint64((toDecimal(*this) * f).units()));
}

Money Money::scaled(qint64 numerator, qint64 denominator) const
{
    return fromUnits(qint64(exact::divideHalfEven(exact::Int128(m_units) * numerator, denominator)));
}

QString Money::toString(int decimals) const
{
    return toDecimal(*this).toString(decimals);
}

QString Money::toPlainString() const
{
    return toDecimal(*this).toPlainString();
}
