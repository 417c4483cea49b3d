// Large results: the forward-only read and the grid model that fetches as the
// grid scrolls, with its totals from SQL, on the back end in use.

#include "core/db/datespan.h"
#include "core/dbhouse.h"
#include "core/db/fetchmodel.h"
#include "core/db/forwardquery.h"
#include "core/db/query.h"
#include "core/db/tableobject.h"
#include "tests/support/testcontext.h"
#include "tests/support/testdatabase.h"
#include "tests/support/testrows.h"

#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using testsupport::TestContext;

namespace {
constexpr int LineCount = 1000;
constexpr qint64 UnitsPerLine = 12345;  // line i is worth i * 1.2345

// The sum of i for i in [from, to].
qint64 sumOf(qint64 from, qint64 to) { return to < from ? 0 : (from + to) * (to - from + 1) / 2; }
} // namespace

class TestLargeResult : public QObject, public testsupport::ProgramDatabase
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_ctx.reset(); }

    void forwardReadMatchesLoadedRead();
    void forwardValuesAreTheDriversValues();
    void forwardReadBindsParameters_data();
    void forwardReadBindsParameters();
    void forwardReadNeverEndsEarly_data();
    void forwardReadNeverEndsEarly();
    void modelFetchesBatchByBatch();
    void modelKeepsOneSnapshotWithItsTotals();
    void scrollingTheGridToTheEndFetchesMore();
    void modelKeepsOnlyAWindowOfRows();
    void windowGivesBackEveryValueAsRead();
    void failedReadWhileScrollingIsReported();
    void failingStatementLeavesModelEmpty();
    void gridClosedBeforeItsEndFreesItsStatements();

private:
    // Settled lines 1..count: iid i, quantity i/4, amount i * 1.2345, every fifth without amount after discount.
    void addLines(int from, int to);
    // Owned for one test at a time: created in init and reset in cleanup.
    std::unique_ptr<TestContext> m_ctx;
};

void TestLargeResult::init()
{
    m_ctx = std::make_unique<TestContext>();
    addLines(1, LineCount);
}

// Inserts the whole range with one statement. The recursive n counts from :from up to :to, and
// each i becomes one row. For example, addLines(1, 1000) gives 1000 rows: sl = i * 0.25, xsje = i
// * 12345 (the unit count itself), zkhje null for each multiple of 5, and reallsh shared by each
// ten lines.
void TestLargeResult::addLines(int from, int to)
{
    db::Query q(db());
    q.setSql(QStringLiteral(
        "insert into ftxhmxb (iid, xh, fjh, xmmc, sl, xsje, zkhje, djrq, reallsh) "
        "with recursive n(i) as (select cast(:from as integer) union all select i + 1 from n where i < :to) "
        "select i, i % 7, 'A' || i, '菜' || i, i * 0.25, i * 12345, "
        "case when i % 5 = 0 then null else i end, '2026-03-05 00:00:00', 'B' || (i / 10) from n"));
    // The cast gives the seed row a declared integer type, which a bare parameter there would not
    // have, so i + 1 keeps counting in integers.
    q.setParam(QStringLiteral("from"), from);
    q.setParam(QStringLiteral("to"), to);
    // exec returns the affected-row count, so a recursion that stopped short fails here. QCOMPARE
    // in a helper only returns from addLines, and the calling test then goes on.
    QCOMPARE(q.exec(), to - from + 1);
}

