#pragma once
// The database a test runs on: an SQLite file in a temporary folder, or a
// database of its own on the PostgreSQL server the environment names
// (RESTAURANT_TEST_BACKEND=postgres, RESTAURANT_TEST_PGHOST, _PGPORT, _PGUSER).

#include "database.h"

#include <QTemporaryDir>

namespace testsupport {

class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();

    static db::Backend backendFromEnvironment();
    static QString backendLabel();

    // Settings of this test process's own database.
    const db::ConnectionSettings &settings() const { return m_settings; }
    // Empties the database and gives it the whole schema and the starting rows.
    void reset(db::Database &database);
    // Empties the database without creating anything.
    void wipe(db::Database &database);

private:
    QTemporaryDir m_dir;
    db::ConnectionSettings m_settings;
    bool m_created = false;
};

// One per test process.
TestDatabase &testDatabase();

} // namespace testsupport
