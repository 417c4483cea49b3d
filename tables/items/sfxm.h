#pragma once
// The grid editor over every charge item ("收费项目设置"): items are added,
// changed in place and deleted in the grid; the flags toggle with a click or
// the space bar. Rows post through the data module's rule for sfxmb.

#include "itemrecords.h"
#include "itemwindows.h"

#include <QAbstractTableModel>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

// The rows of tsfxm with the pending (edited or appended) row from its buffer.
class ItemGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ItemGridModel(db::TableObject &table, QObject *parent = nullptr);

    static const QStringList Fields;  // column n shows Fields[n]
    enum Column { Number = 0, Name = 1, Big = 2, Small = 3, Unit = 4, Cost = 5, Price = 6, Stock = 7,
                  Points = 8, Discount = 9, Commission = 10, Code = 11, Iid = 12 };
    static bool isFlag(int column) { return column >= Stock && column <= Discount; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The row being edited or appended, or -1.
    int pendingRow() const { return m_pending; }
    void append();
    // Posts the pending row; false when the rule refused or the database failed
    // (the change is then cancelled).
    bool post();
    void cancel();
    void reload();

private:
    db::TableObject &m_table;
    int m_pending = -1;
};

class TFormsfxm : public tables::TItemWindow
{
    Q_OBJECT
public:
    explicit TFormsfxm(QWidget *parent = nullptr);

    QLabel *Label1;
    QPushButton *spSkinButton1;  // 新增
    QPushButton *spSkinButton2;  // 删除
    QPushButton *spSkinButton3;  // 保存
    QPushButton *spSkinButton4;  // 查询
    QPushButton *spSkinButton6;  // 清空项目
    QPushButton *spSkinButton5;  // 返回
    QPushButton *spSkinButton7;  // 帮助
    QTableView *DBGrid1;

    ItemGridModel *model() const { return m_model; }

public slots:
    void FormShow() override;
    void DBGrid1CellClick(const QModelIndex &index);
    void spSkinButton1Click();
    void spSkinButton2Click();
    void spSkinButton3Click();
    void spSkinButton4Click();
    void spSkinButton6Click();
    void spSkinButton5Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggle(const QModelIndex &index);
    void currentRowChanged(const QModelIndex &current, const QModelIndex &previous);

    tables::ItemRecords m_records;
    ItemGridModel *m_model;
    QStringList m_pickLists[3];
};
