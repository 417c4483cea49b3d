#pragma once
// The programs' application object: the last guard around every event
// handler. An exception that a handler let through (an amount beyond the
// range of Money, a failure nobody expected) is logged and told to the user
// through the prompt service, and the program goes on; the handler's
// transaction guards have rolled back on the way out. Handlers still answer
// their own refusals: this guard is for what they did not foresee.
//
//     int main(int argc, char *argv[])
//     {
//         core::GuardedApplication app(argc, argv);
//         ...
//         return app.exec();
//     }

#include <QApplication>
#include <exception>

namespace core {

class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

    bool notify(QObject *receiver, QEvent *event) override;

    // What the user is told about an exception that escaped a handler.
    static QString messageFor(const std::exception *e);
};

} // namespace core
