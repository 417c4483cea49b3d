/*
 * A table model for grids that reads a statement's rows on a second connection inside one
 * read-only snapshot and holds only a window of them in memory. start() takes the spare connection
 * or opens one, begins the snapshot and reads the totals, then opens a forward reader and reads
 * the first batch. fetchMore() adds rows at the end. data() queues loadAround() for rows outside
 * the window, and loadAround() either reads on or seeks by running the statement again with an
 * offset. RowWindow packs each row's cells into one vector, with their characters and other values
 * in side buffers. release() ends the readers before their connections and gives a connection that
 * can be used again back to the spare.
 */
#include "core/db/fetchmodel.h"
#include "core/db/query.h"
#include "core/db/tableobject.h"

#include <QMetaObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace db {

namespace {
// Runs a statement straight on the connection's handle, outside Query; a failure throws a plain
// DbError with the driver's text and the statement.
void runOn(Database &connection, const QString &statement)
{
    QSqlQuery q(connection.handle());
    if (!q.exec(statement))
        throw DbError(q.lastError().text(), statement);
}

// The first column of the first row as text; a statement that fails or returns no row throws.
QString scalarOn(Database &connection, const QString &statement)
{
    QSqlQuery q(connection.handle());
    if (!q.exec(statement) || !q.next())
        throw DbError(q.lastError().text(), statement);
    return q.value(0).toString();
}

// Only names shaped like identifiers pass, since they are pasted into a statement.
bool isPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// The transaction each snapshot connection begins. Connections that join its snapshot later see
// the same rows.
const QString ReadOnlySnapshot = QStringLiteral("start transaction isolation level repeatable read, read only");
// The parameter seek() appends to the kept statement for its offset.
const QString OffsetParameter = QStringLiteral("fetch_model_offset");

// A text as a value without touching its reference count twice (a copy into
// the value, then the text's own release).
QVariant textValue(QString &&text)
{
    // Made holding an empty string whose contents are then swapped with the moved text, so the
    // characters change hands without a second string.
    QVariant value{QMetaType::fromType<QString>()};
    static_cast<QString *>(value.data())->swap(text);
    return value;
}

// A grid column's value from the fields of its row: its field's value, or
// the value it is worked out to.
template <class FieldAt>
QVariant columnValueOf(const FetchModel::ColumnSpec &column, int source, const NameHash<int> &fields,
                       const FieldAt &fieldAt)
{
    // A source of zero or more names the row's field. -1 marks a derived column, whose derive
    // function looks fields up by lower-case name, and an unknown field gives it a null value.
    return source >= 0 ? fieldAt(source) : column.derive([&](const QString &field) {
        const auto it = fields.constFind(field.toLower());
        return it == fields.cend() ? QVariant() : fieldAt(*it);
    });
}

// A column's value as an edit reads it: money as Money.
QVariant editValue(const Column &column, const QVariant &value)
{
    if (column.type == ColumnType::Money && !value.isNull())
        return QVariant::fromValue(Query::moneyOf(value));
    return value;
}

std::unique_ptr<Database> openConnection(ConnectionSettings settings, const QString &sql)
{
    // The snapshot's transaction stands idle as long as the window shows its
    // rows; it only reads, and holds nothing another workstation waits for.
    settings.idleInTransactionTimeoutMs = 0;
    // The settings are a copy, so the changed timeout holds only for this connection, not for the
    // program's own.
    auto connection = std::make_unique<Database>(settings);
    QString error;
    // A failed open becomes a DbError carrying the statement that was to run.
    if (!connection->open(settings, &error))
        throw DbError(error, sql);
    return connection;
}
} // namespace

// Empties the window and sets the row width; the dropped counters return to zero, so positions
// count afresh from the next value appended.
void RowWindow::reset(int width)
{
    m_width = width;
    m_cells.clear();
    m_cellsDropped = 0;
    m_rowStarts.clear();
    m_texts.clear();
    m_others.clear();
    m_textsDropped = 0;
    m_othersDropped = 0;
}

void RowWindow::startRowIfFull()
{
    // A new row starts when the cells held fill whole rows. For example, with width 3, six cells
    // held and two row starts, the next cell begins the third row. That row is recorded with the
    // absolute positions in the text and other buffers where its values begin.
    if (m_cells.size() - m_cellsDropped == size_t(m_rowStarts.size()) * m_width)
        m_rowStarts.append({m_textsDropped + m_texts.size(), m_othersDropped + m_others.size()});
}

