/*
 * Drives one dataset, qzhjz, shared through dbhouse: the grid's model reads it, reopenList reruns
 * it, and the no-result path and closeEvent close it. A search first hands the three entry fields
 * to BillReopening::find, and only a valid search stores the bill number and both date texts in
 * m_billNo, m_fromText and m_toText. reopenList then rebuilds the lines query from those stored
 * values and fills the summary from the returned header. Reopening takes its bill number from the
 * reallsh value of the selected dataset row, not from Edit1. It then reruns the stored search, so
 * the grid shows the state after the change.
 */
#include "checkout/ui/yjzbwjz.h"

#include "checkout/reopening.h"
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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using checkout::BillReopening;

namespace {

// Style for the search inputs. ShownEdit below is the read-only variant for values that only a
// search fills.
const core::Look EntryEdit{.minimumSize = QSize(120, 0)};
const core::Look ShownEdit{.minimumSize = QSize(120, 0), .readOnly = true};

// A named dataset owned by dbhouse, so every call returns the same query object that the grid's
// model reads.
db::Query &qzhjz() { return dbhouse().dataset(u"qzhjz"_s); }

} // namespace

TFormyjzbwjz::TFormyjzbwjz(QWidget *parent) : core::ChildWindow(parent)
{
    setObjectName(u"Formyjzbwjz"_s);
    setWindowTitle(u"已结帐单置未结帐"_s);

    // buildGrid must run before the layout, which adds DBGrid1. The DateRange at 54 needs Edit2,
    // BitBtn1, Edit3 and BitBtn2, which buildConditions creates.
    auto *conditions = new QWidget(this);
    buildConditions(conditions);
    auto *summary = new QWidget(this);
    buildSummary(summary);
    buildGrid();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(conditions);
    layout->addWidget(summary);
    layout->addWidget(DBGrid1, 1);

    m_dates = new DateRange(Edit2, BitBtn1, Edit3, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormyjzbwjz::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormyjzbwjz::BitBtn2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormyjzbwjz::spSkinButton3Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormyjzbwjz::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormyjzbwjz::spSkinButton2Click);
    resize(797, 576);
}

void TFormyjzbwjz::buildConditions(QWidget *panel)
{
    Label1 = core::control<QLabel>(panel, u"Label1"_s, u"结帐单号"_s);
    Edit1 = core::control<QLineEdit>(panel, u"Edit1"_s, {}, EntryEdit);
    Edit1->setMinimumWidth(170);
    Label2 = core::control<QLabel>(panel, u"Label2"_s, u"消费日期从"_s);
    Edit2 = core::control<QLineEdit>(panel, u"Edit2"_s, {}, EntryEdit);
    BitBtn1 = core::control<QPushButton>(panel, u"BitBtn1"_s, u">>>"_s);
    Label3 = core::control<QLabel>(panel, u"Label3"_s, u"到"_s);
    Edit3 = core::control<QLineEdit>(panel, u"Edit3"_s, {}, EntryEdit);
    BitBtn2 = core::control<QPushButton>(panel, u"BitBtn2"_s, u">>>"_s);
    for (QPushButton *b : {BitBtn1, BitBtn2})
        b->setFixedWidth(40);
    spSkinButton3 = core::control<QPushButton>(panel, u"spSkinButton3"_s, u"查询"_s);
    spSkinButton1 = core::control<QPushButton>(panel, u"spSkinButton1"_s, u"置未结帐状态"_s);
    spSkinButton2 = core::control<QPushButton>(panel, u"spSkinButton2"_s, u"返回"_s);
    for (QPushButton *b : {spSkinButton3, spSkinButton1, spSkinButton2})
        b->setMinimumSize(96, 30);

    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    // The element type is spelled out because the braced list mixes QLabel, QLineEdit and
    // QPushButton pointers, and a range-for over a plain braced list needs one deduced type.
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, Edit1, Label2, Edit2, BitBtn1, Label3, Edit3, BitBtn2})
        row->addWidget(w);
    row->addSpacing(12);
    for (QPushButton *b : {spSkinButton3, spSkinButton1, spSkinButton2})
        row->addWidget(b);
    row->addStretch();
}

