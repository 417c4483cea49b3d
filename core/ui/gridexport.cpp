/*
 * Writes rows to an .xls worksheet and opens the result. ExportGridToExcel loads every row of the
 * grid's model and asks before dropping rows past the sheet's limit. It then gets a file name and
 * checks before overwriting. Under a wait cursor it builds a title row and text rows from the
 * visible columns in display order and writes them, then hands the file to the opener. The opener
 * is a function-local static that setExportedFileOpener replaces; while it is empty, the desktop's
 * default program opens the file.
 */
#include "core/ui/gridexport.h"
#include "core/context.h"
#include "platform/xls/xlswriter.h"

#include <QAbstractItemModel>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableView>
#include <QUrl>

namespace core {

namespace {

ExportedFileOpener &fileOpener()
{
    // Created on first use and empty until setExportedFileOpener gives it a function.
    static ExportedFileOpener opener;
    return opener;
}

void openExportedFile(const QString &fileName)
{
    if (const ExportedFileOpener &opener = fileOpener()) {
        opener(fileName);
        return;
    }
    if (QGuiApplication::platformName() == u"offscreen")
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
}

class WaitCursor
{
public:
    // The destructor restores the cursor, so every way out of the scope puts the normal cursor
    // back, including an exception.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The logical columns to export: in the grid's visual order, without the
// first one, without hidden ones.
QList<int> exportedColumns(const QTableView *grid)
{
    const QHeaderView *header = grid->horizontalHeader();
    QList<int> columns;
    // Starting at visual position 1 drops whichever column is shown first, even a moved one: with
    // visual order 2, 0, 1, logical column 2 is dropped and 0 and 1 are exported.
    for (int visual = 1; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !header->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

} // namespace

bool ExportRowsToChosenFile(const TRowDatas &rows, const QString &suggested)
{
    const QString chosen = Context::current().fileDialogs().saveFileName(QStringLiteral("导出Excel"), suggested,
                                                                         QStringLiteral("Excel文件(*.xls)"));
    if (chosen.isEmpty())
        return false;
    QString error;
    if (!ExportRowsToXls(rows, xlsFileName(chosen), &error)) {
        showPlain(error);
        return false;
    }
    showPlain(QStringLiteral("数据已经导出"));
    return true;
}

void setExportedFileOpener(ExportedFileOpener opener)
{
    fileOpener() = std::move(opener);
}

bool mayReplaceFile(const QString &fileName)
{
    return !QFileInfo::exists(fileName) || askYesNo(QStringLiteral("该文件已经存在，要覆盖吗？"), QStringLiteral("询问"));
}

bool ExportGridToExcel(QTableView *grid)
{
    QAbstractItemModel *model = grid ? grid->model() : nullptr;
    if (!model)
        return false;
    // Models that load their rows in portions: the export takes them all.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());

    // The titles take the sheet's first row, so the rows that fit are one
    // fewer than the sheet has; the question comes before any row is lost.
    const int rowCount = model->rowCount();
    if (rowCount > TExport2Excel::MaxRows - 1
        && !askYesNo(QStringLiteral("需要导出的数据过大，Excel最大只能容纳65536行,是否还要继续？"),
                     QStringLiteral("询问")))
        return false;

    QString fileName = Context::current().fileDialogs().saveFileName(QString(), QString(),
                                                                      QStringLiteral("Excel文件(*.xls)"));
    if (fileName.isEmpty())
        return true;
    // The suffix first, so that the question below is about the file that
    // will really be replaced.
    fileName = xlsFileName(fileName);
    if (!mayReplaceFile(fileName))
        return false;

    bool written = false;
    {
        WaitCursor wait;
        const QList<int> columns = exportedColumns(grid);
        TRowDatas rows;
        // Once the operator agreed to go on, rows past the limit are dropped: with a limit of 10,
        // a 25-row model writes the titles and rows 0 to 8.
        const int dataRows = qMin(rowCount, TExport2Excel::MaxRows - 1);
        rows.reserve(dataRows + 1);

        TColDatas titles;
        for (const int column : columns)
            titles << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        rows << titles;

        for (int row = 0; row < dataRows; ++row) {
            TColDatas cells;
            cells.reserve(columns.size());
            for (const int column : columns) {
                // Cells are read in the display role, so they are written as the grid shows them,
                // including formatted money and dates.
                const QVariant value = model->data(model->index(row, column), Qt::DisplayRole);
                cells << (value.isNull() ? QString() : value.toString());
            }
            rows << cells;
        }
        // No error text is requested here, so a failed write returns false without a message.
        written = ExportRowsToXls(rows, fileName);
    }
    // The file is opened only after the scope above has ended and the wait cursor is restored.
    if (!written)
        return false;
    openExportedFile(fileName);
    return true;
}

} // namespace core
