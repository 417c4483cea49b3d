/*
 * Keeps the cashier's working lists: the candidate tables (dxjzfjb), the tables prepared for
 * checkout (zbjzfjb), and the work lines copied for them (ftjzmxlsb). A table becomes prepared
 * through gather, which copies its consumption lines and may add a room-fee line, and goes back
 * through putBack, which drops its work lines. Both steps reach the database only through run,
 * which trims the table number, claims the checkout lock and takes the table's turn inside one
 * transaction. Errors are kept in m_lastError for the window, and messageFor turns an outcome into
 * the text it shows.
 */
#include "checkout/cashierdesk.h"
#include "core/log.h"
#include "tables/tablestate.h"
#include "checkout/checkoutlock.h"
#include "core/db/database.h"
#include "core/preparedtables.h"
#include "core/db/query.h"
#include "core/db/transaction.h"
#include "checkout/roomfee.h"
#include "core/schema/schema.h"

#include <QStringList>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace checkout {

namespace {
// The alias every count and sum query here gives its single column, read back under this name.
const QString Expr = u"expr1001"_s;
const QString Occupied = u"占用"_s;
const QString RoomFeeItem = u"包厢费用"_s;
} // namespace

// One list serves as both the insert's and the select's columns in gather, so the copied lines
// keep every column in the same order.
QString lineColumnList()
{
    QStringList names;
    for (const db::Column &c : schema::copiedLineColumns())
        names << c.name;
    return names.join(u',');
}

CashierDesk::CashierDesk(db::Database &database, CheckoutLock &lock, const DeskSettings &settings)
    : m_db(database), m_lock(lock), m_settings(settings)
{
}

QString CashierDesk::candidatesSql() { return u"select * from dxjzfjb order by iid"_s; }
QString CashierDesk::preparedSql() { return u"select * from zbjzfjb order by iid"_s; }
QString CashierDesk::workLinesSql() { return u"select * from ftjzmxlsb order by iid"_s; }
QString CashierDesk::workLinesByTableSql() { return u"select * from ftjzmxlsb order by fjh,iid"_s; }

// The lock is claimed before anything is deleted; when it is held elsewhere the method returns
// before the guard commits. The refill leaves out every table already prepared, so no table is
// listed both as a candidate and as prepared.
DeskOutcome CashierDesk::rebuildCandidates(const QDateTime &now)
{
    try {
        db::TransactionGuard guard(m_db);
        if (!m_lock.claimInTransaction(now))
            return DeskOutcome::HeldElsewhere;
        db::Query q(m_db);
        q.setSql(u"delete from dxjzfjb"_s);
        q.exec();
        // One statement for every occupied table that is not prepared.
        q.setSql(u"insert into dxjzfjb(fjh,fjmc) select f.fjh,f.fjmc from ftb f where f.fjzt= :fjzt "
                 u"and not exists (select 1 from zbjzfjb z where z.fjh=f.fjh) order by f.iid"_s);
        q.setParam(u"fjzt"_s, Occupied);
        q.exec();
        guard.commit();
        return DeskOutcome::Done;
    } catch (const db::DbError &e) {
        db::logCaught(lcPosting, u"the cashier's desk"_s, e);
        m_lastError = e.message();
        return DeskOutcome::Failed;
    }
}

// An empty number returns NothingChosen without starting a transaction. Inside the transaction the
// lock is claimed again on every attempt, and the step's outcome is returned together with whether
// it was Done. A std::exception from anywhere in the step, such as bad room-fee thresholds,
// becomes Failed. A database error of the connection itself is rethrown after logging; any other
// error becomes Failed.
DeskOutcome CashierDesk::run(const QString &fjh, const QDateTime &now, Work work)
{
    const QString key = fjh.trimmed();
    if (key.isEmpty())
        return DeskOutcome::NothingChosen;
    db::TransactionResult<DeskOutcome> end;
    try {
        end = db::runTransaction(
            m_db, key,
            [this, &now, work](const QString &table) -> db::Attempt<DeskOutcome> {
                if (!m_lock.claimInTransaction(now))
                    return {DeskOutcome::HeldElsewhere, false};
                core::takeTableTurn(m_db, table);
                const DeskOutcome outcome = (this->*work)(table, now);
                return {outcome, outcome == DeskOutcome::Done};
            });
    } catch (const std::exception &e) {
        m_lastError = QString::fromUtf8(e.what());
        qCWarning(lcPosting).noquote() << "the cashier's desk failed:" << m_lastError;
        return DeskOutcome::Failed;
    }
    if (end.error) {
        m_lastError = db::logCaught(lcPosting, u"the cashier's desk"_s, *end.error);
        db::throwIfOfTheConnection(end);
        return DeskOutcome::Failed;
    }
    return end.result;
}

