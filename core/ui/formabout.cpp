/*
 * Builds the about box: a large bold heading, a fixed information panel and a fixed credits panel
 * whose label Timer1 moves up one pixel per tick. fitCredits sizes the label at construction and
 * again once the box is shown. The timer starts in the constructor, starts again on show if it was
 * stopped, and stops on done() and on close.
 */
#include "core/ui/formabout.h"
#include "core/ui/widgetparts.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString SupplierName = QStringLiteral("Ledrova 开发组");
const QString FourBreaks = QStringLiteral("\n\n\n\n");
} // namespace

TFormabout::TFormabout(QWidget *parent, bool tabletProgram) : QDialog(parent)
{
    setObjectName(QStringLiteral("Formabout"));
    setWindowTitle(QStringLiteral("关于本软件"));

    // The chosen heading is reused as the first line of the information panel.
    Label7 = new QLabel(tabletProgram ? QStringLiteral("平板电脑点餐系统") : QStringLiteral("平板电脑点菜系统增强版"),
                        this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setAlignment(Qt::AlignCenter);
    QFont heading = Label7->font();
    // 1.6 times the inherited size: a 9 pt font becomes 14.4 pt.
    heading.setPointSizeF(heading.pointSizeF() * 1.6);
    heading.setBold(true);
    Label7->setFont(heading);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setFixedSize(211, 193);
    auto *info = new QLabel(Panel1);
    info->setObjectName(QStringLiteral("Label1"));
    info->setWordWrap(true);
    info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    info->setText(QStringLiteral("%1\n\n版本：%2\n\n提供：%3\n\n如有问题，请与供应商联系。")
                      .arg(Label7->text(), QStringLiteral("1.0"), SupplierName));
    auto *infoLayout = new QVBoxLayout(Panel1);
    infoLayout->setContentsMargins(10, 10, 10, 10);
    infoLayout->addWidget(info);

    // The credits label is placed by hand: it scrolls, so no layout holds it.
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setFrameShadow(QFrame::Sunken);
    Panel2->setFixedSize(239, 161);
    Label5 = new QLabel(Panel2);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label5->setWordWrap(true);
    Label5->setText(QStringLiteral("设计: ") + SupplierName + FourBreaks + QStringLiteral("开发: ") + SupplierName
                    + FourBreaks + QStringLiteral("谢谢使用！"));
    fitCredits();
    // Starting at 135 inside a panel 161 high, only the credits' first lines show at first.
    Label5->move(2, CreditsStartTop);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One pixel every 100 ms moves the credits ten pixels a second.
    Timer1->setInterval(100);

    auto *panels = new QHBoxLayout;
    panels->setSpacing(8);
    panels->addWidget(Panel1, 0, Qt::AlignTop);
    panels->addWidget(Panel2, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(Label7, 1);
    layout->addLayout(panels);

    connect(Timer1, &QTimer::timeout, this, &TFormabout::Timer1Timer);

    setFixedSize(470, 306);
    core::centreOnScreen(this);
    Timer1->start();
}

void TFormabout::Timer1Timer()
{
    // Example: with a label 300 high, the credits wrap once top drops below -330, 30 pixels after
    // their bottom edge passed the panel's top, and restart at 163, just below the panel.
    const int top = Label5->y() - 1;
    // The whole text has left the panel before it comes back in from below.
    if (top < -(Label5->height() + 30))
        Label5->move(Label5->x(), CreditsReentryTop);
    else
        Label5->move(Label5->x(), top);
}

void TFormabout::fitCredits()
{
    // Two pixels of margin on each side match the label's x of 2: 239 minus 4 gives 235.
    const int labelWidth = Panel2->width() - 4;
    // The label word-wraps, so heightForWidth gives the whole text's height at that width.
    Label5->resize(labelWidth, Label5->heightForWidth(labelWidth));
}

void TFormabout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The program's style sheet (the tablet's larger font) applies once the
    // box is shown: the credits' last line needs the height of that font.
    fitCredits();
    // A box shown again after done() or a close stopped the timer scrolls once more.
    if (!Timer1->isActive())
        Timer1->start();
}

void TFormabout::done(int result)
{
    // accept() and reject() end through done() without any close event, so the timer is stopped
    // here as well as in closeEvent.
    Timer1->stop();
    QDialog::done(result);
}

void TFormabout::closeEvent(QCloseEvent *event)
{
    Timer1->stop();
    QDialog::closeEvent(event);
}
