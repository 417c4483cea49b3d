#pragma once
// Recharge voucher numbers and the voucher rows of table czpzb. A number is
// "CZ", the business date as yymmdd, the operator's three-character id and a
// four-digit sequence: one sequence per operator id and business date, shared
// by the recharges and the stored-value card issues. czpzb is the register of
// these numbers (db/numberregister.h): a voucher is stored by drawing its
// number, which no other workstation can then get, and filling that row.

#include "core/db/money.h"
#include "core/db/numberregister.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace db {
class Database;
class Query;
} // namespace db

namespace cards {

// One row of czpzb.
struct RechargeVoucher {
    QString number;    // czpzh
    QString cardNo;    // khkh
    QString holder;    // khmc
    QString contact;   // sfzh: the ID number at issue, the telephone at a recharge
    Money before;      // yye
    Money after;       // xye
    QDateTime at;      // czrq
    Money credit;      // czje, credited to the balance
    QString operatorName;  // jsr
    QDate businessDate;    // dczrq
    Money cash;        // xsje, cash received
    bool issueRow = false; // fkbz "是" on the row of a card issue
    QString branchCode;    // fd
};

class RechargeVouchers
{
public:
    static constexpr int SequenceDigits = 4;
    static inline const db::NumberRegister Register{QStringLiteral("czpzb"), QStringLiteral("czpzh"), SequenceDigits};

    explicit RechargeVouchers(db::Database &database) : m_db(database) {}

    static QString prefix(const QDate &businessDate, const QString &userId);

    // The number after the highest stored one with the prefix, or the prefix
    // and "0001". Reads only; two calls without a store give the same number.
    QString next(const QString &prefix) const;

    // Draws the next free number of the prefix and stores the row under it
    // (its number field is ignored); returns the number. Call it inside the
    // transaction that makes the voucher. Throws db::DbError when the
    // sequence is used up.
    QString store(const RechargeVoucher &voucher, const QString &prefix);
    // The same in two steps, for a transaction that takes the register
    // before other rows (core/db/transaction.h): draw() takes the number, its
    // row still bare; fill() stores the voucher under it in the same
    // transaction.
    QString draw(const QString &prefix);
    void fill(const QString &number, const RechargeVoucher &voucher);

    // The voucher with that number; an empty number when there is none.
    RechargeVoucher find(const QString &number) const;
    // The voucher in the current row of a query over czpzb.
    static RechargeVoucher fromRow(const db::Query &row);

private:
    db::Database &m_db;
};

} // namespace cards
