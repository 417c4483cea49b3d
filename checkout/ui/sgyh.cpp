/*
 * Builds the manual discount authorisation dialog. It has three fields, for the authorising
 * operator's code, the password and the amount, and Enter moves focus from field to field and then
 * to 确定. Every showing clears all three fields and focuses the code. 确定 hands the typed values to
 * checkout::DiscountAuthorisation and asks for confirmation only when the check is ready. The
 * dialog closes as accepted only on an Authorised outcome; 返回 rejects it.
 */
#include "checkout/ui/sgyh.h"

#include "checkout/discountauthorisation.h"
#include "core/context.h"
#include "core/ui/controls.h"
#include "core/dbhouse.h"
#include "core/globalsettings.h"
#include "core/ui/numberedit.h"
#include "core/ui/widgetparts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormsgyh::TFormsgyh(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"Formsgyh"_s);
    setWindowTitle(u"Formsgyh"_s);
    // The title bar has no close button, so the dialog is left through its two buttons or through
    // Escape, which QDialog maps to reject.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    Edit2 = core::newPasswordEdit(u"Edit2"_s, 120, this);
    Edit3 = new NumberEdit(this, true);
    Edit3->setObjectName(u"Edit3"_s);
    spSkinButton1 = core::control<QPushButton>(this, u"spSkinButton1"_s, u"确定"_s);
    spSkinButton2 = core::control<QPushButton>(this, u"spSkinButton2"_s, u"返回"_s);

    auto *form = new QFormLayout;
    form->addRow(u"具有优惠权限操作员编号"_s, Edit1);
    form->addRow(u"操作密码"_s, Edit2);
    form->addRow(u"优惠金额"_s, Edit3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(spSkinButton1);
    buttons->addWidget(spSkinButton2);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(spSkinButton1, &QPushButton::clicked, this, &TFormsgyh::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormsgyh::spSkinButton2Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TFormsgyh::Edit1KeyPress);
    connect(Edit2, &QLineEdit::returnPressed, this, &TFormsgyh::Edit2KeyPress);
    connect(Edit3, &QLineEdit::returnPressed, this, &TFormsgyh::Edit3KeyPress);
    // The size is fixed at the layout's size hint, but never smaller than 273 by 168; for example,
    // a hint of 250 by 180 gives 273 by 180.
    setFixedSize(sizeHint().expandedTo(QSize(273, 168)));
}

void TFormsgyh::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs after the base show, so each showing starts with empty fields, even when the
    // same dialog object is shown again.
    FormShow();
}

void TFormsgyh::FormShow()
{
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{Edit1, Edit2, Edit3})
        e->clear();
    Edit1->setFocus();
}

void TFormsgyh::Edit1KeyPress()
{
    Edit2->setFocus();
}

void TFormsgyh::Edit2KeyPress()
{
    Edit3->setFocus();
}

void TFormsgyh::Edit3KeyPress()
{
    spSkinButton1->setFocus();
}

// 确定: the operator and the amount, the question, then the limit and the
// setting. Every refusal leaves the dialog open.
void TFormsgyh::spSkinButton1Click()
{
    checkout::DiscountAuthorisation auth(dbhouse().adoacccon, GlobalSettings());
    checkout::DiscountOutcome outcome = auth.check(Edit1->text(), Edit2->text(), Edit3->numberText());
    if (outcome == checkout::DiscountOutcome::Ready) {
        // Declining the question returns with no message and keeps the typed values for another
        // try.
        if (!core::askYesNo(checkout::DiscountAuthorisation::question()))
            return;
        outcome = auth.authorise();
    }
    // Every outcome, success included, is shown as a message before the dialog acts on it.
    core::showPlain(auth.messageFor(outcome));
    if (outcome == checkout::DiscountOutcome::Authorised)
        accept();
    else if (outcome == checkout::DiscountOutcome::NoAmount || outcome == checkout::DiscountOutcome::BadAmount)
        Edit3->focusToRetype();
}

void TFormsgyh::spSkinButton2Click()
{
    reject();
}
