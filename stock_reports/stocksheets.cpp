/*
 * Carries out the stock-in and stock-out sheets: adding open lines after range checks, posting
 * them as one numbered bill, and voiding or deleting posted lines. Both kinds share one code path;
 * names(kind) supplies the tables, the columns and the signs, so an in sheet adds its quantities
 * to kcsl, an out sheet subtracts them, and the reversals use the opposite sign. Open lines belong
 * to a workstation through ownLines. Adding, posting, voiding and deleting each run inside one
 * transaction, so a failed one leaves the stock rows and sheets as they were; posting, voiding and
 * deleting log their failures and keep the text in m_lastError.
 */
#include "stock_reports/stocksheets.h"
#include "core/log.h"

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/db/moneycells.h"
#include "core/db/query.h"
#include "core/db/transaction.h"
#include "platform/decimal/typednumber.h"
#include "core/routines.h"

#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace stock {

namespace {

// The per-kind SQL names: the open and posted tables, the quantity, price, amount and date
// columns, the bill prefix, the sign a posting applies to kcsl and the sign that takes it back.
struct Names
{
    QString open, posted, quantity, price, amount, date, prefix, sign, reverse;
};

const Names &names(SheetKind kind)
{
    // Built once and returned by reference, so callers such as openTable and postedTable can hand
    // out references that stay valid.
    static const Names in{QStringLiteral("cprkb"), QStringLiteral("cprkbbak"), QStringLiteral("Rksl"),
                          QStringLiteral("Jhdj"),  QStringLiteral("Rkje"),     QStringLiteral("Rkrq"),
                          QStringLiteral("RK"),    QStringLiteral("+"),        QStringLiteral("-")};
    static const Names out{QStringLiteral("cpckb"), QStringLiteral("cpckbbak"), QStringLiteral("cksl"),
                           QStringLiteral("ckdj"),  QStringLiteral("ckje"),     QStringLiteral("ckrq"),
                           QStringLiteral("CK"),    QStringLiteral("-"),        QStringLiteral("+")};
    return kind == SheetKind::In ? in : out;
}

// kcsl of every stock row named by the selected lines changes by the sum of
// their quantities, several lines of one item together, in one statement.
// lines is the where-clause choosing the lines of table.
QString stockChange(const QString &table, const QString &quantity, const QString &sign, const QString &lines)
{
    // Each updated row's kcsl becomes kcsl, then the sign, then the sum of its selected lines; for
    // example, two selected lines of one item with quantities 3 and 2 and sign '-' take 5 from
    // that row. The outer where restricts the update to items with a selected line, so no other
    // row gets a null sum. lines appears twice in the text, so its parameters are bound once and
    // used in both places.
    return QStringLiteral("update cpkcb set kcsl=kcsl%1(select sum(l.%2) from %3 l where l.Xmmc=cpkcb.xmmc and %4) "
                          "where xmmc in (select l.Xmmc from %3 l where %4)")
        .arg(sign, quantity, table, lines);
}

} // namespace

bool stockInRange(Money price, double quantity)
{
    // The quantity alone is also checked, as one whole unit times it, so a stock count out of
    // range is refused even at a price of zero.
    return db::timesWithinRange(Money::fromWhole(1), quantity) && db::timesWithinRange(price, quantity);
}

QString stockTooLargeMessage()
{
    return QStringLiteral("库存数量或库存金额太大，超出了允许的范围！");
}

StockSheet::StockSheet(db::Database &database, SheetKind kind, const QString &workstation)
    : m_db(database), m_kind(kind), m_workstation(workstation)
{
}

const QString &StockSheet::openTable() const { return names(m_kind).open; }

const QString &StockSheet::postedTable() const { return names(m_kind).posted; }

// Lines with a null or empty Zdm match every workstation, and the caller must bind :zdm. Given
// alias "l" the result reads "(l.Zdm= :zdm or l.Zdm is null or l.Zdm= '')", for use in subqueries
// on alias l.
QString StockSheet::ownLines(const QString &alias)
{
    const QString zdm = alias.isEmpty() ? QStringLiteral("Zdm") : alias + QStringLiteral(".Zdm");
    return QStringLiteral("(%1= :zdm or %1 is null or %1= '')").arg(zdm);
}

