#pragma once
// Draws laid-out report pages with QPainter: onto a printer, a PDF file or any
// other paged device. The device gets the report's paper and orientation and
// the pages are drawn from the sheet's corner, so the report's own margins hold.

#include "platform/report/reportmodel.h"

class QPainter;
class QPagedPaintDevice;

namespace report {

// Draws one page; the painter's device must already show the page's sheet.
void paintPage(QPainter &painter, const Page &page);
// Gives the device the model's page layout and draws every page. False when
// there are no pages or painting could not start.
bool render(const ReportModel &model, QPagedPaintDevice &device);
// Writes the pages to a PDF file. False when there are no pages or the file
// cannot be written.
bool writePdf(const ReportModel &model, const QString &fileName);

} // namespace report