// Reads the same ordered query twice, fully loaded through Query::open and row by row through
// ForwardQuery, and walks both in step.
void TestLargeResult::forwardReadMatchesLoadedRead()
{
    const QString sql = QStringLiteral("select iid, xmmc, sl, xsje, zkhje, djrq from ftxhmxb order by iid");
    db::Query loaded(db());
    loaded.setSql(sql);
    loaded.open();
    QCOMPARE(loaded.recordCount(), LineCount);

    db::Query statement(db());
    statement.setSql(sql);
    db::ForwardQuery rows(db());
    rows.open(statement);
    QVERIFY(!statement.isOpen());  // the statement itself holds no rows
    QCOMPARE(rows.fieldNames().size(), 6);
    int n = 0;
    // loaded and n advance only after rows.next() gave a row. When next returns false, the loaded
    // cursor has passed its last row too, which the eof check after the loop confirms.
    for (loaded.first(); rows.next(); loaded.next(), ++n) {
        QVERIFY(!loaded.eof());
        // The field lookup here is written IID against a column named iid, so the reader must find
        // fields regardless of case.
        QCOMPARE(rows.integer(QStringLiteral("IID")), loaded.integer(QStringLiteral("iid")));
        QCOMPARE(rows.text(QStringLiteral("xmmc")), loaded.text(QStringLiteral("xmmc")));
        QCOMPARE(rows.real(QStringLiteral("sl")), loaded.real(QStringLiteral("sl")));
        // order by iid makes row n hold iid n + 1, so its amount is (n + 1) * UnitsPerLine units.
        // For n = 0 that is 12345 units, i.e. 1.2345.
        QCOMPARE(rows.money(QStringLiteral("xsje")), Money::fromUnits((n + 1) * UnitsPerLine));
        // Null exactly where iid is a multiple of 5, e.g. n = 4 (iid 5).
        QCOMPARE(rows.isNull(QStringLiteral("zkhje")), (n + 1) % 5 == 0);
        QCOMPARE(rows.date(QStringLiteral("djrq")), QDate(2026, 3, 5));
    }
    QCOMPARE(n, LineCount);
    QVERIFY(loaded.eof());
    // After the last row the reader closes itself: a further next returns false, and reading a
    // value throws DbError instead of giving a stale row.
    QCOMPARE(rows.rowsRead(), qint64(LineCount));
    QVERIFY(!rows.isOpen());
    QVERIFY(!rows.next());
    QVERIFY_THROWS_EXCEPTION(db::DbError, rows.value(0));
}

void TestLargeResult::forwardValuesAreTheDriversValues()
{
    // Each value as the driver gives it on a plain forward read: the same
    // type, nullness and content, on the first row and on every row after it.
    const QString blob = db().backend() == db::Backend::Sqlite ? QStringLiteral("x'00ff41'")
                                                               : QStringLiteral("'\\x00ff41'::bytea");
    // The modulo signs are written %% and become % only after arg() has put the blob literal in
    // place of %1. The rows mix empty text (every third fjh), nulls in b on odd iid, a real from
    // the division and a typed null column n.
    const QString sql = QStringLiteral("select iid, xmmc, sl, zkhje, case when iid %% 3 = 0 then '' else fjh end as fjh, "
                                       "case when iid %% 2 = 0 then %1 end as b, xsje / 7.0 as r, "
                                       "cast(null as integer) as n from ftxhmxb where iid <= 40 order by iid")
                            .arg(blob).replace(QStringLiteral("%%"), QStringLiteral("%"));
    QList<QVariantList> expected;
    {
        // The expected rows come from a bare forward-only QSqlQuery on the same handle, ended by
        // the braces before the reader opens. HighPrecision keeps numeric values from being turned
        // into double, so a reader that converts them shows up as a type or content difference.
        QSqlQuery plain(db().handle());
        plain.setForwardOnly(true);
        plain.setNumericalPrecisionPolicy(QSql::HighPrecision);
        QVERIFY2(plain.exec(sql), qPrintable(plain.lastError().text()));
        while (plain.next()) {
            QVariantList row;
            for (int c = 0; c < plain.record().count(); ++c)
                row << plain.value(c);
            expected << row;
        }
    }
    QCOMPARE(expected.size(), 40);

    db::Query statement(db());
    statement.setSql(sql);
    db::ForwardQuery rows(db());
    rows.open(statement);
    int n = 0;
    for (; rows.next(); ++n) {
        QVERIFY(n < expected.size());
        QCOMPARE(rows.fieldNames().size(), expected[n].size());
        for (int c = 0; c < expected[n].size(); ++c) {
            const QVariant got = rows.value(c);
            const QVariant &want = expected[n][c];
            const QByteArray where = QByteArray::number(n) + "/" + rows.fieldNames()[c].toUtf8();
            // Type, nullness and content are checked apart, because QVariant equality alone can
            // count equal numbers of different types as the same.
            QVERIFY2(got.metaType() == want.metaType(), where.constData());
            QVERIFY2(got.isNull() == want.isNull(), where.constData());
            QVERIFY2(got == want, where.constData());
        }
    }
    QCOMPARE(n, 40);
}

