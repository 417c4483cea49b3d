/*
 * Builds recharge voucher numbers and reads and writes the voucher rows of czpzb through
 * db::Query. Storing works in two steps: draw() takes the next free number from the register,
 * which creates the bare row, and fill() then updates that row, so a number must be drawn before
 * it can be filled. next() only reads the highest number and never reserves one. find() and
 * fromRow() map a row back into a RechargeVoucher, turning the fkbz text into issueRow.
 */
#include "cards/rechargevouchers.h"
#include "core/db/query.h"

using namespace Qt::StringLiterals;

namespace cards {

namespace {
// These are the two values written to fkbz. fromRow() compares only against IssueFlag, so any
// other text reads back as a recharge row.
const QString IssueFlag = QStringLiteral("是");
const QString RechargeFlag = QStringLiteral("否");
} // namespace

QString RechargeVouchers::prefix(const QDate &businessDate, const QString &userId)
{
    // The userId is appended as given, with no padding or length check. The register then adds the
    // SequenceDigits-digit sequence after this prefix.
    return QStringLiteral("CZ") + businessDate.toString(QStringLiteral("yyMMdd")) + userId;
}

QString RechargeVouchers::next(const QString &prefix) const
{
    db::Query q(m_db);
    return db::nextNumber(q, Register, prefix);
}

QString RechargeVouchers::store(const RechargeVoucher &v, const QString &prefix)
{
    // Drawing comes first because fill()'s update only finds a row the draw has already created.
    const QString number = draw(prefix);
    fill(number, v);
    return number;
}

QString RechargeVouchers::draw(const QString &prefix)
{
    return db::drawNumber(m_db, Register, prefix);
}

void RechargeVouchers::fill(const QString &number, const RechargeVoucher &v)
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("update czpzb set khkh=:r1,khmc=:r2,sfzh=:r3,yye=:r4,xye=:r5,czrq=:r6,czje=:r7,jsr=:r8,"
                            "dczrq=:r9,xsje=:r10,fkbz=:r11,fd=:fd where czpzh=:r0"));
    q.setParam(u"r0"_s, number);
    q.setParam(u"r1"_s, v.cardNo);
    q.setParam(u"r2"_s, v.holder);
    q.setParam(u"r3"_s, v.contact);
    q.setMoney(u"r4"_s, v.before);
    q.setMoney(u"r5"_s, v.after);
    q.setDateTime(u"r6"_s, v.at);
    q.setMoney(u"r7"_s, v.credit);
    q.setParam(u"r8"_s, v.operatorName);
    q.setDate(u"r9"_s, v.businessDate);
    q.setMoney(u"r10"_s, v.cash);
    q.setParam(u"r11"_s, v.issueRow ? IssueFlag : RechargeFlag);
    q.setParam(u"fd"_s, v.branchCode);
    // Any affected-row count other than one throws, with the SQL attached, so a number that was
    // never drawn cannot pass silently.
    if (q.exec() != 1)
        throw db::DbError(QStringLiteral("the drawn voucher number %1 has no row").arg(number), q.sql());
}

RechargeVoucher RechargeVouchers::find(const QString &number) const
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select * from czpzb where czpzh=:ssskh"));
    q.setParam(u"ssskh"_s, number);
    q.open();
    // With no matching row, the result is a default voucher whose number is empty. Callers use
    // that empty number to tell "not found".
    return q.isEmpty() ? RechargeVoucher() : fromRow(q);
}

RechargeVoucher RechargeVouchers::fromRow(const db::Query &q)
{
    RechargeVoucher v;
    v.number = q.text(u"czpzh"_s);
    v.cardNo = q.text(u"khkh"_s);
    v.holder = q.text(u"khmc"_s);
    v.contact = q.text(u"sfzh"_s);
    v.before = q.money(u"yye"_s);
    v.after = q.money(u"xye"_s);
    v.at = q.dateTime(u"czrq"_s);
    v.credit = q.money(u"czje"_s);
    v.operatorName = q.text(u"jsr"_s);
    v.businessDate = q.date(u"dczrq"_s);
    v.cash = q.money(u"xsje"_s);
    // The flag is trimmed before comparing, so surrounding spaces in the stored text do not turn
    // an issue row into a recharge row.
    v.issueRow = q.text(u"fkbz"_s).trimmed() == IssueFlag;
    v.branchCode = q.text(u"fd"_s);
    return v;
}

} // namespace cards
