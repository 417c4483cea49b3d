#pragma once
// A table of texts written straight into a worksheet file (.xls): a bare BIFF
// cell stream of a begin-of-file record, one record per cell and an
// end-of-file record, with no workbook globals, fonts or formats. Spreadsheet
// programs open it as one sheet. Texts are stored in a legacy code page
// (GB2312 unless another is named); empty texts become blank cells.
//
// Record layout (little-endian words; each record is type, length, data):
//   begin of file  09 08 08 00 | 00 00 10 00 00 00 00 00
//   text cell      04 02 n+8   | row col 00 00 n | n bytes of text
//   blank cell     01 02 06 00 | row col 17 00
//   end of file    0A 00 00 00
//
// Row, column and text length are 16-bit fields. A table that does not fit
// them (more than 65536 rows or columns, a text of more than 65527 bytes) is
// refused as a whole before anything is written.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

// The cells of one row, and the rows of a sheet. Rows may differ in length;
// by convention row 0 holds the column titles.
using TColDatas = QStringList;
using TRowDatas = QList<TColDatas>;

class TExport2Excel
{
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 65536;
    static constexpr int MaxTextBytes = 0xFFFF - 8;

    explicit TExport2Excel(const QByteArray &encoding = QByteArrayLiteral("GB2312"));

    // Writes the rows into the file, replacing a file of that name. The new
    // file takes the old one's place only once it is complete, so a failure
    // leaves no partial file behind. False on failure; see errorString().
    bool ExportToFile(const TRowDatas &rows, const QString &fileName);
    // Writes the rows to an open device.
    bool write(const TRowDatas &rows, QIODevice &device);

    QString errorString() const { return m_error; }

private:
    bool checkFits(const TRowDatas &rows);
    bool WriteXlsRows(QIODevice &device);
    void WriteBof();
    void WriteEof();
    void WriteLabelCell(const QByteArray &text);
    void WriteBlankCell();
    void putWord(quint16 value);

    QByteArray m_encoding;
    quint16 m_col = 0;
    quint16 m_row = 0;
    QByteArray m_buffer;
    QList<QList<QByteArray>> m_encoded;
    QString m_error;
};

// Writes the rows into a worksheet file (see TExport2Excel). False when the
// table does not fit the format or the file cannot be written; the reason
// goes to *error when given.
bool ExportRowsToXls(const TRowDatas &rows, const QString &fileName, QString *error = nullptr);

// The name a chosen file is written under: ".xls" appended unless the name
// ends in it already (in any case).
QString xlsFileName(const QString &chosen);
