/*
 * Settles a bill that was left on arrears or signed to a unit, with a payment method chosen later.
 * settle has check validate the typed input and look up a card, then has post run write inside a
 * transaction that may be attempted again. Each attempt builds a fresh Run from the shared
 * Request. write claims the header, reads the settled lines, prices them, writes the lines,
 * charges a stored-value card, writes the card records and finally the header. After a settled
 * result, fillBill turns the last run into the labels of the bill print.
 */
#include "checkout/creditsettlement.h"

#include "checkout/billlabels.h"
#include "checkout/cardpayment.h"
#include "checkout/postinghelpers.h"
#include "checkout/settledlines.h"
#include "checkout/signbillunit.h"
#include "core/db/database.h"
#include "core/db/query.h"
#include "core/db/transaction.h"
#include "core/log.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace checkout {

namespace {

// The texts stored in sfybz: a bill still at No is open, and claim flips it to Yes.
const QString Yes = u"是"_s;
const QString No = u"否"_s;
// The values of a line's dl that writeHeader totals; a line with any other dl adds to none of the
// three totals.
const QString Bar = u"吧台"_s;
const QString Kitchen = u"厨部"_s;
const QString Other = u"其它"_s;

// A settled line of the bill, and whether this settlement re-rated it.
struct Line : SettledLine {
    // Set by price only for lines that took the card's rate; writeLines rewrites zkd and zkhje for
    // exactly these lines.
    bool rated = false;
};

} // namespace

// What the checks make of the input; the same for every attempt.
struct CreditSettlement::Request {
    CreditInput in;
    PaymentMethod method = PaymentMethod::None;
    Money discount, invoice;
    PaymentCard card;

    // True for the card methods; these select the card lookup, the card's rate, the card number on
    // lines and header, and the card records.
    bool byCard() const { return isCardMethod(method); }
    bool voucher() const { return method == PaymentMethod::CashPlusVoucher; }
};

// What one attempt reads from the bill, prices and writes: made afresh by
// each attempt from the request.
struct CreditSettlement::Run : Request {
    // Failed until write returns. cardOutcome stays Posted unless a stored-value charge refuses.
    CreditOutcome outcome = CreditOutcome::Failed;
    PostingOutcome cardOutcome = PostingOutcome::Posted;

    // From the bill.
    QString tableNo;  // header fjh
    Money total;   // header xsje: the bill before discounts
    Money owed;    // header zkhje: what the bill was left owing
    qint64 guests = 0;  // header rs: the party's guests, as the checkout counted them
    QList<Line> lines;
    QString companyName, addressLine;

    // Priced.
    Money billSum;        // sum of the lines' zkhje after a card's rate
    Money due;            // the header's new zkhje
    // Computed from the lines' zkhje before the card's rate is applied.
    double points = 0;
    Money balanceBefore, balanceAfter;

    Run() = default;
    // Copying the request means an attempt never sees lines or sums priced by an earlier attempt.
    explicit Run(const Request &request) : Request(request) {}
    // Called only after write has found at least one line.
    const Line &first() const { return lines.first(); }
};

CreditSettlement::CreditSettlement(db::Database &database, CreditKind kind, PostingDesk desk)
    : m_db(database), m_kind(kind), m_desk(std::move(desk))
{
}

QString CreditSettlement::methodText(CreditKind kind)
{
    // Arrears bills are stored under the Credit text and signed bills under the SignBill text. The
    // lists and the claim both filter on this text.
    return paymentMethodText(kind == CreditKind::Arrears ? PaymentMethod::Credit : PaymentMethod::SignBill);
}

bool CreditSettlement::accepts(CreditKind kind, PaymentMethod method)
{
    // The two credit methods, the separator and None can never settle a credit bill. Card methods
    // settle arrears only, because a signed bill keeps its unit's rate. Any other method passes
    // when its index lies in 0..PaymentMethodCount-1.
    switch (method) {
    case PaymentMethod::None:
    case PaymentMethod::Separator:
    case PaymentMethod::Credit:
    case PaymentMethod::SignBill:
        return false;
    case PaymentMethod::StoredValueCard:
    case PaymentMethod::DiscountCard:
        return kind == CreditKind::Arrears;
    default:
        return int(method) >= 0 && int(method) < PaymentMethodCount;
    }
}

