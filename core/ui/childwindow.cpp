/*
 * Places a ChildWindow's MDI frame once, on first show: maximised, or moved to the ChildLeft and
 * ChildTop corner taken from vars().
 */
#include "core/ui/childwindow.h"
#include "core/context.h"
#include "core/ui/widgetparts.h"

namespace core {

ChildWindow::ChildWindow(QWidget *parent, Placement placement) : ShownOnce<QWidget>(parent), m_placement(placement)
{
}

void ChildWindow::placeWindow()
{
    if (m_placement == Placement::Maximised)
        maximiseChildFrame(this);
    else
        placeAtChildCorner(this);
}

void placeAtChildCorner(QWidget *window)
{
    // A window without a parent frame is not moved, but it still keeps its layout room.
    if (QWidget *frame = window->parentWidget())
        frame->move(::vars().ChildLeft, ::vars().ChildTop);
    keepLayoutRoom(window);
}

} // namespace core
