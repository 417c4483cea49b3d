/*
 * Builds an imitation of the back office's first screen from plain Qt widgets. applyLook sets the
 * Fusion style and one font for the whole application. mainWindow assembles the window's menus,
 * left tool bar, status fields and coloured workspace, and showMaximised puts it on its screen.
 * loginDialog builds the modal login and centres it on the main window's frame, so the main window
 * should be shown first. Every child widget has the window or dialog as its parent, so each
 * returned unique_ptr owns the whole tree.
 */
#include "bench/firstscreen.h"

#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace firstscreen {
namespace {

void addMenus(QMenuBar *bar)
{
    // The menus are captions only, with no actions in them.
    for (const char *caption : {"基础数据管理", "餐台预订管理", "前台收银管理", "会员卡管理", "库存管理",
                                "经理查询管理", "系统维护", "帮助"})
        bar->addMenu(QString::fromUtf8(caption));
}

void addToolBar(QMainWindow *window)
{
    auto *bar = new QToolBar(window);
    bar->setMovable(false);
    // A fixed 140-pixel column of text-only buttons; each expands to the column's width and is at
    // least 44 pixels high.
    bar->setFixedWidth(140);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    window->addToolBar(Qt::LeftToolBarArea, bar);
    for (const char *caption : {"开台", "前台收银", "合并餐台", "换餐台", "签单补交", "帐单补打印", "积分兑换",
                                "欠款补交", "每笔结帐明细查询"}) {
        auto *button = new QToolButton(bar);
        button->setText(QString::fromUtf8(caption));
        button->setMinimumHeight(44);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        bar->addWidget(button);
    }
}

void addStatusFields(QMainWindow *window)
{
    // Caption and value fields alternate; the value fields start empty. Even indices, the
    // captions, are centred, and each field is 160 pixels wide.
    const QString captions[4] = {QStringLiteral("当前操作员："), QString(), QStringLiteral("日期："), QString()};
    for (int i = 0; i < 4; ++i) {
        auto *field = new QLabel(captions[i], window);
        field->setFixedWidth(160);
        if (i % 2 == 0)
            field->setAlignment(Qt::AlignCenter);
        window->statusBar()->addWidget(field);
    }
}

QLabel *colouredLabel(QWidget *parent, const QString &text, const QColor &colour, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    QPalette palette = label->palette();
    // WindowText is the palette role a label's text is drawn in.
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// Over the middle of its main window, as the program places its dialogs.
void centreOn(QDialog *dialog, const QWidget *mainWindow)
{
    // adjustSize runs first so the size reflects the finished layout. A 300x200 dialog over a
    // frame centred at (590,380) gets its top-left at (441,281), since QRect's centre rounds down.
    dialog->adjustSize();
    QRect placed(QPoint(0, 0), dialog->size());
    placed.moveCenter(mainWindow->frameGeometry().center());
    dialog->move(placed.topLeft());
}

} // namespace

void applyLook(QApplication &app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont text = QApplication::font();
    text.setFamily(QStringLiteral("WenQuanYi Micro Hei"));
    text.setStyleHint(QFont::SansSerif);
    // The font is set to render without hinting.
    text.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(text);
}

std::unique_ptr<QMainWindow> mainWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("平板电脑点菜系统增强版后台管理"));
    auto *workspace = new QMdiArea(window.get());
    workspace->setBackground(QBrush(QColor(0x4a, 0x6f, 0x8a)));
    window->setCentralWidget(workspace);
    addMenus(window->menuBar());
    addToolBar(window.get());
    addStatusFields(window.get());
    // The unmaximised size; showMaximised later replaces it.
    window->resize(1180, 760);
    return window;
}

void showMaximised(QMainWindow &window)
{
    // Falls back to the primary screen; with no screen at all, only showMaximized runs.
    if (QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
}

std::unique_ptr<QDialog> loginDialog(QWidget *mainWindow)
{
    // CustomizeWindowHint with only WindowTitleHint requests a title bar without the default
    // window buttons.
    auto dialog = std::make_unique<QDialog>(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QDialog *d = dialog.get();
    d->setWindowTitle(QStringLiteral("用户登录"));
    d->setModal(true);
    auto *server = new QLineEdit(QStringLiteral("127.0.0.1"), d);  // the server a new settings file names
    auto *code = new QLineEdit(d);
    auto *password = new QLineEdit(d);
    password->setEchoMode(QLineEdit::Password);
    for (QLineEdit *e : {server, code, password})
        e->setMinimumWidth(220);

    auto *form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("服务器名/IP"), d), server);
    form->addRow(new QLabel(QStringLiteral("用户代码："), d), code);
    form->addRow(new QLabel(QStringLiteral("口    令:"), d), password);

    const QColor blue(0x1f, 0x4f, 0xbf);
    auto *login = new QPushButton(QStringLiteral("登录"), d);
    // As the default button, it is activated by Enter in the fields.
    login->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(login);
    buttons->addWidget(new QPushButton(QStringLiteral("退出"), d));

    auto *layout = new QVBoxLayout(d);
    layout->addLayout(form);
    layout->addWidget(colouredLabel(d, QStringLiteral("系统内置操作员代码：admin"), blue));
    layout->addWidget(colouredLabel(d, QStringLiteral("请及时更改密码"), blue));
    layout->addWidget(colouredLabel(d, QStringLiteral("请先开启数据库程序！"), QColor(0xc0, 0x00, 0x00), true));
    layout->addLayout(buttons);
    // The dialog is fixed at its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    server->setFocus();
    // Centring comes last, after every widget is in the layout.
    centreOn(d, mainWindow);
    return dialog;
}

} // namespace firstscreen
