#pragma once
// The grid editor over every charge item ("收费项目设置"): items are added,
// changed in place and deleted in the grid; the flags toggle with a click or
// the space bar. Rows post through the data module's rule for sfxmb.

#include "tables/items/itemrecords.h"
#include "tables/items/itemwindows.h"

#include "core/ui/gridmodels.h"
#include "core/ui/childwindow.h"
#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

// The rows of tsfxm in the grid's columns.
class ItemGridModel : public core::PostingGridModel
{
    Q_OBJECT
public:
    explicit ItemGridModel(db::TableObject &table, QObject *parent = nullptr);

    static const QStringList Fields;  // column n shows Fields[n]
    enum Column { Number = 0, Name = 1, Big = 2, Small = 3, Unit = 4, Cost = 5, Price = 6, Stock = 7,
                  Points = 8, Discount = 9, Commission = 10, Code = 11, Iid = 12 };
    static bool isFlag(int column) { return column >= Stock && column <= Discount; }
};

class TFormsfxm : public core::ChildWindow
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

    tables::ItemRecords m_records;
    ItemGridModel *m_model;
};
