// A grid exported to a worksheet file: which columns and rows go out, and the
// save dialog and overwrite question around it.

#include "core/ui/gridexport.h"
#include "tests/support/testcontext.h"
#include "tests/support/worksheet.h"

#include <QFile>
#include <QHeaderView>
#include <QMap>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;
using testsupport::TestContext;
using Cells = QMap<QPair<int, int>, QString>;

namespace {

// The cells of a worksheet file, by (row, column); blank cells as empty texts.
Cells readCells(const QString &fileName)
{
    // Cells come back in a QMap keyed by (row, column), so iteration and lastKey() run row by row,
    // left to right; tooManyRows relies on this to find the last sheet row.
    return testsupport::readWorksheet(fileName);
}

// A model of many rows that costs nothing to hold.
class CountingModel : public QAbstractTableModel
{
public:
    // Keeps only a row count and computes every value on request, so tens of thousands of rows
    // cost no storage.
    explicit CountingModel(int rows) : m_rows(rows) {}
    // Only the invisible root has rows, so the model is a flat table; a valid parent gets 0 rows
    // and 0 columns.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Each cell shows its row number plus one, so after the title row, sheet row r holds the
        // text of r; for example, model row 65534 lands on sheet row 65535 as "65535".
        return role == Qt::DisplayRole ? QVariant(index.row() + 1) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation, int role) const override
    {
        // Section n is titled "列n"; the tests expect "列1" at the top-left of the sheet because the
        // grid's first shown column is not exported.
        return role == Qt::DisplayRole ? QVariant(u"列%1"_s.arg(section)) : QVariant();
    }

private:
    int m_rows;
};

} // namespace

// Each test gets a fresh context, model and grid from init() and loses them in cleanup().
class TestGridExport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void columnsAfterTheFirstVisibleOnes();
    void columnsInTheOrderShown();
    void cancelledDialogWritesNothing();
    void existingFile_data();
    void existingFile();
    void questionConcernsTheFileWithSuffix();
    void tooManyRows_data();
    void tooManyRows();
    void unwritableFileFails();

private:
    void fillModel();
    std::unique_ptr<TestContext> m_ctx;
    std::unique_ptr<QStandardItemModel> m_model;
    std::unique_ptr<QTableView> m_grid;
    // File names the export handed to the opener, in call order; an empty list means nothing was
    // opened.
    QStringList m_opened;
};

void TestGridExport::init()
{
    m_ctx = std::make_unique<TestContext>(false);
    m_opened.clear();
    // Replaces the opener so a written file is recorded here instead of being opened; cleanup()
    // removes it again.
    core::setExportedFileOpener([this](const QString &fileName) { m_opened << fileName; });
    fillModel();
    m_grid = std::make_unique<QTableView>();
    m_grid->setModel(m_model.get());
}

void TestGridExport::cleanup()
{
    // Cleared first, so an export after this test cannot reach a lambda that captures this object.
    core::setExportedFileOpener({});
    // The grid is reset before the model because the view holds a plain pointer to the model.
    m_grid.reset();
    m_model.reset();
    m_ctx.reset();
}

void TestGridExport::fillModel()
{
    m_model = std::make_unique<QStandardItemModel>(3, 4);
    m_model->setHorizontalHeaderLabels({u"iid"_s, u"编号"_s, u"菜名"_s, u"单价"_s});
    // The second row has no dish name: a null QString, which the loop below skips, so that cell
    // has no item and is read back from the sheet as an empty text.
    const QStringList rows[] = {{u"1"_s, u"001"_s, u"鱼香肉丝"_s, u"28.50"_s},
                                {u"2"_s, u"002"_s, QString(), u"6"_s},
                                {u"3"_s, u"003"_s, u"米饭"_s, u"2.00"_s}};
    // Only non-null texts become items, so a missing value stays an empty cell and is not stored
    // as an empty item.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (!rows[r][c].isNull())
                m_model->setItem(r, c, new QStandardItem(rows[r][c]));
}

