// The card windows' printed forms: the recharge voucher, its reprint, the
// card-issue voucher and the recharge day report, checked on the report
// model, and each layout once in a PDF file.

#include "cards/ui/cardvouchers.h"
#include "platform/report/reportmodel.h"
#include "platform/report/reportpainter.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using report::BandKind;

namespace {

// Recharge result whose after balance is the before balance plus the credit (50 + 120.5 = 170.5),
// while the cash taken is 100. A voucher that printed the credit in place of the cash, or the cash
// in place of the new balance, would fail the checks.
cards::RechargeResult bonusRecharge()
{
    cards::RechargeResult r;
    r.outcome = cards::RechargeOutcome::Recharged;
    r.voucherNo = u"CZ2403150090002"_s;
    r.before = Money::fromWhole(50);
    r.after = Money::fromText(u"170.5"_s);
    r.cash = Money::fromWhole(100);
    r.credit = Money::fromText(u"120.5"_s);
    return r;
}

// Card passed to rechargeTexts with the recharge; its number "6001" and holder "王五" are expected
// back as khkh and khmc.
cards::RechargeCard card()
{
    return {u"6001"_s, u"王五"_s, u"13800000000"_s, Money::fromWhole(150), Money::fromWhole(50)};
}

// Three vouchers for the day report. Each credit gets ".25" so the two-decimal columns are
// exercised, and the cash sums to 100 + 100 + 5 = 205, the expected total.
QList<cards::RechargeVoucher> dayVouchers()
{
    QList<cards::RechargeVoucher> list;
    // Whole amounts; the credit's fraction is appended below.
    const struct {
        const char *number;
        const char *card;
        qint64 before, credit, cash;
    } rows[] = {
        {"CZ2403150090001", "6001", 100, 100, 100},
        {"CZ2403150090002", "6001", 100, 120, 100},
        {"CZ2403150090003", "6002", 0, 10, 5},
    };
    for (const auto &row : rows) {
        cards::RechargeVoucher v;
        v.number = QLatin1String(row.number);
        v.cardNo = QLatin1String(row.card);
        v.holder = u"持卡人"_s;
        v.operatorName = u"张三"_s;
        v.before = Money::fromWhole(row.before);
        // For the second row this parses "120.25", so its after balance is 100 + 120.25 = 220.25,
        // the value the reprint test expects.
        v.credit = Money::fromText(QString::number(row.credit) + u".25"_s);
        v.after = v.before + v.credit;
        v.cash = Money::fromWhole(row.cash);
        v.branchCode = u"01"_s;
        list << v;
    }
    return list;
}

// Renders the model to a PDF in a temporary folder and returns the text pdftotext extracts from
// it. Any failure gives an empty string, which then fails every contains check in pdf().
QString pdfText(const report::ReportModel &model)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"form.pdf"_s);
    if (!report::writePdf(model, file))
        return {};
    QProcess process;
    // "-layout" keeps the printed arrangement, and "-" sends the text to standard output instead
    // of a file.
    process.start(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
    // Waits a minute at most, so a hung converter ends as an empty result instead of a stuck test.
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestCardVouchers : public QObject
{
    Q_OBJECT
private slots:
    void rechargeVoucherShowsCashAndBalanceInWords();
    void reprintShowsTheCredit();
    void issueVoucher_data();
    void issueVoucher();
    void dayReport();
    void dayReportWithoutVouchersShowsNothing();
    void pdf_data();
    void pdf();
};

void TestCardVouchers::rechargeVoucherShowsCashAndBalanceInWords()
{
    // Fixed date and operator, so czrq and jz have known texts.
    const cards::RechargeVoucherTexts texts =
        cards::rechargeTexts(bonusRecharge(), card(), QDate(2024, 3, 15), u"张三"_s);
    const report::ReportModel model = report::ReportModel::build(cards::rechargeVoucher(texts), report::NoData());

    QCOMPARE(model.pageCount(), 1);
    // Voucher pages are 182 x 257 mm, against 210 x 297 mm for the day report below.
    QCOMPARE(model.paperSizeMm(), QSizeF(182, 257));
    QCOMPARE(model.textsOf(u"QRLabel1"_s), QStringList{u"充值凭证表"_s});
    QCOMPARE(model.textsOf(u"czpzh"_s), QStringList{u"CZ2403150090002"_s});
    QCOMPARE(model.textsOf(u"czrq"_s), QStringList{u"2024-03-15"_s});
    QCOMPARE(model.textsOf(u"khkh"_s), QStringList{u"6001"_s});
    QCOMPARE(model.textsOf(u"khmc"_s), QStringList{u"王五"_s});
    QCOMPARE(model.textsOf(u"bcczje"_s), QStringList{u"充值金额"_s});
    // Printed right after the recharge: the cash received.
    QCOMPARE(model.textsOf(u"bccz"_s), QStringList{u"100"_s});
    QCOMPARE(model.textsOf(u"yye"_s), QStringList{u"50"_s});
    QCOMPARE(model.textsOf(u"xye"_s), QStringList{u"170.5"_s});
    // The new balance 170.5 in capital numerals, ending in 整 because there are no fen.
    QCOMPARE(model.textsOf(u"dx"_s), QStringList{u"壹佰柒拾元伍角整"_s});
    QCOMPARE(model.textsOf(u"jz"_s), QStringList{u"张三"_s});
    for (const char *caption : {"NO!", "卡号", "日期", "持卡人", "余额", "原余额", "人民币", "(大写)", "持卡人签名:", "记帐:"})
        QVERIFY2(model.allTexts().contains(QString::fromUtf8(caption)), caption);
}

void TestCardVouchers::reprintShowsTheCredit()
{
    // Second voucher: credit 120.25, after balance 220.25, cash 100. The time is set because the
    // reprint shows both date and time.
    cards::RechargeVoucher v = dayVouchers().at(1);
    v.at = QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7));
    const report::ReportModel model = report::ReportModel::build(
        cards::rechargeVoucher(cards::reprintTexts(v, v.number)), report::NoData());
    QCOMPARE(model.textsOf(u"QRLabel1"_s), QStringList{u"Vessa充值凭证表"_s});
    QCOMPARE(model.textsOf(u"bccz"_s), QStringList{u"120.25"_s});
    // The hour is printed without a leading zero: 9:05:07.
    QCOMPARE(model.textsOf(u"czrq"_s), QStringList{u"2024-03-15 9:05:07"_s});
    QCOMPARE(model.textsOf(u"xye"_s), QStringList{u"220.25"_s});
    // 220.25 has fen, so the words end in 伍分 instead of 整.
    QCOMPARE(model.textsOf(u"dx"_s), QStringList{u"贰佰贰拾元贰角伍分"_s});
    QCOMPARE(model.textsOf(u"jz"_s), QStringList{u"张三"_s});
}

