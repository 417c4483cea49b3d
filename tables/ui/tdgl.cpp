/*
 * Turns the shared line dialog into the return dialog. The quantity becomes editable, the line's
 * bill number is kept in a hidden edit, and 确定 asks tables::OrderLines to return that quantity of
 * the line with the chosen reason. An empty quantity is refused here before any database call.
 * Every other outcome goes to answer(), which shows it and accepts the dialog when the line was
 * written.
 */
#include "tables/ui/tdgl.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "tables/orderlines.h"

#include <QLineEdit>
#include <QComboBox>

using namespace Qt::StringLiterals;

TFormtdgl::TFormtdgl(const QString &fjh, qint64 lineIid, QWidget *parent)
    : LineReasonDialog(fjh, lineIid, u"T"_s, u"Formtdgl"_s, u"退单管理"_s, u"退单项目名称"_s, u"退单原因"_s, parent)
{
    Edit3->setReadOnly(false);
    Edit3->setStyleSheet(QString());  // typed in here
    Edit3->setFocusPolicy(Qt::StrongFocus);
    Edit3->setEnterPasses(true);  // Enter goes on to the reason
    // The text NumberEdit shows when the typed quantity is refused.
    Edit3->setRefusalMessage(tables::OrderLines::messageFor(tables::OrderOutcome::ReturnQuantityInvalid));
    Edit6 = new QLineEdit(this);
    Edit6->setObjectName(u"Edit6"_s);
    Edit6->hide();
    Edit6->setText(lineBill());
    connect(Edit3, &QLineEdit::returnPressed, ComboBox1, qOverload<>(&QWidget::setFocus));
}

void TFormtdgl::spSkinButton1Click()
{
    if (Edit3->isBlank()) {
        core::showPlain(tables::OrderLines::messageFor(tables::OrderOutcome::ReturnQuantityEmpty));
        Edit3->setFocus();
        return;
    }
    tables::OrderLines lines(dbhouse().adoacccon, vars().CurrentOperator);
    // The check against the opened serial comes first, so the return is refused when the table now
    // carries another serial.
    const auto outcome = lines.expectSerial(openedSerial())
                             .returnLine(tableNumber(), lineIid(), Edit3->numberText(), ComboBox1->currentText());
    // The item name goes to messageOf() along with the outcome to build the message.
    answer(int(outcome), u"退单成功！"_s, lines.messageOf(outcome, Edit1->text()));
}
