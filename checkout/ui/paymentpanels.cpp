/*
 * Builds the control groups the payment dialogs inherit, and computes the change amounts they
 * show. Each builder creates its controls under one container widget, or for the invoice under the
 * given parent, names them, places them in a grid or a row and hides whatever should stay out of
 * sight until a payment method needs it. The card panel's handlers are wired by connectCardPanel,
 * which must run after buildCardPanel because it uses Edit8 and Edit11. Change is always the
 * received amount less what is due, and the field is cleared whenever an input does not parse as
 * money.
 */
#include "checkout/ui/paymentpanels.h"


#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace checkout {

void AmountFields::buildAmountFields(QWidget *parent)
{
    // The captions and fields below are children of "fields", so showing or hiding that one widget
    // moves them all together.
    fields = core::control<QWidget>(parent, u"fields"_s);
    Label5 = core::control<QLabel>(fields, u"Label5"_s, u"消费金额合计"_s, FieldCaption);
    Edit5 = core::control<QLineEdit>(fields, u"Edit5"_s, {}, ShownField);
    Label6 = core::control<QLabel>(fields, u"Label6"_s, u"优惠金额"_s, FieldCaption);
    Edit7 = core::control<NumberEdit>(fields, u"Edit7"_s);
    Label2 = core::control<QLabel>(fields, u"Label2"_s, u"收到"_s, FieldCaption);
    Edit1 = core::control<NumberEdit>(fields, u"Edit1"_s);
    Label3 = core::control<QLabel>(fields, u"Label3"_s, u"应找"_s, FieldCaption);
    Edit2 = core::control<QLineEdit>(fields, u"Edit2"_s, {}, ShownField);
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(Label5, 0, 0);
    grid->addWidget(Edit5, 0, 1);
    grid->addWidget(Label6, 0, 2);
    grid->addWidget(Edit7, 0, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(Label3, 1, 2);
    grid->addWidget(Edit2, 1, 3);
    // The received and change rows start hidden, and only the total and discount show until some
    // payment method makes them visible.
    for (QWidget *w : QList<QWidget *>{Label2, Edit1, Label3, Edit2})
        w->setVisible(false);
}

void AmountFields::zeroEmptyAmounts()
{
    // The total is a plain line edit and is tested on its text, while the discount is a NumberEdit
    // and is tested with isBlank().
    if (Edit5->text().isEmpty())
        Edit5->setText(u"0"_s);
    if (Edit7->isBlank())
        Edit7->setText(u"0"_s);
}

void AmountFields::showChange(std::optional<Money> total)
{
    const auto received = Edit1->money();
    const auto discount = Edit7->money();
    // For example, 200 received on a total of 180 with 10 off gives 200 - 170 = 30. A received
    // amount below what is due shows as a negative number, since nothing limits it.
    if (received && discount && total)
        Edit2->setText((*received - amountDue(*total, *discount)).toPlainString());
    else
        Edit2->clear();
}

void UnitPanel::buildUnitPanel(QWidget *parent)
{
    pqd = core::control<QWidget>(parent, u"pqd"_s);
    ComboBox2 = core::control<QComboBox>(pqd, u"ComboBox2"_s);
    Edit13 = core::control<QLineEdit>(pqd, u"Edit13"_s, {}, ShownField);
    auto *grid = new QGridLayout(pqd);
    grid->setContentsMargins(0, 0, 0, 0);
    // The captions Label7 and Label8 are created inline and kept only by the layout, so the struct
    // has no members for them.
    grid->addWidget(core::control<QLabel>(pqd, u"Label7"_s, u"签单单位"_s, FieldCaption), 0, 0);
    grid->addWidget(ComboBox2, 0, 1);
    grid->addWidget(core::control<QLabel>(pqd, u"Label8"_s, u"折扣后总金额"_s, FieldCaption), 1, 0);
    grid->addWidget(Edit13, 1, 1);
    // Column 1 stretches, so the unit drop-down and the discounted total take up the panel's spare
    // width.
    grid->setColumnStretch(1, 1);
    pqd->setVisible(false);
}

void CardPanel::buildCardPanel(QWidget *parent)
{
    fy = core::control<QWidget>(parent, u"fy"_s);
    Edit8 = core::control<QLineEdit>(fy, u"Edit8"_s);
    Edit9 = core::control<QLineEdit>(fy, u"Edit9"_s);
    Edit9->setEchoMode(QLineEdit::Password);
    Edit10 = core::control<QLineEdit>(fy, u"Edit10"_s, {}, ShownField);
    Label10 = core::control<QLabel>(fy, u"Label10"_s, u"余额"_s, FieldCaption);
    Edit11 = core::control<NumberEdit>(fy, u"Edit11"_s, {}, ShownField);
    // When Edit11 refuses text that is not a number, it shows the posting message for a
    // discount-card payment.
    Edit11->setRefusalMessage(CheckoutPosting::messageFor(PostingOutcome::ReceivedNotANumber, PaymentMethod::DiscountCard));
    Edit12 = core::control<QLineEdit>(fy, u"Edit12"_s, {}, ShownField);
    Label14 = core::control<QLabel>(fy, u"Label14"_s, u"应找"_s, FieldCaption);
    edit14 = core::control<QLineEdit>(fy, u"edit14"_s, {}, ShownField);
    auto *grid = new QGridLayout(fy);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(core::control<QLabel>(fy, u"Label9"_s, u"会员卡号"_s, FieldCaption), 0, 0);
    grid->addWidget(Edit8, 0, 1);
    grid->addWidget(core::control<QLabel>(fy, u"Label11"_s, u"会员密码"_s, FieldCaption), 0, 2);
    grid->addWidget(Edit9, 0, 3);
    grid->addWidget(core::control<QLabel>(fy, u"Label15"_s, u"会员姓名"_s, FieldCaption), 1, 0);
    grid->addWidget(Edit10, 1, 1);
    grid->addWidget(Label10, 1, 2);
    grid->addWidget(Edit11, 1, 3);
    grid->addWidget(core::control<QLabel>(fy, u"Label12"_s, u"折扣后总金额"_s, FieldCaption), 2, 0);
    grid->addWidget(Edit12, 2, 1);
    grid->addWidget(Label14, 2, 2);
    grid->addWidget(edit14, 2, 3);
    fy->setVisible(false);
}

void CardPanel::connectCardPanel(QObject *dialog, std::function<PaymentMethod()> method)
{
    // Edit8's events, including the loss of focus, go to the dialog's own eventFilter.
    Edit8->installEventFilter(dialog);
    QObject::connect(Edit8, &QLineEdit::returnPressed, dialog, [this] {
        // Enter in an empty card number does nothing, so focus stays in Edit8.
        if (!Edit8->text().isEmpty())
            Edit9->setFocus();
    });
    // A key dropped from the amount received, or a paste refused, leaves no change shown for it.
    const auto received = [this, method = std::move(method)] { Edit11Change(method()); };
    QObject::connect(Edit11, &QLineEdit::textChanged, dialog, received);
    QObject::connect(Edit11, &NumberEdit::numberRefused, dialog, received);
}

void CardPanel::Edit11Change(PaymentMethod method)
{
    // For any other payment method, Edit11 holds the card balance and no change is worked out from
    // it.
    if (method == PaymentMethod::DiscountCard)
        showCardChange();
}

void CardPanel::showCardChange()
{
    const auto received = Edit11->money();
    // The discounted total is trimmed before it is parsed, so stray spaces around it do not make
    // it fail to read as money.
    const auto due = Money::parse(Edit12->text().trimmed());
    if (received && due)
        edit14->setText((*received - *due).toPlainString());
    else
        edit14->clear();
}

QHBoxLayout *InvoiceFields::buildInvoiceRow(QWidget *parent)
{
    // The invoice controls are made directly under the parent and not inside their own container
    // widget.
    cb1 = core::control<QCheckBox>(parent, u"cb1"_s, u"客户要发票开"_s);
    Edit3 = core::control<NumberEdit>(parent, u"Edit3"_s);
    Edit3->setRefusalMessage(CheckoutPosting::messageFor(PostingOutcome::InvoiceNotANumber, PaymentMethod::None));
    Edit3->setMaximumWidth(110);
    Label4 = core::control<QLabel>(parent, u"Label4"_s, u"元"_s);
    // Only the amount and "元" start hidden, and the check box itself is always shown.
    Edit3->setVisible(false);
    Label4->setVisible(false);
    // The row is made without a parent widget, so the caller has to add it to one of its own
    // layouts.
    auto *row = new QHBoxLayout;
    row->addWidget(cb1);
    row->addWidget(Edit3);
    row->addWidget(Label4);
    row->addStretch();
    return row;
}

} // namespace checkout
