#pragma once

#include <QApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/db/Recordset.h"
#include "testsupport/ProgramTest.h"

// A small register on either backend, gConnection open on it.
//   Companies 20001 总公司 (departments 30001 财务部, 30002 技术部 with
//   30003 研发组 below it) and 20002 分公司 (department 30004 销售部).
//   Categories 13000001 电子设备 with 13000002 电脑 below it, 13000003 家具;
//   goods 13000010 打印机 (电子设备), 13000011 笔记本 (电脑), 13000012 办公桌 (家具).
//   Users 1000001 管理员 granted every company and department, 1000002 张三
//   granted the department 30001 and the company 20002 only.
//   Sources 1 购入, 2 调入; usage states 1 在用, 2 闲置; places 1 一号库, 2 二号库.
// Assets are added by each test with addAsset.
class AssetsTest : public ProgramTest {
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
                 "('13000002', '电脑', 0, '13000001', NULL), ('13000003', '家具', 0, '0', NULL), "
                 "('13000010', '打印机', 1, '13000001', '台'), ('13000011', '笔记本', 1, '13000002', '台'), "
                 "('13000012', '办公桌', 1, '13000003', '张')",
                 "INSERT INTO 员工信息 (编号, 名称, 允许登录, 权限, 上级, 店面编号) VALUES "
                 "('1000001', '管理员', 1, '11$12$13$14$15$18', '30001', '20001'), "
                 "('1000002', '张三', 1, '18', '30004', '20002'), ('1000003', '李四', 1, '', '30002', '20001')",
                 "INSERT INTO 资产查看权限 (部门编号, 员工编号) VALUES ('20001', '1000001'), ('20002', '1000001'), "
                 "('30001', '1000001'), ('30002', '1000001'), ('30003', '1000001'), ('30004', '1000001'), "
                 "('30001', '1000002'), ('20002', '1000002')",
                 "INSERT INTO 资产来源 (编号, 名称) VALUES ('1', '购入'), ('2', '调入')",
                 "INSERT INTO 使用情况 (编号, 名称) VALUES ('1', '在用'), ('2', '闲置')",
                 "INSERT INTO 仓库信息 (编号, 名称) VALUES ('1', '一号库'), ('2', '二号库')",
             })
            exec(sql);
        logInAs("1000001");
    }

    // The user as stored, working for 财务部 of 总公司.
    void logInAs(const QString& code)
    {
        Recordset rs(&gConnection);
        ASSERT_TRUE(rs.open(QStringLiteral("SELECT 名称, 权限 FROM 员工信息 WHERE 编号 = ?"), {code}));
        gCurrentUser = {};
        gCurrentUser.用户 = {code, rs.text(0)};
        gCurrentUser.权限 = rs.text(1);
        gCurrentUser.部门 = {QStringLiteral("30001"), QStringLiteral("财务部")};
        gCurrentUser.公司 = {QStringLiteral("20001"), QStringLiteral("总公司")};
    }

    void exec(const char* sql, const QVariantList& params = {}) { ProgramTest::exec(QString::fromUtf8(sql), params); }

    struct Asset {
        const char* no;
        const char* goods = "13000010";
        const char* department = "30001";
        const char* company = "20001";
        int state = 0;
        const char* source = "1";
        const char* usage = "1";
        const char* place = "1";
        const char* user = nullptr;
        const char* quantity = "1";
    };
    void addAsset(const Asset& a)
    {
        const auto text = [](const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
        exec("INSERT INTO 固定资产 (资产编号, 物品编号, 使用部门编号, 公司编号, 状态, 资产来源, 使用情况编号, "
             "存放地点编号, 使用人编号, 资产数量, 资产单价, 资产总价, 登记人员编号) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 100, 100, '1000001')",
             {text(a.no), text(a.goods), text(a.department), text(a.company), a.state, text(a.source),
              text(a.usage), text(a.place), text(a.user), QString::fromUtf8(a.quantity).toDouble()});
    }

    // The asset numbers of a statement's rows, in order.
    static QStringList assetNumbers(const QString& sql, const QVariantList& params)
    {
        Recordset rs(&gConnection);
        EXPECT_TRUE(rs.open(sql, params)) << gConnection.errorText().toStdString();
        QStringList numbers;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            numbers << rs.text(QStringLiteral("资产编号"));
        return numbers;
    }
};