void RowWindow::appendText(const QChar *text, qsizetype size)
{
    startRowIfFull();
    Cell cell;
    cell.kind = Cell::Text;
    cell.size = qint32(size);
    // at counts the characters already dropped, so it stays right after dropFront trims the front
    // of the buffer.
    cell.at = m_textsDropped + m_texts.size();
    m_texts.append(text, size);
    m_cells.push_back(cell);
}

void RowWindow::appendInteger(qint64 value)
{
    startRowIfFull();
    Cell cell;
    cell.kind = Cell::Integer;
    cell.integer = value;
    m_cells.push_back(cell);
}

void RowWindow::appendReal(double value)
{
    startRowIfFull();
    Cell cell;
    cell.kind = Cell::Real;
    cell.real = value;
    m_cells.push_back(cell);
}

void RowWindow::append(const QVariant &value)
{
    if (!value.isNull()) {
        switch (value.metaType().id()) {
        case QMetaType::QString: {
            // The driver's string goes with its row; only the characters stay.
            const QString &text = *static_cast<const QString *>(value.constData());
            // The characters are copied into the shared text buffer.
            appendText(text.constData(), text.size());
            return;
        }
        case QMetaType::LongLong:
            appendInteger(*static_cast<const qlonglong *>(value.constData()));
            return;
        case QMetaType::Double:
            appendReal(*static_cast<const double *>(value.constData()));
            return;
        default:
            break;
        }
    }
    // Nulls and every type not handled above are kept whole, in the list of other values.
    startRowIfFull();
    Cell cell;
    cell.kind = Cell::Other;
    cell.at = m_othersDropped + m_others.size();
    m_others.append(value);
    m_cells.push_back(cell);
}

// Lets go of the oldest rows. Texts and other values are trimmed up to the first row kept. Cells
// are only counted as dropped until the dropped ones outnumber the ones held, then erased in one
// go, so erasing costs little per row.
void RowWindow::dropFront(int rows)
{
    rows = qMin(rows, int(m_rowStarts.size()));
    if (rows <= 0)
        return;
    // When every row goes, the next row would begin at the current ends of both buffers.
    const bool all = rows == m_rowStarts.size();
    const RowStart next = all ? RowStart{m_textsDropped + m_texts.size(), m_othersDropped + m_others.size()}
                              : m_rowStarts[rows];
    m_texts.remove(0, next.text - m_textsDropped);
    m_others.remove(0, next.other - m_othersDropped);
    m_textsDropped = next.text;
    m_othersDropped = next.other;
    m_cellsDropped += size_t(rows) * m_width;
    // Example: width 2 and 10 cells, dropping 3 rows makes 6 dropped against 4 held, so the first
    // 6 are erased and the count returns to 0.
    if (m_cellsDropped > m_cells.size() - m_cellsDropped) {
        m_cells.erase(m_cells.begin(), m_cells.begin() + qsizetype(m_cellsDropped));
        m_cellsDropped = 0;
    }
    // The starts of the dropped rows go, so index 0 is again the first row held.
    m_rowStarts.remove(0, rows);
}

QVariant RowWindow::value(int row, int field) const
{
    const Cell &cell = cellAt(row, field);
    switch (cell.kind) {
    case Cell::Text:
        // Positions are absolute: subtracting the dropped count gives the index in the trimmed
        // buffer.
        return QString(m_texts.constData() + (cell.at - m_textsDropped), cell.size);
    case Cell::Integer:
        return QVariant(cell.integer);
    case Cell::Real:
        return QVariant(cell.real);
    case Cell::Other:
        break;
    }
    return m_others[cell.at - m_othersDropped];
}

