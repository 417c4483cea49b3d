/*
 * Edits the operator table userk through the data module's quserk table object. open loads it by
 * code, and append and beginEdit start a pending row. check validates the typed fields against the
 * other rows, and save writes them with a hashed password inside a transaction. remove protects
 * the super user and the last operator before deleting. changePassword works by SQL on the same
 * connection and verifies the old password first.
 */
#include "core/operators.h"
#include "core/dbhouse.h"
#include "core/login.h"
#include "core/passwordhash.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {
// Compared case-insensitively after trimming, so " Admin" also counts as the super user.
const QString SuperUserCode = QStringLiteral("admin");
// The id's length is counted after trimming.
const int UserIdLength = 3;

} // namespace

OperatorAdmin::OperatorAdmin(Tdbhouse &dataModule) : m_dm(dataModule) {}

db::TableObject &OperatorAdmin::table() const
{
    return m_dm.quserk;
}

void OperatorAdmin::open()
{
    // Cancelling first drops any pending append or edit before the table is reloaded in dm order.
    m_dm.quserk.cancel();
    m_dm.quserk.setOrderBy(u"dm"_s);
    m_dm.quserk.open();
}

void OperatorAdmin::append()
{
    m_dm.quserk.append();
}

void OperatorAdmin::beginEdit(int row)
{
    m_dm.quserk.edit(row);
}

void OperatorAdmin::cancel()
{
    m_dm.quserk.cancel();
}

bool OperatorAdmin::isPending() const
{
    return m_dm.quserk.state() != db::TableObject::State::Browse;
}

bool OperatorAdmin::isAppending() const
{
    return m_dm.quserk.isNewRow();
}

bool OperatorAdmin::isSuperUser(const QString &code)
{
    return code.trimmed().compare(SuperUserCode, Qt::CaseInsensitive) == 0;
}

bool OperatorAdmin::isAcceptablePassword(const QString &password)
{
    // The same test as the login's: a text the login refuses would lock the operator out.
    bool number = false;
    password.toLongLong(&number);
    return number;
}

QString OperatorAdmin::originalCode() const
{
    // The code as loaded, before any edit. An edited row compares new values against it to tell
    // its own row apart from others.
    return db::Query::textOf(m_dm.quserk.originalValue(u"dm"_s)).trimmed();
}

bool OperatorAdmin::idTaken(const QString &userId) const
{
    db::Query q(m_dm.adoacccon);
    q.setSql(QStringLiteral("select dm from userk where userid=:userid"));
    q.setParam(QStringLiteral("userid"), userId);
    q.open();
    bool taken = false;
    // When appending, any row with this id counts as taken. When editing, only rows with another
    // code count: for example, while editing code "a01", a row "b02" with the same id makes it
    // taken.
    const QString own = isAppending() ? QString() : originalCode();
    for (q.first(); !q.eof() && !taken; q.next())
        taken = isAppending() || q.text(u"dm"_s).trimmed() != own;
    q.close();
    return taken;
}

bool OperatorAdmin::codeTaken(const QString &code) const
{
    // Codes differing only in case name the same operator: the super user
    // "admin" cannot be doubled as "ADMIN".
    db::Query q(m_dm.adoacccon);
    q.setSql(QStringLiteral("select dm from userk"));
    q.open();
    // Every code is read and compared in upper case, so "Admin" matches a stored "admin".
    const QString wanted = code.toUpper();
    const QString own = isAppending() ? QString() : originalCode();
    bool taken = false;
    for (q.first(); !q.eof() && !taken; q.next()) {
        const QString dm = q.text(u"dm"_s).trimmed();
        taken = dm.toUpper() == wanted && (isAppending() || dm != own);
    }
    q.close();
    return taken;
}

OperatorSave OperatorAdmin::check(const OperatorFields &fields) const
{
    const QString code = fields.code.trimmed();
    const QString userId = fields.userId.trimmed();
    if (code.isEmpty())
        return OperatorSave::EmptyCode;
    if (fields.name.trimmed().isEmpty())
        return OperatorSave::EmptyName;
    if (userId.isEmpty())
        return OperatorSave::EmptyId;
    if (userId.size() != UserIdLength)
        return OperatorSave::IdLength;
    if (!isPending())
        return OperatorSave::Saved;  // the save itself reports that nothing is pending
    const db::TableObject &t = m_dm.quserk;
    // A loaded row whose original code is the super user cannot be saved, even if the code was
    // changed.
    if (!isAppending() && isSuperUser(originalCode()))
        return OperatorSave::SuperUser;
    // Duplicates are searched only for a new row or a changed value. An edit that keeps its id and
    // code skips both searches.
    const bool idChanged = db::Query::textOf(t.originalValue(u"userid"_s)).trimmed() != userId;
    if ((isAppending() || idChanged) && idTaken(userId))
        return OperatorSave::DuplicateId;
    if ((isAppending() || code != originalCode()) && codeTaken(code))
        return OperatorSave::DuplicateCode;
    return OperatorSave::Saved;
}

