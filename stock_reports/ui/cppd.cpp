/*
 * Drives the stocktaking window over the shared table object cppd. 查询 has Stocktaking build a
 * fresh sheet and then shows it. Counts are typed into the Pdsl column through CountDelegate, and
 * the model posts a row's edits when the cursor leaves it, on Enter, or on a click. 盘点完成 posts any
 * pending edit and runs Stocktaking::complete through m_stale, so after a completion with an
 * unknown outcome the stored sheet is read again before anything else is written.
 */
#include "stock_reports/ui/cppd.h"
#include "core/ui/controls.h"

#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "core/ui/numberedit.h"
#include "stock_reports/stocklists.h"
#include "stock_reports/stocktaking.h"
#include "stock_reports/ui/stockwindows.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The grid model, the quantity check and the buttons all work on this one table object held by
// dbhouse.
db::TableObject &cppd()
{
    return dbhouse().cppd;
}

// The count cells take what the numeric keys type. Enter hands the typed
// count to the grid, puts the editor away, and then runs `entered`; a count
// that is no number (a dropped key) is named, and the editor stays with its
// text selected.
class CountDelegate : public core::GridDelegate
{
public:
    CountDelegate(QObject *parent, std::function<void()> entered) : core::GridDelegate(parent), m_entered(std::move(entered)) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *editor = new NumberEdit(parent, true);
        editor->setFrame(false);
        return editor;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(watched);
        // The message box takes the focus: the editor stays open under it.
        if (m_refusing && event->type() == QEvent::FocusOut)
            return true;
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // A count that is no number is refused. m_refusing is set around the modal message
                // so that the focus loss it causes does not close the editor, and afterwards the
                // text is selected for retyping.
                if (auto *count = qobject_cast<NumberEdit *>(editor); count && !count->number()) {
                    m_refusing = true;
                    core::showPlain(core::notANumberMessage(count->typedText()));
                    m_refusing = false;
                    count->focusToRetype();
                    return true;
                }
                // A valid count is committed and the editor closed before m_entered runs; the call
                // is queued so it runs after the view has finished closing the editor, when the
                // model already holds the count.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                QMetaObject::invokeMethod(parent(), m_entered, Qt::QueuedConnection);
                return true;
            }
        }
        return core::GridDelegate::eventFilter(watched, event);
    }

private:
    std::function<void()> m_entered;
    bool m_refusing = false;
};

} // namespace

// m_stale is given readSheet(true) as its way to read the stored sheet again.
TFormcppd::TFormcppd(QWidget *parent) : core::ChildWindow(parent), m_stale([this] { readSheet(true); })
{
    setObjectName(QStringLiteral("Formcppd"));
    setWindowTitle(QStringLiteral("库存盘点"));

    auto *panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    QLabel *title = stock::colouredLabel(QStringLiteral("盘点查询条件"), Qt::blue, panel);
    ComboBox1 = stock::categoryCombo(panel);
    auto *categoryLabel = new QLabel(QStringLiteral("产品类别"), panel);
    categoryLabel->setBuddy(ComboBox1);
    spSkinButton1 = core::control<QPushButton>(panel, "spSkinButton1", QStringLiteral("查询"), core::ListButton);
    spSkinButton2 = core::control<QPushButton>(panel, "spSkinButton2", QStringLiteral("盘点完成"), core::ListButton);
    spSkinButton5 = core::control<QPushButton>(panel, "spSkinButton5", QStringLiteral("返回"), core::ListButton);
    spSkinButton6 = core::control<QPushButton>(panel, "spSkinButton6", QStringLiteral("帮助&H"), core::ListButton);
    QLabel *hint = stock::colouredLabel(
        QStringLiteral("提示：先查询数据，再在盘点实际数量输入数量,都输入好后，再点“盘点完成”按钮！"), Qt::red, panel);
    hint->setObjectName(QStringLiteral("Label2"));
    auto *row = new QHBoxLayout;
    row->addWidget(title);
    row->addSpacing(16);
    row->addWidget(categoryLabel);
    row->addWidget(ComboBox1);
    for (QPushButton *b : {spSkinButton1, spSkinButton2, spSkinButton5, spSkinButton6})
        row->addWidget(b);
    row->addStretch();
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(row);
    panelLayout->addWidget(hint);

    // This order fixes the indexes used below: Pdsl is 5, which is CountColumn, and Pdrq and Czy
    // are 6 and 7, the two hidden columns.
    QList<core::GridColumn> columns{stock::gridColumn("cplb", "产品类别"), stock::gridColumn("Pyjsm", "拼音检索码"),
                              stock::gridColumn("Xmmc", "项目名称"), stock::gridColumn("Dw", "单位"),
                              stock::gridColumn("Kcsl", "库存数量"),
                              stock::gridColumn("Pdsl", "盘点实际数量", core::GridColumn::Text, false),
                              stock::gridColumn("Pdrq", "盘点日期", core::GridColumn::Date),
                              stock::gridColumn("Czy", "操作员")};
    m_sheet = new stock::SheetGridModel(cppd(), columns, {QStringLiteral("Pdsl")}, this);
    // Each typed count is checked against its row's item; messageFor gives an empty text for Ok
    // and the range message for StockTooLarge.
    m_sheet->setQuantityCheck([](int row, double counted) {
        const QString item = db::Query::textOf(cppd().valueAt(row, QStringLiteral("Xmmc")));
        return stock::Stocktaking::messageFor(stock::Stocktaking(dbhouse().adoacccon).checkCount(item, counted));
    });
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_sheet);
    // Enter in the count editor moves on through DBGrid1KeyPress, just as Enter on the grid itself
    // does through eventFilter.
    DBGrid1->setItemDelegate(new CountDelegate(DBGrid1, [this] { DBGrid1KeyPress(); }));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                             | QAbstractItemView::EditKeyPressed);
    DBGrid1->verticalHeader()->setDefaultSectionSize(26);
    DBGrid1->verticalHeader()->setFixedWidth(18);
    DBGrid1->horizontalHeader()->setDefaultSectionSize(110);
    DBGrid1->setColumnWidth(2, 180);
    DBGrid1->setColumnHidden(6, true);
    DBGrid1->setColumnHidden(7, true);
    DBGrid1->installEventFilter(this);
    // Leaving a row posts its edits, so a count is saved even without Enter.
    m_sheet->postWhenLeavingRow(DBGrid1->selectionModel());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(panel);
    layout->addWidget(DBGrid1, 1);

    connect(spSkinButton1, &QPushButton::clicked, this, &TFormcppd::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormcppd::spSkinButton2Click);
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormcppd::spSkinButton5Click);
    connect(spSkinButton6, &QPushButton::clicked, this, [] { core::showHelp(26); });
    connect(DBGrid1, &QTableView::clicked, this, &TFormcppd::DBGrid1CellClick);
    resize(1000, 600);
}

