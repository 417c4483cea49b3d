#include "checkout/posting.h"
#include "core/log.h"

#include "checkout/billlabels.h"
#include "checkout/cardpayment.h"
#include "checkout/postinghelpers.h"
#include "checkout/signbillunit.h"
#include "checkout/workrates.h"
#include "checkout/checkoutlock.h"
#include "core/context.h"
#include "core/db/database.h"
#include "core/globalsettings.h"
#include "core/db/forwardquery.h"
#include "core/db/query.h"
#include "core/db/transaction.h"
#include "core/routines.h"
#include "platform/decimal/typednumber.h"
#include "core/schema/schema.h"
#include "tables/tablestate.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace checkout {

namespace {

const QString Yes = QStringLiteral("是");
const QString Bar = QStringLiteral("吧台");
const QString Kitchen = QStringLiteral("厨部");
const QString Other = QStringLiteral("其它");
const QString Live = QStringLiteral("N");

// The columns every line table carries, in order, for copies between them.
QString lineColumns()
{
    static const QString list = [] {
        QStringList names;
        for (const db::Column &c : schema::copiedLineColumns())
            names << c.name;
        return names.join(u',');
    }();
    return list;
}

} // namespace

// ---------------------------------------------------------------------------
// Payment methods

QStringList paymentMethodTexts()
{
    return {
        QStringLiteral("现金结帐"), QStringLiteral("欠款结帐"), QStringLiteral("银联卡结帐"),
        QStringLiteral("转入客房帐单"), QStringLiteral("招待"), QStringLiteral("信用卡"),
        QStringLiteral("支票"), QStringLiteral("储值卡结帐"), QStringLiteral("."),
        QStringLiteral("赠卷"), QStringLiteral("现金+赠卷"), QStringLiteral("签单"),
        QStringLiteral("非储值卡结帐"),
    };
}

QString paymentMethodText(PaymentMethod method)
{
    const int i = int(method);
    return i >= 0 && i < PaymentMethodCount ? paymentMethodTexts().at(i) : QString();
}

bool takesManualDiscount(PaymentMethod method)
{
    switch (method) {
    case PaymentMethod::Cash:
    case PaymentMethod::BankCard:
    case PaymentMethod::RoomAccount:
    case PaymentMethod::Hospitality:
    case PaymentMethod::CreditCard:
    case PaymentMethod::Cheque:
        return true;
    default:
        return false;
    }
}

bool isCardMethod(PaymentMethod method)
{
    return method == PaymentMethod::StoredValueCard || method == PaymentMethod::DiscountCard;
}

PostingDesk PostingDesk::fromContext()
{
    const core::SharedVariables &v = vars();
    PostingDesk desk;
    desk.operatorName = v.CurrentOperator;
    desk.userId = v.CurrentUserId;
    desk.now = core::now();
    desk.businessDate = v.BusinessDate.isValid() ? v.BusinessDate.date() : desk.now.date();
    desk.branchCode = GlobalSettings().BranchCode;
    desk.stockMode = v.StockMode == Yes;
    return desk;
}

// ---------------------------------------------------------------------------
// One posting's working values

struct CheckoutPosting::Card : PaymentCard {};

namespace {

struct Line : BillLine {
    QString zdlsh, sgdh, czy, fwy, jzr;
    QDateTime djsj, djrq;
    bool discountable = false;
    bool earnsPoints = false;
    bool stockTracked = false;
    Money commissionPerUnit;
    bool rated = false;  // rewritten by the line discount
};

} // namespace

struct CheckoutPosting::Run {
    CheckoutInput in;
    PaymentMethod method = PaymentMethod::None;
    PostingOutcome outcome = PostingOutcome::Failed;
    Money total, discount, invoice;
    bool manual = false;
    double manualRate = 10;
    Card card;
    QString unitCode;
    QString companyName, addressLine;

    QStringList tables;  // fjh of the prepared tables, first by iid first
    qint64 guests = 0;   // of the parties at those tables
    bool several = false;
    QString billNo;
    bool unnumbered = false;  // one table, and a line of it without a serial
    QList<Line> lines;
    Money billSum;
    Money due;
    double points = 0;
    Money balanceBefore, balanceAfter;

    Run() = default;
    explicit Run(const CheckoutInput &input) : in(input), method(input.method) {}
    // The card this payment is made with; none for a method without a card.
    QString cardNumber() const { return isCardMethod(method) ? card.number : QString(); }
    const Line *first() const { return lines.isEmpty() ? nullptr : &lines.first(); }
};

