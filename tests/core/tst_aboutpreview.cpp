// The about box with its scrolling credits, and the picture preview.

#include "core/ui/formabout.h"
#include "core/ui/formylan.h"
#include "tests/support/testcontext.h"

#include <QFile>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using testsupport::TestContext;

// Drives the about box through its timer handler and the picture preview through its buttons, with
// file dialogs and prompts answered by the test context.
class TestAboutPreview : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_ctx.reset(); }

    void aboutHeading_data();
    void aboutHeading();
    void creditsText();
    void creditsScrollTenPixelsASecond();
    void creditsWrapAndKeepScrolling();
    void closingStopsTheCredits();

    void previewLoadsAndFits();
    void zoomSteps_data();
    void zoomSteps();
    void saveFormats_data();
    void saveFormats();
    void failedSaveIsReported();
    void unusablePicture_data();
    void unusablePicture();
    void buttonRowCentred_data();
    void buttonRowCentred();
    void backCloses();

private:
    QString writePlaceholder(const QString &name);
    std::unique_ptr<TestContext> m_ctx;
    QString m_picture;
};

// Every expected picture and canvas size below is derived from this.
static const QSize PictureSize(240, 120);

// Writes a two-colour JPEG into the context's temp folder. It returns an empty path when saving
// fails, which init() turns into a failure.
QString TestAboutPreview::writePlaceholder(const QString &name)
{
    QImage image(PictureSize, QImage::Format_RGB32);
    image.fill(QColor(200, 80, 40));
    QPainter p(&image);
    p.fillRect(0, 0, 120, 60, Qt::darkGreen);
    p.end();
    const QString path = m_ctx->tempPath(name);
    if (!image.save(path, "JPEG"))
        return {};
    return path;
}

void TestAboutPreview::init()
{
    m_ctx = std::make_unique<TestContext>(false);
    // Named like the preview's own file, whose last path section previewLoadsAndFits() checks.
    m_picture = writePlaceholder(QStringLiteral("00v.jpg"));
    QVERIFY(!m_picture.isEmpty());
}

// ---------------------------------------------------------------------------
// About box

void TestAboutPreview::aboutHeading_data()
{
    QTest::addColumn<bool>("tablet");
    QTest::addColumn<QString>("heading");
    // The heading depends only on the tablet flag passed to the constructor.
    QTest::newRow("back office") << false << "平板电脑点菜系统增强版";
    QTest::newRow("tablet") << true << "平板电脑点餐系统";
}

void TestAboutPreview::aboutHeading()
{
    QFETCH(bool, tablet);
    QFETCH(QString, heading);
    TFormabout about(nullptr, tablet);
    QCOMPARE(about.windowTitle(), QStringLiteral("关于本软件"));
    QCOMPARE(about.findChild<QLabel *>("Label7")->text(), heading);
}

void TestAboutPreview::creditsText()
{
    TFormabout about;
    // The credits are three blocks separated by four line breaks.
    const QStringList lines = about.Label5->text().split(QStringLiteral("\n\n\n\n"));
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(QStringLiteral("设计: ")));
    QVERIFY(lines[1].startsWith(QStringLiteral("开发: ")));
    QCOMPARE(lines[2], QStringLiteral("谢谢使用！"));
    // The credits scroll inside Panel2 and are no wider than it.
    QCOMPARE(about.Label5->parentWidget(), static_cast<QWidget *>(about.Panel2));
    QVERIFY(about.Label5->width() <= about.Panel2->width());
}

void TestAboutPreview::creditsScrollTenPixelsASecond()
{
    TFormabout about;
    // A 100 ms interval and one pixel per tick give ten pixels a second.
    QVERIFY(about.Timer1->isActive());  // started on creation
    QCOMPARE(about.Timer1->interval(), 100);
    QCOMPARE(about.Label5->y(), TFormabout::CreditsStartTop);
    for (int i = 0; i < 10; ++i)
        about.Timer1Timer();
    QCOMPARE(about.Label5->y(), TFormabout::CreditsStartTop - 10);
    // Emits timeout() synchronously, so the handler has moved the label by the time of the next
    // line.
    QVERIFY(QMetaObject::invokeMethod(about.Timer1, "timeout", Qt::DirectConnection));  // the timer drives the same handler
    QCOMPARE(about.Label5->y(), TFormabout::CreditsStartTop - 11);
}

