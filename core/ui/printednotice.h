#pragma once
// Printing without asking: to the default printer, or, where there is none,
// to a PDF file in the user's documents folder; then a notice at the bottom
// right of the main window says which file the pages went to, so that a
// voucher or ticket "printed" on a machine without a printer is found.

#include "platform/report/reportprinting.h"

namespace core {

// Prints the report at once (report::printDirect) and tells where a PDF went.
report::PrintResult printAndTell(const report::Report &report, const report::DataSource &data);

// Shows where the pages went when they were written to a file; nothing else.
void tellWherePrinted(const report::PrintResult &result);

} // namespace core
