/*
 * Sets up the stock tests. The constructor creates the test context and adds three items. addItem
 * writes a charge item to sfxmb and a stock row to cpkcb that share name, pinyin and category.
 * addStockRowOnly writes a stock row with no charge item. kcsl reads a stock quantity back by
 * name, and addLine adds a sheet line and checks that it was accepted.
 */
#include "tests/stock_reports/stockfixture.h"

#include "core/dbhouse.h"
#include "core/db/query.h"
#include "tests/support/testrows.h"

#include <QtTest>

namespace stocktest {

// The context is created in the initializer, before the body adds any items.
StockFixture::StockFixture() : m_ctx(std::make_unique<testsupport::TestContext>())
{
    addItem({QStringLiteral("可乐"), QStringLiteral("KL"), QStringLiteral("酒水"), QStringLiteral("2.5"), 10});
    addItem({QStringLiteral("啤酒"), QStringLiteral("PJ"), QStringLiteral("酒水"), QStringLiteral("4"), 2});
    addItem({QStringLiteral("花生"), QStringLiteral("HS"), QStringLiteral("小吃"), QStringLiteral("3"), 0});
}

void StockFixture::addItem(const StockItem &item)
{
    db::Query q(db());
    q.setSql(QStringLiteral("insert into sfxmb(xmmc,dl,xl,dw,Sfcykc,Pyjsm) values(:x,:d,:c,:w,:s,:p)"));
    q.setParam(QStringLiteral("x"), item.name);
    q.setParam(QStringLiteral("d"), QStringLiteral("吧台"));
    q.setParam(QStringLiteral("c"), item.category);
    q.setParam(QStringLiteral("w"), QStringLiteral("瓶"));
    q.setBool(QStringLiteral("s"), true);
    q.setParam(QStringLiteral("p"), item.pinyin);
    q.exec();
    q.setSql(QStringLiteral("insert into cpkcb(pyjsm,xmmc,cplb,dw,dj,kcsl) values(:p,:x,:c,:w,:j,:k)"));
    q.setParam(QStringLiteral("p"), item.pinyin);
    q.setParam(QStringLiteral("x"), item.name);
    q.setParam(QStringLiteral("c"), item.category);
    q.setParam(QStringLiteral("w"), QStringLiteral("瓶"));
    q.setMoney(QStringLiteral("j"), Money::fromText(item.price));
    q.setParam(QStringLiteral("k"), item.quantity);
    q.exec();
}

void StockFixture::addStockRowOnly(const QString &name, double quantity)
{
    db::Query q(db());
    // Fixed pinyin 'X' and no cost price dj, unlike the rows addItem writes.
    q.setSql(QStringLiteral("insert into cpkcb(pyjsm,xmmc,cplb,dw,kcsl) values('X',:x,'酒水','瓶',:k)"));
    q.setParam(QStringLiteral("x"), name);
    q.setParam(QStringLiteral("k"), quantity);
    q.exec();
}

double StockFixture::kcsl(const QString &name)
{
    db::Query q(db());
    q.setSql(QStringLiteral("select kcsl from cpkcb where xmmc= :x"));
    q.setParam(QStringLiteral("x"), name);
    q.open();
    return q.real(QStringLiteral("kcsl"));
}

void StockFixture::addLine(stock::StockSheet &sheet, const QString &name, const QString &quantity,
                           const QString &price)
{
    const stock::SheetOutcome outcome =
        sheet.addLine({name, quantity, price, QStringLiteral("kqm"), Day, QStringLiteral("RK26031500900001")});
    // On a mismatch QCOMPARE fails the test and returns from this helper only; the calling test
    // goes on running.
    QCOMPARE(outcome, stock::SheetOutcome::Ok);
}

} // namespace stocktest
