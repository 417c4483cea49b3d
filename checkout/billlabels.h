#pragma once
// What a printed bill says in its value labels, in one place: the checkout's
// print right after the posting and the reprint of a settled bill fill the
// bill forms from the same facts, so a reprint shows what the first print
// showed.
//
//     checkout::BillFacts facts;  // from the posting's run or the stored bill
//     bill.labels = checkout::billLabels(facts);

#include "checkout/posting.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace checkout {

struct BillFacts {
    PaymentMethod method = PaymentMethod::Cash;
    QString unitItem;        // sign-bill: the unit as "code name"
    QString companyName;     // dycsb.gsmc
    QString addressLine;     // dycsb.dz
    QString firstTableNo;    // the first prepared table (header fjh)
    QString billNo;
    // The first bill line (dl, then iid).
    QDateTime opened;        // djsj
    QString waiter;          // fwy
    qint64 guests = 0;       // rs
    QString cashier;         // jzr
    QString manualNumber;    // sgdh
    QString discountText;    // the discount (for 现金+赠卷 the vouchers) as typed; "0" prints no discount lines
    QString totalText;       // the dialog total as typed (header xsje)
    Money due;               // header zkhje
    Money billSum;           // sum of zkhje of the bill lines
    bool manual = false;     // a manual rate was given
    QString cardNo;
    Money balanceBefore;     // 储值卡结帐
    Money balanceAfter;
    // The caption of the amount (QRLabel23) when it is not the method's own:
    // a signed bill paid later shows the amount after the unit's rate.
    QString totalCaption;
};

// The captions of the bill form's value labels, by objectName.
QHash<QString, QString> billLabels(const BillFacts &facts);

// "yyyy-MM-dd", and the time when it is not midnight, as the bill shows dates.
QString billDateTimeText(const QDateTime &value);

} // namespace checkout
