#include "mmlr1_fm.h"
#include "context.h"
#include "numerickeyfilter.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

QLineEdit *passwordEdit(const QString &name, int maxLength, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(maxLength);
    e->setMinimumWidth(150);
    // Pasted text is held to the characters the keys may type.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
    return e;
}

QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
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

    Label1 = label(QStringLiteral("Label1"), QStringLiteral("请输入你的旧密码:"), this);
    Edit1 = passwordEdit(QStringLiteral("Edit1"), 7, this);
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("请确认你的新密码:"), this);
    Edit2 = passwordEdit(QStringLiteral("Edit2"), 7, this);
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("请确认你的新密码:"), this);
    Edit3 = passwordEdit(QStringLiteral("Edit3"), 7, this);
    Label1->setBuddy(Edit1);
    Label3->setBuddy(Edit2);
    Label2->setBuddy(Edit3);

    Label4 = label(QStringLiteral("Label4"), QStringLiteral("提示：密码为数字,且最长不超过7位！"), this);
    Label5 = label(QStringLiteral("Label5"), QStringLiteral("如果没有设置密码则使用系统默认密码"), this);
    for (QLabel *hint : {Label4, Label5}) {
        QPalette pal = hint->palette();
        pal.setColor(QPalette::WindowText, Qt::red);
        hint->setPalette(pal);
    }

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto *form = new QFormLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);
    form->addRow(Label1, Edit1);
    form->addRow(Label3, Edit2);
    form->addRow(Label2, Edit3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 18, 20, 8);
    body->setSpacing(10);
    body->addLayout(form);
    body->addWidget(Label4);
    body->addWidget(Label5);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(body);
    layout->addWidget(StatusBar1);

    // The numeric filter first, then this dialog's own: an event filter
    // installed later runs first, so Enter is seen here before the filter.
    for (QLineEdit *e : {Edit1, Edit2, Edit3}) {
        FilterNumericKey::installOn(e);
        e->installEventFilter(this);
    }
    connect(BitBtn1, &QPushButton::clicked, this, &Tmmlr1_fm::BitBtn1Click);

    setFixedSize(sizeHint().expandedTo(QSize(330, 0)));
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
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
    if (!isEnter(event) || (watched != Edit1 && watched != Edit2 && watched != Edit3))
        return QDialog::eventFilter(watched, event);
    auto *edit = static_cast<QLineEdit *>(watched);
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
    vars().PasswordEntered = Edit1->text();
    vars().PasswordConfirmed = Edit3->text();
    accept();
    return true;
}
