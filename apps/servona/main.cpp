// The tablet program: the waiter's menu, ordering and upload on a tablet.

#include "core/context.h"
#include "core/dbhouse.h"
#include "core/globalsettings.h"
#include "core/log.h"
#include "tablet/ui/tabletmain.h"
#include "tablet/ui/touchparts.h"
#include "core/ui/guardedapplication.h"
#include "core/ui/widgetparts.h"
#include "core/ui/widgetservices.h"
#include "core/ui/dialogplacement.h"

#include <QApplication>
#include <QColor>
#include <QStyleFactory>

// Sets up the whole application (style, translations, dialog placement, icon, style sheet, name)
// before the log, the settings and the main window are made.
int main(int argc, char *argv[])
{
    core::GuardedApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    core::loadChineseTranslations();
    core::centreDialogsOnTheirWindows(app);
    QApplication::setWindowIcon(core::programIcon(QColor(0x3a, 0x8c, 0x5c)));
    // The touch style sheet applies to every widget of the application, on top of the Fusion style
    // set above.
    app.setStyleSheet(tablet::touchStyleSheet());
    QApplication::setApplicationDisplayName(QStringLiteral("Zantrel平板电脑点菜系统"));

    core::startLogFile(QApplication::applicationFilePath());
    core::Context context;
    // The settings file is named from the executable's path; the context keeps it until main
    // returns.
    context.setSettings(
        std::make_unique<TGlobal>(TGlobal::iniFileNameFor(QApplication::applicationFilePath()), true));
    core::MainWindowTerminator *terminator = core::installWidgetServices();

    // The main window gets the program's folder, the same folder dbsetup uses for the tablet's
    // local file.
    tablet::TFormmain mainWindow(QApplication::applicationDirPath());
    terminator->setMainWindow(&mainWindow);
    // The data module's connection comes from the settings installed above, so those must be in
    // the context first.
    context.setDataModule(std::make_unique<Tdbhouse>(GlobalSettings().connectionSettings()));

    core::showMaximisedOnScreen(&mainWindow);
    return app.exec();
    // Leaving main destroys the context, which saves the settings file.
}
