#pragma once
// The card windows' printed forms: the recharge voucher (Tscpzfm) and the
// card-issue voucher (Tcxbbfm), both on B5 and filled through labels, and the
// recharge day report (Tbb_fm) on A4 over the vouchers of a business date.
// Amounts in words come from AmountToCapitals.
//
// Vouchers go straight to the printer after an issue, a modify or a
// recharge, and to the print preview when reprinted; the day report goes to
// the preview. Both ways pass through CardPrinting, which tests replace.

#include "cards/cardrecharge.h"
#include "platform/report/datasource.h"
#include "cards/rechargevouchers.h"
#include "platform/report/report.h"
#include "platform/report/reportprinting.h"

#include <QList>
#include <functional>

class QWidget;

namespace cards {

// The labels of the recharge voucher.
struct RechargeVoucherTexts {
    QString title;      // QRLabel1
    QString czrq;       // date
    QString czpzh;      // voucher number
    QString khmc;       // holder
    QString khkh;       // card number
    QString bcczje;     // caption of the amount, "充值金额"
    QString bccz;       // the amount
    QString yye;        // balance before
    QString xye;        // balance after
    QString dx;         // balance after in capitals
    QString jz;         // operator
};

// The labels of the card-issue voucher.
struct IssueVoucherTexts {
    QString kh;    // card number
    QString bkrq;  // date
    QString ckr;   // holder
    QString jbr;   // operator
    QString cxx;   // cash "0.00"
    QString cxd;   // cash in capitals
    QString gzxx;  // credited amount "0.00"
    QString gzdx;  // credited amount in capitals
};

// Tscpzfm with its labels set.
report::Report rechargeVoucher(const RechargeVoucherTexts &texts);
// Tcxbbfm with its labels set.
report::Report issueVoucher(const IssueVoucherTexts &texts);
// The labels of a recharge voucher printed right after the recharge: the
// cash received beside "充值金额", today's date.
RechargeVoucherTexts rechargeTexts(const RechargeResult &result, const RechargeCard &card, const QDate &today,
                                   const QString &operatorName);
// The labels of a reprinted recharge voucher: the credited amount, the stored time.
RechargeVoucherTexts reprintTexts(const RechargeVoucher &voucher, const QString &number);
// The labels of an issue voucher for these amounts.
IssueVoucherTexts issueTexts(const QString &cardNo, const QString &holder, const QString &date,
                             const QString &operatorName, Money cash, Money credit);

// Tbb_fm: "充值日报表", made on `madeAt`, by the operator of the first voucher.
report::Report dayReport(const QString &madeAt, const QString &operatorName);
// The vouchers as the day report's rows (amounts in ten-thousandths).
report::TableData dayReportRows(const QList<RechargeVoucher> &vouchers);

// Where printed forms go.
struct CardPrinting {
    // Straight to the printer (or a PDF file on a machine without one).
    std::function<report::PrintResult(const report::Report &)> print;
    // The modal print preview; returns when it is closed.
    std::function<void(const report::Report &, const report::DataSource &, QWidget *)> preview;

    // The one in use; replaced by tests.
    static CardPrinting &current();
};

} // namespace cards
