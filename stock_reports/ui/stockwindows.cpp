/*
 * Holds the shared pieces of the stock windows: their registration by class name, the desk name
 * that tags sheet lines, a replaceable print-preview function, and the builders for labels,
 * category combos, grids and columns. SheetGridModel sits between a sheet grid and its posting
 * table. Quantity edits are parsed as numbers and passed to an optional check before store()
 * writes them, while other edits go straight to store().
 */
#include "stock_reports/ui/stockwindows.h"
#include "core/ui/gridexport.h"

#include "core/context.h"
#include "stock_reports/ui/cppd.h"
#include "stock_reports/ui/cprkcx.h"
#include "stock_reports/ui/kccx.h"
#include "stock_reports/ui/pdcx.h"
#include "core/ui/dbguard.h"
#include "platform/report/reportprinting.h"
#include "stock_reports/stocklists.h"
#include "stock_reports/ui/stocksheetwindow.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"
#include "platform/decimal/typednumber.h"

#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QTableView>

#include <cmath>

namespace stock {

void registerStockWindows()
{
    core::WindowRegistry &registry = core::WindowRegistry::instance();
    // Each class name maps to a factory that makes a new window on each call.
    registry.registerWindow(QStringLiteral("TFormcprk"), [] { return new TFormcprk; });
    registry.registerWindow(QStringLiteral("TFormcpck"), [] { return new TFormcpck; });
    registry.registerWindow(QStringLiteral("TFormcprkcx"), [] { return new TFormcprkcx; });
    registry.registerWindow(QStringLiteral("TFormcpckcx"), [] { return new TFormcpckcx; });
    registry.registerWindow(QStringLiteral("TFormcppd"), [] { return new TFormcppd; });
    registry.registerWindow(QStringLiteral("TFormpdcx"), [] { return new TFormpdcx; });
    registry.registerWindow(QStringLiteral("TFormkccx"), [] { return new TFormkccx; });
}

QString workstationName()
{
    // readSheet filters the zdm column by this host name, so two desks keep separate open sheets
    // in one table.
    return QSysInfo::machineHostName();
}

namespace {
Previewer &previewer()
{
    // A function-local static, built on first use with report::preview as the default, so
    // setPreviewer can swap it at any time.
    static Previewer p = [](const report::Report &r, const report::DataSource &d, QWidget *parent) {
        report::preview(r, d, parent);
    };
    return p;
}
} // namespace

void setPreviewer(Previewer p)
{
    previewer() = std::move(p);
}

void previewReport(const report::Report &layout, const report::DataSource &rows, QWidget *parent)
{
    previewer()(layout, rows, parent);
}

QLabel *colouredLabel(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

QComboBox *categoryCombo(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("ComboBox1"));
    box->setMinimumWidth(140);
    box->setMaxVisibleItems(15);
    return box;
}

void fillCategories(QComboBox *combo, const QStringList &categories)
{
    // Signals are blocked so that clearing and refilling do not fire currentIndexChanged, which
    // would reload the item list; AllCategories always ends up as entry 0 and selected.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItem(AllCategories);
    combo->addItems(categories);
    combo->setCurrentIndex(0);
}

core::QueryModel *setUpStockGrid(QTableView *grid, db::Query &rows, const QList<core::GridColumn> &columns)
{
    return core::setUpListGrid(grid, new StockListModel(rows, columns, grid), 96);
}

core::GridColumn gridColumn(const char *field, const char *title, core::GridColumn::Kind kind, bool readOnly)
{
    core::GridColumn c;
    c.field = QString::fromLatin1(field);
    // The titles are Chinese text, so they are decoded as UTF-8; field names are taken as Latin-1.
    c.title = QString::fromUtf8(title);
    c.kind = kind;
    c.readOnly = readOnly;
    return c;
}

void exportRows(const TRowDatas &rows, const QString &suggested)
{
    core::ExportRowsToChosenFile(rows, suggested);
}

SheetGridModel::SheetGridModel(db::TableObject &table, QList<core::GridColumn> columns, QStringList quantityFields,
                               QObject *parent)
    : core::PostingGridModel(table, std::move(columns), parent), m_quantities(std::move(quantityFields))
{
}

bool SheetGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.isValid() && role == Qt::EditRole
        && m_quantities.contains(column(index.column()).field, Qt::CaseInsensitive)) {
        const QString text = value.toString().trimmed();
        // Quantity text must parse as a number: "2.5" stores 2.5 as a double, while "abc" is
        // refused with a message and nothing is stored.
        const std::optional<double> quantity = exact::typedNumber(text);
        if (!quantity) {
            core::showPlain(core::notANumberMessage(text));
            return false;
        }
        QString refusal;
        // A check that throws counts as a refusal, because guarded returns false and the edit is
        // dropped; a non-empty refusal text is shown and also drops it.
        if (m_check && !core::guarded([&] { refusal = m_check(index.row(), *quantity); }))
            return false;
        if (!refusal.isEmpty()) {
            core::showPlain(refusal);
            return false;
        }
        return store(index, *quantity);
    }
    // Columns other than the quantity fields are stored as typed.
    return store(index, value);
}

bool SheetGridModel::isNumberColumn(int c) const
{
    // This model's quantity fields count as number columns on top of the base model's.
    return core::PostingGridModel::isNumberColumn(c) || m_quantities.contains(column(c).field, Qt::CaseInsensitive);
}

bool isQuantityField(const QString &field)
{
    static const QStringList quantities{QStringLiteral("kcsl"), QStringLiteral("rksl"), QStringLiteral("cksl"),
                                        QStringLiteral("pdsl"), QStringLiteral("yksl")};
    // Matched after lowercasing, so "Rksl" and "rksl" both count.
    return quantities.contains(field.toLower());
}

QVariant StockListModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::TextAlignmentRole && index.isValid() && isQuantityField(column(index.column()).field))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return core::QueryModel::data(index, role);
}

QVariant SheetGridModel::data(const QModelIndex &index, int role) const
{
    // Read-only columns get a grey background, and quantity columns are right-aligned.
    if (role == Qt::BackgroundRole && index.isValid() && column(index.column()).readOnly)
        return QColor(232, 232, 232);
    if (role == Qt::TextAlignmentRole && index.isValid() && isQuantityField(column(index.column()).field))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return core::PostingGridModel::data(index, role);
}

bool SheetGridModel::store(const QModelIndex &index, const QVariant &value)
{
    // A text too long for its column is refused with the column's message.
    bool stored = false;
    // A throw from the base setData leaves stored false, so the edit is refused.
    core::guarded([&] { stored = core::PostingGridModel::setData(index, value, Qt::EditRole); });
    return stored;
}

} // namespace stock
