#include "tablet/tableupload.h"
#include "core/db/database.h"
#include "core/db/dbtime.h"
#include "core/db/query.h"
#include "tables/preparedtables.h"
#include "core/routines.h"
#include "db/schema.h"
#include "tables/tablestate.h"
#include "tablet/tabletorders.h"

using namespace Qt::StringLiterals;

namespace tablet {

namespace {

// The columns of an order line after iid, as the server and the tablet both
// lay them out.
QList<db::Column> carriedColumns()
{
    QList<db::Column> cols;
    for (const db::Column &c : db::orderLineColumns()) {
        if (c.type != db::ColumnType::Identity)
            cols << c;
    }
    return cols;
}

QString insertStatement(const QList<db::Column> &cols)
{
    QStringList names, markers;
    for (const db::Column &c : cols) {
        names << c.name.toLower();
        markers << u':' + c.name.toLower();
    }
    return u"insert into ftxhmxlsb(%1) values(%2)"_s.arg(names.join(u','), markers.join(u','));
}

// A column of the line as the upload binds it: its parameter name, where the
// local read holds it, and its kind.
struct Carried {
    QString name;
    int field = -1;
    db::ColumnType type = db::ColumnType::Text;
    bool serial = false;  // zdlsh and reallsh carry the new serial
};

QList<Carried> carriedFields(const QList<db::Column> &cols, const db::Query &lines)
{
    QList<Carried> out;
    const QStringList fields = lines.fieldNames();
    for (const db::Column &c : cols) {
        Carried f;
        f.name = c.name.toLower();
        for (int i = 0; i < fields.size(); ++i) {
            if (fields.at(i).compare(f.name, Qt::CaseInsensitive) == 0)
                f.field = i;
        }
        f.type = c.type;
        f.serial = f.name == u"zdlsh" || f.name == u"reallsh";
        out << f;
    }
    return out;
}

// Binds the line's values as their columns' kinds; an empty value goes as an
// empty text or 0.
void bindLine(db::Query &insert, const QList<Carried> &fields, const db::Query &lines, int row, const QString &serial)
{
    for (const Carried &f : fields) {
        if (f.serial) {
            insert.setParam(f.name, serial);
            continue;
        }
        const QVariant v = lines.valueAt(row, f.field);
        switch (f.type) {
        case db::ColumnType::Money:
            insert.setMoney(f.name, db::Query::moneyOf(v));
            break;
        case db::ColumnType::Real:
            insert.setParam(f.name, db::Query::realOf(v));
            break;
        case db::ColumnType::Integer:
        case db::ColumnType::BigInt:
            insert.setParam(f.name, db::Query::integerOf(v));
            break;
        case db::ColumnType::Boolean:
            insert.setBool(f.name, db::Query::booleanOf(v));
            break;
        case db::ColumnType::DateTime:
            // The local file keeps dates in the database's text form, which
            // both back ends take as it is; anything else is converted.
            if (!v.isNull() && v.metaType().id() == QMetaType::QString && v.toString().size() == db::DateTimeFormat.size())
                insert.setParam(f.name, v);
            else
                insert.setDateTime(f.name, db::dateTimeFromDb(v));
            break;
        default:
            insert.setParam(f.name, db::Query::textOf(v));
            break;
        }
    }
}

int count(db::Database &database, const QString &sql, const QString &value)
{
    db::Query q(database);
    q.setSql(sql);
    q.setParam(u"v"_s, value);
    q.open();
    return int(q.integer(u"expr1001"_s));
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
    case UploadOutcome::NoLines:
        return {};
    case UploadOutcome::LockedForCheckout:
        return u"桌号%1正在前台收银结帐，不能上传点菜数据！"_s.arg(fjh);
    case UploadOutcome::AlreadySettled:
        return u"桌号%1上次上传的帐单已结帐，不能再上传，请先就餐结束！"_s.arg(fjh);
    case UploadOutcome::NoSuchTable:
        return u"后台没有桌号%1，请先下载数据！"_s.arg(fjh);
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
        return run(fjh, progress);
    } catch (const db::DbError &e) {
        m_error = e.message();
        return UploadOutcome::Failed;
    }
}

UploadOutcome TableUpload::run(const QString &fjh, const std::function<void(int, int)> &progress)
{
    // What the tablet has: its table row, its lines and what it sent last time.
    db::Query table(m_local);
    table.setSql(u"select * from ftb where fjh= :fjh "_s);
    table.setParam(u"fjh"_s, fjh);
    table.open();
    if (table.isEmpty())
        return UploadOutcome::NoSuchTable;
    const QString previous = table.text(u"zdlsh"_s);
    db::Query lines(m_local);
    lines.setSql(u"select * from ftxhmxlsb where fjh= :fjh order by iid"_s);
    lines.setParam(u"fjh"_s, fjh);
    lines.open();
    db::Query sent(m_local);
    sent.setSql(u"select iid from scjlb where fjh= :fjh and zdlsh= :zdlsh"_s);
    sent.setParam(u"fjh"_s, fjh);
    sent.setParam(u"zdlsh"_s, previous);
    sent.open();

    QList<qint64> newIids;
    QString serial;
    {
        db::TransactionGuard guard(m_server);
        // Holds the table's turn until the commit, so the desk cannot gather
        // it halfway through.
        if (tables::preparedForCheckout(m_server, fjh))
            return UploadOutcome::LockedForCheckout;
        if (!previous.isEmpty()
            && count(m_server,
                     u"select (select count(*) from ftxhhzb where zdlsh= :v) + (select count(*) from ftxhmxb "
                     "where zdlsh= :v) as expr1001"_s,
                     previous) > 0) {
            guard.commit();  // nothing was written
            db::TransactionGuard local(m_local);
            db::Query mark(m_local);
            mark.setSql(u"update ftb set scf= :scf where fjh= :fjh "_s);
            mark.setParam(u"scf"_s, TabletOrders::settledMark());
            mark.setParam(u"fjh"_s, fjh);
            mark.exec();
            local.commit();
            return UploadOutcome::AlreadySettled;
        }
        tables::TableStates states(m_server);
        const auto state = states.stateOf(fjh);
        if (!state)
            return UploadOutcome::NoSuchTable;
        serial = core::drawBillSerial(m_server, core::billSerialPrefix(m_day, m_userId));
        tables::RowValues values;
        values.text(u"ftlx"_s, table.text(u"ftlx"_s))
            .integer(u"edrs"_s, table.integer(u"edrs"_s))
            .boolean(u"sfjf"_s, table.boolean(u"sfjf"_s))
            .integer(u"xybxs"_s, table.integer(u"xybxs"_s))
            .integer(u"dybxs"_s, table.integer(u"dybxs"_s))
            .money(u"bxfy"_s, table.money(u"bxfy"_s))
            .text(u"fwy"_s, table.text(u"fwy"_s))
            .integer(u"xhrs"_s, table.integer(u"xhrs"_s))
            .text(u"sgdh"_s, table.text(u"sgdh"_s))
            .text(u"zdlsh"_s, serial)
            .dateTime(u"rq"_s, table.dateTime(u"rq"_s))
            .dateTime(u"djsj"_s, table.dateTime(u"djsj"_s))
            .money(u"bxlfy"_s, table.money(u"bxlfy"_s));
        const auto moved = states.move(fjh, tables::TableMove::TabletUpload, *state, values);
        if (moved != tables::MoveOutcome::Moved)
            throw db::DbError(tables::TableStates::messageFor(moved));

        // Every line the table keeps on the server belongs to the new serial.
        db::Query stamp(m_server);
        stamp.setSql(u"update ftxhmxlsb set zdlsh= :zdlsh, reallsh= :reallsh where fjh= :fjh"_s);
        stamp.setParam(u"zdlsh"_s, serial);
        stamp.setParam(u"reallsh"_s, serial);
        stamp.setParam(u"fjh"_s, fjh);
        stamp.exec();
        if (!lines.isEmpty()) {
            db::Query q(m_server);
            if (!sent.isEmpty()) {
                // What this tablet sent last time goes; the desk's lines stay.
                q.setReusePrepared(true);
                q.setSql(u"delete from ftxhmxlsb where fjh= :fjh and iid= :iid"_s);
                for (sent.first(); !sent.eof(); sent.next()) {
                    q.setParam(u"fjh"_s, fjh);
                    q.setParam(u"iid"_s, sent.integer(u"iid"_s));
                    q.exec();
                }
            }
            const QList<db::Column> cols = carriedColumns();
            db::Query insert(m_server);
            insert.setReusePrepared(true);
            insert.setSql(insertStatement(cols));
            const QList<Carried> fields = carriedFields(cols, lines);
            const int total = lines.recordCount();
            newIids.reserve(total);
            for (int row = 0; row < total; ++row) {
                bindLine(insert, fields, lines, row, serial);
                newIids << insert.insertReturningId();
                if (progress)
                    progress(row + 1, total);
            }
        }
        guard.commit();
    }
    m_serial = serial;
    m_lines = int(newIids.size());

    // The server has committed: now the tablet's rows carry the serial.
    db::TransactionGuard guard(m_local);
    db::Query q(m_local);
    q.setSql(u"update ftb set zdlsh= :zdlsh where fjh= :fjh "_s);
    q.setParam(u"zdlsh"_s, serial);
    q.setParam(u"fjh"_s, fjh);
    q.exec();
    q.setSql(u"update ftxhmxlsb set zdlsh= :zdlsh,reallsh= :reallsh where fjh= :fjh "_s);
    q.setParam(u"zdlsh"_s, serial);
    q.setParam(u"reallsh"_s, serial);
    q.setParam(u"fjh"_s, fjh);
    q.exec();
    if (lines.isEmpty()) {
        // The lines sent before stay on the server, under the new serial.
        q.setSql(u"update scjlb set zdlsh= :zdlsh where fjh= :fjh"_s);
        q.setParam(u"zdlsh"_s, serial);
        q.setParam(u"fjh"_s, fjh);
        q.exec();
        guard.commit();
        return UploadOutcome::NoLines;
    }
    q.setSql(u"delete from scjlb where fjh= :fjh"_s);
    q.setParam(u"fjh"_s, fjh);
    q.exec();
    db::Query record(m_local);
    record.setReusePrepared(true);
    record.setSql(u"insert into scjlb(fjh,zdlsh,iid) values(:fjh,:zdlsh,:iid)"_s);
    for (const qint64 iid : std::as_const(newIids)) {
        record.setParam(u"fjh"_s, fjh);
        record.setParam(u"zdlsh"_s, serial);
        record.setParam(u"iid"_s, iid);
        record.exec();
    }
    q.setSql(u"update ftb set scf= :scf where fjh= :fjh "_s);
    q.setParam(u"scf"_s, TabletOrders::uploadedMark());
    q.setParam(u"fjh"_s, fjh);
    q.exec();
    guard.commit();
    return UploadOutcome::Uploaded;
}

} // namespace tablet
