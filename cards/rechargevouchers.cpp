#include "rechargevouchers.h"
#include "query.h"

namespace cards {

namespace {
constexpr int StoreAttempts = 50;
const QString IssueFlag = QStringLiteral("是");
const QString RechargeFlag = QStringLiteral("否");
QString field(const char *name) { return QString::fromLatin1(name); }
} // namespace

QString RechargeVouchers::prefix(const QDate &businessDate, const QString &userId)
{
    return QStringLiteral("CZ") + businessDate.toString(QStringLiteral("yyMMdd")) + userId;
}

QString RechargeVouchers::next(const QString &prefix) const
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select max(czpzh) as expr1000 from czpzb where czpzh like :tbj1 escape '!'"));
    q.setParam(field("tbj1"), db::escapeLike(prefix) + u'%');
    q.open();
    const QString highest = q.text(field("expr1000")).trimmed();
    if (highest.isEmpty())
        return prefix + QStringLiteral("0001");
    const QString sequence = highest.mid(prefix.size(), SequenceDigits);
    bool digits = sequence.size() == SequenceDigits;
    for (const QChar c : sequence)
        digits = digits && c >= u'0' && c <= u'9';
    if (!digits)
        throw db::DbError(QStringLiteral("the stored voucher number %1 does not end in a four-digit number").arg(highest),
                          q.sql());
    const int number = sequence.toInt();
    if (number >= LastSequence)
        throw db::DbError(QStringLiteral("the voucher numbers %1 are used up").arg(prefix), q.sql());
    return prefix + QStringLiteral("%1").arg(number + 1, SequenceDigits, 10, QLatin1Char('0'));
}

bool RechargeVouchers::insert(const RechargeVoucher &v, const QString &number)
{
    // Gives way to a row stored first under the same number instead of
    // failing on the key, so that the caller's transaction stays usable; on
    // PostgreSQL an uncommitted row of another workstation is waited for.
    db::Query q(m_db);
    q.setSql(QStringLiteral("insert into czpzb(czpzh,khkh,khmc,sfzh,yye,xye,czrq,czje,jsr,dczrq,xsje,fkbz,fd) "
                            "values(:r0,:r1,:r2,:r3,:r4,:r5,:r6,:r7,:r8,:r9,:r10,:r11,:fd) on conflict do nothing"));
    q.setParam(field("r0"), number);
    q.setParam(field("r1"), v.cardNo);
    q.setParam(field("r2"), v.holder);
    q.setParam(field("r3"), v.contact);
    q.setMoney(field("r4"), v.before);
    q.setMoney(field("r5"), v.after);
    q.setDateTime(field("r6"), v.at);
    q.setMoney(field("r7"), v.credit);
    q.setParam(field("r8"), v.operatorName);
    q.setDate(field("r9"), v.businessDate);
    q.setMoney(field("r10"), v.cash);
    q.setParam(field("r11"), v.issueRow ? IssueFlag : RechargeFlag);
    q.setParam(field("fd"), v.branchCode);
    return q.exec() == 1;
}

QString RechargeVouchers::store(const RechargeVoucher &voucher, const QString &prefix)
{
    for (int attempt = 1;; ++attempt) {
        const QString number = next(prefix);
        if (insert(voucher, number))
            return number;
        if (attempt == StoreAttempts)
            throw db::DbError(QStringLiteral("no free voucher number of %1 after %2 attempts").arg(prefix).arg(attempt));
    }
}

RechargeVoucher RechargeVouchers::find(const QString &number) const
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select * from czpzb where czpzh=:ssskh"));
    q.setParam(field("ssskh"), number);
    q.open();
    return q.isEmpty() ? RechargeVoucher() : fromRow(q);
}

RechargeVoucher RechargeVouchers::fromRow(const db::Query &q)
{
    RechargeVoucher v;
    v.number = q.text(field("czpzh"));
    v.cardNo = q.text(field("khkh"));
    v.holder = q.text(field("khmc"));
    v.contact = q.text(field("sfzh"));
    v.before = q.money(field("yye"));
    v.after = q.money(field("xye"));
    v.at = q.dateTime(field("czrq"));
    v.credit = q.money(field("czje"));
    v.operatorName = q.text(field("jsr"));
    v.businessDate = q.date(field("dczrq"));
    v.cash = q.money(field("xsje"));
    v.issueRow = q.text(field("fkbz")).trimmed() == IssueFlag;
    v.branchCode = q.text(field("fd"));
    return v;
}

} // namespace cards
