#pragma once
// A 100-line bill for the benchmark's posting paths, posted into the
// generated year: one table whose lines stand in the cashier desk's work
// lines, the program's posting of it, and the bare statements the same
// posting needs. Both sides commit; before each run the bill is laid out
// again under a serial of its own (untimed).
//
//     bench::preparePostingBill(database);           // once: items, table, cards
//     bench::layOutBill(database);                   // before every run
//     bench::postBill(database, bench::BillPayment::Card);
//
// The card payments use a stored-value card of the bill's own: without a
// password, or with one (its stored hash verified on both sides).

#include "core/db/database.h"

namespace bench {

enum class BillPayment { Cash, CashManualRate, Card, CardWithPassword };

// Items with commission and stock, the bill's table, and two stored-value
// cards with their types.
void preparePostingBill(db::Database &database, int lines = 100);

// The table occupied under a new serial with its lines, prepared for checkout.
void layOutBill(db::Database &database, int lines = 100);

// The program's path: the checkout posting of the laid-out bill, committed.
// Throws when the posting is refused.
void postBill(db::Database &database, BillPayment payment);

// The same work in bare statements on the driver, committed.
void postBillBare(db::Database &database, BillPayment payment);

} // namespace bench