// Every line is stored on the same day, the one in the first three rows. The day filter is added
// by addDateSpan on djrq.
void TestLargeResult::forwardReadBindsParameters_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QDate>("day");

    QTest::newRow("a range of lines") << 10 << 19 << QDate(2026, 3, 5);
    QTest::newRow("one line") << 500 << 500 << QDate(2026, 3, 5);
    // Starts past LineCount: no row matches and the total stays zero.
    QTest::newRow("no line in the range") << 2000 << 3000 << QDate(2026, 3, 5);
    // The whole range, but on the following day, which no line has.
    QTest::newRow("no line on the day") << 1 << LineCount << QDate(2026, 3, 6);
}

void TestLargeResult::forwardReadBindsParameters()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QDate, day);

    db::Query statement(db());
    statement.setSql(QStringLiteral("select xsje from ftxhmxb where iid between :a and :b"));
    statement.setParam(QStringLiteral("a"), from);
    statement.setParam(QStringLiteral("b"), to);
    // addSql runs after addDateSpan so that the order by follows whatever condition the span
    // appended.
    db::addDateSpan(statement, QStringLiteral("djrq"), db::DateSpan::days(day, day));
    statement.addSql(QStringLiteral(" order by iid"));
    db::ForwardQuery rows(db());
    Money total;
    for (rows.open(statement); rows.next();)
        total += rows.money(QStringLiteral("xsje"));

    const bool onTheDay = day == QDate(2026, 3, 5);
    // The range is clamped at LineCount. For 10..19: 10 rows and sumOf(10, 19) = 145, times 12345
    // units. For 2000..3000: last = 1000, so qMax gives 0 rows and sumOf(2000, 1000) returns 0.
    const int last = qMin(to, LineCount);
    QCOMPARE(rows.rowsRead(), onTheDay ? qMax<qint64>(0, last - from + 1) : 0);
    QCOMPARE(total, Money::fromUnits(onTheDay ? sumOf(from, last) * UnitsPerLine : 0));
}

void TestLargeResult::forwardReadNeverEndsEarly_data()
{
    QTest::addColumn<bool>("failingRow");

    // Another statement on the same connection in the middle of the reading:
    // SQLite keeps reading, PostgreSQL loses the rest of the stream.
    QTest::newRow("connection used meanwhile") << false;
    // A row whose value cannot be computed (absolute value of the lowest integer).
    QTest::newRow("row 500 fails") << true;
}

void TestLargeResult::forwardReadNeverEndsEarly()
{
    QFETCH(bool, failingRow);

    db::Query statement(db());
    // For iid 500 the expression is 500 - 501 - (2^63 - 1) = -2^63, whose absolute value does not
    // fit in 64 bits. Every other row yields 0.
    statement.setSql(failingRow ? QStringLiteral("select iid, case when iid = 500 then abs(iid - 501 - 9223372036854775807) "
                                                 "else 0 end as boom from ftxhmxb")
                                : QStringLiteral("select iid from ftxhmxb order by iid"));
    db::ForwardQuery rows(db());
    rows.open(statement);
    bool failed = false;
    try {
        // Ten rows are taken first, so the reader is in the middle of its result when the other
        // statement runs. A failing QVERIFY here returns from the test before the checks below.
        for (int i = 0; i < 10; ++i)
            QVERIFY(rows.next());
        if (!failingRow) {
            db::Query other(db());
            other.setSql(QStringLiteral("update ftxhmxb set bz = 'x' where iid = 1"));
            QCOMPARE(other.exec(), 1);
        }
        // Drains the rest. A DbError from any next call lands in the catch.
        while (rows.next()) {
        }
    } catch (const db::DbError &) {
        failed = true;
    }
    // Every row, or a failure: never fewer rows passed off as the whole result.
    if (failingRow) {
        QVERIFY(failed);
        // The count holds only the rows handed out before the error: 499.
        QCOMPARE(rows.rowsRead(), qint64(499));
    } else if (db().backend() == db::Backend::Sqlite) {
        QVERIFY(!failed);
        QCOMPARE(rows.rowsRead(), qint64(LineCount));
    } else {
        // Only the failure is required here; how far the stream got before it is not checked.
        QVERIFY(failed);
    }
    // Whether it ended or failed, the reader is closed afterwards.
    QVERIFY(!rows.isOpen());
}

