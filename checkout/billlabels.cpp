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

namespace {

void insertHead(QHash<QString, QString> &l, const BillHead &h, const QString &methodText)
{
    l.insert(u"qgsmc"_s, h.companyName);
    l.insert(u"qrbz"_s, h.addressLine);
    l.insert(u"qrfjh"_s, h.firstTableNo);
    l.insert(u"qrsj"_s, billDateTimeText(h.opened));
    l.insert(u"qrzt"_s, methodText);
    l.insert(u"qzdlsh"_s, h.billNo);
    l.insert(u"qfwy"_s, h.waiter);
    l.insert(u"qrs"_s, QString::number(h.guests));
    l.insert(u"qjzr"_s, h.cashier);
    l.insert(u"qsgdh"_s, h.manualNumber);
}

// The captions a print on the bill form sets above and beside the amounts:
// a signed bill's amount is after the unit's rate.
void insertBillFormCaptions(QHash<QString, QString> &l, PaymentMethod method)
{
    l.insert(u"QRLabel5"_s, u"折扣点"_s);
    l.insert(u"QRLabel23"_s, method == PaymentMethod::SignBill ? u"折扣后总金额"_s : u"消费总金额"_s);
}

void insertCardBalances(QHash<QString, QString> &l, bool shown, Money before, Money after)
{
    l.insert(u"QRLabel25"_s, shown ? u"原余额："_s : QString());
    l.insert(u"qyy"_s, shown ? u"现余额："_s : QString());
    l.insert(u"qyye"_s, shown ? before.toPlainString() : QString());
    l.insert(u"qxye"_s, shown ? after.toPlainString() : QString());
}

} // namespace

PaymentMethod paymentMethodOf(const QString &text)
{
    const int index = paymentMethodTexts().indexOf(text.trimmed());
    return index < 0 ? PaymentMethod::None : PaymentMethod(index);
}

QHash<QString, QString> billLabels(const BillFacts &f)
{
    QHash<QString, QString> l;
    const QString discountText = f.discountText.trimmed().isEmpty() ? u"0"_s : f.discountText;
    const bool showDiscount = discountText != u"0"_s;
    QString method = paymentMethodText(f.method);
    if (f.method == PaymentMethod::SignBill)
        method += u"    "_s + f.unitItem;
    insertHead(l, f, method);

    // The bill's amount (qsdje) and what the guest pays: to the fen, the
    // discount off the amount as printed.
    QString caption22 = u"优惠金额："_s;
    Money sum;
    Money due;
    if (isCardMethod(f.method)) {
        l.insert(u"qfykh"_s, f.cardNo);
        insertCardBalances(l, f.method == PaymentMethod::StoredValueCard, f.balanceBefore, f.balanceAfter);
        // The card's charge: already the bill's sum to the fen less the discount.
        sum = f.due;
        due = f.due;
    } else {
        insertBillFormCaptions(l, f.method);
        switch (f.method) {
        case PaymentMethod::SignBill:
            sum = toFen(f.billSum);
            due = amountDue(f.billSum, f.discount);
            break;
        case PaymentMethod::CashPlusVoucher:
            // The vouchers are part of the payment, not taken off it.
            caption22 = u"其中赠卷金额"_s;
            sum = toFen(f.total);
            due = sum;
            break;
        default: {
            const Money total = f.manual ? f.billSum : f.total;
            sum = toFen(total);
            due = amountDue(total, f.discount);
            break;
        }
        }
        if (!f.totalCaption.isEmpty())
            l.insert(u"QRLabel23"_s, f.totalCaption);
    }
    l.insert(u"qsdje"_s, sum.toPlainString());
    l.insert(u"QRLabel22"_s, showDiscount ? caption22 : QString());
    l.insert(u"qyfje"_s, showDiscount ? discountText : QString());
    l.insert(u"QRLabel24"_s, showDiscount ? u"优惠后总金额:"_s : QString());
    l.insert(u"qzl"_s, showDiscount ? due.toPlainString() : QString());
    if (!showDiscount && f.voucherLineAtZero && f.method == PaymentMethod::CashPlusVoucher) {
        l.insert(u"QRLabel24"_s, u"其中赠卷金额:"_s);
        l.insert(u"qzl"_s, u"0"_s);
    }
    // In capitals, what the guest pays: the amount due after the discount.
    l.insert(u"qdx"_s, amountInCapitals(due));
    return l;
}

ReprintVariant reprintVariant(const QString &methodText)
{
    switch (paymentMethodOf(methodText)) {
    case PaymentMethod::StoredValueCard: return ReprintVariant::Card;
    case PaymentMethod::CashPlusVoucher: return ReprintVariant::Voucher;
    default: return ReprintVariant::Ordinary;
    }
}

QHash<QString, QString> reprintLabels(const ReprintFacts &f)
{
    QHash<QString, QString> l;
    insertHead(l, f, f.lineMethod);
    // The amount, and the one amount line under it (QRLabel22 / qyfje) when
    // its amount is not 0. The stored amount is what remained after the
    // discount; the guest was shown and paid the amount before it to the
    // fen, less the discount.
    Money due;
    QString caption22;
    Money amount22;
    switch (reprintVariant(f.listedMethod)) {
    case ReprintVariant::Ordinary:
        insertBillFormCaptions(l, paymentMethodOf(f.listedMethod));
        caption22 = u"优惠金额："_s;
        amount22 = f.headerOtherDiscount;
        due = amountDue(f.headerDue + amount22, amount22);
        break;
    case ReprintVariant::Voucher:
        insertBillFormCaptions(l, PaymentMethod::CashPlusVoucher);
        due = toFen(f.listedDue);
        caption22 = u"其中赠卷金额"_s;
        amount22 = f.listedVouchers;
        break;
    case ReprintVariant::Card:
        l.insert(u"qfykh"_s, f.cardNo);
        insertCardBalances(l, true, f.balanceBefore, f.balanceAfter);
        caption22 = u"优惠金额："_s;
        amount22 = f.listedOtherDiscount;
        due = amountDue(f.listedDue + amount22, amount22);
        break;
    }
    const bool line22 = !amount22.isZero();
    l.insert(u"qsdje"_s, due.toPlainString());
    l.insert(u"QRLabel22"_s, line22 ? caption22 : QString());
    l.insert(u"qyfje"_s, line22 ? amount22.toPlainString() : QString());
    l.insert(u"QRLabel24"_s, QString());
    l.insert(u"qzl"_s, QString());
    l.insert(u"qdx"_s, amountInCapitals(due));
    return l;
}

} // namespace checkout
