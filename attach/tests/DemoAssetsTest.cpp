/*
 * Checks the asset half of the demo data against each database backend, once for a complete run
 * and once for runs broken off by a forced insert failure. The first test builds the whole company
 * and then follows the joins between assets, goods, pictures, documents, loans and logs to see
 * that the rows fit together. The second makes chosen tables refuse inserts and compares row
 * counts before and after, which shows that a failed run is taken back as a whole. Both lean on
 * the table counts, so a table newly written by the demo belongs in that list too.
 */
#include "attach/DemoAssets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assets/Assets.h"
#include "assets/Depreciation.h"
#include "attach/DemoData.h"
#include "platform/db/Recordset.h"
#include "testsupport/ProgramTest.h"

namespace {

// Every table the asset demo writes, and the system log.
const char* const kDemoTables[] = {"固定资产", "附属设备",     "图片信息", "文档信息", "全局定义", "自定数据",
                                   "商品信息", "单位信息",     "资产来源", "使用情况", "资产类别", "资产查看权限",
                                   "转移日志", "资产借还信息", "归还日志", "维修信息", "清理日志", "系统日志"};

class DemoAssetsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // SQLite computes the depreciation list with the program's function.
        ASSERT_TRUE(DepreciationFunctionInstalled());
    }

    // The first cell as a number. An empty result or a text that is no number reads as 0.
    int count(const QString& sql) { return column(sql).value(0).toInt(); }

    // One entry for each table in a fixed order, such as 固定资产=30, so two snapshots can be compared
    // directly and a mismatch names the table.
    QStringList tableCounts()
    {
        QStringList counts;
        for (const char* table : kDemoTables)
            counts << QStringLiteral("%1=%2").arg(QString::fromUtf8(table)).arg(
                count(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromUtf8(table)));
        return counts;
    }
};

TEST_P(DemoAssetsTest, TheDemoCompanyGetsALivingAssetRegister)
{
    // A user set beforehand lets the check after the run show that the demo hands back the current
    // user it found.
    gCurrentUser.用户 = {QStringLiteral("1000009"), QStringLiteral("前一位用户")};
    QString error;
    ASSERT_TRUE(CreateDemoData(conn, &error)) << error.toStdString();
    EXPECT_EQ(gCurrentUser.用户.名称, QStringLiteral("前一位用户"));

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 固定资产")), 30);
    EXPECT_EQ(column(QStringLiteral("SELECT 状态 FROM 固定资产 WHERE 状态 > 1")), Texts({"3"}));
    // Five asset categories under one node of the goods tree, each with assets.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(DISTINCT 商品信息.上级) FROM 固定资产 "
                                    "JOIN 商品信息 ON 商品信息.编号 = 固定资产.物品编号 "
                                    "JOIN 商品信息 类别 ON 类别.编号 = 商品信息.上级 AND 类别.级别 = 0 "
                                    "JOIN 商品信息 顶层 ON 顶层.编号 = 类别.上级 AND 顶层.名称 = '固定资产'")),
              Texts({"5"}));
    // The administrator sees every asset in use in the register.
    const AssetStatement list = BaseAssetListStatement(QStringLiteral("1000001"));
    // 29 is the 30 stored assets less the single one with 状态 3 found above.
    EXPECT_EQ(rows(list.sql, list.params).size(), 29);

    // The inner join drops an accessory whose goods number matches nothing, so a dangling number
    // would lower the count.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 附属设备 JOIN 商品信息 ON 商品信息.编号 = 附属设备.物品编号")), 4);
    const QStringList pictures = column(QStringLiteral("SELECT 图片说明 FROM 图片信息 ORDER BY 图片编号"));
    EXPECT_GE(pictures.size(), 10);
    EXPECT_TRUE(pictures.contains(QStringLiteral("服务器")));
    Recordset picture(&conn);
    ASSERT_TRUE(picture.open(QStringLiteral("SELECT 图片数据 FROM 图片信息")));
    // FF D8 are the two bytes that open a JPEG stream.
    for (picture.moveFirst(); !picture.eof(); picture.moveNext())
        EXPECT_TRUE(picture.field(0).toByteArray().startsWith("\xFF\xD8")) << "stored as JPEG";
    // The row appears only if the document leads to an asset and that asset to its goods item; the
    // helper joins the columns with a bar.
    EXPECT_EQ(rows(QStringLiteral("SELECT 文档信息.名称, 商品信息.名称 FROM 文档信息 "
                                  "JOIN 固定资产 ON 固定资产.资产编号 = 文档信息.资产编号 "
                                  "JOIN 商品信息 ON 商品信息.编号 = 固定资产.物品编号")),
              Texts({"服务器验收单.txt|服务器"}));
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM 文档信息 WHERE 文档 IS NOT NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 自定数据 JOIN 全局定义 ON 全局定义.编号 = 自定数据.自定编号 "
                                   "WHERE 全局定义.名称 = '资产标签号'")),
              30);
    EXPECT_EQ(column(QStringLiteral("SELECT 自定数据 FROM 自定数据 WHERE 自定名称 = '车牌号' ORDER BY 自定数据")).size(), 2);

    // Every method in use depreciates every one of its assets; no method, nothing.
    EXPECT_EQ(rows(QStringLiteral("SELECT 折旧方法, COUNT(*), SUM(CASE WHEN 累计折旧 > 0 THEN 1 ELSE 0 END) "
                                  "FROM 折旧查询 GROUP BY 折旧方法 ORDER BY 折旧方法")),
              Texts({"不计提折旧|2|0", "双倍余额递减法|4|4", "平均年限法|19|19", "年数总和法|4|4"}));

    // The first loan is still out, with one lent and none returned; the second is closed, with one
    // lent and one returned. COALESCE turns a returned quantity that was never filled in into 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT 是否归还, 借用数量, COALESCE(已还数量, 0) FROM 资产借还信息 ORDER BY 是否归还")),
              Texts({"0|1|0", "1|1|1"}));
    for (const char* table : {"归还日志", "转移日志", "维修信息", "清理日志"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromUtf8(table)), 1) << table;
    const QStringList events = logEvents();
    for (const char* event : {"添加新的固定资产笔记本电脑", "添加全局定义:资产标签号", "转移固定资产:笔记本电脑",
                              "借出固定资产:投影仪", "借出固定资产:平板电脑", "归还固定资产:平板电脑",
                              "维修固定资产:叉车", "清理固定资产:数码相机"})
        EXPECT_TRUE(events.contains(QString::fromUtf8(event))) << event;

    // A register that holds assets gets no second set.
    const QStringList before = tableCounts();
    // Called directly, so the asset step has to notice by itself that the register is filled. It
    // reports success, and as the system log is among the counted tables, it may not log anything
    // either.
    EXPECT_TRUE(CreateDemoAssets(conn));
    EXPECT_EQ(tableCounts(), before);
}

