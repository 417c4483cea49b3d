/*
 * Builds a child window that fetches sales totals for a date range, either per day or per month,
 * and draws them as paged bar charts. Each mode has its own Chart record and its own chart view.
 * mode() reads rb2 on every call, so every control handler acts on the record of the mode now
 * chosen. A query fills that record's bars and sends it back to page one. Paging controls change
 * its page or page size, then go through drawPage, which rebuilds the series and axes, and
 * refreshPageControls. Style controls only call styleBars on the bars already drawn. The visible
 * view can be saved as an image at twice its screen size.
 */
#include "stock_reports/ui/xs_cptsfm.h"
#include "stock_reports/ui/reportwindow.h"

#include "core/context.h"
#include "core/db/dbtime.h"
#include "core/dbhouse.h"
#include "core/services.h"
#include "core/ui/controls.h"
#include "core/ui/dbguard.h"
#include "core/ui/gridexport.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QValueAxis>
#include <QVBoxLayout>

namespace reportui {

using reports::ChartMode;

// One of the two charts: its bars, paging and look.
struct Txs_cptsfm::Chart {
    // The view takes the chart built in newChartView, and the series is created with the chart as
    // parent and added to it, so this record points at them without owning them.
    QChartView *view = nullptr;
    QChart *chart = nullptr;
    QBarSeries *series = nullptr;
    // The title is set on the chart once; foot becomes the title of the category axis each time a
    // page is drawn.
    QString title;
    QString foot;
    // Every bar of this mode's last successful query, not only those on the page shown; a failed
    // or empty query leaves them as they were.
    QList<reports::Bar> bars;
    // The page size taken from spinedit1. With 0, drawPage adds no filler categories, and the
    // paging is left to ChartPages.
    int perPage = 0;
    // Counted from 1; drawPage clamps it to the page count before drawing.
    int page = 1;
    // When false, a short last page is padded with blank categories so its bars keep the width of
    // a full page.
    bool lastPageAuto = true;
    bool threeD = true;
    // Ranges 1..100 from ScrollBar2; 15 matches the scroll bar's starting value.
    int depth = 15;
    // The index of the chosen entry in ComboBox1; styleBars treats only 6, the seventh entry,
    // differently from the flat look.
    int shape = 0;
    bool labels = true;
    // One "label=amount" text per bar on the drawn page, rebuilt by each drawPage and returned by
    // shownLabels.
    QStringList shown;

    // Built fresh from the bar count and perPage on each call, so it always reflects the latest
    // query and page size.
    reports::ChartPages pages() const { return {int(bars.size()), perPage}; }
};

namespace {
// Every button of this window shares a 28-pixel minimum height.
QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    return core::control<QPushButton>(parent, QLatin1String(name), text, {.minimumSize = QSize(0, 28)});
}

QChartView *newChartView(const char *name, QWidget *parent)
{
    auto *chart = new QChart;
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSize(13);
    chart->setTitleFont(titleFont);
    chart->setTitleBrush(QColor(0, 0, 128));
    // In object-bounding mode the gradient from (0,0) to (0,1) runs from the top to the bottom of
    // the chart at any size, white to pale blue.
    QLinearGradient background(0, 0, 0, 1);
    background.setCoordinateMode(QGradient::ObjectBoundingMode);
    background.setColorAt(0, QColor(255, 255, 255));
    background.setColorAt(1, QColor(214, 226, 245));
    chart->setBackgroundBrush(background);
    chart->setPlotAreaBackgroundBrush(QColor(255, 255, 224));
    chart->setPlotAreaBackgroundVisible(true);
    chart->legend()->setAlignment(Qt::AlignRight);
    // The view takes the chart, so both charts are destroyed along with their views.
    auto *view = new QChartView(chart, parent);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(480, 320);
    return view;
}
} // namespace

