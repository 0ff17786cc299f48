#pragma once

#include "platform/testing/TestDatabase.h"
#include "shell/core/Globals.h"

// A fresh, empty database on either backend, with gConnection open on it
// for the services that work on the program's connection.
class GlobalConnectionTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(gConnection.open(db->target())) << gConnection.errorText().toStdString();
    }
    void TearDown() override
    {
        gConnection.close();
        BackendTest::TearDown();
    }
};
