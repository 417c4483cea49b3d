#include "tableobject.h"
#include "dbtime.h"

#include <QSet>

namespace db {

TableObject::TableObject(Database &database, const Table &layout, const QString &orderBy)
    : m_db(&database), m_table(layout), m_orderBy(orderBy), m_rows(database)
{
}

void TableObject::open(const QString &where, const QHash<QString, QVariant> &params)
{
    m_where = where;
    m_whereParams = params;
    refresh();
}

void TableObject::refresh()
{
    m_rows.clear();
    m_rows.addSql(QStringLiteral("select * from ") + m_table.name);
    if (!m_where.isEmpty())
        m_rows.addSql(QStringLiteral("where ") + m_where);
    if (!m_orderBy.isEmpty())
        m_rows.addSql(QStringLiteral("order by ") + m_orderBy);
    else if (!identityColumn().isEmpty())
        m_rows.addSql(QStringLiteral("order by ") + identityColumn());
    for (auto it = m_whereParams.cbegin(); it != m_whereParams.cend(); ++it)
        m_rows.setParam(it.key(), it.value());
    m_rows.open();
}

int TableObject::findIid(qint64 iid) const
{
    const QString id = identityColumn();
    if (id.isEmpty())
        return -1;
    for (int r = 0; r < m_rows.recordCount(); ++r) {
        if (Query::integerOf(m_rows.valueAt(r, id)) == iid)
            return r;
    }
    return -1;
}

QString TableObject::identityColumn() const
{
    for (const Column &c : m_table.columns) {
        if (c.type == ColumnType::Identity)
            return c.name;
    }
    return {};
}

QStringList TableObject::keyColumns() const
{
    const QString id = identityColumn();
    if (!id.isEmpty())
        return {id};
    if (!m_table.primaryKey.isEmpty())
        return m_table.primaryKey;
    for (const Index &ix : m_table.indexes) {
        if (ix.unique)
            return ix.columns;
    }
    return {};
}

void TableObject::append()
{
    m_state = State::Insert;
    m_editRow = -1;
    m_buffer.clear();
    m_original.clear();
    m_changed.clear();
    for (const Column &c : m_table.columns) {
        if (!c.defaultValue.isEmpty() && c.type != ColumnType::Identity) {
            QString literal = c.defaultValue;
            if (literal.startsWith(u'\'') && literal.endsWith(u'\''))
                literal = literal.mid(1, literal.size() - 2);
            m_buffer.insert(c.name.toLower(), c.type == ColumnType::Boolean
                                                   ? QVariant(literal == u"1" || literal.toLower() == u"true")
                                                   : QVariant(literal));
        }
    }
}

void TableObject::edit(int row)
{
    if (row < 0 || row >= m_rows.recordCount())
        throw DbError(QStringLiteral("no row %1 to edit in %2").arg(row).arg(m_table.name));
    m_state = State::Edit;
    m_editRow = row;
    m_buffer.clear();
    m_changed.clear();
    for (const QString &f : m_rows.fieldNames())
        m_buffer.insert(f.toLower(), m_rows.valueAt(row, f));
    m_original = m_buffer;
}

void TableObject::cancel()
{
    m_state = State::Browse;
    m_buffer.clear();
    m_original.clear();
    m_changed.clear();
}

void TableObject::setValue(const QString &field, const QVariant &value)
{
    if (!m_table.column(field))
        throw DbError(QStringLiteral("no column %1 in %2").arg(field, m_table.name));
    m_buffer.insert(field.toLower(), value);
    m_changed.insert(field.toLower());
}

QVariant TableObject::fieldValue(const QString &field) const
{
    return m_buffer.value(field.toLower());
}

QVariant TableObject::originalValue(const QString &field) const
{
    return m_original.value(field.toLower());
}

Money TableObject::money(const QString &field) const
{
    const QVariant v = fieldValue(field);
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    // Values read from the database are counts of ten-thousandths; typed text is an amount.
    if (v.metaType().id() == QMetaType::QString)
        return Money::fromText(v.toString());
    return Query::moneyOf(v);
}

static bool isKeyColumn(const Table &t, const QString &name)
{
    if (t.primaryKey.contains(name, Qt::CaseInsensitive))
        return true;
    for (const Index &ix : t.indexes) {
        if (ix.columns.contains(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QVariant TableObject::toStored(const Column *column, const QVariant &value) const
{
    if (!column || value.isNull())
        return value;
    switch (column->type) {
    case ColumnType::Money:
        if (value.metaType() == QMetaType::fromType<Money>())
            return value.value<Money>().units();
        if (value.metaType().id() == QMetaType::QString)
            return Money::fromText(value.toString()).units();
        return value;
    case ColumnType::Boolean:
        return Query::booleanOf(value);
    case ColumnType::DateTime:
        if (value.metaType().id() == QMetaType::QDate)
            return toDbText(value.toDate());
        if (value.metaType().id() == QMetaType::QDateTime)
            return toDbText(value.toDateTime());
        return value;
    case ColumnType::Text:
        return isKeyColumn(m_table, column->name) ? QVariant(value.toString().trimmed()) : value;
    default:
        return value;
    }
}

bool TableObject::post()
{
    if (m_state == State::Browse)
        return true;
    // The rule's own writes (a stock row for an item) and the row itself land together or not at all.
    TransactionGuard tx(*m_db);
    if (m_beforePost && m_beforePost(*this) == Decision::Abort)
        return false;
    if (m_state == State::Insert)
        insertRow();
    else
        updateRow();
    tx.commit();
    m_state = State::Browse;
    m_buffer.clear();
    m_original.clear();
    m_changed.clear();
    refresh();
    return true;
}

void TableObject::insertRow()
{
    Query q(*m_db);
    QStringList names, markers;
    for (const Column &c : m_table.columns) {
        const QString key = c.name.toLower();
        if (c.type == ColumnType::Identity || !m_buffer.contains(key))
            continue;
        names << c.name;
        markers << u':' + key;
        q.setParam(key, toStored(&c, m_buffer.value(key)));
    }
    q.addSql(QStringLiteral("insert into %1 (%2) values (%3)")
                 .arg(m_table.name, names.join(u','), markers.join(u',')));
    const QString id = identityColumn();
    if (!id.isEmpty())
        m_lastIid = q.insertReturningId(id);
    else
        q.exec();
}

void TableObject::updateRow()
{
    const QStringList keys = keyColumns();
    if (keys.isEmpty())
        throw DbError(QStringLiteral("table %1 has no key to update by").arg(m_table.name));
    Query q(*m_db);
    QStringList sets, conditions;
    for (const Column &c : m_table.columns) {
        const QString key = c.name.toLower();
        if (!m_changed.contains(key) || c.type == ColumnType::Identity)
            continue;
        sets << QStringLiteral("%1= :%2").arg(c.name, key);
        q.setParam(key, toStored(&c, m_buffer.value(key)));
    }
    if (sets.isEmpty())
        return;
    for (const QString &k : keys) {
        conditions << QStringLiteral("%1= :key_%2").arg(k, k.toLower());
        q.setParam(QStringLiteral("key_") + k.toLower(), m_original.value(k.toLower()));
    }
    q.addSql(QStringLiteral("update %1 set %2 where %3").arg(m_table.name, sets.join(u','), conditions.join(QStringLiteral(" and "))));
    q.exec();
    const QString id = identityColumn();
    m_lastIid = id.isEmpty() ? 0 : Query::integerOf(m_original.value(id.toLower()));
}

void TableObject::remove(int row)
{
    const QStringList keys = keyColumns();
    if (keys.isEmpty() || row < 0 || row >= m_rows.recordCount())
        return;
    Query q(*m_db);
    QStringList conditions;
    for (const QString &k : keys) {
        conditions << QStringLiteral("%1= :%2").arg(k, k.toLower());
        q.setParam(k.toLower(), m_rows.valueAt(row, k));
    }
    q.addSql(QStringLiteral("delete from %1 where %2").arg(m_table.name, conditions.join(QStringLiteral(" and "))));
    q.exec();
    refresh();
}

QString displayText(const Column *column, const QVariant &value)
{
    if (value.isNull())
        return {};
    if (!column)
        return Query::textOf(value);
    switch (column->type) {
    case ColumnType::Money:
        return Query::moneyOf(value).toString(2);
    case ColumnType::Boolean:
        return Query::booleanOf(value) ? QStringLiteral("是") : QStringLiteral("否");
    case ColumnType::DateTime:
        return toDbText(dateTimeFromDb(value));
    case ColumnType::Real: {
        const double d = Query::realOf(value);
        return QString::number(d, 'g', 12);
    }
    default:
        return Query::textOf(value);
    }
}

TableModel::TableModel(TableObject &table, QList<ColumnSpec> columns, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_columns(std::move(columns))
{
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.rowCount();
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const QString &field = m_columns[index.column()].field;
    return displayText(m_table.layout().column(field), m_table.valueAt(index.row(), field));
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size())
        return m_columns[section].title;
    return section + 1;
}

void TableModel::reload()
{
    beginResetModel();
    endResetModel();
}

} // namespace db
