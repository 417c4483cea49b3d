/*
 * Builds the manager's report windows over the settled bills and wires them into the application.
 * Most windows are a ReportWindow frame fed a reports::ReportSpec. Each adds its own filter
 * controls through addFilter, answers the frame through the filters(), refusal() and layout()
 * overrides, and calls finish() once its controls are in place. TFormxhmx is a separate modal
 * dialog listing one bill's lines. It is reached through showBillLines from the settled-bill list
 * and, once registerReportWindows has run, from any window using core's bill-line viewer. The
 * returns-and-gifts window changes its spec, column titles, totals and empty-list handling by the
 * kind chosen in its combo.
 */
#include "stock_reports/ui/reportwindows.h"

#include "core/context.h"
#include "core/db/query.h"
#include "core/dbhouse.h"
#include "core/ui/billlineview.h"
#include "core/ui/controls.h"
#include "core/ui/dbguard.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowmodule.h"
#include "core/ui/windowregistry.h"
#include "platform/report/datasource.h"
#include "stock_reports/ui/reportlayouts.h"
#include "stock_reports/ui/stockwindows.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace reportui {

namespace {
// The one connection this file's queries, name lists, total queries and bill deletes use.
db::Database &database()
{
    return dbhouse().adoacccon;
}

// Creates a named combo through core::control, editable only where the caller asks (the two
// category boxes of TFormsffx), at least 120 px wide.
QComboBox *dropDownList(const char *name, QWidget *parent, bool editable = false)
{
    auto *box = core::control<QComboBox>(parent, QLatin1String(name));
    box->setEditable(editable);
    box->setMinimumWidth(120);
    return box;
}

// "所有员工" first, then the names; the first selected.
void fillEmployees(QComboBox *box, const QStringList &names)
{
    box->clear();
    box->addItem(reports::AllEmployees);
    box->addItems(names);
    box->setCurrentIndex(0);
}

// A chosen employee, or none for "所有员工".
QString chosenEmployee(const QComboBox *box)
{
    // Index 0 is the all-employees entry and -1 means no selection; both give an empty string,
    // which the callers pass on as the filter value.
    return box->currentIndex() <= 0 ? QString() : box->currentText();
}
} // namespace

// ---------------------------------------------------------------------------
// 消费明细查询

