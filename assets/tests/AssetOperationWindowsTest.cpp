/*
 * Runs the transfer, repair, loan, return, disposal and deletion windows from opening to saving,
 * and compares the resulting table rows, log events and message texts. The fixture supplies a
 * two-row asset list through gAssetListGrid, and the openers take their asset from its current
 * row, so a row is chosen before an operation is opened. Person and department pickers are
 * answered by calling the callback that the button click installed. Questions are answered in
 * advance, because the box is handled inside the click. After a save, settle() runs before a
 * QPointer is tested, to tell a window that closed from one that stayed.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

#include "access/EmployeePicker.h"
#include "assets/AssetDeleteWindow.h"
#include "assets/AssetDisposalWindow.h"
#include "assets/AssetLoanRecordsWindow.h"
#include "assets/AssetLoanWindow.h"
#include "assets/AssetRepairWindow.h"
#include "assets/AssetReturnWindow.h"
#include "assets/AssetTransferWindow.h"
#include "assets/tests/AssetOperationsFixture.h"
#include "core/WindowRegistry.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/WindowLoader.h"

namespace {

// The operation windows as the asset main window opens them: a list whose
// rows are A001 and A002, the openers registered, previews caught.
class AssetWindowsTest : public AssetOperationsTest {
protected:
    void SetUp() override
    {
        AssetOperationsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // QFile::copy does not create folders, so the target folder has to exist before the two
        // voucher definitions are copied into the test's own directory.
        QDir().mkpath(folder.file(QStringLiteral("Reports")));
        for (const char* name : {"借出凭证.json", "清理凭证.json"})
            QFile::copy(QStringLiteral(SK_SOURCE_DIR "/Reports/") + QString::fromUtf8(name),
                        folder.file(QStringLiteral("Reports/")) + QString::fromUtf8(name));
        RegisterAssetOperationWindows();
        // Both assets carry the name 打印机, so only the number in column 1 tells the rows apart.
        list = std::make_unique<FlexGrid>();
        list->setFormatString(QStringLiteral("|资产编号|资产名称"));
        list->AddItem(QStringLiteral("\tA001\t打印机"));
        list->AddItem(QStringLiteral("\tA002\t打印机"));
        // The global is only a borrowed pointer; the fixture owns the grid and must clear the
        // global before freeing it.
        gAssetListGrid = list.get();
        // Catches the report instead of showing it, and keeps the title, the record count and the
        // fields of the first record. The earlier handler is returned and kept for TearDown.
        previous = ReportOutput::setPreviewHandler([this](Report& report, QWidget*) {
            previewTitle = report.title();
            previewRecords = report.records().recordCount();
            // An empty report has no record 0 to read.
            if (previewRecords > 0)
                for (const QString& field : report.records().fieldNames())
                    preview[field] = report.records().value(0, field);
        });
    }

    void TearDown() override
    {
        // The handler captures this fixture, so it is put back before the fixture goes. The grid
        // itself is freed last, after the base teardown.
        ReportOutput::setPreviewHandler(previous);
        gAssetListGrid = nullptr;
        AssetOperationsTest::TearDown();
        list.reset();
    }

    void choose(int row)
    {
        // Sets the row the openers will read; 1 is A001 and 2 is A002.
        list->setRow(row);
    }

    // Opens through the registry under one name and looks the window up under another, since
    // opener and window class can differ. The result is null if the window did not open. The cast
    // is unchecked, so the type must fit the class name.
    template <typename W>
    W* openByName(const char* opener, const char* className)
    {
        OpenWindow(QString::fromUtf8(opener));
        settle();
        return static_cast<W*>(WindowLoader::findOpen(QString::fromUtf8(className)));
    }

    std::unique_ptr<FlexGrid> list;
    ReportOutput::PreviewHandler previous;
    QString previewTitle;
    // Stays at -1 if no preview was requested, which differs from a preview with 0 records.
    int previewRecords = -1;
    QHash<QString, QVariant> preview;
};

} // namespace

TEST_P(AssetWindowsTest, TransferWindowSavesThePickedReceiverAndDepartment)
{
    choose(1);
    QPointer<AssetTransferWindow> w = openByName<AssetTransferWindow>("OpenAssetTransfer", "AssetTransferWindow");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Edit_资产名称->text(), QStringLiteral("打印机"));
    EXPECT_EQ(w->Edit_使用人员->text(), QStringLiteral("李四"));
    EXPECT_EQ(w->CB_存放地点->currentText(), QStringLiteral("一号库"));
    // The click installs the callback; calling it plays the part of the user choosing a person.
    // The four values are employee number, name, department number and department name.
    w->Button_选择人员->click();
    ASSERT_TRUE(gEmployeePickCallback);
    gEmployeePickCallback({QStringLiteral("1000003"), QStringLiteral("李四"), QStringLiteral("30004"),
                           QStringLiteral("销售部")});
    // The same department again keeps the receiver; another one clears him.
    w->Button_选择部门1->click();
    gEmployeePickCallbackAlt({QStringLiteral("30004"), QStringLiteral("销售部")});
    EXPECT_EQ(w->Edit_转交人员->text(), QStringLiteral("李四"));
    // The second entry is 二号库, which is stored as place number 2 in the asset and by its name in
    // the log.
    w->CB_转入地点->setCurrentIndex(1);
    // An ideographic space followed by a normal one counts as no remark and ends up as NULL in the
    // log row.
    w->Edit_备注->setText(QStringLiteral("\u3000 "));
    w->Button_保存->click();
    settle();
    // The pointer has turned null, so the window was really destroyed and not just hidden.
    EXPECT_FALSE(w);
    EXPECT_EQ(boxes.texts(), Texts({"固定资产转移成功！"}));
    // Each row is joined with "|", so the expected text reads in the order of the selected
    // columns.
    EXPECT_EQ(rows(QStringLiteral("SELECT 使用部门编号, 存放地点编号, 使用人编号, 公司编号 FROM 固定资产 WHERE 资产编号 = 'A001'")),
              Texts({"30004|2|1000003|20002"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 接收人员, 现使用部门, 现存放地点, 备注 FROM 转移日志")),
              Texts({"李四|销售部|二号库|NULL"}));
    EXPECT_EQ(logEvents(), Texts({"转移固定资产:打印机"}));
    // A finished transfer leaves no asset number behind for a later one.
    EXPECT_TRUE(gTransferAssetNo.isEmpty());
}

TEST_P(AssetWindowsTest, TransferWithoutDepartmentIsRefusedAndTheWindowStays)
{
    choose(1);
    QPointer<AssetTransferWindow> w = openByName<AssetTransferWindow>("OpenAssetTransfer", "AssetTransferWindow");
    ASSERT_TRUE(w);
    w->Button_选择部门1->click();
    gEmployeePickCallbackAlt({QStringLiteral("30002"), QStringLiteral("技术部")});
    w->Button_选择部门1->click();
    w->Edit_转入部门->clear();
    // The field keeps data in its tag as well as its text; both are emptied so that no trace of
    // the earlier pick is left.
    w->Edit_转入部门->setProperty("tag", QString());
    w->Button_保存->click();
    settle();
    EXPECT_TRUE(w);
    EXPECT_EQ(boxes.texts(), Texts({"请设定管理部门！！"}));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 转移日志")), Texts({"0"}));
}

// A remark the log row cannot store is named after the window's own text;
// the window stays with what was typed, and nothing is written.
TEST_P(AssetWindowsTest, TransferWithARemarkItCannotStoreNamesTheFieldAndTheWindowStays)
{
    // A snapshot of both assets, compared again at the end to show that the refused log row also
    // left the asset itself unchanged.
    const QStringList before = rows(QStringLiteral("SELECT 资产编号, 使用部门编号 FROM 固定资产 ORDER BY 资产编号"));
    choose(1);
    QPointer<AssetTransferWindow> w = openByName<AssetTransferWindow>("OpenAssetTransfer", "AssetTransferWindow");
    ASSERT_TRUE(w);
    w->Button_选择部门1->click();
    gEmployeePickCallbackAlt({QStringLiteral("30004"), QStringLiteral("销售部")});
    // QString may hold a NUL between other characters, so the field can contain text that the save
    // has to refuse.
    const QString nul = QStringLiteral("甲") + QChar(0) + QStringLiteral("乙");
    w->Edit_备注->setText(nul);
    w->Button_保存->click();
    settle();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Edit_备注->text(), nul);
    EXPECT_EQ(boxes.texts(), Texts({"保存转移日志出错！\n备注中含有空字符(NUL),不能保存"}));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 转移日志")), Texts({"0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 资产编号, 使用部门编号 FROM 固定资产 ORDER BY 资产编号")), before);
}

TEST_P(AssetWindowsTest, RepairWindowKeepsItsAssetWhenOpenedForAnother)
{
    choose(1);
    OpenAssetRepair();
    settle();
    QPointer<AssetRepairWindow> w =
        static_cast<AssetRepairWindow*>(WindowLoader::findOpen(QStringLiteral("AssetRepairWindow")));
    ASSERT_TRUE(w);
    choose(2);
    // The second request finds the repair window already open: the same window comes back and
    // still shows A001, although the list now stands on A002.
    OpenAssetRepair();
    settle();
    EXPECT_EQ(WindowLoader::findOpen(QStringLiteral("AssetRepairWindow")), w.data());
    EXPECT_EQ(w->Edit_资产编号->text(), QStringLiteral("A001"));
    EXPECT_EQ(w->Edit_使用部门->text(), QStringLiteral("财务部"));
    w->Edit_修理费用->setText(QStringLiteral("80"));
    // A name typed by hand and not picked is not stored: the saved row has NULL as 申请人.
    w->Edit_申请人->setText(QStringLiteral("手写的人"));
    boxes.answer(MessageBoxService::Yes);
    w->Button_保存->click();
    settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(boxes.texts(), Texts({"是否确定本次维修信息？", "维修信息保存成功。"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 资产编号, 修理费用, 申请人, 部门编号 FROM 维修信息")), Texts({"A001|80|NULL|30001"}));
    EXPECT_EQ(logEvents(), Texts({"维修固定资产:打印机"}));
}

TEST_P(AssetWindowsTest, RepairCostThatIsNoNumberIsNamedAndNothingWritten)
{
    choose(1);
    OpenAssetRepair();
    settle();
    QPointer<AssetRepairWindow> w =
        static_cast<AssetRepairWindow*>(WindowLoader::findOpen(QStringLiteral("AssetRepairWindow")));
    ASSERT_TRUE(w);
    // Named with the reason before the question; the window keeps the text.
    for (const char* cost : {"abc", "1e20"}) {
        w->Edit_修理费用->setText(QString::fromUtf8(cost));
        w->Button_保存->click();
        settle();
        EXPECT_TRUE(w);
        EXPECT_EQ(w->Edit_修理费用->text(), QString::fromUtf8(cost));
    }
    // Two texts for two clicks: "abc" is no number, while 1e20 is one but too large. The
    // confirmation question did not appear in either case.
    EXPECT_EQ(boxes.texts(), Texts({"修理费用不是数字", "修理费用超出范围"}));
    EXPECT_EQ(boxes.shown().back().flags, MessageBoxService::Warning);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 维修信息")), Texts({"0"}));
    EXPECT_TRUE(logEvents().isEmpty());

    // Thousands as people write them are stored as the number.
    w->Edit_修理费用->setText(QStringLiteral("1,000"));
    // Queued only now, since the refused attempts above do not reach the question and use no
    // answer.
    boxes.answer(MessageBoxService::Yes);
    w->Button_保存->click();
    settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(column(QStringLiteral("SELECT 修理费用 FROM 维修信息")), Texts({"1000"}));
}

TEST_P(AssetWindowsTest, LoanVoucherShowsTheWindowsFieldsBeforeSaving)
{
    choose(1);
    QPointer<AssetLoanWindow> w = openByName<AssetLoanWindow>("OpenAssetLoan", "AssetLoanWindow");
    ASSERT_TRUE(w);
    w->Button_选择人员->click();
    gEmployeePickCallback({QStringLiteral("1000003"), QStringLiteral("李四"), QStringLiteral("30004"),
                           QStringLiteral("销售部")});
    w->Edit_借出数量->setText(QStringLiteral("3"));
    // The voucher is built from what the form holds at this moment, so it works before anything is
    // saved; the count below confirms that no loan row exists yet.
    w->Button_打印凭证->click();
    EXPECT_EQ(previewTitle, QStringLiteral("固定资产借出凭证"));
    ASSERT_EQ(previewRecords, 1);
    EXPECT_EQ(preview.value(QStringLiteral("资产编号")).toString(), QStringLiteral("A001"));
    EXPECT_EQ(preview.value(QStringLiteral("借用人")).toString(), QStringLiteral("李四"));
    EXPECT_EQ(preview.value(QStringLiteral("借用部门")).toString(), QStringLiteral("销售部"));
    // The lending department comes from asset A001, the borrowing one from the person just picked.
    EXPECT_EQ(preview.value(QStringLiteral("借出部门")).toString(), QStringLiteral("财务部"));
    EXPECT_EQ(preview.value(QStringLiteral("借用数量")).toString(), QStringLiteral("3"));
    EXPECT_EQ(preview.value(QStringLiteral("填表人")).toString(), QStringLiteral("管理员"));
    // No planned return date was entered, and the report receives a null rather than some default
    // date.
    EXPECT_TRUE(preview.value(QStringLiteral("拟还日期")).isNull());
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 资产借还信息")), Texts({"0"}));

    // A second opening keeps the loan being written.
    choose(2);
    OpenAssetLoan();
    EXPECT_EQ(boxes.texts(), Texts({"正在填写借用单,请处理完后再操作!"}));
    // The refused second opening must not replace the number with A002, or the save below would
    // record the wrong asset.
    EXPECT_EQ(gLoanAssetNo, QStringLiteral("A001"));
    w->Button_保存->click();
    settle();
    EXPECT_FALSE(w);
    // Only the last text is compared because the refusal of the second opening is already in the
    // list.
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("固定资产借用申请成功,请等待上级的审核！"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 资产编号, 借出部门, 借出人, 借用部门, 借用数量, 借用人 FROM 资产借还信息")),
              Texts({"A001|财务部|李四|销售部|3|李四"}));
}

TEST_P(AssetWindowsTest, DisposalVoucherPreviewsTheFormAndTheDisposalRemovesTheRow)
{
    choose(2);
    QPointer<AssetDisposalWindow> w = openByName<AssetDisposalWindow>("OpenAssetDisposal", "AssetDisposalWindow");
    ASSERT_TRUE(w);
    w->Button_打印凭证->click();
    EXPECT_EQ(previewTitle, QStringLiteral("固定资产清理凭证"));
    EXPECT_EQ(previewRecords, 1);

    // Each click stops at the first thing missing: first the person, then the method, and only
    // with both filled in does the question appear.
    w->Button_清理->click();
    w->Edit_清理人员->setText(QStringLiteral("张三"));
    w->Button_清理->click();
    w->CB_清理方式->setEditText(QStringLiteral("捐赠"));
    boxes.answer(MessageBoxService::No);
    w->Button_清理->click();
    // Answering No leaves the asset in state 0 and the window open for another try.
    EXPECT_EQ(stateOf(QStringLiteral("A002")), QStringLiteral("0"));
    // The list was grouped meanwhile: the row is found by its number.
    list->AddItem(QStringLiteral("\tA003\t复印机"), 1);
    boxes.answer(MessageBoxService::Yes);
    w->Button_清理->click();
    settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(boxes.texts(), Texts({"请选择清理人员!", "请选择/输入清理方式!", "将清理固定资产:打印机,是否继续?",
                                    "将清理固定资产:打印机,是否继续?"}));
    // The disposal moves the asset from state 0 to 3.
    EXPECT_EQ(stateOf(QStringLiteral("A002")), QStringLiteral("3"));
    // The test does not type a reason; 旧备注 is what the form already held for this asset.
    EXPECT_EQ(rows(QStringLiteral("SELECT 资产编号, 清理方式, 清理人员, 清理原因 FROM 清理日志")),
              Texts({"A002|捐赠|张三|旧备注"}));
    EXPECT_EQ(logEvents(), Texts({"清理固定资产:打印机"}));
    // The inserted A003 took row 1, which moved A001 to row 2 and A002 to row 3. Removing the row
    // remembered from the opening, 2, would have deleted A001 from the list.
    QStringList left;
    for (int row = 1; row < list->Rows(); ++row)
        left << list->TextMatrix(row, 1);
    EXPECT_EQ(left, Texts({"A003", "A001"}));
}

TEST_P(AssetWindowsTest, LoanRecordsOpenWithTheOpenLoansAndRefuseAReturnedOne)
{
    // L1 has 5 lent and nothing returned; L2 has all 5 returned and is marked as closed.
    addLoan(QStringLiteral("L1"), 5);
    addLoan(QStringLiteral("L2"), 5, 5, 1);
    QPointer<AssetLoanRecordsWindow> w =
        openByName<AssetLoanRecordsWindow>("AssetLoanRecordsWindow", "AssetLoanRecordsWindow");
    ASSERT_TRUE(w);
    EXPECT_EQ(logEvents(), Texts({"查看借还记录"}));
    // The caption row plus L1: the window starts with open loans only, and L2 appears after 查询全部.
    ASSERT_EQ(w->grid()->Rows(), 2);
    EXPECT_EQ(w->grid()->TextMatrix(1, 1), QStringLiteral("L1"));
    w->Cbutton_查询全部->click();
    ASSERT_EQ(w->grid()->Rows(), 3);
    // The order of the two loans is not assumed. L2 is in row 1 or 2, and 3 minus that row gives
    // the row of L1.
    const int returned = w->grid()->TextMatrix(1, 1) == QStringLiteral("L2") ? 1 : 2;
    w->grid()->setRow(returned);
    w->Cbutton_归还->click();
    EXPECT_EQ(boxes.texts(), Texts({"该资产已经归还!"}));
    // The refusal comes before the return window is opened, not inside it.
    EXPECT_FALSE(WindowLoader::findOpen(QStringLiteral("AssetReturnWindow")));
    w->grid()->setRow(3 - returned);
    w->Cbutton_归还->click();
    settle();
    EXPECT_TRUE(WindowLoader::findOpen(QStringLiteral("AssetReturnWindow")));
    EXPECT_EQ(gReturnLoanNo, QStringLiteral("L1"));
}

// The return window opened from the records window for each loan, filled
// and saved: what the loan still has open decides, the texts are the
// window's own, and a refused return leaves the loan and the log untouched.
TEST_P(AssetWindowsTest, ReturnWindowSavesWhatTheLoanStillHasOpen)
{
    const char* const failed = "保存归还信息出错,请重试!如再次出现,请记录本次操作与管理人员联系.谢谢";
    struct Case {
        const char* name;
        // An empty value is stored as NULL, which stands for nothing returned yet.
        QVariant returnedBefore;
        const char* quantity;
        bool pickReturner;     // 张三 through the picker, else the borrower 李四 as loaded
        bool closedMeanwhile;  // another user returns the loan while the window is open
        const char* message;
        bool windowStays;
        const char* loanAfter;  // 已还数量|是否归还|归还人|归还日期
        const char* logRow;     // 借据编号|资产编号|归还数量|归还人|验收人|操作员|归还日期, nullptr for none
    };
    // Each loan is for 5 pieces. With 1 returned, 2.5 more makes 3.5 and the loan stays open; 3
    // and 2 make 5 and close it; 3 and 2.5 would make 5.5, so that save is refused.
    const Case cases[] = {
        {"whole loan, picked returner", {}, "5", true, false, "归还资产成功！", false,
         "5|1|张三|2026-12-10 00:00:00", "L1|A001|5|张三|管理员|管理员|2026-12-10 00:00:00"},
        {"part of the loan", 1, "2.5", false, false, "归还资产成功！", false, "3.5|0|李四|2026-12-10 00:00:00",
         "L2|A001|2.5|李四|管理员|管理员|2026-12-10 00:00:00"},
        {"the rest closes it", 3, "2", false, false, "归还资产成功！", false, "5|1|李四|2026-12-10 00:00:00",
         "L3|A001|2|李四|管理员|管理员|2026-12-10 00:00:00"},
        {"more than is open", 3, "2.5", false, false, failed, true, "3|0|NULL|NULL", nullptr},
        {"returned meanwhile", {}, "5", false, true, "该资产已经归还,本操作自动撤销！", false, "NULL|1|NULL|NULL",
         nullptr},
        {"nothing", {}, "0", false, false, "归还数量为0,请重新设定!", true, "NULL|0|NULL|NULL", nullptr},
        {"no number", {}, "abc", false, false, "归还数量为0,请重新设定!", true, "NULL|0|NULL|NULL", nullptr},
    };
    // Numbers the loans L1 to L7 in table order; the second loop starts again from 0 so that each
    // case meets its own loan.
    int n = 0;
    for (const Case& c : cases)
        addLoan(QStringLiteral("L%1").arg(++n), 5, c.returnedBefore);
    QPointer<AssetLoanRecordsWindow> records =
        openByName<AssetLoanRecordsWindow>("AssetLoanRecordsWindow", "AssetLoanRecordsWindow");
    ASSERT_TRUE(records);
    n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString loanNo = QStringLiteral("L%1").arg(++n);
        // Queried afresh for each case, because the saves change the loans and the closed ones
        // must be listed too.
        records->Cbutton_查询全部->click();
        for (int row = 1; row < records->grid()->Rows(); ++row)
            if (records->grid()->TextMatrix(row, 1) == loanNo)
                records->grid()->setRow(row);
        // If the loan was not found, the current row would still be an older one and the return
        // would go to the wrong loan.
        ASSERT_EQ(records->grid()->TextMatrix(records->grid()->Row(), 1), loanNo);
        records->Cbutton_归还->click();
        settle();
        QPointer<AssetReturnWindow> w =
            static_cast<AssetReturnWindow*>(WindowLoader::findOpen(QString::fromUtf8(AssetReturnWindow::kWindowName)));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->Edit_资产编号->text(), QStringLiteral("A001"));
        // The borrower is filled in as the returner and the current user as the inspector, which
        // is what the cases without a pick rely on.
        EXPECT_EQ(w->Edit_归还人员->text(), QStringLiteral("李四"));
        EXPECT_EQ(w->Edit_验收人员->text(), QStringLiteral("管理员"));
        if (c.pickReturner) {
            w->Button_选择人员->click();
            ASSERT_TRUE(gEmployeePickCallback);
            gEmployeePickCallback({QStringLiteral("1000002"), QStringLiteral("张三"), QStringLiteral("30004"),
                                   QStringLiteral("销售部")});
        }
        w->Edit_现还数量->setText(QString::fromUtf8(c.quantity));
        w->Trm_归还日期->setDate(QDate(2026, 12, 10));
        // Closes the loan behind the open window. The save therefore has to look at the stored
        // state, not at what the window loaded.
        if (c.closedMeanwhile)
            exec(QStringLiteral("UPDATE 资产借还信息 SET 是否归还 = 1 WHERE 编号 = ?"), {loanNo});
        const QStringList eventsBefore = logEvents();
        const size_t shownBefore = boxes.shown().size();
        w->Button_保存->click();
        settle();
        // Each save brings exactly one message, whether it succeeds or not.
        ASSERT_EQ(boxes.shown().size(), shownBefore + 1);
        const auto& shown = boxes.shown().back();
        EXPECT_EQ(shown.text, QString::fromUtf8(c.message));
        // Only a quantity of 0 is shown as a warning, and "abc" counts as 0. The failed save and
        // the cancelled one use the information style.
        EXPECT_EQ(shown.flags, QString::fromUtf8(c.message).startsWith(QStringLiteral("归还数量为0"))
                                   ? MessageBoxService::Warning
                                   : MessageBoxService::Information);
        EXPECT_EQ(static_cast<bool>(w), c.windowStays);
        EXPECT_EQ(rows(QStringLiteral("SELECT 已还数量, 是否归还, 归还人, 归还日期 FROM 资产借还信息 WHERE 编号 = ?"),
                       {loanNo}),
                  Texts({c.loanAfter}));
        const QStringList logged = rows(QStringLiteral("SELECT 借据编号, 资产编号, 归还数量, 归还人, 验收人, 操作员, 归还日期 "
                                                       "FROM 归还日志 WHERE 借据编号 = ?"),
                                        {loanNo});
        EXPECT_EQ(logged, c.logRow ? Texts({c.logRow}) : QStringList());
        QStringList expectedEvents = eventsBefore;
        // The event log grows only together with a row in 归还日志, so a refused return adds to
        // neither.
        if (c.logRow)
            expectedEvents << QStringLiteral("归还固定资产:打印机");
        EXPECT_EQ(logEvents(), expectedEvents);
        // A refused return leaves its window open; it is closed here so that the next loan gets a
        // window of its own.
        if (w) {
            w->close();
            settle();
        }
    }
    // Each recorded return drew its own number of the day.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // Three of the seven cases are recorded, so the numbers run from 001 to 003 without a gap. The
    // date in them is today's, not the return date entered in the window.
    EXPECT_EQ(column(QStringLiteral("SELECT 编号 FROM 归还日志 ORDER BY 编号")),
              QStringList({QStringLiteral("ZCGH") + day + QStringLiteral("001"),
                           QStringLiteral("ZCGH") + day + QStringLiteral("002"),
                           QStringLiteral("ZCGH") + day + QStringLiteral("003")}));
}

TEST_P(AssetWindowsTest, DeletionAsksThenEndsTheAssetAndRemovesItsRow)
{
    // The deletion window is modal and runs inside OpenAssetDeletion, so its whole script must be
    // registered before that call.
    windows.onModal(QStringLiteral("AssetDeleteWindow"), [this](Window& window) {
        auto& w = static_cast<AssetDeleteWindow&>(window);
        EXPECT_EQ(w.Edit_资产编号->text(), QStringLiteral("A002"));
        EXPECT_EQ(w.Edit_申请人->text(), QStringLiteral("管理员"));
        boxes.answer(MessageBoxService::No);
        w.Button_删除->click();
        EXPECT_EQ(stateOf(QStringLiteral("A002")), QStringLiteral("0"));
        // Disposed by another client meanwhile: nothing more to delete.
        exec("UPDATE 固定资产 SET 状态 = 3 WHERE 资产编号 = 'A002'");
        boxes.answer(MessageBoxService::Yes);
        w.Button_删除->click();
        // A deletion that fails keeps the window open, which allows the third attempt.
        EXPECT_FALSE(w.isClosing());
        // Puts the asset back into state 0, the state from which the deletion can succeed.
        exec("UPDATE 固定资产 SET 状态 = 0 WHERE 资产编号 = 'A002'");
        boxes.answer(MessageBoxService::Yes);
        w.Button_删除->click();
        EXPECT_TRUE(w.isClosing());
    });
    choose(2);
    OpenAssetDeletion();
    settle();
    EXPECT_EQ(windows.modalLoads(), QStringList{QStringLiteral("AssetDeleteWindow")});
    // Three questions for three clicks, with one error between: No ends quietly, the first Yes
    // meets state 3 and fails, and the second Yes deletes.
    EXPECT_EQ(boxes.texts(), Texts({"将删除固定资产:打印机,是否继续?", "将删除固定资产:打印机,是否继续?", "资产删除出错了!",
                                    "将删除固定资产:打印机,是否继续?"}));
    // A deleted asset stays in the table with state 2, distinct from the 3 of a disposed one.
    EXPECT_EQ(stateOf(QStringLiteral("A002")), QStringLiteral("2"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 资产编号, 资产名称, 操作人员, 删除原因 FROM 删除日志")), Texts({"A002|打印机|管理员|NULL"}));
    EXPECT_EQ(logEvents(), Texts({"删除固定资产:打印机"}));
    // What is left is the caption row and A001.
    EXPECT_EQ(list->Rows(), 2);
    EXPECT_EQ(list->TextMatrix(1, 1), QStringLiteral("A001"));
}

SK_INSTANTIATE_BACKENDS(AssetWindowsTest);