Txs_cptsfm::Txs_cptsfm(QWidget *parent) : core::ChildWindow(parent), m_day(new Chart), m_month(new Chart)
{
    setObjectName(QStringLiteral("Txs_cptsfm"));
    setWindowTitle(QStringLiteral("销售分析图示"));

    const DateEdits dates = newDateEdits(this, "BitBtn7", "BitBtn8");
    Edit1 = dates.from;
    Edit2 = dates.to;
    BitBtn7 = dates.fromPicker;
    BitBtn8 = dates.toPicker;
    rb1 = core::control<QRadioButton>(this, QStringLiteral("rb1"), QStringLiteral("按日期"));
    rb2 = core::control<QRadioButton>(this, QStringLiteral("rb2"), QStringLiteral("按月份"));
    rb1->setChecked(true);
    spSkinButton4 = button("spSkinButton4", QStringLiteral("查询统计"), this);
    spSkinButton1 = button("spSkinButton1", QStringLiteral("返回"), this);

    DBChart1 = newChartView("DBChart1", this);
    DBChart2 = newChartView("DBChart2", this);
    // rb1 starts checked, so only the day chart is visible at first.
    DBChart2->hide();
    m_day->view = DBChart1;
    m_month->view = DBChart2;
    m_day->title = QStringLiteral("销售日统计");
    m_day->foot = QStringLiteral("日期：");
    m_month->title = QStringLiteral("销售月统计");
    m_month->foot = QStringLiteral("月份：");
    // Each chart gets its series and an empty first page now, so later calls to drawPage and
    // styleBars always find a series and axes to replace.
    for (Chart *c : {m_day.get(), m_month.get()}) {
        c->chart = c->view->chart();
        c->series = new QBarSeries(c->chart);
        c->series->setObjectName(c == m_day.get() ? QStringLiteral("Series1") : QStringLiteral("BarSeries1"));
        c->chart->addSeries(c->series);
        c->chart->setTitle(c->title);
        drawPage(*c);
    }

    ComboBox1 = core::control<QComboBox>(this, QStringLiteral("ComboBox1"));
    // Text typed into the editable box may match no entry; ComboBox1Change then sees findText
    // return -1 and ignores it.
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("棱柱图"), QStringLiteral("棱锥图"), QStringLiteral("反棱锥"),
                         QStringLiteral("圆柱图"), QStringLiteral("圆饼图"), QStringLiteral("箭矢图"),
                         QStringLiteral("渐变图")});
    ComboBox1->setEditText(QStringLiteral("棱柱图"));
    CheckBox1 = core::control<QCheckBox>(this, QStringLiteral("CheckBox1"), QStringLiteral("立体"));
    CheckBox1->setChecked(true);
    ScrollBar2 = new QScrollBar(Qt::Horizontal, this);
    ScrollBar2->setObjectName(QStringLiteral("ScrollBar2"));
    // The 1..100 range is the depth that styleBars turns into a gradient stop: depth / 100 sets
    // the point where the pure red begins.
    ScrollBar2->setRange(1, 100);
    ScrollBar2->setValue(15);
    ScrollBar2->setMinimumWidth(100);
    CheckBox3 = core::control<QCheckBox>(this, QStringLiteral("CheckBox3"), QStringLiteral("标示1"));
    CheckBox3->setChecked(true);
    CheckBox2 = core::control<QCheckBox>(this, QStringLiteral("CheckBox2"), QStringLiteral("最后页自动处理"));
    CheckBox2->setChecked(true);
    RadioButton6 = core::control<QRadioButton>(this, QStringLiteral("RadioButton6"), QStringLiteral("全部"));
    RadioButton7 = core::control<QRadioButton>(this, QStringLiteral("RadioButton7"), QStringLiteral("部分"));
    RadioButton7->setChecked(true);
    spinedit1 = core::control<QSpinBox>(this, QStringLiteral("spinedit1"));
    // 0 is the value RadioButton6 sets for the "全部" choice; the upper bound only limits typing.
    spinedit1->setRange(0, 100000);
    BFirstPage = button("BFirstPage", QStringLiteral("最前页"), this);
    ButtonPrevious = button("ButtonPrevious", QStringLiteral("前一页"), this);
    ButtonNext = button("ButtonNext", QStringLiteral("后一页"), this);
    BLastPage = button("BLastPage", QStringLiteral("最尾页"), this);
    Label3 = core::control<QLabel>(this, QStringLiteral("Label3"));
    BitBtn1 = button("BitBtn1", QStringLiteral("放 大"), this);
    BitBtn2 = button("BitBtn2", QStringLiteral("缩 小"), this);
    BitBtn6 = button("BitBtn6", QStringLiteral("重 设"), this);
    BitBtn3 = button("BitBtn3", QStringLiteral("保存&S"), this);

    // The condition panel.
    auto *conditions = new QHBoxLayout;
    conditions->addWidget(new QLabel(QStringLiteral("日期从"), this));
    conditions->addWidget(Edit1);
    conditions->addWidget(BitBtn7);
    conditions->addWidget(new QLabel(QStringLiteral("到"), this));
    conditions->addWidget(Edit2);
    conditions->addWidget(BitBtn8);
    conditions->addSpacing(16);
    conditions->addWidget(rb1);
    conditions->addWidget(rb2);
    conditions->addSpacing(16);
    conditions->addWidget(spSkinButton4);
    conditions->addWidget(spSkinButton1);
    conditions->addStretch();
    QWidget *panel = conditionPanel(this, conditions);

    // The chart controls beside the charts.
    auto *controls = new QGridLayout;
    int row = 0;
    controls->addWidget(new QLabel(QStringLiteral("图形风格："), this), row, 0);
    controls->addWidget(ComboBox1, row++, 1);
    controls->addWidget(CheckBox1, row++, 0, 1, 2);
    auto *depth = new QHBoxLayout;
    depth->addWidget(new QLabel(QStringLiteral("平面"), this));
    depth->addWidget(ScrollBar2, 1);
    depth->addWidget(new QLabel(QStringLiteral("立体"), this));
    controls->addLayout(depth, row++, 0, 1, 2);
    controls->addWidget(CheckBox3, row++, 0, 1, 2);
    controls->addWidget(CheckBox2, row++, 0, 1, 2);
    auto *perPage = new QGroupBox(QStringLiteral("页面记录数"), this);
    auto *perPageLayout = new QHBoxLayout(perPage);
    perPageLayout->addWidget(RadioButton6);
    perPageLayout->addWidget(RadioButton7);
    perPageLayout->addWidget(spinedit1);
    controls->addWidget(perPage, row++, 0, 1, 2);
    controls->addWidget(BFirstPage, row, 0);
    controls->addWidget(ButtonPrevious, row++, 1);
    controls->addWidget(ButtonNext, row, 0);
    controls->addWidget(BLastPage, row++, 1);
    controls->addWidget(new QLabel(QStringLiteral("页面位置："), this), row, 0);
    controls->addWidget(Label3, row++, 1);
    controls->addWidget(BitBtn1, row, 0);
    controls->addWidget(BitBtn2, row++, 1);
    controls->addWidget(BitBtn6, row, 0);
    controls->addWidget(BitBtn3, row++, 1);
    controls->setRowStretch(row, 1);

    auto *middle = new QHBoxLayout;
    middle->addWidget(DBChart1, 1);
    middle->addWidget(DBChart2, 1);
    middle->addLayout(controls);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(panel);
    layout->addLayout(middle, 1);
    resize(960, 600);

    connect(spSkinButton4, &QPushButton::clicked, this, &Txs_cptsfm::spSkinButton4Click);
    // The back button closes the window through the registry helper rather than calling close()
    // directly.
    connect(spSkinButton1, &QPushButton::clicked, this, [this] { core::closeChildWindow(this); });
    connect(rb1, &QRadioButton::clicked, this, &Txs_cptsfm::rb1Click);
    connect(rb2, &QRadioButton::clicked, this, &Txs_cptsfm::rb2Click);
    // currentTextChanged also fires on each keystroke in the editable box, which is why
    // ComboBox1Change checks for a match.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &Txs_cptsfm::ComboBox1Change);
    connect(CheckBox1, &QCheckBox::clicked, this, &Txs_cptsfm::CheckBox1Click);
    connect(ScrollBar2, &QScrollBar::valueChanged, this, &Txs_cptsfm::ScrollBar2Change);
    connect(CheckBox3, &QCheckBox::clicked, this, &Txs_cptsfm::CheckBox3Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &Txs_cptsfm::CheckBox2Click);
    connect(RadioButton6, &QRadioButton::clicked, this, &Txs_cptsfm::RadioButton6Click);
    connect(RadioButton7, &QRadioButton::clicked, this, &Txs_cptsfm::RadioButton7Click);
    // valueChanged fires for programmatic setValue too, but only when the value actually changes.
    connect(spinedit1, &QSpinBox::valueChanged, this, &Txs_cptsfm::spinedit1Change);
    connect(BFirstPage, &QPushButton::clicked, this, &Txs_cptsfm::BFirstPageClick);
    connect(ButtonPrevious, &QPushButton::clicked, this, &Txs_cptsfm::ButtonPreviousClick);
    connect(ButtonNext, &QPushButton::clicked, this, &Txs_cptsfm::ButtonNextClick);
    connect(BLastPage, &QPushButton::clicked, this, &Txs_cptsfm::BLastPageClick);
    connect(BitBtn1, &QPushButton::clicked, this, &Txs_cptsfm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Txs_cptsfm::BitBtn2Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Txs_cptsfm::BitBtn6Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Txs_cptsfm::BitBtn3Click);
}

