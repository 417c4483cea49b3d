/*
 * The text must pass isPlainDecimal before Qt converts it; adding 0.0 at the end turns -0 into +0.
 */
#include "platform/decimal/typednumber.h"

#include <cmath>

namespace exact {

std::optional<double> typedNumber(QStringView text)
{
    if (!isPlainDecimal(text))
        return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value + 0.0;
}

} // namespace exact
