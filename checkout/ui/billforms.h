#pragma once
// The two bill forms as the program keeps them: made at first use and kept
// for the run, so a label caption that one use sets stays for the next
// (after a checkout the column caption reads "折扣点" on reprints too).
//
// Printing a bill: the rows in `dl` order (billRows() for the posting's
// lines), prepareBill() to set the labels, the left margin and the amount in
// capitals, then the preview.

#include "checkout/posting.h"
#include "platform/report/report.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace report {
class DataSource;
class TableData;
} // namespace report

namespace checkout {

// Font and field scales both forms share.
void setUpBillReport(report::Report &form);

// The kept instances (Formjzdy, Formfyjzdy).
report::Report &Formjzdy();
report::Report &Formfyjzdy();
// Forgets the captions set so far (tests).
void resetBillForms();

// The posting's settled lines as the forms read them, amounts in ten-thousandths.
report::TableData billRows(const QList<BillLine> &lines);

// The grand total of the rows (sum of zkhje) in capitals: "壹佰零伍元叁角整";
// a negative total begins with "负".
QString totalInCapitals(const report::DataSource &rows);

// Sets the labels and the amount in capitals (qdx); on the bill form
// (receiptForm) the left margin from the settings' text, which must be a
// whole number of millimetres. Returns an error text when it is not, and
// then changes nothing.
QString prepareBill(report::Report &form, bool receiptForm, const QHash<QString, QString> &labels,
                    const report::DataSource &rows, const QString &leftMargin);

// How a bill is previewed (tests look at the report instead).
using BillPreview = std::function<void(const report::Report &, const report::DataSource &, QWidget *)>;
BillPreview &billPreview();

// Fills the bill's form (the member-card form for a card bill) and previews
// it. A left margin that is no whole number, or a failing print, is shown to
// the operator; false then.
bool printBill(const PostedBill &bill, QWidget *parent);

} // namespace checkout
