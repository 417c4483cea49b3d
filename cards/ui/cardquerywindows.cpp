/*
 * Builds the seven card query windows declared in cardquerywindows.h and their click handlers.
 * Each constructor adds condition fields, date buttons and action buttons through CardQueryWindow,
 * names its status panels where it has any, and calls finish() before wiring its slots. A query
 * click reads the fields into a conditions struct and has cards/cardqueries.h fill a db::Query. It
 * passes that query to showRows() with the grid columns. Only when rows came back does it run a
 * separate totals or count query under core::guarded to fill the value panels. Print buttons
 * preview the shown rows, while export buttons read their rows afresh from the current fields.
 */
#include "cards/ui/cardquerywindows.h"
#include "cards/carddesk.h"
#include "cards/cardqueries.h"
#include "cards/ui/cardreports.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "core/ui/gridexport.h"
#include "core/ui/windowregistry.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using cards::QueryColumn;
using db::ColumnType;

namespace {

// Every statement, count and total in this file runs on this one connection of dbhouse().
db::Database &database()
{
    return dbhouse().adoacccon;
}

// Both date fields as dates; a text that is not a date is named and refused.
bool readDates(QLineEdit *from, QLineEdit *to, QDate *fromDate, QDate *toDate)
{
    // The from field is checked first. The loop stops at the first bad text, so the to date is
    // then left unwritten and the focus goes to the field at fault. A good from field is written
    // even when the to field is refused afterwards.
    for (auto [edit, date] : {std::pair{from, fromDate}, std::pair{to, toDate}}) {
        const cards::DateField f = cards::dateField(edit->text());
        if (f.bad) {
            core::showPlain(cards::badDateMessage(edit->text()));
            edit->setFocus();
            return false;
        }
        *date = f.date;
    }
    return true;
}

QString money(Money m)
{
    return cards::amountText(m);
}

// Enter in each line edit of the list moves the focus to the next member. The last member gets no
// connection, so {Edit1, Edit2, spSkinButton1} links Edit1 to Edit2 and Edit2 to the button, and
// Enter on Edit2's successor does nothing here.
void chainEnter(std::initializer_list<QWidget *> chain)
{
    const QList<QWidget *> list(chain);
    for (int i = 0; i + 1 < list.size(); ++i) {
        // A member that is not a QLineEdit has no returnPressed, so it only ever receives focus
        // and passes nothing on.
        if (auto *e = qobject_cast<QLineEdit *>(list.at(i)))
            QObject::connect(e, &QLineEdit::returnPressed, list.at(i + 1), qOverload<>(&QWidget::setFocus));
    }
}

// Wires the button to close its own window and returns the same button, so a constructor can wrap
// actionButton() in one expression.
QPushButton *closeButton(cards::CardQueryWindow *w, QPushButton *b)
{
    QObject::connect(b, &QPushButton::clicked, w, [w] { core::closeChildWindow(w); });
    return b;
}

} // namespace

// ---------------------------------------------------------------------------
// 办理卡新查询

TFormfkcx::TFormfkcx(QWidget *parent) : CardQueryWindow(QStringLiteral("Formfkcx"), QStringLiteral("办理卡新查询"), true, parent)
{
    Edit1 = conditionEdit("Edit1", QStringLiteral("卡号"), 0, 0);
    Edit2 = conditionEdit("Edit2", QStringLiteral("办卡日期>="), 0, 1);
    Edit3 = conditionEdit("Edit3", QStringLiteral("<="), 0, 2);
    Edit4 = conditionEdit("Edit4", QStringLiteral("操作员"), 1, 0);
    Edit5 = conditionEdit("Edit5", QStringLiteral("生日(格式如:12-11)"), 1, 1);
    Edit6 = conditionEdit("Edit6", QStringLiteral("分店"), 1, 2);
    BitBtn4 = dateButton(Edit2, "BitBtn4", QStringLiteral("..."), Edit3);
    BitBtn5 = dateButton(Edit3, "BitBtn5", QStringLiteral("..."));
    spSkinButton1 = actionButton("spSkinButton1", QStringLiteral("查询"));
    spSkinButton2 = actionButton("spSkinButton2", QStringLiteral("打印"));
    spSkinButton3 = actionButton("spSkinButton3", QStringLiteral("导出会员"));
    spSkinButton4 = closeButton(this, actionButton("spSkinButton4", QStringLiteral("返回")));
    // Fields, buttons and panels are all added before finish() lays the window out; the
    // connections follow it.
    setPanels({QStringLiteral("总发卡数")});
    finish(QStringLiteral("查询条件"), 1000, 600);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormfkcx::BitBtn1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormfkcx::BitBtn2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormfkcx::spSkinButton3Click);
    // Enter walks Edit1 to Edit2 to Edit3; Edit3 and the fields of the second row have no Enter
    // link.
    chainEnter({Edit1, Edit2, Edit3});
    // Edit5's focus-out goes through this window's eventFilter, which checks the birthday's
    // length.
    Edit5->installEventFilter(this);
}

