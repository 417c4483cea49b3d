/*
 * Maintains the list of operators through m_ops. The grid shows the quserk table through m_model,
 * three boxes mirror the current row, and a toolbar adds, modifies, deletes, cancels, saves,
 * changes a password or closes. FormShow opens m_ops and reload selects a row. showRow copies that
 * row into the boxes with m_loading set, so its own setText calls neither start an edit nor react
 * as a move. Typing in a box starts the edit. Save checks, asks for a password, writes, reopens
 * and goes back to the first row. The ADMIN code is guarded through both the code box text and
 * vars().SelectedUserCode.
 */
#include "core/ui/userfm.h"
#include "core/ui/dbguard.h"
#include "core/ui/windowregistry.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/dialogfm.h"
#include "core/ui/mmlr1_fm.h"
#include "core/ui/numerickeyfilter.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Compared with upperCode of a code, so " admin" and "Admin" both match.
const QString SuperUserUpper = QStringLiteral("ADMIN");
const QString SuperUserRefusal = QStringLiteral("超级用户不能修改！");

QString upperCode(const QString &code) { return code.trimmed().toUpper(); }
} // namespace

Tuserfm::Tuserfm(QWidget *parent) : core::ShownOnce<QWidget>(parent), m_ops(dbhouse())
{
    setObjectName(QStringLiteral("userfm"));
    setWindowTitle(QStringLiteral("用户管理"));

    // The toolbar.
    auto *toolbar = new QHBoxLayout;
    toolbar->setSpacing(6);
    // Pointers to the seven members, in caption order, so spSkinButtonN gets the Nth caption.
    QPushButton **buttons[] = {&spSkinButton1, &spSkinButton2, &spSkinButton3, &spSkinButton4,
                               &spSkinButton5, &spSkinButton6, &spSkinButton7};
    const char *captions[] = {"新增", "修改", "删除", "取消", "保存", "密码修改", "返回"};
    for (int i = 0; i < 7; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("spSkinButton%1").arg(i + 1));
        b->setAutoDefault(false);
        b->setMinimumSize(76, 32);
        toolbar->addWidget(b);
        *buttons[i] = b;
    }
    toolbar->addStretch();
    connect(spSkinButton1, &QPushButton::clicked, this, &Tuserfm::spSkinButton1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &Tuserfm::spSkinButton2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &Tuserfm::spSkinButton3Click);
    connect(spSkinButton4, &QPushButton::clicked, this, &Tuserfm::spSkinButton4Click);
    connect(spSkinButton5, &QPushButton::clicked, this, &Tuserfm::spSkinButton5Click);
    connect(spSkinButton6, &QPushButton::clicked, this, &Tuserfm::spSkinButton6Click);
    connect(spSkinButton7, &QPushButton::clicked, this, &Tuserfm::spSkinButton7Click);

    // The boxes of the current row.
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit2 = new QLineEdit(this);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit3 = new QLineEdit(this);
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    // textEdited fires only on typing, not on setText, so boxEdited starts an edit only from the
    // keyboard.
    for (QLineEdit *e : {DBEdit1, DBEdit2, DBEdit3}) {
        e->setMaxLength(50);
        e->setMinimumWidth(180);
        connect(e, &QLineEdit::textEdited, this, &Tuserfm::boxEdited);
    }
    // The code and name boxes start read-only, and only add or modify make them writable. The id
    // box is never made read-only here.
    setCodeAndNameWritable(false);
    // The id box takes the numeric keys, and Enter, which saves.
    FilterNumericKey::installOn(DBEdit3, true);
    // The pattern takes digits and dots only, and an empty box still passes.
    DBEdit3->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), DBEdit3));
    // Enter walks from code to name to id, and Enter in the id box saves.
    connect(DBEdit1, &QLineEdit::returnPressed, DBEdit2, qOverload<>(&QWidget::setFocus));
    connect(DBEdit2, &QLineEdit::returnPressed, DBEdit3, qOverload<>(&QWidget::setFocus));
    connect(DBEdit3, &QLineEdit::returnPressed, this, &Tuserfm::spSkinButton5Click);
    // Runs on every text change, including showRow's setText, so the super user's code box turns
    // read-only as soon as it is shown. The event filter runs it again on focus changes.
    connect(DBEdit1, &QLineEdit::textChanged, this, &Tuserfm::DBEdit1Guard);
    DBEdit1->installEventFilter(this);

    auto *boxes = new QGridLayout;
    boxes->setHorizontalSpacing(10);
    boxes->setVerticalSpacing(10);
    const char *labels[] = {"用户代号:", "用户姓名:", "用户ID"};
    QLineEdit *edits[] = {DBEdit1, DBEdit2, DBEdit3};
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(QString::fromUtf8(labels[i]), this);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        l->setBuddy(edits[i]);
        boxes->addWidget(l, i, 0);
        boxes->addWidget(edits[i], i, 1);
    }
    const char *hints[] = {"注：用户ID号不能有重复！", "admin用户是系统默认用户不能删除和更改，可以修改密码！",
                           "输入用户ID后请直接回车或点击上面的“保存”按钮"};
    for (int i = 0; i < 3; ++i) {
        auto *h = new QLabel(QString::fromUtf8(hints[i]), this);
        h->setObjectName(QStringLiteral("Label%1").arg(i + 4));
        QPalette pal = h->palette();
        pal.setColor(QPalette::WindowText, i == 1 ? QColor(0xc0, 0, 0) : QColor(0x1f, 0x4f, 0xbf));
        h->setPalette(pal);
        boxes->addWidget(h, i, 2);
    }
    boxes->setColumnMinimumWidth(2, 20);
    boxes->setColumnStretch(3, 1);
    auto *panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("GroupBox1"));
    panel->setLayout(boxes);

    // The grid: whole rows, no editing in place.
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_model = new db::TableModel(dbhouse().quserk,
                                 {{QStringLiteral("dm"), QStringLiteral("用户代码")},
                                  {QStringLiteral("loginuser"), QStringLiteral("用户姓名")},
                                  {QStringLiteral("userid"), QStringLiteral("用户ID")}},
                                 this);
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(26);
    DBGrid1->horizontalHeader()->setDefaultSectionSize(180);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Moves of the current row reach currentRowChanged as a row number. That method ignores them
    // while m_loading is set.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { currentRowChanged(current.row()); });
    connect(DBGrid1, &QTableView::clicked, this, &Tuserfm::DBGrid1CellClick);

    // The context menu.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("密码修改"));
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, this, &Tuserfm::N1Click);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addLayout(toolbar);
    layout->addWidget(panel);
    layout->addWidget(DBGrid1, 1);
    resize(760, 520);
}

