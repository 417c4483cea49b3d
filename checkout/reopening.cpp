#include "checkout/reopening.h"
#include "core/db/datespan.h"
#include "cards/cardpoints.h"
#include "cards/cardreissue.h"

#include "checkout/cashierdesk.h"
#include "checkout/posting.h"
#include "core/context.h"
#include "core/log.h"
#include "core/db/database.h"
#include "core/db/query.h"
#include "core/db/transaction.h"
#include "core/schema/schema.h"
#include "core/preparedtables.h"
#include "tables/tablestate.h"

#include <QHash>
#include <QList>

using namespace Qt::StringLiterals;

namespace checkout {

namespace {

const QString StoredValueMethod = u"储值卡结帐"_s;
const QString DiscountCardMethod = u"非储值卡结帐"_s;
const QString Paid = u"是"_s;
const QString Expr = u"expr1001"_s;

} // namespace

ReopenDesk ReopenDesk::fromContext()
{
    ReopenDesk desk;
    desk.now = core::now();
    desk.stockMode = vars().StockMode == u"是"_s;
    return desk;
}

struct BillReopening::Bill {
    struct Line {
        qint64 iid = 0;
        QString fjh, zdlsh, sgdh, fwy;
        qint64 rs = 0;
        QDateTime djsj;
        Money yfhdj, zkdj;
        bool zkdjNull = true;
        double zkd = 10;
    };

    QString number;
    qint64 headerIid = 0;
    QString method;
    QString card;
    Money due;
    QDateTime settledAt;
    QString firstTable;  // the header's fjh
    QList<Line> lines;   // by iid
    QStringList tables;  // the header's table first, then in the order of the lines
};

BillReopening::BillReopening(db::Database &database, ReopenDesk desk) : m_db(database), m_desk(std::move(desk)) {}

ReopenResult BillReopening::reopen(const QString &billNo)
{
    struct Attempted {
        ReopenResult result;
        Bill bill;
    };
    const auto end = db::runTransaction(
        m_db, billNo.trimmed(),
        [this](const QString &number) -> db::Attempt<Attempted> {
            Attempted a;
            a.bill.number = number;
            a.result.outcome = write(a.bill, a.result);
            return {a, a.result.outcome == ReopenOutcome::Reopened};
        });
    ReopenResult result;
    if (end.error) {
        result.outcome = end.ending == db::Ending::Unknown ? ReopenOutcome::OutcomeUnknown : ReopenOutcome::Failed;
        result.error = db::logCaught(lcPosting, u"reopening a settled bill"_s, *end.error);
        result.connectionMessage = db::failureMessage(end, QString());
        return result;
    }
    result = end.result.result;
    if (end.ending == db::Ending::Committed)
        result.tables = end.result.bill.tables;
    return result;
}

// The reopening's writes, taking the rows in the order of
// core/db/transaction.h: the tables' turns and rows, the bill, the lines,
// the card, the stock.
ReopenOutcome BillReopening::write(Bill &bill, ReopenResult &result)
{
    if (!readHeader(bill, result))
        return result.outcome;
    readLines(bill);
    takeTables(bill);
    if (!claim(bill, result) || !occupyTables(bill, result))
        return result.outcome;
    restoreLines(bill);
    removeCommission(bill);
    if (!reverseCard(bill, result))
        return result.outcome;
    restoreStock(bill);
    deleteSettledLines(bill);
    return ReopenOutcome::Reopened;
}

// The header as it is stored; nothing is written yet.
bool BillReopening::readHeader(Bill &bill, ReopenResult &result)
{
    db::Query q(m_db);
    q.setSql(u"select iid, jzfs, khkh, zkhje, sfybz, jzsj, fjh from ftxhhzb where reallsh= :reallsh"_s);
    q.setParam(u"reallsh"_s, bill.number);
    q.open();
    if (bill.number.isEmpty() || q.isEmpty()) {
        result.outcome = ReopenOutcome::NoBill;
        return false;
    }
    if (q.text(u"sfybz"_s).trimmed() == Paid) {
        result.outcome = ReopenOutcome::CreditSettled;
        return false;
    }
    bill.headerIid = q.integer(u"iid"_s);
    bill.method = q.text(u"jzfs"_s).trimmed();
    bill.card = q.text(u"khkh"_s).trimmed();
    bill.due = q.money(u"zkhje"_s);
    bill.settledAt = q.dateTime(u"jzsj"_s);
    bill.firstTable = q.text(u"fjh"_s).trimmed();
    return true;
}

// The turns of the bill's tables and their rows, in table-number order,
// before the bill is claimed.
void BillReopening::takeTables(const Bill &bill)
{
    QStringList numbers = bill.tables;
    numbers.sort();
    QStringList markers;
    QVariantHash params;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        core::takeTableTurn(m_db, numbers.at(i));
        markers << u":t%1"_s.arg(i);
        params.insert(u"t%1"_s.arg(i), numbers.at(i));
    }
    if (!numbers.isEmpty())
        db::lockRows(m_db, u"ftb"_s, u"fjh"_s, u"fjh in (%1)"_s.arg(markers.join(u',')), params);
}

