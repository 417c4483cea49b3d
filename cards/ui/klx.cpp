/*
 * Card type settings grid. cards::CardTypeModel shows the rows of a CardTypeEditor on
 * dbhouse().tklx as a six-column table and writes edits back through the editor. TFormklx drives
 * the editor: it opens it on show, appends, deletes, posts a changed row when the cursor leaves
 * it, saves on 保存 and cancels on close. After each change the model is reset by reload() and the
 * cursor is put back by goTo. goTo sets m_moving, so the currentChanged signal it causes does not
 * post again. Boolean columns are toggled by click or space rather than edited, and Enter walks
 * across the columns and appends a row after the last one.
 */
#include "cards/ui/klx.h"
#include "core/ui/controls.h"
#include "core/log.h"
#include "core/ui/dbguard.h"
#include "core/ui/gridmodels.h"
#include "cards/ui/cardwindows.h"
#include "core/ui/windowregistry.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/db/query.h"
#include "core/ui/widgetparts.h"

#include <QAbstractItemDelegate>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace cards {

namespace {
// Fields and Titles are parallel arrays indexed by model column, and ColumnCount must equal their
// length; column 0, iid, is hidden in the grid.
const char *const Fields[] = {"iid", "Klx", "Jfl", "Zk", "Sfymm", "sfczk"};
const char *const Titles[] = {"iid", "会员类型", "积分率(%)", "折扣(如：7.5折)", "是否要密码", "是否储值卡"};
constexpr int ColumnCount = 6;
} // namespace

CardTypeModel::CardTypeModel(CardTypeEditor &editor, QObject *parent) : QAbstractTableModel(parent), m_editor(editor)
{
}

QString CardTypeModel::fieldOf(int column)
{
    // A column outside 0..5 gives an empty field name.
    return column >= 0 && column < ColumnCount ? QLatin1String(Fields[column]) : QString();
}

int CardTypeModel::rowCount(const QModelIndex &parent) const
{
    // The model has no rows while the editor's table is closed, so the view can exist before
    // FormShow opens it.
    return parent.isValid() || !m_editor.table().isOpen() ? 0 : m_editor.rowCount();
}

int CardTypeModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CardTypeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QVariant value = m_editor.value(index.row(), fieldOf(index.column()));
    // Boolean columns answer only the check state and centre alignment, so they show a check box
    // and no text.
    if (isBoolean(index.column())) {
        if (role == Qt::CheckStateRole)
            return db::Query::booleanOf(value) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (value.isNull())
        return QString();
    // Columns 2 and 3 are read as real numbers with up to 12 significant digits, e.g. 7.5 shows as
    // "7.5" and 10 as "10".
    if (index.column() == 2 || index.column() == 3)
        return QString::number(db::Query::realOf(value), 'g', 12);
    return db::Query::textOf(value);
}

QVariant CardTypeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < ColumnCount ? QString::fromUtf8(Titles[section]) : QString();
    // The vertical header numbers rows from 1.
    return section + 1;
}

Qt::ItemFlags CardTypeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The iid column and the Boolean columns are never editable; Booleans change only through
    // TFormklx::toggle.
    if (index.column() > 0 && !isBoolean(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool CardTypeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Committing unchanged text writes nothing and reports success, e.g. when a cell editor is
    // opened and closed without typing.
    if (value.toString() == data(index, Qt::EditRole).toString())
        return true;
    // The value reaches the editor as text. dataChanged is emitted even when the editor refuses,
    // so the view repaints what the editor now holds; only results other than Saved go to the
    // window through saved.
    const CardTypeSave result = m_editor.setValue(index.row(), fieldOf(index.column()), value.toString());
    emit dataChanged(index, index);
    if (result != CardTypeSave::Saved)
        emit saved(result);
    return true;
}

// A full reset drops the view's current index, which is why every caller follows reload() with
// goTo.
void CardTypeModel::reload()
{
    beginResetModel();
    endResetModel();
}

} // namespace cards

// ---------------------------------------------------------------------------

using cards::CardTypeModel;
using cards::CardTypeSave;

