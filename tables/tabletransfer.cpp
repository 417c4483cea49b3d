#include "tables/tabletransfer.h"
#include "core/log.h"
#include "core/preparedtables.h"
#include "core/db/database.h"
#include "core/db/query.h"
#include "core/db/transaction.h"
#include "tables/tablestate.h"

using namespace Qt::StringLiterals;

namespace tables {

namespace {

// Both tables' turns are taken in one order, whichever way the move goes, so
// that two moves between the same tables cannot wait for each other.
bool atCashierDesk(db::Database &database, const QString &fjh1, const QString &fjh2)
{
    const bool inOrder = fjh1.trimmed() <= fjh2.trimmed();
    const QString &first = inOrder ? fjh1 : fjh2;
    const QString &second = inOrder ? fjh2 : fjh1;
    const bool firstPrepared = core::preparedForCheckout(database, first);
    return core::preparedForCheckout(database, second) || firstPrepared;
}

// Both tables' rows, in table-number order (core/db/transaction.h), before
// either is read: a checkout, an opening or another move of either table
// waits until this move has ended, so what it reads stays true.
void lockTableRows(db::Database &database, const QString &fjh1, const QString &fjh2)
{
    db::lockRows(database, u"ftb"_s, u"fjh"_s, u"fjh in (:fjh1, :fjh2)"_s,
                 {{u"fjh1"_s, fjh1.trimmed()}, {u"fjh2"_s, fjh2.trimmed()}});
}

bool occupied(const db::Query &row)
{
    return stateFromText(row.text(u"fjzt"_s)) == TableState::Occupied;
}

// The party columns of a freed table: empty texts, not NULL.
RowValues emptyParty()
{
    const QString empty = u""_s;
    return RowValues().text(u"fwy"_s, empty).text(u"zdlsh"_s, empty).text(u"sgdh"_s, empty).integer(u"xhrs"_s, 0);
}

} // namespace

TableTransfer::TableTransfer(db::Database &database) : m_db(database) {}

TransferOutcome TableTransfer::run(const QString &sourceFjh, const QString &targetFjh,
                                   const std::function<TransferOutcome()> &work)
{
    if (sourceFjh.isEmpty() || targetFjh.isEmpty())
        return TransferOutcome::NothingChosen;
    if (sourceFjh == targetFjh)
        return TransferOutcome::SameTable;
    try {
        db::TransactionGuard guard(m_db);
        if (atCashierDesk(m_db, sourceFjh, targetFjh))
            return TransferOutcome::LockedForCheckout;
        lockTableRows(m_db, sourceFjh, targetFjh);
        const TransferOutcome outcome = work();
        if (outcome == TransferOutcome::Changed || outcome == TransferOutcome::ChangedWithoutLines
            || outcome == TransferOutcome::Merged)
            guard.commit();
        return outcome;  // anything else: the guard rolls back what was written
    } catch (const db::DbError &e) {
        m_lastError = db::logCaught(lcOrders, u"moving a party between tables"_s, e);
        return TransferOutcome::Failed;
    }
}

TransferOutcome TableTransfer::change(const QString &sourceFjh, const QString &targetFjh, const QString &targetName)
{
    return run(sourceFjh, targetFjh, [&] {
        db::Query source(m_db);
        source.setSql(u"select * from ftb where fjh= :fjh"_s);
        source.setParam(u"fjh"_s, sourceFjh);
        source.open();
        if (source.isEmpty())
            return TransferOutcome::ChangedMeanwhile;
        RowValues party;
        party.text(u"fwy"_s, source.text(u"fwy"_s))
            .text(u"zdlsh"_s, source.text(u"Zdlsh"_s))
            .text(u"sgdh"_s, source.text(u"Sgdh"_s))
            .integer(u"xhrs"_s, source.integer(u"xhrs"_s))
            .dateTime(u"rq"_s, source.dateTime(u"rq"_s))
            .dateTime(u"djsj"_s, source.dateTime(u"djsj"_s));
        TableStates states(m_db);
        if (states.move(targetFjh, TableMove::ChangeInto, TableState::Free, party) != MoveOutcome::Moved)
            return TransferOutcome::ChangedMeanwhile;
        if (states.move(sourceFjh, TableMove::ChangeAway, TableState::Occupied, emptyParty()) != MoveOutcome::Moved)
            return TransferOutcome::ChangedMeanwhile;

        db::Query q(m_db);
        q.setSql(u"update ftxhmxlsb set fjh= :fjh1,fjmc= :fjmc where fjh= :fjh2"_s);
        q.setParam(u"fjh1"_s, targetFjh);
        q.setParam(u"fjmc"_s, targetName);
        q.setParam(u"fjh2"_s, sourceFjh);
        return q.exec() > 0 ? TransferOutcome::Changed : TransferOutcome::ChangedWithoutLines;
    });
}

TransferOutcome TableTransfer::merge(const QString &sourceFjh, const QString &targetFjh, const QString &targetName)
{
    return run(sourceFjh, targetFjh, [&] {
        db::Query source(m_db);
        source.setSql(u"select * from ftb where fjh= :fjh"_s);
        source.setParam(u"fjh"_s, sourceFjh);
        source.open();
        db::Query target(m_db);
        target.setSql(u"select * from ftb where fjh= :fjh"_s);
        target.setParam(u"fjh"_s, targetFjh);
        target.open();
        // A table settled since the window listed it still holds its last
        // party's serial and guests: only two occupied tables merge.
        if (source.isEmpty() || target.isEmpty() || !occupied(source) || !occupied(target))
            return TransferOutcome::ChangedMeanwhile;
        // Both parties now sit at the target.
        const qint64 guests = source.integer(u"xhrs"_s) + target.integer(u"xhrs"_s);
        // The moved lines take the target's bill from its table row, which
        // holds it whether or not the target has lines yet.
        const QString serial = target.text(u"Zdlsh"_s);
        // The target keeps its state and party (the serial read above); its
        // guests are both parties'.
        db::Query q(m_db);
        q.setSql(u"update ftb set xhrs= :xhrs where fjh= :fjh and fjzt= :fjzt and coalesce(zdlsh, '')= :zdlsh"_s);
        q.setParam(u"xhrs"_s, guests);
        q.setParam(u"fjh"_s, targetFjh);
        q.setParam(u"fjzt"_s, stateText(TableState::Occupied));
        q.setParam(u"zdlsh"_s, serial);
        if (q.exec() != 1)
            return TransferOutcome::ChangedMeanwhile;
        if (TableStates(m_db).move(sourceFjh, TableMove::MergeAway, TableState::Occupied, emptyParty())
            != MoveOutcome::Moved)
            return TransferOutcome::ChangedMeanwhile;

        q.setSql(u"update ftxhmxlsb set reallsh= :reallsh,zdlsh= :zdlsh,sgdh= :sgdh,fjh= :fjh1,fwy= :fwy,"
                 "fjmc= :fjmc where fjh= :fjh2"_s);
        q.setParam(u"reallsh"_s, serial);
        q.setParam(u"zdlsh"_s, serial);
        q.setParam(u"sgdh"_s, target.text(u"Sgdh"_s));
        q.setParam(u"fjh1"_s, targetFjh);
        q.setParam(u"fwy"_s, target.text(u"fwy"_s));
        q.setParam(u"fjmc"_s, targetName);
        q.setParam(u"fjh2"_s, sourceFjh);
        q.exec();
        // Every open line of the target, its own and the moved ones, carries
        // the guests of both parties, as the table does.
        q.setSql(u"update ftxhmxlsb set rs= :rs where fjh= :fjh"_s);
        q.setParam(u"rs"_s, guests);
        q.setParam(u"fjh"_s, targetFjh);
        q.exec();
        return TransferOutcome::Merged;
    });
}

QString TableTransfer::messageFor(TransferOutcome outcome, bool merge)
{
    switch (outcome) {
    case TransferOutcome::Changed: return u"换餐台成功！"_s;
    case TransferOutcome::ChangedWithoutLines: return u"换台成功！"_s;
    case TransferOutcome::Merged: return u"合并餐台成功！"_s;
    case TransferOutcome::NothingChosen: return u"请您先选择餐台号！"_s;
    case TransferOutcome::SameTable: return u"两个餐台号相同不能合并！"_s;
    case TransferOutcome::LockedForCheckout: return u"此餐台已准备结帐了，不能修改消费数据！"_s;
    case TransferOutcome::ChangedMeanwhile: return TableStates::messageFor(MoveOutcome::ChangedMeanwhile);
    case TransferOutcome::Failed:
        return merge ? u"数据操作失败，请核对一下数据，再进行操作！"_s : u"换餐台失败！"_s;
    }
    return QString();
}

} // namespace tables
