/*
 * Edits the sign-bill units in a grid over the data-module table tqddw, through a
 * PostingGridModel, with a toolbar for add, save, delete, search and close. FormShow puts the
 * window at the shared child position and reopens the table ordered by iid; an empty table gets
 * one new row at once. 新增 and 保存 first close any open cell editor so its text reaches the row. 删除
 * and reopening discard the model's unposted edit. An event filter on the grid turns Enter into a
 * move to the next column, or a new row after the last one. Closing the window cancels unposted
 * changes.
 */
#include "checkout/ui/qddw.h"
#include "core/context.h"
#include "core/ui/dbguard.h"
#include "core/dbhouse.h"
#include "core/ui/gridmodels.h"
#include "core/ui/windowregistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Column indices follow the order of the model's column list below: dwbh 0, dwmc 1, zkd 2, bz 3.
// The rate column is zkd.
constexpr int RateColumn = 2;
// Enter in a column below this one moves right; Enter in this column (bz) starts a new unit.
constexpr int LastColumn = 3;
} // namespace

TFormqddw::TFormqddw(QWidget *parent) : core::ShownOnce<QWidget>(parent)
{
    setObjectName(u"Formqddw"_s);
    setWindowTitle(u"签单单位设置"_s);

    auto *toolbar = new QHBoxLayout;
    // The three arrays are parallel: entry i pairs a member pointer with its object name and
    // caption. Reordering one means reordering the other two, and the loop count of 6 must match
    // their length.
    QPushButton **buttons[] = {&spSkinButton1, &spSkinButton3, &spSkinButton2, &spSkinButton5, &spSkinButton4,
                               &BitBtn9};
    const char *names[] = {"spSkinButton1", "spSkinButton3", "spSkinButton2", "spSkinButton5", "spSkinButton4",
                           "BitBtn9"};
    const char *captions[] = {"新增", "保存", "删除", "查询", "返回", "帮助&H"};
    for (int i = 0; i < 6; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setAutoDefault(false);
        b->setMinimumSize(80, 32);
        toolbar->addWidget(b);
        *buttons[i] = b;
    }
    Label1 = new QLabel(u"提示：如不打折设置折扣为：10"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setStyleSheet(u"QLabel { color: #1030c0; }"_s);
    toolbar->addSpacing(20);
    toolbar->addWidget(Label1);
    toolbar->addStretch();

    // The order of this list fixes the grid's column indices, which RateColumn, LastColumn and the
    // column widths below rely on.
    m_model = new core::PostingGridModel(dbhouse().tqddw,
                                   {{u"dwbh"_s, u"签单单位编号"_s},
                                    {u"dwmc"_s, u"单位名称"_s},
                                    {u"zkd"_s, u"打几折/如7.5"_s},
                                    {u"bz"_s, u"备注"_s}},
                                   this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setModel(m_model);
    auto *delegate = new core::GridDelegate(DBGrid1);
    // The delegate treats only the rate column as a numeric-key column.
    delegate->setNumericKeyColumns({RateColumn});
    DBGrid1->setItemDelegate(delegate);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing starts editing; moving the cursor alone does not, so leaving a
    // cell never writes back what was not changed. A click on the current
    // cell does not start a delayed edit: keys typed while it waits went to
    // the grid's search, which dropped them or jumped to another unit's row.
    DBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                             | QAbstractItemView::EditKeyPressed);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->verticalHeader()->setDefaultSectionSize(26);
    DBGrid1->setColumnWidth(0, 130);
    DBGrid1->setColumnWidth(1, 260);
    DBGrid1->setColumnWidth(2, 120);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // The filter sees key presses before the grid does, so Enter can be taken over in eventFilter.
    DBGrid1->installEventFilter(this);
    // The model is given the grid's selection model, so it can post a pending row when the cursor
    // leaves that row.
    m_model->postWhenLeavingRow(DBGrid1->selectionModel());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(toolbar);
    layout->addWidget(DBGrid1, 1);

    connect(spSkinButton1, &QPushButton::clicked, this, &TFormqddw::spSkinButton1Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormqddw::spSkinButton3Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormqddw::spSkinButton2Click);
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormqddw::spSkinButton5Click);
    connect(spSkinButton4, &QPushButton::clicked, this, &TFormqddw::spSkinButton4Click);
    connect(BitBtn9, &QPushButton::clicked, this, [] { core::showHelp(6); });
    setMinimumSize(760, 460);
    resize(820, 520);
}

