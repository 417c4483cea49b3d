/*
 * Lets cells hold, recognise and show amounts that left Money's range without throwing. An
 * overflowing product becomes an empty optional. A calculated field can return a QVariant of a
 * private marker type, which isAmountOutOfRange, moneyText and Query::moneyOf recognise.
 */
#include "core/db/moneycells.h"
#include "core/db/query.h"

#include <stdexcept>

namespace db {

namespace {
// The type of amountOutOfRange(): no value, only the fact.
struct AmountOutOfRange {};
} // namespace

std::optional<Money> timesWithinRange(Money amount, double factor)
{
    try {
        return amount.times(factor);
    } catch (const std::overflow_error &) {
        return std::nullopt;
    }
}

QVariant amountOutOfRange()
{
    return QVariant::fromValue(AmountOutOfRange());
}

bool isAmountOutOfRange(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<AmountOutOfRange>();
}

QString outOfRangeText()
{
    return QStringLiteral("(超出范围)");
}

QString moneyText(const QVariant &value)
{
    // A null cell shows blank, not 0.00.
    if (value.isNull())
        return {};
    try {
        return Query::moneyOf(value).toString(2);
    } catch (const DbError &) {
        return outOfRangeText();
    }
}

} // namespace db