TFormxhmx::TFormxhmx(QWidget *parent) : QDialog(parent), m_model(new db::FetchModel(this))
{
    // The grid stretches above a right-aligned button row; 返回 only accepts the dialog, and the
    // model is parented to the dialog so it goes with it.
    setObjectName(QStringLiteral("TFormxhmx"));
    setWindowTitle(QStringLiteral("消费明细查询"));
    DBGrid1 = core::control<QTableView>(this, QStringLiteral("DBGrid1"));
    setUpReportGrid(DBGrid1, m_model);
    spSkinButton4 = core::control<QPushButton>(this, QStringLiteral("spSkinButton4"), QStringLiteral("打印预览"));
    spSkinButton1 = core::control<QPushButton>(this, QStringLiteral("spSkinButton1"), QStringLiteral("返回"));
    connect(spSkinButton4, &QPushButton::clicked, this, &TFormxhmx::spSkinButton4Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(spSkinButton4);
    buttons->addWidget(spSkinButton1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    resize(860, 420);
}

int TFormxhmx::open(const QString &billNo)
{
    const reports::ReportSpec spec = reports::settledBillLines();
    db::Query list(database()), totals(database());
    // Builds the statements from the settled-bill-lines spec with an empty first argument and one
    // equality filter, reallsh = billNo; only the list query feeds the model.
    reports::ReportStatements::build(spec, {}, {reports::Filter::equals(QStringLiteral("reallsh"), billNo)}, list,
                                     totals);
    QList<db::FetchModel::ColumnSpec> columns;
    // Every spec column becomes a plain grid column, in spec order.
    for (const reports::ReportColumn &c : spec.columns)
        columns << plainColumn(c);
    // A failed query returns -1 before the columns are sized; the guard has already reported the
    // error.
    if (!core::guarded([&] { m_model->setQuery(list, columns); }))
        return -1;
    DBGrid1->resizeColumnsToContents();
    // The rows fetched so far, so 0 means the bill has no lines.
    return m_model->rowCount();
}

void TFormxhmx::spSkinButton4Click()
{
    if (m_model->rowCount() == 0)
        return;
    // The spec's columns are read again so gridRows maps the model's rows to the fields the layout
    // prints; an error in the preview is reported by the guard.
    core::guarded([&] {
        stock::previewReport(reportlayouts::billLinesLayout(), *gridRows(*m_model, reports::settledBillLines().columns),
                             this);
    });
}

bool showBillLines(const QString &billNo, QWidget *parent)
{
    // A stack dialog: exec blocks until it closes, so the view lives only for this call.
    TFormxhmx view(parent);
    const int lines = view.open(billNo);
    // Example: 0 lines shows the not-found message and returns false; -1 returns false with no
    // further message; 3 lines centres and opens the dialog.
    if (lines <= 0) {
        if (lines == 0)
            core::showPlain(QStringLiteral("没有找到您需要的数据！"));
        return false;
    }
    core::centreOnScreen(&view);
    view.exec();
    return true;
}

// ---------------------------------------------------------------------------
// 每笔结帐明细查询

TFormjzmxcx::TFormjzmxcx(QWidget *parent)
    : ReportWindow(QStringLiteral("TFormjzmxcx"), QStringLiteral("每笔结帐明细查询"), reports::settledBills(), parent)
{
    // Renames the frame's LabelFrom caption, found by object name.
    findChild<QLabel *>(QStringLiteral("LabelFrom"))->setText(QStringLiteral("结帐日期从"));
    ComboBox1 = dropDownList("ComboBox1", this);
    addFilter(QStringLiteral("收银员"), ComboBox1);
    spSkinButton3 = addButton("spSkinButton3", QStringLiteral("查看明细"));
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormjzmxcx::spSkinButton3Click);
    // Double-clicking a row does the same as 查看明细.
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFormjzmxcx::spSkinButton3Click);
    DBGrid1->setToolTip(QStringLiteral("双击查看消费明细"));
    PopupMenu1 = core::control<QMenu>(this, QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("删除一张结算单"));
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, this, &TFormjzmxcx::N1Click);
    // Both the window and the grid use custom menus, so a right click on either pops up the same
    // delete menu at the cursor; the click point is ignored and the grid's current row decides the
    // bill.
    setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    const auto popUp = [this](const QPoint &) { PopupMenu1->exec(QCursor::pos()); };
    connect(this, &QWidget::customContextMenuRequested, this, popUp);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, popUp);
    finish(1100, 600);
}

void TFormjzmxcx::FormShow()
{
    ReportWindow::FormShow();
    QStringList names;
    // The cashier names are read on each show; on a database error the list stays empty and the
    // combo holds the all-employees entry alone.
    core::guarded([&] { names = reports::cashierNames(database()); });
    fillEmployees(ComboBox1, names);
}

QString TFormjzmxcx::refusal() const
{
    // A message only when no entry is selected, an empty string otherwise.
    return ComboBox1->currentIndex() < 0 ? QStringLiteral("请先选择收银员") : QString();
}

QList<reports::Filter> TFormjzmxcx::filters() const
{
    // One filter on jzr with the chosen name, empty for the all-employees entry.
    return {reports::Filter::equals(QStringLiteral("jzr"), chosenEmployee(ComboBox1))};
}

report::Report TFormjzmxcx::layout() const
{
    return reportlayouts::settledBillsLayout();
}

void TFormjzmxcx::spSkinButton3Click()
{
    if (!hasRows())
        return;
    // The bill number comes from the current row's reallsh; its lines open modally over this
    // window.
    reportui::showBillLines(currentValue(QStringLiteral("reallsh")).toString(), this);
}

void TFormjzmxcx::N1Click()
{
    if (!hasRows())
        return;
    const QString billNo = currentValue(QStringLiteral("reallsh")).toString();
    // The question carries the bill number; answering no leaves everything as it was.
    if (!core::askYesNo(reports::SettledBills::question(billNo)))
        return;
    // The delete is made in the name of the current operator from vars().
    reports::SettledBills bills(database(), vars().CurrentOperator);
    const reports::DeleteOutcome outcome = bills.deleteBill(billNo);
    // Any outcome other than Deleted shows its message and leaves the list as it is.
    if (outcome != reports::DeleteOutcome::Deleted) {
        core::showPlain(reports::SettledBills::messageFor(outcome));
        return;
    }
    // Reached only after the bill was deleted.
    spSkinButton2Click();
}

