#include "checkout/ui/qdbj.h"

#include "checkout/creditsettlement.h"
#include "checkout/signbillunit.h"
#include "checkout/ui/creditlists.h"
#include "checkout/ui/qrjzbj.h"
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
using checkout::CreditSettlement;

namespace {
db::Query &bills() { return dbhouse().dataset(u"qdwbj"_s); }
} // namespace

TFormqdbj::TFormqdbj(QWidget *parent) : core::ChildWindow(parent)
{
    setObjectName(u"Formqdbj"_s);
    setWindowTitle(u"签单补交"_s);

    spSkinButton4 = core::control<QPushButton>(this, u"spSkinButton4"_s, u"补款"_s, core::ListButton);
    spSkinButton1 = core::control<QPushButton>(this, u"spSkinButton1"_s, u"返回"_s, core::ListButton);
    BitBtn9 = core::control<QPushButton>(this, u"BitBtn9"_s, u"帮助&H"_s, core::ListButton);
    DBGrid1 = core::control<QTableView>(this, u"DBGrid1"_s);
    m_model = core::setUpListGrid(DBGrid1, bills(), creditui::billColumns(u"挂帐时间"_s, u"zkhje"_s));
    for (int c = 0; c < 12; ++c)
        DBGrid1->setColumnWidth(c, c == 1 || c == 2 || c == 10 ? 150 : 96);

    creditui::listWindowLayout(this, u"挂帐单位"_s, 20, &Label1, &ComboBox1, {spSkinButton4, spSkinButton1, BitBtn9},
                               DBGrid1);

    connect(ComboBox1, &QComboBox::activated, this, &TFormqdbj::ComboBox1Change);
    connect(spSkinButton4, &QPushButton::clicked, this, &TFormqdbj::spSkinButton4Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormqdbj::spSkinButton1Click);
    connect(BitBtn9, &QPushButton::clicked, this, [] { core::showHelp(16); });
}

void TFormqdbj::FormShow()
{
    ComboBox1->clear();
    core::guarded([&] { ComboBox1->addItems(checkout::signBillUnitItems(dbhouse().adoacccon)); });
    ComboBox1->setCurrentIndex(-1);
    closeList();
}

void TFormqdbj::closeList()
{
    bills().close();
    m_model->reload();
}

void TFormqdbj::ComboBox1Change()
{
    if (ComboBox1->currentIndex() < 0)
        return;
    bills().close();
    core::guarded([&] { CreditSettlement::openSignedBills(bills(), ComboBox1->currentText()); });
    m_model->reload();
    if (m_model->rowCount() > 0)
        DBGrid1->selectRow(0);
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
    const int row = qMax(0, DBGrid1->currentIndex().row());
    bills().seek(row);
    const QString billNo = bills().text(u"reallsh"_s);
    if (!core::askYesNo(u"您确定要补款流水号为"_s + billNo, u"询问"_s))
        return;
    int result = QDialog::Rejected;
    {
        Tformqrjzbj dialog(billNo, this);
        if (dialog.showBill(bills(), u"zkhje"_s))
            result = dialog.exec();
    }
    if (result == QDialog::Accepted)
        closeList();
}

void TFormqdbj::spSkinButton1Click()
{
    core::closeChildWindow(this);
}

void TFormqdbj::closeEvent(QCloseEvent *event)
{
    closeList();
    event->accept();
}
