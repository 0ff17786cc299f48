/*
 * Drives the goods manager window as a modal picker and checks what reaches the caller through
 * gGoodsPickCallback. pick() opens the window and runs a scripted user in it, while the callback
 * stores each handed-over record in picks as plain text. An opening uses up the callback and the
 * warehouse setting, so a test that opens the picker again must set them first. With a warehouse
 * set, a double click on goods leads to their batches, and a second one picks a batch.
 */
#include "masterdata/GoodsManagerWindow.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "masterdata/tests/GoodsFixture.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/Decimal4.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedWindows.h"
#include "platform/ui/StatusBar.h"

namespace {

// Fixes the order the tests index by: 0 is the code, 4 the price, 6 the invoice, 7 the quantity
// and 8 the remark. Another order would break the whole-row comparisons as well as checks such as
// picks[1].at(8).
QStringList texts(const GoodsPick& p)
{
    return {p.编号, p.名称, p.规格, p.单位, p.单价, p.产地, p.发票号, p.数量, p.备注};
}

class GoodsPickerTest : public GoodsTest {
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        // Serves the first opening only. picks starts empty, because gtest builds a new fixture
        // for each test.
        gGoodsPickCallback = [this](GoodsPick pick) { picks.push_back(texts(pick)); };
    }
    // Opens the picker modally, as a document window does, and lets the
    // user act in it; true when the picker had closed by itself.
    bool pick(const std::function<void(GoodsManagerWindow&)>& user)
    {
        ScriptedWindows windows;
        bool closedItself = false;
        windows.onModal(QStringLiteral("GoodsManagerWindow"), [&](Window& w) {
            user(static_cast<GoodsManagerWindow&>(w));
            // Read inside the modal script, right after the user's last action and while the
            // window object still exists. If the window never opens, the result stays false.
            closedItself = w.isClosing();
        });
        PickGoods();
        settle();
        return closedItself;
    }
    // Finds goods by the code in column 0, so a test need not know where the list put them. Data
    // rows start at 1.
    static int rowOf(GoodsManagerWindow& w, const char* code)
    {
        return w.grid()->FindRow(QString::fromUtf8(code), 1, 0);
    }

    std::vector<QStringList> picks;
};


} // namespace

TEST_P(GoodsPickerTest, GoodsRowIsHandedOverOnceAndThePickerCloses)
{
    const bool closed = pick([&](GoodsManagerWindow& w) {
        EXPECT_TRUE(w.Chk_不关闭->isVisible());
        doubleClickRow(*w.grid(), rowOf(w, "13000012"));
    });
    EXPECT_TRUE(closed);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0], Texts({"13000012", "电灯", "", "个", "2.5", "", "", "", "电灯备注"}));
    // The next opening starts as the manager again.
    EXPECT_FALSE(gGoodsPickCallback);
    EXPECT_TRUE(gGoodsPickWarehouse.isEmpty());
}

TEST_P(GoodsPickerTest, TickedBoxKeepsThePickerOpenForMorePicks)
{
    const bool closed = pick([&](GoodsManagerWindow& w) {
        w.Chk_不关闭->setChecked(true);
        doubleClickRow(*w.grid(), rowOf(w, "13000010"));
        // Both picks go through the callback set once in SetUp, so it has to stay set while the
        // window is open.
        doubleClickRow(*w.grid(), rowOf(w, "13000013"));
        EXPECT_EQ(w.状态条1->partText(1), QStringLiteral("『胶带』挑选完毕"));
        // The caption row picks nothing.
        QHeaderView* header = w.grid()->view()->horizontalHeader();
        // Sent to the header's own viewport, since the caption is a widget apart from the rows. If
        // it counted as a pick, picks would hold three entries below.
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(20, header->height() / 2));
    });
    EXPECT_FALSE(closed);
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[0][0], QStringLiteral("13000010"));
    EXPECT_EQ(picks[1][0], QStringLiteral("13000013"));
}