Txs_cptsfm::~Txs_cptsfm() = default;

void Txs_cptsfm::placeWindow()
{
    placeReportFrame(this, QSize(960, 600));
}

void Txs_cptsfm::FormShow()
{
    rb1->setChecked(true);
    // setValue(6) emits valueChanged only if the value was not already 6, so spinedit1Change is
    // called directly as well. With rb1 just checked, only the day chart receives 6; the month
    // chart keeps its own perPage until spinedit1 changes while month mode is chosen.
    spinedit1->setValue(6);
    spinedit1Change();
    // Both charts are redrawn, so each shows its stored bars under its current page size.
    for (Chart *c : {m_month.get(), m_day.get()})
        drawPage(*c);
    refreshPageControls();
    // Both ends are set to today, so the default query covers a single day.
    const QString today = core::today().toString(db::DateFormat);
    Edit1->setText(today);
    Edit2->setText(today);
}

// No mode is stored; the checked radio button is the only source, so current() follows the user's
// choice at once.
ChartMode Txs_cptsfm::mode() const
{
    return rb2->isChecked() ? ChartMode::ByMonth : ChartMode::ByDay;
}

Txs_cptsfm::Chart &Txs_cptsfm::current()
{
    return mode() == ChartMode::ByDay ? *m_day : *m_month;
}