// ---------------------------------------------------------------------------

CheckoutPosting::CheckoutPosting(db::Database &database, PostingDesk desk, CheckoutLock *lock)
    : m_db(database), m_desk(std::move(desk)), m_lock(lock)
{
}

Money CheckoutPosting::discounted(Money amount, double rate)
{
    // The rate as the decimal it was typed as (four places), so that 8.5
    // is exactly 85000 ten-thousandths and the product is rounded once.
    const qint64 rateUnits = Money::fromDouble(rate).units();
    return amount.scaled(rateUnits, 10 * Money::UnitsPerOne);
}

double CheckoutPosting::pointsFor(Money amount, double pointsPer100)
{
    if (!std::isfinite(pointsPer100))
        return 0;
    // amount x jfl / 100 = digits x 10^shift ten-thousandths, exactly.
    const auto rate = exact::ShortestDecimal::of(pointsPer100);
    const exact::Int128 digits = exact::checkedMul(exact::Int128(amount.units()), rate.digits);
    const int shift = rate.exponent - 2;
    if (shift >= 0)  // whole ten-thousandths: nothing to round
        return (exact::Decimal::fromUnits(digits).toPlainString() + u'e' + QString::number(shift)).toDouble();
    // Past 38 places of division the result rounds to 0 (|digits| < 10^37).
    if (-shift > 38)
        return 0;
    exact::Int128 divisor = 1;
    for (int i = 0; i < -shift; ++i)
        divisor *= 10;
    return exact::Decimal::fromUnits(exact::divideHalfEven(digits, divisor)).toDouble();
}

QString CheckoutPosting::messageFor(PostingOutcome outcome, PaymentMethod method)
{
    switch (outcome) {
    case PostingOutcome::Posted: return {};
    case PostingOutcome::BadRate: return QStringLiteral("打折数据格式不对！");
    case PostingOutcome::ManualDiscountRefused: return QStringLiteral("此种结算方式不支持手动折扣");
    case PostingOutcome::NoMethod: return QStringLiteral("请先选择结帐方式！");
    case PostingOutcome::NoWorkLines: return QStringLiteral("没有需要结帐的消费数据！");
    case PostingOutcome::HeldElsewhere: return QStringLiteral("另一台工作站正在前台收银结帐，本机不能结帐！");
    case PostingOutcome::ReceivedNotANumber: return QStringLiteral("收到金额格式输入不对！");
    case PostingOutcome::InvoiceNotANumber: return QStringLiteral("发票金额格式输入不对！");
    case PostingOutcome::DiscountNotANumber:
        return method == PaymentMethod::CashPlusVoucher ? QStringLiteral("赠卷金额格式输入不对！")
                                                        : QStringLiteral("优惠金额格式输入不对！");
    case PostingOutcome::BadDiscount: return QStringLiteral("优惠金额不能小于0，也不能超过应收金额！");
    case PostingOutcome::CardWrongPassword: return QStringLiteral("卡号或密码不对！");
    case PostingOutcome::CardNotFound: return QStringLiteral("卡号不存在,不能消费！");
    case PostingOutcome::CardTypeUnknown: return QStringLiteral("此卡的卡类型不存在,不能消费！");
    case PostingOutcome::CardLost: return QStringLiteral("此卡已挂失，不能消费！");
    case PostingOutcome::NotStoredValueCard: return QStringLiteral("此卡不是储值卡！");
    case PostingOutcome::NotDiscountCard: return QStringLiteral("此卡不是非储值卡！");
    case PostingOutcome::InsufficientBalance: return QStringLiteral("会员余额不足,请先充值！");
    case PostingOutcome::TableChangedMeanwhile:
        return QStringLiteral("结帐的餐台已被其他操作改变，不再是占用状态，本次结帐已取消，请重新核对！");
    case PostingOutcome::NoBillNumber:
        return QStringLiteral("结帐的消费数据没有单号，不能结帐！请把此餐台退回餐台图，核对开台记录后再结帐。");
    case PostingOutcome::OutcomeUnknown: return db::Database::outcomeUnknownMessage();
    case PostingOutcome::UnitNotFound:
    case PostingOutcome::Failed:
        break;
    }
    if (method == PaymentMethod::SignBill || method == PaymentMethod::CashPlusVoucher)
        return QStringLiteral("数据操作失败，请核对一下数据，再进行操作！");
    return QStringLiteral("消费失败，请核对一下数据后，再重新消费");
}

