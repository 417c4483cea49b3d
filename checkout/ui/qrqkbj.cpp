/*
 * Builds the arrears settlement dialog on CreditDialog, with the card panel added to the dialog
 * body, and adapts that panel to the chosen payment method. A method change first lets the base
 * dialog react. It then shows or hides the panel and the discount field, and switches the balance
 * field between a read-only balance and an editable amount received. Leaving the card number only
 * looks the card up and fills the holder, the balance and, when the view is rated, the discounted
 * total. input() adds the card fields to the base input, and refusedField() sends a non-numeric
 * amount back to the card panel for a discount card.
 */
#include "checkout/ui/qrqkbj.h"

#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/dbguard.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using checkout::PaymentMethod;

TFormqrqkbj::TFormqrqkbj(const QString &billNo, QWidget *parent)
    : CreditDialog(checkout::CreditKind::Arrears, billNo, parent)
{
    setObjectName(u"Formqrqkbj"_s);
    // The card panel is built and placed in the body before finishLayout. connectCardPanel
    // receives a callable rather than a value, so each call sees the method chosen at that moment.
    buildCardPanel(this);
    body()->addWidget(fy);
    finishLayout();
    connectCardPanel(this, [this] { return method(); });
}

void TFormqrqkbj::ComboBox1Change()
{
    const PaymentMethod m = method();
    // The separator entry and an empty choice leave the form untouched and skip even the base
    // dialog's handling.
    if (m == PaymentMethod::Separator || m == PaymentMethod::None)
        return;
    CreditDialog::ComboBox1Change();
    if (m == PaymentMethod::StoredValueCard) {
        fy->setVisible(true);
        Label6->setText(u"优惠金额"_s);
    } else if (m != PaymentMethod::DiscountCard && m != PaymentMethod::SignBill) {
        fy->setVisible(false);
    }
    // Edit7 is reset to 0 on every accepted change, even when it is hidden, so a discount typed
    // for an earlier method does not remain.
    const bool noDiscount = m == PaymentMethod::Credit || m == PaymentMethod::SignBill;
    Label6->setVisible(!noDiscount);
    Edit7->setVisible(!noDiscount);
    Edit7->setText(u"0"_s);
    // The same Edit11 serves two roles. For a stored-value card it is a read-only balance and
    // edit14 is hidden and set to 0. For a discount card it is an editable amount received and
    // edit14 is shown.
    if (m == PaymentMethod::StoredValueCard) {
        core::showReadOnly(Edit11);
        Label10->setText(u"余额"_s);
        Label14->setVisible(false);
        edit14->setVisible(false);
        edit14->setText(u"0"_s);
    } else if (m == PaymentMethod::DiscountCard) {
        fy->setVisible(true);
        Edit11->setReadOnly(false);
        Edit11->setStyleSheet({});
        Label10->setText(u"收到"_s);
        Label14->setVisible(true);
        edit14->setVisible(true);
        edit14->setText(u"0"_s);
    }
}

// Leaving the card number: the holder and balance, and for a card method the
// bill at the card type's rate. Only read; the settlement rates the lines.
void TFormqrqkbj::Edit8Exit()
{
    const QString number = Edit8->text().trimmed();
    if (number.isEmpty())
        return;
    checkout::CreditCardView view;
    // When guarded reports failure, the lookup ends and the holder and balance fields keep their
    // previous text.
    if (!core::guarded([&] {
            view = checkout::CreditSettlement(dbhouse().adoacccon, checkout::CreditKind::Arrears,
                                              checkout::PostingDesk::fromContext())
                       .cardView(billNo(), number, method());
        }))
        return;
    // An unknown card number is cleared, so the cashier has to retype it.
    if (!view.found) {
        core::showPlain(u"不存在此会员卡号！"_s);
        Edit8->clear();
        return;
    }
    Edit10->setText(view.holder);
    Edit11->setText(view.balance.toPlainString());
    // Only a rated view carries a discounted total, which is converted with toFen before it is
    // shown in Edit12.
    if (view.rated)
        Edit12->setText(checkout::toFen(view.discountedTotal).toPlainString());
}

bool TFormqrqkbj::eventFilter(QObject *watched, QEvent *event)
{
    // The focus loss is handled here and still passed on to the base filter, so this filter never
    // consumes the event.
    if (watched == Edit8 && event->type() == QEvent::FocusOut)
        Edit8Exit();
    return CreditDialog::eventFilter(watched, event);
}

checkout::CreditInput TFormqrqkbj::input() const
{
    checkout::CreditInput in = CreditDialog::input();
    // The card number goes into the input as typed, untrimmed, although Edit8Exit trims it for its
    // lookup.
    in.cardNo = Edit8->text();
    in.cardPassword = Edit9->text();
    in.holderName = Edit10->text();
    in.cardReceivedText = Edit11->numberText();
    return in;
}

// The amount received is typed into the card panel for a discount card.
NumberEdit *TFormqrqkbj::refusedField(checkout::CreditOutcome outcome) const
{
    if (outcome == checkout::CreditOutcome::ReceivedNotANumber && method() == PaymentMethod::DiscountCard)
        return Edit11;
    return CreditDialog::refusedField(outcome);
}
