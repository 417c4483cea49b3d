/*
 * Builds the password box shown before an opened table is cancelled and keeps its result. Each
 * showing empties the edit and clears the result. The confirm button sets the result only when the
 * typed text matches the stored table-cancel password, so the caller reads passwordOk() after
 * exec().
 */
#include "core/ui/formqxmm.h"
#include "core/context.h"
#include "core/globalsettings.h"
#include "core/passwordhash.h"
#include "core/ui/widgetparts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormqxmm::TFormqxmm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Formqxmm"));
    setWindowTitle(QStringLiteral("请输入密码"));
    // With no close button in the title bar, the box is left only through its two buttons or
    // Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Label1 = new QLabel(QStringLiteral("开台取消请输入密码："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = core::newPasswordEdit(QStringLiteral("Edit1"), 160, this);
    Label1->setBuddy(Edit1);

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);  // Enter in the edit confirms
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);

    // The hint reminds of the change but never shows a password.
    Label2 = new QLabel(QStringLiteral("提示：请及时更改默认的取消密码"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    core::paintRed(Label2);
    QFont f = Label2->font();
    f.setBold(true);
    Label2->setFont(f);

    core::layOutPasswordBox(this, Label1, Edit1, BitBtn1, BitBtn2, Label2);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormqxmm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormqxmm::BitBtn2Click);

    // The size is fixed and at least 320 pixels wide, so the box cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
    core::centreOnScreen(this);
}

void TFormqxmm::FormShow()
{
    // Reset on every showing, so a result from an earlier use of the same instance never carries
    // over.
    m_ok = false;
    Edit1->clear();
    Edit1->setFocus();
}

void TFormqxmm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormqxmm::BitBtn1Click()
{
    // On a wrong password the box stays open with the text selected, so the next typing replaces
    // it.
    if (!GlobalSettings().tableCancelPasswordMatches(Edit1->text())) {
        core::showPlain(QStringLiteral("取消密码不对！"));
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    m_ok = true;
    accept();
}

void TFormqxmm::BitBtn2Click()
{
    m_ok = false;
    reject();
}