DeskOutcome CashierDesk::addCandidate(const QString &fjh, const QDateTime &now)
{
    return run(fjh, now, &CashierDesk::gather);
}

// An empty typed number gives NoTableNumber rather than run's NothingChosen. A number not in the
// candidate list is answered before any transaction; gather still checks again inside it.
DeskOutcome CashierDesk::addByNumber(const QString &typed, const QDateTime &now)
{
    const QString key = typed.trimmed();
    if (key.isEmpty())
        return DeskOutcome::NoTableNumber;
    try {
        db::Query q(m_db);
        q.setSql(u"select count(*) as expr1001 from dxjzfjb where fjh= :fjh"_s);
        q.setParam(u"fjh"_s, key);
        q.open();
        if (q.integer(Expr) == 0)
            return DeskOutcome::NotACandidate;
    } catch (const db::DbError &e) {
        // The window says what became of the connection (lost, busy).
        if (e.isOfTheConnection())
            throw;
        db::logCaught(lcPosting, u"the cashier's desk"_s, e);
        m_lastError = e.message();
        return DeskOutcome::Failed;
    }
    return run(key, now, &CashierDesk::gather);
}

DeskOutcome CashierDesk::removePrepared(const QString &fjh, const QDateTime &now)
{
    return run(fjh, now, &CashierDesk::putBack);
}

// The steps run in this order: list the table as prepared, copy its lines, add the room fee,
// renumber, then drop the candidate. Renumbering after the room fee gives the added line its
// number too.
DeskOutcome CashierDesk::gather(const QString &fjh, const QDateTime &now)
{
    db::Query q(m_db);
    // Only a candidate whose table is still occupied: one settled, freed or
    // set up otherwise since the list was read is not gathered.
    q.setSql(u"select d.fjh,d.fjmc from dxjzfjb d join ftb t on t.fjh = d.fjh where d.fjh= :fjh and t.fjzt= :fjzt "
             "order by d.iid"_s);
    q.setParam(u"fjh"_s, fjh);
    q.setParam(u"fjzt"_s, tables::stateText(tables::TableState::Occupied));
    q.open();
    // A candidate that another opening of the desk has gathered meanwhile, or
    // that is listed already, is not copied twice.
    if (q.isEmpty() || core::preparedForCheckout(m_db, fjh))
        return DeskOutcome::NotACandidate;
    const QString fjmc = q.text(u"fjmc"_s);

    q.setSql(u"insert into zbjzfjb(fjh,fjmc) values(:fjh,:fjmc)"_s);
    q.setParam(u"fjh"_s, fjh);
    q.setParam(u"fjmc"_s, fjmc);
    q.exec();

    const QString columns = lineColumnList();
    q.setSql(u"insert into ftjzmxlsb(%1) select %1 from ftxhmxlsb where fjh= :fjh order by iid"_s.arg(columns));
    q.setParam(u"fjh"_s, fjh);
    q.exec();

    // A table with no row, or with sfjf false, gets no room fee.
    q.setSql(u"select sfjf from ftb where fjh= :fjh"_s);
    q.setParam(u"fjh"_s, fjh);
    q.open();
    if (!q.isEmpty() && q.boolean(u"sfjf"_s))
        addRoomFee(fjh, fjmc, now);

    renumber();

    q.setSql(u"delete from dxjzfjb where fjh= :fjh"_s);
    q.setParam(u"fjh"_s, fjh);
    q.exec();
    return DeskOutcome::Done;
}

