#pragma once
// The texts of a laid-out report as they print: each whole within its width
// and clear of the texts beside it.

#include <QString>
#include <QStringList>

namespace report {
class ReportModel;
}

namespace testsupport {

// One line per fault on any page: a text wider than the width it is cut at,
// or a text that runs into the next one on its line (less than 1.5 mm
// between them, unless the first is a caption ending in a colon).
// Empty when every text prints whole.
QStringList reportTextFaults(const report::ReportModel &model);

// Writes the report as <name>.pdf into the folder that the environment's
// RESTAURANT_TEST_SHOTS names, to look at by eye; does nothing without it.
void saveReportShot(const report::ReportModel &model, const QString &name);

} // namespace testsupport