void TestAboutPreview::creditsWrapAndKeepScrolling()
{
    TFormabout about;
    // Shown so the label has its laid-out height.
    about.show();
    const int h = about.Label5->height();
    QVERIFY(h > 0);
    // Up to the last position where a few pixels of gap still lie above the panel.
    const int lastTop = -(h + 30);
    const int ticks = TFormabout::CreditsStartTop - lastTop;
    for (int i = 0; i < ticks; ++i)
        about.Timer1Timer();
    QCOMPARE(about.Label5->y(), lastTop);
    QVERIFY(about.Label5->geometry().bottom() < 0);  // wholly out of sight before it comes back

    // One tick past lastTop wraps the label to the re-entry position instead of moving it further.
    about.Timer1Timer();
    QCOMPARE(about.Label5->y(), TFormabout::CreditsReentryTop);
    QVERIFY(about.Label5->y() >= about.Panel2->height());  // re-enters from below the panel

    // A second round ends at the same place.
    const int round = TFormabout::CreditsReentryTop - lastTop + 1;
    for (int i = 0; i < round; ++i)
        about.Timer1Timer();
    QCOMPARE(about.Label5->y(), TFormabout::CreditsReentryTop);
}

void TestAboutPreview::closingStopsTheCredits()
{
    TFormabout about;
    about.show();
    QVERIFY(about.Timer1->isActive());
    about.close();
    // Closing the box stops the timer, so no tick moves the label after close.
    QVERIFY(!about.Timer1->isActive());
}

// ---------------------------------------------------------------------------
// Picture preview

void TestAboutPreview::previewLoadsAndFits()
{
    QCOMPARE(TFormylan::previewFileName().section('/', -1), QStringLiteral("00v.jpg"));
    TFormylan preview(nullptr, m_picture);
    // The title changes from the constructor's to this one when the window is shown.
    QCOMPARE(preview.windowTitle(), QStringLiteral("图片预览"));
    preview.show();
    QCOMPARE(preview.windowTitle(), QStringLiteral("照片预览"));
    QCOMPARE(preview.ImageEnVect1->picture().size(), PictureSize);
    QVERIFY(preview.ImageEnVect1->isFitting());

    const QSize area = preview.ImageEnVect1->viewport()->size();
    const double zoom = preview.ImageEnVect1->zoom();
    // Zoom is a percentage, so the shown size is the picture size × zoom / 100.
    const QSize shown(qRound(PictureSize.width() * zoom / 100), qRound(PictureSize.height() * zoom / 100));
    QVERIFY(shown.width() <= area.width() && shown.height() <= area.height());
    // Fitting means the picture lies inside the viewport and reaches one of its edges; the 1-pixel
    // slack absorbs the rounding.
    QVERIFY(shown.width() >= area.width() - 1 || shown.height() >= area.height() - 1);
}

void TestAboutPreview::zoomSteps_data()
{
    QTest::addColumn<QStringList>("buttons");
    // The factor multiplies the zoom fitted on show; when it is 0, the absolute percentage is
    // expected instead.
    QTest::addColumn<double>("factor");   // of the fitted zoom; 0: absolute
    QTest::addColumn<double>("absolute"); // percent

    // SpeedButton1 doubles the zoom, 2 halves it, 5 sets 100 percent and 4 fits again.
    QTest::newRow("zoom in doubles") << QStringList{"SpeedButton1"} << 2.0 << 0.0;
    QTest::newRow("zoom in then out returns") << QStringList{"SpeedButton1", "SpeedButton2"} << 1.0 << 0.0;
    QTest::newRow("two zoom-outs quarter") << QStringList{"SpeedButton2", "SpeedButton2"} << 0.25 << 0.0;
    QTest::newRow("actual size after zooming in") << QStringList{"SpeedButton1", "SpeedButton1", "SpeedButton5"}
                                                  << 0.0 << 100.0;
    QTest::newRow("actual size after zooming out") << QStringList{"SpeedButton2", "SpeedButton5"} << 0.0 << 100.0;
    QTest::newRow("fit after actual size") << QStringList{"SpeedButton5", "SpeedButton4"} << 1.0 << 0.0;
    QStringList many;
    for (int i = 0; i < 24; ++i)
        many << "SpeedButton1";
    // Twenty-four doublings would go far past any limit, so the zoom must stop at MaxZoom.
    QTest::newRow("zoom in stops at its limit") << many << 0.0 << TPictureView::MaxZoom;
}

void TestAboutPreview::zoomSteps()
{
    QFETCH(QStringList, buttons);
    QFETCH(double, factor);
    QFETCH(double, absolute);
    TFormylan preview(nullptr, m_picture);
    preview.show();
    const double fitted = preview.ImageEnVect1->zoom();
    for (const QString &name : buttons)
        preview.findChild<QToolButton *>(name)->click();
    const double expected = factor > 0 ? fitted * factor : absolute;
    QCOMPARE(preview.ImageEnVect1->zoom(), expected);
    const QWidget *canvas = preview.ImageEnVect1->widget();
    // The canvas follows the zoom and is never smaller than one pixel on either side.
    QCOMPARE(canvas->size(), QSize(std::max(1, qRound(PictureSize.width() * expected / 100)),
                                   std::max(1, qRound(PictureSize.height() * expected / 100))));
}