// The package row itself is not handed over; each content is, with its stored quantity times the
// count: 2.5 x 4 = 10 and 3 x 4 = 12.
TEST_P(GoodsPickerTest, PackageHandsItsContentsTimesTheTypedCount)
{
    exec(QStringLiteral("INSERT INTO 包裹信息 (包裹编号, 物品编号, 数量, 摘要) VALUES ('13000015', '13000010', 2.5, '把手'), "
                        "('13000015', '13000011', 3, NULL)"));
    ScriptedInputBoxes inputs;
    inputs.cancel();
    inputs.answer(QStringLiteral("4"));
    // A cancelled count is 0: every content goes with quantity 0, and the
    // picker closes as after any pick.
    const bool cancelledClosed = pick([&](GoodsManagerWindow& w) { doubleClickRow(*w.grid(), rowOf(w, "13000015")); });
    // The first opening used up the callback even though its count was cancelled. picks is not
    // cleared, so it ends with two entries from each opening.
    gGoodsPickCallback = [this](GoodsPick pick) { picks.push_back(texts(pick)); };
    const bool closed = pick([&](GoodsManagerWindow& w) { doubleClickRow(*w.grid(), rowOf(w, "13000015")); });
    EXPECT_TRUE(cancelledClosed);
    EXPECT_TRUE(closed);
    ASSERT_EQ(inputs.asked().size(), 2u);
    EXPECT_EQ(inputs.asked()[0].prompt, QStringLiteral("请输入数量"));
    EXPECT_EQ(inputs.asked()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(inputs.asked()[0].initial, QStringLiteral("1"));
    ASSERT_EQ(picks.size(), 4u);
    // The remark is the content's own goods remark, not the 摘要 '把手' stored with the package.
    EXPECT_EQ(picks[0], Texts({"13000010", "扳手", "", "个", "2.5", "", "", "0", "扳手备注"}));
    EXPECT_EQ(picks[1], Texts({"13000011", "螺丝钉", "", "个", "2.5", "", "", "0", "螺丝钉备注"}));
    EXPECT_EQ(picks[2], Texts({"13000010", "扳手", "", "个", "2.5", "", "", "10", "扳手备注"}));
    EXPECT_EQ(picks[3], Texts({"13000011", "螺丝钉", "", "个", "2.5", "", "", "12", "螺丝钉备注"}));
}

TEST_P(GoodsPickerTest, IssuePickListsTheBatchesThenHandsOverTheChosenOne)
{
    // 13000012 has stock only in warehouse 20002, so the goods list for 20001 must leave it out.
    exec(QStringLiteral("INSERT INTO 库存信息 (仓库编号, 商品编号, 发票号, 数量, 单价) VALUES "
                        "('20001', '13000010', 'B1', 5, 3), ('20001', '13000010', 'B2', 7.5, 4), "
                        "('20002', '13000012', 'B3', 1, 1)"));
    // Another company's batch is none the user's issue could take from.
    exec(QStringLiteral("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) VALUES "
                        "('9', '20001', '13000010', 'B9', 4, 1)"));
    for (const char* user : {"1000002", "1000001"}) {
        logIn(QString::fromUtf8(user));
        picks.clear();
        gGoodsPickCallback = [this](GoodsPick pick) { picks.push_back(texts(pick)); };
        gGoodsPickWarehouse = QStringLiteral("20001");
        bool quantityShown = false;
        pick([&](GoodsManagerWindow& w) {
            EXPECT_EQ(shownColumn(*w.grid(), 0), Texts({"13000010"}));
            doubleClickRow(*w.grid(), 1);
            EXPECT_TRUE(w.batchesShown());
            // The counter is 1 while a batch list is on screen and must be back at 0 once the
            // picker has closed.
            EXPECT_EQ(gGoodsBatchesShown, 1);
            EXPECT_EQ(shownColumn(*w.grid(), 8), Texts({"B1", "B2"}));
            EXPECT_TRUE(picks.empty());
            quantityShown = !w.grid()->ColHidden(9);
            doubleClickRow(*w.grid(), 2);
        });
        EXPECT_EQ(quantityShown, QString::fromUtf8(user) == QStringLiteral("1000001")) << user;
        ASSERT_EQ(picks.size(), 1u);
        // The batch's price 4 takes the place of the goods price 2.5. Its stock 7.5 travels in
        // front of the separator in the remark, and the quantity stays empty.
        EXPECT_EQ(picks[0], Texts({"13000010", "扳手", "", "个", "4", "", "B2", "", "7.5{$分隔符}扳手备注"}));
        EXPECT_EQ(gGoodsBatchesShown, 0);
        EXPECT_TRUE(gGoodsPickWarehouse.isEmpty());
    }
}

TEST_P(GoodsPickerTest, BatchListGoesBackToGoodsOnAnyListAndWarnsWithoutStock)
{
    exec(QStringLiteral("INSERT INTO 库存信息 (仓库编号, 商品编号, 发票号, 数量, 单价) VALUES "
                        "('20001', '13000010', 'B1', 5, 3), ('20001', '13000013', '', 1, 1)"));
    gGoodsPickWarehouse = QStringLiteral("20001");
    pick([&](GoodsManagerWindow& w) {
        // Has to be ticked first: the batch pick below would otherwise close the picker before the
        // search is typed.
        w.Chk_不关闭->setChecked(true);
        doubleClickRow(*w.grid(), rowOf(w, "13000010"));
        doubleClickRow(*w.grid(), 1);
        EXPECT_TRUE(w.batchesShown());
        w.Edit_搜索->setText(QStringLiteral("jd"));
        EXPECT_FALSE(w.batchesShown());
        EXPECT_EQ(shownColumn(*w.grid(), 0), Texts({"13000013"}));
        // Removes the stock after the list was filled, so the row can still be double-clicked but
        // has no batch left. The picker must warn and stay on the goods list.
        exec(QStringLiteral("DELETE FROM 库存信息 WHERE 商品编号 = '13000013'"));
        doubleClickRow(*w.grid(), 1);
        EXPECT_FALSE(w.batchesShown());
    });
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0][8], QStringLiteral("5{$分隔符}扳手备注"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("该物品暂无库存!"));
    EXPECT_EQ(boxes.shown()[0].flags, MessageBoxService::Warning);
}