QString CheckoutPosting::messageFor(const PostingResult &result, PaymentMethod method)
{
    if (!result.connectionMessage.isEmpty())
        return result.connectionMessage;
    return messageFor(result.outcome, method);
}

// ---------------------------------------------------------------------------
// Checks before anything is written

PostingOutcome CheckoutPosting::check(const CheckoutInput &in, PostingResult &result) const
{
    if (in.manualDiscount) {
        if (!rateFromText(in.rateText))
            return PostingOutcome::BadRate;
        if (!takesManualDiscount(in.method) && in.method != PaymentMethod::None) {
            result.untickManualDiscount = in.method == PaymentMethod::StoredValueCard;
            return PostingOutcome::ManualDiscountRefused;
        }
    }
    if (in.method == PaymentMethod::None || in.method == PaymentMethod::Separator || int(in.method) < 0
        || int(in.method) >= PaymentMethodCount)
        return PostingOutcome::NoMethod;

    // The amounts the cashier typed, each refused with its own field's
    // message.
    Money received, cardReceived, discount, invoice;
    const bool hasReceived = !in.receivedText.trimmed().isEmpty();
    if (hasReceived && !readAmount(in.receivedText, &received, false))
        return PostingOutcome::ReceivedNotANumber;
    if (in.method == PaymentMethod::DiscountCard && !readAmount(in.cardReceivedText, &cardReceived, true))
        return PostingOutcome::ReceivedNotANumber;
    if (!readAmount(in.discountText, &discount, true))
        return PostingOutcome::DiscountNotANumber;
    if (in.invoice && !readAmount(in.invoiceText, &invoice, false))
        return PostingOutcome::InvoiceNotANumber;
    return PostingOutcome::Posted;
}

PostingOutcome CheckoutPosting::lookUpCard(const CheckoutInput &in, Card &card) const
{
    return lookUpPaymentCard(m_db, in.method, in.cardNo, in.cardPassword, card);
}

// ---------------------------------------------------------------------------
// The posting

PostingResult CheckoutPosting::post(const CheckoutInput &input)
{
    PostingResult result;
    result.outcome = check(input, result);
    if (result.outcome != PostingOutcome::Posted)
        return result;

    Run parsed(input);
    if (!readAmount(input.totalText, &parsed.total, false) || !readAmount(input.discountText, &parsed.discount, true)
        || (input.invoice && !readAmount(input.invoiceText, &parsed.invoice, false))) {
        result.outcome = PostingOutcome::Failed;
        return result;
    }
    parsed.manual = input.manualDiscount;
    if (parsed.manual)
        parsed.manualRate = *rateFromText(input.rateText);  // checked above

    Run run;
    try {
        if (isCardMethod(parsed.method)) {
            result.outcome = lookUpCard(input, parsed.card);
            if (result.outcome != PostingOutcome::Posted)
                return result;
        }
        // Each attempt starts from what was typed and checked (parsed).
        const auto end = db::runTransaction(
            m_db, parsed,
            [this](const Run &typed) -> db::Attempt<Run> {
                Run attempt = typed;
                attempt.outcome = write(attempt);
                return {attempt, attempt.outcome == PostingOutcome::Posted};
            });
        switch (end.ending) {
        case db::Ending::Committed:
            run = end.result;
            break;
        case db::Ending::Refused:
            result.outcome = end.result.outcome;
            return result;
        case db::Ending::Failed:
        case db::Ending::Unknown:
            result.outcome = end.ending == db::Ending::Unknown ? PostingOutcome::OutcomeUnknown : PostingOutcome::Failed;
            result.error = db::logCaught(lcPosting, u"the checkout posting"_s, *end.error);
            result.connectionMessage = db::failureMessage(end, QString());
            return result;
        }
    } catch (const db::DbError &e) {
        result.outcome = PostingOutcome::Failed;
        result.error = db::logCaught(lcPosting, u"the checkout posting"_s, e);
        result.connectionMessage = db::failureMessage(e, QString());
        return result;
    } catch (const std::exception &e) {
        result.outcome = PostingOutcome::Failed;
        result.error = QString::fromUtf8(e.what());
        qCWarning(lcPosting).noquote() << "the checkout posting failed:" << result.error;
        return result;
    }
    return posted(run, result);
}

namespace {

// The open lines of the prepared tables, whose copies the desk's work lines
// are: taken with the lines, before the bill, the card and the stock.
void withdrawOpenLines(db::Database &database)
{
    db::Query q(database);
    q.setSql(QStringLiteral("delete from ftxhmxlsb where fjh in (select fjh from zbjzfjb)"));
    q.exec();
}

} // namespace

