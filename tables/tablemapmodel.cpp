#include "tables/tablemapmodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPainterPath>

namespace tables {

namespace {
constexpr int PictureSize = 96;
} // namespace

TablePictures::TablePictures(const QString &folder)
{
    // An empty folder means the program's own directory, so a default-constructed TablePictures
    // reads "<program dir>/pic".
    const QString base = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    const QDir pic(QDir(base).filePath(QStringLiteral("pic")));
    auto load = [&pic](const QString &state) {
        QImage image(pic.filePath(fileFor(state)));
        // A missing or unreadable file gives a null QImage, and the drawn picture of the same
        // state is used instead.
        return image.isNull() ? drawn(state) : image;
    };
    m_free = load(stateText(TableState::Free));
    m_reserved = load(stateText(TableState::Reserved));
    m_occupied = load(stateText(TableState::Occupied));
}

QString TablePictures::fileFor(const QString &fjzt)
{
    const std::optional<TableState> s = stateFromText(fjzt);
    if (s == TableState::Free)
        return QStringLiteral("wr.bmp");
    if (s == TableState::Reserved)
        return QStringLiteral("yd.bmp");
    // Any other text, including one stateFromText cannot parse, falls to the occupied file, as
    // forState falls to m_occupied.
    return QStringLiteral("yr.bmp");
}

const QImage &TablePictures::forState(const QString &fjzt) const
{
    const std::optional<TableState> s = stateFromText(fjzt);
    if (s == TableState::Free)
        return m_free;
    if (s == TableState::Reserved)
        return m_reserved;
    return m_occupied;
}

// A round table with four chairs seen from above, on a tile in the state's
// colour: green free, amber reserved, red occupied (with plates on the table).
QImage TablePictures::drawn(const QString &fjzt)
{
    const std::optional<TableState> s = stateFromText(fjzt);
    QColor tile(0x3c, 0x9a, 0x5f);
    // Green is the start; an unrecognised state gets red, like an occupied one.
    if (s == TableState::Reserved)
        tile = QColor(0xe0, 0x9a, 0x1e);
    else if (s != TableState::Free)
        tile = QColor(0xc8, 0x3a, 0x32);

    QImage image(PictureSize, PictureSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, PictureSize);
    g.setColorAt(0, tile.lighter(125));
    g.setColorAt(1, tile.darker(115));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2, 2, PictureSize - 4, PictureSize - 4), 14, 14);

    const QPointF c(PictureSize / 2.0, PictureSize / 2.0);
    p.setBrush(QColor(255, 255, 255, 200));
    const double chair = 15, offset = 31;
    // Chairs of 15 pixels are centred 31 from the middle: the top one spans 9.5 to 24.5, just
    // outside the table's edge at 48 - 22 = 26.
    for (const QPointF d : {QPointF(0, -offset), QPointF(0, offset), QPointF(-offset, 0), QPointF(offset, 0)})
        p.drawRoundedRect(QRectF(c + d - QPointF(chair / 2, chair / 2), QSizeF(chair, chair)), 4, 4);
    p.setBrush(QColor(0xfa, 0xf3, 0xe6));
    p.setPen(QPen(QColor(0x6b, 0x4a, 0x2b), 2));
    p.drawEllipse(c, 22, 22);
    // Plates for occupied and for an unrecognised state, matching the red tile; reserved gets a
    // tick; free stays bare.
    if (s == TableState::Occupied || !s) {
        p.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), 1));
        p.setBrush(Qt::white);
        for (const QPointF d : {QPointF(-9, -7), QPointF(9, -7), QPointF(0, 9)})
            p.drawEllipse(c + d, 6, 6);
    } else if (s == TableState::Reserved) {
        p.setPen(QPen(QColor(0xb0, 0x30, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-8, 0), c + QPointF(-2, 7));
        p.drawLine(c + QPointF(-2, 7), c + QPointF(10, -8));
    }
    return image;
}

TableMapModel::TableMapModel(QObject *parent, const QString &pictureFolder)
    : QAbstractListModel(parent), m_pictures(pictureFolder)
{
}

void TableMapModel::setTables(const QList<MapTable> &tables)
{
    // A reset rather than row inserts: views drop their indexes and selections, and pointers taken
    // from tableAt become stale.
    beginResetModel();
    m_tables = tables;
    endResetModel();
}

const MapTable *TableMapModel::tableAt(int index) const
{
    return index >= 0 && index < m_tables.size() ? &m_tables.at(index) : nullptr;
}

int TableMapModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tables.size());
}

QVariant TableMapModel::data(const QModelIndex &index, int role) const
{
    const MapTable *t = tableAt(index.row());
    if (!t || index.parent().isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return t->caption();
    case Qt::DecorationRole:
        return m_pictures.forState(t->fjzt);
    case Qt::ToolTipRole:
        return QStringLiteral("双击可以录入餐台消费明细");
    case NumberRole:
        // Number and type are trimmed, while StateRole hands back fjzt as stored, the same text
        // the picture is chosen by.
        return t->fjh.trimmed();
    case StateRole:
        return t->fjzt;
    case TypeRole:
        return t->ftlx.trimmed();
    default:
        return QVariant();
    }
}

} // namespace tables
