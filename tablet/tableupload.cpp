#include "tablet/tableupload.h"
#include "core/log.h"
#include "core/db/database.h"
#include "core/db/query.h"
#include "core/db/transaction.h"
#include "core/routines.h"
#include "core/schema/schema.h"
#include "core/preparedtables.h"
#include "tables/tablestate.h"
#include "tablet/localfile.h"
#include "tablet/rowcopier.h"
#include "tablet/tabletorders.h"

#include <QMap>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tablet {

namespace {

// An order line as the tablet sends it: every column the server and the
// tablet share, after iid, and the line's identity.
QList<CopiedColumn> sentLineColumns()
{
    QList<CopiedColumn> cols;
    for (const db::Column &c : schema::orderLineColumns()) {
        if (c.type != db::ColumnType::Identity)
            cols << CopiedColumn{c.name.toLower(), c.type};
    }
    cols << CopiedColumn{u"pbbs"_s} << CopiedColumn{u"pbhh"_s, db::ColumnType::BigInt, u"iid"_s};
    return cols;
}

// ":prefix0,:prefix1,..." for a list of n values, and the values bound to them.
QString markers(const QString &prefix, qsizetype n)
{
    QStringList list;
    for (qsizetype i = 0; i < n; ++i)
        list << u":%1%2"_s.arg(prefix).arg(i);
    return list.join(u',');
}

template<typename T>
void bindEach(db::Query &q, const QString &prefix, const QList<T> &values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        q.setParam(u"%1%2"_s.arg(prefix).arg(i), values.at(i));
}

} // namespace

TableUpload::TableUpload(db::Database &server, db::Database &local, const QString &userId, const QDate &day)
    : m_server(server), m_local(local), m_userId(userId), m_day(day)
{
}

QString TableUpload::question(const QString &fjh)
{
    return u"您确定要上传 "_s + fjh + u"的点餐数据吗？"_s;
}

QString TableUpload::messageFor(UploadOutcome outcome, const QString &fjh, const QString &error,
                                const QString &movedTo)
{
    switch (outcome) {
    case UploadOutcome::Uploaded:
        if (!movedTo.isEmpty() && movedTo != fjh)
            return u"桌号%1的点菜已由收银台转到桌号%2，本次的点菜已上传到桌号%2！"_s.arg(fjh, movedTo);
        return u"数据上传成功！"_s;
    case UploadOutcome::Withdrawn:
        return u"桌号%1在本机已没有点菜记录，本机删除的点菜记录已从收银台删除！"_s.arg(fjh);
    case UploadOutcome::NothingToUpload:
        return u"桌号%1在本机没有点菜记录，没有上传任何数据！"_s.arg(fjh);
    case UploadOutcome::LockedForCheckout:
        return u"桌号%1正在前台收银结帐，不能上传点菜数据！"_s.arg(fjh);
    case UploadOutcome::AlreadySettled:
        return u"桌号%1上次上传的点菜已结帐（或已被收银台撤销），不能再上传，请先就餐结束！"_s.arg(fjh);
    case UploadOutcome::NoSuchTable:
        return u"后台没有桌号%1，请先下载数据！"_s.arg(fjh);
    case UploadOutcome::TableStateRefused:
    case UploadOutcome::Failed:
        return error;
    }
    return {};
}

UploadOutcome TableUpload::upload(const QString &fjh, const std::function<void(int, int)> &progress)
{
    m_serial.clear();
    m_movedTo.clear();
    m_lines = 0;
    m_error.clear();
    m_outcomeUnknown = false;
    try {
        TabletTable table(m_local);
        table.fjh = fjh;
        if (!readTablet(table))
            return UploadOutcome::NoSuchTable;
        return sendToServer(table, progress);
    } catch (const db::DbError &e) {
        db::logCaught(lcTablet, u"uploading a table"_s, e);
        m_error = e.message();
        m_outcomeUnknown = e.isOutcomeUnknown();
        return UploadOutcome::Failed;
    }
}

