#include "core/ui/windowmodule.h"
#include "core/context.h"
#include "core/ui/windowregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QList>

namespace core {

namespace {

using WindowFactory = QWidget *(*)();

struct WindowModule {
    QString module;
    const char *factory;
};

QList<WindowModule> &registeredModules()
{
    static QList<WindowModule> modules;
    return modules;
}

QString modulePath(const QString &module)
{
    const QString file = module + QStringLiteral(".so");
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(file);
    if (QFileInfo::exists(beside))
        return beside;
    return QDir(QStringLiteral(RESTAURANT_MODULE_DIR)).filePath(file);
}

// The module's factory, or null with the loader's reason. Every symbol is
// bound at the load, so that one the program lacks fails here and not in the
// middle of the window. A loaded module stays loaded.
WindowFactory loadFactory(const WindowModule &entry, QString *error)
{
    QLibrary library(modulePath(entry.module));
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    const auto factory = reinterpret_cast<WindowFactory>(library.resolve(entry.factory));
    if (!factory)
        *error = library.errorString();
    return factory;
}

} // namespace

void registerWindowModule(const QString &windowClass, const QString &module, const char *factory)
{
    const WindowModule entry{module, factory};
    registeredModules().append(entry);
    WindowRegistry::instance().registerWindow(windowClass, [entry]() -> QWidget * {
        QString error;
        const WindowFactory make = loadFactory(entry, &error);
        if (!make) {
            showPlain(QStringLiteral("无法载入此功能的窗口：") + error);
            return nullptr;
        }
        return make();
    });
}

bool checkWindowModules(QString *errors)
{
    bool loaded = true;
    for (const WindowModule &entry : registeredModules()) {
        QString error;
        if (!loadFactory(entry, &error)) {
            errors->append(error + QLatin1Char('\n'));
            loaded = false;
        }
    }
    return loaded;
}

} // namespace core
