/*
 * Runs the add and modify saves of goods and packages directly on a Connection, without a window.
 * Tests of unsuccessful saves take a text snapshot of the tables, run the save, and compare both
 * the returned WriteResult and a second snapshot, so that any trace left behind shows up. A modify
 * is given the version loaded earlier along with the new values, which is how it notices a change
 * made in between. Database errors are provoked with failOn for one table and operation, and a
 * second connection plays the other client.
 */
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
        // The fixed ORDER BY in each query makes two snapshots comparable as plain lists. 编号尾号 is
        // included because a drawn number would show there even when the row it was meant for is
        // gone.
        return rows(QStringLiteral("SELECT 编号, 名称, 规格 FROM 商品信息 ORDER BY 编号"))
            + rows(QStringLiteral("SELECT 包裹编号, 物品编号, 数量 FROM 包裹信息 ORDER BY ID"))
            + rows(QStringLiteral("SELECT 编号类型, 编号序列, 当前值 FROM 编号尾号 ORDER BY 编号类型, 编号序列"))
            + logEvents();
    }
};

// Builds a minimal record whose 上级 is a pair of code and name. An empty code stands for a new
// item: a successful add draws the number and writes it back into the record.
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
    // Differs from the stored contents, 2 of 13000010, so a package modify that was only half
    // undone would change the snapshot.
    const std::vector<PackageContent> contents{{QStringLiteral("13000011"), QStringLiteral("3"), {}}};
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
             // A successful add fills 编号 in. Here the number was given back with the rest of the
             // save, so the record must not keep it.
             EXPECT_TRUE(item.编号.isEmpty());
             return r;
         },
         QStringLiteral("添加商品失败:\r\n")},
        {"goods modify", "商品信息", "UPDATE",
         [](Connection& c) {
             // Loading right before the save keeps the version current, so the provoked error is
             // what stops the save, not the check for another client's change.
             GoodsItemRecord loaded;
             EXPECT_TRUE(LoadGoodsItem(c, QStringLiteral("13000010"), loaded));
             return UpdateGoodsItem(c, record(QStringLiteral("13000010"), QStringLiteral("大扳手")), loaded);
         },
         QStringLiteral("修改商品失败:\r\n")},
        {"package add, its row", "商品信息", "INSERT",
         [&](Connection& c) {
             GoodsItemRecord package = record({}, QStringLiteral("新包"));
             // AddPackage writes to two tables, and the heading tells which write failed: 商品信息
             // gives 添加包裹失败, 包裹信息 gives 添加材料失败.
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
             // The error is set on INSERT although this is a modify, because the new materials are
             // inserted. The new name 新工具包 has to be undone together with them.
             return UpdatePackage(c, record(QStringLiteral("13000015"), QStringLiteral("新工具包")), contents, loaded);
         },
         QStringLiteral("添加材料失败:\r\n")},
    };
    for (const Case& c : cases) {
        const QStringList before = written();
        // Armed only after the snapshot and lifted right after the save, so that each case starts
        // from tables that can be written.
        failOn(QString::fromUtf8(c.table), QString::fromUtf8(c.operation), QStringLiteral("磁盘已满"));
        const WriteResult r = c.save(conn);
        allowAgain(QString::fromUtf8(c.table));
        EXPECT_EQ(r.status, WriteResult::Failed) << c.name;
        EXPECT_TRUE(r.message.startsWith(c.heading)) << c.name << ": " << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("磁盘已满"))) << c.name;
        EXPECT_EQ(written(), before) << c.name;
        // A failed save must also end its transaction; one left open would enclose the next case's
        // save.
        EXPECT_EQ(conn.transactionDepth(), 0) << c.name;
    }
    // The save functions report through WriteResult and must not open a message box themselves.
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// The log row goes with the save: a stored package has its row, written in
// the same transaction as the package.
TEST_P(GoodsSavesTest, SavesStoreTheirLogRowWithThem)
{
    GoodsItemRecord package = record({}, QStringLiteral("新包"));
    const WriteResult added = AddPackage(conn, package, {{QStringLiteral("13000011"), QStringLiteral("1"), {}}});
    ASSERT_TRUE(added.ok()) << added.message.toStdString();
    EXPECT_EQ(added.message, QStringLiteral("包裹添加成功。"));
    GoodsItemRecord item = record({}, QStringLiteral("新扳手"));
    ASSERT_TRUE(AddGoodsItem(conn, item).ok());
    EXPECT_FALSE(item.编号.isEmpty());
    EXPECT_EQ(logEvents(), (QStringList{QStringLiteral("添加新包裹:新包"), QStringLiteral("添加新的商品:新扳手")}));

    // A name already used with the same 规格 is refused with the editor's text.
    GoodsItemRecord again = record({}, QStringLiteral("新扳手"));
    const WriteResult refused = AddGoodsItem(conn, again);
    // Both records have an empty 规格, so the equal name makes them duplicates. The status is
    // Refused, not the Failed that a database error gives.
    EXPECT_EQ(refused.status, WriteResult::Refused);
    EXPECT_EQ(refused.message, kGoodsDuplicateText);
}

