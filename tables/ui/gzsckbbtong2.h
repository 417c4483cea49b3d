#pragma once
// The pre-checkout bill ("预打印结算单"): A4 portrait, the table's lines
// grouped by big category with a subtotal under each group and the total at
// the end. Labels set before it is shown: qgsmc (company name), qrfjh (the
// table), qrzt (the state line), qrsj (the opening time), qrbz (the address
// line under the total).

#include "platform/report/report.h"

namespace db {
class Query;
}
namespace report {
class FunctionData;
}

namespace TFormgzsckbbtong2 {

report::Report layout();
// The lines of the query as the layout reads them; amounts in
// ten-thousandths. The query must outlive the rows.
report::FunctionData rows(const db::Query &query);

} // namespace TFormgzsckbbtong2