// Read-only lookup by an explicit mode, used by the public accessors so they can query the hidden
// chart as well.
const Txs_cptsfm::Chart &Txs_cptsfm::chartOf(ChartMode mode) const
{
    return mode == ChartMode::ByDay ? *m_day : *m_month;
}

const QList<reports::Bar> &Txs_cptsfm::bars(ChartMode mode) const
{
    return chartOf(mode).bars;
}

int Txs_cptsfm::page(ChartMode mode) const
{
    return chartOf(mode).page;
}

QStringList Txs_cptsfm::shownLabels(ChartMode mode) const
{
    return chartOf(mode).shown;
}

void Txs_cptsfm::spSkinButton4Click()
{
    reports::DateRange range;
    QString bad;
    // readRange fills range, or names the bad entry in bad; any outcome other than Ok shows its
    // message and stops before the database is touched.
    const reports::RangeOutcome outcome = reports::readRange(Edit1->text(), Edit2->text(), &range, &bad);
    if (outcome != reports::RangeOutcome::Ok) {
        core::showPlain(reports::rangeMessage(outcome, bad));
        return;
    }
    QList<reports::Bar> found;
    // When guarded reports a failure, the function returns and the chart keeps its previous bars.
    if (!core::guarded([&] { found = reports::salesBars(dbhouse().adoacccon, mode(), range); }))
        return;
    // An empty result also keeps the previous bars, so the chart never shows a blank page after a
    // query with no rows.
    if (found.isEmpty()) {
        core::showPlain(QStringLiteral("没有找到您需要的数据！"));
        return;
    }
    Chart &chart = current();
    chart.bars = found;
    // A new query always starts at page one; drawPage still clamps it if the count calls for that.
    chart.page = 1;
    // showMode makes the queried mode's view visible and sets its window title before the page is
    // drawn.
    showMode(mode());
    drawPage(chart);
    // Called after drawPage so the label and buttons reflect the page as clamped.
    refreshPageControls();
}

