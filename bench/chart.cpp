/*
 * Renders a list of ratio bars into a PNG image. drawRatioChart sizes a Layout from the bar count
 * and the widest name, then fills a white image. It draws the title, scale, bars, goal lines and
 * legend in that order. Every helper turns ratios into pixel columns through the same Layout, on a
 * fixed 0-to-3 scale. Bar colours tell whether a bar has a goal and whether its ratio exceeds it.
 */
#include "bench/chart.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>

namespace bench {

namespace {

// The fixed scale: 0x to 3x; a ratio beyond it shows as a full bar with its figure.
constexpr double Most = 3.0;
const QColor WithinGoal(70, 160, 90);
const QColor OverGoal(214, 80, 64);
const QColor NoGoal(120, 144, 176);

struct Layout {
    // Pixel sizes of the picture's parts: the label column, the bar area, the room on the right
    // for figures, each row's height, and the space above the first row.
    int labelWidth = 330, barArea = 540, rowHeight = 34, top = 56, right = 80;
    int legendHeight = 64, captionHeight = 40;
    int rows = 0;
    int width() const { return labelWidth + barArea + right; }
    int barsBottom() const { return top + rows * rowHeight; }
    // The 30 pixels under the bars hold the scale's figures, which drawScale puts 8 pixels below
    // barsBottom.
    int height() const { return barsBottom() + 30 + legendHeight + captionHeight; }
    // Clamps the ratio into 0..Most before scaling. With labelWidth 330 and barArea 540, ratio 1.5
    // maps to 330 + 0.5 * 540 = 600, ratio 4 maps to 870 (the right end), and a negative ratio
    // maps to 330.
    int x(double ratio) const { return labelWidth + int(std::clamp(ratio, 0.0, Most) / Most * barArea); }
};

void drawScale(QPainter &p, const Layout &l)
{
    // The counter steps in halves, so r takes the seven values 0, 0.5, ..., 3; the step at 2 is r
    // = 1, where path time equals bare time, drawn darker and twice as wide.
    for (int tenth = 0; tenth <= int(Most * 2); ++tenth) {
        const double r = tenth / 2.0;
        const bool one = tenth == 2;
        p.setPen(QPen(one ? QColor(90, 90, 90) : QColor(220, 220, 220), one ? 2 : 1));
        p.drawLine(l.x(r), l.top - 6, l.x(r), l.barsBottom() + 4);
        p.setPen(QColor(80, 80, 80));
        // A 60-pixel box centred on each line, so the figure sits under its line.
        p.drawText(QRect(l.x(r) - 30, l.barsBottom() + 8, 60, 20), Qt::AlignCenter, QStringLiteral("%1x").arg(r));
    }
}

// Each goal as a line through the bars that have it, labelled once above the bars: the lowest
// goal's label stands left of its line, the others' right of theirs, so that near goals do not
// write over each other.
void drawGoals(QPainter &p, const Layout &l, const QList<ChartBar> &bars)
{
    QList<double> goals;
    for (int i = 0; i < bars.size(); ++i) {
        const double goal = bars.at(i).goal;
        // A goal of zero or less means the bar has none, so it gets no line and no label.
        if (goal <= 0)
            continue;
        const int y = l.top + i * l.rowHeight;
        p.setPen(QPen(QColor(20, 20, 20), 2, Qt::DashLine));
        p.drawLine(l.x(goal), y, l.x(goal), y + l.rowHeight);
        // Equal goals compare as exact doubles, so bars sharing a goal get one label between them.
        if (!goals.contains(goal))
            goals << goal;
    }
    std::sort(goals.begin(), goals.end());
    for (int k = 0; k < goals.size(); ++k) {
        const int x = l.x(goals.at(k));
        // Both boxes sit 26 pixels above the first row, under the title. The lowest goal's box
        // ends 4 pixels left of its line; each other box starts 4 pixels right of its own.
        const QRect room = k == 0 ? QRect(x - 124, l.top - 26, 120, 16) : QRect(x + 4, l.top - 26, 120, 16);
        p.drawText(room, (k == 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   QStringLiteral("goal %1x").arg(goals.at(k)));
    }
}

void drawBar(QPainter &p, const Layout &l, const ChartBar &b, int y)
{
    p.setPen(Qt::black);
    p.drawText(QRect(10, y, l.labelWidth - 20, l.rowHeight), Qt::AlignRight | Qt::AlignVCenter, b.name);
    // A ratio equal to its goal counts as within it; only a strictly larger ratio is over.
    const bool over = b.goal > 0 && b.ratio > b.goal;
    p.setPen(Qt::NoPen);
    p.setBrush(b.goal <= 0 ? NoGoal : over ? OverGoal : WithinGoal);
    // The width is at least one pixel, so a zero or negative ratio still leaves a sliver; the bar
    // is inset 8 pixels from the row's top and bottom.
    p.drawRect(QRect(l.labelWidth, y + 8, std::max(1, l.x(b.ratio) - l.labelWidth), l.rowHeight - 16));
    // The spread: the rounds' ratios from the first to the third quartile.
    const int mid = y + l.rowHeight / 2;
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    // The whisker is drawn only when the quartiles differ; equal or default zero quartiles draw
    // nothing.
    if (b.high > b.low) {
        p.drawLine(l.x(b.low), mid, l.x(b.high), mid);
        p.drawLine(l.x(b.low), mid - 6, l.x(b.low), mid + 6);
        p.drawLine(l.x(b.high), mid - 6, l.x(b.high), mid + 6);
    }
    p.setPen(Qt::black);
    // The figure starts 6 pixels right of whichever ends further right, the bar or the whisker, so
    // neither covers it.
    const int textAt = std::max(l.x(b.ratio), l.x(b.high)) + 6;
    // The cap keeps the 72-pixel text box inside the image's width.
    p.drawText(QRect(std::min(textAt, l.width() - 74), y, 72, l.rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("%1x").arg(b.ratio, 0, 'f', 2));
}

void drawLegend(QPainter &p, const Layout &l, const QString &caption)
{
    // The legend starts below the scale's figures, which end 28 pixels under the bars.
    const int y = l.barsBottom() + 34;
    const struct {
        QColor colour;
        QString text;
    } swatches[] = {{WithinGoal, QStringLiteral("within its goal")},
                    {OverGoal, QStringLiteral("over its goal")},
                    {NoGoal, QStringLiteral("no goal (reported)")}};
    int x = l.labelWidth;
    for (const auto &s : swatches) {
        p.setPen(Qt::NoPen);
        p.setBrush(s.colour);
        p.drawRect(QRect(x, y + 4, 16, 12));
        p.setPen(Qt::black);
        p.drawText(QRect(x + 22, y, 150, 20), Qt::AlignLeft | Qt::AlignVCenter, s.text);
        // Each swatch and its text take 180 pixels, side by side.
        x += 180;
    }
    // The second legend row samples the whisker and, 268 pixels in, the dashed goal line.
    const int y2 = y + 24;
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    p.drawLine(l.labelWidth, y2 + 10, l.labelWidth + 16, y2 + 10);
    p.drawLine(l.labelWidth, y2 + 4, l.labelWidth, y2 + 16);
    p.drawLine(l.labelWidth + 16, y2 + 4, l.labelWidth + 16, y2 + 16);
    p.setPen(Qt::black);
    p.drawText(QRect(l.labelWidth + 22, y2, 220, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("rounds' ratios, quartiles 1 to 3"));
    p.setPen(QPen(QColor(20, 20, 20), 2, Qt::DashLine));
    p.drawLine(l.labelWidth + 268, y2 + 2, l.labelWidth + 268, y2 + 18);
    p.setPen(Qt::black);
    p.drawText(QRect(l.labelWidth + 276, y2, 200, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("goal"));
    p.setPen(QColor(60, 60, 60));
    // The caption fills the last captionHeight pixels, word-wrapped, after a fixed sentence
    // defining the ratio.
    p.drawText(QRect(10, l.height() - l.captionHeight, l.width() - 20, l.captionHeight - 2),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               QStringLiteral("ratio: median path time / median bare time. ") + caption);
}

} // namespace

bool drawRatioChart(const QList<ChartBar> &bars, const QString &title, const QString &caption,
                    const QString &fileName)
{
    QFont font;
    font.setPixelSize(14);
    Layout l;
    l.rows = int(bars.size());
    const QFontMetrics metrics(font);
    for (const ChartBar &b : bars)
        l.labelWidth = std::max(l.labelWidth, metrics.horizontalAdvance(b.name) + 30);
    QImage image(l.width(), l.height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont heading = font;
    heading.setPixelSize(17);
    heading.setBold(true);
    p.setFont(heading);
    p.setPen(Qt::black);
    p.drawText(QRect(10, 6, l.width() - 20, 24), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setFont(font);
    drawScale(p, l);
    // Row i's top is top + i * rowHeight, the same formula drawGoals uses for its lines.
    for (int i = 0; i < bars.size(); ++i)
        drawBar(p, l, bars.at(i), l.top + i * l.rowHeight);
    // Goals come after the bars so their dashed lines lie over the bar fills.
    drawGoals(p, l, bars);
    font.setPixelSize(13);
    p.setFont(font);
    drawLegend(p, l, caption);
    // The painter is ended before saving so the image holds every stroke.
    p.end();
    // The result is the save's: false when the file cannot be written.
    return image.save(fileName, "PNG");
}

} // namespace bench
