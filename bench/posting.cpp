// Posting a 100-line bill in cash: the checkout posting beside the bare
// statements it needs (both rolled back after each run, bench/postingbill.h).

#include "benchmark.h"
#include "postingbill.h"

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

} // namespace
