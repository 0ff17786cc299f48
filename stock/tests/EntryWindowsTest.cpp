/*
 * Works the entry windows as a user does, by choosing, typing, picking and clicking, and then
 * reads the grid, the status bar, the message texts and the database. Whatever a click will ask
 * for must be queued before it: the goods with pickNext, the reply to the confirmation with
 * boxes.answer. The partner and employee pickers answer through the global callbacks
 * gPartnerPickCallback and gEmployeePickCallback, which the tests call themselves. A successful
 * save closes and destroys the window, so a QPointer that turns null means saved and one that
 * still points means refused. Anything needed from the window afterwards, such as its number, is
 * read before the save.
 */
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>


#include "access/EmployeePicker.h"
#include "core/ProgramFolder.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/PartnerManagerWindow.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/testing/StatementCounter.h"
#include "platform/ui/StatusBar.h"
#include "stock/DocumentTypes.h"
#include "stock/MaterialIssueWindow.h"
#include "stock/OtherIssueWindow.h"
#include "stock/OtherReceiptWindow.h"
#include "stock/ProductionReceiptWindow.h"
#include "stock/PurchaseReceiptWindow.h"
#include "stock/PurchaseReturnWindow.h"
#include "stock/SalesIssueWindow.h"
#include "stock/SalesReturnWindow.h"
#include "stock/StockPosting.h"
#include "stock/StockWindows.h"
#include "stock/tests/EntryFixture.h"

class EntryWindowsTest : public EntryTest {};

