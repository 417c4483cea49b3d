/*
 * Builds the points windows: exchanging a member's points (积分兑换), listing exchanges with reversal
 * (积分兑换查询), and listing and exporting points earned by spending (消费积分生成查询). The exchange window
 * looks a card up into m_card, checks the request with cards::CardPoints::check, asks, and writes
 * through m_stale.write, which is handed showCardAgain and the clearing of the points field as its
 * two actions. The two list windows read their dates with requiredDates, build statements with the
 * cards query helpers and show rows through CardQueryWindow. The exchange list keeps its last
 * conditions in m_last, so a reversal rereads the same list and total.
 */
#include "cards/ui/pointswindows.h"
#include "core/ui/controls.h"
#include "cards/carddesk.h"
#include "cards/cardqueries.h"
#include "cards/ui/cardreports.h"
#include "cards/ui/cardwindows.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "core/ui/gridexport.h"
#include "core/ui/numerickeyfilter.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using cards::ExchangeOutcome;
using db::ColumnType;

namespace {
// Every statement in these windows uses the adoacccon connection.
db::Database &database()
{
    return dbhouse().adoacccon;
}

// A named line edit at least 200 pixels wide, read-only for the fields that only show a member.
QLineEdit *field(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(200);
    e->setReadOnly(readOnly);
    return e;
}

// Both dates required; a text that is not a date is named and refused.
bool requiredDates(QLineEdit *from, QLineEdit *to, QDate *fromDate, QDate *toDate)
{
    // One message covers either date being empty. Each date is then parsed in turn, and the first
    // bad one is named in the message; when only the second date is bad, *fromDate has already
    // been written.
    if (from->text().isEmpty() || to->text().isEmpty()) {
        core::showPlain(QStringLiteral("日期不能为空！"));
        return false;
    }
    for (auto [edit, date] : {std::pair{from, fromDate}, std::pair{to, toDate}}) {
        const cards::DateField f = cards::dateField(edit->text());
        if (f.bad || !f.date.isValid()) {
            core::showPlain(cards::badDateMessage(edit->text()));
            return false;
        }
        *date = f.date;
    }
    return true;
}
} // namespace

// ---------------------------------------------------------------------------
// 积分兑换

