// One working day of the whole program, driven through its real windows as
// a user drives them: documents go through their flow, stock moves, lists
// are printed and exported, an asset is lent and comes back. After every
// step the stock ledger equals the balance and the system log holds what
// the step logs.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "access/ApprovalFlows.h"
#include "access/EmployeeManagerWindow.h"
#include "access/EmployeePicker.h"
#include "access/Employees.h"
#include "access/FlowDesign.h"
#include "access/InitialAdministrator.h"
#include "access/Passwords.h"
#include "access/UserRights.h"
#include "masterdata/Categories.h"
#include "masterdata/Dictionaries.h"
#include "masterdata/GoodsItems.h"
#include "masterdata/GoodsManagerWindow.h"
#include "masterdata/BasicDataWindow.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/MasterDataRules.h"
#include "masterdata/OrgUnits.h"
#include "masterdata/PartnerManagerWindow.h"
#include "masterdata/Partners.h"
#include "masterdata/Warehouses.h"
#include "assets/AssetEditMainPage.h"
#include "assets/AssetEditWindow.h"
#include "assets/AssetLoanRecordsWindow.h"
#include "assets/AssetLoanWindow.h"
#include "assets/AssetReturnWindow.h"
#include "movements/DocumentQueries.h"
#include "movements/DocumentQueryDialog.h"
#include "movements/DocumentQueryWindow.h"
#include "movements/DocumentSummaryWindow.h"
#include "movements/GoodsMovementQueryDialog.h"
#include "movements/GoodsMovementWindow.h"
#include "movements/StockStatusWindow.h"
#include "movements/StocktakingResultWindow.h"
#include "movements/StocktakingWindow.h"
#include "movements/TransferWindow.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportViewer.h"
#include "platform/testing/DocumentText.h"
#include "platform/text/Decimal4.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeBox.h"
#include "program/AllWindows.h"
#include "assets/AssetMainWindow.h"
#include "shell/LoginWindow.h"
#include "shell/NavigationCommands.h"
#include "core/ProgramEnd.h"
#include "shell/WarehouseMainWindow.h"
#include "core/ModuleLoader.h"
#include "core/WindowRegistry.h"
#include "stock/Desk.h"
#include "stock/DeskWindow.h"
#include "stock/DocumentLineGrid.h"
#include "stock/OtherIssueWindow.h"
#include "stock/PurchaseReceiptWindow.h"
#include "stock/ReviewWindow.h"
#include "stock/StockPosting.h"
#include "testsupport/GridClicks.h"
#include "testsupport/ProgramTest.h"

