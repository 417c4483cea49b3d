#pragma once
// The item query ("收费项目查询"): finds items by name prefix, exact pinyin
// code and categories, exports them to a worksheet file and deletes one item
// with its stock row.

#include "tables/items/itemquery.h"
#include "tables/items/itemwindows.h"
#include "core/ui/childwindow.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

class TFormxmcx : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit TFormxmcx(QWidget *parent = nullptr);

    QLineEdit *Edit1;      // 项目名称
    QLineEdit *Edit2;      // 拼音检索码
    QComboBox *ComboBox1;  // 大类
    QComboBox *ComboBox2;  // 小类
    QPushButton *spSkinButton5;  // 查询
    QPushButton *spSkinButton1;  // 导出Excel
    QPushButton *spSkinButton3;  // 单条删除
    QPushButton *spSkinButton2;  // 返回
    QPushButton *spSkinButton4;  // 帮助
    QTableView *DBGrid1;

    tables::ItemConditions conditions() const;

public slots:
    void FormShow() override;
    void spSkinButton5Click();
    void spSkinButton1Click();
    void spSkinButton3Click();
    void spSkinButton2Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Runs the query; the row count, -1 on a database error.
    int runQuery();

    core::QueryModel *m_model;
};

// Builds the condition row the item query and the batch price change share:
// name, pinyin code, big and small category, each with its label.
class QGridLayout;
void layOutItemConditions(QGridLayout *grid, QLineEdit *name, QLineEdit *code, QComboBox *big, QComboBox *small);
// The four condition controls, named Edit1, Edit2, ComboBox1, ComboBox2.
void createItemConditions(QWidget *parent, QLineEdit **name, QLineEdit **code, QComboBox **big, QComboBox **small);
// Fills the two category lists with empty text.
void fillItemCategories(QComboBox *big, QComboBox *small);
// Runs the query of the item query windows on the data module's sfxmcx and
// shows it in the grid; the row count, -1 on a database error.
int runItemQuery(QTableView *grid, core::QueryModel *model, const tables::ItemConditions &conditions,
                 tables::PinyinMatch match);
tables::ItemConditions itemConditions(const QLineEdit *name, const QLineEdit *code, const QComboBox *big,
                                      const QComboBox *small);
