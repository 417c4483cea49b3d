// Posting a 100-line bill into the generated year: in cash, at a manual rate
// and on a stored-value card with and without its password; each beside the
// bare statements it needs, both sides committed (bench/postingbill.h).

#include "bench/benchmark.h"
#include "bench/postingbill.h"

namespace {

bench::Path postingPath(const QString &name, const QString &bare, double goal, bench::BillPayment payment)
{
    return {name,
            bare,
            goal,
            bench::Needs::Year,
            [](bench::Fixture &f) { bench::preparePostingBill(f.database); },
            [payment](bench::Fixture &f) { bench::postBill(f.database, payment); },
            [payment](bench::Fixture &f) { bench::postBillBare(f.database, payment); },
            [](bench::Fixture &f) { bench::layOutBill(f.database); }};
}

const bench::Registration cash(postingPath(QStringLiteral("posting a 100-line bill, cash"),
                                           QStringLiteral("the cash posting's statements of a 100-line bill, "
                                                          "set-based, bare"),
                                           1.5, bench::BillPayment::Cash));

// At a manual rate the discounted amounts are computed exactly in the
// program and bound, where the bare statements multiply in SQL: reported,
// without a goal.
const bench::Registration manualRate(postingPath(QStringLiteral("posting a 100-line bill, manual rate"),
                                                 QStringLiteral("the same with the rate's update multiplying in "
                                                                "SQL, bare"),
                                                 0, bench::BillPayment::CashManualRate));

const bench::Registration card(postingPath(QStringLiteral("posting a 100-line bill, stored-value card"),
                                           QStringLiteral("one read of the card, its type and loss; the card's "
                                                          "amounts computed in C++ and written back in one "
                                                          "statement; balance, points and voucher, bare"),
                                           1.5, bench::BillPayment::Card));

const bench::Registration cardWithPassword(
    postingPath(QStringLiteral("posting a 100-line bill, card with password"),
                QStringLiteral("the same, the card's stored password hash verified"), 1.5,
                bench::BillPayment::CardWithPassword));

} // namespace
