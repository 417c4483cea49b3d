#include "cards/rechargevouchers.h"
#include "core/db/query.h"

namespace cards {

namespace {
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
    return db::nextNumber(q, Register, prefix);
}

QString RechargeVouchers::store(const RechargeVoucher &v, const QString &prefix)
{
    const QString number = db::drawNumber(m_db, Register, prefix);
    db::Query q(m_db);
    q.setSql(QStringLiteral("update czpzb set khkh=:r1,khmc=:r2,sfzh=:r3,yye=:r4,xye=:r5,czrq=:r6,czje=:r7,jsr=:r8,"
                            "dczrq=:r9,xsje=:r10,fkbz=:r11,fd=:fd where czpzh=:r0"));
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
    if (q.exec() != 1)
        throw db::DbError(QStringLiteral("the drawn voucher number %1 has no row").arg(number), q.sql());
    return number;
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
