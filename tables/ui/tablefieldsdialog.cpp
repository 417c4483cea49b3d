/*
 * The base class of the table setup dialogs. It lays out seven labelled fields in a grid and moves
 * the focus from field to field on Enter. It packs the fields into a tables::TableFields and fills
 * them back from one. It answers a tables::SetupOutcome by showing the outcome's message and
 * focusing the field concerned. Subclasses add their controls through fieldsLayout() and override
 * enterInLastField(). setFields() can select a type only after loadTypes() has filled the type
 * list.
 */
#include "tables/ui/tablefieldsdialog.h"
#include "core/ui/controls.h"
#include "core/ui/dbguard.h"
#include "core/context.h"
#include "core/dbhouse.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

TableFieldsDialog::TableFieldsDialog(const QString &objectName, const QString &caption, QWidget *parent)
    : QDialog(parent), m_grid(new QGridLayout)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Makes a combo parented to the dialog, with the given object name and items.
    auto combo = [this](const char *name, const QStringList &items) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        return c;
    };
    const core::Look field{.minimumSize = QSize(200, 0)};
    Edit1 = core::control<QLineEdit>(this, u"Edit1"_s, {}, field);
    Edit1->setMaxLength(50);
    Edit2 = core::control<QLineEdit>(this, u"Edit2"_s, {}, field);
    Edit2->setMaxLength(70);
    ComboBox1 = combo("ComboBox1", tables::TableSetup::States);
    ComboBox2 = combo("ComboBox2", {});
    ComboBox2->setMaxVisibleItems(20);
    // The seats and the fee take any key here; the new-table dialog holds them to digits.
    Edit3 = core::control<NumberEdit>(this, u"Edit3"_s, {}, field);
    Edit3->setKeys(NumberEdit::isAnyKey);
    Edit3->setEnterPasses(true);
    // The text NumberEdit shows when it refuses input; it is the same text refuse() shows for
    // SeatsNotInteger.
    Edit3->setRefusalMessage(tables::TableSetup::messageFor(tables::SetupOutcome::SeatsNotInteger));
    ComboBox3 = combo("ComboBox3", {QStringLiteral("是"), QStringLiteral("否")});
    Edit4 = core::control<NumberEdit>(this, u"Edit4"_s, {}, field);
    Edit4->setKeys(NumberEdit::isAnyKey);
    Edit4->setEnterPasses(true);
    Edit4->setRefusalMessage(tables::TableSetup::messageFor(tables::SetupOutcome::FeeNotNumber));

    m_grid->setHorizontalSpacing(10);
    m_grid->setVerticalSpacing(9);
    const char *labels[] = {"餐台编号", "餐台名称", "餐台状态", "餐台类型", "额定人数", "是否收包厢费用", "每小时包厢费用"};
    QWidget *widgets[] = {Edit1, Edit2, ComboBox1, ComboBox2, Edit3, ComboBox3, Edit4};
    // Position i in labels[] and widgets[] is row i of the grid, so the two arrays must stay in
    // step. The 7 is the length of both arrays.
    for (int i = 0; i < 7; ++i) {
        auto *l = new QLabel(QString::fromUtf8(labels[i]), this);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        l->setBuddy(widgets[i]);
        m_grid->addWidget(l, i, 0, Qt::AlignRight);
        m_grid->addWidget(widgets[i], i, 1);
    }

    // The button is hidden and not auto-default, so it never becomes the button that Enter
    // presses.
    BitBtn1 = new QPushButton(QStringLiteral("BitBtn1"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn1->hide();
}

void TableFieldsDialog::loadTypes()
{
    // Clearing first keeps repeated calls from stacking duplicate types. The index is then set to
    // -1, so no type is preselected, even when the read fails and the list stays empty.
    ComboBox2->clear();
    core::guarded([&] {
        ComboBox2->addItems(tables::TableSetup(dbhouse().adoacccon).types());
    });
    ComboBox2->setCurrentIndex(-1);
}

tables::TableFields TableFieldsDialog::fields() const
{
    // The seats and the fee are read with numberText(). A combo with no selection gives an empty
    // currentText().
    return {Edit1->text(), Edit2->text(), ComboBox1->currentText(), ComboBox2->currentText(),
            Edit3->numberText(), ComboBox3->currentText(), Edit4->numberText()};
}

void TableFieldsDialog::setFields(const tables::TableFields &f)
{
    Edit1->setText(f.number);
    Edit2->setText(f.name);
    // findText() returns -1 for a value not in the list, which leaves the combo with nothing
    // selected instead of the earlier choice.
    ComboBox1->setCurrentIndex(ComboBox1->findText(f.state));
    ComboBox2->setCurrentIndex(ComboBox2->findText(f.type));
    Edit3->setText(f.seats);
    ComboBox3->setCurrentIndex(ComboBox3->findText(f.roomFee));
    Edit4->setText(f.fee);
}

void TableFieldsDialog::refuse(tables::SetupOutcome outcome)
{
    using tables::SetupOutcome;
    core::showPlain(tables::TableSetup::messageFor(outcome));
    // Outcomes not listed below leave focus null, so only the message is shown.
    QWidget *focus = nullptr;
    switch (outcome) {
    case SetupOutcome::EmptyNumber:
    case SetupOutcome::DuplicateNumber: focus = Edit1; break;
    case SetupOutcome::EmptyName:
    case SetupOutcome::DuplicateName:
    case SetupOutcome::HasOpenLines: focus = Edit2; break;
    case SetupOutcome::EmptyState: focus = ComboBox1; break;
    case SetupOutcome::EmptyType: focus = ComboBox2; break;
    case SetupOutcome::EmptyRoomFee: focus = ComboBox3; break;
    case SetupOutcome::SeatsNotInteger: focus = Edit3; break;
    case SetupOutcome::FeeNotNumber: focus = Edit4; break;
    default: break;
    }
    // NumberEdit fields get focusToRetype(); the other fields get plain focus.
    if (auto *number = qobject_cast<NumberEdit *>(focus))
        number->focusToRetype();
    else if (focus)
        focus->setFocus();
}

void TableFieldsDialog::keyPressEvent(QKeyEvent *event)
{
    // Keys other than Return and Enter keep QDialog's handling. Return and Enter never reach
    // QDialog here, so they never press a default button.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    const QList<QWidget *> chain{Edit1, Edit2, ComboBox1, ComboBox2, Edit3, ComboBox3, Edit4};
    // at is -1 when the focus is outside the seven fields, for example on a button a subclass
    // added; Enter is then swallowed.
    const qsizetype at = chain.indexOf(focusWidget());
    if (at < 0)
        return;
    // Enter in Edit4, index 6 of 7, calls enterInLastField(). Anywhere else it moves one step
    // along the chain, for example from Edit3 at index 4 to ComboBox3 at index 5.
    if (at == chain.size() - 1)
        enterInLastField();
    else
        chain.at(at + 1)->setFocus();
}
