#pragma once
// Recharge voucher numbers and the voucher rows of table czpzb. A number is
// "CZ", the business date as yymmdd, the operator's three-character id and a
// four-digit sequence: one sequence per operator id and business date, shared
// by the recharges and the stored-value card issues. The number is the key of
// the voucher row, so a number cannot be handed out twice: the row is stored
// under the next free number, and when another workstation has stored that
// number first the following one is tried.

#include "money.h"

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
    static constexpr int LastSequence = 9999;

    explicit RechargeVouchers(db::Database &database) : m_db(database) {}

    static QString prefix(const QDate &businessDate, const QString &userId);

    // The number after the highest stored one with the prefix, or the prefix
    // and "0001". Reads only; two calls without a store give the same number.
    QString next(const QString &prefix) const;

    // Stores the row under the next free number of its prefix (its number
    // field is ignored) and returns that number. Safe inside an open
    // transaction on either back end: a taken number makes no statement fail.
    // Throws db::DbError when the sequence is used up.
    QString store(const RechargeVoucher &voucher, const QString &prefix);

    // The voucher with that number; an empty number when there is none.
    RechargeVoucher find(const QString &number) const;
    // The voucher in the current row of a query over czpzb.
    static RechargeVoucher fromRow(const db::Query &row);

private:
    bool insert(const RechargeVoucher &voucher, const QString &number);

    db::Database &m_db;
};

} // namespace cards
