// The card queries over the year: recharges, balances by balance and the
// members' consumption, each listed to its last row with its totals, as the
// query windows show them when scrolled to the end. The bare side runs the
// same statements through the driver.

#include "bench/benchmark.h"
#include "cards/cardqueries.h"
#include "core/db/forwardquery.h"
#include "core/db/query.h"

#include <stdexcept>

namespace {

// Every row of the generated year lies between these days.
const QDate From(2000, 1, 1);
const QDate To(2099, 12, 31);
const QString FromText = QStringLiteral("2000-01-01 00:00:00");
const QString ToText = QStringLiteral("2099-12-31 23:59:59");

// Reads every value of every row, as the grid does when it is scrolled to the end.
qint64 readForward(db::Query &statement)
{
    db::ForwardQuery rows(statement.database());
    rows.open(statement);
    const int columns = int(rows.fieldNames().size());
    QString value;
    while (rows.next()) {
        for (int c = 0; c < columns; ++c)
            value = rows.value(c).toString();
    }
    return rows.rowsRead();
}

qint64 runProgram(db::Database &database)
{
    qint64 rows = 0;
    {
        const cards::RechargeConditions conditions{QString(), QString(), From, To, QString()};
        db::Query statement(database);
        cards::rechargesStatement(statement, conditions);
        rows += readForward(statement);
        cards::rechargeTotals(database, conditions);
    }
    {
        cards::BalanceConditions conditions;
        conditions.from = From;
        conditions.to = To;
        conditions.order = cards::BalanceOrder::BalanceDesc;
        db::Query statement(database);
        cards::balancesStatement(statement, conditions);
        rows += readForward(statement);
        cards::balanceTotals(database, conditions);
    }
    {
        const cards::ConsumptionConditions conditions{From, To, QString()};
        db::Query statement(database);
        cards::consumptionStatement(statement, conditions);
        rows += readForward(statement);
        cards::consumptionTotals(database, conditions);
    }
    return rows;
}

qint64 runBare(db::Database &database)
{
    const QVariantList cardAndDays{QStringLiteral("%"), FromText, ToText};
    const QVariantList days{FromText, ToText};
    qint64 rows = 0;
    rows += bench::BareStatement(database,
                                 QStringLiteral("select czpzh, khkh, khmc, xsje, czje, yye, xye, czrq, jsr, fd, fkbz "
                                                "from czpzb where khkh like ? escape '!' and dczrq>=? and dczrq<=? "
                                                "order by czpzh"))
                .run(cardAndDays);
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

const bench::Registration cardQueries({
    QStringLiteral("card queries over the year"),
    QStringLiteral("recharges, balances by balance, consumption: each listed and summed"),
    0,
    bench::Needs::Year,
    [](bench::Fixture &f) { f.state << runBare(f.database); },
    [](bench::Fixture &f) {
        if (runProgram(f.database) != f.state.value(0).toLongLong())
            throw std::runtime_error("the card queries read another number of rows than their bare statements");
    },
    [](bench::Fixture &f) { runBare(f.database); },
});

} // namespace
