#pragma once

#include <memory>

#include "assets/tests/AssetOperationsFixture.h"
#include "core/GridOptions.h"
#include "core/WindowRegistry.h"
#include "platform/grid/FlexGrid.h"
#include "program/AllWindows.h"

// AssetOperationsTest with every window of the program registered, 管理员
// logged in with the rights given, and the asset list the asset windows
// take their asset from: row 1 A001, row 2 A002.
class AssetWindowsTest : public AssetOperationsTest {
protected:
    explicit AssetWindowsTest(const char* rights) : m_rights(rights) {}

    void SetUp() override
    {
        AssetOperationsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ProgramTest::exec(QStringLiteral("UPDATE 员工信息 SET 权限 = ? WHERE 编号 = '1000001'"),
                          {QString::fromLatin1(m_rights)});
        logInAs(QStringLiteral("1000001"));
        RegisterAllWindows();
        list = std::make_unique<FlexGrid>();
        list->setFormatString(QStringLiteral("|资产编号|资产名称"));
        list->AddItem(QStringLiteral("\tA001\t打印机"));
        list->AddItem(QStringLiteral("\tA002\t打印机"));
        gAssetListGrid = list.get();
    }

    void TearDown() override
    {
        gAssetListGrid = nullptr;
        AssetOperationsTest::TearDown();
        ClearWindowRegistry();
        list.reset();
    }

    std::unique_ptr<FlexGrid> list;

private:
    const char* m_rights;
};
