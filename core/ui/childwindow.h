#pragma once
// The base of the program's windows: what a window does when it is first
// shown. A window's FormShow (its preparation: lists filled, dates set, the
// first control focused) runs once, the first time the window is shown,
// after the base class's own showEvent, so that a dialog has already placed
// itself. The MDI children of the main window build on ChildWindow:
//
//     class TFormxmcx : public core::ChildWindow
//     {
//         Q_OBJECT
//     public:
//         explicit TFormxmcx(QWidget *parent = nullptr);
//     public slots:
//         void FormShow() override;   // runs once, the frame already maximised
//     };
//
// A dialog or main window takes the same mechanism as ShownOnce<QDialog> or
// ShownOnce<QMainWindow>.

#include <QShowEvent>
#include <QWidget>

namespace core {

template <class Base>
class ShownOnce : public Base
{
public:
    using Base::Base;

    // The window's preparation, run once when it is first shown.
    virtual void FormShow() = 0;

protected:
    void showEvent(QShowEvent *event) override
    {
        Base::showEvent(event);
        if (m_shown)
            return;
        m_shown = true;
        placeWindow();
        FormShow();
    }

    // Where the window goes when it is first shown, before FormShow runs; by
    // default it stays where it is.
    virtual void placeWindow() {}

    // Whether the window has been shown (and FormShow has run).
    bool wasShown() const { return m_shown; }

private:
    bool m_shown = false;
};

// A child window of the main window. Its MDI frame is placed when the window
// is first shown: maximised, or at the main window's child corner
// (ChildLeft, ChildTop) in its own size. A window shown without a frame stays
// as it is.
class ChildWindow : public ShownOnce<QWidget>
{
public:
    enum class Placement { Maximised, AtChildCorner };

    explicit ChildWindow(QWidget *parent = nullptr, Placement placement = Placement::Maximised);

protected:
    void placeWindow() override;

private:
    Placement m_placement;
};

// Moves the MDI frame of window to the main window's child corner; the frame
// keeps the room its layout needs (keepLayoutRoom).
void placeAtChildCorner(QWidget *window);

} // namespace core
