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
#include "core/ui/windowregistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using checkout::CreditKind;
using checkout::CreditSettlement;

namespace {
db::Query &bill() { return dbhouse().dataset(u"qqkbj"_s); }
} // namespace

TFormqkbj::TFormqkbj(QWidget *parent) : core::ChildWindow(parent)
{
    setObjectName(u"Formqkbj"_s);
    setWindowTitle(u"欠款补交"_s);

    spSkinButton4 = core::control<QPushButton>(this, u"spSkinButton4"_s, u"补款"_s, core::ListButton);
    spSkinButton2 = core::control<QPushButton>(this, u"spSkinButton2"_s, u"预览"_s, core::ListButton);
    spSkinButton1 = core::control<QPushButton>(this, u"spSkinButton1"_s, u"返回"_s, core::ListButton);
    BitBtn9 = core::control<QPushButton>(this, u"BitBtn9"_s, u"帮助&H"_s, core::ListButton);
    DBGrid1 = core::control<QTableView>(this, u"DBGrid1"_s);
    m_model = core::setUpListGrid(DBGrid1, bill(), creditui::billColumns(u"欠款时间"_s, u"zhsxsje"_s));
    const int widths[] = {46, 88, 89, 77, 76, 61, 54, 60, 42, 70, 93, 88};
    for (int c = 0; c < 12; ++c)
        DBGrid1->setColumnWidth(c, widths[c] * 3 / 2);

    creditui::listWindowLayout(this, u"欠款流水号"_s, 25, &Label1, &ComboBox1,
                               {spSkinButton4, spSkinButton2, spSkinButton1, BitBtn9}, DBGrid1);

    connect(ComboBox1, &QComboBox::activated, this, &TFormqkbj::ComboBox1Change);
    connect(spSkinButton4, &QPushButton::clicked, this, &TFormqkbj::spSkinButton4Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormqkbj::spSkinButton2Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormqkbj::spSkinButton1Click);
    connect(BitBtn9, &QPushButton::clicked, this, [] { core::showHelp(17); });
}

void TFormqkbj::FormShow()
{
    fillNumbers();
    closeBill();
}

void TFormqkbj::fillNumbers()
{
    ComboBox1->clear();
    core::guarded([&] { ComboBox1->addItems(CreditSettlement::openBillNumbers(dbhouse().adoacccon, CreditKind::Arrears)); });
    ComboBox1->setCurrentIndex(-1);
}

void TFormqkbj::closeBill()
{
    bill().close();
    m_model->reload();
}

void TFormqkbj::ComboBox1Change()
{
    if (ComboBox1->currentIndex() < 0)
        return;
    core::guarded([&] { CreditSettlement::openBill(bill(), ComboBox1->currentText()); });
    m_model->reload();
    if (m_model->rowCount() > 0)
        DBGrid1->selectRow(0);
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
    bill().first();
    {
        TFormqrqkbj dialog(bill().text(u"reallsh"_s), this);
        if (dialog.showBill(bill(), u"xsje"_s))
            dialog.exec();
    }
    fillNumbers();
    closeBill();
}

// 预览: the chosen bill as it stands, unpaid.
void TFormqkbj::spSkinButton2Click()
{
    if (!bill().isOpen() || bill().isEmpty())
        return;
    bill().first();
    std::optional<checkout::PostedBill> unpaid;
    if (!core::guarded([&] { unpaid = checkout::BillReprint(dbhouse().adoacccon).bill(bill().text(u"reallsh"_s)); })
        || !unpaid)
        return;
    checkout::printBill(*unpaid, this);
}

void TFormqkbj::spSkinButton1Click()
{
    core::closeChildWindow(this);
}

void TFormqkbj::closeEvent(QCloseEvent *event)
{
    closeBill();
    event->accept();
}
