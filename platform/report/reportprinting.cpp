/*
 * Brings reports to the user: a print preview, direct printing, and a PDF file when no printer is
 * given. Each path first builds a ReportModel and stops when it is empty. The preview lays the
 * report out again on each paint request, using the page layout the dialog's printer then has.
 * defaultPdfFileName gives a timestamped file in the documents folder.
 */
#include "platform/report/reportprinting.h"

#include "platform/report/datasource.h"
#include "platform/report/reportmodel.h"
#include "platform/report/reportpainter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QPrinter>
#include <QStandardPaths>

namespace report {

bool preview(const Report &report, const DataSource &data, QWidget *parent)
{
    return previewForPrinting(report, data, parent) != PreviewOutcome::NothingToShow;
}

PreviewOutcome previewForPrinting(const Report &report, const DataSource &data, QWidget *parent)
{
    // Built only to test for pages and to give the printer its starting page layout.
    const ReportModel first = ReportModel::build(report, data);
    if (first.isEmpty())
        return PreviewOutcome::NothingToShow;

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.title());
    printer.setFullPage(true);
    printer.setPageLayout(first.pageLayout());

    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(report.title());
    // Fill the screen also where no window manager acts on the maximise request.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dialog.setGeometry(screen->availableGeometry());
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    // Each repaint copies the report with the target printer's layout, so a page set-up changed in
    // the preview lays it out anew. The report and data are captured by reference; exec() below
    // blocks until the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report, &data](QPrinter *target) {
                         Report onPaper = report;
                         onPaper.setPage(report.page().withLayout(target->pageLayout()));
                         render(ReportModel::build(onPaper, data), *target);
                     });
    // The preview accepts only once its print dialog was accepted and the
    // pages were sent to the printer (or its file).
    return dialog.exec() == QDialog::Accepted ? PreviewOutcome::Printed : PreviewOutcome::Closed;
}

PrintResult printDirect(const Report &report, const DataSource &data, const QString &pdfFile,
                        const QPrinterInfo &printerInfo)
{
    const ReportModel model = ReportModel::build(report, data);
    if (model.isEmpty())
        return {PrintOutcome::NothingToPrint, QString()};

    // A null printer means there is no printer, so the report is saved as a PDF instead.
    if (printerInfo.isNull()) {
        const QString file = pdfFile.isEmpty() ? defaultPdfFileName(report.title()) : pdfFile;
        // Creates the target folder when it does not yet exist.
        QDir().mkpath(QFileInfo(file).absolutePath());
        return {writePdf(model, file) ? PrintOutcome::SavedAsPdf : PrintOutcome::Failed, file};
    }

    QPrinter printer(printerInfo, QPrinter::HighResolution);
    printer.setDocName(report.title());
    return {render(model, printer) ? PrintOutcome::Printed : PrintOutcome::Failed, QString()};
}

QString defaultPdfFileName(const QString &title)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QString name = title.trimmed();
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    // Path separators, wildcard characters, quotes and spaces become underscores: "Sales 2/3"
    // gives "Sales_2_3-" followed by the time stamp.
    for (QChar &c : name) {
        if (forbidden.contains(c) || c.isSpace())
            c = u'_';
    }
    if (name.isEmpty())
        name = QStringLiteral("report");
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return QDir(folder).filePath(name + u'-' + stamp + QStringLiteral(".pdf"));
}

} // namespace report
