#pragma once
// Small pieces every posting of a bill shares: amounts read from typed text,
// the values list that lets one statement write amounts computed here for
// many lines, and the bill print filled from the posting's run.

#include "checkout/billlabels.h"
#include "core/db/money.h"

#include <QString>
#include <QStringList>

namespace checkout {

// Lines per statement where a step writes values computed here.
inline constexpr int LinesPerStatement = 200;

// An amount typed into a field; empty text reads as 0 when allowed. False
// when the text is no number (or empty where that is not allowed).
bool readAmount(const QString &text, Money *amount, bool emptyIsZero);

// Amounts computed here for many lines, written by one statement that joins
// the line's iid with a list of values: "(values (cast(:i0 as bigint),
// cast(:z0 as bigint)), ...) as v", read as v.column1 (the iid), v.column2...
// (both back ends name the columns of a values list so). The casts give
// PostgreSQL the types of the parameters.
QString valuesByLine(qsizetype lines, const QStringList &amountPrefixes);

// The bill print of a posting, from its run (the checkout's or a credit
// settlement's; both keep these values under the same names): the amounts and
// settled lines, and the facts both take alike from the run and its first
// line. The caller adds the facts that differ (the guests among them) and
// makes the labels.
template <class Run>
BillFacts fillPostedBill(const Run &run, PostedBill &bill)
{
    bill.total = run.total;
    bill.due = run.due;
    bill.discount = run.discount;
    bill.billSum = run.billSum;
    bill.balanceBefore = run.balanceBefore;
    bill.balanceAfter = run.balanceAfter;
    bill.points = run.points;
    bill.cardForm = isCardMethod(run.method);
    for (const auto &l : run.lines)
        bill.lines << static_cast<const BillLine &>(l);

    const auto &f = run.lines.first();
    BillFacts facts;
    facts.method = run.method;
    facts.companyName = run.companyName;
    facts.addressLine = run.addressLine;
    facts.opened = f.djsj;
    facts.waiter = f.fwy;
    facts.cashier = f.jzr;
    facts.manualNumber = f.sgdh;
    facts.discountText = run.in.discountText;
    facts.discount = run.discount;
    facts.due = run.due;
    facts.billSum = run.billSum;
    facts.cardNo = run.card.number;
    facts.balanceBefore = run.balanceBefore;
    facts.balanceAfter = run.balanceAfter;
    return facts;
}

} // namespace checkout
