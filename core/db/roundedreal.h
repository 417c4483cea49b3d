#pragma once
// Rounding in SQL of quantities kept as doubles at a fixed precision (card
// points): part of the dialect, defined with it.

#include <QString>

namespace db {

class Dialect;

// A double expression rounded half to even to `decimals` decimals, as the nearest double
// of the rounded decimal on both back ends, so that values rounded there
// compare alike.
QString roundedReal(const Dialect &dialect, const QString &expression, int decimals);

} // namespace db
