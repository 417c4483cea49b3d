#include "tests/support/screenfit.h"
#include "core/ui/formmain.h"
#include "core/ui/windowregistry.h"

#include <QMdiArea>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QTableView>
#include <QtTest>

namespace testsupport {

void checkFitsSmallScreen(const QString &windowClass)
{
    // The main window as a 1366 x 768 screen without a window manager shows it.
    TFormmain main;
    main.setLoginRunner([](TFormmain *) { return true; });  // the windows only, no login
    main.setGeometry(0, 0, 1366, 768);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QWidget *window = core::WindowRegistry::instance().open(windowClass, main.mdiArea());
    QVERIFY2(window, qPrintable(windowClass));
    auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    QVERIFY(frame);
    const QRect area = main.mdiArea()->viewport()->rect();
    QVERIFY2(area.contains(frame->geometry()),
             qPrintable(QStringLiteral("%1: %2 in %3x%4")
                            .arg(windowClass, QDebug::toString(frame->geometry()))
                            .arg(area.width())
                            .arg(area.height())));
    const QSize needed = frame->minimumSizeHint().expandedTo(frame->minimumSize());
    QVERIFY2(needed.width() <= area.width() && needed.height() <= area.height(),
             qPrintable(QStringLiteral("%1 needs %2").arg(windowClass, QDebug::toString(needed))));
    // A window that opens in its own size shows every column of its grids
    // without scrolling.
    if (!frame->isMaximized()) {
        QCoreApplication::processEvents();
        for (const QTableView *grid : window->findChildren<QTableView *>()) {
            if (!grid->isVisible())
                continue;
            const QHeaderView *header = grid->horizontalHeader();
            QVERIFY2(header->length() <= grid->viewport()->width() + 1,
                     qPrintable(QStringLiteral("%1: the columns of %2 need %3 of %4")
                                    .arg(windowClass, grid->objectName())
                                    .arg(header->length())
                                    .arg(grid->viewport()->width())));
        }
    }
    core::WindowRegistry::instance().reset();
}

void checkDialogFitsSmallScreen(QWidget *dialog)
{
    const QSize screen(1366, 768);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QString name = QString::fromLatin1(dialog->metaObject()->className());
    const QSize shown = dialog->frameGeometry().size();
    QVERIFY2(shown.width() <= screen.width() && shown.height() <= screen.height(),
             qPrintable(QStringLiteral("%1 shown at %2").arg(name, QDebug::toString(shown))));
    const QSize needed = dialog->minimumSizeHint().expandedTo(dialog->minimumSize());
    QVERIFY2(needed.width() <= screen.width() && needed.height() <= screen.height(),
             qPrintable(QStringLiteral("%1 needs %2").arg(name, QDebug::toString(needed))));
    dialog->close();
}

} // namespace testsupport
