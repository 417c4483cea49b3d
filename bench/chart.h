#pragma once
// The benchmark's picture: one horizontal bar per path, its ratio of path
// time to bare time, the interquartile range of the rounds' ratios as a
// whisker, and the goal as a line. The scale is the same for every run, so
// that two charts can be laid side by side.

#include <QList>
#include <QString>

namespace bench {

struct ChartBar {
    QString name;
    double ratio = 0;
    double goal = 0;  // 0: no goal
    double low = 0, high = 0;  // the rounds' ratios, first and third quartile
};

// Draws the bars into a PNG file under the title, with the caption (date,
// load) below the scale; false when the file cannot be written.
bool drawRatioChart(const QList<ChartBar> &bars, const QString &title, const QString &caption,
                    const QString &fileName);

} // namespace bench
