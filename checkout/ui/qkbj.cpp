/*
 * Lists the open arrears bills, built on CreditListWindow over the shared dataset qqkbj. FormShow
 * fills the combo box with the open arrears bill numbers and empties the list; the base then calls
 * openChoice to load the number chosen. 补款 opens the arrears dialog on the first row of the loaded
 * bill and afterwards refreshes the numbers. 预览 rebuilds the posted bill by its reallsh and prints
 * it.
 */
#include "checkout/ui/qkbj.h"

#include "checkout/creditsettlement.h"
#include "checkout/reprint.h"
#include "checkout/ui/billforms.h"
#include "checkout/ui/creditlists.h"
#include "checkout/ui/qrqkbj.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/controls.h"
#include "core/ui/dbguard.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;
using checkout::CreditKind;
using checkout::CreditSettlement;

namespace {
// Each call fetches the same named dataset from dbhouse, so every handler works on the rows
// openChoice loaded.
db::Query &bill() { return dbhouse().dataset(u"qqkbj"_s); }
} // namespace

TFormqkbj::TFormqkbj(QWidget *parent)
    : creditui::CreditListWindow(bill(),
                                 {u"Formqkbj"_s, u"欠款补交"_s, u"欠款时间"_s, u"zhsxsje"_s,
                                  {69, 132, 133, 115, 114, 91, 81, 90, 63, 105, 139, 132}, u"欠款流水号"_s, 25, 17},
                                 parent)
{
    spSkinButton2 = core::control<QPushButton>(this, u"spSkinButton2"_s, u"预览"_s, core::ListButton);
    layOut({spSkinButton2});
    // spSkinButton4 comes from CreditListWindow; only its handler is connected here.
    connect(spSkinButton4, &QPushButton::clicked, this, &TFormqkbj::spSkinButton4Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormqkbj::spSkinButton2Click);
}

void TFormqkbj::FormShow()
{
    fillNumbers();
    closeList();
}

void TFormqkbj::fillNumbers()
{
    ComboBox1->clear();
    // If reading the numbers fails, the combo box stays empty.
    core::guarded([&] { ComboBox1->addItems(CreditSettlement::openBillNumbers(dbhouse().adoacccon, CreditKind::Arrears)); });
    // No number is chosen at first; 补款 refuses a negative index.
    ComboBox1->setCurrentIndex(-1);
}

void TFormqkbj::openChoice(const QString &choice)
{
    CreditSettlement::openBill(bill(), choice);
}

// 补款: the arrears dialog for the bill shown; afterwards the numbers are read
// again (a paid bill drops out) and the grid is emptied.
void TFormqkbj::spSkinButton4Click()
{
    if (ComboBox1->currentIndex() < 0) {
        core::showPlain(u"请先选择欠款流水号！"_s);
        return;
    }
    if (!bill().isOpen())
        return;
    if (bill().isEmpty()) {
        core::showPlain(u"没有欠款单！"_s);
        return;
    }
    // The first row supplies the bill number for the dialog.
    bill().first();
    {
        // The dialog is scoped so that it is destroyed before the numbers are refetched. When
        // showBill returns false, the dialog is never shown.
        TFormqrqkbj dialog(bill().text(u"reallsh"_s), this);
        if (dialog.showBill(bill(), u"xsje"_s))
            dialog.exec();
    }
    fillNumbers();
    closeList();
}

// 预览: the chosen bill as it stands, unpaid.
void TFormqkbj::spSkinButton2Click()
{
    if (!bill().isOpen() || bill().isEmpty())
        return;
    bill().first();
    std::optional<checkout::PostedBill> unpaid;
    // A failed lookup, or an empty result, prints nothing.
    if (!core::guarded([&] { unpaid = checkout::BillReprint(dbhouse().adoacccon).bill(bill().text(u"reallsh"_s)); })
        || !unpaid)
        return;
    checkout::printBill(*unpaid, this);
}