TFormklx::TFormklx(QWidget *parent) : core::ShownOnce<QWidget>(parent), m_editor(dbhouse().tklx)
{
    setObjectName(QStringLiteral("Formklx"));
    setWindowTitle(QStringLiteral("会员类型设置"));

    auto *toolbar = new QHBoxLayout;
    toolbar->setSpacing(6);
    spSkinButton1 = core::control<QPushButton>(this, QStringLiteral("spSkinButton1"), QStringLiteral("新增"));
    spSkinButton2 = core::control<QPushButton>(this, QStringLiteral("spSkinButton2"), QStringLiteral("删除"));
    spSkinButton3 = core::control<QPushButton>(this, QStringLiteral("spSkinButton3"), QStringLiteral("保存"));
    spSkinButton5 = core::control<QPushButton>(this, QStringLiteral("spSkinButton5"), QStringLiteral("返回"));
    for (QPushButton *b : {spSkinButton1, spSkinButton2, spSkinButton3, spSkinButton5}) {
        b->setMinimumSize(76, 32);
        toolbar->addWidget(b);
    }
    toolbar->addStretch();
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormklx::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormklx::spSkinButton2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormklx::spSkinButton3Click);
    connect(spSkinButton5, &QPushButton::clicked, this, &TFormklx::spSkinButton5Click);

    Label1 = new QLabel(QStringLiteral("提示：如不打折设置折扣为：10"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    core::paintRed(Label1);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_model = new CardTypeModel(m_editor, this);
    DBGrid1->setModel(m_model);
    // Hides the iid column, so column 1 is the first one the cursor can use.
    DBGrid1->setColumnHidden(0, true);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing on a cell start editing at once.
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    DBGrid1->verticalHeader()->setDefaultSectionSize(26);
    DBGrid1->horizontalHeader()->setDefaultSectionSize(130);
    DBGrid1->horizontalHeader()->resizeSection(1, 180);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // The filter sees Enter and Space before the view does.
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QTableView::clicked, this, &TFormklx::DBGrid1CellClick);
    // A change of current cell is what triggers posting of the row being left.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, &TFormklx::currentRowChanged);
    connect(m_model, &CardTypeModel::saved, this, &TFormklx::report);
    // Enter that finishes typing in a cell moves on, as Enter on a cell does.
    connect(DBGrid1->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    DBGrid1KeyPress();
            });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addLayout(toolbar);
    layout->addWidget(Label1);
    layout->addWidget(DBGrid1, 1);
    resize(820, 480);
}

void TFormklx::FormShow()
{
    // If opening fails, reload still runs and the grid stays empty, because the model reports no
    // rows while the table is closed.
    core::guarded([&] {
        m_editor.open();
    });
    m_model->reload();
    if (m_model->rowCount() > 0)
        goTo(0, 1);
}

void TFormklx::closeEvent(QCloseEvent *event)
{
    // Closing the window drops any change that has not been posted or saved.
    m_editor.cancel();
    event->accept();
}

void TFormklx::goTo(int row, int column)
{
    // m_moving is set only around this call, so currentRowChanged ignores cursor moves made by
    // code.
    m_moving = true;
    DBGrid1->setCurrentIndex(m_model->index(row, column));
    m_moving = false;
}

void TFormklx::report(CardTypeSave result)
{
    // A refusal of the posting rule carries its own message.
    const QString message = result == CardTypeSave::Refused ? m_editor.table().refusal()
                                                            : cards::CardTypeEditor::messageFor(result);
    // An empty message shows nothing.
    if (!message.isEmpty())
        core::showPlain(message);
}

// The grid posts a changed row when the cursor leaves it.
void TFormklx::currentRowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Posting happens only for a real row change made by the user, and only when the row being
    // left is the one the editor holds pending.
    if (m_moving || !previous.isValid() || current.row() == previous.row())
        return;
    if (m_editor.pendingRow() != previous.row())
        return;
    const int row = current.row();
    // Read before posting; for an appended row the target is clamped after reload, e.g. with 4
    // rows a target of row 4 becomes row 3, and the column is kept at 1 or more to avoid the
    // hidden iid.
    const bool appended = m_editor.table().isNewRow();
    CardTypeSave result = CardTypeSave::Saved;
    if (!core::guarded([&] {
        result = m_editor.post();
    }))
        return;
    // On failure nothing is reloaded and the cursor stays where the user moved it.
    if (result != CardTypeSave::Saved) {
        report(result);
        return;
    }
    m_model->reload();
    goTo(appended ? qMin(row, m_model->rowCount() - 1) : row, qMax(current.column(), 1));
}

