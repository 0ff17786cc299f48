#pragma once

#include <QStringList>

#include "assets/AssetOperations.h"
#include "testsupport/ProgramTest.h"

// A small register for the asset operations, on either backend:
//   companies 20001 总公司 (departments 30001 财务部, 30002 技术部 with 30003
//   研发组 below it) and 20002 分公司 (department 30004 销售部);
//   goods 13000010 打印机; usage states 1 在用, 2 闲置; places 1 一号库, 2 二号库;
//   employees 1000001 管理员 (财务部, every asset right) and 1000003 李四 (销售部).
//   Asset A001 打印机 (财务部, 一号库, user 李四, quantity 10) and A002 (财务部, quantity 1).
// The test is logged in as 管理员.
class AssetOperationsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* sql : {
                 "INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司'), ('20002', '分公司')",
                 "INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30001', '财务部', '20001'), ('30002', '技术部', "
                 "'20001'), ('30003', '研发组', '30002'), ('30004', '销售部', '20002')",
                 "INSERT INTO 商品信息 (编号, 名称, 级别, 上级, 单位) VALUES ('13000001', '电子设备', 0, '0', NULL), "
                 "('13000010', '打印机', 1, '13000001', '台')",
                 "INSERT INTO 使用情况 (编号, 名称) VALUES ('1', '在用'), ('2', '闲置')",
                 "INSERT INTO 仓库信息 (编号, 名称) VALUES ('1', '一号库'), ('2', '二号库')",
                 "INSERT INTO 员工信息 (编号, 名称, 允许登录, 权限, 上级, 店面编号) VALUES "
                 "('1000003', '李四', 1, '', '30004', '20002')",
             })
            exec(QString::fromUtf8(sql));
        exec(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 允许登录, 权限, 上级, 店面编号) VALUES "
                            "('1000001', '管理员', 1, '12$15$18$20$22$23', '30001', '20001')"));
        logIn(QStringLiteral("1000001"));
        addAsset(QStringLiteral("A001"), QStringLiteral("10"), QStringLiteral("1000003"));
        addAsset(QStringLiteral("A002"), QStringLiteral("1"));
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

    void addAsset(const QString& no, const QString& quantity, const QString& user = {})
    {
        exec(QStringLiteral("INSERT INTO 固定资产 (资产编号, 物品编号, 使用部门编号, 公司编号, 状态, 使用情况编号, "
                            "存放地点编号, 使用人编号, 资产数量, 资产单价, 资产总价, 备注) "
                            "VALUES (?, '13000010', '30001', '20001', 0, '1', '1', ?, ?, 100, 100, '旧备注')"),
             {no, user, quantity});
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
