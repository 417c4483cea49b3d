/*
 * Builds the three card-loss windows and passes their input to cards::CardLoss and
 * cards::CardReissue. TLossWindow holds the flow shared by the report and cancel windows: a card
 * lookup on Enter in the card field, a password lookup that only fills fields, and the 确定 path of
 * check, question, apply and message. TFormgsk and TFormgsqx only lay out the fields and choose
 * the action, the button order and the help context. TFormgsbb runs its own flow: a lookup by old
 * number and password, a check that names the field to fix, a question, then the reissue, which
 * may first ask for a new password in a dialog. Each database call runs inside core::guarded, and
 * a false return ends the handler at once.
 */
#include "cards/ui/losswindows.h"
#include "cards/ui/cardwindows.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "core/ui/mmlr99_fm.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using cards::LossAction;
using cards::LossOutcome;

namespace {
// Tooltip on the password field of all three windows; TLossWindow sets it in finish and TFormgsbb
// sets it in its constructor.
const QString PasswordHint = QStringLiteral("回车后上文本框变成卡号");
} // namespace

// The loss operations all go to the adoacccon connection, and m_action fixes for the window's
// lifetime whether it reports or cancels.
TLossWindow::TLossWindow(LossAction action, QWidget *parent)
    : core::ChildWindow(parent, Placement::AtChildCorner), m_action(action), m_loss(dbhouse().adoacccon)
{
}

// Must run from each subclass constructor after Edit1, Edit3, BitBtn9 and the two buttons exist,
// because it connects their signals; helpContext is 29 for the report window and 30 for the cancel
// window.
void TLossWindow::finish(QPushButton *confirm, QPushButton *back, int helpContext)
{
    connect(confirm, &QPushButton::clicked, this, &TLossWindow::BitBtn1Click);
    connect(back, &QPushButton::clicked, this, [this] { core::closeChildWindow(this); });
    connect(BitBtn9, &QPushButton::clicked, this, [helpContext] { core::showHelp(helpContext); });
    connect(Edit3, &QLineEdit::returnPressed, this, &TLossWindow::Edit3KeyPress);
    Edit1->setToolTip(PasswordHint);
}

void TLossWindow::FormShow()
{
    Edit3->setFocus();
}

// Enter in the card field: the card of that number or ID number.
void TLossWindow::Edit3KeyPress()
{
    // The lookup accepts a card number or an ID number; on a match Edit3 is overwritten with the
    // card number, so the later check and apply work on the number even when an ID number was
    // typed.
    std::optional<cards::LossCard> card;
    if (!core::guarded([&] { card = m_loss.find(Edit3->text()); }))
        return;
    // No match leaves the typed text in place and puts the focus back in the card field so it can
    // be corrected.
    if (!card) {
        core::showMessage(QStringLiteral("系统"), QStringLiteral("不存在此卡号或密码！"));
        Edit3->setFocus();
        return;
    }
    Edit2->setText(card->holder);
    Edit3->setText(card->cardNo);
    Edit1->setFocus();
}

// Fills name and number when the password fits; writes nothing.
void TLossWindow::passwordLookup(bool quiet)
{
    // Both fields are overwritten even on a miss, so a typed card number that does not fit the
    // password is cleared; quiet only suppresses the message (TFormgsqx passes true, TFormgsk
    // false).
    std::optional<cards::LossCard> card;
    if (!core::guarded([&] { card = m_loss.findWithPassword(Edit3->text(), Edit1->text()); }))
        return;
    Edit2->setText(card ? card->holder : QString());
    Edit3->setText(card ? card->cardNo : QString());
    if (!card && !quiet)
        core::showMessage(QStringLiteral("系统提示"), QStringLiteral("没有您需要查询的数据！"), core::PromptIcon::None);
}

