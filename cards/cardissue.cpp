/*
 * Issues, changes and looks up member cards in fkb, keeping the card's gsb and bkpzh rows in step
 * and, on a change, its czpzb rows too. It also maps each outcome to the message the card windows
 * show. issue first runs check, which rewrites the fields in place and stops at the first problem.
 * It then settles the password and hashes it, and writes the card, its gsb row, its bkpzh row and,
 * for a stored-value card, a recharge voucher in one transaction. modify checks the lost state and
 * the old password before updating those tables. Every method that takes a card number passes it
 * through CardLifecycle::number first.
 */
#include "cards/cardissue.h"
#include "core/log.h"
#include "cards/cardlifecycle.h"
#include "cards/cardtypes.h"
#include "core/passwordhash.h"
#include "core/db/query.h"
#include "core/db/transaction.h"
#include "cards/rechargevouchers.h"

#include <tuple>

using namespace Qt::StringLiterals;

namespace cards {

namespace {
const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");
const QString NotLostFlag = QStringLiteral("N");
const QString LostFlag = QStringLiteral("Y");
// Two line breaks of the success messages, each a line feed and a carriage return.
const QString TwoBreaks = QStringLiteral("\n\r\n\r");
// Copies one fkb row into a CardRecord. storedValue is true only when kbz, trimmed, equals Yes, so
// any other value, blank included, reads as a discount card.
CardRecord recordOf(const db::Query &q)
{
    CardRecord c;
    c.cardNo = q.text(u"khkh"_s);
    c.holder = q.text(u"khmc"_s);
    c.idNumber = q.text(u"sfzh"_s);
    c.address = q.text(u"addr"_s);
    c.phone = q.text(u"tell"_s);
    c.total = q.money(u"cvalue"_s);
    c.balance = q.money(u"ye"_s);
    c.birthday = q.text(u"csrq"_s);
    c.issuedAt = q.dateTime(u"bkrq"_s);
    c.cardType = q.text(u"klx"_s);
    c.storedValue = q.text(u"kbz"_s).trimmed() == Yes;
    return c;
}
} // namespace

// Tries the four date-and-time layouts in turn: two- or one-digit hour, with or without seconds.
// Then it tries a bare date, taken as the start of that day. For example, a text with a one-digit
// hour and no seconds matches the fourth layout. When nothing matches, the invalid QDateTime
// returned makes issue fail before anything is written.
QDateTime issueDateFromText(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd H:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd H:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.startOfDay() : QDateTime();
}

// Uses the one-digit-hour layout with seconds, which issueDateFromText reads back.
QString issueDateText(const QDateTime &at)
{
    return at.toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
}

// True when fkb already holds a row for the number, whatever its type or state.
bool CardIssue::cardExists(const QString &cardNo) const
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select khkh from fkb where khkh=:kqm1"));
    q.setParam(u"kqm1"_s, CardLifecycle::number(cardNo));
    q.open();
    return !q.isEmpty();
}

// False both for a type that is not found and for a type that asks for no password.
bool CardIssue::needsPassword(const QString &cardType) const
{
    const std::optional<CardType> type = CardTypes(m_db).find(cardType);
    return type && type->needsPassword;
}

// Checks in a fixed order and returns the first problem found, and rewrites f as it goes. A
// discount card's cash and credit become "0". A stored-value card's empty credit takes the cash.
// An empty cash becomes "0" and EmptyCash is returned. An empty holder takes the card number as
// typed. Some rewrites happen before a later problem is found, so the caller sees them even on a
// failure.
IssueOutcome CardIssue::check(CardFields &f) const
{
    const std::optional<CardType> type = CardTypes(m_db).find(f.cardType);
    const bool storedValue = type && type->storedValue;
    const QString number = CardLifecycle::number(f.cardNo);
    if (number.size() > MaxCardNumberLength)
        return IssueOutcome::CardNoTooLong;

    // A discount card carries no money; a stored-value card's credit defaults to the cash.
    if (!storedValue) {
        f.cash = QStringLiteral("0");
        f.credit = QStringLiteral("0");
    } else if (f.credit.isEmpty()) {
        f.credit = f.cash;
    }
    if (number.isEmpty())
        return IssueOutcome::EmptyCardNo;
    Money credit;
    // A type that is not found counts as a discount card here, so NoCardType can only come from
    // this branch.
    if (!storedValue) {
        if (!type)
            return IssueOutcome::NoCardType;
    } else {
        if (f.cash.isEmpty()) {
            f.cash = QStringLiteral("0");
            return IssueOutcome::EmptyCash;
        }
        Money cash;
        // Cash is read before credit. So cash "abc" with credit "-1" gives BadCash, while cash
        // "-5" gives NegativeAmount whatever the credit is. Any other problem, such as blanks only
        // or not a number, maps to that field's own outcome.
        for (const auto &[text, amount, bad] : {std::tuple{f.cash, &cash, IssueOutcome::BadCash},
                                                std::tuple{f.credit, &credit, IssueOutcome::BadCredit}}) {
            const AmountProblem problem = readAmount(text, amount);
            if (problem == AmountProblem::Negative)
                return IssueOutcome::NegativeAmount;
            if (problem != AmountProblem::None)
                return bad;
        }
    }
    // Any lifecycle answer other than Allowed is reported as a duplicate number.
    if (CardLifecycle::check(m_db, number, CardAction::Issue) != CardCheck::Allowed)
        return IssueOutcome::DuplicateCard;
    if (f.holder.isEmpty())
        f.holder = f.cardNo;
    // credit is only read on the stored-value branch and stays zero for discount cards, which is
    // why the storedValue test is needed here.
    if (storedValue && credit.isZero())
        return IssueOutcome::ZeroCredit;
    return IssueOutcome::Issued;
}

