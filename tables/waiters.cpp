/*
 * Wraps the data module's tfwy component for the waiters window. open reloads in iid order, append
 * and edit start a pending row, and save posts that row or drops it. remove deletes a row and
 * renumbers the rest in one transaction, then reloads. Every path that leaves a change undone
 * cancels it, so tfwy is back in browse afterwards.
 */
#include "tables/waiters.h"
#include "core/log.h"
#include "core/dbhouse.h"
#include "tables/tablesetup.h"

using namespace Qt::StringLiterals;

namespace tables {

Waiters::Waiters(Tdbhouse &dataModule) : m_dm(dataModule) {}

db::TableObject &Waiters::table() const
{
    return m_dm.tfwy;
}

void Waiters::open()
{
    // A pending insert or edit is dropped before the reload.
    m_dm.tfwy.cancel();
    m_dm.tfwy.setOrderBy(QStringLiteral("iid"));
    m_dm.tfwy.open();
}

QStringList Waiters::names(const QString &sql, const QString &column)
{
    db::Query q(m_dm.adoacccon);
    q.setSql(sql);
    q.open();
    return q.texts(column);
}

QStringList Waiters::posts()
{
    return names(QStringLiteral("select gwmc from gwmcb order by iid"), QStringLiteral("gwmc"));
}

QStringList Waiters::departments()
{
    return names(QStringLiteral("select bmmc from bmmcb order by iid"), QStringLiteral("bmmc"));
}

void Waiters::append()
{
    m_dm.tfwy.cancel();
    m_dm.tfwy.append();
}

void Waiters::edit(int row)
{
    // Editing starts only from browse, so a row already being appended or edited is not replaced
    // by another.
    if (m_dm.tfwy.state() == db::TableObject::State::Browse)
        m_dm.tfwy.edit(row);
}

bool Waiters::isPending() const
{
    return m_dm.tfwy.state() != db::TableObject::State::Browse;
}

WaiterOutcome Waiters::save(QString *refusal)
{
    if (!isPending())
        return WaiterOutcome::NothingPending;
    try {
        if (m_dm.tfwy.post())
            return WaiterOutcome::Saved;
        if (refusal)
            *refusal = m_dm.tfwy.refusal();
    } catch (const db::DbError &e) {
        db::logCaught(lcOrders, u"saving a waiter"_s, e);
        if (refusal)
            *refusal = e.message();
    }
    // Reached when the post is refused or throws: the pending change is cancelled so the table
    // returns to browse.
    m_dm.tfwy.cancel();
    return WaiterOutcome::Refused;
}

WaiterOutcome Waiters::remove(int row)
{
    db::TableObject &t = m_dm.tfwy;
    t.cancel();
    // Checked after the cancel, against the rows now shown: with 5 rows, row 5 or -1 gives NoRows
    // and nothing is deleted.
    if (row < 0 || row >= t.rowCount())
        return WaiterOutcome::NoRows;
    {
        db::TransactionGuard guard(m_dm.adoacccon);
        t.remove(row);
        renumberByIid(m_dm.adoacccon, QStringLiteral("fwydjb"));
        guard.commit();
    }
    // Reopened after the commit so the grid shows the renumbered rows.
    open();
    return WaiterOutcome::Deleted;
}

QString Waiters::deleteQuestion(const QString &name)
{
    return QStringLiteral("您确定要删除服务员姓名为：") + name + QStringLiteral("的记录吗？");
}

} // namespace tables