void TLossWindow::BitBtn1Click()
{
    // The action changes only which field gets the focus after a refusal; the messages themselves
    // come from CardLoss::messageFor.
    const bool report = m_action == LossAction::Report;
    cards::LossCard card;
    LossOutcome outcome = LossOutcome::NoCard;
    // check writes nothing: it returns Done and fills card, or returns the reason for refusing.
    if (!core::guarded([&] { outcome = m_loss.check(m_action, Edit3->text(), Edit1->text(), &card); }))
        return;
    if (outcome != LossOutcome::Done) {
        // The title follows the outcome: an empty number or blank password gives "IC系统", a card
        // already lost gives "卡系统", and any other refusal gives "系统".
        const QString title = outcome == LossOutcome::EmptyCardNo || outcome == LossOutcome::BlankPassword
                                  ? QStringLiteral("IC系统")
                              : outcome == LossOutcome::AlreadyLost ? QStringLiteral("卡系统")
                                                                    : QStringLiteral("系统");
        // The focus goes to the card field for an empty number, and for NoCard only when
        // reporting; every other refusal, such as NoCard while cancelling, goes to the password
        // field.
        QWidget *focus = outcome == LossOutcome::EmptyCardNo || (report && outcome == LossOutcome::NoCard)
                             ? static_cast<QWidget *>(Edit3)
                             : Edit1;
        cards::answer(cards::CardLoss::messageFor(m_action, outcome), {title, core::PromptIcon::Information, focus});
        return;
    }
    // The checked card's holder and number are shown before the question, so the user confirms the
    // right person.
    Edit2->setText(card.holder);
    Edit3->setText(card.cardNo);
    if (!core::askYesNo(cards::CardLoss::question(m_action), QStringLiteral("系统")))
        return;
    // apply gets the card number returned by check rather than re-reading the field, and may still
    // refuse; that refusal is reported with the focus in the password field.
    if (!core::guarded([&] { outcome = m_loss.apply(m_action, card.cardNo); }))
        return;
    if (outcome != LossOutcome::Done) {
        cards::answer(cards::CardLoss::messageFor(m_action, outcome), {QStringLiteral("系统"), core::PromptIcon::Information, Edit1});
        return;
    }
    // On success all three fields are cleared and the focus returns to the card field, ready for
    // the next card.
    core::showMessage(QStringLiteral("系统"), cards::CardLoss::messageFor(m_action, LossOutcome::Done));
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit3->setFocus();
}

// ---------------------------------------------------------------------------

TFormgsk::TFormgsk(QWidget *parent) : TLossWindow(LossAction::Report, parent)
{
    setObjectName(QStringLiteral("Formgsk"));
    setWindowTitle(QStringLiteral("卡挂失"));
    cards::CardFormLayout form(this, QStringLiteral("卡挂失"));
    Edit3 = form.edit(QStringLiteral("Edit3"));
    // The password field comes from core::newPasswordEdit rather than the form, at width 180.
    Edit1 = core::newPasswordEdit(QStringLiteral("Edit1"), 180, this);
    Edit2 = form.edit(QStringLiteral("Edit2"));
    CheckBox1 = new QCheckBox(QStringLiteral("普通卡"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // CheckBox1 stays hidden; while it is checked, the focus-out lookup in eventFilter is skipped.
    CheckBox1->hide();
    form.place(0, 0, "Label1", QStringLiteral("卡号"), Edit3);
    form.place(1, 0, "Label2", QStringLiteral("密  码"), Edit1);
    form.place(2, 0, "Label3", QStringLiteral("客户名称"), Edit2);
    spSkinButton2 = form.button("spSkinButton2", QStringLiteral("确定"));
    spSkinButton1 = form.button("spSkinButton1", QStringLiteral("返回"));
    BitBtn9 = form.button("BitBtn9", QStringLiteral("帮助&H"));
    // In this window spSkinButton2 is 确定 and spSkinButton1 is 返回, the reverse of TFormgsqx.
    finish(spSkinButton2, spSkinButton1, 29);
    // Enter in the password moves to the name, and leaving the password looks the card up.
    connect(Edit1, &QLineEdit::returnPressed, Edit2, qOverload<>(&QWidget::setFocus));
    // Needed so that eventFilter sees the password field's FocusOut.
    Edit1->installEventFilter(this);
    form.finish(440, 230);
}

// The lookup runs only when the password field has text and loses focus inside the window. Window
// deactivation and popups are skipped, and so is a move to 确定 or 返回, so that clicking them does
// not first run a lookup that could clear the fields or show a message. The event is always passed
// on.
bool TFormgsk::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::FocusOut && !Edit1->text().isEmpty() && !CheckBox1->isChecked()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        QWidget *next = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && next != spSkinButton2
            && next != spSkinButton1)
            passwordLookup(false);
    }
    return TLossWindow::eventFilter(watched, event);
}