// The posting's writes, in the transaction; Posted when it may commit. The
// rows are taken in the order of core/db/transaction.h: the desk, the bill
// serial, the tables, the lines, the bill, the card, the stock.
PostingOutcome CheckoutPosting::write(Run &run)
{
    if (m_lock && !m_lock->claimInTransaction(m_desk.now))
        return PostingOutcome::HeldElsewhere;
    if (!countLines(run))
        return PostingOutcome::NoWorkLines;
    double rate = 10;
    if (run.method == PaymentMethod::SignBill) {
        // unit discount
        run.unitCode = signBillUnitCode(run.in.unitItem);
        const std::optional<double> unitRate = signBillUnitRate(m_db, run.unitCode);
        if (!unitRate)
            return PostingOutcome::UnitNotFound;
        rate = *unitRate;
    }

    billNumber(run);
    lockTables(run);
    withdrawOpenLines(m_db);
    lineStamping(run);
    recordSettledSerials();
    mergeLikeLines();
    readLines(run);
    // A one-table bill takes its number from its lines' serial: a line
    // without one would be billed under no number.
    if (run.unnumbered)
        return PostingOutcome::NoBillNumber;
    if (isCardMethod(run.method)) {
        cardPoints(run);
        lineDiscount(run, run.card.rate);
    } else if (run.method == PaymentMethod::SignBill) {
        lineDiscount(run, rate);
    } else if (run.manual) {
        lineDiscount(run, run.manualRate);
    }
    run.billSum = Money();
    for (const Line &l : std::as_const(run.lines))
        run.billSum += l.zkhje;

    // The amount due before the discount, which the discount may not exceed.
    Money base;
    switch (run.method) {
    case PaymentMethod::SignBill: base = run.billSum; break;
    case PaymentMethod::StoredValueCard:
    case PaymentMethod::DiscountCard: base = toFen(run.billSum); break;
    default: base = run.manual ? run.billSum : run.total; break;
    }
    if (run.discount.isNegative() || run.discount > base)
        return PostingOutcome::BadDiscount;
    run.due = run.method == PaymentMethod::CashPlusVoucher ? run.total : base - run.discount;

    if (run.method == PaymentMethod::StoredValueCard) {
        const PostingOutcome charged = cardBalance(run);
        if (charged != PostingOutcome::Posted)
            return charged;
    }
    settledLines();
    billHeader(run);
    commission(run);
    stockReduction(run);
    if (isCardMethod(run.method))
        cardVoucher(run);
    if (!release(run))
        return PostingOutcome::TableChangedMeanwhile;  // the whole posting is rolled back
    return PostingOutcome::Posted;
}

// The tables' rows, before the lines, the card and the stock are written.
void CheckoutPosting::lockTables(Run &run)
{
    QStringList markers;
    QVariantHash params;
    for (qsizetype i = 0; i < run.tables.size(); ++i) {
        markers << u":t%1"_s.arg(i);
        params.insert(u"t%1"_s.arg(i), run.tables.at(i).trimmed());
    }
    db::lockRows(m_db, u"ftb"_s, u"fjh"_s, u"fjh in (%1)"_s.arg(markers.join(u',')), params);
}

PostingResult CheckoutPosting::posted(Run &run, PostingResult &result)
{
    result.outcome = PostingOutcome::Posted;
    fillBill(run, result.bill);
    return result;
}

// prepared-table count, and the work lines that are there at all: without
// a prepared table or without a line there is nothing to settle
bool CheckoutPosting::countLines(Run &run)
{
    // With the print header and each table's guests in the same read.
    db::Query q(m_db);
    q.setSql(QStringLiteral("select z.fjh, (select count(*) from ftjzmxlsb) as expr1001,"
                            " (select gsmc from dycsb limit 1) as gsmc, (select dz from dycsb limit 1) as dz,"
                            " (select t.xhrs from ftb t where t.fjh = z.fjh) as xhrs"
                            " from zbjzfjb z order by z.iid"));
    q.open();
    if (q.isEmpty() || q.integer(u"expr1001"_s) == 0)
        return false;
    run.companyName = q.text(u"gsmc"_s);
    run.addressLine = q.text(u"dz"_s);
    for (q.first(); !q.eof(); q.next()) {
        run.tables << q.text(u"fjh"_s);
        run.guests += q.integer(u"xhrs"_s);
    }
    run.several = run.tables.size() > 1;
    return true;
}

