#pragma once
// Raising or lowering, by one percentage, the sale or the cost price of every
// item of a query's list, optionally rounded to whole numbers; a cost change
// is carried into the items' stock rows. Exact decimal arithmetic, all rows
// in one transaction.

#include "core/db/money.h"

#include <QString>
#include <optional>

namespace db {
class Database;
class Query;
}

namespace tables {

enum class PriceDirection { Raise, Lower };

// The entries of "调整类型": none chosen, "销售价", "成本价", and an empty one
// that changes the sale price.
enum class PriceKind { NotChosen = -1, SalePrice = 0, CostPrice = 1, Empty = 2 };

struct PriceChange {
    PriceDirection direction = PriceDirection::Raise;
    QString percent;  // as typed
    PriceKind kind = PriceKind::SalePrice;
    bool wholeNumbers = true;
};

enum class PriceChangeResult {
    Changed,
    NoRows,            // nothing listed: nothing happens
    EmptyRaise,
    EmptyLower,
    NoKind,
    PercentNotNumber,
    OutOfRange,        // a new price too large for the money column
};

class BatchPriceChange
{
public:
    explicit BatchPriceChange(db::Database &database);

    // Changes the chosen price of every row of the list (an open query on
    // sfxmb), starting from the price the list shows. Nothing is written
    // unless every row could be computed.
    PriceChangeResult apply(const db::Query &list, const PriceChange &change);

    // old * (1 + p/100) or old * (1 - p/100), rounded half to even once, to
    // whole numbers or to the money's four decimals. None when out of range.
    static std::optional<Money> newPrice(Money old, PriceDirection direction, Money percent, bool wholeNumbers);

    static QString messageFor(PriceChangeResult result);

private:
    db::Database &m_db;
};

} // namespace tables