// Takes f by value, so check's rewrites stay inside this call. The typed password is only used for
// a type that needs one; otherwise DefaultCardPassword is hashed. Any failure after check reports
// Failed for a stored-value card and FailedDiscount for a discount card.
IssueResult CardIssue::issue(CardFields f, const QString &password, const CardDesk &desk)
{
    IssueResult result;
    result.outcome = check(f);
    if (result.outcome != IssueOutcome::Issued)
        return result;
    const std::optional<CardType> type = CardTypes(m_db).find(f.cardType);
    result.storedValue = type && type->storedValue;
    QString plain = DefaultCardPassword;
    if (type && type->needsPassword) {
        if (password.isEmpty()) {
            result.outcome = IssueOutcome::NoPassword;
            return result;
        }
        if (password.size() > MaxCardPasswordLength) {
            result.outcome = IssueOutcome::PasswordTooLong;
            return result;
        }
        plain = password;
    }
    const IssueOutcome failed = result.storedValue ? IssueOutcome::Failed : IssueOutcome::FailedDiscount;
    // The return values are ignored because check has already accepted both texts. For a discount
    // card these read the "0" that check wrote.
    readAmount(f.cash, &result.cash);
    readAmount(f.credit, &result.credit);
    const QDateTime issuedAt = issueDateFromText(f.issuedAt);
    if (!issuedAt.isValid()) {
        result.outcome = failed;
        return result;
    }
    const QString number = CardLifecycle::number(f.cardNo);
    const QString holder = f.holder.trimmed();
    const QString hash = core::hashPassword(plain);

    // The lambda starts from a copy of result and returns it, so the voucher number comes back
    // through end.result, not through result itself.
    const auto end = db::runTransaction(
        m_db, result,
        [&, this](const IssueResult &checked) -> db::Attempt<IssueResult> {
            IssueResult attempt = checked;
            db::Query q(m_db);
            // The card first: on a number another desk has just issued, nothing is written.
            q.setSql(QStringLiteral("insert into fkb(khkh,khmc,sfzh,addr,tell,bkrq,cvalue,mm,ye,dbkrq,jsr,csrq,kzk,fd,kbz,bzsm,klx) "
                                    "values(:khkh1,:khmc1,:sfzh1,:addr1,:tell1,:bkrq1,:cvalue1,:mm1,:ye1,:tj3,:tj4,:xsrq,:kzk,:fd,:kbz,:bzsm,:klx) "
                                    "on conflict do nothing"));
            q.setParam(u"khkh1"_s, number);
            q.setParam(u"khmc1"_s, holder);
            q.setParam(u"sfzh1"_s, f.idNumber.trimmed());
            q.setParam(u"addr1"_s, f.address.trimmed());
            q.setParam(u"tell1"_s, f.phone.trimmed());
            q.setDateTime(u"bkrq1"_s, issuedAt);
            q.setMoney(u"cvalue1"_s, attempt.cash);
            q.setParam(u"mm1"_s, hash);
            q.setMoney(u"ye1"_s, attempt.credit);
            q.setDate(u"tj3"_s, desk.businessDate);
            q.setParam(u"tj4"_s, desk.operatorName);
            q.setParam(u"xsrq"_s, f.birthday);
            q.setParam(u"kzk"_s, 0);
            q.setParam(u"fd"_s, desk.branchCode);
            q.setParam(u"kbz"_s, attempt.storedValue ? Yes : No);
            q.setParam(u"bzsm"_s, f.remark);
            q.setParam(u"klx"_s, f.cardType);
            // Because of "on conflict do nothing", a number taken between check and this insert
            // changes no row. exec then gives 0, and the attempt ends as DuplicateCard before gsb
            // or bkpzh is touched.
            if (q.exec() != 1) {
                attempt.outcome = IssueOutcome::DuplicateCard;
                return {attempt, false};
            }

            // Each new card starts in gsb with the not-lost flag N.
            q.setSql(QStringLiteral("insert into gsb(khkh,sfzh,gsflag) values(:khkh2,:sfzh2,:gsflag2)"));
            q.setParam(u"khkh2"_s, number);
            q.setParam(u"sfzh2"_s, holder);
            q.setParam(u"gsflag2"_s, NotLostFlag);
            q.exec();

            // The bkpzh row records the issue: cvalue gets the cash and ye gets the credit, the
            // same amounts as the card row.
            q.setSql(QStringLiteral("insert into bkpzh(khkh,bkrq,khmc,jbr,cvalue,ye) values(:kh,:bkrq1,:mc1,:jbr1,:cv1,:tj99)"));
            q.setParam(u"kh"_s, number);
            q.setDateTime(u"bkrq1"_s, issuedAt);
            q.setParam(u"mc1"_s, holder);
            q.setParam(u"jbr1"_s, desk.operatorName);
            q.setMoney(u"cv1"_s, attempt.cash);
            q.setMoney(u"tj99"_s, attempt.credit);
            q.exec();

            // Only a stored-value card gets a recharge voucher. It is marked as the issue row,
            // with before and after both equal to the credit. Its number comes from the register
            // with a prefix built from the business date and the user id.
            if (attempt.storedValue) {
                RechargeVoucher v;
                v.cardNo = number;
                v.holder = holder;
                v.contact = f.idNumber.trimmed();
                v.before = attempt.credit;
                v.after = attempt.credit;
                v.credit = attempt.credit;
                v.cash = attempt.cash;
                v.at = desk.now;
                v.operatorName = desk.operatorName;
                v.businessDate = desk.businessDate;
                v.issueRow = true;
                v.branchCode = desk.branchCode;
                attempt.voucherNo = RechargeVouchers(m_db).store(v, RechargeVouchers::prefix(desk.businessDate, desk.userId));
            }
            return {attempt, true};
        });
    // On an error, throwIfOfTheConnection may throw. Otherwise the result keeps check's fields but
    // gets the failure outcome, no voucher number and the error's message.
    if (end.error) {
        db::logCaught(lcPosting, u"issuing a card"_s, *end.error);
        db::throwIfOfTheConnection(end);
        result.outcome = failed;
        result.voucherNo.clear();
        result.error = end.error->message();
        return result;
    }
    result = end.result;
    // Only a committed transaction sets Issued here; otherwise the attempt's own outcome, such as
    // DuplicateCard, is returned.
    if (end.ending == db::Ending::Committed)
        result.outcome = IssueOutcome::Issued;
    return result;
}