// Cancel window: Enter in the password field runs a quiet lookup, and there is no focus-out
// lookup.
TFormgsqx::TFormgsqx(QWidget *parent) : TLossWindow(LossAction::Cancel, parent)
{
    setObjectName(QStringLiteral("Formgsqx"));
    setWindowTitle(QStringLiteral("挂失取消"));
    cards::CardFormLayout form(this, QStringLiteral("挂失取消"));
    Edit3 = form.edit(QStringLiteral("Edit3"));
    Edit1 = core::newPasswordEdit(QStringLiteral("Edit1"), 180, this);
    Edit2 = form.edit(QStringLiteral("Edit2"));
    form.place(0, 0, "Label1", QStringLiteral("卡  号"), Edit3);
    form.place(1, 0, "Label2", QStringLiteral("密  码"), Edit1);
    form.place(2, 0, "Label3", QStringLiteral("客户名称"), Edit2);
    spSkinButton1 = form.button("spSkinButton1", QStringLiteral("确定"));
    spSkinButton2 = form.button("spSkinButton2", QStringLiteral("返回"));
    BitBtn9 = form.button("BitBtn9", QStringLiteral("帮助&H"));
    finish(spSkinButton1, spSkinButton2, 30);
    // Enter in the password: the password lookup, then the focus to "确定".
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        // Quiet, so a miss clears the name and number without a message before the focus goes to
        // 确定.
        passwordLookup(true);
        spSkinButton1->setFocus();
    });
    form.finish(440, 230);
}

// ---------------------------------------------------------------------------
// 挂失补办

TFormgsbb::TFormgsbb(QWidget *parent) : core::ChildWindow(parent, Placement::AtChildCorner), m_reissue(dbhouse().adoacccon)
{
    // Reissue window: old number, password, holder name and new number, with help context 31.
    setObjectName(QStringLiteral("Formgsbb"));
    setWindowTitle(QStringLiteral("挂失补办"));
    cards::CardFormLayout form(this, QStringLiteral("卡挂失补办"));
    Label4 = new QLabel(QStringLiteral("卡挂失补办"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->hide();
    Edit4 = form.edit(QStringLiteral("Edit4"));
    Edit1 = core::newPasswordEdit(QStringLiteral("Edit1"), 180, this);
    Edit1->setToolTip(PasswordHint);
    Edit2 = form.edit(QStringLiteral("Edit2"), 0, false, true);
    Edit3 = form.edit(QStringLiteral("Edit3"), cards::MaxCardNumberLength);
    form.place(0, 0, "Label1", QStringLiteral("卡号"), Edit4);
    form.place(1, 0, "Label2", QStringLiteral("密  码"), Edit1);
    form.place(2, 0, "Label3", QStringLiteral("客户姓名"), Edit2);
    form.place(3, 0, "Label5", QStringLiteral("新卡号"), Edit3);
    spSkinButton1 = form.button("spSkinButton1", QStringLiteral("确定"));
    spSkinButton2 = form.button("spSkinButton2", QStringLiteral("返回"));
    BitBtn9 = form.button("BitBtn9", QStringLiteral("帮助&H"));
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormgsbb::BitBtn1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, [this] { core::closeChildWindow(this); });
    connect(BitBtn9, &QPushButton::clicked, this, [] { core::showHelp(31); });
    // Enter in the old-number field moves on only when the field has text.
    connect(Edit4, &QLineEdit::returnPressed, this, [this] {
        if (!Edit4->text().isEmpty())
            Edit1->setFocus();
    });
    // Enter chain: the password Enter runs the lookup, which moves the focus to the new number,
    // and Enter there moves it to 确定.
    connect(Edit1, &QLineEdit::returnPressed, this, &TFormgsbb::Edit1KeyPress);
    connect(Edit3, &QLineEdit::returnPressed, spSkinButton1, qOverload<>(&QWidget::setFocus));
    Edit1->installEventFilter(this);
    form.finish(440, 260);
}

void TFormgsbb::FormShow()
{
    Edit4->setFocus();
}

// Unlike TFormgsk, the lookup runs even with an empty password. A move to the new-number field is
// skipped, because Edit1KeyPress itself moves the focus there after Enter, and without this the
// lookup would run twice; as a result, tabbing straight to the new number also skips it.
bool TFormgsbb::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        QWidget *next = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && next != Edit3
            && next != spSkinButton1 && next != spSkinButton2)
            Edit1KeyPress();
    }
    return QWidget::eventFilter(watched, event);
}

