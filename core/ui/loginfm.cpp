/*
 * Builds the login dialog and routes its input to a core::LoginService: Enter in the fields moves
 * focus and finally clicks the hidden login button, whose handler runs one attempt and reacts to
 * its outcome. The visible buttons only click the hidden BitBtn1 and BitBtn2, so every path
 * reaches the same two handlers. Closing is gated by m_closing: done() and closeEvent() refuse
 * until a handler sets it. Half a second after each showing, a single-shot timer moves focus to
 * the operator code and selects it.
 */
#include "core/ui/loginfm.h"
#include "core/ui/controls.h"
#include "core/context.h"
#include "core/globalsettings.h"
#include "core/ui/windowregistry.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Coloured (and bold) text through the label's palette and font: a style
// sheet of its own would put the label under Qt's style sheet machinery,
// which costs the login window's first showing more than the text itself.
void colourText(QLabel *label, const QColor &colour, bool bold = false)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
}
} // namespace

QString computerName()
{
    const QString name = QSysInfo::machineHostName();
    // An empty host name falls back to the loopback address text.
    return name.isEmpty() ? QStringLiteral("127.0.0.1") : name;
}

// CustomizeWindowHint with only WindowTitleHint gives a title bar without the system buttons; the
// service is told whether this is the tablet program.
Tloginfm::Tloginfm(QWidget *mainWindow, bool tabletProgram)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_mainWindow(mainWindow),
      m_tablet(tabletProgram), m_service(tabletProgram)
{
    setObjectName(QStringLiteral("loginfm"));
    setWindowTitle(QStringLiteral("用户登录"));
    setModal(true);

    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    // The dialog filters each edit's keys so Enter is handled in eventFilter before it reaches the
    // dialog's default button.
    for (QLineEdit *e : {Edit3, Edit1, Edit2}) {
        e->setMinimumWidth(220);
        e->installEventFilter(this);
    }

    auto *form = new QFormLayout;
    form->addRow(core::control<QLabel>(this, QStringLiteral("Label3"), QStringLiteral("服务器名/IP")), Edit3);
    form->addRow(core::control<QLabel>(this, QStringLiteral("Label1"), QStringLiteral("用户代码：")), Edit1);
    form->addRow(core::control<QLabel>(this, QStringLiteral("Label2"), QStringLiteral("口    令:")), Edit2);

    const QColor blue(0x1f, 0x4f, 0xbf);
    const QColor red(0xc0, 0x00, 0x00);
    // The hint names the built-in operator but never a password.
    QLabel *lts = core::control<QLabel>(this, QStringLiteral("lts"), m_tablet ? QStringLiteral("系统内置操作员代码：kqm") : QStringLiteral("系统内置操作员代码：admin"));
    colourText(lts, blue);
    QLabel *lts2 = core::control<QLabel>(this, QStringLiteral("lts2"), QStringLiteral("请及时更改密码"));
    colourText(lts2, blue);
    QLabel *label4 = core::control<QLabel>(this, QStringLiteral("Label4"), m_tablet ? QStringLiteral("提示：请先开启数据库程序！") : QStringLiteral("请先开启数据库程序！"));
    colourText(label4, red, !m_tablet);

    auto *login = new QPushButton(QStringLiteral("登录"), this);
    login->setObjectName(QStringLiteral("spSkinButton3"));
    login->setDefault(true);
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName(QStringLiteral("spSkinButton1"));
    // These hidden buttons carry the handlers; eventFilter clicks BitBtn1 directly, so Enter and
    // the visible login button take one path.
    BitBtn1 = new QPushButton(QStringLiteral("登陆"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->hide();
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->hide();
    connect(login, &QPushButton::clicked, BitBtn1, &QPushButton::click);
    connect(exit, &QPushButton::clicked, BitBtn2, &QPushButton::click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tloginfm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tloginfm::BitBtn2Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(login);
    buttons->addWidget(exit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lts);
    layout->addWidget(lts2);
    if (m_tablet) {
        for (const QString &text : {QStringLiteral("每个平板电脑在后台新增一个操作员登录，不要用"),
                                    QStringLiteral("相同的操作员登录不同平板电脑点餐！")}) {
            QLabel *note = new QLabel(text, this);
            colourText(note, red);
            layout->addWidget(note);
        }
    }
    layout->addWidget(label4);
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Started in showEvent, so the focus FormShow gives Edit3 is replaced by Edit1 500 ms after
    // each showing.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &Tloginfm::Timer1Timer);
    vars().LoginOk = false;
    FormShow();
}

void Tloginfm::FormShow()
{
    // The stored server name wins; with none, this computer's name is offered. Only the tablet
    // program fills in the last operator code.
    const QString server = GlobalSettings().ServerName;
    Edit3->setText(server.isEmpty() ? computerName() : server);
    if (m_tablet)
        Edit1->setText(GlobalSettings().LastUserCode);
    Edit3->setFocus();
}

void Tloginfm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Timer1->start();
}

void Tloginfm::Timer1Timer()
{
    Timer1->stop();
    // The code the tablet offers is selected, so typing replaces it.
    Edit1->setFocus();
    Edit1->selectAll();
}

// Enter is always consumed here: Edit3 moves to Edit1, Edit1 moves on only with a code, and Edit2
// logs in only when both code and password are filled; otherwise focus stays.
bool Tloginfm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    if (watched == Edit3) {
        Edit1->setFocus();
    } else if (watched == Edit1) {
        if (!Edit1->text().isEmpty())
            Edit2->setFocus();
    } else if (watched == Edit2) {
        if (!Edit2->text().isEmpty() && !Edit1->text().isEmpty())
            BitBtn1->click();
    }
    return true;
}

void Tloginfm::keyPressEvent(QKeyEvent *event)
{
    // The window cannot be left with Escape: only the exit button leaves it.
    if (event->key() == Qt::Key_Escape)
        return;
    // QDialog's own handling would call reject() on Escape; done() would refuse it anyway while
    // m_closing is false.
    QDialog::keyPressEvent(event);
}

void Tloginfm::BitBtn1Click()
{
    using core::LoginOutcome;
    const LoginOutcome outcome = m_service.attempt(Edit3->text(), Edit1->text(), Edit2->text());
    const QString message = core::LoginService::messageFor(outcome);
    // Once the attempt got as far as testing the password, the kept "tsfm" window is closed if it
    // is showing.
    if (m_service.reachedPasswordTest()) {
        if (QWidget *wait = core::WindowRegistry::instance().keptForm(QStringLiteral("tsfm")); wait && wait->isVisible())
            wait->close();
    }
    switch (outcome) {
    case LoginOutcome::MissingInput:
        core::showPlain(message);
        Edit1->setFocus();
        return;
    // A schema refusal, when the service has one, replaces the outcome's message; the program is
    // told to end with 1, and m_closing is set before reject() so done() lets the window go.
    case LoginOutcome::ConnectionFailed:
        core::showPlain(m_service.schemaRefusal().isEmpty() ? message : m_service.schemaRefusal());
        core::Context::current().terminator().terminate(1);
        m_closing = true;
        reject();
        return;
    case LoginOutcome::ServerNotStorable:
        core::showPlain(message);
        Edit3->setFocus();
        return;
    // Unlike the other cases, this one goes through ShowPrompt.
    case LoginOutcome::NotNumeric:
        core::ShowPrompt(message);
        Edit2->setFocus();
        return;
    case LoginOutcome::DatabaseError:
        core::showPlain(m_service.databaseError());
        Edit1->setFocus();
        return;
    case LoginOutcome::UnknownUser:
    // These fall through to the finished check below, so the window stays open for another try
    // until the service reports it finished.
    case LoginOutcome::WrongPassword:
        core::showPlain(message);
        break;
    case LoginOutcome::Success:
        break;
    }
    // The outcome stands even when the operator log could not be written.
    if (!m_service.databaseError().isEmpty())
        core::showPlain(m_service.databaseError());
    // A finished success accepts; any other finished outcome rejects.
    if (m_service.finished()) {
        m_closing = true;
        if (outcome == LoginOutcome::Success)
            accept();
        else
            reject();
    }
}

void Tloginfm::BitBtn2Click()
{
    // Set before reject() so done() does not swallow it.
    m_closing = true;
    reject();
    core::Context::current().terminator().terminate(0);
}

void Tloginfm::done(int result)
{
    // Only the handlers above may close the window (not Escape, not the frame).
    if (!m_closing)
        return;
    // When no attempt reached the password test, the main window is closed along with this dialog.
    if (!m_service.reachedPasswordTest() && m_mainWindow)
        m_mainWindow->close();
    QDialog::done(result);
}

void Tloginfm::closeEvent(QCloseEvent *event)
{
    // Ignores a close from the frame or the system until a handler has set m_closing.
    if (!m_closing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
