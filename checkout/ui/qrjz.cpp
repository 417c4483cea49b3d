/*
 * Runs the checkout dialog. The constructor assembles the mixin panels (amount fields, sign-bill
 * unit panel, card panel, invoice row) with the method combo box, a manual discount row and the
 * buttons. Shortly after showing, a single-shot timer selects the first method and runs
 * ComboBox1Change, which decides which panel covers the amount fields. Typing an amount recomputes
 * the change. A manual rate, a unit choice or a card lookup each builds a WorkRates over the
 * shared connection and the dialog's lock, and writes the discounted total into LTS, Edit13 or
 * Edit12. 确定 passes input() to CheckoutPosting and either prints and accepts, or shows the refusal
 * and focuses the field at fault.
 */
#include "checkout/ui/qrjz.h"
#include "core/ui/controls.h"
#include "checkout/ui/billforms.h"
#include "checkout/checkoutlock.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "core/ui/forminputbox.h"
#include "core/ui/windowregistry.h"
#include "checkout/workrates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using checkout::PaymentMethod;
using checkout::RateOutcome;
using checkout::WorkRates;

namespace {

using checkout::FieldCaption;

// LTS shows this prefix followed by the total; computeChange strips the prefix to read the amount
// back.
const QString DiscountedPrefix = u"打折后金额:"_s;

QLabel *blue(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(u"QLabel { color: #1030c0; }"_s);
    return l;
}

// A new WorkRates is built on each call, over the shared connection and the lock the dialog was
// given.
WorkRates rates(checkout::CheckoutLock &lock)
{
    return WorkRates(dbhouse().adoacccon, lock);
}

} // namespace

TFormqrjz::TFormqrjz(checkout::CheckoutLock &lock, QWidget *parent) : core::ShownOnce<QDialog>(parent), m_lock(lock)
{
    setObjectName(u"Formqrjz"_s);
    setWindowTitle(u"消费结帐"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);

    Label1 = core::control<QLabel>(this, u"Label1"_s, u"结帐方式"_s, FieldCaption);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->addItems(checkout::paymentMethodTexts());
    // No method is chosen until Timer1 fires.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setMinimumWidth(180);

    buildAmountFields(this);
    buildUnitPanel(this);
    buildCardPanel(this);
    auto *invoiceRow = buildInvoiceRow(this);

    // Manual discount.
    cb2 = new QCheckBox(u"手动折扣"_s, this);
    cb2->setObjectName(u"cb2"_s);
    Edit15 = core::control<NumberEdit>(this, u"Edit15"_s);
    // The refusal message is the same one the posting gives for BadRate.
    Edit15->setRefusalMessage(checkout::CheckoutPosting::messageFor(checkout::PostingOutcome::BadRate, PaymentMethod::None));
    Edit15->setText(u"0"_s);
    Edit15->setMaximumWidth(60);
    Label13 = blue(u"(折扣如7.5等，10为不打折)"_s, this);
    Label13->setObjectName(u"Label13"_s);
    LTS = new QLabel(this);
    LTS->setObjectName(u"LTS"_s);
    LTS->setStyleSheet(u"QLabel { color: #b01010; font-weight: bold; }"_s);
    // The rate field and its hint stay hidden until the discount password is accepted.
    for (QWidget *w : QList<QWidget *>{Edit15, Label13})
        w->setVisible(false);
    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(cb2);
    rateRow->addWidget(Edit15);
    rateRow->addWidget(Label13);
    rateRow->addWidget(LTS);
    rateRow->addStretch();

    Edit4 = core::control<QLineEdit>(this, u"Edit4"_s);
    Edit6 = core::control<QLineEdit>(this, u"Edit6"_s);
    // These hidden fields carry the first table's name and number into input().
    Edit4->setVisible(false);
    Edit6->setVisible(false);

    spSkinButton5 = new QPushButton(u"确定"_s, this);
    spSkinButton5->setObjectName(u"spSkinButton5"_s);
    spSkinButton1 = new QPushButton(u"返回"_s, this);
    spSkinButton1->setObjectName(u"spSkinButton1"_s);
    spSkinButton2 = new QPushButton(u"帮助&H"_s, this);
    spSkinButton2->setObjectName(u"spSkinButton2"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {spSkinButton5, spSkinButton1, spSkinButton2}) {
        b->setAutoDefault(false);
        b->setMinimumSize(90, 32);
        buttons->addWidget(b);
    }
    buttons->addStretch();

    auto *methodRow = new QHBoxLayout;
    methodRow->addWidget(Label1);
    methodRow->addWidget(ComboBox1);
    methodRow->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 12);
    layout->setSpacing(10);
    layout->addLayout(methodRow);
    layout->addWidget(fields);
    layout->addWidget(pqd);
    layout->addWidget(fy);
    layout->addLayout(invoiceRow);
    layout->addLayout(rateRow);
    layout->addWidget(blue(u"提示：优惠金额一栏中可以作为这样使用：比如用户消费50.5元，可以在优惠"_s, this));
    layout->addWidget(blue(u"栏中输入0.5元也就是相当于实收50元！"_s, this));
    layout->addStretch();
    layout->addLayout(buttons);
    // The dialog is fixed at its size hint, but never smaller than 471×330.
    setFixedSize(qMax(471, sizeHint().width()), qMax(330, sizeHint().height()));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(500);
    Timer1->setSingleShot(true);

    // The card panel asks for the current method through this callback.
    connectCardPanel(this, [this] { return method(); });

    connect(Timer1, &QTimer::timeout, this, &TFormqrjz::Timer1Timer);
    // activated fires only on a user choice, so Timer1Timer calls ComboBox1Change itself after
    // setting the index.
    connect(ComboBox1, &QComboBox::activated, this, &TFormqrjz::ComboBox1Change);
    connect(Edit1, &QLineEdit::textChanged, this, &TFormqrjz::Edit1Change);
    connect(Edit7, &QLineEdit::textChanged, this, &TFormqrjz::Edit7Change);
    // A dropped key or a refused paste makes the amount no amount: the change shown goes.
    connect(Edit1, &NumberEdit::numberRefused, this, &TFormqrjz::Edit1Change);
    connect(Edit7, &NumberEdit::numberRefused, this, &TFormqrjz::Edit7Change);
    connect(Edit1, &QLineEdit::editingFinished, this, &TFormqrjz::Edit1Exit);
    connect(cb1, &QCheckBox::clicked, this, &TFormqrjz::cb1Click);
    // toggled also fires on setChecked, so unticking from code re-enters cb2Click; m_unticking
    // stops that second pass.
    connect(cb2, &QCheckBox::toggled, this, &TFormqrjz::cb2Click);
    connect(Edit15, &QLineEdit::textChanged, this, &TFormqrjz::Edit15Change);
    connect(ComboBox2, &QComboBox::activated, this, &TFormqrjz::ComboBox2Change);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormqrjz::spSkinButton1Click);
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormqrjz::spSkinButton5Click);
    connect(spSkinButton2, &QPushButton::clicked, this, [] { core::showHelp(13); });
}