// The lost card by number and password: fills number and name (both empty when nothing fits).
void TFormgsbb::Edit1KeyPress()
{
    // A miss empties the old number and the name, and the focus goes to the new number in either
    // case.
    std::optional<cards::ReissueCard> card;
    if (!core::guarded([&] { card = m_reissue.lookup(Edit4->text(), Edit1->text()); }))
        return;
    Edit4->setText(card ? card->cardNo : QString());
    Edit2->setText(card ? card->holder : QString());
    Edit3->setFocus();
}

void TFormgsbb::BitBtn1Click()
{
    using O = cards::ReissueOutcome;
    cards::ReissueCard card;
    O outcome = O::NoCard;
    // check can fill card even when it refuses, so the fields are refreshed only when a card
    // number came back, keeping the typed text otherwise.
    if (!core::guarded([&] { outcome = m_reissue.check(Edit4->text(), Edit1->text(), Edit3->text(), &card); }))
        return;
    if (!card.cardNo.isEmpty()) {
        Edit4->setText(card.cardNo);
        Edit2->setText(card.holder);
    }
    if (outcome != O::Reissued) {
        // The focus picks the field to fix: an empty old number goes to Edit4; a blank password,
        // no card or a card not lost goes to the password field; any other refusal goes to the new
        // number.
        QWidget *focus = outcome == O::EmptyOldNo                                  ? Edit4
                         : outcome == O::BlankPassword || outcome == O::NoCard || outcome == O::NotLost ? Edit1
                                                                                                         : Edit3;
        cards::answer(cards::CardReissue::messageFor(outcome), {QStringLiteral("系统"), core::PromptIcon::Information, focus});
        return;
    }
    // Reissued from check means only that the request passed; the write happens in icxcz after the
    // yes.
    if (core::askYesNo(cards::CardReissue::question(), QStringLiteral("系统")))
        icxcz();
}

void TFormgsbb::icxcz()
{
    QString password;
    bool asked = false;
    // Whether a new password is needed is asked before anything is written; cancelling the
    // Tmmlr99_fm dialog ends the reissue with nothing changed, and otherwise password stays empty.
    if (!core::guarded([&] { asked = m_reissue.needsNewPassword(Edit4->text()); }))
        return;
    if (asked) {
        Tmmlr99_fm dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        password = dialog.newPassword();
    }
    cards::ReissueOutcome outcome = cards::ReissueOutcome::Failed;
    QString error;
    if (!core::guarded([&] {
            // Edit4 now holds the card number that check returned; the desk comes from the current
            // context.
            outcome = m_reissue.reissue(Edit4->text(), Edit3->text(), password, cards::CardDesk::fromContext(), &error);
        }))
        return;
    // NoPassword ends the reissue silently; other failures show a plain message and leave the
    // fields as they are.
    if (outcome == cards::ReissueOutcome::NoPassword)
        return;
    if (outcome != cards::ReissueOutcome::Reissued) {
        core::showPlain(cards::CardReissue::messageFor(outcome));
        return;
    }
    // On success all four fields are cleared and the focus returns to the old number.
    core::showMessage(QStringLiteral("系统"), cards::CardReissue::messageFor(outcome));
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->clear();
    Edit4->setFocus();
}
