#pragma once
// The one test of whether the cashier's desk has gathered a table for
// checkout: a row in zbjzfjb. While it has, the table's open lines are the
// desk's: the order entry, the table map's cancel and the change and merge of
// tables leave them alone.
//
// The writers of a table's open lines and the desk's gathering of them take
// turns on the table inside their transactions (takeTableTurn): otherwise, on
// PostgreSQL, a line written while the desk copies the table's lines would
// miss the copy, and the checkout would delete it unbilled.

#include <QString>


namespace db {
class Database;
}

namespace core {

// Inside a transaction: waits for any other transaction that holds the table's
// turn and holds it until this one ends. Does nothing on SQLite, whose
// writing transactions hold the whole file.
void takeTableTurn(db::Database &database, const QString &fjh);

// Whether the table is gathered at the cashier's desk. Inside a transaction
// it first takes the table's turn, so that the answer stays true (or false)
// until the transaction ends.
bool preparedForCheckout(db::Database &database, const QString &fjh);

// Whether a table's order lines may be written now. Asked inside the writer's
// transaction (it takes the table's turn first), so the answer holds until
// the transaction ends: the table is not gathered at the cashier's desk, is
// occupied or reserved, and, when a serial is given, still carries the serial
// the window read when it opened (a table settled and opened again since
// carries another). Every writer of open lines asks it: the order entry and
// its dialogs, the lines grid's posting rule.
enum class LineWrite { Allowed, AtCheckoutDesk, NotTakingOrders };
LineWrite lineWriteAllowed(db::Database &database, const QString &fjh, const QString &serial = QString());
// The refusal shown for an answer other than Allowed.
QString messageFor(LineWrite answer);

} // namespace core
