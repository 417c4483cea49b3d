/*
 * The system-initialisation window. It shows one check box per DatabaseInitialisation group, a
 * cut-off date edit whose picker button appears only while the edit has focus, and a run button.
 * runButtonClick asks for confirmation, collects the checked groups in groups() order and checks
 * the date only when Consumption is among them. It then hands everything to m_init.run while a
 * wait window shows, and reports the outcome, which names the group that failed.
 */
#include "core/ui/csh.h"
#include "core/ui/controls.h"
#include "core/ui/windowregistry.h"
#include "core/ui/brdateform.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/db/dbtime.h"
#include "core/ui/tsfm.h"
#include "core/ui/widgetparts.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using core::DatabaseInitialisation;
using Group = DatabaseInitialisation::Group;

TFormcsh::TFormcsh(QWidget *parent) : QWidget(parent), m_init(dbhouse().adoacccon)
{
    setObjectName(QStringLiteral("Formcsh"));
    setWindowTitle(QStringLiteral("系统初始化"));

    auto *list = new QGroupBox(QStringLiteral("选择列表"), this);
    auto *grid = new QGridLayout(list);
    // slot counts only the shown boxes, so the hidden Other group leaves no gap; with two per row,
    // slots 0 and 1 fill row 0 and slots 2 and 3 fill row 1.
    int slot = 0;
    for (const DatabaseInitialisation::GroupInfo &g : DatabaseInitialisation::groups()) {
        auto *box = new QCheckBox(g.caption, list);
        box->setObjectName(g.checkBox);
        // Every group gets an entry, Other included, so the lookup in runButtonClick always finds
        // a box; Other's box stays hidden and unchecked, so that group is never chosen here.
        m_boxes.insert(int(g.group), box);
        if (g.group == Group::Other) {
            box->hide();  // resets flags of old tables; not offered
            continue;
        }
        grid->addWidget(box, slot / 2, slot % 2);
        ++slot;
    }
    m_boxes.value(int(Group::Consumption))->setChecked(true);

    Edit1 = new QLineEdit(list);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(10);
    // Ten characters, sized to fit a date shaped like 0000-00-00 plus a margin.
    Edit1->setFixedWidth(Edit1->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 20);
    Edit1->installEventFilter(this);
    BitBtn3 = core::control<QPushButton>(list, QStringLiteral("BitBtn3"), QStringLiteral("..."));
    BitBtn3->setFixedWidth(BitBtn3->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
    // The button keeps its space while hidden, so the date row does not shift when it appears.
    QSizePolicy keep = BitBtn3->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    BitBtn3->setSizePolicy(keep);
    BitBtn3->hide();
    connect(BitBtn3, &QPushButton::clicked, this, &TFormcsh::BitBtn3Click);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("此日期以前数据"), list));
    dateRow->addWidget(Edit1);
    dateRow->addWidget(BitBtn3);
    dateRow->addWidget(new QLabel(QStringLiteral("包括该天消费数据"), list));
    dateRow->addStretch();
    // The row goes below the last row of boxes: with five shown boxes, slot ends at 5 and (5+1)/2
    // gives row 3, after rows 0 to 2.
    grid->addLayout(dateRow, (slot + 1) / 2, 0, 1, 2);

    // Which card vouchers go: not offered, "所有" stays chosen.
    rb3 = new QRadioButton(QStringLiteral("所有"), list);
    rb3->setObjectName(QStringLiteral("rb3"));
    rb1 = new QRadioButton(QStringLiteral("会员卡"), list);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb2 = new QRadioButton(QStringLiteral("非会员卡"), list);
    rb2->setObjectName(QStringLiteral("rb2"));
    rb3->setChecked(true);
    for (QRadioButton *rb : {rb3, rb1, rb2})
        rb->hide();

    auto *warning = new QVBoxLayout;
    for (const QString &line : {QStringLiteral("注意："), QStringLiteral("系统如果被初始化，则原有的"),
                                QStringLiteral("数据将被清空，且不可恢复！")}) {
        auto *l = new QLabel(line, this);
        l->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
        warning->addWidget(l);
    }
    warning->addStretch();

    QPushButton *runButton = core::control<QPushButton>(this, QStringLiteral("runButton"), QStringLiteral("初始化"));
    QPushButton *closeButton = core::control<QPushButton>(this, QStringLiteral("closeButton"), QStringLiteral("返回"));
    connect(runButton, &QPushButton::clicked, this, &TFormcsh::runButtonClick);
    connect(closeButton, &QPushButton::clicked, this, &TFormcsh::closeButtonClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(runButton);
    buttons->addWidget(closeButton);

    auto *top = new QHBoxLayout;
    top->addWidget(list, 1);
    top->addLayout(warning);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // TFormcsh is a plain QWidget with no run-once show hook, so the date is filled here, once, at
    // construction.
    FormShow();
}

