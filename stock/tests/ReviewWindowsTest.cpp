/*
 * Drives the stock review windows as an approver would and compares what they show and say with
 * what the database then holds. A test binds an approval flow, saves a document, logs the approver
 * in, opens the window by type and number, edits or clicks, then reads message boxes, ledger
 * lines, stock and document state. The flow has to be in place before the document is saved, and
 * answers or picks for a modal window before the click that opens it. Message boxes add up over a
 * test, so expectations list the earlier ones too or look at the last.
 */
#include "stock/ReviewWindow.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>

#include <functional>
#include <memory>
#include <set>

#include "access/ApprovalFlows.h"
#include "access/EmployeePicker.h"
#include "masterdata/GoodsCatalogue.h"
#include "masterdata/MasterDataWindows.h"
#include "masterdata/MasterDataRules.h"
#include "platform/db/StoredProcedures.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/StatusBar.h"
#include "stock/DocumentTypes.h"
#include "stock/ReviewWindowRegistration.h"
#include "stock/StockWindows.h"
#include "stock/tests/StockFixture.h"
#include "testsupport/DateBoxWalk.h"

namespace {

// Takes the place of the approval procedure in
// UnknownApprovalResultRollsBackAndLeavesNoTransactionOpen. The five parameters after the
// connection match the five names it is registered with; they are ignored.
std::optional<int> FakeApproval(Connection&, int, const QString&, const QString&, const QString&, const QString&)
{
    // A value is returned, so the call itself counts as answered; it is the number that the window
    // has no meaning for.
    return 7;
}

} // namespace

// Documents saved by 张三 (1000002, company 20001) for approvers 管理员
// (1000001) and 李四 (1000003, company 20002); suppliers 150001 甲公司 and
// 150002 乙公司.
class ReviewWindowsTest : public StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        // A skip or a fatal failure in the base SetUp() returns from that function alone, so
        // without this check the statements below would run on a fixture that was never prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterStockWindows();
        RegisterMasterDataWindows();
        // 李四 is moved to another company than the saver 张三, so that a posting booked under the
        // approver's company would show as 20002 instead of 20001.
        exec(QStringLiteral("UPDATE 员工信息 SET 店面编号 = '20002' WHERE 编号 = '1000003'"));
        exec(QStringLiteral("INSERT INTO 供应商信息 (编号, 名称) VALUES ('150001', '甲公司'), ('150002', '乙公司')"));
        // Both approvers get both warehouses, four rows in all, because the tests switch documents
        // from 一号库 to 二号库 and expect to find it in the list.
        for (const char* person : {"1000001", "1000003"})
            for (const char* warehouse : {"1", "2"})
                exec(QStringLiteral("INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES (?, ?)"),
                     {QString::fromUtf8(warehouse), QString::fromUtf8(person)});
    }

    // A document of the type saved by 张三 through the flow of its steps
    // (none: effective at once).
    void save(const QString& number, int type, const std::vector<Line>& list, const std::vector<const char*>& steps,
              const QString& receiver = {})
    {
        // Empty steps bind nothing but also remove nothing: a flow bound earlier in the test, by
        // bindFlow() or oneStepFlow(), still applies to the document. Tests that save several
        // documents of one type rely on this.
        if (!steps.empty())
            bindFlow(type, steps);
        // Supplier and receiver are filled in regardless of the type, so a test can see which of
        // the two a window takes as its partner. The cash paid and 记账 are not set here; a test
        // that needs them builds its own header.
        StockDocumentHeader h = header(number, type);
        h.供应商编号 = QStringLiteral("150001");
        h.申请人 = receiver;
        h.备注 = QStringLiteral("备注") + number;
        h.发票号 = QStringLiteral("P1");
        const SaveResult r = SaveStockDocument(conn, h, lines(list), rules(type));
        // A failed ASSERT leaves this helper but not the calling test, which goes on and fails
        // again when it looks for the document.
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
    }

    // The type's flow of one step, the given one: bound at its first use,
    // its step set anew after.
    void oneStepFlow(int type, const char* step)
    {
        // insert().second is true the first time a type is seen, and only then is a flow bound.
        // Later calls rewrite the approver of that flow, found by its id: the fixed prefix and the
        // type padded to three digits, so type 7 gives 20261217007 and type 12 gives 20261217012.
        if (m_flowTypes.insert(type).second)
            bindFlow(type, {step});
        else
            exec(QStringLiteral("UPDATE 流程控制 SET 审批员编号 = ? WHERE 新流程类型 = ?"),
                 {QString::fromUtf8(step), QStringLiteral("20261217%1").arg(type, 3, 10, QLatin1Char('0'))});
    }
    // Types that already have a flow in this test. GoogleTest builds a new fixture object for each
    // test, so the set starts empty again.
    std::set<int> m_flowTypes;

    // Opens through the same entry as the program and then looks the window up by its registered
    // name. The answer of the opening is not checked, so a window still open under that name would
    // be returned too; close it and settle() before opening the next document of the type. The
    // result is null when no window is open or it is not a W. The type must be one
    // FindReviewKind() knows, as its result is dereferenced.
    template <typename W = ReviewWindow>
    W* open(int type, const QString& number)
    {
        OpenReviewWindowForType(type, number);
        return qobject_cast<W*>(WindowLoader::findOpen(QString::fromLatin1(FindReviewKind(type)->windowName)));
    }

    // click() runs the window's handler before it returns, so the messages can be read right
    // after. It does nothing on a disabled button. A successful approval closes the window, so w
    // may not be used afterwards unless the test holds it in a QPointer.
    void approve(ReviewWindow* w) { w->Button_审核->click(); }

    // Prepares the answer to the goods window and must be called before the click on 添加. The picks
    // are captured by value because the handler runs after this function has returned; they are
    // delivered one by one in the given order, as separate picks.
    void pickNext(const std::vector<GoodsPick>& picks)
    {
        windows.onModal(QStringLiteral("GoodsManagerWindow"), [picks](Window&) {
            for (const GoodsPick& pick : picks)
                gGoodsPickCallback(pick);
        });
    }
    // The name is made from the last two characters of the code, 13000012 giving 商品12, which is
    // how the expected messages and grid rows name these goods. An empty quantity stands for a
    // pick without one.
    static GoodsPick goods(const char* code, const char* price, const char* quantity, const char* batch = "",
                           const char* remark = "")
    {
        GoodsPick p;
        p.编号 = QString::fromUtf8(code);
        p.名称 = QStringLiteral("商品") + p.编号.right(2);
        p.单价 = QString::fromUtf8(price);
        p.数量 = QString::fromUtf8(quantity);
        p.发票号 = QString::fromUtf8(batch);
        p.备注 = QString::fromUtf8(remark);
        return p;
    }
    // Writes the cell and then announces the edit with afterEdit, the signal on which the window
    // is expected to work out the line's amount and the totals again. Tests that call
    // setTextMatrix() alone leave that signal out.
    static void type(ReviewWindow* w, int row, int col, const char* text)
    {
        w->grid()->setTextMatrix(row, col, QString::fromUtf8(text));
        emit w->grid()->afterEdit(row, col);
    }
    // Asks the window whether a cell of the first line may be edited. The flag goes by reference
    // through a direct signal, so a handler's refusal is in it once emit returns; untouched, it
    // stays false and the edit is allowed.
    static bool editRefused(ReviewWindow* w, int col)
    {
        bool cancel = false;
        emit w->grid()->beforeEdit(1, col, cancel);
        return cancel;
    }
};

