#pragma once
// One login attempt after another, as the login window runs them: connect
// with the configured settings and the typed server, load the stock mode and
// the room-fee thresholds, check the operator's password, load the
// operator's rights, and write the operator log.

#include "core/context.h"

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace core {

enum class LoginOutcome {
    MissingInput,      // code or password empty: nothing happened
    ServerNotStorable, // the server box holds a line break or a character the ini file cannot hold
    ConnectionFailed,  // the program ends
    NotNumeric,        // password is not an integer: not counted
    UnknownUser,       // counted
    WrongPassword,     // counted
    DatabaseError,     // a statement failed before the password test ended: not counted
    Success,
};

class LoginService
{
public:
    // The attempts set the program's state in this context: its settings,
    // connection and shared variables.
    explicit LoginService(bool tabletProgram = false, Context &context = Context::current())
        : m_context(context), m_tablet(tabletProgram) {}

    LoginOutcome attempt(const QString &serverName, const QString &code, const QString &password);

    int failedAttempts() const { return m_failed; }
    // Whether an attempt got past the numeric test.
    bool reachedPasswordTest() const { return m_reachedPasswordTest; }
    // After a success, or after the third counted failure.
    bool finished() const { return m_finished; }
    // The message the window shows for an outcome (empty for success and for
    // a database error, whose text is databaseError()).
    static QString messageFor(LoginOutcome outcome);
    // The database's text when a statement of the last attempt failed, also
    // after the outcome was decided (then the operator log could not be written).
    QString databaseError() const { return m_databaseError; }
    // After ConnectionFailed because the database's schema does not fit the
    // program (newer, or its upgrade refused): the reason, to be shown in
    // place of the connection message. Empty otherwise.
    QString schemaRefusal() const { return m_schemaRefusal; }

    // The commands granted to an operator code (empty: the operator has no rows).
    static QStringList grantedCommands(db::Database &database, const QString &userCode);
    static QStringList grantedCommands(const QString &userCode);  // on the current data module

private:
    bool connect(const QString &serverName);
    LoginOutcome checkOperator(const QString &serverName, const QString &code, const QString &password);
    void finishAttempt(LoginOutcome outcome, const QString &code);
    void loadParameters();
    void seedManualDiscountPassword();
    void upgradePasswordHash(const QString &userCode, const QString &storedHash, const QString &password);

    Context &m_context;
    bool m_tablet;
    int m_failed = 0;
    bool m_reachedPasswordTest = false;
    bool m_finished = false;
    QString m_databaseError;
    QString m_schemaRefusal;
};

// The text of a log row: a caption followed by the time as hh:mm:ss.
QString logTimeText(const QString &caption);
// Writes a row to the operator log (yhczrz) for this operator and caption.
void writeOperatorLog(db::Database &database, const QString &operatorName, const QString &caption, const QDateTime &at);
// The same on the current data module's connection, at the clock's time.
void writeOperatorLog(const QString &operatorName, const QString &caption);

} // namespace core