// Phase one: the tablet's table row, its lines, the deletions it has still
// to send and its identity.
bool TableUpload::readTablet(TabletTable &table)
{
    table.row.setSql(u"select * from ftb where fjh= :fjh "_s);
    table.row.setParam(u"fjh"_s, table.fjh);
    table.row.open();
    if (table.row.isEmpty())
        return false;
    table.lines.setSql(u"select * from ftxhmxlsb where fjh= :fjh order by iid"_s);
    table.lines.setParam(u"fjh"_s, table.fjh);
    table.lines.open();
    db::Query deleted(m_local);
    deleted.setSql(u"select iid, pbhh from scjlb where fjh= :fjh order by iid"_s);
    deleted.setParam(u"fjh"_s, table.fjh);
    deleted.open();
    table.deleted = deleted.integers(u"pbhh"_s);
    table.deletions = deleted.integers(u"iid"_s);
    table.identity = tabletIdentity(m_local);
    return true;
}

// Phase two: the server, in one transaction, run again after a deadlock.
// Phase three follows a commit (and a refusal that settles the tablet's
// deletions); a failed or unknown end changes nothing on the tablet.
UploadOutcome TableUpload::sendToServer(TabletTable &table, const std::function<void(int, int)> &progress)
{
    // The input is the tablet's table, read through cursors that each
    // attempt moves from the start.
    const auto end = db::runTransaction(m_server, &table, [this, &progress](TabletTable *tablet) -> db::Attempt<Sent> {
        const Sent sent = writeToServer(*tablet, progress);
        return {sent, sent.outcome == UploadOutcome::Uploaded || sent.outcome == UploadOutcome::Withdrawn};
    });
    if (end.error)
        throw *end.error;
    m_error = end.result.error;
    const Sent &sent = end.result;
    if (m_beforeStamping && (sent.outcome == UploadOutcome::Uploaded || sent.outcome == UploadOutcome::Withdrawn))
        m_beforeStamping(sent.serial, sent.movedTo);
    stampTablet(table.fjh, sent);
    m_serial = sent.serial;
    m_movedTo = sent.movedTo;
    m_lines = sent.lines;
    return sent.outcome;
}

// The party's table, under its turn (core/db/transaction.h), and what this
// upload changes there.
TableUpload::Sent TableUpload::writeToServer(TabletTable &table, const std::function<void(int, int)> &progress)
{
    bool over = false;
    TakenLines taken = lookUp(table);
    const QString target = partyTable(table, taken, &over);
    // Holds the table's turn until the commit, so the desk can neither gather
    // it halfway through nor move the party meanwhile; what was looked up
    // before the turn is looked up again.
    if (core::preparedForCheckout(m_server, target))
        return {UploadOutcome::LockedForCheckout};
    taken = lookUp(table);
    if (partyTable(table, taken, &over) != target)
        return {UploadOutcome::TableStateRefused, {}, {},
                tables::TableStates::messageFor(tables::MoveOutcome::ChangedMeanwhile)};
    Sent sent;
    sent.carried = carriedDeletions(table, taken, target);
    if (over) {
        sent.outcome = UploadOutcome::AlreadySettled;
        return sent;
    }
    if (!tables::TableStates(m_server).stateOf(target)) {
        sent.carried.clear();
        sent.outcome = UploadOutcome::NoSuchTable;
        return sent;
    }
    if (table.lines.isEmpty()) {
        sent.outcome = takeOffDeleted(table, taken, target) > 0 ? UploadOutcome::Withdrawn
                                                                : UploadOutcome::NothingToUpload;
        return sent;
    }

    db::Query party(m_server);
    const bool moved = target != table.fjh;
    const qint64 guests = moved ? 0 : partyGuests(table, taken);
    if (moved) {
        // The party sits at the desk's table now: the new dishes join it there.
        party.setSql(u"select * from ftb where fjh= :fjh"_s);
        party.setParam(u"fjh"_s, target);
        party.open();
        sent.serial = party.text(u"zdlsh"_s);
        sent.movedTo = target;
    } else {
        sent.serial = core::drawBillSerial(m_server, core::billSerialPrefix(m_day, m_userId));
        if (const tables::MoveOutcome m = copyTableRow(table, sent.serial, guests); m != tables::MoveOutcome::Moved)
            return {UploadOutcome::TableStateRefused, {}, {}, tables::TableStates::messageFor(m)};
    }
    takeOffDeleted(table, taken, target);
    sent.lines = sendLines(table, taken, party, sent.serial, progress);
    if (!moved) {
        // Every line the table keeps on the server belongs to the new serial
        // and counts the party's guests.
        db::Query stamp(m_server);
        stamp.setSql(u"update ftxhmxlsb set zdlsh= :zdlsh, reallsh= :reallsh, rs= :rs where fjh= :fjh"_s);
        stamp.setParam(u"zdlsh"_s, sent.serial);
        stamp.setParam(u"reallsh"_s, sent.serial);
        stamp.setParam(u"rs"_s, guests);
        stamp.setParam(u"fjh"_s, table.fjh);
        stamp.exec();
    }
    sent.outcome = UploadOutcome::Uploaded;
    return sent;
}

