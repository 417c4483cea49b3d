/*
 * Builds the receipt-wide bill form, about 60 mm across on an A4 portrait sheet. Unlike the
 * member-card form, the column captions print once in the page header below a rule. The group on
 * dl is used only for its footer, which carries the dl value and a subtotal of zkhje. The detail
 * band prints one item per line, and the summary adds the grand total, the payment labels, the
 * amount in capitals and qrbz.
 */
#include "checkout/ui/jzdy.h"
#include "checkout/ui/billforms.h"

using namespace Qt::StringLiterals;

namespace TFormjzdy {

report::Report layout()
{
    report::Report r;
    r.setTitle(u"结算单"_s);
    r.setPage(report::PageSetup::a4().portrait().margins(1, 5, 1, 10));
    checkout::setUpBillReport(r);

    report::Band &h = r.pageHeader().height(43.9);
    // The company name and the title share the 47.6 mm span from 2.1, so both centre on one axis.
    h.label(u"qgsmc"_s, 2.1, 1.9, u"公司名称"_s).width(47.6).center().pointSize(12);
    h.text(2.1, 8.2, u"结算单"_s).name(u"QRLabel1"_s).width(47.6).center().pointSize(12);
    h.text(5.3, 14.3, u"餐台号："_s).name(u"QRLabel14"_s);
    h.label(u"qrfjh"_s, 19.3, 14.3).width(40);
    h.text(1.6, 18.5, u"结帐单号："_s).name(u"QRLabel16"_s);
    h.label(u"qzdlsh"_s, 18.8, 18.5).width(41);
    h.text(1.9, 22.8, u"  服务员："_s).name(u"QRLabel17"_s);
    h.label(u"qfwy"_s, 19.1, 22.8).width(40);
    h.text(1.6, 27.3, u"开始时间："_s).name(u"qrsj44"_s);
    h.label(u"qrsj"_s, 18.8, 27.3).width(41);
    h.text(1.3, 31.2, u"结帐状态："_s).name(u"QRLabel15"_s);
    h.label(u"qrzt"_s, 18.5, 31.2).width(41);
    h.text(1.6, 35.5, u"    人数："_s).name(u"QRLabel18"_s);
    h.label(u"qrs"_s, 18.8, 35.2).width(40);
    // The rule at 38.9 mm separates the bill's values from the column captions just below it at
    // 40.0.
    h.hline(0.3, 38.9, 59.0);
    h.text(1.9, 40.0, u"项目名称"_s).name(u"QRLabel6"_s);
    h.text(18.8, 40.0, u"单价"_s).name(u"QRLabel7"_s);
    // Of the column captions, only QRLabel5 is made with label(), which gives it a name that can
    // be set to another caption at print time.
    h.label(u"QRLabel5"_s, 26.5, 40.0, u"折扣价"_s);
    h.text(36.8, 40.0, u"数量"_s).name(u"QRLabel8"_s);
    h.text(44.2, 40.0, u"金额"_s).name(u"QRLabel13"_s);

    report::Group &g = r.addGroup(u"dl"_s);
    g.header().height(1.1);
    // The header and child bands are only 1.1 mm high because the captions already print in the
    // page header.
    g.child().height(1.1);
    g.footer().height(6.6).bold();
    // The width is 8.7 + 12 = 20.7, so the right-aligned dl value ends at 20.7 mm, just before
    // "小计栏：" at 22.0.
    g.footer().field(0, 2.4, u"dl"_s).name(u"QRExpr1"_s).width(8.7 + 12).alignRight();
    g.footer().text(22.0, 2.1, u"小计栏："_s).name(u"QRLabel2"_s);
    g.footer().sum(37.0, 2.1, u"zkhje"_s).name(u"QRExpr4"_s).format(u"0.00"_s);

    report::Band &d = r.detail().height(5.0);
    // The item name gets 8-point type in a 16.4 mm column, smaller than the other fields.
    d.field(1.1, 0.8, u"xmmcbz"_s).name(u"QRDBText2"_s).width(16.4).pointSize(8);
    d.field(18.8, 1.1, u"yfhdj"_s).name(u"QRDBText3"_s).format(u"0.00"_s).width(8);
    d.field(27.8, 1.1, u"zkd"_s).name(u"QRDBText1"_s).width(7);
    d.field(35.2, 0.8, u"sl"_s).name(u"QRDBText4"_s).width(6);
    d.field(41.3, 0.8, u"zkhje"_s).name(u"QRDBText5"_s).format(u"0.00"_s).width(18);

    report::Band &s = r.summary().height(45.8);
    s.text(21.7, 2.4, u"总计栏："_s).name(u"QRLabel3"_s);
    // The grand total sums zkhje over every row, at the same left as the group subtotal (36.8 and
    // 37.0).
    s.sum(36.8, 2.1, u"zkhje"_s).name(u"QRExpr6"_s).format(u"0.00"_s).bold();
    s.hline(0.3, 7.9, 56.9);
    s.text(1.3, 10.8, u"结帐人："_s).name(u"QRLabel19"_s);
    s.label(u"qjzr"_s, 15.3, 10.8).width(40);
    s.text(0.5, 15.9, u"手工单号："_s).name(u"QRLabel20"_s);
    s.label(u"qsgdh"_s, 18.3, 15.9).width(40);
    s.label(u"QRLabel23"_s, 1.6, 21.4, u"折扣后总金额："_s).bold();
    s.label(u"qsdje"_s, 25.9, 21.4).width(32);
    s.label(u"QRLabel22"_s, 8.2, 25.9).width(18);
    s.label(u"qyfje"_s, 26.2, 25.9).width(32);
    // QRLabel24 has no text here, unlike the member-card form's "找零：", so it prints empty unless
    // it is set.
    s.label(u"QRLabel24"_s, 2.1, 30.4).width(24);
    s.label(u"qzl"_s, 26.2, 30.2).width(32);
    s.text(1.6, 34.9, u"大写："_s).name(u"QRLabel27"_s);
    s.label(u"qdx"_s, 10.8, 34.9).width(48);
    s.label(u"qrbz"_s, 2.1, 40.0, u"qrbz"_s).width(57);
    return r;
}

} // namespace TFormjzdy
