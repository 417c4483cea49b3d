/*
 * Answers whether a table is prepared for checkout by counting its zbjzfjb rows, taking the
 * table's turn on the trimmed number first.
 */
#include "tables/preparedtables.h"
#include "core/db/database.h"
#include "core/db/query.h"

using namespace Qt::StringLiterals;

namespace tables {

namespace {
constexpr int TableTurnClass = 0x46544231;  // "FTB1"
}

void takeTableTurn(db::Database &database, const QString &fjh)
{
    database.takeTurns(TableTurnClass, db::Database::turnKey(fjh.trimmed()));
}

bool preparedForCheckout(db::Database &database, const QString &fjh)
{
    const QString key = fjh.trimmed();
    // The turn is taken only inside a transaction; outside one the count is read directly.
    if (database.inTransaction())
        takeTableTurn(database, key);
    db::Query q(database);
    q.setSql(u"select count(*) as expr1001 from zbjzfjb where fjh= :fjh"_s);
    q.setParam(u"fjh"_s, key);
    q.open();
    return q.integer(u"expr1001"_s) > 0;
}

} // namespace tables
