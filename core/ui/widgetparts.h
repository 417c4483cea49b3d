#pragma once
// Small pieces the core's windows and dialogs are built from: named buttons
// and password edits, red hints, the layouts the password dialogs share, and
// placing a window in the middle of its screen.

#include <QList>
#include <QString>
#include <utility>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QWidget;

namespace core {

// A line edit with its object name that shows dots instead of the typed text.
QLineEdit *newPasswordEdit(const QString &name, int minimumWidth, QWidget *parent);

// Hints and warnings in red.
void paintRed(QLabel *label);

// The one-line password boxes: the prompt and its edit in a row, the two
// buttons side by side in the middle below them, the hint at the bottom.
void layOutPasswordBox(QDialog *box, QLabel *prompt, QLineEdit *edit, QPushButton *ok, QPushButton *other,
                       QLabel *hint);

// The password entry boxes: the labelled fields one under the other, the
// notes under them, the button in the middle below, and the status bar along
// the bottom edge. `spacing` is the space between those parts.
void layOutPasswordEntry(QDialog *box, const QList<std::pair<QLabel *, QLineEdit *>> &fields,
                         const QList<QLabel *> &notes, QPushButton *button, QStatusBar *statusBar, int spacing);

// Moves the window to the middle of its screen: at once when it is shown,
// else when it is first shown, in the size its layout gives it then.
void centreOnScreen(QWidget *window);

// Shows the window maximised. Where no window manager acts on the request
// (a bare X server, a kiosk session), the window is given the available
// area of its screen itself.
void showMaximisedOnScreen(QWidget *window);

// Maximises the MDI frame a child window sits in; a window shown on its own
// (no frame) stays as it is. The main window has already placed the frame at
// ChildLeft/ChildTop. The frame keeps the room its layout needs (see
// keepLayoutRoom).
void maximiseChildFrame(QWidget *window);

// Holds the MDI frame of a child window at no less than the size its layout
// needs, within the main window's area, growing it now if it is smaller. A
// child window is no top-level window, so its layout does not hold the frame
// at that size by itself, and a frame made smaller (by the window's own
// designed size or by the user) draws its controls over each other.
void keepLayoutRoom(QWidget *window);

} // namespace core
