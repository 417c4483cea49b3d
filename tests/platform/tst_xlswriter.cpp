// The worksheet writer: its records byte for byte, the limits of its 16-bit
// fields, and a read-back of the cells through a small BIFF reader.

#include "platform/xls/xlswriter.h"

#include <QBuffer>
#include <QFile>
#include <QMap>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Cells = QMap<QPair<int, int>, QString>;

// Test class run by QTEST_APPLESS_MAIN; each private slot is one test, and a slot with a _data
// partner runs once per row that partner adds.
class TestXlsWriter : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void cellsReadBack();
    void limits_data();
    void limits();
    void refusedTableLeavesFileAlone();
    void replacesExistingFile();
    void unwritablePathFails();
};

// Strips the spaces first, so readable hex such as "09 08 08 00" becomes the raw bytes 0x09 0x08
// 0x08 0x00.
static QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// Record type 0x0809 (little-endian 09 08) with an 8-byte body; readCells requires it first, with
// length 8 and the word 0x0010 at body offset 2.
static const char *Bof = "09 08 08 00 00 00 10 00 00 00 00 00";
// Record type 0x000A with an empty body; readCells requires it to end the stream exactly.
static const char *Eof = "0a 00 00 00";

// The cells of a BIFF cell stream, by (row, column); blank cells as empty
// texts. Fails the test on a malformed stream.
static Cells readCells(const QByteArray &data)
{
    Cells cells;
    // Little-endian 16-bit read: the bytes 04 02 give 0x0204.
    auto word = [&data](qsizetype at) { return quint16(quint8(data[at]) | (quint8(data[at + 1]) << 8)); };
    QStringDecoder decoder("GB2312");
    qsizetype pos = 0;
    bool sawBof = false;
    bool sawEof = false;
    // Walks whole 4-byte headers only; 1 to 3 trailing bytes end the loop with pos short of the
    // size, which the final check rejects.
    while (pos + 4 <= data.size()) {
        const quint16 type = word(pos);
        const quint16 length = word(pos + 2);
        const qsizetype body = pos + 4;
        // A length that overruns the data yields an empty map, which never equals a non-empty
        // expected map.
        if (body + length > data.size()) {
            qWarning("record at %lld runs past the end", qlonglong(pos));
            return {};
        }
        switch (type) {
        case 0x0809:
            sawBof = pos == 0 && length == 8 && word(body + 2) == 0x0010;
            break;
        // Text cell: row at body, column at body+2, byte count n at body+6, text from body+8, so a
        // well-formed record has length n + 8.
        case 0x0204: {
            const quint16 n = word(body + 6);
            if (n + 8 != length)
                qWarning("text length %u does not match the record length %u", n, length);
            cells.insert({word(body), word(body + 2)}, decoder.decode(data.mid(body + 8, n)));
            break;
        }
        // Blank cell: only row and column, read back as an empty string.
        case 0x0201:
            cells.insert({word(body), word(body + 2)}, QString());
            break;
        case 0x000A:
            sawEof = body + length == data.size();
            break;
        default:
            qWarning("unexpected record type %04x", type);
            return {};
        }
        pos = body + length;
    }
    // An empty map also results if the first record was not a valid BOF or the EOF did not end the
    // data.
    if (!sawBof || !sawEof || pos != data.size())
        return {};
    return cells;
}

// Writes into a QBuffer instead of a file and returns the buffer even on failure, so the limits
// test can check that a refused table wrote nothing.
static QByteArray writeToMemory(const TRowDatas &rows, bool *ok = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TExport2Excel writer;
    const bool written = writer.write(rows, buffer);
    if (ok)
        *ok = written;
    return buffer.data();
}

void TestXlsWriter::records_data()
{
    QTest::addColumn<TRowDatas>("rows");
    QTest::addColumn<QByteArray>("expected");

    // No rows still gives the 12-byte BOF and 4-byte EOF, 16 bytes in all.
    QTest::newRow("no rows") << TRowDatas{} << bytes(Bof) + bytes(Eof);

    // Text A and an empty text, then the text 1: 12 + 13 + 10 + 13 + 4 bytes.
    QTest::newRow("text and blank cells")
        << TRowDatas{{u"A"_s, QString()}, {u"1"_s}}
        << bytes(Bof) + bytes("04 02 09 00 00 00 00 00 00 00 01 00 41") + bytes("01 02 06 00 00 00 01 00 17 00")
               + bytes("04 02 09 00 01 00 00 00 00 00 01 00 31") + bytes(Eof);

    // The empty row writes no record but still uses up row 1, so "y" lands on row 2 (the 02 00
    // after the header).
    QTest::newRow("empty row still takes a row")
        << TRowDatas{{u"x"_s}, {}, {u"y"_s}}
        << bytes(Bof) + bytes("04 02 09 00 00 00 00 00 00 00 01 00 78")
               + bytes("04 02 09 00 02 00 00 00 00 00 01 00 79") + bytes(Eof);

    // In GB2312 each of these characters is two bytes, so n is 4 and the record length is 8 + 4 =
    // 0x0c.
    QTest::newRow("two Chinese characters are four bytes")
        << TRowDatas{{u"中文"_s}}
        << bytes(Bof) + bytes("04 02 0c 00 00 00 00 00 00 00 04 00 d6 d0 ce c4") + bytes(Eof);

    // "鱼香肉丝" is 8 bytes, length 0x10; the empty third cell becomes a blank record, and the
    // one-cell last row gets no blanks for its missing columns.
    QTest::newRow("titles, a Chinese cell, an empty cell, a short row")
        << TRowDatas{{u"名称"_s, u"单价"_s, u"备注"_s}, {u"鱼香肉丝"_s, u"28.5"_s, QString()}, {u"米饭"_s}}
        << bytes(Bof)
               + bytes("04 02 0c 00 00 00 00 00 00 00 04 00 c3 fb b3 c6")
               + bytes("04 02 0c 00 00 00 01 00 00 00 04 00 b5 a5 bc db")
               + bytes("04 02 0c 00 00 00 02 00 00 00 04 00 b1 b8 d7 a2")
               + bytes("04 02 10 00 01 00 00 00 00 00 08 00 d3 e3 cf e3 c8 e2 cb bf")
               + bytes("04 02 0c 00 01 00 01 00 00 00 04 00 32 38 2e 35")
               + bytes("01 02 06 00 01 00 02 00 17 00")
               + bytes("04 02 0c 00 02 00 00 00 00 00 04 00 c3 d7 b7 b9")
               + bytes(Eof);
}

