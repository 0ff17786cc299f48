/*
 * Drives the document query dialog and the list windows it opens through their real widgets,
 * against a small set of stored documents. A test runs the dialog for a target, fetches the window
 * that opened, and then works its tree, search box, toolbar or menu, checking the grid, the
 * message boxes, the log or the window opened next. Targets, statements and document numbers pass
 * between windows through globals, so they must be set before the window that reads them is
 * opened.
 */
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidgetItem>

#include "movements/DocumentQueryDialog.h"
#include "movements/DocumentQueryWindow.h"
#include "movements/DocumentQueryWindowRegistration.h"
#include "movements/GoodsSummaryWindow.h"
#include "movements/MovementReviewNumbers.h"
#include "movements/MyDocumentsWindow.h"
#include "movements/tests/DocumentQueryFixture.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeBox.h"
#include "core/WindowRegistry.h"
#include "stock/DocumentLineGrid.h"
#include "stock/EntryState.h"
#include "stock/StockWindows.h"
#include "stock/ReviewWindow.h"
#include "stock/ReviewWindowRegistration.h"

namespace {

class DocumentQueryWindowsTest : public DocumentQueryTest {
protected:
    void SetUp() override
    {
        DocumentQueryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The registry outlives a single test: openers registered by an earlier one, such as the
        // recording lambdas below, would still be called after their captured variables are gone.
        ClearWindowRegistry();
        RegisterDocumentQueryWindows();
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Four documents dated today, so they fall in the dialog's period from the first of the
        // month to today. They differ in type, handler and state (1, 3, 0 and 2), which is what
        // the lists filter on. They are stored without posting, so no stock stands behind them.
        store({QStringLiteral("CGD1"), 7, 1, QStringLiteral("1000002"), QStringLiteral("1"), today,
               {{"13000010", "4", "2.5", "P1"}, {"13000011", "1", "3"}}});
        store({QStringLiteral("QRD2"), 1, 3, QStringLiteral("1000003"), QStringLiteral("1"), today,
               {{"13000010", "2", "2.5", "P1"}}});
        store({QStringLiteral("CGD3"), 7, 0, QStringLiteral("1000002"), QStringLiteral("1"), today});
        store({QStringLiteral("LHD4"), 13, 2, QStringLiteral("1000002"), QStringLiteral("1"), today, {},
               QStringLiteral("2")});
        // Gives one amount a third decimal, so a total rounded to two places would show up in the
        // status bar check.
        exec(QStringLiteral("UPDATE 库单信息 SET 记账 = 10.005 WHERE 编号 = 'QRD2'"));
    }

    // Runs the dialog for the list of the given target with the first group.
    void query(int target, int group = DOC_GROUP_RECEIPTS)
    {
        // The target is set before the dialog is created: 1 leads to the list of all documents, 2
        // to the user's own. The group is chosen by its data value and not by position, so the
        // order of the combo box entries does not matter.
        gDocumentQueryTarget = target;
        auto* dialog = new DocumentQueryDialog;
        WindowLoader::loadModeless(dialog);
        dialog->CB_单据类型->setCurrentIndex(dialog->CB_单据类型->findData(qint64(group)));
        dialog->Button_查询->click();
        settle();
    }

    static QStringList listedNumbers(const DocumentListWindow& window)
    {
        QStringList numbers;
        // Row 0 holds the headings and column 0 a hidden field, so the numbers start at row 1,
        // column 1. Sorting means that the order of the rows on screen is not tested.
        for (int row = 1; row < window.grid()->Rows(); ++row)
            numbers << window.grid()->TextMatrix(row, 1);
        numbers.sort();
        return numbers;
    }