PaymentMethod TFormqrjz::method() const
{
    // The combo box index is the enum value; with no choice this gives -1.
    return PaymentMethod(ComboBox1->currentIndex());
}

void TFormqrjz::FormShow()
{
    Timer1->start();
    Edit7->setText(u"0"_s);
    Edit7->setVisible(true);
    Label6->setVisible(true);
}

void TFormqrjz::Timer1Timer()
{
    Timer1->stop();
    // Setting the index from code does not emit activated, hence the direct call on the next line.
    ComboBox1->setCurrentIndex(0);
    ComboBox1Change();
}

void TFormqrjz::setVisibleAll(const QList<QWidget *> &widgets, bool visible)
{
    for (QWidget *w : widgets)
        w->setVisible(visible);
}

void TFormqrjz::ComboBox1Change()
{
    const PaymentMethod m = method();
    // Choosing the separator, or having no choice at all, changes nothing.
    if (m == PaymentMethod::Separator || int(m) < 0)
        return;
    Label5->setVisible(true);
    const QList<QWidget *> receivedFields = {Label2, Edit1, Label3, Edit2};
    switch (m) {
    case PaymentMethod::Cash:
    case PaymentMethod::CashPlusVoucher:
        setVisibleAll(receivedFields, true);
        pqd->setVisible(false);
        fy->setVisible(false);
        Label6->setText(m == PaymentMethod::Cash ? u"优惠金额"_s : u"其中赠卷金额"_s);
        break;
    case PaymentMethod::SignBill: {
        pqd->setVisible(true);
        fy->setVisible(false);
        Label6->setText(u"优惠金额"_s);
        const QSignalBlocker block(ComboBox2);
        // Refilling leaves no unit chosen and clears its total, so the unit must be picked again
        // each time 签单 is chosen.
        ComboBox2->clear();
        core::guarded([&] { ComboBox2->addItems(rates(m_lock).signBillUnits()); });
        ComboBox2->setCurrentIndex(-1);
        Edit13->clear();
        break;
    }
    case PaymentMethod::StoredValueCard:
        setVisibleAll(receivedFields, false);
        pqd->setVisible(false);
        fy->setVisible(true);
        Label6->setText(u"优惠金额"_s);
        break;
    case PaymentMethod::DiscountCard:
        // Only fy is changed here; the received fields keep whatever visibility the previous
        // method left.
        fy->setVisible(true);
        break;
    default:
        setVisibleAll(receivedFields, false);
        pqd->setVisible(false);
        fy->setVisible(false);
        Label6->setText(u"优惠金额"_s);
        break;
    }
    // Credit and sign-bill hide the discount field. Every method resets it to 0.
    const bool noDiscount = m == PaymentMethod::Credit || m == PaymentMethod::SignBill;
    Label6->setVisible(!noDiscount);
    Edit7->setVisible(!noDiscount);
    Edit7->setText(u"0"_s);
    if (m == PaymentMethod::StoredValueCard) {
        // Edit11 shows the card balance read-only for a stored-value card; for a discount card it
        // is the editable amount received.
        Edit11->setReadOnly(true);
        Label10->setText(u"余额"_s);
        Label14->setVisible(false);
        edit14->setVisible(false);
        edit14->setText(u"0"_s);
    } else if (m == PaymentMethod::DiscountCard) {
        fy->setVisible(true);
        Edit11->setReadOnly(false);
        Label10->setText(u"收到"_s);
        Label14->setVisible(true);
        edit14->setVisible(true);
        edit14->setText(u"0"_s);
    }
    Edit11->setStyleSheet(Edit11->isReadOnly() ? u"QLineEdit { background: #f0f0f0; }"_s : QString());
    const bool panelMethod = m == PaymentMethod::StoredValueCard || m == PaymentMethod::SignBill
        || m == PaymentMethod::DiscountCard;
    Label5->setVisible(!panelMethod);
    // The panels lie over the total, discount, received and change fields,
    // the card panel over the unit panel as well.
    if (fy->isVisible())
        pqd->setVisible(false);
    fields->setVisible(!pqd->isVisible() && !fy->isVisible());
}

