#pragma once

#include <QStringList>

#include "assets/AssetOperations.h"
#include "assets/tests/AssetsFixture.h"

// The asset register of AssetsTest with the operation rights for 管理员
// (logged in) and two assets: A001 打印机 (财务部, 一号库, user 李四, quantity
// 10) and A002 (财务部, quantity 1), both with the remark 旧备注.
class AssetOperationsTest : public AssetsTest {
protected:
    using AssetsTest::exec;
    using ProgramTest::exec;

    void SetUp() override
    {
        AssetsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("UPDATE 员工信息 SET 权限 = '12$15$18$20$22$23' WHERE 编号 = '1000001'");
        logInAs(QStringLiteral("1000001"));
        addAsset({.no = "A001", .user = "1000003", .quantity = "10"});
        addAsset({.no = "A002"});
        exec("UPDATE 固定资产 SET 备注 = '旧备注'");
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        gTransferAssetNo.clear();
        gLoanAssetNo.clear();
        gReturnLoanNo.clear();
        gReturnAssetNo.clear();
        gDisposalAsset = {};
        gDisposalRow = 0;
    }

    // A loan row as an older save may have left it.
    void addLoan(const QString& no, const QVariant& lent, const QVariant& returned = {}, int closed = 0)
    {
        exec(QStringLiteral("INSERT INTO 资产借还信息 (编号, 资产编号, 借出日期, 借用数量, 已还数量, 是否归还, 借用人) "
                            "VALUES (?, 'A001', '2026-12-01 00:00:00', ?, ?, ?, '李四')"),
             {no, lent, returned, closed});
    }

    QString stateOf(const QString& assetNo)
    {
        return column(QStringLiteral("SELECT 状态 FROM 固定资产 WHERE 资产编号 = ?"), {assetNo}).value(0);
    }
};
