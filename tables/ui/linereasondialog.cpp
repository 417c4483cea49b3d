/*
 * Shared dialog for a change to one order line that needs a reason; m_kind selects which reasons
 * are offered. The constructor keeps the table number and line id in hidden fields and shows the
 * line's name, price and quantity read from the database. FormShow reloads the reasons each time
 * the dialog appears. answer() turns an OrderOutcome into what the dialog does: accept, retype the
 * quantity, stay open or reject.
 */
#include "tables/ui/linereasondialog.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "tables/ui/dialogparts.h"
#include "tables/orderlines.h"
#include "tables/orderreads.h"
#include "core/ui/widgetparts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

LineReasonDialog::LineReasonDialog(const QString &fjh, qint64 lineIid, const QString &kind,
                                   const QString &objectName, const QString &caption, const QString &nameLabel,
                                   const QString &reasonLabel, QWidget *parent)
    : QDialog(parent), m_kind(kind)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    const core::Look shown{.minimumSize = QSize(240, 0), .readOnly = true};
    Edit1 = core::control<QLineEdit>(this, u"Edit1"_s, {}, shown);
    Edit2 = core::control<QLineEdit>(this, u"Edit2"_s, {}, shown);
    Edit3 = core::control<NumberEdit>(this, u"Edit3"_s, {}, shown);
    Edit4 = core::control<QLineEdit>(this, u"Edit4"_s, {}, shown);
    Edit5 = core::control<QLineEdit>(this, u"Edit5"_s, {}, shown);
    // The hidden fields carry the table number and line id behind tableNumber() and lineIid().
    Edit4->hide();
    Edit5->hide();
    // What only shows the line takes no focus, so that nobody types into it.
    for (QLineEdit *shownOnly : std::initializer_list<QLineEdit *>{Edit1, Edit2, Edit3})
        shownOnly->setFocusPolicy(Qt::NoFocus);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumWidth(240);

    // Only four rows are laid out; the hidden fields get no row.
    m_form = tables::labelledRows(this, {nameLabel, u"单价"_s, u"数量"_s, reasonLabel},
                                  {Edit1, Edit2, Edit3, ComboBox1});

    spSkinButton1 = core::control<QPushButton>(this, u"spSkinButton1"_s, u"确定"_s);
    spSkinButton2 = core::control<QPushButton>(this, u"spSkinButton2"_s, u"返回"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 16);
    layout->setSpacing(16);
    layout->addLayout(m_form);
    layout->addLayout(tables::centredButtons({spSkinButton1, spSkinButton2}));

    connect(spSkinButton1, &QPushButton::clicked, this, &LineReasonDialog::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &LineReasonDialog::spSkinButton2Click);

    // The line as the order entry passes it.
    Edit4->setText(fjh);
    // The id is stored as text and read back by lineIid(): 1234 becomes "1234" and then 1234
    // again.
    Edit5->setText(QString::number(lineIid));
    core::guarded([&] {
        if (const auto line = tables::readOrderLine(dbhouse().adoacccon, fjh, lineIid)) {
            Edit1->setText(line->xmmc);
            Edit2->setText(line->price.toPlainString());
            // The 'g' format with 12 digits prints 3 as "3" and 2.5 as "2.5".
            Edit3->setText(QString::number(line->sl, 'g', 12));
            // The line's bill is kept only when the line was found.
            m_lineBill = line->reallsh;
        }
    });
}

QString LineReasonDialog::tableNumber() const
{
    return Edit4->text();
}

qint64 LineReasonDialog::lineIid() const
{
    // Text that is not a number yields 0.
    return Edit5->text().toLongLong();
}

void LineReasonDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void LineReasonDialog::FormShow()
{
    ComboBox1->clear();
    ComboBox1->setEditText(QString());
    // If loading the reasons fails, the list stays empty and the dialog still opens.
    core::guarded([&] {
        ComboBox1->addItems(tables::OrderLines(dbhouse().adoacccon, vars().CurrentOperator).reasons(m_kind));
    });
    // No reason is preselected, even after items are added.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    // Edit3 is built read-only. It takes focus, with its text selected, only if it has been made
    // editable; otherwise focus goes to the reason.
    if (Edit3->isReadOnly()) {
        ComboBox1->setFocus();
        return;
    }
    Edit3->setFocus();
    Edit3->selectAll();
}

// Returns true only for Done, after showing the success text and accepting. For other outcomes the
// text is shown if it is not empty.
bool LineReasonDialog::answer(int outcome, const QString &success, const QString &text)
{
    const auto o = tables::OrderOutcome(outcome);
    if (o == tables::OrderOutcome::Done) {
        core::showPlain(success);
        accept();
        return true;
    }
    if (!text.isEmpty())
        core::showPlain(text);
    switch (o) {
    case tables::OrderOutcome::ReturnQuantityEmpty:
    case tables::OrderOutcome::ReturnQuantityInvalid:
    case tables::OrderOutcome::ReturnQuantityOutOfRange:
    case tables::OrderOutcome::QuantityInvalid:
    case tables::OrderOutcome::TooLarge:
        // Quantity problems return focus to Edit3 for retyping.
        Edit3->focusToRetype();
        break;
    case tables::OrderOutcome::Failed:
        break;  // the dialog stays; nothing was written
    default:
        reject();  // the line or the table cannot take this change any more
        break;
    }
    return false;
}

// 返回 rejects without writing anything.
void LineReasonDialog::spSkinButton2Click()
{
    reject();
}
