// Every date control of the windows is the checked date box: a date typed
// that is no real date stays as typed, and the window's own 保存 or 查询
// refuses it by name instead of saving or querying with another date. The
// windows are found in the sources, so that a window given a date box is
// walked or the walk fails.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>

#include "access/EmployeeManagerWindow.h"
#include "assets/AssetDisposalWindow.h"
#include "assets/AssetLoanWindow.h"
#include "assets/AssetMainCommands.h"
#include "assets/AssetOperations.h"
#include "assets/AssetReturnWindow.h"
#include "assets/AssetTransferWindow.h"
#include "core/WindowRegistry.h"
#include "movements/DocumentSummaryWindow.h"
#include "platform/testing/SourceFiles.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowLoader.h"
#include "program/tests/AssetWindowsFixture.h"
#include "testsupport/DateBoxWalk.h"

namespace {

struct WindowDates {
    const char* window;   // the class the window is found by
    const char* source;   // the file whose date boxes it shows
    const char* button;   // its own button that saves or queries
    std::vector<const char*> fields;  // the captions its date boxes give
    std::function<void()> open;        // none: opened by its class name
};

// Files that make date boxes for others and hold no window of their own.
const char* const kMakers[] = {
    "assets/AssetWindowParts.cpp",
    "movements/QueryWindowParts.cpp",
    "modules/common/ModuleWindow.cpp",
    "movements/MovementWindowFrame.cpp",
};

// Date boxes walked elsewhere, with where.
struct WalkedElsewhere {
    const char* source;
    const char* where;
};
const WalkedElsewhere kWalkedElsewhere[] = {
    {"stock/ReviewWindow.cpp", "ReviewWindowsTest: each review window with a stored document, through 审核"},
    {"modules/common/ReportWindow.cpp", "the module libraries' test (ReportWindowsTest)"},
    {"modules/common/SummaryViewerWindow.cpp", "the module libraries' test (ReportWindowsTest)"},
    {"assets/AssetEditMainPage.cpp", "AssetEditWindowTest: the editor's date fields open a date box over the field"},
    {"assets/AssetEditAccessoryPage.cpp", "AssetEditWindowTest: the accessory date box over a grid cell"},
    {"assets/AssetMainWindow.cpp", "AssetMainWindowTest: the accessory date box over a grid cell"},
};

class DateControls : public AssetWindowsTest {
protected:
    DateControls() : AssetWindowsTest("12$15$18$20$22$23$25$28$45") {}

    void SetUp() override
    {
        AssetWindowsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addLoan(QStringLiteral("L1"), 2);
    }

