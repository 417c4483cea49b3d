/*
 * Two child windows: Tdgdwfm changes a card's password and Tdgdwfmtk refunds a card. Each builds
 * its form with cards::CardFormLayout and chains Enter from field to field. On 确定 it hands the
 * typed values to its worker, m_change or m_refund, both built on dbhouse().adoacccon. It then
 * turns the returned outcome into a message, a title, an icon and the field that gets focus back.
 * When core::guarded returns false, the click handler stops without showing any outcome. Esc and
 * 返回 both close the window through core::closeChildWindow.
 */
#include "cards/ui/dgdwfm.h"
#include "cards/carddesk.h"
#include "cards/ui/cardwindows.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using cards::PasswordChangeOutcome;
using cards::RefundOutcome;

namespace {
// The hidden "返回" item with its Esc shortcut.
QAction *escapeAction(QWidget *window)
{
    // The action belongs to the window and not to a menu, so its shortcut works without anything
    // being shown; triggering it closes the window.
    auto *a = new QAction(QStringLiteral("返回"), window);
    a->setObjectName(QStringLiteral("N3"));
    a->setShortcut(Qt::Key_Escape);
    // WidgetWithChildrenShortcut makes Esc fire only while focus is inside this window or its
    // children, so each open child window answers its own Esc.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    window->addAction(a);
    QObject::connect(a, &QAction::triggered, window, [window] { core::closeChildWindow(window); });
    return a;
}
} // namespace

// The password worker is bound to the adoacccon connection for the life of the window.
Tdgdwfm::Tdgdwfm(QWidget *parent) : core::ChildWindow(parent, Placement::AtChildCorner), m_change(dbhouse().adoacccon)
{
    setObjectName(QStringLiteral("dgdwfm"));
    setWindowTitle(QStringLiteral("口令修改"));
    cards::CardFormLayout form(this, QStringLiteral("口令修改"));
    Edit4 = form.edit(QStringLiteral("Edit4"), cards::MaxCardNumberLength);
    Edit1 = core::newPasswordEdit(QStringLiteral("Edit1"), 180, this);
    Edit2 = core::newPasswordEdit(QStringLiteral("Edit2"), 180, this);
    Edit3 = core::newPasswordEdit(QStringLiteral("Edit3"), 180, this);
    // Only Label4 is kept, because the CheckBox1 handler below shows and hides it together with
    // Edit4.
    Label4 = form.place(0, 0, "Label4", QStringLiteral("卡号"), Edit4);
    form.place(1, 0, "Label1", QStringLiteral("原始口令"), Edit1);
    form.place(2, 0, "Label2", QStringLiteral("修改口令"), Edit2);
    form.place(3, 0, "Label3", QStringLiteral("确认口令"), Edit3);
    // CheckBox1 starts hidden; its toggled handler sets the visibility of the card number row, and
    // FormShow shows that row again on each showing.
    CheckBox1 = new QCheckBox(QStringLiteral("普通卡"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->hide();
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        Label4->setVisible(on);
        Edit4->setVisible(on);
    });
    spSkinButton1 = form.button("spSkinButton1", QStringLiteral("确定"));
    spSkinButton2 = form.button("spSkinButton2", QStringLiteral("返回"));
    BitBtn9 = form.button("BitBtn9", QStringLiteral("帮助&H"));
    N3 = escapeAction(this);
    connect(spSkinButton1, &QPushButton::clicked, this, &Tdgdwfm::BitBtn1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, [this] { core::closeChildWindow(this); });
    connect(BitBtn9, &QPushButton::clicked, this, [] { core::showHelp(32); });
    // Enter moves Edit4 to Edit1 to Edit2 to Edit3 and then submits; each password step refuses to
    // move on from an empty field.
    connect(Edit4, &QLineEdit::returnPressed, Edit1, qOverload<>(&QWidget::setFocus));
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        if (Edit1->text().isEmpty())
            core::showMessage(QStringLiteral("IC卡系统"), QStringLiteral("原始密码不能为空!"));
        else
            Edit2->setFocus();
    });
    connect(Edit2, &QLineEdit::returnPressed, this, [this] {
        if (Edit2->text().isEmpty())
            core::showMessage(QStringLiteral("系统"), QStringLiteral("修改密码不能为空!"));
        else
            Edit3->setFocus();
    });
    // Enter on the confirmation submits only when it equals the new password, e.g. new "abc" with
    // confirmation "abd" shows the mismatch message. The 确定 button calls BitBtn1Click directly and
    // skips these checks, so empty fields are left to m_change.change and the Empty outcomes
    // below.
    connect(Edit3, &QLineEdit::returnPressed, this, [this] {
        if (Edit3->text().isEmpty())
            core::showMessage(QStringLiteral("系统"), QStringLiteral("确认密码不能为空!"));
        else if (Edit3->text() != Edit2->text())
            core::showMessage(QStringLiteral("系统"), QStringLiteral("确认口令与修改口令不相同!"));
        else
            BitBtn1Click();
    });
    form.finish(440, 270);
}

