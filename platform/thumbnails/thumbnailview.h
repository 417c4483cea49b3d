#pragma once
// A grid of thumbnails: each row of the model is a cell with its picture
// (Qt::DecorationRole, a QImage or QPixmap) above its caption
// (Qt::DisplayRole), inside a rounded frame drawn in the frame colour, or in
// the selection colour for the selected cell. Single selection, scrolling,
// cells flow left to right and wrap.

#include <QListView>

class ThumbnailView : public QListView
{
    Q_OBJECT
public:
    // The caption drawn over the top of the picture, without a background.
    static constexpr int TopCaptionRole = Qt::UserRole + 100;

    explicit ThumbnailView(QWidget *parent = nullptr);

    // Size of the picture inside a cell; the caption goes below it.
    void setThumbnailSize(const QSize &size);
    QSize thumbnailSize() const { return m_thumbnail; }
    void setFrameColours(const QColor &normal, const QColor &selected);
    QColor frameColour() const { return m_frame; }
    QColor selectedFrameColour() const { return m_selectedFrame; }

private:
    class Delegate;
    QSize m_thumbnail{96, 96};
    QColor m_frame = Qt::white;
    QColor m_selectedFrame = Qt::green;
};