OperatorSave OperatorAdmin::save(const OperatorFields &fields, const std::optional<QString> &password)
{
    db::TableObject &t = m_dm.quserk;
    // The checks' reads and the post run in one transaction. Any return without commit leaves it
    // uncommitted.
    db::TransactionGuard tx(m_dm.adoacccon);
    OperatorSave result = check(fields);
    if (result == OperatorSave::Saved && !isPending())
        result = OperatorSave::DuplicateCode;  // no row being appended or edited
    if (result == OperatorSave::Saved) {
        // An empty password while editing keeps the stored hash. While appending it gives
        // PasswordMissing.
        const bool given = password.has_value() && !password->isEmpty();
        if (given && !isAcceptablePassword(*password))
            result = OperatorSave::PasswordNotNumeric;
        else if (!given && isAppending())
            result = OperatorSave::PasswordMissing;
        if (result == OperatorSave::Saved) {
            t.setValue(u"dm"_s, fields.code.trimmed());
            t.setValue(u"loginuser"_s, fields.name);
            t.setValue(u"userid"_s, fields.userId.trimmed());
            if (given)
                t.setValue(u"pd"_s, hashPassword(*password));
            try {
                t.post();
            } catch (const db::DbError &e) {
                // A unique-key violation from the database is reported as DuplicateCode; any other
                // database error is thrown on.
                if (!e.isUniqueViolation())
                    throw;
                result = OperatorSave::DuplicateCode;
            }
        }
    }
    if (result == OperatorSave::Saved)
        tx.commit();
    else if (result == OperatorSave::DuplicateCode || result == OperatorSave::SuperUser)
        t.cancel();
    return result;
}

OperatorDelete OperatorAdmin::checkDelete() const
{
    db::Query q(m_dm.adoacccon);
    q.setSql(QStringLiteral("select count(*) as expr1001 from userk"));
    q.open();
    const qint64 rows = q.integer(QStringLiteral("expr1001"));
    q.close();
    // A count of one is tested first, so the last operator is reported as LastOperator, not
    // NoRows.
    if (rows == 1)
        return OperatorDelete::LastOperator;
    if (rows == 0 || m_dm.quserk.rowCount() == 0)
        return OperatorDelete::NoRows;
    return OperatorDelete::Allowed;
}

OperatorDelete OperatorAdmin::remove(int row)
{
    db::TableObject &t = m_dm.quserk;
    // A row being appended exists only in the table object, so it is dropped without touching the
    // database.
    if (isAppending()) {
        cancel();
        return OperatorDelete::NewRowDropped;
    }
    if (row < 0 || row >= t.rowCount())
        return OperatorDelete::NoRows;
    if (isSuperUser(db::Query::textOf(t.valueAt(row, u"dm"_s))))
        return OperatorDelete::SuperUser;
    // The count is read in the same transaction as the delete.
    db::TransactionGuard tx(m_dm.adoacccon);
    const OperatorDelete allowed = checkDelete();
    if (allowed != OperatorDelete::Allowed)
        return allowed;
    // The operator's grants stay: an operator added later under the same code has them again.
    t.remove(row);
    tx.commit();
    return OperatorDelete::Deleted;
}

PasswordChange OperatorAdmin::changePassword(const QString &code, const QString &oldPassword,
                                             const QString &newPassword)
{
    // The new password is tested before any read. An unknown code and a wrong old password both
    // give WrongOldPassword.
    if (!isAcceptablePassword(newPassword))
        return PasswordChange::NotNumeric;
    db::TransactionGuard tx(m_dm.adoacccon);
    db::Query q(m_dm.adoacccon);
    q.setSql(QStringLiteral("select pd from userk where dm= :sm"));
    q.setParam(QStringLiteral("sm"), code.trimmed());
    q.open();
    const bool right = !q.isEmpty() && verifyPassword(q.text(u"pd"_s), oldPassword);
    q.close();
    if (!right)
        return PasswordChange::WrongOldPassword;
    q.setSql(QStringLiteral("update userk set pd=:aaspd where dm=:qdsm"));
    q.setParam(QStringLiteral("aaspd"), hashPassword(newPassword));
    q.setParam(QStringLiteral("qdsm"), code.trimmed());
    q.exec();
    tx.commit();
    return PasswordChange::Changed;
}

QString OperatorAdmin::messageFor(OperatorSave result)
{
    switch (result) {
    case OperatorSave::Saved: break;
    case OperatorSave::EmptyCode: return QStringLiteral("请输入用户代号!");
    case OperatorSave::EmptyName: return QStringLiteral("请输入用户姓名!");
    case OperatorSave::EmptyId: return QStringLiteral("请输入用户ID号!");
    case OperatorSave::IdLength: return QStringLiteral("输入用户ID号长度应为3位!");
    case OperatorSave::DuplicateId: return QStringLiteral("用户ID不能重复！");
    case OperatorSave::DuplicateCode: return QStringLiteral("用户重复，请重新输入!");
    case OperatorSave::SuperUser: return QStringLiteral("超级用户不能修改！");
    case OperatorSave::PasswordMissing: return QStringLiteral("请输入密码!");
    // The same text as the login's, since both apply the same numeric rule.
    case OperatorSave::PasswordNotNumeric: return LoginService::messageFor(LoginOutcome::NotNumeric);
    }
    return {};
}

QString OperatorAdmin::messageFor(OperatorDelete result)
{
    switch (result) {
    case OperatorDelete::LastOperator: return QStringLiteral("系统至少要有一条用户登录记录!");
    case OperatorDelete::NoRows: return QStringLiteral("没有数据记录可删除了!");
    case OperatorDelete::SuperUser: return QStringLiteral("超级用户，不能删除!");
    case OperatorDelete::Allowed:
    case OperatorDelete::Deleted:
    case OperatorDelete::NewRowDropped: break;
    }
    return {};
}

QString OperatorAdmin::messageFor(PasswordChange result)
{
    switch (result) {
    case PasswordChange::Changed: return QStringLiteral("密码成功更改！");
    case PasswordChange::WrongOldPassword: return QStringLiteral("原密码输入不对！");
    case PasswordChange::NotNumeric: return LoginService::messageFor(LoginOutcome::NotNumeric);
    }
    return {};
}

} // namespace core