void TFormyjzbwjz::buildSummary(QWidget *panel)
{
    Label4 = core::control<QLabel>(panel, u"Label4"_s, u"餐台号："_s);
    lcth = core::control<QLabel>(panel, u"lcth"_s);
    Label5 = core::control<QLabel>(panel, u"Label5"_s, u"实收金额："_s);
    lhj = core::control<QLabel>(panel, u"lhj"_s);
    for (QLabel *value : {lcth, lhj}) {
        value->setMinimumWidth(120);
        value->setStyleSheet(u"color: #0000ff; font-weight: bold;"_s);
    }
    Label6 = core::control<QLabel>(panel, u"Label6"_s, u"记帐方式："_s);
    Edit4 = core::control<QLineEdit>(panel, u"Edit4"_s, {}, ShownEdit);
    Label7 = core::control<QLabel>(panel, u"Label7"_s, u"优惠金额"_s);
    Edit5 = core::control<QLineEdit>(panel, u"Edit5"_s, {}, ShownEdit);
    Label8 = core::control<QLabel>(panel, u"Label8"_s, u"会员卡号"_s);
    Edit6 = core::control<QLineEdit>(panel, u"Edit6"_s, {}, ShownEdit);
    Label9 = core::control<QLabel>(panel, u"Label9"_s, u"赠卷金额"_s);
    Edit7 = core::control<QLineEdit>(panel, u"Edit7"_s, {}, ShownEdit);
    l8 = core::control<QLabel>(panel, u"l8"_s, u"赠卷金额不足补收金额"_s);
    Edit8 = core::control<QLineEdit>(panel, u"Edit8"_s, {}, ShownEdit);
    Label10 = core::control<QLabel>(panel, u"Label10"_s, u"发票金额"_s);
    Edit9 = core::control<QLineEdit>(panel, u"Edit9"_s, {}, ShownEdit);
    Label11 = core::control<QLabel>(panel, u"Label11"_s, u"会员余额"_s);
    Edit10 = core::control<QLineEdit>(panel, u"Edit10"_s, {}, ShownEdit);
    // The top-up pair stays hidden until a search finds a bill paid by 现金+赠卷.
    l8->hide();
    Edit8->hide();

    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setHorizontalSpacing(8);
    const QList<QList<QWidget *>> rows{
        {Label4, lcth, Label5, lhj, Label6, Edit4},
        {Label7, Edit5, Label8, Edit6, Label9, Edit7},
        {Label10, Edit9, Label11, Edit10, l8, Edit8},
    };
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c)
            grid->addWidget(rows.at(r).at(c), r, c, c % 2 == 0 ? Qt::AlignRight | Qt::AlignVCenter : Qt::Alignment());
    }
    // Widgets occupy columns 0–5, so stretching column 6 takes up the extra width and keeps the
    // fields packed at the left.
    grid->setColumnStretch(6, 1);
}