// The lost state is tested before the empty number, so Lost wins over EmptyCardNo. Unlike check,
// this does not consult the type table; it only requires that a type was named.
ModifyOutcome CardIssue::checkModify(const CardFields &f) const
{
    const QString number = CardLifecycle::number(f.cardNo);
    if (CardLifecycle::read(m_db, number).state == CardState::Lost)
        return ModifyOutcome::Lost;
    if (number.isEmpty())
        return ModifyOutcome::EmptyCardNo;
    if (f.cardType.isEmpty())
        return ModifyOutcome::NoCardType;
    return ModifyOutcome::Modified;
}

// The password rules apply only to types that need a password. For other types, both passwords are
// ignored and the hash is reset to DefaultCardPassword. A card with no fkb row also reports
// WrongOldPassword.
ModifyOutcome CardIssue::modify(const CardFields &f, const QString &oldPassword, const QString &newPassword,
                                const CardDesk &desk)
{
    ModifyOutcome outcome = checkModify(f);
    if (outcome != ModifyOutcome::Modified)
        return outcome;
    const std::optional<CardType> type = CardTypes(m_db).find(f.cardType);
    const bool storedValue = type && type->storedValue;
    const bool needsPassword = type && type->needsPassword;
    const QString number = CardLifecycle::number(f.cardNo);
    if (needsPassword) {
        if (oldPassword.isEmpty() || newPassword.isEmpty())
            return ModifyOutcome::NoPassword;
        if (newPassword.size() > MaxCardPasswordLength)
            return ModifyOutcome::PasswordTooLong;
    }

    // The old password is verified against the stored hash of the card.
    db::Query q(m_db);
    q.setSql(QStringLiteral("select mm from fkb where khkh=:hkhk6"));
    q.setParam(u"hkhk6"_s, number);
    q.open();
    if (q.isEmpty() || (needsPassword && !core::verifyPassword(q.text(u"mm"_s), oldPassword)))
        return ModifyOutcome::WrongOldPassword;
    // The new hash is computed once, before the transaction, so a retried attempt writes the same
    // value.
    const QString hash = core::hashPassword(needsPassword ? newPassword : DefaultCardPassword);
    const QString holder = f.holder.trimmed();

    const auto end = db::runTransaction(
        m_db, number,
        [&, this](const QString &cardNumber) -> db::Attempt<ModifyOutcome> {
            // notLostCondition keeps the update off a card that was lost after checkModify. When
            // no row changes, the card is read again to report Lost; anything else is reported as
            // WrongOldPassword.
            db::Query w(m_db);
            // The issue date, balance and totals stay as they are.
            w.setSql(QStringLiteral("update fkb set khmc=:t0,sfzh=:t1,addr=:t2,tell=:t3,mm=:t5,csrq=:t6,kzk=:t7,bzsm= :t8,"
                                    "kbz= :t9,klx= :t11 where khkh=:t10 and ")
                     + CardLifecycle::notLostCondition());
            w.setParam(u"t0"_s, holder);
            w.setParam(u"t1"_s, f.idNumber.trimmed());
            w.setParam(u"t2"_s, f.address.trimmed());
            w.setParam(u"t3"_s, f.phone.trimmed());
            w.setParam(u"t5"_s, hash);
            w.setParam(u"t6"_s, f.birthday);
            w.setParam(u"t7"_s, 0);
            w.setParam(u"t8"_s, f.remark);
            w.setParam(u"t9"_s, storedValue ? Yes : No);
            w.setParam(u"t11"_s, f.cardType);
            w.setParam(u"t10"_s, cardNumber);
            if (w.exec() != 1) {
                const bool lost = CardLifecycle::read(m_db, cardNumber).state == CardState::Lost;
                return {lost ? ModifyOutcome::Lost : ModifyOutcome::WrongOldPassword, false};
            }

            // The card is set back to the not-lost flag in gsb along with the new holder.
            w.setSql(QStringLiteral("update gsb set sfzh= :awzh,gsflag= :wflag where khkh= :eek5"));
            w.setParam(u"awzh"_s, holder);
            w.setParam(u"wflag"_s, NotLostFlag);
            w.setParam(u"eek5"_s, cardNumber);
            w.exec();

            // The issue voucher keeps the date and amounts of the issue.
            w.setSql(QStringLiteral("update bkpzh set khmc= :t1,jbr= :t2 where khkh= :t5"));
            w.setParam(u"t1"_s, holder);
            w.setParam(u"t2"_s, desk.operatorName);
            w.setParam(u"t5"_s, cardNumber);
            w.exec();

            // Only czpzb rows whose fkbz equals Yes get the new name and id number.
            w.setSql(QStringLiteral("update czpzb set khmc= :t0,sfzh= :t1 where khkh= :t2 and fkbz= :t3"));
            w.setParam(u"t0"_s, holder);
            w.setParam(u"t1"_s, f.idNumber.trimmed());
            w.setParam(u"t2"_s, cardNumber);
            w.setParam(u"t3"_s, Yes);
            w.exec();
            return {ModifyOutcome::Modified, true};
        });
    if (end.error) {
        // Unlike issue, the logged error text is kept in m_lastError, and the caller only sees
        // Failed.
        m_lastError = db::logCaught(lcPosting, u"changing a card"_s, *end.error);
        db::throwIfOfTheConnection(end);
        return ModifyOutcome::Failed;
    }
    return end.result;
}