    std::vector<WindowDates> rows();
};

std::vector<WindowDates> DateControls::rows()
{
    const auto asset = [this](int row, void (*open)()) {
        return [this, row, open] {
            list->setRow(row);
            open();
        };
    };
    return {
        {"PurchaseReceiptWindow", "stock/StockEntryWindow.cpp", "保存", {"日期"}, {}},
        {"ProductionReceiptWindow", "stock/StockEntryWindow.cpp", "保存", {"日期", "生产日期"}, {}},
        {"SalesIssueWindow", "stock/StockEntryWindow.cpp", "保存", {"日期"}, {}},
        {"TransferWindow", "movements/TransferWindow.cpp", "保存", {"日期"}, {}},
        {"DamageWindow", "movements/DamageWindow.cpp", "保存", {"日期"}, {}},
        {"AssemblyWindow", "movements/AssemblyWindow.cpp", "保存", {"日期"}, {}},
        {"RequisitionWindow", "movements/RequisitionWindow.cpp", "保存", {"日期"}, {}},
        {"DocumentQueryDialog", "movements/DocumentQueryDialog.cpp", "查询", {"开始时间", "结束时间"}, {}},
        {"GoodsMovementQueryDialog", "movements/GoodsMovementQueryDialog.cpp", "查询", {"开始时间", "结束时间"}, {}},
        {"DocumentSummaryWindow", "movements/DocumentSummaryWindow.cpp", "查询", {"单据日期开始", "单据日期结束"},
         [] {
             OpenWindow(QStringLiteral("DocumentSummaryWindow"));
             settle();
             // The dates are typed once the summary is to be by document date.
             auto* w = openWindow<DocumentSummaryWindow>("DocumentSummaryWindow");
             ASSERT_NE(w, nullptr);
             w->Chk_单据日期->setChecked(true);
         }},
        {"AssetLogQueryWindow", "assets/AssetLogWindows.cpp", "查询", {"开始时间", "结束时间"}, {}},
        {"AssetLoanWindow", "assets/AssetLoanWindow.cpp", "保存", {"借出时间", "拟还日期"},
         [asset] {
             asset(1, OpenAssetLoan)();
             settle();
             // 拟还日期 is typed once the loan is to be returned by a date.
             auto* w = openWindow<AssetLoanWindow>(AssetLoanWindow::kWindowName);
             ASSERT_NE(w, nullptr);
             w->选择框1->setChecked(true);
         }},
        {"AssetReturnWindow", "assets/AssetReturnWindow.cpp", "保存", {"归还日期"},
         [] {
             gReturnLoanNo = QStringLiteral("L1");
             WindowLoader::loadModeless(new AssetReturnWindow);
         }},
        // The disposal date is today's, not typed.
        {"AssetDisposalWindow", "assets/AssetDisposalWindow.cpp", "清理", {}, asset(2, OpenAssetDisposal)},
        {"AssetRepairWindow", "assets/AssetRepairWindow.cpp", "保存", {"修理日期"}, asset(1, OpenAssetRepair)},
        {"AssetTransferWindow", "assets/AssetTransferWindow.cpp", "保存", {"转移日期"}, asset(1, OpenAssetTransfer)},
        {"AssetLoanRecordsWindow", "assets/AssetLoanRecordsWindow.cpp", "按时间查询", {"起始日期", "终止日期"}, {}},
        {"DepreciationWindow", "assets/DepreciationWindow.cpp", "查询", {"入账日期开始", "入账日期结束", "登记日期开始", "登记日期结束"}, {}},
        // The movements' review windows show the stored date only.
        {"TransferReviewWindow", "movements/TransferReviewWindow.cpp", "审核", {}, {}},
        {"AssemblyReviewWindow", "movements/AssemblyReviewWindow.cpp", "审核", {}, {}},
        {"DamageViewWindow", "movements/DamageViewWindow.cpp", "审核", {}, {}},
        {"EmployeeManagerWindow", "access/EmployeeManagerWindow.cpp", "保存", {"生日"},
         [] {
             OpenEmployeeManagerWindow();
             settle();
             auto* w = openWindow<EmployeeManagerWindow>(EmployeeManagerWindow::kWindowName);
             ASSERT_NE(w, nullptr);
             w->Button_新增->click();
             // The birthday is typed in the date box a click on the card's field opens.
             QTest::mouseClick(w->Edit_生日, Qt::LeftButton);
         }},
    };
}

// The program's files that make a date box: by DateBox itself or through a
// maker of date boxes named after them (AssetDateBox, QueryDateBox, a
// file's own dateBox, the movement windows' Fields::date).
QSet<QString> FilesWithDateBoxes()
{
    static const QRegularExpression makes(
        QStringLiteral(R"(new DateBox\(|\b\w*[Dd]ateBox\((?!\))|\bfields\.date\(|\.date\(QStringLiteral)"));
    QSet<QString> files;
    for (const SourceFile& source : ProgramSourceFiles(QStringLiteral(SK_SOURCE_DIR)))
        if (source.path.endsWith(QStringLiteral(".cpp")) && source.text.contains(makes))
            files << source.path;
    return files;
}

} // namespace

TEST_P(DateControls, EveryWindowsOwnButtonRefusesADateThatIsNoRealDate)
{
    QSet<QString> walked;
    for (const WindowDates& entry : rows()) {
        SCOPED_TRACE(entry.window);
        walked << QString::fromUtf8(entry.source);
        const QString name = QString::fromUtf8(entry.window);
        QStringList fields;
        const auto walk = [&](Window& w) { fields = WalkDateBoxes(w, QString::fromUtf8(entry.button), boxes); };
        // A dialog opened modally is walked while it is open.
        bool modal = false;
        windows.onModal(name, [&](Window& w) {
            modal = true;
            walk(w);
            if (WindowLoader::findOpen(name))
                w.forceClose();
        });
        if (entry.open)
            entry.open();
        else
            ASSERT_TRUE(OpenWindow(name));
        settle();
        if (!modal) {
            QPointer<Window> w = WindowLoader::findOpen(name);
            ASSERT_NE(w, nullptr);
            walk(*w);
            if (w)
                w->forceClose();
            settle();
        }
        QStringList expected;
        for (const char* field : entry.fields)
            expected << QString::fromUtf8(field);
        EXPECT_EQ(fields, expected);
    }

    for (const char* maker : kMakers)
        walked << QString::fromUtf8(maker);
    for (const WalkedElsewhere& other : kWalkedElsewhere)
        walked << QString::fromUtf8(other.source);
    QStringList unwalked = (FilesWithDateBoxes() - walked).values();
    unwalked.sort();
    EXPECT_EQ(unwalked, QStringList()) << "files that make date boxes no window of the walk shows";
}

SK_INSTANTIATE_BACKENDS(DateControls);
