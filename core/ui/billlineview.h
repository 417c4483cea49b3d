#pragma once
// The door through which a window opens the lines of a settled bill (the
// member consumption query opens the bill of a card payment). The window
// that shows settled bills installs itself here; until one is installed,
// showBillLines() answers false and the caller shows the lines its own way.

#include <QString>
#include <functional>

class QWidget;

namespace core {

// Shows the lines of the settled bill with this serial (reallsh), modally.
using BillLineViewer = std::function<void(const QString &billSerial, QWidget *parent)>;

inline BillLineViewer &billLineViewer()
{
    static BillLineViewer viewer;
    return viewer;
}

// Installs the viewer; an empty function removes it.
inline void setBillLineViewer(BillLineViewer viewer) { billLineViewer() = std::move(viewer); }

// Opens the lines through the installed viewer; false when there is none.
inline bool showBillLines(const QString &billSerial, QWidget *parent)
{
    if (!billLineViewer())
        return false;
    billLineViewer()(billSerial, parent);
    return true;
}

} // namespace core