// Follows one issue from the empty window to the posted stock, with both of the window's
// objections on the way: no warehouse chosen, and more typed than the batch holds.
TEST_P(EntryWindowsTest, OtherIssueWindowDrivenEndToEnd)
{
    stockIn("13000010", "B1", "5", "20");
    QPointer<OtherIssueWindow> w = open<OtherIssueWindow>();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("物品出库"));
    EXPECT_EQ(w->标签7->text(), QStringLiteral("出库单"));
    // The first number of the day: prefix, date as yyMMdd and a three-digit counter, so 17
    // December 2026 gives CKD261217001.
    const QString number = QStringLiteral("CKD") + QDate::currentDate().toString(QStringLiteral("yyMMdd"))
        + QStringLiteral("001");
    EXPECT_EQ(w->Edit_单号->text(), number);
    EXPECT_EQ(w->Edit_经手人->text(), QStringLiteral("张三"));
    EXPECT_EQ(w->CB_仓库->currentIndex(), -1);  // two warehouses: none chosen yet
    EXPECT_EQ(w->CB_方式->count(), 2);
    EXPECT_TRUE(w->Edit_现金付款->isHidden());
    // The untouched bar has an ASCII colon after 数量; once totals are written the colon is the
    // full-width one, as checked further down.
    EXPECT_EQ(w->状态条1->partText(1), QStringLiteral("数量:"));

    // No warehouse yet: the picker stays shut.
    w->Button_添加->click();
    EXPECT_EQ(boxes.texts(), Texts({"请先选择出货仓库!"}));
    EXPECT_TRUE(windows.modalLoads().isEmpty());
    choose(w->CB_仓库, "一号库");
    choose(w->CB_方式, "领用");

    w->partnerMenuItem()->trigger();
    settle();
    // The menu item leaves its callback in this global. Calling it stands for the user's pick, so
    // it must be set first.
    ASSERT_TRUE(gPartnerPickCallback);
    gPartnerPickCallback(QStringLiteral("5001"), QStringLiteral("甲公司"), QString(), QString());
    EXPECT_EQ(w->Edit_收货方->text(), QStringLiteral("甲公司"));

    pickNext({batch("13000010", "B1", "5", "20")});
    w->Button_添加->click();
    EXPECT_EQ(gGoodsPickWarehouse, QString());  // the picker empties it when it closes
    // The grid's caption row counts as a row: 2 means one line.
    ASSERT_EQ(w->grid()->Rows(), 2);
    EXPECT_EQ(cell(*w, 1, "发票号"), QStringLiteral("B1"));

    // 8 is more than the batch's 5, so the after-edit rule puts 5 in its place, and the amount and
    // the totals follow from that: 5 × 20 = 100.
    type(*w, 1, "数量", "8");
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("现有库存不足,系统将自动设置成现有数量!"));
    EXPECT_EQ(cell(*w, 1, "数量"), QStringLiteral("5"));
    EXPECT_EQ(cell(*w, 1, "金额"), QStringLiteral("100"));
    EXPECT_EQ(w->状态条1->partText(1), QStringLiteral("数量：5"));
    EXPECT_EQ(w->状态条1->partText(2), QStringLiteral("金额：100"));

    // Entering the paid part sets the rest on account: 100 - 30 = 70. It works although the box
    // was found hidden above.
    w->Edit_现金付款->setText(QStringLiteral("30"));
    EXPECT_EQ(w->Edit_记账->text(), QStringLiteral("70"));

    // The confirmation opens inside the click, so its answer has to be waiting beforehand.
    boxes.answer(MessageBoxService::Yes);
    w->Button_保存->click();
    settle();
    EXPECT_FALSE(w);
    // Skips the two boxes already checked, the warehouse and the stock limit.
    EXPECT_EQ(boxes.texts().mid(2), Texts({"请确认本次出库明细是否正确,继续请点击是。", "出库单据保存成功！"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"B1:0@20"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 发票号 FROM 库房明细 WHERE 单据编号 = ?"), {number}), Texts({"-5|B1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 方式, 供应商编号, 现付金额, 记账, 状态 FROM 库单信息 WHERE 编号 = ?"), {number}),
              Texts({"领用|5001|30|70|1"}));
    EXPECT_TRUE(QFile::exists(ProgramFile(QStringLiteral("showtime.ini"))));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
    EXPECT_TRUE(logEvents().isEmpty());
}

// A save refused by the database's current stock must lose nothing the user entered, and the same
// window must be able to save once the line is corrected.
TEST_P(EntryWindowsTest, FailureKeepsTheInput)
{
    stockIn("13000010", "B1", "5", "2");
    stockIn("13000011", "B1", "3", "2");
    QPointer<SalesIssueWindow> w = open<SalesIssueWindow>();
    ASSERT_TRUE(w);
    choose(w->CB_仓库, "一号库");
    w->OnReceiverPicked(QStringLiteral("5001"), QStringLiteral("甲公司"), RECEIVER_PARTNER);
    pickNext({batch("13000010", "B1", "5", "2"), batch("13000011", "B1", "3", "2")});
    w->Button_添加->click();
    type(*w, 1, "数量", "4");
    type(*w, 2, "数量", "3");
    // Someone else takes stock of the second goods meanwhile.
    EntryDocumentInput other = input(DOC_TYPE_SALES_ISSUE, QStringLiteral("XSD9"), "13000011", "2", "2", "B1");
    other.partnerCode = QStringLiteral("5001");
    // Saved past the window, so its second line still asks for 3 of a batch that now holds 3 - 2 =
    // 1.
    ASSERT_TRUE(SaveEntryDocument(conn, other).saved);

    boxes.answer(MessageBoxService::Yes);
    w->Button_保存->click();
    settle();
    ASSERT_TRUE(w);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("商品11:B1库存不足!"));
    EXPECT_EQ(documents(w->Edit_单号->text()), 0);
    // The first line had enough stock on its own, yet nothing of it is taken: the document is
    // saved whole or not at all.
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"B1:5@2"}));
    EXPECT_EQ(w->grid()->Rows(), 3);
    EXPECT_EQ(cell(*w, 2, "数量"), QStringLiteral("3"));
    EXPECT_EQ(w->Edit_收货方->text(), QStringLiteral("甲公司"));

    // 1 is what the other document left, so the second attempt fits exactly.
    type(*w, 2, "数量", "1");
    boxes.answer(MessageBoxService::Yes);
    w->Button_保存->click();
    settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("销售单据保存成功！"));
    // 5 - 4 = 1 for the first goods, and 3 - 2 - 1 = 0 for the second: the refused attempt has not
    // been counted.
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"B1:1@2"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000011")), Texts({"B1:0@2"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// Uses one window for all the refusals in turn, which also shows that it stays usable after each
// of them.
TEST_P(EntryWindowsTest, BadInputLeavesTheWindowOpenAndNothingWritten)
{
    stockIn("13000010", "B1", "5", "2");
    QPointer<MaterialIssueWindow> w = open<MaterialIssueWindow>();
    ASSERT_TRUE(w);
    choose(w->CB_仓库, "一号库");
    w->OnReceiverPicked(QStringLiteral("1000003"), QStringLiteral("李四"), RECEIVER_EMPLOYEE);

    // Only the caption row.
    w->Button_保存->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("请完整填写出库单据信息！"));

    pickNext({batch("13000010", "B1", "5", "2")});
    w->Button_添加->click();
    struct Case {
        const char* name;
        const char* quantity;
        const char* price;
        int answer;
        const char* message;  // after the question; nullptr: none
    };
    // The question comes first and the input is checked after a Yes: a bad price is reported only
    // then, and a No ends the attempt without a further text.
    const Case cases[] = {
        {"price no number", "1", "abc", MessageBoxService::Yes, "保存出库商品信息'商品10'出错！单价不是数字"},
        {"negative quantity", "-3", "2", MessageBoxService::Yes, "商品10:数量不能为负数!"},
        {"answered no", "1", "2", MessageBoxService::No, nullptr},
    };
    for (const Case& c : cases) {
        type(*w, 1, "数量", c.quantity);
        // Writes the cell directly and not through type(), so no after-edit rule runs on the price
        // and the save itself has to reject "abc".
        w->grid()->setTextMatrix(1, 6, QString::fromUtf8(c.price));
        // The boxes of the earlier cases stay in the list, so the count taken here marks where
        // this case's texts begin.
        const qsizetype before = boxes.texts().size();
        boxes.answer(c.answer);
        w->Button_保存->click();
        settle();
        // Fatal, because the next round types into this window again.
        ASSERT_TRUE(w) << c.name;
        const QStringList shown = boxes.texts().mid(before);
        EXPECT_EQ(shown.value(0), QStringLiteral("请确认本次领料明细是否正确,继续请点击是。")) << c.name;
        // value(1) yields an empty string when there was no second box, which is what the case
        // answered No expects.
        EXPECT_EQ(shown.value(1), c.message ? QString::fromUtf8(c.message) : QString()) << c.name;
        EXPECT_EQ(documents(w->Edit_单号->text()), 0) << c.name;
    }
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"B1:5@2"}));
}

