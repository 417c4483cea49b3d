#pragma once
// The manager's report windows on the settled bills, each its report on the
// frame of ReportWindow: the settled-bill list with the lines of a bill and
// the delete of a bill, the business list, the income by small category, the
// totals by payment method, the waiter commission, the item sales analysis
// and the returns and gifts. registerReportWindows() makes the main window's
// commands open them and installs the line view as the one through which
// other windows (the member consumption query) show a bill's lines.

#include "stock_reports/ui/reportwindow.h"

#include <QDialog>

class QComboBox;
class QMenu;
class QRadioButton;

namespace reportui {

void registerReportWindows();

// Opens the lines of a settled bill modally; with no line, says
// "没有找到您需要的数据！" and opens nothing. False when nothing was shown.
bool showBillLines(const QString &billNo, QWidget *parent);

// 消费明细查询: the lines of one settled bill.
class TFormxhmx : public QDialog
{
    Q_OBJECT
public:
    explicit TFormxhmx(QWidget *parent = nullptr);
    // Reads the bill's lines: how many (those of the first batch), -1 on a
    // database error (shown).
    int open(const QString &billNo);

    QTableView *DBGrid1;
    QPushButton *spSkinButton4;  // 打印预览
    QPushButton *spSkinButton1;  // 返回
    db::FetchModel *model() const { return m_model; }

public slots:
    void spSkinButton4Click();

private:
    db::FetchModel *m_model;
};

// 每笔结帐明细查询.
class TFormjzmxcx : public ReportWindow
{
    Q_OBJECT
public:
    explicit TFormjzmxcx(QWidget *parent = nullptr);
    QComboBox *ComboBox1;     // 收银员
    QPushButton *spSkinButton3;  // 查看明细
    QMenu *PopupMenu1;
    QAction *N1;              // 删除一张结算单

public slots:
    void FormShow() override;
    void spSkinButton3Click();
    void N1Click();

protected:
    report::Report layout() const override;
    QList<reports::Filter> filters() const override;
    QString refusal() const override;
};

// 日营业查询.
class TFormmrcx : public ReportWindow
{
    Q_OBJECT
public:
    explicit TFormmrcx(QWidget *parent = nullptr);

protected:
    report::Report layout() const override;
};

// 分类收入查询: an empty range still shows its total, 0.
class TFormflsrcx : public ReportWindow
{
    Q_OBJECT
public:
    explicit TFormflsrcx(QWidget *parent = nullptr);

protected:
    report::Report layout() const override;
    void clearTotals() override;
};

// 结算方式统计.
class TFormjsfstj : public ReportWindow
{
    Q_OBJECT
public:
    explicit TFormjsfstj(QWidget *parent = nullptr);

protected:
    report::Report layout() const override;
};

// 服务员提成查询.
class TFormygtc : public ReportWindow
{
    Q_OBJECT
public:
    explicit TFormygtc(QWidget *parent = nullptr);
    QComboBox *ComboBox1;  // 员工姓名

public slots:
    void FormShow() override;

protected:
    report::Report layout() const override;
    QList<reports::Filter> filters() const override;
    QString refusal() const override;
};

// 收费项目销售分析.
class TFormsffx : public ReportWindow
{
    Q_OBJECT
public:
    explicit TFormsffx(QWidget *parent = nullptr);
    QComboBox *ComboBox1;  // 大类
    QComboBox *ComboBox2;  // 小类
    QRadioButton *rb1;     // 销售数量排序
    QRadioButton *rb2;     // 销售金额排序

public slots:
    void FormShow() override;

protected:
    report::Report layout() const override;
    QList<reports::Filter> filters() const override;
    reports::ReportSpec currentSpec() const override;
};

// 商品退单赠单查询.
class TFormtdcx : public ReportWindow
{
    Q_OBJECT
public:
    explicit TFormtdcx(QWidget *parent = nullptr);
    QComboBox *ComboBox1;  // 查询类型
    QLineEdit *Edit3;      // 餐台号
    QWidget *Panel1;       // the condition panel

public slots:
    void FormShow() override;
    void ComboBox1Change();
    // A click on the free area of the condition panel: closes the window.
    void Panel1Click();

protected:
    report::Report layout() const override;
    QList<reports::Filter> filters() const override;
    reports::ReportSpec currentSpec() const override;
    db::FetchModel::ColumnSpec columnSpec(const reports::ReportColumn &column) const override;
    void showTotals() override;
    void showEmptyList(const reports::ReportSpec &spec, const reports::DateRange &range) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    reports::MarkKind kind() const;
    reports::Filter tableFilter() const;
};

} // namespace reportui
