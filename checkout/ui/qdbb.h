#pragma once
// The sign-bill report ("签单单位挂帐报表"): the bills the sign-bill query
// lists, one line each, A4 landscape, with the totals of the amounts, the
// guests and the invoice amounts once at the end and the page number beside
// "当前页数：". Amounts print as plain decimals (no mask).

#include "platform/report/datasource.h"
#include "platform/report/report.h"

namespace db {
class Query;
}

namespace TFormqdbb {

report::Report layout();

// The query's rows as the report reads them: amounts in ten-thousandths,
// times as "yyyy-MM-dd H:mm:ss". The query must stay open while they are read.
report::FunctionData rows(const db::Query &list);

} // namespace TFormqdbb