namespace {
// Shared by the query and export clicks so both use the same conditions. It returns false when a
// date is refused, and c may then be partly filled.
bool issuedConditions(TFormfkcx *w, cards::IssuedCardConditions *c)
{
    if (!readDates(w->Edit2, w->Edit3, &c->from, &c->to))
        return false;
    c->cardPrefix = w->Edit1->text();
    c->operatorName = w->Edit4->text();
    c->birthday = w->Edit5->text();
    c->branch = w->Edit6->text();
    return true;
}
} // namespace

// The birthday must be five characters when given.
bool TFormfkcx::eventFilter(QObject *watched, QEvent *event)
{
    // Only a non-empty text whose length is not five is refused: "12-11" passes and "1-11" does
    // not. Only the length is checked, so any five characters pass. isVisible keeps the check from
    // firing while the window is hidden.
    if (watched == Edit5 && event->type() == QEvent::FocusOut && !Edit5->text().isEmpty()
        && Edit5->text().size() != 5 && isVisible()) {
        core::showPlain(QStringLiteral("生日输入格式不对,应输入像如下格式(12-11)长度为5位"));
        Edit5->setFocus();
    }
    // The event always goes on to the base filter, so the message does not swallow the focus
    // change.
    return CardQueryWindow::eventFilter(watched, event);
}

void TFormfkcx::BitBtn1Click()
{
    cards::IssuedCardConditions c;
    if (!issuedConditions(this, &c))
        return;
    db::Query statement(database());
    // showRows reports a database error itself, so a false result needs only a bare return.
    cards::issuedCardsStatement(statement, c);
    if (!showRows(statement, {{"khkh", "卡号"}, {"khmc", "姓名"}, {"cvalue", "存卡金额", ColumnType::Money},
                              {"ye", "可消费金额", ColumnType::Money}, {"csrq", "生日"}, {"klx", "会员类型"},
                              {"jsr", "操作员"}, {"bkrq", "日期", ColumnType::DateTime}, {"tell", "电话"},
                              {"kzk", "卡折扣", ColumnType::Real}, {"kbz", "储值卡否"}, {"fd", "分店"},
                              {"kbz", "储值卡否", ColumnType::Text, true}, {"bzsm", "备注"}}))
        return;
    // An empty result is not an error: showRows returns true and hasRows() tells the two cases
    // apart.
    if (!hasRows()) {
        core::showMessage(QStringLiteral("提示"), QStringLiteral("没有您需要查询的数据!"), core::PromptIcon::None);
        return;
    }
    // The count is a separate query. If it fails inside guarded, count keeps its 0 and the panel
    // shows 0 while the grid still holds rows.
    qint64 count = 0;
    core::guarded([&] { count = cards::issuedCardCount(database(), c); });
    setPanelValue(0, QString::number(count));
}

void TFormfkcx::BitBtn2Click()
{
    // Prints only after a query that found rows; otherwise the click does nothing.
    if (hasRows())
        previewReport(cards::issuedCardsReport());
}

// 导出会员: the cards of the current conditions to a worksheet.
void TFormfkcx::spSkinButton3Click()
{
    // Export needs a shown result, yet reads its rows afresh from the current fields, so fields
    // edited after the query change what is exported.
    if (!hasRows()) {
        core::showMessage(QStringLiteral("提示"), QStringLiteral("没有您需要查询的数据!"), core::PromptIcon::None);
        return;
    }
    cards::IssuedCardConditions c;
    if (!issuedConditions(this, &c))
        return;
    TRowDatas rows;
    // guarded returns false when the read fails, and the file dialog is then never opened.
    if (core::guarded([&] { rows = cards::issuedCardExportRows(database(), c); }))
        core::ExportRowsToChosenFile(rows, QStringLiteral("会员表"));
}

