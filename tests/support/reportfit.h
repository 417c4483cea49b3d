#pragma once
// The texts of a laid-out report as they print: each whole within its width
// and clear of the texts beside it.

#include <QStringList>

namespace report {
class ReportModel;
}

namespace testsupport {

// One line per fault on any page: a text wider than the width it is cut at,
// or a text that runs into another one on its line. Empty when every text
// prints whole.
QStringList reportTextFaults(const report::ReportModel &model);

} // namespace testsupport
