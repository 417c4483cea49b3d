// Opening a table and adding a line, on the generated year: the program's
// classes beside the same statements run bare through the driver.

#include "bench/benchmark.h"
#include "core/context.h"
#include "core/db/dbtime.h"
#include "tables/orderlines.h"
#include "core/db/query.h"
#include "core/routines.h"
#include "tables/tableopening.h"

#include <stdexcept>

namespace {

// Benchmarks two paths on the generated year, opening a table and adding a line, each timed once
// through the program's classes and once as bare statements. For opening, `f.state` holds the
// waiter at index 0 followed by the free table captions. Each run takes one caption into the
// static `openedTables()` list. `freeOpenedTables` runs untimed before each run and frees those
// tables again once only the waiter is left. For adding a line, one table is opened during setup
// and kept in the static `lineTable()`. Every run then adds the next item, cycling through all
// item iids.
const QString UserId = QStringLiteral("001");
const QString Operator = QStringLiteral("admin");

// The free tables of the year, as "number type" captions.
QStringList freeTables(db::Database &database)
{
    db::Query q(database);
    q.setSql(QStringLiteral("select fjh,ftlx from ftb where fjzt= :fjzt order by iid"));
    q.setParam(QStringLiteral("fjzt"), QStringLiteral("空闲"));
    q.open();
    QStringList captions;
    // An empty result gives an empty list. Each caption is the trimmed table number and the
    // trimmed type joined by one space, e.g. "A0001" and "大厅" give "A0001 大厅".
    for (q.first(); !q.eof(); q.next())
        captions << q.text(QStringLiteral("fjh")).trimmed() + u' ' + q.text(QStringLiteral("ftlx")).trimmed();
    return captions;
}

QString firstWaiter(db::Database &database)
{
    // Only the first row by iid is read; there is no `eof()` check before `text()`.
    db::Query q(database);
    q.setSql(QStringLiteral("select ygxm from fwydjb order by iid"));
    q.open();
    return q.text(QStringLiteral("ygxm"));
}

// The tables the runs have opened, freed again once every free one was taken.
QStringList &openedTables()
{
    // Static so the list outlives a single run and is shared by the program and bare paths of the
    // opening benchmark.
    static QStringList opened;
    return opened;
}

QString takeTable(bench::Fixture &f)
{
    // Callers remove the waiter at index 0 before calling, so an empty state here means every free
    // caption has been taken.
    if (f.state.isEmpty())
        throw std::runtime_error("no free table left to open");
    // Takes the oldest free caption, records it for a later reset, and returns that same caption.
    openedTables() << f.state.takeFirst().toString();
    return openedTables().last();
}

// Before a run (untimed): when the free tables are used up, the opened ones
// are freed and taken again.
void freeOpenedTables(bench::Fixture &f)
{
    // With at least one caption left beside the waiter nothing is done. Only when the captions are
    // used up are the opened tables reset and queued again.
    if (f.state.size() > 1)  // state[0] is the waiter
        return;
    // All status resets are committed together at `guard.commit()`; the captions are appended to
    // the state within the same loop.
    db::TransactionGuard guard(f.database);
    db::Query q(f.database);
    q.setSql(QStringLiteral("update ftb set fjzt= :fjzt where fjh= :fjh"));
    for (const QString &caption : std::as_const(openedTables())) {
        q.setParam(QStringLiteral("fjzt"), QStringLiteral("空闲"));
        // The caption goes through `tables::tableNumberOf` so the update matches on the table
        // number stored in `fjh`.
        q.setParam(QStringLiteral("fjh"), tables::tableNumberOf(caption));
        q.exec();
        f.state << caption;
    }
    guard.commit();
    // Cleared after the commit so the same captions are not reset and queued a second time on a
    // later call.
    openedTables().clear();
}

void lockRegister(db::Database &database)
{
    // As the register's draw: on PostgreSQL the draws of one register take turns.
    const QString sql = database.dialect().transactionLockSql();
    // An empty lock statement from the dialect means no lock is taken.
    if (sql.isEmpty())
        return;
    bench::BareStatement lock(database, sql);
    // Must run inside the transaction opened by `bareBegin`; it is bound with 1 and the turn key
    // of "zdlshb.zdlsh".
    lock.run({1, db::Database::turnKey(QStringLiteral("zdlshb.zdlsh"))});
}

const bench::Registration opening({
    QStringLiteral("opening a table"),
    QStringLiteral("select max(zdlsh) ... like; begin; insert into zdlshb; update ftb ... where fjh=? and fjzt=?; commit"),
    0,
    bench::Needs::Year,
    [](bench::Fixture &f) {
        // Captions first, then the waiter prepended, which establishes the invariant that
        // `state[0]` is the waiter. The shared opened list is cleared for this run of the
        // benchmark.
        for (const QString &caption : freeTables(f.database))
            f.state << caption;
        f.state.prepend(firstWaiter(f.database));  // state[0]: the waiter
        openedTables().clear();
    },
    [](bench::Fixture &f) {
        // The waiter is removed so `takeTable` takes a caption rather than the waiter, then
        // restored at the front to keep `state[0]` the waiter.
        const QString waiter = f.state.first().toString();
        f.state.removeFirst();
        const QString caption = takeTable(f);
        f.state.prepend(waiter);
        tables::TableOpening opening(f.database, UserId);
        const QString proposed = opening.proposeSerial();
        // The party size "4" matches the 4 the bare path writes to `xhrs`; the proposed serial is
        // passed back into `open`.
        const tables::OpeningResult result =
            opening.open({caption, tables::TableState::Free, QStringLiteral("4"), QString(), waiter, proposed});
        if (result.outcome != tables::OpeningOutcome::Opened)
            throw std::runtime_error("the table did not open");
    },
    [](bench::Fixture &f) {
        const QString waiter = f.state.first().toString();
        f.state.removeFirst();
        const QString fjh = tables::tableNumberOf(takeTable(f));
        f.state.prepend(waiter);
        db::Database &database = f.database;
        // Runs the same `max(zdlsh)` lookup the registration lists as the first statement. The
        // prefix is LIKE-escaped with '!' and followed by '%'.
        const QString prefix = core::billSerialPrefix(core::today(), UserId);
        bench::BareStatement next(database, QStringLiteral("select max(zdlsh) from zdlshb where zdlsh like ? escape '!'"));
        next.run({db::escapeLike(prefix) + u'%'});
        bench::bareBegin(database);
        lockRegister(database);
        // The suffix is the state size padded to five digits; e.g. the waiter plus 499 captions
        // give "…00500". The size shrinks by one per run, so serials differ within one cycle.
        // Sizes repeat after a reset, and "on conflict do nothing" then skips the duplicate
        // instead of failing.
        const QString serial = prefix + QStringLiteral("%1").arg(f.state.size(), 5, 10, QLatin1Char('0'));
        bench::BareStatement store(database, QStringLiteral("insert into zdlshb(zdlsh) values(?) on conflict do nothing"));
        store.run({serial});
        bench::BareStatement party(database, QStringLiteral("update ftb set fjzt= ?,xhrs= ?,sgdh= ?,zdlsh= ?,fwy= ?,rq= ?,"
                                                            "djsj= ? where fjh= ? and fjzt= ?"));
        const QDateTime now = core::now();
        // The `fjzt` = '空闲' condition means only a still-free table is changed; any affected count
        // other than 1 throws.
        if (party.run({QStringLiteral("占用"), 4, QString(), serial, waiter, db::toDbText(now.date()), db::toDbText(now),
                       fjh, QStringLiteral("空闲")})
            != 1)
            throw std::runtime_error("the bare opening found no free table");
        bench::bareCommit(database);
    },
    freeOpenedTables,
});

// The table every line goes to, and the items added in turn.
struct LineTable {
    // `fjh` is the table number taken from `caption`; `items` holds every item iid; `next` is the
    // running index into `items`.
    QString fjh, caption;
    QList<qint64> items;
    int next = 0;
};

LineTable &lineTable()
{
    static LineTable table;
    return table;
}

const bench::Registration addingLine({
    QStringLiteral("adding a line"),
    QStringLiteral("begin; select count(*) from zbjzfjb; select * from sfxmb where iid=?; select * from ftb where fjh=?; "
                   "select max(xh) ...; insert into ftxhmxlsb; commit"),
    0,
    bench::Needs::Year,
    [](bench::Fixture &f) {
        // Untimed: opens the first free table once through the program with the first waiter and
        // an empty serial. Then every item iid is loaded for the runs to cycle through.
        LineTable &t = lineTable();
        const QStringList tables = freeTables(f.database);
        if (tables.isEmpty())
            throw std::runtime_error("no free table");
        t.caption = tables.first();
        t.fjh = tables::tableNumberOf(t.caption);
        tables::TableOpening opening(f.database, UserId);
        const tables::OpeningResult result = opening.open(
            {t.caption, tables::TableState::Free, QStringLiteral("4"), QString(), firstWaiter(f.database), QString()});
        if (result.outcome != tables::OpeningOutcome::Opened)
            throw std::runtime_error("the table did not open");
        db::Query q(f.database);
        q.setSql(QStringLiteral("select iid from sfxmb order by iid"));
        q.open();
        t.items = q.integers(QStringLiteral("iid"));
        t.next = 0;
    },
    [](bench::Fixture &f) {
        LineTable &t = lineTable();
        // The post-increment and modulo cycle the items; e.g. with 3 items and `next` = 4, index 1
        // is used and `next` becomes 5.
        const qint64 item = t.items.at(t.next++ % t.items.size());
        if (tables::OrderLines(f.database, Operator).add(t.fjh, t.caption, item, QStringLiteral("1"))
            != tables::OrderOutcome::Done)
            throw std::runtime_error("the line was not added");
    },
    [](bench::Fixture &f) {
        LineTable &t = lineTable();
        const qint64 itemIid = t.items.at(t.next++ % t.items.size());
        db::Database &database = f.database;
        bench::bareBegin(database);
        // Runs the count on the table's checkout entries that the registration lists as a step.
        bench::BareStatement locked(database, QStringLiteral("select count(*) from zbjzfjb where fjh= ?"));
        locked.run({t.fjh});
        bench::BareStatement item(database, QStringLiteral("select * from sfxmb where iid= ?"));
        // Works on the underlying `QSqlQuery` so the item's columns can be read by name.
        // `finish()` releases the result before the next statement.
        QSqlQuery &i = item.query();
        i.bindValue(0, itemIid);
        if (!i.exec() || !i.next())
            throw std::runtime_error("no item");
        const QString xmmc = i.value(QStringLiteral("xmmc")).toString();
        const QString pyjsm = i.value(QStringLiteral("pyjsm")).toString();
        const QString dw = i.value(QStringLiteral("dw")).toString();
        const QString dl = i.value(QStringLiteral("dl")).toString();
        const QString xl = i.value(QStringLiteral("xl")).toString();
        const qint64 price = i.value(QStringLiteral("yhhdj")).toLongLong();
        i.finish();
        bench::BareStatement table(database, QStringLiteral("select * from ftb where fjh= ?"));
        QSqlQuery &tq = table.query();
        tq.bindValue(0, t.fjh);
        if (!tq.exec() || !tq.next())
            throw std::runtime_error("no table");
        // Kept in this order: `fjmc`, `zdlsh`, `sgdh`, `xhrs`, `fwy`. The insert below uses
        // indexes 1 to 4 of it.
        const QVariantList party{tq.value(QStringLiteral("fjmc")), tq.value(QStringLiteral("zdlsh")),
                                 tq.value(QStringLiteral("sgdh")), tq.value(QStringLiteral("xhrs")),
                                 tq.value(QStringLiteral("fwy"))};
        tq.finish();
        bench::BareStatement top(database, QStringLiteral("select max(xh) from ftxhmxlsb where fjh= ?"));
        QSqlQuery &m = top.query();
        m.bindValue(0, t.fjh);
        if (!m.exec() || !m.next())
            throw std::runtime_error("no max");
        // A table with no lines yields a null max, which `toInt()` turns into 0, so the first line
        // gets `xh` 1.
        const int xh = m.value(0).toInt() + 1;
        m.finish();
        // Twenty-five columns take 24 markers, because `Zkd` is the literal 10 written into the
        // SQL.
        bench::BareStatement insert(
            database, QStringLiteral("insert into ftxhmxlsb(xh,Fjh,Fjmc,Zdlsh,reallsh,Sgdh,Rs,Djsj,Djrq,Czy,Xmmc,xmmcbz,"
                                     "Pyjsm,Sl,dw,Yfhdj,zkdj,Xsje,Zkhje,Zkd,Fwy,Dyf,dl,xl,bz) "
                                     "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,10,?,?,?,?,?)"));
        const QDateTime now = core::now();
        // `party[1]` fills both `Zdlsh` and `reallsh`. The price goes into `Yfhdj`, `zkdj`, `Xsje`
        // and `Zkhje` for a quantity of 1.0. `bz` is a null typed as `QString`.
        insert.run({xh, t.fjh, t.caption, party[1], party[1], party[2], party[3], db::toDbText(now),
                    db::toDbText(now.date()), Operator, xmmc, xmmc, pyjsm, 1.0, dw, price, price, price, price, party[4],
                    QStringLiteral("否"), dl, xl, QVariant(QMetaType::fromType<QString>())});
        bench::bareCommit(database);
    },
});

} // namespace