// The kind set by the last completed pick decides whether the code is saved as 申请人 or as 供应商编号.
// Opening the other picker and leaving it must not switch the kind.
TEST_P(EntryWindowsTest, ReceiverKindFollowsThePick)
{
    stockIn("13000010", "B1", "5", "2");
    QPointer<OtherIssueWindow> w = open<OtherIssueWindow>();
    ASSERT_TRUE(w);
    choose(w->CB_仓库, "一号库");
    choose(w->CB_方式, "赠送");
    w->employeeMenuItem()->trigger();
    ASSERT_TRUE(gEmployeePickCallback);
    gEmployeePickCallback({QStringLiteral("1000003"), QStringLiteral("李四"), QStringLiteral("30002"), QString()});
    // The partner picker opened and closed without a pick changes nothing.
    w->partnerMenuItem()->trigger();
    settle();
    Window* partners = WindowLoader::findOpen(QString::fromLatin1(PartnerManagerWindow::kWindowName));
    ASSERT_TRUE(partners);
    partners->close();
    settle();
    // Closing the picker drops the callback, so a later pick cannot reach this window by way of
    // it.
    EXPECT_FALSE(gPartnerPickCallback);

    pickNext({batch("13000010", "B1", "5", "2")});
    w->Button_添加->click();
    type(*w, 1, "数量", "1");
    boxes.answer(MessageBoxService::Yes);
    // Read now, since w is null once the save has gone through.
    const QString number = w->Edit_单号->text();
    w->Button_保存->click();
    settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(rows(QStringLiteral("SELECT 申请人, 供应商编号 FROM 库单信息 WHERE 编号 = ?"), {number}),
              Texts({"1000003|NULL"}));
    // The next window of the type starts with an empty box and the last kind.
    EXPECT_EQ(ReceiverKind(DOC_TYPE_OTHER_ISSUE), RECEIVER_EMPLOYEE);
}

// A picker may outlive the window that asked for it. Its callback must then neither reach into the
// destroyed window nor set the kind that the next window of the type would start with.
TEST_P(EntryWindowsTest, LatePickForAClosedWindowDoesNothing)
{
    QPointer<SalesIssueWindow> w = open<SalesIssueWindow>();
    ASSERT_TRUE(w);
    w->employeeMenuItem()->trigger();
    // Keeps a copy, so that the call below does not depend on what the global holds after the
    // window has closed.
    const EmployeePickCallback late = gEmployeePickCallback;
    w->close();
    settle();
    ASSERT_FALSE(w);
    late({QStringLiteral("1000003"), QStringLiteral("李四"), QString(), QString()});
    EXPECT_EQ(ReceiverKind(DOC_TYPE_SALES_ISSUE), RECEIVER_NONE);
}

// Asking for a window that is open returns the same object, with its number and therefore its
// input intact.
TEST_P(EntryWindowsTest, SecondOpeningBringsTheOpenWindowForward)
{
    QPointer<PurchaseReceiptWindow> first = open<PurchaseReceiptWindow>();
    ASSERT_TRUE(first);
    const QString number = first->Edit_单号->text();
    QPointer<PurchaseReceiptWindow> second = open<PurchaseReceiptWindow>();
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->Edit_单号->text(), number);
}

// The windows share StockEntryWindow, and a part that a window lacks is a null pointer there. Code
// working on the base must test such a pointer before using it, and this table fixes which parts
// each type has.
TEST_P(EntryWindowsTest, EachWindowHasItsTitlesAndParts)
{
    struct Case {
        int type;
        const char* title;
        const char* label;
        bool method;
        bool supplierList;
        bool supplierPick;
        // Object name of the box for the receiver or returner; nullptr for the receipts that have
        // none. The purchase receipt's supplier box is not counted as one.
        const char* receiverBox;
        bool invoice;
        bool originalNo;
        bool productionDate;
    };
    const Case cases[] = {
        {1, "物品入库", "入库单", true, true, false, nullptr, true, false, false},
        {7, "物品入库", "采购单", false, false, true, nullptr, true, false, false},
        {8, "物品入库", "销售退货单", false, false, false, "Edit_退货方", false, true, false},
        {11, "物品入库", "生产入库单", false, false, false, nullptr, false, false, true},
        {2, "物品出库", "出库单", true, false, false, "Edit_收货方", false, false, false},
        {9, "物品出库", "销售单", false, false, false, "Edit_收货方", false, false, false},
        {10, "物品出库", "采购退货单", false, false, false, "Edit_供货方", false, true, false},
        {12, "物品出库", "生产领料单", false, false, false, "Edit_收货方", false, false, false},
    };
    for (const Case& c : cases) {
        OpenStockEntryWindow(c.type);
        settle();
        // Looked up by the class name registered for the type, because OpenStockEntryWindow is
        // given a type number and no class to cast to.
        auto* w = qobject_cast<StockEntryWindow*>(
            WindowLoader::findOpen(QString::fromLatin1(FindEntryWindowKind(c.type)->className)));
        ASSERT_TRUE(w) << c.type;
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title)) << c.type;
        EXPECT_EQ(w->标签7->text(), QString::fromUtf8(c.label)) << c.type;
        EXPECT_EQ(w->CB_方式 != nullptr, c.method) << c.type;
        EXPECT_EQ(w->CB_供应商 != nullptr, c.supplierList) << c.type;
        EXPECT_EQ(w->Edit_供应商 != nullptr, c.supplierPick) << c.type;
        EXPECT_EQ(w->receiverBox() ? w->receiverBox()->objectName() : QString(),
                  c.receiverBox ? QString::fromUtf8(c.receiverBox) : QString())
            << c.type;
        EXPECT_EQ(w->Edit_发票号 != nullptr, c.invoice) << c.type;
        EXPECT_EQ(w->Edit_原单号 != nullptr, c.originalNo) << c.type;
        EXPECT_EQ(w->Time_生产日期 != nullptr, c.productionDate) << c.type;
        EXPECT_TRUE(w->Edit_单号->text().startsWith(FindDocumentType(c.type)->prefix)) << c.type;
        // The caption row, joined with |, must equal the line format of the type's direction: one
        // format for the issues, another for the receipts.
        EXPECT_EQ(w->grid()->rowTexts(0).join(u'|'), IsIssueType(c.type) ? kIssueLineFormat : kReceiptLineFormat)
            << c.type;
        w->close();
        settle();
    }
}

