/*
 * Edits the waiter register in a grid: a TableEditModel wraps m_waiters.table() and DBGrid1 shows
 * it, with buttons to add, delete, save, show help and close. FormShow fills the pick lists for
 * post and department, opens the table and calls reload, which rebuilds the model and puts the
 * cursor on a clamped row. An edited row is posted through spSkinButton3Click by the save button,
 * before a new row is added, or when the cursor leaves that row. m_posting stops the row-change
 * handler from posting again while the model reloads and moves the cursor. Closing cancels any
 * unposted edit.
 */
#include "tables/ui/fwydj.h"
#include "core/log.h"
#include "core/ui/dbguard.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/gridmodels.h"
#include "core/ui/widgetparts.h"
#include "core/ui/windowregistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The columns from 姓名 to 拼音检索码, where Enter moves to the next one.
constexpr int FirstEnterColumn = 1;
// Enter on column 8 moves to column 9, the address. Enter on columns 0, 9 and 10 is swallowed
// without moving.
constexpr int LastEnterColumn = 8;
} // namespace

// m_waiters is built on the shared database set before the body creates the model that reads its
// table.
TFormfwydj::TFormfwydj(QWidget *parent) : core::ChildWindow(parent), m_waiters(dbhouse())
{
    setObjectName(QStringLiteral("Formfwydj"));
    setWindowTitle(QStringLiteral("服务员登记"));

    auto *toolbar = new QHBoxLayout;
    // buttons, numbers and captions run in parallel, left to right. For example, i = 1 creates
    // spSkinButton4 "查询" in second place, and it is hidden below.
    QPushButton **buttons[] = {&spSkinButton1, &spSkinButton4, &spSkinButton2, &spSkinButton3, &spSkinButton6,
                               &spSkinButton5};
    const int numbers[] = {1, 4, 2, 3, 6, 5};
    const char *captions[] = {"新增", "查询", "删除", "保存", "帮助", "返回"};
    for (int i = 0; i < 6; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("spSkinButton%1").arg(numbers[i]));
        b->setAutoDefault(false);
        b->setMinimumSize(80, 32);
        toolbar->addWidget(b);
        *buttons[i] = b;
    }
    spSkinButton4->hide();
    toolbar->addStretch();

    // The order of this list fixes the column indexes used later: 0 is xh, 7 is Sfzh (widened), 9
    // is jtzz and 10 is iid (hidden). The Enter range 1..8 also depends on it. The gender column
    // offers only 男 and 女.
    m_model = new core::TableEditModel(m_waiters.table(),
                                 {{QStringLiteral("xh"), QStringLiteral("序号"), core::GridColumn::Text, true},
                                  {QStringLiteral("Ygxm"), QStringLiteral("姓名")},
                                  {QStringLiteral("Ygxb"), QStringLiteral("性别"), core::GridColumn::Text, false,
                                   {QStringLiteral("男"), QStringLiteral("女")}},
                                  {QStringLiteral("Nl"), QStringLiteral("年龄")},
                                  {QStringLiteral("gw"), QStringLiteral("岗位")},
                                  {QStringLiteral("Bmmc"), QStringLiteral("部门名称")},
                                  {QStringLiteral("lxfs"), QStringLiteral("联系方式")},
                                  {QStringLiteral("Sfzh"), QStringLiteral("身份证号")},
                                  {QStringLiteral("Pyjsm"), QStringLiteral("拼音检索码")},
                                  {QStringLiteral("jtzz"), QStringLiteral("家庭住址")},
                                  {QStringLiteral("iid"), QStringLiteral("iid"), core::GridColumn::Text, true}},
                                 this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setItemDelegate(new core::GridDelegate(DBGrid1));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any trigger, including typing, starts editing the current cell.
    DBGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(26);
    DBGrid1->horizontalHeader()->setDefaultSectionSize(100);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setColumnWidth(0, 50);
    DBGrid1->setColumnWidth(7, 160);
    DBGrid1->setColumnHidden(10, true);
    // Lets eventFilter handle Return and Enter before the view does.
    DBGrid1->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(toolbar);
    layout->addWidget(DBGrid1, 1);

    connect(spSkinButton1, &QPushButton::clicked, this, &TFormfwydj::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormfwydj::spSkinButton2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormfwydj::spSkinButton3Click);
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormfwydj::spSkinButton5Click);
    connect(spSkinButton6, &QPushButton::clicked, this, [] { core::showHelp(7); });
    // Each cursor move between rows goes to rowChanged with both row numbers.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                rowChanged(current.row(), previous.row());
            });
    resize(980, 560);
}

