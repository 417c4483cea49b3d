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

#include <QSet>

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

QString TableUpload::messageFor(UploadOutcome outcome, const QString &fjh, const QString &error)
{
    switch (outcome) {
    case UploadOutcome::Uploaded:
        return u"数据上传成功！"_s;
    case UploadOutcome::Withdrawn:
        return u"桌号%1在本机已没有点菜记录，本机以前上传的点菜记录已从收银台删除！"_s.arg(fjh);
    case UploadOutcome::NothingToUpload:
        return u"桌号%1在本机没有点菜记录，没有上传任何数据！"_s.arg(fjh);
    case UploadOutcome::LockedForCheckout:
        return u"桌号%1正在前台收银结帐，不能上传点菜数据！"_s.arg(fjh);
    case UploadOutcome::AlreadySettled:
        return u"桌号%1上次上传的点菜已结帐（或已被收银台撤销），不能再上传，请先就餐结束！"_s.arg(fjh);
    case UploadOutcome::NoSuchTable:
        return u"后台没有桌号%1，请先下载数据！"_s.arg(fjh);
    case UploadOutcome::MovedAway:
    case UploadOutcome::TableStateRefused:
    case UploadOutcome::Failed:
        return error;
    }
    return {};
}

UploadOutcome TableUpload::upload(const QString &fjh, const std::function<void(int, int)> &progress)
{
    m_serial.clear();
    m_lines = 0;
    m_error.clear();
    m_outcomeUnknown = false;
    try {
        TabletTable table(m_local);
        table.fjh = fjh;
        if (!readTablet(table))
            return UploadOutcome::NoSuchTable;
        const UploadOutcome outcome = sendToServer(table, progress);
        stampTablet(fjh, outcome);
        return outcome;
    } catch (const db::DbError &e) {
        db::logCaught(lcTablet, u"uploading a table"_s, e);
        m_error = e.message();
        m_outcomeUnknown = e.isOutcomeUnknown();
        return UploadOutcome::Failed;
    }
}

// Phase one: the tablet's table row, its lines and its identity.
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
    db::Query others(m_local);
    others.setSql(u"select iid from ftxhmxlsb where fjh<> :fjh order by iid"_s);
    others.setParam(u"fjh"_s, table.fjh);
    others.open();
    table.otherTablesLines = others.integers(u"iid"_s);
    table.identity = tabletIdentity(m_local);
    return true;
}

// Phase two: the server, in one transaction, run again after a deadlock. A
// commit whose answer was lost counts when the server holds the table's lines
// under the new serial; otherwise the failure is thrown.
UploadOutcome TableUpload::sendToServer(TabletTable &table, const std::function<void(int, int)> &progress)
{
    // The input is the tablet's table, read through cursors that each
    // attempt moves from the start. Whether an attempt noted its serial on
    // the tablet is kept across attempts: that note is in the tablet's file,
    // outside the server's transaction.
    m_noted = false;
    const auto end = db::runTransaction(
        m_server, &table,
        [this, &progress](TabletTable *tablet) -> db::Attempt<Sent> {
            const Sent sent = writeToServer(*tablet, progress);
            return {sent, sent.outcome == UploadOutcome::Uploaded || sent.outcome == UploadOutcome::Withdrawn};
        });
    // Nothing was saved: the serial goes back to the register, and another
    // table may draw it.
    if (end.ending == db::Ending::Failed && m_noted)
        takeBackNote(table);
    if (end.error)
        throw *end.error;
    m_serial = end.result.serial;
    m_error = end.result.error;
    m_lines = end.result.lines;
    return end.result.outcome;
}

// The table's turn, its serial, its row, its lines (core/db/transaction.h).
TableUpload::Sent TableUpload::writeToServer(TabletTable &table, const std::function<void(int, int)> &progress)
{
    // Holds the table's turn until the commit, so the desk cannot gather it
    // halfway through.
    if (core::preparedForCheckout(m_server, table.fjh))
        return {UploadOutcome::LockedForCheckout};
    if (alreadySettled(table))
        return {UploadOutcome::AlreadySettled};
    if (!tables::TableStates(m_server).stateOf(table.fjh))
        return {UploadOutcome::NoSuchTable};
    if (table.lines.isEmpty())
        return {withdrawSent(table) == 0 ? UploadOutcome::NothingToUpload : UploadOutcome::Withdrawn};
    const SentLines sent = findSentLines(table);
    if (!sent.elsewhere.isEmpty())
        return {UploadOutcome::MovedAway, QString(),
                u"桌号%1上传的点菜已由收银台转到桌号%2，不能再上传！"_s.arg(table.fjh, sent.elsewhere)};
    if (sent.gone)
        return {UploadOutcome::AlreadySettled};
    const qint64 guests = partyGuests(table);
    const QString serial = core::drawBillSerial(m_server, core::billSerialPrefix(m_day, m_userId));
    if (const tables::MoveOutcome moved = copyTableRow(table, serial, guests); moved != tables::MoveOutcome::Moved)
        return {UploadOutcome::TableStateRefused, QString(), tables::TableStates::messageFor(moved)};
    withdrawSent(table);
    const int lines = sendLines(table, serial, progress);
    // Every line the table keeps on the server belongs to the new serial and
    // counts the party's guests.
    db::Query stamp(m_server);
    stamp.setSql(u"update ftxhmxlsb set zdlsh= :zdlsh, reallsh= :reallsh, rs= :rs where fjh= :fjh"_s);
    stamp.setParam(u"zdlsh"_s, serial);
    stamp.setParam(u"reallsh"_s, serial);
    stamp.setParam(u"rs"_s, guests);
    stamp.setParam(u"fjh"_s, table.fjh);
    stamp.exec();
    noteSerialOnTablet(table.fjh, serial, sent.held);
    return {UploadOutcome::Uploaded, serial, QString(), lines};
}