// ---------------------------------------------------------------------------
// 日营业查询, 分类收入查询, 结算方式统计

TFormmrcx::TFormmrcx(QWidget *parent)
    : ReportWindow(QStringLiteral("TFormmrcx"), QStringLiteral("日营业查询"), reports::businessList(), parent)
{
    finish(1220, 600);
}

report::Report TFormmrcx::layout() const
{
    return reportlayouts::businessLayout();
}

TFormflsrcx::TFormflsrcx(QWidget *parent)
    : ReportWindow(QStringLiteral("TFormflsrcx"), QStringLiteral("分类收入查询"), reports::categoryIncome(), parent)
{
    finish(700, 560);
}

report::Report TFormflsrcx::layout() const
{
    return reportlayouts::categoryLayout();
}

void TFormflsrcx::clearTotals()
{
    // The range's income is 0, and the panel says so.
    setPanelValue(0, Money().toString(2));
}

TFormjsfstj::TFormjsfstj(QWidget *parent)
    : ReportWindow(QStringLiteral("TFormjsfstj"), QStringLiteral("结算方式统计"), reports::methodTotals(), parent)
{
    finish(760, 560);
}

report::Report TFormjsfstj::layout() const
{
    return reportlayouts::methodLayout();
}

// ---------------------------------------------------------------------------
// 服务员提成查询

TFormygtc::TFormygtc(QWidget *parent)
    : ReportWindow(QStringLiteral("TFormygtc"), QStringLiteral("服务员提成查询"), reports::commission(), parent)
{
    setStartDaysBack(0);
    ComboBox1 = dropDownList("ComboBox1", this);
    addFilter(QStringLiteral("员工姓名"), ComboBox1);
    finish();
}

void TFormygtc::FormShow()
{
    ReportWindow::FormShow();
    QStringList names;
    // As in the settled-bill list, but with waiter names; an error leaves only the all-employees
    // entry.
    core::guarded([&] { names = reports::waiterNames(database()); });
    fillEmployees(ComboBox1, names);
}

QString TFormygtc::refusal() const
{
    // Example: both dates filled and no employee selected gives 请选择员工！; either date empty gives an
    // empty string here.
    if (Edit1->text().trimmed().isEmpty() || Edit2->text().trimmed().isEmpty())
        return QString();  // the frame says the dates are missing first
    return ComboBox1->currentIndex() < 0 ? QStringLiteral("请选择员工！") : QString();
}

QList<reports::Filter> TFormygtc::filters() const
{
    // One filter on ygxm with the chosen name, empty for the all-employees entry.
    return {reports::Filter::equals(QStringLiteral("ygxm"), chosenEmployee(ComboBox1))};
}

report::Report TFormygtc::layout() const
{
    return reportlayouts::commissionLayout();
}

// ---------------------------------------------------------------------------
// 收费项目销售分析

TFormsffx::TFormsffx(QWidget *parent)
    : ReportWindow(QStringLiteral("TFormsffx"), QStringLiteral("收费项目销售分析"), reports::itemSales(false), parent)
{
    setStartDaysBack(0);
    setMaximised(true);
    // Both boxes are editable, so typed text that is in neither list still becomes the filter
    // value.
    ComboBox1 = dropDownList("ComboBox1", this, true);
    ComboBox2 = dropDownList("ComboBox2", this, true);
    addFilter(QStringLiteral("大类"), ComboBox1);
    addFilter(QStringLiteral("小类"), ComboBox2);
    rb1 = core::control<QRadioButton>(this, QStringLiteral("rb1"), QStringLiteral("销售数量排序"));
    rb2 = core::control<QRadioButton>(this, QStringLiteral("rb2"), QStringLiteral("销售金额排序"));
    // rb1 starts checked; currentSpec reads only rb2, so rb1 stands for sorting by quantity.
    rb1->setChecked(true);
    // An empty caption adds the radios with no label.
    addFilter(QString(), rb1);
    addFilter(QString(), rb2);
    finish(849, 594);
}