QString RowWindow::displayText(int row, int field, const Column &column) const
{
    // The common kinds straight from the stored number or text; the rest as
    // any value shows.
    const Cell &cell = cellAt(row, field);
    // Columns of these types show the value's own text.
    const bool plain = column.type != ColumnType::Money && column.type != ColumnType::Real
        && column.type != ColumnType::Boolean && column.type != ColumnType::DateTime;
    // A Text cell of a plain column shows as it is. Money stored as text (PostgreSQL's numeric)
    // shows with two decimals when it parses within range.
    switch (cell.kind) {
    case Cell::Text: {
        const QStringView text(m_texts.constData() + (cell.at - m_textsDropped), cell.size);
        if (plain)
            return text.toString();
        if (column.type == ColumnType::Money) {  // PostgreSQL's numeric amounts
            if (const std::optional<Money> amount = Query::moneyOfTextInRange(text))
                return amount->toString(2);
        }
        break;
    }
    case Cell::Integer:
        // An integer in a money column is taken as Money's units.
        if (column.type == ColumnType::Money)
            return Money::fromUnits(cell.integer).toString(2);
        if (plain)
            return QString::number(cell.integer);
        break;
    case Cell::Real:
        if (column.type == ColumnType::Real)
            return realText(cell.real);
        break;
    case Cell::Other:
        break;
    }
    // Every case not answered above shows through the general displayText of the cell's value.
    return db::displayText(&column, value(row, field));
}

FetchModel::FetchModel(QObject *parent) : QAbstractTableModel(parent) {}

FetchModel::~FetchModel()
{
    release();
}

void FetchModel::setQuery(Query &statement, QList<ColumnSpec> columns, const QStringList &sumColumns)
{
    // The totals wrap the statement in count(*) and sums, in the same snapshot as the rows; an
    // empty sumColumns reads no totals.
    start(statement, std::move(columns), [&] {
        if (!sumColumns.isEmpty())
            computeTotals(statement, sumColumns);
    });
}

void FetchModel::setQuery(Query &statement, QList<ColumnSpec> columns, Query &totalsStatement)
{
    // The totals come from a statement of the caller's, read in the snapshot before the rows.
    start(statement, std::move(columns), [&] { readTotals(totalsStatement); });
}

void FetchModel::resetState()
{
    // Readers and connections end before the state they use is cleared.
    release();
    m_window.reset(0);
    m_first = m_kept = m_rows = m_readerRow = 0;
    // Complete, so an empty model never asks to fetch more.
    m_complete = true;
    m_wantedRow = -1;
    m_error.clear();
    m_hasTotals = false;
    m_totalRows = 0;
    m_totals.clear();
    m_columns.clear();
    m_columnTypes.clear();
    m_columnSource.clear();
    m_fieldIndex.clear();
    m_width = 0;
    m_sql.clear();
    m_params.clear();
}

void FetchModel::start(Query &statement, QList<ColumnSpec> columns, const std::function<void()> &totals)
{
    // One reset brackets the whole start. On any throw the state is cleared and the reset closed
    // before the exception passes on, so views see an empty model, never a half-filled one.
    beginResetModel();
    resetState();
    try {
        openConnections(statement);
        totals();
        m_sql = statement.sql();
        // The text and parameters are kept so that seek() can run the statement again with an
        // offset.
        m_params = statement.m_params;
        m_complete = false;
        m_reader = std::make_unique<ForwardQuery>(streamConnection());
        m_reader->open(statement);
        const QStringList fields = m_reader->fieldNames();
        m_width = int(fields.size());
        m_window.reset(m_width);
        for (int i = 0; i < m_width; ++i)
            m_fieldIndex.insert(fields[i].toLower(), i);
        // With no column specs, each field becomes a text column titled with its own name.
        if (columns.isEmpty()) {
            for (const QString &f : fields)
                columns.append({f, f, ColumnType::Text});
        }
        for (const ColumnSpec &c : std::as_const(columns)) {
            const auto it = m_fieldIndex.constFind(c.field.toLower());
            // A derived column has no source field; a named field missing from the result throws.
            if (c.derive)
                m_columnSource.append(-1);
            else if (it == m_fieldIndex.cend())
                throw DbError(QStringLiteral("no field %1 in the result").arg(c.field), statement.sql());
            else
                m_columnSource.append(*it);
            m_columnTypes.append(Column{c.field, c.type});
        }
        m_columns = std::move(columns);

        // An error in the first batch fails the whole start, where later batches only report it.
        readRows(m_batchSize);
        if (!m_error.isEmpty())
            throw DbError(m_error, statement.sql());
        m_rows = m_readerRow;
        // When the first batch held the whole result, settleAfterEnd can release the connections
        // now.
        if (m_complete)
            settleAfterEnd();
    } catch (...) {
        resetState();
        endResetModel();
        throw;
    }
    endResetModel();
}

