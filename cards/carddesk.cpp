/*
 * Builds the desk for a card operation from the program's shared variables, its settings and the
 * clock. Also turns typed text into a Money amount, or reports the first problem found: empty
 * after trimming, not a number, or negative.
 */
#include "cards/carddesk.h"
#include "core/context.h"
#include "core/globalsettings.h"

namespace cards {

CardDesk CardDesk::fromContext()
{
    const core::SharedVariables &v = vars();
    CardDesk desk;
    desk.operatorName = v.LoginUserName;
    desk.userId = v.CurrentUserId;
    // With no valid business date set, today's date is used instead.
    desk.businessDate = v.BusinessDate.isValid() ? v.BusinessDate.date() : core::today();
    desk.branchCode = GlobalSettings().BranchCode;
    desk.now = core::now();
    return desk;
}

AmountProblem readAmount(const QString &text, Money *amount)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return AmountProblem::Empty;
    const std::optional<Money> value = Money::parse(trimmed);
    if (!value)
        return AmountProblem::NotANumber;
    if (value->isNegative())
        return AmountProblem::Negative;
    *amount = *value;
    return AmountProblem::None;
}

} // namespace cards
