#include "movements/StocktakingSave.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QTableView>
#include <QThread>

#include <memory>

#include "movements/StocktakingResultWindow.h"
#include "movements/StocktakingWindow.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "stock/GoodsOfLines.h"
#include "stock/StockPosting.h"
#include "StockQueriesFixture.h"
#include "masterdata/GoodsItems.h"
#include "testsupport/LockWaiter.h"

namespace {

// The captions of the four stock layouts and of the count layout.
const QString kPerBatch = QStringLiteral("物品编号|物品名称|规格|单位|数量|平均单价|成本|发票号|盘点数量|摘要");
const QString kFull = QStringLiteral("物品编号|物品名称|规格|单位|数量|平均单价|成本|发票号|盘点数量");
const QString kMerged = QStringLiteral("物品编号|物品名称|规格|单位|数量|平均单价|成本|盘点数量|摘要");
const QString kFullMerged = QStringLiteral("物品编号|物品名称|规格|单位|数量|平均单价|成本|盘点数量");

// Fills a grid of the layout from rows given by caption.
void fill(FlexGrid& grid, const QString& layout, const std::vector<std::map<QString, QString>>& rows)
{
    grid.setFormatString(layout);
    grid.setRows(static_cast<int>(rows.size()) + 1);
    const QStringList captions = layout.split(u'|');
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < captions.size(); ++c) {
            const auto found = rows[static_cast<size_t>(r)].find(captions[c]);
            grid.setTextMatrix(r + 1, c, found == rows[static_cast<size_t>(r)].end() ? QString() : found->second);
        }
}

QStringList shown(const StocktakingDifferences& d)
{
    QStringList out;
    for (const StocktakingDifference& row : d.rows)
        out << QStringList{row.goods, row.name, row.price, row.amount.text(), row.batch, row.difference.text(),
                           row.remark, row.book.text()}
                   .join(u'|');
    return out;
}

} // namespace

struct LayoutCase {
    const char* name;
    QString layout;
    bool refused;
};

class StocktakingDifferencesTest : public ::testing::TestWithParam<LayoutCase> {};

// Cells are read by caption whatever the layout; merged counts have no batch
// to post to and are refused.
TEST_P(StocktakingDifferencesTest, DifferencesReadByCaption)
{
    FlexGrid grid;
    fill(grid, GetParam().layout,
         {{{"物品编号", "1001"}, {"物品名称", "复印纸"}, {"数量", "3"}, {"平均单价", "2.5"}, {"发票号", "P1"},
           {"盘点数量", "5"}, {"摘要", "多两包"}},
          {{"物品编号", "1002"}, {"物品名称", "签字笔"}, {"数量", "5"}, {"平均单价", "1"}, {"盘点数量", "5"}},
          {{"物品名称", "无编号"}, {"数量", "1"}, {"盘点数量", "0"}},
          {{"物品编号", "2001"}, {"物品名称", "电风扇"}, {"数量", "2"}, {"平均单价", "100"}, {"盘点数量", ""}},
          {{"物品编号", "3001"}, {"物品名称", "打印机"}, {"平均单价", "800"}, {"盘点数量", "1"}},
          {{"物品编号", "2002"}, {"物品名称", "台灯"}, {"数量", "10"}, {"平均单价", "20"}, {"盘点数量", "10.0"}},
          {{"物品编号", "2003"}, {"物品名称", "插座"}, {"数量", "4"}, {"平均单价", "12.5"}, {"盘点数量", "1"}}});
    const bool hasBatch = GetParam().layout.contains(QStringLiteral("发票号"));
    const StocktakingDifferences d = ComputeStocktakingDifferences(ReadCountRows(grid), hasBatch);
    if (GetParam().refused) {
        EXPECT_EQ(d.refusal, kMergedCountRefused);
        EXPECT_TRUE(d.rows.empty());
        return;
    }
    EXPECT_TRUE(d.refusal.isEmpty());
    const bool remarks = GetParam().layout.contains(QStringLiteral("摘要"));
    EXPECT_EQ(shown(d), QStringList({QStringLiteral("1001|复印纸|2.5|5|P1|2|%1|3").arg(remarks ? QStringLiteral("多两包") : QString()),
                                     QStringLiteral("3001|打印机|800|800||1||0"), QStringLiteral("2002|台灯|20|0||0||10"),
                                     QStringLiteral("2003|插座|12.5|-37.5||-3||4")}));
}

