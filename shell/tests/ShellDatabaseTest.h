#pragma once

#include "platform/testing/TestDatabase.h"
#include "procedures/AllProcedures.h"
#include "schema/Schema.h"

// A fresh database on either backend with the schema created.
class ShellDatabaseTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterAllProcedures();
        QString error;
        ASSERT_TRUE(EnsureSchema(conn, &error)) << error.toStdString();
    }
};
