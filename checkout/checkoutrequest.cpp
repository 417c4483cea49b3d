/*
 * Maps each payment method to its stored text and decides, per method, which dialog fields apply
 * and what the guest owes before the discount amount.
 */
#include "checkoutrequest.h"

using namespace Qt::StringLiterals;

namespace checkout {

const QStringList &paymentMethodTexts()
{
    // The position of each text must equal its PaymentMethod value. For an index outside 0..12,
    // value() returns an empty string.
    static const QStringList texts = {
        u"现金结帐"_s, u"欠款结帐"_s, u"银联卡结帐"_s, u"转入客房帐单"_s, u"招待"_s, u"信用卡"_s, u"支票"_s,
        u"储值卡结帐"_s, u"."_s, u"赠卷"_s, u"现金+赠卷"_s, u"签单"_s, u"非储值卡结帐"_s,
    };
    return texts;
}

QString paymentMethodText(PaymentMethod method)
{
    return paymentMethodTexts().value(int(method));
}

bool acceptsManualDiscount(PaymentMethod method)
{
    switch (method) {
    case PaymentMethod::Cash:
    case PaymentMethod::BankCard:
    case PaymentMethod::RoomAccount:
    case PaymentMethod::Hospitality:
    case PaymentMethod::CreditCard:
    case PaymentMethod::Cheque:
        return true;
    default:
        return false;
    }
}

bool takesDiscountAmount(PaymentMethod method)
{
    return method != PaymentMethod::Arrears && method != PaymentMethod::SignBill;
}

bool showsReceived(PaymentMethod method)
{
    return method == PaymentMethod::Cash || method == PaymentMethod::CashAndVoucher;
}

Money amountDue(const CheckoutRequest &request)
{
    switch (request.method) {
    case PaymentMethod::StoredValueCard:
    case PaymentMethod::DiscountCard:
    case PaymentMethod::SignBill:
        return request.discountedTotal;
    default:
        // Example: total 100, discountedTotal 90. The amount due is 90 with a manual rate and 100
        // without one.
        return request.manualDiscount ? request.discountedTotal : request.total;
    }
}

QString checkDiscount(const CheckoutRequest &request)
{
    // Example: with 90 due, a discount of 95 is refused, while a discount of 90 passes and leaves
    // nothing to pay.
    if (request.discount.isNegative() || request.discount > amountDue(request))
        return u"优惠金额只能在0和应付金额%1之间！"_s.arg(amountDue(request).toPlainString());
    return {};
}

} // namespace checkout