// claim: the header, deleted only while it is there and not paid since. Of
// two desks reopening one bill, the second waits at the tables and then
// finds nothing.
bool BillReopening::claim(Bill &bill, ReopenResult &result)
{
    db::Query q(m_db);
    q.setSql(u"delete from ftxhhzb where iid= :iid and (sfybz is null or sfybz <> :paid)"_s);
    q.setParam(u"iid"_s, bill.headerIid);
    q.setParam(u"paid"_s, Paid);
    if (q.exec() != 1) {
        // Another desk came first (PostgreSQL lets this one read the header
        // before that desk committed): its paying the bill or its reopening.
        result.outcome = paidSince(bill.headerIid) ? ReopenOutcome::CreditSettled : ReopenOutcome::NoBill;
        return false;
    }
    // The bill's settled lines with it, deleted only after the stock has
    // read them.
    db::lockRows(m_db, u"ftxhmxb"_s, u"iid"_s, u"reallsh= :reallsh"_s, {{u"reallsh"_s, bill.number}});
    return true;
}

bool BillReopening::paidSince(qint64 headerIid)
{
    db::Query q(m_db);
    q.setSql(u"select sfybz from ftxhhzb where iid= :iid"_s);
    q.setParam(u"iid"_s, headerIid);
    q.open();
    return !q.isEmpty() && q.text(u"sfybz"_s).trimmed() == Paid;
}

void BillReopening::readLines(Bill &bill)
{
    db::Query q(m_db);
    q.setSql(u"select iid, fjh, zdlsh, sgdh, fwy, rs, djsj, yfhdj, zkdj, zkd from ftxhmxb"
             u" where reallsh= :reallsh order by iid"_s);
    q.setParam(u"reallsh"_s, bill.number);
    q.open();
    if (!bill.firstTable.isEmpty())
        bill.tables << bill.firstTable;
    for (q.first(); !q.eof(); q.next()) {
        Bill::Line l;
        l.iid = q.integer(u"iid"_s);
        l.fjh = q.text(u"fjh"_s).trimmed();
        l.zdlsh = q.text(u"zdlsh"_s);
        l.sgdh = q.text(u"sgdh"_s);
        l.fwy = q.text(u"fwy"_s);
        l.rs = q.integer(u"rs"_s);
        l.djsj = q.dateTime(u"djsj"_s);
        l.yfhdj = q.money(u"yfhdj"_s);
        l.zkdjNull = q.isNull(u"zkdj"_s);
        l.zkdj = q.money(u"zkdj"_s);
        l.zkd = q.isNull(u"zkd"_s) ? 10.0 : q.real(u"zkd"_s);
        bill.lines << l;
        if (!l.fjh.isEmpty() && !bill.tables.contains(l.fjh))
            bill.tables << l.fjh;
    }
}

