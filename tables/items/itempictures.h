#pragma once
// The pictures of the charge items in table x_tpb, at most one per item name,
// always stored JPEG-encoded at the picture's own size, whatever format it was
// read from; and the preview file "00v.jpg" the picture windows show.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace db {
class Database;
}

namespace tables {

class ItemPictures
{
public:
    explicit ItemPictures(db::Database &database);

    // Replaces the item's picture with this one, JPEG-encoded and unscaled, in
    // one transaction (the caller's, when one is open).
    void store(const QString &itemName, const QImage &picture);
    // Deletes the item's picture row.
    void remove(const QString &itemName);
    // The stored bytes, empty when the item has no picture.
    QByteArray storedBytes(const QString &itemName) const;
    // The stored picture decoded; null when there is none or it cannot be read.
    QImage load(const QString &itemName) const;

    // Writes the item's picture as JPEG to the preview file (replacing an
    // older one). False, with no file written, when the item has no readable
    // picture or the file cannot be written.
    bool writePreview(const QString &itemName, const QString &fileName = previewFileName()) const;

    // Reads a picture file in any format Qt reads, the format taken from the
    // content. Null when it cannot be read.
    static QImage readFile(const QString &fileName);
    static QImage decode(const QByteArray &bytes);
    // JPEG with the encoder's default settings, unscaled.
    static QByteArray toJpeg(const QImage &picture);
    // "00v.jpg" beside the program, or in the user's cache folder when the
    // program's folder is not writable.
    static QString previewFileName();

private:
    db::Database &m_db;
};

} // namespace tables
