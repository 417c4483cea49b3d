#pragma once
// The report layout of the reservation list ("餐台预定报表"): A4 portrait,
// one line per reservation of the query, in the query's order.

#include "platform/report/report.h"

namespace db {
class Query;
}
namespace report {
class FunctionData;
}

namespace TFormftydbb {

report::Report layout();
// The rows of the reservation query as the layout reads them (the reserved
// time as "yyyy-MM-dd H:mm").
report::FunctionData rows(const db::Query &query);

} // namespace TFormftydbb
