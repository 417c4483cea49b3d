/*
 * Builds the printed list layouts that the card windows preview: issued cards, recharges,
 * balances, point exchanges and consumption. listReport draws the common frame: a page header with
 * the centred title, column captions between two rules, a detail line per row and a summary band
 * under a rule. Each report function then adds its own totals, page number or print-date label to
 * that summary. Positions and widths share one coordinate scale across header, detail and summary,
 * so equal x values line up vertically.
 */
#include "cards/ui/cardreports.h"
#include "cards/cardqueries.h"

namespace cards {

namespace {

// x and width place both the caption in the header and the value in the detail, so one entry
// aligns a column's title with its rows.
struct ListColumn {
    const char *field;
    const char *title;
    double x;
    double width;
};

// A list: the title over the column captions between two rules, one line a
// row, the summary under a rule.
report::Report listReport(const QString &title, const report::PageSetup &page, double width,
                          std::initializer_list<ListColumn> columns)
{
    report::Report r;
    r.setTitle(title);
    r.setPage(page);
    r.setPrintIfEmpty(true);
    // The header is 24 high. The title sits at y=2, the rules at 15 and 23, and the captions at 17
    // between them.
    report::Band &h = r.pageHeader().height(24);
    h.text(0, 2, title).width(width).center().pointSize(15).bold();
    h.hline(0, 15, width).pen(0.4);
    h.hline(0, 23, width).pen(0.4);
    // Each row is 6 high, with its thin rule at 5.8, just inside the band.
    report::Band &d = r.detail().height(6);
    for (const ListColumn &c : columns) {
        const QString field = QLatin1String(c.field);
        report::Item &caption = h.text(c.x, 17, QString::fromUtf8(c.title)).width(c.width).bold();
        report::Item &value = d.field(c.x, 1, field).width(c.width);
        // Scale 4 matches the ten-thousandths in which reportRows hands amounts over. Caption and
        // value are right-aligned, and the value takes a two-decimal format.
        if (isMoneyField(field)) {
            r.setFieldScale(field, 4);
            caption.alignRight();
            value.format(QStringLiteral("0.00")).alignRight();
        } else if (field == u"bcdhjf" || field == u"yjf" || field == u"kzk") {
            caption.alignRight();
            value.alignRight();
        }
    }
    d.hline(0, 5.8, width).pen(0.1);
    // The summary is 12 high with its rule at y=1. Every summary item added in this file sits at
    // y=3, under that rule.
    r.summary().height(12).hline(0, 1, width);
    return r;
}

// A bold, two-decimal column total at the column's own x and width, so the figure lines up under
// it. For example, sumUnder(r, "cvalue", 82, 22) sits under the 收现 column of the issued-cards
// list.
report::Item &sumUnder(report::Report &r, const char *field, double x, double width)
{
    return r.summary().sum(x, 3, QLatin1String(field)).width(width).alignRight().bold().format(
        QStringLiteral("0.00"));
}

} // namespace

report::Report issuedCardsReport()
{
    report::Report r = listReport(QStringLiteral("发卡报表"), report::PageSetup::a4().margins(10, 10, 10, 10), 190,
                                  {{"khkh", "卡号", 0, 30},
                                   {"khmc", "姓名", 32, 28},
                                   {"jsr", "操作员", 62, 20},
                                   {"cvalue", "收现", 82, 22},
                                   {"ye", "可消费金额", 106, 24},
                                   {"bkrq", "办卡日期", 134, 36},
                                   {"kzk", "卡折扣", 172, 16}});
    r.summary().text(60, 3, QStringLiteral("合计:")).bold();
    sumUnder(r, "cvalue", 82, 22);
    r.summary().text(150, 3, QStringLiteral("---"));
    // The page number, 10 wide at x=158, sits between the two "---" texts at 150 and 170.
    r.summary().pageNumber(158, 3).width(10).center();
    r.summary().text(170, 3, QStringLiteral("---"));
    return r;
}

report::Report rechargesReport(const QDateTime &printedAt)
{
    report::Report r = listReport(QStringLiteral("充值查询报表"), report::PageSetup::a4().margins(8, 10, 8, 10), 194,
                                  {{"czpzh", "凭证号", 0, 28},
                                   {"khkh", "卡号", 29, 20},
                                   {"khmc", "客户名称", 50, 18},
                                   {"xsje", "现收", 68, 18},
                                   {"czje", "充值金额", 87, 18},
                                   {"yye", "原余额", 106, 18},
                                   {"xye", "现余额", 125, 18},
                                   {"czrq", "充值日期", 146, 33},
                                   {"jsr", "经手人", 180, 14}});
    r.summary().text(50, 3, QStringLiteral("充值合计:")).bold();
    sumUnder(r, "xsje", 68, 18);
    r.summary().text(120, 3, QStringLiteral("打印日期"));
    // The dyrq label is created empty, and the setText under the same name fills it.
    r.summary().label(QStringLiteral("dyrq"), 138, 3).width(56);
    // printedAt is turned into text when the layout is built, so the preview shows the moment it
    // was made.
    r.setText(QStringLiteral("dyrq"), printedAt.toString(QStringLiteral("yyyy-MM-dd H:mm:ss")));
    return r;
}

report::Report balancesReport(const QDate &printedOn)
{
    report::Report r = listReport(QStringLiteral("余额查询报表"), report::PageSetup::b5().margins(8, 10, 8, 10), 166,
                                  {{"khkh", "卡号", 0, 26},
                                   {"khmc", "客户名称", 27, 24},
                                   {"tell", "联系电话", 52, 26},
                                   {"cvalue", "总充值金额", 79, 24},
                                   {"ye", "余额", 104, 22},
                                   {"bkrq", "充值日期", 130, 36}});
    r.summary().text(50, 3, QStringLiteral("充值合计:")).bold();
    sumUnder(r, "cvalue", 79, 24);
    r.summary().text(110, 3, QStringLiteral("打印日期"));
    r.summary().label(QStringLiteral("dyrq"), 126, 3).width(40);
    // Only the date is printed here, not a time, since printedOn is a QDate.
    r.setText(QStringLiteral("dyrq"), printedOn.toString(QStringLiteral("yyyy-MM-dd")));
    return r;
}

report::Report exchangesReport()
{
    report::Report r = listReport(QStringLiteral("积分兑换明细表"), report::PageSetup::a4().margins(10, 10, 10, 10), 190,
                                  {{"khkh", "会员卡号", 7, 32},
                                   {"khmc", "会员名称", 40, 34},
                                   {"bcdhjf", "本次兑换积分", 76, 24},
                                   {"yjf", "余积分", 102, 20},
                                   {"rq", "日期", 125, 26},
                                   {"czy", "操作员", 152, 24},
                                   {"bz", "状态", 178, 12}});
    r.summary().text(7, 3, QStringLiteral("合计栏：")).bold();
    // The points total is summed directly, without sumUnder's two-decimal format.
    r.summary().sum(76, 3, QStringLiteral("bcdhjf")).width(24).alignRight().bold();
    r.summary().text(150, 3, QStringLiteral("当前页数："));
    r.summary().pageNumber(170, 3).width(20);
    return r;
}

report::Report consumptionReport()
{
    // Landscape A4 gives a usable width of 281 between its margins of 8, room for eleven columns.
    report::Report r = listReport(QStringLiteral("会员消息汇总表"),
                                  report::PageSetup::a4().landscape().margins(8, 10, 8, 10), 281,
                                  {{"xhpzh", "自动流水号", 0, 34},
                                   {"khkh", "会员卡号", 35, 26},
                                   {"khmc", "会员名称", 62, 26},
                                   {"xhje", "消费金额", 89, 22},
                                   {"kzk", "打几折", 112, 14},
                                   {"yhhje", "折扣后金额", 127, 24},
                                   {"xye", "现余额", 152, 22},
                                   {"yye", "原余额", 175, 22},
                                   {"kbz", "是否储值卡", 199, 18},
                                   {"drq", "消费日期", 218, 36},
                                   {"jsr", "操作员", 255, 26}});
    r.summary().text(40, 3, QStringLiteral("合计栏：")).bold();
    sumUnder(r, "xhje", 89, 22);
    sumUnder(r, "yhhje", 127, 24);
    r.summary().text(230, 3, QStringLiteral("当前页数："));
    r.summary().pageNumber(252, 3).width(20);
    return r;
}

} // namespace cards