// A sales return copies the lines, the receiver and the warehouse of the sale whose number is
// entered. The goods come back under the sale's number as their batch, not into the batch they
// were sold from.
TEST_P(EntryWindowsTest, SalesReturnTakesOverASalesIssueToAnEmployee)
{
    stockIn("13000010", "B1", "10", "2");
    EntryDocumentInput sale = input(DOC_TYPE_SALES_ISSUE, QStringLiteral("XSD1"), "13000010", "4", "2.5", "B1");
    sale.partnerCode = QStringLiteral("1000003");
    sale.receiverKind = RECEIVER_EMPLOYEE;
    ASSERT_TRUE(SaveEntryDocument(conn, sale).saved);

    QPointer<SalesReturnWindow> w = open<SalesReturnWindow>();
    ASSERT_TRUE(w);
    // A line picked by hand beforehand, to show that taking a document over replaces the lines and
    // does not add to them.
    pickNext({item("13000011", "1", "1")});
    w->Button_添加->click();
    ASSERT_EQ(w->grid()->Rows(), 2);
    w->Edit_原单号->setText(QStringLiteral("XSD1"));
    ASSERT_EQ(w->grid()->Rows(), 2);  // typing alone takes nothing over
    // Return in the box is what starts the take-over.
    QTest::keyClick(w->Edit_原单号, Qt::Key_Return);
    ASSERT_EQ(w->grid()->Rows(), 2);  // the picked line is replaced
    EXPECT_EQ(cell(*w, 1, "编号"), QStringLiteral("13000010"));
    EXPECT_EQ(cell(*w, 1, "行号"), QStringLiteral("1"));
    EXPECT_EQ(cell(*w, 1, "数量"), QStringLiteral("4"));
    // 4 × 2.5, the price of the sale and not the 2 the goods were received at.
    EXPECT_EQ(cell(*w, 1, "金额"), QStringLiteral("10"));
    EXPECT_TRUE(w->grid()->ColHidden(LineColumn(*w->grid(), QStringLiteral("编号"))));
    EXPECT_EQ(w->Edit_退货方->text(), QStringLiteral("李四"));
    EXPECT_EQ(w->CB_仓库->currentText(), QStringLiteral("一号库"));
    EXPECT_EQ(w->状态条1->partText(1), QStringLiteral("数量：4"));

    boxes.answer(MessageBoxService::Yes);
    const QString number = w->Edit_单号->text();
    w->Button_保存->click();
    settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("销售退货单保存成功！"));
    // The employee comes from the sale without a pick and is stored as 申请人; the original number
    // goes to 原单号 and leaves 发票号 empty.
    EXPECT_EQ(rows(QStringLiteral("SELECT 申请人, 供应商编号, 原单号, 发票号 FROM 库单信息 WHERE 编号 = ?"), {number}),
              Texts({"1000003|NULL|XSD1|NULL"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 发票号 FROM 库房明细 WHERE 单据编号 = ?"), {number}), Texts({"4|XSD1"}));
    // B1 stays at 10 - 4 = 6, and the 4 returned form a new batch XSD1 at the sale's price.
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"B1:6@2", "XSD1:4@2.5"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// A purchase return copies the receipt's lines together with the stock left in each batch, so that
// the grid can limit what is typed, as it does for a picked batch.
TEST_P(EntryWindowsTest, PurchaseReturnTakesOverTheBatchAndItsStock)
{
    EntryDocumentInput receipt = input(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"), "13000010", "10", "3");
    receipt.invoiceNo = QStringLiteral("FP1");
    receipt.partnerCode = QStringLiteral("5001");
    ASSERT_TRUE(SaveEntryDocument(conn, receipt).saved);
    // The same batch held by another company is none the return can take from.
    exec(QStringLiteral("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) "
                        "VALUES ('9', '1', '13000010', 'FP1', 5, 3)"));

    QPointer<PurchaseReturnWindow> w = open<PurchaseReturnWindow>();
    ASSERT_TRUE(w);
    w->Edit_原单号->setText(QStringLiteral("CGD1"));
    w->LoadOriginalPurchaseDocument();
    ASSERT_EQ(w->grid()->Rows(), 2);
    EXPECT_EQ(cell(*w, 1, "金额"), QStringLiteral("30"));
    EXPECT_EQ(cell(*w, 1, "发票号"), QStringLiteral("FP1"));
    EXPECT_EQ(w->grid()->TextMatrix(1, 8), QStringLiteral("FP1"));
    // 10 and not 15: the 5 that company 9 holds under the same batch name are left out. The column
    // is hidden but still serves as the limit for typing.
    EXPECT_EQ(cell(*w, 1, "库存数量"), QStringLiteral("10"));
    EXPECT_TRUE(w->grid()->ColHidden(LineColumn(*w->grid(), QStringLiteral("库存数量"))));
    exec(QStringLiteral("DELETE FROM 库存信息 WHERE 公司编号 = '9'"));
    EXPECT_EQ(w->Edit_供货方->text(), QStringLiteral("甲公司"));
    // Taking over sets the kind as well, so the supplier is saved as a partner although nobody was
    // picked.
    EXPECT_EQ(ReceiverKind(DOC_TYPE_PURCHASE_RETURN), RECEIVER_PARTNER);

    // Beyond the batch's 10, so it is cut back to 10; the 4 typed next is within the limit and
    // stands.
    type(*w, 1, "数量", "12");
    EXPECT_EQ(boxes.texts(), Texts({"现有库存不足,系统将自动设置成现有数量!"}));
    EXPECT_EQ(cell(*w, 1, "数量"), QStringLiteral("10"));
    type(*w, 1, "数量", "4");
    boxes.answer(MessageBoxService::Yes);
    const QString number = w->Edit_单号->text();
    w->Button_保存->click();
    settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(rows(QStringLiteral("SELECT 供应商编号, 申请人, 原单号 FROM 库单信息 WHERE 编号 = ?"), {number}),
              Texts({"5001|NULL|CGD1"}));
    // 10 - 4 = 6, still at the receipt's price of 3.
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"FP1:6@3"}));
}

// The purchase return's amount is ABS(数量) × 单价, the sales return's
// ABS(数量 × 单价): they differ for a line of a negative price.
TEST_P(EntryWindowsTest, TakenOverAmountsFollowEachReturnsRule)
{
    // Inserted by hand, because SaveEntryDocument refuses a negative price and could not produce
    // such lines.
    exec(QStringLiteral("INSERT INTO 库单信息 (编号, 单据类型, 状态) VALUES ('CGD1', 7, 1), ('XSD1', 9, 1)"));
    exec(QStringLiteral("INSERT INTO 库房明细 (店面编号, 仓库编号, 单据编号, 商品编号, 数量, 单价, 发票号) VALUES "
                        "('20001', '1', 'CGD1', '13000010', 10, -3, 'FP1'), ('20001', '1', 'XSD1', '13000010', -10, -3, 'FP1')"));
    QPointer<PurchaseReturnWindow> purchase = open<PurchaseReturnWindow>();
    ASSERT_TRUE(purchase);
    purchase->Edit_原单号->setText(QStringLiteral("CGD1"));
    purchase->LoadOriginalPurchaseDocument();
    EXPECT_EQ(cell(*purchase, 1, "金额"), QStringLiteral("-30"));
    QPointer<SalesReturnWindow> sales = open<SalesReturnWindow>();
    ASSERT_TRUE(sales);
    sales->Edit_原单号->setText(QStringLiteral("XSD1"));
    QTest::keyClick(sales->Edit_原单号, Qt::Key_Return);
    EXPECT_EQ(cell(*sales, 1, "金额"), QStringLiteral("30"));
}

// A number that finds nothing still counts as a take-over: lines, receiver and totals are emptied,
// so nothing of an earlier document can be saved under the new number.
TEST_P(EntryWindowsTest, TakeOverOfAnUnknownNumberEmptiesTheLines)
{
    QPointer<SalesReturnWindow> w = open<SalesReturnWindow>();
    ASSERT_TRUE(w);
    choose(w->CB_仓库, "二号库");
    w->OnReceiverPicked(QStringLiteral("1000003"), QStringLiteral("李四"), RECEIVER_EMPLOYEE);
    pickNext({item("13000011", "1", "1")});
    w->Button_添加->click();
    w->LoadOriginalSalesDocument();  // an empty number names no document either
    EXPECT_EQ(w->grid()->Rows(), 1);
    EXPECT_EQ(w->Edit_退货方->text(), QString());
    // The employee picked above is forgotten together with the box: the kind falls back to
    // partner.
    EXPECT_EQ(ReceiverKind(DOC_TYPE_SALES_RETURN), RECEIVER_PARTNER);
    // The chosen warehouse is left alone, since no document was found to supply another.
    EXPECT_EQ(w->CB_仓库->currentText(), QStringLiteral("二号库"));
    EXPECT_EQ(w->状态条1->partText(2), QStringLiteral("金额：0"));
}

// Another part of the program can leave a query for a document type, and the next window of that
// type opens with its rows as lines. The query serves one opening.
TEST_P(EntryWindowsTest, IssueWindowOpensWithThePendingLines)
{
    // Must be set before the window opens, as the lines are read while it does. The two goods give
    // 2 each at 3, hence the totals 4 and 12 below.
    PendingLinesQueryOf(DOC_TYPE_SALES_ISSUE) = {
        QStringLiteral("SELECT 1 AS 行号, 编号, 名称, '' AS 规格, '' AS 单位, 2 AS 数量, 3 AS 单价, 6 AS 金额, "
                       "'B1' AS 发票号, '' AS 摘要, 5 AS 库存数量 FROM 商品信息 WHERE 编号 IN (?, ?) ORDER BY 编号"),
        {QStringLiteral("13000010"), QStringLiteral("13000011")}};
    QPointer<SalesIssueWindow> w = open<SalesIssueWindow>();
    ASSERT_TRUE(w);
    FlexGrid& g = *w->grid();
    ASSERT_EQ(g.Rows(), 3);
    EXPECT_EQ(cell(*w, 1, "行号") + cell(*w, 2, "行号"), QStringLiteral("12"));
    EXPECT_TRUE(g.ColHidden(LineColumn(g, QStringLiteral("库存数量"))));
    EXPECT_TRUE(g.ColHidden(LineColumn(g, QStringLiteral("编号"))));
    EXPECT_FALSE(g.ColFormat(LineColumn(g, QStringLiteral("金额"))).contains(u'$'));
    EXPECT_EQ(w->状态条1->partText(1), QStringLiteral("数量：4"));
    EXPECT_EQ(w->状态条1->partText(2), QStringLiteral("金额：12"));
    // The lines keep their stock limit.
    type(*w, 1, "数量", "6");
    // The 库存数量 of 5 that the query delivers is the limit here, so 6 becomes 5.
    EXPECT_EQ(cell(*w, 1, "数量"), QStringLiteral("5"));

    w->close();
    settle();
    // The query is gone after its use; otherwise the next window would start with the same lines
    // again, which the reopening below rules out.
    EXPECT_TRUE(PendingLinesQueryOf(DOC_TYPE_SALES_ISSUE).isEmpty());
    w = open<SalesIssueWindow>();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->grid()->Rows(), 1);
}