void TFormqrjz::computeChange()
{
    // A blank received amount clears the change shown.
    if (Edit1->isBlank()) {
        Edit2->clear();
        return;
    }
    zeroEmptyAmounts();
    if (!cb2->isChecked()) {
        showChange(Money::parse(Edit5->text().trimmed()));
        return;
    }
    // With a manual rate, the discounted total shown; no change while the
    // rate shows none (empty or refused).
    const QString d = LTS->text().startsWith(DiscountedPrefix)
        ? LTS->text().mid(DiscountedPrefix.size()).trimmed()
        : QString();
    showChange(Money::parse(d));
}

void TFormqrjz::Edit1Change()
{
    computeChange();
}

void TFormqrjz::Edit7Change()
{
    // Changing the discount does nothing until an amount received has been typed.
    if (Edit1->isBlank())
        return;
    computeChange();
}

void TFormqrjz::Edit1Exit()
{
    if (Edit1->isBlank())
        return;
    // Leaving a typed received amount fills a blank discount and an empty total with 0.
    if (Edit7->isBlank())
        Edit7->setText(u"0"_s);
    if (Edit5->text().isEmpty())
        Edit5->setText(u"0"_s);
}

void TFormqrjz::cb1Click()
{
    Edit3->setVisible(cb1->isChecked());
    Label4->setVisible(cb1->isChecked());
}