QString StockSheet::messageFor(SheetOutcome outcome, SheetKind kind)
{
    const bool in = kind == SheetKind::In;
    switch (outcome) {
    case SheetOutcome::Ok:
    // These outcomes get no message here: an empty sheet or a missing item is left to the caller.
    case SheetOutcome::EmptySheet:
    case SheetOutcome::NoItem:
        return QString();
    case SheetOutcome::QuantityEmptyOrZero:
        return in ? QStringLiteral("入库数量不能为空或零！") : QStringLiteral("出库数量不能为空或零！");
    case SheetOutcome::QuantityZero:
        return in ? QStringLiteral("入库数量不能为0") : QStringLiteral("出库数量不能为0");
    case SheetOutcome::NotANumber:
        return QStringLiteral("数量和单价必须是数字！");
    case SheetOutcome::TooLarge:
        return QStringLiteral("数量或金额太大，超出了允许的范围！");
    case SheetOutcome::StockTooLarge:
        return stockTooLargeMessage();
    case SheetOutcome::SaveFailed:
        return QStringLiteral("数据保存失败！");
    }
    return QString();
}

QString StockSheet::billPrefix(SheetKind kind, const QDate &day, const QString &userId)
{
    // For an in sheet by user "07" this gives "RK", six digits of the day, then "07"; the serial
    // that makes the bill number is added after this prefix.
    return names(kind).prefix + day.toString(QStringLiteral("yyMMdd")) + userId;
}

QString StockSheet::proposedBillNo(const QDate &day, const QString &userId)
{
    db::Query q(m_db);
    // Only a proposal: post draws the number itself and uses this one only if it is still free
    // then.
    return core::nextBillSerial(q, billPrefix(m_kind, day, userId));
}

SheetOutcome StockSheet::addLine(const SheetLineInput &input)
{
    const QString quantityText = input.quantityText.trimmed();
    // The literal "0" is caught before parsing so it gets the "empty or zero" message; other zero
    // spellings such as "0.0" pass here and come back as QuantityZero after parsing.
    if (quantityText.isEmpty() || quantityText == QStringLiteral("0"))
        return SheetOutcome::QuantityEmptyOrZero;
    const std::optional<double> quantity = exact::typedNumber(quantityText);
    if (!quantity)
        return SheetOutcome::NotANumber;
    if (*quantity == 0)
        return SheetOutcome::QuantityZero;
    const QString priceText = input.priceText.trimmed().isEmpty() ? QStringLiteral("0") : input.priceText.trimmed();
    const std::optional<Money> price = Money::parse(priceText);
    if (!price)
        return SheetOutcome::NotANumber;
    Money amount;
    // An amount that cannot be stored throws std::overflow_error, which becomes TooLarge before
    // anything is read or written.
    try {
        amount = price->times(*quantity);
    } catch (const std::overflow_error &) {
        return SheetOutcome::TooLarge;
    }

    const Names &n = names(m_kind);
    db::Query item(m_db);
    // The new line copies pyjsm, xmmc, cplb and dw from the stock row; only the name comes from
    // the window.
    item.setSql(QStringLiteral("select pyjsm,xmmc,cplb,dw from cpkcb where xmmc= :xmmc"));
    item.setParam(QStringLiteral("xmmc"), input.itemName);
    item.open();
    if (item.isEmpty())
        return SheetOutcome::NoItem;
    // checkStock counts the item's open lines plus this quantity; no line is being replaced here.
    if (const SheetOutcome stock = checkStock(input.itemName, *quantity); stock != SheetOutcome::Ok)
        return stock;

    db::Query q(m_db);
    q.setSql(QStringLiteral("insert into %1(Pyjsm,Xmmc,%2,%3,%4,Cplb,Czy,%5,Djh,Dw,Zdm) "
                            "values(:pyjsm,:xmmc,:sl,:dj,:je,:cplb,:czy,:rq,:djh,:dw,:zdm)")
                 .arg(n.open, n.quantity, n.price, n.amount, n.date));
    q.setParam(QStringLiteral("pyjsm"), item.text(QStringLiteral("pyjsm")));
    q.setParam(QStringLiteral("xmmc"), item.text(QStringLiteral("xmmc")));
    q.setParam(QStringLiteral("sl"), *quantity);
    q.setMoney(QStringLiteral("dj"), *price);
    q.setMoney(QStringLiteral("je"), amount);
    q.setParam(QStringLiteral("cplb"), item.text(QStringLiteral("cplb")));
    q.setParam(QStringLiteral("czy"), input.operatorName);
    q.setDateTime(QStringLiteral("rq"), input.date.startOfDay());
    q.setParam(QStringLiteral("djh"), input.billNo);
    q.setParam(QStringLiteral("dw"), item.text(QStringLiteral("dw")));
    q.setParam(QStringLiteral("zdm"), m_workstation);
    // The bound insert is the input of every attempt. A commit whose answer
    // was lost counts when the line is there; a failure goes to the window's
    // guard.
    const auto end = db::runTransaction(
        m_db, &q,
        [](db::Query *insert) -> db::Attempt<qint64> { return {insert->insertReturningId(), true}; });
    // Database errors leave as exceptions, not as an outcome.
    if (end.error)
        throw *end.error;
    return SheetOutcome::Ok;
}

