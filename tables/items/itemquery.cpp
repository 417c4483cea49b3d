/*
 * Builds and runs the sfxmb item search, turns its rows into worksheet rows, reads stock
 * quantities, and deletes an item together with its stock row. run clears the caller's query and
 * composes the select through addConditions, so the same conditions drive both the on-screen list
 * and exportRows. remove turns a database failure into ItemDelete::Failed and keeps the logged
 * text in m_lastError for lastError.
 */
#include "tables/items/itemquery.h"
#include "core/log.h"
#include "core/db/query.h"

using namespace Qt::StringLiterals;

namespace tables {

const QString ItemQuery::NothingFound = QStringLiteral("没有查询到您需要的数据！");

namespace {

// The conditions after "from sfxmb"; the parameters are set on the query.
void addConditions(db::Query &q, const ItemConditions &c, PinyinMatch match)
{
    // The name condition is always present: an empty prefix becomes the pattern '%', which matches
    // every name, while the other conditions are appended with "and" only when they are set.
    q.addSql(QStringLiteral("where xmmc like :xmmc escape '!' "));
    q.setParam(u"xmmc"_s, db::escapeLike(c.namePrefix.trimmed()) + u'%');
    // Pinyin codes are stored in upper case; the typed code is compared so.
    const QString code = c.pinyinCode.trimmed().toUpper();
    if (!code.isEmpty()) {
        if (match == PinyinMatch::Exact) {
            q.addSql(QStringLiteral(" and pyjsm= :pyjsm "));
            q.setParam(u"pyjsm"_s, code);
        } else {
            // Prefix matching: a typed "zx" becomes "ZX%", which matches codes such as ZXB.
            q.addSql(QStringLiteral(" and pyjsm like :pyjsm escape '!' "));
            q.setParam(u"pyjsm"_s, db::escapeLike(code) + u'%');
        }
    }
    if (!c.bigCategory.isEmpty()) {
        q.addSql(QStringLiteral(" and dl= :dl "));
        q.setParam(u"dl"_s, c.bigCategory);
    }
    if (!c.smallCategory.isEmpty()) {
        q.addSql(QStringLiteral(" and xl= :xl "));
        q.setParam(u"xl"_s, c.smallCategory);
    }
    // Ordering by iid keeps the on-screen list and the export in the same row order.
    q.addSql(QStringLiteral(" order by iid"));
}

} // namespace

ItemQuery::ItemQuery(db::Database &database) : m_db(database) {}

int ItemQuery::run(db::Query &query, const ItemConditions &conditions, PinyinMatch match)
{
    // Clearing first lets one query object be reused for successive searches without its earlier
    // SQL.
    query.clear();
    query.addSql(QStringLiteral("select * from sfxmb "));
    addConditions(query, conditions, match);
    query.open();
    return query.recordCount();
}

TRowDatas ItemQuery::exportRows(const ItemConditions &conditions) const
{
    // A column's kind decides how a non-null cell is written: Money through toPlainString, Flag as
    // the word True or False, and Text as stored.
    struct Column {
        const char *title;
        const char *field;
        enum { Text, Money, Flag } kind;
    };
    static const Column columns[] = {
        {"序号", "xh", Column::Text},       {"项目名称", "xmmc", Column::Text},
        {"大类", "dl", Column::Text},       {"小类", "xl", Column::Text},
        {"单位", "dw", Column::Text},       {"成本单价", "cbdj", Column::Money},
        {"销售单价", "yhhdj", Column::Money}, {"是否参与库存", "sfcykc", Column::Flag},
        {"是否参与积分", "sfcyjf", Column::Flag}, {"员工提成", "ygtc", Column::Money},
        {"拼音检索码", "pyjsm", Column::Text},
    };
    db::Query q(m_db);
    // The export always compares the pinyin code exactly, as the item search does.
    run(q, conditions, PinyinMatch::Exact);
    TRowDatas rows;
    TColDatas titles;
    for (const Column &c : columns)
        titles << QString::fromUtf8(c.title);
    rows << titles;
    for (q.first(); !q.eof(); q.next()) {
        TColDatas cells;
        for (const Column &c : columns) {
            const QString name = QString::fromLatin1(c.field);
            // A null field gives an empty cell whatever its kind, so a flag without a value reads
            // neither True nor False.
            if (q.isNull(name))
                cells << QString();
            else if (c.kind == Column::Money)
                cells << q.money(name).toPlainString();
            else if (c.kind == Column::Flag)
                cells << (q.boolean(name) ? QStringLiteral("True") : QStringLiteral("False"));
            else
                cells << q.text(name);
        }
        rows << cells;
    }
    return rows;
}

double ItemQuery::stockQuantity(const QString &itemName) const
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select kcsl from cpkcb where xmmc= :xmmc "));
    q.setParam(u"xmmc"_s, itemName.trimmed());
    q.open();
    // A missing stock row reads as 0, the same as an empty stock.
    return q.isEmpty() ? 0.0 : q.real(u"kcsl"_s);
}

ItemDelete ItemQuery::remove(qint64 iid, const QString &itemName)
{
    try {
        // Both deletes share one guard; the item row is found by iid and the stock row by the
        // trimmed name.
        db::TransactionGuard tx(m_db);
        db::Query q(m_db);
        q.setSql(QStringLiteral("delete from sfxmb where iid= :iid"));
        q.setParam(u"iid"_s, iid);
        q.exec();
        q.setSql(QStringLiteral("delete from cpkcb where xmmc= :xmmc"));
        q.setParam(u"xmmc"_s, itemName.trimmed());
        q.exec();
        tx.commit();
    } catch (const db::DbError &e) {
        // Only db::DbError is caught here: its text is logged and kept for lastError, and the
        // caller gets Failed. Any other exception propagates.
        m_lastError = db::logCaught(lcOrders, u"deleting an item"_s, e);
        return ItemDelete::Failed;
    }
    return ItemDelete::Deleted;
}

QString ItemQuery::messageFor(ItemDelete result)
{
    // Deleted maps to an empty string, so callers show text only when the delete failed.
    return result == ItemDelete::Failed ? QStringLiteral("数据删除失败！") : QString();
}

} // namespace tables
