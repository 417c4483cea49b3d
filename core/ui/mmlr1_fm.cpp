/*
 * Asks for an old password and a new one twice, each in a field of at most seven characters with
 * the numeric key filter. Enter with text moves from field to field and in the last one runs
 * acceptInput, which checks the fields in a fixed order, shows the first refusal and focuses its
 * field, or stores the old and new texts and accepts the dialog.
 */
#include "core/ui/mmlr1_fm.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/ui/numerickeyfilter.h"
#include "core/ui/widgetparts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

namespace {

// Every field takes digits and the point, up to seven, typed or pasted.
QLineEdit *passwordEdit(const QString &name, QWidget *parent)
{
    QLineEdit *e = core::newPasswordEdit(name, 150, parent);
    // Seven matches the limit that Label4 states.
    e->setMaxLength(7);
    return e;
}

bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

Tmmlr1_fm::Tmmlr1_fm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("mmlr1_fm"));
    setWindowTitle(QStringLiteral("密码录入框"));

    Label1 = core::control<QLabel>(this, QStringLiteral("Label1"), QStringLiteral("请输入你的旧密码:"));
    Edit1 = passwordEdit(QStringLiteral("Edit1"), this);
    Label3 = core::control<QLabel>(this, QStringLiteral("Label3"), QStringLiteral("请确认你的新密码:"));
    Edit2 = passwordEdit(QStringLiteral("Edit2"), this);
    Label2 = core::control<QLabel>(this, QStringLiteral("Label2"), QStringLiteral("请确认你的新密码:"));
    Edit3 = passwordEdit(QStringLiteral("Edit3"), this);
    Label1->setBuddy(Edit1);
    Label3->setBuddy(Edit2);
    Label2->setBuddy(Edit3);

    Label4 = core::control<QLabel>(this, QStringLiteral("Label4"), QStringLiteral("提示：密码为数字,且最长不超过7位！"));
    Label5 = core::control<QLabel>(this, QStringLiteral("Label5"), QStringLiteral("如果没有设置密码则使用系统默认密码"));
    core::paintRed(Label4);
    core::paintRed(Label5);

    BitBtn1 = core::control<QPushButton>(this, QStringLiteral("BitBtn1"), QStringLiteral("确定"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    core::layOutPasswordEntry(this, {{Label1, Edit1}, {Label3, Edit2}, {Label2, Edit3}}, {Label4, Label5}, BitBtn1,
                              StatusBar1, 10);

    // The numeric filter first, then this dialog's own: an event filter
    // installed later runs first, so Enter is seen here before the filter.
    for (QLineEdit *e : {Edit1, Edit2, Edit3}) {
        FilterNumericKey::installOn(e);
        e->installEventFilter(this);
    }
    connect(BitBtn1, &QPushButton::clicked, this, &Tmmlr1_fm::BitBtn1Click);

    // At least 330 pixels wide; the height is the size hint's, and the size is fixed.
    setFixedSize(sizeHint().expandedTo(QSize(330, 0)));
    core::centreOnScreen(this);
}

void Tmmlr1_fm::FormShow()
{
    Edit1->setFocus();
}

void Tmmlr1_fm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Edit1KeyPress, Edit2KeyPress, Edit3KeyPress: Enter with a text moves on, in
// Edit3 it runs the acceptance; Enter always ends with the filter's beep.
bool Tmmlr1_fm::eventFilter(QObject *watched, QEvent *event)
{
    // Only Enter in one of the three fields is handled here; every other event goes on as usual.
    if (!isEnter(event) || (watched != Edit1 && watched != Edit2 && watched != Edit3))
        return QDialog::eventFilter(watched, event);
    auto *edit = static_cast<QLineEdit *>(watched);
    // Enter in Edit3 runs the checks whatever its text; in Edit1 or Edit2 an empty field keeps the
    // focus. The beep and the consumed event follow in every case, even after the dialog accepted.
    if (edit == Edit3)
        acceptInput();
    else if (!edit->text().isEmpty())
        (edit == Edit1 ? Edit2 : Edit3)->setFocus();
    QApplication::beep();
    return true;
}

void Tmmlr1_fm::BitBtn1Click()
{
    acceptInput();
}

bool Tmmlr1_fm::acceptInput()
{
    struct Refusal {
        bool refused;
        const char *message;
        const char *title;
        QLineEdit *focus;
    };
    // Checked in this order, the first refusal wins: with Edit1 "1", Edit2 "123" and Edit3 "124"
    // only the fourth test refuses, showing its mismatch message and focusing Edit3.
    const Refusal tests[] = {
        {Edit1->text().isEmpty(), "请重输新密码！", "系统", Edit1},
        {Edit2->text().isEmpty(), "请输入新确认密码！", "系统", Edit2},
        {Edit3->text().isEmpty(), "请重输确认密码！", "IC工资卡系统", Edit3},
        {Edit2->text() != Edit3->text(), "新密码与确认密码不相符,请重输！", "IC工资卡系统", Edit3},
    };
    for (const Refusal &t : tests) {
        if (t.refused) {
            core::showMessage(QString::fromUtf8(t.title), QString::fromUtf8(t.message));
            t.focus->setFocus();
            return false;
        }
    }
    // Both texts are stored before accept(), so they are set once the dialog's exec returns
    // Accepted; Edit3 equals Edit2 here.
    m_old = Edit1->text();
    m_new = Edit3->text();
    accept();
    return true;
}
