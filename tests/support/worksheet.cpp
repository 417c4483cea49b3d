/*
 * Walks the file as a chain of records, each a little-endian 16-bit type and body length followed
 * by the body, keeping the cells of two record types by (row, column).
 */
#include "tests/support/worksheet.h"

#include <QFile>
#include <QStringDecoder>

namespace testsupport {

WorksheetCells readWorksheet(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    auto word = [&data](qsizetype at) { return int(quint8(data[at]) | (quint8(data[at + 1]) << 8)); };
    QStringDecoder decoder("GB2312");
    WorksheetCells cells;
    for (qsizetype pos = 0; pos + 4 <= data.size();) {
        const int type = word(pos);
        const int length = word(pos + 2);
        const qsizetype body = pos + 4;
        // Type 0x0204 holds row, column, the text's byte count at body+6 and GB2312 text from
        // body+8; type 0x0201 records a blank cell.
        if (type == 0x0204)
            cells.insert({word(body), word(body + 2)}, decoder.decode(data.mid(body + 8, word(body + 6))));
        else if (type == 0x0201)
            cells.insert({word(body), word(body + 2)}, QString());
        pos = body + length;
    }
    return cells;
}

} // namespace testsupport
