#pragma once
// What every card operation is told about the desk it runs at: the operator
// (written on card rows and vouchers), his three-character id (part of every
// voucher number), the business date, the branch code and the time of the
// operation. The windows fill it from the program's state right before they
// call the logic; tests build it by hand.

#include "core/db/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace cards {

struct CardDesk {
    QString operatorName;  // LoginUserName
    QString userId;        // CurrentUserId
    QDate businessDate;    // BusinessDate, the date only
    QString branchCode;    // BranchCode of the settings
    QDateTime now;         // the clock at the time of the operation

    // The desk as the program's state gives it now.
    static CardDesk fromContext();
};

// What is wrong with a typed amount, if anything. Blanks around the number
// are allowed; more than four decimals round half to even.
enum class AmountProblem { None, Empty, NotANumber, Negative };
// Checks the text and, when it is a usable amount, stores it in *amount.
AmountProblem readAmount(const QString &text, Money *amount);

// A money value as the card windows show it in their fields: no thousands
// separators, no trailing zeros ("100", "12.5").
inline QString amountText(Money amount) { return amount.toPlainString(); }

// The default password of cards whose type asks for none.
inline const QString DefaultCardPassword = QStringLiteral("517");
// The longest card password the card windows take.
inline constexpr int MaxCardPasswordLength = 7;
// The longest card number.
inline constexpr int MaxCardNumberLength = 20;

} // namespace cards
