#pragma once
// Pieces the item windows share: the grid model over an item query with the
// flags drawn as check boxes, the guard that shows a database error, the
// button and grid set-up, and the registration of the windows.

#include "dbguard.h"
#include "query.h"

#include <QAbstractTableModel>
#include <QList>
#include <QWidget>
#include <QString>
#include <QStringList>

class QComboBox;
class QPushButton;
class QTableView;
class QWidget;

namespace tables {

// A child window of the main window: shown maximised in its frame, its
// FormShow run when it is first shown.
class TItemWindow : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

public slots:
    virtual void FormShow() = 0;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};

// Registers the item windows with the window registry.
void registerItemWindows();

using core::guarded;

// A read-only grid model over the rows of an open query on sfxmb: the
// columns by field and title, money with two decimals, flags as check boxes.
class ItemListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
    };
    ItemListModel(const db::Query &rows, QList<Column> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Call after the query was reopened or closed.
    void reload();

    int columnOf(const QString &field) const;

private:
    const db::Query &m_rows;
    QList<Column> m_columns;
};

// The columns of the item lists, in their order: 序号 (when withNumber),
// 项目名称 ... 拼音检索码, and the hidden iid last.
QList<ItemListModel::Column> itemListColumns(bool withNumber, bool withFlags);

// A read-only grid with whole-row selection on the model; the iid column hidden.
void setUpItemGrid(QTableView *grid, ItemListModel *model);

// A button with its object name, caption and the look of the item windows.
QPushButton *itemButton(const QString &name, const QString &caption, QWidget *parent);

// Fills an editable drop-down with choices and leaves its text empty.
void fillChoices(QComboBox *box, const QStringList &choices);


} // namespace tables