void TestCardVouchers::issueVoucher_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("credit");
    // issueVoucher() reads the four texts in this order.
    QTest::addColumn<QStringList>("expected");  // cxx, cxd, gzxx, gzdx

    QTest::newRow("stored value") << u"100"_s << u"120.5"_s
                                  << QStringList{u"100.00"_s, u"壹佰元整"_s, u"120.50"_s, u"壹佰贰拾元伍角整"_s};
    // Zero amounts print "0.00", and only the unit 元整 in words.
    QTest::newRow("discount card") << u"0"_s << u"0"_s << QStringList{u"0.00"_s, u"元整"_s, u"0.00"_s, u"元整"_s};
    // Skipped places come out as 零 in words: 10005.07 gives 壹万零伍元零柒分.
    QTest::newRow("large amount") << u"1000000"_s << u"10005.07"_s
                                  << QStringList{u"1000000.00"_s, u"壹佰万元整"_s, u"10005.07"_s,
                                                 u"壹万零伍元零柒分"_s};
}

void TestCardVouchers::issueVoucher()
{
    QFETCH(QString, cash);
    QFETCH(QString, credit);
    QFETCH(QStringList, expected);

    const report::ReportModel model = report::ReportModel::build(
        cards::issueVoucher(cards::issueTexts(u"6001"_s, u"王五"_s, u"2024-03-15"_s, u"张三"_s,
                                              Money::fromText(cash), Money::fromText(credit))),
        report::NoData());
    QCOMPARE(model.pageCount(), 1);
    QCOMPARE(model.paperSizeMm(), QSizeF(182, 257));
    QCOMPARE(model.textsOf(u"kh"_s), QStringList{u"6001"_s});
    QCOMPARE(model.textsOf(u"ckr"_s), QStringList{u"王五"_s});
    QCOMPARE(model.textsOf(u"bkrq"_s), QStringList{u"2024-03-15"_s});
    QCOMPARE(model.textsOf(u"jbr"_s), QStringList{u"张三"_s});
    // value(0) yields an empty string for a field with no text, so a missing field shows as a list
    // mismatch instead of an out-of-range access.
    QCOMPARE((QStringList{model.textsOf(u"cxx"_s).value(0), model.textsOf(u"cxd"_s).value(0),
                          model.textsOf(u"gzxx"_s).value(0), model.textsOf(u"gzdx"_s).value(0)}),
             expected);
    QVERIFY(model.allTexts().contains(u"办卡凭证表"_s));
}

