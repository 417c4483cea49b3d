#pragma once
// A report laid out over its data: pages of positioned texts, lines and boxes
// in millimetres, with every field, sum and page number already worked out.
// Nothing is painted here (see reportpainter.h), so the pages can be checked
// as they are.

#include "platform/report/report.h"

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace report {

class DataSource;

struct PlacedItem
{
    enum class Kind { Text, Line, Rect };
    Kind kind = Kind::Text;
    BandKind band = BandKind::Detail;
    int groupLevel = -1; // the group of a group band, 0 outermost
    int row = -1;        // the data row the item was worked out on
    int column = 0;      // the column of a column band
    QString name;        // the item's name, if it has one
    // Millimetres from the sheet's top-left corner. Texts: top-left corner,
    // width (0: as wide as the text) and the height of one line.
    QRectF rect;
    QString text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    double penWidth = 0.2; // mm
};

} // namespace report

// Every member moves by its bytes: a growing page moves its items as a block.
Q_DECLARE_TYPEINFO(report::PlacedItem, Q_RELOCATABLE_TYPE);

namespace report {

struct Page
{
    int number = 0; // from 1
    QList<PlacedItem> items;

    // Texts in the order they were placed, of every band or of one kind of band.
    QStringList texts() const;
    QStringList texts(BandKind band) const;
};

class ReportModel
{
public:
    ReportModel() = default;
    static ReportModel build(const Report &report, const DataSource &data);

    QString title() const { return m_title; }
    // The sheet as it lies, in mm; a continuous page is as long as its content.
    QSizeF paperSizeMm() const { return m_paper; }
    // For paint devices: the set-up's paper (a continuous page's real length),
    // orientation and margins.
    QPageLayout pageLayout() const { return m_layout; }

    int pageCount() const { return int(m_pages.size()); }
    bool isEmpty() const { return m_pages.isEmpty(); }
    const QList<Page> &pages() const { return m_pages; }
    const Page &page(int index) const { return m_pages.at(index); }

    // The texts of one kind of band over all pages, in order.
    QStringList texts(BandKind band) const;
    // Every text of every page, in order.
    QStringList allTexts() const;
    // The texts placed by a named item, in order.
    QStringList textsOf(const QString &name) const;

private:
    friend class LayoutEngine;
    QString m_title;
    QSizeF m_paper;
    QPageLayout m_layout;
    QList<Page> m_pages;
};

} // namespace report
