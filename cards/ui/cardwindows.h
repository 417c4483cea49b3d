#pragma once
// The member-card windows: registered with the window registry so that the
// main window's commands open them; and the small pieces they share.

#include "core/services.h"

#include <QString>

class NumberEdit;
class QAction;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace cards {

// Registers the card windows: types, issue, recharge, loss, reissue, password
// change, refund, the card queries, points and the members' consumption.
void registerCardWindows();

// Asks for a text in a small modal box (the reprints ask for a number).
// Empty when cancelled.
QString askText(QWidget *parent, const QString &title, const QString &prompt);

// How a card window answers a refusal: a message box with this title and
// icon (no title: a plain message box), then the focus to a field (a number
// field with its text selected, to be typed over).
struct Answer {
    QString title;
    core::PromptIcon icon = core::PromptIcon::Information;
    QWidget *focus = nullptr;
};
void answer(const QString &text, const Answer &how);

// The layout the card-issue and recharge windows share: labelled fields, two
// pairs to a row, in a titled panel; a centred row of buttons under it; and
// the pop-up menu with "重打凭证".
class CardFormLayout
{
public:
    CardFormLayout(QWidget *form, const QString &panelTitle);

    // A field with its component name; numeric fields take the numeric keys
    // and Enter, and pasted text is held to digits and the point.
    QLineEdit *edit(const QString &name, int maxLength = 0, bool numeric = false, bool readOnly = false);
    // An amount field, read as a number; Enter reaches it. A refused paste
    // shows the message.
    NumberEdit *amount(const QString &name, const QString &refusal);
    // A label, right-aligned, for a field at a row; pair 0 is on the left, 1 on the right.
    QLabel *place(int row, int pair, const char *labelName, const QString &text, QWidget *field);
    QLabel *place(int row, int pair, const char *labelName, const QString &text, QWidget *buddy,
                  QHBoxLayout *fieldRow);
    // A widget in the field column of the left pair, without label.
    void placeAlone(int row, QWidget *widget);
    // A button at the end of the button row.
    QPushButton *button(const char *name, const QString &text);
    // The pop-up menu PopupMenu1 with N1 "重打凭证".
    QAction *reprintMenu(QMenu **menu);
    // Lays the panel and the buttons out on the form and gives it its size.
    void finish(int width, int height);

private:
    QWidget *m_form;
    QString m_title;
    QGridLayout *m_grid;
    QHBoxLayout *m_buttons;
};

} // namespace cards
