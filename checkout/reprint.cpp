#include "checkout/reprint.h"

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
    const std::optional<QDate> fromDate = from.trimmed().isEmpty() ? std::nullopt : BillReopening::parseDate(from);
    const std::optional<QDate> toDate = to.trimmed().isEmpty() ? std::nullopt : BillReopening::parseDate(to);
    if ((!from.trimmed().isEmpty() && !fromDate) || (!to.trimmed().isEmpty() && !toDate))
        return ReprintSearch::BadDate;
    list.setSql(u"select * from ftxhhzb where reallsh like :reallsh escape '!' "_s);
    list.setParam(u"reallsh"_s, db::escapeLike(numberPrefix.trimmed()) + u'%');
    if (fromDate) {
        list.addSql(u" and djrq>= :djrq0"_s);
        list.setDate(u"djrq0"_s, *fromDate);
    }
    if (toDate) {
        list.addSql(u" and djrq<= :djrq1"_s);
        list.setDate(u"djrq1"_s, *toDate);
    }
    list.addSql(u" order by iid"_s);
    list.open();
    return list.isEmpty() ? ReprintSearch::NotFound : ReprintSearch::Found;
}

std::optional<PostedBill> BillReprint::bill(const QString &billNo)
{
    const QString number = billNo.trimmed();
    db::Query q(m_db);
    q.setSql(u"select h.*, (select gsmc from dycsb limit 1) as gsmc, (select dz from dycsb limit 1) as dz,"
             u" (select u.dwmc from qddwb u where u.dwbh = h.khkh limit 1) as dwmc,"
             u" (select v.yye from xhpzhhz v where v.xhpzh = h.reallsh order by v.iid desc limit 1) as yye,"
             u" (select v.xye from xhpzhhz v where v.xhpzh = h.reallsh order by v.iid desc limit 1) as xye"
             u" from ftxhhzb h where h.reallsh= :reallsh"_s);
    q.setParam(u"reallsh"_s, number);
    q.open();
    if (number.isEmpty() || q.isEmpty())
        return std::nullopt;

    BillFacts f;
    const int method = paymentMethodTexts().indexOf(q.text(u"jzfs"_s).trimmed());
    f.method = method < 0 ? PaymentMethod::None : PaymentMethod(method);
    f.companyName = q.text(u"gsmc"_s);
    f.addressLine = q.text(u"dz"_s);
    f.firstTableNo = q.text(u"fjh"_s);
    f.billNo = number;
    f.cardNo = q.text(u"khkh"_s);
    f.unitItem = f.cardNo + u' ' + q.text(u"dwmc"_s);
    const Money discount = q.money(f.method == PaymentMethod::CashPlusVoucher ? u"zjje"_s : u"Sgsryhje"_s);
    f.discountText = discount.isZero() ? u"0"_s : discount.toPlainString();
    f.totalText = q.money(u"xsje"_s).toPlainString();
    f.due = q.money(u"zkhje"_s);
    f.manual = takesManualDiscount(f.method) && !q.isNull(u"zkd"_s) && q.real(u"zkd"_s) != 10;
    f.balanceBefore = q.money(u"yye"_s);
    f.balanceAfter = q.money(u"xye"_s);

    PostedBill bill;
    bill.billNo = number;
    bill.cardForm = isCardMethod(f.method);
    bill.total = q.money(u"xsje"_s);
    bill.due = f.due;
    bill.discount = discount;
    bill.balanceBefore = f.balanceBefore;
    bill.balanceAfter = f.balanceAfter;

    const QList<SettledLine> lines = readSettledLines(m_db, number);
    for (const SettledLine &l : lines) {
        bill.lines << static_cast<const BillLine &>(l);
        f.billSum += l.zkhje;
    }
    if (!lines.isEmpty()) {
        const SettledLine &first = lines.first();
        f.opened = first.djsj;
        f.waiter = first.fwy;
        f.guests = first.rs;
        f.cashier = first.jzr;
        f.manualNumber = first.sgdh;
    }
    bill.billSum = f.billSum;
    bill.labels = billLabels(f);
    return bill;
}

QString BillReprint::messageFor(ReprintSearch outcome)
{
    switch (outcome) {
    case ReprintSearch::Found: return {};
    case ReprintSearch::BadDate: return BillReopening::messageFor(SearchOutcome::BadDate);
    case ReprintSearch::NotFound: return u"没有找到您需要的数据！"_s;
    }
    return {};
}

} // namespace checkout
