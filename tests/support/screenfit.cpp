/*
 * Checks that windows and dialogs fit a small screen and that their texts can be read.
 * checkFitsSmallScreen builds a main window of each screen size and opens the registered child
 * window in its workspace. It checks the frame and its minimum size against the workspace
 * viewport, checks the grid columns, saves a shot and runs layoutFaults;
 * checkDialogFitsSmallScreen does the same for a dialog against the first small screen.
 * layoutFaults collects the visible widgets of one window and, for each, looks for a border
 * squeezed to an edge, a text larger than its own room, or a text overlapping a widget that is
 * neither its ancestor nor its descendant.
 */
#include "tests/support/screenfit.h"
#include "core/ui/formmain.h"
#include "core/ui/windowregistry.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QTextDocument>
#include <QtTest>

namespace testsupport {

namespace {

QString describe(const QWidget *w)
{
    // Falls back on the class name when the widget has no object name; a label's or button's text
    // is added in quotes.
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(w))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        text = button->text();
    return text.isEmpty() ? name : QStringLiteral("%1 \"%2\"").arg(name, text);
}

// The part of w that can be seen inside window: its rectangle cut by every
// parent's, in the window's coordinates.
QRect visibleRect(const QWidget *w, const QWidget *window)
{
    // The loop stops at window, so the window's own rectangle is applied last; a widget scrolled
    // out of a scroll area's viewport comes out empty and layoutFaults skips it.
    QRect seen(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        seen &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return seen & window->rect();
}

bool related(const QWidget *a, const QWidget *b)
{
    // A widget inside another, such as a label in its group box, overlaps it by design, so such
    // pairs are not compared.
    return a->isAncestorOf(b) || b->isAncestorOf(a);
}

// The size the text of a label takes, without the label's frame and margin.
QSize labelTextSize(const QLabel *label, const QRect &contents)
{
    const QFontMetrics metrics = label->fontMetrics();
    // Rich text is measured by laying it out in a QTextDocument with the label's font and no
    // document margin, wrapped at the contents width when the label wraps; plain text is measured
    // by the font metrics.
    if (label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(label->text());
        if (label->wordWrap())
            document.setTextWidth(contents.width());
        return document.size().toSize();
    }
    // TextShowMnemonic keeps an ampersand from being counted as a drawn character.
    const int flags = Qt::TextShowMnemonic | (label->wordWrap() ? Qt::TextWordWrap : 0);
    if (label->wordWrap())
        return metrics.boundingRect(QRect(0, 0, contents.width(), 10000), flags, label->text()).size();
    return metrics.size(flags, label->text());
}

// The room a label has for its text: inside its frame, padding and margin.
QRect labelContents(const QLabel *label)
{
    const int m = label->margin();
    // contentsRect already leaves out the frame; the margin is taken off each side as well.
    return label->contentsRect().adjusted(m, m, -m, -m);
}

// Where a label draws its text, in its own coordinates; empty for a label
// without text.
QRect labelTextRect(const QLabel *label)
{
    // A label showing a pixmap or a movie draws no text, so there is nothing to measure.
    if (label->text().isEmpty() || !label->pixmap().isNull() || label->movie())
        return {};
    const QRect contents = labelContents(label);
    const QSize text = labelTextSize(label, contents);
    // visualAlignment turns a leading or trailing alignment into left or right for the layout
    // direction, and alignedRect places the text size inside the contents by it; a text larger
    // than the contents keeps its full size, which cutFault then reports.
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    return QStyle::alignedRect(label->layoutDirection(), align, text, contents);
}

// Where a check box or radio button draws its box and text.
QRect buttonTextRect(const QAbstractButton *button)
{
    // Push buttons and other buttons get an empty rectangle here, so in layoutFaults only the
    // caption-width check applies to them.
    if (!qobject_cast<const QCheckBox *>(button) && !qobject_cast<const QRadioButton *>(button))
        return {};
    // The size hint covers the indicator and the text together; comparing it with the button's own
    // rectangle shows whether either is cut.
    return QRect(QPoint(0, 0), button->sizeHint());
}

// A control that draws a border of its own: squeezed to a few pixels, it
// shows as a stray line.
bool drawsBorder(const QWidget *w)
{
    if (const auto *frame = qobject_cast<const QFrame *>(w)) {
        // HLine and VLine frames are lines by design, so a thin one is not a fault.
        const QFrame::Shape shape = frame->frameShape();
        return shape != QFrame::NoFrame && shape != QFrame::HLine && shape != QFrame::VLine;
    }
    // These controls draw a frame of their own without being a QFrame.
    return qobject_cast<const QGroupBox *>(w) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QPushButton *>(w);
}

// A label, check box or radio button too small for its own text: the text
// needs more than the room inside the control.
QString cutFault(const QWidget *w, const QRect &text)
{
    const auto *label = qobject_cast<const QLabel *>(w);
    // A label is measured against its room inside frame and margin, a check box or radio button
    // against its whole rectangle. One pixel of slack is allowed each way: with 100 pixels of
    // room, a text of 101 passes and one of 102 is cut.
    const QRect own = label ? labelContents(label) : w->rect();
    if (text.isEmpty() || (text.width() <= own.width() + 1 && text.height() <= own.height() + 1))
        return {};
    return QStringLiteral("%1 is cut: its text needs %2 x %3, it has %4 x %5")
        .arg(describe(w))
        .arg(text.width())
        .arg(text.height())
        .arg(own.width())
        .arg(own.height());
}

// A push button whose caption is wider than the button.
QString cutButtonFault(const QPushButton *button)
{
    if (button->text().isEmpty())
        return {};
    QString caption = button->text();
    // The ampersand marks a mnemonic and is not drawn, so it is left out of the width.
    caption.remove(QLatin1Char('&'));
    const int needed = button->fontMetrics().horizontalAdvance(caption)
        + (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
    // An icon adds its width and 4 more pixels, and the button keeps 4 pixels back: a caption
    // needing 76 pixels fits an 80-pixel button, and one needing 77 does not.
    if (needed <= button->width() - 4)
        return {};
    return QStringLiteral("%1 is cut: its caption needs %2, it has %3").arg(describe(button)).arg(needed).arg(button->width());
}

} // namespace

const QList<QSize> &smallScreens()
{
    // checkDialogFitsSmallScreen uses only the first of these screens.
    static const QList<QSize> screens{QSize(1366, 768), QSize(1280, 800)};
    return screens;
}

QStringList layoutFaults(const QWidget *window)
{
    QList<const QWidget *> shown;
    // Widgets of another top-level window, such as a dialog parented here, are left out by
    // comparing top-level windows; hidden or fully clipped widgets are left out by isVisible and
    // the visible rectangle.
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (w->isVisible() && w->window() == window->window() && !visibleRect(w, window).isEmpty())
            shown << w;
    }

    QStringList faults;
    for (const QWidget *w : std::as_const(shown)) {
        const QRect seen = visibleRect(w, window);
        // A framed control squeezed to 3 pixels or less in either direction is reported as a stray
        // edge, and nothing else about it is checked.
        if (drawsBorder(w) && qMin(seen.width(), seen.height()) <= 3) {
            faults << QStringLiteral("only an edge of %1 shows (%2 x %3)").arg(describe(w)).arg(seen.width()).arg(seen.height());
            continue;
        }

        QRect text;
        if (const auto *label = qobject_cast<const QLabel *>(w))
            text = labelTextRect(label);
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            text = buttonTextRect(button);
        // Push buttons are checked only by caption width, because buttonTextRect gives them an
        // empty rectangle and the text checks below are skipped.
        if (const auto *button = qobject_cast<const QPushButton *>(w)) {
            const QString cut = cutButtonFault(button);
            if (!cut.isEmpty())
                faults << cut;
        }
        if (text.isEmpty())
            continue;
        const QString cut = cutFault(w, text);
        // A text already cut is not also checked for overlaps, so each widget adds at most one
        // fault.
        if (!cut.isEmpty()) {
            faults << cut;
            continue;
        }
        // The text as drawn, in the window: clipped by the label and its parents.
        const QRect drawn = QRect(w->mapTo(window, text.topLeft()), text.size()) & seen;
        // Each other shown widget that is not w's ancestor or descendant is tested. An overlap of
        // one pixel in either direction is tolerated, and the first real overlap ends the search
        // for w.
        for (const QWidget *other : std::as_const(shown)) {
            if (other == w || related(w, other))
                continue;
            const QRect overlap = drawn & visibleRect(other, window);
            if (overlap.width() > 1 && overlap.height() > 1) {
                faults << QStringLiteral("%1 runs into %2").arg(describe(w), describe(other));
                break;
            }
        }
    }
    return faults;
}

void saveShot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("RESTAURANT_TEST_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // Pending events are handled first so that the grab shows the current layout.
    QCoreApplication::processEvents();
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

void checkFitsSmallScreen(const QString &windowClass)
{
    // Opened on the empty workspace, and over a maximised window (as over
    // the table map), where the workspace shows it maximised too.
    for (const bool overMaximised : {false, true})
    for (const QSize &screen : smallScreens()) {
        // The main window as a small screen without a window manager shows it.
        TFormmain main;
        main.setLoginRunner([](TFormmain *) { return true; });  // the windows only, no login
        main.setGeometry(QRect(QPoint(0, 0), screen));
        main.show();
        // A failing QVERIFY here or below returns from checkFitsSmallScreen, which ends the
        // remaining runs.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        if (overMaximised) {
            QMdiSubWindow *below = main.mdiArea()->addSubWindow(new QWidget);
            below->showMaximized();
            QVERIFY(below->isMaximized());
        }
        // The registry opens the window inside the workspace, so its parent is expected to be the
        // QMdiSubWindow frame checked next.
        QWidget *window = core::WindowRegistry::instance().open(windowClass, main.mdiArea());
        QVERIFY2(window, qPrintable(windowClass));
        auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget());
        QVERIFY(frame);
        // The viewport rectangle is the room child windows have, in the same coordinates as the
        // frame's geometry.
        const QRect area = main.mdiArea()->viewport()->rect();
        const QString where = QStringLiteral("%1 on %2x%3%4")
                                  .arg(windowClass)
                                  .arg(screen.width())
                                  .arg(screen.height())
                                  .arg(overMaximised ? QStringLiteral(" over a maximised window") : QString());
        QVERIFY2(area.contains(frame->geometry()),
                 qPrintable(QStringLiteral("%1: %2 in %3x%4")
                                .arg(where, QDebug::toString(frame->geometry()))
                                .arg(area.width())
                                .arg(area.height())));
        // Takes the larger of the minimum size hint and any set minimum size in each dimension: a
        // hint of 900 x 500 with a minimum of 800 x 600 needs 900 x 600.
        const QSize needed = frame->minimumSizeHint().expandedTo(frame->minimumSize());
        QVERIFY2(needed.width() <= area.width() && needed.height() <= area.height(),
                 qPrintable(QStringLiteral("%1 needs %2").arg(where, QDebug::toString(needed))));
        QCoreApplication::processEvents();
        if (frame->isMaximized())
            QVERIFY2(frame->geometry() == area,
                     qPrintable(QStringLiteral("%1 is maximised but covers %2 of %3x%4")
                                    .arg(where, QDebug::toString(frame->geometry()))
                                    .arg(area.width())
                                    .arg(area.height())));
        // A window that opens in its own size shows every column of its grids
        // without scrolling.
        if (!frame->isMaximized()) {
            // The header's length is the total width of the columns; one pixel over the viewport
            // width is allowed.
            for (const QTableView *grid : window->findChildren<QTableView *>()) {
                if (!grid->isVisible())
                    continue;
                const QHeaderView *header = grid->horizontalHeader();
                QVERIFY2(header->length() <= grid->viewport()->width() + 1,
                         qPrintable(QStringLiteral("%1: the columns of %2 need %3 of %4")
                                        .arg(where, grid->objectName())
                                        .arg(header->length())
                                        .arg(grid->viewport()->width())));
            }
        }
        // The shot is taken of the main window, so it shows the child window within its workspace.
        saveShot(&main, QStringLiteral("%1-%2x%3%4")
                            .arg(windowClass)
                            .arg(screen.width())
                            .arg(screen.height())
                            .arg(overMaximised ? QStringLiteral("-over-maximised") : QString()));
        const QStringList faults = layoutFaults(window);
        QVERIFY2(faults.isEmpty(), qPrintable(where + QStringLiteral(": ") + faults.join(QStringLiteral("; "))));
        // Each run ends by resetting the registry before the next run opens the class again.
        core::WindowRegistry::instance().reset();
    }
}

void checkDialogFitsSmallScreen(QWidget *dialog)
{
    const QSize screen = smallScreens().first();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QString name = QString::fromLatin1(dialog->metaObject()->className());
    // The frame geometry includes the window decorations, so the whole dialog as shown must fit
    // the screen.
    const QSize shown = dialog->frameGeometry().size();
    QVERIFY2(shown.width() <= screen.width() && shown.height() <= screen.height(),
             qPrintable(QStringLiteral("%1 shown at %2").arg(name, QDebug::toString(shown))));
    const QSize needed = dialog->minimumSizeHint().expandedTo(dialog->minimumSize());
    QVERIFY2(needed.width() <= screen.width() && needed.height() <= screen.height(),
             qPrintable(QStringLiteral("%1 needs %2").arg(name, QDebug::toString(needed))));
    QCoreApplication::processEvents();
    saveShot(dialog, name);
    const QStringList faults = layoutFaults(dialog);
    QVERIFY2(faults.isEmpty(), qPrintable(name + QStringLiteral(": ") + faults.join(QStringLiteral("; "))));
    dialog->close();
}

} // namespace testsupport