void TestAboutPreview::saveFormats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("format");
    // The extension picks the format regardless of case; a name with no extension gets ".jpg" and
    // is written as JPEG.
    QTest::newRow("jpg") << "copy.jpg" << "copy.jpg" << QByteArray("jpeg");
    QTest::newRow("jpeg") << "copy.jpeg" << "copy.jpeg" << QByteArray("jpeg");
    QTest::newRow("bmp") << "copy.bmp" << "copy.bmp" << QByteArray("bmp");
    QTest::newRow("upper-case BMP") << "COPY.BMP" << "COPY.BMP" << QByteArray("bmp");
    QTest::newRow("no extension") << "copy" << "copy.jpg" << QByteArray("jpeg");
}

void TestAboutPreview::saveFormats()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QByteArray, format);
    TFormylan preview(nullptr, m_picture);
    preview.show();
    // Zoomed before saving, and the saved picture must still be 240 × 120.
    preview.findChild<QToolButton *>("SpeedButton1")->click();  // the zoom does not change what is saved
    // Queues the path the next file dialog returns.
    m_ctx->fileDialogs().answerNext(m_ctx->tempPath(name));
    preview.findChild<QToolButton *>("SpeedButton3")->click();

    QImageReader reader(m_ctx->tempPath(written));
    // The format is read from the bytes, not the extension, so a BMP named .jpg would fail here.
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), format);
    const QImage back = reader.read();
    QCOMPARE(back.size(), PictureSize);
    // A successful save shows no prompt.
    QCOMPARE(m_ctx->prompt().requests().size(), 0);
}

void TestAboutPreview::failedSaveIsReported()
{
    TFormylan preview(nullptr, m_picture);
    preview.show();
    // The folder does not exist, so the save must fail and show exactly one prompt.
    const QString path = m_ctx->tempPath(QStringLiteral("no such folder/copy.jpg"));
    m_ctx->fileDialogs().answerNext(path);
    preview.SpeedButton3Click();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(m_ctx->prompt().requests().size(), 1);
    QVERIFY(m_ctx->prompt().lastText().startsWith(QStringLiteral("图片保存失败！")));
}

void TestAboutPreview::unusablePicture_data()
{
    // An empty content means no file is written; the other content does not decode as a picture.
    QTest::addColumn<QByteArray>("content");  // empty: no file
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a picture") << QByteArray("\xff\xd8 this is no jpeg");
}

void TestAboutPreview::unusablePicture()
{
    QFETCH(QByteArray, content);
    const QString path = m_ctx->tempPath(QStringLiteral("broken/00v.jpg"));
    if (!content.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    TFormylan preview(nullptr, path);
    preview.show();
    QCOMPARE(preview.windowTitle(), QStringLiteral("照片预览"));
    QVERIFY(preview.ImageEnVect1->picture().isNull());
    // Zooming and fitting without a picture must not resize the empty canvas.
    for (const char *name : {"SpeedButton1", "SpeedButton2", "SpeedButton4", "SpeedButton5"})
        preview.findChild<QToolButton *>(name)->click();
    QCOMPARE(preview.ImageEnVect1->widget()->size(), QSize(0, 0));

    const QString target = m_ctx->tempPath(QStringLiteral("copy.jpg"));
    m_ctx->fileDialogs().answerNext(target);
    // Saving without a picture writes no file and prompts with its own message.
    preview.SpeedButton3Click();
    QVERIFY(!QFile::exists(target));
    QCOMPARE(m_ctx->prompt().lastText(), QStringLiteral("没有可保存的图片！"));
}

void TestAboutPreview::buttonRowCentred_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 640;
    QTest::newRow("wide") << 1000;
}

void TestAboutPreview::buttonRowCentred()
{
    QFETCH(int, width);
    TFormylan preview(nullptr, m_picture);
    // Without a window state the resize takes effect, so the width can be checked exactly.
    preview.setWindowState(Qt::WindowNoState);
    preview.resize(width, 480);
    preview.show();
    QCOMPARE(preview.width(), width);
    QCOMPARE(preview.Panel2->height(), 36);
    QCOMPARE(preview.Panel2->width(), width);
    // The button row Panel1 is centred in Panel2; the 1-pixel slack covers an odd difference in
    // width.
    const int left = (preview.Panel2->width() - preview.Panel1->width()) / 2;
    QVERIFY2(qAbs(preview.Panel1->x() - left) <= 1,
             qPrintable(QStringLiteral("%1 vs %2").arg(preview.Panel1->x()).arg(left)));
    QVERIFY(preview.SpeedButton1->isVisible());
    QVERIFY(!preview.SpeedButton16->isVisible());
    // Buttons 14 and 16 exist but are hidden.
    QVERIFY(!preview.SpeedButton14->isVisible());
}

void TestAboutPreview::backCloses()
{
    TFormylan preview(nullptr, m_picture);
    preview.show();
    // SpeedButton6 is the back button and hides the preview.
    preview.findChild<QToolButton *>("SpeedButton6")->click();
    QVERIFY(!preview.isVisible());
}

QTEST_MAIN(TestAboutPreview)
#include "tst_aboutpreview.moc"