// ---------------------------------------------------------------------------
// 充值查询

TFormczcx::TFormczcx(QWidget *parent) : CardQueryWindow(QStringLiteral("Formczcx"), QStringLiteral("充值查询"), true, parent)
{
    Edit1 = conditionEdit("Edit1", QStringLiteral("卡号"), 0, 0);
    Edit2 = conditionEdit("Edit2", QStringLiteral("客户名称"), 0, 1);
    Edit5 = conditionEdit("Edit5", QStringLiteral("分店"), 0, 2);
    Edit3 = conditionEdit("Edit3", QStringLiteral("日期从"), 1, 0);
    Edit4 = conditionEdit("Edit4", QStringLiteral("到"), 1, 1);
    spSkinButton1 = actionButton("spSkinButton1", QStringLiteral("查询"));
    spSkinButton2 = actionButton("spSkinButton2", QStringLiteral("查询预览"));
    spSkinButton3 = closeButton(this, actionButton("spSkinButton3", QStringLiteral("返回")));
    BitBtn9 = actionButton("BitBtn9", QStringLiteral("帮助&H"));
    BitBtn3 = dateButton(Edit3, "BitBtn3", QStringLiteral("..."), Edit4);
    // The to date's button names the query button as the next widget, so the chain below ends on
    // the same button.
    BitBtn4 = dateButton(Edit4, "BitBtn4", QStringLiteral("..."), spSkinButton1);
    setPanels({QStringLiteral("发卡金额合计"), QStringLiteral("充值金额合计"), QStringLiteral("总金额合计")});
    finish(QStringLiteral("查询条件"), 1000, 600);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormczcx::BitBtn1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormczcx::BitBtn2Click);
    connect(BitBtn9, &QPushButton::clicked, this, [] { core::showHelp(33); });
    // Enter walks Edit1, Edit2, Edit3, Edit4 and the query button; the branch field Edit5 sits
    // outside the chain.
    chainEnter({Edit1, Edit2, Edit3, Edit4, spSkinButton1});
}

// Runs on the window's first show, so both date fields start at today's date in yyyy-MM-dd form.
void TFormczcx::FormShow()
{
    const QString today = core::today().toString(QStringLiteral("yyyy-MM-dd"));
    Edit3->setText(today);
    Edit4->setText(today);
}

void TFormczcx::BitBtn1Click()
{
    cards::RechargeConditions c;
    if (!readDates(Edit3, Edit4, &c.from, &c.to))
        return;
    c.cardPrefix = Edit1->text();
    c.holderPrefix = Edit2->text();
    c.branch = Edit5->text();
    db::Query statement(database());
    cards::rechargesStatement(statement, c);
    if (!showRows(statement, {{"czpzh", "凭证号"}, {"khkh", "客户号"}, {"khmc", "客户名称"},
                              {"xsje", "现收", ColumnType::Money}, {"czje", "可消费金额", ColumnType::Money},
                              {"yye", "原余额", ColumnType::Money}, {"xye", "现余额", ColumnType::Money},
                              {"czrq", "充值日期", ColumnType::DateTime}, {"jsr", "经手人"}, {"fd", "分店"}}))
        return;
    if (!hasRows()) {
        // nothingFound shows the message, sets the first value panel to "0", closes the grid and
        // focuses Edit1.
        nothingFound(Edit1);
        return;
    }
    cards::RechargeTotals t;
    // One query returns all three figures. total() derives the third panel from the issue and
    // recharge cash inside RechargeTotals. On failure t keeps its default values.
    core::guarded([&] { t = cards::rechargeTotals(database(), c); });
    setPanelValue(0, money(t.issueCash));
    setPanelValue(1, money(t.rechargeCash));
    setPanelValue(2, money(t.total()));
}

void TFormczcx::BitBtn2Click()
{
    if (hasRows())
        previewReport(cards::rechargesReport(core::now()));
}

// ---------------------------------------------------------------------------
// 退卡查询

TFormtkcx::TFormtkcx(QWidget *parent) : CardQueryWindow(QStringLiteral("Formtkcx"), QStringLiteral("退卡查询"), false, parent)
{
    Edit1 = conditionEdit("Edit1", QStringLiteral("卡号"), 0, 0, 160);
    spSkinButton1 = actionButton("spSkinButton1", QStringLiteral("查询"));
    spSkinButton2 = closeButton(this, actionButton("spSkinButton2", QStringLiteral("返回")));
    BitBtn9 = actionButton("BitBtn9", QStringLiteral("帮助&H"));
    setPanels({QStringLiteral("总记录数"), QStringLiteral("总金额")});
    finish(QStringLiteral("查询条件"), 720, 460);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormtkcx::BitBtn1Click);
    connect(BitBtn9, &QPushButton::clicked, this, [] { core::showHelp(41); });
}

