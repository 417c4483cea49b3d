#pragma once
// 销售趋势分析: the sales of the settled bills as bars, one per bill date
// (日销售图示) or one per month (销售月图示), paged, zoomable, with value
// labels, and saved as a picture. Drawn with Qt Charts: the bars are flat.
// The 3-D view and its depth shade the bars from light to dark as the
// nearest flat form, and the bar shapes other than the plain and the
// gradient rectangle draw as plain rectangles.

#include "core/ui/childwindow.h"
#include "stock_reports/billreports.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;

class QChartView;
class QBarSeries;

namespace reportui {

class Txs_cptsfm : public core::ChildWindow
{
    Q_OBJECT
public:
    explicit Txs_cptsfm(QWidget *parent = nullptr);
    ~Txs_cptsfm() override;

    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QPushButton *BitBtn7;
    QPushButton *BitBtn8;
    QRadioButton *rb1;  // 按日期
    QRadioButton *rb2;  // 按月份
    QPushButton *spSkinButton4;  // 查询统计
    QPushButton *spSkinButton1;  // 返回
    QChartView *DBChart1;
    QChartView *DBChart2;
    QComboBox *ComboBox1;  // 图形风格
    QCheckBox *CheckBox1;  // 立体
    QScrollBar *ScrollBar2;
    QCheckBox *CheckBox3;  // 标示1
    QCheckBox *CheckBox2;  // 最后页自动处理
    QRadioButton *RadioButton6;  // 全部
    QRadioButton *RadioButton7;  // 部分
    QSpinBox *spinedit1;
    QPushButton *BFirstPage;
    QPushButton *ButtonPrevious;
    QPushButton *ButtonNext;
    QPushButton *BLastPage;
    QLabel *Label3;
    QPushButton *BitBtn1;  // 放 大
    QPushButton *BitBtn2;  // 缩 小
    QPushButton *BitBtn6;  // 重 设
    QPushButton *BitBtn3;  // 保存&S

    // The bars of a mode's last query and the page shown.
    const QList<reports::Bar> &bars(reports::ChartMode mode) const;
    int page(reports::ChartMode mode) const;
    // The labels and values of the bars drawn now on a mode's chart.
    QStringList shownLabels(reports::ChartMode mode) const;

public slots:
    void FormShow() override;
    void spSkinButton4Click();
    void rb1Click();
    void rb2Click();
    void ComboBox1Change();
    void CheckBox1Click();
    void ScrollBar2Change();
    void CheckBox3Click();
    void CheckBox2Click();
    void RadioButton6Click();
    void RadioButton7Click();
    void spinedit1Change();
    void BFirstPageClick();
    void ButtonPreviousClick();
    void ButtonNextClick();
    void BLastPageClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn6Click();
    void BitBtn3Click();
    // Draws the current chart into a picture file; false when it cannot be written.
    bool saveChart(const QString &fileName);

protected:
    void placeWindow() override;

private:
    struct Chart;
    Chart &current();
    const Chart &chartOf(reports::ChartMode mode) const;
    reports::ChartMode mode() const;
    void showMode(reports::ChartMode mode);
    void goToPage(int page);
    void drawPage(Chart &chart);
    void refreshPageControls();
    void styleBars(Chart &chart);

    std::unique_ptr<Chart> m_day;
    std::unique_ptr<Chart> m_month;
};

} // namespace reportui