void TestGridExport::columnsAfterTheFirstVisibleOnes()
{
    // With 编号 hidden, iid is the first shown column and is left out, so only 菜名 and 单价 are
    // exported.
    m_grid->setColumnHidden(1, true);
    // The name is typed without a suffix; the file actually written is this name with ".xls"
    // appended.
    const QString chosen = m_ctx->tempPath(u"dishes"_s);
    m_ctx->fileDialogs().answerNext(chosen);

    QVERIFY(core::ExportGridToExcel(m_grid.get()));
    const QString written = chosen + u".xls"_s;
    // The opener gets the suffixed name, and only once.
    QCOMPARE(m_opened, QStringList{written});
    // The file did not exist, so no overwrite question was asked.
    QVERIFY(m_ctx->prompt().requests().isEmpty());

    // Row 0 holds the titles and rows 1 to 3 hold the data; the missing dish name comes back as an
    // empty text at (2, 0).
    const Cells expected = {{{0, 0}, u"菜名"_s}, {{0, 1}, u"单价"_s},
                            {{1, 0}, u"鱼香肉丝"_s}, {{1, 1}, u"28.50"_s},
                            {{2, 0}, QString()}, {{2, 1}, u"6"_s},
                            {{3, 0}, u"米饭"_s}, {{3, 1}, u"2.00"_s}};
    QCOMPARE(readCells(written), expected);
}

void TestGridExport::columnsInTheOrderShown()
{
    // The price column dragged to the front: it is now the grid's first column.
    m_grid->horizontalHeader()->moveSection(3, 0);
    // This name already ends in ".xls" and is read back unchanged, so no second suffix is added.
    const QString chosen = m_ctx->tempPath(u"moved.xls"_s);
    m_ctx->fileDialogs().answerNext(chosen);

    QVERIFY(core::ExportGridToExcel(m_grid.get()));
    const Cells cells = readCells(chosen);
    // 单价, now shown first, is the column left out; the others follow in their shown order: iid,
    // 编号, 菜名.
    QCOMPARE(cells.value({0, 0}), u"iid"_s);
    QCOMPARE(cells.value({0, 1}), u"编号"_s);
    QCOMPARE(cells.value({0, 2}), u"菜名"_s);
    // Only three columns remain, so column 3 of the title row does not exist.
    QVERIFY(!cells.contains({0, 3}));
    QCOMPARE(cells.value({1, 2}), u"鱼香肉丝"_s);
}

void TestGridExport::cancelledDialogWritesNothing()
{
    // An empty answer stands for a cancelled dialog; the export still reports success but writes
    // nothing.
    m_ctx->fileDialogs().answerNext(QString());
    QVERIFY(core::ExportGridToExcel(m_grid.get()));
    QVERIFY(m_opened.isEmpty());
    QVERIFY(m_ctx->prompt().requests().isEmpty());
    // No .xls file of any name was left in the temporary folder.
    QCOMPARE(QDir(m_ctx->tempPath(QString())).entryList({u"*.xls"_s}), QStringList());
}

void TestGridExport::existingFile_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("replaced");

    // Answering No leaves the old file as it was and makes the export return false.
    QTest::newRow("no keeps the file") << int(core::No) << false << false;
    QTest::newRow("yes replaces it") << int(core::Yes) << true << true;
}

void TestGridExport::existingFile()
{
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(bool, replaced);

    const QString chosen = m_ctx->tempPath(u"old.xls"_s);
    {
        QFile old(chosen);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("not a worksheet");
    }
    m_ctx->fileDialogs().answerNext(chosen);
    // Queues the reply to the overwrite question that the export is expected to ask.
    m_ctx->prompt().answerNext(answer);

    QCOMPARE(core::ExportGridToExcel(m_grid.get()), result);
    QCOMPARE(m_ctx->prompt().requests().size(), 1);
    QCOMPARE(m_ctx->prompt().requests().first().title, u"询问"_s);
    QCOMPARE(m_ctx->prompt().lastText(), u"该文件已经存在，要覆盖吗？"_s);

    QFile file(chosen);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    QCOMPARE(contents == "not a worksheet", !replaced);
    // Unchanged bytes are not a worksheet, so no cell (0, 0) is read; a replaced file starts with
    // the 编号 title, since iid is the first shown column.
    QCOMPARE(readCells(chosen).value({0, 0}), replaced ? u"编号"_s : QString());
    QCOMPARE(m_opened.size(), replaced ? 1 : 0);
}

