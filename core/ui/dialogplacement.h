#pragma once
// Where a dialog opens. A dialog the program has not placed itself opens
// centred on the window it belongs to (its parent's window, else the active
// window), inside that window's screen. Qt centres a dialog before its layout
// has given it its size, so on a bare X server (no window manager to place
// it again) a dialog would open with its corner at the middle of the screen.

class QApplication;
class QColor;
class QIcon;

namespace core {

// Centres every dialog of the application on its window when it is first
// shown, unless the dialog was moved by the program.
void centreDialogsOnTheirWindows(QApplication &app);

// The programs' own window icon, drawn here (no picture file, no image
// plug-in): a plate with chopsticks on a tile of the given colour. Frames,
// the window menu of a maximised child window and task bars show it.
QIcon programIcon(const QColor &tile);

} // namespace core