    static QTreeWidgetItem* node(TreeBox* tree, const QString& group, const QString& child = {})
    {
        // The group is found at any depth, but a child only directly below that group, so an equal
        // caption under another group cannot be taken by mistake. A missing group or child gives
        // nullptr.
        const QList<QTreeWidgetItem*> found = tree->findItems(group, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            return nullptr;
        if (child.isEmpty())
            return found.front();
        for (int i = 0; i < found.front()->childCount(); ++i)
            if (found.front()->child(i)->text(0) == child)
                return found.front()->child(i);
        return nullptr;
    }

    static void selectRows(FlexGrid* grid, const std::vector<int>& rows)
    {
        grid->show();
        QWidget* viewport = grid->view()->viewport();
        bool first = true;
        for (int row : rows) {
            // The cell rectangle is relative to the grid, but the click goes to the viewport
            // inside it. Subtracting the viewport's origin within the grid turns one position into
            // the other; without it the click would be off by the size of whatever lies above and
            // to the left.
            const QPoint at = grid->cellRect(row, 1).center() - viewport->mapTo(grid, QPoint());
            // The plain first click replaces an earlier selection, and the Ctrl clicks after it
            // add their rows.
            QTest::mouseClick(viewport, Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier, at);
            first = false;
        }
    }
};

TEST_P(DocumentQueryWindowsTest, DialogOpensTheListOfItsTargetAndLogs)
{
    query(1);
    auto* list = openWindow<DocumentQueryWindow>(DocumentQueryWindow::kWindowName);
    ASSERT_TRUE(list);
    // CGD3 is also a receipt but in state 0, so it is left out; LHD4 belongs to another group.
    EXPECT_EQ(listedNumbers(*list), Texts({"CGD1", "QRD2"}));
    const QDate today = QDate::currentDate();
    const QString period = QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(" 至 ") + today.toString(QStringLiteral("yyyy-MM-dd"));
    // A second query while the list is open refreshes that list.
    query(1, DOC_GROUP_TRANSFERS);
    // The same pointer shows that no second window was made, and the empty list that the new
    // group's query really ran, since no transfer is stored.
    EXPECT_EQ(openWindow<DocumentQueryWindow>(DocumentQueryWindow::kWindowName), list);
    EXPECT_EQ(listedNumbers(*list), QStringList());
    query(2);
    auto* mine = openWindow<MyDocumentsWindow>(MyDocumentsWindow::kWindowName);
    ASSERT_TRUE(mine);
    // QRD2 drops out here because its handler is 1000003 and not the user logged in.
    EXPECT_EQ(listedNumbers(*mine), Texts({"CGD1"}));
    // Each run of the dialog writes one log entry. The entry for all documents names the group,
    // the one for the user's own does not.
    EXPECT_EQ(logEvents(), QStringList({QStringLiteral("查看所有仓库入库单据单据:") + period,
                                        QStringLiteral("查看所有仓库调拨单据单据:") + period,
                                        QStringLiteral("查看私人单据:") + period}));
    EXPECT_EQ(WindowLoader::findOpen(DocumentQueryDialog::kWindowName), nullptr);
}

TEST_P(DocumentQueryWindowsTest, DialogOffersTheUsersWarehouses)
{
    auto* dialog = new DocumentQueryDialog;
    WindowLoader::loadModeless(dialog);
    QStringList entries;
    for (int i = 0; i < dialog->CB_仓库->count(); ++i)
        entries << dialog->CB_仓库->itemText(i) + u':' + dialog->CB_仓库->itemData(i).toString();
    // Warehouse 2 is missing because the user has a viewing right for warehouse 1 alone; the entry
    // for all warehouses carries -1.
    EXPECT_EQ(entries, Texts({"所有仓库:-1", "一号库:1"}));
    EXPECT_EQ(dialog->Time_开始时间->date().day(), 1);
}

TEST_P(DocumentQueryWindowsTest, TreeStatesSearchAndFormatting)
{
    query(1);
    auto* list = openWindow<DocumentQueryWindow>(DocumentQueryWindow::kWindowName);
    ASSERT_TRUE(list);
    FlexGrid* grid = list->grid();
    // Type and state are there for the program, not for the eye.
    EXPECT_TRUE(grid->ColHidden(0));
    EXPECT_TRUE(grid->ColHidden(grid->Cols() - 1));
    // The default 10 of CGD1 plus the 10.005 of QRD2.
    EXPECT_EQ(list->状态条1->partText(1), QStringLiteral("金额总计:20.005"));
    const int reversed = grid->FindRow(QStringLiteral("QRD2"), 1, 1);
    const int effective = grid->FindRow(QStringLiteral("CGD1"), 1, 1);
    // Colour 255 marks the row in state 3; the one in state 1 must not have it.
    EXPECT_EQ(grid->CellForeColor(reversed, 2), 255);
    EXPECT_NE(grid->CellForeColor(effective, 2), 255);

    list->FilterDocumentTree(node(list->树型框1, QStringLiteral("申领单据"), QStringLiteral("被拒绝")));
    // The tree reaches beyond the group chosen in the dialog: the query was for receipts, yet this
    // node lists a document of type 13 in state 2.
    EXPECT_EQ(listedNumbers(*list), Texts({"LHD4"}));
    EXPECT_EQ(list->状态条1->partText(1), QString());  // no amount column
    list->FilterDocumentTree(node(list->树型框1, QStringLiteral("入库单据")));  // a group node: kept
    EXPECT_EQ(listedNumbers(*list), Texts({"LHD4"}));

    list->Edit_搜索->setText(QStringLiteral("GD"));
    // With GD the list stays as the tree left it, although CGD1 contains those letters. CGD does
    // start a search, and it is not bound to the chosen node: it finds a receipt while the list
    // stood on another group. CGD3 matches the text as well but is in state 0 and stays out.
    EXPECT_EQ(listedNumbers(*list), Texts({"LHD4"}));
    list->Edit_搜索->setText(QStringLiteral("CGD"));
    EXPECT_EQ(listedNumbers(*list), Texts({"CGD1"}));
}

TEST_P(DocumentQueryWindowsTest, OwnListShowsWaitingDocumentsOnlyUnderUnprocessed)
{
    query(2);
    auto* mine = openWindow<MyDocumentsWindow>(MyDocumentsWindow::kWindowName);
    ASSERT_TRUE(mine);
    mine->FilterDocumentTree(node(mine->树型框1, QStringLiteral("入库单据"), QStringLiteral("未处理")));
    // State 0 decides between the two nodes: CGD3 appears under this one alone and CGD1, in state
    // 1, under the other. The dialog's own result above the tree choice leaves CGD3 out as well.
    EXPECT_EQ(listedNumbers(*mine), Texts({"CGD3"}));
    mine->FilterDocumentTree(node(mine->树型框1, QStringLiteral("入库单据"), QStringLiteral("已处理")));
    EXPECT_EQ(listedNumbers(*mine), Texts({"CGD1"}));
    EXPECT_EQ(mine->menuAction(QStringLiteral("删除单据")), nullptr);
}

TEST_P(DocumentQueryWindowsTest, ReversalFromTheListActsOnTheCurrentRow)
{
    exec(QStringLiteral("DELETE FROM 库房明细"));  // nothing to put back, so no stock is needed
    query(1);
    auto* list = openWindow<DocumentQueryWindow>(DocumentQueryWindow::kWindowName);
    ASSERT_TRUE(list);
    // The menu action takes its document from the current row, so that row is set first, by
    // looking the number up and not by a fixed position.
    list->grid()->setRow(list->grid()->FindRow(QStringLiteral("CGD1"), 1, 1));
    boxes.answer(MessageBoxService::Yes);
    list->menuAction(QStringLiteral("单据反冲"))->trigger();
    // Text 0 is the question answered with Yes, text 1 the result.
    EXPECT_EQ(boxes.texts().value(1), QStringLiteral("所选单据反冲成功，相应物料库存被恢复。"));
    EXPECT_EQ(column(QStringLiteral("SELECT 状态 FROM 库单信息 WHERE 编号 = 'CGD1'")), Texts({"3"}));
}

TEST_P(DocumentQueryWindowsTest, GoodsSummaryOfSelectedAndAllRows)
{
    query(1);
    auto* list = openWindow<DocumentQueryWindow>(DocumentQueryWindow::kWindowName);
    ASSERT_TRUE(list);
    list->menuAction(QStringLiteral("全部汇总"))->trigger();
    auto* summary = openWindow<GoodsSummaryWindow>(GoodsSummaryWindow::kWindowName);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->grid()->Rows(), 4);
    // CGD1 gives 4 x 2.5 + 1 x 3 = 13 and QRD2 gives 2 x 2.5 = 5, together 18.
    EXPECT_EQ(summary->状态条1->partText(1), QStringLiteral("总金额:18"));
    summary->close();
    settle();
    // The statement travels to the window in a global, which must be empty again once the window
    // has closed.
    EXPECT_TRUE(gGoodsSummaryStatement.isEmpty());
}

TEST_P(DocumentQueryWindowsTest, IssuePrefillTakesTheSelectedDocuments)
{
    query(1);
    auto* list = openWindow<DocumentQueryWindow>(DocumentQueryWindow::kWindowName);
    ASSERT_TRUE(list);
    QStringList opened;
    // A recording opener takes the place of the real issue window. Nothing uses up the pending
    // lines then, and the query can be inspected below.
    RegisterWindow(QStringLiteral("OtherIssueWindow"), [&] { opened << QStringLiteral("OtherIssueWindow"); });
    selectRows(list->grid(), {list->grid()->FindRow(QStringLiteral("QRD2"), 1, 1),
                              list->grid()->FindRow(QStringLiteral("CGD1"), 1, 1)});
    list->menuAction(QStringLiteral("其它出库"))->trigger();
    EXPECT_EQ(opened, Texts({"OtherIssueWindow"}));
    const PendingLinesQuery& pending = PendingLinesQueryOf(2);
    // Equal goods, batch and price are merged over the documents: 4 from CGD1 and 2 from QRD2 give
    // 6 at 2.5, worth 15. The second goods item has no batch and stays a line of its own, 1 at 3.
    EXPECT_EQ(listed({pending.sql, pending.params}),
              Texts({"1|13000010|商品10|M|个|6|2.5|15|P1|NULL|NULL", "1|13000011|商品11|M|个|1|3|3|NULL|NULL|NULL"}));
}

// The issue window opens with the goods of the chosen documents as its
// lines, numbered and without the stock column showing; while it is open a
// second prefill is refused and the lines it holds stay.
TEST_P(DocumentQueryWindowsTest, PrefilledIssueWindowNumbersItsLines)
{
    RegisterStockWindows();
    store({QStringLiteral("CGD5"), 7, 1, QStringLiteral("1000002"), QStringLiteral("1"),
           QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), {{"13000012", "1", "4"}}});
    query(1);
    auto* list = openWindow<DocumentQueryWindow>(DocumentQueryWindow::kWindowName);
    ASSERT_TRUE(list);
    FlexGrid* rowsOf = list->grid();
    selectRows(rowsOf, {rowsOf->FindRow(QStringLiteral("CGD1"), 1, 1), rowsOf->FindRow(QStringLiteral("CGD5"), 1, 1)});
    list->menuAction(QStringLiteral("其它出库"))->trigger();
    settle();
    Window* issue = WindowLoader::findOpen(QStringLiteral("OtherIssueWindow"));
    ASSERT_TRUE(issue);
    auto* lines = issue->findChild<FlexGrid*>();
    ASSERT_TRUE(lines);
    // The heading row, two lines from CGD1 and one from CGD5.
    ASSERT_EQ(lines->Rows(), 4);
    const int number = LineColumn(*lines, QStringLiteral("行号"));
    // The three cells are joined as text, so 1, 2 and 3 read as 123.
    EXPECT_EQ(lines->TextMatrix(1, number) + lines->TextMatrix(2, number) + lines->TextMatrix(3, number),
              QStringLiteral("123"));
    EXPECT_TRUE(lines->ColHidden(LineColumn(*lines, QStringLiteral("库存数量"))));

