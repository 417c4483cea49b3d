// Decoding the stored picture of an item from any bytes: a picture or a null
// image; a decoded picture encodes to JPEG and decodes again at its size, or,
// beyond what JPEG can hold (65,500 pixels a side), is refused through the
// database error path that the windows and the download report.

#include "core/db/database.h"
#include "fuzz/fuzzinput.h"
#include "tables/items/itempictures.h"

#include <QGuiApplication>
#include <QImageReader>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Bounded decoding, as a picture stored by someone else may claim any size.
    QImageReader::setAllocationLimit(64);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QImage picture = tables::ItemPictures::decode(fuzz::bytes(data, size));
    if (picture.isNull())
        return 0;
    QByteArray jpeg;
    try {
        jpeg = tables::ItemPictures::toJpeg(picture);
    } catch (const db::DbError &) {
        if (picture.width() <= 65500 && picture.height() <= 65500)
            fuzz::fail("JPEG refused for a picture of a size it holds", QString::number(size));
        return 0;
    }
    const QImage again = tables::ItemPictures::decode(jpeg);
    if (again.size() != picture.size())
        fuzz::fail("JPEG of a decoded picture decodes at its size", QString::number(size));
    return 0;
}
