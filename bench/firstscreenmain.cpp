// ledrova-first-screen: the bare side of the start-up path. Shows the back
// office's first screen built from Qt's own classes alone (bench/firstscreen.h):
// the maximised main window and, from its first turn of the event loop, the
// modal login window over it; quits once both have been painted, as the back
// office does with --exit-at-login. With --stay it stays open, to be looked at.

#include "bench/firstscreen.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

namespace {
class QuitWhenBothPainted : public QObject
{
public:
    explicit QuitWhenBothPainted(QObject *mainWindow) : m_mainWindow(mainWindow) {}
    void watchLogin(QObject *login) { m_login = login; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            m_mainPainted = m_mainPainted || watched == m_mainWindow;
            m_loginPainted = m_loginPainted || (m_login && watched == m_login);
            if (m_mainPainted && m_loginPainted)
                QCoreApplication::exit(0);
        }
        return false;
    }

private:
    QObject *m_mainWindow;
    QObject *m_login = nullptr;
    bool m_mainPainted = false;
    bool m_loginPainted = false;
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    firstscreen::applyLook(app);
    const std::unique_ptr<QMainWindow> window = firstscreen::mainWindow();
    QuitWhenBothPainted quit(window.get());
    if (!QCoreApplication::arguments().contains(QStringLiteral("--stay")))
        app.installEventFilter(&quit);
    firstscreen::showMaximised(*window);
    QTimer::singleShot(0, window.get(), [&] {
        const std::unique_ptr<QDialog> login = firstscreen::loginDialog(window.get());
        quit.watchLogin(login.get());
        login->exec();
    });
    return app.exec();
}