void FetchModel::openConnections(const Query &statement)
{
    // The model keeps the spare so that release() can give its connection back even after the
    // program's connection has gone.
    m_spare = statement.database().spareConnection();
    if (std::unique_ptr<Database> kept = m_spare->take()) {
        try {
            m_connection = std::move(kept);
            // A kept spare whose snapshot cannot begin is dropped, and a new connection opens with
            // the program connection's settings.
            beginSnapshot(statement);
            return;
        } catch (const DbError &) {
            // A kept connection the server has ended meanwhile: a new one.
            m_connection.reset();
            m_snapshot.clear();
        }
    }
    m_connection = openConnection(statement.database().settings(), statement.sql());
    beginSnapshot(statement);
}

void FetchModel::beginSnapshot(const Query &statement)
{
    if (m_connection->backend() != Backend::Postgres) {
        // One snapshot for the totals and every row. On SQLite a plain BEGIN
        // takes no write lock: the reader never holds up a workstation's posting.
        runOn(*m_connection, QStringLiteral("begin"));
        return;
    }
    runOn(*m_connection, ReadOnlySnapshot);
    // Exporting the snapshot lets openStream's connections see exactly the rows this transaction
    // sees.
    m_snapshot = scalarOn(*m_connection, QStringLiteral("select pg_export_snapshot()"));
    // The server's own name for the snapshot, never typed text.
    static const QRegularExpression snapshotName(QStringLiteral("^[0-9A-Fa-f-]+$"));
    // The name is checked before openStream pastes it into a statement.
    if (!snapshotName.match(m_snapshot).hasMatch())
        throw DbError(QStringLiteral("unexpected snapshot name"), statement.sql());
    // The rows stream on this connection too, after the totals; only a seek
    // takes a connection of its own (openStream), as one login costs more
    // than a short result.
}

// A fresh connection joined to the snapshot. PostgreSQL takes set transaction snapshot only at the
// start of a repeatable read transaction, so the begin must come first.
void FetchModel::openStream()
{
    m_stream = openConnection(m_connection->settings(), m_sql);
    runOn(*m_stream, ReadOnlySnapshot);
    runOn(*m_stream, QStringLiteral("set transaction snapshot '%1'").arg(m_snapshot));
}

void FetchModel::computeTotals(Query &statement, const QStringList &sumColumns)
{
    // Example: sumColumns {amount} gives "select count(*) as rowcount, sum(amount) as amount from
    // ( statement ) totals_source", with the statement's own parameters.
    QStringList parts{QStringLiteral("count(*) as rowcount")};
    for (const QString &c : sumColumns) {
        // Names from the program, never typed text: they become part of the statement.
        if (!isPlainName(c))
            throw DbError(QStringLiteral("not a column name: %1").arg(c), statement.sql());
        parts << QStringLiteral("sum(%1) as %1").arg(c);
    }
    Query totals(*m_connection);
    totals.m_lines = {QStringLiteral("select %1 from (").arg(parts.join(QStringLiteral(", "))), statement.sql(),
                      QStringLiteral(") totals_source")};
    totals.m_params = statement.m_params;
    totals.open();
    m_totalRows = totals.integer(QStringLiteral("rowcount"));
    for (const QString &c : sumColumns)
        m_totals.insert(c.toLower(), totals.value(c));
    m_hasTotals = true;
}

void FetchModel::readTotals(Query &totalsStatement)
{
    Query totals(*m_connection);
    totals.m_lines = totalsStatement.m_lines;
    totals.m_params = totalsStatement.m_params;
    totals.open();
    for (const QString &f : totals.fieldNames())
        m_totals.insert(f.toLower(), totals.value(f));
    // -1: this statement gives no row count.
    m_totalRows = -1;
    m_hasTotals = true;
}

void FetchModel::clear()
{
    beginResetModel();
    resetState();
    endResetModel();
}

