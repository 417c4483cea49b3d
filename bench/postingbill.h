#pragma once
// A prepared 100-line bill for the benchmark's "posting a 100-line bill" path:
// one occupied table whose lines stand in the cashier desk's work lines, and
// the bare statements a cash posting of it with a manual rate needs.
//
// Both sides run inside a transaction that is rolled back, so the prepared
// bill is there again for the next run and neither side pays for restoring it.

#include "core/db/database.h"

namespace bench {

// Items with commission and stock, table P001 with `lines` open lines (every
// item once), prepared for checkout.
void preparePostingBill(db::Database &database, int lines = 100);

// The program's path: the posting of the prepared bill in cash, at a manual
// rate of 9 when asked, then rolled back. Throws when the posting is refused.
void postPreparedBill(db::Database &database, bool manualRate = false);

// The same work in bare statements on the driver, then rolled back.
void postPreparedBillBare(db::Database &database, bool manualRate = false);

} // namespace bench
