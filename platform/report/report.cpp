/*
 * PageSetup and Item are built with chained setters. Each Band factory fills an ItemData and
 * appends it to a deque, so a returned Item reference stays valid as more items are added. Row
 * pairs a data source, a row index and the report's scale table; it reads values and exact
 * numbers. A Group's key comes from its expression or its field text. Report owns the fixed bands,
 * the groups and the texts set by name. text() falls back to the design text of the first item
 * with that name.
 */
#include "platform/report/report.h"

#include "platform/report/datasource.h"

namespace report {

namespace {

// Millimetres a line of text of this size takes.
double lineHeightMm(double pointSize)
{
    // Points become millimetres (25.4 / 72), then 1.3 times that for the line. At 9 pt this is
    // 3.175 × 1.3 ≈ 4.13 mm.
    return pointSize * 25.4 / 72.0 * 1.3;
}

} // namespace

PageSetup PageSetup::receipt(double widthMm)
{
    // The 297 mm length is nominal, because a continuous page is as long as what is printed on it.
    PageSetup p = custom(widthMm, 297);
    p.m_margins = QMarginsF(3, 5, 3, 5);
    p.m_continuous = true;
    return p;
}

PageSetup PageSetup::custom(double widthMm, double heightMm)
{
    // ExactMatch keeps the given size instead of matching it to the nearest standard paper.
    return PageSetup(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(),
                               QPageSize::ExactMatch));
}

PageSetup &PageSetup::margins(double left, double top, double right, double bottom)
{
    m_margins = QMarginsF(left, top, right, bottom);
    return *this;
}

QSizeF PageSetup::paperSizeMm() const
{
    const QSizeF s = m_size.size(QPageSize::Millimeter);
    // In landscape, A4's 210 × 297 becomes 297 × 210.
    return m_orientation == QPageLayout::Landscape ? s.transposed() : s;
}

PageSetup PageSetup::withLayout(const QPageLayout &layout) const
{
    PageSetup p = *this;
    p.m_size = layout.pageSize();
    p.m_orientation = layout.orientation();
    p.m_margins = layout.margins(QPageLayout::Millimeter);
    return p;
}

bool Row::isValid() const
{
    // An invalid Row gives an invalid QVariant for every field.
    return m_data && m_row >= 0 && m_row < m_data->rowCount();
}

QVariant Row::value(const QString &field) const
{
    return isValid() ? m_data->value(m_row, field) : QVariant();
}

QString Row::text(const QString &field) const
{
    return plainText(value(field), scaleOf(field));
}

std::optional<Decimal> Row::number(const QString &field) const
{
    return Decimal::fromVariant(value(field), scaleOf(field));
}

int Row::scaleOf(const QString &field) const
{
    // The key is lower-cased to match setFieldScale(). A Row without a scale table gives 0.
    return m_scales ? m_scales->value(field.toLower(), 0) : 0;
}

Item &Band::add(ItemData data)
{
    m_items.emplace_back(std::move(data));
    return m_items.back();
}

Item &Band::text(double x, double y, const QString &text)
{
    ItemData d;
    d.kind = ItemKind::Text;
    d.x = x;
    d.y = y;
    d.text = text;
    return add(std::move(d));
}

Item &Band::label(const QString &name, double x, double y, const QString &designText)
{
    // A null design text, which is the default, shows the name. An empty but non-null design text
    // shows nothing.
    return text(x, y, designText.isNull() ? name : designText).name(name);
}

Item &Band::field(double x, double y, const QString &field)
{
    ItemData d;
    d.kind = ItemKind::Field;
    d.x = x;
    d.y = y;
    d.field = field;
    return add(std::move(d));
}

Item &Band::expression(double x, double y, Expression expression)
{
    ItemData d;
    d.kind = ItemKind::Expression;
    d.x = x;
    d.y = y;
    d.expression = std::move(expression);
    return add(std::move(d));
}

Item &Band::sum(double x, double y, const QString &field)
{
    ItemData d;
    d.kind = ItemKind::Sum;
    d.x = x;
    d.y = y;
    d.field = field;
    return add(std::move(d));
}