// tables: each table free -> occupied with the party of its own lines (its
// first line; the opening time of its earliest line). A table without a line
// of its own (the bill's first table, settled before anything was ordered on
// it) takes the party of the bill's first line under the bill's number: the
// serial of another table would give two tables one serial, and the second
// of them settled alone would take a bill number that is taken.
bool BillReopening::occupyTables(Bill &bill, ReopenResult &result)
{
    tables::TableStates states(m_db);
    for (const QString &fjh : std::as_const(bill.tables)) {
        const Bill::Line *party = bill.lines.isEmpty() ? nullptr : &bill.lines.first();
        QDateTime opened = party ? party->djsj : QDateTime();
        bool own = false;
        for (const Bill::Line &l : std::as_const(bill.lines)) {
            if (l.fjh != fjh)
                continue;
            if (!own) {
                party = &l;
                opened = l.djsj;
                own = true;
            } else if (l.djsj.isValid() && (!opened.isValid() || l.djsj < opened)) {
                opened = l.djsj;
            }
        }
        tables::MoveOutcome moved = tables::MoveOutcome::ChangedMeanwhile;
        if (!core::preparedForCheckout(m_db, fjh)) {
            tables::RowValues values;
            if (party) {
                const QString serial = own ? party->zdlsh : bill.number;
                values.text(u"Zdlsh"_s, serial)
                    .text(u"Sgdh"_s, party->sgdh)
                    .text(u"fwy"_s, party->fwy)
                    .integer(u"xhrs"_s, party->rs)
                    .dateTime(u"djsj"_s, opened);
            }
            moved = states.move(fjh, tables::TableMove::Reopen, tables::TableState::Free, values);
        }
        if (moved != tables::MoveOutcome::Moved) {
            result.outcome = ReopenOutcome::TableNotFree;
            result.table = fjh;
            return false;
        }
    }
    return true;
}

// lines: every settled line back as an open line, without its discount. A
// unit price after discount that is the line's price at the line's rate goes
// back to the price.
void BillReopening::restoreLines(Bill &bill)
{
    QStringList repriced;
    for (const Bill::Line &l : std::as_const(bill.lines)) {
        if (l.zkd != 10 && !l.zkdjNull && l.zkdj != l.yfhdj && CheckoutPosting::discounted(l.yfhdj, l.zkd) == l.zkdj)
            repriced << QString::number(l.iid);
    }
    QStringList columns;
    QStringList values;
    for (const db::Column &c : schema::copiedLineColumns()) {
        const QString name = c.name.toLower();
        if (name == u"iid" || name == u"hbbz")
            continue;
        columns << c.name;
        if (name == u"zkd")
            values << u"10"_s;
        else if (name == u"zkhje")
            values << u"s.Xsje"_s;
        else if (name == u"zkdj" && !repriced.isEmpty())
            values << u"case when s.iid in (%1) then s.Yfhdj else s.zkdj end"_s.arg(repriced.join(u','));
        else
            values << u"s."_s + c.name;
    }
    db::Query q(m_db);
    q.setSql(u"insert into ftxhmxlsb(%1) select %2 from ftxhmxb s where s.reallsh= :reallsh order by s.iid"_s.arg(
        columns.join(u','), values.join(u',')));
    q.setParam(u"reallsh"_s, bill.number);
    q.exec();
}

void BillReopening::removeCommission(const Bill &bill)
{
    db::Query q(m_db);
    q.setSql(u"delete from ygtcb where zdlsh= :zdlsh"_s);
    q.setParam(u"zdlsh"_s, bill.number);
    q.exec();
}