// 新增
void TFormklx::spSkinButton1Click()
{
    int row = -1;
    if (!core::guarded([&] {
        // append gives the index of the new row, which gets the cursor on its first visible
        // column.
        row = m_editor.append();
    }))
        return;
    m_model->reload();
    goTo(row, 1);
    DBGrid1->setFocus();
}

// 删除
void TFormklx::spSkinButton2Click()
{
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid() || m_model->rowCount() == 0)
        return;
    const QString name = m_editor.value(current.row(), QStringLiteral("klx")).toString();
    if (!core::askYesNo(cards::CardTypeEditor::deleteQuestion(name)))
        return;
    // Remove and reopen run in one guarded call; afterwards the cursor stays on the same row
    // number, or on the last row if that number is now past the end.
    core::guarded([&] {
        m_editor.remove(current.row());
        m_editor.open();
    });
    m_model->reload();
    if (m_model->rowCount() > 0)
        goTo(qMin(current.row(), m_model->rowCount() - 1), 1);
}

// 保存
void TFormklx::spSkinButton3Click()
{
    // Any text still in an open cell editor is committed first, so it counts before isPending is
    // checked.
    core::commitCellEdit(DBGrid1);
    if (!m_editor.isPending())
        return;
    const int row = m_editor.pendingRow();
    CardTypeSave result = CardTypeSave::Saved;
    if (!core::guarded([&] {
        result = m_editor.save();
    }))
        return;
    m_model->reload();
    // On failure the cursor returns to the row that failed to save; on success it goes to that row
    // number, clamped to the last row.
    if (result != CardTypeSave::Saved) {
        report(result);
        goTo(row, 1);
        return;
    }
    goTo(qMin(row, m_model->rowCount() - 1), 1);
}

// 返回
void TFormklx::spSkinButton5Click()
{
    core::closeChildWindow(this);
}

void TFormklx::toggle(const QModelIndex &index)
{
    if (!index.isValid() || !CardTypeModel::isBoolean(index.column()))
        return;
    const int row = index.row();
    CardTypeSave result = CardTypeSave::Saved;
    // Errors are caught here instead of through guarded; the failure is logged and recorded as
    // Refused, so the reload and repositioning below still run.
    try {
        result = m_editor.toggle(row, CardTypeModel::fieldOf(index.column()));
    } catch (const db::DbError &e) {
        db::logCaught(lcWindows, u"a card type flag"_s, e);
        // A failed toggle ends without a message; the change stays pending.
        result = CardTypeSave::Refused;
    }
    m_model->reload();
    // The cursor keeps the toggled column, on the same row or the last row if the rows shrank.
    goTo(qMin(row, m_model->rowCount() - 1), index.column());
    if (result != CardTypeSave::Saved)
        report(result);
}

void TFormklx::DBGrid1CellClick(const QModelIndex &index)
{
    toggle(index);
}

// Enter moves to the next column; in the last one it appends a row.
void TFormklx::DBGrid1KeyPress()
{
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid())
        return;
    // Columns 1 to 4 move one to the right, e.g. Enter in 折扣 (3) moves to 是否要密码 (4); column 5
    // appends a row and column 0 does nothing.
    if (current.column() >= 1 && current.column() < 5) {
        goTo(current.row(), current.column() + 1);
        return;
    }
    if (current.column() == 5)
        spSkinButton1Click();
}

bool TFormklx::eventFilter(QObject *watched, QEvent *event)
{
    // Enter and Space are consumed by returning true, so the view never acts on them; all other
    // keys pass on.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DBGrid1KeyPress();
            return true;
        }
        // DBGrid1KeyDown: the space bar toggles a Boolean cell.
        if (key == Qt::Key_Space && CardTypeModel::isBoolean(DBGrid1->currentIndex().column())) {
            toggle(DBGrid1->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