void TestCardVouchers::dayReport()
{
    // The rows come from the vouchers alone; the heading date and the operator go to the layout.
    const report::TableData rows = cards::dayReportRows(dayVouchers());
    const report::ReportModel model =
        report::ReportModel::build(cards::dayReport(u"2024-03-15 18:00:00"_s, u"张三"_s), rows);
    QCOMPARE(model.pageCount(), 1);
    QCOMPARE(model.paperSizeMm(), QSizeF(210, 297));
    QCOMPARE(model.texts(BandKind::PageHeader),
             (QStringList{u"充值日报表"_s, u"制表日期:"_s, u"2024-03-15 18:00:00"_s, u"凭证号"_s, u"卡号"_s,
                          u"姓名"_s, u"操作员"_s, u"原余额"_s, u"可消费金额"_s, u"收现"_s, u"现余额"_s,
                          u"分店号"_s}));
    // The first voucher's row, nine columns in header order; its new balance is 100 + 100.25 =
    // 200.25.
    QCOMPARE(model.texts(BandKind::Detail).mid(0, 9),
             (QStringList{u"CZ2403150090001"_s, u"6001"_s, u"持卡人"_s, u"张三"_s, u"100.00"_s, u"100.25"_s,
                          u"100.00"_s, u"200.25"_s, u"01"_s}));
    // Three vouchers times nine columns.
    QCOMPARE(model.texts(BandKind::Detail).size(), 27);
    // The total of the cash received.
    QCOMPARE(model.textsOf(u"total"_s), QStringList{u"205.00"_s});
    QCOMPARE(model.textsOf(u"jbr"_s), QStringList{u"张三"_s});
}

void TestCardVouchers::dayReportWithoutVouchersShowsNothing()
{
    const report::TableData rows = cards::dayReportRows({});
    // With no rows the report has no pages at all, not one empty page; an empty operator name is
    // accepted.
    QCOMPARE(report::ReportModel::build(cards::dayReport(u"2024-03-15"_s, QString()), rows).pageCount(), 0);
}

void TestCardVouchers::pdf_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("recharge voucher") << u"recharge"_s
                                      << QStringList{u"充值凭证表"_s, u"CZ2403150090002"_s, u"壹佰柒拾元伍角整"_s,
                                                     u"持卡人签名:"_s};
    QTest::newRow("issue voucher") << u"issue"_s
                                   << QStringList{u"办卡凭证表"_s, u"6001"_s, u"壹佰元整"_s, u"120.50"_s};
    QTest::newRow("day report") << u"day"_s
                                << QStringList{u"充值日报表"_s, u"CZ2403150090003"_s, u"205.00"_s, u"经手人:"_s};
}

void TestCardVouchers::pdf()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, expected);
    // Only the PDF check needs the external tool; the model tests above run without it.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the PDF");

    // Built for every data row, but used only by the day report layout.
    const report::TableData rows = cards::dayReportRows(dayVouchers());
    report::ReportModel model;
    if (layout == u"recharge"_s)
        model = report::ReportModel::build(
            cards::rechargeVoucher(cards::rechargeTexts(bonusRecharge(), card(), QDate(2024, 3, 15), u"张三"_s)),
            report::NoData());
    else if (layout == u"issue"_s)
        model = report::ReportModel::build(
            cards::issueVoucher(cards::issueTexts(u"6001"_s, u"王五"_s, u"2024-03-15"_s, u"张三"_s,
                                                  Money::fromWhole(100), Money::fromText(u"120.5"_s))),
            report::NoData());
    else
        model = report::ReportModel::build(cards::dayReport(u"2024-03-15 18:00:00"_s, u"张三"_s), rows);

    const QString text = pdfText(model);
    // On failure the message carries the whole extracted text, to show what did come out.
    for (const QString &e : expected)
        QVERIFY2(text.contains(e), qPrintable(e + u" missing from:\n"_s + text));
}

QTEST_MAIN(TestCardVouchers)
#include "tst_cardvouchers.moc"
