// The back-office program.

#include "apps/ledrova/backofficewindows.h"
#include "core/context.h"
#include "core/ui/corewindows.h"
#include "core/dbhouse.h"
#include "core/ui/formmain.h"
#include "core/globalsettings.h"
#include "core/log.h"
#include "core/ui/guardedapplication.h"
#include "core/ui/widgetparts.h"
#include "core/ui/widgetservices.h"
#include "core/ui/dialogplacement.h"
#include "core/ui/windowmodule.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionToolBar>
#include <QTimer>

#include <cstdio>

namespace {

// --exit-at-login: the program quits as soon as both the main window and the
// login window over it have been painted, for the benchmark's start-up path.
// The login then runs without the main window's one-second pause, so that the
// path times the program's work.
class ExitAtLogin : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        m_mainPainted = m_mainPainted || watched->objectName() == QLatin1String("Formmain");
        m_loginPainted = m_loginPainted || watched->objectName() == QLatin1String("loginfm");
        if (m_mainPainted && m_loginPainted)
            QCoreApplication::exit(0);
        return false;
    }

private:
    bool m_mainPainted = false;
    bool m_loginPainted = false;
};

// Fusion, with two things drawn here:
// - the menu bar's extension arrows: Fusion reads them from image files, and
//   the first image read makes Qt load every image format plugin, before the
//   main window can show;
// - the main window's tool bar: a plain face with a shadow line towards the
//   workspace. Fusion fills it with a faint gradient, and the first gradient
//   over a few hundred lines makes Qt start a pool of painting threads.
class ProgramStyle : public QProxyStyle
{
public:
    ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionToolBar *>(option);
        if (element != CE_ToolBar || !bar || !widget || !qobject_cast<const QMainWindow *>(widget->parentWidget())) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const QRect r = option->rect;
        const QColor face = option->palette.window().color();
        painter->fillRect(r, face);
        // Opaque lines: solid fills take the painter's quick path.
        const QColor shadow = face.darker(130);
        switch (bar->toolBarArea) {
        case Qt::LeftToolBarArea: painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), shadow); break;
        case Qt::RightToolBarArea: painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), shadow); break;
        case Qt::BottomToolBarArea: painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), shadow); break;
        default: painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), shadow); break;
        }
    }

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(icon, option, widget);
        QPixmap arrows(16, 16);
        arrows.fill(Qt::transparent);
        QPainter p(&arrows);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(widget ? widget->palette().color(QPalette::ButtonText) : QColor(Qt::black), 1.5));
        if (icon == SP_ToolBarVerticalExtensionButton) {
            p.rotate(90);
            p.translate(0, -16);
        }
        for (const int x : {4, 9}) {
            p.drawLine(x, 4, x + 3, 8);
            p.drawLine(x + 3, 8, x, 12);
        }
        p.end();
        return QIcon(arrows);
    }
};

// --check-window-modules: loads the window modules and says whether each
// finds in the program all it needs, for the test run.
int checkWindowModules()
{
    QString errors;
    if (core::checkWindowModules(&errors))
        return 0;
    std::fputs(qPrintable(errors), stderr);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    core::GuardedApplication app(argc, argv);
    ExitAtLogin exitAtLogin;
    if (QCoreApplication::arguments().contains(QStringLiteral("--exit-at-login")))
        app.installEventFilter(&exitAtLogin);
    QApplication::setStyle(new ProgramStyle);
    // The texts are Chinese: the CJK font is the only family asked for (it
    // has Latin letters too). A second family in the list would make Qt look
    // up the system's whole fallback list for every font it loads, at once;
    // with one family that happens only for a character the font lacks, and
    // a missing family falls back to the system's sans-serif font. Text
    // is drawn unhinted: the CJK font carries no hints of its own, and the
    // automatic hinter would first scan every character of the font and then
    // work out each glyph's hints, which cost the start-up more than all else
    // the login window needs.
    QFont text = QApplication::font();
    text.setFamily(QStringLiteral("WenQuanYi Micro Hei"));
    text.setStyleHint(QFont::SansSerif);
    text.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(text);
    core::loadChineseTranslations();
    core::centreDialogsOnTheirWindows(app);
    QApplication::setWindowIcon(core::programIcon(QColor(0x4a, 0x6d, 0x8c)));

    core::startLogFile(QApplication::applicationFilePath());
    core::Context context;
    context.setSettings(std::make_unique<TGlobal>(TGlobal::iniFileNameFor(QApplication::applicationFilePath())));
    QApplication::setApplicationDisplayName(QStringLiteral("平板电脑点菜系统增强版后台管理"));
    core::MainWindowTerminator *terminator = core::installWidgetServices();

    ledrova::registerBackOfficeWindows();
    if (QCoreApplication::arguments().contains(QStringLiteral("--check-window-modules")))
        return checkWindowModules();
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