void TestLargeResult::modelFetchesBatchByBatch()
{
    db::Query statement(db());
    statement.setSql(QStringLiteral("select iid, xmmc, sl, xsje, zkhje from ftxhmxb where iid <= :last order by iid"));
    statement.setParam(QStringLiteral("last"), 950);
    db::FetchModel model;
    // The batch size is set before setQuery, which reads the first batch at once, hence 100 rows
    // right after.
    model.setBatchSize(100);
    // The specs pick and order the shown columns: three of the five selected fields, each with a
    // header and a display type. iid is not shown but stays reachable through valueAt.
    model.setQuery(statement, {{QStringLiteral("xmmc"), QStringLiteral("菜名"), db::ColumnType::Text},
                               {QStringLiteral("xsje"), QStringLiteral("金额"), db::ColumnType::Money},
                               {QStringLiteral("zkhje"), QStringLiteral("折后"), db::ColumnType::Money}});
    QCOMPARE(model.rowCount(), 100);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("金额"));
    QVERIFY(model.canFetchMore({}));
    QVERIFY(!model.isComplete());

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    int steps = 0;
    // 950 rows in batches of 100. The first batch came with setQuery; eight fetches bring 200..900
    // and a ninth the last 50, so rowsInserted fires 9 times. steps stops a loop that never
    // completes.
    while (model.canFetchMore({})) {
        const int before = model.rowCount();
        model.fetchMore({});
        QCOMPARE(model.rowCount(), qMin(before + 100, 950));
        QVERIFY(++steps <= 10);
    }
    QCOMPARE(model.rowCount(), 950);
    QCOMPARE(inserted.size(), 9);
    QVERIFY(model.isComplete());
    // A fetch after completion changes nothing.
    model.fetchMore({});
    QCOMPARE(model.rowCount(), 950);

    // The first row, both sides of the first batch boundary, and the last row.
    for (int row : {0, 99, 100, 949}) {
        const int i = row + 1;
        QCOMPARE(model.valueAt(row, QStringLiteral("iid")).toLongLong(), qint64(i));
        QCOMPARE(model.data(model.index(row, 0)).toString(), QStringLiteral("菜%1").arg(i));
        // DisplayRole gives the amount as text with two decimals, while EditRole gives the Money
        // value itself.
        QCOMPARE(model.data(model.index(row, 1)).toString(), Money::fromUnits(i * UnitsPerLine).toString(2));
        QCOMPARE(model.data(model.index(row, 1), Qt::EditRole).value<Money>(), Money::fromUnits(i * UnitsPerLine));
        // A null zkhje, every fifth row, shows as empty text.
        QCOMPARE(model.data(model.index(row, 2)).toString().isEmpty(), i % 5 == 0);
    }
    QVERIFY(!model.hasTotals());
}

void TestLargeResult::modelKeepsOneSnapshotWithItsTotals()
{
    db::Query statement(db());
    statement.setSql(QStringLiteral("select iid, sl, xsje from ftxhmxb order by iid"));
    db::FetchModel model;
    model.setBatchSize(100);
    // The third argument names the columns to total. The totals are there with the first batch and
    // cover the whole result, not only the rows fetched.
    model.setQuery(statement, {}, {QStringLiteral("xsje"), QStringLiteral("sl")});
    QCOMPARE(model.rowCount(), 100);
    QVERIFY(model.hasTotals());
    QCOMPARE(model.totalRowCount(), qint64(LineCount));
    // sumOf(1, 1000) = 500500, so xsje totals 500500 * 12345 units and sl totals 500500 * 0.25 =
    // 125125.
    QCOMPARE(model.totalMoney(QStringLiteral("xsje")), Money::fromUnits(sumOf(1, LineCount) * UnitsPerLine));
    QCOMPARE(model.totalReal(QStringLiteral("sl")), sumOf(1, LineCount) * 0.25);

    // The program goes on working on its own connection while the grid is open.
    addLines(LineCount + 1, LineCount + 50);
    db::Query change(db());
    change.setSql(QStringLiteral("delete from ftxhmxb where iid > 900 and iid <= :last"));
    change.setParam(QStringLiteral("last"), LineCount);
    // Deletes iid 901..1000, none of them fetched yet. The model still delivers all 1000 below, so
    // its rows and totals are the result as it stood at setQuery.
    QCOMPARE(change.exec(), 100);

    while (model.canFetchMore({}))
        model.fetchMore({});
    QCOMPARE(model.rowCount(), LineCount);
    QCOMPARE(model.valueAt(LineCount - 1, QStringLiteral("iid")).toLongLong(), qint64(LineCount));

    // A new model on the same statement does see the changes: 1000 - 100 + 50 = 950 rows, with the
    // total losing 901..1000 and gaining 1001..1050.
    db::FetchModel fresh;
    fresh.setQuery(statement, {}, {QStringLiteral("xsje")});
    QCOMPARE(fresh.totalRowCount(), qint64(LineCount - 100 + 50));
    QCOMPARE(fresh.totalMoney(QStringLiteral("xsje")),
             Money::fromUnits((sumOf(1, 900) + sumOf(LineCount + 1, LineCount + 50)) * UnitsPerLine));
}

