// The start-up benchmark's bare side shows the back office's first screen:
// the program's main window and login window and their stand-ins built from
// Qt's classes alone are shown on the same screen, and every visible widget
// of each (kind, place, size, text, font, colour) must be the same.

#include "bench/firstscreen.h"
#include "core/ui/formmain.h"
#include "core/ui/dialogplacement.h"
#include "core/ui/loginfm.h"
#include "core/ui/widgetparts.h"
#include "tests/support/testcontext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// The first of Qt's own classes the widget is (the program's windows are subclasses).
QString qtClass(const QWidget *w)
{
    const QMetaObject *m = w->metaObject();
    while (m->superClass() && !QByteArray(m->className()).startsWith('Q'))
        m = m->superClass();
    return QString::fromLatin1(m->className());
}

QString describe(const QWidget *w, const QWidget *window)
{
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    const QFont f = w->font();
    QString line = QStringLiteral("%1 %2,%3 %4x%5 font %6 %7%8 colour %9")
                       .arg(qtClass(w))
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height())
                       .arg(f.family())
                       .arg(f.pointSizeF())
                       .arg(f.bold() ? QStringLiteral(" bold") : QString())
                       .arg(w->palette().color(QPalette::WindowText).name());
    if (auto *label = qobject_cast<const QLabel *>(w))
        line += QStringLiteral(" text '%1' align %2").arg(label->text()).arg(int(label->alignment()));
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        line += QStringLiteral(" text '%1'").arg(button->text());
    if (auto *push = qobject_cast<const QPushButton *>(w))
        line += push->isDefault() ? QStringLiteral(" default") : QString();
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        line += QStringLiteral(" text '%1' echo %2").arg(edit->text()).arg(int(edit->echoMode()));
    if (auto *bar = qobject_cast<const QMenuBar *>(w)) {
        QStringList titles;
        for (const QAction *a : bar->actions())
            titles << a->text();
        line += QStringLiteral(" menus '%1'").arg(titles.join(u'|'));
    }
    if (auto *mdi = qobject_cast<const QMdiArea *>(w))
        line += QStringLiteral(" background %1").arg(mdi->background().color().name());
    return line;
}

// The window and each visible widget in it (not its other windows), sorted.
QStringList screenOf(const QWidget *window)
{
    QStringList lines{QStringLiteral("window '%1' %2x%3 flags %4 modal %5")
                          .arg(window->windowTitle())
                          .arg(window->width())
                          .arg(window->height())
                          .arg(int(window->windowFlags()))
                          .arg(window->isModal())};
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (w->isVisible() && w->window() == window)
            lines << describe(w, window);
    }
    lines.sort();
    return lines;
}

} // namespace

class TestFirstScreen : public QObject
{
    Q_OBJECT
private slots:
    void theBareSideShowsTheProgramsFirstScreen();
};

void TestFirstScreen::theBareSideShowsTheProgramsFirstScreen()
{
    testsupport::TestContext context(false);
    core::centreDialogsOnTheirWindows(*qApp);  // as the program does
    TFormmain program;
    core::showMaximisedOnScreen(&program);
    program.findChild<QTimer *>(QStringLiteral("Timer1"))->stop();  // no login of its own
    Tloginfm programLogin(&program);
    programLogin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&programLogin));

    const std::unique_ptr<QMainWindow> bare = firstscreen::mainWindow();
    firstscreen::showMaximised(*bare);
    const std::unique_ptr<QDialog> bareLogin = firstscreen::loginDialog(bare.get());
    bareLogin->show();
    QVERIFY(QTest::qWaitForWindowExposed(bareLogin.get()));

    QCOMPARE(screenOf(bare.get()), screenOf(&program));
    QCOMPARE(screenOf(bareLogin.get()), screenOf(&programLogin));
    // Both logins over the middle of their main windows: the program centres a
    // dialog's frame once shown, the bare side its size before, so they may
    // differ by the frame's margins (none without a window manager).
    const QPoint offset = (bareLogin->geometry().center() - bare->geometry().center())
                          - (programLogin.geometry().center() - program.geometry().center());
    QVERIFY2(offset.manhattanLength() <= 8, qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
}

QTEST_MAIN(TestFirstScreen)
#include "tst_firstscreen.moc"
