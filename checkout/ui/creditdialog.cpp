/*
 * Implements the settlement dialog shared by credit bills. The constructor builds the method list
 * and the amount, unit, invoice and hidden table fields, and showBill loads one list row into
 * them. Choosing a method shows or hides the cash fields, and 确定 passes input() to a
 * CreditSettlement of the dialog's kind. A refusal keeps the dialog open and points to the field
 * to retype; a settled bill is printed and the dialog closes. input(), ComboBox1Change and
 * refusedField are virtual, and body() takes extra panels.
 */
#include "checkout/ui/creditdialog.h"

#include "checkout/ui/billforms.h"
#include "core/context.h"
#include "core/db/query.h"
#include "core/dbhouse.h"
#include "core/ui/dbguard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using checkout::CreditKind;
using checkout::CreditOutcome;
using checkout::PaymentMethod;

CreditDialog::CreditDialog(CreditKind kind, const QString &billNo, QWidget *parent)
    : core::ShownOnce<QDialog>(parent), m_kind(kind), m_billNo(billNo)
{
    setWindowTitle(kind == CreditKind::Arrears ? u"欠款补交"_s : u"签单补交"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);

    Label1 = core::control<QLabel>(this, u"Label1"_s, u"结帐方式"_s, checkout::FieldCaption);
    ComboBox1 = core::control<QComboBox>(this, u"ComboBox1"_s);
    // method() casts the combo index straight to PaymentMethod, so the items must keep the enum's
    // order; removing only the last item leaves the other indexes unchanged.
    QStringList methods = checkout::paymentMethodTexts();
    if (kind == CreditKind::SignedBill)
        methods.removeLast();  // no 非储值卡结帐 here
    ComboBox1->addItems(methods);
    ComboBox1->setMaxVisibleItems(kind == CreditKind::Arrears ? 15 : 12);
    // No method is selected at first, which method() reports as PaymentMethod::None.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setMinimumWidth(180);

    buildAmountFields(this);
    // The unit panel: never offered, as the settlement takes no 签单.
    buildUnitPanel(this);
    ComboBox2->setMaxVisibleItems(20);
    auto *invoiceRow = buildInvoiceRow(this);

    Edit4 = core::control<QLineEdit>(this, u"Edit4"_s);
    Edit6 = core::control<QLineEdit>(this, u"Edit6"_s);
    // The table's name and number stay hidden; showBill fills them from the list row.
    Edit4->setVisible(false);
    Edit6->setVisible(false);

    const core::Look button{.minimumSize = QSize(90, 32)};
    spSkinButton5 = core::control<QPushButton>(this, u"spSkinButton5"_s, u"确定"_s, button);
    spSkinButton1 = core::control<QPushButton>(this, u"spSkinButton1"_s, u"返回"_s, button);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {spSkinButton5, spSkinButton1})
        buttons->addWidget(b);
    buttons->addStretch();

    auto *methodRow = new QHBoxLayout;
    methodRow->addWidget(Label1);
    methodRow->addWidget(ComboBox1);
    methodRow->addStretch();

    // m_body holds the amount fields and the unit panel; subclasses add their own panels through
    // body().
    m_body = new QVBoxLayout;
    m_body->addWidget(fields);
    m_body->addWidget(pqd);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 12);
    layout->setSpacing(10);
    layout->addLayout(methodRow);
    layout->addLayout(m_body);
    layout->addLayout(invoiceRow);
    layout->addStretch();
    layout->addLayout(buttons);


    // activated fires only when the user picks an item, not when code sets the index.
    connect(ComboBox1, &QComboBox::activated, this, &CreditDialog::ComboBox1Change);
    connect(Edit1, &QLineEdit::textChanged, this, &CreditDialog::Edit1Change);
    // A dropped key or a refused paste makes the amount no amount: the change shown goes.
    connect(Edit1, &NumberEdit::numberRefused, this, &CreditDialog::Edit1Change);
    connect(Edit1, &QLineEdit::editingFinished, this, &CreditDialog::Edit1Exit);
    connect(cb1, &QCheckBox::clicked, this, &CreditDialog::cb1Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &CreditDialog::spSkinButton1Click);
    connect(spSkinButton5, &QPushButton::clicked, this, &CreditDialog::spSkinButton5Click);
}

bool CreditDialog::showBill(const db::Query &header, const QString &amountField)
{
    const QString fjh = header.text(u"fjh"_s);
    QString name;
    // When guarded reports a failure, false is returned and the fields keep their earlier
    // contents.
    if (!core::guarded([&] { name = checkout::CreditSettlement::tableName(dbhouse().adoacccon, fjh); }))
        return false;
    Edit4->setText(name);
    // The amount is taken from the header column the caller names, and the received and change
    // fields are emptied for the new bill.
    Edit5->setText(header.money(amountField).toPlainString());
    Edit1->clear();
    Edit2->clear();
    Edit6->setText(fjh);
    return true;
}

