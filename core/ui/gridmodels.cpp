/*
 * Table models and an item delegate for the back office's grids. QueryModel shows a query's rows
 * read-only. TableEditModel shows a table object and lets one row at a time be edited; that
 * pending row is read from the table's edit buffer and the other rows from the stored values.
 * PostingGridModel adds parsing of money text, posting when another row is touched or left,
 * appending, and flag changes that are cancelled when refused. A column's kind decides each cell's
 * text, alignment and check state, and GridDelegate picks a combo box or number editor from the
 * column.
 */
#include "core/ui/gridmodels.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/db/dbtime.h"
#include "core/db/moneycells.h"
#include "core/ui/numberedit.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableView>

namespace core {

// Null shows empty for every kind; booleans show no text because their state is given as a check
// box.
QString gridText(GridColumn::Kind kind, const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (kind) {
    case GridColumn::Money:
        return db::moneyText(value);
    case GridColumn::Date:
        return db::dateTimeFromDb(value).toString(QStringLiteral("yyyy-MM-dd"));
    case GridColumn::DateTime:
        return db::dateTimeFromDb(value).toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
    case GridColumn::Boolean:
        return QString();
    case GridColumn::Text:
        break;
    }
    return db::Query::textOf(value);
}

static QVariant cellData(const GridColumn &c, const QVariant &value, int role)
{
    if (c.kind == GridColumn::Boolean) {
        if (role == Qt::CheckStateRole)
            return db::Query::booleanOf(value) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return gridText(c.kind, value);
    if (role == Qt::TextAlignmentRole && c.kind == GridColumn::Money)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QueryModel::QueryModel(db::Query &query, QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_query(query), m_columns(std::move(columns))
{
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    // A closed query gives no rows, so a grid can hold this model before the query is opened.
    return parent.isValid() || !m_query.isOpen() ? 0 : m_query.recordCount();
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const GridColumn &c = m_columns.at(index.column());
    return cellData(c, m_query.valueAt(index.row(), c.field), role);
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void QueryModel::reload()
{
    // Nothing happens between the begin and end calls: the model keeps no copy of the rows, so the
    // reset only makes views ask the query again for the count and the cells.
    beginResetModel();
    endResetModel();
}

TableEditModel::TableEditModel(db::TableObject &table, QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_columns(std::move(columns))
{
}

int TableEditModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_table.isOpen())
        return 0;
    // A row being inserted is not among the stored rows yet, so it is added at the end: 10 stored
    // rows plus an insert give 11, with the new row at 10.
    return m_table.rowCount() + (m_table.isNewRow() ? 1 : 0);
}

int TableEditModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int TableEditModel::pendingRow() const
{
    // An inserted row sits one past the stored rows, matching the extra row in rowCount; an edited
    // row is the one that setData started editing.
    if (m_table.state() == db::TableObject::State::Insert)
        return m_table.rowCount();
    if (m_table.state() == db::TableObject::State::Edit)
        return m_editRow;
    return -1;
}

QVariant TableEditModel::cellValue(int row, const QString &field) const
{
    // The pending row shows the edit buffer, so typed but unposted values are visible; the other
    // rows show stored values.
    if (row == pendingRow())
        return m_table.fieldValue(field);
    return m_table.valueAt(row, field);
}

QVariant TableEditModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const GridColumn &c = m_columns.at(index.column());
    return cellData(c, cellValue(index.row(), c.field), role);
}

Qt::ItemFlags TableEditModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return f;
    const GridColumn &c = m_columns.at(index.column());
    if (c.readOnly)
        return f;
    // Writable boolean columns toggle by check box; the other writable columns open an editor.
    return c.kind == GridColumn::Boolean ? f | Qt::ItemIsUserCheckable : f | Qt::ItemIsEditable;
}

bool TableEditModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    const GridColumn &c = m_columns.at(index.column());
    if (c.readOnly)
        return false;
    const int pending = pendingRow();
    if (pending >= 0 && pending != index.row())
        return false;  // another row is being edited: the window posts it first
    // The first change to a row, with nothing pending, starts editing it and records the row,
    // which pendingRow then reports while the table is in Edit state.
    if (pending < 0) {
        m_table.edit(index.row());
        m_editRow = index.row();
    }
    if (c.kind == GridColumn::Boolean) {
        if (role != Qt::CheckStateRole)
            return false;
        // A checked box stores true and any other state stores false.
        m_table.setValue(c.field, value.toInt() == Qt::Checked);
    } else {
        if (role != Qt::EditRole)
            return false;
        m_table.setValue(c.field, value);
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

QVariant TableEditModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns.at(section).title;
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section == pendingRow() ? QStringLiteral("*") : QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TableEditModel::setPickList(const QString &field, const QStringList &items)
{
    const int c = columnOf(field);
    if (c >= 0)
        m_columns[c].pickList = items;
}

int TableEditModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        // Field names match without regard to case.
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TableEditModel::reload()
{
    beginResetModel();
    // After a post or a cancel, the recorded row is forgotten, so pendingRow reports no row; it is
    // kept while editing goes on.
    if (m_table.state() != db::TableObject::State::Edit)
        m_editRow = -1;
    endResetModel();
}

PostingGridModel::PostingGridModel(db::TableObject &table, QList<GridColumn> columns, QObject *parent)
    : TableEditModel(table, std::move(columns), parent), m_table(table)
{
}

bool PostingGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int pending = pendingRow();
    // Typing into another row posts the pending one first; when that post is refused, post() has
    // cancelled that row and this change is dropped.
    if (pending >= 0 && pending != index.row() && !post())
        return false;
    QVariant stored = value;
    // Money text is parsed before it reaches the table: empty text stores null, text that
    // Money::parse accepts stores the amount, and anything else shows the not-a-number message and
    // refuses the change.
    if (column(index.column()).kind == GridColumn::Money) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            stored = QVariant();
        } else if (const std::optional<Money> amount = Money::parse(text)) {
            stored = QVariant::fromValue(*amount);
        } else {
            core::showPlain(notANumberMessage(text));
            return false;
        }
    }
    return TableEditModel::setData(index, stored, role);
}

