#pragma once
// Settled bills for the report tests, made as the restaurant makes them: a
// table is opened, its lines are ordered (and returned or gifted) through the
// order entry, the cashier's desk gathers the table, and the checkout posts
// the bill on the day and by the cashier given.
//
// The standard week: 2026-03-10 two bills, 2026-03-11 one bill with a return
// and a gift, 2026-03-12 one bill by the second cashier, 2026-04-02 one bill
// (see billfixture.cpp for the amounts).

#include "checkout/posting.h"
#include "core/db/database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace billfixture {

struct Order {
    QString item;
    QString quantity = QStringLiteral("1");
    QString returned;  // quantity returned afterwards; empty: none
    bool gifted = false;
};

// A charge item: big and small category, price, commission per unit.
void addItem(db::Database &database, const QString &name, const QString &dl, const QString &xl, const QString &price,
             const QString &commission = QStringLiteral("0"));
void addWaiter(db::Database &database, const QString &name, const QString &department);

// Settles one bill at table `fjh` on `day`; returns its bill number (reallsh).
QString settle(db::Database &database, const QString &fjh, const QDate &day, const QList<Order> &orders,
               const QString &cashier = QStringLiteral("收银甲"),
               checkout::PaymentMethod method = checkout::PaymentMethod::Cash);

// The menu and the standard week of bills.
void standardWeek(db::Database &database);

} // namespace billfixture