void TFormqddw::FormShow()
{
    // vars() holds the position shared by child windows.
    move(vars().ChildLeft, vars().ChildTop);
    reopen();
}

void TFormqddw::reopen()
{
    db::TableObject &t = dbhouse().tqddw;
    // Dropping any unposted change first means the reopened table does not carry it.
    t.cancel();
    t.setOrderBy(u"iid"_s);
    // guarded's result is ignored here: the model reloads whether or not the open succeeded.
    core::guarded([&] { t.open(); });
    m_model->reload();
    // Typing in the grid edits at once; an empty table starts a new unit,
    // taken up as one made with 新增.
    if (t.rowCount() == 0)
        m_model->append();
    // On an empty table this is the row just appended.
    DBGrid1->setCurrentIndex(m_model->index(0, 0));
    DBGrid1->setFocus();
}

void TFormqddw::commitEditor()
{
    // Focus inside the grid but not on the grid itself means a cell editor is open. Moving focus
    // back to the grid closes the editor, and the delegate commits its text as it loses focus.
    if (QWidget *focus = QApplication::focusWidget(); focus && focus != DBGrid1 && DBGrid1->isAncestorOf(focus))
        DBGrid1->setFocus();
}

void TFormqddw::spSkinButton1Click()
{
    commitEditor();
    m_model->append();
    // The new row is the last one; the cursor goes to its first column.
    DBGrid1->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 0));
    DBGrid1->setFocus();
}

void TFormqddw::spSkinButton3Click()
{
    commitEditor();
    const int row = m_model->pendingRow();
    // A negative pendingRow means nothing is waiting to post, so 保存 does nothing.
    if (row < 0)
        return;
    m_model->post();
    if (m_model->rowCount() > 0)
        DBGrid1->setCurrentIndex(m_model->index(qMin(row, m_model->rowCount() - 1), 0));
}

void TFormqddw::spSkinButton2Click()
{
    db::TableObject &t = dbhouse().tqddw;
    if (t.rowCount() == 0)
        return;
    // With no current cell the row is -1 and qBound turns it into 0, so the first unit is the one
    // offered for deletion.
    const int row = qBound(0, DBGrid1->currentIndex().row(), t.rowCount() - 1);
    const QString name = db::Query::textOf(t.valueAt(row, u"dwmc"_s));
    if (!core::askYesNo(u"您确定要单位名称为："_s + name + u"的记录吗？"_s))
        return;
    // The model's unposted edit is dropped before the table row is removed.
    m_model->cancel();
    core::guarded([&] { t.remove(row); });
    // reopen reloads the model. If the last unit was deleted, it also starts a fresh row.
    reopen();
}

void TFormqddw::spSkinButton5Click()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, u"提示"_s, u"  请输入单位名称  "_s, QLineEdit::Normal, QString(),
                                               &ok);
    // Cancelling the dialog, or confirming empty text, does nothing.
    if (!ok || name.isEmpty())
        return;
    db::TableObject &t = dbhouse().tqddw;
    for (int row = 0; row < t.rowCount(); ++row) {
        // The name must match dwmc exactly; the first matching row wins and its name cell becomes
        // current.
        if (db::Query::textOf(t.valueAt(row, u"dwmc"_s)) == name) {
            DBGrid1->setFocus();
            DBGrid1->setCurrentIndex(m_model->index(row, 1));
            return;
        }
    }
    core::showPlain(u"没有找到您需要的记录,请重新输入完整的单位名称"_s);
}

void TFormqddw::spSkinButton4Click()
{
    core::closeChildWindow(this);
}

void TFormqddw::closeEvent(QCloseEvent *event)
{
    // A change not yet posted is not kept.
    dbhouse().tqddw.cancel();
    event->accept();
}

bool TFormqddw::eventFilter(QObject *watched, QEvent *event)
{
    // Anything but a key press on the grid passes through unchanged.
    if (watched != DBGrid1 || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    QModelIndex at = DBGrid1->currentIndex();
    // Return and Enter are consumed here, so the grid never handles them. For example, Enter in
    // column 1 moves to column 2, while Enter in column 3, or with no current cell, acts as 新增.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (at.isValid() && at.column() < LastColumn)
            DBGrid1->setCurrentIndex(m_model->index(at.row(), at.column() + 1));
        else
            spSkinButton1Click();
        // Enter is not among the rate column's keys either.
        return true;
    }
    // Any other key opens the cell's editor, which takes it: in the rate
    // column a key it refuses is dropped there and marks the rate refused.
    return QWidget::eventFilter(watched, event);
}