INSTANTIATE_TEST_SUITE_P(Layouts, StocktakingDifferencesTest,
                         ::testing::Values(LayoutCase{"per batch", kPerBatch, false}, LayoutCase{"full", kFull, false},
                                           LayoutCase{"merged", kMerged, true},
                                           LayoutCase{"full merged", kFullMerged, true}),
                         [](const auto& info) {
                             return std::string(info.param.layout == kPerBatch ? "PerBatch"
                                                : info.param.layout == kFull   ? "Full"
                                                : info.param.layout == kMerged ? "Merged"
                                                                               : "FullMerged");
                         });

// Each refusal says what is wrong: no number, below 0, beyond the stored
// range, or more decimals than are stored.
TEST(StocktakingDifferences, CountsThatAreNoNumberNegativeOrBeyondTheRangeAreRefused)
{
    const struct {
        const char* count;
        const char* price;
        const char* refusal;
    } cases[] = {
        {"abc", "1", "盘点数量必须是数字：签字笔"},
        {"-1", "1", "盘点数量不能为负数：签字笔"},
        {"-5", "1", "盘点数量不能为负数：签字笔"},
        {"1O", "1", "盘点数量必须是数字：签字笔"},
        {"0.00004999", "1", "盘点数量最多4位小数：签字笔"},
        {"4", "1.00001", "平均单价最多4位小数：签字笔"},
        {"1e15", "1", "盘点数量超出范围：签字笔"},
        {"1000000000000000", "1", "盘点数量超出范围：签字笔"},
        {"4", "1e9999", "平均单价超出范围：签字笔"},
        {"4", "100000000000", "平均单价超出范围：签字笔"},
        {"4", "一元", "平均单价必须是数字：签字笔"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.count) + "/" + c.price);
        FlexGrid grid;
        fill(grid, kPerBatch,
             {{{"物品编号", "1001"}, {"物品名称", "复印纸"}, {"数量", "3"}, {"盘点数量", "4"}},
              {{"物品编号", "1002"}, {"物品名称", "签字笔"}, {"数量", "5"}, {"平均单价", c.price}, {"盘点数量", c.count}}});
        const StocktakingDifferences d = ComputeStocktakingDifferences(ReadCountRows(grid), true);
        EXPECT_EQ(d.refusal, QString::fromUtf8(c.refusal));
        EXPECT_TRUE(d.rows.empty());
    }
}