void Txs_cptsfm::showMode(ChartMode mode)
{
    // Only one view is visible at a time; the title shows which mode's chart it is.
    const bool byDay = mode == ChartMode::ByDay;
    DBChart1->setVisible(byDay);
    DBChart2->setVisible(!byDay);
    setWindowTitle(byDay ? QStringLiteral("日销售图示") : QStringLiteral("销售月图示"));
    // The paging controls switch to the newly shown chart's page and page count.
    refreshPageControls();
}

void Txs_cptsfm::rb1Click()
{
    showMode(ChartMode::ByDay);
}

void Txs_cptsfm::rb2Click()
{
    showMode(ChartMode::ByMonth);
}

void Txs_cptsfm::styleBars(Chart &chart)
{
    // drawPage appends exactly one bar set; before any drawing there are none, hence the early
    // return.
    const QList<QBarSet *> sets = chart.series->barSets();
    if (sets.isEmpty())
        return;
    QBarSet *set = sets.first();
    const QColor red(220, 20, 20);
    // The nearest flat form of depth: the bars shaded from light to dark, the
    // more the deeper; the gradient shape shades from top to bottom.
    if (chart.shape == 6) {
        QLinearGradient g(0, 0, 0, 1);
        g.setCoordinateMode(QGradient::ObjectBoundingMode);
        g.setColorAt(0, red.lighter(170));
        g.setColorAt(1, red.darker(130));
        set->setBrush(g);
    } else if (chart.threeD) {
        QLinearGradient g(0, 0, 1, 0);
        g.setCoordinateMode(QGradient::ObjectBoundingMode);
        // A horizontal gradient across each bar: light at the left, pure red from edge, dark at
        // the right. With depth 15, edge is 0.85 and the right side is darker(130); with depth
        // 100, edge is clamped to 0.05 and the right side is darker(300).
        const qreal edge = qBound(0.05, 1.0 - chart.depth / 100.0, 0.95);
        g.setColorAt(0, red.lighter(130));
        g.setColorAt(edge, red);
        g.setColorAt(1, red.darker(100 + chart.depth * 2));
        set->setBrush(g);
    } else {
        set->setBrush(red);
    }
    set->setPen(QPen(red.darker(160), 1));
    set->setLabelColor(Qt::black);
    // The value labels follow CheckBox3; LabelsOutsideEnd puts them above the bars, which is why
    // drawPage leaves room above the highest bar.
    chart.series->setLabelsVisible(chart.labels);
    chart.series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
}

