#pragma once
// The database a test runs on: an SQLite file in a temporary folder, or a
// database of its own on the PostgreSQL server the environment names
// (RESTAURANT_TEST_BACKEND=postgres, RESTAURANT_TEST_PGHOST, _PGPORT, _PGUSER).
//
// A fresh database is a copy of a prepared one (a template) that holds the
// whole schema and the starting rows: a copied file on SQLite, CREATE DATABASE
// ... TEMPLATE on PostgreSQL. Templates are shared by the test processes and
// named by a hash of what the installer writes (the generated statements of
// every table, the starting rows, the schema version), so a change of the
// schema makes a new one. SQLite templates live in RESTAURANT_TEST_TEMPLATE_DIR
// (the build tree's test-templates folder when unset).

#include "core/db/database.h"

#include <QTemporaryDir>
#include <memory>

namespace testsupport {

class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();

    static db::Backend backendFromEnvironment();
    static QString backendLabel();
    // The PostgreSQL server the environment names, on its maintenance database.
    static db::ConnectionSettings serverSettings();

    // Settings of this test process's own database.
    const db::ConnectionSettings &settings() const { return m_settings; }
    // Replaces this process's database by a fresh copy of the template, and
    // leaves the connection open on it. Other connections to the test
    // database must be closed.
    void reset(db::Database &database);
    // Empties the database without creating anything.
    void wipe(db::Database &database);

    // Drops this process's database on the server and closes the connection to it.
    void dropOwnDatabase();

    // The key of the template for the schema this program installs.
    static QString templateKey(db::Backend backend);

private:
    QString sqliteTemplate();
    QString postgresTemplate();
    void runOnServer(const QString &statement);

    QTemporaryDir m_dir;
    db::ConnectionSettings m_settings;
    std::unique_ptr<db::Database> m_server;  // PostgreSQL: the maintenance connection
    QString m_template;                      // file or database name, once made
    bool m_fileCopyStrategy = false;
    bool m_created = false;
};

// One per test process.
TestDatabase &testDatabase();

} // namespace testsupport
