#pragma once
// The grid editor over every dining table ("餐台设置"): a range of numbered
// tables is generated above the grid; tables are added, changed in place and
// deleted in the grid; the room-fee flag toggles with a click or the space
// bar. New rows post through the data module's rule for ftb.

#include "core/ui/childwindow.h"
#include "core/ui/gridmodels.h"
#include "core/ui/numberedit.h"
#include "tables/tablesetup.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The rows of tftsz in the grid's columns.
class TableGridModel : public core::PostingGridModel
{
    Q_OBJECT
public:
    explicit TableGridModel(db::TableObject &table, QObject *parent = nullptr);

    static const QStringList Fields;  // column n shows Fields[n]
    enum Column { Number = 0, Name = 1, State = 2, Type = 3, Seats = 4, RoomFee = 5, Fee = 6, Order = 7,
                  UnderHalf = 8, OverHalf = 9, Iid = 10 };
};

class TFormftsz : public core::ShownOnce<QWidget>
{
    Q_OBJECT
public:
    explicit TFormftsz(QWidget *parent = nullptr);

    QGroupBox *GroupBox1;        // 批量设置桌号
    QComboBox *cb2;              // 餐台号字母标识
    NumberEdit *Edit1;           // 餐台号从
    NumberEdit *Edit2;           // 到
    QComboBox *ComboBox1;        // 类型
    QPushButton *spSkinButton2;  // 开始生成
    QPushButton *spSkinButton1;  // 餐台字母为空
    QTableView *DBGrid1;
    QPushButton *spSkinButton3;  // 新增
    QPushButton *spSkinButton4;  // 删除一条
    QPushButton *spSkinButton5;  // 保存
    QPushButton *spSkinButton6;  // 清空餐台
    QPushButton *spSkinButton7;  // 返回
    QPushButton *spSkinButton8;  // 帮助
    QLabel *Label4;
    QLabel *Label5;

    TableGridModel *model() const { return m_model; }
    // The type new rows get, chosen above the grid.
    QString NewTableType;

public slots:
    void FormShow() override;
    void spSkinButton2Click();
    void spSkinButton1Click();
    void spSkinButton3Click();
    void spSkinButton4Click();
    void spSkinButton5Click();
    void spSkinButton6Click();
    void spSkinButton7Click();
    void ComboBox1Change();
    void DBGrid1CellClick(const QModelIndex &index);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reopen();
    void toggle(const QModelIndex &index);

    tables::TableSetup m_setup;
    TableGridModel *m_model;
};
