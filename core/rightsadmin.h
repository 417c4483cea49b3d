#pragma once
// The rights of the operators (table yhqxb) as the rights window edits them:
// the function groups (fcd) and functions (scd) that can be granted, the rows
// an operator holds, granting a group, a function or everything, revoking
// one row or all of them. An operator holds each function at most once;
// granting a function grants its group row too. The rows are read at the
// operator's next login.

#include <QList>
#include <QString>
#include <QStringList>

class Tdbhouse;

namespace core {

// A group (key ownerename), a function or a granted row (key funcename), with its caption.
struct RightEntry {
    QString key;
    QString caption;
    bool operator==(const RightEntry &other) const = default;
};

enum class RightsResult {
    Done,
    NothingChosen,  // no operator code, or no group or function to grant
    SuperUser,      // the super user's rights are not revoked
    AllRevoked,
};

class RightsAdmin
{
public:
    explicit RightsAdmin(Tdbhouse &dataModule);

    // The codes of all operators, ordered.
    QStringList operatorCodes() const;
    // The name of the first operator whose code begins with the typed text
    // (case aside), or an empty text.
    QString operatorNameByPrefix(const QString &typed) const;

    // funk: the groups; subfunk: the functions of one group; yhgrant: the rows
    // of one operator code.
    QList<RightEntry> openGroups();
    QList<RightEntry> openFunctions(const QString &groupKey);
    QList<RightEntry> openGrants(const QString &code);

    // Each in one transaction; codes are taken trimmed.
    RightsResult grantGroup(const QString &code, const QString &groupKey);
    RightsResult grantFunction(const QString &code, const QString &functionName);
    RightsResult grantAll(const QString &code);
    RightsResult revoke(const QString &code, const QString &functionName);
    RightsResult revokeAll(const QString &code);

    // The super user's code as the revoke commands test it: "admin" or "ADMIN".
    static bool isSuperUserCode(const QString &code);
    static QString messageFor(RightsResult result);

private:
    Tdbhouse &m_dm;
};

} // namespace core
