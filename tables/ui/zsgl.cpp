/*
 * Gives the shared line-reason dialog the gift's texts and, on confirm, has OrderLines::giftLine
 * turn the line into a gift. The call runs only under the serial the dialog was opened with, and
 * the outcome's message is then shown.
 */
#include "tables/ui/zsgl.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "tables/orderlines.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

TFormzsgl::TFormzsgl(const QString &fjh, qint64 lineIid, QWidget *parent)
    : LineReasonDialog(fjh, lineIid, u"Z"_s, u"Formzsgl"_s, u"赠送"_s, u"赠送项目名称"_s, u"赠送原因"_s, parent)
{
}

void TFormzsgl::spSkinButton1Click()
{
    // A blank Edit3 gets 1 before the gift is recorded.
    if (Edit3->isBlank())
        Edit3->setText(u"1"_s);
    tables::OrderLines lines(dbhouse().adoacccon, vars().CurrentOperator);
    const auto outcome = lines.expectSerial(openedSerial()).giftLine(tableNumber(), lineIid(), ComboBox1->currentText());
    answer(int(outcome), u"赠送成功！"_s, lines.messageOf(outcome, Edit1->text()));
}
