#pragma once
// One database table with an edit buffer: append or edit a row, set its
// fields, post it. Before a row is written the table's posting rule runs; it
// may fill defaults, number the row, or refuse it (the row then stays in the
// buffer, unposted).

#include "query.h"
#include "tabledef.h"

#include <QAbstractTableModel>
#include <QSet>
#include <functional>

namespace db {

class TableObject
{
public:
    enum class State { Browse, Insert, Edit };
    enum class Decision { Accept, Abort };
    using BeforePost = std::function<Decision(TableObject &)>;

    TableObject(Database &database, const Table &layout, const QString &orderBy = QString());

    const QString &tableName() const { return m_table.name; }
    const Table &layout() const { return m_table; }
    void setBeforePost(BeforePost rule) { m_beforePost = std::move(rule); }
    void setOrderBy(const QString &orderBy) { m_orderBy = orderBy; }

    // Loads every row (optionally only those matching a condition with bound parameters).
    void open(const QString &where = QString(), const QHash<QString, QVariant> &params = {});
    void refresh();
    bool isOpen() const { return m_rows.isOpen(); }
    int rowCount() const { return m_rows.recordCount(); }
    QVariant valueAt(int row, const QString &field) const { return m_rows.valueAt(row, field); }
    const Query &rows() const { return m_rows; }
    // Row index of the row with this identity, or -1.
    int findIid(qint64 iid) const;

    // The edit buffer.
    void append();
    void edit(int row);
    void cancel();
    State state() const { return m_state; }
    bool isNewRow() const { return m_state == State::Insert; }
    void setValue(const QString &field, const QVariant &value);
    void setMoney(const QString &field, Money value) { setValue(field, QVariant::fromValue(value)); }
    QVariant fieldValue(const QString &field) const;
    bool isNull(const QString &field) const { return fieldValue(field).isNull(); }
    QString text(const QString &field) const { return Query::textOf(fieldValue(field)); }
    Money money(const QString &field) const;
    double real(const QString &field) const { return Query::realOf(fieldValue(field)); }
    qint64 integer(const QString &field) const { return Query::integerOf(fieldValue(field)); }
    bool boolean(const QString &field) const { return Query::booleanOf(fieldValue(field)); }
    // The value the edited row had when it was read (null for a new row).
    QVariant originalValue(const QString &field) const;

    // Runs the posting rule and writes the row. False when the rule refused.
    // Database failures throw DbError and leave the row in the buffer.
    bool post();
    // Deletes a row by its key.
    void remove(int row);
    qint64 lastPostedIid() const { return m_lastIid; }

    Database &database() const { return *m_db; }

private:
    QString identityColumn() const;
    QStringList keyColumns() const;
    QVariant toStored(const Column *column, const QVariant &value) const;
    void insertRow();
    void updateRow();

    Database *m_db;
    Table m_table;
    QString m_orderBy;
    QString m_where;
    QHash<QString, QVariant> m_whereParams;
    Query m_rows;
    BeforePost m_beforePost;
    State m_state = State::Browse;
    int m_editRow = -1;
    QHash<QString, QVariant> m_buffer;    // by lower-case field name
    QHash<QString, QVariant> m_original;
    QSet<QString> m_changed;
    qint64 m_lastIid = 0;
};

// Shows a table object's rows in a grid, with chosen columns and titles.
class TableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct ColumnSpec {
        QString field;
        QString title;
    };
    TableModel(TableObject &table, QList<ColumnSpec> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Call after the table object was reopened or posted.
    void reload();

private:
    TableObject &m_table;
    QList<ColumnSpec> m_columns;
};

// Formats a stored value for a grid cell by the column's type.
QString displayText(const Column *column, const QVariant &value);

} // namespace db
