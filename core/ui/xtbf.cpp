/*
 * Builds the backup-and-restore window: one radio mode backs the database up into the folder in
 * Edit1, the other restores from the file in Edit2, and only a user that
 * core::BackupRestore::mayRestore accepts sees or may run the restore side. FormShow resets the
 * boxes, hides the restore controls from other users and selects the backup mode; the constructor
 * calls it once. Each action button checks the chosen mode, builds a core::BackupRestore on the
 * data module's connection and hands it to runWithWaitBox, which shows the wait box, reports the
 * outcome and ends the program when the connection could not be opened again.
 */
#include "core/ui/xtbf.h"
#include "core/ui/controls.h"
#include "core/ui/windowregistry.h"
#include "core/backup.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/ui/keyfilter.h"
#include "core/ui/tsfm.h"
#include "core/ui/widgetparts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The folder box takes letters, digits and Backspace from the keyboard; a
// folder with separators comes from the folder dialog.
bool isFolderKey(QChar c)
{
    // isLetterOrNumber accepts any Unicode letter or digit, so folder names typed in Chinese pass,
    // while '\', ':' and '.' are refused.
    return c.isLetterOrNumber() || c == QChar(8);
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #c00000;"));
    return l;
}

} // namespace

TFormxtbf::TFormxtbf(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Formxtbf"));
    setWindowTitle(QStringLiteral("数据备份与恢复"));

    RadioButton2 = new QRadioButton(QStringLiteral("备份到指定路径"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    KeyFilter::installOn(Edit1, isFolderKey);
    BitBtn4 = core::control<QPushButton>(this, QStringLiteral("BitBtn4"), QStringLiteral("..."));

    rb3 = new QRadioButton(QStringLiteral("数据恢复时需选择的源数据路径"), this);
    rb3->setObjectName(QStringLiteral("rb3"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // Edit2's focus events reach eventFilter below, which shows and hides the file button BitBtn5.
    Edit2->installEventFilter(this);
    BitBtn5 = core::control<QPushButton>(this, QStringLiteral("BitBtn5"), QStringLiteral("..."));
    // The hidden button keeps its place in the grid, so Edit2 does not widen and shrink each time
    // BitBtn5 shows or hides on focus.
    QSizePolicy keep = BitBtn5->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    BitBtn5->setSizePolicy(keep);
    BitBtn5->hide();
    for (QPushButton *b : {BitBtn4, BitBtn5})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
    for (QLineEdit *e : {Edit1, Edit2})
        e->setMinimumWidth(320);

    // The name of the backup file; not for editing.
    Edit3 = new QLineEdit(QStringLiteral("tovcat"), this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    // Hidden; spb1Click passes its text to backup as the file name.
    Edit3->hide();

    auto *modes = new QButtonGroup(this);
    modes->addButton(RadioButton2);
    modes->addButton(rb3);

    spb1 = core::control<QPushButton>(this, QStringLiteral("spb1"), QStringLiteral("备份"));
    spb2 = core::control<QPushButton>(this, QStringLiteral("spb2"), QStringLiteral("恢复"));
    spSkinButton3 = core::control<QPushButton>(this, QStringLiteral("spSkinButton3"), QStringLiteral("返回"));

    // Connected to clicked, not toggled, so a setChecked from code runs no handler; FormShow calls
    // RadioButton2Click itself.
    connect(RadioButton2, &QRadioButton::clicked, this, &TFormxtbf::RadioButton2Click);
    connect(rb3, &QRadioButton::clicked, this, &TFormxtbf::rb3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFormxtbf::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFormxtbf::BitBtn5Click);
    connect(spb1, &QPushButton::clicked, this, &TFormxtbf::spb1Click);
    connect(spb2, &QPushButton::clicked, this, &TFormxtbf::spb2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormxtbf::spSkinButton3Click);

    auto *grid = new QGridLayout;
    grid->addWidget(RadioButton2, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("路径:"), this), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(BitBtn4, 1, 2);
    grid->addWidget(rb3, 2, 0, 1, 3);
    grid->addWidget(Edit2, 3, 1);
    grid->addWidget(BitBtn5, 3, 2);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(spb1);
    buttons->addWidget(spb2);
    buttons->addWidget(spSkinButton3);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(note(QStringLiteral("提示：请由管理员在服务器电脑上进行备份！"), this));
    layout->addWidget(note(QStringLiteral("数据恢复时将覆盖现有数据，请谨慎使用！"), this));
    layout->addStretch();
    layout->addLayout(buttons);

    FormShow();
}

void TFormxtbf::FormShow()
{
    Edit1->clear();
    Edit2->clear();
    // Asked again at each FormShow for the current operator code; it decides whether spb2, rb3 and
    // Edit2 show at all.
    const bool superUser = core::BackupRestore::mayRestore(vars().CurrentUserCode);
    for (QWidget *w : {static_cast<QWidget *>(spb2), static_cast<QWidget *>(rb3), static_cast<QWidget *>(Edit2)})
        w->setVisible(superUser);
    BitBtn5->hide();
    // setChecked does not emit clicked, so the handler is called by hand to enable Edit1 and
    // disable Edit2.
    RadioButton2->setChecked(true);
    RadioButton2Click();
}

bool TFormxtbf::eventFilter(QObject *watched, QEvent *event)
{
    // The file button of the restore box shows while the box has the focus.
    if (watched == Edit2) {
        // mayRestore is asked again, so the file button never appears for other users; a FocusOut
        // that hands the focus to BitBtn5 keeps it shown until BitBtn5Click hides it.
        if (event->type() == QEvent::FocusIn && core::BackupRestore::mayRestore(vars().CurrentUserCode))
            BitBtn5->show();
        else if (event->type() == QEvent::FocusOut && QApplication::focusWidget() != BitBtn5)
            BitBtn5->hide();
    }
    return QWidget::eventFilter(watched, event);
}

void TFormxtbf::RadioButton2Click()
{
    Edit1->setEnabled(true);
    BitBtn4->setEnabled(true);
    // The disabled restore box cannot take the focus, so its file button stays hidden in backup
    // mode.
    Edit2->setEnabled(false);
    Edit1->setFocus();
}

void TFormxtbf::rb3Click()
{
    Edit2->setEnabled(true);
    // Focusing Edit2 runs eventFilter, which shows BitBtn5 for a user allowed to restore.
    Edit2->setFocus();
    Edit1->setEnabled(false);
    BitBtn4->setEnabled(false);
}

void TFormxtbf::BitBtn4Click()
{
    // The dialog starts at the typed folder, or at the home folder when the box is empty.
    const QString start = Edit1->text().isEmpty() ? QDir::homePath() : Edit1->text();
    const QString folder = core::Context::current().fileDialogs().existingDirectory(QStringLiteral("确定路径"), start);
    // An empty result leaves the box as it was; a chosen folder is shown with native separators,
    // so "C:/bak" appears as "C:\bak" on Windows.
    if (!folder.isEmpty())
        Edit1->setText(QDir::toNativeSeparators(folder));
}

void TFormxtbf::BitBtn5Click()
{
    // Starts in the folder of the current file: "/bak/db1" starts in "/bak".
    const QString start = Edit2->text().isEmpty() ? QDir::homePath() : QFileInfo(Edit2->text()).absolutePath();
    const QString file = core::Context::current().fileDialogs().openFileName(
        QStringLiteral("数据库备份与恢复"), start, QStringLiteral("数据库文件 (*);;备份文件 (*)"));
    if (!file.isEmpty())
        Edit2->setText(QDir::toNativeSeparators(file));
    // Hidden after every dialog, chosen or cancelled, since the focus may have stayed on BitBtn5
    // and no FocusOut of Edit2 would hide it.
    BitBtn5->hide();
}

namespace {
// Runs the work with the wait box showing once it starts, tells the outcome,
// and ends the program when its connection could not be opened again.
void runWithWaitBox(QWidget *owner, core::BackupRestore &work, const QString &waitText,
                    const std::function<core::BackupRestore::Outcome()> &run)
{
    Ttsfm wait(owner);
    // The wait box shows only once the work reports its start, so a run refused before it begins
    // shows none.
    work.onStart = [&wait, &waitText] { wait.start(waitText); };
    const core::BackupRestore::Outcome outcome = run();
    wait.finish();
    if (!outcome.message.isEmpty())
        core::showPlain(outcome.message);
    // A connection that could not be opened again is told after the outcome's own message and ends
    // the program with exit code 1.
    if (!outcome.reconnected) {
        core::showPlain(QStringLiteral("sql数据库连接不对！"));
        core::Context::current().terminator().terminate(1);
    }
}
} // namespace

void TFormxtbf::spb1Click()
{
    // Backup runs only in backup mode; the button itself shows for every user.
    if (!RadioButton2->isChecked()) {
        core::showPlain(QStringLiteral("请先选择“备份到指定路径”！"));
        return;
    }
    core::BackupRestore work(dbhouse().adoacccon, vars().CurrentUserCode, core::askingOperator());
    runWithWaitBox(this, work, QStringLiteral("系统正在进行数据备份,请稍候..."),
                   [&] { return work.backup(Edit1->text(), Edit3->text()); });
}

void TFormxtbf::spb2Click()
{
    // Checked again though spb2 is hidden from other users, so the restore does not run for them
    // whatever calls this slot.
    if (!core::BackupRestore::mayRestore(vars().CurrentUserCode)) {
        core::showPlain(QStringLiteral("您没有此操作权限"));
        return;
    }
    if (!rb3->isChecked()) {
        core::showPlain(QStringLiteral("请先选择“数据恢复时需选择的源数据路径”！"));
        return;
    }
    core::BackupRestore work(dbhouse().adoacccon, vars().CurrentUserCode, core::askingOperator());
    runWithWaitBox(this, work, QStringLiteral("系统正在进行数据恢复,请稍候..."),
                   [&] { return work.restore(Edit2->text()); });
}

void TFormxtbf::spSkinButton3Click()
{
    core::closeChildWindow(this);
}
