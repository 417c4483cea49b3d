#pragma once
// Rows the dining-table tests set up and read back.

#include "core/db/database.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

namespace tablerows {

// A table with its number, type and state; its name is number + " " + type.
void addTable(db::Database &database, const QString &fjh, const QString &state = QStringLiteral("空闲"),
              const QString &type = QStringLiteral("大厅"));
// An open order line of the table with this amount.
void addLine(db::Database &database, const QString &fjh, const QString &amount = QStringLiteral("10"));
// A charge item at a price ("30"), of a small category and a big one; returns its iid.
qint64 addItem(db::Database &database, const QString &name, const QString &code, const QString &xl,
               const QString &price, const QString &dl = QStringLiteral("厨部"));
// A reservation of the table on a day at a time, for a meal period.
void addReservation(db::Database &database, const QString &fjh, const QDate &day, const QTime &time,
                    const QString &period, const QString &contact = QString());
// A table type of the other-parameters window.
void addType(db::Database &database, const QString &type);
// A row that marks the table as taken by the cashier's desk for checkout.
void prepareForCheckout(db::Database &database, const QString &fjh);
// Sets the meal period's start and end texts ("11:00:00"), or deletes it when both are empty.
void setPeriod(db::Database &database, const QString &period, const QString &start, const QString &end);

// One column of one table row, and its state.
QVariant tableValue(db::Database &database, const QString &fjh, const QString &column);
QString stateOf(db::Database &database, const QString &fjh);
qint64 count(db::Database &database, const QString &table, const QString &where = QString(),
             const QString &fjh = QString());

} // namespace tablerows
