#pragma once
// The model behind the table map's thumbnail grid: one row per table of the
// last reload or search, its caption ("A01 大厅") and the picture of its
// state. The pictures are "pic/wr.bmp" (free), "pic/yd.bmp" (reserved) and
// "pic/yr.bmp" (any other state) beside the program; where a file is
// missing, a picture drawn here stands in for it.

#include "tables/tablemap.h"

#include <QAbstractListModel>
#include <QImage>

namespace tables {

class TablePictures
{
public:
    // Loads the pictures from the "pic" folder in `folder`.
    explicit TablePictures(const QString &folder = QString());
    const QImage &forState(const QString &fjzt) const;
    // The file name a state's picture is read from: wr.bmp, yd.bmp or yr.bmp.
    static QString fileFor(const QString &fjzt);
    // The stand-in drawn when the file is missing.
    static QImage drawn(const QString &fjzt);

private:
    QImage m_free, m_reserved, m_occupied;
};

class TableMapModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { NumberRole = Qt::UserRole + 1, StateRole, TypeRole };

    explicit TableMapModel(QObject *parent = nullptr, const QString &pictureFolder = QString());

    void setTables(const QList<MapTable> &tables);
    const QList<MapTable> &tables() const { return m_tables; }
    // The table at a thumbnail index; nullptr past the last one.
    const MapTable *tableAt(int index) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<MapTable> m_tables;
    TablePictures m_pictures;
};

} // namespace tables