TFormjfdh::TFormjfdh(QWidget *parent)
    : core::ChildWindow(parent), m_points(database()), m_stale([this] { showCardAgain(); }, [this] { Edit7->clear(); })
{
    // Exchange window. The search group holds the card number and password with 查询; the member
    // group holds read-only fields; Edit7 and Edit8 take the points and a remark.
    setObjectName(QStringLiteral("Formjfdh"));
    setWindowTitle(QStringLiteral("积分兑换"));
    Edit1 = field(this, "Edit1");
    Edit2 = core::newPasswordEdit(QStringLiteral("Edit2"), 200, this);
    Edit3 = field(this, "Edit3", true);
    Edit4 = field(this, "Edit4", true);
    Edit5 = field(this, "Edit5", true);
    Edit6 = field(this, "Edit6", true);
    Edit7 = new NumberEdit(this, true);
    Edit7->setObjectName(QStringLiteral("Edit7"));
    Edit7->setMinimumWidth(200);
    // Edit7 refuses input with the same text that check gives for BadPoints.
    Edit7->setRefusalMessage(cards::CardPoints::messageFor(ExchangeOutcome::BadPoints));
    Edit8 = field(this, "Edit8");
    spSkinButton4 = core::control<QPushButton>(this, QStringLiteral("spSkinButton4"), QStringLiteral("查询"));
    spSkinButton1 = core::control<QPushButton>(this, QStringLiteral("spSkinButton1"), QStringLiteral("兑换"));
    spSkinButton2 = core::control<QPushButton>(this, QStringLiteral("spSkinButton2"), QStringLiteral("返回"));
    BitBtn9 = core::control<QPushButton>(this, QStringLiteral("BitBtn9"), QStringLiteral("帮助&H"));
    for (QPushButton *b : {spSkinButton4, spSkinButton1, spSkinButton2, BitBtn9})
        b->setMinimumSize(90, 32);

    auto *search = new QGroupBox(QStringLiteral("查询条件"), this);
    search->setObjectName(QStringLiteral("GroupBox1"));
    auto *searchForm = new QFormLayout(search);
    searchForm->addRow(QStringLiteral("会员卡号"), Edit1);
    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(Edit2);
    passwordRow->addWidget(spSkinButton4);
    searchForm->addRow(QStringLiteral("会员密码"), passwordRow);
    auto *hint = new QLabel(QStringLiteral("提示：如果会员没有密码则为空！"), search);
    hint->setObjectName(QStringLiteral("Label9"));
    core::paintRed(hint);
    searchForm->addRow(QString(), hint);

    auto *member = new QGroupBox(QStringLiteral("会员信息"), this);
    member->setObjectName(QStringLiteral("GroupBox2"));
    auto *memberForm = new QFormLayout(member);
    memberForm->addRow(QStringLiteral("会员名称"), Edit3);
    memberForm->addRow(QStringLiteral("联系电话"), Edit4);
    memberForm->addRow(QStringLiteral("联系地址"), Edit5);
    memberForm->addRow(QStringLiteral("可兑换积分"), Edit6);

    auto *exchange = new QFormLayout;
    exchange->addRow(QStringLiteral("准备兑换积分"), Edit7);
    exchange->addRow(QStringLiteral("备注"), Edit8);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(spSkinButton1);
    buttons->addWidget(spSkinButton2);
    buttons->addWidget(BitBtn9);
    buttons->addStretch();

    auto *column = new QVBoxLayout;
    column->addWidget(search);
    column->addWidget(member);
    column->addLayout(exchange);
    column->addLayout(buttons);
    column->addStretch();
    auto *outer = new QHBoxLayout(this);
    outer->addStretch();
    outer->addLayout(column);
    outer->addStretch();

    connect(spSkinButton4, &QPushButton::clicked, this, &TFormjfdh::spSkinButton4Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormjfdh::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, [this] { core::closeChildWindow(this); });
    connect(BitBtn9, &QPushButton::clicked, this, [] { core::showHelp(20); });
    // Enter chain: card to password to 查询, and points to remark; Enter in the remark starts the
    // exchange.
    connect(Edit1, &QLineEdit::returnPressed, Edit2, qOverload<>(&QWidget::setFocus));
    connect(Edit2, &QLineEdit::returnPressed, spSkinButton4, qOverload<>(&QWidget::setFocus));
    connect(Edit7, &QLineEdit::returnPressed, Edit8, qOverload<>(&QWidget::setFocus));
    connect(Edit8, &QLineEdit::returnPressed, this, &TFormjfdh::spSkinButton1Click);
    resize(760, 520);
}

void TFormjfdh::FormShow()
{
    // Clears the card fields and m_card, so an exchange cannot use a member from an earlier
    // showing.
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        e->clear();
    m_card = {};
    Edit1->setFocus();
}

void TFormjfdh::spSkinButton4Click()
{
    cards::PointsCard card;
    cards::PointsLookupOutcome outcome = cards::PointsLookupOutcome::NotFound;
    if (!core::guarded([&] { outcome = m_points.lookup(Edit1->text(), Edit2->text(), &card); }))
        return;
    // NeedPassword puts the focus in the password field; any other miss shows a plain message and
    // leaves the member fields as they were.
    if (outcome == cards::PointsLookupOutcome::NeedPassword) {
        cards::answer(cards::CardPoints::messageFor(outcome), {QString(), core::PromptIcon::None, Edit2});
        return;
    }
    if (outcome != cards::PointsLookupOutcome::Found) {
        core::showPlain(cards::CardPoints::messageFor(outcome));
        return;
    }
    showCard(card);
    // Only a successful lookup is reported to m_stale as a completed read.
    m_stale.readDone();
}

void TFormjfdh::showCard(const cards::PointsCard &card)
{
    // m_card is the member that the exchange request carries, not the text in the read-only
    // fields.
    m_card = card;
    Edit3->setText(card.holder);
    Edit4->setText(card.phone);
    Edit5->setText(card.address);
    Edit6->setText(cards::pointsText(card.points));
}

