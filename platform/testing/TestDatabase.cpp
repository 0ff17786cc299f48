/*
 * Gives a test its own database and removes it afterwards. The constructor prepares a target that
 * connections then open: for SQLite a file path, for PostgreSQL a new database created over a
 * short-lived connection to the server's "postgres" database. That detour is needed for the drop
 * as well, since a session cannot drop the database it is connected to. BackendTest ties this to
 * the test's life, and skips PostgreSQL cases when no server is announced.
 */
#include "platform/testing/TestDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>

#include "platform/db/Dialect.h"
#include "platform/db/Recordset.h"

namespace {

// Ends the database name, so two databases made by one process in the same millisecond still
// differ, as in _0 and _1.
QAtomicInt g_counter;

bool runOnServer(const QString& sql, QString* error)
{
    Connection admin;
    if (!admin.open(TestDatabase::postgresServer())) {
        *error = admin.errorText();
        return false;
    }
    if (!admin.execute(sql)) {
        *error = admin.errorText();
        return false;
    }
    return true;
}

} // namespace

bool TestDatabase::postgresAvailable()
{
    return qEnvironmentVariableIsSet("SK_PG_PORT");
}

DatabaseTarget TestDatabase::postgresServer(const QString& database)
{
    DatabaseTarget t;
    t.backend = Backend::PostgreSQL;
    t.host = qEnvironmentVariable("SK_PG_HOST", QStringLiteral("127.0.0.1"));
    t.port = qEnvironmentVariableIntValue("SK_PG_PORT");
    t.user = qEnvironmentVariable("SK_PG_USER", QStringLiteral("postgres"));
    t.password = qEnvironmentVariable("SK_PG_PASSWORD");
    t.database = database;
    return t;
}

// template0 accepts no connections, so no session can block the copy, and it allows an encoding
// other than its own.
TestDatabase::TestDatabase(Backend backend) : TestDatabase(backend, QStringLiteral("template0")) {}

TestDatabase::TestDatabase(Backend backend, const QString& postgresTemplate, const QString& sqliteFile)
    : m_backend(backend)
{
    if (backend == Backend::SQLite) {
        m_target.backend = Backend::SQLite;
        if (sqliteFile.isEmpty()) {
            m_dir = std::make_unique<QTemporaryDir>();
            m_target.sqliteFile = m_dir->filePath(QStringLiteral("test.db"));
        } else {
            m_target.sqliteFile = sqliteFile;
        }
        m_target.createIfMissing = true;
        // Nothing has been opened yet, so a bad path shows up at the first open and not in ok().
        m_ok = true;
        return;
    }
    const QString name = QStringLiteral("sk_test_%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(g_counter.fetchAndAddRelaxed(1));
    m_target = postgresServer(name);
    m_ok = runOnServer(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE %2")
                           .arg(Dialect::quoteIdentifier(name), Dialect::quoteIdentifier(postgresTemplate)),
                       &m_error);
}

TestDatabase::~TestDatabase()
{
    // Drops what this object created and nothing after a failed create. FORCE ends sessions that
    // are still connected. An SQLite file named by the caller stays.
    if (m_backend == Backend::PostgreSQL && m_ok) {
        QString error;
        runOnServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                        .arg(Dialect::quoteIdentifier(m_target.database)),
                    &error);
    }
}

void BackendTest::SetUp()
{
    if (GetParam() == Backend::PostgreSQL && !TestDatabase::postgresAvailable())
        GTEST_SKIP() << "PostgreSQL test server not running (SK_PG_PORT unset); run scripts/test";
    db = std::make_unique<TestDatabase>(GetParam());
    ASSERT_TRUE(db->ok()) << db->error().toStdString();
    ASSERT_TRUE(conn.open(db->target())) << conn.errorText().toStdString();
}

void BackendTest::TearDown()
{
    // Runs after a skipped or failed SetUp too. The connection closes first, so it does not hold
    // the database while that is removed.
    conn.close();
    db.reset();
}

bool BackendTest::openAnother(Connection& other) const
{
    return other.open(db->target());
}

std::string BackendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

QStringList QueryColumn(Connection& connection, const QString& sql, const QVariantList& params)
{
    Recordset rs(&connection);
    EXPECT_TRUE(rs.open(sql, params)) << connection.errorText().toStdString();
    QStringList out;
    for (; !rs.eof(); rs.moveNext())
        out << rs.text(0);
    return out;
}
