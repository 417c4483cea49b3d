/*
 * Builds the operator rights window around one core::RightsAdmin: ComboBox1 holds the operator
 * code, Look1 the groups, look3 the functions of Look1's current group and Look2 what the operator
 * has been granted. FormShow loads the groups and codes; typing or leaving the code reloads Look2
 * and Edit1. Focus reaches eventFilter, which makes the entered list active, turns its label red
 * and enables either the grant pair SB1/sb2 or the revoke pair SB3/SB4. Double clicks and buttons
 * call RightsAdmin, done turns each result into a message and a reload of Look2, and every
 * database call runs inside core::guarded.
 */
#include "core/ui/yhsqglfm.h"
#include "core/ui/dbguard.h"
#include "core/ui/windowregistry.h"
#include "core/schema/schema.h"
#include "core/context.h"
#include "core/dbhouse.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Built once when the file's statics are set up, from RightsAdmin's own text for that result.
const QString NothingChosen = core::RightsAdmin::messageFor(core::RightsResult::NothingChosen);
// Red marks the label of the active list and Black the others; setActive switches them.
const QString Red = QStringLiteral("color: #d00000; font-weight: bold;");
const QString Black = QStringLiteral("color: black; font-weight: bold;");
} // namespace

Tyhsqglfm::Tyhsqglfm(QWidget *parent) : core::ShownOnce<QWidget>(parent), m_rights(dbhouse())
{
    setObjectName(QStringLiteral("yhsqglfm"));
    setWindowTitle(QStringLiteral("用户授权管理"));
    // The hints of this window stand out and stay longer.
    setStyleSheet(QStringLiteral("QToolTip { background-color: #DD1A63; color: white; border: 1px solid #8a0f3c; }"));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // NoInsert keeps a typed code out of the drop-down, so it only holds the codes FormShow read.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // Any operator code fits, however long the column lets it be.
    ComboBox1->lineEdit()->setMaxLength(schema::textWidth(QStringLiteral("userk"), QStringLiteral("dm")));
    // A partial code stays as typed: the granted list shows the rows of the exact text.
    ComboBox1->setCompleter(nullptr);
    ComboBox1->setMinimumWidth(150);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Filled by ComboBox1Change from m_rights, never by the user.
    Edit1->setReadOnly(true);
    Edit1->setMinimumWidth(150);
    auto *codeLabel = new QLabel(QStringLiteral("代号"), this);
    codeLabel->setObjectName(QStringLiteral("Label1"));
    codeLabel->setBuddy(ComboBox1);
    auto *nameLabel = new QLabel(QStringLiteral("姓名"), this);
    nameLabel->setObjectName(QStringLiteral("Label2"));
    nameLabel->setBuddy(Edit1);

    auto *who = new QHBoxLayout;
    who->setSpacing(8);
    who->addWidget(codeLabel);
    who->addWidget(ComboBox1);
    who->addSpacing(16);
    who->addWidget(nameLabel);
    who->addWidget(Edit1);
    who->addStretch();

    // Every list gets its hint, shown for 4000 ms, and this window's filter, so eventFilter sees
    // it take the focus.
    auto makeList = [this](const QString &name, const QString &hint) {
        auto *list = new QListWidget(this);
        list->setObjectName(name);
        list->setToolTip(hint);
        list->setToolTipDuration(4000);
        list->setMinimumSize(190, 300);
        list->installEventFilter(this);
        return list;
    };
    Look1 = makeList(QStringLiteral("Look1"), QStringLiteral("双击此框一项，此功能所有子项被选中"));
    look3 = makeList(QStringLiteral("look3"), QStringLiteral("双击此框一项，该功能即被选择"));
    Look2 = makeList(QStringLiteral("Look2"), QStringLiteral("双击此框一项，该功能既被撤消"));
    Label3 = new QLabel(QStringLiteral("主要功能"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(QStringLiteral("相关子功能"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label5 = new QLabel(QStringLiteral("当前使用功能"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    for (QLabel *l : {Label3, Label4, Label5})
        l->setStyleSheet(Black);

    // The & marks Alt shortcuts: Alt+S, Alt+A, Alt+Q, Alt+N and Alt+C.
    SB1 = new QPushButton(QStringLiteral("&S  授 权 "), this);
    SB1->setObjectName(QStringLiteral("SB1"));
    sb2 = new QPushButton(QStringLiteral("&A 全部授权"), this);
    sb2->setObjectName(QStringLiteral("sb2"));
    SB3 = new QPushButton(QStringLiteral(" 撤 消   &Q"), this);
    SB3->setObjectName(QStringLiteral("SB3"));
    SB4 = new QPushButton(QStringLiteral("全部撤消 &N"), this);
    SB4->setObjectName(QStringLiteral("SB4"));
    BitBtn1 = new QPushButton(QStringLiteral("关闭[&C]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(10);
    buttons->addSpacing(24);
    for (QPushButton *b : {SB1, sb2, SB3, SB4}) {
        // All four start disabled; only Look1Enter, look3Enter and Look2Enter enable a pair.
        b->setEnabled(false);
        b->setAutoDefault(false);
        b->setMinimumSize(110, 34);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    BitBtn1->setAutoDefault(false);
    BitBtn1->setMinimumSize(110, 34);
    buttons->addWidget(BitBtn1);

    auto *lists = new QGridLayout;
    lists->setHorizontalSpacing(10);
    lists->setVerticalSpacing(4);
    lists->addWidget(Label3, 0, 0);
    lists->addWidget(Label4, 0, 1);
    lists->addWidget(Label5, 0, 2);
    lists->addWidget(Look1, 1, 0);
    lists->addWidget(look3, 1, 1);
    lists->addWidget(Look2, 1, 2);
    lists->addLayout(buttons, 0, 3, 2, 1);

    auto *note = new QLabel(QStringLiteral("注：权限设置好后，请重新登录系统！"), this);
    note->setObjectName(QStringLiteral("Label6"));
    note->setStyleSheet(QStringLiteral("color: #c00000;"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(who);
    layout->addLayout(lists, 1);
    layout->addWidget(note);

    // The combo's FocusOut reaches eventFilter, which reloads Look2 through ComboBox1Exit.
    ComboBox1->installEventFilter(this);
    // editTextChanged fires on each keystroke, so typing "A01" reloads Look2 three times, for "A",
    // "A0" and "A01".
    connect(ComboBox1, &QComboBox::editTextChanged, this, &Tyhsqglfm::ComboBox1Change);
    // fill blocks Look1's signals, so a reload does not arrive here; fill calls groupChanged
    // itself.
    connect(Look1, &QListWidget::currentRowChanged, this, &Tyhsqglfm::groupChanged);
    connect(Look1, &QListWidget::itemDoubleClicked, this, &Tyhsqglfm::Look1DblClick);
    connect(look3, &QListWidget::itemDoubleClicked, this, &Tyhsqglfm::look3DblClick);
    connect(Look2, &QListWidget::itemDoubleClicked, this, &Tyhsqglfm::Look2DblClick);
    connect(SB1, &QPushButton::clicked, this, &Tyhsqglfm::SB1Click);
    connect(sb2, &QPushButton::clicked, this, &Tyhsqglfm::sb2Click);
    connect(SB3, &QPushButton::clicked, this, &Tyhsqglfm::SB3Click);
    connect(SB4, &QPushButton::clicked, this, &Tyhsqglfm::SB4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tyhsqglfm::BitBtn1Click);
}

Tyhsqglfm::~Tyhsqglfm() = default;

// Reads the groups, their functions and the operator codes. Opening the
// window writes nothing.
void Tyhsqglfm::FormShow()
{
    ComboBox1->setFocus();
    // fill(Look1) also fills look3 with the first group's functions; m_groupsOpen is set only when
    // that returns, since a throw skips it.
    core::guarded([&] {
        fill(Look1, m_rights.openGroups());
        m_groupsOpen = true;
        // The blocker keeps clear, addItems and setCurrentIndex from running ComboBox1Change, so
        // the window opens with no code chosen and Look2 empty.
        const QSignalBlocker block(ComboBox1);
        ComboBox1->clear();
        ComboBox1->addItems(m_rights.operatorCodes());
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->clearEditText();
    });
}

bool Tyhsqglfm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == Look1)
            Look1Enter();
        else if (watched == look3)
            look3Enter();
        else if (watched == Look2)
            Look2Enter();
    } else if (event->type() == QEvent::FocusOut && watched == ComboBox1) {
        ComboBox1Exit();
    }
    return QWidget::eventFilter(watched, event);
}

QString Tyhsqglfm::code() const
{
    // The text as typed, which need not be one of the listed codes; an empty text means no
    // operator is chosen.
    return ComboBox1->currentText();
}

QString Tyhsqglfm::currentKey(const QListWidget *list)
{
    const QListWidgetItem *item = list->currentItem();
    // The key sits in Qt::UserRole beside the caption; no current item gives an empty key.
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void Tyhsqglfm::fill(QListWidget *list, const QList<core::RightEntry> &entries)
{
    // Signals are blocked so clearing and setting row 0 fire no currentRowChanged; for Look1 the
    // call to groupChanged makes up for it. With three groups row 0 becomes current and look3 gets
    // its functions; with none look3 is cleared.
    const QSignalBlocker block(list);
    list->clear();
    for (const core::RightEntry &e : entries) {
        auto *item = new QListWidgetItem(e.caption, list);
        item->setData(Qt::UserRole, e.key);
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
    if (list == Look1)
        groupChanged();
}

void Tyhsqglfm::groupChanged()
{
    core::guarded([&] {
        const QString group = currentKey(Look1);
        // An empty group key skips the query and leaves look3 empty.
        fill(look3, group.isEmpty() ? QList<core::RightEntry>() : m_rights.openFunctions(group));
    });
}

void Tyhsqglfm::showGrants()
{
    core::guarded([&] {
        fill(Look2, m_rights.openGrants(code()));
        // Set after the first load; Look1Enter and revokeCurrent wait for it.
        m_grantsOpen = true;
    });
}

void Tyhsqglfm::ComboBox1Change(const QString &text)
{
    // Clearing the box keeps the last grants and name on show.
    if (text.isEmpty())
        return;
    showGrants();
    core::guarded([&] {
        // The name comes from a prefix match while Look2 uses the exact text, so a partial code
        // can show a name beside no grants.
        Edit1->setText(m_rights.operatorNameByPrefix(text));
    });
    Look1->setCursor(Qt::PointingHandCursor);
    look3->setCursor(Qt::PointingHandCursor);
}

void Tyhsqglfm::ComboBox1Exit()
{
    if (!code().isEmpty())
        showGrants();
}

void Tyhsqglfm::setActive(ActiveList list)
{
    m_active = list;
    Label3->setStyleSheet(list == ActiveList::Groups ? Red : Black);
    Label4->setStyleSheet(list == ActiveList::Functions ? Red : Black);
    Label5->setStyleSheet(list == ActiveList::Grants ? Red : Black);
}

void Tyhsqglfm::setGrantButtons(bool grant)
{
    SB1->setEnabled(grant);
    sb2->setEnabled(grant);
    // Exactly one pair is enabled after each call: the grant pair for Look1 and look3, the revoke
    // pair for Look2.
    SB3->setEnabled(!grant);
    SB4->setEnabled(!grant);
}

void Tyhsqglfm::Look1Enter()
{
    // The grant pair needs an operator code and grants loaded at least once.
    if (m_grantsOpen && !code().isEmpty()) {
        setGrantButtons(true);
        Look1->setCursor(Qt::PointingHandCursor);
    }
    setActive(ActiveList::Groups);
}

void Tyhsqglfm::look3Enter()
{
    // Unlike Look1Enter, only a code is needed here.
    if (!code().isEmpty()) {
        setGrantButtons(true);
        look3->setCursor(Qt::PointingHandCursor);
    }
    setActive(ActiveList::Functions);
}

void Tyhsqglfm::Look2Enter()
{
    // The revoke pair waits for the groups to have loaded.
    if (m_groupsOpen)
        setGrantButtons(false);
    setActive(ActiveList::Grants);
}

bool Tyhsqglfm::done(core::RightsResult result)
{
    // NothingChosen shows a critical box, SuperUser a prompt and AllRevoked a plain note; any
    // other result shows nothing here.
    if (result == core::RightsResult::NothingChosen)
        core::showMessage(QStringLiteral("提示"), NothingChosen, core::PromptIcon::Critical);
    else if (result == core::RightsResult::SuperUser)
        core::ShowPrompt(core::RightsAdmin::messageFor(result));
    else if (result == core::RightsResult::AllRevoked)
        core::showPlain(core::RightsAdmin::messageFor(result));
    // AllRevoked counts as success too, so Look2 is reloaded after the note.
    return result == core::RightsResult::Done || result == core::RightsResult::AllRevoked;
}

void Tyhsqglfm::grantGroup()
{
    core::guarded([&] {
        // On success Look2 is reloaded to show the new grant.
        if (done(m_rights.grantGroup(code(), currentKey(Look1))))
            showGrants();
    });
}

void Tyhsqglfm::grantFunction()
{
    core::guarded([&] {
        if (done(m_rights.grantFunction(code(), currentKey(look3))))
            showGrants();
    });
}

// The super user's rights are never revoked, whichever way the revoke is asked for.
void Tyhsqglfm::revokeCurrent()
{
    // Nothing happens until Look2 has been loaded once.
    if (!m_grantsOpen)
        return;
    core::guarded([&] {
        if (done(m_rights.revoke(code(), currentKey(Look2))))
            showGrants();
    });
}

void Tyhsqglfm::Look1DblClick()
{
    // SB1 is enabled only by Look1Enter or look3Enter with a code, so a double click with no code
    // or no groups shows the NothingChosen message instead.
    if (Look1->count() == 0 || !SB1->isEnabled()) {
        done(core::RightsResult::NothingChosen);
        return;
    }
    grantGroup();
}

void Tyhsqglfm::look3DblClick()
{
    // Checked against Look1's count and SB1, as in Look1DblClick.
    if (Look1->count() == 0 || !SB1->isEnabled()) {
        done(core::RightsResult::NothingChosen);
        return;
    }
    grantFunction();
}

void Tyhsqglfm::Look2DblClick()
{
    revokeCurrent();
}

// 授权: the group or the function, by the list last entered.
void Tyhsqglfm::SB1Click()
{
    // With Look2 or no list entered last, m_active is Grants or None and the button does nothing.
    if (m_active == ActiveList::Groups)
        grantGroup();
    else if (m_active == ActiveList::Functions)
        grantFunction();
}

// 全部授权
void Tyhsqglfm::sb2Click()
{
    core::guarded([&] {
        if (done(m_rights.grantAll(code())))
            showGrants();
    });
}

// 撤消
void Tyhsqglfm::SB3Click()
{
    revokeCurrent();
}

// 全部撤消
void Tyhsqglfm::SB4Click()
{
    core::guarded([&] {
        if (done(m_rights.revokeAll(code())))
            showGrants();
    });
}

void Tyhsqglfm::BitBtn1Click()
{
    core::closeChildWindow(this);
}
