/*
 * Keeps one row of syglsdb (dh=1) that names the workstation, operator, time and token of the desk
 * holding the checkout lock. Every change and claim first takes the desk's turn, then reads the
 * row and decides by comparing tokens. acquire writes the row only when there is none. takeOver
 * replaces it only while its token is still the one the operator saw. release and
 * releaseInTransaction delete it only when it carries this desk's token.
 */
#include "checkout/checkoutlock.h"
#include "core/db/database.h"
#include "core/db/query.h"
#include "core/db/transactionorder.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace checkout {

namespace {
constexpr int DeskTurnClass = db::turns::Desk;
}

CheckoutLock::CheckoutLock(db::Database &database, const QString &workstation, const QString &operatorName)
    : m_db(database), m_workstation(workstation), m_operator(operatorName),
      m_token(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

void CheckoutLock::takeTurn()
{
    // Taken before each read of syglsdb on every path here, so all desks queue on the same turn
    // class in the same order.
    m_db.takeTurns(DeskTurnClass, 1);
}

DeskHolder CheckoutLock::readHolder()
{
    db::Query q(m_db);
    q.setSql(u"select zdm,czy,sdsj,sdbs from syglsdb where dh=1"_s);
    q.open();
    // With no row, the holder comes back default-constructed; its empty token makes isEmpty()
    // true.
    if (q.isEmpty())
        return {};
    return {q.text(u"zdm"_s), q.text(u"czy"_s), q.dateTime(u"sdsj"_s), q.text(u"sdbs"_s)};
}

void CheckoutLock::write(const QDateTime &now, bool replace)
{
    db::Query q(m_db);
    // The old holder's row is deleted first, so only the new row with dh=1 remains after the
    // insert.
    if (replace) {
        q.setSql(u"delete from syglsdb where dh=1"_s);
        q.exec();
    }
    q.setSql(u"insert into syglsdb(dh,zdm,czy,sdsj,sdbs) values(1,:zdm,:czy,:sdsj,:sdbs)"_s);
    q.setParam(u"zdm"_s, m_workstation);
    q.setParam(u"czy"_s, m_operator);
    q.setDateTime(u"sdsj"_s, now);
    q.setParam(u"sdbs"_s, m_token);
    q.exec();
}

LockOutcome CheckoutLock::acquire(const QDateTime &now)
{
    db::TransactionGuard guard(m_db);
    takeTurn();
    const DeskHolder current = readHolder();
    // Returns without committing, so the guard ends the transaction with nothing written.
    if (!current.isEmpty() && current.token != m_token)
        return LockOutcome::HeldElsewhere;
    // A row that already carries this desk's token is left as it is, and sdsj keeps its first
    // time.
    if (current.isEmpty())
        write(now, false);
    guard.commit();
    return LockOutcome::Held;
}

LockOutcome CheckoutLock::takeOver(const DeskHolder &seen, const QDateTime &now)
{
    db::TransactionGuard guard(m_db);
    takeTurn();
    const DeskHolder current = readHolder();
    // The lock is already this desk's, for example after a second confirmation: Held, with nothing
    // rewritten.
    if (current.token == m_token)
        return LockOutcome::Held;
    // A row released meanwhile also counts as changed, because its empty token differs from the
    // one that was seen. The operator can then be asked again.
    if (current.token != seen.token)
        return LockOutcome::Changed;
    write(now, true);
    guard.commit();
    return LockOutcome::Held;
}

void CheckoutLock::release()
{
    db::TransactionGuard guard(m_db);
    releaseInTransaction();
    guard.commit();
}

void CheckoutLock::releaseInTransaction()
{
    takeTurn();
    db::Query q(m_db);
    // Keyed on the token, so a row written by a desk that took over stays in place.
    q.setSql(u"delete from syglsdb where dh=1 and sdbs= :sdbs"_s);
    q.setParam(u"sdbs"_s, m_token);
    q.exec();
}

DeskHolder CheckoutLock::holder()
{
    return readHolder();
}

bool CheckoutLock::claimInTransaction(const QDateTime &now)
{
    takeTurn();
    const DeskHolder current = readHolder();
    // The row written here is committed with the caller's own changes, or rolled back with them.
    if (current.isEmpty()) {
        write(now, false);
        return true;
    }
    return current.token == m_token;
}

namespace {
QString describe(const DeskHolder &holder)
{
    // Builds the text in order: workstation, then the operator when known, then the time when
    // valid.
    QString text = u"工作站“%1”"_s.arg(holder.workstation);
    if (!holder.operatorName.isEmpty())
        text += u"（操作员：%1）"_s.arg(holder.operatorName);
    if (holder.since.isValid())
        text += u"自 %1 起"_s.arg(holder.since.toString(u"yyyy-MM-dd H:mm:ss"_s));
    return text;
}
} // namespace

QString CheckoutLock::takeOverQuestion(const DeskHolder &holder)
{
    return describe(holder) + u"正在前台收银结帐。\n本机只能查看准备结帐的餐台。\n\n"
                              u"如果该工作站的程序已经异常退出，可以由本机接管收银台。是否接管？"_s;
}

QString CheckoutLock::heldElsewhereMessage(const DeskHolder &holder)
{
    if (holder.isEmpty())
        return u"收银台已被其他工作站接管，本机不能增减餐台或结帐！"_s;
    return describe(holder) + u"正在前台收银结帐，本机不能增减餐台或结帐！"_s;
}

} // namespace checkout
