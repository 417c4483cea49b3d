/*
 * Builds the numeric password dialog: a seven-character password edit, two buttons and a red hint,
 * laid out by the shared password-box helper. A filter on the edit lets Enter on typed text press
 * "确定", and every other key passes on to the numeric key filter; each button only closes the
 * dialog, one with accept and one with reject.
 */
#include "core/ui/dialogfm.h"
#include "core/ui/numerickeyfilter.h"
#include "core/ui/widgetparts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TDialogfm::TDialogfm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Dialogfm"));
    setWindowTitle(QStringLiteral("对话输入框"));

    l1 = new QLabel(QStringLiteral("请输入密码"), this);
    l1->setObjectName(QStringLiteral("l1"));
    Edit1 = core::newPasswordEdit(QStringLiteral("Edit1"), 160, this);
    // Seven matches the longest password the red hint below allows.
    Edit1->setMaxLength(7);
    l1->setBuddy(Edit1);

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    Label1 = new QLabel(QStringLiteral("提示：密码为数字,且最长不超过7位！"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    core::paintRed(Label1);

    core::layOutPasswordBox(this, l1, Edit1, BitBtn1, BitBtn2, Label1);

    // Filters run newest first: the dialog sees Enter before the numeric filter.
    FilterNumericKey::installOn(Edit1);
    Edit1->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, &TDialogfm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TDialogfm::BitBtn2Click);

    // The layout's own size, but never narrower than 300 pixels, fixed so the dialog cannot be
    // resized.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
    core::centreOnScreen(this);
    Edit1->setFocus();
}

void TDialogfm::BitBtn1Click() { accept(); }
void TDialogfm::BitBtn2Click() { reject(); }

bool TDialogfm::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the edit are judged; a true result swallows the key, a false one lets it
    // travel on to the numeric filter.
    if (watched == Edit1 && event->type() == QEvent::KeyPress)
        return Edit1KeyPress(static_cast<QKeyEvent *>(event));
    return QDialog::eventFilter(watched, event);
}

// Enter with a typed text confirms; every other key, Enter on an empty edit
// included, goes on to the numeric key filter.
bool TDialogfm::Edit1KeyPress(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !Edit1->text().isEmpty()) {
        // click() rather than accept(), so the clicked signal runs BitBtn1Click exactly as a real
        // press would.
        BitBtn1->click();
        return true;
    }
    return false;
}