QString CreditSettlement::messageFor(CreditKind kind, const CreditResult &result)
{
    const bool arrears = kind == CreditKind::Arrears;
    switch (result.outcome) {
    case CreditOutcome::Settled:
        return {};
    case CreditOutcome::NoMethod:
        // The signed-bill dialog closes without a word.
        return arrears ? u"请先选择结帐方式！"_s : QString();
    case CreditOutcome::Separator:
        return arrears ? u"请您先选择结帐方式"_s : u"单位挂帐补帐不能选择这种结帐方式"_s;
    case CreditOutcome::MethodRefused:
        return arrears ? u"不能选择这种结帐方式"_s : u"单位挂帐补帐不能选择这种结帐方式"_s;
    case CreditOutcome::ReceivedNotANumber:
        return CheckoutPosting::messageFor(PostingOutcome::ReceivedNotANumber, result.method);
    case CreditOutcome::DiscountNotANumber:
        return CheckoutPosting::messageFor(PostingOutcome::DiscountNotANumber, result.method);
    case CreditOutcome::InvoiceNotANumber:
        return CheckoutPosting::messageFor(PostingOutcome::InvoiceNotANumber, result.method);
    case CreditOutcome::BadDiscount:
        return CheckoutPosting::messageFor(PostingOutcome::BadDiscount, result.method);
    case CreditOutcome::AlreadySettled:
        return u"此单已经结帐，不能再补交！"_s;
    case CreditOutcome::CardRefused:
        return CheckoutPosting::messageFor(result.cardOutcome, result.method);
    case CreditOutcome::Failed:
        // A connection failure carries its own message, and that message comes before the general
        // texts below.
        if (!result.connectionMessage.isEmpty())
            return result.connectionMessage;
        break;
    }
    // The fallback text is chosen by kind and method: the data-operation text for signed bills and
    // for cash plus voucher, and the other text for the remaining arrears methods.
    if (!arrears || result.method == PaymentMethod::CashPlusVoucher)
        return u"数据操作失败，请核对一下数据，再进行操作！"_s;
    return u"消费失败，请核对一下数据后，再重新消费"_s;
}

// ---------------------------------------------------------------------------
// Lists

QStringList CreditSettlement::openBillNumbers(db::Database &database, CreditKind kind)
{
    db::Query q(database);
    // Lists open bills of the kind, ordered by zdlsh, then reallsh.
    q.setSql(u"select reallsh from ftxhhzb where sfybz= :sfybz and jzfs= :jzfs order by zdlsh, reallsh"_s);
    q.setParam(u"sfybz"_s, No);
    q.setParam(u"jzfs"_s, methodText(kind));
    q.open();
    return q.texts(u"reallsh"_s);
}

QString CreditSettlement::tableName(db::Database &database, const QString &fjh)
{
    db::Query q(database);
    q.setSql(u"select fjmc from ftb where fjh= :fjh"_s);
    q.setParam(u"fjh"_s, fjh.trimmed());
    q.open();
    return q.isEmpty() ? QString() : q.text(u"fjmc"_s);
}

void CreditSettlement::openBill(db::Query &list, const QString &billNo)
{
    list.setSql(u"select * from ftxhhzb where reallsh= :reallsh"_s);
    list.setParam(u"reallsh"_s, billNo.trimmed());
    list.open();
}

void CreditSettlement::openSignedBills(db::Query &list, const QString &unitItem)
{
    // The inner join to qddwb gives each row the unit's dwmc, and leaves out bills whose khkh
    // names no unit.
    list.setSql(u"select h.*, u.dwmc from ftxhhzb h join qddwb u on h.khkh = u.dwbh"
                u" where h.khkh= :khkh and h.jzfs= :jzfs and h.sfybz= :sfybz order by h.iid"_s);
    list.setParam(u"khkh"_s, signBillUnitCode(unitItem));
    list.setParam(u"jzfs"_s, methodText(CreditKind::SignedBill));
    list.setParam(u"sfybz"_s, No);
    list.open();
}

