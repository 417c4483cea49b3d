/*
 * One window class serves both the stock-in and the stock-out history. m_kind chooses the object
 * name, title, labels, columns, help page and the named dataset that list() returns. runQuery
 * gathers the condition fields into stock::HistoryConditions, has HistoryList open the dataset,
 * and reloads the grid model. Voiding a bill and deleting a line first check the selected row's
 * state and ask for confirmation, then hand the work to stock::StockHistory and run the list again
 * quietly. Printing previews the whole list, and closing the window closes the dataset.
 */
#include "stock_reports/ui/cprkcx.h"
#include "core/ui/controls.h"

#include "core/context.h"
#include "core/ui/datebox.h"
#include "platform/report/datasource.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "stock_reports/stocklists.h"
#include "stock_reports/ui/stockreports.h"
#include "stock_reports/ui/stockwindows.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using stock::SheetKind;

TStockHistoryWindow::TStockHistoryWindow(SheetKind kind, QWidget *parent) : core::ChildWindow(parent), m_kind(kind)
{
    // in selects every kind-specific text and column below.
    const bool in = kind == SheetKind::In;
    setObjectName(in ? QStringLiteral("Formcprkcx") : QStringLiteral("Formcpckcx"));
    setWindowTitle(in ? QStringLiteral("产品入库查询") : QStringLiteral("产品出库查询"));

    auto *box = new QGroupBox(QStringLiteral("查询条件"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    ComboBox1 = stock::categoryCombo(box);
    Edit1 = core::control<QLineEdit>(box, u"Edit1"_s, {}, {.minimumSize = QSize(150, 0)});
    Edit2 = core::control<QLineEdit>(box, u"Edit2"_s, {}, {.minimumSize = QSize(100, 0)});
    Edit3 = core::control<QLineEdit>(box, u"Edit3"_s, {}, {.minimumSize = QSize(100, 0)});
    Edit4 = core::control<QLineEdit>(box, u"Edit4"_s, {}, {.minimumSize = QSize(100, 0)});
    BitBtn1 = core::control<QPushButton>(box, "BitBtn1", QStringLiteral(">>>"), core::ListButton);
    BitBtn2 = core::control<QPushButton>(box, "BitBtn2", QStringLiteral(">>>"), core::ListButton);
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setMinimumSize(40, 26);
        b->setFixedWidth(44);
    }
    rb1 = new QRadioButton(in ? QStringLiteral("正常入库") : QStringLiteral("正常出库"), box);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb1->setChecked(true);
    rb2 = new QRadioButton(in ? QStringLiteral("入库作废") : QStringLiteral("出库作废"), box);
    rb2->setObjectName(QStringLiteral("rb2"));

    auto *grid = new QGridLayout(box);
    grid->addWidget(core::control<QLabel>(box, {}, u"产品类别"_s, {.buddy = ComboBox1}), 0, 0, Qt::AlignRight);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(core::control<QLabel>(box, {}, u"单据号"_s, {.buddy = Edit1}), 0, 2, Qt::AlignRight);
    grid->addWidget(Edit1, 0, 3);
    grid->addWidget(core::control<QLabel>(box, {}, u"拼音检索"_s, {.buddy = Edit4}), 0, 4, Qt::AlignRight);
    grid->addWidget(Edit4, 0, 5);
    grid->addWidget(core::control<QLabel>(box, {}, u"日期从"_s, {.buddy = Edit2}), 1, 0, Qt::AlignRight);
    auto *from = new QHBoxLayout;
    from->addWidget(Edit2, 1);
    from->addWidget(BitBtn1);
    grid->addLayout(from, 1, 1);
    grid->addWidget(core::control<QLabel>(box, {}, u"到"_s, {.buddy = Edit3}), 1, 2, Qt::AlignRight);
    auto *to = new QHBoxLayout;
    to->addWidget(Edit3, 1);
    to->addWidget(BitBtn2);
    grid->addLayout(to, 1, 3);
    auto *states = new QHBoxLayout;
    states->addWidget(rb1);
    states->addWidget(rb2);
    grid->addLayout(states, 1, 5);
    grid->setColumnStretch(6, 1);

    spSkinButton3 = core::control<QPushButton>(this, "spSkinButton3", QStringLiteral("查询"), core::ListButton);
    spSkinButton5 = core::control<QPushButton>(this, "spSkinButton5", QStringLiteral("删除一条记录"), core::ListButton);
    spSkinButton1 = core::control<QPushButton>(this, "spSkinButton1", QStringLiteral("打印"), core::ListButton);
    spSkinButton4 = core::control<QPushButton>(this, "spSkinButton4", in ? QStringLiteral("入库单整张作废")
                                                           : QStringLiteral("出库单整张作废"), core::ListButton);
    spSkinButton2 = core::control<QPushButton>(this, "spSkinButton2", QStringLiteral("返回"), core::ListButton);
    spSkinButton6 = core::control<QPushButton>(this, "spSkinButton6", QStringLiteral("帮助&H"), core::ListButton);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {spSkinButton3, spSkinButton5, spSkinButton1, spSkinButton4, spSkinButton2, spSkinButton6})
        buttons->addWidget(b);
    buttons->addStretch();

    QList<core::GridColumn> columns{stock::gridColumn("djh", "单据号"), stock::gridColumn("cplb", "产品类别"),
                              stock::gridColumn("xmmc", "项目名称"), stock::gridColumn("dw", "单位")};
    // Only the in list has the supplier column, and both lists end with the operator and the state
    // zt, which holds 作废 on void lines.
    if (in) {
        columns << stock::gridColumn("rksl", "入库数量") << stock::gridColumn("jhdj", "进货单价", core::GridColumn::Money)
                << stock::gridColumn("rkje", "入库金额", core::GridColumn::Money) << stock::gridColumn("gysmc", "供应商名称")
                << stock::gridColumn("rkrq", "入库日期", core::GridColumn::Date);
    } else {
        columns << stock::gridColumn("cksl", "出库数量") << stock::gridColumn("ckdj", "出库单价", core::GridColumn::Money)
                << stock::gridColumn("ckje", "出库金额", core::GridColumn::Money)
                << stock::gridColumn("ckrq", "出库日期", core::GridColumn::Date);
    }
    columns << stock::gridColumn("czy", "操作员") << stock::gridColumn("zt", "状态");
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // setUpStockGrid binds the grid to the kind's dataset and returns the model that is reloaded
    // after each query.
    m_model = stock::setUpStockGrid(DBGrid1, list(), columns);
    DBGrid1->setColumnWidth(0, 150);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(box);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1, 1);

    // DateRange ties each date edit to its >>> button; BitBtn1Click and BitBtn2Click only forward
    // to it.
    m_dates = new DateRange(Edit2, BitBtn1, Edit3, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &TStockHistoryWindow::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TStockHistoryWindow::BitBtn2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TStockHistoryWindow::spSkinButton3Click);
    connect(spSkinButton5, &QPushButton::clicked, this, &TStockHistoryWindow::spSkinButton5Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TStockHistoryWindow::spSkinButton1Click);
    connect(spSkinButton4, &QPushButton::clicked, this, &TStockHistoryWindow::spSkinButton4Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TStockHistoryWindow::spSkinButton2Click);
    connect(spSkinButton6, &QPushButton::clicked, this, [in] { core::showHelp(in ? 24 : 25); });
    resize(1100, 600);
}

