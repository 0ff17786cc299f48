#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include "core/ProgramFolder.h"
#include "core/ReportFiles.h"
#include "core/WindowRegistry.h"
#include "movements/MovementsWindows.h"
#include "testsupport/StockKit.h"

// Stock to count and to look at, on either backend.
//   Company 1 本公司; warehouses 501 总仓 and 502 分仓.
//   Categories 10 办公用品 with 11 纸张 below it, 20 电器.
//   Goods 1001 复印纸 (纸张), 1002 签字笔 (办公用品), 2001 电风扇 (电器),
//   3001 打印机 (电器, no stock anywhere).
//   The user 1000002 张三 (company 1) may see 501 only.
// Stock rows are added by each test with addStock.
class StockQueriesTest : public StockKit {
protected:
    void SetUp() override
    {
        StockKit::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* sql : {
                 "INSERT INTO 公司信息 (编号, 名称) VALUES ('1', '本公司')",
                 "INSERT INTO 仓库信息 (编号, 名称) VALUES ('501', '总仓'), ('502', '分仓')",
                 "INSERT INTO 商品信息 (编号, 名称, 简称, 级别, 上级, 规格, 单位) VALUES "
                 "('10', '办公用品', 'bgyp', 0, '0', NULL, NULL), ('11', '纸张', 'zz', 0, '10', NULL, NULL), "
                 "('20', '电器', 'dq', 0, '0', NULL, NULL), "
                 "('1001', '复印纸', 'fyz', 1, '11', 'A4', '包'), ('1002', '签字笔', 'qzb', 1, '10', '0.5', '支'), "
                 "('2001', '电风扇', 'dff', 1, '20', '落地', '台'), ('3001', '打印机', 'dyj', 1, '20', '激光', '台')",
                 "INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES ('501', '1000002')",
             })
            exec(QString::fromUtf8(sql));
        logIn(QStringLiteral("1000002"), QStringLiteral("张三"), QStringLiteral("34$35$36"));
        gCurrentUser.公司 = {QStringLiteral("1"), QStringLiteral("本公司")};
        RegisterMovementsWindows();
    }

    void TearDown() override
    {
        StockKit::TearDown();
        ClearWindowRegistry();
    }

    // A template as the program ships it, in the test's program folder.
    static void installTemplate(const char* file)
    {
        const QString target = ReportTemplatePath(QString::fromUtf8(file));
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(QStringLiteral(SK_SOURCE_DIR "/Reports/") + QString::fromUtf8(file), target));
    }

    // A stock row of company 1.
    void addStock(const QString& warehouse, const QString& goods, const QString& batch, const QString& quantity,
                  const QString& price)
    {
        putStock(goods, batch, quantity, price, warehouse, QStringLiteral("1"));
    }

    // The quantity of a stock row of company 1 set to `quantity` at price 1
    // ("" names the empty batch, which binds as NULL).
    void setBook(const char* warehouse, const char* goods, const char* batch, const char* quantity)
    {
        exec(QStringLiteral("UPDATE 库存信息 SET 数量 = ?, 单价 = 1 WHERE 公司编号 = '1' AND 仓库编号 = ? "
                            "AND 商品编号 = ? AND COALESCE(发票号, '') = COALESCE(?, '')"),
             {Decimal4::parseStrict(QString::fromUtf8(quantity))->toDb(), QString::fromUtf8(warehouse),
              QString::fromUtf8(goods), QString::fromUtf8(batch)});
    }
};
