/*
 * Checks an operator's code and password against his userk row, reads his discount limit and
 * parses the typed amount, then, once the dialog confirms, compares the amount with that limit and
 * saves it as the settings' discount. check() must come first: it sets the limit, the amount and
 * the flag that authorise() requires. messageFor() turns each outcome into the dialog's text.
 */
#include "checkout/discountauthorisation.h"

#include "core/db/database.h"
#include "core/db/query.h"
#include "core/globalsettings.h"
#include "core/log.h"
#include "core/passwordhash.h"

using namespace Qt::StringLiterals;

namespace checkout {

DiscountOutcome DiscountAuthorisation::check(const QString &operatorCode, const QString &password,
                                             const QString &amountText)
{
    // Cleared first so that a failed re-check leaves authorise() refusing, not using an amount
    // from an earlier check.
    m_checked = false;
    try {
        db::Query q(m_db);
        q.setSql(u"select pd, yfjejx from userk where dm= :dm"_s);
        q.setParam(u"dm"_s, operatorCode.trimmed());
        q.open();
        // An empty code, a missing row and a wrong password all give the same outcome, so the
        // message never says which one failed.
        if (operatorCode.trimmed().isEmpty() || q.isEmpty() || !core::verifyPassword(q.text(u"pd"_s), password))
            return DiscountOutcome::WrongOperator;
        m_limit = q.money(u"yfjejx"_s);
    } catch (const db::DbError &e) {
        db::logCaught(lcPosting, u"checking the discount's operator"_s, e);
        m_error = e.message();
        return DiscountOutcome::Failed;
    }

    m_amountText = amountText.trimmed();
    if (m_amountText.isEmpty())
        return DiscountOutcome::NoAmount;
    const std::optional<Money> amount = Money::parse(m_amountText);
    // Negative is a format error, while "0" or "0.00" parses to zero and falls to NoAmount below.
    if (!amount || amount->isNegative())
        return DiscountOutcome::BadAmount;
    if (amount->isZero())
        return DiscountOutcome::NoAmount;
    m_amount = *amount;
    m_checked = true;
    return DiscountOutcome::Ready;
}

DiscountOutcome DiscountAuthorisation::authorise()
{
    if (!m_checked)
        return DiscountOutcome::NoAmount;
    if (m_amount > m_limit)
        return DiscountOutcome::OverLimit;
    const QString before = m_settings.DiscountAmount;
    m_settings.DiscountAmount = m_amountText;
    if (!m_settings.SaveSettings()) {
        // The old value is put back so the settings in memory still match the file that could not
        // be written.
        m_settings.DiscountAmount = before;
        return DiscountOutcome::NotSaved;
    }
    return DiscountOutcome::Authorised;
}

QString DiscountAuthorisation::messageFor(DiscountOutcome outcome) const
{
    switch (outcome) {
    case DiscountOutcome::Ready: return {};
    case DiscountOutcome::Authorised: return u"优惠金额设置成功！"_s;
    case DiscountOutcome::WrongOperator: return u"用户编号或密码不对！"_s;
    case DiscountOutcome::NoAmount: return u"请输入优惠金额！"_s;
    case DiscountOutcome::BadAmount: return u"优惠金额格式输入不对！"_s;
    // Shows the limit read by the last check().
    case DiscountOutcome::OverLimit: return u"此操作员优惠金额最大不允许超过"_s + m_limit.toPlainString() + u"元"_s;
    case DiscountOutcome::NotSaved: return u"优惠金额设置失败：参数文件不能写入！"_s;
    case DiscountOutcome::Failed: return m_error;
    }
    return {};
}

} // namespace checkout
