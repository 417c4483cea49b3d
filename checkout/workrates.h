#pragma once
// The rates the checkout dialog writes into the work lines before the
// cashier confirms: a manual rate, a sign-bill unit's rate or a member card
// type's rate. Each re-rating rewrites the lines in one transaction (the
// desk's lock claimed inside it) and answers the sum of the discounted
// amounts. zkhje = xsje x rate / 10, exact to four decimals.
//
// Which lines: the manual rate applies to every line with a quantity other
// than 0, the rate itself on items that take discounts (sfxmb.Sfcyyf) and
// 10 on the others; a unit's or a card's rate applies to the lines of items
// that take discounts, whatever their quantity, and leaves the others as
// they are. An item without a row in sfxmb takes no discount. The amounts
// are CheckoutPosting::discounted, as the posting rates them.

#include "checkout/posting.h"
#include "core/db/money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Database;
}

namespace checkout {

class CheckoutLock;

// A manual rate typed as text, in tenths ("7.5"): a plain decimal number from
// 0 to 10 (10 is no discount); nullopt for anything else.
std::optional<double> rateFromText(const QString &text);

enum class CardOutcome {
    Found,
    NoCard,          // "不存在此会员卡号！"
    NotStoredValue,  // "此卡不是储值卡！"
    NotDiscountCard, // "此卡不是非储值卡！"
    TypeUnknown,     // the card's type has no row in fyklxb: no rate to apply
};

struct CardLookup {
    CardOutcome outcome = CardOutcome::NoCard;
    QString holder;          // khmc
    Money balance;           // ye
    QString cardType;        // klx
    bool needsPassword = false;  // fyklxb.sfymm
    double rate = 0;         // fyklxb.zk; 0 when the card is refused
};

enum class RateOutcome { Done, HeldElsewhere, NoSuchUnit };

class WorkRates
{
public:
    WorkRates(db::Database &database, CheckoutLock &lock);

    RateOutcome applyManualRate(double rate, const QDateTime &now);
    RateOutcome applyUnitRate(const QString &unitCode, const QDateTime &now);
    RateOutcome applyCardRate(double rate, const QDateTime &now);
    // Sum of zkhje over the work lines (0 when there are none).
    Money discountedTotal();

    // The sign-bill units as the list shows them: code, a blank, name; by iid.
    QStringList signBillUnits();
    // The unit code of a list item: the text before the first blank.
    static QString unitCodeOf(const QString &item);

    // Looks the card up for the method (stored-value 7, other card 12). For
    // any other method the card is only read (holder and balance).
    CardLookup lookUpCard(const QString &cardNumber, PaymentMethod method);

    // Whether the typed text is the manual-discount password (test3.ygbh, stored hashed).
    bool discountPasswordMatches(const QString &typed);

    static QString messageFor(CardOutcome outcome);

private:
    // Rewrites the lines: for each line (iid, xsje, sl, discountable) the
    // rate to write, or nullopt to leave the line alone.
    template<typename Choose>
    RateOutcome rewrite(const QDateTime &now, Choose choose);

    db::Database &m_db;
    CheckoutLock &m_lock;
};

} // namespace checkout
