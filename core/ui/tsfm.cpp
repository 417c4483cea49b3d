/*
 * A modeless wait box holding a blue, enlarged, word-wrapped message over a progress bar. start
 * sets the text, puts the bar into its busy state, shows and raises the box, and paints it before
 * the caller's work begins. finish puts the bar back to an empty still bar and closes the box.
 * Enter closes it and Escape is swallowed.
 */
#include "core/ui/tsfm.h"
#include "core/ui/widgetparts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

Ttsfm::Ttsfm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("tsfm"));
    setWindowTitle(QStringLiteral("信息提示框"));
    // A customized frame with only the title hint shows a title bar without close or other
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    Label1->setPalette(pal);
    QFont f = Label1->font();
    f.setPointSizeF(f.pointSizeF() * 1.2);
    Label1->setFont(f);

    // A busy bar stands in for the system's find-file animation.
    Animate1 = new QProgressBar(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setTextVisible(false);
    Animate1->setFixedHeight(14);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);
    layout->addWidget(Label1);
    layout->addWidget(Animate1);

    setAnimationActive(false);
    setFixedSize(380, 130);
    core::centreOnScreen(this);
}

void Ttsfm::setAnimationActive(bool active)
{
    m_active = active;
    if (active) {
        Animate1->setRange(0, 0);  // busy indicator
    } else {
        // A range of 0 to 1 at value 0 draws a still, empty bar instead of the busy animation.
        Animate1->setRange(0, 1);
        Animate1->setValue(0);
    }
}

void Ttsfm::start(const QString &message)
{
    Label1->setText(message);
    setAnimationActive(true);
    show();
    raise();
    repaint();
    // Pending paint and other events are handled here, while clicks and keys are left queued, so
    // the user cannot act on windows during the wait.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Ttsfm::finish()
{
    setAnimationActive(false);
    close();
}

void Ttsfm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        close();
        return;
    }
    // Escape does not close the box: it has no cancel button.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
