#pragma once

#include "masterdata/MasterDataGlobals.h"
#include "testsupport/ProgramTest.h"

// The program fixture with a logged-in "管理员" (1000001) of 总公司 who
// holds every right the master-data windows check.
class OrgDataTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        logIn("1000001", "管理员", "1$2$3$5$6$7$8$9$10$91");
        gCurrentUser.公司 = {QStringLiteral("20001"), QStringLiteral("总公司")};
    }
};
