#pragma once
// A bill paid with a member card, in the pieces every posting that takes a
// card shares: the checkout posting and the later settlement of an arrears
// bill. Each piece runs inside its caller's transaction.
//
//     checkout::PaymentCard card;
//     auto outcome = checkout::lookUpPaymentCard(database, method, cardNo, password, card);
//     // ... rate the bill's lines at card.rate, sum them ...
//     checkout::writeCardPoints(database, billNo, card.number, points, day, operatorName);
//     outcome = checkout::chargeStoredValueCard(database, card.number, charge, &before, &after);
//     checkout::writeCardVoucher(database, desk, method, card, voucher);
//
// Guarantees: a card is found by its trimmed number and its password checked
// against the stored hash; a lost card, a card of the wrong kind for the
// method and a card whose type has no row are refused before anything is
// written; the stored balance is lowered by one conditional statement (the
// card still stored-value, not lost, its balance covering the charge), never
// written as an absolute value read earlier; the points are added to the
// card and recorded in a row that carries the bill number.

#include "checkout/posting.h"
#include "core/db/money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace db {
class Database;
}

namespace checkout {

struct PaymentCard {
    QString number;          // trimmed khkh
    QString kbz;             // "是" stored-value, "否" other
    double rate = 10;        // fyklxb.zk
    double pointsPer100 = 0; // fyklxb.jfl
};

// The card check of a card method (储值卡结帐 or 非储值卡结帐): Posted when the
// card may pay, else the refusal (CardNotFound, CardTypeUnknown,
// CardWrongPassword, CardLost, NotStoredValueCard, NotDiscountCard).
PostingOutcome lookUpPaymentCard(db::Database &database, PaymentMethod method, const QString &cardNo,
                                 const QString &password, PaymentCard &card);

// The points a bill earns: the sum of its point-earning lines at the card
// type's points per 100, reckoned exactly (CheckoutPosting::pointsFor).
double cardPointsOf(const QList<Money> &earningAmounts, double pointsPer100);

// The points record of the bill and the card's points total; nothing when
// the points are 0 or below.
void writeCardPoints(db::Database &database, const QString &billNo, const QString &cardNo, double points,
                     const QDate &day, const QString &operatorName);

// Lowers the stored balance by the charge when the card covers it: Posted
// with the balances before and after, else the refusal (CardLost,
// CardNotFound, NotStoredValueCard, InsufficientBalance) with nothing written.
PostingOutcome chargeStoredValueCard(db::Database &database, const QString &cardNo, Money charge,
                                     Money *balanceBefore, Money *balanceAfter);

// The bill's part of the card consumption voucher (xhpzhhz); the desk gives
// the operator, times and branch, the card its number, rate and kind.
struct CardVoucher {
    QString billNo;          // xhpzh
    QString holderName;      // khmc
    QString manualNo;        // djh: sgdh of the bill's first line
    Money total;             // xhje: the bill before discounts
    Money charge;            // yhhje
    Money balanceBefore;     // yye; written as 0 unless the method is the stored-value card
    Money balanceAfter;      // xye; likewise
};
void writeCardVoucher(db::Database &database, const PostingDesk &desk, PaymentMethod method, const PaymentCard &card,
                      const CardVoucher &voucher);

} // namespace checkout
