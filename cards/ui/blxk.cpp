/*
 * Runs the card-issue form: the constructor lays out the fields and wires Enter to move focus from
 * field to field, and FormShow re-reads the card types and clears the entries each time the window
 * is shown. Picking a type switches stored-value mode, which shows or hides the cash and credit
 * fields and zeroes them for other types. Each button collects the fields into CardFields, lets
 * m_issue check them and then act, and turns the outcome into a message and a focus target through
 * report(). On success it may print a voucher and then clears the form. Database errors in these
 * handlers are caught and shown instead of escaping the slot.
 */
#include "cards/ui/blxk.h"
#include "core/ui/controls.h"
#include "core/ui/dbguard.h"
#include "cards/cardlifecycle.h"
#include "cards/cardtypes.h"
#include "cards/ui/cardvouchers.h"
#include "cards/ui/cardwindows.h"
#include "core/ui/windowregistry.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/mmlr1_fm.h"
#include "core/ui/mmlr99_fm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

using cards::IssueOutcome;
using cards::ModifyOutcome;

namespace {
const QString BirthdayFormatMessage = QStringLiteral("生日输入格式不对,应输入像如下格式(12-11)长度为5位");
} // namespace

// Card issue, lookup and modify all go through m_issue, which is bound to the adoacccon
// connection.
TFormblxk::TFormblxk(QWidget *parent) : core::ShownOnce<QWidget>(parent), m_issue(dbhouse().adoacccon)
{
    setObjectName(QStringLiteral("Formblxk"));
    setWindowTitle(QStringLiteral("办理新卡"));
    cards::CardFormLayout form(this, QStringLiteral("会员资料"));

    ComboBox1 = new core::ReadPickList(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(170);
    // The reader runs on every read(), so the type list is fetched again each time FormShow runs.
    ComboBox1->setReader([] { return cards::CardTypes(dbhouse().adoacccon).names(); },
                         QStringLiteral("在 会员卡管理→会员类型设置 中设置"));
    Edit1 = form.edit(QStringLiteral("Edit1"), cards::MaxCardNumberLength);
    Edit2 = form.edit(QStringLiteral("Edit2"), 50);
    Edit3 = form.edit(QStringLiteral("Edit3"), 50, true);
    Edit4 = form.edit(QStringLiteral("Edit4"), 100);
    Edit5 = form.edit(QStringLiteral("Edit5"), 50);
    Edit6 = form.edit(QStringLiteral("Edit6"));
    // The two amount fields get the same texts that CardIssue reports for BadCash and BadCredit.
    Edit7 = form.amount(QStringLiteral("Edit7"), cards::CardIssue::messageFor(IssueOutcome::BadCash));
    Edit8 = form.amount(QStringLiteral("Edit8"), cards::CardIssue::messageFor(IssueOutcome::BadCredit));
    Edit10 = form.edit(QStringLiteral("Edit10"), 5);
    Edit11 = form.edit(QStringLiteral("Edit11"), 100);
    // Edit3 and Edit4 stay hidden, but fields() still reads them and a lookup still fills them.
    // The ID number and address therefore pass through without being shown.
    Edit3->hide();
    Edit4->hide();

    rb1 = new QRadioButton(QStringLiteral("储值卡"), this);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb2 = new QRadioButton(QStringLiteral("非储值卡"), this);
    rb2->setObjectName(QStringLiteral("rb2"));
    // The radio buttons are never shown. They only record stored-value mode, which
    // setStoredValue() and the button handlers set.
    rb1->setChecked(true);
    rb1->hide();
    rb2->hide();
    CheckBox1 = new QCheckBox(QStringLiteral("办卡同时打印凭证"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    form.place(0, 0, "Label1", QStringLiteral("会员类型"), ComboBox1);
    form.place(1, 0, "Label2", QStringLiteral("客户卡号"), Edit1);
    form.place(1, 1, "Label3", QStringLiteral("客户名称"), Edit2);
    form.place(2, 0, "Label6", QStringLiteral("电    话"), Edit5);
    form.place(2, 1, "Label7", QStringLiteral("办卡日期"), Edit6);
    Label8 = form.place(3, 0, "Label8", QStringLiteral("收    现"), Edit7);
    Label9 = form.place(3, 1, "Label9", QStringLiteral("可消费金额"), Edit8);
    auto *birthday = new QHBoxLayout;
    birthday->addWidget(Edit10);
    auto *format = new QLabel(QStringLiteral("(格式如:12-20)"), this);
    format->setObjectName(QStringLiteral("Label12"));
    birthday->addWidget(format);
    form.place(4, 0, "Label10", QStringLiteral("生日"), Edit10, birthday);
    form.place(4, 1, "Label11", QStringLiteral("备注"), Edit11);
    form.placeAlone(5, CheckBox1);

    spSkinButton5 = form.button("spSkinButton5", QStringLiteral("发新卡"));
    spSkinButton1 = form.button("spSkinButton1", QStringLiteral("单个会员查询"));
    spSkinButton2 = form.button("spSkinButton2", QStringLiteral("修改保存"));
    spSkinButton2->setToolTip(QStringLiteral("客户卡号不能修改"));
    spSkinButton3 = form.button("spSkinButton3", QStringLiteral("返回"));
    BitBtn9 = form.button("BitBtn9", QStringLiteral("帮助&H"));
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormblxk::BitBtn1Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormblxk::BitBtn4Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormblxk::BitBtn2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormblxk::spSkinButton3Click);
    connect(BitBtn9, &QPushButton::clicked, this, &TFormblxk::BitBtn9Click);
    // Changing the selected type switches stored-value mode through ComboBox1Change().
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFormblxk::ComboBox1Change);
    N1 = form.reprintMenu(&PopupMenu1);
    connect(N1, &QAction::triggered, this, &TFormblxk::N1Click);

    // Enter moves through the fields.
    connect(Edit1, &QLineEdit::returnPressed, Edit2, qOverload<>(&QWidget::setFocus));
    connect(Edit2, &QLineEdit::returnPressed, Edit5, qOverload<>(&QWidget::setFocus));
    // The cash field is skipped when it is disabled, which is the case for a type without stored
    // value.
    connect(Edit5, &QLineEdit::returnPressed, this, [this] {
        if (rb1->isChecked() && Edit7->isEnabled())
            Edit7->setFocus();
        else
            Edit10->setFocus();
    });
    connect(Edit7, &QLineEdit::returnPressed, this, [this] {
        // A blank cash field keeps the focus here. Otherwise the credit field takes the cash, so
        // the operator only needs to type the amount once.
        if (Edit7->isBlank())
            return;
        Edit8->takeFrom(*Edit7);
        Edit8->setFocus();
    });
    connect(Edit8, &QLineEdit::returnPressed, Edit10, qOverload<>(&QWidget::setFocus));
    connect(Edit10, &QLineEdit::returnPressed, Edit11, qOverload<>(&QWidget::setFocus));
    connect(Edit11, &QLineEdit::returnPressed, spSkinButton5, qOverload<>(&QWidget::setFocus));
    connect(Edit3, &QLineEdit::returnPressed, Edit5, qOverload<>(&QWidget::setFocus));
    // The combo box has no returnPressed signal, so Enter on it is caught in eventFilter(). The
    // birthday check also runs there, on focus loss.
    ComboBox1->installEventFilter(this);
    Edit10->installEventFilter(this);

    form.finish(680, 340);
}

void TFormblxk::FormShow()
{
    ComboBox1->read();
    // These widgets are shown again because a previous non-stored-value type may have hidden them.
    for (QWidget *w : {static_cast<QWidget *>(Label8), static_cast<QWidget *>(Label9), static_cast<QWidget *>(Edit7),
                       static_cast<QWidget *>(Edit8)})
        w->show();
    // Edit10 is missing from this list and keeps its text. Edit6 is missing too but is overwritten
    // just below.
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{Edit1, Edit2, Edit3, Edit4, Edit5, Edit7, Edit8, Edit11})
        e->clear();
    Edit6->setText(cards::issueDateText(core::now()));
    ComboBox1->setFocus();
}

