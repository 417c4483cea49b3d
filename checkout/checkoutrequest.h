#pragma once
// What the checkout dialog hands to the posting when the cashier confirms:
// the payment method and the fields it asks for. The work lines themselves
// stay in ftjzmxlsb, with the rates the dialog last wrote into them.

#include "money.h"

#include <QString>
#include <QStringList>

namespace checkout {

// The payment methods in the order of the dialog's list; the index selects
// the posting and the text is stored as jzfs.
enum class PaymentMethod {
    Cash = 0,             // "现金结帐"
    Arrears = 1,          // "欠款结帐"
    BankCard = 2,         // "银联卡结帐"
    RoomAccount = 3,      // "转入客房帐单"
    Hospitality = 4,      // "招待"
    CreditCard = 5,       // "信用卡"
    Cheque = 6,           // "支票"
    StoredValueCard = 7,  // "储值卡结帐"
    Separator = 8,        // "."
    Voucher = 9,          // "赠卷"
    CashAndVoucher = 10,  // "现金+赠卷"
    SignBill = 11,        // "签单"
    DiscountCard = 12,    // "非储值卡结帐"
};

// The thirteen texts, index 0..12.
const QStringList &paymentMethodTexts();
QString paymentMethodText(PaymentMethod method);
// A manual discount rate is taken only for cash, bank card, room account,
// hospitality, credit card and cheque.
bool acceptsManualDiscount(PaymentMethod method);
// Arrears and sign-bill take no discount amount (the field is hidden and "0").
bool takesDiscountAmount(PaymentMethod method);
// Cash and cash plus voucher show the received and change fields.
bool showsReceived(PaymentMethod method);

struct CheckoutRequest {
    PaymentMethod method = PaymentMethod::Cash;
    QString methodText;          // stored as jzfs

    Money total;                 // Edit5: sum of xsje of the work lines when the dialog opened
    Money discount;              // Edit7: discount amount (for cash plus voucher: the voucher part)
    bool hasReceived = false;    // Edit1 not empty
    Money received;              // Edit1
    Money change;                // Edit2 = received - total + discount (or the discounted total)

    bool invoice = false;        // cb1
    Money invoiceAmount;         // Edit3

    bool manualDiscount = false; // cb2
    double manualRate = 10;      // Edit15, tenths: 10 = none
    Money discountedTotal;       // sum of zkhje after the last re-rating (LTS, Edit12, Edit13)

    QString signBillUnitCode;    // ComboBox2: text before the first blank
    QString cardNumber;          // Edit8
    QString cardPassword;        // Edit9
    QString cardHolder;          // Edit10

    QString firstTableName;      // Edit4: fjmc of the first prepared table
    QString firstTableNumber;    // Edit6: its fjh

    QString deskToken;           // the desk's lock (CheckoutLock::token), claimed by the posting
};

// What the guest owes before the discount amount: the discounted total where
// a manual rate, a sign-bill unit or a member card re-rated the lines,
// otherwise the total.
Money amountDue(const CheckoutRequest &request);
// The discount amount lies between 0 and the amount due: a larger one would
// make a negative bill (on a card, a balance that grows). Empty when it does,
// otherwise the message that refuses it.
QString checkDiscount(const CheckoutRequest &request);

} // namespace checkout