// MergeLikeLines: lines alike in item, price and mark (the shown name with
// its gift or return mark) fold into the first of them by iid, which takes
// the sums of quantity, amount and discounted amount; a gift, a return and
// the charged lines of one item stay apart, as they were ordered. Items
// whose lines are all marked merged already are left alone.
void CheckoutPosting::mergeLikeLines()
{
    const db::Dialect &d = m_db.dialect();
    const auto alike = [&d](const QString &other) {
        return other + QStringLiteral(".xmmc = ftjzmxlsb.xmmc and ")
               + d.nullSafeEquals(other + QStringLiteral(".yfhdj"), QStringLiteral("ftjzmxlsb.yfhdj")) + QStringLiteral(" and ")
               + d.nullSafeEquals(other + QStringLiteral(".xmmcbz"), QStringLiteral("ftjzmxlsb.xmmcbz"));
    };
    db::Query q(m_db);
    q.setSql(QStringLiteral(
        "update ftjzmxlsb set"
        " sl= (select sum(b.sl) from ftjzmxlsb b where %1),"
        " xsje= (select sum(b.xsje) from ftjzmxlsb b where %1),"
        " zkhje= (select sum(b.zkhje) from ftjzmxlsb b where %1),"
        " hbbz= :live"
        " where iid in (select min(a.iid) from ftjzmxlsb a"
        "   where a.xmmc in (select c.xmmc from ftjzmxlsb c where c.hbbz = :live2) group by a.xmmc, a.yfhdj, a.xmmcbz)")
                 .arg(alike(QStringLiteral("b"))));
    q.setParam(u"live"_s, Live);
    q.setParam(u"live2"_s, Live);
    q.exec();
    q.setSql(QStringLiteral(
        "delete from ftjzmxlsb where xmmc in (select c.xmmc from ftjzmxlsb c where c.hbbz = :live)"
        " and exists (select 1 from ftjzmxlsb a where %1 and a.iid < ftjzmxlsb.iid)").arg(alike(QStringLiteral("a"))));
    q.setParam(u"live"_s, Live);
    q.exec();
}

// The serials the bill settles, one row per bill number, table and serial,
// taken before like lines merge: a table whose lines fold into another
// table's keeps its serial on no settled line, and a tablet must still find
// it settled.
void CheckoutPosting::recordSettledSerials()
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("insert into jzlshb(reallsh,fjh,zdlsh) select distinct reallsh, fjh, zdlsh from ftjzmxlsb"));
    q.exec();
}

// bill number: a new serial for several tables, drawn (stored) at once.
void CheckoutPosting::billNumber(Run &run)
{
    if (run.several)
        run.billNo = core::drawBillSerial(m_db, core::billSerialPrefix(m_desk.now.date(), m_desk.userId));
}

// line stamping, with the business day of every line (today, not the login's date).
void CheckoutPosting::lineStamping(Run &run)
{
    db::Query q(m_db);
    QString sql = QStringLiteral("update ftjzmxlsb set djrq= :t0, jzr= :jzr, jzfs= :jzfs, jzsj= :jzsj, zkd=10");
    // A method without a rate settles every line at its full amount: a rate
    // the dialog wrote for a card, a unit or a manual discount no longer
    // chosen does not stay.
    if (!isCardMethod(run.method) && run.method != PaymentMethod::SignBill && !run.manual)
        sql += QStringLiteral(", zkhje=xsje");
    sql += run.several ? QStringLiteral(", reallsh= :reallsh") : QStringLiteral(", reallsh=zdlsh");
    // The card of this payment, none without a card: a reopened bill's lines
    // still carry the card it was paid with before.
    sql += QStringLiteral(", khkh= :khkh");
    // The guests of the line's table as it is settled: a reopened bill gives
    // each table its party back from its lines.
    sql += QStringLiteral(", rs= coalesce((select t.xhrs from ftb t where t.fjh = ftjzmxlsb.fjh), rs)");
    q.setSql(sql);
    q.setDate(u"t0"_s, m_desk.now.date());
    q.setParam(u"jzr"_s, m_desk.operatorName);
    q.setParam(u"jzfs"_s, paymentMethodText(run.method));
    q.setDateTime(u"jzsj"_s, m_desk.now);
    if (run.several)
        q.setParam(u"reallsh"_s, run.billNo);
    q.setParam(u"khkh"_s, run.cardNumber());
    q.exec();
}

