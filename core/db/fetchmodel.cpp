#include "core/db/fetchmodel.h"
#include "core/db/query.h"
#include "core/db/tableobject.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace db {

namespace {
void runOn(Database &connection, const QString &statement)
{
    QSqlQuery q(connection.handle());
    if (!q.exec(statement))
        throw DbError(q.lastError().text(), statement);
}

bool isPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}
} // namespace

FetchModel::FetchModel(QObject *parent) : QAbstractTableModel(parent) {}

FetchModel::~FetchModel()
{
    release();
}

void FetchModel::setQuery(Query &statement, QList<ColumnSpec> columns, const QStringList &sumColumns)
{
    beginResetModel();
    release();
    m_values.clear();
    m_rows = 0;
    m_error.clear();
    m_hasTotals = false;
    m_totalRows = 0;
    m_totals.clear();
    m_columns.clear();
    m_columnTypes.clear();
    m_columnSource.clear();
    m_fieldIndex.clear();
    m_width = 0;
    try {
        const ConnectionSettings settings = statement.database().settings();
        m_connection = std::make_unique<Database>(settings);
        QString error;
        if (!m_connection->open(settings, &error))
            throw DbError(error, statement.sql());
        // One snapshot for the totals and every row. On SQLite a plain BEGIN
        // takes no write lock: the reader never holds up a workstation's posting.
        runOn(*m_connection, settings.backend == Backend::Postgres
                                 ? QStringLiteral("start transaction isolation level repeatable read, read only")
                                 : QStringLiteral("begin"));
        if (!sumColumns.isEmpty())
            computeTotals(statement, sumColumns);

        m_reader = std::make_unique<ForwardQuery>(*m_connection);
        m_reader->open(statement);
        const QStringList fields = m_reader->fieldNames();
        m_width = int(fields.size());
        for (int i = 0; i < m_width; ++i)
            m_fieldIndex.insert(fields[i].toLower(), i);
        if (columns.isEmpty()) {
            for (const QString &f : fields)
                columns.append({f, f, ColumnType::Text});
        }
        for (const ColumnSpec &c : std::as_const(columns)) {
            const auto it = m_fieldIndex.constFind(c.field.toLower());
            if (it == m_fieldIndex.cend())
                throw DbError(QStringLiteral("no field %1 in the result").arg(c.field), statement.sql());
            m_columnSource.append(*it);
            m_columnTypes.append(Column{c.field, c.type});
        }
        m_columns = std::move(columns);

        int rows = 0;
        m_values = readBatch(&rows);
        m_rows = rows;
        if (!m_error.isEmpty())
            throw DbError(m_error, statement.sql());
    } catch (...) {
        release();
        m_values.clear();
        m_rows = 0;
        m_columns.clear();
        m_columnTypes.clear();
        m_columnSource.clear();
        m_hasTotals = false;
        endResetModel();
        throw;
    }
    endResetModel();
}

void FetchModel::computeTotals(Query &statement, const QStringList &sumColumns)
{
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

void FetchModel::clear()
{
    beginResetModel();
    release();
    m_values.clear();
    m_rows = 0;
    m_columns.clear();
    m_columnTypes.clear();
    m_columnSource.clear();
    m_fieldIndex.clear();
    m_width = 0;
    m_error.clear();
    m_hasTotals = false;
    m_totalRows = 0;
    m_totals.clear();
    endResetModel();
}

QList<QVariant> FetchModel::readBatch(int *rows)
{
    QList<QVariant> values;
    *rows = 0;
    if (!m_reader)
        return values;
    values.reserve(qsizetype(m_batchSize) * m_width);
    try {
        while (*rows < m_batchSize && m_reader->next()) {
            for (int i = 0; i < m_width; ++i)
                values.append(m_reader->value(i));
            ++*rows;
        }
    } catch (const DbError &e) {
        m_error = e.message();
    }
    if (!m_reader->isOpen() || !m_error.isEmpty())
        finishReading();
    return values;
}

void FetchModel::finishReading()
{
    release();
}

void FetchModel::release()
{
    if (m_reader && m_reader->isOpen() && m_connection) {
        // Rows left unread: ending the connection first spares reading them
        // off the server.
        m_connection->close();
    }
    m_reader.reset();
    m_connection.reset();
}

bool FetchModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_reader;
}

void FetchModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_reader)
        return;
    int rows = 0;
    QList<QVariant> values = readBatch(&rows);
    if (rows > 0) {
        beginInsertRows(QModelIndex(), m_rows, m_rows + rows - 1);
        m_values.append(std::move(values));
        m_rows += rows;
        endInsertRows();
    }
    // The view may ask from a paint or a scroll: the failure is told, not thrown.
    if (!m_error.isEmpty())
        emit readFailed(m_error);
}

Money FetchModel::totalMoney(const QString &field) const
{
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
    if (row < 0 || row >= m_rows)
        return {};
    return m_values[qsizetype(row) * m_width + *it];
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
    const QVariant &value = m_values[qsizetype(index.row()) * m_width + m_columnSource[index.column()]];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(&column, value);
    case Qt::EditRole:
        if (column.type == ColumnType::Money && !value.isNull())
            return QVariant::fromValue(Query::moneyOf(value));
        return value;
    case Qt::TextAlignmentRole:
        switch (column.type) {
        case ColumnType::Money:
        case ColumnType::Real:
        case ColumnType::Integer:
        case ColumnType::BigInt:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    default:
        return {};
    }
}

QVariant FetchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? QVariant(m_columns[section].title) : QVariant();
    return section + 1;
}

} // namespace db
