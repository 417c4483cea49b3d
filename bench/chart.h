#pragma once
// The benchmark's picture: one horizontal bar per path, its ratio of path
// time to bare time, with the path's goal marked on its bar.

#include <QList>
#include <QString>

namespace bench {

struct ChartBar {
    QString name;
    double ratio = 0;
    double goal = 0;  // 0: no goal
};

// Draws the bars into a PNG file; false when the file cannot be written.
bool drawRatioChart(const QList<ChartBar> &bars, const QString &title, const QString &fileName);

} // namespace bench
