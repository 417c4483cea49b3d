#include "itemwindows.h"
#include "context.h"
#include "schema.h"
#include "sfxm.h"
#include "sfxmdjxg.h"
#include "sfxmr.h"
#include "tableobject.h"
#include "widgetparts.h"
#include "windowregistry.h"
#include "xmcx.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>

namespace tables {

void registerItemWindows()
{
    core::WindowRegistry &registry = core::WindowRegistry::instance();
    registry.registerWindow(QStringLiteral("TFormsfxmr"), [] { return new TFormsfxmr; });
    registry.registerWindow(QStringLiteral("TFormsfxm"), [] { return new TFormsfxm; });
    registry.registerWindow(QStringLiteral("TFormxmcx"), [] { return new TFormxmcx; });
    registry.registerWindow(QStringLiteral("TFormsfxmdjxg"), [] { return new TFormsfxmdjxg; });
}

ItemListModel::ItemListModel(const db::Query &rows, QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_rows(rows), m_columns(std::move(columns))
{
}

int ItemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_rows.isOpen() ? 0 : m_rows.recordCount();
}

int ItemListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_rows.isOpen())
        return {};
    const QString &field = m_columns[index.column()].field;
    const db::Column *column = db::serverTable(QStringLiteral("sfxmb")).column(field);
    const QVariant value = m_rows.valueAt(index.row(), field);
    const bool flag = column && column->type == db::ColumnType::Boolean;
    if (flag) {
        if (role == Qt::CheckStateRole)
            return db::Query::booleanOf(value) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::TextAlignmentRole && column && column->type == db::ColumnType::Money)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    return db::displayText(column, value);
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size())
        return m_columns[section].title;
    return section + 1;
}

void ItemListModel::reload()
{
    beginResetModel();
    endResetModel();
}

int ItemListModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QList<ItemListModel::Column> itemListColumns(bool withNumber, bool withFlags)
{
    QList<ItemListModel::Column> c;
    if (withNumber)
        c << ItemListModel::Column{QStringLiteral("xh"), QStringLiteral("序号")};
    c << ItemListModel::Column{QStringLiteral("xmmc"), QStringLiteral("项目名称")}
      << ItemListModel::Column{QStringLiteral("dl"), QStringLiteral("大类")}
      << ItemListModel::Column{QStringLiteral("xl"), QStringLiteral("小类")}
      << ItemListModel::Column{QStringLiteral("dw"), QStringLiteral("单位")}
      << ItemListModel::Column{QStringLiteral("cbdj"), QStringLiteral("成本单价")}
      << ItemListModel::Column{QStringLiteral("yhhdj"), QStringLiteral("销售单价")};
    if (withFlags) {
        c << ItemListModel::Column{QStringLiteral("Sfcykc"), QStringLiteral("是否参与库存")}
          << ItemListModel::Column{QStringLiteral("sfcyjf"), QStringLiteral("是否参与积分")}
          << ItemListModel::Column{QStringLiteral("Sfcyyf"), QStringLiteral("是否参与折扣")}
          << ItemListModel::Column{QStringLiteral("Ygtc"), QStringLiteral("员工提成/元")};
    }
    c << ItemListModel::Column{QStringLiteral("Pyjsm"), QStringLiteral("拼音检索码")}
      << ItemListModel::Column{QStringLiteral("iid"), QStringLiteral("iid")};
    return c;
}

void setUpItemGrid(QTableView *grid, ItemListModel *model)
{
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setDefaultSectionSize(26);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(110);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnHidden(model->columnOf(QStringLiteral("iid")), true);
    const int name = model->columnOf(QStringLiteral("xmmc"));
    grid->setColumnWidth(name, 180);
}

QPushButton *itemButton(const QString &name, const QString &caption, QWidget *parent)
{
    QPushButton *b = core::newButton(name, caption, parent);
    b->setMinimumSize(84, 32);
    return b;
}

void fillChoices(QComboBox *box, const QStringList &choices)
{
    box->clear();
    box->addItems(choices);
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(QString());
}

void TItemWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->showMaximized();
    FormShow();
}

} // namespace tables
