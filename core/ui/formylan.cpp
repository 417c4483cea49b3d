/*
 * Shows one picture file in a zoomable view and saves a copy under another name. TPictureView is a
 * scroll area whose canvas paints the picture scaled to the canvas's own size, so a zoom is only a
 * resize of the canvas. The view remembers whether it is fitting, and refits on each resize until
 * a zoom is set. TFormylan builds the view and a centred button bar, loads and fits the file on a
 * non-spontaneous show, and maps its buttons to zoom steps, fit, original size, save and close.
 */
#include "core/ui/formylan.h"
#include "core/context.h"
#include "core/globalsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QColor Background(0xEB, 0xF0, 0xFF);

// Draws the picture scaled to the canvas's size.
class Canvas : public QWidget
{
public:
    // Keeps a pointer to the view's image rather than a copy, so it always paints whatever picture
    // the view holds now.
    explicit Canvas(const QImage *picture, QWidget *parent) : QWidget(parent), m_picture(picture) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (m_picture->isNull())
            return;
        QPainter p(this);
        p.setClipRegion(event->region());
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);  // linear filter when zoomed
        // The scale maps picture pixels onto the canvas: a 400 by 300 picture on an 800 by 600
        // canvas gives 2 on both axes.
        p.scale(double(width()) / m_picture->width(), double(height()) / m_picture->height());
        p.drawImage(0, 0, *m_picture);
    }

private:
    const QImage *m_picture;
};
} // namespace

// ---------------------------------------------------------------------------

TPictureView::TPictureView(QWidget *parent) : QScrollArea(parent)
{
    m_canvas = new Canvas(&m_picture, this);
    m_canvas->setObjectName(QStringLiteral("canvas"));
    setWidget(m_canvas);
    // The canvas keeps the size the zoom gives it, and scroll bars appear when it is larger than
    // the viewport.
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::NoFrame);
    setBackground(Background);
    m_canvas->resize(0, 0);
}

void TPictureView::setBackground(const QColor &colour)
{
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, colour);
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
}

bool TPictureView::loadFromFile(const QString &fileName, QString *error)
{
    QImageReader reader(fileName);
    // Follows the image's orientation metadata, so a rotated photo is shown upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    // The picture is set even when reading failed, so a failed load clears the one shown before.
    setPicture(image);
    return !image.isNull();
}

void TPictureView::setPicture(const QImage &picture)
{
    m_picture = picture;
    if (m_fitting)
        fit();
    else
        applyZoom(m_zoom);
}

void TPictureView::setZoom(double percent)
{
    m_fitting = false;
    applyZoom(percent);
}

void TPictureView::applyZoom(double percent)
{
    // A zoom of 12800 becomes 6400, and halving at the minimum stays at the minimum.
    m_zoom = std::clamp(percent, MinZoom, MaxZoom);
    if (m_picture.isNull()) {
        m_canvas->resize(0, 0);
        return;
    }
    // Each side is at least one pixel: a 1000-pixel-wide picture at the minimum zoom of 0.390625
    // percent gives 3.9, rounded to 4.
    const QSize size(std::max(1, qRound(m_picture.width() * m_zoom / 100.0)),
                     std::max(1, qRound(m_picture.height() * m_zoom / 100.0)));
    m_canvas->resize(size);
    m_canvas->update();
}

void TPictureView::fit()
{
    m_fitting = true;
    if (m_picture.isNull()) {
        applyZoom(100.0);
        return;
    }
    // The viewport is the area inside the scroll bars, the space the picture has to fit into.
    const QSize area = viewport()->size();
    if (area.isEmpty()) {
        applyZoom(100.0);
        return;
    }
    // The smaller ratio keeps the whole picture visible with its proportions: 2000 by 1000 in an
    // 800 by 600 area gives 40 and 60, so 40 is used and the picture becomes 800 by 400.
    const double zx = 100.0 * area.width() / m_picture.width();
    const double zy = 100.0 * area.height() / m_picture.height();
    applyZoom(std::min(zx, zy));
}

void TPictureView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_fitting)
        fit();
}