// Where the server holds the lines the tablet has of the table, by the
// identity each line carries (this tablet's, with the line's number here):
// the desk may have moved them to another table, or settled them since.
TableUpload::SentLines TableUpload::findSentLines(TabletTable &table)
{
    QList<qint64> local;
    QSet<qint64> confirmed;  // lines the tablet knows the server has held
    for (table.lines.first(); !table.lines.eof(); table.lines.next()) {
        local << table.lines.integer(u"iid"_s);
        if (!table.lines.text(u"zdlsh"_s).isEmpty())
            confirmed.insert(local.constLast());
    }
    db::Query q(m_server);
    q.setSql(u"select pbhh, fjh, zdlsh from ftxhmxlsb where pbbs= :pbbs and pbhh in (%1) order by fjh, pbhh"_s.arg(
        markers(u"l"_s, local.size())));
    q.setParam(u"pbbs"_s, table.identity);
    bindEach(q, u"l"_s, local);
    q.open();
    SentLines sent;
    bool confirmedFound = false;
    for (q.first(); !q.eof(); q.next()) {
        const qint64 line = q.integer(u"pbhh"_s);
        confirmedFound = confirmedFound || confirmed.contains(line);
        if (q.text(u"fjh"_s) != table.fjh) {
            if (sent.elsewhere.isEmpty())
                sent.elsewhere = q.text(u"fjh"_s);
        } else {
            sent.held[q.text(u"zdlsh"_s)] << line;
        }
    }
    sent.gone = !confirmed.isEmpty() && !confirmedFound;
    return sent;
}

// The guests of the party: the tablet's when its upload opens the party on
// the server; while the server's table holds the party this tablet uploaded
// last (under the serial the tablet noted), the server's, which a merge or
// the desk may have changed since.
qint64 TableUpload::partyGuests(const TabletTable &table)
{
    const QString uploaded = table.row.text(u"zdlsh"_s);
    if (!uploaded.isEmpty()) {
        db::Query q(m_server);
        q.setSql(u"select xhrs from ftb where fjh= :fjh and zdlsh= :zdlsh and fjzt= :fjzt"_s);
        q.setParam(u"fjh"_s, table.fjh);
        q.setParam(u"zdlsh"_s, uploaded);
        q.setParam(u"fjzt"_s, tables::stateText(tables::TableState::Occupied));
        q.open();
        if (!q.isEmpty())
            return q.integer(u"xhrs"_s);
    }
    return table.row.integer(u"xhrs"_s);
}

// The tablet takes note of the new serial before the server commits it: its
// table row and its lines' bill number (reallsh) carry it, and the lines the
// server holds take the serial it holds them under (held) as their own
// (zdlsh), until the stamping after the commit. Whenever the program stops,
// the tablet knows both the serial the server may hold and the one it held
// before, and a bill of the table that settled either refuses the retry. What
// the tablet stamped last is not enough: an upload whose stamping was cut off
// after the server's commit left a serial the server holds on no line but as
// this note, and the next note would replace it. The lines keep the note when
// a download replaces the table rows. A line's own serial is only ever one
// the server has held it under: a line never sent has none.
void TableUpload::noteSerialOnTablet(const QString &fjh, const QString &serial,
                                     const QHash<QString, QList<qint64>> &held)
{
    db::TransactionGuard guard(m_local);
    db::Query q(m_local);
    q.setSql(u"update ftb set zdlsh= :zdlsh where fjh= :fjh "_s);
    q.setParam(u"zdlsh"_s, serial);
    q.setParam(u"fjh"_s, fjh);
    q.exec();
    q.setSql(u"update ftxhmxlsb set reallsh= :reallsh where fjh= :fjh "_s);
    q.setParam(u"reallsh"_s, serial);
    q.setParam(u"fjh"_s, fjh);
    q.exec();
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        q.setSql(u"update ftxhmxlsb set reallsh= :reallsh, zdlsh= :held where iid in (%1)"_s.arg(
            markers(u"l"_s, it.value().size())));
        q.setParam(u"reallsh"_s, serial);
        q.setParam(u"held"_s, it.key());
        bindEach(q, u"l"_s, it.value());
        q.exec();
    }
    guard.commit();
    m_noted = true;
}

