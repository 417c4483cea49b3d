/*
 * Draws laid-out pages onto Qt paint devices. paintPage turns each item's millimetre rectangle
 * into device pixels from the device's logical DPI and draws texts, lines and boxes in black.
 * render gives the device the model's page layout and paints the pages one by one; writePdf runs
 * render on a 600 dpi PDF writer.
 */
#include "platform/report/reportpainter.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace report {

void paintPage(QPainter &painter, const Page &page)
{
    const QPaintDevice *device = painter.device();
    // Pixels per millimetre: at 600 dpi, 600 / 25.4 ≈ 23.6.
    const double sx = device->logicalDpiX() / 25.4;
    const double sy = device->logicalDpiY() / 25.4;
    const auto toDevice = [sx, sy](const QRectF &mm) {
        return QRectF(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy);
    };

    painter.save();
    for (const PlacedItem &item : page.items) {
        switch (item.kind) {
        case PlacedItem::Kind::Text: {
            if (item.text.isEmpty())
                break;
            painter.setFont(item.font);
            painter.setPen(Qt::black);
            QRectF rect = toDevice(item.rect);
            // Keeps the box at least one line of the actual font high, so the text is not cut off
            // at the bottom.
            rect.setHeight(qMax(rect.height(), painter.fontMetrics().height() * 1.0));
            int flags = Qt::AlignTop | Qt::TextSingleLine;
            if (item.rect.width() > 0) {
                flags |= int(item.alignment & Qt::AlignHorizontal_Mask);
            } else {
                // A zero-width item takes its width from the measured text and is drawn
                // left-aligned without clipping.
                rect.setWidth(painter.fontMetrics().horizontalAdvance(item.text) + 1);
                flags |= Qt::AlignLeft | Qt::TextDontClip;
            }
            painter.drawText(rect, flags, item.text);
            break;
        }
        case PlacedItem::Kind::Line: {
            QPen pen(Qt::black, item.penWidth * sx);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            const QRectF r = toDevice(item.rect);
            // Draws the rectangle's diagonal, so a zero height gives a horizontal line and a zero
            // width a vertical one.
            painter.drawLine(QPointF(r.left(), r.top()), QPointF(r.left() + r.width(), r.top() + r.height()));
            break;
        }
        case PlacedItem::Kind::Rect: {
            painter.setPen(QPen(Qt::black, item.penWidth * sx));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(toDevice(item.rect));
            break;
        }
        }
    }
    painter.restore();
}

bool render(const ReportModel &model, QPagedPaintDevice &device)
{
    if (model.isEmpty())
        return false;
    if (auto *printer = dynamic_cast<QPrinter *>(&device))
        printer->setFullPage(true);
    device.setPageLayout(model.pageLayout());
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int i = 0; i < model.pageCount(); ++i) {
        // Each page after the first needs its own sheet.
        if (i > 0)
            device.newPage();
        paintPage(painter, model.page(i));
    }
    return painter.end();
}

bool writePdf(const ReportModel &model, const QString &fileName)
{
    if (model.isEmpty())
        return false;
    QPdfWriter writer(fileName);
    writer.setResolution(600);
    writer.setTitle(model.title());
    writer.setCreator(QStringLiteral("report"));
    return render(model, writer);
}

} // namespace report