void TestGridExport::questionConcernsTheFileWithSuffix()
{
    // A file named as typed, without the suffix, is not the one written.
    const QString chosen = m_ctx->tempPath(u"report"_s);
    {
        QFile other(chosen);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("another file");
    }
    m_ctx->fileDialogs().answerNext(chosen);

    QVERIFY(core::ExportGridToExcel(m_grid.get()));
    QVERIFY(m_ctx->prompt().requests().isEmpty());
    QFile other(chosen);
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("another file"));
    QCOMPARE(readCells(chosen + u".xls"_s).value({0, 0}), u"编号"_s);
}

void TestGridExport::tooManyRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("answer");   // 0: no question expected
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("lastSheetRow");   // -1: no file

    // The titles take one of the sheet's 65536 rows.
    QTest::newRow("65535 rows fit without a question") << 65535 << 0 << true << 65535;
    // 65536 data rows plus the title row need 65537 sheet rows, so the question is asked;
    // answering No writes no file.
    QTest::newRow("65536 rows, no") << 65536 << int(core::No) << false << -1;
    // Answering Yes writes sheet rows 0 to 65535, which are the title and the first 65535 data
    // rows.
    QTest::newRow("65536 rows, yes: cut at the sheet's last row") << 65536 << int(core::Yes) << true << 65535;
}

void TestGridExport::tooManyRows()
{
    QFETCH(int, rows);
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(int, lastSheetRow);

    // The model lives on the stack; the grid is pointed back at m_model below before this model
    // goes out of scope.
    CountingModel model(rows);
    m_grid->setModel(&model);
    const QString chosen = m_ctx->tempPath(u"big.xls"_s);
    m_ctx->fileDialogs().answerNext(chosen);
    // Zero means no question is expected, so no reply is queued.
    if (answer)
        m_ctx->prompt().answerNext(answer);

    QCOMPARE(core::ExportGridToExcel(m_grid.get()), result);
    m_grid->setModel(m_model.get());
    if (answer) {
        QCOMPARE(m_ctx->prompt().requests().size(), 1);
        QCOMPARE(m_ctx->prompt().lastText(), u"需要导出的数据过大，Excel最大只能容纳65536行,是否还要继续？"_s);
    } else {
        QVERIFY(m_ctx->prompt().requests().isEmpty());
    }
    if (lastSheetRow < 0) {
        QVERIFY(!QFile::exists(chosen));
        return;
    }
    const Cells cells = readCells(chosen);
    // Only one column is exported, so the cell count is the last sheet row plus one; for example,
    // 65535 gives 65536 cells, the last at (65535, 0).
    QCOMPARE(cells.size(), lastSheetRow + 1);
    QCOMPARE(cells.lastKey(), qMakePair(lastSheetRow, 0));
    QCOMPARE(cells.value({0, 0}), u"列1"_s);
    // A sheet row's data cell holds its own row number, following the model's rule of row index
    // plus one.
    QCOMPARE(cells.value({lastSheetRow, 0}), QString::number(lastSheetRow));
}

void TestGridExport::unwritableFileFails()
{
    // The folder does not exist, so writing fails, the export returns false, and the opener is
    // never called.
    m_ctx->fileDialogs().answerNext(m_ctx->tempPath(u"no/such/folder/x.xls"_s));
    QVERIFY(!core::ExportGridToExcel(m_grid.get()));
    QVERIFY(m_opened.isEmpty());
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
