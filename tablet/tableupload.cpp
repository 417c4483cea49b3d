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
        return u"桌号%1上次上传的帐单已结帐，不能再上传，请先就餐结束！"_s.arg(fjh);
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
    m_lines = 0;
    m_error.clear();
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
    table.identity = tabletIdentity(m_local);
    return true;
}

// Phase two: the server, in one transaction, run again after a deadlock. A
// commit whose answer was lost counts when the server holds the table's lines
// under the new serial; otherwise the failure is thrown.
UploadOutcome TableUpload::sendToServer(TabletTable &table, const std::function<void(int, int)> &progress)
{
    UploadOutcome outcome = UploadOutcome::Failed;
    const db::TransactionEnd end = db::runTransaction(
        m_server,
        [&] {
            m_serial.clear();
            m_error.clear();
            m_lines = 0;
            outcome = writeToServer(table, progress);
            return outcome == UploadOutcome::Uploaded || outcome == UploadOutcome::Withdrawn;
        },
        [&](db::Query &q) {
            q.setSql(u"select count(*) as expr1001 from ftxhmxlsb where fjh= :fjh and zdlsh= :zdlsh"_s);
            q.setParam(u"fjh"_s, table.fjh);
            q.setParam(u"zdlsh"_s, m_serial);
            q.open();
            return outcome == UploadOutcome::Uploaded && q.integer(u"expr1001"_s) > 0;
        });
    if (end.error)
        throw *end.error;
    return outcome;
}

// The table's turn, its serial, its row, its lines (core/db/transaction.h).
UploadOutcome TableUpload::writeToServer(TabletTable &table, const std::function<void(int, int)> &progress)
{
    // Holds the table's turn until the commit, so the desk cannot gather it
    // halfway through.
    if (core::preparedForCheckout(m_server, table.fjh))
        return UploadOutcome::LockedForCheckout;
    if (alreadySettled(table))
        return UploadOutcome::AlreadySettled;
    if (!tables::TableStates(m_server).stateOf(table.fjh))
        return UploadOutcome::NoSuchTable;
    if (table.lines.isEmpty())
        return withdrawSent(table) == 0 ? UploadOutcome::NothingToUpload : UploadOutcome::Withdrawn;
    const QString held = serialHeld(table);
    const qint64 guests = partyGuests(table);
    m_serial = core::drawBillSerial(m_server, core::billSerialPrefix(m_day, m_userId));
    if (const tables::MoveOutcome moved = copyTableRow(table, guests); moved != tables::MoveOutcome::Moved) {
        m_serial.clear();
        m_error = tables::TableStates::messageFor(moved);
        return UploadOutcome::TableStateRefused;
    }
    withdrawSent(table);
    sendLines(table, progress);
    // Every line the table keeps on the server belongs to the new serial and
    // counts the party's guests.
    db::Query stamp(m_server);
    stamp.setSql(u"update ftxhmxlsb set zdlsh= :zdlsh, reallsh= :reallsh, rs= :rs where fjh= :fjh"_s);
    stamp.setParam(u"zdlsh"_s, m_serial);
    stamp.setParam(u"reallsh"_s, m_serial);
    stamp.setParam(u"rs"_s, guests);
    stamp.setParam(u"fjh"_s, table.fjh);
    stamp.exec();
    noteSerialOnTablet(table.fjh, held);
    return UploadOutcome::Uploaded;
}

