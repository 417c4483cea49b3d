#pragma once
// A grid exported to a worksheet file: the visible columns from the second on,
// titles in the first row, every cell as text; the file is then opened with
// the desktop's program for worksheets.

#include "platform/xls/xlswriter.h"

#include <QString>
#include <functional>

class QTableView;

namespace core {

// Asks where to save the grid and writes it (see the steps in the .cpp).
// True when the file was written and handed to the opener, and also when the
// save dialog was cancelled; false when the user declined to go on or to
// overwrite, or the file could not be written.
bool ExportGridToExcel(QTableView *grid);

// Writes rows (titles first) to a worksheet file the user names in the save
// dialog, which suggests `suggested`; ".xls" is appended to the chosen name
// unless it ends in it already. Says "数据已经导出" when written, the writer's
// reason when not. False when cancelled or not written.
bool ExportRowsToChosenFile(const TRowDatas &rows, const QString &suggested);

// Before a file named in a save dialog is written (the suffix already
// added): true when it does not exist yet, or when the operator agrees to
// replace it ("该文件已经存在，要覆盖吗？").
bool mayReplaceFile(const QString &fileName);

// How an exported file is opened. By default with QDesktopServices, except on
// the offscreen platform of the tests and headless runs, where nothing is
// opened. Tests put in their own to see the file name; an empty function
// restores the default.
using ExportedFileOpener = std::function<void(const QString &fileName)>;
void setExportedFileOpener(ExportedFileOpener opener);

} // namespace core