void TestLargeResult::scrollingTheGridToTheEndFetchesMore()
{
    db::Query statement(db());
    statement.setSql(QStringLiteral("select iid, xmmc from ftxhmxb order by iid"));
    db::FetchModel model;
    model.setBatchSize(50);
    model.setQuery(statement);
    QTableView view;
    view.resize(400, 300);
    view.setModel(&model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Still 50 after the view is exposed, so showing the view alone fetched nothing more.
    QCOMPARE(model.rowCount(), 50);
    QScrollBar *bar = view.verticalScrollBar();
    // A vertical bar at its maximum makes the view call fetchMore, one batch per move.
    bar->setValue(bar->maximum());
    QCOMPARE(model.rowCount(), 100);
    // Without this, the bar's maximum would still be the old one.
    QCoreApplication::processEvents();  // the view lays out the new rows
    bar->setValue(bar->maximum());
    QCOMPARE(model.rowCount(), 150);
}

void TestLargeResult::modelKeepsOnlyAWindowOfRows()
{
    db::Query statement(db());
    statement.setSql(QStringLiteral("select iid, xmmc, xsje from ftxhmxb where iid <= :last order by iid"));
    statement.setParam(QStringLiteral("last"), LineCount);
    db::FetchModel model;
    model.setBatchSize(50);
    // setWindowRows caps how many rows the model holds at once. rowCount still counts every row
    // read, while firstKeptRow and keptRows give the slice held.
    model.setWindowRows(120);
    model.setQuery(statement, {{QStringLiteral("xmmc"), QStringLiteral("项目"), db::ColumnType::Text},
                               {QStringLiteral("xsje"), QStringLiteral("金额"), db::ColumnType::Money}});
    int most = 0;
    while (model.canFetchMore({})) {
        model.fetchMore({});
        // most is the largest slice held at any point while fetching.
        most = qMax(most, model.keptRows());
    }
    QCOMPARE(model.rowCount(), LineCount);
    QVERIFY(most <= 120);
    // At the end the kept slice reaches the last row: firstKeptRow + keptRows = 1000.
    QCOMPARE(model.firstKeptRow() + model.keptRows(), LineCount);

    // Rows changed after the query do not show when earlier rows are read again.
    db::Query change(db());
    // iid 1..10 lie outside the kept slice, so showing them again means reading them again.
    change.setSql(QStringLiteral("update ftxhmxb set xmmc = 'changed' where iid <= 10"));
    QCOMPARE(change.exec(), 10);

    // The grid asks for a row it scrolled past: empty now, read once control
    // returns to the event loop, and the view told.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QCOMPARE(model.data(model.index(4, 0)), QVariant());
    QCOMPARE(changed.size(), 0);
    QCoreApplication::processEvents();
    // One dataChanged after the event loop ran; row 4 (iid 5) then shows what addLines stored, not
    // 'changed', and 5 * 12345 units.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(model.data(model.index(4, 0)).toString(), QStringLiteral("菜5"));
    QCOMPARE(model.data(model.index(4, 1), Qt::EditRole).value<Money>(), Money::fromUnits(5 * UnitsPerLine));
    QVERIFY(model.keptRows() <= 120);
    // Anywhere, at once through valueAt, in result order.
    for (int row : {999, 500, 0, 998, 123})
        QCOMPARE(model.valueAt(row, QStringLiteral("iid")).toLongLong(), qint64(row + 1));
    // These jumps, back and forth through valueAt, neither wait for the event loop nor grow the
    // slice past the cap.
    QCOMPARE(model.valueAt(0, QStringLiteral("xmmc")).toString(), QStringLiteral("菜1"));
    QVERIFY(model.keptRows() <= 120);
    // A walk from the first row to the last, as a printout reads them.
    bool inOrder = true;
    // 1000 valueAt calls in ascending order. The keptRows check after the walk shows it never held
    // all rows.
    for (int row = 0; row < LineCount; ++row)
        inOrder = inOrder && model.valueAt(row, QStringLiteral("iid")).toLongLong() == row + 1;
    QVERIFY(inOrder);
    QVERIFY(model.keptRows() <= 120);
}

void TestLargeResult::windowGivesBackEveryValueAsRead()
{
    // Texts (empty ones too), integers, reals, nulls and dates, each column
    // shown by a type of its own, through a window that drops rows at every batch.
    const QString sql = QStringLiteral(
        "select iid, xmmc, sl, zkhje, djrq, case when iid % 3 = 0 then '' else fjh end as fjh, "
        "case when iid % 4 = 0 then null else xmmc end as bz from ftxhmxb order by iid");
    // One spec per selected field, so column c of the grid is field c of the query and of
    // expected.
    const QList<db::FetchModel::ColumnSpec> columns{
        {QStringLiteral("iid"), QStringLiteral("iid"), db::ColumnType::Integer},
        {QStringLiteral("xmmc"), QStringLiteral("xmmc"), db::ColumnType::Text},
        {QStringLiteral("sl"), QStringLiteral("sl"), db::ColumnType::Real},
        {QStringLiteral("zkhje"), QStringLiteral("zkhje"), db::ColumnType::Money},
        {QStringLiteral("djrq"), QStringLiteral("djrq"), db::ColumnType::DateTime},
        {QStringLiteral("fjh"), QStringLiteral("fjh"), db::ColumnType::Text},
        {QStringLiteral("bz"), QStringLiteral("bz"), db::ColumnType::Text}};
    // The expected rows come from a ForwardQuery on the same SQL, so the model is held to the
    // reader tested above.
    QList<QVariantList> expected;
    {
        db::Query statement(db());
        statement.setSql(sql);
        db::ForwardQuery rows(db());
        for (rows.open(statement); rows.next();) {
            QVariantList row;
            for (int i = 0; i < columns.size(); ++i)
                row << rows.value(i);
            expected << row;
        }
    }
    QCOMPARE(expected.size(), LineCount);

    db::Query statement(db());
    statement.setSql(sql);
    db::FetchModel model;
    model.setBatchSize(50);
    model.setWindowRows(120);
    model.setQuery(statement, columns);
    // Checks a row two ways. valueAt must match expected in type, nullness and content, and the
    // shown value must be a non-null QString equal to displayText for that column. It logs the
    // first difference and returns false.
    auto sameRow = [&](int row) {
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant want = expected[row][c];
            const QVariant got = model.valueAt(row, columns[c].field);
            const db::Column column{columns[c].field, columns[c].type};
            const QVariant shown = model.data(model.index(row, c));
            if (got.metaType() != want.metaType() || got.isNull() != want.isNull() || got != want
                || shown.metaType() != QMetaType::fromType<QString>() || shown.isNull()
                || shown.toString() != db::displayText(&column, want)) {
                qWarning() << "row" << row << columns[c].field << want << got << model.data(model.index(row, c));
                return false;
            }
        }
        return true;
    };
    bool same = true;
    // All kept rows are checked before each fetch, so each row is checked at least once while
    // still in the window, before later batches push it out.
    for (;;) {
        for (int row = model.firstKeptRow(); row < model.firstKeptRow() + model.keptRows(); ++row)
            same = same && sameRow(row);
        if (!model.canFetchMore({}))
            break;
        model.fetchMore({});
    }
    QVERIFY(same);
    QCOMPARE(model.rowCount(), LineCount);
    // Rows read again after they were dropped.
    for (int row : {0, 3, 4, 500, 999, 120, 12})
        QVERIFY(sameRow(row));
}