void TFormtkcx::BitBtn1Click()
{
    // The card number is the only condition; this window reads no dates, so there is no early
    // return before the query.
    const cards::RefundConditions c{Edit1->text()};
    db::Query statement(database());
    cards::refundsStatement(statement, c);
    if (!showRows(statement, {{"khkh", "客户卡号"}, {"khmc", "名称"}, {"tkje", "金额", ColumnType::Money},
                              {"tkrq", "日期", ColumnType::DateTime}, {"czy", "操作员"}}))
        return;
    if (!hasRows()) {
        core::showPlain(Edit1->text().trimmed().isEmpty() ? QStringLiteral("没有您需要查询的数据")
                                                          : QStringLiteral("没有您需查询的数据"));
        return;
    }
    // Panel 0 gets the record count, and panel 1 gets the summed amount as money text.
    cards::CountAndSum t;
    core::guarded([&] { t = cards::refundTotals(database(), c); });
    setPanelValue(0, QString::number(t.count));
    setPanelValue(1, money(t.sum));
}

// ---------------------------------------------------------------------------
// 挂失查询

TFormgscx::TFormgscx(QWidget *parent) : CardQueryWindow(QStringLiteral("Formgscx"), QStringLiteral("挂失查询"), false, parent)
{
    Edit1 = conditionEdit("Edit1", QStringLiteral("卡号"), 0, 0, 160);
    Edit2 = conditionEdit("Edit2", QStringLiteral("身份证号"), 0, 1, 160);
    // Edit2 and its label are built, then hidden. Edit2's text is still passed to lossesStatement
    // below.
    Edit2->hide();
    // The label is found as the QLabel whose buddy is Edit2, since conditionEdit returns only the
    // edit.
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->buddy() == Edit2)
            label->hide();
    }
    spSkinButton1 = actionButton("spSkinButton1", QStringLiteral("查询"));
    spSkinButton2 = closeButton(this, actionButton("spSkinButton2", QStringLiteral("返回")));
    BitBtn9 = actionButton("BitBtn9", QStringLiteral("帮助&H"));
    finish(QStringLiteral("查询条件"), 560, 440);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormgscx::BitBtn1Click);
    connect(BitBtn9, &QPushButton::clicked, this, [] { core::showHelp(45); });
    // Enter in Edit1 moves to the query button rather than running it, while Enter in the hidden
    // Edit2 runs the query directly.
    connect(Edit1, &QLineEdit::returnPressed, spSkinButton1, qOverload<>(&QWidget::setFocus));
    connect(Edit2, &QLineEdit::returnPressed, this, &TFormgscx::BitBtn1Click);
}

void TFormgscx::BitBtn1Click()
{
    db::Query statement(database());
    cards::lossesStatement(statement, {Edit1->text(), Edit2->text()});
    if (!showRows(statement, {{"khkh", "卡号"}, {"sfzh", "姓名"}, {"gsflag", "挂失标志", ColumnType::Text, true}}))
        return;
    // This window has no panels, so an empty result only shows the message, empties the grid and
    // returns the focus to Edit1.
    if (!hasRows()) {
        core::showMessage(QStringLiteral("系统"), QStringLiteral("没有您需要查询的数据"), core::PromptIcon::None);
        clearRows();
        Edit1->setFocus();
    }
}

// ---------------------------------------------------------------------------
// 补卡查询

TFormbkcx::TFormbkcx(QWidget *parent) : CardQueryWindow(QStringLiteral("Formbkcx"), QStringLiteral("补卡查询"), false, parent)
{
    Edit1 = conditionEdit("Edit1", QStringLiteral("原卡号"), 0, 0);
    Edit2 = conditionEdit("Edit2", QStringLiteral("姓名"), 0, 1);
    spSkinButton1 = actionButton("spSkinButton1", QStringLiteral("查询"));
    spSkinButton2 = closeButton(this, actionButton("spSkinButton2", QStringLiteral("返回")));
    BitBtn9 = actionButton("BitBtn9", QStringLiteral("帮助&H"));
    finish(QStringLiteral("查询条件"), 720, 460);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormbkcx::BitBtn1Click);
    connect(BitBtn9, &QPushButton::clicked, this, [] { core::showHelp(37); });
}

