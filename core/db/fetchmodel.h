#pragma once
// A grid model for results too large to hold at once (a year of bills): the
// rows are read forward a batch at a time as the grid scrolls (canFetchMore /
// fetchMore), and the totals under the grid come from one SQL aggregate over
// the same statement, never from the rows read so far.
//
// The model reads on a connection of its own, opened with the settings of the
// statement's database, inside a read-only transaction: the program's
// connection stays free for its work while the grid is open, and the totals
// and every row come from one snapshot of the database, so a bill posted
// meanwhile shows neither in the rows nor in the totals. The connection is
// given back once the last row has been read, or when the model is cleared.

#include "core/db/forwardquery.h"
#include "core/db/tabledef.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace db {

class Query;

class FetchModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // A column of the grid: the result's field, its title, and how values show.
    struct ColumnSpec {
        QString field;
        QString title;
        ColumnType type = ColumnType::Text;
    };

    explicit FetchModel(QObject *parent = nullptr);
    ~FetchModel() override;

    // Rows read in one step as the grid scrolls (256 unless set).
    void setBatchSize(int rows) { m_batchSize = qMax(1, rows); }
    int batchSize() const { return m_batchSize; }

    // Shows the statement's rows: opens the model's connection, computes the
    // totals when sum columns are named (each must be a column of the result),
    // runs the statement and reads the first batch. Without columns, every
    // field of the result shows under its own name. A failure throws DbError
    // and leaves the model empty.
    void setQuery(Query &statement, QList<ColumnSpec> columns = {}, const QStringList &sumColumns = {});
    // Empties the model and gives its connection back.
    void clear();

    // Whether every row of the result has been read.
    bool isComplete() const { return !m_reader; }
    // What went wrong when a read failed while the grid scrolled (also signalled).
    QString lastError() const { return m_error; }

    // Totals over the whole result, as of setQuery: the number of rows, and
    // the sums of the named columns (money and quantities read as Query does).
    bool hasTotals() const { return m_hasTotals; }
    qint64 totalRowCount() const { return m_totalRows; }
    Money totalMoney(const QString &field) const;
    double totalReal(const QString &field) const;

    // A value of a row already read, by field of the result (shown or not).
    QVariant valueAt(int row, const QString &field) const;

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
    void computeTotals(Query &statement, const QStringList &sumColumns);
    // Reads up to one batch; returns the values read, row after row.
    QList<QVariant> readBatch(int *rows);
    void finishReading();
    void release();

    std::unique_ptr<Database> m_connection;
    std::unique_ptr<ForwardQuery> m_reader;
    QList<ColumnSpec> m_columns;
    QList<Column> m_columnTypes;   // for the display text
    QList<int> m_columnSource;     // field of the result behind each column
    QHash<QString, int> m_fieldIndex;
    int m_width = 0;               // fields of the result
    QList<QVariant> m_values;      // rows read, row after row, m_width values each
    int m_rows = 0;
    int m_batchSize = 256;
    QString m_error;
    bool m_hasTotals = false;
    qint64 m_totalRows = 0;
    QHash<QString, QVariant> m_totals;
};

} // namespace db
