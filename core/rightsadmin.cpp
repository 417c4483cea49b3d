#include "core/rightsadmin.h"
#include "core/dbhouse.h"

namespace core {

namespace {

QList<RightEntry> entries(const db::Query &q, const QString &keyField, const QString &captionField)
{
    QList<RightEntry> out;
    for (int r = 0; r < q.recordCount(); ++r)
        out << RightEntry{db::Query::textOf(q.valueAt(r, keyField)).trimmed(),
                          db::Query::textOf(q.valueAt(r, captionField))};
    return out;
}

// A grant: the rows the operator already holds that it replaces, and the
// groups (fcd) and functions (scd) it inserts, each chosen by a condition
// (none: all of them) with its parameters.
struct GrantRows {
    QString held;
    QString groups;
    QString functions;
    QList<std::pair<QString, QString>> params;
};

constexpr int GrantLockClass = 0x52474831;  // "RGH1"

// Writes a grant under the operator's code :t0 (inside the caller's transaction). The held rows go first, so
// that nothing is held twice; a row that another workstation granted at the
// same moment (its delete saw nothing yet) is left as it is instead of
// failing on the unique key.
void writeGrants(Tdbhouse &dm, const QString &user, const GrantRows &rows)
{
    // Each statement is given the parameters its own condition names.
    const auto run = [&](db::Query &q, const QString &statement) {
        q.setSql(statement);
        QStringList markers;
        db::toPositional(statement, &markers);
        q.setParam(QStringLiteral("t0"), user);
        for (const auto &[name, value] : rows.params) {
            if (markers.contains(name))
                q.setParam(name, value);
        }
        q.exec();
    };
    // SQLite reads "on conflict" after a select without a where as a join's
    // "on": the select always has one.
    const auto where = [](const QString &condition) {
        return QStringLiteral(" where ") + (condition.isEmpty() ? QStringLiteral("1 = 1") : condition)
               + QStringLiteral(" on conflict do nothing");
    };

    // Two workstations granting to one operator take turns: on PostgreSQL
    // their deletes and inserts of the same rows would otherwise deadlock.
    dm.adoacccon.takeTurns(GrantLockClass, db::Database::turnKey(user));

    QString held = QStringLiteral("delete from yhqxb where loginuser= :t0");
    if (!rows.held.isEmpty())
        held += QStringLiteral(" and (") + rows.held + u')';
    db::Query q(dm.adoacccon);
    run(q, held);

    const QString insert = QStringLiteral("insert into yhqxb(loginuser,funcename,funccname)");
    run(q, insert + QStringLiteral(" select :t0, ownerename, ownercname from fcd") + where(rows.groups));
    run(q, insert + QStringLiteral(" select :t0, funcename, funccname from scd") + where(rows.functions));
}

const QString Funcename = QStringLiteral("funcename");
const QString Funccname = QStringLiteral("funccname");

} // namespace

RightsAdmin::RightsAdmin(Tdbhouse &dataModule) : m_dm(dataModule) {}

bool RightsAdmin::isSuperUserCode(const QString &code)
{
    const QString c = code.trimmed();
    return c == QLatin1String("admin") || c == QLatin1String("ADMIN");
}

QString RightsAdmin::messageFor(RightsResult result)
{
    switch (result) {
    case RightsResult::NothingChosen: return QStringLiteral("没有选择权限等级，操作无效!");
    case RightsResult::SuperUser: return QStringLiteral("超级用户不能修改!");
    case RightsResult::AllRevoked: return QStringLiteral("用户权限删除成功！");
    case RightsResult::Done: break;
    }
    return {};
}

QStringList RightsAdmin::operatorCodes() const
{
    db::Query q(m_dm.adoacccon);
    q.setSql(QStringLiteral("select loginuser,dm from userk order by dm"));
    q.open();
    const QStringList codes = q.texts(QStringLiteral("dm"));
    q.close();
    return codes;
}

QString RightsAdmin::operatorNameByPrefix(const QString &typed) const
{
    db::Query q(m_dm.adoacccon);
    q.setSql(QStringLiteral("select loginuser,dm from userk where upper(dm) like :tj escape '!' order by dm"));
    q.setParam(QStringLiteral("tj"), db::escapeLike(typed.toUpper()) + u'%');
    q.open();
    const QString name = q.isEmpty() ? QString() : q.text(QStringLiteral("loginuser"));
    q.close();
    return name;
}

QList<RightEntry> RightsAdmin::openGroups()
{
    db::Query q(m_dm.adoacccon);
    q.setSql(QStringLiteral("select * from fcd "));
    q.open();
    return entries(q, QStringLiteral("ownerename"), QStringLiteral("ownercname"));
}

QList<RightEntry> RightsAdmin::openFunctions(const QString &groupKey)
{
    m_dm.subfunk.open(QStringLiteral("ownerename= :ownerename"), {{QStringLiteral("ownerename"), groupKey}});
    return entries(m_dm.subfunk.rows(), Funcename, Funccname);
}

QList<RightEntry> RightsAdmin::openGrants(const QString &code)
{
    db::Query &q = m_dm.dataset(QStringLiteral("yhgrant"));
    q.setSql(QStringLiteral("select * from yhqxb where loginuser= :tj "));
    q.setParam(QStringLiteral("tj"), code.trimmed());
    q.open();
    return entries(q, Funcename, Funccname);
}

RightsResult RightsAdmin::grantGroup(const QString &code, const QString &groupKey)
{
    const QString user = code.trimmed();
    if (user.isEmpty() || groupKey.isEmpty())
        return RightsResult::NothingChosen;
    db::TransactionGuard tx(m_dm.adoacccon);
    db::Query pub(m_dm.adoacccon);
    pub.setSql(QStringLiteral("select count(*) as expr1001 from fcd where ownerename= :g"));
    pub.setParam(QStringLiteral("g"), groupKey);
    pub.open();
    const bool known = pub.integer(QStringLiteral("expr1001")) > 0;
    pub.close();
    if (!known)
        return RightsResult::NothingChosen;

    writeGrants(m_dm, user,
                {.held = QStringLiteral("funcename= :g"
                                        " or funcename in (select funcename from scd where ownerename= :g)"),
                 .groups = QStringLiteral("ownerename= :g"),
                 .functions = QStringLiteral("ownerename= :g"),
                 .params = {{QStringLiteral("g"), groupKey}}});
    tx.commit();
    return RightsResult::Done;
}

RightsResult RightsAdmin::grantFunction(const QString &code, const QString &functionName)
{
    const QString user = code.trimmed();
    if (user.isEmpty() || functionName.isEmpty())
        return RightsResult::NothingChosen;
    db::TransactionGuard tx(m_dm.adoacccon);
    db::Query pub(m_dm.adoacccon);
    pub.setSql(QStringLiteral("select ownerename from scd where funcename= :f"));
    pub.setParam(QStringLiteral("f"), functionName);
    pub.open();
    if (pub.isEmpty()) {
        pub.close();
        return RightsResult::NothingChosen;
    }
    const QString group = pub.text(QStringLiteral("ownerename"));
    pub.close();

    // The function's group row is granted with it.
    writeGrants(m_dm, user,
                {.held = QStringLiteral("funcename= :g or funcename= :f"),
                 .groups = QStringLiteral("ownerename= :g"),
                 .functions = QStringLiteral("funcename= :f"),
                 .params = {{QStringLiteral("g"), group}, {QStringLiteral("f"), functionName}}});
    tx.commit();
    return RightsResult::Done;
}

RightsResult RightsAdmin::grantAll(const QString &code)
{
    const QString user = code.trimmed();
    if (user.isEmpty())
        return RightsResult::NothingChosen;
    // Inserted under the operator's own code: no placeholder code whose rows
    // another operator could hold.
    // No conditions: all the operator holds is replaced by every group and function.
    db::TransactionGuard tx(m_dm.adoacccon);
    writeGrants(m_dm, user, {});
    tx.commit();
    return RightsResult::Done;
}

RightsResult RightsAdmin::revoke(const QString &code, const QString &functionName)
{
    if (isSuperUserCode(code))
        return RightsResult::SuperUser;
    if (functionName.isEmpty())
        return RightsResult::Done;
    db::Query pub(m_dm.adoacccon);
    pub.setSql(QStringLiteral("delete from yhqxb where loginuser= :user and funcename= :f"));
    pub.setParam(QStringLiteral("user"), code.trimmed());
    pub.setParam(QStringLiteral("f"), functionName);
    pub.exec();
    return RightsResult::Done;
}

RightsResult RightsAdmin::revokeAll(const QString &code)
{
    if (isSuperUserCode(code))
        return RightsResult::SuperUser;
    db::Query cx(m_dm.adoacccon);
    cx.setSql(QStringLiteral("delete from yhqxb where loginuser=:ssw2"));
    cx.setParam(QStringLiteral("ssw2"), code.trimmed());
    cx.exec();
    return RightsResult::AllRevoked;
}

} // namespace core
