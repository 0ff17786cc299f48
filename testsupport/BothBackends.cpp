/*
 * Prepares a PostgreSQL and a SQLite database for each test. The server one starts from the shared
 * schema template, so only the embedded one needs EnsureSchema after opening. Without a server the
 * test is skipped before anything is created, but TearDown still runs.
 */
#include "testsupport/BothBackends.h"

#include "schema/Schema.h"
#include "testsupport/ProgramTest.h"

void BothBackendsTest::SetUp()
{
    if (!TestDatabase::postgresAvailable())
        GTEST_SKIP() << "PostgreSQL test server not running (SK_PG_PORT unset); run scripts/test";
    QString error;
    const QString schemaTemplate = SchemaTemplateDatabase(&error);
    ASSERT_FALSE(schemaTemplate.isEmpty()) << "schema template: " << error.toStdString();
    m_serverDb = std::make_unique<TestDatabase>(Backend::PostgreSQL, schemaTemplate);
    m_embeddedDb = std::make_unique<TestDatabase>(Backend::SQLite);
    ASSERT_TRUE(m_serverDb->ok()) << m_serverDb->error().toStdString();
    ASSERT_TRUE(m_embeddedDb->ok()) << m_embeddedDb->error().toStdString();
    ASSERT_TRUE(server.open(m_serverDb->target())) << server.errorText().toStdString();
    ASSERT_TRUE(embedded.open(m_embeddedDb->target())) << embedded.errorText().toStdString();
    ASSERT_TRUE(EnsureSchema(embedded, &error)) << error.toStdString();
}

void BothBackendsTest::TearDown()
{
    // Connections close before their database objects go, as PostgreSQL refuses an ordinary drop
    // while sessions remain.
    server.close();
    embedded.close();
    m_serverDb.reset();
    m_embeddedDb.reset();
}