// Compares hex with spaces so a failing QCOMPARE shows the differing bytes readably.
void TestXlsWriter::records()
{
    QFETCH(TRowDatas, rows);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"sheet.xls"_s);
    QString error;
    QVERIFY2(ExportRowsToXls(rows, fileName, &error), qPrintable(error));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().toHex(' '), expected.toHex(' '));
}

void TestXlsWriter::cellsReadBack()
{
    const TRowDatas rows = {{u"编号"_s, u"菜名"_s, u"金额"_s},
                            {u"001"_s, u"宫保鸡丁（小份）"_s, u"32.00"_s},
                            {u"002"_s, QString(), u"-5"_s},
                            {u"ABC abc 123"_s}};
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"readback.xls"_s);
    QVERIFY(ExportRowsToXls(rows, fileName));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Cells cells = readCells(file.readAll());

    // Built from the rows, so a short row has no entries past its last cell; this proves the
    // writer adds no padding cells.
    Cells expected;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            expected.insert({r, c}, rows[r][c]);
    QCOMPARE(cells, expected);
}

void TestXlsWriter::limits_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("columnCount");
    QTest::addColumn<int>("textBytes");
    QTest::addColumn<bool>("accepted");

    // 65536 rows need indices 0 to 65535, the whole 16-bit range; one more cannot be stored.
    QTest::newRow("65536 rows fit") << 65536 << 1 << 1 << true;
    QTest::newRow("65537 rows are refused") << 65537 << 1 << 1 << false;
    QTest::newRow("65536 cells in a row fit") << 1 << 65536 << 1 << true;
    QTest::newRow("65537 cells in a row are refused") << 1 << 65537 << 1 << false;
    // 65527 text bytes + 8 = 65535, the largest 16-bit record length; 65528 would need 65536.
    QTest::newRow("text of 65527 bytes fits") << 1 << 1 << 65527 << true;
    QTest::newRow("text of 65528 bytes is refused") << 1 << 1 << 65528 << false;
}

void TestXlsWriter::limits()
{
    QFETCH(int, rowCount);
    QFETCH(int, columnCount);
    QFETCH(int, textBytes);
    QFETCH(bool, accepted);

    // Every cell holds textBytes copies of 'x', one byte each when encoded, so textBytes is also
    // the stored length.
    const TColDatas row(columnCount, QString(textBytes, u'x'));
    const TRowDatas rows(rowCount, row);
    bool ok = false;
    const QByteArray data = writeToMemory(rows, &ok);
    QCOMPARE(ok, accepted);
    if (!accepted) {
        QVERIFY(data.isEmpty());
        return;
    }
    // The last cell sits at the highest row and column, nothing wrapped.
    const qsizetype lastCell = data.size() - 4 - (12 + textBytes);
    const auto word = [&data](qsizetype at) { return int(quint8(data[at]) | (quint8(data[at + 1]) << 8)); };
    QCOMPARE(word(lastCell), 0x0204);
    QCOMPARE(word(lastCell + 4), rowCount - 1);
    QCOMPARE(word(lastCell + 6), columnCount - 1);
    QCOMPARE(word(lastCell + 10), textBytes);
    // 16 covers BOF and EOF; the product is computed as qsizetype.
    QCOMPARE(data.size(), 16 + qsizetype(rowCount) * columnCount * (12 + textBytes));
}

void TestXlsWriter::refusedTableLeavesFileAlone()
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"kept.xls"_s);
    {
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    QString error;
    // 65537 rows exceed the row limit, so the export must fail before touching the existing file,
    // and its message must name the count.
    QVERIFY(!ExportRowsToXls(TRowDatas(65537, {u"x"_s}), fileName, &error));
    QVERIFY(error.contains(u"65537"_s));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old contents"));
}

void TestXlsWriter::replacesExistingFile()
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"again.xls"_s);
    // The first file is large, so any bytes left over from it would show if the second export did
    // not replace it whole.
    QVERIFY(ExportRowsToXls(TRowDatas(100, {u"a long text to make the first file large"_s}), fileName));
    QVERIFY(ExportRowsToXls({{u"A"_s}}, fileName));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().toHex(' '),
             (bytes(Bof) + bytes("04 02 09 00 00 00 00 00 00 00 01 00 41") + bytes(Eof)).toHex(' '));
}

void TestXlsWriter::unwritablePathFails()
{
    QTemporaryDir dir;
    QString error;
    // The parent folders do not exist, so the export cannot create the file and must report why.
    QVERIFY(!ExportRowsToXls({{u"A"_s}}, dir.filePath(u"missing/folder/sheet.xls"_s), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_APPLESS_MAIN(TestXlsWriter)
#include "tst_xlswriter.moc"