void Txs_cptsfm::drawPage(Chart &chart)
{
    // Each page starts unzoomed, whatever the zoom buttons did to the previous one.
    chart.chart->zoomReset();
    chart.series->clear();
    // A removed axis is handed back to us, not deleted by the chart.
    for (QAbstractAxis *axis : chart.chart->axes()) {
        chart.chart->removeAxis(axis);
        delete axis;
    }
    const reports::ChartPages pages = chart.pages();
    // Keeps the stored page inside 1..pageCount, so a page left over from a larger query or page
    // size lands on a page that exists.
    chart.page = qBound(1, chart.page, pages.pageCount());
    const int first = pages.firstOf(chart.page);
    const int count = pages.countOn(chart.page);
    auto *set = new QBarSet(QStringLiteral("销售金额"));
    QStringList labels;
    chart.shown.clear();
    double highest = 0;
    // Only the bars from first to first + count are drawn; chart.bars itself is never trimmed.
    for (int i = first; i < first + count; ++i) {
        const reports::Bar &bar = chart.bars.at(i);
        const double value = bar.amount.toDouble();
        *set << value;
        // A day under its bar as "MM-dd" (the range names the year), a month as "yyyyMM".
        labels << (bar.label.size() == 10 ? bar.label.mid(5) : bar.label);
        highest = qMax(highest, value);
        chart.shown << bar.label + QLatin1Char('=') + bar.amount.toPlainString();
    }
    // A last page that is not full keeps the bar width of a full page.
    if (!chart.lastPageAuto && chart.perPage > 0) {
        for (int i = count; i < chart.perPage; ++i)
            labels << QString(i - count + 1, QLatin1Char(' '));
    }
    chart.series->append(set);
    auto *x = new QBarCategoryAxis;
    x->append(labels);
    x->setTitleText(chart.foot);
    x->setTitleBrush(Qt::red);
    auto *y = new QValueAxis;
    // Room above the highest bar for its value.
    y->setRange(0, highest > 0 ? highest * 1.15 : 100);
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart.chart->addAxis(x, Qt::AlignBottom);
    chart.chart->addAxis(y, Qt::AlignLeft);
    chart.series->attachAxis(x);
    chart.series->attachAxis(y);
    chart.series->setLabelsFormat(QStringLiteral("@value"));
    chart.series->setLabelsPrecision(12);  // amounts in full, not 1.02928e+06
    // Styled last, after the set has been appended, because styleBars looks up the set through the
    // series.
    styleBars(chart);
}

void Txs_cptsfm::refreshPageControls()
{
    const Chart &chart = current();
    const int pages = chart.pages().pageCount();
    // The page text comes from ChartPages, built from the current chart's bar count and page size.
    Label3->setText(chart.pages().text(chart.page));
    // First and Previous are disabled on page 1, Next and Last on the last page, so a click never
    // asks for a page that does not exist.
    ButtonPrevious->setEnabled(chart.page > 1);
    BFirstPage->setEnabled(chart.page > 1);
    ButtonNext->setEnabled(chart.page < pages);
    BLastPage->setEnabled(chart.page < pages);
}

void Txs_cptsfm::goToPage(int page)
{
    Chart &chart = current();
    // Clamped here as well, so Previous on page 1 asks for page 0 and stays on 1.
    chart.page = qBound(1, page, chart.pages().pageCount());
    drawPage(chart);
    refreshPageControls();
}

void Txs_cptsfm::spinedit1Change()
{
    // Only the current mode's chart takes the new page size; the other chart keeps its own.
    current().perPage = spinedit1->value();
    // The page number is kept and clamped to the new page count, so shrinking the page count from
    // 5 to 3 while on page 5 shows page 3.
    goToPage(current().page);
}

void Txs_cptsfm::RadioButton6Click()
{
    // setValue(0) emits nothing if the value is already 0, so spinedit1Change is also called
    // directly.
    spinedit1->setValue(0);
    spinedit1->hide();
    spinedit1Change();
}

