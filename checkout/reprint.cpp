/*
 * Searches settled-bill headers by number prefix and date span, then rebuilds one bill as a
 * printable PostedBill, either as the checkout printed it (bill) or by the reprint's own rules
 * (reprint). Both paths read the same StoredBill through readStoredBill, which joins the header
 * with the print header, the sign-bill unit name, the card voucher balances and the settled lines.
 * fillHead and withLines fill the parts the two share. Each path then sets its own facts and
 * labels, through billLabels or reprintLabels.
 */
#include "checkout/reprint.h"
#include "core/db/datespan.h"

#include "checkout/billlabels.h"
#include "checkout/reopening.h"
#include "checkout/settledlines.h"
#include "core/db/database.h"
#include "core/db/query.h"

using namespace Qt::StringLiterals;

namespace checkout {

ReprintSearch BillReprint::search(db::Query &list, const QString &numberPrefix, const QString &from,
                                  const QString &to)
{
    // Blank date text means no bound; text that parseDate rejects returns BadDate before the query
    // is touched.
    const std::optional<QDate> fromDate = from.trimmed().isEmpty() ? std::nullopt : BillReopening::parseDate(from);
    const std::optional<QDate> toDate = to.trimmed().isEmpty() ? std::nullopt : BillReopening::parseDate(to);
    if ((!from.trimmed().isEmpty() && !fromDate) || (!to.trimmed().isEmpty() && !toDate))
        return ReprintSearch::BadDate;
    // The typed prefix is escaped with '!' so a typed % or _ matches literally, then '%' is
    // appended: "A1" becomes "A1%", and an empty prefix matches every header.
    list.setSql(u"select * from ftxhhzb where reallsh like :reallsh escape '!' "_s);
    list.setParam(u"reallsh"_s, db::escapeLike(numberPrefix.trimmed()) + u'%');
    // A missing bound reaches the date span as a null QDate.
    db::addDateSpan(list, u"djrq"_s, db::DateSpan::days(fromDate.value_or(QDate()), toDate.value_or(QDate())),
                    u"djrq"_s);
    list.addSql(u" order by iid"_s);
    list.open();
    // Found as soon as the list holds at least one header.
    return list.isEmpty() ? ReprintSearch::NotFound : ReprintSearch::Found;
}

ListedBill ListedBill::fromRow(const db::Query &list, int row)
{
    ListedBill b;
    b.billNo = db::Query::textOf(list.valueAt(row, u"reallsh"_s)).trimmed();
    b.method = db::Query::textOf(list.valueAt(row, u"jzfs"_s));
    b.due = db::Query::moneyOf(list.valueAt(row, u"zkhje"_s));
    b.vouchers = db::Query::moneyOf(list.valueAt(row, u"zjje"_s));
    b.otherDiscount = db::Query::moneyOf(list.valueAt(row, u"sgsryhje"_s));
    b.cardNo = db::Query::textOf(list.valueAt(row, u"khkh"_s));
    return b;
}

namespace {

// A settled bill as stored: its header, the print header, the sign-bill
// unit's name, the balances of the bill's card voucher and its lines.
struct StoredBill {
    QString billNo;
    PaymentMethod method = PaymentMethod::None;
    QString tableNo;
    QString khkh;
    QString unitName;
    QString companyName;
    QString addressLine;
    Money total;          // xsje
    Money due;            // zkhje
    Money otherDiscount;  // sgsryhje
    Money vouchers;       // zjje
    qint64 guests = 0;    // rs: the guests of the bill's parties
    bool manualRate = false;
    Money balanceBefore;
    Money balanceAfter;
    QList<SettledLine> lines;
};

std::optional<StoredBill> readStoredBill(db::Database &database, const QString &billNo)
{
    // A blank number returns nothing without querying.
    const QString number = billNo.trimmed();
    if (number.isEmpty())
        return std::nullopt;
    db::Query q(database);
    // The company name and address come from the first dycsb row. The unit name is the qddwb unit
    // whose code equals khkh. The balances come from the voucher with this bill number and the
    // highest iid, so a bill with several vouchers shows its latest.
    q.setSql(u"select h.*, (select gsmc from dycsb limit 1) as gsmc, (select dz from dycsb limit 1) as dz,"
             u" (select u.dwmc from qddwb u where u.dwbh = h.khkh limit 1) as dwmc,"
             u" (select v.yye from xhpzhhz v where v.xhpzh = h.reallsh order by v.iid desc limit 1) as yye,"
             u" (select v.xye from xhpzhhz v where v.xhpzh = h.reallsh order by v.iid desc limit 1) as xye"
             u" from ftxhhzb h where h.reallsh= :reallsh"_s);
    q.setParam(u"reallsh"_s, number);
    q.open();
    if (q.isEmpty())
        return std::nullopt;

    StoredBill b;
    b.billNo = number;
    b.method = paymentMethodOf(q.text(u"jzfs"_s));
    b.tableNo = q.text(u"fjh"_s);
    b.khkh = q.text(u"khkh"_s);
    b.unitName = q.text(u"dwmc"_s);
    b.companyName = q.text(u"gsmc"_s);
    b.addressLine = q.text(u"dz"_s);
    b.total = q.money(u"xsje"_s);
    b.due = q.money(u"zkhje"_s);
    b.otherDiscount = q.money(u"Sgsryhje"_s);
    b.vouchers = q.money(u"zjje"_s);
    b.guests = q.integer(u"rs"_s);
    // The rate counts as manual only for methods that take a manual discount and a stored zkd
    // other than 10: zkd 8.5 gives true, while zkd 10 or null gives false.
    b.manualRate = takesManualDiscount(b.method) && !q.isNull(u"zkd"_s) && q.real(u"zkd"_s) != 10;
    b.balanceBefore = q.money(u"yye"_s);
    b.balanceAfter = q.money(u"xye"_s);
    b.lines = readSettledLines(database, number);
    return b;
}

// The print header, the bill's guests and what the first line tells; the
// table and the bill number are each print's own.
void fillHead(BillHead &h, const StoredBill &b)
{
    h.companyName = b.companyName;
    h.addressLine = b.addressLine;
    h.guests = b.guests;
    // Without settled lines the opening time, waiter, cashier and manual number are left as
    // BillHead has them.
    if (b.lines.isEmpty())
        return;
    const SettledLine &first = b.lines.first();
    h.opened = first.djsj;
    h.waiter = first.fwy;
    h.cashier = first.jzr;
    h.manualNumber = first.sgdh;
}

PostedBill withLines(const StoredBill &b)
{
    PostedBill bill;
    bill.billNo = b.billNo;
    bill.total = b.total;
    bill.due = b.due;
    for (const SettledLine &l : b.lines) {
        // Each settled line is copied as its BillLine part, and its zkhje is added into billSum.
        bill.lines << static_cast<const BillLine &>(l);
        bill.billSum += l.zkhje;
    }
    return bill;
}

} // namespace

std::optional<PostedBill> BillReprint::bill(const QString &billNo)
{
    const std::optional<StoredBill> stored = readStoredBill(m_db, billNo);
    if (!stored)
        return std::nullopt;

    BillFacts f;
    fillHead(f, *stored);
    f.method = stored->method;
    f.firstTableNo = stored->tableNo;
    f.billNo = stored->billNo;
    f.cardNo = stored->khkh;
    // The sign-bill item is the card or unit code, a space, then the unit name.
    f.unitItem = stored->khkh + u' ' + stored->unitName;
    // A 现金+赠卷 bill shows its voucher amount zjje as the discount; every other method shows
    // Sgsryhje. A zero discount is shown as "0".
    const Money discount = f.method == PaymentMethod::CashPlusVoucher ? stored->vouchers : stored->otherDiscount;
    f.discountText = discount.isZero() ? u"0"_s : discount.toPlainString();
    f.discount = discount;
    f.total = stored->total;
    f.due = stored->due;
    f.manual = stored->manualRate;
    f.balanceBefore = stored->balanceBefore;
    f.balanceAfter = stored->balanceAfter;

    PostedBill bill = withLines(*stored);
    f.billSum = bill.billSum;
    bill.cardForm = isCardMethod(f.method);
    bill.discount = discount;
    bill.balanceBefore = f.balanceBefore;
    bill.balanceAfter = f.balanceAfter;
    bill.labels = billLabels(f);
    return bill;
}

std::optional<PostedBill> BillReprint::reprint(const ListedBill &listed)
{
    const std::optional<StoredBill> stored = readStoredBill(m_db, listed.billNo);
    if (!stored)
        return std::nullopt;

    ReprintFacts f;
    fillHead(f, *stored);
    // The reprint takes the table, bill number and line method from the first settled line, not
    // from the header; with no lines these stay unset.
    if (!stored->lines.isEmpty()) {
        const SettledLine &first = stored->lines.first();
        f.firstTableNo = first.fjh;
        f.billNo = first.reallsh;
        f.lineMethod = first.jzfs;
    }
    f.listedMethod = listed.method;
    f.headerDue = stored->due;
    f.headerOtherDiscount = stored->otherDiscount;
    f.listedDue = listed.due;
    f.listedVouchers = listed.vouchers;
    f.listedOtherDiscount = listed.otherDiscount;
    f.cardNo = listed.cardNo;
    f.balanceBefore = stored->balanceBefore;
    f.balanceAfter = stored->balanceAfter;

    PostedBill bill = withLines(*stored);
    // The variant is chosen from the method text of the list row. The ordinary form shows the
    // header's zkhje; the other forms show the amount the list row showed.
    const ReprintVariant variant = reprintVariant(listed.method);
    bill.cardForm = variant == ReprintVariant::Card;
    bill.due = variant == ReprintVariant::Ordinary ? stored->due : listed.due;
    // Voucher balances are carried only onto the member-card form.
    if (bill.cardForm) {
        bill.balanceBefore = f.balanceBefore;
        bill.balanceAfter = f.balanceAfter;
    }
    bill.labels = reprintLabels(f);
    return bill;
}

QString BillReprint::messageFor(ReprintSearch outcome)
{
    switch (outcome) {
    case ReprintSearch::Found: return {};
    // The bad-date text is the one the reopen window shows.
    case ReprintSearch::BadDate: return BillReopening::messageFor(SearchOutcome::BadDate);
    case ReprintSearch::NotFound: return u"没有找到您需要的数据！"_s;
    }
    // Reached only for a value outside the enum's listed cases.
    return {};
}

} // namespace checkout