namespace {

// The code and name of a person or partner. Both are kept because the database is asked by code
// while the pickers' grids are searched by name.
struct Named {
    QString code;
    QString name;
};

// SetUp leaves a company with staff, goods, a partner and an approval flow in the database, and
// the helpers below work the windows for the test. They share main, the warehouse window of
// whoever is logged in, and seenLogRows, the mark up to which the system log has been checked.
// Most helpers assert, and a failed assertion leaves only the helper itself.
class EndToEnd : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A skip or fatal failure in the base's SetUp only returns from that function, so it has
        // to be asked for here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterAllWindows();
        // Ending the program must not end the test process, so that action does nothing. Logging
        // in again closes the main window; relogInAs relies on this before it opens the next one.
        SetProgramEndAction([](int) {});
        SetReloginAction([this] { closeMainWindow(); });
        ASSERT_TRUE(EnsureInitialAdministrator(conn));
        logIn(QStringLiteral("1000001"));
        buildCompany();
        if (HasFatalFailure())
            return;
        installShippedFiles();
        // Rows logged while the company was built belong to no step, so the mark is set behind
        // them.
        seenLogRows = logEvents().size();
        gMainMode = 1;
    }

    void TearDown() override
    {
        // The relogin action captures this fixture and has to be gone before the fixture is.
        SetReloginAction({});
        SetProgramEndAction({});
        ProgramTest::TearDown();
    }

    // Passes on the code a write produced, so that writes can be nested in the calls that need the
    // code. It expects instead of asserting because a fatal assertion cannot stand in a function
    // that returns a value; a failed write is reported and the code goes on as it is.
    static QString done(const WriteResult& result)
    {
        EXPECT_TRUE(result.ok()) << result.message.toStdString();
        return result.code;
    }

    // Reads the members company, purchasing, finance, mainStore and sideStore for the person's
    // rights, so all five must be set before the first call.
    Named addEmployee(const char* staffNo, const char* name, const char* title, const QString& department,
                       const QString& rights)
    {
        EmployeeCard card;
        card.工号 = QString::fromUtf8(staffNo);
        card.名称 = QString::fromUtf8(name);
        card.职位 = QString::fromUtf8(title);
        card.部门编号 = department;
        card.允许登录 = true;
        const Named person{done(AddEmployee(conn, card, company)), card.名称};
        UserRightsChoice choice;
        choice.menuRights = rights;
        choice.warehouses = {mainStore, sideStore};
        choice.assetUnits = {company, purchasing, finance};
        done(SaveUserRights(conn, person.code, person.name, choice));
        return person;
    }

    // A flow level with this one person as its approver.
    static FlowLevel stepOf(const Named& person)
    {
        ApproverChoice choice;
        choice.employees = {{person.code, person.name}};
        return BuildApproverTokens(choice);
    }

    // A company with a purchasing and a finance department; 张三 buys and
    // keeps the stores, his manager 李四 approves a purchase first and 王五
    // of finance second.
    void buildCompany()
    {
        // Each write returns the code that later ones take as parent or owner, so the order is
        // fixed: company, departments, warehouses, then the employees.
        company = done(AddCompany(conn, QStringLiteral("总公司")));
        purchasing = done(AddDepartment(conn, QStringLiteral("采购部"), company));
        finance = done(AddDepartment(conn, QStringLiteral("财务部"), company));
        mainStore = done(AddWarehouse(conn, QStringLiteral("一号库"), company));
        done(GrantNewWarehouse(conn, mainStore, WarehouseGrant::Everybody, QStringLiteral("1000001")));
        sideStore = done(AddWarehouse(conn, QStringLiteral("二号库"), company));
        done(GrantNewWarehouse(conn, sideStore, WarehouseGrant::Everybody, QStringLiteral("1000001")));
        clerk = addEmployee("A01", "张三", "采购员", purchasing,
                            QStringLiteral("11$22$23$27$33$34$36$37$38$52$59$94"));
        manager = addEmployee("A02", "李四", "部门经理", purchasing, QStringLiteral("37"));
        accountant = addEmployee("A03", "王五", "会计", finance, QStringLiteral("37"));

        const QString category = done(AddGoodsCategory(conn, QStringLiteral("办公用品"), QStringLiteral("0"), QString(),
                                                       CategoryGrant::Everybody, QStringLiteral("1000001")));
        GoodsItemRecord paper;
        paper.名称 = QStringLiteral("复印纸");
        paper.单位 = QStringLiteral("包");
        paper.单价 = QStringLiteral("25");
        paper.上级 = {category, QStringLiteral("办公用品")};
        done(AddGoodsItem(conn, paper));
        // The number is read back from the record, which was given none above, so this line must
        // follow AddGoodsItem. The same holds for the printer.
        goods = paper.编号;
        GoodsItemRecord printer;
        printer.名称 = QStringLiteral("打印机");
        printer.单位 = QStringLiteral("台");
        printer.单价 = QStringLiteral("1500");
        printer.上级 = {category, QStringLiteral("办公用品")};
        done(AddGoodsItem(conn, printer));
        assetGoods = printer.编号;
        PartnerRecord supplier;
        supplier.名称 = QStringLiteral("晨光文具");
        supplier.上级 = QStringLiteral("0");
        // The local record hides the member of the same name, hence this->.
        this->supplier = {done(AddPartner(conn, supplier)), supplier.名称};
        // The issue step later picks 领用 from the window's list of methods, and choose fails when
        // the entry is missing.
        done(AddDictionaryEntry(conn, QStringLiteral("操作方式"), QStringLiteral("16"), QStringLiteral("领用"), 0,
                                QStringLiteral("添加新操作方式:")));
        done(AddDictionaryEntry(conn, QStringLiteral("资产来源"), QStringLiteral("7"), QStringLiteral("购入"), {},
                                QStringLiteral("添加新的资产来源信息:")));
        done(AddDictionaryEntry(conn, QStringLiteral("使用情况"), QStringLiteral("5"), QStringLiteral("在用"), {},
                                QStringLiteral("添加新的固定资产使用情况:")));

        FlowDraft flow;
        flow.name = QStringLiteral("采购两级审批");
        flow.key = 7;
        // The flow covers the purchasing department, which 张三 belongs to, so his receipt is held.
        // The order of the levels is the order in which the test has the two approvers log in.
        flow.units = {purchasing};
        flow.levels = {stepOf(manager), stepOf(accountant)};
        done(SaveApprovalFlow(conn, flow, [] { return FlowConflictAnswer::UseNew; }));
    }

    // The report templates and one report module, as the program ships them.
    void installShippedFiles()
    {
        // SK_PROGRAM_BIN is a string literal joined to the path at compile time. QFile::copy
        // neither creates folders nor overwrites a file, so the target folder is made first and
        // must not hold these names yet.
        const QDir shipped(QStringLiteral(SK_PROGRAM_BIN "/Reports"));
        QDir().mkpath(folder.file(QStringLiteral("Reports")));
        for (const QString& name : shipped.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(name), folder.file(QStringLiteral("Reports/") + name)));
        const QString module = QStringLiteral("inbounddetail");
        // The menu item 物品入库明细表 is opened from this module late in the day.
        ASSERT_TRUE(QFile::copy(QStringLiteral(SK_PROGRAM_BIN "/") + module + QStringLiteral(".so"), ModulePath(module)));
    }

    // The login window, typed into; in the warehouse mode the main window
    // opens and starts its desk timer as the program does after a login.
    void logInAs(const Named& person, bool warehouse = true)
    {
        // RunLoginWindow does not return before the window is finished, so the handler that fills
        // it in has to be in place first. It may capture by reference because it runs inside that
        // call.
        windows.onModal(QStringLiteral("LoginWindow"), [&](Window& window) {
            auto& w = static_cast<LoginWindow&>(window);
            w.Edit_用户名->setText(person.name);
            w.Edit_密码->clear();
            // addEmployee sets no password, so each person logs in with the default one. It is
            // typed key by key, as a user would.
            QTest::keyClicks(w.Edit_密码, DefaultPassword());
            w.选择框1->setChecked(warehouse);
            w.图形按钮1->click();
        });
        ASSERT_TRUE(RunLoginWindow());
        ASSERT_EQ(gCurrentUser.用户.编号, person.code);
        // In the asset mode main stays null and the caller opens the asset window itself. Helpers
        // that need main, such as clickTile and relogInAs, fail from then on.
        if (!warehouse)
            return;
        OpenWarehouseMainWindow();
        main = openWindow<WarehouseMainWindow>(WarehouseMainWindow::kWindowName);
        ASSERT_TRUE(main);
        // The activation is sent by hand, so that it does not depend on the platform giving the
        // window the focus. approveFromDesk later expects exactly one timer to be waiting.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(main, &activate);
    }

    // 系统管理 > 重新登录 of the main window, then the login of the next user.
    void relogInAs(const Named& person, bool warehouse = true)
    {
        ASSERT_TRUE(main);
        chooseMenuItem(QStringLiteral("系统管理"), QStringLiteral("重新登录"));
        logInAs(person, warehouse);
    }

    void closeMainWindow()
    {
        // main is a QPointer and becomes null with the delete, so a second call does no harm.
        if (main)
            delete main.data();
        settle();
    }

    // An item of a popup menu of the main window, chosen.
    void chooseMenuItem(const QString& menu, const QString& item)
    {
        // A missing main window gives a null popup as well, so one assertion covers both cases.
        QMenu* popup = main ? main->menu(menu) : nullptr;
        ASSERT_TRUE(popup) << menu.toStdString();
        for (QAction* action : popup->actions())
            if (action->text() == item) {
                // The item may delete the main window, as 重新登录 does, and the popup may go with it.
                // Nothing of the menu is touched after the trigger, and the function returns at
                // once.
                action->trigger();
                settle();
                return;
            }
        FAIL() << "no item " << item.toStdString();
    }

    // A tile of the main window's page (0 基础资料 … 5 系统管理), clicked.
    void clickTile(int page, const char* caption)
    {
        PictureButton* tile = main ? main->tile(page, QString::fromUtf8(caption)) : nullptr;
        ASSERT_TRUE(tile) << caption;
        tile->click();
        settle();
    }

    // The goods picker as the user meets it: a double click on the goods row,
    // and in an issue on the batch row that follows.
    static void pickIn(GoodsManagerWindow& picker, const QString& goodsCode, const QString& batch = {})
    {
        // The search starts at row 1 to pass over the heading row, as it does in the other
        // pickers.
        const int row = picker.grid()->FindRow(goodsCode, 1, 0);
        ASSERT_GE(row, 1) << goodsCode.toStdString();
        DoubleClickGridRow(*picker.grid(), row);
        // The default argument is a null string and means that no batch is to be picked. An empty
        // but non-null string would still be looked up as a batch.
        if (batch.isNull())
            return;
        ASSERT_TRUE(picker.batchesShown());
        // The first double click has made the same grid show batches, so the earlier row number no
        // longer applies and the batch is looked up anew, in another column.
        const int batchRow = picker.grid()->FindRow(batch, 1, 8);
        ASSERT_GE(batchRow, 1) << batch.toStdString();
        DoubleClickGridRow(*picker.grid(), batchRow);
    }

    // The next modal goods picker picks these.
    void pickNext(const QString& goodsCode, const QString& batch = {})
    {
        // Must be called before the button that opens the picker is clicked. The handler runs
        // after this function has returned, so it holds copies of its arguments, not references.
        windows.onModal(QStringLiteral("GoodsManagerWindow"), [goodsCode, batch](Window& window) {
            pickIn(static_cast<GoodsManagerWindow&>(window), goodsCode, batch);
        });
    }

    // The employee picker the last button opened: a double click on the person.
    void pickEmployee(const Named& person)
    {
        auto* picker = openWindow<EmployeeManagerWindow>("EmployeeManagerWindow");
        ASSERT_TRUE(picker);
        // Pending events run first, so that the double click meets a grid that has been laid out.
        QCoreApplication::processEvents();
        const int row = picker->grid()->FindRow(person.name, 1, 2);
        ASSERT_GE(row, 1) << person.name.toStdString();
        DoubleClickGridRow(*picker->grid(), row, 2);
        settle();
        // The picker has to close by itself once a person is chosen; one left open would also be
        // found by the next call.
        EXPECT_FALSE(openWindow<EmployeeManagerWindow>("EmployeeManagerWindow"));
    }

    // The partner picker the last button opened.
    void pickPartner(const Named& partner)
    {
        auto* picker = openWindow<PartnerManagerWindow>(PartnerManagerWindow::kWindowName);
        ASSERT_TRUE(picker);
        QCoreApplication::processEvents();
        const int row = picker->grid()->FindRow(partner.name, 1, 1);
        ASSERT_GE(row, 1) << partner.name.toStdString();
        DoubleClickGridRow(*picker->grid(), row, 1);
        settle();
        EXPECT_FALSE(openWindow<PartnerManagerWindow>(PartnerManagerWindow::kWindowName));
    }

    // The company and department tree the last button opened: a double click
    // on the unit.
    void pickOrgUnit(const QString& code)
    {
        auto* picker = openWindow<BasicDataWindow>(BasicDataWindow::kWindowName);
        ASSERT_TRUE(picker);
        TreeBox& tree = *picker->树型框1;
        // The tree's nodes are found by number. A code that is not numeric would turn into 0 and
        // not name the unit.
        QTreeWidgetItem* item = FindNodeByValue(&tree, code.toLongLong());
        ASSERT_TRUE(item) << code.toStdString();
        tree.setCurrentItem(item);
        tree.scrollToItem(item);
        QCoreApplication::processEvents();
        // The rectangle is taken after scrolling and after the pending events, since before that
        // the item could lie outside the visible part. It is in viewport coordinates, so the
        // clicks go to the viewport and not to the tree.
        const QPoint at = tree.visualItemRect(item).center();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
        settle();
        EXPECT_FALSE(openWindow<BasicDataWindow>(BasicDataWindow::kWindowName));
    }

    // Finds the column by its caption, so that a test does not depend on the order of the columns.
    static void typeCell(FlexGrid& grid, int row, const char* caption, const QString& text)
    {
        const int col = LineColumn(grid, QString::fromUtf8(caption));
        ASSERT_GE(col, 0) << caption;
        grid.setTextMatrix(row, col, text);
        // The text was set from code and not through the cell's editor, so the signal that follows
        // an edit is sent here for the window to react to the new value.
        emit grid.afterEdit(row, col);
    }

    static void choose(QComboBox* combo, const QString& text)
    {
        // findText gives -1 for a missing text, and setting that index would quietly clear the
        // choice; the assertion stops this. Choosing the text that is already current changes
        // nothing and sends no change signal.
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
    }

    // After a step: the ledger equals the balance, and the system log gained
    // exactly these events.
    void stepLogged(const char* step, const QStringList& events)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(StockLedgerMismatches(conn), QStringList());
        const QStringList all = logEvents();
        // Only the rows past the mark count: with 12 seen and 14 now there, the last two must
        // equal events. An empty list demands that the step logged nothing. A row that a step
        // leaves unchecked turns up in the next one.
        EXPECT_EQ(all.mid(seenLogRows), events);
        // Moves on even after a mismatch, so that one wrong step does not make every later one
        // fail too.
        seenLogRows = all.size();
    }

    // The stock of the paper in one warehouse as batch and quantity, such as "FP1|100", with
    // several batches joined by semicolons. Rows of quantity zero are left out, so an empty string
    // means no stock.
    QString stockOf(const QString& warehouse)
    {
        return rows(QStringLiteral("SELECT 发票号, 数量 FROM 库存信息 WHERE 商品编号 = ? AND 仓库编号 = ? AND 数量 <> 0"),
                    {goods, warehouse})
            .join(u';');
    }

    // The desk as the timer opens it for the logged-in approver; the
    // document listed is opened with a double click and approved.
    void approveFromDesk(const QString& number, const QStringList& expectedBoxes)
    {
        // The timers run only when fired here. Exactly one must be waiting: the desk timer of the
        // main window that logInAs has just opened.
        ASSERT_EQ(timers.fireAll(), 1);
        settle();
        auto* desk = openWindow<DeskWindow>("DeskWindow");
        ASSERT_TRUE(desk);
        ASSERT_TRUE(gDeskGrid);
        // Stays -1 when no row carries the number, which the assertion below reports. Row 0 is the
        // heading.
        int row = -1;
        for (int r = 1; r < gDeskGrid->Rows(); ++r)
            if (gDeskGrid->TextMatrix(r, 0) == number)
                row = r;
        ASSERT_GE(row, 1) << "the desk does not list " << number.toStdString();
        DoubleClickGridRow(*gDeskGrid, row, 1);
        settle();
        QPointer<ReviewWindow> review = openWindow<ReviewWindow>("PurchaseReceiptReviewWindow");
        ASSERT_TRUE(review);
        // Earlier steps have left their texts in the list, so only the boxes shown from here on
        // are compared.
        const qsizetype before = boxes.texts().size();
        review->Button_审核->click();
        settle();
        EXPECT_EQ(boxes.texts().mid(before), expectedBoxes);
        // The pointer is null once the window has been deleted, which shows that the approval
        // closed it.
        EXPECT_FALSE(review);
        desk->close();
        settle();
    }

    // A member, so that it is in place before SetUp runs and any window can start a timer.
    ManualTimers timers;
    // Becomes null by itself when the window is deleted, which the helpers test for before they
    // use it.
    QPointer<WarehouseMainWindow> main;
    QString company, purchasing, finance, mainStore, sideStore, goods, assetGoods;
    Named clerk, manager, accountant, supplier;
    qsizetype seenLogRows = 0;
};

} // namespace

