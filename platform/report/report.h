#pragma once
// The description of a band report: page set-up, bands and the items placed
// on them in millimetres. Build it once, fill its labels before each preview,
// and let ReportModel lay it out over a DataSource.
//
//   report::Report r;
//   r.setPage(report::PageSetup::a4().margins(8, 10, 8, 10));
//   r.pageHeader().text(70, 2, "Daily report").pointSize(15);
//   r.pageHeader().label("printedOn", 150, 2, "date");
//   r.addGroup("category").footer().height(6).sum(120, 1, "amount").format(report::Format::fixed(2));
//   r.detail().height(6).field(5, 1, "name").width(60);
//   r.summary().pageNumber(170, 2, "Page %1 of %2");
//   r.setText("printedOn", "2024-05-01");

#include "platform/decimal/decimal.h"
#include "platform/report/format.h"

#include <QFont>
#include <QHash>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <deque>
#include <functional>
#include <optional>

namespace report {

class DataSource;

// Paper, orientation and margins. A continuous page (receipt roll) has no
// page breaks: it is as long as what is printed on it.
class PageSetup
{
public:
    PageSetup() : PageSetup(QPageSize(QPageSize::A4)) {}
    explicit PageSetup(const QPageSize &size) : m_size(size) {}

    static PageSetup a4() { return PageSetup(QPageSize(QPageSize::A4)); }
    // 182 x 257 mm, the B5 that printer drivers offer.
    static PageSetup b5() { return PageSetup(QPageSize(QPageSize::JisB5)); }
    // A receipt roll of the given width, margins 3 mm at the sides, 5 mm above and below.
    static PageSetup receipt(double widthMm = 80);
    static PageSetup custom(double widthMm, double heightMm);

    PageSetup &portrait() { m_orientation = QPageLayout::Portrait; return *this; }
    PageSetup &landscape() { m_orientation = QPageLayout::Landscape; return *this; }
    PageSetup &orientation(QPageLayout::Orientation o) { m_orientation = o; return *this; }
    PageSetup &margins(double left, double top, double right, double bottom);
    PageSetup &leftMargin(double mm) { m_margins.setLeft(mm); return *this; }
    PageSetup &continuous(bool on = true) { m_continuous = on; return *this; }

    QPageSize pageSize() const { return m_size; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    QMarginsF marginsMm() const { return m_margins; }
    bool isContinuous() const { return m_continuous; }
    // Width and height of the sheet as it lies, in millimetres.
    QSizeF paperSizeMm() const;

    // The same set-up with paper, orientation and margins taken from a page layout.
    PageSetup withLayout(const QPageLayout &layout) const;

private:
    QPageSize m_size;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_margins{10, 10, 10, 10};
    bool m_continuous = false;
};

enum class BandKind {
    PageHeader,   // top of every page (of the first one only if allowed)
    ColumnHeader, // top of every column of every page
    GroupHeader,  // where a group's value changes
    GroupChild,   // right below its group header
    Detail,       // once per row
    GroupFooter,  // after a group's last row
    Summary,      // once, after the last row
    PageFooter,   // bottom of every page (of the last one only if allowed)
};

// The rows an expression sees: the current row of the data, with numbers read
// exactly (honouring the report's field scales).
class Row
{
public:
    Row() = default;
    Row(const DataSource *data, int row, const QHash<QString, int> *scales)
        : m_data(data), m_row(row), m_scales(scales) {}

    int index() const { return m_row; }
    bool isValid() const;
    QVariant value(const QString &field) const;
    // The value's own text.
    QString text(const QString &field) const;
    // The value as an exact number; none for null or unreadable values.
    std::optional<Decimal> number(const QString &field) const;
    // As number(), zero when there is none.
    Decimal decimal(const QString &field) const { return number(field).value_or(Decimal()); }
    int scaleOf(const QString &field) const;

private:
    const DataSource *m_data = nullptr;
    int m_row = -1;
    const QHash<QString, int> *m_scales = nullptr;
};

// An expression returns a QVariant; return QVariant::fromValue(Decimal) for
// exact arithmetic, e.g. r.decimal("price") * r.decimal("qty").
using Expression = std::function<QVariant(const Row &)>;

enum class ItemKind { Text, Field, Expression, Sum, PageNumber, Line, Rect };

// Which rows a sum adds up. Auto: in a group's bands the rows of that group,
// in the detail band those of the innermost group, elsewhere every row.
enum class SumScope { Auto, Group, Report };

struct ItemData
{
    ItemKind kind = ItemKind::Text;
    double x = 0;     // mm from the band's left edge
    double y = 0;     // mm from the band's top
    double width = 0; // mm; 0: as wide as the text (text items), length (lines)
    double height = 0;
    QString name;     // for setText()
    QString text;     // design text; the pattern of a page number
    QString field;
    Expression expression;
    Format format;
    SumScope scope = SumScope::Auto;
    Qt::Alignment alignment = Qt::AlignLeft;
    double pointSize = 0; // 0: the report's font
    std::optional<bool> bold;
    QString family;
    double penWidth = 0.2; // mm, lines and boxes
};

class Item
{
public:
    explicit Item(ItemData data) : d(std::move(data)) {}

    Item &name(const QString &name) { d.name = name; return *this; }
    // The text is cut at this width; alignment works within it.
    Item &width(double mm) { d.width = mm; return *this; }
    Item &align(Qt::Alignment a) { d.alignment = a; return *this; }
    Item &alignRight() { return align(Qt::AlignRight); }
    Item &center() { return align(Qt::AlignHCenter); }
    Item &pointSize(double points) { d.pointSize = points; return *this; }
    Item &bold(bool on = true) { d.bold = on; return *this; }
    Item &family(const QString &family) { d.family = family; return *this; }
    Item &format(const Format &format) { d.format = format; return *this; }
    Item &format(const QString &mask) { d.format = Format::mask(mask); return *this; }
    Item &scope(SumScope scope) { d.scope = scope; return *this; }
    Item &pen(double mm) { d.penWidth = mm; return *this; }