void TFormcsh::FormShow()
{
    Edit1->setText(core::today().toString(db::DateFormat));
}

bool TFormcsh::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1) {
        // Focus leaving for BitBtn3 itself keeps the button shown; otherwise pressing it would
        // hide it before the click arrives.
        if (event->type() == QEvent::FocusIn)
            BitBtn3->show();
        else if (event->type() == QEvent::FocusOut && QApplication::focusWidget() != BitBtn3)
            BitBtn3->hide();
    }
    return QWidget::eventFilter(watched, event);
}

void TFormcsh::BitBtn3Click()
{
    TBrDateForm picker(this);
    // The picker starts on the typed date when that parses, and on today otherwise.
    const QDate current = DatabaseInitialisation::parseDate(Edit1->text());
    if (current.isValid())
        picker.Calendar->setSelectedDate(current);
    if (picker.exec() == QDialog::Accepted)
        Edit1->setText(picker.SelectedDate().date().toString(db::DateFormat));
    // Hidden whatever the result, because the focus left the edit for the dialog.
    BitBtn3->hide();
}

void TFormcsh::runButtonClick()
{
    if (!core::askYesNo(QStringLiteral("您确定要初始化吗？"), QStringLiteral("提示")))
        return;
    QList<Group> chosen;
    for (const DatabaseInitialisation::GroupInfo &g : DatabaseInitialisation::groups()) {
        if (m_boxes.value(int(g.group))->isChecked())
            chosen << g.group;
    }
    // Stays a null date unless Consumption is chosen, since only that group uses the cut-off.
    QDate cutOff;
    if (chosen.contains(Group::Consumption)) {
        if (Edit1->text().trimmed().isEmpty()) {
            core::ShowPrompt(QStringLiteral("日期不能为空!"));
            Edit1->setFocus();
            return;
        }
        cutOff = DatabaseInitialisation::parseDate(Edit1->text());
        if (!cutOff.isValid()) {
            core::ShowPrompt(QStringLiteral("日期格式不对！"));
            Edit1->setFocus();
            return;
        }
    }
    const auto vouchers = rb1->isChecked()   ? DatabaseInitialisation::CardVouchers::MemberCards
                          : rb2->isChecked() ? DatabaseInitialisation::CardVouchers::NonMemberCards
                                             : DatabaseInitialisation::CardVouchers::All;

    // The run is synchronous, so the wait window is finished before any message box is shown.
    Ttsfm wait(this);
    wait.start(QStringLiteral("系统正在初始化数据库,请稍候..."));
    const DatabaseInitialisation::Outcome outcome = m_init.run(chosen, cutOff, vouchers);
    wait.finish();
    // On failure the message states that the failed group's data is unchanged and that the groups
    // after it were not run.
    if (!outcome.ok) {
        core::showMessage(QStringLiteral("系统提示"),
                          QStringLiteral("“%1”初始化失败，这一项的数据没有改动，后面的项目没有执行：\n%2")
                              .arg(DatabaseInitialisation::info(outcome.failedGroup).caption, outcome.error),
                          core::PromptIcon::Critical);
        return;
    }
    core::showMessage(QStringLiteral("系统提示"), QStringLiteral("系统初始化完毕!"), core::PromptIcon::Information);
}

void TFormcsh::closeButtonClick()
{
    core::closeChildWindow(this);
}
