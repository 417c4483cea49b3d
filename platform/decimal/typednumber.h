#pragma once
// A number typed as text, for quantities and rates that are kept as doubles
// (amounts of money are read by Money::parse): "12", "-0.5", "1e3", blanks
// around allowed. None for an empty or malformed text and for a value that is
// not finite ("nan", "inf", "-nan", or "1e400", beyond a double): no field
// takes those. -0 reads as 0.

#include <QStringView>
#include <optional>

namespace exact {

std::optional<double> typedNumber(QStringView text);

} // namespace exact
