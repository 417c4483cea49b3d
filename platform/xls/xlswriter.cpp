/*
 * Turns a table of strings into a minimal worksheet file in two passes. checkFits validates the
 * table against the format's 16-bit limits and encodes every cell into m_encoded. WriteXlsRows
 * then builds the whole record stream in m_buffer from those bytes alone and hands it to the
 * device in one write. Both write and ExportToFile clear m_error and run checkFits first, because
 * WriteXlsRows never looks at the rows themselves. m_row and m_col hold the cell position that
 * each cell record carries.
 */
#include "platform/xls/xlswriter.h"

#include <QIODevice>
#include <QSaveFile>
#include <QStringEncoder>

namespace {
constexpr quint16 RecordBof = 0x0809;
constexpr quint16 RecordLabel = 0x0204;
constexpr quint16 RecordBlank = 0x0201;
constexpr quint16 RecordEof = 0x000A;
constexpr quint16 DocumentWorksheet = 0x0010;
constexpr quint16 BlankCellFormat = 0x0017;
} // namespace

TExport2Excel::TExport2Excel(const QByteArray &encoding) : m_encoding(encoding) {}

bool TExport2Excel::checkFits(const TRowDatas &rows)
{
    // Emptied before any check, so a refused table leaves no rows from an earlier call behind.
    m_encoded.clear();
    if (rows.size() > MaxRows) {
        m_error = QStringLiteral("%1 rows do not fit a worksheet of at most %2 rows").arg(rows.size()).arg(MaxRows);
        return false;
    }
    // The encoder is named by m_encoding and made once for the whole table; it is invalid when Qt
    // cannot encode under that name.
    QStringEncoder encoder(m_encoding.constData());
    if (!encoder.isValid()) {
        m_error = QStringLiteral("the text encoding %1 is not available").arg(QString::fromLatin1(m_encoding));
        return false;
    }
    m_encoded.reserve(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const TColDatas &row = rows.at(r);
        if (row.size() > MaxColumns) {
            m_error = QStringLiteral("row %1 has %2 cells; a worksheet holds at most %3 columns")
                          .arg(r + 1).arg(row.size()).arg(MaxColumns);
            return false;
        }
        QList<QByteArray> cells;
        cells.reserve(row.size());
        for (qsizetype c = 0; c < row.size(); ++c) {
            // The limit is checked on the encoded bytes rather than on the characters, because the
            // record's length field counts bytes and a multi-byte code page gives more bytes than
            // characters.
            QByteArray bytes = encoder.encode(row.at(c));
            // MaxTextBytes is 65527, so the record length n + 8 in WriteLabelCell is at most 65535
            // and still fits its 16-bit word.
            if (bytes.size() > MaxTextBytes) {
                m_error = QStringLiteral("the text in row %1, column %2 is longer than %3 bytes")
                              .arg(r + 1).arg(c + 1).arg(MaxTextBytes);
                return false;
            }
            cells << bytes;
        }
        m_encoded << cells;
    }
    return true;
}

void TExport2Excel::putWord(quint16 value)
{
    // Low byte first, so the little-endian layout holds: 0x0809 goes out as the bytes 09 08.
    m_buffer.append(char(value & 0xFF));
    m_buffer.append(char(value >> 8));
}

void TExport2Excel::WriteBof()
{
    putWord(RecordBof);
    // The record length: the four data words that follow it, 4 × 2 = 8 bytes.
    putWord(8);
    putWord(0);                  // version
    putWord(DocumentWorksheet);
    putWord(0);
    putWord(0);
}

void TExport2Excel::WriteEof()
{
    putWord(RecordEof);
    putWord(0);
}

void TExport2Excel::WriteLabelCell(const QByteArray &text)
{
    // checkFits keeps n at or below MaxTextBytes, so neither this cast nor n + 8 can wrap.
    const auto n = quint16(text.size());
    putWord(RecordLabel);
    putWord(quint16(n + 8));
    putWord(m_row);
    putWord(m_col);
    putWord(0);                  // cell format
    putWord(n);
    m_buffer.append(text);
}

void TExport2Excel::WriteBlankCell()
{
    putWord(RecordBlank);
    // Six bytes of data: the row, column and format words.
    putWord(6);
    putWord(m_row);
    putWord(m_col);
    putWord(BlankCellFormat);
}

bool TExport2Excel::WriteXlsRows(QIODevice &device)
{
    m_buffer.clear();
    WriteBof();
    m_row = 0;
    m_col = 0;
    // checkFits() guarantees that the counters never pass 65535 while a cell
    // is written; they may wrap only after the last row, when nothing follows.
    for (const QList<QByteArray> &row : std::as_const(m_encoded)) {
        for (const QByteArray &text : row) {
            // An empty text becomes a blank record instead of a label of length 0.
            if (text.isEmpty())
                WriteBlankCell();
            else
                WriteLabelCell(text);
            ++m_col;
        }
        ++m_row;
        m_col = 0;
    }
    WriteEof();
    // One write of the whole buffer; a short write counts as a failure, and the buffer is freed in
    // either case.
    const qint64 written = device.write(m_buffer);
    const bool complete = written == m_buffer.size();
    m_buffer.clear();
    if (!complete) {
        m_error = device.errorString();
        return false;
    }
    return true;
}

bool TExport2Excel::write(const TRowDatas &rows, QIODevice &device)
{
    m_error.clear();
    if (!checkFits(rows))
        return false;
    return WriteXlsRows(device);
}

bool TExport2Excel::ExportToFile(const TRowDatas &rows, const QString &fileName)
{
    m_error.clear();
    if (!checkFits(rows))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    if (!WriteXlsRows(file)) {
        // Discards the temporary file, so the file already under that name stays as it was.
        file.cancelWriting();
        return false;
    }
    // The finished file replaces the old one only here, and this step can still fail.
    if (!file.commit()) {
        m_error = file.errorString();
        return false;
    }
    return true;
}

bool ExportRowsToXls(const TRowDatas &rows, const QString &fileName, QString *error)
{
    TExport2Excel writer;
    const bool ok = writer.ExportToFile(rows, fileName);
    // The reason is copied only when the caller passed somewhere to put it.
    if (!ok && error)
        *error = writer.errorString();
    return ok;
}

QString xlsFileName(const QString &chosen)
{
    static const QLatin1String suffix(".xls");
    // The comparison ignores case: "a.XLS" stays as it is, "a" becomes "a.xls", and "a.xlsx"
    // becomes "a.xlsx.xls".
    return chosen.endsWith(suffix, Qt::CaseInsensitive) ? chosen : chosen + suffix;
}