// An empty number is reported before an empty type. The kbz filter follows the type, so a
// stored-value card looked up under a discount type, or under a type that is not found, gives
// NotFound.
LookupOutcome CardIssue::lookup(const QString &cardType, const QString &cardNo, CardRecord *card) const
{
    const QString number = CardLifecycle::number(cardNo);
    if (number.isEmpty())
        return LookupOutcome::EmptyCardNo;
    if (cardType.isEmpty())
        return LookupOutcome::NoCardType;
    const std::optional<CardType> type = CardTypes(m_db).find(cardType);
    db::Query q(m_db);
    q.setSql(QStringLiteral("select * from fkb where khkh=:rt9 and kbz= :kbz"));
    q.setParam(u"rt9"_s, number);
    q.setParam(u"kbz"_s, type && type->storedValue ? Yes : No);
    q.open();
    if (q.isEmpty())
        return LookupOutcome::NotFound;
    *card = recordOf(q);
    return LookupOutcome::Found;
}

// Unlike lookup, this ignores the type and kbz and returns any fkb row with the number.
std::optional<CardRecord> CardIssue::find(const QString &cardNo) const
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select * from fkb where khkh=:kh3"));
    q.setParam(u"kh3"_s, CardLifecycle::number(cardNo));
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return recordOf(q);
}

