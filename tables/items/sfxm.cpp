/*
 * The grid editor over the whole charge-item table. ItemGridModel shows each row of the records'
 * grid table in the thirteen columns of Fields and posts through the data module's rule, and
 * TFormsfxm connects the buttons, clicks and keys to it. Edits post when the selection leaves a
 * row or when 保存 is pressed. Flag columns are read-only in the model and change only through
 * toggle, which calls ItemRecords::toggleFlag so that switching the stock flag off can also delete
 * an empty stock row. Delete, renumber and clear-all go through ItemRecords and then reload the
 * model, and closing the window cancels any row not yet posted.
 */
#include "tables/items/sfxm.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "tables/items/itemwindows.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The order must match the Column enum and the titles array in gridColumns. For example, Cost is
// 5, so column 5 shows cbdj under 成本单价.
const QStringList ItemGridModel::Fields = {
    QStringLiteral("xh"), QStringLiteral("xmmc"), QStringLiteral("dl"), QStringLiteral("xl"), QStringLiteral("dw"),
    QStringLiteral("cbdj"), QStringLiteral("yhhdj"), QStringLiteral("Sfcykc"), QStringLiteral("sfcyjf"),
    QStringLiteral("Sfcyyf"), QStringLiteral("Ygtc"), QStringLiteral("Pyjsm"), QStringLiteral("iid")};

namespace {

// The titles array is indexed by the same i as Fields, so it needs exactly 13 entries in the same
// order. Flag columns 7 to 9 become Boolean, columns 5, 6 and 10 become Money, and the rest keep
// the GridColumn default kind.
QList<core::GridColumn> gridColumns()
{
    const char *const titles[] = {"序号", "项目名称", "大类", "小类", "单位", "成本单价", "销售单价", "是否参与库存",
                                  "是否参与积分", "是否参与折扣", "员工提成/元", "拼音检索码", "iid"};
    QList<core::GridColumn> columns;
    for (int i = 0; i < ItemGridModel::Fields.size(); ++i) {
        core::GridColumn c;
        c.field = ItemGridModel::Fields[i];
        c.title = QString::fromUtf8(titles[i]);
        if (ItemGridModel::isFlag(i))
            c.kind = core::GridColumn::Boolean;
        else if (i == ItemGridModel::Cost || i == ItemGridModel::Price || i == ItemGridModel::Commission)
            c.kind = core::GridColumn::Money;
        // Flags toggle through the window (their rule deletes an empty stock row).
        c.readOnly = i == ItemGridModel::Number || i == ItemGridModel::Code || i == ItemGridModel::Iid
            || ItemGridModel::isFlag(i);
        columns << c;
    }
    return columns;
}

} // namespace

ItemGridModel::ItemGridModel(db::TableObject &table, QObject *parent)
    : core::PostingGridModel(table, gridColumns(), parent)
{
}

// m_records is declared before m_model, so it is bound to the data module before the model is
// built over m_records.grid(). The model and the records therefore post through the same table
// object.
TFormsfxm::TFormsfxm(QWidget *parent) : core::ChildWindow(parent), m_records(dbhouse())
{
    setObjectName(QStringLiteral("Formsfxm"));
    setWindowTitle(QStringLiteral("收费项目设置"));

    Label1 = new QLabel(QStringLiteral("提示：请先点击“新增”按钮"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    spSkinButton1 = core::control<QPushButton>(this, QStringLiteral("spSkinButton1"), QStringLiteral("新增"), core::ListButton);
    spSkinButton2 = core::control<QPushButton>(this, QStringLiteral("spSkinButton2"), QStringLiteral("删除"), core::ListButton);
    spSkinButton3 = core::control<QPushButton>(this, QStringLiteral("spSkinButton3"), QStringLiteral("保存"), core::ListButton);
    spSkinButton4 = core::control<QPushButton>(this, QStringLiteral("spSkinButton4"), QStringLiteral("查询"), core::ListButton);
    spSkinButton6 = core::control<QPushButton>(this, QStringLiteral("spSkinButton6"), QStringLiteral("清空项目"), core::ListButton);
    spSkinButton5 = core::control<QPushButton>(this, QStringLiteral("spSkinButton5"), QStringLiteral("返回"), core::ListButton);
    spSkinButton7 = core::control<QPushButton>(this, QStringLiteral("spSkinButton7"), QStringLiteral("帮助"), core::ListButton);
    spSkinButton7->setWhatsThis(QStringLiteral("3"));  // help context
    spSkinButton7->hide();  // no help file is shipped
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {spSkinButton1, spSkinButton2, spSkinButton3, spSkinButton4, spSkinButton6, spSkinButton5,
                           spSkinButton7})
        buttons->addWidget(b);
    buttons->addSpacing(20);
    buttons->addWidget(Label1);
    buttons->addStretch();
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormsfxm::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormsfxm::spSkinButton2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormsfxm::spSkinButton3Click);
    connect(spSkinButton4, &QPushButton::clicked, this, &TFormsfxm::spSkinButton4Click);
    connect(spSkinButton6, &QPushButton::clicked, this, &TFormsfxm::spSkinButton6Click);
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormsfxm::spSkinButton5Click);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_model = new ItemGridModel(m_records.grid(), this);
    DBGrid1->setModel(m_model);
    DBGrid1->setItemDelegate(new core::GridDelegate(DBGrid1));
    // Any typed key starts editing, so typing over a cell replaces it without a double-click
    // first.
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(26);
    DBGrid1->horizontalHeader()->setDefaultSectionSize(100);
    DBGrid1->setColumnWidth(ItemGridModel::Number, 50);
    DBGrid1->setColumnWidth(ItemGridModel::Name, 160);
    DBGrid1->setColumnHidden(ItemGridModel::Iid, true);
    // The filter sees Space and Enter before the view does; otherwise the view would start an edit
    // on them.
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QTableView::clicked, this, &TFormsfxm::DBGrid1CellClick);
    // The pending row is posted as soon as the selection moves to another row, so a refused or
    // failed post shows while the user is still near the row that caused it.
    m_model->postWhenLeavingRow(DBGrid1->selectionModel());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1, 1);
    resize(1100, 600);
}

