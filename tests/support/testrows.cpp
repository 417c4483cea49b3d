#include "tests/support/testrows.h"
#include "core/passwordhash.h"
#include "core/db/query.h"

namespace testsupport {

qint64 scalar(db::Database &database, const QString &sql)
{
    db::Query q(database);
    q.setSql(sql);
    q.open();
    return q.integer(QStringLiteral("expr1001"));
}

void insertOperator(db::Database &database, const QString &code, const QString &name, const QString &password,
                    const QString &userId)
{
    db::Query q(database);
    q.setSql(QStringLiteral("insert into userk (dm, loginuser, pd, userid) values (:dm, :n, :pd, :id)"));
    q.setParam(QStringLiteral("dm"), code);
    q.setParam(QStringLiteral("n"), name);
    q.setParam(QStringLiteral("pd"), core::hashPassword(password));
    q.setParam(QStringLiteral("id"), userId);
    q.exec();
}

QStringList operatorRows(db::Database &database)
{
    db::Query q(database);
    q.setSql(QStringLiteral("select dm, loginuser, userid from userk order by dm"));
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.text(QStringLiteral("dm")) + u'|' + q.text(QStringLiteral("loginuser")) + u'|'
                   + q.text(QStringLiteral("userid"));
    return out;
}

QString storedPasswordHash(db::Database &database, const QString &code)
{
    db::Query q(database);
    q.setSql(QStringLiteral("select pd from userk where dm = :dm"));
    q.setParam(QStringLiteral("dm"), code);
    q.open();
    return q.text(QStringLiteral("pd"));
}

void insertListRows(db::Database &database, const QString &table, const QString &column, const QStringList &values)
{
    db::Query q(database);
    for (const QString &value : values) {
        q.setSql(QStringLiteral("insert into %1 (%2) values (:v)").arg(table, column));
        q.setParam(QStringLiteral("v"), value);
        q.exec();
    }
}

QStringList tableRows(db::Database &database, const QStringList &tables)
{
    QStringList all;
    db::Query q(database);
    for (const QString &table : tables) {
        q.setSql(QStringLiteral("select * from ") + table);
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next()) {
            QStringList values;
            for (const QString &f : q.fieldNames())
                values << db::Query::textOf(q.value(f));
            rows << table + QStringLiteral(": ") + values.join(u'|');
        }
        rows.sort();
        all << rows;
    }
    return all;
}

} // namespace testsupport
