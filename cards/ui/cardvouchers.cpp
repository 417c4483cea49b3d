/*
 * Builds the B5 recharge and card-issue vouchers and the A4 recharge day report, and fills the
 * vouchers' label texts from a recharge result, a stored voucher or issue amounts. voucherForm
 * draws the shared title and ruled box into the page header and returns that band. Each voucher
 * then places captions and named labels on it by rowY and Middle, and setTexts writes texts into
 * those labels by name. The day report has no labels for data: dayReportRows yields a table whose
 * column names are DayColumns' fields, with amounts as raw units the report scales.
 * CardPrinting::current holds the print and preview functions the windows call.
 */
#include "cards/ui/cardvouchers.h"
#include "core/routines.h"
#include "core/ui/printednotice.h"

namespace cards {

namespace {

// Capitals of an amount's plain text ("170", "12.5").
QString capitals(Money amount)
{
    // Goes through amountText rather than fixed2, so the capitals follow the same plain text the
    // recharge voucher shows beside them.
    return core::AmountToCapitals(amountText(amount));
}

// Always two decimals, for example "170.00"; the issue voucher uses this where recharge vouchers
// use amountText.
QString fixed2(Money amount)
{
    return amount.toString(2);
}

// The vouchers: on B5, the title on top and a box of ruled rows under it,
// split into two halves on some rows.
constexpr double BoxTop = 18, RowHeight = 11, BoxWidth = 162, Middle = 81;

// Places an item 3 below the top rule of its row; for example, row 2 gives 18 + 11 × 2 + 3 = 43.
double rowY(int row)
{
    return BoxTop + RowHeight * row + 3;
}

// Sets the page, the font and the header band, and draws only the frame: the title, the outer box,
// the row rules and the half splits. The caller adds every caption and label to the returned
// header band.
report::Band &voucherForm(report::Report &r, const QString &title, int rows, std::initializer_list<int> splitRows)
{
    r.setTitle(title);
    r.setPage(report::PageSetup::b5().margins(10, 12, 10, 12));
    QFont font = r.font();
    font.setPointSizeF(11);
    r.setFont(font);
    // The band holds the box plus 20 below it; for six rows that is 18 + 66 + 20 = 104.
    report::Band &h = r.pageHeader().height(BoxTop + RowHeight * rows + 20);
    // The title is a named label, so setTexts can replace it; the reprint uses a different title,
    // and issueVoucher never sets it, so the drawn title stays.
    h.label(QStringLiteral("QRLabel1"), 0, 4, title).width(BoxWidth).center().pointSize(16).bold();
    h.rect(0, BoxTop, BoxWidth, RowHeight * rows).pen(0.4);
    // Starts at 1 because the rectangle already draws the top and bottom edges, which leaves rows
    // − 1 inner rules.
    for (int i = 1; i < rows; ++i)
        h.hline(0, BoxTop + RowHeight * i, BoxWidth);
    // Each vertical rule spans only its own row, so listed rows split into two halves and the
    // others stay one field wide.
    for (int i : splitRows)
        h.vline(Middle, BoxTop + RowHeight * i, RowHeight);
    return h;
}

void setTexts(report::Report &r, std::initializer_list<std::pair<const char *, QString>> texts)
{
    for (const auto &[name, text] : texts)
        r.setText(QLatin1String(name), text);
}

} // namespace

// ---------------------------------------------------------------------------
// Recharge voucher: a box of six ruled rows under the title.

report::Report rechargeVoucher(const RechargeVoucherTexts &t)
{
    report::Report r;
    // Rows 0 and 4 stay unsplit: the number label reaches 24 + 80 = 104, past Middle, and the
    // capitals label is 125 wide.
    report::Band &h = voucherForm(r, QStringLiteral("充值凭证表"), 6, {1, 2, 3, 5});
    h.text(3, rowY(0), QStringLiteral("NO!"));
    h.label(QStringLiteral("czpzh"), 24, rowY(0)).width(80);
    h.text(3, rowY(1), QStringLiteral("卡号"));
    h.label(QStringLiteral("khkh"), 24, rowY(1)).width(55);
    h.text(Middle + 3, rowY(1), QStringLiteral("日期"));
    h.label(QStringLiteral("czrq"), Middle + 24, rowY(1)).width(55);
    h.text(3, rowY(2), QStringLiteral("持卡人"));
    h.label(QStringLiteral("khmc"), 24, rowY(2)).width(55);
    // The caption of the amount is a label rather than fixed text, so it comes from the texts;
    // both builders set it.
    h.label(QStringLiteral("bcczje"), Middle + 3, rowY(2)).width(20);
    h.label(QStringLiteral("bccz"), Middle + 24, rowY(2)).width(55);
    h.text(3, rowY(3), QStringLiteral("余额"));
    h.label(QStringLiteral("xye"), 24, rowY(3)).width(55);
    h.text(Middle + 3, rowY(3), QStringLiteral("原余额"));
    h.label(QStringLiteral("yye"), Middle + 24, rowY(3)).width(55);
    // Two captions stacked within row 4, 4.5 apart, beside the single capitals label.
    h.text(3, rowY(4) - 2, QStringLiteral("余额"));
    h.text(3, rowY(4) + 2.5, QStringLiteral("人民币"));
    h.text(18, rowY(4), QStringLiteral("(大写)"));
    h.label(QStringLiteral("dx"), 34, rowY(4)).width(125).bold();
    h.text(3, rowY(5), QStringLiteral("持卡人签名:"));
    h.text(Middle + 3, rowY(5), QStringLiteral("记帐:"));
    h.label(QStringLiteral("jz"), Middle + 24, rowY(5)).width(55);

    // QRLabel1 is included, so each text set chooses its own title.
    setTexts(r, {{"QRLabel1", t.title}, {"czrq", t.czrq}, {"czpzh", t.czpzh}, {"khmc", t.khmc}, {"khkh", t.khkh},
                 {"bcczje", t.bcczje}, {"bccz", t.bccz}, {"yye", t.yye}, {"xye", t.xye}, {"dx", t.dx}, {"jz", t.jz}});
    return r;
}

RechargeVoucherTexts rechargeTexts(const RechargeResult &result, const RechargeCard &card, const QDate &today,
                                   const QString &operatorName)
{
    RechargeVoucherTexts t;
    t.title = QStringLiteral("充值凭证表");
    // Date only, without time; the reprint shows the stored time.
    t.czrq = today.toString(QStringLiteral("yyyy-MM-dd"));
    t.czpzh = result.voucherNo;
    t.khmc = card.holder;
    t.khkh = card.cardNo;
    t.bcczje = QStringLiteral("充值金额");
    // The cash received is shown as the amount, while a reprint shows the credited amount; the
    // capitals spell the balance after.
    t.bccz = amountText(result.cash);
    t.yye = amountText(result.before);
    t.xye = amountText(result.after);
    t.dx = capitals(result.after);
    t.jz = operatorName;
    return t;
}

// The voucher number comes from the caller's number, not v.number.
RechargeVoucherTexts reprintTexts(const RechargeVoucher &v, const QString &number)
{
    RechargeVoucherTexts t;
    t.title = QStringLiteral("Vessa充值凭证表");
    t.czrq = v.at.toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
    t.czpzh = number;
    t.bcczje = QStringLiteral("充值金额");
    t.khmc = v.holder;
    t.khkh = v.cardNo;
    t.bccz = amountText(v.credit);
    t.xye = amountText(v.after);
    t.yye = amountText(v.before);
    t.dx = capitals(v.after);
    t.jz = v.operatorName;
    return t;
}

// ---------------------------------------------------------------------------
// Card-issue voucher.

report::Report issueVoucher(const IssueVoucherTexts &t)
{
    report::Report r;
    // Only rows 0 and 1 split; rows 2 to 6 each hold one wide label or the signature caption.
    report::Band &h = voucherForm(r, QStringLiteral("办卡凭证表"), 7, {0, 1});
    h.text(3, rowY(0), QStringLiteral("卡号"));
    h.label(QStringLiteral("kh"), 24, rowY(0)).width(55);
    h.text(Middle + 3, rowY(0), QStringLiteral("日期:"));
    h.label(QStringLiteral("bkrq"), Middle + 24, rowY(0)).width(55);
    h.text(3, rowY(1), QStringLiteral("姓名"));
    h.label(QStringLiteral("ckr"), 24, rowY(1)).width(55);
    h.text(Middle + 3, rowY(1), QStringLiteral("经办人:"));
    h.label(QStringLiteral("jbr"), Middle + 24, rowY(1)).width(55);
    h.text(3, rowY(2), QStringLiteral("充值金额:"));
    h.label(QStringLiteral("cxx"), 34, rowY(2)).width(60);
    h.text(3, rowY(3), QStringLiteral("(大写)"));
    h.label(QStringLiteral("cxd"), 34, rowY(3)).width(125).bold();
    h.text(3, rowY(4), QStringLiteral("余额:"));
    h.label(QStringLiteral("gzxx"), 34, rowY(4)).width(60);
    h.text(3, rowY(5), QStringLiteral("(大写)"));
    h.label(QStringLiteral("gzdx"), 34, rowY(5)).width(125).bold();
    h.text(3, rowY(6), QStringLiteral("签名"));

    // No QRLabel1 entry, so the title drawn by voucherForm stays.
    setTexts(r, {{"kh", t.kh}, {"bkrq", t.bkrq}, {"ckr", t.ckr}, {"jbr", t.jbr}, {"cxx", t.cxx}, {"cxd", t.cxd},
                 {"gzxx", t.gzxx}, {"gzdx", t.gzdx}});
    return r;
}

IssueVoucherTexts issueTexts(const QString &cardNo, const QString &holder, const QString &date,
                             const QString &operatorName, Money cash, Money credit)
{
    IssueVoucherTexts t;
    t.kh = cardNo;
    t.ckr = holder;
    t.bkrq = date;
    t.jbr = operatorName;
    t.cxx = fixed2(cash);
    t.cxd = capitals(cash);
    t.gzxx = fixed2(credit);
    t.gzdx = capitals(credit);
    return t;
}

// ---------------------------------------------------------------------------
// Recharge day report.

namespace {
// One day-report column: its field in the rows, its caption, its x and width in both header and
// detail, and whether it holds an amount.
struct DayColumn {
    const char *field;
    const char *title;
    double x;
    double width;
    bool amount;
};
// The fields must be the column names of dayReportRows. Each column starts 1 after the previous
// one ends, for example khkh at 32 after czpzh ends at 31. The last ends at 171 + 19 = 190, the
// width of the rules.
const DayColumn DayColumns[] = {
    {"czpzh", "凭证号", 0, 31, false},  {"khkh", "卡号", 32, 25, false},   {"khmc", "姓名", 58, 22, false},
    {"jsr", "操作员", 81, 15, false},   {"yye", "原余额", 97, 17, true},   {"czje", "可消费金额", 115, 18, true},
    {"xsje", "收现", 134, 17, true},    {"xye", "现余额", 152, 17, true},  {"fd", "分店号", 171, 19, false},
};
} // namespace

report::Report dayReport(const QString &madeAt, const QString &operatorName)
{
    report::Report r;
    r.setTitle(QStringLiteral("充值日报表"));
    r.setPage(report::PageSetup::a4().margins(10, 10, 10, 10));
    // With no rows nothing is printed; BitBtn3Click also stops before building the report when
    // there are no vouchers.
    r.setPrintIfEmpty(false);

    report::Band &h = r.pageHeader().height(28);
    h.text(0, 2, QStringLiteral("充值日报表")).width(190).center().pointSize(16).bold();
    h.text(120, 12, QStringLiteral("制表日期:"));
    h.label(QStringLiteral("zbrq"), 138, 12).width(52);
    h.hline(0, 19, 190).pen(0.4);
    h.hline(0, 27, 190).pen(0.4);
    report::Band &d = r.detail().height(6);
    // Each column gets a bold caption at y 21, between the header rules at 19 and 27, and a field
    // at the same x in the detail band.
    for (const DayColumn &c : DayColumns) {
        const QString field = QLatin1String(c.field);
        report::Item &title = h.text(c.x, 21, QString::fromUtf8(c.title)).width(c.width).bold();
        report::Item &value = d.field(c.x, 1, field).width(c.width);
        if (c.amount) {
            // Amount fields hold raw units scaled by four decimals, so 1700000 units show as
            // 170.00.
            r.setFieldScale(field, 4);
            title.alignRight();
            value.format(QStringLiteral("0.00")).alignRight();
        }
    }
    report::Band &s = r.summary().height(10);
    s.hline(0, 1, 190);
    s.text(110, 3, QStringLiteral("合计:")).bold();
    // Only the cash column xsje is totalled, placed under that column at x 134 and width 17.
    s.sum(134, 3, QStringLiteral("xsje")).format(QStringLiteral("0.00")).width(17).alignRight().bold().name(QStringLiteral("total"));
    report::Band &f = r.pageFooter().height(8);
    f.text(0, 1, QStringLiteral("经手人:"));
    f.label(QStringLiteral("jbr"), 16, 1).width(60);
    f.pageNumber(150, 1, QStringLiteral("第%1页/共%2页")).width(40).alignRight();

    r.setText(QStringLiteral("zbrq"), madeAt);
    r.setText(QStringLiteral("jbr"), operatorName);
    return r;
}

// The values in each addRow follow this column order; units() passes raw amounts that the report
// scales by setFieldScale.
report::TableData dayReportRows(const QList<RechargeVoucher> &vouchers)
{
    report::TableData rows({QStringLiteral("czpzh"), QStringLiteral("khkh"), QStringLiteral("khmc"),
                            QStringLiteral("jsr"), QStringLiteral("yye"), QStringLiteral("czje"),
                            QStringLiteral("xsje"), QStringLiteral("xye"), QStringLiteral("fd")});
    for (const RechargeVoucher &v : vouchers)
        rows.addRow({v.number, v.cardNo, v.holder, v.operatorName, v.before.units(), v.credit.units(),
                     v.cash.units(), v.after.units(), v.branchCode});
    return rows;
}

// ---------------------------------------------------------------------------

CardPrinting &CardPrinting::current()
{
    // Built once on first call and shared. The print path passes no data because the vouchers
    // carry their texts in labels; the preview path takes the caller's data.
    static CardPrinting printing{
        [](const report::Report &r) { return core::printAndTell(r, report::NoData()); },
        [](const report::Report &r, const report::DataSource &data, QWidget *parent) {
            report::preview(r, data, parent);
        },
    };
    return printing;
}

} // namespace cards