// The card as it is stored now: an exchange whose outcome is unknown may
// have taken its points.
void TFormjfdh::showCardAgain()
{
    // Called by m_stale outside core::guarded; only a Found result updates the fields, and any
    // other result leaves them as they are.
    cards::PointsCard card;
    if (m_points.lookup(Edit1->text(), Edit2->text(), &card) == cards::PointsLookupOutcome::Found)
        showCard(card);
}

void TFormjfdh::spSkinButton1Click()
{
    // Every exchange passes m_stale's gate before anything is read from the fields.
    if (!m_stale.readBeforeWrite())
        return;
    // The request joins the typed card number, the shown points balance, Edit7's number text, the
    // remark and m_card; check needs no database.
    const cards::ExchangeRequest request{Edit1->text(), Edit6->text(), Edit7->numberText(), Edit8->text(), m_card};
    const ExchangeOutcome refusal = cards::CardPoints::check(request);
    if (refusal != ExchangeOutcome::Exchanged) {
        // An empty card number and the three points refusals put the focus in the points field;
        // the other refusals give no focus widget.
        const bool toPoints = refusal == ExchangeOutcome::EmptyCardNo || refusal == ExchangeOutcome::EmptyPoints
                              || refusal == ExchangeOutcome::ZeroPoints || refusal == ExchangeOutcome::BadPoints;
        cards::answer(cards::CardPoints::messageFor(refusal), {QString(), core::PromptIcon::None, toPoints ? Edit7 : nullptr});
        return;
    }
    if (!core::askYesNo(cards::CardPoints::exchangeQuestion(Edit7->shownText()), QStringLiteral("询问")))
        return;
    cards::ExchangeResult result;
    // The exchange is written through m_stale with the current operator and time; a false return
    // ends the handler.
    if (!m_stale.write([&] { result = m_points.exchange(request, vars().CurrentOperator, core::now()); }))
        return;
    if (result.outcome != ExchangeOutcome::Exchanged) {
        core::showPlain(cards::CardPoints::messageFor(result.outcome));
        return;
    }
    // The success prompt is built from the result, then the card fields and m_card are cleared, as
    // in FormShow.
    core::ShowPrompt(cards::CardPoints::exchangedMessage(result));
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7})
        e->clear();
    m_card = {};
    Edit1->setFocus();
}

// ---------------------------------------------------------------------------
// 积分兑换查询

TFormjfdhcx::TFormjfdhcx(QWidget *parent)
    : CardQueryWindow(QStringLiteral("Formjfdhcx"), QStringLiteral("积分兑换查询"), true, parent),
      m_stale([this] { readListAgain(); })
{
    // Conditions on row 0: from date, to date and card number; rb1, the normal exchanges, is the
    // default state.
    Edit1 = conditionEdit("Edit1", QStringLiteral("日期从"), 0, 0);
    Edit2 = conditionEdit("Edit2", QStringLiteral("到"), 0, 1);
    Edit3 = conditionEdit("Edit3", QStringLiteral("会员卡号"), 0, 2);
    rb1 = new QRadioButton(QStringLiteral("正常"), this);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb2 = new QRadioButton(QStringLiteral("冲正"), this);
    rb2->setObjectName(QStringLiteral("rb2"));
    rb1->setChecked(true);
    auto *states = new QWidget(this);
    auto *statesRow = new QHBoxLayout(states);
    statesRow->setContentsMargins(0, 0, 0, 0);
    statesRow->addWidget(rb1);
    statesRow->addWidget(rb2);
    placeInPanel(states, 0, 9, 2);
    spSkinButton2 = actionButton("spSkinButton2", QStringLiteral("查询"));
    spSkinButton1 = actionButton("spSkinButton1", QStringLiteral("打印预览"));
    spSkinButton3 = actionButton("spSkinButton3", QStringLiteral("兑换冲正"));
    spSkinButton4 = actionButton("spSkinButton4", QStringLiteral("返回"));
    BitBtn1 = dateButton(Edit1, "BitBtn1", QStringLiteral(">>>"), Edit2);
    BitBtn2 = dateButton(Edit2, "BitBtn2", QStringLiteral(">>>"), Edit3);
    // One status panel, index 0, holds the total of exchanged points.
    setPanels({QStringLiteral("兑换积分合计")});
    finish(QStringLiteral("查询条件"), 1000, 600);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormjfdhcx::spSkinButton2Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormjfdhcx::spSkinButton1Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormjfdhcx::spSkinButton3Click);
    connect(spSkinButton4, &QPushButton::clicked, this, [this] { core::closeChildWindow(this); });
}