// The stamped lines with what their items say, in print order: dl (a line
// without one first, on both back ends), then iid. Read forward straight into
// the lines; what only the bill's header and print take (the waiter, the
// times...) is converted on the first line alone.
void CheckoutPosting::readLines(Run &run)
{
    db::Query q(m_db);
    q.setSql(QStringLiteral(
        "select w.iid, w.fjh, w.xmmc, w.xmmcbz, w.dl, w.sl, w.yfhdj, w.xsje, w.zkd, w.zkhje, w.zkdj,"
        " s.Sfcyyf as discountable, s.sfcyjf as earnspoints, s.Ygtc as commission, s.Sfcykc as stocked,"
        " w.zdlsh, w.sgdh, w.djsj, w.djrq, w.czy, w.fwy, w.jzr"
        " from ftjzmxlsb w left join sfxmb s on s.xmmc = w.xmmc"
        " order by case when w.dl is null then 0 else 1 end, w.dl, w.iid"));
    // The values by their place in the select list: a hundred lines are read
    // without looking up a field name for every value.
    enum Col { Iid, Fjh, Xmmc, Xmmcbz, Dl, Sl, Yfhdj, Xsje, Zkd, Zkhje, Zkdj, Discountable, EarnsPoints, Commission,
               Stocked, Zdlsh, Sgdh, Djsj, Djrq, Czy, Fwy, Jzr };
    using Q = db::Query;
    db::ForwardQuery rows(m_db);
    for (rows.open(q); rows.next();) {
        const auto v = [&rows](Col c) { return rows.value(int(c)); };
        Line l;
        l.iid = Q::integerOf(v(Iid));
        l.fjh = Q::textOf(v(Fjh));
        l.xmmc = Q::textOf(v(Xmmc));
        l.xmmcbz = Q::textOf(v(Xmmcbz));
        l.dl = Q::textOf(v(Dl));
        l.sl = Q::realOf(v(Sl));
        l.yfhdj = Q::moneyOf(v(Yfhdj));
        l.xsje = Q::moneyOf(v(Xsje));
        l.zkd = Q::realOf(v(Zkd));
        l.zkhje = Q::moneyOf(v(Zkhje));
        l.zkdj = Q::moneyOf(v(Zkdj));
        l.discountable = Q::booleanOf(v(Discountable));
        l.earnsPoints = Q::booleanOf(v(EarnsPoints));
        l.commissionPerUnit = Q::moneyOf(v(Commission));
        l.stockTracked = Q::booleanOf(v(Stocked));
        if (!run.several && Q::textOf(v(Zdlsh)).trimmed().isEmpty())
            run.unnumbered = true;
        if (run.lines.isEmpty()) {
            l.zdlsh = Q::textOf(v(Zdlsh));
            l.sgdh = Q::textOf(v(Sgdh));
            l.djsj = rows.dateTime(QStringLiteral("djsj"));
            l.djrq = rows.dateTime(QStringLiteral("djrq"));
            l.czy = Q::textOf(v(Czy));
            l.fwy = Q::textOf(v(Fwy));
            l.jzr = Q::textOf(v(Jzr));
        }
        run.lines << l;
    }
    if (!run.several && !run.lines.isEmpty())
        run.billNo = run.lines.first().zdlsh;
}

// line discount: every line of a discountable item with a quantity gets the
// rate and its amount at that rate; the unit price after discount too,
// except for a card's rate. Written back in one statement per chunk.
void CheckoutPosting::lineDiscount(Run &run, double rate)
{
    const bool unitPrice = !isCardMethod(run.method);
    QList<Line *> rated;
    for (Line &l : run.lines) {
        if (!l.discountable || l.sl == 0)
            continue;
        l.zkd = rate;
        l.zkhje = discounted(l.xsje, rate);
        if (unitPrice)
            l.zkdj = discounted(l.zkdj, rate);
        l.rated = true;
        rated << &l;
    }
    db::Query q(m_db);
    for (qsizetype start = 0; start < rated.size(); start += LinesPerStatement) {
        const QList<Line *> chunk = rated.mid(start, LinesPerStatement);
        QString sql = QStringLiteral("update ftjzmxlsb set zkd= :zkd, zkhje= v.column2");
        if (unitPrice)
            sql += QStringLiteral(", zkdj= v.column3");
        sql += QStringLiteral(" from ") + valuesByLine(chunk.size(), unitPrice ? QStringList{u"z"_s, u"d"_s}
                                                                                : QStringList{u"z"_s});
        sql += QStringLiteral(" where ftjzmxlsb.iid = v.column1");
        q.setSql(sql);
        q.setParam(u"zkd"_s, rate);
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            const QString n = QString::number(i);
            q.setParam(u"i"_s + n, chunk.at(i)->iid);
            q.setMoney(u"z"_s + n, chunk.at(i)->zkhje);
            if (unitPrice)
                q.setMoney(u"d"_s + n, chunk.at(i)->zkdj);
        }
        q.exec();
    }
}

