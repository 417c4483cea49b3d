#pragma once
// Settling a credit bill later: an arrears bill (settled with "欠款结帐") or a
// signed bill (settled with "签单" on a sign-bill unit's account) is paid by
// a real payment method under its own bill number.
//
// What one settle() writes, in one transaction:
//   - the bill is claimed first: its header's sfybz goes from "否" to "是" by
//     a conditional update that must change exactly one row whose method is
//     still the credit method; a bill settled meanwhile at another desk, or a
//     second OK after a failed print, is refused and nothing is written;
//   - the bill's settled lines take the new method, a remark ("欠款结帐 --> "
//     or "签单 --> " and the method) and today's date; a member card (arrears
//     only) rates them at the card type's rate and stamps the card number;
//   - the header takes the new method and amounts (bill number kept);
//   - a card payment writes the points row (carrying the bill number) and
//     the card consumption voucher, and a stored-value card's balance is
//     lowered by a guarded relative update (the card pieces of the checkout).
// A failure at any statement leaves every table as it was. No work table is
// used: the lines are read from the bill and written back by the bill
// number, so two desks settling two bills never touch each other's rows, nor
// the cashier's desk's work lines.
//
// Refused before anything is written: no method, the separator, the methods
// that leave the debt open ("欠款结帐", "签单", and for a signed bill the card
// methods, which its dialog does not offer), typed amounts that are no
// number (each named by its field), a discount below 0 or above the amount
// owed, a card refused as the checkout refuses it.
//
//     checkout::CreditInput in;
//     in.method = checkout::PaymentMethod::Cash;
//     in.billNo = u"XH26031500900001"_s;
//     in.discountText = u"10"_s;
//     const auto result = checkout::SignedBillSettlement(database, checkout::PostingDesk::fromContext()).settle(in);
//     if (result.outcome != checkout::CreditOutcome::Settled)
//         core::showPlain(checkout::SignedBillSettlement::messageFor(result));
//
// The answer carries the lines and labels of the bill print, which the
// dialog shows after the commit.

#include "checkout/posting.h"
#include "core/db/money.h"

#include <QString>
#include <QStringList>

namespace db {
class Database;
class Query;
} // namespace db

namespace checkout {

enum class CreditKind {
    Arrears,     // jzfs "欠款结帐"
    SignedBill,  // jzfs "签单"
};

// What the settlement dialog hands over.
struct CreditInput {
    PaymentMethod method = PaymentMethod::None;
    QString billNo;          // reallsh of the bill chosen in the list
    QString discountText;    // Edit7: discount; for 现金+赠卷 the voucher part
    QString receivedText;    // Edit1: cash received, for the change only
    QString cardReceivedText;  // Edit11: cash received for 非储值卡结帐, for its change only
    bool invoice = false;    // cb1
    QString invoiceText;     // Edit3
    QString cardNo;          // Edit8
    QString cardPassword;    // Edit9
    QString holderName;      // Edit10
};

enum class CreditOutcome {
    Settled,
    NoMethod,        // no method chosen
    Separator,       // "." chosen
    MethodRefused,   // a method that would leave the debt open
    ReceivedNotANumber,  // each typed amount that is no number is named by its field's message
    DiscountNotANumber,  // the discount, or the vouchers for 现金+赠卷
    InvoiceNotANumber,   // the invoice is wanted and its amount is empty or no number
    BadDiscount,     // discount below 0 or above the amount owed
    AlreadySettled,  // the bill is no longer an open credit bill
    CardRefused,     // the card check: see CreditResult::cardOutcome
    Failed,          // a statement failed; rolled back
};

struct CreditResult {
    CreditOutcome outcome = CreditOutcome::Failed;
    PostingOutcome cardOutcome = PostingOutcome::Posted;
    PaymentMethod method = PaymentMethod::None;
    // The bill print: lines in dl order, labels, and which form.
    PostedBill bill;
    // The database's text of a failure, for the log.
    QString error;
    // A failure of the connection (busy, lost, outcome unknown): shown instead of the outcome's text.
    QString connectionMessage;
};

// The card as the settlement dialog shows it when the card number is left:
// holder and balance, and the bill's amount at the card type's rate.
struct CreditCardView {
    bool found = false;
    QString holder;
    Money balance;
    bool rated = false;        // the card has a type whose rate applies
    Money discountedTotal;     // the bill's lines at that rate
};

class CreditSettlement
{
public:
    CreditSettlement(db::Database &database, CreditKind kind, PostingDesk desk);

    CreditResult settle(const CreditInput &input);

    // Whether the dialog may settle with the method.
    static bool accepts(CreditKind kind, PaymentMethod method);
    static QString methodText(CreditKind kind);
    static QString messageFor(CreditKind kind, const CreditResult &result);

    // The open bills: their numbers (arrears, in zdlsh order) ...
    static QStringList openBillNumbers(db::Database &database, CreditKind kind);
    // ... and the name of a table ("" when it is gone).
    static QString tableName(db::Database &database, const QString &fjh);
    // Opens the header of one bill into a window's list query.
    static void openBill(db::Query &list, const QString &billNo);
    // Opens the open signed bills of the unit of a list item ("code name")
    // into a window's list query; a unit that is gone lists none.
    static void openSignedBills(db::Query &list, const QString &unitItem);

    CreditCardView cardView(const QString &billNo, const QString &cardNo, PaymentMethod method);

private:
    struct Request;
    struct Run;

    CreditOutcome check(Request &request, CreditResult &result);
    Run post(const Request &request);
    CreditOutcome write(Run &run);
    bool claim(Run &run);
    CreditOutcome price(Run &run);
    void writeLines(Run &run);
    void writeHeader(Run &run);
    void writeCardRecords(Run &run);
    void fillBill(Run &run, PostedBill &bill) const;

    db::Database &m_db;
    CreditKind m_kind;
    PostingDesk m_desk;
};

// Settling an arrears bill ("欠款补交").
class ArrearsSettlement : public CreditSettlement
{
public:
    ArrearsSettlement(db::Database &database, PostingDesk desk)
        : CreditSettlement(database, CreditKind::Arrears, std::move(desk)) {}
    static QString messageFor(const CreditResult &result) { return CreditSettlement::messageFor(CreditKind::Arrears, result); }
};

// Settling a signed bill of a sign-bill unit ("签单补交").
class SignedBillSettlement : public CreditSettlement
{
public:
    SignedBillSettlement(db::Database &database, PostingDesk desk)
        : CreditSettlement(database, CreditKind::SignedBill, std::move(desk)) {}
    static QString messageFor(const CreditResult &result)
    {
        return CreditSettlement::messageFor(CreditKind::SignedBill, result);
    }
};

} // namespace checkout