// The guarded block fills the pick lists before the table opens. reload runs even if that block
// fails.
void TFormfwydj::FormShow()
{
    core::guarded([&] {
        m_model->setPickList(QStringLiteral("gw"), m_waiters.posts());
        m_model->setPickList(QStringLiteral("Bmmc"), m_waiters.departments());
        m_waiters.open();
    });
    reload(0);
}

// Rebuilds the model and puts the cursor on column 1 of the requested row, clamped to the rows
// that exist. For example, a request for row 4 with 4 rows left lands on row 3. An empty model
// gets no cursor.
void TFormfwydj::reload(int row)
{
    m_model->reload();
    if (m_model->rowCount() > 0)
        DBGrid1->setCurrentIndex(m_model->index(qBound(0, row, m_model->rowCount() - 1), 1));
}

void TFormfwydj::rowChanged(int current, int previous)
{
    const int pending = m_model->pendingRow();
    // Posting happens only when the row just left is the pending one and the row really changed.
    // It is skipped while a save or add is already moving the cursor.
    if (m_posting || pending < 0 || pending != previous || current == previous)
        return;
    // Leaving a changed row posts it, as a grid on a table does.
    spSkinButton3Click();
}

void TFormfwydj::spSkinButton1Click()
{
    // A pending row is posted first, so that the new row is the only unposted one.
    if (m_model->pendingRow() >= 0)
        spSkinButton3Click();
    try {
        m_waiters.append();
    } catch (const db::DbError &e) {
        db::logCaught(lcWindows, u"a new waiter row"_s, e);
        m_waiters.table().cancel();
    }
    // m_posting covers the cursor jump to the last row so that it does not post anything.
    m_posting = true;
    m_model->reload();
    DBGrid1->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 1));
    m_posting = false;
    DBGrid1->setFocus();
}

void TFormfwydj::spSkinButton2Click()
{
    const int row = DBGrid1->currentIndex().row();
    // The row is checked against the table itself, so no cursor or a stale index does nothing.
    if (m_waiters.table().rowCount() == 0 || row < 0 || row >= m_waiters.table().rowCount())
        return;
    const QString name = db::Query::textOf(m_waiters.table().valueAt(row, QStringLiteral("Ygxm")));
    if (!core::askYesNo(tables::Waiters::deleteQuestion(name)))
        return;
    try {
        m_waiters.remove(row);
    } catch (const db::DbError &e) {
        // On a failed delete, the error is shown and the table reopened. reload(row) then keeps
        // the cursor near the same place.
        core::showDatabaseError(e);
        m_waiters.open();
    }
    reload(row);
}

void TFormfwydj::spSkinButton3Click()
{
    // An open cell editor is committed first, so its text counts when pending is checked.
    core::commitCellEdit(DBGrid1);
    if (!m_waiters.isPending())
        return;
    // The pending row is read before saving, so the cursor can return to it after reload.
    const int row = m_model->pendingRow();
    QString refusal;
    m_posting = true;
    // A refusal is shown only when it comes with text. Any other outcome just reloads.
    if (m_waiters.save(&refusal) == tables::WaiterOutcome::Refused && !refusal.isEmpty())
        core::showPlain(refusal);
    reload(row);
    m_posting = false;
}

void TFormfwydj::spSkinButton5Click()
{
    core::closeChildWindow(this);
}

void TFormfwydj::closeEvent(QCloseEvent *event)
{
    // Any unposted edit is discarded, and the close is never refused.
    m_waiters.table().cancel();
    event->accept();
}

bool TFormfwydj::eventFilter(QObject *watched, QEvent *event)
{
    // The view itself never receives Return or Enter. Inside 姓名..拼音检索码 the key moves one column
    // right, for example from 姓名 (1) to 性别 (2). Elsewhere it does nothing.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QModelIndex at = DBGrid1->currentIndex();
            if (at.isValid() && at.column() >= FirstEnterColumn && at.column() <= LastEnterColumn)
                DBGrid1->setCurrentIndex(m_model->index(at.row(), at.column() + 1));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