// The preview handler stands in for the preview window and notes what each report would show. The
// issue and the production receipt print their grid under a title; the purchase receipt hands over
// five parameters besides its lines.
TEST_P(EntryWindowsTest, PrintsShowTheGridOrFillTheTemplate)
{
    // The templates are looked for under the program folder, which is a temporary one here, so
    // they are copied in from the source tree.
    QDir().mkpath(folder.file(QStringLiteral("Reports")));
    for (const char* name : {"cg.json", "XT.json"})
        QFile::copy(QStringLiteral(SK_SOURCE_DIR "/Reports/") + QString::fromUtf8(name),
                    folder.file(QStringLiteral("Reports/")) + QString::fromUtf8(name));
    QString title;
    QStringList fields;
    // -1 tells a handler that was not called from a report of 0 lines, a value that really occurs
    // below.
    int records = -1;
    QStringList parameters;
    const ReportOutput::PreviewHandler previous = ReportOutput::setPreviewHandler([&](Report& report, QWidget*) {
        title = report.title();
        fields = report.records().fieldNames();
        records = report.records().recordCount();
        parameters.clear();
        for (const char* p : {"参数1", "参数2", "参数3", "参数4", "参数5"})
            parameters << report.parameterText(QString::fromUtf8(p));
    });

    stockIn("13000010", "B1", "5", "2");
    QPointer<OtherIssueWindow> issue = open<OtherIssueWindow>();
    ASSERT_TRUE(issue);
    choose(issue->CB_仓库, "一号库");
    choose(issue->CB_方式, "领用");
    pickNext({batch("13000010", "B1", "5", "2")});
    issue->Button_添加->click();
    issue->Button_打印->click();
    // The title is the chosen method, not the window's label.
    EXPECT_EQ(title, QStringLiteral("领用"));
    EXPECT_EQ(records, 1);
    // The hidden columns, such as the goods number and the stock limit, are left out of the
    // printed fields.
    EXPECT_FALSE(fields.contains(QStringLiteral("编号")));
    EXPECT_FALSE(fields.contains(QStringLiteral("库存数量")));
    EXPECT_TRUE(fields.contains(QStringLiteral("发票号")));

    QPointer<ProductionReceiptWindow> production = open<ProductionReceiptWindow>();
    ASSERT_TRUE(production);
    production->Button_打印->click();
    EXPECT_EQ(title, QStringLiteral("生产入库单"));
    // Printing does not ask for lines: an empty grid gives a report without records.
    EXPECT_EQ(records, 0);

    QPointer<PurchaseReceiptWindow> receipt = open<PurchaseReceiptWindow>();
    ASSERT_TRUE(receipt);
    receipt->Button_选择供应商->click();
    settle();
    ASSERT_TRUE(gPartnerPickCallback);
    gPartnerPickCallback(QStringLiteral("5001"), QStringLiteral("甲公司"), QString(), QString());
    pickNext({item("13000011", "2", "3"), item("13000012", "1", "1")});
    receipt->Button_添加->click();
    receipt->Button_打印->click();
    EXPECT_EQ(parameters, QStringList({QStringLiteral("收　货　单"), receipt->Edit_单号->text(),
                                       receipt->Time_日期->date().toString(QStringLiteral("yyyy-MM-dd")),
                                       QStringLiteral("甲公司"), QStringLiteral("总公司")}));
    EXPECT_EQ(records, 2);
    // The handler writes to locals of this test by reference, so it must be replaced before they
    // go out of scope.
    ReportOutput::setPreviewHandler(previous);
    EXPECT_EQ(documents(receipt->Edit_单号->text()), 0);  // printing writes nothing
}

