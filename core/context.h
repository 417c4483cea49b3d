#pragma once
// The program's state under its well-known names: the settings object, the
// data module, the login state and the values the shared dialogs hand over.
// One context is current; a program creates it at start-up and a test creates
// a fresh one for each test function.

#include "core/db/money.h"
#include "core/services.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TGlobal;
class Tdbhouse;

namespace core {

// The variables the windows share, with their starting values.
struct SharedVariables {
    int ChildTop = 0;
    int ChildLeft = 0;
    QDateTime BusinessDate;
    QString CurrentOperator = QStringLiteral("kqm");
    QString CurrentUserId = QStringLiteral("009");
    QString CurrentUserCode;
    // The commands the logged-in operator holds rights for; empty when he
    // has no rights rows (the menu then keeps its state before rights).
    QStringList GrantedCommands;
    QString LoginUserName;
    bool LoginOk = false;
    bool LoggedIn = false;
    QString StockMode = QStringLiteral("是");
    QString CardNeedsPassword;
    QString RechargeVoucherNo;
    qint64 SelectedRowIid = 0;
    Money ReturnLinePrice;
    QString ReturnLineCategory;
    QString ReturnLineSubCategory;
    QString ReturnLineUnit;
    QString ReturnLinePinyin;
    QString SelectedUserCode;
    // Tablet program.
    QString CurrentTableNo;
    QString CurrentTableName;
    QString SelectedDish;
    int SelectedDishIndex = -1;
    bool TabletTableOpened = false;
};

class Context
{
public:
    Context();
    ~Context();
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;

    // Takes ownership. Settings first, the data module after the main window.
    void setSettings(std::unique_ptr<TGlobal> settings);
    void setDataModule(std::unique_ptr<Tdbhouse> dataModule);
    void setPromptService(std::unique_ptr<PromptService> prompt);
    void setClock(std::unique_ptr<Clock> clock);
    void setFileDialogs(std::unique_ptr<FileDialogs> dialogs);
    void setTerminator(std::unique_ptr<Terminator> terminator);

    TGlobal *settings() const { return m_settings.get(); }
    Tdbhouse *dataModule() const { return m_dbhouse.get(); }
    PromptService &prompt() const { return *m_prompt; }
    const Clock &clock() const { return *m_clock; }
    FileDialogs &fileDialogs() const { return *m_fileDialogs; }
    Terminator &terminator() const { return *m_terminator; }

    SharedVariables vars;

    // The context in use; the newest one created, until it is destroyed.
    static Context &current();
    static bool exists();

private:
    std::unique_ptr<TGlobal> m_settings;
    std::unique_ptr<Tdbhouse> m_dbhouse;
    std::unique_ptr<PromptService> m_prompt;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<FileDialogs> m_fileDialogs;
    std::unique_ptr<Terminator> m_terminator;
    Context *m_previous = nullptr;
};

// Shows a message through the prompt service; returns the button pressed.
int showMessage(const QString &title, const QString &text, PromptIcon icon = PromptIcon::Information,
                int buttons = Ok, int defaultButton = Ok);
// A plain message box (no title of its own).
void showPlain(const QString &text);
// The message box titled "提示".
void ShowPrompt(const QString &text);
// A question titled "询问"; true when Yes was pressed.
bool askYesNo(const QString &text, const QString &title = QStringLiteral("询问"));
// A question a logic class puts to the operator before it acts; true: go on.
// The windows pass askingOperator(), which asks through askYesNo.
using Confirm = std::function<bool(const QString &question)>;
Confirm askingOperator();

QDateTime now();
QDate today();

} // namespace core

// The well-known names, reaching into the current context.
TGlobal &GlobalSettings();
Tdbhouse &dbhouse();
core::SharedVariables &vars();
