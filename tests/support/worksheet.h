#pragma once
// Reads back the worksheet files the programs write: the text of every cell
// by (row, column), blank cells as empty texts.

#include <QMap>
#include <QPair>
#include <QString>

namespace testsupport {

using WorksheetCells = QMap<QPair<int, int>, QString>;

// Empty when the file cannot be read.
WorksheetCells readWorksheet(const QString &fileName);

} // namespace testsupport
