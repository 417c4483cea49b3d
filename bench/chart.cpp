#include "bench/chart.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace bench {

bool drawRatioChart(const QList<ChartBar> &bars, const QString &title, const QString &fileName)
{
    const int labelWidth = 330, barArea = 520, rowHeight = 34, top = 56, bottom = 48, right = 70;
    const int width = labelWidth + barArea + right;
    const int height = top + int(bars.size()) * rowHeight + bottom;
    double most = 2.0;
    for (const ChartBar &b : bars)
        most = std::max({most, b.ratio * 1.1, b.goal * 1.2});
    most = std::ceil(most);

    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(14);
    p.setFont(font);
    auto x = [&](double ratio) { return labelWidth + int(ratio / most * barArea); };

    QFont heading = font;
    heading.setPixelSize(17);
    heading.setBold(true);
    p.setFont(heading);
    p.setPen(Qt::black);
    p.drawText(QRect(10, 8, width - 20, 28), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setFont(font);

    // The scale: a line at every whole ratio, 1.0 (as fast as bare) stronger.
    for (int r = 0; r <= int(most); ++r) {
        p.setPen(QPen(r == 1 ? QColor(90, 90, 90) : QColor(220, 220, 220), r == 1 ? 2 : 1));
        p.drawLine(x(r), top - 6, x(r), height - bottom + 4);
        p.setPen(QColor(80, 80, 80));
        p.drawText(QRect(x(r) - 30, height - bottom + 8, 60, 20), Qt::AlignCenter, QStringLiteral("%1x").arg(r));
    }
    p.drawText(QRect(labelWidth, height - 22, barArea, 20), Qt::AlignCenter,
               QStringLiteral("path time / bare time (median); | goal"));

    for (int i = 0; i < bars.size(); ++i) {
        const ChartBar &b = bars.at(i);
        const int y = top + i * rowHeight;
        p.setPen(Qt::black);
        p.drawText(QRect(10, y, labelWidth - 20, rowHeight), Qt::AlignRight | Qt::AlignVCenter, b.name);
        const bool over = b.goal > 0 && b.ratio > b.goal;
        const QColor fill = b.goal <= 0 ? QColor(120, 144, 176) : over ? QColor(214, 80, 64) : QColor(70, 160, 90);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRect(QRect(labelWidth, y + 7, std::max(1, x(b.ratio) - labelWidth), rowHeight - 14));
        p.setPen(Qt::black);
        p.drawText(QRect(x(b.ratio) + 6, y, 70, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1x").arg(b.ratio, 0, 'f', 2));
        if (b.goal > 0) {
            p.setPen(QPen(QColor(20, 20, 20), 3));
            p.drawLine(x(b.goal), y + 3, x(b.goal), y + rowHeight - 3);
        }
    }
    p.end();
    return image.save(fileName, "PNG");
}

} // namespace bench