// stock: in stock mode, the quantities of the bill's stock-tracked items come
// back (a returned quantity leaves again). Items without a stock row, or no
// longer charge items, are left alone.
void BillReopening::restoreStock(const Bill &bill)
{
    if (!m_desk.stockMode)
        return;
    db::lockRows(m_db, u"cpkcb"_s, u"xmmc"_s,
                 u"xmmc in (select s.xmmc from ftxhmxb s where s.reallsh= :reallsh)"_s, {{u"reallsh"_s, bill.number}});
    db::Query q(m_db);
    q.setSql(u"update cpkcb set kcsl= kcsl + (select sum(s.sl) from ftxhmxb s where s.reallsh= :reallsh"
             u" and s.xmmc = cpkcb.xmmc)"
             u" where xmmc in (select s.xmmc from ftxhmxb s join sfxmb i on i.xmmc = s.xmmc"
             u" where s.reallsh= :reallsh2 and i.Sfcykc = :yes)"_s);
    q.setParam(u"reallsh"_s, bill.number);
    q.setParam(u"reallsh2"_s, bill.number);
    q.setBool(u"yes"_s, true);
    q.exec();
}

// card: the charge back onto a stored-value card, the points not reversed yet
// off the card, the points rows marked reversed, the voucher deleted.
bool BillReopening::reverseCard(const Bill &bill, ReopenResult &result)
{
    const bool stored = bill.method == StoredValueMethod;
    if (!stored && bill.method != DiscountCardMethod)
        return true;

    db::Query q(m_db);
    q.setSql(u"select bcjf from xfjfhzb where reallsh= :reallsh and cxsj is null"_s);
    q.setParam(u"reallsh"_s, bill.number);
    q.open();
    double points = 0;
    for (q.first(); !q.eof(); q.next())
        points += q.real(u"bcjf"_s);
    points = cards::roundedPoints(points);
    const Money refund = stored ? bill.due : Money();

    if (!refund.isZero() || points != 0) {
        const std::optional<QString> card = cardHoldingBill(bill);
        int rows = 0;
        if (card) {
            q.setSql((stored ? u"update fkb set ye= ye + :ye, "_s : u"update fkb set "_s)
                     + cards::pointsAssignment(m_db.dialect(), u"- :tt0"_s)
                     + u" where khkh= :khkh"_s);
            if (stored)
                q.setMoney(u"ye"_s, refund);
            q.setParam(u"tt0"_s, points);
            q.setParam(u"khkh"_s, *card);
            rows = q.exec();
        }
        if (rows != 1) {
            result.outcome = ReopenOutcome::CardGone;
            result.card = bill.card;
            return false;
        }
        result.card = *card;
        result.refunded = refund;
        result.points = points;
    }

    q.setSql(u"update xfjfhzb set cxsj= :cxsj where reallsh= :reallsh and cxsj is null"_s);
    q.setDateTime(u"cxsj"_s, m_desk.now);
    q.setParam(u"reallsh"_s, bill.number);
    q.exec();
    q.setSql(u"delete from xhpzhhz where xhpzh= :xhpzh"_s);
    q.setParam(u"xhpzh"_s, bill.number);
    q.exec();
    return true;
}

// The card that holds the bill's card now: the bill's number, or the number a
// reissue after the bill moved it to. Nothing when that card has been
// refunded since the bill or the bill names no card.
std::optional<QString> BillReopening::cardHoldingBill(const Bill &bill)
{
    return cards::CardReissue::currentNumber(m_db, bill.card, bill.settledAt);
}

void BillReopening::deleteSettledLines(const Bill &bill)
{
    db::Query q(m_db);
    q.setSql(u"delete from ftxhmxb where reallsh= :reallsh"_s);
    q.setParam(u"reallsh"_s, bill.number);
    q.exec();
}

// ---------------------------------------------------------------------------
// The window's search