void TFormbkcx::BitBtn1Click()
{
    db::Query statement(database());
    cards::reissuesStatement(statement, {Edit1->text(), Edit2->text()});
    if (!showRows(statement, {{"ybh", "原卡号"}, {"xbh", "换后卡号"}, {"khmc", "姓名"},
                              {"ye", "换卡时余额", ColumnType::Money}, {"hkrq", "换卡日期", ColumnType::DateTime}}))
        return;
    // Empty result: the message and an emptied grid; there are no panels to reset and the focus
    // stays where it was.
    if (!hasRows()) {
        core::showPlain(QStringLiteral("没有找到您需要的数据!"));
        clearRows();
    }
}

// ---------------------------------------------------------------------------
// 余额查询

TFormyecx::TFormyecx(QWidget *parent) : CardQueryWindow(QStringLiteral("Formyecx"), QStringLiteral("余额查询"), false, parent)
{
    Edit1 = conditionEdit("Edit1", QStringLiteral("卡号"), 0, 0);
    Edit2 = conditionEdit("Edit2", QStringLiteral("客户名称"), 0, 1);
    Edit3 = conditionEdit("Edit3", QStringLiteral("日期从"), 1, 0);
    Edit4 = conditionEdit("Edit4", QStringLiteral("到"), 1, 1);
    BitBtn3 = dateButton(Edit3, "BitBtn3", QStringLiteral("..."), Edit4);
    BitBtn4 = dateButton(Edit4, "BitBtn4", QStringLiteral("..."));
    auto *sort = new QGroupBox(QStringLiteral("排序"), this);
    sort->setObjectName(QStringLiteral("GroupBox2"));
    auto *sortRow = new QHBoxLayout(sort);
    // The QButtonGroup makes the four sort buttons exclusive.
    auto *group = new QButtonGroup(this);
    // i starts at 1 and is read before its post-increment. On the first pass the button takes
    // texts[0], is named RadioButton1, and i becomes 2.
    int i = 1;
    for (QRadioButton **b : {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4}) {
        static const char *const texts[] = {"卡号", "总充值", "余额", "办卡日期"};
        *b = new QRadioButton(QString::fromUtf8(texts[i - 1]), sort);
        (*b)->setObjectName(QStringLiteral("RadioButton%1").arg(i++));
        group->addButton(*b);
        sortRow->addWidget(*b);
    }
    // With RadioButton1 checked, the default order is by card number, which is also the fallback
    // in BitBtn1Click.
    RadioButton1->setChecked(true);
    // The sort group goes into row 0 of the panel grid, spanning three columns from column 6.
    placeInPanel(sort, 0, 6, 3);
    spSkinButton1 = actionButton("spSkinButton1", QStringLiteral("查询"));
    spSkinButton2 = actionButton("spSkinButton2", QStringLiteral("打印"));
    spSkinButton3 = closeButton(this, actionButton("spSkinButton3", QStringLiteral("返回")));
    BitBtn9 = actionButton("BitBtn9", QStringLiteral("帮助&H"));
    setPanels({QStringLiteral("充值合计"), QStringLiteral("余额合计")});
    finish(QStringLiteral("查询条件"), 960, 560);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormyecx::BitBtn1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormyecx::BitBtn2Click);
    connect(BitBtn9, &QPushButton::clicked, this, [] { core::showHelp(35); });
    chainEnter({Edit1, Edit2, Edit3, Edit4});
    // chainEnter leaves Edit4, the last member, unlinked, so this connection is what makes Enter
    // in the to date run the query.
    connect(Edit4, &QLineEdit::returnPressed, this, &TFormyecx::BitBtn1Click);
}