Item &Band::sum(double x, double y, Expression expression)
{
    ItemData d;
    d.kind = ItemKind::Sum;
    d.x = x;
    d.y = y;
    d.expression = std::move(expression);
    return add(std::move(d));
}

Item &Band::pageNumber(double x, double y, const QString &pattern)
{
    ItemData d;
    d.kind = ItemKind::PageNumber;
    d.x = x;
    d.y = y;
    d.text = pattern;
    return add(std::move(d));
}

Item &Band::hline(double x, double y, double length)
{
    ItemData d;
    d.kind = ItemKind::Line;
    d.x = x;
    d.y = y;
    // A horizontal line keeps its length in width; the vertical one below keeps it in height.
    d.width = length;
    return add(std::move(d));
}

Item &Band::vline(double x, double y, double length)
{
    ItemData d;
    d.kind = ItemKind::Line;
    d.x = x;
    d.y = y;
    d.height = length;
    return add(std::move(d));
}

Item &Band::rect(double x, double y, double width, double height)
{
    ItemData d;
    d.kind = ItemKind::Rect;
    d.x = x;
    d.y = y;
    d.width = width;
    d.height = height;
    return add(std::move(d));
}

double Band::heightMm(double pointSize) const
{
    // A given height wins, even if items reach further down.
    if (m_height > 0)
        return m_height;
    double bottom = 0;
    for (const Item &item : m_items) {
        const ItemData &d = item.data();
        switch (d.kind) {
        case ItemKind::Line:
        case ItemKind::Rect:
            // A line or box reaches its height plus the pen width. A horizontal line at y 5 with
            // the default pen reaches 5.2.
            bottom = qMax(bottom, d.y + d.height + d.penWidth);
            break;
        default:
            // A text item reaches one line below its y at its own size, or at the report's size
            // when it has none. At y 1 with 9 pt, it reaches about 5.13.
            bottom = qMax(bottom, d.y + lineHeightMm(d.pointSize > 0 ? d.pointSize : pointSize));
            break;
        }
    }
    return bottom;
}

Group::Group(const QString &field, Expression key) : m_field(field), m_key(std::move(key)) {}

QString Group::keyOf(const Row &row) const
{
    // The key expression, when set, replaces the field. Its result is printed without a field
    // scale.
    if (m_key)
        return plainText(m_key(row));
    return row.text(m_field);
}

Report::Report()
{
    // The families are tried in order, so a machine without the first font uses the next one it
    // has.
    m_font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                        QStringLiteral("Noto Sans CJK SC")});
    m_font.setPointSizeF(9);
}

void Report::setColumns(int count, double spacingMm)
{
    // Counts below 1 become 1, and negative spacing becomes 0.
    m_columns = qMax(1, count);
    m_columnSpacing = qMax(0.0, spacingMm);
}

void Report::setFieldScale(const QString &field, int decimals)
{
    m_scales.insert(field.toLower(), decimals);
}

Group &Report::addGroup(const QString &field)
{
    m_groups.emplace_back(field, Expression());
    return m_groups.back();
}

Group &Report::addGroup(Expression key)
{
    m_groups.emplace_back(QString(), std::move(key));
    return m_groups.back();
}

std::optional<QString> Report::textSet(const QString &name) const
{
    const auto it = m_texts.constFind(name);
    if (it == m_texts.constEnd())
        return std::nullopt;
    return *it;
}

QString Report::text(const QString &name) const
{
    // A text set to an empty string still wins over the design text.
    if (const auto set = textSet(name))
        return *set;
    const auto search = [&name](const Band &band) -> std::optional<QString> {
        for (const Item &item : band.items()) {
            if (item.data().name == name)
                return item.data().text;
        }
        return std::nullopt;
    };
    // The fixed bands are searched first, then each group's header, child and footer in the order
    // the groups were added. The first item with the name wins, and an unknown name gives empty
    // text.
    for (const Band *band : {&m_pageHeader, &m_columnHeader, &m_detail, &m_summary, &m_pageFooter}) {
        if (const auto t = search(*band))
            return *t;
    }
    for (const Group &g : m_groups) {
        for (const Band *band : {&g.header(), &g.child(), &g.footer()}) {
            if (const auto t = search(*band))
                return *t;
        }
    }
    return QString();
}

} // namespace report