Tuserfm::~Tuserfm() = default;

// All operators, the first one current, in the browse state.
void Tuserfm::FormShow()
{
    // A failure to open is shown by core::guarded. The boxes and grid are still reset afterwards.
    core::guarded([&] {
        m_ops.open();
    });
    setCodeAndNameWritable(false);
    reload(0);
}

void Tuserfm::closeEvent(QCloseEvent *event)
{
    // Closing the window drops any add or modification not yet saved.
    m_ops.cancel();
    event->accept();
}

bool Tuserfm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBEdit1 && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        DBEdit1Guard();
    return QWidget::eventFilter(watched, event);
}

// The code box of the super user cannot be typed into.
void Tuserfm::DBEdit1Guard()
{
    // An empty box keeps its read-only state, so the empty code box of a new row stays writable.
    // "admin" gives "ADMIN", which makes the box read-only.
    if (!DBEdit1->text().isEmpty())
        DBEdit1->setReadOnly(upperCode(DBEdit1->text()) == SuperUserUpper);
}

void Tuserfm::setCodeAndNameWritable(bool writable)
{
    DBEdit1->setReadOnly(!writable);
    DBEdit2->setReadOnly(!writable);
}

// Typing into a box of the current row starts its modification.
void Tuserfm::boxEdited()
{
    // No edit starts while showRow is filling the boxes or while one is already pending, an append
    // included.
    if (m_loading || m_ops.isPending())
        return;
    if (m_row >= 0 && m_row < m_ops.table().rowCount())
        m_ops.beginEdit(m_row);
}

