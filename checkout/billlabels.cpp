#include "checkout/billlabels.h"
#include "checkout/posting.h"

using namespace Qt::StringLiterals;

namespace checkout {

QString billDateTimeText(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    if (value.time() == QTime(0, 0))
        return value.date().toString(u"yyyy-MM-dd"_s);
    return value.toString(u"yyyy-MM-dd H:mm:ss"_s);
}

QHash<QString, QString> billLabels(const BillFacts &f)
{
    QHash<QString, QString> l;
    const QString discountText = f.discountText.trimmed().isEmpty() ? u"0"_s : f.discountText;
    const bool showDiscount = discountText != u"0"_s;
    QString method = paymentMethodText(f.method);
    if (f.method == PaymentMethod::SignBill)
        method += u"    "_s + f.unitItem;

    l.insert(u"qgsmc"_s, f.companyName);
    l.insert(u"qrbz"_s, f.addressLine);
    l.insert(u"qrfjh"_s, f.firstTableNo);
    l.insert(u"qrsj"_s, billDateTimeText(f.opened));
    l.insert(u"qrzt"_s, method);
    l.insert(u"qzdlsh"_s, f.billNo);
    l.insert(u"qfwy"_s, f.waiter);
    l.insert(u"qrs"_s, QString::number(f.guests));
    l.insert(u"qjzr"_s, f.cashier);
    l.insert(u"qsgdh"_s, f.manualNumber);

    QString caption22 = u"优惠金额："_s;
    QString sum;
    QString after;
    if (isCardMethod(f.method)) {
        const bool stored = f.method == PaymentMethod::StoredValueCard;
        l.insert(u"qfykh"_s, f.cardNo);
        l.insert(u"QRLabel25"_s, stored ? u"原余额："_s : QString());
        l.insert(u"qyy"_s, stored ? u"现余额："_s : QString());
        l.insert(u"qyye"_s, stored ? f.balanceBefore.toPlainString() : QString());
        l.insert(u"qxye"_s, stored ? f.balanceAfter.toPlainString() : QString());
        sum = f.due.toPlainString();
        after = sum;
    } else {
        l.insert(u"QRLabel5"_s, u"折扣点"_s);
        switch (f.method) {
        case PaymentMethod::SignBill:
            l.insert(u"QRLabel23"_s, u"折扣后总金额"_s);
            sum = f.billSum.toPlainString();
            after = f.due.toPlainString();
            break;
        case PaymentMethod::CashPlusVoucher:
            l.insert(u"QRLabel23"_s, u"消费总金额"_s);
            caption22 = u"其中赠卷金额"_s;
            sum = f.totalText;
            after = f.totalText;
            break;
        default:
            l.insert(u"QRLabel23"_s, u"消费总金额"_s);
            sum = f.manual ? f.billSum.toPlainString() : f.totalText;
            after = f.due.toPlainString();
            break;
        }
        if (!f.totalCaption.isEmpty())
            l.insert(u"QRLabel23"_s, f.totalCaption);
    }
    l.insert(u"qsdje"_s, sum);
    l.insert(u"QRLabel22"_s, showDiscount ? caption22 : QString());
    l.insert(u"qyfje"_s, showDiscount ? discountText : QString());
    l.insert(u"QRLabel24"_s, showDiscount ? u"优惠后总金额:"_s : QString());
    l.insert(u"qzl"_s, showDiscount ? after : QString());
    // In capitals, what the guest pays: the amount due after the discount.
    l.insert(u"qdx"_s, amountInCapitals(f.due));
    return l;
}

} // namespace checkout
