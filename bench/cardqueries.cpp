// The card queries over the year: recharges, balances by balance and the
// members' consumption, each listed to its last row with its totals, as the
// query windows show them when scrolled to the end: through the grid's fetch
// model with the windows' columns and batch size, every cell's text read
// once. The bare side runs the same statements through the driver.

#include "bench/benchmark.h"
#include "cards/cardqueries.h"
#include "core/db/fetchmodel.h"
#include "core/db/query.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Every row of the generated year lies between these days.
const QDate From(2000, 1, 1);
const QDate To(2099, 12, 31);
// The bare side's bounds for the same range as From and To: the first and last second of those
// days, so rows at any time on the last day still match.
const QString FromText = QStringLiteral("2000-01-01 00:00:00");
const QString ToText = QStringLiteral("2099-12-31 23:59:59");

using Columns = QList<db::FetchModel::ColumnSpec>;

// Scrolls the grid to its end, reading every cell's text once, as the
// window's grid does; answers the rows shown.
qint64 showAll(db::Query &statement, const Columns &columns)
{
    // A fresh model for each call, so each list starts from its first batch.
    db::FetchModel grid;
    grid.setQuery(statement, columns);
    int shown = 0;
    QString value;
    const int columnCount = grid.columnCount();
    // Each pass reads the rows the model holds now, then asks for the next batch; the loop ends
    // once canFetchMore says the statement has nothing left.
    for (;;) {
        for (; shown < grid.rowCount(); ++shown) {
            for (int c = 0; c < columnCount; ++c)
                value = grid.data(grid.index(shown, c)).toString();
        }
        if (!grid.canFetchMore(QModelIndex()))
            break;
        grid.fetchMore(QModelIndex());
    }
    // Only rows are counted; columns and totals add nothing to the answer.
    return shown;
}

// The columns the query windows give their grids.
const Columns RechargeColumns{{u"czpzh"_s, u"凭证号"_s},
                              {u"khkh"_s, u"客户号"_s},
                              {u"khmc"_s, u"客户名称"_s},
                              {u"xsje"_s, u"现收"_s, db::ColumnType::Money},
                              {u"czje"_s, u"可消费金额"_s, db::ColumnType::Money},
                              {u"yye"_s, u"原余额"_s, db::ColumnType::Money},
                              {u"xye"_s, u"现余额"_s, db::ColumnType::Money},
                              {u"czrq"_s, u"充值日期"_s, db::ColumnType::DateTime},
                              {u"jsr"_s, u"经手人"_s},
                              {u"fd"_s, u"分店"_s}};
const Columns BalanceColumns{{u"khkh"_s, u"卡号"_s},
                             {u"khmc"_s, u"客户名称"_s},
                             {u"sfzh"_s, u"身份证"_s},
                             {u"cvalue"_s, u"总充值"_s, db::ColumnType::Money},
                             {u"ye"_s, u"余额"_s, db::ColumnType::Money},
                             {u"bkrq"_s, u"办卡日期"_s, db::ColumnType::DateTime}};
// The column types tell the fetch model how to read each value; columns without one take its
// default.
const Columns ConsumptionColumns{{u"iid"_s, u"iid"_s, db::ColumnType::BigInt},
                                 {u"xhpzh"_s, u"自动流水号"_s},
                                 {u"khkh"_s, u"会员卡号"_s},
                                 {u"khmc"_s, u"会员名称"_s},
                                 {u"xhje"_s, u"消费金额"_s, db::ColumnType::Money},
                                 {u"kzk"_s, u"打几折"_s, db::ColumnType::Real},
                                 {u"yhhje"_s, u"折扣后金额"_s, db::ColumnType::Money},
                                 {u"xye"_s, u"会员现余额"_s, db::ColumnType::Money},
                                 {u"yye"_s, u"会员原余额"_s, db::ColumnType::Money},
                                 {u"kbz"_s, u"是否储值卡"_s},
                                 {u"drq"_s, u"消费日期"_s, db::ColumnType::DateTime},
                                 {u"jsr"_s, u"操作员"_s}};

