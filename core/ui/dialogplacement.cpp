/*
 * Installs one application-wide event filter that, on a dialog's first Show, centres it on its
 * owner window unless the program has already moved it, and draws the program icon in code. The
 * filter marks each dialog with a dynamic property, so later shows leave the dialog wherever it
 * then is.
 */
#include "core/ui/dialogplacement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace core {

namespace {

const char PlacedProperty[] = "restaurantDialogPlaced";

// The parent's top-level window wins; without a parent the active window counts unless it is the
// dialog itself, and null means the dialog centres on its screen.
QWidget *ownerWindow(const QDialog *dialog)
{
    if (QWidget *parent = dialog->parentWidget())
        return parent->window();
    QWidget *active = QApplication::activeWindow();
    return active && active != dialog ? active : nullptr;
}

void centreOnOwner(QDialog *dialog)
{
    const QWidget *owner = ownerWindow(dialog);
    QScreen *screen = owner ? owner->screen() : dialog->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // With no owner, the dialog centres on the screen's available area instead.
    const QRect around = owner ? owner->frameGeometry() : area;
    QRect placed(QPoint(0, 0), dialog->frameGeometry().size());
    placed.moveCenter(around.center());
    // Kept on the screen, its top-left corner first.
    placed.moveRight(qMin(placed.right(), area.right()));
    placed.moveBottom(qMin(placed.bottom(), area.bottom()));
    // Example: a 2000-pixel-wide dialog on an area from 0 to 1919 gets its left at -80 from the
    // right clamp, then moves to 0 here, overhanging on the right.
    placed.moveLeft(qMax(placed.left(), area.left()));
    placed.moveTop(qMax(placed.top(), area.top()));
    dialog->move(placed.topLeft());
}

class DialogPlacement : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter only watches: it returns false every time, so each event still reaches its
        // object.
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog || !dialog->isWindow() || dialog->property(PlacedProperty).toBool())
            return false;
        // Marked before placing, so any later Show of the same dialog is left where it is.
        dialog->setProperty(PlacedProperty, true);
        // Qt leaves WA_Moved unset after its own centring; set, the program
        // chose the place.
        if (!dialog->testAttribute(Qt::WA_Moved))
            centreOnOwner(dialog);
        return false;
    }
};

} // namespace

void centreDialogsOnTheirWindows(QApplication &app)
{
    app.installEventFilter(new DialogPlacement(&app));
}

QIcon programIcon(const QColor &tile)
{
    QIcon icon;
    for (const int side : {16, 32, 48}) {
        QPixmap picture(side, side);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        // u is a sixteenth of the side, so one drawing in 16-pixel units scales to all three
        // sizes.
        const qreal u = side / 16.0;
        p.setPen(Qt::NoPen);
        p.setBrush(tile);
        p.drawRoundedRect(QRectF(0, 0, side, side), 3 * u, 3 * u);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(2 * u, 4 * u, 10 * u, 10 * u));
        p.setBrush(tile.lighter(150));
        p.drawEllipse(QRectF(4.5 * u, 6.5 * u, 5 * u, 5 * u));
        p.setPen(QPen(QColor(0xf0, 0xc0, 0x60), 1.2 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11 * u, 2 * u), QPointF(14 * u, 13 * u));
        p.drawLine(QPointF(13 * u, 2 * u), QPointF(15 * u, 12 * u));
        p.end();
        // Each size is its own pixmap, letting QIcon pick the nearest one for each place it is
        // shown.
        icon.addPixmap(picture);
    }
    return icon;
}

} // namespace core
