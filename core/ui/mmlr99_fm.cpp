/*
 * Asks for a new password twice and accepts only when both fields are filled and equal, keeping
 * the confirmed text for newPassword(). The constructor builds two six-character password fields,
 * an OK button and a status bar, and each show of the dialog puts the focus in the first field.
 * Enter in the first field moves on; Enter in the second and the button both run acceptFrom, which
 * differ only in the titles of their messages.
 */
#include "core/ui/mmlr99_fm.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/ui/numerickeyfilter.h"
#include "core/ui/widgetparts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

Tmmlr99_fm::Tmmlr99_fm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("mmlr99_fm"));
    setWindowTitle(QStringLiteral("密码录入框"));

    Label3 = new QLabel(QStringLiteral("请输入你的新密码:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Edit2 = core::newPasswordEdit(QStringLiteral("Edit2"), 150, this);
    Edit2->setMaxLength(6);
    Label2 = new QLabel(QStringLiteral("请确认你的新密码:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit3 = core::newPasswordEdit(QStringLiteral("Edit3"), 150, this);
    Edit3->setMaxLength(6);
    Label3->setBuddy(Edit2);
    Label2->setBuddy(Edit3);

    BitBtn1 = core::control<QPushButton>(this, QStringLiteral("BitBtn1"), QStringLiteral("确定"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    core::layOutPasswordEntry(this, {{Label3, Edit2}, {Label2, Edit3}}, {}, BitBtn1, StatusBar1, 12);

    // Only the new password is held to numeric keys; this dialog's own filter
    // is installed after it, so it sees Enter first.
    FilterNumericKey::installOn(Edit2);
    Edit2->installEventFilter(this);
    Edit3->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, &Tmmlr99_fm::BitBtn1Click);

    // The width is at least 320 pixels and the height follows the layout; the size is fixed, so
    // the user cannot resize the box.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

void Tmmlr99_fm::FormShow()
{
    Edit2->setFocus();
}

// Runs after the base show, so the focus lands in Edit2 each time the dialog appears.
void Tmmlr99_fm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Edit2KeyPress: Enter with a text moves to Edit3, then the numeric filter
// drops the key with its beep. Edit3KeyPress: Enter runs the acceptance.
bool Tmmlr99_fm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edit2) {
                if (!Edit2->text().isEmpty())
                    Edit3->setFocus();
                return false;  // on to the numeric filter
            }
            // Returning true consumes Enter here, so neither Edit3 nor the dialog's own key
            // handling sees it, and the acceptance runs once per key.
            if (watched == Edit3) {
                acceptFrom(true);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tmmlr99_fm::BitBtn1Click()
{
    acceptFrom(false);
}

void Tmmlr99_fm::acceptFrom(bool enterKey)
{
    struct Refusal {
        bool refused;
        const char *message;
        const char *enterTitle;
        const char *buttonTitle;
        QLineEdit *focus;
    };
    // Checked in order and the first refusal wins: with Edit2 "123" and Edit3 empty, the second
    // row shows its message and focuses Edit3. Two filled but different texts reach the third row.
    const Refusal tests[] = {
        {Edit2->text().isEmpty(), "请输入新确认密码！", "IC卡系统", "系统", Edit2},
        {Edit3->text().isEmpty(), "请重输确认密码！", "IC工资卡系统", "卡系统", Edit3},
        {Edit2->text() != Edit3->text(), "新密码与确认密码不相符,请重输！", "IC工资卡系统", "卡系统", Edit3},
    };
    for (const Refusal &t : tests) {
        if (t.refused) {
            core::showMessage(QString::fromUtf8(enterKey ? t.enterTitle : t.buttonTitle), QString::fromUtf8(t.message));
            t.focus->setFocus();
            return;
        }
    }
    // By now Edit3 equals Edit2, so either one gives the password; accept() ends exec() with
    // Accepted.
    m_password = Edit3->text();
    accept();
}
