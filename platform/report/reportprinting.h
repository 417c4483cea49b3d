#pragma once
// The ways a report leaves the program: the modal print preview (print and
// page set-up from there), and direct printing to the default printer, or to
// a PDF file on a machine without one.

#include "platform/report/report.h"

#include <QPrinterInfo>
#include <QString>

class QWidget;

namespace report {

class DataSource;

// Shows the report in a modal print preview and returns when it is closed.
// A page set-up made in the preview lays the report out again on that paper.
// Returns false, without showing anything, when there is nothing to print (no
// rows and printIfEmpty() off).
bool preview(const Report &report, const DataSource &data, QWidget *parent = nullptr);

enum class PreviewOutcome { NothingToShow, Closed, Printed };

// As preview(), telling also whether the report was printed from the preview
// (Printed) or the preview was closed without printing (Closed).
PreviewOutcome previewForPrinting(const Report &report, const DataSource &data, QWidget *parent = nullptr);

enum class PrintOutcome { Printed, SavedAsPdf, NothingToPrint, Failed };

struct PrintResult
{
    PrintOutcome outcome = PrintOutcome::Failed;
    QString pdfFile; // where the PDF went, for SavedAsPdf
};

// Prints on `printer` (the default printer unless given); when it is null,
// writes a PDF file instead: `pdfFile`, or defaultPdfFileName() when empty.
PrintResult printDirect(const Report &report, const DataSource &data, const QString &pdfFile = QString(),
                        const QPrinterInfo &printer = QPrinterInfo::defaultPrinter());

// A new file in the documents folder named after the title and the time.
QString defaultPdfFileName(const QString &title);

} // namespace report
