/*
 * Builds the password box and keeps the text that "确定" accepted in m_typed for typedText(). Each
 * show empties both m_typed and the edit; Enter in the edit only moves the focus to "确定"; an empty
 * edit refuses acceptance with a message; "返回" clears m_typed before rejecting.
 */
#include "core/ui/forminputbox.h"
#include "core/context.h"
#include "core/ui/widgetparts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForminputbox::TForminputbox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Forminputbox"));
    // The caption and the hint name no password: the stored one is a secret.
    setWindowTitle(QStringLiteral("请输入密码"));

    Label1 = new QLabel(QStringLiteral("请输入密码"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = core::newPasswordEdit(QStringLiteral("Edit1"), 180, this);
    Label1->setBuddy(Edit1);

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("返回"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Enter in the edit only moves to "确定"; Enter on a button presses it.
    BitBtn1->setAutoDefault(true);
    BitBtn2->setAutoDefault(true);

    Label2 = new QLabel(QStringLiteral("提示：密码不能为空"), this);
    Label2->setObjectName(QStringLiteral("Label2"));

    core::layOutPasswordBox(this, Label1, Edit1, BitBtn1, BitBtn2, Label2);

    Edit1->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, &TForminputbox::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForminputbox::BitBtn2Click);

    // Laid out at its own size, but never narrower than 300 pixels, and fixed.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
    core::centreOnScreen(this);
}

void TForminputbox::FormShow()
{
    // Cleared on every show, so closing the box by its frame after an earlier accepted show still
    // reads as cancelled.
    m_typed.clear();
    Edit1->clear();
    Edit1->setFocus();
}

void TForminputbox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Edit1KeyPress: Enter moves the focus to "确定".
bool TForminputbox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BitBtn1->setFocus();
            // Returning true swallows the Enter, so neither the edit nor the dialog's
            // default-button handling sees it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForminputbox::BitBtn1Click()
{
    // Empty text keeps the box open with a message and the focus back in the edit; m_typed stays
    // empty since the show.
    if (Edit1->text().isEmpty()) {
        core::showPlain(QStringLiteral("密码不能为空！"));
        Edit1->setFocus();
        return;
    }
    // Stored before accept(), so typedText() holds it once exec() has returned.
    m_typed = Edit1->text();
    accept();
}

void TForminputbox::BitBtn2Click()
{
    m_typed.clear();
    reject();
}