void TFormblxk::setStoredValue(bool storedValue)
{
    // A stored-value card starts with empty amounts for the operator to type. Any other type gets
    // both amounts fixed at "0" and disabled, so such a card carries no cash or credit.
    if (storedValue) {
        Edit7->clear();
        Edit8->clear();
        rb1->setChecked(true);
    } else {
        Edit7->setText(QStringLiteral("0"));
        Edit8->setText(QStringLiteral("0"));
        rb2->setChecked(true);
    }
    Edit7->setEnabled(storedValue);
    Edit8->setEnabled(storedValue);
    for (QWidget *w : {static_cast<QWidget *>(Label8), static_cast<QWidget *>(Label9), static_cast<QWidget *>(Edit7),
                       static_cast<QWidget *>(Edit8)})
        w->setVisible(storedValue);
}

void TFormblxk::ComboBox1Change()
{
    // The index is -1 when nothing is selected, for example while the list is empty, and then
    // there is nothing to look up.
    if (ComboBox1->currentIndex() < 0)
        return;
    core::guarded([&] {
        const std::optional<cards::CardType> type = cards::CardTypes(dbhouse().adoacccon).find(ComboBox1->currentText());
        // A type name with no match counts as not stored-value.
        setStoredValue(type && type->storedValue);
    });
}

