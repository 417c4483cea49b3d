#pragma once
// The report layouts of the stock windows, each on A4 portrait with the list
// query of its window as its rows:
// - the posted stock-in and stock-out lines grouped by bill, with the bill's
//   and the whole list's quantity and amount ("产品入库明细报表",
//   "产品出库明细报表");
// - the posted stocktaking lines with their gain or loss ("产品盘点报表");
// - the stock on hand with its value ("产品库存报表").

#include "platform/report/report.h"
#include "stock_reports/stocksheets.h"

namespace db {
class Query;
}
namespace report {
class FunctionData;
}

namespace stockreport {

// TFormgzsckbbtong1 (stock in) and TFormgzsckbbtong8 (stock out).
report::Report historyLayout(stock::SheetKind kind);
// TFormpdbb.
report::Report stocktakingLayout();
// TFormkcbb.
report::Report stockLayout();

// The rows of a list query as the layouts read them: amounts as
// ten-thousandths (the layouts know their scale), quantities as numbers,
// dates as "yyyy-MM-dd", calculated fields included.
report::FunctionData rows(const db::Query &query);

} // namespace stockreport