// NoPassword maps to an empty message. An outcome value outside the switch falls through to an
// empty string.
QString CardIssue::messageFor(IssueOutcome outcome)
{
    switch (outcome) {
    case IssueOutcome::Issued: return QStringLiteral("发卡成功!");
    case IssueOutcome::CardNoTooLong: return QStringLiteral("卡号长度不能超过20位");
    case IssueOutcome::EmptyCardNo: return QStringLiteral("客户卡号不能为空！");
    case IssueOutcome::EmptyCash: return QStringLiteral("员工充值不能为空！");
    case IssueOutcome::BadCash: return QStringLiteral("收现金额不是有效的数字，请重输！");
    case IssueOutcome::BadCredit: return QStringLiteral("可消费金额不是有效的数字，请重输！");
    case IssueOutcome::NegativeAmount: return QStringLiteral("金额不能为负数，请重输！");
    case IssueOutcome::DuplicateCard: return QStringLiteral("卡号不能重复！");
    case IssueOutcome::NoCardType: return QStringLiteral("请先选择会员类型！");
    case IssueOutcome::ZeroCredit: return QStringLiteral("储值卡可消费金额不能为零");
    case IssueOutcome::NoPassword: return QString();
    case IssueOutcome::PasswordTooLong: return QStringLiteral("密码长度错误(不能超过7位),请重输！");
    case IssueOutcome::Failed: return QStringLiteral("发卡失败，请核对一下数据后，再重新发卡");
    case IssueOutcome::FailedDiscount: return QStringLiteral("操作失败，请核对一下数据后，再重新办卡");
    }
    return {};
}

QString CardIssue::messageFor(ModifyOutcome outcome)
{
    switch (outcome) {
    case ModifyOutcome::Modified: return QStringLiteral("修改成功");
    case ModifyOutcome::Lost: return QStringLiteral("此卡已挂失！");
    case ModifyOutcome::EmptyCardNo: return QStringLiteral("客户卡号不能为空！");
    case ModifyOutcome::NoCardType: return QStringLiteral("会员类型不能为空！");
    case ModifyOutcome::WrongOldPassword: return QStringLiteral("旧密码输入错误!");
    case ModifyOutcome::NoPassword: return QString();
    case ModifyOutcome::PasswordTooLong: return QStringLiteral("密码长度错误(不能超过7位),请重输！");
    case ModifyOutcome::Failed: return QStringLiteral("数据修改失败，请核对一下数据后，再重新修改");
    }
    return {};
}

// Found maps to an empty message, because there is nothing to tell the user on success.
QString CardIssue::messageFor(LookupOutcome outcome)
{
    switch (outcome) {
    case LookupOutcome::Found: return QString();
    case LookupOutcome::EmptyCardNo: return QStringLiteral("查询客户卡号信息时，卡号不能为空!");
    case LookupOutcome::NoCardType: return QStringLiteral("会员类型不能为空！");
    case LookupOutcome::NotFound:
        return QStringLiteral("没有找到您需要查询的数据，请您确认的选择的卡类型正确或卡号输入正确");
    }
    return {};
}

// A discount card gets the plain success message. A stored-value card shows creditText exactly as
// passed in, then TwoBreaks and the success text.
QString CardIssue::issuedMessage(const IssueResult &result, const QString &creditText)
{
    if (!result.storedValue)
        return messageFor(IssueOutcome::Issued);
    return QStringLiteral("您的卡存金额为:") + creditText + TwoBreaks + QStringLiteral("     发卡成功!");
}

} // namespace cards