// The table's lines and deletions that the server has taken, by identity,
// with where each stands open now.
TableUpload::TakenLines TableUpload::lookUp(const TabletTable &table)
{
    QList<qint64> ids = table.lines.integers(u"iid"_s) + table.deleted;
    TakenLines taken;
    if (ids.isEmpty())
        return taken;
    db::Query q(m_server);
    q.setSql(u"select r.pbhh as pbhh, r.sl as sent, o.fjh as fjh from pbscb r left join ftxhmxlsb o"
             " on o.pbbs= r.pbbs and o.pbhh= r.pbhh where r.pbbs= :pbbs and r.pbhh in (%1) order by r.pbhh, o.iid"_s.arg(
                 markers(u"l"_s, ids.size())));
    q.setParam(u"pbbs"_s, table.identity);
    bindEach(q, u"l"_s, ids);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const qint64 line = q.integer(u"pbhh"_s);
        if (taken.contains(line))
            continue;
        Taken t;
        t.sent = q.real(u"sent"_s);
        t.openOn = q.isNull(u"fjh"_s) ? QString() : q.text(u"fjh"_s);
        taken.insert(line, t);
    }
    return taken;
}

// The table the party's dishes stand open at: the tablet's own while any
// does, else the one holding most of them (the desk changed or merged the
// table), else the tablet's own. *over: the server has taken some of the
// table's lines and holds none of them (nor a deleted one) open any more.
QString TableUpload::partyTable(const TabletTable &table, const TakenLines &taken, bool *over)
{
    QMap<QString, int> open;
    bool linesTaken = false;
    const auto note = [&](qint64 line) {
        const auto it = taken.constFind(line);
        if (it == taken.cend())
            return false;
        if (!it->openOn.isEmpty())
            ++open[it->openOn];
        return true;
    };
    for (const qint64 line : table.lines.integers(u"iid"_s))
        linesTaken = note(line) || linesTaken;
    for (const qint64 line : table.deleted)
        note(line);
    *over = linesTaken && open.isEmpty();
    if (open.isEmpty() || open.contains(table.fjh))
        return table.fjh;
    QString most = open.firstKey();
    for (auto it = open.cbegin(); it != open.cend(); ++it) {
        if (it.value() > open.value(most))
            most = it.key();
    }
    return most;
}

// The deletions this upload is done with: those the server never took or
// holds open nowhere, and those open at the party's table, which it takes
// off. One open at another table waits.
QList<qint64> TableUpload::carriedDeletions(const TabletTable &table, const TakenLines &taken, const QString &target)
{
    QList<qint64> carried;
    for (qsizetype i = 0; i < table.deleted.size(); ++i) {
        const QString openOn = taken.value(table.deleted.at(i)).openOn;
        if (openOn.isEmpty() || openOn == target)
            carried << table.deletions.at(i);
    }
    return carried;
}

