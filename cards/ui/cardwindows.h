#pragma once
// The member-card windows: registered with the window registry so that the
// main window's commands open them; and the small pieces they share.

#include <QString>

class QWidget;

namespace cards {

// Registers the card-types, card-issue and recharge windows.
void registerCardWindows();

// Asks for a text in a small modal box (the reprints ask for a number).
// Empty when cancelled.
QString askText(QWidget *parent, const QString &title, const QString &prompt);

// Opens the help file at a topic; says so when there is none.
void showHelp(int context);

// Closes an MDI child through its frame.
void closeChild(QWidget *window);

} // namespace cards
