/*
 * Maintains set meals over two tables: tcmlb holds one row per set meal name and tcszb one row per
 * item in it. addLine checks the typed name, price and quantity before any database work. Then, in
 * one transaction, it looks up the charge item, refuses an item already in the set meal, creates
 * the tcmlb row on first use and inserts the line with details copied from the item. removeLine
 * and deleteSetMeal delete by iid or by name, and the static methods give the dialogs' questions
 * and the text for each outcome.
 */
#include "tables/setmeals.h"
#include "core/log.h"
#include "core/context.h"
#include "core/db/database.h"
#include "core/dbhouse.h"
#include "core/db/query.h"
#include "platform/decimal/typednumber.h"

using namespace Qt::StringLiterals;

namespace tables {

SetMeals::SetMeals(db::Database &database, const QString &operatorName)
    : m_db(database), m_operator(operatorName)
{
}

void SetMeals::openList(db::Query &query)
{
    query.setSql(u"select * from tcmlb order by iid"_s);
    query.open();
}

void SetMeals::openLines(db::Query &query, const QString &tcmc)
{
    query.setSql(u"select * from tcszb where tcmc= :tcmc order by iid"_s);
    query.setParam(u"tcmc"_s, tcmc.trimmed());
    query.open();
}

SetMealOutcome SetMeals::addLine(const QString &tcmc, qint64 itemIid, const QString &price, const QString &quantity)
{
    // The trimmed name is used for every check and write, so " A " and "A" are the same set meal.
    const QString name = tcmc.trimmed();
    if (name.isEmpty())
        return SetMealOutcome::NameEmpty;
    if (price.trimmed().isEmpty())
        return SetMealOutcome::PriceEmpty;
    const std::optional<Money> setPrice = Money::parse(price.trimmed());
    if (!setPrice)
        return SetMealOutcome::PriceInvalid;
    // An empty quantity means 1; any other text that exact::typedNumber refuses answers
    // QuantityInvalid.
    const std::optional<double> typed = quantity.trimmed().isEmpty() ? 1.0 : exact::typedNumber(quantity);
    if (!typed)
        return SetMealOutcome::QuantityInvalid;
    const double sl = *typed;
    try {
        db::TransactionGuard guard(m_db);
        db::Query item(m_db);
        item.setSql(u"select * from sfxmb where iid= :iid"_s);
        item.setParam(u"iid"_s, itemIid);
        item.open();
        // Both refusals inside the transaction come before any write, so nothing is left behind
        // when they return.
        if (item.isEmpty())
            return SetMealOutcome::NoItem;
        const QString xmmc = item.text(u"xmmc"_s);

        db::Query q(m_db);
        // Duplicates are found by item name, not iid, and only within this set meal; the same item
        // may sit in other set meals.
        q.setSql(u"select count(*) as expr1001 from tcszb where tcmc= :tcmc and xmmc= :xmmc"_s);
        q.setParam(u"tcmc"_s, name);
        q.setParam(u"xmmc"_s, xmmc);
        q.open();
        if (q.integer(u"expr1001"_s) != 0)
            return SetMealOutcome::DuplicateItem;

        const QString initials = pinyinCode(name);
        q.setSql(u"select count(*) as expr1001 from tcmlb where tcmc= :tcmc"_s);
        q.setParam(u"tcmc"_s, name);
        q.open();
        if (q.integer(u"expr1001"_s) == 0) {
            // The list row is written only for a name not yet in tcmlb, with the pinyin initials
            // of the set meal name; every line gets the same initials.
            q.setSql(u"insert into tcmlb(pyjsmtc,tcmc) values(:pyjsmtc,:tcmc)"_s);
            q.setParam(u"pyjsmtc"_s, initials);
            q.setParam(u"tcmc"_s, name);
            q.exec();
        }
        q.setSql(u"insert into tcszb(pyjsmtc,tcmc,xmmc,dw,yfhdj,djrq,czy,pyjsm,dl,xl,sl)"
                 " values(:pyjsmtc,:tcmc,:xmmc,:dw,:yfhdj,:djrq,:czy,:pyjsm,:dl,:xl,:sl)"_s);
        q.setParam(u"pyjsmtc"_s, initials);
        q.setParam(u"tcmc"_s, name);
        q.setParam(u"xmmc"_s, xmmc);
        q.setParam(u"dw"_s, item.text(u"dw"_s));
        // The typed set price is stored per unit; the item's own price is not copied into the
        // line.
        q.setMoney(u"yfhdj"_s, *setPrice);
        q.setDate(u"djrq"_s, core::today());
        q.setParam(u"czy"_s, m_operator);
        q.setParam(u"pyjsm"_s, item.text(u"Pyjsm"_s));
        q.setParam(u"dl"_s, item.text(u"dl"_s));
        q.setParam(u"xl"_s, item.text(u"xl"_s));
        q.setParam(u"sl"_s, sl);
        q.exec();
        guard.commit();
        return SetMealOutcome::Done;
    } catch (const db::DbError &e) {
        m_lastError = db::logCaught(lcOrders, u"adding a set meal line"_s, e);
        return SetMealOutcome::Failed;
    }
}

SetMealOutcome SetMeals::removeLine(qint64 lineIid)
{
    try {
        db::Query q(m_db);
        q.setSql(u"delete from tcszb where iid= :iid"_s);
        q.setParam(u"iid"_s, lineIid);
        // One statement and no transaction: exec's count of deleted rows tells Done from
        // NoSuchLine, for example when another window removed the line first.
        return q.exec() > 0 ? SetMealOutcome::Done : SetMealOutcome::NoSuchLine;
    } catch (const db::DbError &e) {
        m_lastError = db::logCaught(lcOrders, u"removing a set meal line"_s, e);
        return SetMealOutcome::Failed;
    }
}

SetMealOutcome SetMeals::deleteSetMeal(const QString &tcmc)
{
    try {
        db::TransactionGuard guard(m_db);
        db::Query q(m_db);
        // Lines are deleted before the list row, under one guard; a name with no rows still
        // answers Done.
        q.setSql(u"delete from tcszb where tcmc= :tcmc"_s);
        q.setParam(u"tcmc"_s, tcmc.trimmed());
        q.exec();
        q.setSql(u"delete from tcmlb where tcmc= :tcmc"_s);
        q.setParam(u"tcmc"_s, tcmc.trimmed());
        q.exec();
        guard.commit();
        return SetMealOutcome::Done;
    } catch (const db::DbError &e) {
        m_lastError = db::logCaught(lcOrders, u"deleting a set meal"_s, e);
        return SetMealOutcome::Failed;
    }
}

QString SetMeals::deleteSetMealQuestion(const QString &tcmc)
{
    return u"您确定要删除套餐为："_s + tcmc + u"的记录吗？"_s;
}

QString SetMeals::deleteLineQuestion(const QString &xmmc)
{
    return u"您确定要删除项目名称为："_s + xmmc + u"的记录吗？"_s;
}

QString SetMeals::samePriceQuestion()
{
    return u"套餐里的项目单价和原来的单价一样，您还要继续设置吗？"_s;
}

QString SetMeals::messageFor(SetMealOutcome outcome)
{
    switch (outcome) {
    case SetMealOutcome::Done: return QString();
    case SetMealOutcome::NameEmpty: return u"请输入套餐名称！"_s;
    case SetMealOutcome::PriceEmpty: return u"请输入套餐单价！"_s;
    case SetMealOutcome::PriceInvalid: return u"套餐单价格式不对，应为数字！"_s;
    case SetMealOutcome::QuantityInvalid: return u"数量格式不对，应为数字！"_s;
    case SetMealOutcome::NoItem: return u"没有项目要设置！"_s;
    case SetMealOutcome::DuplicateItem: return u"同一套餐名称中存在相同的项目名称"_s;
    case SetMealOutcome::NoSuchLine: return QString();
    case SetMealOutcome::Failed: return u"数据操作失败，请核对一下数据，再进行操作！"_s;
    }
    return QString();
}

} // namespace tables