bool TPictureView::save(const QString &fileName, QString *error) const
{
    if (m_picture.isNull()) {
        if (error)
            *error = QStringLiteral("没有图片");
        return false;
    }
    QImageWriter writer(fileName);  // the format follows the extension
    if (!writer.write(m_picture)) {
        if (error)
            *error = writer.errorString();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

namespace {
QToolButton *barButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(72, 28);
    return b;
}
} // namespace

TFormylan::TFormylan(QWidget *parent, const QString &pictureFile)
    : QDialog(parent), m_pictureFile(pictureFile.isEmpty() ? previewFileName() : pictureFile)
{
    setObjectName(QStringLiteral("Formylan"));
    setWindowTitle(QStringLiteral("图片预览"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);

    ImageEnVect1 = new TPictureView(this);
    ImageEnVect1->setObjectName(QStringLiteral("ImageEnVect1"));

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(36);
    Panel2->setAutoFillBackground(true);
    QPalette pal = Panel2->palette();
    pal.setColor(QPalette::Window, Background);
    Panel2->setPalette(pal);

    Panel1 = new QWidget(Panel2);
    Panel1->setObjectName(QStringLiteral("Panel1"));

    SpeedButton1 = barButton(Panel1, "SpeedButton1", QStringLiteral("放大"));
    SpeedButton2 = barButton(Panel1, "SpeedButton2", QStringLiteral("缩水"));
    SpeedButton4 = barButton(Panel1, "SpeedButton4", QStringLiteral("适合"));
    SpeedButton5 = barButton(Panel1, "SpeedButton5", QStringLiteral("原始大小"));
    SpeedButton3 = barButton(Panel1, "SpeedButton3", QStringLiteral("下载"));
    SpeedButton6 = barButton(Panel1, "SpeedButton6", QStringLiteral("返回"));
    SpeedButton16 = barButton(Panel1, "SpeedButton16", QStringLiteral("Open"));
    SpeedButton14 = barButton(Panel1, "SpeedButton14", QStringLiteral("Print"));
    SpeedButton16->hide();
    SpeedButton14->hide();  // no printing from the preview

    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (QToolButton *b : {SpeedButton1, SpeedButton2, SpeedButton4, SpeedButton5, SpeedButton3, SpeedButton6})
        row->addWidget(b);

    // The stretches keep the button row centred in the bar at every size.
    auto *bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(0, 2, 0, 2);
    bar->addStretch(1);
    bar->addWidget(Panel1);
    bar->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ImageEnVect1, 1);
    layout->addWidget(Panel2);

    connect(SpeedButton1, &QToolButton::clicked, this, &TFormylan::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFormylan::SpeedButton2Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TFormylan::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TFormylan::SpeedButton5Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TFormylan::SpeedButton3Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TFormylan::SpeedButton6Click);
    connect(SpeedButton16, &QToolButton::clicked, this, &TFormylan::SpeedButton16Click);

    resize(800, 600);
    // Opens maximized; the 800 by 600 size is what it returns to when restored.
    setWindowState(windowState() | Qt::WindowMaximized);
}

QString TFormylan::previewFileName()
{
    return TGlobal::previewFileName();
}

QString TFormylan::saveFilter()
{
    return QStringLiteral("All (*.jpg *.jpeg *.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;"
                          "Bitmaps (*.bmp)");
}

void TFormylan::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example when the window is restored from
    // minimized, so those keep the current picture and zoom.
    if (!event->spontaneous())
        SpeedButton16Click();
}

void TFormylan::SpeedButton16Click()
{
    setWindowTitle(QStringLiteral("照片预览"));
    ImageEnVect1->loadFromFile(m_pictureFile);  // a missing picture leaves the view empty
    // Fitting after the load starts the view with the whole picture visible, whatever zoom was set
    // earlier.
    ImageEnVect1->fit();
}

// Both go through setZoom, so they leave fitting mode and stop at the limits; from a fit at 40
// percent one press of the first gives 80.
void TFormylan::SpeedButton1Click() { ImageEnVect1->setZoom(ImageEnVect1->zoom() * 2); }
void TFormylan::SpeedButton2Click() { ImageEnVect1->setZoom(ImageEnVect1->zoom() / 2); }
void TFormylan::SpeedButton4Click() { ImageEnVect1->fit(); }
void TFormylan::SpeedButton5Click() { ImageEnVect1->setZoom(100.0); }

void TFormylan::SpeedButton3Click()
{
    if (ImageEnVect1->picture().isNull()) {
        core::ShowPrompt(QStringLiteral("没有可保存的图片！"));
        return;
    }
    QString name = core::Context::current().fileDialogs().saveFileName(QStringLiteral("保存图片"), QString(),
                                                                        saveFilter());
    if (name.isEmpty())
        return;
    // The writer takes the format from the extension, so a bare name such as photo is saved as
    // photo.jpg in JPEG.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".jpg");
    QString error;
    if (!ImageEnVect1->save(name, &error))
        core::showMessage(QStringLiteral("错误"), QStringLiteral("图片保存失败！\n%1").arg(error),
                          core::PromptIcon::Critical);
}

void TFormylan::SpeedButton6Click()
{
    // Closing the dialog ends its exec() as rejected.
    close();
}
