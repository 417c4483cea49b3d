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
using creditui::Caption;
using creditui::Shown;

TFormqrqkbj::TFormqrqkbj(const QString &billNo, QWidget *parent)
    : CreditDialog(checkout::CreditKind::Arrears, billNo, parent)
{
    setObjectName(u"Formqrqkbj"_s);
    fy = core::control<QWidget>(this, u"fy"_s);
    Edit8 = core::control<QLineEdit>(fy, u"Edit8"_s);
    Edit9 = core::control<QLineEdit>(fy, u"Edit9"_s);
    Edit9->setEchoMode(QLineEdit::Password);
    Edit10 = core::control<QLineEdit>(fy, u"Edit10"_s, {}, Shown);
    Label10 = core::control<QLabel>(fy, u"Label10"_s, u"余额"_s, Caption);
    Edit11 = core::control<QLineEdit>(fy, u"Edit11"_s, {}, Shown);
    Edit12 = core::control<QLineEdit>(fy, u"Edit12"_s, {}, Shown);
    Label14 = core::control<QLabel>(fy, u"Label14"_s, u"应找"_s, Caption);
    edit14 = core::control<QLineEdit>(fy, u"edit14"_s, {}, Shown);
    auto *grid = new QGridLayout(fy);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(core::control<QLabel>(fy, u"Label9"_s, u"会员卡号"_s, Caption), 0, 0);
    grid->addWidget(Edit8, 0, 1);
    grid->addWidget(core::control<QLabel>(fy, u"Label11"_s, u"会员密码"_s, Caption), 0, 2);
    grid->addWidget(Edit9, 0, 3);
    grid->addWidget(core::control<QLabel>(fy, u"Label15"_s, u"会员姓名"_s, Caption), 1, 0);
    grid->addWidget(Edit10, 1, 1);
    grid->addWidget(Label10, 1, 2);
    grid->addWidget(Edit11, 1, 3);
    grid->addWidget(core::control<QLabel>(fy, u"Label12"_s, u"折扣后总金额"_s, Caption), 2, 0);
    grid->addWidget(Edit12, 2, 1);
    grid->addWidget(Label14, 2, 2);
    grid->addWidget(edit14, 2, 3);
    fy->setVisible(false);
    body()->addWidget(fy);
    finishLayout();

    Edit8->installEventFilter(this);
    connect(Edit8, &QLineEdit::returnPressed, this, [this] {
        if (!Edit8->text().isEmpty())
            Edit9->setFocus();
    });
    connect(Edit11, &QLineEdit::textChanged, this, &TFormqrqkbj::Edit11Change);
}

void TFormqrqkbj::ComboBox1Change()
{
    const PaymentMethod m = method();
    if (m == PaymentMethod::Separator || m == PaymentMethod::None)
        return;
    CreditDialog::ComboBox1Change();
    if (m == PaymentMethod::StoredValueCard) {
        fy->setVisible(true);
        Label6->setText(u"优惠金额"_s);
    } else if (m != PaymentMethod::DiscountCard && m != PaymentMethod::SignBill) {
        fy->setVisible(false);
    }
    const bool noDiscount = m == PaymentMethod::Credit || m == PaymentMethod::SignBill;
    Label6->setVisible(!noDiscount);
    Edit7->setVisible(!noDiscount);
    Edit7->setText(u"0"_s);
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
    if (!core::guarded([&] {
            view = checkout::CreditSettlement(dbhouse().adoacccon, checkout::CreditKind::Arrears,
                                              checkout::PostingDesk::fromContext())
                       .cardView(billNo(), number, method());
        }))
        return;
    if (!view.found) {
        core::showPlain(u"不存在此会员卡号！"_s);
        Edit8->clear();
        return;
    }
    Edit10->setText(view.holder);
    Edit11->setText(view.balance.toPlainString());
    if (view.rated)
        Edit12->setText(view.discountedTotal.toPlainString());
}

void TFormqrqkbj::Edit11Change()
{
    if (method() != PaymentMethod::DiscountCard || Edit11->text().isEmpty() || Edit12->text().isEmpty())
        return;
    const auto received = Money::parse(Edit11->text().trimmed());
    const auto due = Money::parse(Edit12->text().trimmed());
    if (received && due)
        edit14->setText((*received - *due).toPlainString());
}

bool TFormqrqkbj::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit8 && event->type() == QEvent::FocusOut)
        Edit8Exit();
    return CreditDialog::eventFilter(watched, event);
}

checkout::CreditInput TFormqrqkbj::input() const
{
    checkout::CreditInput in = CreditDialog::input();
    in.cardNo = Edit8->text();
    in.cardPassword = Edit9->text();
    in.holderName = Edit10->text();
    return in;
}