// The server saved nothing: the tablet's table and lines say again what they
// said before the note, so that no bill of a table that draws the serial
// later matches them. Should that fail, the note stays: a serial the server
// never held refuses nothing but a bill of this table.
void TableUpload::takeBackNote(TabletTable &table)
{
    QHash<QPair<QString, QString>, QList<qint64>> before;  // (zdlsh, reallsh) -> lines
    for (table.lines.first(); !table.lines.eof(); table.lines.next())
        before[{table.lines.text(u"zdlsh"_s), table.lines.text(u"reallsh"_s)}] << table.lines.integer(u"iid"_s);
    try {
        db::TransactionGuard guard(m_local);
        db::Query q(m_local);
        q.setSql(u"update ftb set zdlsh= :zdlsh where fjh= :fjh "_s);
        q.setParam(u"zdlsh"_s, table.row.text(u"zdlsh"_s));
        q.setParam(u"fjh"_s, table.fjh);
        q.exec();
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            q.setSql(u"update ftxhmxlsb set reallsh= :reallsh, zdlsh= :zdlsh where iid in (%1)"_s.arg(
                markers(u"l"_s, it.value().size())));
            q.setParam(u"zdlsh"_s, it.key().first);
            q.setParam(u"reallsh"_s, it.key().second);
            bindEach(q, u"l"_s, it.value());
            q.exec();
        }
        guard.commit();
    } catch (const db::DbError &e) {
        db::logCaught(lcTablet, u"taking back the tablet's note of an upload the server did not save"_s, e);
    }
}

// A bill of this table has settled a serial the tablet's table or one of its
// lines carries (as its serial or its bill number): those lines must not come
// back. Only a bill of this table counts: a serial the tablet noted for an
// upload the server may not have saved can be drawn again for another table.
bool TableUpload::alreadySettled(TabletTable &table)
{
    QStringList serials{table.row.text(u"zdlsh"_s)};
    for (table.lines.first(); !table.lines.eof(); table.lines.next())
        serials << table.lines.text(u"zdlsh"_s) << table.lines.text(u"reallsh"_s);
    serials.removeAll(QString());
    serials.removeDuplicates();
    if (serials.isEmpty())
        return false;
    db::Query q(m_server);
    q.setSql(u"select count(*) as expr1001 from jzlshb where fjh= :fjh and zdlsh in (%1)"_s.arg(
        markers(u"z"_s, serials.size())));
    q.setParam(u"fjh"_s, table.fjh);
    bindEach(q, u"z"_s, serials);
    q.open();
    return q.integer(u"expr1001"_s) > 0;
}

// Deletes the lines this tablet sent for the table; answers how many. Lines
// of the tablet's other open tables that the desk moved here stay: they are
// those tables' to send.
int TableUpload::withdrawSent(const TabletTable &table)
{
    db::Query q(m_server);
    q.setSql(u"delete from ftxhmxlsb where fjh= :fjh and pbbs= :pbbs"_s);
    if (!table.otherTablesLines.isEmpty())
        q.addSql(u" and pbhh not in (%1)"_s.arg(markers(u"o"_s, table.otherTablesLines.size())));
    q.setParam(u"fjh"_s, table.fjh);
    q.setParam(u"pbbs"_s, table.identity);
    bindEach(q, u"o"_s, table.otherTablesLines);
    return q.exec();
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

int TableUpload::sendLines(TabletTable &table, const QString &serial, const std::function<void(int, int)> &progress)
{
    RowCopier copier(m_server, u"ftxhmxlsb"_s, sentLineColumns());
    copier.setFixed(u"zdlsh"_s, serial);
    copier.setFixed(u"reallsh"_s, serial);
    copier.setFixed(u"pbbs"_s, table.identity);
    return copier.copy(table.lines, progress);
}

// Phase three: the tablet's lines and its upload flag, after the server's commit.
void TableUpload::stampTablet(const QString &fjh, UploadOutcome outcome)
{
    QString mark;
    switch (outcome) {
    case UploadOutcome::Uploaded:
    case UploadOutcome::Withdrawn:
        mark = TabletOrders::uploadedMark();
        break;
    case UploadOutcome::AlreadySettled:
        mark = TabletOrders::settledMark();
        break;
    default:
        return;
    }
    db::TransactionGuard guard(m_local);
    db::Query q(m_local);
    if (!m_serial.isEmpty()) {
        q.setSql(u"update ftxhmxlsb set zdlsh= :zdlsh,reallsh= :reallsh where fjh= :fjh "_s);
        q.setParam(u"zdlsh"_s, m_serial);
        q.setParam(u"reallsh"_s, m_serial);
        q.setParam(u"fjh"_s, fjh);
        q.exec();
    }
    q.setSql(u"update ftb set scf= :scf where fjh= :fjh "_s);
    q.setParam(u"scf"_s, mark);
    q.setParam(u"fjh"_s, fjh);
    q.exec();
    guard.commit();
}

} // namespace tablet
