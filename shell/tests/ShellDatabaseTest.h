#pragma once

#include "platform/testing/TestDatabase.h"
#include "schema/Schema.h"
#include "shell/core/SerialNumbers.h"

// A fresh database on either backend with the schema created.
class ShellDatabaseTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterSerialNumberProcedure();
        QString error;
        ASSERT_TRUE(EnsureSchema(conn, &error)) << error.toStdString();
    }
};
