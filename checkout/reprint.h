#pragma once
// The reprint of a settled bill: the bills found by the beginning of their
// number and by date, and one of them on its form by the reprint's own
// table: only a 储值卡结帐 bill on the member-card form, with its card number
// from the list and the balances of that bill's card voucher (by bill
// number); every other bill on the bill form, 现金+赠卷 with its voucher
// line. It reads only: the header, the settled lines in print order and the
// print header.
//
//     checkout::BillReprint reprint(database);
//     if (const auto bill = reprint.reprint(checkout::ListedBill::fromRow(list, row)))
//         checkout::printBill(*bill, window);   // checkout/ui/billforms.h
//
// bill() shows an unpaid bill as the checkout printed it (the arrears preview).

#include "checkout/posting.h"

#include <QString>
#include <optional>

namespace db {
class Database;
class Query;
} // namespace db

namespace checkout {

enum class ReprintSearch { Found, BadDate, NotFound };

// A row of the search's list (a bill header) as the reprint takes it: the
// bill it names and the amounts it showed.
struct ListedBill {
    QString billNo;        // reallsh
    QString method;        // jzfs
    Money due;             // zkhje
    Money vouchers;        // zjje
    Money otherDiscount;   // sgsryhje
    QString cardNo;        // khkh

    static ListedBill fromRow(const db::Query &list, int row);
};

class BillReprint
{
public:
    explicit BillReprint(db::Database &database) : m_db(database) {}

    // Opens `list` (the window's query) on the bill headers whose number
    // begins with the typed text (any bill when it is empty), settled within
    // the dates when given ("yyyy-MM-dd"), in their order.
    static ReprintSearch search(db::Query &list, const QString &numberPrefix, const QString &from,
                                const QString &to);

    // The bill with this number as its first print showed it; nothing when
    // there is no such bill.
    std::optional<PostedBill> bill(const QString &billNo);

    // The listed bill as the reprint shows it; nothing when the bill is gone
    // since the search (reopened or deleted).
    std::optional<PostedBill> reprint(const ListedBill &listed);

    static QString messageFor(ReprintSearch outcome);

private:
    db::Database &m_db;
};

} // namespace checkout
