/*
 * Sets up a lost commit on construction. It installs a stepped waiting clock, makes the database
 * lose its connection at the next commit and, just before the next outcome look-up, makes every
 * statement fail. back() lifts the failures; the destructor undoes all three.
 */
#include "tests/support/serverdown.h"
#include "core/db/transaction.h"

namespace testsupport {

ServerDownAtCommit::ServerDownAtCommit(db::Database &database, bool serverCommits) : m_database(database)
{
    m_previous = db::installWaiting(m_waiting);
    m_database.loseConnectionAtNextCommit(serverCommits);
    // Every statement contains the empty fragment.
    db::beforeNextLookup([&database] { database.failStatementsContaining(QString()); });
}

ServerDownAtCommit::~ServerDownAtCommit()
{
    db::beforeNextLookup({});
    m_database.clearInjectedFailures();
    db::installWaiting(m_previous);
}

void ServerDownAtCommit::back()
{
    m_database.clearInjectedFailures();
}

} // namespace testsupport
