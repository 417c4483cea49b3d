#pragma once
// The checkout posting: the cashier desk's work lines become one settled bill.
//
// The checkout dialog gathers what the cashier chose (the payment method and
// the fields it shows) into a CheckoutInput and calls post(). The posting
// checks the input, then does all its writing in one transaction: the bill
// number, the stamping of the work lines, the record of the table serials the
// bill settles (jzlshb), the merge of like lines, the rating of the lines, the
// settled lines and the bill header, the commission rows, the stock, the
// member card (balance, points, voucher) and the release of the tables. Any failure leaves work lines, tables, cards,
// stock and serials exactly as they were. The answer carries what the bill
// print needs; the dialog prints after the commit, so a print that fails
// never undoes or repeats a posting (a second post() finds no work lines and
// is refused).
//
// The statements are set-based: their number does not grow with the number of
// lines. Amounts that need more than a sum (a discount, a commission) are
// computed here and written back by one statement per step.
//
//     checkout::CheckoutInput in;
//     in.method = checkout::PaymentMethod::Cash;
//     in.totalText = "128.5";
//     const auto result = checkout::CheckoutPosting(database, checkout::PostingDesk::fromContext()).post(in);
//     if (result.outcome != checkout::PostingOutcome::Posted)
//         core::showPlain(checkout::CheckoutPosting::messageFor(result.outcome, in.method));

#include "core/db/money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Database;
class Query;
} // namespace db

namespace checkout {

class CheckoutLock;

// The checkout dialog's payment methods, by their index in its list.
enum class PaymentMethod {
    None = -1,
    Cash = 0,             // 现金结帐
    Credit = 1,           // 欠款结帐, settled later
    BankCard = 2,         // 银联卡结帐
    RoomAccount = 3,      // 转入客房帐单
    Hospitality = 4,      // 招待
    CreditCard = 5,       // 信用卡
    Cheque = 6,           // 支票
    StoredValueCard = 7,  // 储值卡结帐
    Separator = 8,        // "." in the list: no method
    Voucher = 9,          // 赠卷
    CashPlusVoucher = 10, // 现金+赠卷
    SignBill = 11,        // 签单, settled later
    DiscountCard = 12,    // 非储值卡结帐: a member card without stored value
};
inline constexpr int PaymentMethodCount = 13;

// The text of a method as the list shows it and the bill stores it (jzfs).
QString paymentMethodText(PaymentMethod method);
// Every text in index order, the separator included.
QStringList paymentMethodTexts();
// Whether the cashier may give a manual discount rate with the method.
bool takesManualDiscount(PaymentMethod method);
bool isCardMethod(PaymentMethod method);

// What the dialog hands over. Amounts are the texts of its fields: the bill
// print tells a discount of "0" from "0.00".
struct CheckoutInput {
    PaymentMethod method = PaymentMethod::None;
    QString totalText;        // Edit5: sum of xsje of the work lines when the dialog opened
    QString discountText;     // Edit7: discount amount; for 现金+赠卷 the voucher part
    QString receivedText;     // Edit1: cash received (for the change only)
    QString cardReceivedText; // Edit11: cash received for 非储值卡结帐 (for its change only)
    bool invoice = false;     // cb1
    QString invoiceText;      // Edit3
    bool manualDiscount = false;  // cb2
    QString rateText;         // Edit15: manual rate in tenths
    QString unitItem;         // ComboBox2: sign-bill unit, "code name"
    QString cardNo;           // Edit8
    QString cardPassword;     // Edit9
    QString holderName;       // Edit10
    QString firstTableNo;     // Edit6: number of the first prepared table
    QString firstTableName;   // Edit4: its name
};

// The workstation the posting runs at.
struct PostingDesk {
    QString operatorName;  // CurrentOperator: jzr of the lines, jsr of the voucher
    QString userId;        // CurrentUserId: part of a new bill serial
    QDateTime now;         // the clock: checkout time, business day of the lines
    QDate businessDate;    // BusinessDate: the voucher's date
    QString branchCode;    // BranchCode of the settings: the voucher's branch
    bool stockMode = true; // StockMode "是": the checkout reduces stock