TEST_P(ReviewWindowsTest, EachWindowShowsItsDocument)
{
    struct Case {
        int type;
        const char* heading;
        const char* partner;  // what the window shows as its partner
        std::function<QString(ReviewWindow&)> partnerText;
    };
    // Each document carries both 甲公司 as supplier and 李四 as receiver, so the expected name tells
    // which field the window reads. The return windows go by the direction of the goods: a sales
    // return shows the supplier field, a purchase return the receiver. The production receipt has
    // no partner, hence two empty texts that compare equal.
    const std::vector<Case> cases = {
        {1, "入库单", "甲公司", [](ReviewWindow& w) { return static_cast<OtherReceiptReviewWindow&>(w).CB_供应商->currentText(); }},
        {2, "出库单", "李四", [](ReviewWindow& w) { return static_cast<OtherIssueReviewWindow&>(w).Edit_收货人->text(); }},
        {7, "采购单", "甲公司", [](ReviewWindow& w) { return static_cast<PurchaseReceiptReviewWindow&>(w).Edit_供应商->text(); }},
        {8, "销售退货单", "甲公司", [](ReviewWindow& w) { return static_cast<SalesReturnReviewWindow&>(w).Edit_退货方->text(); }},
        {9, "销售单", "李四", [](ReviewWindow& w) { return static_cast<SalesIssueReviewWindow&>(w).Edit_收货方->text(); }},
        {10, "采购退货单", "李四", [](ReviewWindow& w) { return static_cast<PurchaseReturnReviewWindow&>(w).Edit_供货方->text(); }},
        {11, "生产入库单", "", [](ReviewWindow&) { return QString(); }},
        {12, "生产领料单", "李四", [](ReviewWindow& w) { return static_cast<MaterialIssueReviewWindow&>(w).Edit_领料方->text(); }},
    };
    logIn(QStringLiteral("1000001"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const bool issue = FindReviewKind(c.type)->issue;
        const QString number = QStringLiteral("DOC%1").arg(c.type);
        // Issues are saved with negative quantities, yet the grid has to show them positive: -3 is
        // expected as 3 below.
        save(number, c.type,
             {{"13000010", issue ? "-3" : "3", "2.5", "P1"}, {"13000011", issue ? "-2" : "2", "1", "P1"}},
             {"{1000001$}"}, QStringLiteral("1000003"));
        ReviewWindow* w = open(c.type, number);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->标签7->text(), QString::fromUtf8(c.heading));
        EXPECT_EQ(w->windowTitle(), issue ? QStringLiteral("物品出库") : QStringLiteral("物品入库"));
        EXPECT_EQ(w->Edit_单号->text(), number);
        EXPECT_EQ(w->Edit_经手人->text(), QStringLiteral("张三"));
        EXPECT_EQ(w->Edit_备注->text(), QStringLiteral("备注") + number);
        EXPECT_EQ(w->Time_日期->date(), QDate(2026, 12, 17));
        EXPECT_EQ(w->CB_仓库->currentText(), QStringLiteral("一号库"));
        EXPECT_EQ(w->warehouseTag(), QStringLiteral("1"));
        EXPECT_EQ(c.partnerText(*w), QString::fromUtf8(c.partner));
        FlexGrid& g = *w->grid();
        // Issues have one column more: 发票号 stands at 7 and moves 摘要 to 8, while in a receipt 摘要 is
        // at 7. Tests that write to a remark cell depend on this difference.
        const QString captions = issue ? QStringLiteral("编号|名称|规格|单位|数量|单价|金额|发票号|摘要")
                                       : QStringLiteral("编号|名称|规格|单位|数量|单价|金额|摘要");
        EXPECT_EQ(g.rowTexts(0).join(u'|'), captions);
        EXPECT_EQ(g.ColHidden(0), issue);
        ASSERT_EQ(g.Rows(), 3);
        EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("商品10"));
        EXPECT_EQ(g.DecimalMatrix(1, 4), dec("3"));
        EXPECT_EQ(g.DecimalMatrix(1, 6), dec("7.5"));
        if (issue) {
            EXPECT_EQ(g.TextMatrix(1, 7), QStringLiteral("P1"));
        }
        // Totals over both lines: 3 + 2 = 5 pieces and 3 x 2.5 + 2 x 1 = 9.5.
        EXPECT_EQ(w->状态条1->partText(1), QStringLiteral("数量：5"));
        EXPECT_EQ(w->状态条1->partText(2), QStringLiteral("金额：9.5"));
        // Worked out from the lines, since save() gives the header no 记账. The field is hidden but
        // is checked because a re-saving approval stores this amount.
        EXPECT_EQ(w->Edit_记账->text(), QStringLiteral("9.5"));
        EXPECT_FALSE(w->Edit_记账->isVisibleTo(w));
        EXPECT_EQ(g.Editable(), FlexGrid::EditNone);
        w->close();
        settle();
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
}