// Numbers of more digits than the list shows (13) are handed over whole:
// a goods row's price, a batch's price and stock, a package's contents.
TEST_P(GoodsPickerTest, NumbersOfFourteenAndFifteenDigitsAreHandedOverWhole)
{
    ScriptedInputBoxes inputs;
    for (const char* value : {"1234567890.1234", "99999999999.9999"}) {
        SCOPED_TRACE(value);
        const QString whole = QString::fromUtf8(value);
        const QVariant stored = Decimal4::parseStrict(whole)->toDb();
        exec(QStringLiteral("UPDATE 商品信息 SET 单价 = ? WHERE 编号 = '13000012'"), {stored});
        // A batch left from the previous round would be a second row, while the clicks on row 1
        // below count on a single one.
        exec(QStringLiteral("DELETE FROM 库存信息"));
        exec(QStringLiteral("INSERT INTO 库存信息 (仓库编号, 商品编号, 发票号, 数量, 单价) VALUES ('20001', '13000010', 'B1', ?, ?)"),
             {stored, stored});
        exec(QStringLiteral("DELETE FROM 包裹信息"));
        exec(QStringLiteral("INSERT INTO 包裹信息 (包裹编号, 物品编号, 数量, 摘要) VALUES ('13000015', '13000010', ?, NULL)"),
             {stored});
        picks.clear();
        gGoodsPickCallback = [this](GoodsPick pick) { picks.push_back(texts(pick)); };
        pick([&](GoodsManagerWindow& w) { doubleClickRow(*w.grid(), rowOf(w, "13000012")); });
        gGoodsPickCallback = [this](GoodsPick pick) { picks.push_back(texts(pick)); };
        gGoodsPickWarehouse = QStringLiteral("20001");
        pick([&](GoodsManagerWindow& w) {
            // The first double click opens the batches of the only goods in stock, the second
            // picks the only batch.
            doubleClickRow(*w.grid(), 1);
            doubleClickRow(*w.grid(), 1);
        });
        gGoodsPickCallback = [this](GoodsPick pick) { picks.push_back(texts(pick)); };
        // A count of 1 keeps the product equal to the stored quantity, so all its digits can be
        // expected back.
        inputs.answer(QStringLiteral("1"));
        pick([&](GoodsManagerWindow& w) { doubleClickRow(*w.grid(), rowOf(w, "13000015")); });
        ASSERT_EQ(picks.size(), 3u);
        EXPECT_EQ(picks[0].at(4), whole);
        EXPECT_EQ(picks[1].at(4), whole);
        EXPECT_EQ(picks[1].at(8), whole + QStringLiteral("{$分隔符}扳手备注"));
        EXPECT_EQ(picks[2].at(7), whole);
    }
}

// TEST_P only defines the tests; they run once the suite is instantiated.
SK_INSTANTIATE_BACKENDS(GoodsPickerTest);
