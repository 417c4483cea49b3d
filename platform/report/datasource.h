#pragma once
// Where a report's rows come from: a row count and the value of a field of a
// row. Field names do not depend on case. Three ready sources: rows held in
// memory, any item model, and a pair of functions (for a query object that
// already holds its rows).

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QAbstractItemModel;

namespace report {

class DataSource
{
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    // The value of a field in a row; an invalid QVariant for an unknown field.
    virtual QVariant value(int row, const QString &field) const = 0;
};

// No rows: for layouts filled only through labels.
class NoData final : public DataSource
{
public:
    int rowCount() const override { return 0; }
    QVariant value(int, const QString &) const override { return {}; }
};

// Rows held in memory.
class TableData final : public DataSource
{
public:
    explicit TableData(const QStringList &fields = {});
    void setFields(const QStringList &fields);
    QStringList fields() const { return m_fields; }
    // Values in the order of the fields; missing ones are null.
    void addRow(const QVariantList &values);
    void clear() { m_rows.clear(); }

    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, const QString &field) const override;

private:
    QStringList m_fields;
    QHash<QString, int> m_index; // lower-case name -> column
    QList<QVariantList> m_rows;
};

// The rows of an item model (top level only). Fields are the model's
// horizontal header texts unless mapped to columns with setField(); values are
// read with the given role (EditRole: the raw value, not its display text).
class ModelData final : public DataSource
{
public:
    explicit ModelData(const QAbstractItemModel *model, int role = Qt::EditRole);
    void setField(const QString &field, int column);

    int rowCount() const override;
    QVariant value(int row, const QString &field) const override;

private:
    int columnOf(const QString &field) const;

    QPointer<const QAbstractItemModel> m_model;
    int m_role;
    QHash<QString, int> m_columns; // lower-case name -> column
};

// Rows reached through functions, e.g. those of a query that holds its rows:
//   FunctionData rows(q.recordCount(), [&q](int r, const QString &f) { return q.valueAt(r, f); });
class FunctionData final : public DataSource
{
public:
    using Reader = std::function<QVariant(int row, const QString &field)>;
    FunctionData(int rowCount, Reader reader) : m_rows(rowCount), m_reader(std::move(reader)) {}

    int rowCount() const override { return m_rows; }
    QVariant value(int row, const QString &field) const override { return m_reader(row, field); }

private:
    int m_rows;
    Reader m_reader;
};

} // namespace report
