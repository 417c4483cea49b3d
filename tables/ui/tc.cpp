/*
 * Lets the user pick a stored set meal and put its lines on the table held in the hidden Edit1,
 * either after the table's own lines (rb2, the default) or in their place (rb1). The set meal list
 * is read again each time the dialog is shown. On 确定, tables::OrderLines checks the serial given
 * by setOpenedSerial() and then writes. A Done outcome accepts the dialog, and NoSetMeal or Failed
 * keeps it open. Any other outcome rejects it.
 */
#include "tables/ui/tc.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "tables/ui/dialogparts.h"
#include "tables/orderlines.h"
#include "core/ui/widgetparts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormtc::TFormtc(const QString &fjh, QWidget *parent) : QDialog(parent)
{
    setObjectName(u"Formtc"_s);
    setWindowTitle(u"套餐"_s);
    // The title bar has no close button, so the dialog is left through 确定 or 返回.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Edit1 = new QLineEdit(fjh, this);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->hide();
    auto *label = new QLabel(u"请选择套餐名称"_s, this);
    label->setObjectName(u"Label1"_s);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->setMinimumWidth(260);
    label->setBuddy(ComboBox1);

    rb2 = new QRadioButton(u"添加在原餐台消费后面"_s, this);
    rb2->setObjectName(u"rb2"_s);
    rb1 = new QRadioButton(u"覆盖原餐台的消费记录"_s, this);
    rb1->setObjectName(u"rb1"_s);
    rb2->setChecked(true);
    // The group makes the two radio buttons mutually exclusive.
    auto *group = new QButtonGroup(this);
    group->addButton(rb2);
    group->addButton(rb1);
    auto *choices = new QGroupBox(this);
    choices->setObjectName(u"GroupBox1"_s);
    auto *choiceLayout = new QVBoxLayout(choices);
    choiceLayout->addWidget(rb2);
    choiceLayout->addWidget(rb1);

    spSkinButton1 = core::control<QPushButton>(this, u"spSkinButton1"_s, u"确定"_s);
    spSkinButton2 = core::control<QPushButton>(this, u"spSkinButton2"_s, u"返回"_s);

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(ComboBox1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 16);
    layout->setSpacing(14);
    layout->addLayout(row);
    layout->addWidget(choices);
    layout->addLayout(tables::centredButtons({spSkinButton1, spSkinButton2}));

    connect(spSkinButton1, &QPushButton::clicked, this, &TFormtc::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormtc::spSkinButton2Click);
}

void TFormtc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow() runs after every show, so the set meal list is fresh each time the dialog opens.
    FormShow();
}

void TFormtc::FormShow()
{
    ComboBox1->clear();
    core::guarded([&] {
        ComboBox1->addItems(tables::OrderLines(dbhouse().adoacccon, vars().CurrentOperator).setMeals());
    });
    // No set meal is preselected; pressing 确定 without choosing one is caught by the check in
    // spSkinButton1Click().
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setFocus();
}

void TFormtc::spSkinButton1Click()
{
    if (ComboBox1->currentIndex() < 0) {
        core::showPlain(tables::OrderLines::messageFor(tables::OrderOutcome::NoSetMeal));
        return;
    }
    tables::OrderLines lines(dbhouse().adoacccon, vars().CurrentOperator);
    // rb1->isChecked() passes true when the table's lines are to be replaced and false when the
    // set meal is added after them.
    const auto outcome = lines.expectSerial(m_openedSerial)
                             .applySetMeal(Edit1->text(), ComboBox1->currentText(), rb1->isChecked());
    if (outcome == tables::OrderOutcome::Done) {
        accept();
        return;
    }
    const QString text = lines.messageOf(outcome);
    // An outcome with an empty message shows nothing.
    if (!text.isEmpty())
        core::showPlain(text);
    // NoSetMeal and Failed leave the dialog open so the user can choose again or retry. Any other
    // outcome that is not Done closes it as rejected, so the caller does not treat it as written.
    if (outcome != tables::OrderOutcome::NoSetMeal && outcome != tables::OrderOutcome::Failed)
        reject();
}

void TFormtc::spSkinButton2Click()
{
    reject();
}