// A room-fee line already in the table's work lines is never added twice. Thresholds that are not
// whole numbers throw, and run turns the whole gather into Failed.
void CashierDesk::addRoomFee(const QString &fjh, const QString &fjmc, const QDateTime &now)
{
    db::Query q(m_db);
    q.setSql(u"select count(*) as expr1001 from ftjzmxlsb where xmmc= :xmmc and fjh= :fjh"_s);
    q.setParam(u"xmmc"_s, RoomFeeItem);
    q.setParam(u"fjh"_s, fjh);
    q.open();
    if (q.integer(Expr) != 0)
        return;

    const std::optional<int> full = thresholdMinutes(m_settings.fullHourMinutes);
    const std::optional<int> half = thresholdMinutes(m_settings.halfHourMinutes);
    if (!full || !half)
        throw std::invalid_argument("room fee thresholds are not whole numbers");

    db::Query table(m_db);
    table.setSql(u"select * from ftb where fjh= :fjh"_s);
    table.setParam(u"fjh"_s, fjh);
    table.open();
    // The fee runs from the table's djsj to now at its bxfy; a fee of 0 or less adds no line.
    const RoomFee fee = roomFee(table.dateTime(u"djsj"_s), now, table.money(u"bxfy"_s), *full, *half);
    if (fee.fee <= Money())
        return;

    // The line's iid is reserved from ftxhmxlsb's identity. Of the dialect's statements, a select
    // returns the new value as expr1001 and the others are only executed; with no select among
    // them, iid stays 0.
    qint64 iid = 0;
    for (const QString &sql : m_db.dialect().reserveIdentitySql(u"ftxhmxlsb"_s, u"iid"_s)) {
        q.setSql(sql);
        if (sql.startsWith(u"select"_s)) {
            q.open();
            iid = q.integer(Expr);
        } else {
            q.exec();
        }
    }

    q.setSql(u"insert into ftjzmxlsb(fjh,fjmc,zdlsh,sgdh,reallsh,rs,djsj,djrq,czy,xmmc,pyjsm,sl,yfhdj,xsje,zkd,"
             u"zkhje,fwy,dyf,kwsm,xhsj,khkh,jzfs,jzsj,dw,tdyy,xmmcbz,zkdj,dl,xl,jzr,bz,iid) "
             u"values(:fjh,:fjmc,:zdlsh,:sgdh,:reallsh,:rs,:djsj,:djrq,:czy,:xmmc,:pyjsm,:sl,:yfhdj,:xsje,:zkd,"
             u":zkhje,:fwy,:dyf,:kwsm,:xhsj,:khkh,:jzfs,:jzsj,:dw,:tdyy,:xmmcbz,:zkdj,:dl,:xl,:jzr,:bz,:iid)"_s);
    q.setParam(u"fjh"_s, fjh);
    q.setParam(u"fjmc"_s, fjmc);
    q.setParam(u"zdlsh"_s, table.text(u"zdlsh"_s));
    q.setParam(u"sgdh"_s, table.text(u"sgdh"_s));
    q.setParam(u"reallsh"_s, table.text(u"zdlsh"_s));
    q.setParam(u"rs"_s, table.integer(u"xhrs"_s));
    // A null opening time or date is written as null, not converted.
    if (table.isNull(u"djsj"_s))
        q.setParam(u"djsj"_s, QVariant());
    else
        q.setDateTime(u"djsj"_s, table.dateTime(u"djsj"_s));
    if (table.isNull(u"rq"_s))
        q.setParam(u"djrq"_s, QVariant());
    else
        q.setDate(u"djrq"_s, table.date(u"rq"_s));
    q.setParam(u"czy"_s, m_settings.operatorName);
    q.setParam(u"xmmc"_s, RoomFeeItem);
    q.setParam(u"pyjsm"_s, u"bxfy"_s);
    // sl holds the whole hours billed, xhsj the minutes as text, and zkd 10, so zkhje is written
    // equal to xsje.
    q.setParam(u"sl"_s, fee.hours);
    q.setMoney(u"yfhdj"_s, table.money(u"bxfy"_s));
    q.setMoney(u"xsje"_s, fee.fee);
    q.setParam(u"zkd"_s, 10.0);
    q.setMoney(u"zkhje"_s, fee.fee);
    q.setParam(u"fwy"_s, table.text(u"fwy"_s));
    q.setParam(u"dyf"_s, u"否"_s);
    q.setParam(u"kwsm"_s, QString(u""_s));
    q.setParam(u"xhsj"_s, QString::number(fee.minutes));
    q.setParam(u"khkh"_s, QString(u""_s));
    q.setParam(u"jzfs"_s, QString(u""_s));
    q.setDateTime(u"jzsj"_s, now);
    q.setParam(u"dw"_s, u"小时"_s);
    q.setParam(u"tdyy"_s, QString(u""_s));
    q.setParam(u"xmmcbz"_s, RoomFeeItem);
    q.setMoney(u"zkdj"_s, Money());
    q.setParam(u"dl"_s, u"其它"_s);
    q.setParam(u"xl"_s, RoomFeeItem);
    q.setParam(u"jzr"_s, m_settings.operatorName);
    q.setParam(u"bz"_s, QString(u""_s));
    q.setParam(u"iid"_s, iid);
    q.exec();
}