SheetOutcome StockSheet::checkStock(const QString &itemName, double quantity, qint64 replacedLine) const
{
    const Names &n = names(m_kind);
    db::Query q(m_db);
    // The subquery sums the item's open lines of this kind except line replacedLine. For example,
    // kcsl 10, other open lines totalling 4 and quantity 3 give sheet 7, so an in sheet tests 17
    // and an out sheet tests 3, each at the price dj.
    q.setSql(QStringLiteral("select dj, kcsl, (select sum(l.%1) from %2 l where l.Xmmc=cpkcb.xmmc and l.iid<> :iid) "
                            "as expr1001 from cpkcb where xmmc= :xmmc")
                 .arg(n.quantity, n.open));
    q.setParam(QStringLiteral("iid"), replacedLine);
    q.setParam(QStringLiteral("xmmc"), itemName);
    q.open();
    if (q.isEmpty())
        return SheetOutcome::NoItem;
    const double sheet = q.real(QStringLiteral("expr1001")) + quantity;
    const double stock = q.real(QStringLiteral("kcsl")) + (m_kind == SheetKind::In ? sheet : -sheet);
    return stockInRange(q.money(QStringLiteral("dj")), stock) ? SheetOutcome::Ok : SheetOutcome::StockTooLarge;
}

bool StockSheet::removeLine(qint64 iid)
{
    db::Query q(m_db);
    // The iid and the workstation must both match, so another desk's line stays; one deleted row
    // counts as success, and kcsl is untouched because open lines have not moved stock yet.
    q.setSql(QStringLiteral("delete from %1 where iid= :iid and %2").arg(openTable(), ownLines()));
    q.setParam(QStringLiteral("iid"), iid);
    q.setParam(QStringLiteral("zdm"), m_workstation);
    return q.exec() == 1;
}

SheetOutcome StockSheet::post(const QDate &day, const QString &userId, const QString &proposedBillNo,
                              QString *billNo)
{
    const Names &n = names(m_kind);
    // Every statement works on the same lines: this desk's, up to the highest
    // line there was when the posting began.
    const QString mine = ownLines(QStringLiteral("l")) + QStringLiteral(" and l.iid<= :top");
    struct Posted {
        SheetOutcome outcome = SheetOutcome::Ok;
        QString number;
    };
    const auto end = db::runTransaction(
        m_db, proposedBillNo,
        [&, this](const QString &proposed) -> db::Attempt<Posted> {
            Posted posted;
            db::Query q(m_db);
            // max(iid), read inside the transaction, fixes the set of lines: lines added during
            // the posting have higher iids and stay open. A null max means no own lines, so the
            // attempt ends uncommitted with EmptySheet, which post returns.
            q.setSql(QStringLiteral("select max(iid) as expr1000 from %1 where %2").arg(n.open, ownLines()));
            q.setParam(QStringLiteral("zdm"), m_workstation);
            q.open();
            if (q.isNull(QStringLiteral("expr1000"))) {
                posted.outcome = SheetOutcome::EmptySheet;
                return {posted, false};
            }
            const qint64 top = q.integer(QStringLiteral("expr1000"));

            posted.number = core::drawBillSerial(m_db, billPrefix(m_kind, day, userId), proposed);
            // The stock rows of the sheet's items in item order, as every
            // writer of several stock rows takes them (core/db/transaction.h).
            db::lockRows(m_db, QStringLiteral("cpkcb"), QStringLiteral("xmmc"),
                         QStringLiteral("xmmc in (select l.Xmmc from %1 l where %2)").arg(n.open, mine),
                         {{QStringLiteral("zdm"), m_workstation}, {QStringLiteral("top"), top}});

            // Every statement binds :zdm and :top because mine uses both; :djh is bound only for
            // the numbering update.
            auto run = [&](const QString &sql, bool withBill = false) {
                q.setSql(sql);
                q.setParam(QStringLiteral("zdm"), m_workstation);
                q.setParam(QStringLiteral("top"), top);
                if (withBill)
                    q.setParam(QStringLiteral("djh"), posted.number);
                return q.exec();
            };
            // The order matters: the lines get the number first so that the copy carries it, kcsl
            // changes while the open lines are still there to sum, and only then are they deleted.
            run(QStringLiteral("update %1 as l set Djh= :djh where %2").arg(n.open, mine), true);
            // "select *" relies on the posted table having the open table's columns in the same
            // order.
            run(QStringLiteral("insert into %1 select * from %2 l where %3").arg(n.posted, n.open, mine));
            run(stockChange(n.open, n.quantity, n.sign, mine));
            run(QStringLiteral("delete from %1 as l where %2").arg(n.open, mine));
            return {posted, true};
        });
    // The error is logged and kept in m_lastError before db::throwIfOfTheConnection sees it; when
    // that returns, the caller gets SaveFailed.
    if (end.error) {
        m_lastError = db::logCaught(lcPosting, u"posting a stock sheet"_s, *end.error);
        db::throwIfOfTheConnection(end);
        return SheetOutcome::SaveFailed;
    }
    if (end.ending != db::Ending::Committed)
        return end.result.outcome;
    if (billNo)
        *billNo = end.result.number;
    return SheetOutcome::Ok;
}

