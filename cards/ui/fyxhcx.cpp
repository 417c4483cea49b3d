/*
 * Member consumption query window. FormShow sets both dates to today and clears the card number.
 * 查询 checks the dates, fills cards::ConsumptionConditions and lets cards::consumptionStatement
 * write the query. It shows the rows through CardQueryWindow::showRows and then puts the totals
 * from cards::consumptionTotals in two status panels. 打印预览 and 消费明细 act on the rows already shown,
 * so they do nothing until a query has returned rows.
 */
#include "cards/ui/fyxhcx.h"
#include "core/ui/billlineview.h"
#include "cards/carddesk.h"
#include "cards/cardqueries.h"
#include "cards/ui/cardreports.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

using db::ColumnType;

namespace {
// Every query, total and line count in this window uses this one connection.
db::Database &database()
{
    return dbhouse().adoacccon;
}

} // namespace

TFormfyxhcx::TFormfyxhcx(QWidget *parent)
    : CardQueryWindow(QStringLiteral("Formfyxhcx"), QStringLiteral("Formfyxhcx"), true, parent)
{
    Edit1 = conditionEdit("Edit1", QStringLiteral("日期从"), 0, 0);
    Edit2 = conditionEdit("Edit2", QStringLiteral("到"), 0, 1);
    Edit3 = conditionEdit("Edit3", QStringLiteral("卡号"), 0, 2);
    BitBtn1 = dateButton(Edit1, "BitBtn1", QStringLiteral(">>>"), Edit2);
    BitBtn2 = dateButton(Edit2, "BitBtn2", QStringLiteral(">>>"), Edit3);
    spSkinButton2 = actionButton("spSkinButton2", QStringLiteral("查询"));
    spSkinButton1 = actionButton("spSkinButton1", QStringLiteral("打印预览"));
    spSkinButton3 = actionButton("spSkinButton3", QStringLiteral("消费明细"));
    spSkinButton4 = actionButton("spSkinButton4", QStringLiteral("返回"));
    setPanels({QStringLiteral("消费金额合计："), QStringLiteral("折扣后金额合计：")});
    finish(QStringLiteral("查询条件"), 1100, 600);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormfyxhcx::spSkinButton2Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormfyxhcx::spSkinButton1Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormfyxhcx::spSkinButton3Click);
    connect(spSkinButton4, &QPushButton::clicked, this, [this] { core::closeChildWindow(this); });
    // Double-clicking a row does the same as 消费明细.
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFormfyxhcx::spSkinButton3Click);
}

void TFormfyxhcx::FormShow()
{
    // A fresh showing queries the current day for all cards; dates are written as yyyy-MM-dd.
    const QString today = core::today().toString(QStringLiteral("yyyy-MM-dd"));
    Edit1->setText(today);
    Edit2->setText(today);
    Edit3->clear();
}

void TFormfyxhcx::spSkinButton2Click()
{
    // A blank date gets its own message before any parsing, so the bad-date message only ever
    // names typed text.
    if (Edit1->text().isEmpty() || Edit2->text().isEmpty()) {
        core::showPlain(QStringLiteral("日期不能为空！"));
        return;
    }
    cards::ConsumptionConditions c;
    // Both dates go through one loop: each text is parsed by cards::dateField; the first bad one
    // stops the query with a message naming it, and otherwise its date is written through the
    // pointer into c.from or c.to.
    for (auto [edit, date] : {std::pair{Edit1, &c.from}, std::pair{Edit2, &c.to}}) {
        const cards::DateField f = cards::dateField(edit->text());
        if (f.bad) {
            core::showPlain(cards::badDateMessage(edit->text()));
            return;
        }
        *date = f.date;
    }
    // The card number is passed as typed, empty included; consumptionStatement decides how it
    // narrows the rows.
    c.cardNo = Edit3->text();
    db::Query statement(database());
    cards::consumptionStatement(statement, c);
    // Each column is given as field, title and optional type; iid is the only one with a fourth
    // argument. A false return from showRows ends the click before the totals.
    if (!showRows(statement, {{"iid", "iid", ColumnType::BigInt, true}, {"xhpzh", "自动流水号"}, {"khkh", "会员卡号"},
                              {"khmc", "会员名称"}, {"xhje", "消费金额", ColumnType::Money}, {"kzk", "打几折", ColumnType::Real},
                              {"yhhje", "折扣后金额", ColumnType::Money}, {"xye", "会员现余额", ColumnType::Money},
                              {"yye", "会员原余额", ColumnType::Money}, {"kbz", "是否储值卡"},
                              {"drq", "消费日期", ColumnType::DateTime}, {"jsr", "操作员"}}))
        return;
    // The grid is cleared after the message, so rows from earlier conditions are not left on
    // screen.
    if (!hasRows()) {
        core::showPlain(QStringLiteral("没有查询到您需要的数据！"));
        clearRows();
        return;
    }
    cards::ConsumptionTotals t;
    // The result of guarded is not checked; the panels are filled from t in either case.
    core::guarded([&] { t = cards::consumptionTotals(database(), c); });
    setPanelValue(0, cards::amountText(t.amount));
    setPanelValue(1, cards::amountText(t.discounted));
}

void TFormfyxhcx::spSkinButton1Click()
{
    if (hasRows())
        previewReport(cards::consumptionReport());
}

// 消费明细: the lines of the selected bill.
void TFormfyxhcx::spSkinButton3Click()
{
    // The bill number comes from the xhpzh column of the current row. Its lines are counted first,
    // so a bill without lines gets a message instead of an empty view.
    if (!hasRows())
        return;
    const QString serial = currentValue(QStringLiteral("xhpzh")).toString();
    qint64 lines = 0;
    if (!core::guarded([&] { lines = cards::billLineCount(database(), serial); }))
        return;
    if (lines == 0) {
        core::showPlain(QStringLiteral("没有找到您需要的数据！"));
        return;
    }
    // The program installs the settled-bill line view at start-up.
    core::showBillLines(serial, this);
}
