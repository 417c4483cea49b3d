/*
 * Catches any exception that escapes QApplication::notify, logs it with its receiver under the
 * restaurant.events category, and shows the user the text from messageFor; the event then counts
 * as unhandled.
 */
#include "core/ui/guardedapplication.h"
#include "core/context.h"
#include "core/db/query.h"

#include <QLoggingCategory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcEvents, "restaurant.events")

namespace core {

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        qCCritical(lcEvents) << "an event handler of" << receiver << "let an exception through:" << e.what();
        showPlain(messageFor(&e));
    } catch (...) {
        qCCritical(lcEvents) << "an event handler of" << receiver << "let an unknown exception through";
        showPlain(messageFor(nullptr));
    }
    return false;
}

QString GuardedApplication::messageFor(const std::exception *e)
{
    // An overflow_error gets the database's out-of-range message; any other exception, or a null
    // pointer from the catch-all, gets the general text with what() or "?".
    if (dynamic_cast<const std::overflow_error *>(e))
        return db::outOfRangeMessage();
    return QStringLiteral("程序出现意外错误，操作没有完成：%1").arg(e ? QString::fromUtf8(e->what()) : QStringLiteral("?"));
}

} // namespace core
