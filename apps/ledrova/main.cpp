// The back-office program.

#include "cards/ui/cardwindows.h"
#include "checkout/ui/checkoutwindows.h"
#include "core/context.h"
#include "core/ui/corewindows.h"
#include "core/dbhouse.h"
#include "core/ui/formmain.h"
#include "core/globalsettings.h"
#include "tables/items/itemwindows.h"
#include "stock_reports/ui/stockwindows.h"
#include "tables/ui/tablewindows.h"
#include "core/ui/widgetparts.h"
#include "core/ui/widgetservices.h"

#include <QApplication>
#include <QEvent>
#include <QStyleFactory>
#include <QTimer>

namespace {

// --exit-at-login: the program quits as soon as the login window has been
// painted, for the benchmark's start-up path. The login then runs without the
// main window's one-second pause, so that the path times the program's work.
class ExitAtLogin : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("loginfm"))
            QCoreApplication::exit(0);
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ExitAtLogin exitAtLogin;
    if (QCoreApplication::arguments().contains(QStringLiteral("--exit-at-login")))
        app.installEventFilter(&exitAtLogin);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    core::loadChineseTranslations();

    core::Context context;
    context.setSettings(std::make_unique<TGlobal>(TGlobal::iniFileNameFor(QApplication::applicationFilePath())));
    QApplication::setApplicationDisplayName(QStringLiteral("平板电脑点菜系统增强版后台管理"));
    core::MainWindowTerminator *terminator = core::installWidgetServices();

    core::registerCoreWindows();
    cards::registerCardWindows();
    checkout::registerCheckoutWindows();
    tables::registerTableWindows();
    tables::registerItemWindows();
    stock::registerStockWindows();
    TFormmain mainWindow;
    terminator->setMainWindow(&mainWindow);
    context.setDataModule(std::make_unique<Tdbhouse>(GlobalSettings().connectionSettings()));
    core::KeptForms keptForms;

    if (QCoreApplication::arguments().contains(QStringLiteral("--exit-at-login")))
        mainWindow.findChild<QTimer *>(QStringLiteral("Timer1"))->setInterval(0);
    core::showMaximisedOnScreen(&mainWindow);
    return app.exec();
    // Leaving main destroys the context, which saves the settings file.
}