// Each step works on the stock the one before it left, so none can be moved or dropped alone. In
// the main store the paper goes from 100 received to 70 after an issue of 30, 50 after a transfer
// of 20, 48 after the count, and 78 once the issue is reversed. The second store keeps the 20 it
// was sent.
TEST_P(EndToEnd, AWorkingDayThroughTheRealWindows)
{
    // 张三 enters a purchase receipt; his department's flow holds it.
    logInAs(clerk);
    stepLogged("login", Texts({"登录仓库管理系统"}));
    clickTile(1, "采购入库");
    QPointer<PurchaseReceiptWindow> receipt = openWindow<PurchaseReceiptWindow>(PurchaseReceiptWindow::kWindowName);
    ASSERT_TRUE(receipt);
    // Read while the window is open, because saving closes it. The approvals and the report module
    // look the receipt up by this number.
    const QString receiptNo = receipt->Edit_单号->text();
    choose(receipt->CB_仓库, QStringLiteral("一号库"));
    receipt->Button_选择供应商->click();
    settle();
    pickPartner(supplier);
    EXPECT_EQ(receipt->Edit_供应商->text(), supplier.name);
    receipt->Edit_发票号->setText(QStringLiteral("FP1"));
    // The goods picker is modal here, so its handler is set before the click that opens it. The
    // partner picker above is not, and is worked after the click.
    pickNext(goods);
    receipt->Button_添加->click();
    settle();
    ASSERT_EQ(receipt->grid()->Rows(), 2);
    typeCell(*receipt->grid(), 1, "数量", QStringLiteral("100"));
    // The answer has to be waiting before the click, since the question is asked while the save is
    // running.
    boxes.answer(MessageBoxService::Yes);
    receipt->Button_保存->click();
    settle();
    EXPECT_FALSE(receipt);
    EXPECT_EQ(boxes.texts().mid(boxes.texts().size() - 2),
              Texts({"请确认本次采购明细是否正确,继续请点击是。", "采购单保存成功！"}));
    // The receipt is stored with status 0 and has moved no stock; only the second approval does
    // that.
    EXPECT_EQ(column(QStringLiteral("SELECT 状态 FROM 库单信息 WHERE 编号 = ?"), {receiptNo}), Texts({"0"}));
    EXPECT_EQ(stockOf(mainStore), QString());
    stepLogged("purchase receipt", {});

    // Its first approver finds it on his desk.
    relogInAs(manager);
    approveFromDesk(receiptNo, Texts({"审核完毕"}));
    // The first two rows come from the change of user inside relogInAs, so they belong to the step
    // that follows the login.
    stepLogged("first approval", QStringList{QStringLiteral("退出重登"), QStringLiteral("登录仓库管理系统"),
                                             QStringLiteral("审核采购单:") + receiptNo});
    EXPECT_EQ(stockOf(mainStore), QString());

    // The second approval posts the stock.
    relogInAs(accountant);
    // The last approval ends with another text than the first, because it is the one that updates
    // the stock.
    approveFromDesk(receiptNo, Texts({"更新库存信息成功！"}));
    EXPECT_EQ(stockOf(mainStore), QStringLiteral("FP1|100"));
    stepLogged("second approval", QStringList{QStringLiteral("退出重登"), QStringLiteral("登录仓库管理系统"),
                                              QStringLiteral("审核采购单:") + receiptNo});

    // 张三 issues part of it.
    relogInAs(clerk);
    clickTile(2, "其它出库");
    QPointer<OtherIssueWindow> issue = openWindow<OtherIssueWindow>(OtherIssueWindow::kWindowName);
    ASSERT_TRUE(issue);
    const QString issueNo = issue->Edit_单号->text();
    choose(issue->CB_仓库, QStringLiteral("一号库"));
    choose(issue->CB_方式, QStringLiteral("领用"));
    issue->employeeMenuItem()->trigger();
    settle();
    pickEmployee(manager);
    EXPECT_EQ(issue->Edit_收货方->text(), manager.name);
    // The batch is the invoice number that was typed into the receipt.
    pickNext(goods, QStringLiteral("FP1"));
    issue->Button_添加->click();
    settle();
    ASSERT_EQ(issue->grid()->Rows(), 2);
    typeCell(*issue->grid(), 1, "数量", QStringLiteral("30"));
    boxes.answer(MessageBoxService::Yes);
    issue->Button_保存->click();
    settle();
    EXPECT_FALSE(issue);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("出库单据保存成功！"));
    // The issue takes its 30 on saving, without an approval: 100 - 30 = 70.
    EXPECT_EQ(stockOf(mainStore), QStringLiteral("FP1|70"));
    stepLogged("issue", Texts({"退出重登", "登录仓库管理系统"}));

    // A transfer to the second store.
    clickTile(3, "库存调拨");
    QPointer<TransferWindow> transfer = openWindow<TransferWindow>(TransferWindow::kWindowName);
    ASSERT_TRUE(transfer);
    choose(transfer->CB_仓库, QStringLiteral("一号库"));
    choose(transfer->CB_收货仓, QStringLiteral("二号库"));
    pickNext(goods, QStringLiteral("FP1"));
    transfer->Button_添加->click();
    settle();
    ASSERT_EQ(transfer->grid()->Rows(), 2);
    typeCell(*transfer->grid(), 1, "数量", QStringLiteral("20"));
    boxes.answer(MessageBoxService::Yes);
    transfer->Button_保存->click();
    settle();
    EXPECT_FALSE(transfer);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("调拨单据保存成功！"));
    // The transfer moves 20 at once, so the two stores together still hold 70 and the batch keeps
    // its name in the second.
    EXPECT_EQ(stockOf(mainStore), QStringLiteral("FP1|50"));
    EXPECT_EQ(stockOf(sideStore), QStringLiteral("FP1|20"));
    stepLogged("transfer", {});

    // The count finds two packs missing.
    clickTile(3, "库存盘点");
    QPointer<StocktakingWindow> count = openWindow<StocktakingWindow>(StocktakingWindow::kWindowName);
    ASSERT_TRUE(count);
    QEvent activate(QEvent::WindowActivate);
    // Sent by hand, as in logInAs. sendEvent does not take the event over, so the same object
    // serves the asset windows further down.
    QApplication::sendEvent(count, &activate);
    choose(count->Cb_仓库, QStringLiteral("一号库"));
    count->Button_查询->click();
    settle();
    FlexGrid& counted = *count->grid();
    const int paperRow = counted.FindRow(goods, 1, LineColumn(counted, QStringLiteral("物品编号")));
    ASSERT_GE(paperRow, 1);
    // The books say 50, so a count of 48 is a shortage of 2. The list of movements later shows it
    // as 盘点 with the quantity 2.
    counted.setTextMatrix(paperRow, LineColumn(counted, QStringLiteral("盘点数量")), QStringLiteral("48"));
    // The result window opens inside the click on 保存, so its handler comes first. The handler in
    // turn queues the Yes before it presses the window's own save button.
    windows.onModal(QStringLiteral("StocktakingResultWindow"), [this](Window& w) {
        boxes.answer(MessageBoxService::Yes);
        static_cast<StocktakingResultWindow&>(w).Button_保存->click();
    });
    count->Button_保存->click();
    settle();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("盘点单据保存成功！"));
    EXPECT_EQ(stockOf(mainStore), QStringLiteral("FP1|48"));
    // The number is taken from the database because the log row must carry it. The day has one
    // document of this type, so exactly one row may come back.
    const QStringList countNo = column(QStringLiteral("SELECT 编号 FROM 库单信息 WHERE 单据类型 = 6"));
    ASSERT_EQ(countNo.size(), 1);
    stepLogged("stocktaking", QStringList{QStringLiteral("保存盘点") + countNo[0]});
    count->close();
    settle();

    // The stock status lists both stores; the goods' movements open from it.
    clickTile(3, "库存状况");
    auto* status = openWindow<StockStatusWindow>(StockStatusWindow::kWindowName);
    ASSERT_TRUE(status);
    QStringList listed;
    int statusRow = -1;
    const ReportRecordset& records = status->report()->records();
    for (int r = 0; r < records.recordCount(); ++r) {
        // The quantity goes through Decimal4 so that it compares as plain text such as "20". A
        // value that cannot be read counts as zero and fails the comparison below.
        listed << records.value(r, QStringLiteral("物品编号")).toString() + u'|'
                + Decimal4::fromDb(records.value(r, QStringLiteral("数量"))).value_or(Decimal4()).text();
        // Both stores have a row for the paper and the last one is kept. Either would do, since
        // the movements are asked for the goods and come back for both stores.
        if (records.value(r, QStringLiteral("物品编号")).toString() == goods)
            statusRow = r;
    }
    listed.sort();
    EXPECT_EQ(listed, (QStringList{goods + QStringLiteral("|20"), goods + QStringLiteral("|48")}));
    ASSERT_GE(statusRow, 0);
    QStringList movements;
    windows.onModal(QStringLiteral("GoodsMovementQueryDialog"), [&](Window& w) {
        static_cast<GoodsMovementQueryDialog&>(w).Button_查询->click();
        settle();
        auto* list = openWindow<GoodsMovementWindow>(GoodsMovementWindow::kWindowName);
        // A failed assertion here leaves only the handler; the movements then stay empty and the
        // comparison below fails as well.
        ASSERT_TRUE(list);
        const ReportRecordset& moved = list->report()->records();
        for (int r = 0; r < moved.recordCount(); ++r)
            movements << QStringList{moved.value(r, QStringLiteral("方式")).toString(),
                                     moved.value(r, QStringLiteral("仓库名称")).toString(),
                                     Decimal4::fromDb(moved.value(r, QStringLiteral("数量"))).value_or(Decimal4()).text()}
                             .join(u'|');
    });
    // The viewer's signal is sent directly with the record's index instead of a mouse click on the
    // drawn page.
    emit status->viewer()->contentCellDblClick(statusRow, 0);
    settle();
    movements.sort();  // all of one second: their order among themselves is not fixed
    // The transfer appears twice, once for each store, and the quantities carry no sign: a row
    // does not show whether goods came or went.
    EXPECT_EQ(movements, Texts({"盘点|一号库|2", "调拨单|一号库|20", "调拨单|二号库|20", "采购入库|一号库|100",
                                "领用|一号库|30"}));
    stepLogged("stock status and movements", Texts({"查看了库存状况", "查看物品流动明细:复印纸"}));

    // The issue list is exported, then the issue reversed from it.
    QStringList openedFiles;
    // Exported files are noted instead of being opened. The handler refers to a local list, so the
    // previous one is kept and put back after the last export.
    const auto previousOpen = ReportOutput::setOpenFileHandler([&openedFiles](const QString& path) { openedFiles << path; });
    clickTile(4, "单据查询");
    auto* query = openWindow<DocumentQueryDialog>(DocumentQueryDialog::kWindowName);
    ASSERT_TRUE(query);
    query->CB_单据类型->setCurrentIndex(query->CB_单据类型->findData(qint64(DOC_GROUP_ISSUES)));
    query->Button_查询->click();
    settle();
    auto* list = openWindow<DocumentQueryWindow>(DocumentQueryWindow::kWindowName);
    ASSERT_TRUE(list);
    const int issueRow = list->grid()->FindRow(issueNo, 1, 1);
    ASSERT_GE(issueRow, 1);
    // The reversal below acts on the current row, so the issue has to be selected first.
    list->grid()->setRow(issueRow);
    AssetMainWindow::toolbarButton(list->工具条1, QStringLiteral("打印列表"))->click();
    ASSERT_EQ(openedFiles, QStringList{folder.file(QStringLiteral("单据查询.xlsx"))});
    EXPECT_TRUE(XlsxCells(openedFiles[0]).values().contains(issueNo));
    boxes.answer(MessageBoxService::Yes);
    list->menuAction(QStringLiteral("单据反冲"))->trigger();
    settle();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("所选单据反冲成功，相应物料库存被恢复。"));
    // The reversal gives the 30 back on top of the counted 48.
    EXPECT_EQ(stockOf(mainStore), QStringLiteral("FP1|78"));
    const QDate today = QDate::currentDate();
    // The log row names the dialog's untouched period, from the first of the month to today. On
    // the 17th it therefore runs from day 01 to day 17.
    const QString period = QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(" 至 ") + today.toString(QStringLiteral("yyyy-MM-dd"));
    // The only new row is that of the query; neither the export nor the reversal adds one.
    stepLogged("reversal", QStringList{QStringLiteral("查看所有仓库出库单据单据:") + period});
    list->close();
    settle();

    // The document summary printed to PDF from its preview, and exported.
    const QString pdf = folder.file(QStringLiteral("单据汇总.pdf"));
    // Stands in for the preview window: it writes the report it is given straight to a PDF, whose
    // text is read back below.
    const auto previousPreview = ReportOutput::setPreviewHandler([&pdf](Report& report, QWidget*) {
        QString error;
        EXPECT_TRUE(ReportOutput::exportPdf(report, pdf, &error)) << error.toStdString();
    });
    // The list still holds the export of the document query, and the check below wants the
    // summary's file alone.
    openedFiles.clear();
    clickTile(4, "单据汇总");
    auto* summary = openWindow<DocumentSummaryWindow>(DocumentSummaryWindow::kWindowName);
    ASSERT_TRUE(summary);
    summary->Cbutton_查询->click();
    settle();
    summary->Cbutton_打印->click();
    summary->Cbutton_导出->click();
    settle();
    // Both handlers refer to locals of this test and are put back as soon as printing and
    // exporting are done, before those locals can go.
    ReportOutput::setPreviewHandler(previousPreview);
    ReportOutput::setOpenFileHandler(previousOpen);
    // One row per type of the day's effective documents; the reversed issue is gone.
    const QString printed = PdfText(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("采购入库单")) && printed.contains(QStringLiteral("盘点单"))) << printed.toStdString();
    ASSERT_EQ(openedFiles, QStringList{folder.file(QStringLiteral("单据汇总.xlsx"))});
    QStringList exported = XlsxCells(openedFiles[0]).values();
    EXPECT_TRUE(exported.contains(QStringLiteral("采购入库单")) && exported.contains(QStringLiteral("调拨单"))
                && exported.contains(QStringLiteral("盘点单")));
    // The day's only document of this type was the reversed issue, so the type must not appear at
    // all.
    EXPECT_FALSE(exported.contains(QStringLiteral("其它出库单")));
    stepLogged("document summary", Texts({"单据总汇查询"}));
    summary->close();
    settle();

    // A report module lists the receipt.
    QStringList reported;
    // The window comes from the loaded module and this test includes no class for it, so its grid
    // and button are found by object name.
    windows.onModal(QStringLiteral("InboundDetailWindow"), [&](Window& w) {
        auto* grid = w.findChild<FlexGrid*>(QStringLiteral("grid"));
        ASSERT_TRUE(grid);
        w.findChild<PictureButton*>(QStringLiteral("Button_查询"))->click();
        // Every cell is collected, so the receipt's number is found whichever column holds it.
        for (int r = 1; r < grid->Rows(); ++r)
            for (int c = 0; c < grid->Cols(); ++c)
                reported << grid->TextMatrix(r, c);
    });
    chooseMenuItem(QStringLiteral("入库报表"), QStringLiteral("物品入库明细表"));
    EXPECT_TRUE(reported.contains(receiptNo));
    stepLogged("report module", Texts({"查看物品入库明细"}));

    // In the asset mode 张三 registers a printer, lends it and takes it back.
    relogInAs(clerk, false);
    // logInAs opens no window in the asset mode, so the asset window is opened here.
    ASSERT_TRUE(OpenWindow(QStringLiteral("AssetMainWindow")));
    auto* assets = openWindow<AssetMainWindow>(AssetMainWindow::kWindowName);
    ASSERT_TRUE(assets);
    QApplication::sendEvent(assets, &activate);
    stepLogged("asset login", Texts({"退出重登", "登录固定资产管理系统"}));

    AssetMainWindow::toolbarButton(assets->工具条1, QStringLiteral("增加"))->click();
    settle();
    QPointer<AssetEditWindow> editor = openWindow<AssetEditWindow>("AssetEditWindow");
    ASSERT_TRUE(editor);
    QApplication::sendEvent(editor, &activate);
    // Read before saving closes the editor; the queries and the asset list are searched by it.
    const QString assetNo = editor->mainPage()->Edit_资产编号->text();
    editor->mainPage()->Button_选择物品->click();
    settle();
    auto* picker = openWindow<GoodsManagerWindow>(GoodsManagerWindow::kWindowName);
    ASSERT_TRUE(picker);
    // This picker is not modal, so it is worked directly after the click and not through pickNext.
    // No batch is given, so the double click on the goods row ends the choice.
    pickIn(*picker, assetGoods);
    settle();
    editor->mainPage()->Button_选择部门->click();
    settle();
    pickOrgUnit(purchasing);
    editor->mainPage()->Edit_数量->setText(QStringLiteral("1"));
    boxes.answer(MessageBoxService::Yes);
    editor->Button_保存->click();
    settle();
    EXPECT_FALSE(editor);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("固定资产保存成功。"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 物品编号, 使用部门编号 FROM 固定资产 WHERE 资产编号 = ?"), {assetNo}),
              QStringList{assetGoods + u'|' + purchasing});
    stepLogged("asset", Texts({"添加新的固定资产打印机"}));

    FlexGrid& assetList = *assets->资产列表;
    // The list is not refreshed by the test: the asset window has to show the new asset by itself
    // once the editor has saved.
    const int assetRow = assetList.FindRow(assetNo, 1, 1);
    ASSERT_GE(assetRow, 1) << "the new asset is not listed";
    // 借出 takes its asset from the current row.
    assetList.setRow(assetRow);
    AssetMainWindow::toolbarButton(assets->工具条1, QStringLiteral("借出"))->click();
    settle();
    QPointer<AssetLoanWindow> loan = openWindow<AssetLoanWindow>("AssetLoanWindow");
    ASSERT_TRUE(loan);
    loan->Button_选择人员->click();
    settle();
    pickEmployee(manager);
    loan->Edit_借出数量->setText(QStringLiteral("1"));
    loan->Button_保存->click();
    settle();
    EXPECT_FALSE(loan);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("固定资产借用申请成功,请等待上级的审核！"));
    // Only the person was picked; the department is that of 李四 as buildCompany entered him.
    EXPECT_EQ(rows(QStringLiteral("SELECT 借用人, 借用部门, 借用数量 FROM 资产借还信息 WHERE 资产编号 = ?"), {assetNo}),
              Texts({"李四|采购部|1"}));
    stepLogged("loan", Texts({"借出固定资产:打印机"}));

    AssetMainWindow::toolbarButton(assets->工具条1, QStringLiteral("归还"))->click();
    settle();
    auto* loans = openWindow<AssetLoanRecordsWindow>("AssetLoanRecordsWindow");
    ASSERT_TRUE(loans);
    // The heading and the single loan of the day. 归还 on the toolbar opens this list first, and the
    // return window opens from the loan selected in it.
    ASSERT_EQ(loans->grid()->Rows(), 2);
    loans->grid()->setRow(1);
    loans->Cbutton_归还->click();
    settle();
    QPointer<AssetReturnWindow> giveBack = openWindow<AssetReturnWindow>("AssetReturnWindow");
    ASSERT_TRUE(giveBack);
    giveBack->Button_选择人员1->click();
    settle();
    pickEmployee(clerk);
    giveBack->Edit_现还数量->setText(QStringLiteral("1"));
    giveBack->Button_保存->click();
    settle();
    EXPECT_FALSE(giveBack);
    // Quantity lent and quantity given back: the loan row stays and now shows the one printer as
    // returned.
    EXPECT_EQ(rows(QStringLiteral("SELECT 借用数量, 已还数量 FROM 资产借还信息 WHERE 资产编号 = ?"), {assetNo}),
              Texts({"1|1"}));
    // Two rows, because opening the list of loans is logged as well as the return itself.
    stepLogged("return", Texts({"查看借还记录", "归还固定资产:打印机"}));
}

SK_INSTANTIATE_BACKENDS(EndToEnd);