// card points: the amounts of the point-earning lines as they stand before
// the card's rate is applied, at the card type's points rate.
void CheckoutPosting::cardPoints(Run &run)
{
    QList<Money> earning;
    for (const Line &l : std::as_const(run.lines)) {
        if (l.earnsPoints)
            earning << l.zkhje;
    }
    run.points = cardPointsOf(earning, run.card.pointsPer100);
    writeCardPoints(m_db, run.billNo, run.card.number, run.points, m_desk.now.date(), m_desk.operatorName);
}

// balance: the card pays the charge only when its stored balance covers it,
// tested and lowered by one statement, so that a recharge or another
// checkout of the same card in between is never overwritten.
PostingOutcome CheckoutPosting::cardBalance(Run &run)
{
    return chargeStoredValueCard(m_db, run.card.number, run.due, &run.balanceBefore, &run.balanceAfter);
}

// settled lines: every work line, column for column.
void CheckoutPosting::settledLines()
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("insert into ftxhmxb(%1) select %1 from ftjzmxlsb").arg(lineColumns()));
    q.exec();
}

// category totals and the bill header.
void CheckoutPosting::billHeader(Run &run)
{
    // 现金+赠卷 totals the undiscounted amounts.
    const bool gross = run.method == PaymentMethod::CashPlusVoucher;
    Money bar, kitchen, other;
    for (const Line &l : std::as_const(run.lines)) {
        const Money amount = gross ? l.xsje : l.zkhje;
        if (l.dl == Bar)
            bar += amount;
        else if (l.dl == Kitchen)
            kitchen += amount;
        else if (l.dl == Other)
            other += amount;
    }
    double rate = 10;
    if (isCardMethod(run.method))
        rate = run.card.rate;
    else if (run.manual)
        rate = run.manualRate;
    const QString khkh = run.method == PaymentMethod::SignBill ? run.unitCode : run.cardNumber();

    const Line &f = *run.first();
    db::Query q(m_db);
    q.setSql(QStringLiteral(
        "insert into ftxhhzb(fjh,fjmc,zdlsh,sgdh,rs,djsj,djrq,czy,yfhdj,xsje,zkd,zkhje,fwy,khkh,btje,cbje,qtje,"
        "lsxje,zjje,Sgsryhje,zhsxsje,fpje,jzfs,jzsj,jzr,reallsh,nyf)"
        " values(:fjh,:fjmc,:zdlsh,:sgdh,:rs,:djsj,:djrq,:czy,:yfhdj,:xsje,:zkd,:zkhje,:fwy,:khkh,:btje,:cbje,:qtje,"
        ":lsxje,:zjje,:sgsryhje,null,:fpje,:jzfs,:jzsj,:jzr,:reallsh,:nyf)"));
    q.setParam(u"fjh"_s, run.in.firstTableNo);
    q.setParam(u"fjmc"_s, run.in.firstTableName);
    q.setParam(u"zdlsh"_s, f.zdlsh);
    q.setParam(u"sgdh"_s, f.sgdh);
    q.setParam(u"rs"_s, run.guests);
    q.setDateTime(u"djsj"_s, f.djsj);
    q.setDateTime(u"djrq"_s, f.djrq);
    q.setParam(u"czy"_s, f.czy);
    q.setMoney(u"yfhdj"_s, f.yfhdj);
    q.setMoney(u"xsje"_s, run.total);
    q.setParam(u"zkd"_s, rate);
    q.setMoney(u"zkhje"_s, run.due);
    q.setParam(u"fwy"_s, f.fwy);
    q.setParam(u"khkh"_s, khkh);
    q.setMoney(u"btje"_s, bar);
    q.setMoney(u"cbje"_s, kitchen);
    q.setMoney(u"qtje"_s, other);
    q.setMoney(u"lsxje"_s, Money());
    q.setMoney(u"zjje"_s, gross ? run.discount : Money());
    q.setMoney(u"sgsryhje"_s, gross ? Money() : run.discount);
    q.setMoney(u"fpje"_s, run.in.invoice ? run.invoice : Money());
    q.setParam(u"jzfs"_s, paymentMethodText(run.method));
    q.setDateTime(u"jzsj"_s, m_desk.now);
    q.setParam(u"jzr"_s, f.jzr);
    q.setParam(u"reallsh"_s, run.billNo);
    q.setParam(u"nyf"_s, m_desk.now.toString(QStringLiteral("yyyyMM")));
    q.exec();
}

