/*
 * Lays a report out over its data rows into a ReportModel: pages of items positioned in
 * millimetres. ReportModel::build hands the report and data to a LayoutEngine. Its run() first
 * splits the rows into runs per group level. It then walks the rows, placing group headers, group
 * children, details and group footers into columns that fill down and then across each page, and
 * starts a new column or page when a band does not fit. The summary, page footers and page-number
 * texts are placed after the last row, once the page count is known. The engine's current page,
 * column and vertical positions are shared state, so every placement goes through newPage,
 * openColumn, placeInColumn and placeFullWidth in row order.
 */
#include "platform/report/reportmodel.h"

#include "platform/report/datasource.h"

#include <limits>

namespace report {

namespace {

// Bottom limit for continuous pages, far below any content; taking a quarter of the maximum leaves
// headroom so sums such as colY plus a band height stay finite.
constexpr double Unlimited = std::numeric_limits<double>::max() / 4;

double textHeightMm(const QFont &font)
{
    // Converts points to millimetres and scales by 1.3; a 10 pt font gives 10 × 25.4 / 72 × 1.3 ≈
    // 4.59 mm.
    return font.pointSizeF() * 25.4 / 72.0 * 1.3;
}

// The run of rows [first, end) of one group.
struct Run
{
    int first = 0;
    int end = 0;
};

} // namespace

class LayoutEngine
{
public:
    LayoutEngine(const Report &report, const DataSource &data)
        : r(report), data(data), rows(data.rowCount())
    {
    }

    ReportModel run();

private:
    // What one band is worked out on: row is -1 when there are no rows, groupLevel is -1 for bands
    // that are not group bands, and range is the row span a Sum item adds up.
    struct Context
    {
        int row = -1;
        int groupLevel = -1;
        Run range; // rows of the band's group, or all rows
    };

    void findGroups();
    // Valid only after findGroups() and for 0 <= row < rows; looks up the row's run index, then
    // the run itself.
    Run groupRun(int level, int row) const { return runs[level][runOf[level][row]]; }
    bool startsGroup(int level, int row) const { return groupRun(level, row).first == row; }
    bool endsGroup(int level, int row) const { return groupRun(level, row).end == row + 1; }

    double heightOf(const Band &band) const { return band.isPrinted() ? band.heightMm(r.font().pointSizeF()) : 0; }
    double columnWidth() const;
    double columnX(int column) const;

    void newPage(int row);
    void openColumn(int row);
    void nextColumn(int row);
    // The 1e-9 tolerance lets a band that fills the column exactly, up to rounding, still fit.
    bool fitsInColumn(double height) const { return colY + height <= bottom + 1e-9; }
    void placeInColumn(const Band &band, const Context &context);
    void placeFullWidth(const Band &band, const Context &context);
    void place(const Band &band, const Context &context, double x, double y, int column, int pageIndex);
    void place(const Band &band, const Context &context, double x, double y, int column)
    {
        place(band, context, x, y, column, int(model.m_pages.size()) - 1);
    }
    double columnHeaderHeight() const { return heightOf(r.columnHeader()); }
    // True while nothing but the column header has been placed in the current column.
    bool columnIsFresh() const { return colY <= columnTop + columnHeaderHeight() + 1e-9; }
    // True while on column 0 and nothing lies below the page header and column header.
    bool pageIsFresh() const { return column == 0 && lowest <= pageStart + columnHeaderHeight() + 1e-9; }

    QString textOf(const ItemData &item, const Context &context) const;
    Decimal sumOf(const ItemData &item, const Context &context) const;
    QFont fontOf(const Band &band, const ItemData &item) const;

    const Report &r;
    const DataSource &data;
    const int rows;

    std::vector<std::vector<Run>> runs;  // per group level
    // Lets groupRun find a row's run in constant time instead of searching runs.
    std::vector<std::vector<int>> runOf; // per group level, per row: index into runs

