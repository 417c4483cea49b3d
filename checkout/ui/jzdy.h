#pragma once
// The bill form ("结算单") printed after a checkout and for reprints: a
// receipt-wide layout (about 60 mm) on an A4 sheet, the lines grouped by big
// category with a subtotal per group, the grand total and its amount in
// capitals. The left margin comes from the settings before each use
// (checkout::prepareBill). Labels the printing code sets: qgsmc, qrfjh,
// qzdlsh, qfwy, qrsj, qrzt, qrs, QRLabel5 (column caption), qjzr, qsgdh,
// QRLabel23 / qsdje, QRLabel22 / qyfje, QRLabel24 / qzl, qrbz, qdx.

#include "platform/report/report.h"

namespace TFormjzdy {

report::Report layout();

} // namespace TFormjzdy