TEST_P(ReviewWindowsTest, MissingDocumentShowsEmptyControlsAndCannotBeApproved)
{
    logIn(QStringLiteral("1000001"));
    ReviewWindow* w = open(DOC_TYPE_PURCHASE_RETURN, QStringLiteral("CTD999"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Edit_单号->text().isEmpty());
    // The one row left is the caption row, so no line was loaded.
    EXPECT_EQ(w->grid()->Rows(), 1);
    approve(w);
    // A number that is not found gets the same answer as a document already approved, and the
    // window stays open.
    EXPECT_EQ(boxes.texts(), Texts({"该单据已被审核，无需再审！"}));
    EXPECT_NE(openWindow<ReviewWindow>("PurchaseReturnReviewWindow"), nullptr);

    // A header that cannot be read is reported, not shown as an empty document silently.
    save(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT, {{"13000010", "2", "10", "P1"}}, {"{1000001$}"});
    // Taken away after the save, so that the document exists and only reading it for the window
    // fails.
    exec(QStringLiteral("DROP TABLE 供应商信息"));
    w = open(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"));
    ASSERT_NE(w, nullptr);
    // One message came from the approval above, so a count of two means that opening reported the
    // error exactly once.
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts().last().startsWith(QStringLiteral("程序出错了，出错信息：\r\n"))) << boxes.texts().last().toStdString();
    EXPECT_TRUE(w->Edit_单号->text().isEmpty());
}

// A purchase receipt waits for 管理员, whose step carries the edit flag, then
// for 李四. 管理员 changes quantity, warehouse and supplier; 李四's approval
// posts what was stored, under the company the document was saved in.
TEST_P(ReviewWindowsTest, EditedPurchaseReceiptIsStoredAndPostedAsEdited)
{
    // In a step, "{1000001$}" names the approver and a further part with "*" carries the edit
    // flag. The second step has no such part, so 李四 later gets a read-only window on the same
    // document.
    save(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT, {{"13000010", "2", "10", "P1"}, {"13000011", "1", "4", "P1"}},
         {"{1000001$}{1*}", "{1000003$}"});
    logIn(QStringLiteral("1000001"));
    auto* w = open<PurchaseReceiptReviewWindow>(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(gPurchaseReceiptReviewEditable);
    EXPECT_EQ(w->grid()->Editable(), FlexGrid::EditKeyboardMouse);
    w->grid()->setTextMatrix(1, 4, QStringLiteral("3"));
    w->CB_仓库->setCurrentIndex(w->CB_仓库->findText(QStringLiteral("二号库")));
    w->OnSupplierPicked(QStringLiteral("150002"), QStringLiteral("乙公司"));
    approve(w);
    // With a step still to come, the approval is confirmed but nothing is posted: the document
    // keeps state 0 and warehouse 2 has no stock yet.
    EXPECT_EQ(boxes.texts(), Texts({"审核完毕"}));
    EXPECT_EQ(openWindow<ReviewWindow>("PurchaseReceiptReviewWindow"), nullptr);
    EXPECT_TRUE(stockOf(QStringLiteral("13000010"), QStringLiteral("2")).isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT 仓库编号, 供应商编号, 状态 FROM 库单信息 WHERE 编号 = 'CGD1'")),
              Texts({"2|150002|0"}));

    logIn(QStringLiteral("1000003"));
    w = open<PurchaseReceiptReviewWindow>(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(gPurchaseReceiptReviewEditable);
    approve(w);
    EXPECT_EQ(boxes.texts(), Texts({"审核完毕", "更新库存信息成功！"}));
    // The approver who posts belongs to 20002, but the lines keep the saver's 20001. Warehouse 2
    // and quantity 3 come from the first approver's re-save.
    EXPECT_EQ(rows(QStringLiteral("SELECT 店面编号, 仓库编号, 商品编号, 数量, 发票号 FROM 库房明细 ORDER BY ID")),
              Texts({"20001|2|13000010|3|P1", "20001|2|13000011|1|P1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 状态, 审核人 FROM 库单信息 WHERE 编号 = 'CGD1'")), Texts({"1|1000003"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000010"), QStringLiteral("2")), Texts({"P1:3@10"}));
    EXPECT_TRUE(stockOf(QStringLiteral("13000010"), QStringLiteral("1")).isEmpty());
    // One log row per approved step, with the same text for both.
    EXPECT_EQ(logEvents(), Texts({"审核采购单:CGD1", "审核采购单:CGD1"}));
    // Compares the stock with the ledger lines it should result from; an empty list means they
    // agree.
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

TEST_P(ReviewWindowsTest, WithoutTheEditFlagChangesAreNotStored)
{
    save(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT, {{"13000010", "2", "10", "P1"}}, {"{1000001$}"});
    logIn(QStringLiteral("1000001"));
    auto* w = open<PurchaseReceiptReviewWindow>(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->grid()->Editable(), FlexGrid::EditNone);
    // The controls are set from code, past the locks a user would meet, to show that the approval
    // itself ignores them. What gets posted is the stored line, 2 at 10 in warehouse 1, not 3 in
    // warehouse 2.
    w->grid()->setTextMatrix(1, 4, QStringLiteral("3"));
    w->CB_仓库->setCurrentIndex(w->CB_仓库->findText(QStringLiteral("二号库")));
    w->OnSupplierPicked(QStringLiteral("150002"), QStringLiteral("乙公司"));
    w->Edit_发票号->setText(QStringLiteral("P9"));
    approve(w);
    EXPECT_EQ(boxes.texts(), Texts({"更新库存信息成功！"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 仓库编号, 供应商编号, 状态 FROM 库单信息")), Texts({"1|150001|1"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000010"), QStringLiteral("1")), Texts({"P1:2@10"}));
    EXPECT_TRUE(stockOf(QStringLiteral("13000010"), QStringLiteral("2")).isEmpty());
}

// Without the edit flag nothing the header shows is stored again, so
// nothing of it can be changed; with it, warehouse, partner and invoice can.
TEST_P(ReviewWindowsTest, HeaderFieldsAreReadOnlyWithoutTheEditFlag)
{
    // Bound once before the loop; save() then gets empty steps and leaves the flows alone. The
    // second round adds the edit flag to the stored steps before it saves new documents, so both
    // rounds differ in that flag and nothing else that matters here.
    bindFlow(DOC_TYPE_PURCHASE_RECEIPT, {"{1000001$}"});
    bindFlow(DOC_TYPE_SALES_ISSUE, {"{1000001$}"});
    for (bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "editable" : "read-only");
        if (editable) {
            // The flag part is {1*} for the receipt and {9*} for the sales issue; in both it is
            // the "*" that opens the window for editing.
            exec(QStringLiteral("UPDATE 流程控制 SET 审批员编号 = '{1000001$}{1*}' WHERE 新流程类型 = '20261217007'"));
            exec(QStringLiteral("UPDATE 流程控制 SET 审批员编号 = '{1000001$}{9*}' WHERE 新流程类型 = '20261217009'"));
        }
        const QString suffix = editable ? QStringLiteral("2") : QStringLiteral("1");
        save(QStringLiteral("CGD") + suffix, DOC_TYPE_PURCHASE_RECEIPT, {{"13000010", "2", "10", "P1"}}, {});
        save(QStringLiteral("XSD") + suffix, DOC_TYPE_SALES_ISSUE, {{"13000010", "-2", "10", "P1"}}, {});
        logIn(QStringLiteral("1000001"));
        auto* receipt = open<PurchaseReceiptReviewWindow>(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD") + suffix);
        ASSERT_NE(receipt, nullptr);
        EXPECT_EQ(receipt->CB_仓库->isEnabled(), editable);
        EXPECT_EQ(receipt->Button_选择供应商->isEnabled(), editable);
        EXPECT_EQ(receipt->Edit_发票号->isReadOnly(), !editable);
        receipt->close();
        auto* issue = open<SalesIssueReviewWindow>(DOC_TYPE_SALES_ISSUE, QStringLiteral("XSD") + suffix);
        ASSERT_NE(issue, nullptr);
        EXPECT_EQ(issue->CB_仓库->isEnabled(), editable);
        EXPECT_EQ(issue->Button_选择收货方->isEnabled(), editable);
        issue->close();
        settle();
        logIn(QStringLiteral("1000002"));
    }
}

// A rejected sales issue keeps its 审核 button, and the approval answers.
TEST_P(ReviewWindowsTest, ApprovingARejectedSalesIssueIsAnswered)
{
    save(QStringLiteral("XSD1"), DOC_TYPE_SALES_ISSUE, {{"13000010", "-2", "10", "P1"}}, {"{1000001$}"});
    // Set directly in the table, without the window's own rejection. The sales issue leaves its
    // button enabled on such a document, where the purchase receipt turns its buttons off, so here
    // the refusal has to come from the approval.
    exec(QStringLiteral("UPDATE 库单信息 SET 状态 = 2 WHERE 编号 = 'XSD1'"));
    logIn(QStringLiteral("1000001"));
    auto* w = open<SalesIssueReviewWindow>(DOC_TYPE_SALES_ISSUE, QStringLiteral("XSD1"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Button_审核->isEnabled());
    approve(w);
    EXPECT_EQ(boxes.texts(), Texts({"该单据已被审核，无需再审！"}));
    EXPECT_EQ(state(QStringLiteral("XSD1")), DOC_STATUS_REJECTED);
}

// A receipt saved without a supplier can still be approved by an approver
// who may edit it: only "none chosen" ("-1") is incomplete.
TEST_P(ReviewWindowsTest, ReceiptWithoutASupplierCanBeResaved)
{
    bindFlow(DOC_TYPE_PURCHASE_RECEIPT, {"{1000001$}{1*}"});
    // Built without save(), which would fill in supplier 150001.
    StockDocumentHeader h = header(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT);
    ASSERT_TRUE(SaveStockDocument(conn, h, lines({{"13000010", "2", "10", "P1"}}), rules(DOC_TYPE_PURCHASE_RECEIPT)).ok());
    logIn(QStringLiteral("1000001"));
    auto* w = open<PurchaseReceiptReviewWindow>(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(gPurchaseReceiptReviewEditable);
    approve(w);
    EXPECT_EQ(boxes.texts(), Texts({"更新库存信息成功！"}));
    // The missing supplier is stored again as NULL, not as an empty text or as "-1".
    EXPECT_EQ(rows(QStringLiteral("SELECT 供应商编号, 状态 FROM 库单信息")), Texts({"NULL|1"}));
}

// A pick merged into a waiting line at another price keeps the line's
// price; the booked amount is the lines' amount.
TEST_P(ReviewWindowsTest, MergedPickBooksTheLinesAmount)
{
    save(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT, {{"13000010", "2", "10", "P1"}}, {"{1000001$}{1*}"});
    logIn(QStringLiteral("1000001"));
    auto* w = open<PurchaseReceiptReviewWindow>(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"));
    ASSERT_NE(w, nullptr);
    // The same goods at price 12 join the line of 2 at 10. The line becomes 3 at 10, so 30 is
    // booked; counting the pick at its own price would give 32.
    pickNext({goods("13000010", "12", "1")});
    w->Button_添加->click();
    EXPECT_EQ(w->Edit_记账->text(), QStringLiteral("30"));
    approve(w);
    EXPECT_EQ(boxes.texts(), Texts({"更新库存信息成功！"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价 FROM 库房明细")), Texts({"3|10"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 记账 FROM 库单信息")), Texts({"30"}));
}

TEST_P(ReviewWindowsTest, ResaveThatWouldLeaveNoLineIsRefusedAndTheLinesSurvive)
{
    save(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT, {{"13000010", "2", "10", "P1"}, {"13000011", "1", "4", "P1"}},
         {"{1000001$}{1*}"});
    logIn(QStringLiteral("1000001"));
    auto* w = open<PurchaseReceiptReviewWindow>(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"));
    ASSERT_NE(w, nullptr);
    // A row left with something but its name is refused, not dropped.
    w->grid()->setTextMatrix(1, 1, QStringLiteral("  "));
    approve(w);
    EXPECT_EQ(boxes.texts(), Texts({"第1行物品名称为空！"}));
    // Rows emptied in every cell are passed over: none is left.
    for (int row = 1; row < w->grid()->Rows(); ++row)
        for (int col = 0; col < w->grid()->Cols(); ++col)
            w->grid()->setTextMatrix(row, col, QString());
    approve(w);
    EXPECT_EQ(boxes.texts(), Texts({"第1行物品名称为空！", "请完整填写采购单据信息！"}));
    // Both stored lines are still there after two refused attempts, so a refusal may not leave the
    // old lines deleted. The transaction depth of 0 shows that nothing was left open either.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库房明细 WHERE 单据编号 = 'CGD1'")), Texts({"2"}));
    EXPECT_EQ(state(QStringLiteral("CGD1")), DOC_STATUS_PENDING);
    EXPECT_NE(openWindow<ReviewWindow>("PurchaseReceiptReviewWindow"), nullptr);
    EXPECT_EQ(conn.transactionDepth(), 0);
}

TEST_P(ReviewWindowsTest, ResaveOfADocumentApprovedMeanwhileIsRefused)
{
    // The step names a position instead of an employee, so more than one person can take it. That
    // lets somebody else approve while this window is open.
    save(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT, {{"13000010", "2", "10", "P1"}}, {"{部门经理$}{1*}"});
    logIn(QStringLiteral("1000001"));
    auto* w = open<PurchaseReceiptReviewWindow>(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"));
    ASSERT_NE(w, nullptr);
    // Another approver of the same step gets there first.
    ASSERT_EQ(ApproveAndPost(conn, DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"), person(3)).outcome,
              ApproveOutcome::Final);
    // Changed after the other approval has posted 2. If the re-save did not check the state again,
    // the ledger would say 7 while the stock holds 2.
    w->grid()->setTextMatrix(1, 4, QStringLiteral("7"));
    approve(w);
    EXPECT_EQ(boxes.texts(), Texts({"该单据已被审核，无需再审！"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量 FROM 库房明细")), Texts({"2"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:2@10"}));
}

TEST_P(ReviewWindowsTest, GoodsRenamedToBlanksStillPostsEveryStoredLine)
{
    save(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT,
         {{"13000010", "2", "10", "P1"}, {"13000011", "1", "4", "P1"}, {"13000012", "5", "1", "P1"}}, {"{1000001$}"});
    // The blank name is in the middle of three lines. The window has no edit flag, so posting
    // works from the stored lines; stopping at the blank one would leave 13000012 without stock,
    // skipping it would show as a mismatch with the ledger.
    exec(QStringLiteral("UPDATE 商品信息 SET 名称 = '   ' WHERE 编号 = '13000011'"));
    logIn(QStringLiteral("1000001"));
    ReviewWindow* w = open(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"));
    ASSERT_NE(w, nullptr);
    approve(w);
    EXPECT_EQ(boxes.texts(), Texts({"更新库存信息成功！"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000012")), Texts({"P1:5@1"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

TEST_P(ReviewWindowsTest, WarehouseChosenInAReadOnlySalesIssueDoesNotMoveThePosting)
{
    // Both warehouses hold the same batch in the same quantity, so an issue from either would
    // succeed and only the remaining stock tells them apart: 10 - 3 = 7 must be in warehouse 1.
    putStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10", "2");
    putStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10", "2", QStringLiteral("2"));
    save(QStringLiteral("XSD1"), DOC_TYPE_SALES_ISSUE, {{"13000010", "-3", "5", "P1"}}, {"{1000001$}"});
    logIn(QStringLiteral("1000001"));
    auto* w = open<SalesIssueReviewWindow>(DOC_TYPE_SALES_ISSUE, QStringLiteral("XSD1"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(gSalesIssueReviewEditable);
    const int second = w->CB_仓库->findText(QStringLiteral("二号库"));
    w->CB_仓库->setCurrentIndex(second);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so the
    // test emits it to make the window take over the new warehouse.
    emit w->CB_仓库->activated(second);
    EXPECT_EQ(w->warehouseTag(), QStringLiteral("2"));
    approve(w);
    EXPECT_EQ(boxes.texts(), Texts({"更新库存信息成功！"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000010"), QStringLiteral("1")), Texts({"P1:7@2"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000010"), QStringLiteral("2")), Texts({"P1:10@2"}));
    EXPECT_EQ(logEvents(), Texts({"审核销售单据:XSD1"}));
}

TEST_P(ReviewWindowsTest, ShortIssueNamesTheLineAndItsBatch)
{
    putStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10", "2");
    // The first line could be served, 3 out of 10, and the second has no stock of batch P2 at all.
    // The whole document has to fail: P1 must be back at 10 and not left at 7.
    save(QStringLiteral("CTD1"), DOC_TYPE_PURCHASE_RETURN, {{"13000010", "-3", "5", "P1"}, {"13000011", "-1", "5", "P2"}},
         {"{1000001$}"});
    logIn(QStringLiteral("1000001"));
    ReviewWindow* w = open(DOC_TYPE_PURCHASE_RETURN, QStringLiteral("CTD1"));
    ASSERT_NE(w, nullptr);
    approve(w);
    EXPECT_EQ(boxes.texts(), Texts({"商品11:P2库存不足!"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:10@2"}));
    EXPECT_EQ(state(QStringLiteral("CTD1")), DOC_STATUS_PENDING);
    EXPECT_TRUE(logEvents().isEmpty());
}

TEST_P(ReviewWindowsTest, UnknownApprovalResultRollsBackAndLeavesNoTransactionOpen)
{
    save(QStringLiteral("SCD1"), DOC_TYPE_PRODUCTION_RECEIPT, {{"13000010", "2", "10", ""}}, {"{1000001$}"});
    // Registered under the name of the real approval, so the window's approval ends in
    // FakeApproval() and its result 7.
    RegisterProcedure(QStringLiteral("单据审批"), {"@单据类型", "@单据编号", "@员工编号", "@部门编号", "@职位名称"},
                      &FakeApproval);
    logIn(QStringLiteral("1000001"));
    ReviewWindow* w = open(DOC_TYPE_PRODUCTION_RECEIPT, QStringLiteral("SCD1"));
    ASSERT_NE(w, nullptr);
    approve(w);
    EXPECT_EQ(boxes.texts(), Texts({"生产单审核出错！请联系管理员"}));
    EXPECT_EQ(conn.transactionDepth(), 0);
    // A second connection writes to the same row, which a transaction left open by the failed
    // approval would block. This catches a lock that the depth counter of the first connection
    // might not show.
    Connection other;
    ASSERT_TRUE(openAnother(other));
    EXPECT_TRUE(other.execute(QStringLiteral("UPDATE 库单信息 SET 备注 = 'x' WHERE 编号 = 'SCD1'")))
        << other.errorText().toStdString();
    EXPECT_EQ(state(QStringLiteral("SCD1")), DOC_STATUS_PENDING);
    EXPECT_TRUE(logEvents().isEmpty());
}

TEST_P(ReviewWindowsTest, FailedCommitShowsNoSuccess)
{
    save(QStringLiteral("XTD1"), DOC_TYPE_SALES_RETURN, {{"13000010", "2", "10", ""}}, {"{1000001$}"});
    // The final step's update of the header leaves a row that breaks a
    // deferred key: the commit, and only the commit, fails.
    exec(QStringLiteral("CREATE TABLE 测试父 (编号 INTEGER PRIMARY KEY)"));
    exec(QStringLiteral("CREATE TABLE 测试子 (父编号 INTEGER REFERENCES 测试父 (编号) DEFERRABLE INITIALLY DEFERRED)"));
    // SQLite takes the statements in the trigger itself, while PostgreSQL needs a function for the
    // trigger to call.
    if (onSqlite()) {
        exec(QStringLiteral("CREATE TRIGGER 测试提交失败 AFTER UPDATE OF 状态 ON 库单信息 "
                            "BEGIN INSERT INTO 测试子 VALUES (99); END"));
    } else {
        exec(QStringLiteral("CREATE FUNCTION 测试提交失败() RETURNS trigger AS $$ BEGIN INSERT INTO 测试子 VALUES (99); "
                            "RETURN NEW; END $$ LANGUAGE plpgsql"));
        exec(QStringLiteral("CREATE TRIGGER 测试提交失败 AFTER UPDATE OF 状态 ON 库单信息 FOR EACH ROW "
                            "EXECUTE FUNCTION 测试提交失败()"));
    }
    logIn(QStringLiteral("1000001"));
    ReviewWindow* w = open(DOC_TYPE_SALES_RETURN, QStringLiteral("XTD1"));
    ASSERT_NE(w, nullptr);
    approve(w);
    EXPECT_EQ(boxes.texts(), Texts({"销售退货单审核出错！请联系管理员"}));
    EXPECT_EQ(conn.transactionDepth(), 0);
    EXPECT_EQ(state(QStringLiteral("XTD1")), DOC_STATUS_PENDING);
    // The posting had already run inside the transaction, so empty stock shows that the failed
    // COMMIT took it back along with the state.
    EXPECT_TRUE(stockOf(QStringLiteral("13000010")).isEmpty());
    EXPECT_TRUE(logEvents().isEmpty());
    EXPECT_NE(openWindow<ReviewWindow>("SalesReturnReviewWindow"), nullptr);
}

TEST_P(ReviewWindowsTest, ConcurrentApproversOneWins)
{
    save(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT, {{"13000010", "5", "1", "P1"}}, {"{部门经理$}"});
    logIn(QStringLiteral("1000001"));
    ReviewWindow* w = open(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"));
    ASSERT_NE(w, nullptr);
    // ready tells that the other thread has its connection, go lets it start. The slow opening is
    // thus over before the race, and the two approvals begin close together.
    QSemaphore ready;
    QSemaphore go;
    // Stays Error if the connection cannot be opened; the test then ends in the else branch below
    // and fails there instead of passing as a race that was won.
    ApproveOutcome other = ApproveOutcome::Error;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        Connection own;
        const bool opened = openAnother(own);
        // Released even when opening failed, as the main thread would otherwise wait for it
        // without end.
        ready.release();
        go.acquire();
        if (opened)
            other = ApproveAndPost(own, DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"), person(3)).outcome;
    }));
    thread->start();
    ready.acquire();
    go.release();
    approve(w);
    // The thread uses the locals by reference, so it has to end before they go. Its result may be
    // read from here on without a lock.
    ASSERT_TRUE(thread->wait(QDeadlineTimer(60000)));
    // Either side may win. The log row is written by the window and not by ApproveAndPost(), so
    // there is none when the other thread was first. The stock check after the branches holds for
    // both: 5 posted once, not 10.
    if (other == ApproveOutcome::Final) {
        EXPECT_EQ(boxes.texts(), Texts({"该单据已被审核，无需再审！"}));
        EXPECT_TRUE(logEvents().isEmpty());
    } else {
        EXPECT_EQ(other, ApproveOutcome::AlreadyDone);
        EXPECT_EQ(boxes.texts(), Texts({"更新库存信息成功！"}));
        EXPECT_EQ(logEvents(), Texts({"审核采购单:CGD1"}));
    }
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:5@1"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

TEST_P(ReviewWindowsTest, RejectVoidsTheDocumentAndALaterApprovalIsRefused)
{
    save(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT, {{"13000010", "5", "1", "P1"}}, {"{1000001$}"});
    logIn(QStringLiteral("1000001"));
    ReviewWindow* w = open(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"));
    ASSERT_NE(w, nullptr);
    // The question before the rejection is modal, so its answer is given in advance.
    boxes.answer(MessageBoxService::Yes);
    w->Button_拒批->click();
    EXPECT_EQ(boxes.texts(), Texts({"拒批后单据将被作废，是否继续？", "拒批成功，单据已作废！"}));
    EXPECT_EQ(state(QStringLiteral("CGD1")), DOC_STATUS_REJECTED);
    // Unlike an approval, a rejection leaves the window open with 审核 still clickable; the approval
    // has to find the new state by itself.
    ASSERT_NE(openWindow<ReviewWindow>("PurchaseReceiptReviewWindow"), nullptr);
    approve(w);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("该单据已被审核，无需再审！"));
    EXPECT_TRUE(stockOf(QStringLiteral("13000010")).isEmpty());

    // Opened again on the rejected document, its buttons are off.
    w->close();
    settle();
    w = open(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Button_审核->isEnabled());
    EXPECT_FALSE(w->Button_拒批->isEnabled());
}

TEST_P(ReviewWindowsTest, StepLogRowsFollowEachWindowsOrder)
{
    // The material issue writes its step row inside the approval; the other
    // issue writes none at all.
    putStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10", "2");
    // With two steps, this approval is an intermediate one: it answers "审核完毕" and posts nothing.
    // The other issue has one step and is posted at once, so one piece leaves the batch, 10 - 1 =
    // 9.
    save(QStringLiteral("LLD1"), DOC_TYPE_MATERIAL_ISSUE, {{"13000010", "-1", "2", "P1"}},
         {"{1000001$}", "{1000003$}"});
    save(QStringLiteral("CKD1"), DOC_TYPE_OTHER_ISSUE, {{"13000010", "-1", "2", "P1"}}, {"{1000001$}"});
    logIn(QStringLiteral("1000001"));
    approve(open(DOC_TYPE_MATERIAL_ISSUE, QStringLiteral("LLD1")));
    approve(open(DOC_TYPE_OTHER_ISSUE, QStringLiteral("CKD1")));
    EXPECT_EQ(boxes.texts(), Texts({"审核完毕", "更新库存信息成功！"}));
    EXPECT_EQ(logEvents(), Texts({"审核生产领料单:LLD1"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:9@2"}));
}

TEST_P(ReviewWindowsTest, PrintsShowWhatTheWindowShows)
{
    // The folder is made first because QFile::copy() does not create it. The two templates serve
    // the purchase receipt and the sales return; the other two windows print a plain list.
    QDir().mkpath(folder.file(QStringLiteral("Reports")));
    for (const char* name : {"cg.json", "XT.json"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(SK_SOURCE_DIR "/Reports/") + QString::fromUtf8(name),
                                folder.file(QStringLiteral("Reports/")) + QString::fromUtf8(name)));
    QString title;
    QStringList parameters;
    QStringList fields;
    int records = -1;
    // Takes the place of the preview window and keeps what the report holds while it is alive. The
    // handler refers to local variables, so the previous one is put back before the test ends.
    const ReportOutput::PreviewHandler previous = ReportOutput::setPreviewHandler([&](Report& report, QWidget*) {
        title = report.title();
        parameters.clear();
        for (const char* p : {"参数1", "参数2", "参数3", "参数4"})
            parameters << report.parameterText(QString::fromUtf8(p));
        fields = report.records().fieldNames();
        records = report.records().recordCount();
    });
    struct Case {
        int type;
        const char* title;       // of a list; empty for a template
        const char* parameters;  // of a template
        bool codeShown;
    };
    // A title marks a window that prints a list, an empty one a window that fills a template with
    // four parameters. The sales issue prints no code, matching its grid, where the code column is
    // hidden.
    const Case cases[] = {
        {1, "入库单", "", true},
        {9, "销售单", "", false},
        {7, "", "收　货　单|DOC7|2026-12-17|甲公司", true},
        {8, "", "销售退货单|DOC8|2026-12-17|甲公司", true},
    };
    logIn(QStringLiteral("1000001"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QString number = QStringLiteral("DOC%1").arg(c.type);
        const bool issue = FindReviewKind(c.type)->issue;
        save(number, c.type, {{"13000010", issue ? "-3" : "3", "2.5", "P1"}}, {"{1000001$}"});
        ReviewWindow* w = open(c.type, number);
        ASSERT_NE(w, nullptr);
        // Reset for each window, so that a click which opens no preview fails instead of passing
        // on the count of the window before.
        records = -1;
        w->Button_打印->click();
        EXPECT_EQ(records, 1);
        if (*c.title) {
            EXPECT_TRUE(title.contains(QString::fromUtf8(c.title))) << title.toStdString();
        } else {
            EXPECT_EQ(parameters.join(u'|'), QString::fromUtf8(c.parameters));
        }
        EXPECT_EQ(fields.contains(QStringLiteral("编号")), c.codeShown) << fields.join(u',').toStdString();
        w->close();
        settle();
    }
    ReportOutput::setPreviewHandler(previous);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
}

TEST_P(ReviewWindowsTest, EditFlagLetsTheApproverChangeThePurchaseReceiptLines)
{
    save(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT, {{"13000010", "2", "10", "P1"}, {"13000011", "1", "4", "P1"}},
         {"{1000001$}{1*}"});
    logIn(QStringLiteral("1000001"));
    auto* w = open<PurchaseReceiptReviewWindow>(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"));
    ASSERT_NE(w, nullptr);
    // Code, name, specification, unit and amount are fixed; quantity, price and 摘要 may be edited.
    // The amount is left out because it follows from the two numbers.
    for (int col : {0, 1, 2, 3, 6})
        EXPECT_TRUE(editRefused(w, col)) << col;
    for (int col : {4, 5, 7})
        EXPECT_FALSE(editRefused(w, col)) << col;
    // The line becomes 3 x 10 = 30. With the other line of 1 at 4, the totals are 4 pieces and 34.
    type(w, 1, 4, "3");
    EXPECT_EQ(w->grid()->DecimalMatrix(1, 6), dec("30"));
    EXPECT_EQ(w->状态条1->partText(1), QStringLiteral("数量：4"));
    EXPECT_EQ(w->状态条1->partText(2), QStringLiteral("金额：34"));

    // The same goods add their quantity at the line's own price; a pick
    // without quantity changes nothing; new goods become a line.
    pickNext({goods("13000010", "12", "2"), goods("13000011", "9", ""), goods("13000012", "5", "")});
    w->Button_添加->click();
    ASSERT_EQ(w->grid()->Rows(), 4);
    EXPECT_EQ(w->grid()->rowTexts(1).mid(4, 3).join(u'|'), QStringLiteral("5|10|50"));
    EXPECT_EQ(w->grid()->rowTexts(2).mid(4, 3).join(u'|'), QStringLiteral("1|4|4"));
    EXPECT_EQ(w->grid()->rowTexts(3).mid(0, 7).join(u'|'), QStringLiteral("13000012|商品12||||5|"));
    EXPECT_EQ(w->状态条1->partText(2), QStringLiteral("金额：54"));

    // Removed at once, without a question.
    w->grid()->setRow(3);
    w->Button_删除->click();
    EXPECT_EQ(w->grid()->Rows(), 3);
    approve(w);
    EXPECT_EQ(boxes.texts(), Texts({"更新库存信息成功！"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号, 数量, 单价 FROM 库房明细 ORDER BY ID")),
              Texts({"13000010|5|10", "13000011|1|4"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:5@10"}));
}

// Goods added to a reviewed document and deleted before the approval get no
// line: the re-save is refused at that line, and nothing of it is stored.
TEST_P(ReviewWindowsTest, ResavedLineOfGoodsDeletedMeanwhileIsRefused)
{
    save(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT, {{"13000010", "2", "10", "P1"}}, {"{1000001$}{1*}"});
    logIn(QStringLiteral("1000001"));
    auto* w = open<PurchaseReceiptReviewWindow>(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"));
    ASSERT_NE(w, nullptr);
    pickNext({goods("13000012", "5", "3")});
    w->Button_添加->click();
    ASSERT_EQ(w->grid()->Rows(), 3);
    // The goods were there when picked and vanish while the window is open, so the re-save has to
    // check them again and cannot rely on the grid.
    exec(QStringLiteral("DELETE FROM 商品信息 WHERE 编号 = '13000012'"));
    approve(w);
    EXPECT_EQ(boxes.texts(), Texts({"保存采购商品信息'商品12'出错！\n该商品已被删除"}));
    // The original line is still stored with its 2 pieces, so the failure at the new line also
    // undid what the re-save had done to the old ones.
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号, 数量 FROM 库房明细")), Texts({"13000010|2"}));
    EXPECT_TRUE(stockOf(QStringLiteral("13000012")).isEmpty());
    EXPECT_TRUE(stockOf(QStringLiteral("13000010")).isEmpty());
    EXPECT_EQ(state(QStringLiteral("CGD1")), 0);
}

TEST_P(ReviewWindowsTest, WithoutTheEditFlagAddAndDeleteDoNothing)
{
    save(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT, {{"13000010", "2", "10", "P1"}}, {"{1000001$}"});
    save(QStringLiteral("XSD1"), DOC_TYPE_SALES_ISSUE, {{"13000010", "-2", "10", "P1"}}, {"{1000001$}"});
    logIn(QStringLiteral("1000001"));
    for (int type : {DOC_TYPE_PURCHASE_RECEIPT, DOC_TYPE_SALES_ISSUE}) {
        ReviewWindow* w = open(type, type == DOC_TYPE_SALES_ISSUE ? QStringLiteral("XSD1") : QStringLiteral("CGD1"));
        ASSERT_NE(w, nullptr);
        // A line is made current, so that 删除 has something it could remove and its doing nothing
        // comes from the missing edit flag.
        w->grid()->setRow(1);
        w->Button_添加->click();
        w->Button_删除->click();
        EXPECT_EQ(w->grid()->Rows(), 2);
        w->close();
        settle();
    }
    // The goods window was never asked for, and the sales issue did not even put its question
    // about deleting.
    EXPECT_TRUE(windows.modalLoads().isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_P(ReviewWindowsTest, EditedSalesIssueStoresReceiverBatchesAndNegativeQuantities)
{
    putStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10", "2");
    putStock(QStringLiteral("13000010"), QStringLiteral("P2"), "10", "2");
    save(QStringLiteral("XSD1"), DOC_TYPE_SALES_ISSUE, {{"13000010", "-2", "5", "P1"}, {"13000011", "-1", "5", "P1"}},
         {"{1000001$}{9*}"});
    logIn(QStringLiteral("1000001"));
    auto* w = open<SalesIssueReviewWindow>(DOC_TYPE_SALES_ISSUE, QStringLiteral("XSD1"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(gSalesIssueReviewEditable);
    // The receiver kind is 2 while the receiver is a supplier and becomes 1 once an employee is
    // picked. save() got no employee here, so the window falls back to 甲公司.
    EXPECT_EQ(gSalesIssueReviewReceiverKind, 2);
    EXPECT_EQ(w->Edit_收货方->text(), QStringLiteral("甲公司"));

    // Without a warehouse the batches cannot be offered.
    emit w->CB_仓库->activated(-1);
    w->Button_添加->click();
    EXPECT_EQ(boxes.texts(), Texts({"请先选择出货仓库!"}));
    const int first = w->CB_仓库->findText(QStringLiteral("一号库"));
    w->CB_仓库->setCurrentIndex(first);
    emit w->CB_仓库->activated(first);

    // The same goods from another batch are a line of their own.
    pickNext({goods("13000010", "5", "3", "P2", "10{$分隔符}加急")});
    w->Button_添加->click();
    ASSERT_EQ(w->grid()->Rows(), 4);
    EXPECT_EQ(w->grid()->rowTexts(3).mid(4).join(u'|'), QStringLiteral("3|5|15|P2|加急"));

    // Deleting asks first.
    w->grid()->setRow(2);
    boxes.answer(MessageBoxService::No);
    w->Button_删除->click();
    EXPECT_EQ(w->grid()->Rows(), 4);
    boxes.answer(MessageBoxService::Yes);
    w->Button_删除->click();
    EXPECT_EQ(w->grid()->Rows(), 3);

    // A receiver picker closed without a choice keeps receiver and kind.
    w->PickInternalReceiver();
    EXPECT_EQ(gSalesIssueReviewReceiverKind, 2);
    gEmployeePickCallback({QStringLiteral("1000003"), QStringLiteral("李四"), {}, {}});
    EXPECT_EQ(gSalesIssueReviewReceiverKind, 1);
    EXPECT_EQ(w->Edit_收货方->text(), QStringLiteral("李四"));

    approve(w);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("更新库存信息成功！"));
    // Picking an employee also clears the supplier, so that the document has one receiver.
    EXPECT_EQ(rows(QStringLiteral("SELECT 申请人, 供应商编号 FROM 库单信息")), Texts({"1000003|NULL"}));
    // The grid held 2 and 3; the re-save turns them back into -2 and -3. The stock follows per
    // batch: P1 10 - 2 = 8 and P2 10 - 3 = 7.
    EXPECT_EQ(rows(QStringLiteral("SELECT 店面编号, 商品编号, 数量, 发票号, 摘要 FROM 库房明细 ORDER BY ID")),
              Texts({"20001|13000010|-2|P1|NULL", "20001|13000010|-3|P2|加急"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:8@2", "P2:7@2"}));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("showtime.ini"))));
}

// Values a company does hold have more digits than the grid shows (13):
// an approval that re-saves the lines stores each value as it was loaded,
// not as it is shown, and one whose window is read-only stores nothing new.
// A flow with "*" lets the approver edit, so its window re-saves.
TEST_P(ReviewWindowsTest, ApprovalWithoutAnEditStoresEveryLineAsItWasSaved)
{
    struct Case {
        int type;
        const char* flow;
        const char* quantity;  // as saved, signed
        const char* price;
    };
    // The long values have 14 or 15 digits, more than the grid shows, so a re-save that read the
    // shown text would lose decimals. Quantity and price take turns at being the long one, with 1
    // or a value near it beside it, so the amount stays in range as well.
    const Case cases[] = {
        {DOC_TYPE_PURCHASE_RECEIPT, "{1000001$}{1*}", "1", "1234567890.1234"},
        {DOC_TYPE_PURCHASE_RECEIPT, "{1000001$}{1*}", "1234567890.1234", "1"},
        {DOC_TYPE_PURCHASE_RECEIPT, "{1000001$}{1*}", "12345678901.2345", "1"},
        {DOC_TYPE_PURCHASE_RECEIPT, "{1000001$}{1*}", "1", "99999999999.9999"},
        {DOC_TYPE_PURCHASE_RECEIPT, "{1000001$}", "1", "12345678901.2345"},
        {DOC_TYPE_SALES_ISSUE, "{1000001$}{9*}", "-1", "1234567890.1234"},
        {DOC_TYPE_SALES_ISSUE, "{1000001$}{9*}", "-1234567890.1234", "1"},
        {DOC_TYPE_SALES_ISSUE, "{1000001$}{9*}", "-12345678901.2345", "1"},
        {DOC_TYPE_SALES_ISSUE, "{1000001$}", "-1", "12345678901.2345"},
        {DOC_TYPE_OTHER_RECEIPT, "{1000001$}", "12345678901.2345", "1.0001"},
        {DOC_TYPE_OTHER_ISSUE, "{1000001$}", "-1234567890.1234", "1"},
        {DOC_TYPE_SALES_RETURN, "{1000001$}", "1234567890.1234", "1"},
        {DOC_TYPE_PURCHASE_RETURN, "{1000001$}", "-1", "1234567890.1234"},
        {DOC_TYPE_PRODUCTION_RECEIPT, "{1000001$}", "12345678901.2345", "1"},
        {DOC_TYPE_MATERIAL_ISSUE, "{1000001$}", "-12345678901.2345", "1"},
    };
    logIn(QStringLiteral("1000001"));
    int n = 0;
    for (const Case& c : cases) {
        const QString number = QStringLiteral("DOC%1").arg(++n);
        SCOPED_TRACE(number.toStdString() + " " + c.quantity + " x " + c.price);
        // Goods of its own for each case, so no stock sum reaches the range.
        const QString goods = QString::number(13000010 + n);
        if (QString::fromUtf8(c.quantity).startsWith(u'-'))
            putStock(goods, QStringLiteral("P1"), QStringLiteral("50000000000"));
        // The flow is set before the document is saved, and save() gets empty steps so as not to
        // bind a second one for the type.
        oneStepFlow(c.type, c.flow);
        save(number, c.type, {{goods.toUtf8().constData(), c.quantity, c.price, "P1"}}, {}, QStringLiteral("1000003"));
        // A QPointer becomes null when the window is deleted, so the clean-up at the end of the
        // loop can tell whether the approval has closed it.
        QPointer<ReviewWindow> w = open(c.type, number);
        ASSERT_NE(w, nullptr);
        // Remembers how many messages the earlier cases left, so that this case is compared with
        // its own.
        const qsizetype shown = boxes.texts().size();
        approve(w);
        EXPECT_EQ(boxes.texts().mid(shown), Texts({"更新库存信息成功！"}));
        EXPECT_EQ(exactRows(QStringLiteral("SELECT 数量, 单价 FROM 库房明细 WHERE 单据编号 = ?"), {number}),
                  QStringList{QString::fromUtf8(c.quantity) + u'|' + QString::fromUtf8(c.price)});
        // A re-saving window stores its 记账, the lines' amount, whole too.
        const bool resaved = QByteArray(c.flow).contains('*');
        // The amount is booked without a sign: -1 x 1234567890.1234 is expected as
        // 1234567890.1234. A window that does not re-save leaves the 0 the document was saved
        // with.
        const Decimal4 amount = Decimal4::parseStrict(QString::fromUtf8(c.quantity))
                                    ->times(*Decimal4::parseStrict(QString::fromUtf8(c.price)))
                                    .abs();
        EXPECT_EQ(exactRows(QStringLiteral("SELECT 记账 FROM 库单信息 WHERE 编号 = ?"), {number}),
                  QStringList{resaved ? amount.exactText() : QStringLiteral("0")});
        if (w)
            w->forceClose();
        settle();
    }
}

// An approver's edit of one cell is that cell's new value; every cell left
// alone, beside it or in another line, is stored as it was saved.
TEST_P(ReviewWindowsTest, ApprovalAfterAnEditKeepsTheCellsLeftAlone)
{
    save(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT,
         {{"13000010", "1234567890.1234", "1", "P1"}, {"13000011", "1", "12345678901.2345", "P1"}}, {"{1000001$}{1*}"});
    logIn(QStringLiteral("1000001"));
    QPointer<ReviewWindow> w = open(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"));
    ASSERT_NE(w, nullptr);
    // One quantity changes from 1 to 2. The expected 记账 is 1234567890.1234 x 1 + 2 x
    // 12345678901.2345 = 25925925692.5924, which comes out only if both untouched long values kept
    // their last decimals.
    type(w, 2, 4, "2");
    approve(w);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("更新库存信息成功！"));
    EXPECT_EQ(exactRows(QStringLiteral("SELECT 商品编号, 数量, 单价 FROM 库房明细 WHERE 单据编号 = 'CGD1' ORDER BY 商品编号")),
              Texts({"13000010|1234567890.1234|1", "13000011|2|12345678901.2345"}));
    EXPECT_EQ(exactRows(QStringLiteral("SELECT 记账 FROM 库单信息 WHERE 编号 = 'CGD1'")), Texts({"25925925692.5924"}));
}

// The cash the saver paid is not the approver's to change: an approval,
// re-saving or not, leaves 现付金额 and 记账 as they were saved.
TEST_P(ReviewWindowsTest, ApprovalKeepsTheCashPaidAndTheRestOnAccount)
{
    struct Case {
        int type;
        const char* flow;
        const char* quantity;  // signed, as saved
    };
    const Case cases[] = {
        {DOC_TYPE_PURCHASE_RECEIPT, "{1000001$}{1*}", "3"},
        {DOC_TYPE_PURCHASE_RECEIPT, "{1000001$}", "3"},
        {DOC_TYPE_SALES_ISSUE, "{1000001$}{9*}", "-3"},
    };
    logIn(QStringLiteral("1000001"));
    int n = 0;
    for (const Case& c : cases) {
        const QString number = QStringLiteral("CASH%1").arg(++n);
        SCOPED_TRACE(number.toStdString() + " " + c.flow);
        const QString goods = QString::number(13000025 + n);
        if (QString::fromUtf8(c.quantity).startsWith(u'-'))
            putStock(goods, QStringLiteral("P1"), QStringLiteral("100"));
        oneStepFlow(c.type, c.flow);
        // Built here because save() has no way to pass the cash paid.
        StockDocumentHeader h = header(number, c.type);
        h.供应商编号 = QStringLiteral("150001");
        h.申请人 = c.type == DOC_TYPE_SALES_ISSUE ? QStringLiteral("1000003") : QString();
        h.发票号 = QStringLiteral("P1");
        h.现付金额 = *Decimal4::parseStrict(QStringLiteral("30.1234"));
        // If the re-save booked the lines' full amount as it does without cash, 3699.6399 would be
        // stored here.
        h.记账 = *Decimal4::parseStrict(QStringLiteral("3669.5165"));  // 3 x 1233.2133 - 30.1234
        const SaveResult r = SaveStockDocument(
            conn, h, lines({{goods.toUtf8().constData(), c.quantity, "1233.2133", "P1"}}), rules(c.type));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        QPointer<ReviewWindow> w = open(c.type, number);
        ASSERT_NE(w, nullptr);
        approve(w);
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("更新库存信息成功！"));
        EXPECT_EQ(exactRows(QStringLiteral("SELECT 现付金额, 记账, 状态 FROM 库单信息 WHERE 编号 = ?"), {number}),
                  Texts({"30.1234|3669.5165|1"}));
        if (w)
            w->forceClose();
        settle();
    }
}

TEST_P(ReviewWindowsTest, ResavedLineThatIsNoNumberIsRefused)
{
    struct Case {
        int type;
        const char* quantity;
        const char* message;
    };
    // An empty quantity counts as no number, not as 0, and "2x" is not read as 2. An issue shows
    // its quantities positive, so a typed minus is refused with a message of its own instead of
    // turning the issue into a receipt.
    const Case cases[] = {
        {DOC_TYPE_PURCHASE_RECEIPT, "abc", "保存采购商品信息'商品10'出错！数量不是数字"},
        {DOC_TYPE_PURCHASE_RECEIPT, "", "保存采购商品信息'商品10'出错！数量不是数字"},
        {DOC_TYPE_SALES_ISSUE, "-2", "商品10:数量不能为负数!"},
        {DOC_TYPE_SALES_ISSUE, "2x", "保存出库商品信息'商品10'出错！数量不是数字"},
    };
    putStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10", "2");
    bindFlow(DOC_TYPE_PURCHASE_RECEIPT, {"{1000001$}{1*}"});
    bindFlow(DOC_TYPE_SALES_ISSUE, {"{1000001$}{9*}"});
    logIn(QStringLiteral("1000001"));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const QString number = QStringLiteral("DOC%1").arg(++n);
        const bool issue = c.type == DOC_TYPE_SALES_ISSUE;
        save(number, c.type, {{"13000010", issue ? "-1" : "1", "5", "P1"}}, {});
        ReviewWindow* w = open(c.type, number);
        ASSERT_NE(w, nullptr);
        type(w, 1, 4, c.quantity);
        approve(w);
        EXPECT_EQ(boxes.texts().last(), QString::fromUtf8(c.message));
        EXPECT_EQ(state(number), DOC_STATUS_PENDING);
        // The stored line keeps its sign and value, -1 for the issue, so a refused line does not
        // disturb what was saved.
        EXPECT_EQ(column(QStringLiteral("SELECT 数量 FROM 库房明细 WHERE 单据编号 = ?"), {number}),
                  Texts({issue ? "-1" : "1"}));
        w->close();
        settle();
    }
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:10@2"}));
}

// The approval's failures name their reason: a NUL in the re-saved remark
// or a line's 摘要 by the field, a quantity edited to more decimals than are
// kept, and a receipt that would take its batch beyond the stored range.
// The document stays waiting, the stock as it was.
TEST_P(ReviewWindowsTest, FailedApprovalNamesItsReason)
{
    // The batch is filled up to 99999999999, so that the 1 of the receipt would bring it to
    // 100000000000, beyond what can be stored.
    putStock(QStringLiteral("13000010"), QStringLiteral("P1"), "99999999999", "1");
    save(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT, {{"13000010", "1", "1", "P1"}}, {"{1000001$}{1*}"});
    logIn(QStringLiteral("1000001"));
    const QString nul = QStringLiteral("甲") + QChar(0) + QStringLiteral("乙");
    const QString nulIn = QStringLiteral("\n%1中含有空字符(NUL),不能保存");
    struct Case {
        const char* name;
        std::function<void(PurchaseReceiptReviewWindow*)> edit;
        QString message;
    };
    // The first three cases fail while the document is saved again. The last edits nothing, so its
    // re-save succeeds and the failure comes from posting the stock. The quantity 0.00004999 would
    // round to 0 at four decimals and is refused for its decimals.
    const Case cases[] = {
        {"remark", [&](PurchaseReceiptReviewWindow* w) { w->Edit_备注->setText(nul); },
         QStringLiteral("保存库单信息出错！") + nulIn.arg(QStringLiteral("备注"))},
        {"line", [&](PurchaseReceiptReviewWindow* w) { w->grid()->setTextMatrix(1, 7, nul); },
         QStringLiteral("保存采购商品信息'商品10'出错！") + nulIn.arg(QStringLiteral("摘要"))},
        {"quantity rounding to 0",
         [](PurchaseReceiptReviewWindow* w) { w->grid()->setTextMatrix(1, 4, QStringLiteral("0.00004999")); },
         QStringLiteral("保存采购商品信息'商品10'出错！数量最多4位小数")},
        {"batch beyond the range", [](PurchaseReceiptReviewWindow*) {},
         QStringLiteral("更新商品信息库存信息出错:商品10\n库存数量超出范围")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same document serves all cases, since each failure leaves it waiting. Opening it
        // anew loads the stored values, so an edit of one case does not carry over into the next.
        auto* w = open<PurchaseReceiptReviewWindow>(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"));
        ASSERT_NE(w, nullptr);
        c.edit(w);
        approve(w);
        EXPECT_EQ(boxes.texts().last(), c.message);
        EXPECT_EQ(state(QStringLiteral("CGD1")), DOC_STATUS_PENDING);
        w->close();
        settle();
    }
    // The remark is the one save() wrote, so no failed attempt left part of its re-save behind.
    EXPECT_EQ(rows(QStringLiteral("SELECT 备注 FROM 库单信息 WHERE 编号 = 'CGD1'")), Texts({"备注CGD1"}));
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"P1:99999999999@1"}));
}

// GoogleTest applies an instantiation to the whole suite, so the date test that follows runs on
// the same backends.
SK_INSTANTIATE_BACKENDS(ReviewWindowsTest);

// The dates a review window lets the user type over are refused by the
// window's own 审核 when they are no real date, and nothing is approved.
TEST_P(ReviewWindowsTest, ApprovalRefusesADateThatIsNoRealDate)
{
    struct Case {
        int type;
        QStringList fields;  // the date boxes open to typing
    };
    // The other issue has no date open to typing, so its walk must come back empty. The production
    // receipt has a second date, 生产日期, which has to be checked as well.
    const Case cases[] = {
        {DOC_TYPE_OTHER_RECEIPT, {"日期"}},     {DOC_TYPE_OTHER_ISSUE, {}},
        {DOC_TYPE_PURCHASE_RECEIPT, {"日期"}},  {DOC_TYPE_SALES_RETURN, {"日期"}},
        {DOC_TYPE_SALES_ISSUE, {"日期"}},       {DOC_TYPE_PURCHASE_RETURN, {"日期"}},
        {DOC_TYPE_PRODUCTION_RECEIPT, {"日期", "生产日期"}}, {DOC_TYPE_MATERIAL_ISSUE, {"日期"}},
    };
    logIn(QStringLiteral("1000001"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const bool issue = FindReviewKind(c.type)->issue;
        const QString number = QStringLiteral("DOC%1").arg(c.type);
        save(number, c.type, {{"13000010", issue ? "-3" : "3", "2.5", "P1"}}, {"{1000001$}"}, QStringLiteral("1000003"));
        QPointer<ReviewWindow> w = open(c.type, number);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(WalkDateBoxes(*w, QStringLiteral("审核"), boxes), c.fields);
        // 管理员 is the document's approver and could have approved it, so the waiting state shows
        // that no attempt during the walk got through.
        EXPECT_EQ(column(QStringLiteral("SELECT 状态 FROM 库单信息 WHERE 编号 = ?"), {number}),
                  QStringList{QString::number(DOC_STATUS_PENDING)});
        if (w)
            w->forceClose();
        settle();
    }
}