void TFormqrjz::cb2Click()
{
    // untick calls setChecked(false), which emits toggled and lands here again; the flag makes
    // that inner call return at once.
    if (m_unticking)
        return;
    auto untick = [this] {
        m_unticking = true;
        cb2->setChecked(false);
        m_unticking = false;
        LTS->clear();
        Edit15->setVisible(false);
        Label13->setVisible(false);
        computeChange();
    };
    if (!cb2->isChecked()) {
        untick();
        return;
    }
    QString typed;
    {
        TForminputbox box(this);
        box.exec();
        typed = box.typedText();
    }
    if (typed.isEmpty()) {
        untick();
        return;
    }
    bool matches = false;
    // A check that throws leaves matches false, so it also shows the password message.
    if (!core::guarded([&] { matches = rates(m_lock).discountPasswordMatches(typed); }) || !matches) {
        if (!matches)
            core::showPlain(u"密码不对！"_s);
        untick();
        return;
    }
    Edit15->setVisible(true);
    Label13->setVisible(true);
    // The rate field is shown first, and untick hides it again when the method takes no manual
    // rate.
    if (!checkout::takesManualDiscount(method())) {
        core::showPlain(u"此种结算方式不支持手动折扣"_s);
        untick();
        return;
    }
    // setText with an unchanged "10" would emit no textChanged, so Edit15Change is called
    // directly. Any other text becomes "10" and the signal runs it.
    if (Edit15->numberText() == u"10"_s)
        Edit15Change();
    else
        Edit15->setText(u"10"_s);
}

bool TFormqrjz::rated(int value)
{
    // The int is read back as a RateOutcome. Only Done returns true; HeldElsewhere also names the
    // lock holder.
    const auto outcome = RateOutcome(value);
    if (outcome == RateOutcome::HeldElsewhere) {
        core::showPlain(checkout::CheckoutLock::heldElsewhereMessage(m_lock.holder()));
        return false;
    }
    return outcome == RateOutcome::Done;
}

void TFormqrjz::Edit15Change()
{
    // A rate with a dropped key shows no discount; the posting refuses it.
    const QString text = Edit15->numberText();
    LTS->clear();
    // An empty rate, a rate of "0", an unticked box or a dropped key leaves LTS empty, so
    // computeChange shows no change.
    if (text.isEmpty() || text == u"0"_s || !cb2->isChecked() || Edit15->keyDropped()) {
        computeChange();
        return;
    }
    // Text that does not parse as a rate recomputes the change and then reports the text.
    const std::optional<double> rate = checkout::rateFromText(text);
    if (!rate) {
        computeChange();
        core::showPlain(u"“%1”不是有效的折扣！"_s.arg(text));
        return;
    }
    core::guarded([&] {
        WorkRates r = rates(m_lock);
        // LTS gets the discounted total only when the re-rating is Done.
        if (rated(int(r.applyManualRate(*rate, core::now()))))
            LTS->setText(DiscountedPrefix + checkout::toFen(r.discountedTotal()).toPlainString());
    });
    // This runs after LTS is set, so the change uses the new discounted total.
    computeChange();
}

void TFormqrjz::ComboBox2Change()
{
    // With no unit chosen, the unit total is cleared.
    if (ComboBox2->currentIndex() < 0) {
        core::showPlain(u"请先选择签单单位"_s);
        Edit13->clear();
        return;
    }
    // The unit code is taken from the combo box item's text.
    const QString code = WorkRates::unitCodeOf(ComboBox2->currentText());
    core::guarded([&] {
        WorkRates r = rates(m_lock);
        const RateOutcome outcome = r.applyUnitRate(code, core::now());
        if (outcome == RateOutcome::NoSuchUnit) {
            core::showPlain(u"请先选择签单单位"_s);
            Edit13->clear();
            return;
        }
        if (rated(int(outcome)))
            Edit13->setText(checkout::toFen(r.discountedTotal()).toPlainString());
    });
}

void TFormqrjz::Edit8Exit()
{
    // An empty card number is ignored.
    const QString number = Edit8->text().trimmed();
    if (number.isEmpty())
        return;
    const PaymentMethod m = method();
    core::guarded([&] {
        WorkRates r = rates(m_lock);
        const checkout::CardLookup card = r.lookUpCard(number, m);
        // An unknown card also clears the number typed.
        if (card.outcome == checkout::CardOutcome::NoCard) {
            core::showPlain(WorkRates::messageFor(card.outcome));
            Edit8->clear();
            return;
        }
        // The holder and balance are shown for any card found, whatever the method.
        Edit10->setText(card.holder);
        Edit11->setText(card.balance.toPlainString());
        // Only these three methods go on to the card rate.
        if (m != PaymentMethod::StoredValueCard && m != PaymentMethod::Separator && m != PaymentMethod::DiscountCard)
            return;
        if (card.outcome != checkout::CardOutcome::Found) {
            core::showPlain(WorkRates::messageFor(card.outcome));
            return;
        }
        // Whether the card needs a password is kept in vars() as "是" or "否".
        vars().CardNeedsPassword = card.needsPassword ? u"是"_s : u"否"_s;
        if (rated(int(r.applyCardRate(card.rate, core::now()))))
            Edit12->setText(checkout::toFen(r.discountedTotal()).toPlainString());
    });
}