// The number counts lines with a lower table number, plus the table's own lines up to its iid:
// table A with iids 5 and 9 and table B with iid 3 give A5→1, A9→2, B3→3.
void CashierDesk::renumber()
{
    // Every work line of every prepared table, 1..n by table number, then iid.
    db::Query q(m_db);
    q.setSql(u"update ftjzmxlsb set xh=(select count(*) from ftjzmxlsb b where b.fjh<ftjzmxlsb.fjh "
             u"or (b.fjh=ftjzmxlsb.fjh and b.iid<=ftjzmxlsb.iid))"_s);
    q.exec();
}

// A table that is not prepared gives NothingChosen. Every work line of the table is deleted, its
// room-fee line too, so gathering it again reckons the fee up to the new time.
DeskOutcome CashierDesk::putBack(const QString &fjh, const QDateTime &)
{
    db::Query q(m_db);
    q.setSql(u"select fjh,fjmc from zbjzfjb where fjh= :fjh order by iid"_s);
    q.setParam(u"fjh"_s, fjh);
    q.open();
    if (q.isEmpty())
        return DeskOutcome::NothingChosen;
    const QString fjmc = q.text(u"fjmc"_s);

    q.setSql(u"delete from ftjzmxlsb where fjh= :fjh"_s);
    q.setParam(u"fjh"_s, fjh);
    q.exec();
    q.setSql(u"insert into dxjzfjb(fjh,fjmc) values(:fjh,:fjmc)"_s);
    q.setParam(u"fjh"_s, fjh);
    q.setParam(u"fjmc"_s, fjmc);
    q.exec();
    q.setSql(u"delete from zbjzfjb where fjh= :fjh"_s);
    q.setParam(u"fjh"_s, fjh);
    q.exec();
    return DeskOutcome::Done;
}

// The sum of xsje over the work lines of every prepared table.
Money CashierDesk::total()
{
    db::Query q(m_db);
    q.setSql(u"select sum(xsje) as expr1001 from ftjzmxlsb"_s);
    q.open();
    return q.money(Expr);
}

int CashierDesk::workLineCount()
{
    db::Query q(m_db);
    q.setSql(u"select count(*) as expr1001 from ftjzmxlsb"_s);
    q.open();
    return int(q.integer(Expr));
}

// The first prepared table by iid, or an empty PreparedTable when none is prepared.
PreparedTable CashierDesk::firstPrepared()
{
    db::Query q(m_db);
    q.setSql(preparedSql());
    q.open();
    if (q.isEmpty())
        return {};
    return {q.text(u"fjh"_s), q.text(u"fjmc"_s)};
}

// Done and NothingChosen have no message, and neither does a value outside the enum, which falls
// past the switch.
QString CashierDesk::messageFor(DeskOutcome outcome)
{
    switch (outcome) {
    case DeskOutcome::Done:
    case DeskOutcome::NothingChosen:
        return {};
    case DeskOutcome::NoTableNumber:
        return u"请输入餐台号！"_s;
    case DeskOutcome::NotACandidate:
        return u"没有找到此餐台的消费记录！"_s;
    case DeskOutcome::HeldElsewhere:
        return CheckoutLock::heldElsewhereMessage({});
    case DeskOutcome::Failed:
        return u"数据操作失败，请核对一下数据，再进行操作！"_s;
    }
    return {};
}

} // namespace checkout
