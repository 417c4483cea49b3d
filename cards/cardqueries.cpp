/*
 * Builds the card queries' statements and their totals. Each query has a where-builder in the
 * anonymous namespace, and both its row statement and its count or sum statement call it, so a
 * window's grid and its totals filter by the same conditions. A row statement is set on the
 * caller's Query as the head ending in "where ", then the conditions, then an order by. Counts and
 * totals open their own Query and read the aliased columns expr1000 to expr1002. exportRows runs a
 * row statement forward and turns each field into worksheet text through cellText.
 */
#include "cards/cardqueries.h"
#include "core/db/datespan.h"
#include "cards/cardlifecycle.h"
#include "cards/cardpoints.h"
#include "core/db/dbtime.h"
#include "core/db/forwardquery.h"
#include "core/db/query.h"

using namespace Qt::StringLiterals;

namespace cards {

namespace {
// "column like :param escape '!'" with the text's wildcards taken literally.
void prefix(db::Query &q, const char *column, const char *param, const QString &text, bool first = false)
{
    // With first set there is no leading " and ", so the condition can open a clause that ends in
    // "where ". Callers pass first unconditionally, so an empty prefix still adds the condition
    // and binds "%" alone. In SQL that matches every non-null value, which leaves rows with a null
    // column out.
    q.addSql(QStringLiteral("%1%2 like :%3 escape '!'")
                 .arg(first ? QString() : QStringLiteral(" and "), QLatin1String(column), QLatin1String(param)));
    // Typed text is trimmed, escaped and given a trailing '%': " 80 " becomes "80%", which matches
    // every khkh beginning with 80.
    q.setParam(QString::fromLatin1(param), db::escapeLike(text.trimmed()) + u'%');
}

void equal(db::Query &q, const char *column, const char *param, const QString &text)
{
    // Blank text adds nothing, so an empty field is no condition. equal always writes " and "
    // first, so some condition must already open the clause; refundWhere and consumptionWhere add
    // "1=1" for that.
    if (text.trimmed().isEmpty())
        return;
    q.addSql(QStringLiteral(" and %1=:%2").arg(QLatin1String(column), QLatin1String(param)));
    q.setParam(QString::fromLatin1(param), text.trimmed());
}

// --- the conditions of each query, after its head -----------------------------

void issuedWhere(db::Query &q, const IssuedCardConditions &c)
{
    // Parameter names must differ within one statement because each is bound by name; the odd
    // names such as rii355 stand as they are.
    prefix(q, "khkh", "t0", c.cardPrefix, true);
    db::addDateSpan(q, u"dbkrq"_s, db::DateSpan::days(c.from, c.to));
    equal(q, "jsr", "rii355", c.operatorName);
    equal(q, "csrq", "gbni355", c.birthday);
    equal(q, "fd", "fd2", c.branch);
}

void rechargeWhere(db::Query &q, const RechargeConditions &c)
{
    prefix(q, "khkh", "kh2", c.cardPrefix, true);
    if (!c.holderPrefix.trimmed().isEmpty())
        prefix(q, "khmc", "mc", c.holderPrefix);
    db::addDateSpan(q, u"dczrq"_s, db::DateSpan::days(c.from, c.to));
    equal(q, "fd", "fd1", c.branch);
}

void refundWhere(db::Query &q, const RefundConditions &c)
{
    // The card number is the only condition and may be empty, so "1=1" gives equal something to
    // follow; an empty number lists every refund.
    q.addSql(QStringLiteral("1=1"));
    equal(q, "khkh", "t0", CardLifecycle::number(c.cardNo));
}

void balanceWhere(db::Query &q, const BalanceConditions &c)
{
    prefix(q, "khkh", "kh2", c.cardPrefix, true);
    if (!c.holderPrefix.trimmed().isEmpty())
        prefix(q, "khmc", "mc", c.holderPrefix);
    db::addDateSpan(q, u"dbkrq"_s, db::DateSpan::days(c.from, c.to));
}

// Birthdays in the range; across the new year, those after the start or before the end.
void birthdayWhere(db::Query &q, const BirthdayConditions &c)
{
    // Birthdays are "MM-DD" text, so text order is calendar order within a year. For 12-20 to
    // 01-10 the start is later than the end, so the or-form is used: csrq >= '12-20' or csrq <=
    // '01-10'. The csrq <> '' test keeps blank birthdays out, since '' sorts before '01-10'.
    const QString from = c.from.trimmed();
    const QString to = c.to.trimmed();
    if (from <= to)
        q.addSql(QStringLiteral("csrq>= :csrq1 and csrq<= :csrq2"));
    else
        q.addSql(QStringLiteral("(csrq>= :csrq1 or (csrq<= :csrq2 and csrq <> ''))"));
    // Both parameters are bound in either branch because both forms use both names.
    q.setParam(u"csrq1"_s, from);
    q.setParam(u"csrq2"_s, to);
}

void birthdayOrder(db::Query &q, const BirthdayConditions &c)
{
    // Across the new year the start's side comes first.
    if (c.from.trimmed() <= c.to.trimmed()) {
        q.addSql(QStringLiteral(" order by csrq, khkh"));
    } else {
        // For 12-20 to 01-10, 12-25 ranks 0 and 01-05 ranks 1, so December lists before January.
        // The start is bound again under its own name for the order by.
        q.addSql(QStringLiteral(" order by case when csrq>= :csrq3 then 0 else 1 end, csrq, khkh"));
        q.setParam(u"csrq3"_s, c.from.trimmed());
    }
}

void consumptionWhere(db::Query &q, const ConsumptionConditions &c)
{
    q.addSql(QStringLiteral("1=1"));
    db::addDateSpan(q, u"drq"_s, db::DateSpan::days(c.from, c.to));
    equal(q, "khkh", "khkh", CardLifecycle::number(c.cardNo));
}

// The count must be aliased expr1001, which is the column this reads after opening.
qint64 countOf(db::Query &q)
{
    q.open();
    return q.integer(u"expr1001"_s);
}

// The order of tests decides the format. A null is empty. A money field wins over the value's
// type. Any other double is shown as points, in shortest text to four decimals. A date-typed
// value, or a field ending in "rq", shows its date alone at midnight and with the time otherwise.
// An "rq" text that does not parse falls through to plain text.
QString cellText(const QVariant &value, const QString &fieldName, bool money)
{
    if (value.isNull())
        return QString();
    if (money)
        return db::Query::moneyOf(value).toPlainString();
    if (value.metaType().id() == QMetaType::Double)
        return pointsText(value.toDouble());
    if (value.metaType().id() == QMetaType::QDateTime || value.metaType().id() == QMetaType::QDate
        || fieldName.endsWith(u"rq")) {
        const QDateTime dt = db::dateTimeFromDb(value);
        if (dt.isValid())
            return dt.time() == QTime(0, 0) ? dt.toString(db::DateFormat) : dt.toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
    }
    return db::Query::textOf(value);
}

} // namespace

bool isMoneyField(const QString &f)
{
    // The list is compared lowercased, so "YE" counts as money too.
    static const QStringList money = {u"cvalue"_s, u"ye"_s, u"xsje"_s, u"czje"_s, u"yye"_s, u"xye"_s,
                                      u"tkje"_s, u"xhje"_s, u"yhhje"_s};
    return money.contains(f.toLower());
}

DateField dateField(const QString &text)
{
    // Empty text returns an invalid date with bad unset, meaning no condition. A parse that fails,
    // or that yields db::TimeOfDayDate, is marked bad.
    DateField d;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return d;
    const QDateTime dt = db::dateTimeFromText(t);
    if (!dt.isValid() || dt.date() == db::TimeOfDayDate)
        d.bad = true;
    else
        d.date = dt.date();
    return d;
}

QString badDateMessage(const QString &text)
{
    return QStringLiteral("“%1”不是有效的日期").arg(text.trimmed());
}

// --- issued cards -------------------------------------------------------------

void issuedCardsStatement(db::Query &q, const IssuedCardConditions &c)
{
    // The head ends in "where ", so issuedWhere must open with a condition that has no " and ".
    q.setSql(QStringLiteral("select khkh, khmc, cvalue, ye, csrq, klx, jsr, bkrq, tell, kzk, kbz, fd, bzsm, dbkrq "
                            "from fkb where "));
    issuedWhere(q, c);
    q.addSql(QStringLiteral(" order by khkh"));
}

qint64 issuedCardCount(db::Database &database, const IssuedCardConditions &c)
{
    db::Query q(database);
    // This uses the same where-builder as issuedCardsStatement, so the count equals the grid's
    // rows.
    q.setSql(QStringLiteral("select count(*) as expr1001 from fkb where "));
    issuedWhere(q, c);
    return countOf(q);
}

TRowDatas issuedCardExportRows(db::Database &database, const IssuedCardConditions &c)
{
    db::Query q(database);
    issuedCardsStatement(q, c);
    return exportRows(q, {{u"客户卡号"_s, u"khkh"_s}, {u"客户姓名"_s, u"khmc"_s}, {u"总充值金额"_s, u"cvalue"_s},
                          {u"卡中余额"_s, u"ye"_s}, {u"生日"_s, u"csrq"_s}, {u"办卡日期"_s, u"bkrq"_s},
                          {u"电话"_s, u"tell"_s}, {u"会员类型"_s, u"klx"_s}});
}

// --- recharges ----------------------------------------------------------------

void rechargesStatement(db::Query &q, const RechargeConditions &c)
{
    q.setSql(QStringLiteral("select czpzh, khkh, khmc, xsje, czje, yye, xye, czrq, jsr, fd, fkbz from czpzb where "));
    rechargeWhere(q, c);
    q.addSql(QStringLiteral(" order by czpzh"));
}

RechargeTotals rechargeTotals(db::Database &database, const RechargeConditions &c)
{
    db::Query q(database);
    // The issue rows are marked "是"; every other row is a recharge.
    q.setSql(QStringLiteral("select sum(case when fkbz=:ffibz then xsje else 0 end) as expr1000, "
                            "sum(case when fkbz=:ffibz then 0 else xsje end) as expr1001 from czpzb where "));
    q.setParam(u"ffibz"_s, QStringLiteral("是"));
    rechargeWhere(q, c);
    q.open();
    return RechargeTotals{q.money(u"expr1000"_s), q.money(u"expr1001"_s)};
}

// --- refunds, losses, reissues ----------------------------------------------------

void refundsStatement(db::Query &q, const RefundConditions &c)
{
    q.setSql(QStringLiteral("select khkh, khmc, tkje, tkrq, czy from tkb where "));
    refundWhere(q, c);
    q.addSql(QStringLiteral(" order by tkrq, khkh"));
}

CountAndSum refundTotals(db::Database &database, const RefundConditions &c)
{
    db::Query q(database);
    // Count and sum come from one statement; the count takes the alias expr1001 and is read
    // directly here.
    q.setSql(QStringLiteral("select count(*) as expr1001, sum(tkje) as expr1000 from tkb where "));
    refundWhere(q, c);
    q.open();
    return CountAndSum{q.integer(u"expr1001"_s), q.money(u"expr1000"_s)};
}

void lossesStatement(db::Query &q, const LossConditions &c)
{
    q.setSql(QStringLiteral("select khkh, sfzh, gsflag from gsb where "));
    prefix(q, "khkh", "sskh", c.cardPrefix, true);
    if (!c.idPrefix.trimmed().isEmpty())
        prefix(q, "sfzh", "aszh", c.idPrefix);
    // The flag test follows the prefix conditions, so only rows marked "Y" are listed.
    q.addSql(QStringLiteral(" and gsflag=:iigsfl order by khkh"));
    q.setParam(u"iigsfl"_s, QStringLiteral("Y"));
}

void reissuesStatement(db::Query &q, const ReissueConditions &c)
{
    q.setSql(QStringLiteral("select ybh, xbh, khmc, ye, hkrq from gzkgs where "));
    prefix(q, "ybh", "ykh", c.oldPrefix, true);
    if (!c.holderPrefix.trimmed().isEmpty())
        prefix(q, "khmc", "khmc", c.holderPrefix);
    q.addSql(QStringLiteral(" order by hkrq"));
}

// --- balances -------------------------------------------------------------------

void balancesStatement(db::Query &q, const BalanceConditions &c)
{
    q.setSql(QStringLiteral("select khkh, khmc, sfzh, tell, cvalue, ye, bkrq from fkb where "));
    balanceWhere(q, c);
    // Each order after the card number adds khkh, so ties list in card order.
    switch (c.order) {
    case BalanceOrder::CardNo: q.addSql(QStringLiteral(" order by khkh")); break;
    case BalanceOrder::TotalDesc: q.addSql(QStringLiteral(" order by cvalue desc, khkh")); break;
    case BalanceOrder::BalanceDesc: q.addSql(QStringLiteral(" order by ye desc, khkh")); break;
    case BalanceOrder::IssueTime: q.addSql(QStringLiteral(" order by bkrq, khkh")); break;
    }
}

BalanceTotals balanceTotals(db::Database &database, const BalanceConditions &c)
{
    db::Query q(database);
    // The sums take the same conditions as balancesStatement without its order, which a sum does
    // not need.
    q.setSql(QStringLiteral("select sum(cvalue) as expr1000, sum(ye) as expr1001 from fkb where "));
    balanceWhere(q, c);
    q.open();
    return BalanceTotals{q.money(u"expr1000"_s), q.money(u"expr1001"_s)};
}

// --- birthdays --------------------------------------------------------------------

void birthdaysStatement(db::Query &q, const BirthdayConditions &c)
{
    q.setSql(QStringLiteral("select khkh, khmc, tell, csrq from fkb where "));
    birthdayWhere(q, c);
    // The order comes after the conditions. birthdayCount calls only birthdayWhere, so csrq3 is
    // bound only here.
    birthdayOrder(q, c);
}

qint64 birthdayCount(db::Database &database, const BirthdayConditions &c)
{
    db::Query q(database);
    q.setSql(QStringLiteral("select count(*) as expr1001 from fkb where "));
    birthdayWhere(q, c);
    return countOf(q);
}

TRowDatas birthdayExportRows(db::Database &database, const BirthdayConditions &c)
{
    db::Query q(database);
    birthdaysStatement(q, c);
    return exportRows(q, {{u"卡号"_s, u"khkh"_s}, {u"客户名称"_s, u"khmc"_s}, {u"电话"_s, u"tell"_s},
                          {u"生日"_s, u"csrq"_s}});
}

// --- member consumption -----------------------------------------------------------

void consumptionStatement(db::Query &q, const ConsumptionConditions &c)
{
    q.setSql(QStringLiteral("select iid, xhpzh, khkh, khmc, xhje, kzk, yhhje, xye, yye, kbz, drq, jsr from xhpzhhz where "));
    consumptionWhere(q, c);
    // Rows with the same xhpzh stay together, in iid order.
    q.addSql(QStringLiteral(" order by xhpzh, iid"));
}

ConsumptionTotals consumptionTotals(db::Database &database, const ConsumptionConditions &c)
{
    db::Query q(database);
    q.setSql(QStringLiteral("select sum(xhje) as expr1001, sum(yhhje) as expr1002 from xhpzhhz where "));
    consumptionWhere(q, c);
    q.open();
    return ConsumptionTotals{q.money(u"expr1001"_s), q.money(u"expr1002"_s)};
}

qint64 billLineCount(db::Database &database, const QString &billSerial)
{
    db::Query q(database);
    // The bill serial is compared for equality with reallsh, not as a prefix.
    q.setSql(QStringLiteral("select count(*) as expr1001 from ftxhmxb where reallsh= :t0"));
    q.setParam(u"t0"_s, billSerial);
    return countOf(q);
}

// --- worksheets -------------------------------------------------------------------

TRowDatas exportRows(db::Query &statement, const QList<std::pair<QString, QString>> &titlesAndFields)
{
    // The titles row comes first even when the statement returns nothing. Field positions are
    // looked up once, then every row reads its values by position, in the titles' order.
    TRowDatas rows;
    TColDatas titles;
    for (const auto &[title, f] : titlesAndFields)
        titles << title;
    rows << titles;
    // The rows are read through a ForwardQuery on the statement's database; the caller's Query
    // itself is not opened here.
    db::ForwardQuery reader(statement.database());
    reader.open(statement);
    QList<int> columns;
    for (const auto &[title, f] : titlesAndFields)
        columns << reader.fieldIndex(f);
    while (reader.next()) {
        TColDatas cells;
        for (int i = 0; i < columns.size(); ++i) {
            const QString &f = titlesAndFields.at(i).second;
            cells << cellText(reader.value(columns.at(i)), f, isMoneyField(f));
        }
        rows << cells;
    }
    return rows;
}

} // namespace cards
