/*
 * Builds the widgets and layouts the core's dialogs share, and places windows on their screen or
 * in their MDI frame. Both password layouts put their buttons in the middle through centredRow.
 * centreOnScreen moves a visible window at once, and otherwise leaves the move to a one-shot
 * filter that acts on the first Show event. maximiseChildFrame and keepLayoutRoom act only when
 * the window's parent is a QMdiSubWindow.
 */
#include "core/ui/widgetparts.h"

#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace core {

namespace {

// Equal stretches on both sides share the spare width, so the widgets sit in the middle; the
// caller's layout takes ownership of the returned row.
QHBoxLayout *centredRow(std::initializer_list<QWidget *> widgets)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *w : widgets)
        row->addWidget(w);
    row->addStretch();
    return row;
}

} // namespace

QLineEdit *newPasswordEdit(const QString &name, int minimumWidth, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    e->setMinimumWidth(minimumWidth);
    return e;
}

void paintRed(QLabel *label)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(pal);
}

void layOutPasswordBox(QDialog *box, QLabel *prompt, QLineEdit *edit, QPushButton *ok, QPushButton *other,
                       QLabel *hint)
{
    auto *row = new QHBoxLayout;
    row->addWidget(prompt);
    // Stretch factor 1 gives the edit all the width the prompt leaves.
    row->addWidget(edit, 1);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(12);
    layout->addLayout(row);
    layout->addLayout(centredRow({ok, other}));
    layout->addWidget(hint);
}

void layOutPasswordEntry(QDialog *box, const QList<std::pair<QLabel *, QLineEdit *>> &fields,
                         const QList<QLabel *> &notes, QPushButton *button, QStatusBar *statusBar, int spacing)
{
    auto *form = new QFormLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);
    for (const auto &[label, edit] : fields)
        form->addRow(label, edit);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 18, 20, 8);
    body->setSpacing(spacing);
    body->addLayout(form);
    for (QLabel *note : notes)
        body->addWidget(note);
    body->addLayout(centredRow({button}));
    auto *layout = new QVBoxLayout(box);
    // The outer layout has no margins, so the status bar reaches the dialog's edges; the margins
    // are on the inner body instead.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(body);
    layout->addWidget(statusBar);
}

namespace {

void moveToMiddleOfScreen(QWidget *window)
{
    if (QScreen *s = window->screen()) {
        // The rectangle has the frame's size, decoration included. For example, a 400x300 frame on
        // a 1920x1040 available area at the origin has its centre moved to (959, 519), which gives
        // a top-left of (760, 370).
        QRect placed(QPoint(0, 0), window->frameGeometry().size());
        placed.moveCenter(s->availableGeometry().center());
        window->move(placed.topLeft());
    }
}

// Centres its window when the window is shown: only then has the layout
// given it its size.
class CentreWhenShown : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            moveToMiddleOfScreen(static_cast<QWidget *>(watched));
            // After the first Show the filter removes and deletes itself, so later shows leave the
            // window where it is.
            watched->removeEventFilter(this);
            deleteLater();
        }
        // Returning false lets the window handle its Show event as usual.
        return false;
    }
};

} // namespace

void centreOnScreen(QWidget *window)
{
    // The program places this window: no one else moves it.
    window->setAttribute(Qt::WA_Moved);
    if (window->isVisible())
        moveToMiddleOfScreen(window);
    else
        window->installEventFilter(new CentreWhenShown(window));
}

void showMaximisedOnScreen(QWidget *window)
{
    // A window with no screen yet falls back to the primary screen; with no screen at all only
    // showMaximized is called.
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
}

void maximiseChildFrame(QWidget *window)
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        frame->showMaximized();
    keepLayoutRoom(window);
}

void keepLayoutRoom(QWidget *window)
{
    auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    if (!frame)
        return;
    // The frame's minimumSizeHint reflects what its layout needs. It is capped by the MDI area's
    // size, then kept at least as large as any minimum already set. For example, a need of 800x600
    // in a 700x900 area with no minimum gives 700x600.
    QSize needed = frame->minimumSizeHint();
    if (const QWidget *area = frame->parentWidget())
        needed = needed.boundedTo(area->size());
    frame->setMinimumSize(needed.expandedTo(frame->minimumSize()));
}

} // namespace core
