#pragma once
// Settled bills made as the restaurant makes them: tables opened with their
// party, lines ordered through the order entry, gathered at the cashier's
// desk and settled by the checkout posting. The bill administration tests
// (reopening, reprint) start from these.

#include "checkout/posting.h"
#include "core/db/database.h"
#include "tests/support/testcontext.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace settledbills {

inline const QDateTime Opened(QDate(2026, 3, 15), QTime(18, 0, 0));
inline const QDateTime Settled(QDate(2026, 3, 15), QTime(20, 15, 0));

// The menu: 红烧肉 (厨部 25, discount, points, commission 2, stock 20),
// 啤酒 (吧台 5, no discount, stock 20), 茶位 (其它 3, discount, points),
// 鱼 (厨部 8.5, discount, commission 1.5), 米饭 (其它 2, no discount).
// Card types 金卡 (rate 8, 10 points per 100) and 银卡 (rate 9, 5 per 100),
// each asking a password; stored-value card 8001 (balance 200) and card 9001
// without stored value, both with password "246" and 10 points; sign-bill
// unit D01 华兴公司 at rate 9; occupied tables A01, B02, C03 opened at 18:00
// with serials XH26031500900001.. and 2, 3, 4 guests.
void setUpRestaurant(db::Database &database);

void addCard(db::Database &database, const QString &number, const QString &type, bool storedValue,
             const QString &balance);

struct Order {
    QString table;
    QString item;
    QString quantity;
};
// Orders through the order entry at the opening time; false when one is refused.
bool order(db::Database &database, testsupport::SettableClock &clock, const QList<Order> &orders);

// The dialog's input for a method: discount "0", unit D01, card 8001 (9001
// for the card without stored value) with its password.
checkout::CheckoutInput input(checkout::PaymentMethod method);

// Gathers the tables at the desk (in this order) and settles them at 20:15;
// the total and the first table are the desk's. An outcome of Failed with an
// error text when the desk refused a table.
checkout::PostingResult settle(db::Database &database, testsupport::SettableClock &clock, const QStringList &tables,
                               checkout::CheckoutInput in, bool stockMode = true);

// The gathering alone, its lock given back: an error text when the desk
// refused a table. The tables then wait at the desk for a posting.
QString gather(db::Database &database, testsupport::SettableClock &clock, const QStringList &tables,
               checkout::CheckoutInput &in);
// The workstation settle() posts at.
checkout::PostingDesk postingDesk(bool stockMode = true);

} // namespace settledbills
