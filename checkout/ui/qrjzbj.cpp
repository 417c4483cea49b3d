/*
 * Builds the signed-bill settlement dialog on CreditDialog and adds nothing but its object name.
 */
#include "checkout/ui/qrjzbj.h"

using namespace Qt::StringLiterals;

Tformqrjzbj::Tformqrjzbj(const QString &billNo, QWidget *parent)
    : CreditDialog(checkout::CreditKind::SignedBill, billNo, parent)
{
    setObjectName(u"formqrjzbj"_s);
    finishLayout();
}
