#pragma once
// Grids over the database: a read-only model over the rows a query loaded,
// and an editing model over a table object's rows and its edit buffer.
// Boolean columns show as check boxes; money with two decimals; dates as
// "yyyy-MM-dd". And the one set-up of a read-only list grid that every
// list window shares.

#include "core/db/tableobject.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

class QAbstractItemView;
class QTableView;

namespace core {

struct GridColumn {
    QString field;
    QString title;
    enum Kind { Text, Boolean, Money, Date, DateTime } kind = Text;
    bool readOnly = false;
    QStringList pickList;  // offered by the editor when not empty
};

// Shows the rows of a query; reload() after the query was reopened.
class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    QueryModel(db::Query &query, QList<GridColumn> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void reload();
    const GridColumn &column(int c) const { return m_columns.at(c); }

private:
    db::Query &m_query;
    QList<GridColumn> m_columns;
};

// The rows of a table object; the row being inserted shows last. Editing a
// cell starts editing its row in the table object's buffer; the window posts.
class TableEditModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TableEditModel(db::TableObject &table, QList<GridColumn> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const GridColumn &column(int c) const { return m_columns.at(c); }
    // Whether the column holds a number (an amount here), edited in a number field.
    virtual bool isNumberColumn(int c) const { return column(c).kind == GridColumn::Money; }
    void setPickList(const QString &field, const QStringList &items);
    int columnOf(const QString &field) const;
    // The row the buffer belongs to, -1 when nothing is pending.
    int pendingRow() const;
    // Call after the table object was reopened, appended to, posted or cancelled.
    void reload();

private:
    QVariant cellValue(int row, const QString &field) const;

    db::TableObject &m_table;
    QList<GridColumn> m_columns;
    int m_editRow = -1;
};

// An editing grid that posts as a data grid does: changing a cell of another
// row posts the pending row first; typed amounts are checked before they
// reach the buffer; the window appends, posts and cancels through it.
class PostingGridModel : public TableEditModel
{
    Q_OBJECT
public:
    PostingGridModel(db::TableObject &table, QList<GridColumn> columns, QObject *parent = nullptr);

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Appends a row (after posting the pending one); values holds the new
    // row's defaults.
    void append(const QHash<QString, QVariant> &values = {});
    // Posts the pending row; false when the rule refused or the database failed
    // (the change is then cancelled and the refusal or failure shown).
    bool post();
    void cancel();
    // A flag of a stored row changed and posted at once by change (false when
    // it did not post); a failure cancels it without a message, a rule's
    // refusal with its message. A new row toggles once posted.
    void postFlag(int row, const std::function<bool()> &change);
    // Leaving a changed row of the grid posts it, as in any data grid.
    void postWhenLeavingRow(QItemSelectionModel *selection);

private:
    db::TableObject &m_table;
};

// Draws booleans as check boxes and offers pick lists in a combo box; a
// number column (TableEditModel::isNumberColumn) is edited in a NumberEdit
// that takes any key, and a number refused for a dropped key is not written.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Columns whose editor takes only the numeric keys (digits and the point).
    void setNumericKeyColumns(QList<int> columns) { m_numericKeys = std::move(columns); }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QList<int> m_numericKeys;
};

// The message of a cell whose typed text is no number.
QString notANumberMessage(const QString &typed);

// Text of a stored value for a cell of this kind.
QString gridText(GridColumn::Kind kind, const QVariant &value);

// The look of a read-only list grid over any model, with whole-row
// selection: alternating rows 26 pixels high, no row numbers, columns
// columnWidth wide and the last one stretched. The grid shows the model.
// Ends the edit of the grid's current cell, if one is open: its text goes to
// the model and its editor closes. A window calls it before it saves and
// fills the grid again, which would leave the editor to a row that is gone.
void commitCellEdit(QAbstractItemView *grid);
void setUpReadOnlyGrid(QTableView *grid, QAbstractItemModel *model, int columnWidth = 92);
// A read-only list grid over model, in that look; the "iid" column hidden, 项目名称 ("xmmc", in any case) 150
// and 序号 ("xh") 50 wide. The grid takes the model; returns it.
QueryModel *setUpListGrid(QTableView *grid, QueryModel *model, int columnWidth = 92);
// The same over a plain model of the rows in those columns.
QueryModel *setUpListGrid(QTableView *grid, db::Query &rows, const QList<GridColumn> &columns, int columnWidth = 92);

} // namespace core
