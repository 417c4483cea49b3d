/*
 * Builds and drives the stock-in and stock-out windows, one class whose SheetKind picks the table,
 * labels and columns. The left side lists items from the "qlb" query, filtered by the search text
 * and the category, and adding a line reads the quantity, price, operator, bill number and date
 * fields and hands them to StockSheet::addLine. The right side is a SheetGridModel over the kind's
 * table, opened on the lines tagged with this workstation's name and re-read after every add,
 * delete or post. Posting runs through m_stale, so a posting whose outcome is unknown forces a
 * fresh read of the sheet and bill number before the next one.
 */
#include "stock_reports/ui/stocksheetwindow.h"
#include "core/ui/controls.h"
#include "core/log.h"

#include "core/context.h"
#include "core/ui/datebox.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "core/db/dbtime.h"
#include "stock_reports/stocklists.h"
#include "stock_reports/ui/stockwindows.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using stock::SheetKind;
using stock::SheetOutcome;
using stock::StockSheet;

namespace {

// Looked up in dbhouse by name on every call, so the item grid's model, showItems, the add
// handlers and closeEvent all reach the item list through this one lookup.
db::Query &qlb()
{
    return dbhouse().dataset(QStringLiteral("qlb"));
}

QLineEdit *newEdit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QLabel *buddyLabel(const QString &text, QWidget *buddy)
{
    // Parented to the buddy's parent so the label sits in the same group box as the field it
    // names.
    auto *l = new QLabel(text, buddy->parentWidget());
    l->setBuddy(buddy);
    return l;
}

} // namespace