    ReportModel model;
    QSizeF paper;
    double left = 0, top = 0, bottom = 0, footerHeight = 0;
    int column = 0;
    double pageStart = 0; // below the page header
    double columnTop = 0;
    double colY = 0;
    double lowest = 0; // the lowest point used on the current page
    // Per page index, the highest data row placed on it, or -1 when none; the page footer is
    // worked out on that row.
    std::vector<int> lastRowOfPage;
    // A page-number text whose wording waits for the page count: the page index, the item's index
    // in that page and the pattern with %1 and %2.
    struct PageNumberSlot { int page; qsizetype item; QString pattern; };
    QList<PageNumberSlot> pageNumbers;
};

// Splits rows into consecutive runs per level by group key. With level 0 keys A, A, B and level 1
// keys x, y, y, level 0 gives [0,2) and [2,3). Level 1 gives [0,1), [1,2) and [2,3), because row 2
// starts a new level-1 run when level 0 changes, even though its own key y repeats.
void LayoutEngine::findGroups()
{
    const auto &groups = r.groups();
    runs.assign(groups.size(), {});
    runOf.assign(groups.size(), std::vector<int>(size_t(rows), 0));
    QStringList previous(qsizetype(groups.size()));
    for (int row = 0; row < rows; ++row) {
        const Row current(&data, row, &r.fieldScales());
        // A change of an outer group starts every group inside it as well.
        bool changed = row == 0;
        for (size_t level = 0; level < groups.size(); ++level) {
            const QString key = groups[level].keyOf(current);
            // Once set, changed stays true for every inner level of this row.
            changed = changed || key != previous.at(qsizetype(level));
            if (changed)
                runs[level].push_back(Run{row, row + 1});
            else
                runs[level].back().end = row + 1;
            // Index of the run this row belongs to, the last one pushed for the level.
            runOf[level][size_t(row)] = int(runs[level].size()) - 1;
            previous[qsizetype(level)] = key;
        }
    }
}

// Splits the content width between columns after the gaps: 210 mm paper with 20 mm margins leaves
// 170 mm, and two columns 10 mm apart are (170 - 10) / 2 = 80 mm wide each.
double LayoutEngine::columnWidth() const
{
    const QMarginsF m = r.page().marginsMm();
    const double content = paper.width() - m.left() - m.right();
    const int n = r.columns();
    return (content - (n - 1) * r.columnSpacing()) / n;
}

double LayoutEngine::columnX(int c) const
{
    // With the numbers above, column 1 starts at 20 + 1 × (80 + 10) = 110 mm.
    return left + c * (columnWidth() + r.columnSpacing());
}

QFont LayoutEngine::fontOf(const Band &band, const ItemData &item) const
{
    QFont f = r.font();
    if (band.isBold())
        f.setBold(true);
    if (item.pointSize > 0)
        f.setPointSizeF(item.pointSize);
    if (item.bold)
        f.setBold(*item.bold);
    if (!item.family.isEmpty())
        f.setFamilies({item.family});
    return f;
}

// Adds up the item's expression, or else its field, over every row for report scope and otherwise
// over the context's group range. Rows without a value are skipped, so an empty range gives a
// default Decimal.
Decimal LayoutEngine::sumOf(const ItemData &item, const Context &context) const
{
    Run range{0, rows};
    if (item.scope != SumScope::Report)
        range = context.range;
    Decimal total;
    for (int row = range.first; row < range.end; ++row) {
        const Row current(&data, row, &r.fieldScales());
        const std::optional<Decimal> value = item.expression
            ? Decimal::fromVariant(item.expression(current))
            : current.number(item.field);
        if (value)
            total += *value;
    }
    return total;
}

QString LayoutEngine::textOf(const ItemData &item, const Context &context) const
{
    const Row current(&data, context.row, &r.fieldScales());
    switch (item.kind) {
    case ItemKind::Text:
        // A named text item is replaced by the report's text set of that name when it has one.
        if (!item.name.isEmpty()) {
            if (const auto set = r.textSet(item.name))
                return *set;
        }
        return item.text;
    case ItemKind::Field:
        // Field and expression items stay empty on bands worked out without a valid row.
        if (!current.isValid())
            return QString();
        return item.format.apply(current.value(item.field), current.scaleOf(item.field));
    case ItemKind::Expression:
        if (!current.isValid() || !item.expression)
            return QString();
        return item.format.apply(item.expression(current));
    case ItemKind::Sum:
        return item.format.apply(QVariant::fromValue(sumOf(item, context)));
    case ItemKind::PageNumber:
    case ItemKind::Line:
    case ItemKind::Rect:
        break;
    }
    return QString();
}

// Places every item of the band with its offsets added to x and y on the given page. Text items
// get the height of one line of their own font.
void LayoutEngine::place(const Band &band, const Context &context, double x, double y, int col,
                         int pageIndex)
{
    Page &page = model.m_pages[pageIndex];
    for (const Item &item : band.items()) {
        const ItemData &d = item.data();
        PlacedItem p;
        p.band = band.kind();
        p.groupLevel = context.groupLevel;
        p.row = context.row;
        p.column = col;
        p.name = d.name;
        p.penWidth = d.penWidth;
        p.alignment = d.alignment;
        switch (d.kind) {
        case ItemKind::Line:
            p.kind = PlacedItem::Kind::Line;
            p.rect = QRectF(x + d.x, y + d.y, d.width, d.height);
            break;
        case ItemKind::Rect:
            p.kind = PlacedItem::Kind::Rect;
            p.rect = QRectF(x + d.x, y + d.y, d.width, d.height);
            break;
        default:
            p.kind = PlacedItem::Kind::Text;
            p.font = fontOf(band, d);
            p.rect = QRectF(x + d.x, y + d.y, d.width, textHeightMm(p.font));
            if (d.kind == ItemKind::PageNumber)
                pageNumbers.append({pageIndex, page.items.size(), d.text});
            else
                p.text = textOf(d, context);
            break;
        }
        page.items.append(std::move(p));
    }
    if (context.row >= 0)
        lastRowOfPage[size_t(pageIndex)] = qMax(lastRowOfPage[size_t(pageIndex)], context.row);
}

// Appends a page numbered after the existing ones and places the page header when it prints. It
// resets the page's vertical state and opens column 0 below that header.
void LayoutEngine::newPage(int row)
{
    Page page;
    page.number = int(model.m_pages.size()) + 1;
    // Pages of one report hold about as many items each: one growth, no copies.
    if (!model.m_pages.isEmpty())
        page.items.reserve(model.m_pages.constLast().items.size());
    model.m_pages.append(std::move(page));
    lastRowOfPage.push_back(-1);
    double y = top;
    const Band &header = r.pageHeader();
    // The first page gets the header only when headerOnFirstPage() is set.
    if (header.isPrinted() && (page.number > 1 || r.headerOnFirstPage())) {
        place(header, Context{row, -1, Run{0, rows}}, left, y, 0);
        y += heightOf(header);
    }
    lowest = y;
    pageStart = y;
    columnTop = y;
    column = 0;
    openColumn(row);
}

// Starts the current column at columnTop and places the column header in it when it prints.
void LayoutEngine::openColumn(int row)
{
    colY = columnTop;
    const Band &header = r.columnHeader();
    if (header.isPrinted()) {
        place(header, Context{row, -1, Run{0, rows}}, columnX(column), colY, column);
        colY += heightOf(header);
    }
    lowest = qMax(lowest, colY);
}

void LayoutEngine::nextColumn(int row)
{
    if (column + 1 < r.columns()) {
        ++column;
        openColumn(row);
    } else {
        newPage(row);
    }
}

void LayoutEngine::placeInColumn(const Band &band, const Context &context)
{
    if (!band.isPrinted())
        return;
    const double h = heightOf(band);
    // A band that does not fit moves to the next column or page. On a fresh column it is placed
    // anyway, even when it overflows, so a band taller than a column cannot start columns without
    // end.
    if (!fitsInColumn(h) && !columnIsFresh())
        nextColumn(context.row);
    place(band, context, columnX(column), colY, column);
    colY += h;
    lowest = qMax(lowest, colY);
}

void LayoutEngine::placeFullWidth(const Band &band, const Context &context)
{
    if (!band.isPrinted())
        return;
    const double h = heightOf(band);
    // Full-width bands start at the lowest point used on the page, below every column.
    if (lowest + h > bottom + 1e-9 && !pageIsFresh())
        newPage(context.row);
    place(band, context, left, lowest, 0);
    lowest += h;
    // Columns restart at column 0 below the full-width band.
    columnTop = colY = lowest;
    column = 0;
}

ReportModel LayoutEngine::run()
{
    model.m_title = r.title();
    // With no rows and printIfEmpty() off, the model has no pages, so isEmpty() is true.
    if (rows == 0 && !r.printIfEmpty())
        return std::move(model);

    const PageSetup &setup = r.page();
    const bool continuous = setup.isContinuous();
    paper = setup.paperSizeMm();
    const QMarginsF m = setup.marginsMm();
    left = m.left();
    top = m.top();
    footerHeight = heightOf(r.pageFooter());
    // The page footer's height is kept free at the foot of each page; continuous pages never
    // break.
    bottom = continuous ? Unlimited : paper.height() - m.bottom() - footerHeight;

    findGroups();
    const auto &groups = r.groups();
    const int levels = int(groups.size());
    const Run all{0, rows};

    // Without rows, the first page's header bands are worked out on row -1.
    newPage(rows > 0 ? 0 : -1);
    for (int row = 0; row < rows; ++row) {
        // Keep the group headers that start here with the first detail row.
        int firstNew = levels;
        // Finds the outermost group that starts on this row; every inner group starts with it. For
        // example, if only the inner group of two starts here, firstNew is 1.
        for (int level = 0; level < levels; ++level) {
            if (startsGroup(level, row)) {
                firstNew = level;
                break;
            }
        }
        double together = heightOf(r.detail());
        for (int level = firstNew; level < levels; ++level)
            together += heightOf(groups[size_t(level)].header()) + heightOf(groups[size_t(level)].child());
        // Moves to the next column before the new group headers when they and the first detail row
        // would not fit together, so the headers never end a column alone.
        if (firstNew < levels && !fitsInColumn(together) && !columnIsFresh())
            nextColumn(row);

        for (int level = firstNew; level < levels; ++level) {
            const Context context{row, level, groupRun(level, row)};
            placeInColumn(groups[size_t(level)].header(), context);
            placeInColumn(groups[size_t(level)].child(), context);
        }
        // The detail's sums cover the innermost group's run, or all rows when there are no groups.
        placeInColumn(r.detail(), Context{row, -1, levels > 0 ? groupRun(levels - 1, row) : all});
        // Footers close inner groups before outer ones.
        for (int level = levels - 1; level >= 0; --level) {
            if (endsGroup(level, row))
                placeInColumn(groups[size_t(level)].footer(), Context{row, level, groupRun(level, row)});
        }
    }
    // With no rows the summary is worked out on row -1.
    placeFullWidth(r.summary(), Context{rows - 1, -1, all});

    if (continuous) {
        // A continuous sheet ends below its content plus footer and margin, so the footer placed
        // below lands exactly at lowest.
        paper.setHeight(lowest + footerHeight + m.bottom());
        bottom = lowest;
    }
    const Band &footer = r.pageFooter();
    const int pageCount = int(model.m_pages.size());
    if (footer.isPrinted()) {
        for (int i = 0; i < pageCount; ++i) {
            // Pages without any data row use the last row for their footer.
            const int row = lastRowOfPage[size_t(i)] >= 0 ? lastRowOfPage[size_t(i)] : rows - 1;
            place(footer, Context{row, -1, all}, left, paper.height() - m.bottom() - footerHeight, 0, i);
        }
    }
    for (const PageNumberSlot &slot : pageNumbers) {
        QString text = slot.pattern;
        // A pattern "Page %1 of %2" on the second of five pages becomes "Page 2 of 5".
        text.replace(QLatin1String("%1"), QString::number(slot.page + 1));
        text.replace(QLatin1String("%2"), QString::number(pageCount));
        model.m_pages[slot.page].items[slot.item].text = text;
    }

    model.m_paper = paper;
    QPageSize size = setup.pageSize();
    QPageLayout::Orientation orientation = setup.orientation();
    if (continuous) {
        // A continuous sheet gets an exact custom size of the laid-out paper, always in portrait.
        size = QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        orientation = QPageLayout::Portrait;
    }
    model.m_layout = QPageLayout(size, orientation, m, QPageLayout::Millimeter);
    // Full-page mode makes coordinates count from the sheet's corner, as the item rectangles do.
    model.m_layout.setMode(QPageLayout::FullPageMode);
    return std::move(model);
}

QStringList Page::texts() const
{
    QStringList out;
    for (const PlacedItem &item : items) {
        if (item.kind == PlacedItem::Kind::Text)
            out << item.text;
    }
    return out;
}

QStringList Page::texts(BandKind band) const
{
    QStringList out;
    for (const PlacedItem &item : items) {
        if (item.kind == PlacedItem::Kind::Text && item.band == band)
            out << item.text;
    }
    return out;
}

ReportModel ReportModel::build(const Report &report, const DataSource &data)
{
    return LayoutEngine(report, data).run();
}

QStringList ReportModel::texts(BandKind band) const
{
    QStringList out;
    for (const Page &page : m_pages)
        out << page.texts(band);
    return out;
}

QStringList ReportModel::allTexts() const
{
    QStringList out;
    for (const Page &page : m_pages)
        out << page.texts();
    return out;
}

// Matches text items by name on every page, in placing order.
QStringList ReportModel::textsOf(const QString &name) const
{
    QStringList out;
    for (const Page &page : m_pages) {
        for (const PlacedItem &item : page.items) {
            if (item.kind == PlacedItem::Kind::Text && item.name == name)
                out << item.text;
        }
    }
    return out;
}

} // namespace report