cards::CardFields TFormblxk::fields() const
{
    cards::CardFields f;
    // With no selection the card type is empty, and the checks report that.
    f.cardType = ComboBox1->currentIndex() < 0 ? QString() : ComboBox1->currentText();
    f.cardNo = Edit1->text();
    f.holder = Edit2->text();
    f.idNumber = Edit3->text();
    f.address = Edit4->text();
    f.phone = Edit5->text();
    f.cash = Edit7->numberText();
    f.credit = Edit8->numberText();
    f.issuedAt = Edit6->text();
    f.birthday = Edit10->text();
    f.remark = Edit11->text();
    return f;
}

// The defaults the checks applied: the credit, the holder, a discount card's
// amounts. An amount field keeps what it shows unless the check replaced it;
// the credit that took the cash takes the cash field as it stands.
void TFormblxk::showFields(const cards::CardFields &f)
{
    Edit2->setText(f.holder);
    // The cash is captured before anything is rewritten, so both comparisons below see what the
    // field showed when the check ran.
    const QString cash = Edit7->numberText();
    if (f.cash != cash)
        Edit7->setText(f.cash);
    // Example: the operator typed 100 as cash and left the credit blank, and the check set the
    // credit to "100". The credit then equals the cash, so the credit field takes the cash field.
    // If the check had set the credit to "0" instead, that text would be written as it is.
    if (f.credit == cash && f.credit != Edit8->numberText())
        Edit8->takeFrom(*Edit7);
    else if (f.credit != Edit8->numberText())
        Edit8->setText(f.credit);
}

void TFormblxk::report(IssueOutcome outcome)
{
    const QString text = cards::CardIssue::messageFor(outcome);
    // Nothing is shown on success or for an outcome that has no message.
    if (outcome == IssueOutcome::Issued || text.isEmpty())
        return;
    cards::Answer how;
    switch (outcome) {
    case IssueOutcome::CardNoTooLong: how = {QStringLiteral("提示"), core::PromptIcon::None, Edit1}; break;
    case IssueOutcome::EmptyCardNo:
    case IssueOutcome::DuplicateCard: how = {QStringLiteral("系统"), core::PromptIcon::Information, Edit1}; break;
    case IssueOutcome::EmptyCash:
        // Along with the message, the cash field is given "0", so the next attempt starts from a
        // value.
        Edit7->setText(QStringLiteral("0"));
        how = {QStringLiteral("IC工资卡系统"), core::PromptIcon::Information, Edit7};
        break;
    case IssueOutcome::BadCash:
    case IssueOutcome::NegativeAmount: how = {QStringLiteral("系统"), core::PromptIcon::Information, Edit7}; break;
    case IssueOutcome::BadCredit: how = {QStringLiteral("系统"), core::PromptIcon::Information, Edit8}; break;
    case IssueOutcome::PasswordTooLong: how = {QStringLiteral("IC工资卡系统")}; break;
    // Any outcome not listed here keeps a default Answer.
    default: break;  // a plain message box
    }
    cards::answer(text, how);
}

void TFormblxk::report(ModifyOutcome outcome)
{
    const QString text = cards::CardIssue::messageFor(outcome);
    if (outcome == ModifyOutcome::Modified || text.isEmpty())
        return;
    cards::Answer how;
    switch (outcome) {
    case ModifyOutcome::Lost: how = {QStringLiteral("提示")}; break;
    case ModifyOutcome::EmptyCardNo: how = {QStringLiteral("系统"), core::PromptIcon::Information, Edit1}; break;
    case ModifyOutcome::WrongOldPassword: how = {QStringLiteral("系统")}; break;
    case ModifyOutcome::PasswordTooLong: how = {QStringLiteral("IC工资卡系统")}; break;
    default: break;
    }
    cards::answer(text, how);
}

