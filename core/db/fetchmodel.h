#pragma once
// A grid model for results too large to hold at once (a year of bills): the
// rows are read forward a batch at a time as the grid scrolls (canFetchMore /
// fetchMore), and the totals under the grid come from SQL over the same
// statement, never from the rows read so far.
//
// Only a window of rows near the view is kept (windowRows(), 4,096 unless
// set): the rows scrolled past are dropped, and a row asked for again is read
// again by its position in the result. Memory therefore does not grow with the
// rows scrolled through. A row outside the window shows empty for a moment:
// the model reads its neighbourhood once control returns to the event loop
// (never inside a paint) and tells the view the rows changed; valueAt() reads
// it at once.
//
// The model reads on a connection of its own, the spare of the statement's
// database (opened with its settings when none is kept), inside a read-only
// transaction: the program's
// connection stays free for its work while the grid is open, and the totals
// and every row, read again or not, come from one snapshot of the database, so
// a bill posted meanwhile shows neither in the rows nor in the totals. On
// PostgreSQL the rows stream over a second connection that shares that
// snapshot, so that a re-read can cut the stream at once. A result that fits
// in the window gives its connections back once its last row has been read; a
// larger one keeps them until the model is cleared. The snapshot's connection
// then goes back to the statement's database as its spare, unless rows were
// left streaming on it.
//
// A re-read by position finds the same rows only when the statement orders
// its rows completely (end its order by with a key).

#include "core/db/forwardquery.h"
#include "core/db/tabledef.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Query;

// The rows a FetchModel keeps: numbers and texts stored flat (the texts one
// after another in one buffer), anything else as its value. Rows are added at
// the end and let go at the front; a value read back equals the one stored,
// of the same type. Thousands of rows of texts cost a few blocks of memory
// instead of one string each.
class RowWindow
{
public:
    // Empties the window; each row then holds `width` values.
    void reset(int width);
    // Adds a value to the last row, or starts a row when the last one is full.
    void append(const QVariant &value);
    // The same for a text, an integer (qint64) and a real (double) value.
    void appendText(const QChar *text, qsizetype size);
    void appendInteger(qint64 value);
    void appendReal(double value);
    // Lets the first rows go.
    void dropFront(int rows);
    int rows() const { return int(m_rowStarts.size()); }
    QVariant value(int row, int field) const;
    // The value's text in a grid's column of this kind (as displayText writes it).
    QString displayText(int row, int field, const Column &column) const;

private:
    struct Cell {
        enum Kind : quint8 { Text, Integer, Real, Other };
        Kind kind = Other;
        qint32 size = 0;      // Text: its length
        union {
            qint64 integer;
            double real;
            qint64 at;        // Text: the position in m_texts; Other: in m_others (both counted from the start)
        };
    };
    struct RowStart {
        qint64 text;          // positions counted from the start, as in Cell::at
        qint64 other;
    };
    void startRowIfFull();
    const Cell &cellAt(int row, int field) const { return m_cells[m_cellsDropped + size_t(row) * m_width + field]; }

    int m_width = 0;
    std::vector<Cell> m_cells;     // from m_cellsDropped on; the front is cut off once it outgrows the rest
    size_t m_cellsDropped = 0;
    QList<RowStart> m_rowStarts;
    QString m_texts;
    QList<QVariant> m_others;
    qint64 m_textsDropped = 0;
    qint64 m_othersDropped = 0;
};

class HeldRows;

class FetchModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The value of a field of the row being shown, for a derived column.
    using FieldReader = std::function<QVariant(const QString &field)>;
    // A column worked out from other fields of its row (an amount that needs
    // more than SQL may do with money).
    using Derive = std::function<QVariant(const FieldReader &row)>;

    // A column of the grid: the result's field, its title, and how values show.
    struct ColumnSpec {
        QString field;
        QString title;
        ColumnType type = ColumnType::Text;
        Derive derive = {};  // set: the column is worked out, `field` only names it
    };

    explicit FetchModel(QObject *parent = nullptr);
    ~FetchModel() override;

    // Rows read in one step as the grid scrolls (256 unless set).
    void setBatchSize(int rows) { m_batchSize = qMax(1, rows); }
    // Rows kept at most (at least two batches).
    void setWindowRows(int rows) { m_windowRows = qMax(1, rows); }
    int windowRows() const { return qMax(m_windowRows, 2 * m_batchSize); }

    // Shows the statement's rows: opens the model's connection, computes the
    // totals when sum columns are named (each must be a column of the result),
    // runs the statement and reads the first batch. Without columns, every
    // field of the result shows under its own name. A failure throws DbError
    // and leaves the model empty.
    void setQuery(Query &statement, QList<ColumnSpec> columns = {}, const QStringList &sumColumns = {});
    // The same, with the totals from a statement of their own (one row of
    // aggregates, read by their aliases through totalValue()), run in the
    // same snapshot as the rows.
    void setQuery(Query &statement, QList<ColumnSpec> columns, Query &totalsStatement);
    // Empties the model and gives its connection back.
    void clear();
    // A new title for a column of the grid.
    void setColumnTitle(int column, const QString &title);

    // Whether every row of the result has been read.
    bool isComplete() const { return m_complete; }
    // What went wrong when a read failed while the grid scrolled (also signalled).
    QString lastError() const { return m_error; }

    // Totals over the whole result, as of setQuery: the number of rows (with
    // sum columns), and the sums of the named columns or the aliases of the
    // totals statement (money and quantities read as Query does).
    bool hasTotals() const { return m_hasTotals; }
    qint64 totalRowCount() const { return m_totalRows; }
    QVariant totalValue(const QString &name) const { return m_totals.value(name.toLower()); }
    Money totalMoney(const QString &field) const;
    double totalReal(const QString &field) const;

    // A value of a row read so far, by field of the result (shown or not); a
    // row outside the window is read again first.
    QVariant valueAt(int row, const QString &field) const;
    // Whether the result has the field.
    bool hasField(const QString &field) const { return m_fieldIndex.contains(field.toLower()); }
    // The value of a grid column (EditRole, derived columns worked out) of a
    // row read so far; a row outside the window is read again first.
    QVariant columnValue(int row, int column) const;
    // The rows held now: [firstKeptRow(), firstKeptRow() + keptRows()).
    int firstKeptRow() const { return m_first; }
    int keptRows() const { return m_kept; }
    // Every row of the result in memory, for a printout whose layout goes
    // over the rows several times: read once, from the first row on, in the
    // model's snapshot (nothing is read when the model holds them all). The
    // grid keeps the rows it shows; the rows not read before are then known
    // to it. A failed read throws DbError.
    HeldRows allRows();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // DisplayRole: the text the grid shows; EditRole: the value (money as Money).
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // A read failed while the grid scrolled; the rows read before stay.
    void readFailed(const QString &message);

private:
    void start(Query &statement, QList<ColumnSpec> columns, const std::function<void()> &totals);
    void openConnections(const Query &statement);
    void beginSnapshot(const Query &statement);
    void openStream();
    void computeTotals(Query &statement, const QStringList &sumColumns);
    void readTotals(Query &totalsStatement);
    void resetState();
    // Reads up to `count` rows at the reader's position into the window's end.
    int readRows(int count);
    void appendReaderRow(RowWindow &rows);
    // Puts the reader at a row of the result (re-running the statement from there).
    void seek(int row);
    // Makes the window hold the rows around `row`; tells the view when asked.
    bool loadAround(int row, bool tellView);
    // After a read into the window: tells a failure, or the view (when asked) which rows it holds.
    bool windowLoaded(bool tellView);
    void requestRow(int row) const;
    void dropFront(int rows);
    // Releases the connections when nothing will be read again.
    void settleAfterEnd();
    void release();
    Database &streamConnection() { return m_stream ? *m_stream : *m_connection; }
    QVariant cell(int row, int source) const { return m_window.value(row - m_first, source); }

    std::unique_ptr<Database> m_connection;  // the snapshot: totals, and the rows on SQLite
    std::shared_ptr<SpareConnection> m_spare;  // where the snapshot's connection goes back when done
    std::unique_ptr<Database> m_stream;      // PostgreSQL: the rows after a seek, in the same snapshot
    QString m_snapshot;
    std::unique_ptr<ForwardQuery> m_reader;
    std::unique_ptr<ForwardQuery> m_firstReader;  // PostgreSQL: the snapshot connection's rows, left at a seek
    QString m_sql;
    NameHash<QVariant> m_params;
    QList<ColumnSpec> m_columns;
    QList<Column> m_columnTypes;   // for the display text
    QList<int> m_columnSource;     // field of the result behind each column; -1 derived
    NameHash<int> m_fieldIndex;
    int m_width = 0;               // fields of the result
    RowWindow m_window;            // the rows kept, m_width values each
    int m_first = 0;               // result row of the window's first row
    int m_kept = 0;                // rows in the window
    int m_rows = 0;                // rows known (read at least once)
    int m_readerRow = 0;           // result row the reader gives next
    bool m_complete = true;
    int m_batchSize = 256;
    int m_windowRows = 4096;
    mutable int m_wantedRow = -1;  // a row the view asked for outside the window
    QString m_error;
    bool m_hasTotals = false;
    qint64 m_totalRows = 0;
    QHash<QString, QVariant> m_totals;
};

// Every row of a FetchModel's result, held in memory with the model's
// columns (FetchModel::allRows()). Values read as the model reads them.
class HeldRows
{
public:
    int rowCount() const { return m_rows.rows(); }
    bool hasField(const QString &field) const { return m_fieldIndex.contains(field.toLower()); }
    // A field of the result; throws DbError for a field it does not have.
    QVariant valueAt(int row, const QString &field) const;
    // A grid column's value: money as Money, a derived column worked out.
    QVariant columnValue(int row, int column) const;

private:
    friend class FetchModel;
    RowWindow m_rows;
    NameHash<int> m_fieldIndex;
    QList<FetchModel::ColumnSpec> m_columns;
    QList<Column> m_columnTypes;
    QList<int> m_columnSource;
};

} // namespace db
