#pragma once
// The back office's first screen built from Qt's own classes alone, for the
// bare side of the start-up path: the maximised main window (menu bar, tool
// bar, status bar, the workspace's colour) and the modal login window over it,
// with the program's captions, fonts, sizes and colours, but none of its
// libraries, no database and no settings. tst_firstscreen holds it to the
// program's windows, so the two cannot drift apart.

#include <QString>
#include <memory>

class QApplication;
class QDialog;
class QMainWindow;
class QWidget;

namespace firstscreen {

// The program's style and its one text font.
void applyLook(QApplication &app);

std::unique_ptr<QMainWindow> mainWindow();
// Shows the main window maximised on its screen, as the program does.
void showMaximised(QMainWindow &window);
// The login window over the middle of the main window (shown already), its
// server's field showing the server a new settings file names.
std::unique_ptr<QDialog> loginDialog(QWidget *mainWindow);

} // namespace firstscreen