void TestLargeResult::failedReadWhileScrollingIsReported()
{
    db::Query statement(db());
    statement.setSql(QStringLiteral("select iid, case when iid = 500 then abs(iid - 501 - 9223372036854775807) "
                                    "else 0 end as boom from ftxhmxb"));
    db::FetchModel model;
    model.setBatchSize(100);
    model.setQuery(statement);
    // readFailed reports an error met during fetchMore, where nothing is thrown to the caller.
    // canFetchMore turns false after it, which ends the loop.
    QSignalSpy failed(&model, &db::FetchModel::readFailed);
    while (model.canFetchMore({}))
        model.fetchMore({});
    QCOMPARE(failed.size(), 1);
    QVERIFY(!model.lastError().isEmpty());
    // The rows read before the error stay: four full batches of 100 plus 99.
    QCOMPARE(model.rowCount(), 499);
}

void TestLargeResult::failingStatementLeavesModelEmpty()
{
    db::Query statement(db());
    statement.setSql(QStringLiteral("select iid, no_such_column from ftxhmxb"));
    db::FetchModel model;
    // The unknown column makes setQuery throw, and the model keeps no rows, columns, fetch state
    // or totals from the attempt.
    QVERIFY_THROWS_EXCEPTION(db::DbError, model.setQuery(statement, {}, {QStringLiteral("iid")}));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(!model.canFetchMore({}));
    QVERIFY(!model.hasTotals());

    statement.setSql(QStringLiteral("select iid from ftxhmxb"));
    // A total name that is not a plain column name is refused with DbError, and no rows show
    // afterwards.
    QVERIFY_THROWS_EXCEPTION(db::DbError, model.setQuery(statement, {}, {QStringLiteral("iid; drop table userk")}));
    QCOMPARE(model.rowCount(), 0);
}