void Tuserfm::currentRowChanged(int row)
{
    // Reselecting the same row neither cancels nor refills. reload sets m_row and m_loading before
    // it moves the selection.
    if (m_loading || row == m_row)
        return;
    // Moving to another row drops what was typed but not saved.
    if (m_ops.isPending())
        m_ops.cancel();
    m_row = row;
    showRow();
}

void Tuserfm::showRow()
{
    m_loading = true;
    const db::TableObject &t = m_ops.table();
    // While appending, all three boxes show empty instead of the row under the cursor.
    const bool hasRow = !m_ops.isAppending() && m_row >= 0 && m_row < t.rowCount();
    DBEdit1->setText(hasRow ? db::Query::textOf(t.valueAt(m_row, QStringLiteral("dm"))) : QString());
    DBEdit2->setText(hasRow ? db::Query::textOf(t.valueAt(m_row, QStringLiteral("loginuser"))) : QString());
    DBEdit3->setText(hasRow ? db::Query::textOf(t.valueAt(m_row, QStringLiteral("userid"))) : QString());
    m_loading = false;
}

void Tuserfm::reload(int row)
{
    const int rows = m_ops.table().rowCount();
    // The wanted row is clamped: with 3 rows, row 5 becomes 2, and with none m_row is -1 and no
    // current index is set. The model reload runs under m_loading so the selection changes it
    // causes are ignored, and showRow then fills the boxes once.
    m_row = rows > 0 ? qBound(0, row, rows - 1) : -1;
    m_loading = true;
    m_model->reload();
    if (m_row >= 0)
        DBGrid1->setCurrentIndex(m_model->index(m_row, 0));
    m_loading = false;
    showRow();
}

core::OperatorFields Tuserfm::fields() const
{
    return {DBEdit1->text(), DBEdit2->text(), DBEdit3->text()};
}

void Tuserfm::DBGrid1CellClick(const QModelIndex &index)
{
    const db::TableObject &t = m_ops.table();
    if (!t.isOpen() || t.rowCount() == 0 || !index.isValid())
        return;
    // Only a mouse click records the code. Keyboard moves change the boxes but not
    // vars().SelectedUserCode, which the modify and delete checks read.
    vars().SelectedUserCode = upperCode(db::Query::textOf(t.valueAt(index.row(), QStringLiteral("dm"))));
    DBEdit1->setReadOnly(vars().SelectedUserCode == SuperUserUpper);
}

// 新增
void Tuserfm::spSkinButton1Click()
{
    // Cleared so the super-user checks of modify and delete do not match while a new row is being
    // added.
    vars().SelectedUserCode.clear();
    setCodeAndNameWritable(true);
    m_ops.append();
    showRow();
    DBEdit1->setFocus();
}

// 修改
void Tuserfm::spSkinButton2Click()
{
    // Refused when either the shown code or the last clicked code is the super user. Otherwise the
    // boxes only become writable, and the edit itself starts on the first keystroke.
    if ((!DBEdit1->text().isEmpty() && upperCode(DBEdit1->text()) == SuperUserUpper)
        || vars().SelectedUserCode == SuperUserUpper) {
        DBEdit1->setReadOnly(true);
        core::ShowPrompt(SuperUserRefusal);
        return;
    }
    setCodeAndNameWritable(true);
}

