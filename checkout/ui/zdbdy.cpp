/*
 * Finds settled bills into the shared qqd1 dataset and reprints the selected one. A search runs
 * BillReprint::search on qqd1 with the three entry texts, then reloads the model that the grid
 * shows. Reprinting builds a ListedBill from the current dataset row and asks BillReprint for the
 * posted bill. It passes that bill to printBill with this window as parent. The window keeps no
 * search state of its own: the open dataset is the only link between the two buttons, and closing
 * the window closes it.
 */
#include "checkout/ui/zdbdy.h"

#include "checkout/reprint.h"
#include "checkout/ui/billforms.h"
#include "core/context.h"
#include "core/db/query.h"
#include "core/dbhouse.h"
#include "core/ui/controls.h"
#include "core/ui/datebox.h"
#include "core/ui/dbguard.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"
#include "core/ui/gridmodels.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const core::Look EntryEdit{.minimumSize = QSize(120, 0)};

// A named dataset owned by dbhouse. The model, both buttons and closeEvent all act on this one
// query object.
db::Query &qqd1() { return dbhouse().dataset(u"qqd1"_s); }

} // namespace

TFormzdbdy::TFormzdbdy(QWidget *parent) : core::ChildWindow(parent)
{
    setObjectName(u"Formzdbdy"_s);
    setWindowTitle(u"帐单补打印"_s);
    // buildGrid must run before the layout, which adds DBGrid1. The DateRange below needs the
    // edits and buttons that buildConditions creates.
    QWidget *conditions = buildConditions();
    buildGrid();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(conditions);
    layout->addWidget(DBGrid1, 1);

    m_dates = new DateRange(Edit2, BitBtn1, Edit3, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormzdbdy::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormzdbdy::BitBtn2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormzdbdy::spSkinButton3Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormzdbdy::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormzdbdy::spSkinButton2Click);
    resize(900, 560);
}

QWidget *TFormzdbdy::buildConditions()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(u"Panel1"_s);
    Edit1 = core::control<QLineEdit>(panel, u"Edit1"_s, {}, EntryEdit);
    Edit1->setMinimumWidth(170);
    Edit2 = core::control<QLineEdit>(panel, u"Edit2"_s, {}, EntryEdit);
    Edit3 = core::control<QLineEdit>(panel, u"Edit3"_s, {}, EntryEdit);
    BitBtn1 = core::control<QPushButton>(panel, u"BitBtn1"_s, u">>>"_s);
    BitBtn2 = core::control<QPushButton>(panel, u"BitBtn2"_s, u">>>"_s);
    for (QPushButton *b : {BitBtn1, BitBtn2})
        b->setFixedWidth(40);
    spSkinButton3 = core::control<QPushButton>(panel, u"spSkinButton3"_s, u"查询"_s);
    spSkinButton1 = core::control<QPushButton>(panel, u"spSkinButton1"_s, u"补打印"_s);
    spSkinButton2 = core::control<QPushButton>(panel, u"spSkinButton2"_s, u"返回"_s);

    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    // Each caption's label is given the first widget of its group as buddy. For example, 消费日期从
    // points to Edit2, not to its picker button.
    const QList<std::pair<QString, QList<QWidget *>>> fields{
        {u"结帐单号"_s, {Edit1}}, {u"消费日期从"_s, {Edit2, BitBtn1}}, {u"到"_s, {Edit3, BitBtn2}}};
    for (const auto &[caption, widgets] : fields) {
        auto *label = new QLabel(caption, panel);
        label->setBuddy(widgets.first());
        row->addWidget(label);
        for (QWidget *w : widgets)
            row->addWidget(w);
    }
    row->addSpacing(12);
    for (QPushButton *b : {spSkinButton3, spSkinButton1, spSkinButton2}) {
        b->setMinimumSize(86, 30);
        row->addWidget(b);
    }
    row->addStretch();
    return panel;
}