void PostingGridModel::append(const QHash<QString, QVariant> &values)
{
    if (pendingRow() >= 0 && !post())
        return;
    const int row = m_table.rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_table.append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_table.setValue(it.key(), it.value());
    endInsertRows();
}

bool PostingGridModel::post()
{
    if (pendingRow() < 0)
        return true;
    bool posted = false;
    // Posting runs through core::guarded; posted stays false unless the table's post returns true.
    core::guarded([&] { posted = m_table.post(); });
    // The refusal is read while the table still holds the refused row, before cancel() and
    // reload().
    const QString refusal = posted ? QString() : m_table.refusal();
    // A refused row is cancelled, so the grid goes back to the stored values and no row stays
    // pending.
    if (!posted)
        m_table.cancel();
    reload();
    // The rule's refusal, now that its transaction has ended.
    if (!refusal.isEmpty())
        core::showPlain(refusal);
    return posted;
}

void PostingGridModel::cancel()
{
    m_table.cancel();
    reload();
}

void PostingGridModel::postFlag(int row, const std::function<bool()> &change)
{
    // As with typing, a pending edit on another row is posted first, and the flag is left alone
    // when that post fails.
    if (pendingRow() >= 0 && pendingRow() != row && !post())
        return;
    if (row < 0 || row >= m_table.rowCount())
        return;
    QString refusal;
    bool changed = false;
    // When change() did not run through or returned false, the table is cancelled; only a refusal
    // after a completed run gives a message.
    const bool ran = core::guarded([&] { changed = change(); });
    if (!ran || !changed) {
        refusal = ran ? m_table.refusal() : QString();
        m_table.cancel();
    }
    if (!ran) {
        // The grid shows what the database holds, whatever the failure left of the change.
        core::guarded([&] { m_table.rereadRow(row); });
    }
    reload();
    if (!refusal.isEmpty())
        core::showPlain(refusal);
}

void PostingGridModel::postWhenLeavingRow(QItemSelectionModel *selection)
{
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // Posts only when the current cell leaves the pending row; moving within the row
                // keeps the edit open.
                if (previous.isValid() && previous.row() == pendingRow() && current.row() != previous.row())
                    post();
            });
}

static const GridColumn *columnFor(const QModelIndex &index)
{
    // Only TableEditModel and its subclass carry GridColumn data; for any other model there are no
    // pick lists or number columns.
    if (auto *m = qobject_cast<const TableEditModel *>(index.model()))
        return &m->column(index.column());
    return nullptr;
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridColumn *c = columnFor(index);
    if (c && !c->pickList.isEmpty()) {
        auto *box = new QComboBox(parent);
        box->addItems(c->pickList);
        return box;
    }
    const bool numericKeys = m_numericKeys.contains(index.column());
    if (auto *m = qobject_cast<const TableEditModel *>(index.model());
        numericKeys || (m && m->isNumberColumn(index.column()))) {
        auto *number = numericKeys ? new NumberEdit(parent, true) : new NumberEdit(NumberEdit::isAnyKey, parent);
        // Without a frame, the editor fits inside the cell.
        number->setFrame(false);
        return number;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        // Text that is not in the list gives index -1, which leaves the box with no selection.
        box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    if (auto *number = qobject_cast<NumberEdit *>(editor)) {
        // When a key was dropped, the message is shown and setData is not called, so the cell
        // keeps its old value.
        if (number->keyDropped())
            core::showPlain(notANumberMessage(number->typedText()));
        else
            model->setData(index, number->numberText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

QString notANumberMessage(const QString &typed)
{
    return QStringLiteral("“%1”不是有效的数字！").arg(typed);
}

void commitCellEdit(QAbstractItemView *grid)
{
    const QModelIndex current = grid->currentIndex();
    QWidget *editor = current.isValid() ? grid->indexWidget(current) : nullptr;
    QAbstractItemDelegate *delegate = editor ? grid->itemDelegateForIndex(current) : nullptr;
    if (!delegate)
        return;
    // Commits and then closes, as the view does when editing ends, so a value still open in its
    // editor reaches the model; with no editor open, nothing happens.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void setUpReadOnlyGrid(QTableView *grid, QAbstractItemModel *model, int columnWidth)
{
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setDefaultSectionSize(26);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(columnWidth);
    grid->horizontalHeader()->setStretchLastSection(true);
}

QueryModel *setUpListGrid(QTableView *grid, QueryModel *model, int columnWidth)
{
    setUpReadOnlyGrid(grid, model, columnWidth);
    for (int i = 0; i < model->columnCount(); ++i) {
        const QString &field = model->column(i).field;
        // Only xmmc is compared without regard to case; iid and xh must match exactly, and every
        // other column keeps the default width.
        if (field == u"iid")
            grid->setColumnHidden(i, true);
        else if (field.compare(u"xmmc", Qt::CaseInsensitive) == 0)
            grid->setColumnWidth(i, 150);
        else if (field == u"xh")
            grid->setColumnWidth(i, 50);
    }
    return model;
}

QueryModel *setUpListGrid(QTableView *grid, db::Query &rows, const QList<GridColumn> &columns, int columnWidth)
{
    // The new model's parent is the grid, so the model is deleted with the grid.
    return setUpListGrid(grid, new QueryModel(rows, columns, grid), columnWidth);
}

} // namespace core