TEST_P(DemoAssetsTest, AFailurePartWayLeavesNothingOfTheAssets)
{
    // The whole demo is one transaction with its assets.
    failOn(QStringLiteral("附属设备"), QStringLiteral("INSERT"), QStringLiteral("演示故障"));
    QString error;
    EXPECT_FALSE(CreateDemoData(conn, &error));
    EXPECT_THAT(error.toStdString(), ::testing::HasSubstr("演示故障"));
    // The company and the goods are gone as well, though the failure was set on the accessories
    // table.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 公司信息")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 商品信息")), 0);
    // Lifted before the next part: every forced failure carries the same text, so one left in
    // place could stop a later case at the wrong table and still look right.
    allowAgain(QStringLiteral("附属设备"));

    // Over an organisation of its own, at steps early and late.
    exec(QStringLiteral("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')"));
    exec(QStringLiteral("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30001', '行政部', '20001'), "
                        "('30002', '仓储部', '20001')"));
    exec(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 上级, 店面编号, 离职) VALUES "
                        "('1000001', '管理员', '30001', '20001', 0), ('1000002', '张三', '30002', '20001', 0)"));
    // Taken after the organisation is inserted, so it is the state that each failed run has to
    // return to.
    const QStringList before = tableCounts();
    const char* const failingTables[] = {"商品信息", "附属设备", "自定数据", "转移日志", "归还日志", "清理日志"};
    for (const char* table : failingTables) {
        SCOPED_TRACE(table);
        failOn(QString::fromUtf8(table), QStringLiteral("INSERT"), QStringLiteral("演示故障"));
        EXPECT_FALSE(CreateDemoAssets(conn));
        EXPECT_THAT(conn.errorText().toStdString(), ::testing::HasSubstr("演示故障"));
        allowAgain(QString::fromUtf8(table));
        EXPECT_EQ(tableCounts(), before);
    }
    // With no failure set, the same connection must now complete the work, so the broken runs may
    // leave neither rows nor an open transaction in its way.
    EXPECT_TRUE(CreateDemoAssets(conn)) << conn.errorText().toStdString();
    // The transfer has to go to 仓储部, one of the departments inserted by this test, which shows
    // that the assets attach to an organisation already there.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 转移日志 WHERE 现使用部门 = '仓储部'")), 1);
}

// Parameterised tests run only once they are instantiated; this line supplies the backends.
SK_INSTANTIATE_BACKENDS(DemoAssetsTest);

} // namespace
