#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "masterdata/GoodsItems.h"
#include "masterdata/PackageItems.h"
#include "masterdata/tests/GoodsFixture.h"

namespace {

class GoodsSavesTest : public GoodsTest {
protected:
    // Everything a goods save may write: rows, contents, log rows, number draws.
    QStringList written()
    {
        return rows(QStringLiteral("SELECT 编号, 名称, 规格 FROM 商品信息 ORDER BY 编号"))
            + rows(QStringLiteral("SELECT 包裹编号, 物品编号, 数量 FROM 包裹信息 ORDER BY ID"))
            + rows(QStringLiteral("SELECT 编号类型, 编号序列, 当前值 FROM 编号尾号 ORDER BY 编号类型, 编号序列"))
            + logEvents();
    }
};

GoodsItemRecord record(const QString& code, const QString& name)
{
    GoodsItemRecord r;
    r.编号 = code;
    r.名称 = name;
    r.上级 = {QStringLiteral("13000001"), QStringLiteral("五金")};
    return r;
}

} // namespace

// A save that fails part way leaves nothing of itself (not even a drawn
// number or its log row) and says why under its own heading.
TEST_P(GoodsSavesTest, FailedSaveWritesNothingAndSaysWhy)
{
    exec(QStringLiteral("INSERT INTO 包裹信息 (包裹编号, 物品编号, 数量) VALUES ('13000015', '13000010', 2)"));
    const std::vector<PackageContent> contents{{QStringLiteral("13000011"), Decimal4::fromUnits(30000), {}}};
    struct Case {
        const char* name;
        const char* table;
        const char* operation;
        std::function<WriteResult(Connection&)> save;
        QString heading;
    };
    const std::vector<Case> cases{
        {"goods add", "商品信息", "INSERT",
         [](Connection& c) {
             GoodsItemRecord item = record({}, QStringLiteral("新扳手"));
             WriteResult r = AddGoodsItem(c, item);
             EXPECT_TRUE(item.编号.isEmpty());
             return r;
         },
         QStringLiteral("添加商品失败:\r\n")},
        {"goods modify", "商品信息", "UPDATE",
         [](Connection& c) {
             GoodsItemRecord loaded;
             EXPECT_TRUE(LoadGoodsItem(c, QStringLiteral("13000010"), loaded));
             return UpdateGoodsItem(c, record(QStringLiteral("13000010"), QStringLiteral("大扳手")), loaded);
         },
         QStringLiteral("修改商品失败:\r\n")},
        {"package add, its row", "商品信息", "INSERT",
         [&](Connection& c) {
             GoodsItemRecord package = record({}, QStringLiteral("新包"));
             return AddPackage(c, package, contents);
         },
         QStringLiteral("添加包裹失败:\r\n")},
        {"package add, a material", "包裹信息", "INSERT",
         [&](Connection& c) {
             GoodsItemRecord package = record({}, QStringLiteral("新包"));
             WriteResult r = AddPackage(c, package, contents);
             EXPECT_TRUE(package.编号.isEmpty());
             return r;
         },
         QStringLiteral("添加材料失败:\r\n")},
        {"package modify, a material", "包裹信息", "INSERT",
         [&](Connection& c) {
             PackageVersion loaded;
             EXPECT_TRUE(LoadGoodsItem(c, QStringLiteral("13000015"), loaded.row));
             EXPECT_TRUE(LoadPackageContentsVersion(c, QStringLiteral("13000015"), loaded.contents));
             return UpdatePackage(c, record(QStringLiteral("13000015"), QStringLiteral("新工具包")), contents, loaded);
         },
         QStringLiteral("添加材料失败:\r\n")},
    };
    for (const Case& c : cases) {
        const QStringList before = written();
        failOn(QString::fromUtf8(c.table), QString::fromUtf8(c.operation), QStringLiteral("磁盘已满"));
        const WriteResult r = c.save(conn);
        allowAgain(QString::fromUtf8(c.table));
        EXPECT_EQ(r.status, WriteResult::Failed) << c.name;
        EXPECT_TRUE(r.message.startsWith(c.heading)) << c.name << ": " << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("磁盘已满"))) << c.name;
        EXPECT_EQ(written(), before) << c.name;
        EXPECT_EQ(conn.transactionDepth(), 0) << c.name;
    }
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// The log row goes with the save: a stored package has its row, written in
// the same transaction as the package.
TEST_P(GoodsSavesTest, SavesStoreTheirLogRowWithThem)
{
    GoodsItemRecord package = record({}, QStringLiteral("新包"));
    const WriteResult added = AddPackage(conn, package, {{QStringLiteral("13000011"), Decimal4::fromUnits(10000), {}}});
    ASSERT_TRUE(added.ok()) << added.message.toStdString();
    EXPECT_EQ(added.message, QStringLiteral("包裹添加成功。"));
    GoodsItemRecord item = record({}, QStringLiteral("新扳手"));
    ASSERT_TRUE(AddGoodsItem(conn, item).ok());
    EXPECT_FALSE(item.编号.isEmpty());
    EXPECT_EQ(logEvents(), (QStringList{QStringLiteral("添加新包裹:新包"), QStringLiteral("添加新的商品:新扳手")}));

    // A name already used with the same 规格 is refused with the editor's text.
    GoodsItemRecord again = record({}, QStringLiteral("新扳手"));
    const WriteResult refused = AddGoodsItem(conn, again);
    EXPECT_EQ(refused.status, WriteResult::Refused);
    EXPECT_EQ(refused.message, kGoodsDuplicateText);
}

