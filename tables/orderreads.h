#pragma once
// What the line dialogs of the order entry show before they change anything:
// one line of a table, the party at a table, and the tables in a state for
// the change and merge windows' lists.

#include "core/db/money.h"
#include "tables/tablestate.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace db {
class Database;
}

namespace tables {

struct OrderLineView {
    qint64 iid = 0;
    QString xmmc;
    QString xmmcbz;
    QString reallsh;
    QString dw;
    double sl = 0;
    Money price;  // Yfhdj
};

struct PartyView {
    QString fjmc;
    QString sgdh;
    QString zdlsh;
    QString fwy;
    qint64 xhrs = 0;
    QDateTime rq;
    QDateTime djsj;
};

struct TableChoice {
    QString fjh;
    QString fjmc;
};

// The line with this iid when it belongs to the table.
std::optional<OrderLineView> readOrderLine(db::Database &database, const QString &fjh, qint64 lineIid);
// The party columns of the table's row.
std::optional<PartyView> readParty(db::Database &database, const QString &fjh);
// The tables in this state, in creation order.
QList<TableChoice> tablesIn(db::Database &database, TableState state);

} // namespace tables
