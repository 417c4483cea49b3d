#pragma once
// The back office's commands as data: every menu and menu item with its
// component name (the rights table stores these names), caption, state before
// any rights are applied, the close rule run before its window opens, and the
// window it opens. The toolbar buttons name the command they stand for.

#include <QList>
#include <QString>
#include <QStringList>

namespace core {

enum class CloseRule { None, All, KeepTableMap };

struct CommandItem {
    QString name;          // component name, e.g. "s_ctsz"
    QString caption;
    bool enabledAtDesign = false;
    CloseRule close = CloseRule::None;
    QString windowClass;   // e.g. "TFormftszr"; empty for separators and built-in actions
    QString instance;      // e.g. "Formftszr"
    bool separator = false;
    bool visible = true;
    bool modal = false;
    QString shortcut;
};

struct CommandMenu {
    QString name;     // e.g. "m_jcsjgl"
    QString caption;
    bool rightsApply = true;  // false for the help menu, which rights never change
    QList<CommandItem> items;
};

struct ToolbarButton {
    QString name;      // e.g. "spSkinSpeedButton1"
    QString caption;
    QString command;   // the menu item it tests and stands for
};

// The window class of the table map, which survives "keep the table map".
inline const QString TableMapClass = QStringLiteral("TFormftgl");

const QList<CommandMenu> &commandMenus();
const QList<ToolbarButton> &toolbarButtons();
// The item with that component name, or nullptr.
const CommandItem *findCommand(const QString &name);
// The menu that holds an item, or nullptr.
const CommandMenu *menuOfCommand(const QString &name);

// Whether a command may be used, given the operator's granted names. An
// operator without any granted row keeps the state before rights; otherwise
// exactly the granted items of the menus that rights govern are enabled.
bool commandAllowed(const QString &name, const QStringList &grantedCommands);

} // namespace core