std::optional<QDate> BillReopening::parseDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const QString &format : {u"yyyy-MM-dd"_s, u"yyyy-M-d"_s}) {
        const QDate d = QDate::fromString(t, format);
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

void BillReopening::linesStatement(db::Query &q, const QString &billNo, std::optional<QDate> from,
                                   std::optional<QDate> to)
{
    q.setSql(u"select * from ftxhmxb where reallsh= :reallsh "_s);
    q.setParam(u"reallsh"_s, billNo);
    db::addDateSpan(q, u"djrq"_s, db::DateSpan::days(from.value_or(QDate()), to.value_or(QDate())), u"djrq"_s);
    q.addSql(u" order by iid"_s);
}

SearchOutcome BillReopening::find(const QString &billNo, const QString &from, const QString &to,
                                  SettledBillSummary *summary) const
{
    const QString number = billNo.trimmed();
    if (number.isEmpty())
        return SearchOutcome::EmptyBillNo;
    const std::optional<QDate> fromDate = from.trimmed().isEmpty() ? std::nullopt : parseDate(from);
    const std::optional<QDate> toDate = to.trimmed().isEmpty() ? std::nullopt : parseDate(to);
    if ((!from.trimmed().isEmpty() && !fromDate) || (!to.trimmed().isEmpty() && !toDate))
        return SearchOutcome::BadDate;

    db::Query q(m_db);
    linesStatement(q, number, fromDate, toDate);
    q.open();
    if (q.isEmpty())
        return SearchOutcome::NotFound;

    SettledBillSummary s;
    s.billNo = number;
    q.first();
    s.firstTable = q.text(u"fjh"_s);
    Money sum;
    for (; !q.eof(); q.next())
        sum += q.money(u"zkhje"_s);

    q.setSql(u"select jzfs, zjje, khkh, fpje, Sgsryhje from ftxhhzb where reallsh= :reallsh"_s);
    q.setParam(u"reallsh"_s, number);
    q.open();
    s.method = q.text(u"jzfs"_s);
    s.vouchers = q.money(u"zjje"_s);
    s.card = q.text(u"khkh"_s);
    s.invoice = q.money(u"fpje"_s);
    s.otherDiscount = q.money(u"Sgsryhje"_s);
    s.net = sum - s.otherDiscount;

    q.setSql(u"select ye from fkb where khkh= :khkh"_s);
    q.setParam(u"khkh"_s, s.card.trimmed());
    q.open();
    s.balance = q.money(u"ye"_s);
    *summary = s;
    return SearchOutcome::Found;
}

// ---------------------------------------------------------------------------
// Texts

QString BillReopening::question(const QString &billNo)
{
    return u"您确定要把结帐号为："_s + billNo + u"单据置成未结帐状态吗？"_s;
}

QString BillReopening::messageFor(const ReopenResult &result)
{
    switch (result.outcome) {
    case ReopenOutcome::Reopened: return u"转换成功！"_s;
    case ReopenOutcome::NoBill: return u"此结帐单已不存在（可能已被其他工作站置未结帐），请重新查询！"_s;
    case ReopenOutcome::CreditSettled: return u"此结帐单已补交结清，不能置未结帐！"_s;
    case ReopenOutcome::TableNotFree:
        return u"此结帐单中的餐台号："_s + result.table + u" 已经在消费或预订了，请结帐后再进行此操作！"_s;
    case ReopenOutcome::CardGone:
        return u"此结帐单的会员卡："_s + result.card + u" 已退卡或不存在，无法退回消费金额和积分，不能置未结帐！"_s;
    case ReopenOutcome::Failed:
        return result.connectionMessage.isEmpty() ? u"转换失败！"_s : result.connectionMessage;
    case ReopenOutcome::OutcomeUnknown: return db::Database::outcomeUnknownMessage();
    }
    return {};
}

QString BillReopening::messageFor(SearchOutcome outcome)
{
    switch (outcome) {
    case SearchOutcome::Found: return {};
    case SearchOutcome::EmptyBillNo: return u"结帐单号不能为空！"_s;
    case SearchOutcome::BadDate: return u"日期格式不对！请按 yyyy-MM-dd 输入。"_s;
    case SearchOutcome::NotFound: return u"没有找到您需要的数据！"_s;
    }
    return {};
}

} // namespace checkout