// 删除
void Tuserfm::spSkinButton3Click()
{
    // Delete tests only the last clicked code, not the box text.
    if (vars().SelectedUserCode == SuperUserUpper) {
        DBEdit1->setReadOnly(true);
        core::ShowPrompt(SuperUserRefusal);
        return;
    }
    try {
        // The delete rules are checked before the question is asked, and the question defaults to
        // No.
        core::OperatorDelete result = m_ops.checkDelete();
        if (result != core::OperatorDelete::Allowed) {
            core::ShowPrompt(core::OperatorAdmin::messageFor(result));
            return;
        }
        if (core::showMessage(QStringLiteral("提示"), QStringLiteral("您确定要删除该记录吗？!"), core::PromptIcon::Question,
                              core::Yes | core::No, core::No)
            != core::Yes)
            return;
        // The row is kept so that reload can return near it. Deleting the last row selects the new
        // last one through the clamp.
        const int row = m_row;
        result = m_ops.remove(row);
        // Removing a row that was only being added writes nothing. The boxes go back to read-only
        // and show the current row.
        if (result == core::OperatorDelete::NewRowDropped) {
            setCodeAndNameWritable(false);
            showRow();
            return;
        }
        if (result != core::OperatorDelete::Deleted) {
            core::ShowPrompt(core::OperatorAdmin::messageFor(result));
            return;
        }
        setCodeAndNameWritable(false);
        reload(row);
    } catch (const db::DbError &e) {
        core::showDatabaseError(e);
    }
}

// 取消
void Tuserfm::spSkinButton4Click()
{
    setCodeAndNameWritable(false);
    m_ops.cancel();
    showRow();
}

// The message is shown first. The focus then goes to the box to correct, and a super-user or
// duplicate-code result drops the pending edit and refills the boxes.
void Tuserfm::report(core::OperatorSave result)
{
    core::ShowPrompt(core::OperatorAdmin::messageFor(result));
    switch (result) {
    case core::OperatorSave::EmptyCode:
        DBEdit1->setFocus();
        break;
    case core::OperatorSave::EmptyName:
        DBEdit2->setFocus();
        break;
    case core::OperatorSave::EmptyId:
    case core::OperatorSave::IdLength:
    case core::OperatorSave::DuplicateId:
        DBEdit3->setFocus();
        break;
    case core::OperatorSave::SuperUser:
        // The modification is dropped; the boxes show the stored row again.
        m_ops.cancel();
        setCodeAndNameWritable(false);
        DBEdit1->setReadOnly(true);
        showRow();
        break;
    case core::OperatorSave::DuplicateCode:
        m_ops.cancel();
        showRow();
        break;
    default:
        break;
    }
}

// 保存: the checks, the password box, then the row is written.
void Tuserfm::spSkinButton5Click()
{
    // The boxes are read once, so the check and the write see the same values.
    const core::OperatorFields typed = fields();
    try {
        core::OperatorSave result = m_ops.check(typed);
        if (result != core::OperatorSave::Saved) {
            report(result);
            return;
        }
        TDialogfm box(this);
        std::optional<QString> password;
        // A rejected password box leaves the password unset, and the save is still attempted with
        // it.
        if (box.exec() == QDialog::Accepted)
            password = box.Edit1->text();
        result = m_ops.save(typed, password);
        if (result != core::OperatorSave::Saved) {
            report(result);
            return;
        }
        setCodeAndNameWritable(false);
        // After a write the data is opened again and the first row becomes current, not the saved
        // one.
        m_ops.open();
        reload(0);
    } catch (const db::DbError &e) {
        core::showDatabaseError(e);
    }
}

// 密码修改: the old password must be right.
void Tuserfm::spSkinButton6Click()
{
    Tmmlr1_fm dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString oldPassword = dialog.oldPassword();
    const QString newPassword = dialog.newPassword();
    core::guarded([&] {
        // The password is changed for the code shown in the code box. The outcome's message is
        // shown whatever it is, and database errors go through core::guarded.
        const core::PasswordChange result = m_ops.changePassword(DBEdit1->text(), oldPassword, newPassword);
        core::ShowPrompt(core::OperatorAdmin::messageFor(result));
    });
}

// The context menu item does the same as the password button.
void Tuserfm::N1Click()
{
    spSkinButton6Click();
}

// 返回
void Tuserfm::spSkinButton7Click()
{
    core::closeChildWindow(this);
}