// What another client stored since an editor loaded the row is never
// overwritten: the editor's save is refused and writes nothing.
TEST_P(GoodsSavesTest, ASaveOverAnotherClientsChangeIsRefused)
{
    exec(QStringLiteral("INSERT INTO 包裹信息 (包裹编号, 物品编号, 数量) VALUES ('13000015', '13000010', 2)"));
    // A separate connection, so the change is stored outside the one the editor loads and saves
    // with.
    Connection other;
    ASSERT_TRUE(openAnother(other));
    using Save = std::function<WriteResult()>;
    const std::vector<PackageContent> contents{{QStringLiteral("13000011"), QStringLiteral("3"), {}}};
    struct Case {
        const char* name;
        const char* theirChange;  // stored by the other client after the editor loaded
        std::function<Save(Connection&)> load;  // loads as an editor does; gives its save
        QString refusal;
    };
    // Splits an editor session in two: the call loads the row, and the closure it returns saves
    // later. That leaves room to store the other client's change in between.
    const auto goodsEditor = [](Connection& c) -> Save {
        // Shared ownership keeps the loaded version alive after this lambda returns, and repeated
        // calls of the save work with the same object.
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
    // The changes cover what a version has to notice: the name, the parent and, for a package, a
    // material whose change leaves 商品信息 untouched. They pile up from case to case, which works
    // because each case loads again.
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
        // Taken after the other client's change and before the save. An earlier snapshot would
        // differ by that change alone.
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
        // Loads after all the changes above, so the version is current. The second save must pass
        // too: the editor's own write, such as 单价 4.8, must not count as somebody else's change.
        const Save save = load(conn);
        EXPECT_TRUE(save().ok());
        EXPECT_TRUE(save().ok());
    }
}

