#include "tests/support/reportfit.h"
#include "platform/report/reportmodel.h"
#include "platform/report/reportpainter.h"

#include <QDir>

#include <QFontMetricsF>
#include <QImage>

namespace testsupport {

namespace {

// Measures texts as a printer of this resolution draws them.
constexpr double MeasuringDpi = 1200;

double advanceMm(const report::PlacedItem &item)
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(int(MeasuringDpi / 0.0254));
        image.setDotsPerMeterY(int(MeasuringDpi / 0.0254));
        return image;
    }();
    return QFontMetricsF(item.font, &device).horizontalAdvance(item.text) * 25.4 / MeasuringDpi;
}

// Where a text is drawn along its line, in mm: within its width by its
// alignment, cut at that width; as long as the text when it has none.
struct Span
{
    double left;
    double right;
};

Span drawnSpan(const report::PlacedItem &item, double advance)
{
    const QRectF r = item.rect;
    if (r.width() <= 0)
        return {r.left(), r.left() + advance};
    double left = r.left();
    if (item.alignment & Qt::AlignRight)
        left = r.right() - advance;
    else if (item.alignment & Qt::AlignHCenter)
        left = r.left() + (r.width() - advance) / 2;
    return {qMax(left, r.left()), qMin(left + advance, r.right())};
}

// The room a text leaves before the next one on its line, in mm: enough to
// show where one ends and the next begins. A caption that ends in a colon
// has that room in the colon itself.
double gapAfter(const QString &text)
{
    const bool caption = text.endsWith(QChar(0xFF1A)) || text.endsWith(QLatin1Char(':'));
    return caption ? 0.0 : 1.5;
}

QString describe(const report::PlacedItem &item)
{
    return item.name.isEmpty() ? QStringLiteral("\"%1\"").arg(item.text)
                               : QStringLiteral("%1 \"%2\"").arg(item.name, item.text);
}

} // namespace

QStringList reportTextFaults(const report::ReportModel &model)
{
    // A width may be short by a hair.
    constexpr double Tolerance = 0.2;
    QStringList faults;
    for (const report::Page &page : model.pages()) {
        struct Placed
        {
            const report::PlacedItem *item;
            Span span;
        };
        QList<Placed> texts;
        for (const report::PlacedItem &item : page.items) {
            if (item.kind != report::PlacedItem::Kind::Text || item.text.trimmed().isEmpty())
                continue;
            const double advance = advanceMm(item);
            if (item.rect.width() > 0 && advance > item.rect.width() + Tolerance)
                faults << QStringLiteral("page %1: %2 is cut: it needs %3 mm of %4 mm")
                              .arg(page.number)
                              .arg(describe(item))
                              .arg(advance, 0, 'f', 1)
                              .arg(item.rect.width(), 0, 'f', 1);
            texts.append({&item, drawnSpan(item, advance)});
        }
        for (qsizetype i = 0; i < texts.size(); ++i) {
            for (qsizetype j = i + 1; j < texts.size(); ++j) {
                const Placed &a = texts.at(i);
                const Placed &b = texts.at(j);
                const QRectF ra = a.item->rect;
                const QRectF rb = b.item->rect;
                const bool sameLine = ra.top() < rb.top() + rb.height() - Tolerance
                    && rb.top() < ra.top() + ra.height() - Tolerance;
                const Placed &first = a.span.left <= b.span.left ? a : b;
                const Placed &second = &first == &a ? b : a;
                const bool meet = second.span.left < first.span.right + gapAfter(first.item->text);
                if (sameLine && meet)
                    faults << QStringLiteral("page %1: %2 runs into %3").arg(page.number).arg(describe(*a.item), describe(*b.item));
            }
        }
    }
    return faults;
}

void saveReportShot(const report::ReportModel &model, const QString &name)
{
    const QString folder = qEnvironmentVariable("RESTAURANT_TEST_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    report::writePdf(model, QDir(folder).filePath(name + QStringLiteral(".pdf")));
}

} // namespace testsupport
