#pragma once
// Issuing a member card, changing its holder data, type and password, and
// looking one card up, as the card-issue window does them. An issue writes
// the card (fkb), its loss state (gsb), the issue voucher (bkpzh) and, for a
// stored-value card, its first recharge voucher (czpzb, numbered in the
// recharge sequence) in one transaction.
//
// The window asks for the password between the checks and the issue: it
// calls check() (the tests before the password), needsPassword() to know
// whether to show the password dialog, then issue() with the password (which
// repeats the checks). Passwords are stored as hashes.

#include "cards/carddesk.h"
#include "core/db/money.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace db {
class Database;
}

namespace cards {

// The fields of the card-issue window, as typed.
struct CardFields {
    QString cardType;   // ComboBox1, empty when none is chosen
    QString cardNo;     // Edit1
    QString holder;     // Edit2
    QString idNumber;   // Edit3
    QString address;    // Edit4
    QString phone;      // Edit5
    QString cash;       // Edit7, cash received at issue
    QString credit;     // Edit8, amount credited to the balance
    QString issuedAt;   // Edit6, issue date and time as text
    QString birthday;   // Edit10, "MM-DD"
    QString remark;     // Edit11
};

enum class IssueOutcome {
    Issued,
    CardNoTooLong,     // more than 20 characters
    EmptyCardNo,
    EmptyCash,         // stored-value card without cash
    BadCash,           // cash that is not a number
    BadCredit,         // credit that is not a number
    NegativeAmount,
    DuplicateCard,
    NoCardType,        // discount path without a type chosen
    ZeroCredit,        // stored-value card whose credit is zero
    NoPassword,        // the type needs a password and none was given
    PasswordTooLong,
    Failed,            // stored-value issue: the transaction failed, or the
                       // issue date text is not a date
    FailedDiscount,    // discount card issue: the transaction failed
};

enum class ModifyOutcome {
    Modified,
    Lost,
    EmptyCardNo,
    NoCardType,
    WrongOldPassword,  // also: no card with this number
    NoPassword,
    PasswordTooLong,
    Failed,
};

enum class LookupOutcome {
    Found,
    EmptyCardNo,
    NoCardType,
    NotFound,
};

// A card as the lookups read it.
struct CardRecord {
    QString cardNo;
    QString holder;
    QString idNumber;
    QString address;
    QString phone;
    Money total;      // cvalue
    Money balance;    // ye
    QString birthday; // csrq
    QDateTime issuedAt;
    QString cardType;
    bool storedValue = false;
};

struct IssueResult {
    IssueOutcome outcome = IssueOutcome::Failed;
    bool storedValue = false;
    QString voucherNo;  // the recharge voucher of a stored-value issue
    Money cash;
    Money credit;
    QString error;      // the database's text when the transaction failed
};

class CardIssue
{
public:
    explicit CardIssue(db::Database &database) : m_db(database) {}

    // The tests run before the password is asked, in the window's order. On
    // return `fields` carries the defaults the issue applies: an empty
    // credit takes the cash, an empty holder the card number, a discount
    // card's amounts are "0". Issued means "go on".
    IssueOutcome check(CardFields &fields) const;
    // Whether the chosen type asks for a card password.
    bool needsPassword(const QString &cardType) const;
    // Checks again and issues the card in one transaction. password: the
    // confirmed password when the type needs one; ignored otherwise.
    IssueResult issue(CardFields fields, const QString &password, const CardDesk &desk);

    // Changes the holder data, type and password of a card. oldPassword and
    // newPassword are the dialog's texts when the chosen type needs a
    // password, ignored otherwise. The card keeps its issue date, balance and
    // totals; the issue voucher keeps its amounts.
    ModifyOutcome modify(const CardFields &fields, const QString &oldPassword, const QString &newPassword,
                         const CardDesk &desk);
    // The tests of the modify before the password dialog.
    ModifyOutcome checkModify(const CardFields &fields) const;

    // The single lookup: the card of that number and kind (stored-value
    // cards for a stored-value type, discount cards otherwise).
    LookupOutcome lookup(const QString &cardType, const QString &cardNo, CardRecord *card) const;
    // Any card by its number, for the reprint of its issue voucher.
    std::optional<CardRecord> find(const QString &cardNo) const;

    static QString messageFor(IssueOutcome outcome);
    static QString messageFor(ModifyOutcome outcome);
    static QString messageFor(LookupOutcome outcome);
    // The success message of an issue: the stored-value one names the balance.
    static QString issuedMessage(const IssueResult &result, const QString &creditText);

    // The database's text of the last failure answered (also in the log).
    const QString &lastError() const { return m_lastError; }

private:
    bool cardExists(const QString &cardNo) const;

    db::Database &m_db;
    QString m_lastError;
};

// Reads the issue window's date text ("yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd H:mm:ss" or a date alone).
QDateTime issueDateFromText(const QString &text);
// The text the issue window puts into its date field.
QString issueDateText(const QDateTime &at);

} // namespace cards