// A gain comes in at the price typed for it, like any receipt: a price
// below 0 is refused by the goods name, one beyond the stored range by the
// line; nothing is handed over to be saved.
TEST(StocktakingDifferences, PriceBelowZeroOrBeyondTheRangeIsRefused)
{
    const struct {
        const char* price;
        const char* refusal;
    } cases[] = {
        {"-3", "打印机:单价不能为负数!"},
        {"-0.0001", "打印机:单价不能为负数!"},
        {"60000000000", "保存出库商品信息'打印机'出错！金额超出范围"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        FlexGrid grid;
        fill(grid, kFull,
             {{{"物品编号", "1001"}, {"物品名称", "复印纸"}, {"数量", "3"}, {"平均单价", "2.5"}, {"发票号", "P1"}, {"盘点数量", "4"}},
              {{"物品编号", "3001"}, {"物品名称", "打印机"}, {"平均单价", c.price}, {"盘点数量", "2"}}});
        const StocktakingDifferences d = ComputeStocktakingDifferences(ReadCountRows(grid), true);
        EXPECT_EQ(d.refusal, QString::fromUtf8(c.refusal));
        EXPECT_TRUE(d.rows.empty());
    }
}

// 总仓 (501) holds 复印纸 P1 3 at 2.5, 签字笔 5 at 1 and 电风扇 2 at 100.
class StocktakingSaveTest : public StockQueriesTest {
protected:
    void SetUp() override
    {
        StockQueriesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addStock(QStringLiteral("501"), QStringLiteral("1001"), QStringLiteral("P1"), QStringLiteral("3"), QStringLiteral("2.5"));
        addStock(QStringLiteral("501"), QStringLiteral("1002"), QString(), QStringLiteral("5"), QStringLiteral("1"));
        addStock(QStringLiteral("501"), QStringLiteral("2001"), QString(), QStringLiteral("2"), QStringLiteral("100"));
    }

    // The stocktaking window with 总仓 loaded per batch and the counts typed
    // by goods code.
    StocktakingWindow* countedWindow(const std::map<QString, QString>& counts)
    {
        OpenWindow(QStringLiteral("StocktakingWindow"));
        auto* window = openWindow<StocktakingWindow>(StocktakingWindow::kWindowName);
        if (!window)
            return nullptr;
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(window, &activate);
        window->LoadStock();
        FlexGrid* grid = window->grid();
        for (int row = 1; row < grid->Rows(); ++row) {
            const auto found = counts.find(grid->TextMatrix(row, 0));
            if (found != counts.end())
                grid->setTextMatrix(row, 8, found->second);
        }
        return window;
    }

    // Presses 保存 in the stocktaking window and then in the result window,
    // answering yes.
    void saveCount(StocktakingWindow& window)
    {
        windows.onModal(QStringLiteral("StocktakingResultWindow"), [this](Window& w) {
            boxes.answer(MessageBoxService::Yes);
            static_cast<StocktakingResultWindow&>(w).Button_保存->click();
        });
        window.Button_保存->click();
    }

    QStringList stock()
    {
        return rows(QStringLiteral("SELECT 商品编号, 发票号, 数量 FROM 库存信息 WHERE 仓库编号 = '501' ORDER BY 商品编号"));
    }

    StocktakingSaveInput input(const QString& number, std::vector<StocktakingDifference> rows)
    {
        return {number, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("501"), QStringLiteral("1"),
                std::move(rows)};
    }

    static StocktakingDifference difference(const char* goods, const char* batch, const char* book, const char* diff)
    {
        StocktakingDifference d;
        d.goods = QString::fromUtf8(goods);
        d.name = d.goods;
        d.batch = QString::fromUtf8(batch);
        d.book = *Decimal4::parseStrict(QString::fromUtf8(book));
        d.difference = *Decimal4::parseStrict(QString::fromUtf8(diff));
        d.price = QStringLiteral("1");
        return d;
    }
};

TEST_P(StocktakingSaveTest, LossesGoOutGainsComeInAndTheSaveIsLogged)
{
    StocktakingWindow* window = countedWindow({{"1001", "5"}, {"1002", "2"}, {"2001", "2.0"}});
    ASSERT_NE(window, nullptr);
    saveCount(*window);
    EXPECT_EQ(boxes.texts(), Texts({"请确认本次盘点是否正确,继续请点击是。", "盘点单据保存成功！"}));
    const QStringList numbers = column(QStringLiteral("SELECT 编号 FROM 库单信息"));
    ASSERT_EQ(numbers.size(), 1);
    EXPECT_TRUE(numbers[0].startsWith(QStringLiteral("PDD")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 经手人, 审核人, 仓库编号, 申请人, 备注, 单据类型, 状态, 方式 FROM 库单信息")),
              Texts({"1000002|1000002|501|1|仓库盘点|6|1|盘点"}));
    // The unchanged value typed as 2.0 is stored and posts nothing.
    EXPECT_EQ(rows(QStringLiteral("SELECT 店面编号, 商品编号, 数量, 单价, 发票号, 单据类型 FROM 库房明细 ORDER BY ID")),
              Texts({"1|1001|2|2.5|P1|6", "1|1002|-3|1|NULL|6", "1|2001|0|100|NULL|6"}));
    EXPECT_EQ(stock(), Texts({"1001|P1|5", "1002||2", "2001||2"}));
    EXPECT_EQ(logEvents(), QStringList{QStringLiteral("保存盘点") + numbers[0]});
    EXPECT_TRUE(gStocktakingDocNo.isEmpty());
    // The stocktaking window stays open with its counts.
    EXPECT_NE(openWindow<StocktakingWindow>(StocktakingWindow::kWindowName), nullptr);
}

TEST_P(StocktakingSaveTest, ACountOfAUserWhoMayNoLongerActStoresNothing)
{
    const QStringList before = stock();
    StocktakingSaveInput in = input(QStringLiteral("PDD1"), {difference("1002", "", "5", "-3")});
    in.acting = ActingUser{QStringLiteral("1000002"), QStringLiteral("36")};
    const struct {
        const char* rights;
        int mayLogIn;
        QString reason;
    } cases[] = {{"27", 1, kRightRefusedText}, {"36", 0, kLoginWithdrawnText}};
    for (const auto& c : cases) {
        exec(QStringLiteral("UPDATE 员工信息 SET 权限 = ?, 允许登录 = ? WHERE 编号 = '1000002'"),
             {QString::fromUtf8(c.rights), c.mayLogIn});
        const StocktakingSaveResult result = SaveStocktaking(conn, in);
        EXPECT_EQ(result.stage, StocktakingSaveResult::Header) << c.rights;
        EXPECT_EQ(result.reason, c.reason);
    }
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库单信息")), Texts({"0"}));
    EXPECT_EQ(stock(), before);
    exec(QStringLiteral("UPDATE 员工信息 SET 允许登录 = 1 WHERE 编号 = '1000002'"));
    EXPECT_TRUE(SaveStocktaking(conn, in).ok());
}

namespace {

// Columns of the grid's view, as drawn, whose caption is one of `captions`
// and that cut a text of theirs short or reach past the grid's right edge.
QStringList cutColumns(const FlexGrid& grid, const QStringList& captions)
{
    const QTableView& view = *grid.view();
    const QFontMetrics metrics(view.font());
    QStringList cut;
    for (int col = 0; col < grid.Cols(); ++col) {
        if (!captions.contains(grid.TextMatrix(0, col)))
            continue;
        const int width = view.columnWidth(col);
        if (view.columnViewportPosition(col) + width > view.viewport()->width())
            cut << grid.TextMatrix(0, col) + QStringLiteral(" past the edge");
        for (int row = 1; row < grid.Rows(); ++row)
            if (metrics.horizontalAdvance(grid.TextMatrix(row, col)) + 8 > width)
                cut << grid.TextMatrix(0, col) + QStringLiteral(" cuts ") + grid.TextMatrix(row, col);
    }
    return cut;
}

} // namespace

// What the count shows at the windows' starting sizes: goods codes and
// differences whole, the difference beside the names without scrolling.
TEST_P(StocktakingSaveTest, CodesAndDifferencesShowWholeInTheCountAndItsResult)
{
    StocktakingWindow* window = countedWindow({{"1001", "5"}, {"1002", "2"}, {"2001", "12345"}});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(cutColumns(*window->grid(), {"物品编号", "数量"}), QStringList());
    QStringList inResult;
    windows.onModal(QStringLiteral("StocktakingResultWindow"), [&](Window& w) {
        inResult = cutColumns(*static_cast<StocktakingResultWindow&>(w).grid(), {"编号", "盈亏数量", "盈亏金额"});
    });
    window->Button_保存->click();
    EXPECT_EQ(inResult, QStringList());
}

// 分仓 (502) holds the same batch; the user may see only 总仓. A list of
// every warehouse is no stocktaking: its counts are refused, and a count of
// 总仓 leaves 分仓 as it was.
TEST_P(StocktakingSaveTest, CountOfOneWarehouseNeverChangesAnother)
{
    addStock(QStringLiteral("502"), QStringLiteral("1001"), QStringLiteral("P1"), QStringLiteral("3"), QStringLiteral("2.5"));
    const QString other = QStringLiteral("SELECT 数量 FROM 库存信息 WHERE 仓库编号 = '502'");
    StocktakingWindow* window = countedWindow({});
    ASSERT_NE(window, nullptr);
    window->Chk_按仓库->setChecked(false);
    window->LoadStock();
    EXPECT_EQ(gStocktakingWarehouse.编号, QStringLiteral("-1"));
    FlexGrid* grid = window->grid();
    QStringList listed;
    for (int row = 1; row < grid->Rows(); ++row)
        listed << grid->TextMatrix(row, 0) + u'|' + grid->TextMatrix(row, 7);
    EXPECT_EQ(listed, Texts({"1001|P1", "1002|", "2001|"}));  // nothing of 分仓
    EXPECT_FALSE(window->MayEdit(1, 8));
    grid->setTextMatrix(1, 8, QStringLiteral("1"));
    window->Button_保存->click();
    EXPECT_EQ(boxes.texts(), Texts({"未指定仓库，不能盘点。如需盘点，请选定仓库查询后才能盘点！！",
                                    "未指定公司或仓库，不能保存！"}));
    EXPECT_TRUE(windows.modalLoads().isEmpty());

    window->Chk_按仓库->setChecked(true);
    window->LoadStock();
    ASSERT_EQ(grid->TextMatrix(1, 7), QStringLiteral("P1"));
    grid->setTextMatrix(1, 8, QStringLiteral("1"));
    saveCount(*window);
    EXPECT_EQ(boxes.texts().value(3), QStringLiteral("盘点单据保存成功！"));
    EXPECT_EQ(stock().value(0), QStringLiteral("1001|P1|1"));
    EXPECT_EQ(column(other), Texts({"3"}));
}

// Stock of the same batch held by another company is not listed: its row
// could never be saved, the save posting to the user's company.
TEST_P(StocktakingSaveTest, OtherCompaniesStockIsNotListed)
{
    exec(QStringLiteral("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) "
                        "VALUES ('2', '501', '1001', 'P1', 8, 2.5)"));
    StocktakingWindow* window = countedWindow({{"1001", "4"}});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->grid()->Rows(), 4);
    saveCount(*window);
    EXPECT_EQ(boxes.texts().value(1), QStringLiteral("盘点单据保存成功！"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 公司编号, 数量 FROM 库存信息 WHERE 商品编号 = '1001' ORDER BY 公司编号")),
              Texts({"1|4", "2|8"}));
}

TEST_P(StocktakingSaveTest, AFailedSaveKeepsItsNumberForTheNextAttemptAndTwoSavesGetTwoNumbers)
{
    StocktakingWindow* window = countedWindow({{"1001", "4"}});
    ASSERT_NE(window, nullptr);
    failOn(QStringLiteral("库房明细"), QStringLiteral("INSERT"), QStringLiteral("故障"));
    saveCount(*window);
    EXPECT_EQ(boxes.texts().value(1), QStringLiteral("保存出库商品信息'复印纸'出错！"));
    const QString kept = gStocktakingDocNo;
    EXPECT_FALSE(kept.isEmpty());
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库单信息")), Texts({"0"}));
    allowAgain(QStringLiteral("库房明细"));
    saveCount(*window);
    EXPECT_EQ(column(QStringLiteral("SELECT 编号 FROM 库单信息")), QStringList{kept});

    window->LoadStock();  // the book stock after the first count
    window->grid()->setTextMatrix(1, 8, QStringLiteral("6"));
    saveCount(*window);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(DISTINCT 编号) FROM 库单信息")), Texts({"2"}));
    EXPECT_EQ(stock().value(0), QStringLiteral("1001|P1|6"));
}

TEST_P(StocktakingSaveTest, MergedCountIsNotHandedOver)
{
    StocktakingWindow* window = countedWindow({});
    ASSERT_NE(window, nullptr);
    window->Chk_合并->setChecked(true);
    window->LoadStock();
    window->grid()->setTextMatrix(1, 7, QStringLiteral("1"));
    window->Button_保存->click();
    EXPECT_EQ(boxes.texts(), QStringList{kMergedCountRefused});
    EXPECT_TRUE(windows.modalLoads().isEmpty());
}

// A NUL in a counted row's 摘要 is refused by the field before anything is
// written, on both backends.
TEST_P(StocktakingSaveTest, RemarkHoldingNulIsRefusedWithTheReason)
{
    StocktakingWindow* window = countedWindow({{"1001", "5"}, {"1002", "2"}});
    ASSERT_NE(window, nullptr);
    FlexGrid* grid = window->grid();
    for (int row = 1; row < grid->Rows(); ++row)
        if (grid->TextMatrix(row, 0) == QStringLiteral("1002"))
            grid->setTextMatrix(row, 9, QStringLiteral("甲") + QChar(0) + QStringLiteral("乙"));
    saveCount(*window);
    ASSERT_EQ(boxes.texts().size(), 2);
    const QString message = boxes.texts()[1];
    EXPECT_TRUE(message.startsWith(QStringLiteral("保存出库商品信息'"))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("'出错！\n摘要中含有空字符(NUL),不能保存"))) << message.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库单信息")), Texts({"0"}));
    EXPECT_EQ(stock(), Texts({"1001|P1|3", "1002||5", "2001||2"}));
}

// The service is the last guard: a price handed over that does not read is
// refused by the line with its reason, never stored as no price.
TEST_P(StocktakingSaveTest, APriceThatDoesNotReadIsRefusedByTheService)
{
    const struct {
        const char* price;
        const char* reason;
    } cases[] = {
        {"100000000000", "单价超出范围"},
        {"1e9999", "单价超出范围"},
        {"abc", "单价不是数字"},
        {"-1", "1002:单价不能为负数!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        StocktakingDifference gain = difference("1002", "", "5", "1");
        gain.price = QString::fromUtf8(c.price);
        const StocktakingSaveResult r =
            SaveStocktaking(conn, input(QStringLiteral("PDD260101001"), {difference("1001", "P1", "3", "1"), gain}));
        EXPECT_EQ(r.stage, StocktakingSaveResult::Line);
        EXPECT_EQ(r.row, 1);
        EXPECT_EQ(r.reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库房明细")), Texts({"0"}));
        EXPECT_EQ(stock(), Texts({"1001|P1|3", "1002||5", "2001||2"}));
    }
}

// A loss the batch cannot give rolls back every line and posting before it.
TEST_P(StocktakingSaveTest, ShortLossRollsBackTheGainsBeforeIt)
{
    const StocktakingSaveResult result = SaveStocktaking(
        conn, input(QStringLiteral("PDD260101001"), {difference("1001", "P1", "3", "2"), difference("2001", "", "2", "1"),
                                                     difference("1002", "", "5", "-6")}));
    EXPECT_EQ(result.stage, StocktakingSaveResult::Posting);
    EXPECT_EQ(result.code, STOCK_SHORT);
    EXPECT_EQ(result.row, 2);
    EXPECT_EQ(stock(), Texts({"1001|P1|3", "1002||5", "2001||2"}));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库单信息")), Texts({"0"}));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库房明细")), Texts({"0"}));
}