void TFormcppd::FormShow()
{
    QStringList categories;
    core::guarded([&] { categories = stock::StockRows(dbhouse().adoacccon).categories(true); });
    stock::fillCategories(ComboBox1, categories);
    // The categories are loaded first, and the sheet then opens empty until 查询 builds it.
    openSheet(false);
}

void TFormcppd::openSheet(bool shown)
{
    core::guarded([&] { readSheet(shown); });
}

void TFormcppd::readSheet(bool shown)
{
    try {
        // Pending edits are dropped before the table reopens, and the order is the same one build
        // uses to insert the lines.
        cppd().cancel();
        cppd().setOrderBy(QStringLiteral("cplb,iid"));
        // A stored sheet stays out of sight until it is built again.
        cppd().open(shown ? QString() : QStringLiteral("1=0"));
    } catch (const db::DbError &) {
        m_sheet->reload();
        throw;
    }
    m_sheet->reload();
}

void TFormcppd::spSkinButton1Click()
{
    stock::Stocktaking taking(dbhouse().adoacccon);
    bool stored = false;
    // If the check itself fails, nothing is built.
    if (!core::guarded([&] { stored = taking.hasOpenSheet(); }))
        return;
    // Replacing a stored sheet needs the user's yes, since build deletes it.
    if (stored && !core::askYesNo(stock::Stocktaking::ReplaceQuestion))
        return;
    // Unposted grid edits are dropped first, because they belong to lines that build deletes.
    m_sheet->cancel();
    core::guarded([&] { taking.build(ComboBox1->currentText(), vars().CurrentOperator, core::today()); });
    // The sheet is reopened even when build failed, so the grid shows what is stored.
    openSheet(true);
    if (m_sheet->rowCount() > 0)
        DBGrid1->setCurrentIndex(m_sheet->index(0, CountColumn));
}

void TFormcppd::spSkinButton2Click()
{
    // m_stale may first require the stored sheet to be read again; when it refuses, nothing is
    // posted or completed.
    if (!m_stale.readBeforeWrite())
        return;
    // An unopened or empty sheet has nothing to complete, unless a new row is being added.
    if (!cppd().isOpen() || (cppd().rowCount() == 0 && !cppd().isNewRow()))
        return;
    // The pending count must pass its check and be saved before completion reads the table.
    if (!m_sheet->post())
        return;
    stock::TakingOutcome outcome = stock::TakingOutcome::SaveFailed;
    if (!m_stale.write([&] { outcome = stock::Stocktaking(dbhouse().adoacccon).complete(); }))
        return;
    // Only SaveFailed is reported; Ok and EmptySheet both reopen the sheet, which then holds no
    // posted line.
    if (outcome == stock::TakingOutcome::SaveFailed) {
        core::showPlain(stock::Stocktaking::messageFor(outcome));
        return;
    }
    openSheet(true);
}

void TFormcppd::spSkinButton5Click()
{
    core::closeChildWindow(this);
}

void TFormcppd::DBGrid1KeyPress()
{
    const QModelIndex current = DBGrid1->currentIndex();
    // Acts only on the count column of an open, non-empty sheet.
    if (!cppd().isOpen() || m_sheet->rowCount() == 0 || current.column() != CountColumn)
        return;
    if (!m_sheet->post())
        return;
    // The next row is clamped to the last one: with 4 rows, Enter on row 3 stays on row 3.
    const int next = qMin(current.row() + 1, m_sheet->rowCount() - 1);
    DBGrid1->setCurrentIndex(m_sheet->index(next, CountColumn));
}

void TFormcppd::DBGrid1CellClick()
{
    // The click only posts the row, and its result is not checked.
    m_sheet->post();
}

bool TFormcppd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // An open editor takes its own keys; this is Enter on the grid itself.
            DBGrid1KeyPress();
            // Returning true keeps the view from also handling the key.
            return true;
        }
    }
    return core::ChildWindow::eventFilter(watched, event);
}

void TFormcppd::closeEvent(QCloseEvent *event)
{
    // Unposted edits are discarded on close, not saved.
    m_sheet->cancel();
    event->accept();
}
