/*
 * Runs raw inserts against the asset tables and checks what the schema itself does with them:
 * which values it fills in for omitted columns, and which repeated keys it turns away. The checks
 * read back through the shared gConnection, and the tests are parameterized so the same
 * expectations can be held against more than one backend.
 */
#include "assets/tests/AssetsFixture.h"

namespace {

class AssetSchemaTest : public AssetsTest {};

TEST_P(AssetSchemaTest, NewRowsTakeTheDefaultsTheListsRelyOn)
{
    exec("INSERT INTO 固定资产 (资产编号, 物品编号) VALUES ('GDZC2026000001', '13000010')");
    // The one-element list also requires the table to hold no other row, so leftover assets would
    // fail this check.
    EXPECT_EQ(QueryColumn(gConnection, QStringLiteral("SELECT 状态 FROM 固定资产")), QStringList{"0"});
    // A count of 1 means the new asset has no modification time; unlike a backup row, it is not
    // stamped on insert.
    EXPECT_EQ(QueryColumn(gConnection, QStringLiteral("SELECT COUNT(*) FROM 固定资产 WHERE 最后修改时间 IS NULL")),
              QStringList{"1"});

    // A backup row gets the time of the change from the server.
    exec("INSERT INTO 资产修改备份 (资产编号, 备案号) VALUES ('GDZC2026000001', 'BAH00000001')");
    const QStringList stamp = QueryColumn(gConnection, QStringLiteral("SELECT 最后修改时间 FROM 资产修改备份"));
    // Stops the test here if no row came back, since at(0) on an empty list is invalid.
    ASSERT_EQ(stamp.size(), 1);
    EXPECT_FALSE(stamp.at(0).isEmpty());

    exec("INSERT INTO 资产借还信息 (编号, 资产编号) VALUES ('ZCJY20260101001', 'GDZC2026000001')");
    EXPECT_EQ(QueryColumn(gConnection, QStringLiteral("SELECT 是否归还 FROM 资产借还信息")), QStringList{"0"});
}

TEST_P(AssetSchemaTest, KeysRefuseSecondRows)
{
    struct Case {
        const char* name;
        const char* first;
        const char* second;
    };
    // Where the paired rows differ, they differ outside the key: FSZC1 is tried under GDZC1, then
    // GDZC2, so a key widened to include the parent asset would accept the second row and fail the
    // test.
    const std::vector<Case> cases = {
        {"asset number", "INSERT INTO 固定资产 (资产编号) VALUES ('GDZC1')", "INSERT INTO 固定资产 (资产编号) VALUES ('GDZC1')"},
        {"accessory number", "INSERT INTO 附属设备 (编号, 主资产编号) VALUES ('FSZC1', 'GDZC1')",
         "INSERT INTO 附属设备 (编号, 主资产编号) VALUES ('FSZC1', 'GDZC2')"},
        {"one custom value per asset and item",
         "INSERT INTO 自定数据 (资产编号, 自定编号, 自定数据) VALUES ('GDZC1', 'ZDY0000001', 'a')",
         "INSERT INTO 自定数据 (资产编号, 自定编号, 自定数据) VALUES ('GDZC1', 'ZDY0000001', 'b')"},
        {"definition number", "INSERT INTO 全局定义 (编号, 名称) VALUES ('ZDY0000002', '颜色')",
         "INSERT INTO 全局定义 (编号, 名称) VALUES ('ZDY0000002', '尺寸')"},
    };
    for (const Case& c : cases) {
        // All cases share the same assertion, so the trace tells which key failed.
        SCOPED_TRACE(c.name);
        exec(c.first);
        EXPECT_FALSE(gConnection.execute(QString::fromUtf8(c.second)));
    }
    // The same item on another asset is a value of its own.
    exec("INSERT INTO 自定数据 (资产编号, 自定编号, 自定数据) VALUES ('GDZC2', 'ZDY0000001', 'c')");
}

SK_INSTANTIATE_BACKENDS(AssetSchemaTest);

} // namespace