// Lists each query through the program's statement builders and grid, then runs its totals; the
// totals' results are not kept, and only the listed rows add to the answer.
qint64 runProgram(db::Database &database)
{
    qint64 rows = 0;
    {
        const cards::RechargeConditions conditions{QString(), QString(), From, To, QString()};
        db::Query statement(database);
        cards::rechargesStatement(statement, conditions);
        rows += showAll(statement, RechargeColumns);
        cards::rechargeTotals(database, conditions);
    }
    {
        cards::BalanceConditions conditions;
        conditions.from = From;
        conditions.to = To;
        // Ordered by balance, highest first, which the bare statement mirrors with order by ye
        // desc, khkh.
        conditions.order = cards::BalanceOrder::BalanceDesc;
        db::Query statement(database);
        cards::balancesStatement(statement, conditions);
        rows += showAll(statement, BalanceColumns);
        cards::balanceTotals(database, conditions);
    }
    {
        const cards::ConsumptionConditions conditions{From, To, QString()};
        db::Query statement(database);
        cards::consumptionStatement(statement, conditions);
        rows += showAll(statement, ConsumptionColumns);
        cards::consumptionTotals(database, conditions);
    }
    return rows;
}

// The same six statements written out for the driver alone; the three lists' row counts are
// summed, and the three totals are run and discarded.
qint64 runBare(db::Database &database)
{
    // The pattern % with escape '!' matches every card number, so only the date bounds filter the
    // rows.
    const QVariantList cardAndDays{QStringLiteral("%"), FromText, ToText};
    const QVariantList days{FromText, ToText};
    qint64 rows = 0;
    rows += bench::BareStatement(database,
                                 QStringLiteral("select czpzh, khkh, khmc, xsje, czje, yye, xye, czrq, jsr, fd, fkbz "
                                                "from czpzb where khkh like ? escape '!' and dczrq>=? and dczrq<=? "
                                                "order by czpzh"))
                .run(cardAndDays);
    // The recharge totals split xsje by whether fkbz equals the bound value; both markers take the
    // same text.
    bench::BareStatement(database,
                         QStringLiteral("select sum(case when fkbz=? then xsje else 0 end), "
                                        "sum(case when fkbz=? then 0 else xsje end) from czpzb "
                                        "where khkh like ? escape '!' and dczrq>=? and dczrq<=?"))
        .run({QStringLiteral("是"), QStringLiteral("是"), QStringLiteral("%"), FromText, ToText});
    rows += bench::BareStatement(database,
                                 QStringLiteral("select khkh, khmc, sfzh, tell, cvalue, ye, bkrq from fkb "
                                                "where khkh like ? escape '!' and dbkrq>=? and dbkrq<=? "
                                                "order by ye desc, khkh"))
                .run(cardAndDays);
    bench::BareStatement(database, QStringLiteral("select sum(cvalue), sum(ye) from fkb "
                                                  "where khkh like ? escape '!' and dbkrq>=? and dbkrq<=?"))
        .run(cardAndDays);
    rows += bench::BareStatement(database,
                                 QStringLiteral("select iid, xhpzh, khkh, khmc, xhje, kzk, yhhje, xye, yye, kbz, drq, "
                                                "jsr from xhpzhhz where 1=1 and drq>=? and drq<=? order by xhpzh, iid"))
                .run(days);
    bench::BareStatement(database, QStringLiteral("select sum(xhje), sum(yhhje) from xhpzhhz "
                                                  "where 1=1 and drq>=? and drq<=?"))
        .run(days);
    return rows;
}

// Goal 0: the times are only reported, with no limit on their ratio; prepare runs the bare side
// once and keeps its row count in state.
const bench::Registration cardQueries({
    QStringLiteral("card queries over the year"),
    QStringLiteral("recharges, balances by balance, consumption: each listed and summed"),
    0,
    bench::Needs::Year,
    [](bench::Fixture &f) { f.state << runBare(f.database); },
    [](bench::Fixture &f) {
        // Each program run must list as many rows as prepare's bare run did, so a run that read
        // fewer rows fails instead of timing fast.
        if (runProgram(f.database) != f.state.value(0).toLongLong())
            throw std::runtime_error("the card queries read another number of rows than their bare statements");
    },
    [](bench::Fixture &f) { runBare(f.database); },
});

} // namespace