void TFormblxk::printVoucher(const QString &date, Money cash, Money credit)
{
    // The card number and holder are read from the fields at call time, so printing has to happen
    // before the form is cleared.
    const report::Report voucher = cards::issueVoucher(
        cards::issueTexts(cards::CardLifecycle::number(Edit1->text()), Edit2->text().trimmed(), date,
                          vars().LoginUserName, cash, credit));
    // The card stands even when the voucher cannot be printed.
    if (cards::CardPrinting::current().print(voucher).outcome == report::PrintOutcome::Failed)
        core::ShowPrompt(QStringLiteral("凭证打印失败！"));
}

void TFormblxk::clearAfterIssue()
{
    // Unlike FormShow, this also clears the birthday field.
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{Edit1, Edit2, Edit3, Edit4, Edit5, Edit7, Edit8, Edit10, Edit11})
        e->clear();
    ComboBox1->setFocus();
}

// 发新卡: the checks, the password, then the card in one transaction.
void TFormblxk::BitBtn1Click()
{
    try {
        cards::CardFields f = fields();
        const std::optional<cards::CardType> type = cards::CardTypes(dbhouse().adoacccon).find(f.cardType);
        const bool storedValue = type && type->storedValue;
        (storedValue ? rb1 : rb2)->setChecked(true);
        // The check may write defaults into f. showFields() shows them whether or not the check
        // passed.
        const IssueOutcome checked = m_issue.check(f);
        showFields(f);
        if (checked != IssueOutcome::Issued) {
            report(checked);
            return;
        }

        core::SharedVariables &v = vars();
        QString password;
        if (type && type->needsPassword) {
            // CardNeedsPassword is set on both branches, so a value left by an earlier card never
            // carries over.
            v.CardNeedsPassword = QStringLiteral("是");
            Tmmlr99_fm dialog(this);
            if (storedValue)
                dialog.StatusBar1->showMessage(QStringLiteral("密码长度不能大于7位"));
            // Cancelling the dialog ends the issue before anything is written, because issue() has
            // not run yet.
            if (dialog.exec() != QDialog::Accepted)
                return;
            password = dialog.newPassword();
        } else {
            v.CardNeedsPassword = QStringLiteral("否");
        }

        const cards::IssueResult result = m_issue.issue(f, password, cards::CardDesk::fromContext());
        if (result.outcome != IssueOutcome::Issued) {
            report(result.outcome);
            return;
        }
        v.RechargeVoucherNo = result.voucherNo;
        if (CheckBox1->isChecked())
            printVoucher(core::today().toString(QStringLiteral("yyyy-MM-dd")), result.cash, result.credit);
        // The message reads Edit8 here, before clearAfterIssue() empties it.
        core::ShowPrompt(cards::CardIssue::issuedMessage(result, Edit8->shownText()));
        clearAfterIssue();
    } catch (const db::DbError &e) {
        core::showDatabaseError(e);
    }
}

// 单个会员查询
void TFormblxk::BitBtn4Click()
{
    try {
        const QString type = ComboBox1->currentIndex() < 0 ? QString() : ComboBox1->currentText();
        // With no type selected the radio buttons are left unchanged, and the lookup itself
        // answers with NoCardType.
        if (!type.isEmpty()) {
            const std::optional<cards::CardType> t = cards::CardTypes(dbhouse().adoacccon).find(type);
            (t && t->storedValue ? rb1 : rb2)->setChecked(true);
        }
        cards::CardRecord card;
        const cards::LookupOutcome outcome = m_issue.lookup(type, Edit1->text(), &card);
        switch (outcome) {
        case cards::LookupOutcome::EmptyCardNo:
            core::showPlain(cards::CardIssue::messageFor(outcome));
            Edit1->setFocus();
            return;
        case cards::LookupOutcome::NoCardType:
            core::showPlain(cards::CardIssue::messageFor(outcome));
            return;
        case cards::LookupOutcome::NotFound:
            Edit2->setFocus();
            core::showPlain(cards::CardIssue::messageFor(outcome));
            return;
        case cards::LookupOutcome::Found:
            break;
        }
        Edit2->setText(card.holder);
        Edit3->setText(card.idNumber);
        Edit5->setText(card.phone);
        Edit4->setText(card.address);
        // After a lookup the two amount fields show the card's total and balance, not the amounts
        // of an issue.
        Edit7->setText(cards::amountText(card.total));
        Edit8->setText(cards::amountText(card.balance));
        Edit10->setText(card.birthday);
    } catch (const db::DbError &e) {
        core::showDatabaseError(e);
    }
}