void CreditDialog::finishLayout()
{
    // The fixed size is at least 461 by 250 and grows when the laid-out contents need more room.
    setFixedSize(qMax(461, sizeHint().width()), qMax(250, sizeHint().height()));
}

PaymentMethod CreditDialog::method() const
{
    return ComboBox1->currentIndex() < 0 ? PaymentMethod::None : PaymentMethod(ComboBox1->currentIndex());
}

QList<QWidget *> CreditDialog::receivedFields() const
{
    return {Label2, Edit1, Label3, Edit2};
}

void CreditDialog::setVisibleAll(const QList<QWidget *> &widgets, bool visible)
{
    for (QWidget *w : widgets)
        w->setVisible(visible);
}

void CreditDialog::FormShow()
{
    // Each showing resets the discount to 0 and makes it visible again.
    Edit7->setText(u"0"_s);
    Edit7->setVisible(true);
    Label6->setVisible(true);
}

// The fields of the cash-like methods; the arrears dialog adds its card panel.
void CreditDialog::ComboBox1Change()
{
    const PaymentMethod m = method();
    switch (m) {
    case PaymentMethod::Cash:
    case PaymentMethod::CashPlusVoucher:
        setVisibleAll(receivedFields(), true);
        // Label6 captions a single field: a discount for cash, or the voucher share for cash plus
        // voucher.
        Label6->setText(m == PaymentMethod::Cash ? u"优惠金额"_s : u"其中赠卷金额"_s);
        break;
    case PaymentMethod::Credit:
    case PaymentMethod::BankCard:
    case PaymentMethod::RoomAccount:
    case PaymentMethod::Hospitality:
    case PaymentMethod::CreditCard:
    case PaymentMethod::Cheque:
    case PaymentMethod::Voucher:
        setVisibleAll(receivedFields(), false);
        Label6->setText(u"优惠金额"_s);
        break;
    default:
        break;
    }
    // Whatever the method, the unit panel is hidden again.
    pqd->setVisible(false);
}

void CreditDialog::Edit1Change()
{
    if (Edit1->isBlank())
        return;
    zeroEmptyAmounts();
    // The change is computed against the bill's amount as Edit5 shows it, so it follows whatever
    // showBill put there.
    showChange(Money::parse(Edit5->text().trimmed()));
}

void CreditDialog::Edit1Exit()
{
    Edit1Change();
}

void CreditDialog::cb1Click()
{
    Edit3->setVisible(cb1->isChecked());
    Label4->setVisible(cb1->isChecked());
}

void CreditDialog::spSkinButton1Click()
{
    reject();
}

// The field whose text the settlement could not read.
NumberEdit *CreditDialog::refusedField(CreditOutcome outcome) const
{
    switch (outcome) {
    case CreditOutcome::ReceivedNotANumber: return Edit1;
    case CreditOutcome::DiscountNotANumber: return Edit7;
    case CreditOutcome::InvoiceNotANumber: return Edit3;
    default: return nullptr;
    }
}

checkout::CreditInput CreditDialog::input() const
{
    checkout::CreditInput in;
    in.method = method();
    in.billNo = m_billNo;
    // Raw texts are passed so that the settlement decides whether they are numbers; refusedField
    // then maps a refusal back to its field.
    in.discountText = Edit7->numberText();
    in.receivedText = Edit1->numberText();
    in.invoice = cb1->isChecked();
    in.invoiceText = Edit3->numberText();
    return in;
}

// 确定: the settlement, then the bill. Once the bill is settled the dialog
// closes whatever the print does; a second settlement of it is refused.
void CreditDialog::spSkinButton5Click()
{
    const checkout::CreditInput in = input();
    checkout::CreditResult result;
    // A settlement that throws ends the click here, leaving the dialog open.
    if (!core::guarded([&] {
            result = checkout::CreditSettlement(dbhouse().adoacccon, m_kind, checkout::PostingDesk::fromContext())
                         .settle(in);
        }))
        return;
    // The change as the screen computes it, from the amount now typed.
    Edit1Change();
    // For a signed bill, choosing no method closes the dialog without a message.
    if (result.outcome == CreditOutcome::NoMethod && m_kind == CreditKind::SignedBill) {
        accept();
        return;
    }
    if (result.outcome != CreditOutcome::Settled) {
        core::showPlain(checkout::CreditSettlement::messageFor(m_kind, result));
        if (NumberEdit *field = refusedField(result.outcome))
            field->focusToRetype();
        return;
    }
    // The print's result is ignored: the bill is already settled, so the dialog closes either way.
    checkout::printBill(result.bill, this);
    Edit7->setText(u"0"_s);
    Edit13->clear();
    accept();
}