void FetchModel::setColumnTitle(int column, const QString &title)
{
    // A column out of range is ignored.
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// Reads up to count rows into the window. A failure is kept in m_error, not thrown. Once the
// reader ends or fails it is dropped and the result is marked complete, so canFetchMore stops.
int FetchModel::readRows(int count)
{
    int read = 0;
    if (!m_reader)
        return 0;
    try {
        while (read < count && m_reader->next()) {
            appendReaderRow(m_window);
            ++read;
        }
    } catch (const DbError &e) {
        m_error = e.message();
    }
    // Both counts advance by the rows read; the callers decide when m_rows grows.
    m_kept += read;
    m_readerRow += read;
    if (!m_reader->isOpen() || !m_error.isEmpty()) {
        m_reader.reset();
        m_complete = true;
    }
    return read;
}

void FetchModel::appendReaderRow(RowWindow &rows)
{
    // A null row means the reader is not on SQLite, so every field goes through the reader's
    // value.
    sqlite3_stmt *row = m_reader->sqliteRow();
    if (!row) {
        for (int i = 0; i < m_width; ++i)
            rows.append(m_reader->value(i));
        return;
    }
    // On SQLite the common kinds go from the driver's row into the window
    // without a value in between; nulls and the rest come typed as the
    // reader gives them.
    for (int i = 0; i < m_width; ++i) {
        switch (sqlite3_column_type(row, i)) {
        case SQLITE_INTEGER:
            rows.appendInteger(sqlite3_column_int64(row, i));
            break;
        case SQLITE_FLOAT:
            rows.appendReal(sqlite3_column_double(row, i));
            break;
        case SQLITE_TEXT:
            // A null view falls through to the general path.
            if (const QStringView text = ForwardQuery::sqliteText(row, i); !text.isNull()) {
                rows.appendText(text.data(), text.size());
                break;
            }
            [[fallthrough]];
        default:
            rows.append(m_reader->value(i));
            break;
        }
    }
}

// Every row of the result, for work that needs them all at once. When the window holds the whole
// result from row 0, it is copied. Otherwise the statement runs again from offset 0 in the
// snapshot and each row is read into the copy, and the reader is dropped afterwards.
HeldRows FetchModel::allRows()
{
    HeldRows held;
    held.m_fieldIndex = m_fieldIndex;
    held.m_columns = m_columns;
    held.m_columnTypes = m_columnTypes;
    held.m_columnSource = m_columnSource;
    held.m_rows.reset(m_width);
    if (m_complete && m_first == 0 && m_kept == m_rows) {
        for (int row = 0; row < m_kept; ++row) {
            for (int field = 0; field < m_width; ++field)
                held.m_rows.append(m_window.value(row, field));
        }
        return held;
    }
    // After release() no connection is left to read them from.
    if (!m_connection)
        throw DbError(m_error.isEmpty() ? QStringLiteral("the rows can no longer be read") : m_error, m_sql);
    int read = 0;
    try {
        seek(0);
        while (m_reader->next()) {
            appendReaderRow(held.m_rows);
            ++read;
        }
    } catch (const DbError &) {
        m_reader.reset();
        throw;
    }
    m_reader.reset();
    m_readerRow = read;
    // Rows found beyond those the view knows are announced, so the count matches what was read.
    if (!m_complete && read > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, read - 1);
        m_rows = read;
        endInsertRows();
    }
    // The reader is gone, so fetchMore reads nothing more; later windows come through seek().
    m_complete = true;
    return held;
}

QVariant HeldRows::valueAt(int row, const QString &field) const
{
    // An unknown field throws; a row out of range gives a null value.
    const auto it = m_fieldIndex.constFind(field.toLower());
    if (it == m_fieldIndex.cend())
        throw DbError(QStringLiteral("no field %1 in the result").arg(field));
    return row >= 0 && row < rowCount() ? m_rows.value(row, *it) : QVariant();
}

QVariant HeldRows::columnValue(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns.size())
        return {};
    return editValue(m_columnTypes[column],
                     columnValueOf(m_columns[column], m_columnSource[column], m_fieldIndex,
                                   [this, row](int field) { return m_rows.value(row, field); }));
}

void FetchModel::settleAfterEnd()
{
    // Nothing will be read again when the window holds the whole result, or
    // when reading failed.
    if (!m_error.isEmpty() || (m_first == 0 && m_kept == m_rows))
        release();
}

