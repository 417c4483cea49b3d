/*
 * Empties and resets groups of tables. groups() holds each group's fixed table lists and runGroup
 * applies one group inside a transaction: first the updated tables, then the emptied tables, then
 * the dated tables up to the cut-off day. run walks groups() in its own order and calls runGroup
 * for each chosen group. When runGroup throws db::DbError, its transaction is left uncommitted,
 * and run logs the error, reports that group and stops; groups already run stay committed.
 */
#include "core/initialisation.h"
#include "core/db/datespan.h"
#include "core/log.h"
#include "core/db/query.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {
using Group = DatabaseInitialisation::Group;

// The date column a dated delete compares with the cut-off day.
QString dateColumn(const QString &table)
{
    // The four tables named here keep their day in their own columns. Every other dated table, for
    // example ftjzmxlsb, falls back to djrq.
    if (table == u"jfdhmxb" || table == u"xstcb")
        return QStringLiteral("rq");
    if (table == u"xhpzhhz")
        return QStringLiteral("drq");
    if (table == u"xhpzh")
        return QStringLiteral("dxhrq");
    return QStringLiteral("djrq");
}

// The vouchers without a card carry this text instead of a card number.
const QString NoCard = QStringLiteral("没持卡");
} // namespace

// Built once, on the first call, as a function-local static. Its order is the run order, so
// NewCards runs before Consumption whenever both are chosen. Each entry lists the group, its check
// box, its caption, the tables emptied whole, the dated tables and the updated tables.
const QList<DatabaseInitialisation::GroupInfo> &DatabaseInitialisation::groups()
{
    static const QList<GroupInfo> all = {
        {Group::NewCards, QStringLiteral("cb1"), QStringLiteral("办理新卡表"),
         {QStringLiteral("xs_jfb"), QStringLiteral("xs_jfbbak"), QStringLiteral("tkb"), QStringLiteral("xf_jfmxb"),
          QStringLiteral("bakfkb"), QStringLiteral("fkb"), QStringLiteral("bkpzh"), QStringLiteral("gsb")},
         {},
         {}},
        {Group::Recharges, QStringLiteral("cb2"), QStringLiteral("充值凭证表"), {QStringLiteral("czpzb")}, {}, {}},
        {Group::CardChanges, QStringLiteral("cb3"), QStringLiteral("换号和挂失补办"), {QStringLiteral("gzkgs")}, {}, {}},
        {Group::Consumption, QStringLiteral("cb4"), QStringLiteral("消费表"),
         {QStringLiteral("xhmxb"), QStringLiteral("dxjzfjb")},
         // Lines before bills, as every transaction takes them.
         {QStringLiteral("ftjzmxlsb"), QStringLiteral("ftxhmxlsb"), QStringLiteral("ftxhhzb"), QStringLiteral("ftxhmxb"),
          QStringLiteral("jfdhmxb"), QStringLiteral("xstcb"), QStringLiteral("xhpzhhz"), QStringLiteral("xhpzh")},
         {QStringLiteral("ftb")}},
        {Group::Other, QStringLiteral("cb5"), QStringLiteral("其它"), {QStringLiteral("yhczrzls")}, {},
         {QStringLiteral("ddhb"), QStringLiteral("zcb")}},
        {Group::Reservations, QStringLiteral("cb6"), QStringLiteral("餐台预订表"),
         {QStringLiteral("ftydb"), QStringLiteral("tdyyb")},
         {},
         {}},
        {Group::TablesAndItems, QStringLiteral("cb7"), QStringLiteral("餐台表，收费项目表"),
         {QStringLiteral("xhmxjz"), QStringLiteral("ftb"), QStringLiteral("sfxmb")},
         {},
         {}},
        {Group::Staff, QStringLiteral("cb8"), QStringLiteral("员工初始化"), {QStringLiteral("ygb"), QStringLiteral("fwydjb")}, {},
         {}},
        {Group::Commissions, QStringLiteral("cb9"), QStringLiteral("服务员提成初始化"),
         {QStringLiteral("ygtc"), QStringLiteral("ygtcb")},
         {},
         {}},
        {Group::Stock, QStringLiteral("cb11"), QStringLiteral("产品出入库表,库存表"),
         {QStringLiteral("cpckb"), QStringLiteral("cpckbbak"), QStringLiteral("cpkcb"), QStringLiteral("cppdb"),
          QStringLiteral("cppdbbak"), QStringLiteral("cprkb"), QStringLiteral("cprkbbak"), QStringLiteral("cptcszb")},
         {},
         {}},
        {Group::SetMeals, QStringLiteral("cb12"), QStringLiteral("套餐表"), {QStringLiteral("tcmlb"), QStringLiteral("tcszb")},
         {},
         {}},
        {Group::SignBillUnits, QStringLiteral("cb13"), QStringLiteral("签单单位表"), {QStringLiteral("qddwb")}, {}, {}},
    };
    return all;
}

