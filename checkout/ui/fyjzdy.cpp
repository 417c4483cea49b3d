/*
 * Builds the member-card bill form as a report layout, with positions and widths in millimetres.
 * The page header holds the bill's captioned values, the card number and the two balances. Rows
 * are grouped on dl: each group's child band repeats the column captions, and its footer shows the
 * dl value and a subtotal of zkhje. The detail band prints one line per item, and the summary adds
 * the grand total of zkhje, a total worked out from price times quantity, and the closing labels.
 */
#include "checkout/ui/fyjzdy.h"
#include "checkout/ui/billforms.h"
#include "platform/decimal/decimal.h"

using namespace Qt::StringLiterals;

namespace TFormfyjzdy {

report::Report layout()
{
    report::Report r;
    r.setTitle(u"结算单"_s);
    r.setPage(report::PageSetup::a4().portrait().margins(3, 10, 3, 10));
    checkout::setUpBillReport(r);

    // A height of 42.6 holds the caption rows from 1.1 down to 34.4 and the rule at 40.5.
    report::Band &h = r.pageHeader().height(42.6);
    // The company name and the title below it share the span from 2.1 to 99.5 mm, so both centre
    // on the same axis.
    h.label(u"qgsmc"_s, 2.1, 1.1, u"公司名称"_s).width(97.4).center().pointSize(14);
    h.text(2.1, 8.5, u"结算单"_s).name(u"QRLabel1"_s).width(97.4).center().pointSize(14);
    h.text(5.3, 17.5, u"餐台号："_s).name(u"QRLabel14"_s);
    h.label(u"qrfjh"_s, 19.3, 17.5).width(32);
    h.text(52.4, 17.5, u"开始时间："_s).name(u"qrsj44"_s);
    h.label(u"qrsj"_s, 69.6, 17.5).width(40);
    h.text(1.9, 22.5, u"结帐单号："_s).name(u"QRLabel16"_s);
    h.label(u"qzdlsh"_s, 19.1, 22.5).width(32);
    h.text(52.1, 23.0, u"结帐状态："_s).name(u"QRLabel15"_s);
    h.label(u"qrzt"_s, 69.3, 23.0).width(40);
    h.text(2.1, 28.6, u"  服务员："_s).name(u"QRLabel17"_s);
    h.label(u"qfwy"_s, 19.3, 28.6).width(32);
    h.text(52.4, 28.3, u"    人数："_s).name(u"QRLabel18"_s);
    h.label(u"qrs"_s, 69.6, 28.0).width(30);
    h.text(2.1, 34.4, u"会员卡号："_s).name(u"QRLabel21"_s);
    h.label(u"qfykh"_s, 19.6, 34.4).width(14);
    // Each balance has room for six figures and cents, and a gap before the
    // next caption.
    h.label(u"QRLabel25"_s, 34.1, 34.4, u"原余额："_s);
    h.label(u"qyye"_s, 47.0, 34.4).width(17);
    h.label(u"qyy"_s, 65.0, 34.4, u"现余额："_s);
    h.label(u"qxye"_s, 78.0, 34.4).width(22);
    // The line starts left of the margin as the form was drawn: within the sheet.
    h.hline(0, 40.5, 112.2 - 11.4);

    report::Group &g = r.addGroup(u"dl"_s);
    g.header().height(1.1);
    // The column captions sit in this 7.7 mm child band, so they print at the head of every
    // category and not once per page.
    g.child().height(7.7);
    g.child().text(1.9, 2.1, u"消费项目名称"_s).name(u"QRLabel6"_s);
    g.child().text(48.4, 2.1, u"单价"_s).name(u"QRLabel7"_s);
    g.child().text(61.6, 2.1, u"折扣点"_s).name(u"QRLabel5"_s);
    g.child().text(75.7, 2.1, u"数量"_s).name(u"QRLabel8"_s);
    g.child().text(86.3, 2.1, u"金额"_s).name(u"QRLabel13"_s);
    g.footer().height(7.9).bold();
    // The width works out to 56.1 + 8 - 30 = 34.1, so the right-aligned group value ends at 64.1
    // mm, 4.4 mm before "小计栏：" at 68.5.
    g.footer().field(30, 2.4, u"dl"_s).name(u"QRExpr1"_s).width(56.1 + 8 - 30).alignRight();
    g.footer().text(68.5, 2.1, u"小计栏："_s).name(u"QRLabel2"_s);
    // The subtotal sums zkhje over the rows of the current group only.
    g.footer().sum(86.3, 2.1, u"zkhje"_s).name(u"QRExpr4"_s).format(u"0.00"_s);

    report::Band &d = r.detail().height(5.3);
    d.field(2.4, 0.8, u"xmmcbz"_s).name(u"QRDBText2"_s).width(44.5);
    d.field(47.9, 0.8, u"yfhdj"_s).name(u"QRDBText3"_s).format(u"0.00"_s).width(14);
    d.field(63.0, 0.8, u"zkd"_s).name(u"QRDBText1"_s).width(12);
    d.field(76.7, 0.8, u"sl"_s).name(u"QRDBText4"_s).width(9);
    d.field(86.3, 0.8, u"zkhje"_s).name(u"QRDBText5"_s).format(u"0.00"_s).width(18);

    report::Band &s = r.summary().height(38.6);
    s.text(68.3, 2.4, u"总计栏："_s).name(u"QRLabel3"_s);
    // This sums the same field as the group footers, but over every row of the report.
    s.sum(86.0, 2.1, u"zkhje"_s).name(u"QRExpr6"_s).format(u"0.00"_s).bold();
    s.hline(0.3, 7.9, 100.3);
    s.text(2.4, 10.8, u"结帐人："_s).name(u"QRLabel19"_s);
    s.label(u"qjzr"_s, 16.4, 10.8).width(24);
    s.text(40.5, 10.8, u"手工单号："_s).name(u"QRLabel20"_s);
    s.label(u"qsgdh"_s, 57.4, 10.8).width(40);
    // QRLabel22 and qyfje get no text here, so they print empty unless something sets them by
    // name.
    s.label(u"QRLabel22"_s, 2.1, 17.2).width(17);
    s.label(u"qyfje"_s, 19.6, 17.2).width(17);
    s.text(37.3, 17.2, u"消费总金额："_s).name(u"QRLabel26"_s);
    // The bill before discounts: price times quantity over every line, to
    // the fen as the bill's other amounts.
    s.sum(57.7, 16.9, [](const report::Row &row) {
         return QVariant::fromValue(row.decimal(u"yfhdj"_s) * row.decimal(u"sl"_s));
     }).name(u"QRExpr2"_s).width(24).format(report::Format::custom([](const QVariant &sum) {
        // A sum that is not an exact::Decimal is handed to the report's plain formatting
        // unchanged.
        if (sum.metaType() != QMetaType::fromType<exact::Decimal>())
            return report::plainText(sum);
        // A Decimal sum is rounded to two decimal places before it is shown as plain text.
        return sum.value<exact::Decimal>().rounded(2).toPlainString();
    }));
    s.label(u"QRLabel24"_s, 82.0, 17.2, u"找零："_s);
    s.label(u"qzl"_s, 98.4, 17.2).width(12);
    s.label(u"QRLabel23"_s, 33.9, 22.5, u"折扣后总金额："_s);
    s.label(u"qsdje"_s, 57.9, 22.5).width(30);
    s.text(2.1, 27.6, u"大写："_s).name(u"QRLabel27"_s);
    s.label(u"qdx"_s, 12.0, 27.6).width(88);
    // qrbz starts out holding its own name as its text.
    s.label(u"qrbz"_s, 2.1, 32.7, u"qrbz"_s).width(100);
    return r;
}

} // namespace TFormfyjzdy