// Takes off the party's table the dishes the waiter deleted; answers how many.
int TableUpload::takeOffDeleted(const TabletTable &table, const TakenLines &taken, const QString &target)
{
    QList<qint64> lines;
    for (const qint64 line : table.deleted) {
        if (taken.value(line).openOn == target)
            lines << line;
    }
    if (lines.isEmpty())
        return 0;
    db::Query q(m_server);
    q.setSql(u"delete from ftxhmxlsb where fjh= :fjh and pbbs= :pbbs and pbhh in (%1)"_s.arg(
        markers(u"l"_s, lines.size())));
    q.setParam(u"fjh"_s, target);
    q.setParam(u"pbbs"_s, table.identity);
    bindEach(q, u"l"_s, lines);
    return q.exec();
}

// The guests of the party: the server's while its table holds dishes this
// tablet sent for the table (a merge or the desk may have changed them
// since), the tablet's when its upload opens the party.
qint64 TableUpload::partyGuests(const TabletTable &table, const TakenLines &taken)
{
    const bool partyThere = std::any_of(taken.cbegin(), taken.cend(),
                                        [&](const Taken &t) { return t.openOn == table.fjh; });
    if (partyThere) {
        db::Query q(m_server);
        q.setSql(u"select xhrs from ftb where fjh= :fjh and fjzt= :fjzt"_s);
        q.setParam(u"fjh"_s, table.fjh);
        q.setParam(u"fjzt"_s, tables::stateText(tables::TableState::Occupied));
        q.open();
        if (!q.isEmpty())
            return q.integer(u"xhrs"_s);
    }
    return table.row.integer(u"xhrs"_s);
}

// The server's row of the table takes the tablet's state, party (with the
// party's guests) and serial, unless its state refuses the move.
tables::MoveOutcome TableUpload::copyTableRow(const TabletTable &table, const QString &serial, qint64 guests)
{
    tables::TableStates states(m_server);
    const auto state = states.stateOf(table.fjh);
    const db::Query &row = table.row;
    tables::RowValues values;
    values.text(u"ftlx"_s, row.text(u"ftlx"_s))
        .integer(u"edrs"_s, row.integer(u"edrs"_s))
        .boolean(u"sfjf"_s, row.boolean(u"sfjf"_s))
        .integer(u"xybxs"_s, row.integer(u"xybxs"_s))
        .integer(u"dybxs"_s, row.integer(u"dybxs"_s))
        .money(u"bxfy"_s, row.money(u"bxfy"_s))
        .text(u"fwy"_s, row.text(u"fwy"_s))
        .integer(u"xhrs"_s, guests)
        .text(u"sgdh"_s, row.text(u"sgdh"_s))
        .text(u"zdlsh"_s, serial)
        .dateTime(u"rq"_s, row.dateTime(u"rq"_s))
        .dateTime(u"djsj"_s, row.dateTime(u"djsj"_s))
        .money(u"bxlfy"_s, row.money(u"bxlfy"_s));
    return states.move(table.fjh, tables::TableMove::TabletUpload, state.value(), values);
}

