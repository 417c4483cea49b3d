// The worksheet writer on any table of texts: it writes or refuses the whole
// table, and what it writes is a well-formed record stream holding every
// non-empty cell in order.

#include "fuzz/fuzzinput.h"
#include "platform/xls/xlswriter.h"

#include <QBuffer>

namespace {

// Rows split at 0x0A, cells at 0x09, as the bytes come.
TRowDatas rowsOf(const QString &text)
{
    TRowDatas rows;
    for (const QString &line : text.split(QChar(0x0A)))
        rows << line.split(QChar(0x09));
    return rows;
}

quint16 word(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b[at])) | quint16(quint8(b[at + 1]) << 8);
}

// Walks the records; answers the number of cells, or -1 when malformed.
int cellsIn(const QByteArray &stream)
{
    qsizetype at = 0;
    int cells = 0;
    bool ended = false;
    while (at + 4 <= stream.size()) {
        const quint16 type = word(stream, at);
        const quint16 length = word(stream, at + 2);
        at += 4;
        if (at + length > stream.size())
            return -1;
        if (type == 0x0204 || type == 0x0201)
            ++cells;
        at += length;
        if (type == 0x000A) {
            ended = true;
            break;
        }
    }
    return ended && at == stream.size() ? cells : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::text(data, size);
    const TRowDatas rows = rowsOf(text);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TExport2Excel writer;
    if (!writer.write(rows, buffer)) {
        if (buffer.size() != 0)
            fuzz::fail("a refused table left bytes behind", text);
        return 0;
    }
    int expected = 0;
    for (const TColDatas &row : rows)
        expected += int(row.size());
    if (cellsIn(buffer.data()) != expected)
        fuzz::fail("record stream with every cell", text);
    return 0;
}
