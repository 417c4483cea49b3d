// The tablet program: the waiter's menu, ordering and upload on a tablet.

#include "context.h"
#include "dbhouse.h"
#include "globalsettings.h"
#include "tabletmain.h"
#include "touchparts.h"
#include "widgetparts.h"
#include "widgetservices.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    core::loadChineseTranslations();
    app.setStyleSheet(tablet::touchStyleSheet());
    QApplication::setApplicationDisplayName(QStringLiteral("Zantrel平板电脑点菜系统"));

    core::Context context;
    context.setSettings(
        std::make_unique<TGlobal>(TGlobal::iniFileNameFor(QApplication::applicationFilePath()), true));
    core::MainWindowTerminator *terminator = core::installWidgetServices();

    tablet::TFormmain mainWindow(QApplication::applicationDirPath());
    terminator->setMainWindow(&mainWindow);
    context.setDataModule(std::make_unique<Tdbhouse>(GlobalSettings().connectionSettings()));

    core::showMaximisedOnScreen(&mainWindow);
    return app.exec();
    // Leaving main destroys the context, which saves the settings file.
}