// Points a fresh reader at row by running the kept statement again with an offset. SQLite accepts
// an offset only after a limit, where -1 means none. On PostgreSQL every seek opens a new stream
// connection in the snapshot.
void FetchModel::seek(int row)
{
    if (m_connection->backend() == Backend::Postgres) {
        // The stream's reader ends, then its connection (the reader's
        // statement is freed on it); a new one takes up the same snapshot.
        // The first rows came on the snapshot's own connection, which must
        // stay: its reader is kept, unread, until the model lets it go.
        if (m_stream) {
            m_reader.reset();
            m_stream->close();
            m_stream.reset();
        } else if (m_reader) {
            // The first reader is kept, unread, so its connection and snapshot stay usable.
            m_firstReader = std::move(m_reader);
        }
        openStream();
    }
    m_reader.reset();
    Query from(streamConnection());
    from.m_lines = {m_sql, m_connection->backend() == Backend::Postgres
                               ? QStringLiteral("offset :%1").arg(OffsetParameter)
                               : QStringLiteral("limit -1 offset :%1").arg(OffsetParameter)};
    from.m_params = m_params;
    from.setParam(OffsetParameter, row);
    m_reader = std::make_unique<ForwardQuery>(streamConnection());
    m_reader->open(from);
    // The next row the reader returns is row.
    m_readerRow = row;
}

void FetchModel::dropFront(int rows)
{
    // At most the rows held can go.
    rows = qMin(rows, m_kept);
    if (rows <= 0)
        return;
    m_window.dropFront(rows);
    m_first += rows;
    m_kept -= rows;
}

// Makes row part of the window. It returns true when the row is already held or outside the
// result, and false when it cannot be read. tellView announces the rows read.
bool FetchModel::loadAround(int row, bool tellView)
{
    if (row < 0 || row >= m_rows || (row >= m_first && row < m_first + m_kept))
        return true;
    if (!m_connection)
        return false;
    const int window = windowRows();
    const int end = m_first + m_kept;
    // Example with a window of 200: held 0..199, reader at 200, row 250. It reads min(m_rows, 350)
    // - 200 = 150 rows, then drops 150, so the window holds 150..349.
    if (m_reader && m_readerRow == end && row >= end && row < end + window) {
        // Just past the window: read on and let the oldest rows go, as a
        // forward walk through the rows (a printout) does at every step.
        readRows(qMin(m_rows, row + window / 2) - end);
        if (m_kept > window)
            dropFront(m_kept - window);
        return windowLoaded(tellView) && row < m_first + m_kept;
    }
    // Otherwise the window is centred on row and kept inside the result: with a window of 200 and
    // 1000 rows, row 950 gives from 800, to 1000.
    const int from = qBound(0, row - window / 2, qMax(0, m_rows - window));
    const int to = qMin(m_rows, from + window);
    try {
        seek(from);
    } catch (const DbError &e) {
        m_error = e.message();
        emit readFailed(m_error);
        return false;
    }
    // The window empties only after the seek has worked, so a failed seek keeps the rows held.
    m_window.reset(m_width);
    m_first = from;
    m_kept = 0;
    readRows(to - from);
    return windowLoaded(tellView);
}

bool FetchModel::windowLoaded(bool tellView)
{
    // A failed read is told through readFailed and the rows read so far stay.
    if (!m_error.isEmpty()) {
        emit readFailed(m_error);
        return false;
    }
    if (tellView && m_kept > 0)
        emit dataChanged(index(m_first, 0), index(m_first + m_kept - 1, qMax(0, columnCount() - 1)));
    return true;
}

void FetchModel::requestRow(int row) const
{
    // Requests made during one paint collapse into one: only the latest row is kept, and a single
    // queued call loads around it afterwards.
    const bool pending = m_wantedRow >= 0;
    m_wantedRow = row;
    if (pending)
        return;
    auto *self = const_cast<FetchModel *>(this);
    QMetaObject::invokeMethod(
        self,
        [self] {
            const int wanted = self->m_wantedRow;
            self->m_wantedRow = -1;
            if (wanted >= 0)
                self->loadAround(wanted, true);
        },
        Qt::QueuedConnection);
}

void FetchModel::release()
{
    // The readers go before their connections: a reader's statement is freed
    // on its connection, which must still be open then (closed first, the
    // PostgreSQL driver can no longer free it). A connection that streamed
    // rows on PostgreSQL ends after its reader; one that is done with its
    // rows is kept for the next grid once its snapshot has ended.
    const bool streaming = m_reader && m_reader->isOpen();
    // An unread first reader means the snapshot connection still holds its result.
    const bool firstRowsUnread = bool(m_firstReader);
    m_firstReader.reset();
    m_reader.reset();
    // The PostgreSQL connection of a reader that was still streaming is closed rather than reused.
    if (streaming && m_connection && m_connection->backend() == Backend::Postgres)
        streamConnection().close();
    // A connection whose first rows were left unread is closed, not given back.
    if (firstRowsUnread && m_connection)
        m_connection->close();
    m_stream.reset();
    // Only an open connection whose snapshot rolls back without error goes to the spare; any other
    // ends with the reset below.
    if (m_connection && m_connection->isOpen() && m_spare) {
        try {
            runOn(*m_connection, QStringLiteral("rollback"));
            m_spare->giveBack(std::move(m_connection));
        } catch (const DbError &) {
            // Not reusable: closed below.
        }
    }
    m_connection.reset();
    m_spare.reset();
    m_snapshot.clear();
}

