#pragma once
// Recharging a stored-value card: finding the card by its number or the
// number's beginning, crediting it with a numbered voucher, the vouchers of a
// business date for the day report, and a voucher by its number for the
// reprint.
//
// The card's balance, total and branch change relative to what is stored
// ("ye = ye + credit") inside the transaction that writes the voucher, so two
// desks recharging one card at the same time lose nothing; the voucher
// records the balance the card had right before this recharge and after it.

#include "cards/carddesk.h"
#include "core/db/money.h"
#include "cards/rechargevouchers.h"

#include <QList>
#include <QString>

namespace db {
class Database;
}

namespace cards {

// A card as the recharge window shows it after the lookup.
struct RechargeCard {
    QString cardNo;   // the card the recharge goes to; fixed by the lookup
    QString holder;   // khmc
    QString phone;    // tell
    Money total;      // cvalue
    Money balance;    // ye
};

// What the window hands to the recharge: the looked-up card and the typed amounts.
struct RechargeRequest {
    RechargeCard card;  // empty cardNo: no lookup was made
    QString cash;       // Edit7, cash received now
    QString credit;     // Edit5, amount to credit
};

enum class RechargeOutcome {
    Recharged,
    NoLookup,        // no card was looked up
    Lost,
    EmptyCredit,
    NoCard,
    NotStoredValue,
    BadCash,         // cash empty or not a number
    BadCredit,       // credit not a number
    NegativeAmount,
    TooLarge,        // the balance or total would leave the range of an amount
    BalanceChanged,  // the balance shown is 50.00 or more above the stored one
    Failed,
};

struct RechargeResult {
    RechargeOutcome outcome = RechargeOutcome::Failed;
    QString voucherNo;
    Money before;   // stored balance right before the recharge
    Money after;    // balance after it
    Money cash;
    Money credit;
    QString error;  // the database's text when the transaction failed
};

class CardRecharge
{
public:
    // A shown balance this much above the stored one means the card was
    // spent since the lookup.
    static inline const Money BalanceGuard = Money::fromWhole(50);

    explicit CardRecharge(db::Database &database) : m_db(database) {}

    // Stored-value cards whose number begins with the text, in number order.
    QList<RechargeCard> lookup(const QString &numberStart) const;

    RechargeResult recharge(const RechargeRequest &request, const CardDesk &desk);

    // The vouchers of a business date (recharges and stored-value issues), by number.
    QList<RechargeVoucher> dayVouchers(const QDate &businessDate) const;
    // The voucher of a number as typed for the reprint: upper-cased, "CZ" put
    // in front when missing. An empty number when there is none.
    RechargeVoucher voucherForReprint(const QString &typed, QString *completedNumber = nullptr) const;

    static QString messageFor(RechargeOutcome outcome);
    // "没有您需要查询的数据(或者您输入的卡号不是储值卡)！"
    static QString notFoundMessage();
    // The success message naming the balances.
    static QString rechargedMessage(const RechargeResult &result);

private:
    bool write(const QString &number, const RechargeRequest &request, const CardDesk &desk, RechargeResult &result);

    db::Database &m_db;
};

} // namespace cards