// The serial the server holds this tablet's lines of the table under now,
// empty when it holds none. Read after the table's turn is taken, so an
// upload of a program that stopped has ended by then, committed or not.
QString TableUpload::serialHeld(const TabletTable &table)
{
    db::Query q(m_server);
    q.setSql(u"select max(zdlsh) as zdlsh from ftxhmxlsb where fjh= :fjh and pbbs= :pbbs"_s);
    q.setParam(u"fjh"_s, table.fjh);
    q.setParam(u"pbbs"_s, table.identity);
    q.open();
    return q.isEmpty() ? QString() : q.text(u"zdlsh"_s);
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
// table row and its lines' bill number (reallsh) carry it, and the lines' own
// serial (zdlsh) takes the serial the server holds them under now (held),
// until the stamping after the commit. Whenever the program stops, the tablet
// knows both the serial the server may hold and the one it held before, and a
// bill that settled either refuses the retry. What the tablet stamped last is
// not enough: an upload whose stamping was cut off after the server's commit
// left a serial the server holds on no line but as this note, and the next
// note would replace it. The lines keep the note when a download replaces the
// table rows.
void TableUpload::noteSerialOnTablet(const QString &fjh, const QString &held)
{
    db::TransactionGuard guard(m_local);
    db::Query q(m_local);
    q.setSql(u"update ftb set zdlsh= :zdlsh where fjh= :fjh "_s);
    q.setParam(u"zdlsh"_s, m_serial);
    q.setParam(u"fjh"_s, fjh);
    q.exec();
    if (held.isEmpty()) {
        q.setSql(u"update ftxhmxlsb set reallsh= :reallsh where fjh= :fjh "_s);
    } else {
        q.setSql(u"update ftxhmxlsb set reallsh= :reallsh, zdlsh= :held where fjh= :fjh "_s);
        q.setParam(u"held"_s, held);
    }
    q.setParam(u"reallsh"_s, m_serial);
    q.setParam(u"fjh"_s, fjh);
    q.exec();
    guard.commit();
}

// A bill has settled a serial the tablet's table or one of its lines
// carries (as its serial or its bill number): those lines must not come back.
bool TableUpload::alreadySettled(TabletTable &table)
{
    QStringList serials{table.row.text(u"zdlsh"_s)};
    for (table.lines.first(); !table.lines.eof(); table.lines.next())
        serials << table.lines.text(u"zdlsh"_s) << table.lines.text(u"reallsh"_s);
    serials.removeAll(QString());
    serials.removeDuplicates();
    if (serials.isEmpty())
        return false;
    QStringList markers;
    for (qsizetype i = 0; i < serials.size(); ++i)
        markers << u":z%1"_s.arg(i);
    db::Query q(m_server);
    q.setSql(u"select count(*) as expr1001 from jzlshb where zdlsh in (%1)"_s.arg(markers.join(u',')));
    for (qsizetype i = 0; i < serials.size(); ++i)
        q.setParam(u"z%1"_s.arg(i), serials.at(i));
    q.open();
    return q.integer(u"expr1001"_s) > 0;
}

// Deletes the lines this tablet sent for the table; answers how many.
int TableUpload::withdrawSent(const TabletTable &table)
{
    db::Query q(m_server);
    q.setSql(u"delete from ftxhmxlsb where fjh= :fjh and pbbs= :pbbs"_s);
    q.setParam(u"fjh"_s, table.fjh);
    q.setParam(u"pbbs"_s, table.identity);
    return q.exec();
}

// The server's row of the table takes the tablet's state, party (with the
// party's guests) and serial, unless its state refuses the move.
tables::MoveOutcome TableUpload::copyTableRow(const TabletTable &table, qint64 guests)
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
        .text(u"zdlsh"_s, m_serial)
        .dateTime(u"rq"_s, row.dateTime(u"rq"_s))
        .dateTime(u"djsj"_s, row.dateTime(u"djsj"_s))
        .money(u"bxlfy"_s, row.money(u"bxlfy"_s));
    return states.move(table.fjh, tables::TableMove::TabletUpload, state.value(), values);
}

void TableUpload::sendLines(TabletTable &table, const std::function<void(int, int)> &progress)
{
    RowCopier copier(m_server, u"ftxhmxlsb"_s, sentLineColumns());
    copier.setFixed(u"zdlsh"_s, m_serial);
    copier.setFixed(u"reallsh"_s, m_serial);
    copier.setFixed(u"pbbs"_s, table.identity);
    m_lines = copier.copy(table.lines, progress);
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