void TFormjfdhcx::FormShow()
{
    // Both dates start at today in yyyy-MM-dd form.
    const QString today = core::today().toString(QStringLiteral("yyyy-MM-dd"));
    Edit1->setText(today);
    Edit2->setText(today);
    Edit3->clear();
}

namespace {
const QList<cards::QueryColumn> &exchangeColumns()
{
    // Built once and shared by showList and readListAgain, so the first search and every reread
    // show the same columns.
    static const QList<cards::QueryColumn> columns{
        {"khkh", "卡号"}, {"khmc", "姓名"}, {"addr", "地址", ColumnType::Text, true},
        {"tell", "联系电话", ColumnType::Text, true}, {"bcdhjf", "本次兑换积分", ColumnType::Real},
        {"yjf", "余积分", ColumnType::Real}, {"bz", "状态"}, {"sm", "备注"}, {"czy", "操作员"},
        {"rq", "日期", ColumnType::DateTime}};
    return columns;
}
} // namespace

void TFormjfdhcx::showList(const cards::ExchangeConditions &c)
{
    db::Query statement(database());
    cards::exchangeStatement(statement, c);
    // Only a successful showRows counts as a read for m_stale.
    if (showRows(statement, exchangeColumns()))
        m_stale.readDone();
}

void TFormjfdhcx::spSkinButton2Click()
{
    cards::ExchangeConditions c;
    if (!requiredDates(Edit1, Edit2, &c.from, &c.to))
        return;
    c.cardNo = Edit3->text();
    c.reversed = rb2->isChecked();
    // The conditions are kept before the list is shown, so a later reversal rereads with them even
    // if this search finds nothing.
    m_last = c;
    showList(c);
    if (!hasRows()) {
        setPanelValue(0, QString());
        core::showPlain(QStringLiteral("没有查询到您需要的数据！"));
        clearRows();
        return;
    }
    double total = 0;
    // If the total query fails, total stays 0 and the panel shows pointsText(0).
    core::guarded([&] { total = cards::exchangeTotal(database(), c); });
    setPanelValue(0, cards::pointsText(total));
}

void TFormjfdhcx::spSkinButton1Click()
{
    // Preview only when the list has rows.
    if (hasRows())
        previewReport(cards::exchangesReport());
}

// 兑换冲正: the current exchange, when it is still valid.
void TFormjfdhcx::spSkinButton3Click()
{
    if (!m_stale.readBeforeWrite())
        return;
    // Nothing happens when there are no rows or the current row's state, trimmed, is already the
    // reversed state.
    if (!hasRows() || currentValue(QStringLiteral("bz")).toString().trimmed() == cards::CardPoints::Reversed)
        return;
    const qint64 iid = currentValue(QStringLiteral("iid")).toLongLong();
    const QString cardNo = currentValue(QStringLiteral("khkh")).toString();
    if (!core::askYesNo(cards::CardPoints::reversalQuestion(cardNo), QStringLiteral("询问")))
        return;
    cards::ReversalOutcome outcome = cards::ReversalOutcome::Failed;
    // A fresh CardPoints on the same connection reverses the row by its iid.
    if (!m_stale.write([&] { outcome = cards::CardPoints(database()).reverse(iid); }))
        return;
    const QString text = cards::CardPoints::messageFor(outcome);
    // A non-empty message ends the handler without a reread. An empty one rereads the list, and
    // only Reversed adds the success prompt.
    if (!text.isEmpty()) {
        core::showPlain(text);
        return;
    }
    showListAgain();
    if (outcome == cards::ReversalOutcome::Reversed)
        core::ShowPrompt(QStringLiteral("冲正成功！"));
}