// Books and counts of more digits than the grid shows: each book is loaded
// as it stands, so the save finds the stock unmoved, and each count is
// stored as typed (a count equal to its book makes no line).
TEST_P(StocktakingSaveTest, BooksAndCountsOfFifteenDigitsAreSavedAsTheyStand)
{
    struct Case {
        const char* goods;
        const char* batch;
        const char* book;
        const char* count;
    };
    const Case cases[] = {
        {"1001", "P1", "1234567890.1234", "1234567890.1235"},
        {"1002", "", "12345678901.2345", "1"},
        {"2001", "", "99999999999.9999", "99999999999.9999"},
    };
    std::map<QString, QString> counts;
    QStringList expected;
    for (const Case& c : cases) {
        setBook("501", c.goods, c.batch, c.book);
        counts[QString::fromUtf8(c.goods)] = QString::fromUtf8(c.count);
        expected << QStringLiteral("%1|%2|%3").arg(QString::fromUtf8(c.goods), QString::fromUtf8(c.batch),
                                                   QString::fromUtf8(c.count));
    }
    // A price of more digits than the grid shows, stored on the line whole.
    exec(QStringLiteral("UPDATE 库存信息 SET 单价 = ? WHERE 仓库编号 = '501' AND 商品编号 = '1001'"),
         {Decimal4::parseStrict(QStringLiteral("1234567890.1234"))->toDb()});
    StocktakingWindow* window = countedWindow(counts);
    ASSERT_NE(window, nullptr);
    saveCount(*window);
    EXPECT_EQ(boxes.texts(), Texts({"请确认本次盘点是否正确,继续请点击是。", "盘点单据保存成功！"}));
    EXPECT_EQ(exactRows(QStringLiteral("SELECT 商品编号, 发票号, 数量 FROM 库存信息 WHERE 仓库编号 = '501' "
                                       "ORDER BY 商品编号")),
              expected);
    EXPECT_EQ(exactRows(QStringLiteral("SELECT 商品编号, 数量 FROM 库房明细 ORDER BY ID")),
              Texts({"1001|0.0001", "1002|-12345678900.2345"}));
    EXPECT_EQ(exactRows(QStringLiteral("SELECT 单价 FROM 库房明细 WHERE 商品编号 = '1001'")), Texts({"1234567890.1234"}));
}

