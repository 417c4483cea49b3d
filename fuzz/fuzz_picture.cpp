// Decoding the stored picture of an item from any bytes: a picture or a null
// image, and a decoded picture encodes to JPEG and decodes again at its size.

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
    const QImage again = tables::ItemPictures::decode(tables::ItemPictures::toJpeg(picture));
    if (again.size() != picture.size())
        fuzz::fail("JPEG of a decoded picture decodes at its size", QString::number(size));
    return 0;
}
