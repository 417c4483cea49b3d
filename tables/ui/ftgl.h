#pragma once
// The table map: one thumbnail per dining table, its picture showing the
// state and its caption the number and type. From here the operator opens a
// table, enters its orders, cancels an opened table, searches a number and
// filters by type. The reload also marks the tables whose reservation falls
// due now. The logic lives in tables::TableMap; other windows reload the map
// with core::ReloadTableMap(), which clicks the hidden BitBtn1.

#include "core/ui/childwindow.h"
#include "core/db/money.h"
#include "tables/tablemap.h"

#include <QWidget>
#include <functional>

class Notice;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTimer;
class QToolButton;

namespace tables {
class TableMapModel;
}

// What the map hands to the order entry of a table.
struct OrderEntryRequest {
    QString fjh;          // Edit3 of the order entry
    QString caption;      // GroupBox2 := caption + "->消费清单"
    Money total;          // lhj
};

class TFormftgl : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit TFormftgl(QWidget *parent = nullptr);
    ~TFormftgl() override;

    // The order entry window registers how it is opened; until it does, the
    // map says that the window is not provided yet.
    using OrderEntryOpener = std::function<void(QWidget *parent, const OrderEntryRequest &request)>;
    static void setOrderEntryOpener(OrderEntryOpener opener);

    QToolButton *ToolButton1;   // 开台
    QToolButton *ToolButton2;   // 消费录入
    QToolButton *ToolButton5;   // 刷新餐台
    QToolButton *spSkinButton2; // 开台取消
    QToolButton *ToolButton9;   // 返回
    QLabel *Label3;
    QLineEdit *Edit2;
    QPushButton *spSkinButton3; // 查询台号
    QLabel *Label1;
    QLabel *Label2;
    QComboBox *cb1;
    QPushButton *spSkinButton1; // 分类查询
    QListView *ImageEnMView1;
    Notice *MSNPopUp;
    QPushButton *BitBtn1;       // hidden: reload
    QPushButton *BitBtn2;       // hidden: search
    QCheckBox *ccb1;            // hidden: 启用自动刷新餐台空闲/占用
    QTimer *Timer1;
    QTimer *Timer2;

    // The selected thumbnail, -1 when none.
    int SelectedTableIndex = -1;
    tables::TableMapModel *model() const { return m_model; }

public slots:
    void Timer2Timer();
    void Timer1Timer();
    void BitBtn1Click();
    void BitBtn2Click();
    void ToolButton5Click();
    void spSkinButton1Click();
    void spSkinButton3Click();
    void ImageEnMView1ImageSelect(int index);
    void ImageEnMView1DblClick();
    void ToolButton1Click();
    void ToolButton2Click();
    void spSkinButton2Click();
    void MSNPopUpClick();
    void ccb1Click();
    void ToolButton9Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow() override;
    // The table of the selected thumbnail; nullptr when none is selected or
    // the index points past the last thumbnail.
    const tables::MapTable *selectedTable() const;
    void showTables(const QList<tables::MapTable> &tables);
    // Opens the open-table dialog for the table; true when it opened it.
    bool openDialog(const tables::MapTable &table, tables::TableState readState);
    // The question asked before a reserved table is opened; Yes opens the dialog.
    void confirmReservation(const tables::MapTable &table);
    void openOrderEntry(const tables::MapTable &table);
    // Runs database work, showing a failure; false when it failed.

    tables::TableMap m_map;
    tables::TableMapModel *m_model;
    bool m_reselecting = false;
};