    const ItemData &data() const { return d; }

private:
    ItemData d;
};

class Band
{
public:
    explicit Band(BandKind kind) : m_kind(kind) {}

    // Height in mm. Without one a band is as high as its items reach, and a
    // band without height and items is not printed.
    Band &height(double mm) { m_height = mm; return *this; }
    Band &bold(bool on = true) { m_bold = on; return *this; }

    Item &text(double x, double y, const QString &text);
    // A text the caller sets with Report::setText(name, ...) before a preview;
    // it shows its design text until then.
    Item &label(const QString &name, double x, double y, const QString &designText = {});
    Item &field(double x, double y, const QString &field);
    Item &expression(double x, double y, Expression expression);
    Item &sum(double x, double y, const QString &field);
    Item &sum(double x, double y, Expression expression);
    // %1 is the page number, %2 the number of pages.
    Item &pageNumber(double x, double y, const QString &pattern = QStringLiteral("%1"));
    Item &hline(double x, double y, double length);
    Item &vline(double x, double y, double length);
    Item &rect(double x, double y, double width, double height);

    BandKind kind() const { return m_kind; }
    const std::deque<Item> &items() const { return m_items; }
    bool isBold() const { return m_bold; }
    bool isPrinted() const { return m_height > 0 || !m_items.empty(); }
    // The given height, or how far the items reach for a text of `pointSize`.
    double heightMm(double pointSize) const;

private:
    Item &add(ItemData data);

    BandKind m_kind;
    double m_height = 0;
    bool m_bold = false;
    std::deque<Item> m_items;
};

// A group: its header (and the header's child band) print where the key's
// text changes from one row to the next, its footer after the group's last row.
// The rows must come ordered by the key.
class Group
{
public:
    Group(const QString &field, Expression key);

    Band &header() { return m_header; }
    Band &child() { return m_child; }
    Band &footer() { return m_footer; }
    const Band &header() const { return m_header; }
    const Band &child() const { return m_child; }
    const Band &footer() const { return m_footer; }
    QString field() const { return m_field; }
    QString keyOf(const Row &row) const;

private:
    QString m_field;
    Expression m_key;
    Band m_header{BandKind::GroupHeader};
    Band m_child{BandKind::GroupChild};
    Band m_footer{BandKind::GroupFooter};
};

class Report
{
public:
    Report();

    void setTitle(const QString &title) { m_title = title; }
    QString title() const { return m_title; }

    void setPage(const PageSetup &page) { m_page = page; }
    PageSetup &page() { return m_page; }
    const PageSetup &page() const { return m_page; }

    // Detail rows (and group and column header bands) in `count` columns side
    // by side: a column fills from top to bottom, then the next one.
    void setColumns(int count, double spacingMm = 0);
    int columns() const { return m_columns; }
    double columnSpacing() const { return m_columnSpacing; }

    // Whether a report without rows gives a page (with its headers, footers
    // and summary, sums 0) or nothing at all. On by default.
    void setPrintIfEmpty(bool on) { m_printIfEmpty = on; }
    bool printIfEmpty() const { return m_printIfEmpty; }
    // Whether the page header prints on the first page. On by default; the
    // page footer prints on every page.
    void setHeaderOnFirstPage(bool on) { m_headerOnFirstPage = on; }
    bool headerOnFirstPage() const { return m_headerOnFirstPage; }

    // The font of every item that does not set its own; 9 pt by default.
    void setFont(const QFont &font) { m_font = font; }
    QFont font() const { return m_font; }

    // Integer values of this field count 10^-decimals (an amount kept as
    // ten-thousandths: 4). Used by field texts, number formats and sums.
    void setFieldScale(const QString &field, int decimals);
    const QHash<QString, int> &fieldScales() const { return m_scales; }

    Band &pageHeader() { return m_pageHeader; }
    Band &columnHeader() { return m_columnHeader; }
    Band &detail() { return m_detail; }
    Band &summary() { return m_summary; }
    Band &pageFooter() { return m_pageFooter; }
    const Band &pageHeader() const { return m_pageHeader; }
    const Band &columnHeader() const { return m_columnHeader; }
    const Band &detail() const { return m_detail; }
    const Band &summary() const { return m_summary; }
    const Band &pageFooter() const { return m_pageFooter; }

    // Groups nest in the order they are added, the first outermost.
    Group &addGroup(const QString &field);
    Group &addGroup(Expression key);
    const std::deque<Group> &groups() const { return m_groups; }

    // The text of a named item (label or caption); kept until set again.
    void setText(const QString &name, const QString &text) { m_texts.insert(name, text); }
    // The text set for a named item, else its design text.
    QString text(const QString &name) const;
    void resetTexts() { m_texts.clear(); }
    std::optional<QString> textSet(const QString &name) const;

private:
    QString m_title;
    PageSetup m_page;
    int m_columns = 1;
    double m_columnSpacing = 0;
    bool m_printIfEmpty = true;
    bool m_headerOnFirstPage = true;
    QFont m_font;
    QHash<QString, int> m_scales;
    Band m_pageHeader{BandKind::PageHeader};
    Band m_columnHeader{BandKind::ColumnHeader};
    Band m_detail{BandKind::Detail};
    Band m_summary{BandKind::Summary};
    Band m_pageFooter{BandKind::PageFooter};
    std::deque<Group> m_groups;
    QHash<QString, QString> m_texts;
};

} // namespace report
