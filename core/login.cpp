/*
 * Runs the login window's attempts. attempt rejects empty or unstorable input, then reconnects
 * through connect. checkOperator loads the parameters, tests that the password is numeric, looks
 * the operator up and verifies the password. finishAttempt then seeds the discount password and
 * writes the operator log row. State that carries from one attempt to the next lives in the
 * service: the failure count, the finished flag, the last database text and the schema refusal. A
 * success fills the context's shared variables with the operator's identity and granted commands.
 */
#include "core/login.h"
#include "core/log.h"
#include "core/dbsetup.h"
#include "core/context.h"
#include "core/dbhouse.h"
#include "core/globalsettings.h"
#include "core/otherparams.h"
#include "core/passwordhash.h"
#include "core/db/query.h"
#include "core/schema/schema.h"

using namespace Qt::StringLiterals;

namespace core {

QString LoginService::messageFor(LoginOutcome outcome)
{
    // DatabaseError and Success both give empty text; for a database error the window shows
    // databaseError() instead.
    switch (outcome) {
    case LoginOutcome::MissingInput: return QStringLiteral("请输和用户名和密码");
    case LoginOutcome::ServerNotStorable: return QStringLiteral("服务器名/IP不能含有换行，也不能含有参数文件无法保存的字符！");
    case LoginOutcome::ConnectionFailed: return QStringLiteral("sql数据库连接不对！");
    case LoginOutcome::NotNumeric: return QStringLiteral("密码必须为数字值！");
    case LoginOutcome::UnknownUser: return QStringLiteral("用户或密码输入不对！");
    case LoginOutcome::WrongPassword: return QStringLiteral("口令错误!,请核对后重新输入！");
    case LoginOutcome::DatabaseError:
    case LoginOutcome::Success: break;
    }
    return {};
}

bool LoginService::connect(const QString &serverName)
{
    TGlobal &settings = *m_context.settings();
    // Set before connecting so that connectionSettings() carries the typed server. It reaches the
    // ini file only later, in checkOperator, once the typed code is found.
    settings.ServerName = serverName;
    Tdbhouse &dm = *m_context.dataModule();
    dm.adoacccon.close();
    QString error;
    bool schemaRefused = false;
    const bool ok = core::connectAndPrepare(dm.adoacccon, settings.connectionSettings(), &error, &schemaRefused);
    // Kept only when connectAndPrepare flagged a schema refusal. Any other result clears the text
    // left by an earlier attempt.
    m_schemaRefusal = schemaRefused ? error : QString();
    return ok;
}

void LoginService::loadParameters()
{
    db::Query q(m_context.dataModule()->adoacccon);
    q.setSql(QStringLiteral("select * from ckglb "));
    q.open();
    // Only the current row of ckglb is read; an empty table gives an empty stock mode.
    m_context.vars.StockMode = q.isEmpty() ? QString() : q.text(QStringLiteral("bz"));
    q.setSql(QStringLiteral("select * from xsb "));
    q.open();
    TGlobal &settings = *m_context.settings();
    // Both thresholds come from xsb's current row and become empty when the table has no rows.
    settings.FullHourMinutes = q.isEmpty() ? QString() : q.text(QStringLiteral("dy45"));
    settings.HalfHourMinutes = q.isEmpty() ? QString() : q.text(QStringLiteral("xy30"));
}

void LoginService::upgradePasswordHash(const QString &userCode, const QString &storedHash, const QString &password)
{
    // A hash made at an older, lower cost is replaced now that the password is known.
    if (!passwordNeedsRehash(storedHash))
        return;
    db::Query q(m_context.dataModule()->adoacccon);
    // The condition on the old hash makes the update change nothing if the stored hash is no
    // longer the one just verified.
    q.setSql(QStringLiteral("update userk set pd=:pd where dm=:dm and pd=:old"));
    q.setParam(QStringLiteral("pd"), hashPassword(password));
    q.setParam(QStringLiteral("dm"), userCode);
    q.setParam(QStringLiteral("old"), storedHash);
    q.exec();
}

void LoginService::seedManualDiscountPassword()
{
    OtherParams(m_context.dataModule()->adoacccon).ensureDiscountPassword();
}

QString logTimeText(const QString &caption)
{
    return caption + now().time().toString(QStringLiteral("HH:mm:ss"));
}

void writeOperatorLog(const QString &operatorName, const QString &caption)
{
    writeOperatorLog(dbhouse().adoacccon, operatorName, caption, now());
}

void writeOperatorLog(db::Database &database, const QString &operatorName, const QString &caption, const QDateTime &at)
{
    // sbsj and xbsj get the same caption-plus-time text, and drq gets the date alone.
    const QString time = caption + at.time().toString(QStringLiteral("HH:mm:ss"));
    db::Query q(database);
    q.setSql(QStringLiteral("insert into yhczrz(yhmc,sbsj,xbsj,drq) values(:yhmc,:sbsj,:xbsj,:drq)"));
    q.setParam(QStringLiteral("yhmc"), operatorName);
    q.setParam(QStringLiteral("sbsj"), time);
    q.setParam(QStringLiteral("xbsj"), time);
    q.setDate(QStringLiteral("drq"), at.date());
    q.exec();
}

QStringList LoginService::grantedCommands(const QString &userCode)
{
    return grantedCommands(dbhouse().adoacccon, userCode);
}

QStringList LoginService::grantedCommands(db::Database &database, const QString &userCode)
{
    db::Query q(database);
    q.setSql(QStringLiteral("select * from yhqxb where loginuser=:tjq1"));
    q.setParam(QStringLiteral("tjq1"), userCode);
    q.open();
    QStringList names;
    // Every row's funcename, trimmed. No rows gives an empty list.
    for (q.first(); !q.eof(); q.next())
        names << q.text(QStringLiteral("funcename")).trimmed();
    q.close();
    return names;
}

LoginOutcome LoginService::attempt(const QString &serverName, const QString &code, const QString &password)
{
    m_databaseError.clear();
    if (code.isEmpty() || password.isEmpty())
        return LoginOutcome::MissingInput;
    // The server typed is kept in the ini file.
    if (TGlobal::checkValue(serverName) != TGlobal::ValueProblem::None)
        return LoginOutcome::ServerNotStorable;
    // On failure schemaRefusal() says whether the schema was the reason; no attempt is counted.
    if (!connect(serverName))
        return LoginOutcome::ConnectionFailed;

    // Starts as DatabaseError, so a throw inside checkOperator keeps that value. A throw in
    // finishAttempt keeps the outcome already decided, with databaseError() set.
    LoginOutcome outcome = LoginOutcome::DatabaseError;
    try {
        outcome = checkOperator(serverName, code, password);
        // A non-numeric password returns here, before finishAttempt, so no log row is written and
        // nothing is counted.
        if (outcome == LoginOutcome::NotNumeric)
            return outcome;
        finishAttempt(outcome, code);
    } catch (const db::DbError &e) {
        // The attempt ends where the statement failed; the window shows the
        // text and the operator may try again.
        db::logCaught(lcAdmin, u"a login attempt"_s, e);
        m_databaseError = e.message();
    }
    return outcome;
}

// Steps up to the password test; throws db::DbError when a statement fails.
LoginOutcome LoginService::checkOperator(const QString &serverName, const QString &code, const QString &password)
{
    // Runs before the numeric test, so the stock mode and thresholds are loaded even for an
    // attempt refused as non-numeric.
    loadParameters();

    bool numeric = false;
    // Only whether the text reads as a whole number matters; the value is discarded. For example
    // "0123" passes, while "1.5" and "12a" fail.
    password.toLongLong(&numeric);
    if (!numeric)
        return LoginOutcome::NotNumeric;
    SharedVariables &v = m_context.vars;
    v.LoginOk = false;
    // Set before the lookup and never reset, so it stays true for the rest of the service's life.
    m_reachedPasswordTest = true;

    // The operator is looked up by the code as typed (a trailing blank counts).
    db::Database &database = m_context.dataModule()->adoacccon;
    db::Query user(database);
    user.setSql(QStringLiteral("select * from userk where dm=:tj1 "));
    user.setParam(QStringLiteral("tj1"), code);
    user.open();

    LoginOutcome outcome = LoginOutcome::UnknownUser;
    if (!user.isEmpty()) {
        TGlobal &settings = *m_context.settings();
        settings.ServerName = serverName;
        if (m_tablet)
            settings.LastUserCode = code;
        // The settings are saved as soon as the code exists, whether or not the password matches.
        // A failed save does not change the outcome.
        settings.SaveSettings();
        outcome = verifyPassword(user.text(QStringLiteral("pd")), password) ? LoginOutcome::Success
                                                                           : LoginOutcome::WrongPassword;
    }

    if (outcome == LoginOutcome::Success) {
        // The grants and the hash upgrade both use the stored dm, not the typed code.
        const QStringList granted = grantedCommands(database, user.text(QStringLiteral("dm")));
        upgradePasswordHash(user.text(QStringLiteral("dm")), user.text(QStringLiteral("pd")), password);
        v.CurrentOperator = user.text(QStringLiteral("loginuser"));
        v.LoginUserName = v.CurrentOperator;
        v.CurrentUserCode = user.text(QStringLiteral("dm"));
        v.CurrentUserId = user.text(QStringLiteral("userid"));
        v.GrantedCommands = granted;
        v.LoginOk = true;
        v.LoggedIn = true;
        m_finished = true;
    } else {
        // Only UnknownUser and WrongPassword reach here. After the first and second failures
        // finished() stays false; the third makes it true.
        ++m_failed;
        m_finished = m_failed > 2;
    }
    return outcome;
}

// Steps after the password test: they run for failed attempts too.
void LoginService::finishAttempt(LoginOutcome outcome, const QString &code)
{
    seedManualDiscountPassword();
    // A failed attempt is logged under the code that was typed, as far as the
    // log's column holds it.
    static const int width = schema::textWidth(QStringLiteral("yhczrz"), QStringLiteral("yhmc"));
    const QString name = outcome == LoginOutcome::Success ? m_context.vars.CurrentOperator : code;
    writeOperatorLog(m_context.dataModule()->adoacccon, width > 0 ? name.left(width) : name,
                     QStringLiteral("登录时间："), m_context.clock().now());
}

} // namespace core
