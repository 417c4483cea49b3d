/*
 * Computes and writes a batch price change for the items listed in a query. apply validates the
 * request in a fixed order, computes every new price first with newPrice in exact 128-bit integer
 * arithmetic, and only then writes them all in one transaction. messageFor turns each refusal into
 * the text shown to the user.
 */
#include "tables/items/batchprice.h"
#include "platform/decimal/decimal.h"
#include "core/db/query.h"

#include <QList>
#include <limits>

using namespace Qt::StringLiterals;

namespace tables {

BatchPriceChange::BatchPriceChange(db::Database &database) : m_db(database) {}

std::optional<Money> BatchPriceChange::newPrice(Money old, PriceDirection direction, Money percent, bool wholeNumbers)
{
    using exact::Int128;
    // percent / 100 in millionths: the percentage counts ten-thousandths.
    constexpr Int128 Millionths = 1000000;
    // Money has four decimals, so 10% is 100000 units and the rate for a raise is 1100000
    // millionths.
    const Int128 rate = direction == PriceDirection::Raise ? Millionths + percent.units() : Millionths - percent.units();
    // Worked through: an old price of 12.34 (123400 units) times 1100000 gives 135740000000.
    // Divided by 1000000 that is 135740, i.e. 13.574; for whole numbers, dividing by the larger
    // divisor gives 13.574, rounded to 14, then 140000 units.
    const Int128 product = Int128(old.units()) * rate;  // ten-thousandths times millionths
    Int128 units;
    if (wholeNumbers)
        units = exact::divideHalfEven(product, Millionths * Money::UnitsPerOne) * Money::UnitsPerOne;
    else
        units = exact::divideHalfEven(product, Millionths);
    // A result that does not fit a qint64 returns none instead of a truncated price.
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return Money::fromUnits(qint64(units));
}

PriceChangeResult BatchPriceChange::apply(const db::Query &list, const PriceChange &change)
{
    // The checks run in this order, so an empty list is reported before an empty or unreadable
    // percentage.
    if (!list.isOpen() || list.isEmpty())
        return PriceChangeResult::NoRows;
    const QString typed = change.percent.trimmed();
    if (typed.isEmpty())
        return change.direction == PriceDirection::Raise ? PriceChangeResult::EmptyRaise : PriceChangeResult::EmptyLower;
    if (change.kind == PriceKind::NotChosen)
        return PriceChangeResult::NoKind;
    const std::optional<Money> percent = Money::parse(typed);
    if (!percent)
        return PriceChangeResult::PercentNotNumber;

    const bool cost = change.kind == PriceKind::CostPrice;
    // Only CostPrice changes cbdj; SalePrice and Empty both change yhhdj.
    const QString column = cost ? u"cbdj"_s : u"yhhdj"_s;
    QList<std::pair<QString, Money>> prices;
    // Every new price is computed before anything is written, so one out-of-range row leaves the
    // database untouched.
    for (int row = 0; row < list.recordCount(); ++row) {
        const Money old = db::Query::moneyOf(list.valueAt(row, column));
        const std::optional<Money> price = newPrice(old, change.direction, *percent, change.wholeNumbers);
        if (!price)
            return PriceChangeResult::OutOfRange;
        prices << std::pair{db::Query::textOf(list.valueAt(row, u"xmmc"_s)), *price};
    }

    db::TransactionGuard tx(m_db);
    db::Query item(m_db);
    item.setSql(cost ? QStringLiteral("update sfxmb set cbdj= :price where xmmc= :xmmc ")
                     : QStringLiteral("update sfxmb set yhhdj= :price where xmmc= :xmmc "));
    db::Query stock(m_db);
    stock.setSql(QStringLiteral("update cpkcb set dj= :dj where xmmc= :xmmc "));
    for (const auto &[name, price] : prices) {
        item.setMoney(u"price"_s, price);
        item.setParam(u"xmmc"_s, name);
        item.exec();
        // A cost change is also written to the stock table's price, matched by the same item name.
        if (cost) {
            stock.setMoney(u"dj"_s, price);
            stock.setParam(u"xmmc"_s, name);
            stock.exec();
        }
    }
    // Committed only after every update has run.
    tx.commit();
    return PriceChangeResult::Changed;
}

QString BatchPriceChange::messageFor(PriceChangeResult result)
{
    // Changed and NoRows give an empty text.
    switch (result) {
    case PriceChangeResult::Changed:
    case PriceChangeResult::NoRows:
        return {};
    case PriceChangeResult::EmptyRaise:
        return QStringLiteral("上调百分比不能为空！");
    case PriceChangeResult::EmptyLower:
        return QStringLiteral("下调百分比不能为空！");
    case PriceChangeResult::NoKind:
        return QStringLiteral("请选择调整类型！");
    case PriceChangeResult::PercentNotNumber:
        return QStringLiteral("调整百分比不是有效的数字！");
    case PriceChangeResult::OutOfRange:
        return QStringLiteral("调整后的价格超出范围，没有调整！");
    }
    return {};
}

} // namespace tables