// Saves one document through each of three receipt windows and compares the header, the stock and
// the lines with what was entered. It also shows that the document date carries over from one
// window to the next, even of another type.
TEST_P(EntryWindowsTest, ReceiptWindowsSaveWhatTheyShow)
{
    // Level 0 makes this one a group. The list of the other receipt shows it beside 甲公司, hence the
    // count of 2 below.
    exec(QStringLiteral("INSERT INTO 供应商信息 (编号, 名称, 级别) VALUES ('5000', '供应商组', 0)"));
    const QDate documentDate(2026, 12, 10);

    QPointer<OtherReceiptWindow> other = open<OtherReceiptWindow>();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->CB_供应商->count(), 2);  // groups are listed too
    EXPECT_EQ(other->CB_方式->count(), 2);
    choose(other->CB_仓库, "二号库");
    choose(other->CB_供应商, "甲公司");
    choose(other->CB_方式, "盘盈");
    other->Edit_发票号->setText(QStringLiteral("FP9"));
    other->Edit_备注->setText(QStringLiteral("补录"));
    other->Time_日期->setDate(documentDate);
    pickNext({item("13000010", "2", "3")});
    other->Button_添加->click();
    boxes.answer(MessageBoxService::Yes);
    const QString otherNo = other->Edit_单号->text();
    other->Button_保存->click();
    settle();
    EXPECT_FALSE(other);

    // The next window of the day starts with the saved document's date.
    QPointer<PurchaseReceiptWindow> purchase = open<PurchaseReceiptWindow>();
    ASSERT_TRUE(purchase);
    // The saved date is taken up, not today's.
    EXPECT_EQ(purchase->Time_日期->date(), documentDate);
    choose(purchase->CB_仓库, "一号库");
    purchase->OnSupplierPicked(QStringLiteral("5001"), QStringLiteral("甲公司"));
    purchase->Edit_发票号->setText(QStringLiteral("FP8"));
    pickNext({item("13000011", "1.5", "2")});
    purchase->Button_添加->click();
    boxes.answer(MessageBoxService::Yes);
    const QString purchaseNo = purchase->Edit_单号->text();
    purchase->Button_保存->click();
    settle();
    EXPECT_FALSE(purchase);

    QPointer<ProductionReceiptWindow> production = open<ProductionReceiptWindow>();
    ASSERT_TRUE(production);
    choose(production->CB_仓库, "一号库");
    production->Time_生产日期->setDate(QDate(2026, 11, 30));
    pickNext({item("13000012", "1", "4")});
    production->Button_添加->click();
    boxes.answer(MessageBoxService::Yes);
    const QString productionNo = production->Edit_单号->text();
    production->Button_保存->click();
    settle();
    EXPECT_FALSE(production);

    // Filtering on 成功 drops the confirmation questions and leaves one text per saved document, in
    // order.
    EXPECT_EQ(boxes.texts().filter(QStringLiteral("成功")),
              Texts({"入库单保存成功！", "采购单保存成功！", "入库单保存成功！"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 仓库编号, 供应商编号, 方式, 发票号, 备注, CAST(用户时间 AS VARCHAR(10)) "
                                  "FROM 库单信息 WHERE 编号 = ?"),
                   {otherNo}),
              Texts({"2|5001|盘盈|FP9|补录|2026-12-10"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 供应商编号, 方式, 发票号 FROM 库单信息 WHERE 编号 = ?"), {purchaseNo}),
              Texts({"5001|采购入库|FP8"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 供应商编号, CAST(生产日期 AS VARCHAR(10)) FROM 库单信息 WHERE 编号 = ?"),
                   {productionNo}),
              Texts({"NULL|2026-11-30"}));
    // This document went to warehouse 2, so its stock has to be asked for there.
    EXPECT_EQ(stockOf(QStringLiteral("13000010"), QStringLiteral("2")), Texts({"FP9:3@2"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000011")), Texts({"FP8:2@1.5"}));
    // The production date is not a batch name in stock: the batch is empty, although the line
    // stores 2026-11-30 as its 发票号.
    EXPECT_EQ(stockOf(QStringLiteral("13000012")), Texts({":4@1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 发票号 FROM 库房明细 WHERE 单据编号 = ?"), {productionNo}),
              Texts({"2026-11-30"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// Lines of more digits than the grid shows (13) are saved whole, as they
// were taken over or picked: a return of a stored document, an issue whose
// typed quantity the batch's stock replaces.
TEST_P(EntryWindowsTest, LinesOfFourteenAndFifteenDigitsAreSavedAsLoadedOrPicked)
{
    struct Value {
        const char* quantity;
        const char* price;
    };
    // 14 digits as a quantity, 15 as a price, and 15 as a quantity with a price that is not 1; the
    // last amount is about 12346913469.12 and so remains in range.
    const Value values[] = {{"1234567890.1234", "1"}, {"1", "12345678901.2345"}, {"12345678901.2345", "1.0001"}};
    struct Road {
        const char* name;
        // Saves the line through the window; the number of the document saved.
        std::function<QString(const Value&)> save;
        const char* stored;  // the saved line: %1 the quantity, %2 the price
    };
    // Shared end of the three roads: confirm, save and return the number, which is read before the
    // window goes away.
    const auto saveWindow = [this](StockEntryWindow* w) {
        boxes.answer(MessageBoxService::Yes);
        const QString number = w->Edit_单号->text();
        w->Button_保存->click();
        settle();
        return number;
    };
    // Counts on across the roads, so batches and documents do not collide: S1 to S3, then FP4 to
    // FP6, then B7 to B9.
    int n = 0;
    const Road roads[] = {
        {"销售退货",
         [&](const Value& v) {
             // A named array, because the pointer from constData() is used several times below and
             // is valid only as long as the array lives.
             const QByteArray batch = QStringLiteral("S%1").arg(++n).toUtf8();
             // Receives exactly what the sale takes, so the sale empties the batch.
             stockIn("13000010", batch.constData(), v.quantity, v.price);
             const QString sale = QStringLiteral("XSD%1").arg(n);
             EntryDocumentInput issue = input(DOC_TYPE_SALES_ISSUE, sale, "13000010", v.quantity, v.price, batch.constData());
             issue.partnerCode = QStringLiteral("1000003");
             issue.receiverKind = RECEIVER_EMPLOYEE;
             const EntrySaveOutcome saved = SaveEntryDocument(conn, issue);
             EXPECT_TRUE(saved.saved) << saved.message.toStdString();
             QPointer<SalesReturnWindow> w = open<SalesReturnWindow>();
             w->Edit_原单号->setText(sale);
             QTest::keyClick(w->Edit_原单号, Qt::Key_Return);
             return saveWindow(w);
         },
         "%1|%2"},
        {"采购退货",
         [&](const Value& v) {
             EntryDocumentInput receipt =
                 input(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD%1").arg(++n), "13000011", v.quantity, v.price);
             receipt.invoiceNo = QStringLiteral("FP%1").arg(n);
             receipt.partnerCode = QStringLiteral("5001");
             EXPECT_TRUE(SaveEntryDocument(conn, receipt).saved);
             QPointer<PurchaseReturnWindow> w = open<PurchaseReturnWindow>();
             w->Edit_原单号->setText(receipt.number);
             w->LoadOriginalPurchaseDocument();
             return saveWindow(w);
         },
         "-%1|%2"},
        {"其他出库",
         [&](const Value& v) {
             const QByteArray batch = QStringLiteral("B%1").arg(++n).toUtf8();
             stockIn("13000012", batch.constData(), v.quantity, v.price);
             QPointer<OtherIssueWindow> w = open<OtherIssueWindow>();
             choose(w->CB_仓库, "一号库");
             choose(w->CB_方式, "领用");
             w->OnReceiverPicked(QStringLiteral("5001"), QStringLiteral("甲公司"), RECEIVER_PARTNER);
             // Qualified, because the local variable batch hides the fixture's function of that
             // name.
             pickNext({EntryTest::batch("13000012", batch.constData(), v.quantity, v.price)});
             w->Button_添加->click();
             // More than any of the batches holds, so the after-edit rule puts the batch's stock
             // in the cell. That replacement must carry its full digits too, not the rounded
             // display.
             type(*w, 1, "数量", "99999999999.9999");
             return saveWindow(w);
         },
         "-%1|%2"},
    };
    for (const Road& road : roads) {
        for (const Value& v : values) {
            SCOPED_TRACE(std::string(road.name) + " " + v.quantity + " x " + v.price);
            const QString number = road.save(v);
            // The quantity is negative on the two roads that issue: 1234567890.1234 at 1 is
            // expected as -1234567890.1234|1.
            EXPECT_EQ(exactRows(QStringLiteral("SELECT 数量, 单价 FROM 库房明细 WHERE 单据编号 = ?"), {number}),
                      QStringList{QString::fromUtf8(road.stored).arg(QString::fromUtf8(v.quantity), QString::fromUtf8(v.price))});
        }
    }
}

// With one warehouse to see, the window chooses it by itself. With none the list is empty, and the
// goods picker stays shut just as it does when none of several is chosen.
TEST_P(EntryWindowsTest, ASingleVisibleWarehouseIsChosenAndNoneRefusesTheIssuePicker)
{
    exec(QStringLiteral("DELETE FROM 仓库查看权限 WHERE 仓库编号 = '2'"));
    QPointer<SalesIssueWindow> w = open<SalesIssueWindow>();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->CB_仓库->currentText(), QStringLiteral("一号库"));
    w->close();
    settle();

    exec(QStringLiteral("DELETE FROM 仓库查看权限"));
    QPointer<PurchaseReturnWindow> r = open<PurchaseReturnWindow>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->CB_仓库->count(), 0);
    r->Button_添加->click();
    EXPECT_EQ(boxes.texts(), Texts({"请先选择接货仓库!"}));
    EXPECT_TRUE(windows.modalLoads().isEmpty());
}

// Saves one document through the window and the same again through SaveEntryDocument, and compares
// the statement counts, so a query added to the window's save path shows up here.
TEST_P(EntryWindowsTest, WindowSaveRunsNoStatementBeyondTheService)
{
    if (!onSqlite())
        GTEST_SKIP() << "statements are counted on the embedded database";
    stockIn("13000010", "B1", "10", "2");
    QPointer<OtherIssueWindow> w = open<OtherIssueWindow>();
    ASSERT_TRUE(w);
    choose(w->CB_仓库, "一号库");
    choose(w->CB_方式, "领用");
    w->OnReceiverPicked(QStringLiteral("5001"), QStringLiteral("甲公司"), RECEIVER_PARTNER);
    pickNext({batch("13000010", "B1", "10", "2")});
    w->Button_添加->click();
    type(*w, 1, "数量", "2");
    // Taken while the window still exists and before it saves, so both runs work on the same
    // lines. The new number keeps the second from meeting the first one's header.
    EntryDocumentInput same = w->gatherInput();
    same.number = QStringLiteral("CKD-SERVICE");

    int byWindow = 0;
    {
        // The block ends this counter before the second one starts, so neither counts the other's
        // statements.
        StatementCounter counter(conn);
        boxes.answer(MessageBoxService::Yes);
        w->Button_保存->click();
        settle();
        byWindow = counter.statements;
    }
    ASSERT_FALSE(w);
    int byService = 0;
    {
        StatementCounter counter(conn);
        // The batch still has 10 - 2 = 8, enough for the same 2 again.
        ASSERT_TRUE(SaveEntryDocument(conn, same).saved);
        byService = counter.statements;
    }
    // Without this, a counter that counts nothing would let the comparison pass as 0 = 0.
    EXPECT_GT(byService, 0);
    EXPECT_EQ(byWindow, byService);
}

SK_INSTANTIATE_BACKENDS(EntryWindowsTest);