void TFormyjzbwjz::buildGrid()
{
    // The order of this list fixes the model's column indexes, which the hiding and widths below
    // rely on. Index 1 is fjh and index 2 is fjmc.
    m_model = new core::QueryModel(qzhjz(),
                             {{u"xh"_s, u"序号"_s, core::GridColumn::Text, true},
                              {u"fjh"_s, u"餐台编号"_s},
                              {u"fjmc"_s, u"餐台名称"_s},
                              {u"xmmc"_s, u"消费项目名称"_s},
                              {u"sl"_s, u"数量"_s},
                              {u"yfhdj"_s, u"销售价"_s, core::GridColumn::Money},
                              {u"xsje"_s, u"消费金额"_s, core::GridColumn::Money},
                              {u"zkd"_s, u"打几折"_s},
                              {u"zkhje"_s, u"打折后金额"_s, core::GridColumn::Money},
                              {u"jzsj"_s, u"记帐时间"_s, core::GridColumn::DateTime}},
                             this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    core::setUpListGrid(DBGrid1, m_model);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGrid1->setColumnHidden(1, true);
    DBGrid1->setColumnHidden(2, true);
    // One width per model column, in the same order. The zero entries are skipped, so the two
    // hidden columns keep whatever setUpListGrid gave them.
    const QList<int> widths{55, 0, 0, 148, 49, 77, 88, 57, 132, 142};
    for (int c = 0; c < widths.size(); ++c) {
        if (widths.at(c) > 0)
            DBGrid1->setColumnWidth(c, widths.at(c));
    }
}

void TFormyjzbwjz::FormShow()
{
    core::maximiseChildFrame(this);
    for (QLineEdit *e : {Edit1, Edit4, Edit5, Edit6, Edit7, Edit8})
        e->clear();
    // Edit8 shows 0 rather than blank, matching what the search and clearPanel leave in it.
    Edit8->setText(u"0"_s);
    m_dates->showToday();
    Edit1->setFocus();
}

void TFormyjzbwjz::BitBtn1Click()
{
    m_dates->pickFrom();
}

void TFormyjzbwjz::BitBtn2Click()
{
    m_dates->pickTo();
}

void TFormyjzbwjz::reopenList()
{
    // Parses the texts saved by the last valid search, not the current edits. A rerun after
    // reopening therefore lists the same search even if the fields were changed meanwhile.
    const std::optional<QDate> from = BillReopening::parseDate(m_fromText);
    const std::optional<QDate> to = BillReopening::parseDate(m_toText);
    core::guarded([&] {
        db::Query &q = qzhjz();
        BillReopening::linesStatement(q, m_billNo, from, to);
        q.open();
    });
    // The model is reloaded whatever guarded reports.
    m_model->reload();
    // Selecting the first row gives the reopen button a current row to read.
    if (m_model->rowCount() > 0)
        DBGrid1->selectRow(0);
}

// 查询: the bill's lines and its header values; the panel shows the fields
// that belong to its payment method.
void TFormyjzbwjz::spSkinButton3Click()
{
    Edit8->setText(u"0"_s);
    checkout::SettledBillSummary bill;
    checkout::SearchOutcome outcome = checkout::SearchOutcome::NotFound;
    // If the lookup fails inside guarded, the method returns with the panel and the stored search
    // unchanged.
    if (!core::guarded([&] {
            outcome = BillReopening(dbhouse().adoacccon, {}).find(Edit1->text(), Edit2->text(), Edit3->text(), &bill);
        }))
        return;
    if (outcome == checkout::SearchOutcome::EmptyBillNo || outcome == checkout::SearchOutcome::BadDate) {
        core::showPlain(BillReopening::messageFor(outcome));
        (outcome == checkout::SearchOutcome::EmptyBillNo ? Edit1 : Edit2)->setFocus();
        return;
    }
    // Saved only once the input passed validation. The bill number is kept trimmed, while the date
    // texts are kept as typed.
    m_billNo = Edit1->text().trimmed();
    m_fromText = Edit2->text();
    m_toText = Edit3->text();
    if (outcome == checkout::SearchOutcome::NotFound) {
        // Closing the shared dataset and reloading empties the grid, so it doesn't keep showing a
        // previous bill's lines.
        qzhjz().close();
        m_model->reload();
        lcth->clear();
        lhj->clear();
        core::showPlain(BillReopening::messageFor(outcome));
        return;
    }
    reopenList();
    lcth->setText(bill.firstTable);
    lhj->setText(bill.net.toPlainString());
    Edit4->setText(bill.method);
    Edit5->setText(bill.otherDiscount.toPlainString());
    Edit6->setText(bill.card);
    Edit7->setText(bill.vouchers.toPlainString());
    Edit9->setText(bill.invoice.toPlainString());
    Edit10->setText(bill.balance.toPlainString());

    // Both tests are exact text matches on the stored payment method.
    const bool signBill = bill.method == u"签单"_s;
    const bool vouchers = bill.method == u"现金+赠卷"_s;
    // For a sign bill Edit6 holds the unit code, so its caption changes. The balance pair is
    // hidden and its text forced to 0.
    Label8->setText(signBill ? u"单位编号"_s : u"会员卡号"_s);
    Label11->setVisible(!signBill);
    Edit10->setVisible(!signBill);
    if (signBill)
        Edit10->setText(u"0"_s);
    l8->setVisible(vouchers);
    Edit8->setVisible(vouchers);
    Edit8->setText(u"0"_s);
}

// 置未结帐状态: the bill the list shows, after the question. The reopening
// reads the bill itself; the list is run again whatever the outcome.
void TFormyjzbwjz::spSkinButton1Click()
{
    // Nothing to reopen unless a search has left the dataset open with rows.
    if (!qzhjz().isOpen() || qzhjz().isEmpty())
        return;
    // currentIndex().row() is -1 when no cell is current. Clamping gives row 0 in that case, and
    // qMin caps it at the last record: row 7 with 5 records reads record 4.
    const int row = qMax(0, DBGrid1->currentIndex().row());
    // The number comes from the dataset record's reallsh field, which the grid does not display.
    const QString billNo = db::Query::textOf(qzhjz().valueAt(qMin(row, qzhjz().recordCount() - 1), u"reallsh"_s));
    if (!core::askYesNo(BillReopening::question(billNo)))
        return;
    checkout::ReopenResult result;
    // If reopen fails inside guarded, the method returns without rerunning the list or clearing
    // the panel.
    if (!core::guarded([&] { result = BillReopening(dbhouse().adoacccon, checkout::ReopenDesk::fromContext()).reopen(billNo); }))
        return;
    reopenList();
    // Only a successful reopening clears the panel. For other outcomes the shown values stay
    // beside the refreshed list.
    if (result.outcome == checkout::ReopenOutcome::Reopened)
        clearPanel();
    core::showPlain(BillReopening::messageFor(result));
}

// Clears the read-only header fields only. Edit1 and the lcth and lhj labels keep their text.
void TFormyjzbwjz::clearPanel()
{
    for (QLineEdit *e : {Edit4, Edit5, Edit6, Edit7, Edit9, Edit10})
        e->clear();
    Edit8->setText(u"0"_s);
}

void TFormyjzbwjz::spSkinButton2Click()
{
    core::closeChildWindow(this);
}

void TFormyjzbwjz::closeEvent(QCloseEvent *event)
{
    // The shared dataset is closed before the reload so the model drops its rows. Then the event
    // is accepted and core::ReloadTableMap is called.
    qzhjz().close();
    m_model->reload();
    event->accept();
    core::ReloadTableMap();
}
