/*
 * Answers whether a table's lines may change by reading zbjzfjb and ftb. Whenever a transaction is
 * open, the table's turn is taken first, so the answer holds until the transaction ends.
 * messageFor turns each answer into the text shown to the user.
 */
#include "core/preparedtables.h"
#include "core/db/database.h"
#include "core/db/query.h"
#include "core/db/transactionorder.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {
constexpr int TableTurnClass = db::turns::Table;
}

void takeTableTurn(db::Database &database, const QString &fjh)
{
    db::noteTableTurn(database, fjh);
    // The turn key is built from the trimmed number, so " 12" and "12" wait on the same turn.
    database.takeTurns(TableTurnClass, db::Database::turnKey(fjh.trimmed()));
}

bool preparedForCheckout(db::Database &database, const QString &fjh)
{
    const QString key = fjh.trimmed();
    if (database.inTransaction())
        takeTableTurn(database, key);
    db::Query q(database);
    q.setSql(u"select count(*) as expr1001 from zbjzfjb where fjh= :fjh"_s);
    q.setParam(u"fjh"_s, key);
    q.open();
    return q.integer(u"expr1001"_s) > 0;
}

LineWrite lineWriteAllowed(db::Database &database, const QString &fjh, const QString &serial)
{
    // The desk check comes first, so a gathered table gives AtCheckoutDesk whatever its state or
    // serial.
    if (preparedForCheckout(database, fjh))
        return LineWrite::AtCheckoutDesk;
    db::Query q(database);
    q.setSql(u"select fjzt, zdlsh from ftb where fjh= :fjh"_s);
    q.setParam(u"fjh"_s, fjh.trimmed());
    q.open();
    const QString state = q.text(u"fjzt"_s);
    if (q.isEmpty() || (state != u"占用"_s && state != u"预订"_s))
        return LineWrite::NotTakingOrders;
    // An empty serial skips this comparison; any other serial must equal zdlsh exactly.
    if (!serial.isEmpty() && q.text(u"zdlsh"_s) != serial)
        return LineWrite::NotTakingOrders;
    return LineWrite::Allowed;
}

QString messageFor(LineWrite answer)
{
    switch (answer) {
    case LineWrite::Allowed: return QString();
    case LineWrite::AtCheckoutDesk: return u"此餐台已准备结帐了，不能修改消费数据！"_s;
    case LineWrite::NotTakingOrders:
        return u"此餐台已结帐或已重新开台，不能再修改这张单的消费数据，请返回餐台图重新打开！"_s;
    }
    return QString();
}

} // namespace core