// A number that would be stored as another value than typed (0.00004 as 0,
// 1.23456 as 1.2346) is refused by the box or the row it was typed in, on
// the add as on the modify, and nothing is stored; four decimals are stored
// exactly.
TEST_P(GoodsSavesTest, NumbersOfMoreThanFourDecimalsAreRefusedByNameAndNothingIsStored)
{
    exec(QStringLiteral("INSERT INTO 包裹信息 (包裹编号, 物品编号, 数量) VALUES ('13000015', '13000010', 2)"));
    // Takes in 单价, 上限 and 下限 besides what written() reads, since those are the columns the typed
    // numbers would land in.
    const auto everything = [this] {
        return exactRows(QStringLiteral("SELECT 编号, 名称, 单价, 上限, 下限 FROM 商品信息 ORDER BY 编号"))
            + exactRows(QStringLiteral("SELECT 包裹编号, 物品编号, 数量 FROM 包裹信息 ORDER BY ID"))
            + rows(QStringLiteral("SELECT 编号类型, 编号序列, 当前值 FROM 编号尾号 ORDER BY 编号类型, 编号序列"))
            + logEvents();
    };
    const auto goodsValue = [this](const QString& code, const char* column) {
        // A column name cannot be bound as a parameter, so it goes into the SQL text while the
        // code is bound. value(0) gives an empty string when no row matches.
        const QString sql = QStringLiteral("SELECT %1 FROM 商品信息 WHERE 编号 = ?").arg(QString::fromUtf8(column));
        return exactRows(sql, {code}).value(0);
    };
    const auto contentValue = [this](const QString& package) {
        return exactRows(QStringLiteral("SELECT 数量 FROM 包裹信息 WHERE 包裹编号 = ? AND 物品编号 = '13000011'"),
                         {package})
            .value(0);
    };
    // Saves `typed` into one input; `stored` is then what that input's column holds.
    using Save = std::function<WriteResult(const QString& typed, QString* stored)>;
    using GoodsField = QString GoodsItemRecord::*;
    const auto goodsAdd = [&](GoodsField field, const char* column) -> Save {
        // field and column are copied because they are parameters of the outer lambda and are gone
        // by the time the Save runs.
        return [&, field, column](const QString& typed, QString* stored) {
            // The column is part of the name, as in 单价新品. Three of these adds succeed with an
            // empty 规格, and a repeated name would be refused as a duplicate.
            GoodsItemRecord item = record({}, QString::fromUtf8(column) + QStringLiteral("新品"));
            item.*field = typed;
            const WriteResult r = AddGoodsItem(conn, item);
            *stored = goodsValue(item.编号, column);
            return r;
        };
    };
    const auto goodsModify = [&](GoodsField field, const char* column) -> Save {
        return [&, field, column](const QString& typed, QString* stored) {
            // Loaded anew on each call: an earlier input may have stored 1.2345 in this same row,
            // and a version from before that would be out of date.
            GoodsItemRecord loaded;
            EXPECT_TRUE(LoadGoodsItem(conn, QStringLiteral("13000010"), loaded));
            GoodsItemRecord mine = loaded;
            mine.*field = typed;
            const WriteResult r = UpdateGoodsItem(conn, mine, loaded);
            *stored = goodsValue(QStringLiteral("13000010"), column);
            return r;
        };
    };
    // The second material holds what was typed.
    const auto materials = [](const QString& typed) {
        // The first material is valid, so the refusal has to point at row 2 (第2行), and nothing of
        // row 1 may remain stored either.
        return std::vector<PackageContent>{{QStringLiteral("13000010"), QStringLiteral("1"), {}},
                                           {QStringLiteral("13000011"), typed, {}}};
    };
    const Save packageAdd = [&](const QString& typed, QString* stored) {
        GoodsItemRecord package = record({}, QStringLiteral("新包"));
        const WriteResult r = AddPackage(conn, package, materials(typed));
        *stored = contentValue(package.编号);
        return r;
    };
    const Save packageModify = [&](const QString& typed, QString* stored) {
        PackageVersion loaded;
        EXPECT_TRUE(LoadGoodsItem(conn, QStringLiteral("13000015"), loaded.row));
        EXPECT_TRUE(LoadPackageContentsVersion(conn, QStringLiteral("13000015"), loaded.contents));
        const WriteResult r = UpdatePackage(conn, loaded.row, materials(typed), loaded);
        *stored = contentValue(QStringLiteral("13000015"));
        return r;
    };
    struct Input {
        const char* name;
        Save save;
        QString refusal;
        bool namesTheText;  // the refusal ends with "：" and the text typed
    };
    const QString goodsAdded = QStringLiteral("添加商品失败:\r\n");
    const QString goodsModified = QStringLiteral("修改商品失败:\r\n");
    const QString materialRow = QStringLiteral("添加材料失败:\r\n第2行数量最多4位小数");
    // For 0.00004 typed as 单价 on an add, the message is 添加商品失败, a line break, then
    // 参考单价最多4位小数：0.00004. It names the caption 参考单价 rather than the column; a package names the
    // row and leaves the typed text out.
    const Input inputs[] = {
        {"参考单价, add", goodsAdd(&GoodsItemRecord::单价, "单价"), goodsAdded + QStringLiteral("参考单价最多4位小数"), true},
        {"警报上限, add", goodsAdd(&GoodsItemRecord::上限, "上限"), goodsAdded + QStringLiteral("警报上限最多4位小数"), true},
        {"警报下限, add", goodsAdd(&GoodsItemRecord::下限, "下限"), goodsAdded + QStringLiteral("警报下限最多4位小数"), true},
        {"参考单价, modify", goodsModify(&GoodsItemRecord::单价, "单价"),
         goodsModified + QStringLiteral("参考单价最多4位小数"), true},
        {"警报上限, modify", goodsModify(&GoodsItemRecord::上限, "上限"),
         goodsModified + QStringLiteral("警报上限最多4位小数"), true},
        {"警报下限, modify", goodsModify(&GoodsItemRecord::下限, "下限"),
         goodsModified + QStringLiteral("警报下限最多4位小数"), true},
        {"package content, add", packageAdd, materialRow, false},
        {"package content, modify", packageModify, materialRow, false},
    };
    for (const Input& input : inputs) {
        for (const char* text : {"0.00004", "1.23456"}) {
            SCOPED_TRACE(std::string(input.name) + ": " + text);
            const QString typed = QString::fromUtf8(text);
            const QStringList before = everything();
            QString stored;
            const WriteResult r = input.save(typed, &stored);
            // Too many decimals give Failed, whereas a duplicate name or an outdated version gives
            // Refused.
            EXPECT_EQ(r.status, WriteResult::Failed);
            EXPECT_EQ(r.message, input.refusal + (input.namesTheText ? QStringLiteral("：") + typed : QString()));
            EXPECT_EQ(everything(), before);
            EXPECT_EQ(conn.transactionDepth(), 0);
        }
        SCOPED_TRACE(input.name);
        QString stored;
        // Follows two refusals on the same input, so it also shows that they left nothing in the
        // way. 1.2345 uses all four decimals and must come back digit for digit.
        const WriteResult r = input.save(QStringLiteral("1.2345"), &stored);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(stored, QStringLiteral("1.2345"));
    }
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// Without this line the suite has no parameters to run its tests with.
SK_INSTANTIATE_BACKENDS(GoodsSavesTest);