bool TFormqrjz::eventFilter(QObject *watched, QEvent *event)
{
    // Edit8 losing focus runs the card lookup; the event is still passed on.
    if (watched == Edit8 && event->type() == QEvent::FocusOut)
        Edit8Exit();
    return QDialog::eventFilter(watched, event);
}

void TFormqrjz::spSkinButton1Click()
{
    reject();
}

TFormqrjz::BillPreview &TFormqrjz::billPreview()
{
    return checkout::billPreview();
}

// 确定: the posting of the chosen method, then the bill print. A refusal is
// shown once the posting has rolled back, and the dialog stays open. Once the
// bill is committed the dialog closes whatever the print does, so the bill is
// never posted twice; the desk then reloads its lists and the table map.
void TFormqrjz::spSkinButton5Click()
{
    // The fields are read once, before the posting starts.
    const checkout::CheckoutInput in = input();
    checkout::PostingResult result;
    if (!core::guarded([&] {
            result = checkout::CheckoutPosting(dbhouse().adoacccon, checkout::PostingDesk::fromContext(), &m_lock)
                         .post(in);
        }))
        return;
    // The change as the screen computes it, from the amounts now typed.
    computeChange();
    if (result.outcome != checkout::PostingOutcome::Posted) {
        QString message = checkout::CheckoutPosting::messageFor(result, in.method);
        // For HeldElsewhere, the message names the current lock holder instead.
        if (result.outcome == checkout::PostingOutcome::HeldElsewhere)
            core::guarded([&] { message = checkout::CheckoutLock::heldElsewhereMessage(m_lock.holder()); });
        core::showPlain(message);
        focusRefusedField(result.outcome);
        if (result.untickManualDiscount) {
            // setChecked triggers cb2Click through toggled only if the box was ticked; the
            // explicit call untick-hides the rate field in either case.
            cb2->setChecked(false);
            cb2Click();
        }
        // Whether the bill went in cannot be told: the desk reads its lists again.
        if (result.outcome == checkout::PostingOutcome::OutcomeUnknown) {
            // postingOutcomeUnknown() reports this to the caller after the dialog closes.
            m_outcomeUnknown = true;
            accept();
        }
        return;
    }
    // The result of printing is ignored, so the dialog closes even when no preview was shown.
    printBill(result.bill);
    Edit7->setText(u"0"_s);
    Edit13->clear();
    accept();
}

// The field whose text the posting could not read takes the focus, its text
// selected so that the next keys replace it.
void TFormqrjz::focusRefusedField(checkout::PostingOutcome outcome)
{
    NumberEdit *field = nullptr;
    switch (outcome) {
    case checkout::PostingOutcome::BadRate: field = Edit15; break;
    case checkout::PostingOutcome::ReceivedNotANumber:
        // For a discount card, the amount received is typed into Edit11.
        field = method() == PaymentMethod::DiscountCard ? Edit11 : Edit1;
        break;
    case checkout::PostingOutcome::DiscountNotANumber: field = Edit7; break;
    case checkout::PostingOutcome::InvoiceNotANumber: field = Edit3; break;
    // Other outcomes name no field, so the focus stays where it is.
    default: return;
    }
    field->focusToRetype();
}

bool TFormqrjz::printBill(const checkout::PostedBill &bill)
{
    return checkout::printBill(bill, this);
}

checkout::CheckoutInput TFormqrjz::input() const
{
    checkout::CheckoutInput in;
    // With no method chosen this gives None rather than a cast of -1.
    in.method = ComboBox1->currentIndex() < 0 ? PaymentMethod::None : method();
    in.totalText = Edit5->text();
    in.discountText = Edit7->numberText();
    in.receivedText = Edit1->numberText();
    in.cardReceivedText = Edit11->numberText();
    in.invoice = cb1->isChecked();
    in.invoiceText = Edit3->numberText();
    in.manualDiscount = cb2->isChecked();
    in.rateText = Edit15->numberText();
    in.unitItem = ComboBox2->currentText();
    in.cardNo = Edit8->text();
    in.cardPassword = Edit9->text();
    in.holderName = Edit10->text();
    in.firstTableNo = Edit6->text();
    in.firstTableName = Edit4->text();
    return in;
}
