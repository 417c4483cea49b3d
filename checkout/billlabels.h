#pragma once
// What a printed bill says in its value labels, in one place: the print
// right after a posting (and the arrears preview) fill the bill forms from
// the posting's facts; the reprint of a settled bill follows its own table,
// from the stored bill and the row of the reprint list.
//
//     checkout::BillFacts facts;  // from the posting's run or the stored bill
//     bill.labels = checkout::billLabels(facts);
//     reprinted.labels = checkout::reprintLabels(reprintFacts);

#include "checkout/posting.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace checkout {

// The head of a bill as every print shows it: the print header and what
// the first bill line (dl, then iid) says.
struct BillHead {
    QString companyName;     // dycsb.gsmc
    QString addressLine;     // dycsb.dz
    QString firstTableNo;    // qrfjh
    QString billNo;          // qzdlsh
    QDateTime opened;        // djsj
    QString waiter;          // fwy
    qint64 guests = 0;       // rs
    QString cashier;         // jzr
    QString manualNumber;    // sgdh
};

struct BillFacts : BillHead {
    PaymentMethod method = PaymentMethod::Cash;
    QString unitItem;        // sign-bill: the unit as "code name"
    QString discountText;    // the discount (for 现金+赠卷 the vouchers) as typed; "0" prints no discount lines
    Money discount;          // the same as an amount
    Money total;             // the dialog total (header xsje)
    Money due;               // header zkhje
    Money billSum;           // sum of zkhje of the bill lines
    bool manual = false;     // a manual rate was given
    QString cardNo;
    Money balanceBefore;     // 储值卡结帐
    Money balanceAfter;
    // The caption of the amount (QRLabel23) when it is not the method's own:
    // a signed bill paid later shows the amount after the unit's rate.
    QString totalCaption;
    // A signed bill paid later by 现金+赠卷 without vouchers ("0") still
    // prints its voucher line, "其中赠卷金额:" 0, under the amount.
    bool voucherLineAtZero = false;
};

// The captions of the bill form's value labels, by objectName.
QHash<QString, QString> billLabels(const BillFacts &facts);

// The method a stored text (jzfs) names; None for a text of no method.
PaymentMethod paymentMethodOf(const QString &text);

// The three ways a settled bill is reprinted, by its payment method text:
// only 储值卡结帐 goes on the member-card form, every other method (非储值卡结帐
// too) on the bill form, 现金+赠卷 with its voucher line.
enum class ReprintVariant { Ordinary, Voucher, Card };
ReprintVariant reprintVariant(const QString &methodText);

// What a reprint shows besides the head: the amounts, some from the bill
// header read at the reprint, some from the row of the reprint list.
struct ReprintFacts : BillHead {
    QString listedMethod;        // jzfs of the list's row: chooses the variant
    QString lineMethod;          // jzfs of the first bill line: qrzt
    Money headerDue;             // the header's zkhje (ordinary variant)
    Money headerOtherDiscount;   // the header's sgsryhje (ordinary variant)
    Money listedDue;             // zkhje of the list's row (voucher and card variants)
    Money listedVouchers;        // zjje of the list's row (voucher variant)
    Money listedOtherDiscount;   // sgsryhje of the list's row (card variant)
    QString cardNo;              // khkh of the list's row (card variant)
    Money balanceBefore;         // the bill's card voucher (card variant)
    Money balanceAfter;
};

QHash<QString, QString> reprintLabels(const ReprintFacts &facts);

// "yyyy-MM-dd", and the time when it is not midnight, as the bill shows dates.
QString billDateTimeText(const QDateTime &value);

} // namespace checkout
