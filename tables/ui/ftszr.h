#pragma once
// The table list of table setup: new, modify, delete and export. Closing it
// reloads the table map when that is open.

#include <QWidget>

class QPushButton;
class QTableView;
class QueryModel;

class TFormftszr : public QWidget
{
    Q_OBJECT
public:
    explicit TFormftszr(QWidget *parent = nullptr);

    QTableView *DBGrid1;
    QPushButton *spSkinButton2;  // 新增餐台
    QPushButton *spSkinButton6;  // 修改餐台
    QPushButton *spSkinButton1;  // 删除餐台
    QPushButton *spSkinButton3;  // 导出Excel
    QPushButton *spSkinButton4;  // 返回

    int currentRow() const;
    QueryModel *model() const { return m_model; }

public slots:
    void spSkinButton2Click();
    void spSkinButton6Click();
    void spSkinButton1Click();
    void spSkinButton3Click();
    void spSkinButton4Click();
    void DBGrid1CellClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void reopen(qint64 iidToShow = 0);

    QueryModel *m_model;
    bool m_shown = false;
};
