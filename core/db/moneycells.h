#pragma once
// Amounts in cells, printed fields and exported cells, which are drawn or
// written where nothing may throw (a paint): an amount beyond Money's range
// (a sum, a calculated field) shows as outOfRangeText() instead.
//
//   const std::optional<Money> value = db::timesWithinRange(price, quantity);
//   return value ? QVariant::fromValue(*value) : db::amountOutOfRange();

#include "core/db/money.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace db {

// amount.times(factor), or nothing when the product leaves the range.
std::optional<Money> timesWithinRange(Money amount, double factor);

// The value of a calculated field whose amount leaves the range:
// Query::moneyOf refuses it as it refuses such a sum (DbError, BadValue).
QVariant amountOutOfRange();
bool isAmountOutOfRange(const QVariant &value);

// What a cell, a printed field or an exported cell shows for such an amount.
QString outOfRangeText();

// An amount's text in a cell, two decimals, or outOfRangeText().
QString moneyText(const QVariant &value);

} // namespace db
