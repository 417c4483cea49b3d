#pragma once
// The operators of table userk as the operators window maintains them: the
// pending new or modified row of quserk, its checks and its save, deleting
// an operator, and the password change. Passwords are stored as hashes; no
// function here returns a stored password.

#include <QString>
#include <optional>

class Tdbhouse;

namespace db {
class TableObject;
}

namespace core {

// The three boxes of the operators window.
struct OperatorFields {
    QString code;    // dm
    QString name;    // loginuser
    QString userId;  // userid, three digits
};

enum class OperatorSave {
    Saved,
    EmptyCode,
    EmptyName,
    EmptyId,
    IdLength,
    DuplicateId,
    DuplicateCode,       // also: no row pending, the post refused by the database's unique key
    SuperUser,           // the pending edit is of the super user's row
    PasswordMissing,     // a new operator needs a password
    PasswordNotNumeric,  // the login would refuse it
};

enum class OperatorDelete {
    Allowed,
    LastOperator,
    NoRows,
    SuperUser,
    Deleted,
    NewRowDropped,  // a new operator was pending: it is dropped, no row is deleted
};

enum class PasswordChange {
    Changed,
    WrongOldPassword,
    NotNumeric,
};

class OperatorAdmin
{
public:
    explicit OperatorAdmin(Tdbhouse &dataModule);

    // quserk: every operator, ordered by code.
    db::TableObject &table() const;
    void open();

    // The pending row.
    void append();
    void beginEdit(int row);
    void cancel();
    bool isPending() const;
    bool isAppending() const;

    // The checks made before the password is asked: the boxes, the id, the
    // code, the super user. Saved means "go on".
    OperatorSave check(const OperatorFields &fields) const;
    // Checks again and writes the pending row, in one transaction. password:
    // the text of the password box when it was confirmed, nullopt when it was
    // cancelled. A modified operator keeps his password unless a new one is
    // given; a new operator needs one. On DuplicateCode the pending row is
    // dropped; on the other refusals it stays pending. Database failures other
    // than a taken code throw db::DbError, with the row still pending.
    OperatorSave save(const OperatorFields &fields, const std::optional<QString> &password);

    // Delete, first the checks before the question, then the deletion itself.
    OperatorDelete checkDelete() const;
    // While a new operator is pending, deleting drops it instead.
    OperatorDelete remove(int row);

    // Verifies the old password of the operator with this code and stores the
    // new one. Nothing is written unless the old one is right.
    PasswordChange changePassword(const QString &code, const QString &oldPassword, const QString &newPassword);

    // Whether a code names the built-in super user, blanks and case aside.
    static bool isSuperUser(const QString &code);
    // Whether the login takes this text as a password (a whole number).
    static bool isAcceptablePassword(const QString &password);

    static QString messageFor(OperatorSave result);
    static QString messageFor(OperatorDelete result);
    static QString messageFor(PasswordChange result);

private:
    QString originalCode() const;
    bool idTaken(const QString &userId) const;
    bool codeTaken(const QString &code) const;

    Tdbhouse &m_dm;
};

} // namespace core
