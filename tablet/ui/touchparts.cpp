/*
 * Helpers shared by the tablet windows: factories for finger-sized combo boxes and button looks,
 * the program's style sheet, a list-view setup and a connect-if-closed helper for the server. The
 * style sheet's [tone=...] rules match the "tone" property that the windows put on their buttons.
 * Any tone without a rule falls back to the plain button rule. None of the helpers keeps state of
 * its own.
 */
#include "tablet/ui/touchparts.h"
#include "core/ui/controls.h"
#include "core/db/database.h"
#include "core/globalsettings.h"
#include "core/context.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListView>
#include <QPushButton>
#include <QTableView>

namespace tablet {

QComboBox *touchCombo(const QString &name, QWidget *parent, bool editable)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    // A plain list view takes the style sheet's row height.
    c->setView(new QListView(c));
    return c;
}

core::Look touchLook(const QString &tone)
{
    // Fields not named keep Look's defaults; an empty tone matches no [tone] rule and gives the
    // plain button.
    return {.minimumSize = QSize(88, 52), .tone = tone};
}

QString touchStyleSheet()
{
    // The drop-down row height of 46 px takes effect only through the plain QListView that
    // touchCombo installs. Tone names here must match the strings passed to touchLook and
    // setProperty("tone").
    return QStringLiteral(R"(
QWidget { font-size: 17px; }
QPushButton {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e4ebf3);
    border: 1px solid #9fb3c8; border-radius: 10px; padding: 8px 16px; color: #1d2b3a; font-weight: 600;
}
QPushButton:pressed { background: #cfdceb; }
QPushButton:disabled { color: #9aa7b4; }
QPushButton[tone="green"] { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5cc072, stop:1 #2f9a4a);
    color: white; border-color: #2a8a41; }
QPushButton[tone="green"]:pressed { background: #2a8a41; }
QPushButton[tone="blue"] { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4f9be0, stop:1 #2a6fb8);
    color: white; border-color: #245f9e; }
QPushButton[tone="blue"]:pressed { background: #245f9e; }
QPushButton[tone="red"] { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ef7a6a, stop:1 #cc4433);
    color: white; border-color: #b33a2b; }
QPushButton[tone="red"]:pressed { background: #b33a2b; }
QPushButton[tone="toolbar"] { min-height: 72px; min-width: 150px; font-size: 19px; }
QLineEdit, QComboBox { min-height: 44px; border: 1px solid #9fb3c8; border-radius: 8px; padding: 0 10px; background: white; }
QComboBox::drop-down { width: 40px; }
QComboBox QAbstractItemView { font-size: 19px; outline: none; }
QComboBox QAbstractItemView::item { min-height: 46px; padding-left: 8px; }
QComboBox QAbstractItemView::item:selected { background: #ffd27a; color: #1d2b3a; }
QMessageBox QLabel#qt_msgbox_label { font-size: 19px; }
QMessageBox QPushButton { min-width: 110px; min-height: 48px; }
QGroupBox { border: 1px solid #b8c7d6; border-radius: 10px; margin-top: 16px; padding-top: 10px; background: #f7f9fc;
    font-weight: 600; }
QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0 6px; color: #2a4e73; }
QTableView { background: white; alternate-background-color: #f1f5fa; gridline-color: #d6dee8;
    selection-background-color: #ffd27a; selection-color: #1d2b3a; border: 1px solid #b8c7d6; border-radius: 6px; }
QHeaderView::section { background: #dfe8f2; padding: 6px; border: none; border-right: 1px solid #c3d0de;
    font-weight: 600; }
QProgressBar { border: 1px solid #9fb3c8; border-radius: 6px; text-align: center; min-height: 22px; background: white; }
QProgressBar::chunk { background: #4f9be0; border-radius: 5px; }
QStatusBar QLabel { font-size: 15px; }
)");
}

void setUpList(QTableView *view, int rowHeight)
{
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    // With Fixed resize mode, each row is exactly rowHeight (40 by default) and cannot be resized;
    // the vertical header is hidden but still sets the heights.
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Per-pixel scrolling moves the list smoothly rather than a whole row at a time.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

bool connectServer(db::Database &server)
{
    // An open connection is reused as it is, even if the settings have changed since it was
    // opened.
    if (server.isOpen())
        return true;
    // The settings are read fresh from GlobalSettings at each open; the result is open()'s own
    // success flag.
    return server.open(GlobalSettings().connectionSettings());
}

} // namespace tablet