QString StockHistory::messageFor(PostedOutcome outcome, SheetKind kind)
{
    switch (outcome) {
    case PostedOutcome::Ok:
        return QString();
    case PostedOutcome::BillAlreadyVoid:
        return QStringLiteral("此单据号已是作废状态！");
    case PostedOutcome::LineAlreadyVoid:
        // For an in sheet the line refusal reuses the bill's message.
        return kind == SheetKind::In ? QStringLiteral("此单据号已是作废状态！") : QStringLiteral("此条记录已是作废状态！");
    case PostedOutcome::Failed:
        return QStringLiteral("作废失败！");
    }
    return QString();
}

PostedOutcome StockHistory::voidBill(const QString &billNo)
{
    const Names &n = names(m_kind);
    try {
        db::TransactionGuard guard(m_db);
        db::Query q(m_db);
        // The mark comes first and counts: rows another desk is voiding are
        // locked until it commits, and then no longer valid.
        q.setSql(QStringLiteral("update %1 set zt= :zt1 where Djh= :djh and zt= :zt2").arg(n.posted));
        q.setParam(QStringLiteral("zt1"), QStringLiteral("作废"));
        q.setParam(QStringLiteral("zt2"), QStringLiteral("正常"));
        q.setParam(QStringLiteral("djh"), billNo);
        // No row marked means no valid line of the bill is left; returning before commit leaves
        // the guard to end the transaction.
        if (q.exec() == 0)
            return PostedOutcome::BillAlreadyVoid;
        // A bill is voided whole, so every line it has now is one this call marked.
        q.setSql(stockChange(n.posted, n.quantity, n.reverse, QStringLiteral("l.Djh= :djh")));
        q.setParam(QStringLiteral("djh"), billNo);
        q.exec();
        guard.commit();
        return PostedOutcome::Ok;
    } catch (const db::DbError &e) {
        m_lastError = db::logCaught(lcPosting, u"voiding a stock bill"_s, e);
        return PostedOutcome::Failed;
    }
}

PostedOutcome StockHistory::deleteLine(qint64 iid)
{
    const Names &n = names(m_kind);
    try {
        db::TransactionGuard guard(m_db);
        db::Query q(m_db);
        // Reversed first, while the line is still there to read from; the
        // conditional delete then decides whether this call owns the reversal.
        q.setSql(QStringLiteral("update cpkcb set kcsl=kcsl%1(select l.%2 from %3 l where l.iid= :iid) "
                                "where xmmc=(select l.Xmmc from %3 l where l.iid= :iid and l.zt= :zt)")
                     .arg(n.reverse, n.quantity, n.posted));
        q.setParam(QStringLiteral("iid"), iid);
        q.setParam(QStringLiteral("zt"), QStringLiteral("正常"));
        q.exec();
        q.setSql(QStringLiteral("delete from %1 where iid= :iid and zt= :zt").arg(n.posted));
        q.setParam(QStringLiteral("iid"), iid);
        q.setParam(QStringLiteral("zt"), QStringLiteral("正常"));
        if (q.exec() == 0)
            return PostedOutcome::LineAlreadyVoid; // the guard rolls the reversal back
        guard.commit();
        return PostedOutcome::Ok;
    } catch (const db::DbError &e) {
        // As in voidBill, the failure is logged, kept and answered Failed without a commit.
        m_lastError = db::logCaught(lcPosting, u"deleting a posted stock line"_s, e);
        return PostedOutcome::Failed;
    }
}

} // namespace stock
