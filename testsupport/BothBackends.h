#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/db/Connection.h"
#include "platform/testing/TestDatabase.h"

// Both backends side by side, each a fresh database with the full schema,
// for a test that compares what the same statements give on each. Skipped
// with a note without a PostgreSQL test server.
class BothBackendsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Connection embedded;
    Connection server;

private:
    std::unique_ptr<TestDatabase> m_embeddedDb;
    std::unique_ptr<TestDatabase> m_serverDb;
};
