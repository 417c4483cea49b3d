#pragma once
// The printed layouts of the manager's reports on settled bills. Amounts come
// as ten-thousandths (the layouts scale them), dates as text. Each layout has
// a title, the column captions between two lines, a line per row, and a
// summary with "合计栏：" and the sums of its amount columns (where it has
// any) and "当前页数：" with the page number.

#include "platform/report/report.h"
#include "stock_reports/billreports.h"

namespace reportlayouts {

report::Report settledBillsLayout();   // TFormjzmxbb "结帐汇总表", A4 landscape
report::Report billLinesLayout();      // TFormxhmxbb "消费明细报表"
report::Report businessLayout();       // TFormmrcxbb "营业报表"
report::Report categoryLayout();       // TFormflsrcxbb "分类收入报表", two columns a page
report::Report methodLayout();         // TFormjsfstjbb "结算方式统计报表", two columns a page
report::Report commissionLayout();     // TFormgzsckbbtong9 "员工提成报表", grouped by employee
report::Report itemSalesLayout();      // TFormsffxbb "收费项目销售分析"
// TFormtdcxbb: "退单查询报表" or "赠单查询报表", the captions of the kind.
report::Report returnsLayout(reports::MarkKind kind);

} // namespace reportlayouts
