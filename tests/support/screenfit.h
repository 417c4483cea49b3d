#pragma once
// The windows on a small screen: a child window opened in a main window the
// size of a small screen (1366 x 768, 1280 x 800) lies inside the area for
// child windows, its layout needs no more than that area, and every text of
// it can be read whole.

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

// The small screens the program is used on.
const QList<QSize> &smallScreens();

// Opens the registered child window of this class in a main window the size
// of each small screen and checks it; a window that does not fit fails the
// running test. A window that opens in its own size (not maximised) must
// show every column of its grids. Its texts are checked as by layoutFaults.
void checkFitsSmallScreen(const QString &windowClass);

// Shows a dialog on its own, as the program opens it, and checks that its
// size and the size its layout needs fit a 1366 x 768 screen and that its
// texts can be read (layoutFaults); closes it.
void checkDialogFitsSmallScreen(QWidget *dialog);

// What a person cannot read whole in a shown window, one line per fault: a
// label whose text runs into a neighbouring control, a label or button too
// narrow for its own text, a framed control of which only an edge shows (a
// stray line). Empty when every text is clear.
QStringList layoutFaults(const QWidget *window);

// Saves what the widget shows as <name>.png in the folder that the
// environment's RESTAURANT_TEST_SHOTS names, to look at by eye; does nothing
// without it.
void saveShot(QWidget *widget, const QString &name);

} // namespace testsupport
