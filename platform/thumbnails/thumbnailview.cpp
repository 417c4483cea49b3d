/*
 * Shows items as a wrapping grid of picture cards with captions. The view fixes icon mode, static
 * placement and uniform sizes. Its delegate draws each card as a rounded frame, coloured by
 * selection state with the view's frame colours. On the card come the decoration picture, scaled
 * and centred in a cell of the view's thumbnail size, an optional red top caption with a white
 * halo over the picture, and an elided display caption below it. Changing the thumbnail size
 * relays all items out; changing the colours only repaints.
 */
#include "platform/thumbnails/thumbnailview.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {
constexpr int CaptionHeight = 22;
constexpr int Margin = 6;
constexpr int FrameWidth = 3;
} // namespace

class ThumbnailView::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(ThumbnailView *view) : QStyledItemDelegate(view), m_view(view) {}

    // Every cell is the thumbnail plus margins and the caption: a 160×120 thumbnail gives 160 + 12
    // = 172 by 120 + 22 + 12 = 154.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        const QSize t = m_view->thumbnailSize();
        return {t.width() + 2 * Margin, t.height() + CaptionHeight + 2 * Margin};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool selected = option.state & QStyle::State_Selected;
        // Insets the frame by 2 px so neighbouring frames and their pen do not overlap.
        const QRectF cell = QRectF(option.rect).adjusted(2, 2, -2, -2);
        QPainterPath frame;
        frame.addRoundedRect(cell, 8, 8);
        // A selected card is filled with a much lighter shade of the selected frame colour.
        p->fillPath(frame, selected ? m_view->selectedFrameColour().lighter(185) : QColor(0xfb, 0xfc, 0xfd));
        p->setPen(QPen(selected ? m_view->selectedFrameColour() : m_view->frameColour(), FrameWidth));
        p->drawPath(frame);

        const QSize t = m_view->thumbnailSize();
        // The picture cell is centred across the card, Margin below its top.
        const QRect pictureRect(option.rect.left() + (option.rect.width() - t.width()) / 2,
                                option.rect.top() + Margin, t.width(), t.height());
        const QVariant picture = index.data(Qt::DecorationRole);
        // Accepts the decoration as a QImage or, failing that, a QPixmap.
        QImage image = picture.canConvert<QImage>() ? picture.value<QImage>() : QImage();
        if (image.isNull() && picture.canConvert<QPixmap>())
            image = picture.value<QPixmap>().toImage();
        if (!image.isNull()) {
            // Fits the picture inside the cell without distortion and centres it there.
            const QImage scaled = image.scaled(t, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            const QPoint at(pictureRect.left() + (t.width() - scaled.width()) / 2,
                            pictureRect.top() + (t.height() - scaled.height()) / 2);
            p->drawImage(at, scaled);
        }
        // The caption strip starts just below the picture cell, inset 2 px on each side.
        const QRect captionRect(option.rect.left() + 2, pictureRect.bottom() + 2, option.rect.width() - 4,
                                CaptionHeight);
        QFont f = option.font;
        f.setBold(true);
        p->setFont(f);
        const QString top = index.data(TopCaptionRole).toString();
        if (!top.isEmpty()) {
            // A light halo keeps the text readable on any picture.
            const QRect topRect = pictureRect.adjusted(4, 2, -4, 0);
            p->setPen(QColor(255, 255, 255, 230));
            for (const QPoint d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
                p->drawText(topRect.translated(d), Qt::AlignLeft | Qt::AlignTop, top);
            p->setPen(QColor(0xd0, 0x10, 0x10));
            p->drawText(topRect, Qt::AlignLeft | Qt::AlignTop, top);
        }
        p->setPen(QColor(0x1d, 0x2b, 0x3a));
        // Cut with an ellipsis to the strip's width so long names stay on one line.
        const QString caption = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                              captionRect.width());
        p->drawText(captionRect, Qt::AlignHCenter | Qt::AlignVCenter, caption);
        p->restore();
    }

private:
    ThumbnailView *m_view;
};

ThumbnailView::ThumbnailView(QWidget *parent) : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    // Uniform sizes let the view lay out from one size hint instead of asking every item.
    setUniformItemSizes(true);
    setSpacing(6);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new Delegate(this));
}

void ThumbnailView::setThumbnailSize(const QSize &size)
{
    m_thumbnail = size;
    // The delegate's size hint depends on the thumbnail size, so items are laid out again.
    doItemsLayout();
}

void ThumbnailView::setFrameColours(const QColor &normal, const QColor &selected)
{
    m_frame = normal;
    m_selectedFrame = selected;
    // Colours change only the painting, so a repaint is enough.
    viewport()->update();
}
