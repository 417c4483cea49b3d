/*
 * Runs the stocktaking's database work on m_db: build refills the open sheet cppd from the stock
 * table cpkcb, and complete posts the sheet in one transaction. Posting copies the lines to
 * cppdbbak, writes each count back as the item's stock and removes the posted lines. openHistory
 * and exportRows read only cppdbbak, so they show nothing until a sheet has been completed.
 * Results come back as TakingOutcome, and messageFor turns them into texts.
 */
#include "stock_reports/stocktaking.h"
#include "core/log.h"

#include "core/db/database.h"
#include "core/db/dbtime.h"
#include "core/db/query.h"
#include "core/db/transaction.h"
#include "stock_reports/stocklists.h"
#include "stock_reports/stocksheets.h"

#include <variant>

using namespace Qt::StringLiterals;

namespace stock {

namespace {
QString name(const char *text)
{
    return QString::fromLatin1(text);
}
} // namespace

const QString Stocktaking::ReplaceQuestion = QStringLiteral("上次盘点还没有保存，你确定要清除上次的盘点数据吗？");

QString Stocktaking::messageFor(TakingOutcome outcome)
{
    // Ok and EmptySheet give an empty text, because neither has anything to tell the user.
    switch (outcome) {
    case TakingOutcome::Ok:
    case TakingOutcome::EmptySheet:
        return QString();
    case TakingOutcome::SaveFailed:
        return QStringLiteral("数据保存失败！");
    case TakingOutcome::NothingFound:
        return QStringLiteral("没有找到您需要的数据！");
    case TakingOutcome::NothingToExport:
        return QStringLiteral("没有您需要导出的数据！");
    case TakingOutcome::StockTooLarge:
        return stockTooLargeMessage();
    }
    return QString();
}

TakingOutcome Stocktaking::checkCount(const QString &itemName, double counted) const
{
    // Reads the item's stock price dj and asks stockInRange whether the count, and its value at
    // that price, stay in range; the count itself is not stored here.
    db::Query q(m_db);
    q.setSql(QStringLiteral("select dj from cpkcb where xmmc= :xmmc"));
    q.setParam(QStringLiteral("xmmc"), itemName);
    q.open();
    return stockInRange(q.money(QStringLiteral("dj")), counted) ? TakingOutcome::Ok : TakingOutcome::StockTooLarge;
}

bool Stocktaking::hasOpenSheet() const
{
    db::Query q(m_db);
    // Any row in cppd counts as an open sheet, since complete deletes every line it posts.
    q.setSql(QStringLiteral("select count(*) as expr1001 from cppdb"));
    q.open();
    return q.integer(name("expr1001")) > 0;
}

void Stocktaking::build(const QString &category, const QString &operatorName, const QDate &day)
{
    // The delete and the insert share one transaction, and commit is reached only when both ran
    // without throwing, so a failure cannot leave the sheet emptied but not refilled.
    db::TransactionGuard guard(m_db);
    db::Query q(m_db);
    q.setSql(QStringLiteral("delete from cppdb"));
    q.exec();
    q.clear();
    // Pdsl starts as a copy of kcsl, so every line counts as its book quantity until a count is
    // typed.
    q.addSql(QStringLiteral("insert into cppdb(cplb,Xmmc,Pyjsm,Dw,Dj,Kcsl,Pdsl,Czy,Pdrq) "
                            "select cplb,xmmc,pyjsm,dw,dj,kcsl,kcsl,:czy,:pdrq from cpkcb"));
    // A category that isCategory rejects adds no filter, and every stock row is copied.
    if (isCategory(category)) {
        q.addSql(QStringLiteral(" where cplb= :cplb"));
        q.setParam(name("cplb"), category);
    }
    q.addSql(QStringLiteral(" order by cplb,iid"));
    q.setParam(name("czy"), operatorName);
    q.setDate(name("pdrq"), day);
    q.exec();
    guard.commit();
}

TakingOutcome Stocktaking::complete()
{
    const auto end = db::runTransaction(
        m_db, std::monostate{},
        [this](std::monostate) -> db::Attempt<TakingOutcome> {
            db::Query q(m_db);
            // Every statement works on the lines there were when this began, so
            // what is copied is what sets the stock and what leaves the sheet.
            q.setSql(QStringLiteral("select max(iid) as expr1000 from cppdb"));
            q.open();
            if (q.isNull(name("expr1000")))
                return {TakingOutcome::EmptySheet, false};
            const qint64 top = q.integer(name("expr1000"));
            auto run = [&](const QString &sql) {
                q.setSql(sql);
                q.setParam(name("top"), top);
                q.exec();
            };
            // The stock rows in item order, as every writer of several takes them.
            db::lockRows(m_db, QStringLiteral("cpkcb"), QStringLiteral("xmmc"),
                         QStringLiteral("xmmc in (select p.Xmmc from cppdb p where p.iid<= :top)"), {{name("top"), top}});
            run(QStringLiteral("insert into cppdbbak select * from cppdb where iid<= :top"));
            // An item counted twice takes its last count, as the lines ran in order.
            run(QStringLiteral("update cpkcb set kcsl=(select p.Pdsl from cppdb p where p.Xmmc=cpkcb.xmmc and p.iid<= :top "
                               "order by p.iid desc limit 1) "
                               "where xmmc in (select p.Xmmc from cppdb p where p.iid<= :top)"));
            run(QStringLiteral("delete from cppdb where iid<= :top"));
            return {TakingOutcome::Ok, true};
        });
    // The error text is logged and kept for lastError; db::throwIfOfTheConnection decides whether
    // the error propagates, and otherwise the caller gets SaveFailed.
    if (end.error) {
        m_lastError = db::logCaught(lcPosting, u"completing the stocktaking"_s, *end.error);
        db::throwIfOfTheConnection(end);
        return TakingOutcome::SaveFailed;
    }
    return end.result;
}

int Stocktaking::openHistory(db::Query &list, const QString &category, const QString &pinyin)
{
    list.clear();
    list.addSql(QStringLiteral("select * from cppdbbak where 1=1"));
    if (isCategory(category)) {
        list.addSql(QStringLiteral(" and cplb= :cplb"));
        list.setParam(name("cplb"), category);
    }
    // The code is trimmed, upper-cased and has its LIKE wildcards escaped with '!', so it matches
    // as a literal prefix: " ab " becomes the pattern AB%.
    const QString code = pinyin.trimmed().toUpper();
    if (!code.isEmpty()) {
        list.addSql(QStringLiteral(" and pyjsm like :pyjsm escape '!'"));
        list.setParam(name("pyjsm"), db::escapeLike(code) + u'%');
    }
    list.addSql(QStringLiteral(" order by cplb,iid"));
    list.open();
    return list.recordCount();
}

TRowDatas Stocktaking::exportRows() const
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select cplb,xmmc,dw,kcsl,pdsl,pdrq from cppdbbak order by cplb,iid"));
    q.open();
    TRowDatas rows;
    rows << TColDatas{QStringLiteral("产品类别"), QStringLiteral("项目名称"), QStringLiteral("单位"),
                      QStringLiteral("库存数量"), QStringLiteral("盘点数量"), QStringLiteral("盈亏数量"),
                      QStringLiteral("日期")};
    for (q.first(); !q.eof(); q.next()) {
        const double book = q.real(name("kcsl"));
        const double counted = q.real(name("pdsl"));
        rows << TColDatas{q.text(name("cplb")), q.text(name("xmmc")), q.text(name("dw")), plainNumber(book),
                          plainNumber(counted), plainNumber(counted - book),
                          q.date(name("pdrq")).toString(db::DateFormat)};
    }
    return rows;
}

} // namespace stock
