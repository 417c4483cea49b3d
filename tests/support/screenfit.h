#pragma once
// The windows on a small screen: a child window opened in a main window the
// size of a 1366 x 768 screen lies inside the area for child windows, and its
// layout needs no more than that area.

#include <QString>

class QWidget;

namespace testsupport {

// Opens the registered child window of this class in such a main window and
// checks it; a window that does not fit fails the running test. A window
// that opens in its own size (not maximised) must show every column of its
// grids.
void checkFitsSmallScreen(const QString &windowClass);

// Shows a dialog on its own, as the program opens it, and checks that its
// size and the size its layout needs fit a 1366 x 768 screen; closes it.
void checkDialogFitsSmallScreen(QWidget *dialog);

} // namespace testsupport
