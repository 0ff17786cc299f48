#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "platform/db/Connection.h"
#include "platform/testing/QtPrinters.h"

// A fresh, empty database for one test: a file in a temporary folder for
// SQLite, a new database on the throwaway server for PostgreSQL (host and
// port from SK_PG_HOST / SK_PG_PORT, set by scripts/test).
class TestDatabase {
public:
    static bool postgresAvailable();
    static DatabaseTarget postgresServer(const QString& database = QStringLiteral("postgres"));

    explicit TestDatabase(Backend backend);
    // On PostgreSQL a copy of the server's database `postgresTemplate`
    // (nobody may be connected to it); on SQLite the file `sqliteFile`,
    // created at first open, or a fresh file as above when none is given.
    TestDatabase(Backend backend, const QString& postgresTemplate, const QString& sqliteFile = {});
    ~TestDatabase();

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    const DatabaseTarget& target() const { return m_target; }

private:
    Backend m_backend;
    std::unique_ptr<QTemporaryDir> m_dir;
    DatabaseTarget m_target;
    bool m_ok = false;
    QString m_error;
};

// The first column of every row of a query, as texts (a failed query fails the test).
QStringList QueryColumn(Connection& connection, const QString& sql, const QVariantList& params = {});

// Base of tests that run the same body on both backends.
class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens one more connection to the same database (other clients).
    bool openAnother(Connection& other) const;
    // The names a test chooses its backend's case by.
    bool onSqlite() const { return GetParam() == Backend::SQLite; }
    bool onPostgres() const { return GetParam() == Backend::PostgreSQL; }

    std::unique_ptr<TestDatabase> db;
    Connection conn;
};

std::string BackendName(const ::testing::TestParamInfo<Backend>& info);

#define SK_INSTANTIATE_BACKENDS(Suite) \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName)