bool FetchModel::canFetchMore(const QModelIndex &parent) const
{
    // A failed read ends fetching too, until the model is started again.
    return !parent.isValid() && !m_complete && m_error.isEmpty();
}

void FetchModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // The window continues at the end of the rows known; one elsewhere is let go.
    if (m_first + m_kept != m_rows) {
        m_window.reset(m_width);
        m_first = m_rows;
        m_kept = 0;
    }
    try {
        // The reader must stand at the end of the rows known, or a seek puts it there.
        if (!m_reader || m_readerRow != m_rows)
            seek(m_rows);
    } catch (const DbError &e) {
        m_error = e.message();
        emit readFailed(m_error);
        return;
    }
    const int read = readRows(m_batchSize);
    if (read > 0) {
        // The new rows are announced as they become part of the count.
        beginInsertRows(QModelIndex(), m_rows, m_readerRow - 1);
        m_rows = m_readerRow;
        endInsertRows();
    }
    // The window keeps at most windowRows() rows, dropping from the front as reading goes on.
    if (m_kept > windowRows())
        dropFront(m_kept - windowRows());
    if (m_complete)
        settleAfterEnd();
    // The view may ask from a paint or a scroll: the failure is told, not thrown.
    if (!m_error.isEmpty())
        emit readFailed(m_error);
}

Money FetchModel::totalMoney(const QString &field) const
{
    // Totals are looked up by lower-case name, as computeTotals and readTotals stored them.
    return Query::moneyOf(m_totals.value(field.toLower()));
}

double FetchModel::totalReal(const QString &field) const
{
    return Query::realOf(m_totals.value(field.toLower()));
}

QVariant FetchModel::valueAt(int row, const QString &field) const
{
    const auto it = m_fieldIndex.constFind(field.toLower());
    if (it == m_fieldIndex.cend())
        throw DbError(QStringLiteral("no field %1 in the result").arg(field));
    // A row out of range gives a null value before any reading is tried.
    if (row < 0 || row >= m_rows)
        return {};
    // Loading changes the window, not what the model shows, hence the const_cast; a failed load
    // gives a null value.
    if (!const_cast<FetchModel *>(this)->loadAround(row, true))
        return {};
    return cell(row, *it);
}

QVariant FetchModel::columnValue(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns.size())
        return {};
    if (!const_cast<FetchModel *>(this)->loadAround(row, true))
        return {};
    // Goes through data(), so derived columns and money come back as an edit reads them.
    return data(index(row, column), Qt::EditRole);
}

int FetchModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int FetchModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant FetchModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    const Column &column = m_columnTypes[index.column()];
    if (role == Qt::TextAlignmentRole) {
        // Number columns are right-aligned; every other column takes the view's default.
        switch (column.type) {
        case ColumnType::Money:
        case ColumnType::Real:
        case ColumnType::Integer:
        case ColumnType::BigInt:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const int row = index.row();
    if (row < m_first || row >= m_first + m_kept) {
        // Read once the view has finished painting.
        requestRow(row);
        return {};
    }
    const int source = m_columnSource[index.column()];
    // The display of a column with a source field comes straight from the stored cell, without a
    // value in between.
    if (role == Qt::DisplayRole && source >= 0)
        return textValue(m_window.displayText(row - m_first, source, column));
    const QVariant value = columnValueOf(m_columns[index.column()], source, m_fieldIndex,
                                         [this, row](int field) { return cell(row, field); });
    if (role == Qt::DisplayRole)
        return displayText(&column, value);
    return editValue(column, value);
}

QVariant FetchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? QVariant(m_columns[section].title) : QVariant();
    // Rows are numbered from 1 in the vertical header.
    return section + 1;
}

} // namespace db