CreditCardView CreditSettlement::cardView(const QString &billNo, const QString &cardNo, PaymentMethod method)
{
    CreditCardView view;
    db::Query q(m_db);
    q.setSql(u"select f.khmc, f.ye, t.Zk from fkb f left join fyklxb t on t.Klx = f.klx where f.khkh= :khkh"_s);
    q.setParam(u"khkh"_s, cardNo.trimmed());
    q.open();
    // Unknown card: found stays false, and holder and balance are left empty.
    if (q.isEmpty())
        return view;
    view.found = true;
    view.holder = q.text(u"khmc"_s);
    view.balance = q.money(u"ye"_s);
    // Without a card method or a card-type rate, the view carries holder and balance only, and
    // rated stays false.
    if (!isCardMethod(method) || q.isNull(u"Zk"_s))
        return view;
    const double rate = q.real(u"Zk"_s);
    q.setSql(u"select m.xsje, m.zkhje, m.sl, s.Sfcyyf from ftxhmxb m left join sfxmb s on s.xmmc = m.xmmc"
             u" where m.reallsh= :reallsh"_s);
    q.setParam(u"reallsh"_s, billNo);
    q.open();
    view.rated = true;
    for (q.first(); !q.eof(); q.next()) {
        // Only lines whose item is marked discountable and whose quantity is nonzero take the
        // card's rate on xsje. Other lines add their stored zkhje. Example: rate 9, a discountable
        // line with xsje 100 adds CheckoutPosting::discounted(100, 9), and a non-discountable line
        // with zkhje 50 adds 50.
        const bool discountable = !q.isNull(u"Sfcyyf"_s) && q.boolean(u"Sfcyyf"_s);
        view.discountedTotal += discountable && q.real(u"sl"_s) != 0
            ? CheckoutPosting::discounted(q.money(u"xsje"_s), rate)
            : q.money(u"zkhje"_s);
    }
    return view;
}

// ---------------------------------------------------------------------------
// Settling

CreditResult CreditSettlement::settle(const CreditInput &input)
{
    CreditResult result;
    // The method is copied into the result even when check refuses, so messageFor can pick the
    // texts for that method.
    result.method = input.method;
    Request request;
    request.in = input;
    request.method = input.method;
    Run run;
    try {
        result.outcome = check(request, result);
        if (result.outcome == CreditOutcome::Settled) {
            run = post(request);
            result.outcome = run.outcome;
            result.cardOutcome = run.cardOutcome;
        }
    } catch (const db::DbError &e) {
        result.outcome = CreditOutcome::Failed;
        result.error = db::logCaught(lcPosting, u"settling a credit bill"_s, e);
        result.connectionMessage = db::failureMessage(e, QString());
    } catch (const std::exception &e) {
        result.outcome = CreditOutcome::Failed;
        result.error = QString::fromUtf8(e.what());
        qCWarning(lcPosting).noquote() << "settling a credit bill failed:" << result.error;
    }
    // The print is filled only after a settled outcome, from the run of the attempt that settled.
    if (result.outcome == CreditOutcome::Settled)
        fillBill(run, result.bill);
    return result;
}

// Before anything is written: the method, the typed amounts, the card.
CreditOutcome CreditSettlement::check(Request &request, CreditResult &result)
{
    const CreditInput &in = request.in;
    // Unset and out-of-range methods are tested before the separator, so the separator keeps its
    // own message.
    if (in.method == PaymentMethod::None || int(in.method) < 0 || int(in.method) >= PaymentMethodCount)
        return CreditOutcome::NoMethod;
    if (in.method == PaymentMethod::Separator)
        return CreditOutcome::Separator;
    if (!accepts(m_kind, in.method))
        return CreditOutcome::MethodRefused;
    // The typed amounts are parsed before any card lookup. The invoice is read only when asked
    // for, and the received amount only when something was typed.
    if (!readAmount(in.discountText, &request.discount, true))
        return CreditOutcome::DiscountNotANumber;
    if (in.invoice && !readAmount(in.invoiceText, &request.invoice, false))
        return CreditOutcome::InvoiceNotANumber;
    Money cardReceived;
    if (in.method == PaymentMethod::DiscountCard && !readAmount(in.cardReceivedText, &cardReceived, true))
        return CreditOutcome::ReceivedNotANumber;
    Money received;
    if (!in.receivedText.trimmed().isEmpty() && !readAmount(in.receivedText, &received, false))
        return CreditOutcome::ReceivedNotANumber;
    // Only negatives are refused here. The upper bound depends on the bill's prices, so price
    // checks it inside the transaction.
    if (request.discount.isNegative())
        return CreditOutcome::BadDiscount;
    if (request.byCard()) {
        // The card is looked up with the typed number and password before the transaction starts.
        // A refusal keeps its own outcome, and messageFor reports that outcome.
        result.cardOutcome = lookUpPaymentCard(m_db, in.method, in.cardNo, in.cardPassword, request.card);
        if (result.cardOutcome != PostingOutcome::Posted)
            return CreditOutcome::CardRefused;
    }
    return CreditOutcome::Settled;
}

