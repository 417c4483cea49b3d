#include "tests/support/modalhelper.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QTimer>

namespace testsupport {

ModalAnswer::ModalAnswer(std::function<void(QWidget *)> action) : m_answered(std::make_shared<bool>(false))
{
    std::weak_ptr<bool> answered = m_answered;
    // Polls from inside the dialog's own event loop; bounded so a missing
    // dialog cannot hang the test, and ended with the answer's scope.
    auto attempts = std::make_shared<int>(0);
    auto timer = new QTimer(qApp);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, answered, attempts] {
        const std::shared_ptr<bool> alive = answered.lock();
        QWidget *modal = alive ? QApplication::activeModalWidget() : nullptr;
        if (modal) {
            timer->stop();
            timer->deleteLater();
            *alive = true;
            action(modal);
        } else if (!alive || ++*attempts > 10000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

void type(QWidget *edit, const QString &text)
{
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(edit, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

} // namespace testsupport
