/*
 * Drives the movement windows through their widgets and checks the messages shown, the grid cells
 * and the rows left in the database. Most tests open a window by its registered name, hand picks
 * straight to its slots, set an answer in boxes and click save. The review tests first store a
 * document through the save functions under a bound approval flow, then open it by type and
 * number. settle() comes before a test looks for a window or reads what a completed save stored.
 * The closing test repeats one set of long figures over several windows, using the real goods
 * picker where a batch is taken.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <type_traits>

#include "access/EmployeePicker.h"
#include "core/WindowRegistry.h"
#include "masterdata/GoodsCatalogue.h"
#include "masterdata/GoodsManagerWindow.h"
#include "masterdata/MasterDataRules.h"
#include "movements/AssemblyReviewWindow.h"
#include "movements/AssemblySave.h"
#include "movements/AssemblyWindow.h"
#include "movements/DamageViewWindow.h"
#include "movements/DamageWindow.h"
#include "movements/MovementDocumentWindowRegistration.h"
#include "movements/PickupWindow.h"
#include "movements/RequisitionWindow.h"
#include "movements/TransferReviewWindow.h"
#include "movements/TransferSave.h"
#include "movements/tests/MovementsFixture.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/WindowLoader.h"
#include "stock/DocumentLineGrid.h"
#include "stock/DocumentTypes.h"
#include "stock/ReviewWindowRegistration.h"
#include "stock/StockPosting.h"
#include "testsupport/GridClicks.h"

class MovementWindowsTest : public MovementsTest {
protected:
    void SetUp() override
    {
        MovementsTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be tested here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterMovementDocumentWindows();
    }
    void TearDown() override
    {
        // gtest calls TearDown even after a skipped or failed SetUp, so this must also work when
        // nothing was registered. The registrations are dropped last, and the next SetUp makes
        // them again.
        MovementsTest::TearDown();
        ClearWindowRegistry();
    }

    template <typename W>
    W* open()
    {
        // The result is null when no window of that name is open or it has another type, so
        // callers assert on it before using it.
        OpenWindow(QString::fromLatin1(W::kWindowName));
        settle();
        return qobject_cast<W*>(WindowLoader::findOpen(QString::fromLatin1(W::kWindowName)));
    }
    // A batch of warehouse 1 as the goods picker hands it over.
    static GoodsPick batch(int n, const char* quantity, const char* price = "1.5", const char* stock = "10")
    {
        // n is appended to 130000, so it needs two digits: 10 gives 13000010 and 商品10. The last
        // field packs stock and remark around the separator, and the windows take them apart into
        // two cells, as in 备注|10.
        return {QStringLiteral("130000%1").arg(n), QStringLiteral("商品%1").arg(n), QStringLiteral("G"),
                QStringLiteral("个"), QString::fromUtf8(price), QString(), QStringLiteral("P1"),
                QString::fromUtf8(quantity), QString::fromUtf8(stock) + kGoodsPickSeparator + QStringLiteral("备注")};
    }
    static void choose(QComboBox* combo, const char* name)
    {
        // A name that is not in the list gives index -1, which clears the selection instead of
        // failing here.
        combo->setCurrentIndex(combo->findText(QString::fromUtf8(name)));
    }
    static QStringList gridRows(const FlexGrid* grid)
    {
        // Row 0 holds the headings, hence the mid(1) in most callers. A null grid gives an empty
        // list, so a comparison fails instead of crashing.
        QStringList out;
        for (int row = 0; grid && row < grid->Rows(); ++row) {
            QStringList cells;
            for (int col = 0; col < grid->Cols(); ++col)
                cells << grid->TextMatrix(row, col);
            out << cells.join(u'|');
        }
        return out;
    }
};

TEST_P(MovementWindowsTest, TransferWindowIgnoresARepeatedBatchAndSaves)
{
    // The batch must really be in stock, because the save at the end of this test posts it.
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    auto* w = open<TransferWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Time_日期->date(), QDate::currentDate());
    // Prefix and six-digit date make nine characters; what follows them is not compared.
    EXPECT_EQ(w->Edit_单号->text().left(9), QStringLiteral("DBD") + QDate::currentDate().toString(QStringLiteral("yyMMdd")));
    w->Button_添加->click();
    EXPECT_EQ(boxes.texts(), Texts({"请先选择出货仓库!"}));

    choose(w->CB_仓库, "一号库");
    choose(w->CB_收货仓, "二号库");
    w->OnGoodsPicked(batch(10, "4"));
    // The same goods and batch again is dropped, not added: the line keeps 4 and 4 x 1.5 = 6,
    // where a sum would show 6 and 9.
    w->OnGoodsPicked(batch(10, "2"));
    EXPECT_EQ(gridRows(w->grid()).mid(1), Texts({"1|13000010|商品10|G|个|4|1.5|6|P1|备注|10"}));
    EXPECT_EQ(w->状态条1->partText(1), QStringLiteral("数量:"));  // picks leave a transfer's totals alone

    // A typed quantity is held to the batch's stock; the edit refreshes the totals.
    w->grid()->setTextMatrix(1, 5, QStringLiteral("12"));
    // The signal is emitted by hand in place of a user finishing the cell. Column 5 is the
    // quantity; 12 exceeds the batch's 10 and is cut to 10.
    emit w->grid()->afterEdit(1, 5);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("现有库存不足,系统将自动设置成现有数量!"));
    EXPECT_EQ(w->grid()->TextMatrix(1, 5), QStringLiteral("10"));
    // The refreshed text has a full-width colon, the untouched panel above a plain one, so the two
    // states cannot be mistaken for each other.
    EXPECT_EQ(w->状态条1->partText(1), QStringLiteral("数量：10"));
    w->grid()->setTextMatrix(1, 5, QStringLiteral("4"));
    emit w->grid()->afterEdit(1, 5);

    // The answer is set before the click, because the question is asked while the click is being
    // handled.
    boxes.answer(MessageBoxService::Yes);
    w->Button_保存->click();
    settle();
    // The first two messages, about the warehouse and the short stock, are skipped; the question
    // must come before the success message.
    EXPECT_EQ(boxes.texts().mid(2), Texts({"请确认本次调拨明细是否正确,继续请点击是。", "调拨单据保存成功！"}));
    EXPECT_EQ(WindowLoader::findOpen(QStringLiteral("TransferWindow")), nullptr);
    // This test binds no approval flow, and the 4 units stand in warehouse 2 as soon as the save
    // is through.
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010"), QStringLiteral("2")), Texts({"P1:4"}));
}

TEST_P(MovementWindowsTest, PickupWindowMergesRepeatedPicksAndKeepsTotals)
{
    auto* w = open<PickupWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->标签7->text(), QStringLiteral("领货单"));
    w->OnGoodsPicked(batch(10, "3"));
    // Unlike the transfer, this window adds a repeated pick to its line: 3 + 2 = 5 and 5 x 1.5 =
    // 7.5. The pick with an empty quantity after it adds nothing, and the totals follow without an
    // edit.
    w->OnGoodsPicked(batch(10, "2"));
    w->OnGoodsPicked(batch(10, ""));
    EXPECT_EQ(gridRows(w->grid()).mid(1), Texts({"1|13000010|商品10|G|个|5|1.5|7.5|P1|备注|10"}));
    EXPECT_EQ(w->状态条1->partText(1), QStringLiteral("数量：5"));
    EXPECT_EQ(w->状态条1->partText(2), QStringLiteral("金额：7.5"));

    // Deleting works on the current row, so the line is made current first; row 0 is the heading,
    // which must be all that is left.
    w->grid()->setRow(1);
    boxes.answer(MessageBoxService::Yes);
    w->Button_删除->click();
    EXPECT_EQ(w->grid()->Rows(), 1);
    EXPECT_EQ(w->状态条1->partText(1), QStringLiteral("数量：0"));
    EXPECT_EQ(w->状态条1->partText(2), QStringLiteral("金额：0"));

    // The completeness notice comes before the question.
    w->Button_保存->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("请完整填写调拨单据信息！"));
}

TEST_P(MovementWindowsTest, TransferReviewShowsTheSourceLinesAndApproves)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    // The flow names 1000002, the logged-in user, so this session can approve the document once it
    // is saved.
    bindFlow(DOC_TYPE_TRANSFER, {"{1000002$}"});
    MovementHeader h = header(QStringLiteral("DBD1"));
    h.initiator = person(1);  // 张三 approves what 管理员 entered
    // The handler is someone other than the header's default, so the name checked below proves
    // that the number was looked up.
    h.经手人 = QStringLiteral("1000001");
    MovementLine l = line(10, "4", "2.5");
    l.摘要 = QStringLiteral("急");
    ASSERT_TRUE(SaveTransferDocument(conn, DOC_TYPE_TRANSFER, h, {l}).done);

    // The type comes as its text here; the same document was saved under DOC_TYPE_TRANSFER.
    ASSERT_TRUE(OpenReviewWindowForType(QStringLiteral("5"), QStringLiteral("DBD1")));
    settle();
    auto* w = qobject_cast<TransferReviewWindow*>(WindowLoader::findOpen(QStringLiteral("TransferReviewWindow")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Edit_经手人->text(), QStringLiteral("管理员"));
    EXPECT_EQ(w->CB_仓库->currentText(), QStringLiteral("一号库"));
    EXPECT_EQ(BoxTag(w->CB_收货仓), QStringLiteral("2"));
    // The amount is computed from the line: 4 x 2.5 = 10.
    EXPECT_EQ(gridRows(w->grid()), Texts({"编号|名称|规格|单位|数量|单价|金额|发票号|摘要",
                                          "13000010|商品10|G|个|4|2.5|10|P1|急"}));
    // A number that does not exist is refused, and the window already open must keep its document.
    EXPECT_FALSE(OpenReviewWindowForType(QStringLiteral("5"), QStringLiteral("DBD2")));
    EXPECT_EQ(w->docNo(), QStringLiteral("DBD1"));

    w->Button_审核->click();
    settle();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("更新库存信息成功！"));
    EXPECT_EQ(WindowLoader::findOpen(QStringLiteral("TransferReviewWindow")), nullptr);
    // With the approval the 4 units reach warehouse 2, and the window has closed itself.
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010"), QStringLiteral("2")), Texts({"P1:4"}));
}

TEST_P(MovementWindowsTest, AssemblyWindowAsksFirstAndSavesBothLineSets)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    auto* w = open<AssemblyWindow>();
    ASSERT_NE(w, nullptr);
    // After No the question stands alone and the window stays usable. After Yes the completeness
    // notice follows, so the texts read question, question, notice; this window asks before it
    // checks.
    boxes.answer(MessageBoxService::No);
    w->Button_保存->click();
    boxes.answer(MessageBoxService::Yes);
    w->Button_保存->click();
    EXPECT_EQ(boxes.texts(), Texts({"请确认本次装拆信息是否正确,继续请点击是。", "请确认本次装拆信息是否正确,继续请点击是。",
                                    "请完整填写单据信息！"}));

    w->Button_添加原料->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("请先选择仓库!"));
    choose(w->CB_仓库, "一号库");
    w->OnMaterialPicked(batch(10, "2"));
    // A repeated material is dropped like a transfer's: the stock ends at 10 - 2 = 8, not at 5 or
    // 3.
    w->OnMaterialPicked(batch(10, "5"));
    GoodsPick product = batch(12, "");
    // The product comes without batch number, remark or quantity, so those cells must stay empty
    // in its grid.
    product.发票号.clear();
    product.备注.clear();
    w->OnProductPicked(product);
    w->OnProductPicked(product);
    EXPECT_EQ(w->materialGrid()->Rows(), 2);
    EXPECT_EQ(gridRows(w->productGrid()).mid(1), Texts({"1|13000012|商品12|G|个||1.5||"}));

    boxes.answer(MessageBoxService::Yes);
    w->Button_保存->click();
    settle();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("商品装拆成功！"));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:8"}));
    // One table holds both line sets and the sign tells them apart: material 2 is stored as -2.
    // The product's empty quantity becomes 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号, 数量 FROM 库房明细 WHERE 单据类型 = 3 ORDER BY ID")),
              Texts({"13000010|-2", "13000012|0"}));
}

TEST_P(MovementWindowsTest, AssemblyReviewSplitsTheLinesBySign)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    bindFlow(DOC_TYPE_ASSEMBLY, {"{1000002$}"});
    MovementHeader h = header(QStringLiteral("ZCD1"));
    h.initiator = person(1);
    // One material and two products, the second with quantity 0, which has no sign to sort it by.
    ASSERT_TRUE(SaveAssemblyDocument(conn, h, {line(10, "2", "3")}, {line(12, "1", "9", ""), line(13, "0")}).done);
    ASSERT_TRUE(OpenReviewWindowForType(DOC_TYPE_ASSEMBLY, QStringLiteral("ZCD1")));
    settle();
    auto* w = qobject_cast<AssemblyReviewWindow*>(WindowLoader::findOpen(QStringLiteral("AssemblyReviewWindow")));
    ASSERT_NE(w, nullptr);
    // The material's stored negative quantity is shown positive again, 2 x 3 = 6. Goods 13 with
    // quantity 0 is expected in neither grid.
    EXPECT_EQ(gridRows(w->materialGrid()).mid(1), Texts({"13000010|商品10|G|个|2|3|6|P1|"}));
    EXPECT_EQ(gridRows(w->productGrid()).mid(1), Texts({"13000012|商品12|G|个|1|9|9|"}));
    EXPECT_EQ(BoxTag(w->CB_仓库), QStringLiteral("1"));
    w->Button_审核->click();
    settle();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("更新库存信息成功！"));
    // The product was saved with an empty batch, so nothing stands before the colon.
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000012")), Texts({":1"}));
}

TEST_P(MovementWindowsTest, RequisitionAppliesForTheUserUnlessAnotherIsPicked)
{
    auto* w = open<RequisitionWindow>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Edit_申请人->text(), QStringLiteral("张三"));
    w->OnGoodsPicked(batch(10, "1"));
    // Requisition lines add up on a repeated pick: 1 + 2 = 3.
    w->OnGoodsPicked(batch(10, "2"));
    EXPECT_EQ(gridRows(w->grid()).mid(1), Texts({"1|13000010|商品10|G|个|3|1.5|"}));
    boxes.answer(MessageBoxService::Yes);
    w->Button_保存->click();
    settle();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("申领单据提交成功！"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 经手人, 申请人, 状态 FROM 申领单据")), Texts({"1000002|1000002|0"}));

    w = open<RequisitionWindow>();
    ASSERT_NE(w, nullptr);
    // The picked employee replaces the logged-in user who was filled in as applicant.
    w->OnApplicantPicked({QStringLiteral("1000003"), QStringLiteral("李四"), QString(), QString()});
    w->OnGoodsPicked(batch(11, ""));
    boxes.answer(MessageBoxService::Yes);
    w->Button_保存->click();
    settle();
    EXPECT_EQ(column(QStringLiteral("SELECT 申请人 FROM 申领单据 ORDER BY 编号")), Texts({"1000002", "1000003"}));
    // An empty quantity stays NULL in a requisition, whereas an assembly stores it as 0.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 申领明细 WHERE 数量 IS NULL")), Texts({"1"}));
    // No stock was received in this test, so an empty table shows that requisitions post nothing.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库存信息")), Texts({"0"}));
}

TEST_P(MovementWindowsTest, DamageWindowPostsAtOnceAndTheViewShowsIt)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    auto* w = open<DamageWindow>();
    ASSERT_NE(w, nullptr);
    w->Button_添加->click();
    EXPECT_EQ(boxes.texts(), Texts({"请先选择报损仓库!"}));
    choose(w->CB_仓库, "一号库");
    w->OnGoodsPicked(batch(10, "2", "3"));
    w->OnGoodsPicked(batch(10, "1", "3"));
    // The booked amount follows the picks: (2 + 1) x 3 = 9.
    EXPECT_EQ(w->Edit_记账->text(), QStringLiteral("9"));
    // The number is copied before the save, since the window may not outlive it; the view is
    // opened with it further down.
    const QString number = w->Edit_单号->text();
    boxes.answer(MessageBoxService::Yes);
    w->Button_保存->click();
    settle();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("出库单据保存成功！"));
    // The document has state 1 without any review step, and the batch falls from 10 to 7.
    EXPECT_EQ(rows(QStringLiteral("SELECT 状态, 现付金额, 记账 FROM 库单信息 WHERE 单据类型 = 14")), Texts({"1|0|9"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:7"}));

    ASSERT_TRUE(OpenReviewWindowForType(DOC_TYPE_DAMAGE, number));
    settle();
    auto* view = qobject_cast<DamageViewWindow*>(WindowLoader::findOpen(QStringLiteral("DamageViewWindow")));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->CB_仓库->currentText(), QStringLiteral("一号库"));
    EXPECT_TRUE(view->grid()->ColHidden(0));
    EXPECT_EQ(view->grid()->TextMatrix(1, 4), QStringLiteral("3"));
    for (int col = 0; col < view->grid()->Cols(); ++col)
        EXPECT_EQ(view->grid()->ColFormat(col), QString()) << "no column is rounded: " << col;
    // The document is already posted, so in this view the button is expected to close the window.
    view->Button_保存->click();
    settle();
    EXPECT_EQ(WindowLoader::findOpen(QStringLiteral("DamageViewWindow")), nullptr);
}

TEST_P(MovementWindowsTest, ShortBatchKeepsTheWindowWithItsLines)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    auto* w = open<DamageWindow>();
    ASSERT_NE(w, nullptr);
    choose(w->CB_仓库, "一号库");
    w->OnGoodsPicked(batch(10, "12"));  // picked quantities are not held to the stock
    boxes.answer(MessageBoxService::Yes);
    w->Button_保存->click();
    settle();
    // The shortage is found by the save itself, 12 against 10, and the message names goods and
    // batch.
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("商品10:P1库存不足!"));
    // The same window object must still be open with heading and line, so the user can correct the
    // quantity. Neither a header nor a stock change may remain from the refused save.
    ASSERT_EQ(WindowLoader::findOpen(QStringLiteral("DamageWindow")), w);
    EXPECT_EQ(w->grid()->Rows(), 2);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库单信息 WHERE 单据类型 = 14")), Texts({"0"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:10"}));
}

// gtest runs a TEST_P through an instantiation, and one covers tests of the suite defined after it
// too, so the test below needs no second one.
SK_INSTANTIATE_BACKENDS(MovementWindowsTest);

// Batches of more digits than a grid shows (13), picked from the goods
// picker's batch list: every movement window stores each line whole, the
// batch's price as it stands and the quantity as typed, or refuses it by
// name where a value is beyond what its column holds; a refused save
// writes nothing.
TEST_P(MovementWindowsTest, PickedLinesOfFourteenAndFifteenDigitsAreStoredWhole)
{
    // The user picks batch P1 of 13000010 in the picker, then types the
    // quantity into the new line.
    const auto pickBatch = [this](QPushButton* add, FlexGrid* grid, const char* quantity) {
        // The handler is set up before the click, because the modal picker opens inside it and has
        // to be served there.
        windows.onModal(QStringLiteral("GoodsManagerWindow"), [](Window& w) {
            FlexGrid& list = *static_cast<GoodsManagerWindow&>(w).grid();
            // The first double click opens the batch list of the goods; the second takes row 1,
            // the first batch under the headings.
            DoubleClickGridRow(list, list.FindRow(QStringLiteral("13000010"), 1, 0));
            DoubleClickGridRow(list, 1);
        });
        add->click();
        settle();
        // A failed ASSERT leaves this lambda but not the case around it, so the checks at the end
        // of the loop still run.
        ASSERT_EQ(grid->Rows(), 2);
        // The column is found by its heading, so the helper does not depend on where a window's
        // grid has its quantity.
        const int col = LineColumn(*grid, QStringLiteral("数量"));
        grid->setTextMatrix(1, col, QString::fromUtf8(quantity));
        emit grid->afterEdit(1, col);
    };
    // A window left open by a refused save is closed before the next case.
    const auto save = [this](QWidget* w) {
        // The pointer turns null when the window is destroyed, which tells a completed save from a
        // refused one.
        QPointer<QWidget> alive(w);
        boxes.answer(MessageBoxService::Yes);
        // The button is looked up by object name, so one helper serves windows of different types.
        w->findChild<QPushButton*>(QStringLiteral("Button_保存"))->click();
        settle();
        if (alive)
            alive->close();
        settle();
    };
    // Generic, because the transfer and pickup windows share the widget names used here.
    const auto transfer = [&](auto* w, const char* quantity) {
        ASSERT_NE(w, nullptr);
        choose(w->CB_仓库, "一号库");
        choose(w->CB_收货仓, "二号库");
        pickBatch(w->Button_添加, w->grid(), quantity);
        save(w);
    };
    // The other side of an assembly: one unit of 13000012.
    const GoodsPick other = [] {
        GoodsPick p = batch(12, "1");
        p.发票号.clear();
        p.备注.clear();
        return p;
    }();
    struct Value {
        const char* quantity;
        const char* price;
        bool storable;  // false: its amount is beyond the column's range
    };
    // One way for a line to reach the database. Where the batch is picked in the picker, the price
    // comes from the stock received for the case and v.price is not passed on.
    struct Road {
        const char* name;
        std::function<void(const Value&)> save;  // the line put into the window and saved
        const char* lines;                       // the stored lines
        QStringList stored;                      // %1 the quantity, %2 the price
        const char* saved;                       // the message of a save that stores
        const char* refusal;                     // of a line whose amount is out of range
    };
    // The excluded document is the receipt that receiveStock writes for the batch; without the
    // condition its line would show up in each result.
    const char* const kStockLines = "SELECT 数量, 单价 FROM 库房明细 WHERE 单据编号 <> 'RKD13000010P11' ORDER BY ID";
    // Transfer and pickup store a pair of lines, outgoing as negative and then incoming as
    // positive. Damage stores the outgoing line alone.
    const Road roads[] = {
        {"调拨", [&](const Value& v) { transfer(open<TransferWindow>(), v.quantity); }, kStockLines,
         {"-%1|%2", "%1|%2"}, "调拨单据保存成功！", "保存出库商品信息'商品10'出错！金额超出范围"},
        {"领用", [&](const Value& v) { transfer(open<PickupWindow>(), v.quantity); }, kStockLines,
         {"-%1|%2", "%1|%2"}, "领货单据保存成功！", "保存出库商品信息'商品10'出错！金额超出范围"},
        {"报损",
         [&](const Value& v) {
             auto* w = open<DamageWindow>();
             ASSERT_NE(w, nullptr);
             choose(w->CB_仓库, "一号库");
             pickBatch(w->Button_添加, w->grid(), v.quantity);
             save(w);
         },
         kStockLines, {"-%1|%2"}, "出库单据保存成功！", "保存出库商品信息'商品10'出错！金额超出范围"},
        {"装拆原料",
         [&](const Value& v) {
             auto* w = open<AssemblyWindow>();
             ASSERT_NE(w, nullptr);
             choose(w->CB_仓库, "一号库");
             pickBatch(w->Button_添加原料, w->materialGrid(), v.quantity);
             w->OnProductPicked(other);
             save(w);
         },
         kStockLines, {"-%1|%2", "1|1.5"}, "商品装拆成功！", "提取材料商品信息'商品10'出错！金额超出范围"},
        // Goods picked without a batch: the values come as the picker hands them over.
        {"装拆产品",
         [&](const Value& v) {
             auto* w = open<AssemblyWindow>();
             ASSERT_NE(w, nullptr);
             choose(w->CB_仓库, "一号库");
             // The stored material line carries the pick's price 1.5 and not that of the received
             // batch, hence the fixed -1|1.5 below.
             w->OnMaterialPicked(batch(10, "1"));
             GoodsPick product = other;
             product.数量 = QString::fromUtf8(v.quantity);
             product.单价 = QString::fromUtf8(v.price);
             w->OnProductPicked(product);
             save(w);
         },
         kStockLines, {"-1|1.5", "%1|%2"}, "商品装拆成功！", "保存产出商品信息'商品12'出错！金额超出范围"},
        {"申领",
         [&](const Value& v) {
             auto* w = open<RequisitionWindow>();
             ASSERT_NE(w, nullptr);
             w->OnGoodsPicked(batch(10, v.quantity, v.price));
             save(w);
         },
         "SELECT 数量, 单价 FROM 申领明细 ORDER BY ID", {"%1|%2"}, "申领单据提交成功！",
         "提交申领商品信息'商品10'出错！金额超出范围"},
    };
    // The figures have up to 15 digits. 12345678901.2345 x 1.0001 is about 12346913469.1246 and
    // still fits; x 10 gives 123456789012.345, one digit more before the point, and must be
    // refused.
    const Value values[] = {
        {"1234567890.1234", "1", true},
        {"1", "12345678901.2345", true},
        {"12345678901.2345", "1.0001", true},
        {"12345678901.2345", "10", false},
    };
    for (const Road& road : roads) {
        for (const Value& v : values) {
            SCOPED_TRACE(std::string(road.name) + " " + v.quantity + " x " + v.price);
            // The 24 cases share one database within a single test, so the documents, lines and
            // stock of the previous case have to go first.
            for (const char* table : {"库存信息", "库房明细", "库单信息", "申领明细", "申领单据"})
                exec(QStringLiteral("DELETE FROM ") + QString::fromUtf8(table));
            // The stock is larger than each quantity in the table, so no case can fail for a
            // shortage instead of its amount.
            receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "99999999999.9999", QString::fromUtf8(v.price));
            // The texts pile up over the cases, so the checks look from this position on.
            const qsizetype shown = boxes.texts().size();
            road.save(v);
            QStringList stored;
            for (const QString& line : road.stored)
                stored << line.arg(QString::fromUtf8(v.quantity), QString::fromUtf8(v.price));
            EXPECT_EQ(boxes.texts().mid(shown).filter(QStringLiteral("请确认"), Qt::CaseSensitive).size(), 1);
            EXPECT_EQ(boxes.texts().mid(shown).last(), QString::fromUtf8(v.storable ? road.saved : road.refusal));
            // The rows are compared by exact text, because a grid's 13 digits would hide a lost
            // last digit. After a refusal even the lines that fitted must be gone.
            EXPECT_EQ(exactRows(QString::fromUtf8(road.lines)), v.storable ? stored : QStringList());
        }
    }
}