// In one transaction, run again after a deadlock, each attempt from the
// request alone; a failure or a commit whose answer was lost and whose bill
// is not found settled throws.
CreditSettlement::Run CreditSettlement::post(const Request &request)
{
    const auto end = db::runTransaction(
        m_db, request,
        [this](const Request &req) -> db::Attempt<Run> {
            // Each attempt starts from the request alone. The flag is true only when write
            // returned Settled.
            Run run(req);
            run.outcome = write(run);
            return {run, run.outcome == CreditOutcome::Settled};
        });
    // A failed transaction is thrown here, and settle catches it as Failed.
    if (end.error)
        throw *end.error;
    return end.result;
}

// The settlement's writes: the bill, its lines, the card.
CreditOutcome CreditSettlement::write(Run &run)
{
    // Claiming first means a second desk's write changes no row and stops at AlreadySettled.
    if (!claim(run))
        return CreditOutcome::AlreadySettled;
    for (const SettledLine &l : readSettledLines(m_db, run.in.billNo))
        run.lines << Line{l};
    // A bill without lines is reported as AlreadySettled, so the attempt does not count as
    // settled.
    if (run.lines.isEmpty())
        return CreditOutcome::AlreadySettled;
    // A discount above the base stops here, before any line or card is written.
    const CreditOutcome priced = price(run);
    if (priced != CreditOutcome::Settled)
        return priced;
    writeLines(run);
    // Only a stored-value card is charged, with the amount due after the discount, and only after
    // the lines are written. A refused charge makes the whole attempt CardRefused.
    if (run.method == PaymentMethod::StoredValueCard) {
        run.cardOutcome = chargeStoredValueCard(m_db, run.card.number, run.due, &run.balanceBefore,
                                                &run.balanceAfter);
        if (run.cardOutcome != PostingOutcome::Posted)
            return CreditOutcome::CardRefused;
    }
    if (run.byCard())
        writeCardRecords(run);
    writeHeader(run);
    return CreditOutcome::Settled;
}

// The bill is marked settled first, on the condition that it is still an
// open bill of its kind: of two desks only one changes the row.
bool CreditSettlement::claim(Run &run)
{
    db::Query q(m_db);
    // Changes one row only for an open bill of this kind. A count other than 1 means it was
    // settled elsewhere, does not exist, or belongs to the other kind.
    q.setSql(u"update ftxhhzb set sfybz= :yes where reallsh= :reallsh and sfybz= :no and jzfs= :jzfs"_s);
    q.setParam(u"yes"_s, Yes);
    q.setParam(u"reallsh"_s, run.in.billNo.trimmed());
    q.setParam(u"no"_s, No);
    q.setParam(u"jzfs"_s, methodText(m_kind));
    if (q.exec() != 1)
        return false;
    // The header values are read after the claim, inside the same transaction. Company name and
    // address come from the first row of dycsb for the print.
    q.setSql(u"select h.fjh, h.xsje, h.zkhje, h.rs, (select gsmc from dycsb limit 1) as gsmc,"
             u" (select dz from dycsb limit 1) as dz from ftxhhzb h where h.reallsh= :reallsh"_s);
    q.setParam(u"reallsh"_s, run.in.billNo.trimmed());
    q.open();
    run.tableNo = q.text(u"fjh"_s);
    run.total = q.money(u"xsje"_s);
    run.owed = q.money(u"zkhje"_s);
    run.guests = q.integer(u"rs"_s);
    run.companyName = q.text(u"gsmc"_s);
    run.addressLine = q.text(u"dz"_s);
    return true;
}

// The lines' new rates and amounts, and what the header is left owing.
CreditOutcome CreditSettlement::price(Run &run)
{
    Money base;
    if (run.byCard()) {
        // The points from the amounts as the bill stood, then the card's rate.
        QList<Money> earning;
        // Only lines that earn points count, with their zkhje as the bill stood, so the points
        // never reflect the card's rate.
        for (const Line &l : std::as_const(run.lines)) {
            if (l.earnsPoints)
                earning << l.zkhje;
        }
        run.points = cardPointsOf(earning, run.card.pointsPer100);
        for (Line &l : run.lines) {
            if (l.discountable && l.sl != 0) {
                l.zkd = run.card.rate;
                l.zkhje = CheckoutPosting::discounted(l.xsje, run.card.rate);
                l.rated = true;
            }
        }
        for (const Line &l : std::as_const(run.lines))
            run.billSum += l.zkhje;
        // The card total goes through toFen before it serves as the base for the discount check
        // and the amount due.
        base = toFen(run.billSum);
    } else if (m_kind == CreditKind::Arrears) {
        // Paid without a rate: every line at rate 10 and its full amount,
        // as the header's category totals count it.
        for (Line &l : run.lines) {
            l.zkd = 10;
            l.zkhje = l.xsje;
        }
        // The base is the header's xsje, which matches the lines just reset to their full amounts.
        base = run.total;
    } else {
        // A signed bill keeps its unit's rate; it owes what it was signed for.
        base = run.owed;
    }
    // Example: base 100. A discount of 120 is refused, and a discount of 20 leaves 80 due. For
    // cash plus voucher, 100 stays due and the 20 is recorded as the voucher part.
    if (run.discount > base)
        return CreditOutcome::BadDiscount;
    run.due = run.voucher() ? base : base - run.discount;
    return CreditOutcome::Settled;
}

