// The table map's reload with 2,000 tables: the meal periods, today's
// reservations, the mark of the tables whose reservation falls due, and the
// tables read into the grid's model; beside the bare statements that read
// the same rows.

#include "bench/benchmark.h"
#include "core/context.h"
#include "core/db/query.h"
#include "tables/tablemap.h"
#include "tables/tablemapmodel.h"
#include "tables/tablesetup.h"

namespace {

constexpr int Reservations = 60;
constexpr int Tables = 2000;

void prepare(bench::Fixture &f)
{
    db::Database &database = f.database;
    tables::TableSetup setup(database);
    for (const QString &type : {QStringLiteral("大厅"), QStringLiteral("包厢")}) {
        db::Query q(database);
        q.setSql(QStringLiteral("insert into ftlxb(ftlx) values(:ftlx)"));
        q.setParam(QStringLiteral("ftlx"), type);
        q.exec();
    }
    setup.generate({QStringLiteral("A"), QStringLiteral("0001"), QStringLiteral("1000"), QStringLiteral("大厅")});
    setup.generate({QStringLiteral("B"), QStringLiteral("0001"), QStringLiteral("1000"), QStringLiteral("包厢")});
    // Reservations of today, half of them in the meal period of now.
    const QDateTime now = core::now();
    db::Query q(database);
    for (int i = 0; i < Reservations; ++i) {
        const QTime at = i % 2 ? now.time() : now.time().addSecs(-6 * 3600);
        q.setSql(QStringLiteral("insert into ftydb(fjh,fjmc,rs,ydsj,drq,sj,cs,czy) "
                                "values(:fjh,:fjmc,2,:ydsj,:drq,:sj,:cs,:czy)"));
        const QString fjh = QStringLiteral("A%1").arg(i * 13 + 1, 4, 10, QLatin1Char('0'));
        q.setParam(QStringLiteral("fjh"), fjh);
        q.setParam(QStringLiteral("fjmc"), fjh + QStringLiteral(" 大厅"));
        q.setDateTime(QStringLiteral("ydsj"), QDateTime(now.date(), at));
        q.setDate(QStringLiteral("drq"), now.date());
        q.setTime(QStringLiteral("sj"), at);
        q.setParam(QStringLiteral("cs"), QStringLiteral("晚餐"));
        q.setParam(QStringLiteral("czy"), QStringLiteral("bench"));
        q.exec();
    }
    // The period of now runs an hour either side.
    q.setSql(QStringLiteral("delete from ccb"));
    q.exec();
    for (const QString &name : tables::TableMap::PeriodNames) {
        q.setSql(QStringLiteral("insert into ccb(cc,kssj,jssj) values(:cc,:k,:j)"));
        q.setParam(QStringLiteral("cc"), name);
        const bool current = name == QStringLiteral("晚餐");
        q.setParam(QStringLiteral("k"), current ? now.time().addSecs(-3600).toString(QStringLiteral("HH:mm:ss"))
                                                : QStringLiteral("00:00:00"));
        q.setParam(QStringLiteral("j"), current ? now.time().addSecs(3600).toString(QStringLiteral("HH:mm:ss"))
                                                : QStringLiteral("00:00:00"));
        q.exec();
    }
    // The first reload marks the due tables; later reloads find them marked.
    tables::TableMap(database).reload(tables::TableMap::AllTypes);
}

const bench::Registration tableMap({
    QStringLiteral("table map reload, 2,000 tables"),
    QStringLiteral("select cc,kssj,jssj from ccb; select fjh,sj from ftydb where drq=?; "
                   "select fjh,ftlx,fjzt from ftb order by iid"),
    1.5,
    bench::Needs::EmptyDatabase,
    prepare,
    [](bench::Fixture &f) {
        // The map window keeps its model (and the state pictures) while it is open.
        static tables::TableMapModel model;
        model.setTables(tables::TableMap(f.database).reload(tables::TableMap::AllTypes));
        if (model.rowCount() != Tables)
            throw std::runtime_error("the map shows the wrong number of tables");
    },
    [](bench::Fixture &f) {
        bench::BareStatement periods(f.database, QStringLiteral("select cc,kssj,jssj from ccb"));
        periods.run();
        bench::BareStatement reservations(f.database, QStringLiteral("select fjh,sj from ftydb where drq= ?"));
        reservations.run({core::today().startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        if (bench::readAllRows(f.database, QStringLiteral("select fjh,ftlx,fjzt from ftb order by iid")) != Tables)
            throw std::runtime_error("the bare select reads the wrong number of tables");
    },
});

} // namespace
