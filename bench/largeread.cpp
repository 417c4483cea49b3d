// The large read of a year's report: 500,000 settled lines read front to
// back, by the forward-only reader and by the grid model that fetches as the
// grid scrolls, beside the driver's own forward-only select. Every value of
// every row is read as text on both sides.

#include "bench/benchmark.h"
#include "core/db/fetchmodel.h"
#include "core/db/forwardquery.h"
#include "core/db/query.h"

#include <stdexcept>

namespace {

constexpr qint64 Lines = 500000;
const QString Statement = QStringLiteral("select * from ftxhmxb where iid <= %1 order by iid");

qint64 expectedRows(bench::Fixture &f)
{
    db::Query q(f.database);
    q.setSql(QStringLiteral("select count(*) as expr1001 from ftxhmxb where iid <= :top"));
    q.setParam(QStringLiteral("top"), Lines);
    q.open();
    return q.integer(QStringLiteral("expr1001"));
}

// The report's statement, as the program runs it.
void reportStatement(db::Query &statement)
{
    statement.setSql(QStringLiteral("select * from ftxhmxb where iid <= :top order by iid"));
    statement.setParam(QStringLiteral("top"), Lines);
}

// The lines read, counted in the path's database (the first 500,000 of the year).
void prepare(bench::Fixture &f)
{
    f.state = {expectedRows(f)};
    f.counted = bench::counted(f.state.value(0).toLongLong(), QStringLiteral("lines"));
}

void bare(bench::Fixture &f)
{
    if (bench::readAllRows(f.database, Statement.arg(Lines)) != f.state.value(0).toLongLong())
        throw std::runtime_error("the bare read found the wrong number of lines");
}

const bench::Registration forward({
    QStringLiteral("large read, forward query"),
    QStringLiteral("select * from ftxhmxb where iid <= 500000 order by iid, forward only"),
    0,
    bench::Needs::Year,
    prepare,
    [](bench::Fixture &f) {
        db::Query statement(f.database);
        reportStatement(statement);
        db::ForwardQuery rows(f.database);
        QString value;
        rows.open(statement);
        const int columns = int(rows.fieldNames().size());
        while (rows.next()) {
            for (int c = 0; c < columns; ++c)
                value = db::Query::textOf(rows.value(c));
        }
        if (rows.rowsRead() != f.state.value(0).toLongLong())
            throw std::runtime_error("the forward read found the wrong number of lines");
    },
    bare,
});

const bench::Registration model({
    QStringLiteral("large read, fetch model"),
    QStringLiteral("select * from ftxhmxb where iid <= 500000 order by iid, forward only"),
    0,
    bench::Needs::Year,
    prepare,
    [](bench::Fixture &f) {
        db::Query statement(f.database);
        reportStatement(statement);
        db::FetchModel grid;
        grid.setBatchSize(1000);
        grid.setQuery(statement);
        // Scrolled to the end, every cell shown once.
        int shown = 0;
        QString value;
        const int columns = grid.columnCount();
        for (;;) {
            for (; shown < grid.rowCount(); ++shown) {
                for (int c = 0; c < columns; ++c)
                    value = grid.data(grid.index(shown, c)).toString();
            }
            if (!grid.canFetchMore(QModelIndex()))
                break;
            grid.fetchMore(QModelIndex());
        }
        if (shown != f.state.value(0).toLongLong())
            throw std::runtime_error("the grid shows the wrong number of lines");
    },
    bare,
});

} // namespace