void CreditSettlement::writeLines(Run &run)
{
    const QString newMethod = paymentMethodText(run.method);
    db::Query q(m_db);
    // One statement covers every line of the bill: method, note and date. Arrears also record the
    // operator, arrears without a card reset zkd and zkhje in SQL, and a card payment records the
    // card number.
    QString sql = u"update ftxhmxb set jzfs= :jzfs, bz= :bz, djrq= :djrq"_s;
    if (m_kind == CreditKind::Arrears)
        sql += u", jzr= :jzr"_s;
    if (m_kind == CreditKind::Arrears && !run.byCard())
        sql += u", zkd=10, zkhje=xsje"_s;
    if (run.byCard())
        sql += u", khkh= :khkh"_s;
    q.setSql(sql + u" where reallsh= :reallsh"_s);
    q.setParam(u"jzfs"_s, newMethod);
    // bz records the old method text and the new one, joined by an arrow.
    q.setParam(u"bz"_s, methodText(m_kind) + u" --> "_s + newMethod);
    q.setDate(u"djrq"_s, m_desk.now.date());
    if (m_kind == CreditKind::Arrears)
        q.setParam(u"jzr"_s, m_desk.operatorName);
    if (run.byCard())
        q.setParam(u"khkh"_s, run.card.number);
    q.setParam(u"reallsh"_s, run.in.billNo.trimmed());
    q.exec();

    QList<const Line *> rated;
    for (const Line &l : std::as_const(run.lines)) {
        if (l.rated)
            rated << &l;
    }
    // Re-rated lines are written in chunks of LinesPerStatement. Each chunk joins a VALUES list
    // whose column1 takes the parameters i0, i1, … (iid) and whose column2 takes z0, z1, …
    // (zkhje). Example: with a chunk size of 10, 25 rated lines make statements of 10, 10 and 5.
    for (qsizetype start = 0; start < rated.size(); start += LinesPerStatement) {
        const QList<const Line *> chunk = rated.mid(start, LinesPerStatement);
        q.setSql(u"update ftxhmxb set zkd= :zkd, zkhje= v.column2 from "_s + valuesByLine(chunk.size(), {u"z"_s})
                 + u" where ftxhmxb.iid = v.column1 and ftxhmxb.reallsh= :reallsh"_s);
        q.setParam(u"zkd"_s, run.card.rate);
        q.setParam(u"reallsh"_s, run.in.billNo.trimmed());
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            q.setParam(u"i%1"_s.arg(i), chunk.at(i)->iid);
            q.setMoney(u"z%1"_s.arg(i), chunk.at(i)->zkhje);
        }
        q.exec();
    }
}

void CreditSettlement::writeCardRecords(Run &run)
{
    // Points are written first, then the card voucher with the bill's total, the amount due and
    // the stored-value balances.
    writeCardPoints(m_db, run.in.billNo.trimmed(), run.card.number, run.points, m_desk.now.date(), m_desk.operatorName);
    writeCardVoucher(m_db, m_desk, run.method, run.card,
                     {run.in.billNo.trimmed(), run.in.holderName, run.first().sgdh, run.total, run.due,
                      run.balanceBefore, run.balanceAfter});
}

