#pragma once
// The upload of one table from the tablet to the shared database.
//
// On the server, in one transaction: a new bill serial is drawn (zdlshb,
// through the number register), the server's row of the table takes the
// tablet's state and party details with that serial, the lines this tablet
// inserted at the table's previous upload are replaced by the tablet's lines,
// and every line of the table is stamped with the serial. Lines entered at the
// desk stay. Only after the server has committed are the tablet's table row and
// lines stamped with the serial and the upload recorded (scjlb), in one local
// transaction.
//
// Refused, with nothing written anywhere: a table the cashier's desk has taken
// for checkout (its lines would be deleted unbilled), a table whose last
// uploaded serial has since been settled (its paid lines would be billed a
// second time; the local upload flag then reads "已结帐"), and a table the
// server does not have.

#include <QDate>
#include <QString>
#include <functional>

namespace db {
class Database;
}

namespace tablet {

enum class UploadOutcome {
    Uploaded,
    NoLines,            // serial and table row written; the table has no local line
    LockedForCheckout,
    AlreadySettled,
    NoSuchTable,        // the server has no table with the number
    Failed,             // a statement failed; error() tells
};

class TableUpload
{
public:
    // userId: the operator's id in the serial; day: the serial's date.
    TableUpload(db::Database &server, db::Database &local, const QString &userId, const QDate &day);

    // progress(done, total) after each line sent.
    UploadOutcome upload(const QString &fjh, const std::function<void(int, int)> &progress = {});

    QString serial() const { return m_serial; }   // the serial drawn by the last upload
    int linesSent() const { return m_lines; }
    QString error() const { return m_error; }

    static QString question(const QString &fjh);  // "您确定要上传 ...的点餐数据吗？"
    static QString messageFor(UploadOutcome outcome, const QString &fjh, const QString &error = QString());

private:
    UploadOutcome run(const QString &fjh, const std::function<void(int, int)> &progress);

    db::Database &m_server;
    db::Database &m_local;
    QString m_userId;
    QDate m_day;
    QString m_serial;
    int m_lines = 0;
    QString m_error;
};

} // namespace tablet
