/*
 * Each source returns an invalid QVariant for a row out of range or an unknown field. TableData
 * keeps rows in memory and maps lower-cased field names to column numbers. ModelData reads a
 * guarded item model, taking a field's column from setField() first and then from the horizontal
 * header texts.
 */
#include "platform/report/datasource.h"

#include <QAbstractItemModel>

namespace report {

TableData::TableData(const QStringList &fields)
{
    setFields(fields);
}

void TableData::setFields(const QStringList &fields)
{
    m_fields = fields;
    // Names that are equal apart from case share a key, so the last of them wins.
    m_index.clear();
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields.at(i).toLower(), i);
}

void TableData::addRow(const QVariantList &values)
{
    m_rows.append(values);
}

QVariant TableData::value(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const int column = m_index.value(field.toLower(), -1);
    if (column < 0)
        return {};
    // A row shorter than the field list gives an invalid QVariant for the missing columns.
    return m_rows.at(row).value(column);
}

ModelData::ModelData(const QAbstractItemModel *model, int role) : m_model(model), m_role(role) {}

void ModelData::setField(const QString &field, int column)
{
    m_columns.insert(field.toLower(), column);
}

int ModelData::rowCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

int ModelData::columnOf(const QString &field) const
{
    const QString key = field.toLower();
    const auto mapped = m_columns.constFind(key);
    if (mapped != m_columns.constEnd())
        return *mapped;
    // The header texts are searched on every call. m_model is checked in value() before this runs.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toLower() == key)
            return c;
    }
    return -1;
}

QVariant ModelData::value(int row, const QString &field) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return {};
    const int column = columnOf(field);
    // A column mapped with setField() may lie outside the model's columns.
    if (column < 0 || column >= m_model->columnCount())
        return {};
    return m_model->data(m_model->index(row, column), m_role);
}

} // namespace report