// Shows the card number row whatever CheckBox1 last did, and starts typing there.
void Tdgdwfm::FormShow()
{
    Label4->show();
    Edit4->show();
    Edit4->setFocus();
}

void Tdgdwfm::BitBtn1Click()
{
    // outcome starts as Failed so it holds a value before the lambda runs; if guarded returns
    // false it is never read.
    PasswordChangeOutcome outcome = PasswordChangeOutcome::Failed;
    if (!core::guarded([&] { outcome = m_change.change(Edit4->text(), Edit1->text(), Edit2->text(), Edit3->text()); }))
        return;
    // The text comes from the worker for every outcome; the switch only picks the title, the icon
    // and the field that cards::answer focuses.
    const QString text = cards::CardPasswordChange::messageFor(outcome);
    switch (outcome) {
    case PasswordChangeOutcome::Changed:
        core::showMessage(QStringLiteral("系统"), text);
        // Only a successful change closes the window; every other outcome leaves the typed values
        // in place.
        core::closeChildWindow(this);
        return;
    case PasswordChangeOutcome::EmptyOld: cards::answer(text, {QStringLiteral("系统"), core::PromptIcon::Information, Edit1}); return;
    case PasswordChangeOutcome::EmptyNew: cards::answer(text, {QStringLiteral("系统"), core::PromptIcon::Information, Edit2}); return;
    case PasswordChangeOutcome::EmptyConfirm: cards::answer(text, {QStringLiteral("系统"), core::PromptIcon::Information, Edit3}); return;
    // A wrong old password is shown under 提示 with no icon.
    case PasswordChangeOutcome::WrongOld: core::showMessage(QStringLiteral("提示"), text, core::PromptIcon::None); return;
    default: core::showMessage(QStringLiteral("系统"), text); return;
    }
}

// ---------------------------------------------------------------------------

Tdgdwfmtk::Tdgdwfmtk(QWidget *parent) : core::ChildWindow(parent, Placement::AtChildCorner), m_refund(dbhouse().adoacccon)
{
    setObjectName(QStringLiteral("dgdwfmtk"));
    setWindowTitle(QStringLiteral("退卡操作"));
    cards::CardFormLayout form(this, QStringLiteral("退卡操作"));
    Edit2 = form.edit(QStringLiteral("Edit2"), cards::MaxCardNumberLength);
    Edit1 = core::newPasswordEdit(QStringLiteral("Edit1"), 180, this);
    form.place(0, 0, "Label1", QStringLiteral("卡号"), Edit2);
    form.place(1, 0, "Label2", QStringLiteral("原始口令"), Edit1);
    spSkinButton2 = form.button("spSkinButton2", QStringLiteral("确定"));
    spSkinButton1 = form.button("spSkinButton1", QStringLiteral("返回"));
    BitBtn9 = form.button("BitBtn9", QStringLiteral("帮助&H"));
    N3 = escapeAction(this);
    connect(spSkinButton2, &QPushButton::clicked, this, &Tdgdwfmtk::BitBtn1Click);
    connect(spSkinButton1, &QPushButton::clicked, this, [this] { core::closeChildWindow(this); });
    connect(BitBtn9, &QPushButton::clicked, this, [] { core::showHelp(41); });
    connect(Edit2, &QLineEdit::returnPressed, Edit1, qOverload<>(&QWidget::setFocus));
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        // Enter on the password is stopped only when the text equals
        // cards::CardRefund::BlankMarker; any other text goes straight to the refund.
        if (Edit1->text() == cards::CardRefund::BlankMarker) {
            cards::answer(QStringLiteral("原始密码不能为空!"), {QStringLiteral("系统"), core::PromptIcon::Information, Edit1});
            return;
        }
        BitBtn1Click();
    });
    form.finish(440, 200);
}

void Tdgdwfmtk::FormShow()
{
    Edit2->setFocus();
}

void Tdgdwfmtk::BitBtn1Click()
{
    cards::RefundResult result;
    if (!core::guarded([&] {
            // The refund is recorded with the current operator and the current time, along with
            // the typed card number and password.
            result = m_refund.refund(Edit2->text(), Edit1->text(), vars().CurrentOperator, core::now());
        }))
        return;
    const QString text = cards::CardRefund::messageFor(result.outcome);
    switch (result.outcome) {
    // After a refund both fields are cleared and focus goes to the password edit; the message is
    // built from the whole result, not just its outcome.
    case RefundOutcome::Refunded:
        Edit1->clear();
        Edit2->clear();
        Edit1->setFocus();
        core::showMessage(QStringLiteral("系统"), cards::CardRefund::refundedMessage(result));
        return;
    // Password outcomes send focus back to Edit1, Lost is shown plainly, and every other outcome
    // refocuses the card number edit Edit2.
    case RefundOutcome::EmptyPassword:
    case RefundOutcome::WrongPassword:
        cards::answer(text, {QStringLiteral("系统"), core::PromptIcon::Information, Edit1});
        return;
    case RefundOutcome::Lost: core::showPlain(text); return;
    default: cards::answer(text, {QStringLiteral("系统"), core::PromptIcon::Information, Edit2}); return;
    }
}
