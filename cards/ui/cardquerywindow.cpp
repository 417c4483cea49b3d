/*
 * Serves as a base for card query windows. A subclass adds condition edits, date buttons, action
 * buttons and optional status panels, then calls finish(), which places the condition grid, the
 * button row, the table and the status bar in one layout; anything added afterwards is not laid
 * out. showRows() loads a statement into the FetchModel behind DBGrid1 and then fits the columns.
 * reportRows() takes a copy of the loaded rows for reports, converting money and date fields into
 * printable values.
 */
#include "cards/ui/cardquerywindow.h"
#include "core/ui/controls.h"
#include "cards/cardqueries.h"
#include "cards/ui/cardvouchers.h"
#include "cards/ui/cardwindows.h"
#include "core/context.h"
#include "platform/report/datasource.h"
#include "core/ui/datebox.h"
#include "core/ui/dbguard.h"
#include "core/db/dbtime.h"
#include "core/db/query.h"
#include "core/ui/widgetparts.h"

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

namespace cards {

// m_conditions and m_buttons start without a parent. They only join the window's layout when
// finish() is given a panel title.
CardQueryWindow::CardQueryWindow(const QString &objectName, const QString &caption, bool maximised, QWidget *parent)
    : core::ChildWindow(parent, maximised ? Placement::Maximised : Placement::AtChildCorner), sb1(nullptr),
      m_conditions(new QGridLayout), m_buttons(new QHBoxLayout), m_model(new db::FetchModel(this))
{
    setObjectName(objectName);
    setWindowTitle(caption);
    m_conditions->setHorizontalSpacing(8);
    m_conditions->setVerticalSpacing(8);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setAlternatingRowColors(true);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(24);
    DBGrid1->horizontalHeader()->setDefaultSectionSize(100);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(m_model, &db::FetchModel::readFailed, this, [](const QString &message) { core::showPlain(message); });
}

CardQueryWindow::~CardQueryWindow() = default;

// Each pair uses three grid columns: the label at pair*3, the edit at pair*3+1, and pair*3+2 left
// for a date button. Example: pair 1 places the label in column 3, the edit in column 4 and any
// button in column 5.
QLineEdit *CardQueryWindow::conditionEdit(const char *name, const QString &label, int row, int pair, int width)
{
    auto *l = new QLabel(label, this);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(width);
    l->setBuddy(e);
    m_conditions->addWidget(l, row, pair * 3);
    m_conditions->addWidget(e, row, pair * 3 + 1);
    return e;
}

QPushButton *CardQueryWindow::dateButton(QLineEdit *edit, const char *name, const QString &text, QWidget *next,
                                         const QString &format)
{
    QPushButton *b = core::control<QPushButton>(this, QLatin1String(name), text);
    b->setFixedWidth(34);
    QSizePolicy keep = b->sizePolicy();
    // The button keeps its space when hidden, so hiding it does not shift the grid.
    keep.setRetainSizeWhenHidden(true);
    b->setSizePolicy(keep);
    auto *box = new DateBox(edit, b, next, format);
    connect(b, &QPushButton::clicked, box, &DateBox::pick);
    // The button goes in the column right after its edit, so the edit must already have been
    // placed by conditionEdit().
    const int index = m_conditions->indexOf(edit);
    int row = 0, column = 0, rs = 0, cs = 0;
    m_conditions->getItemPosition(index, &row, &column, &rs, &cs);
    m_conditions->addWidget(b, row, column + 1);
    return b;
}

void CardQueryWindow::placeInPanel(QWidget *widget, int row, int column, int columnSpan)
{
    m_conditions->addWidget(widget, row, column, 1, columnSpan);
}

QPushButton *CardQueryWindow::actionButton(const char *name, const QString &text)
{
    QPushButton *b = core::control<QPushButton>(this, QLatin1String(name), text);
    b->setMinimumSize(90, 32);
    m_buttons->addWidget(b);
    return b;
}

void CardQueryWindow::setPanels(const QStringList &captions)
{
    // This must run before finish(), which adds sb1 only if it already exists.
    sb1 = new QStatusBar(this);
    sb1->setObjectName(QStringLiteral("sb1"));
    sb1->setSizeGripEnabled(false);
    for (const QString &caption : captions) {
        auto *c = new QLabel(caption, sb1);
        auto *v = new QLabel(sb1);
        c->setMinimumWidth(100);
        v->setMinimumWidth(120);
        c->setAlignment(Qt::AlignCenter);
        sb1->addWidget(c);
        sb1->addWidget(v);
        // m_panels alternates labels: the caption of panel i sits at 2i and its value at 2i+1.
        m_panels << c << v;
    }
}

void CardQueryWindow::setPanelValue(int caption, const QString &value)
{
    // Example: with two captions m_panels holds four labels, so setPanelValue(1, ...) writes index
    // 3, while setPanelValue(2, ...) is ignored.
    if (caption * 2 + 1 < m_panels.size())
        m_panels.at(caption * 2 + 1)->setText(value);
}

QString CardQueryWindow::panelText(int index) const
{
    // The index counts into the alternating list, so the value of panel i is panelText(2i+1). Any
    // index out of range gives an empty string.
    return index >= 0 && index < m_panels.size() ? m_panels.at(index)->text() : QString();
}

void CardQueryWindow::finish(const QString &panelTitle, int width, int height)
{
    m_buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->setSpacing(6);
    // A grid alone (no title) has no condition panel.
    if (!panelTitle.isEmpty()) {
        auto *panel = new QGroupBox(panelTitle, this);
        panel->setObjectName(QStringLiteral("GroupBox1"));
        auto *inner = new QVBoxLayout(panel);
        auto *fields = new QHBoxLayout;
        fields->addLayout(m_conditions);
        fields->addStretch();
        inner->addLayout(fields);
        inner->addLayout(m_buttons);
        layout->addWidget(panel);
    }
    layout->addWidget(DBGrid1, 1);
    if (sb1)
        layout->addWidget(sb1);
    resize(width, height);
}

bool CardQueryWindow::showRows(db::Query &statement, const QList<QueryColumn> &columns)
{
    return core::guarded([&] { readRows(statement, columns); });
}

void CardQueryWindow::readRows(db::Query &statement, const QList<QueryColumn> &columns)
{
    QList<db::FetchModel::ColumnSpec> specs;
    for (const QueryColumn &c : columns)
        specs.append({QLatin1String(c.field), QString::fromUtf8(c.title), c.type});
    try {
        m_model->setQuery(statement, specs);
    } catch (const db::DbError &) {
        // If the read fails, columns are still hidden and sized, but no row is selected, and the
        // error is passed on to the caller.
        fitColumns(columns, false);  // the columns are laid out all the same
        throw;
    }
    fitColumns(columns, true);
}

void CardQueryWindow::fitColumns(const QList<QueryColumn> &columns, bool read)
{
    for (int i = 0; i < columns.size(); ++i)
        DBGrid1->setColumnHidden(i, columns.at(i).hidden);
    // Columns as wide as their titles and the rows read so far.
    DBGrid1->resizeColumnsToContents();
    for (int i = 0; i < columns.size(); ++i)
        DBGrid1->setColumnWidth(i, qMax(DBGrid1->columnWidth(i) + 12, 80));
    if (read && m_model->rowCount() > 0)
        DBGrid1->selectRow(0);
}

bool CardQueryWindow::hasRows() const
{
    return m_model->rowCount() > 0;
}

int CardQueryWindow::shownRows() const
{
    return m_model->rowCount();
}

void CardQueryWindow::clearRows()
{
    m_model->clear();
}

void CardQueryWindow::nothingFound(QWidget *first)
{
    core::showMessage(QStringLiteral("系统"), QStringLiteral("没有您需要查询的数据1"));
    setPanelValue(0, QStringLiteral("0"));
    clearRows();
    first->setFocus();
}

QVariant CardQueryWindow::currentValue(const QString &field) const
{
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : -1;
    // With no current cell the result is a null QVariant.
    return row < 0 ? QVariant() : m_model->valueAt(row, field);
}

std::unique_ptr<report::DataSource> CardQueryWindow::reportRows()
{
    // Read once and held: the layout goes over the rows several times.
    const auto held = std::make_shared<const db::HeldRows>(m_model->allRows());
    return std::make_unique<report::FunctionData>(held->rowCount(), [held](int row, const QString &field) -> QVariant {
        const QVariant v = held->valueAt(row, field);
        if (v.isNull())
            return v;
        if (isMoneyField(field))
            return db::Query::moneyOf(v).units();
        // Fields whose names end in "rq" are treated as dates. A value at exactly midnight prints
        // in db::DateFormat, and any other time adds H:mm:ss after the date.
        if (field.endsWith(u"rq")) {
            const QDateTime dt = db::dateTimeFromDb(v);
            return dt.time() == QTime(0, 0) ? dt.toString(db::DateFormat) : dt.toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
        }
        return v;
    });
}

void CardQueryWindow::previewReport(const report::Report &layout)
{
    core::guarded([&] { CardPrinting::current().preview(layout, *reportRows(), this); });
}

void CardQueryWindow::closeEvent(QCloseEvent *event)
{
    // The fetched rows are dropped when the window closes.
    m_model->clear();
    event->accept();
}

} // namespace cards