// A grid closed with rows left unread, on the connection of its first rows
// and on the one a jump down the grid opened: each reader's statement is
// freed while its connection is still open (closing the connection first
// left PostgreSQL's driver unable to free it, with a warning each time).
void TestLargeResult::gridClosedBeforeItsEndFreesItsStatements()
{
    // 4000 more lines, 5000 in all, so both models below are still reading when their scopes end.
    addLines(LineCount + 1, 5000);
    // Any warning matching this text fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Unable to free statement")));
    db::Query statement(db());
    statement.setSql(QStringLiteral("select iid, xmmc from ftxhmxb where iid <= :last order by iid"));
    statement.setParam(QStringLiteral("last"), 5000);
    {
        db::FetchModel model;
        model.setBatchSize(100);
        model.setWindowRows(200);
        model.setQuery(statement, {{QStringLiteral("xmmc"), QStringLiteral("菜名"), db::ColumnType::Text}});
        // Reads past 4300 rows, far beyond a window of 200, with 700 left unread.
        while (model.rowCount() < 4300)
            model.fetchMore({});
        QVERIFY(!model.isComplete());
        // A row scrolled past: read again on a reader of its own from there.
        QCOMPARE(model.valueAt(10, QStringLiteral("iid")).toLongLong(), qint64(11));
    }
    {
        db::FetchModel model;
        model.setBatchSize(100);
        model.setQuery(statement, {{QStringLiteral("xmmc"), QStringLiteral("菜名"), db::ColumnType::Text}});
        QCOMPARE(model.rowCount(), 100);
        // This model is cleared before it is destroyed, with 100 of 5000 rows read.
        model.clear();
    }
    // The program's connection goes on as before.
    db::Query after(db());
    // A count run on the program's connection after both models are gone; expr1001 is the alias it
    // reads back.
    after.setSql(QStringLiteral("select count(*) as expr1001 from ftxhmxb where iid <= :last"));
    after.setParam(QStringLiteral("last"), 5000);
    after.open();
    QCOMPARE(after.integer(QStringLiteral("expr1001")), 5000);
}

// QTEST_MAIN creates the application object that QTableView needs.
QTEST_MAIN(TestLargeResult)
#include "tst_largeresult.moc"
