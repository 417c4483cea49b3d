/*
 * Reads for the order entry's line dialogs, each one parameterised select on the database given:
 * one order line of a table, the party columns of a table's row, and the numbers and names of the
 * tables in one state. Nothing is written.
 */
#include "tables/orderreads.h"
#include "core/db/database.h"
#include "core/db/query.h"

using namespace Qt::StringLiterals;

namespace tables {

std::optional<OrderLineView> readOrderLine(db::Database &database, const QString &fjh, qint64 lineIid)
{
    db::Query q(database);
    // Both iid and fjh must match, so the iid of another table's line answers nullopt rather than
    // that line.
    q.setSql(u"select * from ftxhmxlsb where iid= :iid and fjh= :fjh"_s);
    q.setParam(u"iid"_s, lineIid);
    q.setParam(u"fjh"_s, fjh);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    OrderLineView line;
    line.iid = lineIid;
    line.xmmc = q.text(u"Xmmc"_s);
    line.xmmcbz = q.text(u"xmmcbz"_s);
    line.reallsh = q.text(u"reallsh"_s);
    line.dw = q.text(u"dw"_s);
    line.sl = q.real(u"Sl"_s);
    line.price = q.money(u"Yfhdj"_s);
    return line;
}

std::optional<PartyView> readParty(db::Database &database, const QString &fjh)
{
    db::Query q(database);
    q.setSql(u"select * from ftb where fjh= :fjh"_s);
    q.setParam(u"fjh"_s, fjh);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    PartyView party;
    party.fjmc = q.text(u"fjmc"_s);
    party.sgdh = q.text(u"Sgdh"_s);
    party.zdlsh = q.text(u"Zdlsh"_s);
    party.fwy = q.text(u"fwy"_s);
    party.xhrs = q.integer(u"xhrs"_s);
    party.rq = q.dateTime(u"rq"_s);
    party.djsj = q.dateTime(u"djsj"_s);
    return party;
}

QList<TableChoice> tablesIn(db::Database &database, TableState state)
{
    db::Query q(database);
    q.setSql(u"select fjh,fjmc from ftb where fjzt= :fjzt order by iid"_s);
    // The state is compared as the text stateText gives for it, and the tables come back in iid
    // order.
    q.setParam(u"fjzt"_s, stateText(state));
    q.open();
    QList<TableChoice> tables;
    for (q.first(); !q.eof(); q.next())
        tables << TableChoice{q.text(u"fjh"_s), q.text(u"fjmc"_s)};
    return tables;
}

} // namespace tables