// The list and its total again, with the last query's conditions.
void TFormjfdhcx::showListAgain()
{
    // The guarded form for this window's own use; m_stale calls readListAgain directly.
    core::guarded([&] { readListAgain(); });
}

// Rereads rows and total with m_last; unlike showList it does not report a read to m_stale, and
// the total query is not guarded here.
void TFormjfdhcx::readListAgain()
{
    db::Query statement(database());
    cards::exchangeStatement(statement, m_last);
    readRows(statement, exchangeColumns());
    setPanelValue(0, cards::pointsText(cards::exchangeTotal(database(), m_last)));
}

// ---------------------------------------------------------------------------
// 消费积分生成查询

TFormjfsc::TFormjfsc(QWidget *parent)
    : CardQueryWindow(QStringLiteral("Formjfsc"), QStringLiteral("消费积分生成查询"), true, parent)
{
    // Same condition layout as the exchange list, without state buttons; the panel holds the total
    // of points earned.
    Edit1 = conditionEdit("Edit1", QStringLiteral("日期从"), 0, 0);
    Edit2 = conditionEdit("Edit2", QStringLiteral("到"), 0, 1);
    Edit3 = conditionEdit("Edit3", QStringLiteral("会员卡号"), 0, 2);
    spSkinButton2 = actionButton("spSkinButton2", QStringLiteral("查询"));
    spSkinButton1 = actionButton("spSkinButton1", QStringLiteral("导出Excel"));
    spSkinButton4 = actionButton("spSkinButton4", QStringLiteral("返回"));
    setPanels({QStringLiteral("积分合计")});
    finish(QStringLiteral("查询条件"), 1000, 600);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormjfsc::spSkinButton2Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormjfsc::spSkinButton1Click);
    connect(spSkinButton4, &QPushButton::clicked, this, [this] { core::closeChildWindow(this); });
}

void TFormjfsc::FormShow()
{
    const QString today = core::today().toString(QStringLiteral("yyyy-MM-dd"));
    Edit1->setText(today);
    Edit2->setText(today);
    Edit3->clear();
    Edit1->setFocus();
}

bool TFormjfsc::readConditions(cards::EarnedConditions *c, bool)
{
    // Dates are required and the card number may be empty; the second argument is not read.
    if (!requiredDates(Edit1, Edit2, &c->from, &c->to))
        return false;
    c->cardNo = Edit3->text();
    return true;
}

void TFormjfsc::spSkinButton2Click()
{
    cards::EarnedConditions c;
    if (!readConditions(&c, true))
        return;
    db::Query statement(database());
    cards::earnedStatement(statement, c);
    if (!showRows(statement, {{"reallsh", "结帐单号"}, {"khkh", "会员卡号"}, {"khmc", "名称"},
                              {"bcjf", "本次积分", ColumnType::Real}, {"rq", "日期", ColumnType::DateTime},
                              {"czy", "操作员"}}))
        return;
    // An empty result clears the total panel before the message.
    if (!hasRows()) {
        setPanelValue(0, QString());
        core::showPlain(QStringLiteral("没有找到您需要的数据！"));
        return;
    }
    double total = 0;
    core::guarded([&] { total = cards::earnedTotal(database(), c); });
    setPanelValue(0, cards::pointsText(total));
}

// 导出Excel: card, name, bill, points, date, operator.
void TFormjfsc::spSkinButton1Click()
{
    cards::EarnedConditions c;
    if (!readConditions(&c, false))
        return;
    TRowDatas rows;
    if (!core::guarded([&] { rows = cards::earnedExportRows(database(), c); }))
        return;
    // A result of one row or none counts as no data; the rows go to a file the user chooses, named
    // from "消费积分生成明细".
    if (rows.size() <= 1) {
        setPanelValue(0, QString());
        core::showPlain(QStringLiteral("没有找到您需要的数据！"));
        return;
    }
    core::ExportRowsToChosenFile(rows, QStringLiteral("消费积分生成明细"));
}
