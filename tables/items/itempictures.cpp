/*
 * Moves item pictures between QImage, JPEG bytes in x_tpb keyed by the trimmed item name, and a
 * preview file on disk. store encodes first and then swaps the row by a delete and an insert under
 * one transaction guard. load reads the bytes back through storedBytes and decode, and
 * writePreview passes what load gives to a JPEG writer on a QSaveFile. A failed encode surfaces as
 * db::DbError; a failed read surfaces as a null image.
 */
#include "tables/items/itempictures.h"
#include "core/globalsettings.h"
#include "core/db/query.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace tables {

ItemPictures::ItemPictures(db::Database &database) : m_db(database) {}

QByteArray ItemPictures::toJpeg(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArrayLiteral("jpg"));
    if (!writer.write(picture))
        throw db::DbError(QStringLiteral("图片无法保存为JPEG格式：%1").arg(writer.errorString()));
    return bytes;
}

QImage ItemPictures::decode(const QByteArray &bytes)
{
    // Empty bytes give a null image at once, which is what load returns for an item with no row.
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Orientation metadata is not applied, so the decoded image keeps the stored pixel layout.
    reader.setAutoTransform(false);
    return reader.read();
}

QImage ItemPictures::readFile(const QString &fileName)
{
    QImageReader reader(fileName);
    // The format is sniffed from the bytes, so a file whose extension does not match its content
    // still reads.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

QString ItemPictures::previewFileName()
{
    return TGlobal::previewFileName();
}

void ItemPictures::store(const QString &itemName, const QImage &picture)
{
    // Encoding happens before the transaction opens, so a picture the JPEG writer refuses throws
    // before the old row is deleted.
    const QByteArray jpeg = toJpeg(picture);
    const QString name = itemName.trimmed();
    db::TransactionGuard tx(m_db);
    db::Query q(m_db);
    // Deleting before inserting keeps at most one row per name; both statements run under the same
    // guard and are committed together.
    q.setSql(QStringLiteral("delete from x_tpb where xmmc= :xmmc "));
    q.setParam(QStringLiteral("xmmc"), name);
    q.exec();
    q.setSql(QStringLiteral("insert into x_tpb(xmmc,tp) values(:xmmc,:tp)"));
    q.setParam(QStringLiteral("xmmc"), name);
    q.setParam(QStringLiteral("tp"), jpeg);
    q.exec();
    tx.commit();
}

void ItemPictures::remove(const QString &itemName)
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("delete from x_tpb where xmmc= :xmmc "));
    q.setParam(QStringLiteral("xmmc"), itemName.trimmed());
    q.exec();
}

QByteArray ItemPictures::storedBytes(const QString &itemName) const
{
    db::Query q(m_db);
    q.setSql(QStringLiteral("select * from x_tpb where xmmc= :xmmc "));
    q.setParam(QStringLiteral("xmmc"), itemName.trimmed());
    q.open();
    // An item with no row gives empty bytes, which decode turns into a null image.
    return q.isEmpty() ? QByteArray() : q.value(QStringLiteral("tp")).toByteArray();
}

QImage ItemPictures::load(const QString &itemName) const
{
    return decode(storedBytes(itemName));
}

bool ItemPictures::writePreview(const QString &itemName, const QString &fileName) const
{
    const QImage picture = load(itemName);
    if (picture.isNull())
        return false;
    // QSaveFile replaces fileName only on commit, so a failed encode followed by cancelWriting
    // leaves any older preview in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, QByteArrayLiteral("jpg"));
    if (!writer.write(picture)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace tables