db::Query &TStockHistoryWindow::list() const
{
    // The dataset is held by dbhouse under one name per kind, not by the window, and it stays open
    // between queries until closeEvent closes it.
    return dbhouse().dataset(m_kind == SheetKind::In ? QStringLiteral("cprkcx") : QStringLiteral("cpckcx"));
}

void TStockHistoryWindow::FormShow()
{
    QStringList categories;
    core::guarded([&] { categories = stock::StockRows(dbhouse().adoacccon).categories(); });
    stock::fillCategories(ComboBox1, categories);
    Edit1->clear();
    // Showing the window resets the bill number and the dates but runs no query.
    m_dates->showToday();
}

void TStockHistoryWindow::BitBtn1Click()
{
    m_dates->pickFrom();
}

void TStockHistoryWindow::BitBtn2Click()
{
    m_dates->pickTo();
}

void TStockHistoryWindow::runQuery(bool quiet)
{
    stock::HistoryConditions c;
    c.category = ComboBox1->currentText();
    c.billNo = Edit1->text();
    c.from = Edit2->text();
    c.to = Edit3->text();
    c.pinyin = Edit4->text();
    // rb2 asks for the void lines instead of the valid ones.
    c.voided = rb2->isChecked();
    stock::ListOutcome outcome = stock::ListOutcome::Found;
    QString badText;
    // If opening throws, the dataset is closed so no earlier result stays listed, and outcome
    // keeps its Found default, so neither message below is shown.
    if (!core::guarded([&] { outcome = stock::HistoryList::open(list(), m_kind, c, &badText); }))
        list().close();
    // The model is reloaded either way, so the grid follows the dataset.
    m_model->reload();
    // A bad date is always reported with the offending text, but an empty result only when not
    // quiet, so a requery after a void or delete that empties the list stays silent.
    if (outcome == stock::ListOutcome::BadDate || (outcome == stock::ListOutcome::NothingFound && !quiet))
        core::showPlain(stock::HistoryList::messageFor(outcome, badText));
    if (m_model->rowCount() > 0)
        DBGrid1->selectRow(0);
}