// Inserts what the server has not taken of the table's lines, under the
// party's serial, at the party's table (with its party details when the desk
// moved it there), and registers it as taken: a line it has not taken whole,
// and of a line it has taken, what the tablet added to it before it learnt
// that the line went up (the desk may have changed, moved, settled or folded
// the line since), as a line of its own with the line's identity. Answers how
// many lines went up.
int TableUpload::sendLines(TabletTable &table, const TakenLines &taken, const db::Query &party, const QString &serial,
                           const std::function<void(int, int)> &progress)
{
    QList<int> fresh;
    QList<std::pair<int, double>> added;  // row, quantity the server has not taken
    for (int row = 0; row < table.lines.recordCount(); ++row) {
        const auto it = taken.constFind(db::Query::integerOf(table.lines.valueAt(row, u"iid"_s)));
        const double sl = db::Query::realOf(table.lines.valueAt(row, u"sl"_s));
        if (it == taken.cend())
            fresh << row;
        else if (sl > it->sent)
            added << std::pair{row, sl - it->sent};
    }
    if (fresh.isEmpty() && added.isEmpty())
        return 0;
    const QString fjh = party.isOpen() && !party.isEmpty() ? party.text(u"fjh"_s) : table.fjh;
    const auto copier = [&] {
        RowCopier copier(m_server, u"ftxhmxlsb"_s, sentLineColumns());
        copier.setFixed(u"zdlsh"_s, serial);
        copier.setFixed(u"reallsh"_s, serial);
        copier.setFixed(u"pbbs"_s, table.identity);
        if (fjh != table.fjh) {
            copier.setFixed(u"fjh"_s, fjh);
            copier.setFixed(u"fjmc"_s, party.text(u"fjmc"_s));
            copier.setFixed(u"sgdh"_s, party.text(u"sgdh"_s));
            copier.setFixed(u"fwy"_s, party.text(u"fwy"_s));
            copier.setFixed(u"rs"_s, party.integer(u"xhrs"_s));
        }
        return copier;
    };
    const int sent = fresh.isEmpty() ? 0 : copier().copy(table.lines, fresh, progress);
    db::Query q(m_server);
    q.setSql(u"insert into pbscb(pbbs,pbhh,sl) select o.pbbs, o.pbhh, o.sl from ftxhmxlsb o where o.fjh= :fjh"
             " and o.pbbs= :pbbs and not exists (select 1 from pbscb r where r.pbbs= o.pbbs and r.pbhh= o.pbhh)"_s);
    q.setParam(u"fjh"_s, fjh);
    q.setParam(u"pbbs"_s, table.identity);
    q.exec();
    q.setSql(u"update pbscb set sl= :sl where pbbs= :pbbs and pbhh= :pbhh"_s);
    for (const auto &[row, quantity] : std::as_const(added)) {
        const Money amount = db::Query::moneyOf(table.lines.valueAt(row, u"yfhdj"_s)).times(quantity);
        RowCopier more = copier();
        more.setFixed(u"sl"_s, quantity);
        more.setFixed(u"xsje"_s, QVariant::fromValue(amount));
        more.setFixed(u"zkhje"_s, QVariant::fromValue(amount));
        more.copy(table.lines, {row});
        q.setParam(u"sl"_s, table.lines.valueAt(row, u"sl"_s));
        q.setParam(u"pbbs"_s, table.identity);
        q.setParam(u"pbhh"_s, table.lines.valueAt(row, u"iid"_s));
        q.exec();
    }
    return sent + int(added.size());
}

// Phase three, in one local transaction: after a commit, the table's lines
// and row take the serial they went up under and the upload flag; after a
// commit or a refusal, the deletions the server is done with are forgotten.
void TableUpload::stampTablet(const QString &fjh, const Sent &sent)
{
    QString mark;
    switch (sent.outcome) {
    case UploadOutcome::Uploaded:
    case UploadOutcome::Withdrawn:
        mark = TabletOrders::uploadedMark();
        break;
    case UploadOutcome::AlreadySettled:
        mark = TabletOrders::settledMark();
        break;
    case UploadOutcome::NothingToUpload:
        break;
    default:
        return;
    }
    db::TransactionGuard guard(m_local);
    db::Query q(m_local);
    if (!sent.serial.isEmpty()) {
        q.setSql(u"update ftxhmxlsb set zdlsh= :zdlsh,reallsh= :reallsh where fjh= :fjh "_s);
        q.setParam(u"zdlsh"_s, sent.serial);
        q.setParam(u"reallsh"_s, sent.serial);
        q.setParam(u"fjh"_s, fjh);
        q.exec();
        q.setSql(u"update ftb set zdlsh= :zdlsh where fjh= :fjh "_s);
        q.setParam(u"zdlsh"_s, sent.serial);
        q.setParam(u"fjh"_s, fjh);
        q.exec();
    }
    if (!mark.isEmpty()) {
        q.setSql(u"update ftb set scf= :scf where fjh= :fjh "_s);
        q.setParam(u"scf"_s, mark);
        q.setParam(u"fjh"_s, fjh);
        q.exec();
    }
    if (!sent.carried.isEmpty()) {
        q.setSql(u"delete from scjlb where iid in (%1)"_s.arg(markers(u"d"_s, sent.carried.size())));
        bindEach(q, u"d"_s, sent.carried);
        q.exec();
    }
    guard.commit();
}

} // namespace tablet
