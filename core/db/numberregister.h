#pragma once
// Numbers that two workstations can never both get: bill serials now, recharge
// voucher numbers and stock bill numbers as well.
//
// A register is a table that keeps one row per number handed out, with a
// unique index on the number's column. A number is a prefix (the kind of
// number, a date, the operator's id...) followed by a fixed-width sequence,
// one higher than the highest stored number with that prefix. To hand out a
// number, draw it: drawNumber stores it in the register and returns it, so
// the number is taken the moment it is drawn (roll the caller's transaction
// back and it is free again). nextNumber only proposes one (what a dialog
// shows before the operator confirms); pass the proposal to drawNumber, which
// keeps it when it is still free and draws the next one otherwise.
//
//     // bill serials: zdlshb holds one row per serial
//     const db::NumberRegister bills{QStringLiteral("zdlshb"), QStringLiteral("zdlsh"), 5};
//     const QString serial = db::drawNumber(database, bills, QStringLiteral("XH260315009"));
//
// A register whose table holds more than the number (a voucher table keyed
// by its number) either gets a bare row, filled by an update by its number in
// the same transaction, or is given its whole row by the caller's store
// function, which inserts it "on conflict do nothing" and answers whether the
// row went in:
//
//     const db::NumberRegister vouchers{QStringLiteral("czpzb"), QStringLiteral("czpzh"), 4};
//     db::drawNumber(database, vouchers, prefix, [&](const QString &number) {
//         q.setSql("insert into czpzb(czpzh, ...) values(:r0, ...) on conflict do nothing");
//         q.setParam("r0", number); ...
//         return q.exec() == 1;
//     });
//
// Where the numbered rows repeat the
// number (the lines of one stock bill), keep a table of the numbers alone as
// the register and add it with a schema upgrade step (schema.h).
//
// Drawing never gives up because other workstations draw at the same time:
// on PostgreSQL the draws of one register and prefix take turns (a lock held
// until the transaction ends; draws of other prefixes, which cannot give the
// same number, do not wait); on SQLite a transaction holds the file from its begin,
// and a draw that found the file busy is tried again. Safe inside the
// caller's open transaction on either back end: no statement fails when a
// number is taken, so the transaction goes on.

#include "core/db/database.h"

#include <QString>
#include <functional>

namespace db {

class Query;

struct NumberRegister {
    QString table;       // one row per number handed out
    QString column;      // the number, under a unique index
    int sequenceDigits;  // width of the sequence after the prefix
};

// The number after the highest one stored with the prefix (the prefix and
// 1 when there is none), read through the query. Stores nothing. Throws
// DbError when the highest stored number does not end in the sequence's
// digits, or when the sequence is used up (the highest is all nines).
QString nextNumber(Query &query, const NumberRegister &reg, const QString &prefix);

// Stores a number with the prefix in the register and returns it: the
// proposed one when it is given and still free, otherwise the next free one.
// Throws DbError only for a used-up sequence or a failing database.
QString drawNumber(Database &database, const NumberRegister &reg, const QString &prefix,
                   const QString &proposed = QString());

// Stores a number as store(number) does: an insert of the register's whole
// row that gives way to a taken number ("on conflict do nothing") and answers
// whether it stored the row. Otherwise the same as drawNumber above.
using StoreNumber = std::function<bool(const QString &number)>;
QString drawNumber(Database &database, const NumberRegister &reg, const QString &prefix, const StoreNumber &store,
                   const QString &proposed = QString());

} // namespace db