// commission: a row per line whose item pays its waiter, at the item's
// amount per unit times the quantity (negative for a return).
void CheckoutPosting::commission(Run &run)
{
    QList<const Line *> paid;
    for (const Line &l : std::as_const(run.lines)) {
        if (l.commissionPerUnit > Money())
            paid << &l;
    }
    db::Query q(m_db);
    for (qsizetype start = 0; start < paid.size(); start += LinesPerStatement) {
        const QList<const Line *> chunk = paid.mid(start, LinesPerStatement);
        q.setSql(QStringLiteral("insert into ygtcb(ygxm,xmmc,sl,dwtcje,ztcje,rq,zdlsh,xmdj)"
                                " select w.fwy, w.xmmcbz, w.sl, s.Ygtc, v.column2, w.djrq, w.reallsh, w.yfhdj"
                                " from ftjzmxlsb w join sfxmb s on s.xmmc = w.xmmc join %1 on v.column1 = w.iid")
                     .arg(valuesByLine(chunk.size(), {u"c"_s})));
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            const QString n = QString::number(i);
            q.setParam(u"i"_s + n, chunk.at(i)->iid);
            q.setMoney(u"c"_s + n, chunk.at(i)->commissionPerUnit.times(chunk.at(i)->sl));
        }
        q.exec();
    }
}

// stock reduction: in stock mode, the quantities of the stock-tracked items
// leave the stock (a returned quantity comes back). Items without a stock row
// are left alone.
void CheckoutPosting::stockReduction(Run &run)
{
    if (!m_desk.stockMode)
        return;
    bool any = false;
    for (const Line &l : std::as_const(run.lines))
        any = any || l.stockTracked;
    if (!any)
        return;
    const QString items = QStringLiteral(
        "xmmc in (select w.xmmc from ftjzmxlsb w join sfxmb s on s.xmmc = w.xmmc where s.Sfcykc = :yes)");
    db::lockRows(m_db, u"cpkcb"_s, u"xmmc"_s, items, {{u"yes"_s, true}});
    db::Query q(m_db);
    q.setSql(QStringLiteral(
        "update cpkcb set kcsl= kcsl - (select sum(w.sl) from ftjzmxlsb w where w.xmmc = cpkcb.xmmc)"
        " where xmmc in (select w.xmmc from ftjzmxlsb w join sfxmb s on s.xmmc = w.xmmc where s.Sfcykc = :yes)"));
    q.setBool(u"yes"_s, true);
    q.exec();
}

// card voucher
void CheckoutPosting::cardVoucher(Run &run)
{
    writeCardVoucher(m_db, m_desk, run.method, run.card,
                     {run.billNo, run.in.holderName, run.first()->sgdh, run.total, run.due, run.balanceBefore,
                      run.balanceAfter});
}

// release: the work lines, the tables' state and the prepared tables
// themselves. False when a table is no longer occupied (set free by the
// table setup, say): the posting is undone.
bool CheckoutPosting::release(Run &run)
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("delete from ftjzmxlsb"));
    q.exec();
    const int freed = tables::TableStates(m_db).moveAll(run.tables, tables::TableMove::Checkout,
                                                        tables::TableState::Occupied);
    if (freed != run.tables.size())
        return false;
    q.setSql(QStringLiteral("delete from zbjzfjb"));
    q.exec();
    if (m_lock)
        m_lock->releaseInTransaction();
    return true;
}

// ---------------------------------------------------------------------------
// The bill print's labels

void CheckoutPosting::fillBill(Run &run, PostedBill &bill) const
{
    bill.billNo = run.billNo;
    bill.severalTables = run.several;
    BillFacts facts = fillPostedBill(run, bill);
    facts.unitItem = run.in.unitItem;
    facts.firstTableNo = run.in.firstTableNo;
    facts.billNo = run.billNo;
    facts.guests = run.guests;
    facts.total = run.total;
    facts.manual = run.manual;
    bill.labels = billLabels(facts);
}

Money toFen(Money amount)
{
    return amount.rounded(2);
}

Money amountDue(Money total, Money discount)
{
    return toFen(total) - discount;
}

QString amountInCapitals(Money amount)
{
    const Money cents = amount.rounded(2);
    const QString capitals = core::AmountToCapitals((cents.isNegative() ? -cents : cents).toPlainString());
    return cents.isNegative() ? QStringLiteral("负") + capitals : capitals;
}

} // namespace checkout