    selectRows(rowsOf, {rowsOf->FindRow(QStringLiteral("QRD2"), 1, 1)});
    list->menuAction(QStringLiteral("其它出库"))->trigger();
    settle();
    // This is the one box so far, so the first prefill opened its window without a message.
    EXPECT_EQ(boxes.texts(), Texts({"正在填写其它出库单,请处理完或关闭后再操作!"}));
    EXPECT_EQ(WindowLoader::findOpen(QStringLiteral("OtherIssueWindow")), issue);
    EXPECT_EQ(lines->Rows(), 4);

    // The refusal names the kind of issue being filled in.
    logIn(QStringLiteral("1000002"), QStringLiteral("张三"), QStringLiteral("37$56$57$58$59$94$95"));
    const std::pair<const char*, const char*> others[] = {
        {"销售出库", "正在填写销售出库单,请处理完或关闭后再操作!"},
        {"采购退货", "正在填写采购退货单,请处理完或关闭后再操作!"},
        {"生产资料", "正在填写生产领料单,请处理完或关闭后再操作!"},
    };
    // For each kind the first trigger opens the window and the second meets it still open. Texts
    // pile up over the loop, so only the last one is compared.
    for (const auto& [caption, refusal] : others) {
        SCOPED_TRACE(caption);
        list->menuAction(QString::fromUtf8(caption))->trigger();
        settle();
        list->menuAction(QString::fromUtf8(caption))->trigger();
        settle();
        EXPECT_EQ(boxes.texts().last(), QString::fromUtf8(refusal));
    }
}