void TFormsffx::FormShow()
{
    ReportWindow::FormShow();
    // For dl, then xl: fills the box from itemCategories for that column, then clears the
    // selection and edit text so both filters start empty. An error leaves that box's list empty.
    for (auto [box, column] : {std::pair{ComboBox1, "dl"}, std::pair{ComboBox2, "xl"}}) {
        QStringList names;
        core::guarded([&] { names = reports::itemCategories(database(), QLatin1String(column)); });
        box->clear();
        box->addItems(names);
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
}

QList<reports::Filter> TFormsffx::filters() const
{
    // The current text of each box, possibly empty, filters dl and xl.
    return {reports::Filter::equals(QStringLiteral("dl"), ComboBox1->currentText()),
            reports::Filter::equals(QStringLiteral("xl"), ComboBox2->currentText())};
}

reports::ReportSpec TFormsffx::currentSpec() const
{
    // The spec follows the radios as they are when the frame asks for it, not when a radio is
    // clicked.
    return reports::itemSales(rb2->isChecked());
}

report::Report TFormsffx::layout() const
{
    return reportlayouts::itemSalesLayout();
}

// ---------------------------------------------------------------------------
// 商品退单赠单查询

TFormtdcx::TFormtdcx(QWidget *parent)
    : ReportWindow(QStringLiteral("TFormtdcx"), QStringLiteral("商品退单赠单查询"),
                   reports::returnsAndGifts(reports::MarkKind::Returns), parent)
{
    setStartDaysBack(0);
    setMaximised(true);
    ComboBox1 = dropDownList("ComboBox1", this);
    // Index 0 is returns and 1 is gifts; kind() depends on this order.
    ComboBox1->addItems({QStringLiteral("退单查询 "), QStringLiteral("赠单查询")});
    Edit3 = core::control<QLineEdit>(this, QStringLiteral("Edit3"));
    Edit3->setFixedWidth(90);
    addFilter(QStringLiteral("查询类型"), ComboBox1);
    addFilter(QStringLiteral("餐台号"), Edit3);
    // Two panels, filled by index 0 and 1 in showTotals and showEmptyList.
    setPanelCaptions({QStringLiteral("数量合计"), QStringLiteral("金额合计")});
    // Changing the kind only retitles columns; the rows stay those of the last query.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFormtdcx::ComboBox1Change);
    finish(850, 572);
    Panel1 = findChild<QWidget *>(QStringLiteral("Panel1"));
    // The window filters the panel's events to catch clicks on its free area.
    Panel1->installEventFilter(this);
}

bool TFormtdcx::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the condition panel where it holds no control closes the window.
    if (watched == Panel1 && event->type() == QEvent::MouseButtonRelease) {
        const auto *click = static_cast<QMouseEvent *>(event);
        const QPoint at = click->position().toPoint();
        // Example: a left release over a label or an edit has a child at that point and passes on;
        // one over bare panel area calls Panel1Click and is consumed.
        if (click->button() == Qt::LeftButton && Panel1->rect().contains(at) && !Panel1->childAt(at)) {
            Panel1Click();
            return true;
        }
    }
    return ReportWindow::eventFilter(watched, event);
}

void TFormtdcx::Panel1Click()
{
    // The frame's spSkinButton4Click does the closing.
    spSkinButton4Click();
}

void TFormtdcx::FormShow()
{
    ReportWindow::FormShow();
    Edit3->clear();
    // The blocker keeps the reset to returns from firing ComboBox1Change, so no titles are
    // rewritten while the window shows.
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->setCurrentIndex(0);
}

reports::MarkKind TFormtdcx::kind() const
{
    // Any index but 1, including -1, means returns.
    return ComboBox1->currentIndex() == 1 ? reports::MarkKind::Gifts : reports::MarkKind::Returns;
}

void TFormtdcx::ComboBox1Change()
{
    const reports::ReportSpec titles = reports::returnsAndGifts(kind());
    // Only columns 3 and 7 take different titles for returns and gifts; the count check skips a
    // column the model does not have yet.
    for (int column : {3, 7}) {
        if (model()->columnCount() > column)
            model()->setColumnTitle(column, titles.columns[column].title);
    }
}

