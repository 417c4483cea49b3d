#pragma once
// The one way the windows make their controls. Each control carries its
// component name as objectName (the handlers, the rights and the tests find
// it by that name); a Look says what differs from Qt's defaults:
//
//     BitBtn1 = core::control<QPushButton>(this, u"BitBtn1"_s, u"确定"_s);
//     Edit1 = core::control<QLineEdit>(this, u"Edit1"_s, {}, {.readOnly = true});
//     spSkinButton1 = core::control<QPushButton>(this, u"spSkinButton1"_s, u"查询"_s, core::ListButton);
//
// Buttons are never pressed by Enter in another control (no auto-default).

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSize>
#include <QString>

#include <functional>
#include <type_traits>

namespace core {

struct Look {
    QSize minimumSize;             // a side of 0 is left as it is
    bool readOnly = false;         // edits: read-only, on a pale background
    Qt::Alignment alignment = {};  // labels and edits: where the text stands (left as it is when empty)
    QString tone;                  // buttons: the "tone" a program's style sheet colours them by
    QWidget *buddy = nullptr;      // labels: the control the label names
};

// The buttons of the list windows (items, stock, the cashier's desk).
inline const Look ListButton{.minimumSize = QSize(84, 32)};

// Read-only, on a pale background.
void showReadOnly(QLineEdit *edit);

// What a pick list shows while it has no entries: where they are set up (a
// new database has no waiters, card types, units or sub-categories).
void hintWhenEmpty(QComboBox *box, const QString &hint);

// A pick list whose entries a read of the database gives. While it has none
// it shows where they are set up, or, when the read failed, that error: the
// entries exist but were not read. After a failed read, opening the list
// reads again.
//
//     ComboBox1 = new ReadPickList(this);
//     ComboBox1->setReader([] { return cards::CardTypes(dbhouse().adoacccon).names(); },
//                          u"在 会员卡管理→会员类型设置 中设置"_s);
//     ComboBox1->read();   // on showing the window
class ReadPickList : public QComboBox
{
public:
    explicit ReadPickList(QWidget *parent = nullptr) : QComboBox(parent) {}

    // read may throw db::DbError; emptyHint is shown while a read gave nothing.
    void setReader(std::function<QStringList()> read, const QString &emptyHint);
    // Fills the list anew with nothing chosen, without a change signal; false
    // when the read failed (its error shown and kept as the hint).
    bool read();
    bool readFailed() const { return !m_readError.isEmpty(); }

protected:
    void showPopup() override;

private:
    std::function<QStringList()> m_read;
    QString m_emptyHint;
    QString m_readError;
};

template <class Control>
Control *control(QWidget *parent, const QString &name, const QString &text = {}, const Look &look = {})
{
    auto *c = new Control(parent);
    c->setObjectName(name);
    if constexpr (requires { c->setText(text); }) {
        if (!text.isEmpty())
            c->setText(text);
    }
    if constexpr (std::is_base_of_v<QPushButton, Control>) {
        c->setAutoDefault(false);
        if (!look.tone.isEmpty())
            c->setProperty("tone", look.tone);
    }
    if constexpr (std::is_base_of_v<QLineEdit, Control>) {
        if (look.readOnly)
            showReadOnly(c);
    }
    if constexpr (std::is_base_of_v<QLabel, Control>) {
        if (look.buddy)
            c->setBuddy(look.buddy);
    }
    if constexpr (requires { c->setAlignment(look.alignment); }) {
        if (look.alignment)
            c->setAlignment(look.alignment);
    }
    if (look.minimumSize.width() > 0)
        c->setMinimumWidth(look.minimumSize.width());
    if (look.minimumSize.height() > 0)
        c->setMinimumHeight(look.minimumSize.height());
    return c;
}

} // namespace core
