#pragma once
// A field that holds a number: an amount of money, a rate, a quantity, a
// count. It is read only as a number, never as its text:
//
//     Edit7 = new NumberEdit(this);
//     Edit7->setRefusalMessage(CardRecharge::messageFor(RechargeOutcome::BadCash));
//     request.cash = Edit7->numberText();   // the check parses it and names the field
//     const std::optional<Money> paid = Edit1->money();
//     ...on a refusal: Edit7->focusToRetype();
//
// What the field guarantees:
// - Its keys pass a character test: by default the numeric keys (digits, the
//   point, Backspace, Escape), or the field's own test (digits only). Any other
//   typed key, a blank or an invisible character (a zero-width space, a soft
//   hyphen) included, is dropped with the beep and marks the field: its number
//   is refused until the text is replaced whole (typed or pasted over the whole
//   text selected, emptied, or set by the program), so "3o0" never reads as
//   30, "1 2" never as 12. A key dropped over a selected text starts what
//   replaces it: ",5" typed over the offered "1" reads as no number, not 5.
//   A key typed with Ctrl and Alt held (as AltGr arrives) is a typed key too.
// - Undo and redo never bring back a text without its mark: once a key was
//   dropped they are refused (with the beep, and greyed in the context menu)
//   until the program sets the text again.
// - A maximum length (setMaxLength) refuses what does not fit, never cuts
//   it: a key beyond it is dropped and marks the field, a paste is refused
//   whole and marks it. A longer text the program sets stands as it is.
// - Full-width digits and the full-width or ideographic point ("０"-"９",
//   "．", "。"), typed, committed by an input method or pasted, stand for
//   "0"-"9" and "." where the field takes those keys. An input method's commit
//   with any other refused character is dropped whole and marks the field as a
//   dropped key does; its preedit does not stay behind.
// - A paste or drop is taken with the blanks and line breaks around it
//   trimmed ("270\n" gives 270); one with any other refused character is
//   refused whole, with the beep and the field's message, and marks the field
//   as a dropped key does: the offered "1" it was pasted over is not read.
// - Enter reaches the field (returnPressed) only when enterPasses is set.

#include "core/db/money.h"

#include <QLineEdit>
#include <functional>
#include <optional>

class KeyFilter;

class NumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    using CharacterTest = std::function<bool(QChar)>;

    // A field that takes the numeric keys.
    explicit NumberEdit(QWidget *parent = nullptr, bool enterPasses = false);
    // A field whose keys pass this test (Backspace is 8, Escape 27).
    NumberEdit(CharacterTest keys, QWidget *parent = nullptr, bool enterPasses = false);

    // The digits, Backspace and Escape: the keys of a field that takes whole numbers only.
    static bool isDigitKey(QChar key);
    // Every key: a field whose keys are not held to a test; its text is still
    // read only as a number.
    static bool isAnyKey(QChar) { return true; }

    void setKeys(CharacterTest keys) { m_keys = std::move(keys); }
    // The longest text the field takes (in place of QLineEdit's, which cuts
    // what does not fit).
    void setMaxLength(int length) { m_maxLength = length; }
    int maxLength() const { return m_maxLength; }
    void setEnterPasses(bool passes);
    // The field's own message, shown when a paste is refused.
    void setRefusalMessage(const QString &message) { m_refusalMessage = message; }
    QString refusalMessage() const { return m_refusalMessage; }

    // Nothing typed: the text is empty and no key was dropped.
    bool isBlank() const;
    // Whether a key was dropped since the text was last replaced whole.
    bool keyDropped() const { return m_keyDropped; }

    // The amount; none when the text is empty, no amount, or a key was dropped.
    std::optional<Money> money() const;
    // The number (quantities, rates); none likewise.
    std::optional<double> number() const;
    // The text for a check that parses it and answers with its own message:
    // the text as shown, or, when a key was dropped, the text followed by
    // DroppedKeyMark, which no number reads.
    QString numberText() const;
    static constexpr QChar DroppedKeyMark = QChar(0xFFFD);
    // The text with the keys dropped since it was last replaced whole where
    // they were typed, for a message that names what was typed ("3o0").
    QString typedText() const;

    // The text on the screen, for showing it elsewhere (and for tests); a
    // number is read through the readers above.
    QString shownText() const { return QLineEdit::text(); }
    // Takes another field's text with its dropped-key mark: a field that
    // follows another (the credit that takes the cash) refuses alike.
    void takeFrom(const NumberEdit &other);
    // After a refusal: the focus, with the text selected so that the next keys replace it.
    void focusToRetype();

    // The character a full-width digit or point stands for, or the character itself.
    static QChar asciiOf(QChar c);

signals:
    // A typed key or an input method's commit was dropped (after the beep).
    void keyRefused(QChar key);
    // A paste or drop was refused (after the beep; the message follows).
    void pasteRefused();
    // The field's number became refused (a key dropped, a paste refused):
    // what a window shows from the number is to be computed again.
    void numberRefused();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    using QLineEdit::text;

    class Guard;
    friend class Guard;

    bool takes(QChar c) const;
    bool hasRoomForOne() const;
    void keyWasDropped(QChar key);
    void markDropped(qsizetype at, const QString &typed);
    void refusePaste(qsizetype at, const QString &pasted);
    void textWasChanged(const QString &text);
    void moveDroppedKeys(const QString &before, const QString &after);

    CharacterTest m_keys;
    KeyFilter *m_filter = nullptr;
    QString m_refusalMessage;
    QString m_lastText;
    bool m_keyDropped = false;
    struct DroppedKey {
        qsizetype at;  // the place in the text shown where it was typed
        QString typed;  // a key, or a refused paste
    };
    QList<DroppedKey> m_droppedKeys;
    bool m_wholeSelected = false;
    // A key was dropped since the program last set the text: the edit's undo
    // history may hold a text that was marked.
    bool m_dropInHistory = false;
    int m_maxLength = 32767;
};