void TStockHistoryWindow::spSkinButton3Click()
{
    runQuery(false);
}

int TStockHistoryWindow::currentLine() const
{
    const db::Query &q = list();
    if (!q.isOpen() || q.isEmpty())
        return -1;
    return qBound(0, DBGrid1->currentIndex().row(), q.recordCount() - 1);
}

void TStockHistoryWindow::spSkinButton4Click()
{
    const int row = currentLine();
    if (row < 0)
        return;
    const QString bill = db::Query::textOf(list().valueAt(row, QStringLiteral("djh")));
    // Only the selected line's state is checked, and if that line is already void the bill is
    // refused before any question is asked.
    if (db::Query::textOf(list().valueAt(row, QStringLiteral("zt"))) == u"作废") {
        core::showPlain(stock::StockHistory::messageFor(stock::PostedOutcome::BillAlreadyVoid, m_kind));
        return;
    }
    const QString question = m_kind == SheetKind::In ? QStringLiteral("您确定要整张作废入库单号为:")
                                                     : QStringLiteral("您确定要整张作废出库单号为:");
    if (!core::askYesNo(question + bill + QStringLiteral(" 单据吗？")))
        return;
    const stock::PostedOutcome outcome = stock::StockHistory(dbhouse().adoacccon, m_kind).voidBill(bill);
    // Every outcome other than Ok is shown; only Failed stops here, while the others still run the
    // list again.
    if (outcome != stock::PostedOutcome::Ok) {
        core::showPlain(stock::StockHistory::messageFor(outcome, m_kind));
        if (outcome == stock::PostedOutcome::Failed)
            return;
    }
    runQuery(true);
}

void TStockHistoryWindow::spSkinButton5Click()
{
    const int row = currentLine();
    if (row < 0)
        return;
    if (db::Query::textOf(list().valueAt(row, QStringLiteral("zt"))) == u"作废") {
        core::showPlain(stock::StockHistory::messageFor(stock::PostedOutcome::LineAlreadyVoid, m_kind));
        return;
    }
    const QString name = db::Query::textOf(list().valueAt(row, QStringLiteral("xmmc")));
    if (!core::askYesNo(QStringLiteral("您确定要删除项目名称:") + name + QStringLiteral(" 的一条选中记录吗？")))
        return;
    // The line is deleted by its iid, not by its position in the grid.
    const qint64 iid = db::Query::integerOf(list().valueAt(row, QStringLiteral("iid")));
    const stock::PostedOutcome outcome = stock::StockHistory(dbhouse().adoacccon, m_kind).deleteLine(iid);
    if (outcome != stock::PostedOutcome::Ok) {
        core::showPlain(stock::StockHistory::messageFor(outcome, m_kind));
        if (outcome == stock::PostedOutcome::Failed)
            return;
    }
    runQuery(true);
}

void TStockHistoryWindow::spSkinButton1Click()
{
    // Nothing is printed from an empty or closed list; otherwise every listed line goes to the
    // preview, not just the selected one.
    if (currentLine() < 0)
        return;
    const report::FunctionData rows = stockreport::rows(list());
    stock::previewReport(stockreport::historyLayout(m_kind), rows, this);
}

void TStockHistoryWindow::spSkinButton2Click()
{
    core::closeChildWindow(this);
}

void TStockHistoryWindow::closeEvent(QCloseEvent *event)
{
    // The dataset is closed and the model reloaded, so the grid drops its rows.
    list().close();
    m_model->reload();
    event->accept();
}