// 修改保存: holder data, type and password of a card looked up before.
void TFormblxk::BitBtn2Click()
{
    try {
        const cards::CardFields f = fields();
        // The check sees f as it was collected, with blank amounts still blank.
        const ModifyOutcome checked = m_issue.checkModify(f);
        if (checked != ModifyOutcome::Modified) {
            report(checked);
            return;
        }
        // f was taken before these lines, so the zeroes only change what the fields show and are
        // not passed to modify().
        if (Edit8->isBlank())
            Edit8->setText(QStringLiteral("0"));
        if (Edit7->isBlank())
            Edit7->setText(QStringLiteral("0"));

        core::SharedVariables &v = vars();
        QString oldPassword, newPassword;
        if (m_issue.needsPassword(f.cardType)) {
            v.CardNeedsPassword = QStringLiteral("是");
            Tmmlr1_fm dialog(this);
            dialog.StatusBar1->clearMessage();
            if (dialog.exec() != QDialog::Accepted)
                return;
            oldPassword = dialog.oldPassword();
            newPassword = dialog.newPassword();
        } else {
            v.CardNeedsPassword = QStringLiteral("否");
        }

        const ModifyOutcome outcome = m_issue.modify(f, oldPassword, newPassword, cards::CardDesk::fromContext());
        if (outcome != ModifyOutcome::Modified) {
            report(outcome);
            return;
        }
        if (CheckBox1->isChecked()) {
            // The voucher shows the card as it stands, under its own issue date.
            if (const std::optional<cards::CardRecord> card = m_issue.find(f.cardNo))
                printVoucher(card->issuedAt.toString(QStringLiteral("yyyy-MM-dd")), card->total, card->balance);
        }
        core::ShowPrompt(cards::CardIssue::messageFor(outcome));
        for (QLineEdit *e : std::initializer_list<QLineEdit *>{Edit1, Edit2, Edit3, Edit4, Edit5})
            e->clear();
        Edit1->setFocus();
        for (QLineEdit *e : std::initializer_list<QLineEdit *>{Edit7, Edit8, Edit10, Edit11})
            e->clear();
    } catch (const db::DbError &e) {
        core::showDatabaseError(e);
    }
}

void TFormblxk::spSkinButton3Click()
{
    core::closeChildWindow(this);
}

void TFormblxk::BitBtn9Click()
{
    core::showHelp(27);
}

// 重打凭证: the issue voucher of a card as it stands now, in the preview.
void TFormblxk::N1Click()
{
    const QString number = cards::askText(this, QStringLiteral("系统提示"), QStringLiteral("请输入卡号"));
    // An empty answer does nothing.
    if (number.isEmpty())
        return;
    try {
        const std::optional<cards::CardRecord> card = m_issue.find(number);
        // An unknown card number ends the reprint silently.
        if (!card)
            return;
        const report::Report voucher = cards::issueVoucher(
            cards::issueTexts(card->cardNo, card->holder, card->issuedAt.toString(QStringLiteral("yyyy-MM-dd H:mm:ss")),
                              vars().LoginUserName, card->total, card->balance));
        cards::CardPrinting::current().preview(voucher, report::NoData(), this);
    } catch (const db::DbError &e) {
        core::showDatabaseError(e);
    }
}

// Leaving the birthday with a text that is not five characters long.
void TFormblxk::Edit10Exit()
{
    // Only the length is checked. "12-20" passes, and so does any other five-character text.
    if (Edit10->text().isEmpty() || Edit10->text().size() == 5)
        return;
    core::showPlain(BirthdayFormatMessage);
    Edit10->setFocus();
}

bool TFormblxk::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ComboBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both Return and the keypad Enter move on to the card number. The key is consumed so the
        // combo box does not act on it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Edit1->setFocus();
            return true;
        }
    }
    if (watched == Edit10 && event->type() == QEvent::FocusOut) {
        // Only when the operator moves on, not when a message box takes the focus.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Edit10Exit();
    }
    // Every event, including the handled focus loss, is passed on to QWidget.
    return QWidget::eventFilter(watched, event);
}