// Stock issued by somebody else after the count was loaded: the count no
// longer tells the difference, and nothing is written.
TEST_P(StocktakingSaveTest, StockMovedSinceTheLoadIsRefused)
{
    StocktakingWindow* window = countedWindow({{"1002", "4"}});
    ASSERT_NE(window, nullptr);
    Connection other;
    ASSERT_TRUE(openAnother(other));
    ASSERT_EQ(UpdateStock(other, QStringLiteral("OUT"), QStringLiteral("1"), QStringLiteral("501"), QStringLiteral("1002"),
                          QString(), *Decimal4::parseStrict(QStringLiteral("1")), Decimal4()),
              STOCK_POSTED);
    other.close();
    saveCount(*window);
    EXPECT_EQ(boxes.texts().value(1), kStockMovedRefused);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库单信息")), Texts({"0"}));
    EXPECT_EQ(stock().value(1), QStringLiteral("1002||4"));
    EXPECT_FALSE(gStocktakingDocNo.isEmpty());
}

// Two users counted the same batches: the second save would post every
// loss again, and is refused.
TEST_P(StocktakingSaveTest, SecondCountOfTheSameBatchesIsRefused)
{
    const std::vector<StocktakingDifference> counted = {difference("1002", "", "5", "-2")};
    Connection other;
    ASSERT_TRUE(openAnother(other));
    EXPECT_TRUE(SaveStocktaking(other, input(QStringLiteral("PDD260101001"), counted)).ok());
    other.close();
    EXPECT_EQ(SaveStocktaking(conn, input(QStringLiteral("PDD260101002"), counted)).stage,
              StocktakingSaveResult::StockMoved);
    EXPECT_EQ(stock().value(1), QStringLiteral("1002||3"));
    EXPECT_EQ(column(QStringLiteral("SELECT 编号 FROM 库单信息")), Texts({"PDD260101001"}));
}

