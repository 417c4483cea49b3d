#pragma once
// The kitchen ticket ("厨部报表"): B5 portrait, the table in the label cth,
// one line per dish with unit and quantity, and the time of printing in the
// label dysj at the end. Printed even without lines.

#include "platform/report/report.h"

namespace db {
class Query;
}
namespace report {
class FunctionData;
}

namespace Tscpzxhfm {

report::Report layout();
// The lines of the query as the layout reads them. The query must outlive the rows.
report::FunctionData rows(const db::Query &query);

} // namespace Tscpzxhfm
