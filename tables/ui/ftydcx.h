#pragma once
// The reservation query: the reservations of a date range, optionally of one
// table; cancelling one; and the print preview of the list.

#include "core/ui/childwindow.h"
#include <QWidget>
#include <functional>

class DateRange;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
namespace core {
class QueryModel;
}
namespace report {
class DataSource;
class Report;
}

class TFormftydcx : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit TFormftydcx(QWidget *parent = nullptr);

    // How the list is previewed (tests look at the report instead).
    using Previewer = std::function<void(const report::Report &, const report::DataSource &, QWidget *)>;
    static void setPreviewer(Previewer previewer);

    QLineEdit *Edit1;  // 日期从
    QLineEdit *Edit2;  // 到
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QComboBox *cb1;    // 餐台名称
    QPushButton *spSkinButton2;  // 查询
    QPushButton *spSkinButton3;  // 取消预定
    QPushButton *spSkinButton1;  // 打印预览
    QPushButton *spSkinButton4;  // 返回
    QPushButton *spSkinButton5;  // help
    QTableView *DBGrid1;

    core::QueryModel *model() const { return m_model; }

public slots:
    void spSkinButton2Click();
    void spSkinButton3Click();
    void spSkinButton1Click();
    void spSkinButton4Click();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow() override;
    // Runs the query of the fields; `quiet`: no message when nothing is found.
    void runQuery(bool quiet);

    core::QueryModel *m_model;
    DateRange *m_dates;
};