// The header keeps its bill number, table, unit and the party's guests (the
// checkout counted them over all its tables); it takes the new method,
// amounts and dates. The table's name is refreshed from the table when the
// table still exists.
void CreditSettlement::writeHeader(Run &run)
{
    // The category totals: the amounts before discounts, or after a card's rate.
    Money bar, kitchen, other;
    for (const Line &l : std::as_const(run.lines)) {
        // A card payment totals the lines after the card's rate; other payments total xsje, the
        // amounts before discounts.
        const Money amount = run.byCard() ? l.zkhje : l.xsje;
        if (l.dl == Bar)
            bar += amount;
        else if (l.dl == Kitchen)
            kitchen += amount;
        else if (l.dl == Other)
            other += amount;
    }
    // Order numbers, operator, waiter and unit come from the first settled line.
    const Line &f = run.first();
    // coalesce keeps the old fjmc when the table no longer exists in ftb.
    QString sql = u"update ftxhhzb set fjmc= coalesce((select t.fjmc from ftb t where t.fjh = ftxhhzb.fjh), fjmc),"
                  u" zdlsh= :zdlsh, sgdh= :sgdh, djsj= :djsj, djrq= :djrq, czy= :czy, yfhdj= :yfhdj,"
                  u" zkd= :zkd, zkhje= :zkhje, fwy= :fwy, btje= :btje, cbje= :cbje, qtje= :qtje, lsxje= :lsxje,"
                  u" zjje= :zjje, Sgsryhje= :sgsryhje, fpje= :fpje, jzfs= :jzfs, jzsj= :jzsj, jzr= :jzr, nyf= :nyf"_s;
    if (m_kind == CreditKind::Arrears)
        sql += u", khkh= :khkh"_s;
    db::Query q(m_db);
    q.setSql(sql + u" where reallsh= :reallsh"_s);
    q.setParam(u"zdlsh"_s, f.zdlsh);
    q.setParam(u"sgdh"_s, f.sgdh);
    q.setDateTime(u"djsj"_s, m_desk.now);
    q.setDate(u"djrq"_s, m_desk.now.date());
    q.setParam(u"czy"_s, f.czy);
    q.setMoney(u"yfhdj"_s, f.yfhdj);
    // The card's rate for a card payment, otherwise 10.
    q.setParam(u"zkd"_s, run.byCard() ? run.card.rate : 10.0);
    q.setMoney(u"zkhje"_s, run.due);
    q.setParam(u"fwy"_s, f.fwy);
    q.setMoney(u"btje"_s, bar);
    q.setMoney(u"cbje"_s, kitchen);
    q.setMoney(u"qtje"_s, other);
    q.setMoney(u"lsxje"_s, Money());
    // For cash plus voucher, the discount is stored as zjje and Sgsryhje is zero; for every other
    // method it is the other way round.
    q.setMoney(u"zjje"_s, run.voucher() ? run.discount : Money());
    q.setMoney(u"sgsryhje"_s, run.voucher() ? Money() : run.discount);
    q.setMoney(u"fpje"_s, run.in.invoice ? run.invoice : Money());
    q.setParam(u"jzfs"_s, paymentMethodText(run.method));
    q.setDateTime(u"jzsj"_s, m_desk.now);
    // Arrears record the settling operator, and a signed bill keeps the first line's jzr.
    q.setParam(u"jzr"_s, m_kind == CreditKind::Arrears ? m_desk.operatorName : f.jzr);
    // Six digits: the year, then the month, of the settlement.
    q.setParam(u"nyf"_s, m_desk.now.toString(u"yyyyMM"_s));
    if (m_kind == CreditKind::Arrears)
        q.setParam(u"khkh"_s, run.byCard() ? run.card.number : f.khkh);
    q.setParam(u"reallsh"_s, run.in.billNo.trimmed());
    q.exec();
}

// ---------------------------------------------------------------------------
// The bill print

void CreditSettlement::fillBill(Run &run, PostedBill &bill) const
{
    bill.billNo = run.in.billNo.trimmed();
    // The shared print facts come from fillPostedBill. The lines below then set the guests, table,
    // bill number and, for arrears, the cashier.
    BillFacts facts = fillPostedBill(run, bill);
    facts.guests = run.guests;
    facts.firstTableNo = run.tableNo;
    facts.billNo = bill.billNo;
    if (m_kind == CreditKind::Arrears)
        facts.cashier = m_desk.operatorName;
    // The amount before this settlement's discount: the bill's total for
    // arrears, what the unit owed (after its rate) for a signed bill.
    facts.total = m_kind == CreditKind::Arrears ? run.total : run.owed;
    if (m_kind == CreditKind::SignedBill) {
        // A signed bill prints its total under the caption for the discounted total, and shows the
        // voucher line even at zero.
        facts.totalCaption = u"折扣后总金额"_s;
        facts.voucherLineAtZero = true;
    }
    bill.labels = billLabels(facts);
}

} // namespace checkout
