#pragma once
// A number typed as text, for quantities and rates that are kept as doubles,
// in the grammar amounts of money are read with (Money::parse): "12", "-0.5",
// ".5", blanks around allowed (exact::isPlainDecimal). None for an empty or
// malformed text, an exponent ("8e1", "1e400"), "nan" or "inf", and for a
// value beyond a double (over 308 digits). -0 reads as 0.

#include <QStringView>
#include <optional>

namespace exact {

// The one grammar of a number typed as text, for money, quantities and rates
// alike (Decimal::parse reads money by it): an optional sign, digits with at
// most one decimal point and at least one digit ("12", "-3.5", "+0.125",
// ".5", "5."), blanks around allowed. No exponent, no thousands separator,
// no blank inside, no "inf" or "nan".
bool isPlainDecimal(QStringView text);

std::optional<double> typedNumber(QStringView text);

} // namespace exact