// The pick lists are refreshed on every show, so categories and units added elsewhere appear here.
// reload runs even when guarded caught an error, so the view matches whatever state the table was
// left in.
void TFormsfxm::FormShow()
{
    tables::guarded([&] {
        m_model->setPickList(QStringLiteral("dl"), m_records.bigCategories());
        m_model->setPickList(QStringLiteral("xl"), m_records.smallCategories());
        m_model->setPickList(QStringLiteral("dw"), m_records.units());
        m_records.openGrid();
    });
    m_model->reload();
}

// Only flag columns react. postFlag gets the row and a callback that inverts the flag through
// ItemRecords::toggleFlag. Afterwards the current cell is set back to the toggled cell; for
// example, a click on row 4, column 8 (sfcyjf) leaves the cursor on row 4, column 8.
void TFormsfxm::toggle(const QModelIndex &index)
{
    if (!index.isValid() || !ItemGridModel::isFlag(index.column()))
        return;
    m_model->postFlag(index.row(),
                      [&] { return m_records.toggleFlag(index.row(), ItemGridModel::Fields[index.column()]); });
    DBGrid1->setCurrentIndex(m_model->index(index.row(), index.column()));
}

void TFormsfxm::DBGrid1CellClick(const QModelIndex &index)
{
    toggle(index);
}

// Space on a flag cell toggles it instead of starting an edit. Enter in columns 1 to 10 moves one
// cell right: Enter in 单位 (4) goes to 成本单价 (5), and Enter in 员工提成/元 (10) goes to 拼音检索码 (11). Enter
// on 拼音检索码 acts like 新增. Every other key goes on to the view.
bool TFormsfxm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = DBGrid1->currentIndex();
        if (key->key() == Qt::Key_Space && ItemGridModel::isFlag(current.column())) {
            toggle(current);
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && current.isValid()) {
            const int c = current.column();
            if (c >= ItemGridModel::Name && c <= ItemGridModel::Commission) {
                DBGrid1->setCurrentIndex(m_model->index(current.row(), c + 1));
                return true;
            }
            if (c == ItemGridModel::Code) {
                spSkinButton1Click();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// When append leaves no pending row (pendingRow is -1), nothing is focused. Otherwise the cursor
// starts in 项目名称 of the new row.
void TFormsfxm::spSkinButton1Click()
{
    m_model->append();
    const int row = m_model->pendingRow();
    if (row < 0)
        return;
    DBGrid1->setCurrentIndex(m_model->index(row, ItemGridModel::Name));
    DBGrid1->setFocus();
}

// A new row that was never posted is only cancelled, with no question asked. For a stored row, any
// pending edit in the grid table is cancelled first so it is not posted into the table while rows
// are being deleted and renumbered. The model reloads even when guarded reports an error.
void TFormsfxm::spSkinButton2Click()
{
    const int row = DBGrid1->currentIndex().row();
    if (row < 0 || m_model->rowCount() == 0)
        return;
    if (row == m_model->pendingRow() && m_records.grid().isNewRow()) {
        m_model->cancel();
        return;
    }
    const QString name = m_model->index(row, ItemGridModel::Name).data().toString();
    if (!core::askYesNo(QStringLiteral("您确定要删除项目名称为：") + name + QStringLiteral("的记录吗？")))
        return;
    m_records.grid().cancel();
    tables::guarded([&] { m_records.removeAndRenumber(row); });
    m_model->reload();
}

void TFormsfxm::spSkinButton3Click()
{
    m_model->post();
}

// The typed text must equal the whole xmmc value, and the first match in row order is chosen. A
// partial name, or one with extra blanks, finds nothing and shows the not-found message.
void TFormsfxm::spSkinButton4Click()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("提示"), QStringLiteral("  请输入项目名称  "),
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok || name.isEmpty())
        return;
    const db::TableObject &t = m_records.grid();
    for (int row = 0; row < t.rowCount(); ++row) {
        if (db::Query::textOf(t.valueAt(row, QStringLiteral("xmmc"))) == name) {
            DBGrid1->setCurrentIndex(m_model->index(row, ItemGridModel::Name));
            DBGrid1->setFocus();
            return;
        }
    }
    core::showPlain(QStringLiteral("没有找到您需要的记录,请重新输入完整的项目名称"));
}

// After clearing, reload shows the grid as the table now stands, or as it was if guarded caught an
// error.
void TFormsfxm::spSkinButton6Click()
{
    if (!core::askYesNo(QStringLiteral("您确定要清空所有项目记录吗？")))
        return;
    tables::guarded([&] { m_records.removeAll(); });
    m_model->reload();
}

void TFormsfxm::spSkinButton5Click()
{
    close();
}

// Cancelling on close drops an unposted edit or appended row instead of writing it, whichever way
// the window closes.
void TFormsfxm::closeEvent(QCloseEvent *event)
{
    m_records.grid().cancel();
    event->accept();
}
