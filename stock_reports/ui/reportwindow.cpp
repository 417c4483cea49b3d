/*
 * Builds the shared report window frame and the helpers that other report windows use: date edits
 * with pickers, frame placement, the condition panel and the grid setup. The constructor fills the
 * date row, the buttons and the status panels, and subclasses add filters and buttons before
 * calling finish, which lays everything out. A query checks the refusal and the date range, builds
 * the list and totals statements, loads them into the model and fills the status panels. A print
 * preview lays the subclass's layout over a held copy of the model's rows.
 */
#include "stock_reports/ui/reportwindow.h"

#include "core/context.h"
#include "core/db/dbtime.h"
#include "core/db/query.h"
#include "core/dbhouse.h"
#include "core/ui/controls.h"
#include "core/ui/datebox.h"
#include "core/ui/gridmodels.h"
#include "core/ui/dbguard.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"
#include "platform/report/datasource.h"
#include "platform/report/report.h"
#include "stock_reports/ui/stockwindows.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace reportui {

namespace {
QPushButton *frameButton(const char *name, const QString &text, QWidget *parent)
{
    // Every frame button shares the minimum size of 84 by 30.
    return core::control<QPushButton>(parent, QLatin1String(name), text, {.minimumSize = QSize(84, 30)});
}

QPushButton *pickerButton(const char *name, QWidget *parent)
{
    auto *b = core::control<QPushButton>(parent, QLatin1String(name), QStringLiteral(">>>"));
    b->setFixedWidth(36);
    QSizePolicy keep = b->sizePolicy();
    // Retaining the size when hidden keeps the date row from shifting if a picker is hidden.
    keep.setRetainSizeWhenHidden(true);
    b->setSizePolicy(keep);
    return b;
}

// A day without its midnight; a time of day as it stands.
QString printedDate(const QVariant &value)
{
    const QString text = db::dbTextOf(value);
    // Text ending in " 00:00:00" keeps only its first 10 characters, the day; any other time of
    // day is kept whole.
    return text.endsWith(QLatin1String(" 00:00:00")) ? text.left(10) : text;
}
} // namespace

DateEdits newDateEdits(QWidget *window, const char *fromPicker, const char *toPicker)
{
    // The edit names are fixed as Edit1 and Edit2; only the picker names vary between windows.
    DateEdits d{core::control<QLineEdit>(window, QStringLiteral("Edit1")),
                core::control<QLineEdit>(window, QStringLiteral("Edit2")), pickerButton(fromPicker, window),
                pickerButton(toPicker, window)};
    for (QLineEdit *e : {d.from, d.to})
        e->setFixedWidth(110);
    // The start box is given the end edit as its third argument, which is how a picked start date
    // moves on to the end date.
    auto *from = new DateBox(d.from, d.fromPicker, d.to);
    auto *to = new DateBox(d.to, d.toPicker);
    QObject::connect(d.fromPicker, &QPushButton::clicked, from, &DateBox::pick);
    QObject::connect(d.toPicker, &QPushButton::clicked, to, &DateBox::pick);
    return d;
}

void placeReportFrame(QWidget *window, const QSize &designed)
{
    // The parent is the window's frame; a window without one is left where it is.
    QWidget *frame = window->parentWidget();
    if (!frame)
        return;
    // Shown maximised (opened over a maximised window), it fills the workspace.
    if (frame->isMaximized()) {
        core::keepLayoutRoom(window);
        return;
    }
    // Adding the frame's own extra size makes the window itself come out at its designed size. The
    // bound keeps the frame within the area minus the child corner offsets.
    QSize size = designed + (frame->size() - window->size());
    if (QWidget *area = frame->parentWidget())
        size = size.boundedTo(area->size() - QSize(vars().ChildLeft, vars().ChildTop));
    core::placeAtChildCorner(window);
    frame->resize(size);
}

QWidget *conditionPanel(QWidget *window, QLayout *content)
{
    auto *panel = core::control<QGroupBox>(window, QStringLiteral("Panel1"));
    auto *title = new QLabel(QStringLiteral("查询条件"), panel);
    QPalette blue = title->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    title->setPalette(blue);
    auto *inner = new QVBoxLayout(panel);
    inner->addWidget(title);
    inner->addLayout(content);
    return panel;
}

