// Posting a 100-line bill in cash: the checkout posting beside the bare
// statements it needs (both rolled back after each run, bench/postingbill.h).

#include "bench/benchmark.h"
#include "bench/postingbill.h"

namespace {

const bench::Registration posting({
    QStringLiteral("posting a 100-line bill"),
    QStringLiteral("the cash posting's statements of a 100-line bill, set-based, bare"),
    1.5,
    bench::Needs::EmptyDatabase,
    [](bench::Fixture &f) { bench::preparePostingBill(f.database, 100); },
    [](bench::Fixture &f) { bench::postPreparedBill(f.database); },
    [](bench::Fixture &f) { bench::postPreparedBillBare(f.database); },
});

// The same bill at a manual rate. The discounted amounts are computed exactly
// in the program and bound, where the bare statements multiply in SQL:
// reported, without a goal.
const bench::Registration postingRated({
    QStringLiteral("posting a 100-line bill, manual rate"),
    QStringLiteral("the same with the rate's update multiplying in SQL, bare"),
    0,
    bench::Needs::EmptyDatabase,
    [](bench::Fixture &f) { bench::preparePostingBill(f.database, 100); },
    [](bench::Fixture &f) { bench::postPreparedBill(f.database, true); },
    [](bench::Fixture &f) { bench::postPreparedBillBare(f.database, true); },
});

} // namespace