void TFormyecx::BitBtn1Click()
{
    cards::BalanceConditions c;
    if (!readDates(Edit3, Edit4, &c.from, &c.to))
        return;
    c.cardPrefix = Edit1->text();
    c.holderPrefix = Edit2->text();
    // The first checked button wins, in the order 2, 3, 4. RadioButton1, or no checked button,
    // gives CardNo.
    c.order = RadioButton2->isChecked()   ? cards::BalanceOrder::TotalDesc
              : RadioButton3->isChecked() ? cards::BalanceOrder::BalanceDesc
              : RadioButton4->isChecked() ? cards::BalanceOrder::IssueTime
                                          : cards::BalanceOrder::CardNo;
    db::Query statement(database());
    cards::balancesStatement(statement, c);
    if (!showRows(statement, {{"khkh", "卡号"}, {"khmc", "客户名称"}, {"sfzh", "身份证", ColumnType::Text, true},
                              {"cvalue", "总充值", ColumnType::Money}, {"ye", "余额", ColumnType::Money},
                              {"bkrq", "办卡日期", ColumnType::DateTime}}))
        return;
    if (!hasRows()) {
        nothingFound(Edit1);
        return;
    }
    cards::BalanceTotals t;
    // One query gives both sums. Panel 0 gets the total recharged and panel 1 the balance; a
    // failure leaves t at its defaults.
    core::guarded([&] { t = cards::balanceTotals(database(), c); });
    setPanelValue(0, money(t.total));
    setPanelValue(1, money(t.balance));
}

void TFormyecx::BitBtn2Click()
{
    if (hasRows())
        previewReport(cards::balancesReport(core::today()));
}

// ---------------------------------------------------------------------------
// 生日查询

TFormsrcx::TFormsrcx(QWidget *parent) : CardQueryWindow(QStringLiteral("Formsrcx"), QStringLiteral("生日查询"), false, parent)
{
    Edit1 = conditionEdit("Edit1", QStringLiteral("日期从"), 0, 0, 90);
    Edit2 = conditionEdit("Edit2", QStringLiteral("到"), 0, 1, 90);
    // Both buttons use the MM-dd form, matching the month-day text that FormShow puts in the
    // fields.
    BitBtn3 = dateButton(Edit1, "BitBtn3", QStringLiteral(">>>"), Edit2, QStringLiteral("MM-dd"));
    BitBtn4 = dateButton(Edit2, "BitBtn4", QStringLiteral(">>>"), nullptr, QStringLiteral("MM-dd"));
    spSkinButton1 = actionButton("spSkinButton1", QStringLiteral("查询"));
    spSkinButton2 = actionButton("spSkinButton2", QStringLiteral("数据导出"));
    spSkinButton3 = closeButton(this, actionButton("spSkinButton3", QStringLiteral("返回")));
    BitBtn9 = actionButton("BitBtn9", QStringLiteral("帮助&H"));
    setPanels({QStringLiteral("总人数")});
    finish(QStringLiteral("查询条件"), 720, 480);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormsrcx::BitBtn1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormsrcx::spSkinButton2Click);
    connect(BitBtn9, &QPushButton::clicked, this, [] { core::showHelp(36); });
}

void TFormsrcx::FormShow()
{
    const QString today = core::today().toString(QStringLiteral("MM-dd"));
    Edit1->setText(today);
    Edit2->setText(today);
}

void TFormsrcx::BitBtn1Click()
{
    // A missing bound makes the click do nothing, without any message.
    if (Edit1->text().isEmpty() || Edit2->text().isEmpty())
        return;
    const cards::BirthdayConditions c{Edit1->text(), Edit2->text()};
    db::Query statement(database());
    cards::birthdaysStatement(statement, c);
    if (!showRows(statement, {{"khkh", "卡号"}, {"khmc", "客户名称"}, {"tell", "联系电话"}, {"csrq", "生日"}}))
        return;
    // Unlike the recharge and balance windows, this one resets its count panel to "0" itself and
    // empties the grid.
    if (!hasRows()) {
        core::showPlain(QStringLiteral("没有找到您需要的数据!"));
        setPanelValue(0, QStringLiteral("0"));
        clearRows();
        return;
    }
    qint64 count = 0;
    core::guarded([&] { count = cards::birthdayCount(database(), c); });
    setPanelValue(0, QString::number(count));
}

// 数据导出: the birthdays of the current fields to a worksheet.
void TFormsrcx::spSkinButton2Click()
{
    TRowDatas rows;
    // The export reads the birthdays again from the two fields and does not depend on the grid.
    if (!core::guarded([&] { rows = cards::birthdayExportRows(database(), {Edit1->text(), Edit2->text()}); }))
        return;
    // A read of one row or none is refused, so a single returned row counts as nothing to export.
    if (rows.size() <= 1) {
        core::showPlain(QStringLiteral("请先点击查询!"));
        return;
    }
    core::ExportRowsToChosenFile(rows, QStringLiteral("会员生日"));
}