// A linear search over the twelve entries. Every Group enumerator has an entry in groups(), so the
// end of the loop is marked unreachable.
const DatabaseInitialisation::GroupInfo &DatabaseInitialisation::info(Group group)
{
    for (const GroupInfo &g : groups()) {
        if (g.group == group)
            return g;
    }
    Q_UNREACHABLE();
}

QDate DatabaseInitialisation::parseDate(const QString &text)
{
    // Trimmed first, so blanks around the typed text do not matter. A month or day written with
    // one digit fails the first pattern and is read by the second. Text matching neither pattern
    // gives an invalid QDate.
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    return d;
}

void DatabaseInitialisation::runGroup(Group group, const QDate &cutOff, CardVouchers vouchers)
{
    const GroupInfo &g = info(group);
    // The guard is committed only at the end. If any exec throws, the group's earlier statements
    // are left uncommitted with it. One query object is reused, with its SQL replaced for each
    // statement.
    db::TransactionGuard tx(m_db);
    db::Query q(m_db);
    // Table names come from the fixed list above; values are bound.
    for (const QString &table : g.updated) {
        // ftb is the only updated table with its own column. Every other updated table has its bz
        // column set to "N".
        if (table == u"ftb") {
            // Every dining table becomes free.
            q.setSql(QStringLiteral("update ftb set fjzt= :fjzt"));
            q.setParam(QStringLiteral("fjzt"), QStringLiteral("空闲"));
        } else {
            q.setSql(QStringLiteral("update %1 set bz= :bz").arg(table));
            q.setParam(QStringLiteral("bz"), QStringLiteral("N"));
        }
        q.exec();
    }
    for (const QString &table : g.emptied) {
        q.setSql(QStringLiteral("delete from %1 ").arg(table));
        q.exec();
    }
    // This test runs after the same transaction's updates and whole-table deletes, so a missing
    // date throws and those are not committed either. Groups without dated tables accept an
    // invalid cut-off.
    if (!g.dated.isEmpty() && !cutOff.isValid())
        throw db::DbError(QStringLiteral("no cut-off date for %1").arg(g.caption));
    for (const QString &table : g.dated) {
        QString sql = QStringLiteral("delete from %1 where 1=1").arg(table);
        // Only the two voucher tables filter by card. MemberCards deletes rows whose khkh is
        // anything but NoCard, NonMemberCards deletes only the NoCard rows, and All adds no
        // condition.
        const bool voucher = table == u"xhpzhhz" || table == u"xhpzh";
        if (voucher && vouchers == CardVouchers::MemberCards)
            sql += QStringLiteral(" and khkh<> :kh");
        else if (voucher && vouchers == CardVouchers::NonMemberCards)
            sql += QStringLiteral(" and khkh= :kh");
        q.setSql(sql);
        db::addDateSpan(q, dateColumn(table), db::DateSpan::days({}, cutOff));  // up to the cut-off day, whole
        // The card parameter is bound only when the SQL holds its placeholder, that is for a
        // voucher table under a card filter.
        if (sql.contains(u":kh"))
            q.setParam(QStringLiteral("kh"), NoCard);
        q.exec();
    }
    tx.commit();
}

DatabaseInitialisation::Outcome DatabaseInitialisation::run(const QList<Group> &chosen, const QDate &cutOff,
                                                            CardVouchers vouchers)
{
    // The loop runs over groups(), not over chosen, so the order of chosen and any duplicates in
    // it do not matter: each group runs at most once. An empty list runs nothing and reports
    // success.
    for (const GroupInfo &g : groups()) {
        if (!chosen.contains(g.group))
            continue;
        try {
            runGroup(g.group, cutOff, vouchers);
        } catch (const db::DbError &e) {
            db::logCaught(lcAdmin, u"the initialisation"_s, e);
            // The groups after the failing one are not run. failedGroup tells the caller which
            // caption to show with the database's text.
            return {false, g.group, e.message()};
        }
    }
    // A default Outcome: ok is true and error is empty. failedGroup keeps its default and carries
    // no meaning here.
    return {};
}

} // namespace core