// A count handed over with a price below 0 stores nothing: no line, no
// batch at that price.
TEST_P(StocktakingSaveTest, NegativePriceStoresNothing)
{
    StocktakingDifference gain = difference("3001", "", "0", "2");
    gain.price = QStringLiteral("-3");
    const StocktakingSaveResult result =
        SaveStocktaking(conn, input(QStringLiteral("PDD260101001"), {difference("1002", "", "5", "-1"), gain}));
    EXPECT_EQ(result.stage, StocktakingSaveResult::Line);
    EXPECT_EQ(result.row, 1);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库单信息")), Texts({"0"}));
    EXPECT_EQ(stock(), Texts({"1001|P1|3", "1002||5", "2001||2"}));
}

// Goods deleted after the count was loaded get no line and no batch: the
// save is refused at their line and stores nothing. On a server a delete
// under way makes the save wait for it, then find the goods gone.
TEST_P(StocktakingSaveTest, GoodsDeletedSinceTheLoadAreRefusedAtTheirLine)
{
    const std::vector<StocktakingDifference> counted = {difference("1002", "", "5", "-1"),
                                                        difference("3001", "", "0", "2")};
    auto nothingStored = [this] {
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库单信息")), Texts({"0"}));
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库房明细")), Texts({"0"}));
        EXPECT_EQ(stock(), Texts({"1001|P1|3", "1002||5", "2001||2"}));
    };
    if (onPostgres()) {
        ASSERT_TRUE(conn.beginTrans());
        ASSERT_TRUE(LockGoodsAgainstPostings(conn, QStringLiteral("3001")));
        StocktakingSaveResult result;
        std::unique_ptr<QThread> other(QThread::create([&] {
            Connection own;
            if (openAnother(own))
                result = SaveStocktaking(own, input(QStringLiteral("PDD260101001"), counted));
        }));
        other->start();
        ASSERT_TRUE(WaitForLockWaiter(conn));
        exec(QStringLiteral("DELETE FROM 商品信息 WHERE 编号 = '3001'"));
        ASSERT_TRUE(conn.commitTrans());
        ASSERT_TRUE(other->wait(QDeadlineTimer(60000)));
        EXPECT_EQ(result.stage, StocktakingSaveResult::Line);
        EXPECT_EQ(result.row, 1);
        EXPECT_EQ(result.reason, kGoodsDeletedText);
        nothingStored();
        return;
    }
    exec(QStringLiteral("DELETE FROM 商品信息 WHERE 编号 = '3001'"));
    const StocktakingSaveResult result = SaveStocktaking(conn, input(QStringLiteral("PDD260101001"), counted));
    EXPECT_EQ(result.stage, StocktakingSaveResult::Line);
    EXPECT_EQ(result.row, 1);
    EXPECT_EQ(result.reason, kGoodsDeletedText);
    nothingStored();
}

SK_INSTANTIATE_BACKENDS(StocktakingSaveTest);
