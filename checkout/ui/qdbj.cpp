/*
 * Lists the open signed bills of one sign-bill unit in a CreditListWindow and settles a chosen
 * bill. FormShow refills the units and leaves none chosen, and choosing a unit opens its bills
 * through openChoice. "补款" asks for confirmation, then shows the bill under the cursor in
 * Tformqrjzbj, and closes the list once that dialog is accepted.
 */
#include "checkout/ui/qdbj.h"

#include "checkout/creditsettlement.h"
#include "checkout/signbillunit.h"
#include "checkout/ui/creditlists.h"
#include "checkout/ui/qrjzbj.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/dbguard.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;
using checkout::CreditSettlement;

namespace {
// The dataset is looked up by name on every call, so the base class and openChoice work on the
// same query.
db::Query &bills() { return dbhouse().dataset(u"qdwbj"_s); }
} // namespace

TFormqdbj::TFormqdbj(QWidget *parent)
    : creditui::CreditListWindow(bills(),
                                 {u"Formqdbj"_s, u"签单补交"_s, u"挂帐时间"_s, u"zkhje"_s,
                                  {96, 150, 150, 96, 96, 96, 96, 96, 96, 96, 150, 96}, u"挂帐单位"_s, 20, 16},
                                 parent)
{
    // The window adds no buttons of its own after "补款".
    layOut({});
    connect(spSkinButton4, &QPushButton::clicked, this, &TFormqdbj::spSkinButton4Click);
}

void TFormqdbj::FormShow()
{
    ComboBox1->clear();
    core::guarded([&] { ComboBox1->addItems(checkout::signBillUnitItems(dbhouse().adoacccon)); });
    // With no unit chosen, "补款" asks for one first, and closeList empties whatever an earlier
    // visit listed.
    ComboBox1->setCurrentIndex(-1);
    closeList();
}

void TFormqdbj::openChoice(const QString &choice)
{
    CreditSettlement::openSignedBills(bills(), choice);
}

// 补款: after the question, the signed-bill dialog for the bill under the
// cursor. A settled bill (or "确定" without a method) empties the list until
// a unit is chosen again.
void TFormqdbj::spSkinButton4Click()
{
    if (ComboBox1->currentIndex() < 0) {
        core::showPlain(u"请选择挂帐单位！"_s);
        return;
    }
    if (!bills().isOpen() || bills().isEmpty())
        return;
    // Without a current grid index the row is -1, and qMax turns it into the first bill.
    const int row = qMax(0, DBGrid1->currentIndex().row());
    bills().seek(row);
    const QString billNo = bills().text(u"reallsh"_s);
    if (!core::askYesNo(u"您确定要补款流水号为"_s + billNo, u"询问"_s))
        return;
    int result = QDialog::Rejected;
    {
        // The dialog sits in its own block, so it is destroyed before closeList runs on the same
        // query.
        Tformqrjzbj dialog(billNo, this);
        // If showBill returns false, the dialog is never shown and result stays Rejected, so the
        // list stays as it is.
        if (dialog.showBill(bills(), u"zkhje"_s))
            result = dialog.exec();
    }
    if (result == QDialog::Accepted)
        closeList();
}