    static PostingDesk fromContext();
};

enum class PostingOutcome {
    Posted,
    BadRate,                // manual discount rate that is no number from 0 to 10 (checkout::rateFromText)
    ManualDiscountRefused,  // manual discount with a method that takes none
    NoMethod,               // no method chosen, or the separator
    NoWorkLines,            // nothing to settle (a second OK after a bill was posted)
    HeldElsewhere,          // another workstation holds the cashier's desk
    ReceivedNotANumber,     // the amount received is no amount: its field's own message
    DiscountNotANumber,     // the discount (the vouchers for 现金+赠卷) is no amount: its field's own message
    InvoiceNotANumber,      // the invoice is wanted and its amount is empty or no amount
    BadDiscount,            // discount amount below 0 or above the amount due
    CardWrongPassword,
    CardNotFound,
    CardTypeUnknown,        // the card's type has no row: no rate to apply
    CardLost,
    NotStoredValueCard,
    NotDiscountCard,
    InsufficientBalance,
    UnitNotFound,           // sign-bill unit not chosen or no longer there
    TableChangedMeanwhile,  // a gathered table is no longer occupied: nothing is posted
    NoBillNumber,           // a line of a one-table bill carries no serial: nothing is posted
    Failed,                 // a statement failed or the total is no number; rolled back
    OutcomeUnknown,         // the connection was lost at the commit and the bill cannot be found or
                            // missed: the desk reads its lists again before anything is retried
};

// A settled line as the bill form prints it.
struct BillLine {
    qint64 iid = 0;
    QString fjh;
    QString xmmc;
    QString xmmcbz;
    QString dl;
    double sl = 0;
    Money yfhdj;
    Money xsje;
    double zkd = 10;
    Money zkhje;
    Money zkdj;
};

// What the bill print needs once the posting is committed.
struct PostedBill {
    QString billNo;          // reallsh
    bool severalTables = false;
    Money total;             // header xsje
    Money due;               // header zkhje
    Money discount;          // Edit7 as an amount
    Money billSum;           // sum of zkhje of the settled lines
    Money balanceBefore;     // 储值卡结帐 only
    Money balanceAfter;
    double points = 0;       // card methods
    // Settled lines in print order (dl, then iid).
    QList<BillLine> lines;
    // Captions of the bill form's value labels, by objectName; labels not
    // listed keep their text. cardForm: the member-card bill form.
    QHash<QString, QString> labels;
    bool cardForm = false;
};

struct PostingResult {
    PostingOutcome outcome = PostingOutcome::Failed;
    PostedBill bill;
    // The dialog unticks its manual discount box (methods 7).
    bool untickManualDiscount = false;
    // The database's text of a failure, for the log.
    QString error;
    // A failure of the connection (busy, lost, outcome unknown): the text shown
    // instead of the outcome's own.
    QString connectionMessage;
};

class CheckoutPosting
{
public:
    // With the desk's lock, the posting claims it inside its transaction and
    // gives it back with the tables it settles.
    CheckoutPosting(db::Database &database, PostingDesk desk, CheckoutLock *lock = nullptr);

    PostingResult post(const CheckoutInput &input);

    // The message the dialog shows for an outcome other than Posted.
    static QString messageFor(PostingOutcome outcome, PaymentMethod method);
    static QString messageFor(const PostingResult &result, PaymentMethod method);

    // The discounted amount of a line: amount x rate / 10, half to even to
    // four decimals.
    static Money discounted(Money amount, double rate);
    // The points an amount earns at a card type's rate (jfl, points per 100):
    // computed exactly, rounded once, half to even, to the four decimals
    // points are kept at, and turned into the stored floating value, so
    // 108.80 at 10 gives 10.88 whatever the order of the lines summed.
    static double pointsFor(Money amount, double pointsPer100);

private:
    struct Card;
    struct Run;

    PostingOutcome check(const CheckoutInput &input, PostingResult &result) const;
    PostingOutcome lookUpCard(const CheckoutInput &input, Card &card) const;
    PostingOutcome write(Run &run);
    PostingResult posted(Run &run, PostingResult &result);
    void lockTables(Run &run);

    // The named steps, in the order they run inside the transaction.
    bool countLines(Run &run);
    void billNumber(Run &run);
    void lineStamping(Run &run);
    void recordSettledSerials();
    void mergeLikeLines();
    void readLines(Run &run);
    void lineDiscount(Run &run, double rate);
    void cardPoints(Run &run);
    void settledLines();
    void billHeader(Run &run);
    void commission(Run &run);
    void stockReduction(Run &run);
    void cardVoucher(Run &run);
    PostingOutcome cardBalance(Run &run);
    bool release(Run &run);
    void fillBill(Run &run, PostedBill &bill) const;

    db::Database &m_db;
    PostingDesk m_desk;
    CheckoutLock *m_lock;
};

// An amount in capital numerals to the cent ("肆拾元整"); a negative amount
// begins with "负".
QString amountInCapitals(Money amount);

// What the guest is shown and pays. Amounts are kept to four decimals (a
// manual rate of 8.33 on 18 leaves 14.994), but the guest pays in fen: the
// total is rounded half to even to the fen, as a card's charge is and as the
// bill's "0.00" totals print, and the discount comes off that. The checkout
// dialog's amounts and change and every total on the bill use these, so
// they say one amount (14.99 due, 5.01 change from 20); the stored amounts
// stay as they are.
Money toFen(Money amount);
Money amountDue(Money total, Money discount);

} // namespace checkout