// m_stale's reader re-reads the sheet and proposes a fresh bill number; it captures this before
// Edit3 exists, but it runs only later, after a posting whose outcome was unknown.
TStockSheetWindow::TStockSheetWindow(SheetKind kind, QWidget *parent)
    : core::ChildWindow(parent), m_kind(kind), m_stale([this] {
          readSheet();
          Edit3->setText(sheet().proposedBillNo(core::today(), vars().CurrentUserId));
      })
{
    const bool in = kind == SheetKind::In;
    setObjectName(in ? QStringLiteral("Formcprk") : QStringLiteral("Formcpck"));
    setWindowTitle(in ? QStringLiteral("产品入库") : QStringLiteral("产品出库"));

    // The item list.
    GroupBox1 = new QGroupBox(QStringLiteral("项目清单"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Edit1 = newEdit("Edit1", GroupBox1);
    Edit2 = new NumberEdit(GroupBox1, true);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit6 = new NumberEdit(GroupBox1, true);
    Edit6->setObjectName(QStringLiteral("Edit6"));
    // Both number fields refuse non-numeric text with the sheet kind's NotANumber message.
    for (NumberEdit *e : {Edit2, Edit6})
        e->setRefusalMessage(StockSheet::messageFor(SheetOutcome::NotANumber, kind));
    ComboBox1 = stock::categoryCombo(GroupBox1);
    spSkinButton1 = core::control<QPushButton>(GroupBox1, "spSkinButton1", QStringLiteral("添加"), core::ListButton);
    DBGrid2 = new QTableView(GroupBox1);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setToolTip(QStringLiteral("双击可以新增消费"));
    m_items = stock::setUpStockGrid(DBGrid2, qlb(),
                                   {stock::gridColumn("Pyjsm", "检索码"), stock::gridColumn("cplb", "产品类别"),
                                    stock::gridColumn("xmmc", "项目名称"), stock::gridColumn("dw", "单位"),
                                    stock::gridColumn("kcsl", "库存数量")});
    // Columns 0 and 3 are the search code and the unit, which get less than the grid's default
    // width.
    DBGrid2->setColumnWidth(0, 70);
    DBGrid2->setColumnWidth(3, 50);
    Label7 = stock::colouredLabel(in ? QStringLiteral("提示：双击网络中一条记录可以新增,新增好后点右边保存按钮")
                                     : QStringLiteral("提示：双击网络中一条记录可以新增"),
                                  Qt::blue, GroupBox1);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setWordWrap(true);

    auto *fields = new QGridLayout;
    fields->addWidget(buddyLabel(QStringLiteral("拼音检索码/名称"), Edit1), 0, 0);
    fields->addWidget(Edit1, 0, 1, 1, 3);
    fields->addWidget(buddyLabel(in ? QStringLiteral("入库数量") : QStringLiteral("出库数量"), Edit2), 1, 0);
    fields->addWidget(Edit2, 1, 1);
    fields->addWidget(buddyLabel(in ? QStringLiteral("购进单价") : QStringLiteral("出库单价"), Edit6), 1, 2);
    fields->addWidget(Edit6, 1, 3);
    fields->addWidget(buddyLabel(QStringLiteral("查看类别"), ComboBox1), 2, 0);
    fields->addWidget(ComboBox1, 2, 1, 1, 2);
    fields->addWidget(spSkinButton1, 2, 3);
    auto *left = new QVBoxLayout(GroupBox1);
    left->addLayout(fields);
    left->addWidget(DBGrid2, 1);
    left->addWidget(Label7);

    // The sheet.
    GroupBox2 = new QGroupBox(in ? QStringLiteral("产品入库单--新增好后，请点击下面的保存按钮后，库存增加")
                                 : QStringLiteral("产品出库单--新增好后，请点击下面的保存按钮后，库存减少"),
                              this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    Edit3 = newEdit("Edit3", GroupBox2);
    Edit4 = newEdit("Edit4", GroupBox2);
    Edit5 = newEdit("Edit5", GroupBox2);
    BitBtn2 = core::control<QPushButton>(GroupBox2, "BitBtn2", QStringLiteral(">>>"), core::ListButton);
    BitBtn2->setMinimumSize(40, 26);
    BitBtn2->setFixedWidth(44);
    DBGrid1 = new QTableView(GroupBox2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    QList<core::GridColumn> columns{stock::gridColumn("Pyjsm", "检索码", core::GridColumn::Text, false),
                              stock::gridColumn("Xmmc", "项目名称", core::GridColumn::Text, false),
                              stock::gridColumn("Dw", "单位", core::GridColumn::Text, false),
                              stock::gridColumn("Cplb", "产品类别", core::GridColumn::Text, false)};
    // Stock-in lines show the purchase price and quantity; stock-out lines also show the amount.
    // Every sheet column is created editable (readOnly false).
    if (in) {
        columns << stock::gridColumn("Jhdj", "进货单价", core::GridColumn::Money, false)
                << stock::gridColumn("Rksl", "入库数量", core::GridColumn::Text, false);
    } else {
        columns << stock::gridColumn("ckdj", "出货单价", core::GridColumn::Money, false)
                << stock::gridColumn("cksl", "出库数量", core::GridColumn::Text, false)
                << stock::gridColumn("ckje", "出库金额", core::GridColumn::Money, false);
    }
    // Only the kind's quantity column goes through the number parse and the quantity check in
    // SheetGridModel::setData.
    m_sheet = new stock::SheetGridModel(sheetTable(), columns,
                                        {in ? QStringLiteral("Rksl") : QStringLiteral("cksl")}, this);
    // Judges a typed quantity by the row's item name and line iid; checkStock's outcome becomes a
    // message, and an empty message lets the value through.
    m_sheet->setQuantityCheck([this](int row, double quantity) {
        const db::TableObject &table = sheetTable();
        const QString item = db::Query::textOf(table.valueAt(row, QStringLiteral("Xmmc")));
        const qint64 line = db::Query::integerOf(table.valueAt(row, QStringLiteral("iid")));
        return StockSheet::messageFor(sheet().checkStock(item, quantity, line), m_kind);
    });
    DBGrid1->setModel(m_sheet);
    DBGrid1->setItemDelegate(new core::GridDelegate(DBGrid1));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(26);
    DBGrid1->verticalHeader()->setFixedWidth(18);
    DBGrid1->horizontalHeader()->setDefaultSectionSize(82);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setColumnWidth(1, 140);
    // Pending edits are posted when the selection leaves a row, so an unposted edit is not carried
    // from one row to another.
    m_sheet->postWhenLeavingRow(DBGrid1->selectionModel());

    spSkinButton2 = core::control<QPushButton>(GroupBox2, "spSkinButton2", QStringLiteral("保存"), core::ListButton);
    spSkinButton4 = core::control<QPushButton>(GroupBox2, "spSkinButton4", QStringLiteral("删除一条"), core::ListButton);
    spSkinButton3 = core::control<QPushButton>(GroupBox2, "spSkinButton3", QStringLiteral("返回"), core::ListButton);
    spSkinButton5 = core::control<QPushButton>(GroupBox2, "spSkinButton5", QStringLiteral("帮助&H"), core::ListButton);

    auto *header = new QHBoxLayout;
    header->addWidget(buddyLabel(QStringLiteral("单据号"), Edit3));
    header->addWidget(Edit3, 2);
    header->addWidget(buddyLabel(in ? QStringLiteral("入库人") : QStringLiteral("出库人"), Edit4));
    header->addWidget(Edit4, 1);
    header->addWidget(buddyLabel(in ? QStringLiteral("入库日期") : QStringLiteral("出库日期"), Edit5));
    header->addWidget(Edit5, 1);
    header->addWidget(BitBtn2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {spSkinButton2, spSkinButton4, spSkinButton3, spSkinButton5})
        buttons->addWidget(b);
    auto *right = new QVBoxLayout(GroupBox2);
    right->addLayout(header);
    right->addWidget(DBGrid1, 1);
    right->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(GroupBox1, 5);
    layout->addWidget(GroupBox2, 7);

    m_date = new DateBox(Edit5, BitBtn2, DBGrid1);
    connect(Edit1, &QLineEdit::textChanged, this, &TStockSheetWindow::Edit1Change);
    connect(Edit1, &QLineEdit::returnPressed, this, &TStockSheetWindow::Edit1KeyPress);
    connect(Edit2, &QLineEdit::returnPressed, this, &TStockSheetWindow::Edit2KeyPress);
    connect(Edit6, &QLineEdit::returnPressed, this, &TStockSheetWindow::Edit6KeyPress);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TStockSheetWindow::ComboBox1Change);
    connect(spSkinButton1, &QPushButton::clicked, this, &TStockSheetWindow::spSkinButton1Click);
    connect(DBGrid2, &QTableView::doubleClicked, this, &TStockSheetWindow::DBGrid2DblClick);
    connect(spSkinButton4, &QPushButton::clicked, this, &TStockSheetWindow::spSkinButton4Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TStockSheetWindow::spSkinButton2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TStockSheetWindow::spSkinButton3Click);
    connect(spSkinButton5, &QPushButton::clicked, this, [in] { core::showHelp(in ? 21 : 22); });
    connect(BitBtn2, &QPushButton::clicked, this, &TStockSheetWindow::BitBtn2Click);
    resize(1200, 640);
}

db::TableObject &TStockSheetWindow::sheetTable() const
{
    // Stock-in works on dbhouse().cprk, stock-out on dbhouse().cpck; every method that touches the
    // sheet gets its table here.
    return m_kind == SheetKind::In ? dbhouse().cprk : dbhouse().cpck;
}

StockSheet TStockSheetWindow::sheet() const
{
    // Built afresh on each call from the connection, the kind and this desk's name, so nothing is
    // kept between calls.
    return StockSheet(dbhouse().adoacccon, m_kind, stock::workstationName());
}

void TStockSheetWindow::FormShow()
{
    // Each step runs under its own core::guarded call, so one failing step does not stop the later
    // fields from being filled.
    core::guarded([&] { stock::StockRows(dbhouse().adoacccon).purgeVanished(); });
    QStringList categories;
    core::guarded([&] { categories = stock::StockRows(dbhouse().adoacccon).categories(); });
    stock::fillCategories(ComboBox1, categories);
    core::guarded([&] { Edit3->setText(sheet().proposedBillNo(core::today(), vars().CurrentUserId)); });
    Edit4->setText(vars().CurrentOperator);
    Edit5->setText(core::today().toString(db::DateFormat));
    Edit2->clear();
    Edit6->clear();
    Edit1->clear();
    // Quiet, so a failed item list is only logged when the window opens.
    showItems(QString(), true);
    Edit1->setFocus();
    Edit2->setText(QStringLiteral("1"));
    Edit6->setText(QStringLiteral("0"));
    reopenSheet();
}

void TStockSheetWindow::reopenSheet()
{
    // The guarded form of readSheet, for callers that only want the grid refreshed.
    core::guarded([&] { readSheet(); });
}

void TStockSheetWindow::readSheet()
{
    db::TableObject &table = sheetTable();
    try {
        // cancel drops any unposted edit in the buffer before the reopen; only rows whose zdm
        // equals this desk's name are opened, ordered by iid.
        table.cancel();
        table.setOrderBy(QStringLiteral("iid"));
        table.open(StockSheet::ownLines(), {{QStringLiteral("zdm"), stock::workstationName()}});
    } catch (const db::DbError &) {
        // The model is reloaded on failure too, so the grid follows whatever the table now holds,
        // and the error is rethrown for the caller's guard.
        m_sheet->reload();
        throw;
    }
    m_sheet->reload();
}

void TStockSheetWindow::showItems(const QString &search, bool quiet)
{
    // Quiet mode logs a failure to lcWindows instead of going through core::guarded, which is what
    // search-as-you-type uses.
    const bool ok = quiet ? [&] {
        try {
            stock::StockRows::openItemList(qlb(), search, ComboBox1->currentText());
            return true;
        } catch (const db::DbError &e) {
            db::logCaught(lcWindows, u"the item list"_s, e);
            return false;
        }
    }()
                          : core::guarded([&] { stock::StockRows::openItemList(qlb(), search, ComboBox1->currentText()); });
    // A failed open closes qlb, so the grid shows an empty list rather than rows of an earlier
    // search.
    if (!ok)
        qlb().close();
    m_items->reload();
    // The first row is selected so that Enter or the add button has an item without a click.
    if (m_items->rowCount() > 0)
        DBGrid2->selectRow(0);
}

void TStockSheetWindow::Edit1Change()
{
    showItems(Edit1->text(), true);
}

void TStockSheetWindow::ComboBox1Change()
{
    // The category alone decides the list; the search text stays as typed.
    showItems(QString(), false);
}

void TStockSheetWindow::Edit1KeyPress()
{
    // Only the stock-in window moves on to the quantity field on Enter.
    if (m_kind == SheetKind::In)
        Edit2->setFocus();
}

void TStockSheetWindow::Edit2KeyPress()
{
    Edit6->setFocus();
}

void TStockSheetWindow::Edit6KeyPress()
{
    spSkinButton1Click();
}

void TStockSheetWindow::DBGrid2DblClick()
{
    // Ignored on a closed or empty list, where there is no item to add.
    if (qlb().isOpen() && !qlb().isEmpty())
        spSkinButton1Click();
}

void TStockSheetWindow::spSkinButton1Click()
{
    stock::SheetLineInput input;
    input.quantityText = Edit2->numberText();
    input.priceText = Edit6->numberText();
    input.operatorName = Edit4->text();
    input.billNo = Edit3->text();
    // The item name stays empty when the grid has no valid current row and is passed to addLine as
    // is.
    const int row = DBGrid2->currentIndex().row();
    if (qlb().isOpen() && row >= 0 && row < qlb().recordCount())
        input.itemName = db::Query::textOf(qlb().valueAt(row, QStringLiteral("xmmc")));
    const QString dateText = Edit5->text().trimmed();
    // An empty date field means today; other text is parsed, and the parsed date is checked below.
    input.date = dateText.isEmpty() ? core::today() : db::dateTimeFromText(dateText).date();

    SheetOutcome outcome = SheetOutcome::Ok;
    const QString quantity = input.quantityText.trimmed();
    // The zero test compares text: an empty field or exactly "0" is caught here, before anything
    // is posted.
    if (quantity.isEmpty() || quantity == u"0") {
        outcome = SheetOutcome::QuantityEmptyOrZero;
    } else if (!input.date.isValid() || input.date == db::TimeOfDayDate) {
        core::showPlain(stock::HistoryList::messageFor(stock::ListOutcome::BadDate, dateText));
    } else if (m_sheet->post()) {
        core::guarded([&] { outcome = sheet().addLine(input); });
    }
    // An empty or zero quantity returns with focus on the quantity, leaving the other fields as
    // typed.
    if (outcome == SheetOutcome::QuantityEmptyOrZero) {
        core::showPlain(StockSheet::messageFor(outcome, m_kind));
        Edit2->focusToRetype();
        return;
    }
    if (const QString message = StockSheet::messageFor(outcome, m_kind); !message.isEmpty())
        core::showPlain(message);
    if (outcome == SheetOutcome::NotANumber) {
        (Edit2->number() ? Edit6 : Edit2)->focusToRetype();
        return;
    }
    // Any other outcome re-reads the sheet and resets the fields to their defaults, quantity 1 and
    // price 0, with focus back on the search.
    reopenSheet();
    Edit1->clear();
    Edit2->setText(QStringLiteral("1"));
    Edit6->setText(QStringLiteral("0"));
    Edit1->setFocus();
}

void TStockSheetWindow::spSkinButton4Click()
{
    db::TableObject &table = sheetTable();
    if (!table.isOpen() || table.rowCount() == 0)
        return;
    // The current row is taken before post(), which may change the rows, and the row count is
    // checked again after it.
    const int current = DBGrid1->currentIndex().row();
    if (!m_sheet->post())
        return;
    if (table.rowCount() == 0)
        return;
    // Clamped into the table: with no current cell (-1) row 0 is used, and a current row 5 in a
    // 3-row table becomes 2.
    const int row = qBound(0, current, table.rowCount() - 1);
    const QString name = db::Query::textOf(table.valueAt(row, QStringLiteral("Xmmc")));
    if (!core::askYesNo(QStringLiteral("您确定要删除项目名称：") + name + QStringLiteral("此条记录吗？")))
        return;
    const qint64 iid = db::Query::integerOf(table.valueAt(row, QStringLiteral("iid")));
    // Stock-in reports a failed delete through core::guarded; either way the sheet is re-read
    // afterwards.
    if (m_kind == SheetKind::In) {
        core::guarded([&] { sheet().removeLine(iid); });
    } else {
        try {
            sheet().removeLine(iid);
        } catch (const db::DbError &e) {
            db::logCaught(lcWindows, u"deleting a stock sheet line"_s, e);
            // The stock-out window lets a failed delete pass without a word.
        }
    }
    reopenSheet();
}

void TStockSheetWindow::spSkinButton2Click()
{
    // An earlier posting with an unknown outcome must be read back first, and the save stops if
    // that read fails.
    if (!m_stale.readBeforeWrite())
        return;
    db::TableObject &table = sheetTable();
    // A sheet with no rows is saved only when a new row is being inserted, since post() commits
    // that row next.
    if (!table.isOpen() || (table.rowCount() == 0 && !table.isNewRow()))
        return;
    if (!m_sheet->post())
        return;
    QString bill;
    // outcome starts as SaveFailed, so only an outcome that post() actually returns can count as
    // Ok.
    SheetOutcome outcome = SheetOutcome::SaveFailed;
    // An unknown outcome reads the sheet and the next number (m_stale).
    if (!m_stale.write([&] { outcome = sheet().post(core::today(), vars().CurrentUserId, Edit3->text().trimmed(), &bill); }))
        return;
    if (outcome == SheetOutcome::SaveFailed)
        core::showPlain(StockSheet::messageFor(outcome, m_kind));
    // The sheet is re-read whatever the outcome; only an Ok posting moves Edit3 to a newly
    // proposed bill number.
    reopenSheet();
    if (outcome == SheetOutcome::Ok)
        core::guarded([&] { Edit3->setText(sheet().proposedBillNo(core::today(), vars().CurrentUserId)); });
}

void TStockSheetWindow::spSkinButton3Click()
{
    core::closeChildWindow(this);
}

void TStockSheetWindow::BitBtn2Click()
{
    m_date->pick();
    // After the picker, the stock-out window puts the focused grid's current cell back on column 0
    // of its row, or of row 0 when none is current.
    if (m_kind == SheetKind::Out && DBGrid1->hasFocus() && m_sheet->rowCount() > 0)
        DBGrid1->setCurrentIndex(m_sheet->index(qMax(0, DBGrid1->currentIndex().row()), 0));
}

void TStockSheetWindow::closeEvent(QCloseEvent *event)
{
    // Unposted edits are dropped, and qlb is closed with the item model reloaded, so the model is
    // left holding no rows of a closed query.
    m_sheet->cancel();
    qlb().close();
    m_items->reload();
    event->accept();
}