// The list opens each row in the window of its type: here a damage report
// and a purchase receipt; a type without a window opens nothing.
TEST_P(DocumentQueryWindowsTest, RowsOpenTheWindowOfTheirType)
{
    store({QStringLiteral("BSD5"), 14, 1, QStringLiteral("1000002"), QStringLiteral("1"),
           QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
    RegisterMovementReviewOpeners();
    QStringList opened;
    // The recorders note the global number at the moment of opening, which proves that it was set
    // before the window was asked for.
    RegisterWindow(QStringLiteral("DamageViewWindow"), [&] { opened << gDamageViewNo; });
    RegisterWindow(QStringLiteral("PurchaseReceiptReviewWindow"), [&] { opened << gPurchaseReceiptReviewNo; });
    query(1, DOC_GROUP_DAMAGE);
    auto* list = openWindow<DocumentQueryWindow>(DocumentQueryWindow::kWindowName);
    ASSERT_TRUE(list);
    // The damage report is the only document of its group, so it stands in row 1. The receipts
    // list holds two, which is why CGD1 is looked up.
    list->grid()->setRow(1);
    list->ToolbarClicked(QStringLiteral("查看明细"));
    query(1, DOC_GROUP_RECEIPTS);
    list->grid()->setRow(list->grid()->FindRow(QStringLiteral("CGD1"), 1, 1));
    list->OpenDocumentFromList();
    EXPECT_EQ(opened, Texts({"BSD5", "CGD1"}));
    EXPECT_FALSE(OpenReviewWindowForType(QStringLiteral("4"), QStringLiteral("SLD1")));
}

SK_INSTANTIATE_BACKENDS(DocumentQueryWindowsTest);

} // namespace