void setUpReportGrid(QTableView *grid, db::FetchModel *model)
{
    core::setUpReadOnlyGrid(grid, model, 100);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Read failures while the grid scrolls surface as a plain message box instead of being
    // dropped.
    QObject::connect(model, &db::FetchModel::readFailed, grid, [](const QString &message) { core::showPlain(message); });
}

ReportWindow::ReportWindow(const QString &objectName, const QString &caption, reports::ReportSpec spec,
                           QWidget *parent)
    : core::ChildWindow(parent), m_spec(std::move(spec)), m_conditions(new QGridLayout), m_buttons(new QHBoxLayout),
      m_model(new db::FetchModel(this))
{
    setObjectName(objectName);
    setWindowTitle(caption);

    const DateEdits dates = newDateEdits(this, "BitBtn1", "BitBtn2");
    Edit1 = dates.from;
    Edit2 = dates.to;
    BitBtn1 = dates.fromPicker;
    BitBtn2 = dates.toPicker;
    m_conditions->addWidget(core::control<QLabel>(this, QStringLiteral("LabelFrom"), QStringLiteral("日期从")), 0, 0);
    m_conditions->addWidget(Edit1, 0, 1);
    m_conditions->addWidget(BitBtn1, 0, 2);
    m_conditions->addWidget(new QLabel(QStringLiteral("到"), this), 0, 3);
    m_conditions->addWidget(Edit2, 0, 4);
    m_conditions->addWidget(BitBtn2, 0, 5);

    spSkinButton2 = frameButton("spSkinButton2", QStringLiteral("查询"), this);
    spSkinButton1 = frameButton("spSkinButton1", QStringLiteral("打印预览"), this);
    spSkinButton4 = frameButton("spSkinButton4", QStringLiteral("返回"), this);
    m_buttons->addWidget(spSkinButton2);
    m_buttons->addWidget(spSkinButton1);
    // The lambda discards the bool result, and the virtual call still reaches a subclass's
    // override.
    connect(spSkinButton2, &QPushButton::clicked, this, [this] { spSkinButton2Click(); });
    connect(spSkinButton1, &QPushButton::clicked, this, &ReportWindow::spSkinButton1Click);
    connect(spSkinButton4, &QPushButton::clicked, this, &ReportWindow::spSkinButton4Click);

    DBGrid1 = core::control<QTableView>(this, QStringLiteral("DBGrid1"));
    setUpReportGrid(DBGrid1, m_model);

    sb1 = core::control<QStatusBar>(this, QStringLiteral("sb1"));
    sb1->setSizeGripEnabled(false);
    QStringList captions;
    for (const reports::Total &t : m_spec.totals)
        captions << t.caption;
    // One caption and one value panel per total of the spec, in spec order, which showTotals
    // relies on.
    setPanelCaptions(captions);
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::setPanelCaptions(const QStringList &captions)
{
    // Replacing captions deletes the old labels, so pair indexes always count from the new list.
    qDeleteAll(m_panels);
    m_panels.clear();
    for (const QString &caption : captions) {
        auto *c = new QLabel(caption, sb1);
        auto *v = new QLabel(sb1);
        c->setFrameStyle(QFrame::Panel | QFrame::Raised);
        c->setAlignment(Qt::AlignCenter);
        c->setMinimumWidth(c->sizeHint().width() + 10);
        // Value panels shrink to 70 when there are more than four totals, so the bar still fits.
        v->setMinimumWidth(captions.size() > 4 ? 70 : 100);
        sb1->addWidget(c);
        sb1->addWidget(v);
        m_panels << c << v;
    }
}

void ReportWindow::addFilter(const QString &label, QWidget *control)
{
    // The date row fills grid columns 0 to 5, so the first filter takes columns 6 and 7, the next
    // 8 and 9, and so on.
    const int column = m_conditions->columnCount();
    m_conditions->addWidget(new QLabel(label, this), 0, column);
    m_conditions->addWidget(control, 0, column + 1);
}

QPushButton *ReportWindow::addButton(const char *name, const QString &text)
{
    QPushButton *b = frameButton(name, text, this);
    m_buttons->addWidget(b);
    return b;
}

void ReportWindow::finish(int width, int height)
{
    // 返回 is added here, after every addButton call, so finish must come last in the constructor.
    m_buttons->addWidget(spSkinButton4);
    m_buttons->addStretch();
    auto *content = new QVBoxLayout;
    auto *fields = new QHBoxLayout;
    fields->addLayout(m_conditions);
    fields->addStretch();
    content->addLayout(fields);
    content->addLayout(m_buttons);
    QWidget *panel = conditionPanel(this, content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 2);
    layout->addWidget(panel);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(sb1);
    m_designed = QSize(width, height);
    resize(m_designed);
}

void ReportWindow::setPanelValue(int pair, const QString &value)
{
    // Pair i's value panel is at index 2i + 1; a pair beyond the panels is ignored.
    if (pair * 2 + 1 < m_panels.size())
        m_panels.at(pair * 2 + 1)->setText(value);
}

QString ReportWindow::panelText(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels.at(index)->text() : QString();
}

bool ReportWindow::hasRows() const
{
    return m_model->rowCount() > 0;
}

QVariant ReportWindow::currentValue(const QString &field) const
{
    const QModelIndex current = DBGrid1->currentIndex();
    return current.isValid() ? m_model->valueAt(current.row(), field) : QVariant();
}

void ReportWindow::FormShow()
{
    const QDate today = core::today();
    // The start date is m_daysBack days before today, 30 unless setStartDaysBack changes it.
    Edit1->setText(today.addDays(-m_daysBack).toString(db::DateFormat));
    Edit2->setText(today.toString(db::DateFormat));
}

db::FetchModel::ColumnSpec plainColumn(const reports::ReportColumn &column)
{
    // Only DateTime columns are rewritten: they become text through printedDate, and null stays
    // null rather than becoming empty text.
    if (column.type != db::ColumnType::DateTime)
        return {column.field, column.title, column.type, {}};
    // A day shows without its midnight; a time of day shows as it is.
    const QString field = column.field;
    return {column.field, column.title, db::ColumnType::Text, [field](const db::FetchModel::FieldReader &row) {
                const QVariant v = row(field);
                return v.isNull() ? QVariant() : QVariant(printedDate(v));
            }};
}

db::FetchModel::ColumnSpec ReportWindow::columnSpec(const reports::ReportColumn &column) const
{
    return plainColumn(column);
}

bool ReportWindow::spSkinButton2Click()
{
    // A refusal or a bad range stops the query before any statement is built, leaving the grid and
    // m_spec as they were.
    if (const QString refused = refusal(); !refused.isEmpty()) {
        core::showPlain(refused);
        return false;
    }
    reports::DateRange range;
    QString bad;
    const reports::RangeOutcome outcome = reports::readRange(Edit1->text(), Edit2->text(), &range, &bad);
    if (outcome != reports::RangeOutcome::Ok) {
        core::showPlain(reports::rangeMessage(outcome, bad));
        return false;
    }
    const reports::ReportSpec spec = currentSpec();
    const QList<reports::Filter> conditions = filters();
    db::Query list(dbhouse().adoacccon), totals(dbhouse().adoacccon);
    // The list and its totals are built on two queries over the same connection and handed to the
    // model together.
    reports::ReportStatements::build(spec, range, conditions, list, totals);
    QList<db::FetchModel::ColumnSpec> columns;
    for (const reports::ReportColumn &c : spec.columns)
        columns << columnSpec(c);
    const bool ok = core::guarded([&] { m_model->setQuery(list, columns, totals); });
    // Hidden columns are applied even when the load fails or is empty, so the grid matches the new
    // spec's columns.
    for (int i = 0; i < spec.columns.size(); ++i)
        DBGrid1->setColumnHidden(i, spec.columns.at(i).hidden);
    // A failed load empties the grid and clears the totals itself. An empty but successful load
    // goes through showEmptyList, which subclasses may override.
    if (!ok || m_model->rowCount() == 0) {
        clearRows();
        if (ok)
            showEmptyList(spec, range);
        else
            clearTotals();
        return false;
    }
    // m_range and m_spec change only on a successful, non-empty query, so the preview and
    // showTotals always use the last listed spec.
    m_range = range;
    m_spec = spec;
    DBGrid1->resizeColumnsToContents();
    for (int i = 0; i < spec.columns.size(); ++i)
        DBGrid1->setColumnWidth(i, qBound(70, DBGrid1->columnWidth(i) + 12, 260));
    DBGrid1->selectRow(0);
    showTotals();
    return true;
}

void ReportWindow::showTotals()
{
    // Total i is read by its alias from the model and formatted by its kind into pair i of the
    // status bar.
    for (int i = 0; i < m_spec.totals.size(); ++i)
        setPanelValue(i, reports::totalText(m_model->totalValue(reports::ReportStatements::totalAlias(i)),
                                            m_spec.totals[i].kind));
}

// The range goes unused here; it is passed so that overrides can word their message by it.
void ReportWindow::showEmptyList(const reports::ReportSpec &spec, const reports::DateRange &)
{
    clearTotals();
    core::showPlain(spec.emptyMessage);
}

void ReportWindow::clearTotals()
{
    // Walks pairs while a value panel exists, so every value label is emptied whatever the number
    // of totals.
    for (int i = 0; i * 2 + 1 < m_panels.size(); ++i)
        setPanelValue(i, QString());
}

void ReportWindow::clearRows()
{
    m_model->clear();
}

namespace {
// The rows a grid shows, read once from its own model (the snapshot of its
// query) and held for the printout: a grid column as the grid holds it,
// amounts as ten-thousandths; a field of the result that is no column as it
// was read.
class GridRows final : public report::DataSource
{
public:
    GridRows(db::HeldRows rows, const QList<reports::ReportColumn> &columns) : m_rows(std::move(rows))
    {
        // Keys are lowercased, so value() finds a column whatever the case of the field name the
        // layout uses.
        for (int i = 0; i < columns.size(); ++i)
            m_columns.insert(columns[i].field.toLower(), i);
    }
    int rowCount() const override { return m_rows.rowCount(); }
    QVariant value(int row, const QString &field) const override
    {
        const int column = m_columns.value(field.toLower(), -1);
        // A field that is not a grid column is read raw from the held rows if present, and null
        // otherwise.
        if (column < 0)
            return m_rows.hasField(field) ? m_rows.valueAt(row, field) : QVariant();
        const QVariant v = m_rows.columnValue(row, column);
        // A grid Money value is handed over as its units, so the layout's scale of 4 prints it
        // correctly.
        return v.metaType() == QMetaType::fromType<Money>() ? QVariant(v.value<Money>().units()) : v;
    }

private:
    const db::HeldRows m_rows;
    QHash<QString, int> m_columns;
};
} // namespace

std::unique_ptr<report::DataSource> gridRows(db::FetchModel &model, const QList<reports::ReportColumn> &columns)
{
    // allRows() is read at the moment of the call, so the preview shows the rows as they stand
    // then.
    return std::make_unique<GridRows>(model.allRows(), columns);
}

void ReportWindow::spSkinButton1Click()
{
    if (!hasRows())
        return;
    // The data source is a temporary that lives until the end of this statement, covering the
    // whole previewReport call; a read failure is handled by core::guarded.
    core::guarded([&] { stock::previewReport(layout(), *gridRows(*m_model, m_spec.columns), this); });
}

void ReportWindow::spSkinButton4Click()
{
    core::closeChildWindow(this);
}

void ReportWindow::placeWindow()
{
    // Maximised windows fill the workspace; others take their designed size from finish at the
    // child corner.
    if (m_maximised)
        core::maximiseChildFrame(this);
    else
        placeReportFrame(this, m_designed);
}

void ReportWindow::closeEvent(QCloseEvent *event)
{
    // The model's rows are released when the window closes.
    m_model->clear();
    event->accept();
}

} // namespace reportui