void TFormzdbdy::buildGrid()
{
    // The list order fixes the model's column indexes: 1 is djsj, 2 is jzsj and 9 is zdlsh, the
    // three columns widened at 476.
    m_model = new core::QueryModel(qqd1(),
                             {{u"fjh"_s, u"餐台号"_s},
                              {u"djsj"_s, u"就餐时间"_s, core::GridColumn::DateTime},
                              {u"jzsj"_s, u"结帐时间"_s, core::GridColumn::DateTime},
                              {u"zkhje"_s, u"总金额"_s, core::GridColumn::Money},
                              {u"Btje"_s, u"吧台金额"_s, core::GridColumn::Money},
                              {u"cbje"_s, u"厨部金额"_s, core::GridColumn::Money},
                              {u"qtje"_s, u"其它金额"_s, core::GridColumn::Money},
                              {u"rs"_s, u"人数"_s},
                              {u"fpje"_s, u"发票金额"_s, core::GridColumn::Money},
                              {u"zdlsh"_s, u"结帐单号"_s},
                              {u"jzfs"_s, u"结帐方式"_s},
                              {u"zjje"_s, u"赠卷金额"_s, core::GridColumn::Money},
                              {u"sgsryhje"_s, u"其它优惠金额"_s, core::GridColumn::Money},
                              {u"sgdh"_s, u"手工单号"_s}},
                             this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    core::setUpListGrid(DBGrid1, m_model, 96);
    for (int c : {1, 2, 9})
        DBGrid1->setColumnWidth(c, 150);
}

void TFormzdbdy::FormShow()
{
    core::maximiseChildFrame(this);
    Edit1->clear();
    m_dates->showToday();
    Edit1->setFocus();
}

void TFormzdbdy::BitBtn1Click()
{
    m_dates->pickFrom();
}

void TFormzdbdy::BitBtn2Click()
{
    m_dates->pickTo();
}

void TFormzdbdy::spSkinButton3Click()
{
    checkout::ReprintSearch outcome = checkout::ReprintSearch::NotFound;
    // guarded's result is ignored. If the search fails inside it, outcome stays NotFound, the
    // model is still reloaded and the not-found message is shown.
    core::guarded([&] { outcome = checkout::BillReprint::search(qqd1(), Edit1->text(), Edit2->text(), Edit3->text()); });
    m_model->reload();
    // Selecting the first row gives the reprint button a current row.
    if (m_model->rowCount() > 0)
        DBGrid1->selectRow(0);
    if (outcome != checkout::ReprintSearch::Found) {
        core::showPlain(checkout::BillReprint::messageFor(outcome));
        // Only a bad date moves focus, to the first date field. Other failures just show their
        // message.
        if (outcome == checkout::ReprintSearch::BadDate)
            Edit2->setFocus();
    }
}

// 补打印: the bill of the current row, on its form by the reprint's table.
void TFormzdbdy::spSkinButton1Click()
{
    if (!qqd1().isOpen() || qqd1().isEmpty())
        return;
    // A missing current index (-1) becomes row 0, and a row past the end becomes the last record.
    const int row = qBound(0, DBGrid1->currentIndex().row(), qqd1().recordCount() - 1);
    // The bill is identified from the dataset record at that row, not from the grid's cells.
    const checkout::ListedBill listed = checkout::ListedBill::fromRow(qqd1(), row);
    std::optional<checkout::PostedBill> bill;
    // If the reprint fails inside guarded, the method returns without printing.
    if (!core::guarded([&] { bill = checkout::BillReprint(dbhouse().adoacccon).reprint(listed); }))
        return;
    if (!bill) {
        // An empty result means the listed bill could not be read back, and the same text as a
        // failed search is shown.
        core::showPlain(checkout::BillReprint::messageFor(checkout::ReprintSearch::NotFound));
        return;
    }
    checkout::printBill(*bill, this);
}

void TFormzdbdy::spSkinButton2Click()
{
    core::closeChildWindow(this);
}

void TFormzdbdy::closeEvent(QCloseEvent *event)
{
    // Closing the shared dataset before the reload leaves the model with no rows.
    qqd1().close();
    m_model->reload();
    event->accept();
}
