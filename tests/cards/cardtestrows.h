#pragma once
// Rows the card tests set up: card types, and plain statements on the card tables.

#include "cards/cardissue.h"
#include "core/db/query.h"

#include <QString>

namespace cardtest {

// A card type with points rate 1 and discount 9.5.
inline void addCardType(db::Database &database, const QString &name, bool password, bool storedValue)
{
    db::Query q(database);
    q.setSql(QStringLiteral("insert into fyklxb (klx, jfl, zk, sfymm, sfczk) values (:klx, 1, 9.5, :p, :s)"));
    q.setParam(QStringLiteral("klx"), name);
    q.setBool(QStringLiteral("p"), password);
    q.setBool(QStringLiteral("s"), storedValue);
    q.exec();
}

inline int execSql(db::Database &database, const QString &sql)
{
    db::Query q(database);
    q.setSql(sql);
    return q.exec();
}

// Issues a card at the program's desk: holder "持卡人" and phone "138" before the number.
inline cards::IssueOutcome issueDeskCard(db::Database &database, const QString &type, const QString &number,
                                         const QString &cash, const QString &password = QString(),
                                         const QString &birthday = QString())
{
    cards::CardFields f;
    f.cardType = type;
    f.cardNo = number;
    f.holder = QStringLiteral("持卡人") + number;
    f.cash = cash;
    f.phone = QStringLiteral("138") + number;
    f.issuedAt = QStringLiteral("2026-03-15 9:00:00");
    f.birthday = birthday;
    return cards::CardIssue(database).issue(f, password, cards::CardDesk::fromContext()).outcome;
}

} // namespace cardtest
