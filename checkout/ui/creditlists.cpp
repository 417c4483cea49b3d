/*
 * Builds the list window shared by credit bills: a choice box over a grid of bill rows, drawn from
 * a query the window does not own. Picking a choice closes the query, lets openChoice refill it,
 * reloads the grid model and selects the first row. Closing the window closes the query and
 * empties the grid. billColumns sets the twelve columns; the owing-time title and the
 * discounted-amount field vary per list.
 */
#include "checkout/ui/creditlists.h"

#include "core/db/query.h"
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

namespace creditui {

QList<core::GridColumn> billColumns(const QString &owingTitle, const QString &discountedField)
{
    return {{u"fjh"_s, u"餐台号"_s},
            {u"djsj"_s, u"就餐时间"_s, core::GridColumn::DateTime},
            {u"jzsj"_s, owingTitle, core::GridColumn::DateTime},
            {u"xsje"_s, u"消费金额"_s, core::GridColumn::Money},
            {discountedField, u"打折后金额"_s, core::GridColumn::Money},
            {u"btje"_s, u"吧台金额"_s, core::GridColumn::Money},
            {u"cbje"_s, u"厨部金额"_s, core::GridColumn::Money},
            {u"qtje"_s, u"其它金额"_s, core::GridColumn::Money},
            {u"rs"_s, u"人数"_s},
            {u"fpje"_s, u"发票金额"_s, core::GridColumn::Money},
            {u"reallsh"_s, u"结帐单号"_s},
            {u"sgdh"_s, u"手工单号"_s}};
}

CreditListWindow::CreditListWindow(db::Query &rows, const CreditListLook &look, QWidget *parent)
    : core::ChildWindow(parent), m_rows(rows), m_visibleChoices(look.visibleChoices)
{
    setObjectName(look.objectName);
    setWindowTitle(look.caption);
    Label1 = core::control<QLabel>(this, u"Label1"_s, look.choiceCaption);
    ComboBox1 = core::control<QComboBox>(this, u"ComboBox1"_s);
    spSkinButton4 = core::control<QPushButton>(this, u"spSkinButton4"_s, u"补款"_s, core::ListButton);
    spSkinButton1 = core::control<QPushButton>(this, u"spSkinButton1"_s, u"返回"_s, core::ListButton);
    BitBtn9 = core::control<QPushButton>(this, u"BitBtn9"_s, u"帮助&H"_s, core::ListButton);
    DBGrid1 = core::control<QTableView>(this, u"DBGrid1"_s);
    m_model = core::setUpListGrid(DBGrid1, m_rows, billColumns(look.owingTitle, look.discountedField));
    // Widths apply by position from the first column on; columns past the end of the list keep
    // their default width.
    for (int c = 0; c < look.columnWidths.size(); ++c)
        DBGrid1->setColumnWidth(c, look.columnWidths.at(c));
    connect(ComboBox1, &QComboBox::activated, this, &CreditListWindow::ComboBox1Change);
    connect(spSkinButton1, &QPushButton::clicked, this, &CreditListWindow::spSkinButton1Click);
    // The help context is copied into the lambda, so the look may be destroyed after construction.
    connect(BitBtn9, &QPushButton::clicked, this, [help = look.helpContext] { core::showHelp(help); });
}

void CreditListWindow::layOut(const QList<QPushButton *> &ownButtons)
{
    ComboBox1->setMaxVisibleItems(m_visibleChoices);
    ComboBox1->setMinimumWidth(240);
    auto *panel = new QHBoxLayout;
    panel->addWidget(Label1);
    panel->addWidget(ComboBox1);
    panel->addSpacing(12);
    // The buttons run in this order: 补款, the subclass's own buttons, 返回, then help.
    for (QPushButton *b : QList<QPushButton *>{spSkinButton4} + ownButtons + QList<QPushButton *>{spSkinButton1, BitBtn9})
        panel->addWidget(b);
    panel->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->addLayout(panel);
    // A stretch factor of 1 gives the grid all the spare height.
    layout->addWidget(DBGrid1, 1);
}

void CreditListWindow::closeList()
{
    m_rows.close();
    // Reloading after the close leaves the grid empty instead of showing rows from a closed query.
    m_model->reload();
}

void CreditListWindow::ComboBox1Change()
{
    if (ComboBox1->currentIndex() < 0)
        return;
    m_rows.close();
    // The model is reloaded even when openChoice throws, so the grid reflects whatever state the
    // query is left in.
    core::guarded([&] { openChoice(ComboBox1->currentText()); });
    m_model->reload();
    if (m_model->rowCount() > 0)
        DBGrid1->selectRow(0);
}

void CreditListWindow::spSkinButton1Click()
{
    core::closeChildWindow(this);
}

void CreditListWindow::closeEvent(QCloseEvent *event)
{
    closeList();
    event->accept();
}

} // namespace creditui