// What another client stored since an editor loaded the row is never
// overwritten: the editor's save is refused and writes nothing.
TEST_P(GoodsSavesTest, ASaveOverAnotherClientsChangeIsRefused)
{
    exec(QStringLiteral("INSERT INTO 包裹信息 (包裹编号, 物品编号, 数量) VALUES ('13000015', '13000010', 2)"));
    Connection other;
    ASSERT_TRUE(openAnother(other));
    using Save = std::function<WriteResult()>;
    const std::vector<PackageContent> contents{{QStringLiteral("13000011"), Decimal4::fromUnits(30000), {}}};
    struct Case {
        const char* name;
        const char* theirChange;  // stored by the other client after the editor loaded
        std::function<Save(Connection&)> load;  // loads as an editor does; gives its save
        QString refusal;
    };
    const auto goodsEditor = [](Connection& c) -> Save {
        auto loaded = std::make_shared<GoodsItemRecord>();
        EXPECT_TRUE(LoadGoodsItem(c, QStringLiteral("13000010"), *loaded));
        GoodsItemRecord mine = *loaded;
        mine.单价 = QStringLiteral("4.8");
        return [&c, mine, loaded] { return UpdateGoodsItem(c, mine, *loaded); };
    };
    const auto packageEditor = [&contents](Connection& c) -> Save {
        auto loaded = std::make_shared<PackageVersion>();
        EXPECT_TRUE(LoadGoodsItem(c, QStringLiteral("13000015"), loaded->row));
        EXPECT_TRUE(LoadPackageContentsVersion(c, QStringLiteral("13000015"), loaded->contents));
        GoodsItemRecord mine = loaded->row;
        mine.备注 = QStringLiteral("我的备注");
        return [&c, &contents, mine, loaded] { return UpdatePackage(c, mine, contents, *loaded); };
    };
    const std::vector<Case> cases{
        {"goods item renamed", "UPDATE 商品信息 SET 名称 = '扳手A' WHERE 编号 = '13000010'", goodsEditor,
         QStringLiteral("修改商品失败:\r\n商品已被修改，请重新打开")},
        {"goods item re-filed", "UPDATE 商品信息 SET 上级 = '13000003' WHERE 编号 = '13000010'", goodsEditor,
         QStringLiteral("修改商品失败:\r\n商品已被修改，请重新打开")},
        {"package renamed", "UPDATE 商品信息 SET 名称 = '大工具包' WHERE 编号 = '13000015'", packageEditor,
         QStringLiteral("包裹修改失败:\r\n商品已被修改，请重新打开")},
        {"package material changed", "UPDATE 包裹信息 SET 数量 = 5 WHERE 包裹编号 = '13000015'", packageEditor,
         QStringLiteral("包裹修改失败:\r\n商品已被修改，请重新打开")},
    };
    for (const Case& c : cases) {
        const Save save = c.load(conn);
        ASSERT_TRUE(other.execute(QString::fromUtf8(c.theirChange))) << c.name;
        const QStringList theirs = written();
        const WriteResult r = save();
        EXPECT_EQ(r.status, WriteResult::Refused) << c.name;
        EXPECT_EQ(r.message, c.refusal) << c.name;
        EXPECT_EQ(written(), theirs) << c.name;
        EXPECT_EQ(conn.transactionDepth(), 0) << c.name;
    }

    // Unchanged since it was loaded, or since its own last save, the row saves.
    for (const std::function<Save(Connection&)>& load : {std::function<Save(Connection&)>(goodsEditor),
                                                         std::function<Save(Connection&)>(packageEditor)}) {
        const Save save = load(conn);
        EXPECT_TRUE(save().ok());
        EXPECT_TRUE(save().ok());
    }
}

SK_INSTANTIATE_BACKENDS(GoodsSavesTest);
