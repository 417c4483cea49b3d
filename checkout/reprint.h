#pragma once
// The reprint of a settled bill: the bills found by the beginning of their
// number and by date, and one of them as its first print showed it, on the
// same bill form, from what is stored: the header, the settled lines in print
// order, the print header, the sign-bill unit and, for a card bill, the card
// voucher of that bill (by bill number). It reads only.
//
//     checkout::BillReprint reprint(database);
//     if (const auto bill = reprint.bill(billNo))
//         checkout::printBill(*bill, window);   // checkout/ui/billforms.h

#include "checkout/posting.h"

#include <QString>
#include <optional>

namespace db {
class Database;
class Query;
} // namespace db

namespace checkout {

enum class ReprintSearch { Found, BadDate, NotFound };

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

    static QString messageFor(ReprintSearch outcome);

private:
    db::Database &m_db;
};

} // namespace checkout
