#pragma once
// The stock-in and stock-out histories, twins over the posted lines: the list
// by category, bill number, dates, pinyin code and state; voiding a whole
// bill, deleting one valid line, each taking its stock effect back once; and
// the print preview grouped by bill.

#include "stock_reports/stocksheets.h"
#include "core/ui/childwindow.h"
#include "core/db/query.h"

class DateRange;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
namespace core {
class QueryModel;
}

class TStockHistoryWindow : public core::ChildWindow
{
    Q_OBJECT
public:
    TStockHistoryWindow(stock::SheetKind kind, QWidget *parent = nullptr);

    QComboBox *ComboBox1; // 产品类别
    QLineEdit *Edit1;     // 单据号
    QLineEdit *Edit2;     // 日期从
    QPushButton *BitBtn1;
    QLineEdit *Edit3;     // 到
    QPushButton *BitBtn2;
    QLineEdit *Edit4;     // 拼音检索
    QRadioButton *rb1;    // valid lines
    QRadioButton *rb2;    // void lines
    QPushButton *spSkinButton3; // 查询
    QPushButton *spSkinButton5; // 删除一条记录
    QPushButton *spSkinButton1; // 打印
    QPushButton *spSkinButton4; // 整张作废
    QPushButton *spSkinButton2; // 返回
    QPushButton *spSkinButton6; // 帮助&H
    QTableView *DBGrid1;

    core::QueryModel *model() const { return m_model; }

public slots:
    void FormShow() override;
    void spSkinButton3Click();
    void spSkinButton4Click();
    void spSkinButton5Click();
    void spSkinButton1Click();
    void spSkinButton2Click();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    db::Query &list() const;
    // Runs the list of the fields; quiet: no message when nothing is found.
    void runQuery(bool quiet);
    // The line under the cursor, or -1 when the list is closed or empty.
    int currentLine() const;

    stock::SheetKind m_kind;
    core::QueryModel *m_model;
    DateRange *m_dates;
};

// "产品入库查询".
class TFormcprkcx : public TStockHistoryWindow
{
    Q_OBJECT
public:
    explicit TFormcprkcx(QWidget *parent = nullptr) : TStockHistoryWindow(stock::SheetKind::In, parent) {}
};

// "产品出库查询".
class TFormcpckcx : public TStockHistoryWindow
{
    Q_OBJECT
public:
    explicit TFormcpckcx(QWidget *parent = nullptr) : TStockHistoryWindow(stock::SheetKind::Out, parent) {}
};