reports::Filter TFormtdcx::tableFilter() const
{
    // Filter on fjh with the 餐台号 text, empty when nothing is typed; the list, the totals and the
    // existence check all use it.
    return reports::Filter::equals(QStringLiteral("fjh"), Edit3->text());
}

QList<reports::Filter> TFormtdcx::filters() const
{
    // Lines whose xmmcbz contains the kind's mark, plus the table filter.
    return {reports::Filter::contains(QStringLiteral("xmmcbz"), reports::markOf(kind())), tableFilter()};
}

void TFormtdcx::showEmptyList(const reports::ReportSpec &spec, const reports::DateRange &range)
{
    // Lines in the range, none of them of the kind asked for: nothing to
    // say, the totals are 0.
    bool anyLine = false;
    // Checks for any settled line in the range and table, whatever its kind; a database error
    // clears the totals.
    if (!core::guarded([&] { anyLine = reports::settledLinesExist(database(), range, {tableFilter()}); })) {
        clearTotals();
        return;
    }
    // No line at all: the frame's own empty-list handling.
    if (!anyLine) {
        ReportWindow::showEmptyList(spec, range);
        return;
    }
    // Same formats as showTotals: the quantity text and an amount to two decimals.
    setPanelValue(0, reports::totalText(0.0, reports::TotalKind::Quantity));
    setPanelValue(1, Money().toString(2));
}

reports::ReportSpec TFormtdcx::currentSpec() const
{
    return reports::returnsAndGifts(kind());
}

db::FetchModel::ColumnSpec TFormtdcx::columnSpec(const reports::ReportColumn &column) const
{
    db::FetchModel::ColumnSpec spec = plainColumn(column);
    if (column.field == QLatin1String("je")) {
        // Only je is derived: the grid shows markedLineAmount of the row's yfhdj and sl instead of
        // reading je directly.
        spec.derive = [](const db::FetchModel::FieldReader &row) {
            return QVariant::fromValue(reports::markedLineAmount(row(QStringLiteral("yfhdj")), row(QStringLiteral("sl"))));
        };
    }
    return spec;
}

void TFormtdcx::showTotals()
{
    reports::MarkedTotals totals;
    // A failed total query leaves both panels as they were.
    if (!core::guarded([&] { totals = reports::markedTotals(database(), range(), filters()); }))
        return;
    setPanelValue(0, reports::totalText(totals.quantity, reports::TotalKind::Quantity));
    setPanelValue(1, totals.amount.toString(2));
}

report::Report TFormtdcx::layout() const
{
    // The titles of the kind chosen now, over the rows of the last query.
    return reportlayouts::returnsLayout(kind());
}

// ---------------------------------------------------------------------------

void registerReportWindows()
{
    // Each window is registered under its class name with a factory that makes a new parentless
    // instance on each call.
    core::WindowRegistry &registry = core::WindowRegistry::instance();
    registry.registerWindow(QStringLiteral("TFormjzmxcx"), [] { return new TFormjzmxcx; });
    registry.registerWindow(QStringLiteral("TFormmrcx"), [] { return new TFormmrcx; });
    registry.registerWindow(QStringLiteral("TFormflsrcx"), [] { return new TFormflsrcx; });
    registry.registerWindow(QStringLiteral("TFormjsfstj"), [] { return new TFormjsfstj; });
    registry.registerWindow(QStringLiteral("TFormygtc"), [] { return new TFormygtc; });
    registry.registerWindow(QStringLiteral("TFormsffx"), [] { return new TFormsffx; });
    registry.registerWindow(QStringLiteral("TFormtdcx"), [] { return new TFormtdcx; });
    // Txs_cptsfm comes from a separate module through its exported makeSalesChartWindow, loaded
    // when first opened.
    core::registerWindowModule(QStringLiteral("Txs_cptsfm"), QStringLiteral("ledrova-saleschart"), "makeSalesChartWindow");
    // Other windows asking core to show a bill's lines reach showBillLines; its result is dropped.
    core::setBillLineViewer([](const QString &billNo, QWidget *parent) { showBillLines(billNo, parent); });
}

} // namespace reportui