void Txs_cptsfm::RadioButton7Click()
{
    // Only shows the spin box again; perPage keeps its value until the spin box changes.
    spinedit1->show();
}

void Txs_cptsfm::BFirstPageClick()
{
    goToPage(1);
}

void Txs_cptsfm::ButtonPreviousClick()
{
    goToPage(current().page - 1);
}

void Txs_cptsfm::ButtonNextClick()
{
    goToPage(current().page + 1);
}

void Txs_cptsfm::BLastPageClick()
{
    goToPage(current().pages().pageCount());
}

void Txs_cptsfm::CheckBox2Click()
{
    current().lastPageAuto = CheckBox2->isChecked();
    // Redrawn so the filler categories are added or dropped at once.
    drawPage(current());
}

void Txs_cptsfm::ComboBox1Change()
{
    // findText gives the entry index of the current text, or -1 when typed text matches none.
    const int shape = ComboBox1->findText(ComboBox1->currentText());
    if (shape < 0)
        return;
    current().shape = shape;
    styleBars(current());
}

void Txs_cptsfm::CheckBox1Click()
{
    current().threeD = CheckBox1->isChecked();
    // The depth bar matters only for the 3-D look, so it is disabled when the bars are flat.
    ScrollBar2->setEnabled(CheckBox1->isChecked());
    styleBars(current());
}

void Txs_cptsfm::ScrollBar2Change()
{
    current().depth = ScrollBar2->value();
    styleBars(current());
}

void Txs_cptsfm::CheckBox3Click()
{
    current().labels = CheckBox3->isChecked();
    styleBars(current());
}

void Txs_cptsfm::BitBtn1Click()
{
    // Each click scales the plot by 1.2, 0.8 for BitBtn2; zooms stack until BitBtn6 or the next
    // drawPage resets them.
    current().chart->zoom(1.2);
    BitBtn6->setEnabled(true);
}

void Txs_cptsfm::BitBtn2Click()
{
    current().chart->zoom(0.8);
    BitBtn6->setEnabled(true);
}

void Txs_cptsfm::BitBtn6Click()
{
    current().chart->zoomReset();
    BitBtn6->setEnabled(false);
}

bool Txs_cptsfm::saveChart(const QString &fileName)
{
    // Twice the chart's size on screen, drawn to fill it: sharp when printed
    // or shown on a larger screen.
    QChartView *view = current().view;
    // A view that has never been shown (the hidden mode's view) may have an empty size, so 640×400
    // is used instead.
    const QSize size = view->size().isEmpty() ? QSize(640, 400) : view->size();
    QImage picture(size * 2, QImage::Format_RGB32);
    // RGB32 has no alpha, so the image is filled white first to give the parts the chart leaves
    // unpainted a defined colour.
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // The view's whole rectangle is scaled into the doubled target rectangle.
        view->render(&painter, QRectF(QPointF(0, 0), QSizeF(size * 2)), view->rect());
    }
    // The painter's scope has closed, ending the painting before the image is written;
    // QImage::save picks the format from the file suffix.
    return picture.save(fileName);
}

void Txs_cptsfm::BitBtn3Click()
{
    // Offers ts.bmp in the user's documents folder, as BMP or PNG.
    QString file = core::Context::current().fileDialogs().saveFileName(QStringLiteral("保存图象文件"),
                                                                  QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                                                      .filePath(QStringLiteral("ts.bmp")),
                                                                  QStringLiteral("Bitmaps (*.bmp);;PNG (*.png)"));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    // The suffix first, so that the question is about the file really replaced.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".bmp");
    // Stops when mayReplaceFile returns false.
    if (!core::mayReplaceFile(file))
        return;
    // The only failure reported is the image not being written.
    if (!saveChart(file))
        core::showPlain(QStringLiteral("图象文件“%1”不能保存！").arg(file));
}

} // namespace reportui
