/*
 * Edits the guest count, waiter and manual number of the occupied table fjh. The constructor fills
 * the form from the party's row. Each showing reloads the waiter names and restores the party's
 * waiter. 确定 sends a GuestDetails through OrderLines, checked against an expected serial: Done
 * accepts, a bad guest count refocuses that field, Failed keeps the dialog open, and any other
 * outcome shows its message and rejects.
 */
#include "tables/ui/ktxg.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "tables/ui/dialogparts.h"
#include "core/ui/numberedit.h"
#include "tables/orderlines.h"
#include "tables/orderreads.h"
#include "tables/tableopening.h"
#include "core/ui/widgetparts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormktxg::TFormktxg(const QString &fjh, QWidget *parent) : QDialog(parent)
{
    setObjectName(u"Formktxg"_s);
    setWindowTitle(u"Formktxg"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    const core::Look field{.minimumSize = QSize(220, 0)};
    // Serial, table name and table number are shown read-only.
    const core::Look shown{.minimumSize = QSize(220, 0), .readOnly = true};
    Edit1 = core::control<QLineEdit>(this, u"Edit1"_s, {}, field);
    Edit1->setMaxLength(50);
    dtrq = new QDateEdit(this);
    dtrq->setObjectName(u"dtrq"_s);
    dtrq->setDisplayFormat(u"yyyy-MM-dd"_s);
    dtrq->setReadOnly(true);
    dtrq->setButtonSymbols(QAbstractSpinBox::NoButtons);
    dtsj = new QTimeEdit(this);
    dtsj->setObjectName(u"dtsj"_s);
    dtsj->setDisplayFormat(u"H:mm:ss"_s);
    dtsj->setReadOnly(true);
    dtsj->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Edit4 = core::control<NumberEdit>(this, u"Edit4"_s, {}, field);
    Edit4->setRefusalMessage(tables::OrderLines::messageFor(tables::OrderOutcome::GuestsNotInteger));
    Edit2 = core::control<QLineEdit>(this, u"Edit2"_s, {}, shown);
    Edit3 = core::control<QLineEdit>(this, u"Edit3"_s, {}, shown);
    Edit5 = core::control<QLineEdit>(this, u"Edit5"_s, {}, shown);
    // Edit5 holds the table number that FormShow and the save read back.
    Edit5->setText(fjh);

    // The last row has no caption. It carries the table number.
    QGridLayout *form = tables::labelledRows(this,
                                             {u"手工单号"_s, u"开台日期"_s, u"开台时间"_s, u"服务员"_s,
                                              u"消费人数"_s, u"自动流水号"_s, u"餐名称"_s, QString()},
                                             {Edit1, dtrq, dtsj, ComboBox1, Edit4, Edit2, Edit3, Edit5});

    spSkinButton5 = core::control<QPushButton>(this, u"spSkinButton5"_s, u"确定"_s);
    spSkinButton1 = core::control<QPushButton>(this, u"spSkinButton1"_s, u"返回"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 16);
    layout->setSpacing(16);
    layout->addLayout(form);
    layout->addLayout(tables::centredButtons({spSkinButton5, spSkinButton1}));

    connect(spSkinButton5, &QPushButton::clicked, this, &TFormktxg::spSkinButton5Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormktxg::spSkinButton1Click);
    connect(Edit1, &QLineEdit::returnPressed, ComboBox1, qOverload<>(&QWidget::setFocus));
    connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, Edit4, qOverload<>(&QWidget::setFocus));
    connect(Edit4, &QLineEdit::returnPressed, spSkinButton5, qOverload<>(&QWidget::setFocus));
    Edit4->setEnterPasses(true);

    // The party as the table row holds it.
    core::guarded([&] {
        // If no party row is found, the fields stay empty.
        if (const auto party = tables::readParty(dbhouse().adoacccon, fjh)) {
            Edit1->setText(party->sgdh);
            dtrq->setDate(party->rq.date());
            dtsj->setTime(party->djsj.time());
            ComboBox1->setEditText(party->fwy);
            Edit4->setText(QString::number(party->xhrs));
            Edit2->setText(party->zdlsh);
            Edit3->setText(party->fjmc);
        }
    });
}

void TFormktxg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// ComboBox1->clear() wipes what the constructor put there, so the party is read again to restore
// its waiter as edit text after the names load.
void TFormktxg::FormShow()
{
    core::guarded([&] {
        ComboBox1->clear();
        ComboBox1->addItems(tables::TableOpening(dbhouse().adoacccon, vars().CurrentUserId).waiterNames());
        const auto party = tables::readParty(dbhouse().adoacccon, Edit5->text());
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(party ? party->fwy : QString());
    });
    Edit1->setFocus();
}

void TFormktxg::spSkinButton5Click()
{
    // A blank guest count is sent as 0.
    if (Edit4->isBlank())
        Edit4->setText(u"0"_s);
    tables::GuestDetails details;
    details.guests = Edit4->numberText();
    details.manualNumber = Edit1->text();
    details.serial = Edit2->text();
    details.waiter = ComboBox1->currentText();
    tables::OrderLines lines(dbhouse().adoacccon, vars().CurrentOperator);
    // The serial the order entry passed takes precedence. Without it, the serial shown in Edit2 is
    // expected.
    const auto outcome = lines.expectSerial(m_openedSerial.isEmpty() ? Edit2->text() : m_openedSerial)
                             .saveGuestDetails(Edit5->text(), details);
    if (outcome == tables::OrderOutcome::Done) {
        accept();
        return;
    }
    core::showPlain(lines.messageOf(outcome));
    // A bad guest count goes back to the field, and Failed leaves the dialog as it is. Any other
    // refusal closes it.
    if (outcome == tables::OrderOutcome::GuestsNotInteger) {
        Edit4->focusToRetype();
    } else if (outcome != tables::OrderOutcome::Failed) {
        reject();
    }
}

void TFormktxg::spSkinButton1Click()
{
    reject();
}
