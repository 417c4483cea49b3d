#pragma once
// A small frameless notice: a title bar and a few lines of text, shown at
// the bottom right of the screen (or of a given widget) for a number of
// seconds, then closed by itself. A click on it closes it at once.
//
//   Notice *n = new Notice(parent);
//   n->setSize(140, 150);
//   n->showMessage("Table A01", "line 1\r\nline 2", 4);

#include <QFrame>
#include <QTimer>

class QLabel;

class Notice : public QFrame
{
    Q_OBJECT
public:
    explicit Notice(QWidget *parent = nullptr);

    void setSize(int width, int height) { m_width = width; m_height = height; }
    // Shows the notice, or replaces the one shown, for `seconds`.
    void showMessage(const QString &title, const QString &text, int seconds);
    QString title() const;
    QString text() const;
    // The timer that closes the notice (tests fire it).
    QTimer &closeTimer() { return m_timer; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void place();

    QLabel *m_title;
    QLabel *m_text;
    QTimer m_timer;
    int m_width = 140;
    int m_height = 150;
};
