/*
 * Builds the bound queries behind the stock lists: the stock rows offered to the sheets, the stock
 * query and its worksheet, the posted lines of the histories, and the category lists of the
 * combos. Each opener clears the caller's db::Query, appends SQL fragments after a "where 1=1"
 * base so that every later condition can begin with " and", binds each typed text as a parameter,
 * opens the query and answers a count or an outcome. Prefix searches use prefixPattern to match
 * the "escape '!'" clauses. The histories check their date texts before touching the query, so a
 * refused date leaves the caller's list as it was.
 */
#include "stock_reports/stocklists.h"
#include "core/db/datespan.h"

#include "core/db/dbtime.h"
#include "core/db/money.h"
#include "core/db/moneycells.h"
#include "core/db/query.h"

namespace stock {

namespace {

// Turns an ASCII literal into a parameter or column name for the query calls.
QString name(const char *text)
{
    return QString::fromLatin1(text);
}

// A prefix as a bound LIKE pattern.
QString prefixPattern(const QString &typed)
{
    // Escaping before the '%' is appended makes any '%' or '_' the user typed match only itself,
    // so a typed "A_1" finds names beginning "A_1" but not "AB1".
    return db::escapeLike(typed) + u'%';
}

} // namespace

bool isCategory(const QString &text)
{
    // Both the empty text and the AllCategories entry mean "no category filter"; every caller adds
    // a category condition only when this is true.
    return !text.isEmpty() && text != AllCategories;
}

QString plainNumber(double value)
{
    // The 'g' format with 15 significant digits drops trailing zeros, so 2.50 prints as "2.5" and
    // 3.0 as "3", and a value such as 0.1 prints as "0.1" rather than with its binary tail.
    return QString::number(value, 'g', 15);
}

int StockRows::purgeVanished()
{
    db::Query q(m_db);
    // One statement deletes every stock row whose xmmc no longer appears in sfxmb; exec's count is
    // returned unchanged.
    q.setSql(QStringLiteral("delete from cpkcb where not exists (select 1 from sfxmb where sfxmb.xmmc=cpkcb.xmmc)"));
    return q.exec();
}

QStringList StockRows::categories(bool stockTrackedOnly) const
{
    db::Query q(m_db);
    if (stockTrackedOnly) {
        // The flag is bound as a boolean parameter instead of being written into the SQL text.
        q.setSql(QStringLiteral("select distinct xl from sfxmb where sfcykc= :t0 order by xl"));
        q.setBool(name("t0"), true);
    } else {
        q.setSql(QStringLiteral("select distinct xl from sfxmb order by xl"));
    }
    q.open();
    QStringList list;
    for (q.first(); !q.eof(); q.next()) {
        // distinct can still yield an empty category; it is skipped so that the combos never offer
        // a blank entry.
        if (!q.text(name("xl")).isEmpty())
            list << q.text(name("xl"));
    }
    return list;
}

int StockRows::openItemList(db::Query &list, const QString &search, const QString &category)
{
    const QString typed = search.trimmed();
    list.clear();
    list.addSql(QStringLiteral("select * from cpkcb where 1=1"));
    if (!typed.isEmpty()) {
        // The one typed text is tried against two columns: the pinyin code upper-cased and the
        // name as typed, so "ab" finds pinyin codes beginning "AB" and names beginning "ab".
        list.addSql(QStringLiteral(" and (pyjsm like :pyjsm escape '!' or xmmc like :xmmc escape '!')"));
        list.setParam(name("pyjsm"), prefixPattern(typed.toUpper()));
        list.setParam(name("xmmc"), prefixPattern(typed));
    }
    if (isCategory(category)) {
        list.addSql(QStringLiteral(" and cplb= :xl"));
        list.setParam(name("xl"), category);
    }
    list.addSql(QStringLiteral(" order by xmmc"));
    list.open();
    return list.recordCount();
}

// ---------------------------------------------------------------------------

const QString StockQuery::NothingFound = QStringLiteral("没有查询到您需要的数据！");

namespace {

// The conditions after "from cpkcb"; exact: the pinyin code whole, else as a prefix.
void addStockConditions(db::Query &q, const StockConditions &c, bool exact)
{
    q.addSql(QStringLiteral(" where 1=1"));
    if (isCategory(c.category)) {
        q.addSql(QStringLiteral(" and cplb= :cplb"));
        q.setParam(name("cplb"), c.category);
    }
    const QString code = c.pinyin.trimmed().toUpper();
    if (!code.isEmpty()) {
        if (exact) {
            q.addSql(QStringLiteral(" and pyjsm= :pyjsm"));
            q.setParam(name("pyjsm"), code);
        } else {
            q.addSql(QStringLiteral(" and pyjsm like :pyjsm escape '!'"));
            q.setParam(name("pyjsm"), prefixPattern(code));
        }
    }
    q.addSql(QStringLiteral(" order by cplb,xmmc"));
}

} // namespace

int StockQuery::open(db::Query &list, const StockConditions &conditions)
{
    list.clear();
    list.addSql(QStringLiteral("select * from cpkcb"));
    // false: the on-screen list takes the pinyin code as a prefix, unlike exportRows.
    addStockConditions(list, conditions, false);
    list.open();
    return list.recordCount();
}

TRowDatas StockQuery::exportRows(const StockConditions &conditions) const
{
    db::Query q(m_db);
    q.addSql(QStringLiteral("select cplb,xmmc,dw,dj,kcsl from cpkcb"));
    // true: the worksheet keeps only rows whose pinyin code equals the typed code, so it can hold
    // fewer rows than the list opened with the same conditions.
    addStockConditions(q, conditions, true);
    q.open();
    TRowDatas rows;
    // The title row goes in first, so a search that matches nothing still exports the titles.
    rows << TColDatas{QStringLiteral("产品类别"), QStringLiteral("项目名称"), QStringLiteral("单位"),
                      QStringLiteral("单价"),     QStringLiteral("库存数量"), QStringLiteral("库存金额")};
    for (q.first(); !q.eof(); q.next()) {
        const Money price = q.money(name("dj"));
        const double quantity = q.real(name("kcsl"));
        // When price times quantity leaves the range of amounts there is no value, and that cell
        // shows db::outOfRangeText() while the rest of the row is still written.
        const std::optional<Money> value = db::timesWithinRange(price, quantity);
        rows << TColDatas{q.text(name("cplb")), q.text(name("xmmc")), q.text(name("dw")), price.toPlainString(),
                          plainNumber(quantity), value ? value->toPlainString() : db::outOfRangeText()};
    }
    return rows;
}

// ---------------------------------------------------------------------------

ListOutcome HistoryList::open(db::Query &list, SheetKind kind, const HistoryConditions &c, QString *badText)
{
    const bool in = kind == SheetKind::In;
    const QString date = in ? name("rkrq") : name("ckrq");
    QDateTime bounds[2];
    const QString texts[2] = {c.from.trimmed(), c.to.trimmed()};
    // Each bound is parsed only when typed; an empty text leaves a default, invalid QDateTime in
    // bounds for DateSpan::typed.
    for (int i = 0; i < 2; ++i) {
        if (texts[i].isEmpty())
            continue;
        bounds[i] = db::dateTimeFromText(texts[i]);
        // A result dated db::TimeOfDayDate is refused like an unparsable one; the loop stops at
        // the first refused text, the from text before the to text.
        if (!bounds[i].isValid() || bounds[i].date() == db::TimeOfDayDate) {
            if (badText)
                *badText = texts[i];
            return ListOutcome::BadDate;
        }
    }

    list.clear();
    list.addSql(in ? QStringLiteral("select * from cprkbbak where 1=1") : QStringLiteral("select * from cpckbbak where 1=1"));
    const QString bill = c.billNo.trimmed();
    if (!isCategory(c.category)) {
        // Without a category the bill number is a prefix; empty matches every bill.
        list.addSql(QStringLiteral(" and djh like :djh escape '!'"));
        list.setParam(name("djh"), prefixPattern(bill));
    } else {
        list.addSql(QStringLiteral(" and cplb= :cplb"));
        list.setParam(name("cplb"), c.category);
        // With a category, an empty bill number adds no bill condition, and a typed one must match
        // the whole number.
        if (!bill.isEmpty()) {
            list.addSql(QStringLiteral(" and djh= :djh"));
            list.setParam(name("djh"), bill);
        }
    }
    // The last argument is true when the to text has no ':', that is, when no time of day was
    // typed with it.
    db::addDateSpan(list, date, db::DateSpan::typed(bounds[0], bounds[1], !texts[1].contains(u':')));
    const QString code = c.pinyin.trimmed().toUpper();
    if (!code.isEmpty()) {
        list.addSql(QStringLiteral(" and pyjsm like :pyjsm escape '!'"));
        list.setParam(name("pyjsm"), prefixPattern(code));
    }
    // Each list shows one status only, void lines when c.voided and valid ones otherwise; ordering
    // by djh and then iid keeps each bill's lines together.
    list.addSql(QStringLiteral(" and zt= :zt order by djh,iid"));
    list.setParam(name("zt"), c.voided ? QStringLiteral("作废") : QStringLiteral("正常"));
    list.open();
    return list.isEmpty() ? ListOutcome::NothingFound : ListOutcome::Found;
}

QString HistoryList::messageFor(ListOutcome outcome, const QString &badText)
{
    switch (outcome) {
    case ListOutcome::Found:
        return QString();
    case ListOutcome::NothingFound:
        return QStringLiteral("没有您需要查询的数据！");
    case ListOutcome::BadDate:
        // The refused text is quoted inside the message, so the user sees which date was rejected.
        return QStringLiteral("“%1”不是有效的日期！").arg(badText);
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

} // namespace stock
