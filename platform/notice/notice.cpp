/*
 * A borderless tooltip-style frame with a title label over a word-wrapped text label, styled by
 * object name. showMessage fills both labels, grows the height to fit the text, places the frame
 * at the bottom right of its parent or of the primary screen, shows it and starts a single-shot
 * timer that closes it. A mouse press only emits clicked(); what follows is left to whoever is
 * connected.
 */
#include "platform/notice/notice.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

Notice::Notice(QWidget *parent) : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Notice"));
    // Showing the notice does not take focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setStyleSheet(QStringLiteral(
        "Notice { border: 1px solid #2d5f8a; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #f4f9ff, stop:1 #d3e6f8); }"
        "QLabel#NoticeTitle { color: white; font-weight: bold; padding: 3px 6px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3f7fba, stop:1 #2d5f8a); }"
        "QLabel#NoticeText { color: #13304d; padding: 4px 6px; }"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("NoticeTitle"));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("NoticeText"));
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_text, 1);
    m_timer.setSingleShot(true);
    // start() on a running QTimer restarts it, so a second showMessage() replaces the earlier
    // countdown.
    connect(&m_timer, &QTimer::timeout, this, &QWidget::close);
}

void Notice::showMessage(const QString &title, const QString &text, int seconds)
{
    m_title->setText(title);
    QString body = text;
    // Windows line breaks become single breaks before the label sees them.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setText(body);
    // The text decides the height when it needs more than the given size.
    const int needed = m_title->sizeHint().height() + m_text->heightForWidth(m_width - 2) + 12;
    resize(m_width, qMax(m_height, needed));
    // Runs after resize() because the position depends on the final width and height.
    place();
    show();
    raise();
    m_timer.start(seconds * 1000);
}

QString Notice::title() const
{
    return m_title->text();
}

QString Notice::text() const
{
    return m_text->text();
}

void Notice::place()
{
    QRect area;
    if (QWidget *p = parentWidget())
        area = QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
    else if (QScreen *s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    // The frame sits 8 pixels in from the right and bottom edges. On an available area of 1920 x
    // 1040 at the origin with a 140 x 150 notice, it goes to x 1771 and y 881.
    move(area.right() - width() - 8, area.bottom() - height() - 8);
}

void Notice::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    emit clicked();
}
