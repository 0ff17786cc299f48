// The depreciation list: its filters over the view, the query button, the
// user's column layout and the fallback when that layout is damaged.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "assets/AssetDetailWindowRegistration.h"
#include "assets/DepreciationWindow.h"
#include "assets/tests/AssetsFixture.h"
#include "core/WindowRegistry.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/MasterDataRules.h"
#include "masterdata/MasterDataWindows.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/WindowLoader.h"

namespace {

// ZC01 registered today at 15:30 in 财务部 (category 电子设备), ZC02 ten days ago
// in 销售部 (category 电脑), ZC03 ten days ago in O'Neil组, a department whose
// name holds a quote.
class DepreciationWindowTest : public AssetsTest {
protected:
    // Each test starts from this state on its own backend. A skip or fatal assertion in the base
    // SetUp() only leaves that function, so the flags are tested here; without the check the
    // statements below would run on a fixture that was never set up.
    void SetUp() override
    {
        AssetsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // QFile::copy neither creates folders nor overwrites a file, so the folder has to exist
        // before the template is copied into it.
        QDir().mkpath(folder.file(QStringLiteral("Reports")));
        QFile::copy(QStringLiteral(SK_SOURCE_DIR "/Reports/Zhejiu.json"), DepreciationTemplatePath());
        // The doubled quote is SQL's escape inside a literal; the stored name has a single one,
        // O'Neil组.
        exec("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30005', 'O''Neil组', '20001')");
        addAsset({.no = "ZC01"});
        addAsset({.no = "ZC02", .goods = "13000011", .department = "30004", .company = "20002"});
        addAsset({.no = "ZC03", .department = "30005"});
        const QDate today = QDate::currentDate();
        // Digits and colons are not format letters for QDate::toString, so 15:30:00 is copied as
        // it stands and the column gets today's date with that time.
        exec("UPDATE 固定资产 SET 登记日期 = ? WHERE 资产编号 = 'ZC01'",
             {today.toString(QStringLiteral("yyyy-MM-dd 15:30:00"))});
        // ZC02 and ZC03 get the same two dates, so the date filters cannot tell them apart. The
        // entry date of ZC01 stays as addAsset() left it.
        exec("UPDATE 固定资产 SET 登记日期 = ?, 入帐日期 = ? WHERE 资产编号 <> 'ZC01'",
             {today.addDays(-10).toString(QStringLiteral("yyyy-MM-dd 09:00:00")),
              today.addDays(-10).toString(QStringLiteral("yyyy-MM-dd"))});
        RegisterAssetDetailWindows();
    }

    // Joins the filter directly to the view's name, so filter.sql must be either empty or a
    // complete clause with its own WHERE and leading space. Values travel separately in
    // filter.params. The ORDER BY fixes the row order, which the comparison with a QStringList
    // depends on.
    QStringList listed(const DepreciationFilterInput& input)
    {
        const AssetStatement filter = BuildDepreciationFilter(input);
        return assetNumbers(QStringLiteral("SELECT * FROM  折旧查询") + filter.sql + QStringLiteral(" ORDER BY 资产编号"),
                            filter.params);
    }

    // Opens the window by its registered name and then looks up the instance. The tests check the
    // pointer before they use it.
    DepreciationWindow* open()
    {
        OpenWindow(QStringLiteral("DepreciationWindow"));
        return openWindow<DepreciationWindow>("DepreciationWindow");
    }
};
// A TEST_P body runs only through an instantiation, so the tests below depend on this line.
SK_INSTANTIATE_BACKENDS(DepreciationWindowTest);

TEST_P(DepreciationWindowTest, FiltersBindDatesAndCodes)
{
    const QDate today = QDate::currentDate();
    DepreciationFilterInput byToday;
    byToday.byRegistration = true;
    // A range of one day, with both ends today. ZC01 is registered at 15:30, so it is found only
    // if the upper end takes in the whole day and not just its midnight.
    byToday.registeredFrom = byToday.registeredTo = today;
    DepreciationFilterInput byEntry;
    byEntry.byEntry = true;
    byEntry.entryFrom = byEntry.entryTo = today.addDays(-10);
    DepreciationFilterInput quoteDepartment;
    quoteDepartment.byDepartment = true;
    // Codes are passed as SQL literals, quotes included and separated by commas. The picker
    // callback in the next test delivers the same form.
    quoteDepartment.departmentCodes = QStringLiteral("'30005'");
    DepreciationFilterInput twoDepartments = quoteDepartment;
    twoDepartments.departmentCodes = QStringLiteral("'30001','30005'");
    DepreciationFilterInput category;
    category.byCategory = true;
    category.categoryCodes = QStringLiteral("'13000002'");
    DepreciationFilterInput noChoice;
    // Both boxes are ticked but no code is chosen. The expected result is the full list, not an
    // empty one.
    noChoice.byDepartment = noChoice.byCategory = true;
    DepreciationFilterInput notAList;
    notAList.byDepartment = true;
    notAList.departmentCodes = QStringLiteral("'30001') OR ('1'='1");
    // Keeps the two department codes and clears only the flag, which shows that codes count only
    // while their box is ticked.
    DepreciationFilterInput unticked = twoDepartments;
    unticked.byDepartment = false;

    const std::pair<DepreciationFilterInput, QStringList> cases[] = {
        {DepreciationFilterInput(), Texts({"ZC01", "ZC02", "ZC03"})},
        {byToday, Texts({"ZC01"})},  // registered at 15:30 of the last day
        {byEntry, Texts({"ZC02", "ZC03"})},
        {quoteDepartment, Texts({"ZC03"})},
        {twoDepartments, Texts({"ZC01", "ZC03"})},
        {category, Texts({"ZC02"})},
        {noChoice, Texts({"ZC01", "ZC02", "ZC03"})},
        {notAList, Texts({"ZC01", "ZC02", "ZC03"})},
        {unticked, Texts({"ZC01", "ZC02", "ZC03"})},
    };
    int i = 0;
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(listed(input), expected) << "case " << i++;
    // With nothing ticked the clause is empty, so listed() reads the whole view.
    EXPECT_TRUE(BuildDepreciationFilter(DepreciationFilterInput()).sql.isEmpty());
}

TEST_P(DepreciationWindowTest, QueryFiltersTheListAndPickersFillTheBoxes)
{
    DepreciationWindow* w = open();
    ASSERT_NE(w, nullptr);
    // The delivered layout lists every asset in use at once.
    EXPECT_EQ(w->DepreciationReport->records().recordCount(), 3);

    windows.onModal(QStringLiteral("CategoryTreePickerWindow"), [](Window&) {
        EXPECT_EQ(gCategoryPickMode, CATEGORY_PICK_ORG);
        gCategoryPickCallback(QStringLiteral("'30005'"), QStringLiteral("O'Neil组"));
    });
    RegisterMasterDataWindows();
    w->Button_选择部门->click();
    EXPECT_EQ(w->Edit_使用部门->text(), QStringLiteral("O'Neil组"));
    // The box holds two values: the text shows the department's name, while the tag carries the
    // quoted code in the form departmentCodes takes.
    EXPECT_EQ(BoxTag(w->Edit_使用部门), QStringLiteral("'30005'"));
    w->Chk_使用部门->setChecked(true);
    w->Cbutton_查询->click();
    // Checked before the count, so that a failed query is reported with its error text and not
    // merely as a wrong number of rows.
    EXPECT_TRUE(w->DepreciationViewer->errorText().isEmpty()) << w->DepreciationViewer->errorText().toStdString();
    ASSERT_EQ(w->DepreciationReport->records().recordCount(), 1);
    EXPECT_EQ(w->DepreciationReport->records().value(0, QStringLiteral("资产编号")).toString(), QStringLiteral("ZC03"));
    EXPECT_EQ(w->DepreciationReport->records().value(0, QStringLiteral("使用部门")).toString(), QStringLiteral("O'Neil组"));
    // One entry is expected although the list was loaded twice, on opening and by the click.
    EXPECT_EQ(logEvents(), Texts({"查看固定资产折旧"}));
}

TEST_P(DepreciationWindowTest, ChosenColumnsBecomeTheLayoutWithoutQueryAndADamagedOneFallsBack)
{
    DepreciationWindow* w = open();
    ASSERT_NE(w, nullptr);
    // The dates are left as the window set them. One record means that this range takes in ZC01,
    // registered today, and leaves out the two registered ten days ago.
    w->Chk_登记日期->setChecked(true);
    w->Cbutton_查询->click();
    ASSERT_EQ(w->DepreciationReport->records().recordCount(), 1);
    const QString filtered = w->DepreciationReport->querySql();

    // Queued before the click because the column dialog runs its own event loop inside click(),
    // which returns only once the dialog is closed. The timer fires in that loop, finds the
    // dialog, unticks the first column and accepts.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->findChild<QListWidget*>()->item(0)->setCheckState(Qt::Unchecked);  // 资产编号
        dialog->accept();
    });
    w->Cbutton_设置可视列->click();
    // The window keeps its filter; the file has no query.
    EXPECT_EQ(w->DepreciationReport->querySql(), filtered);
    EXPECT_EQ(w->DepreciationReport->records().recordCount(), 1);
    // Loads the file into a separate report, so the checks see what was written to disk and not
    // the state the window holds.
    Report saved;
    ASSERT_TRUE(saved.loadFromFile(DepreciationLayoutPath()));
    EXPECT_TRUE(saved.querySql().isEmpty());
    EXPECT_FALSE(saved.design().detail.columns.at(0).visible);
    w->close();
    settle();

    // The second opening reads the saved layout: the hidden column stays hidden, and without a
    // query in the file the list starts empty. The click then runs with no box ticked and finds
    // all three assets.
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->DepreciationReport->design().detail.columns.at(0).visible);
    EXPECT_EQ(w->DepreciationReport->records().recordCount(), 0);  // nothing until 查询
    w->Cbutton_查询->click();
    EXPECT_EQ(w->DepreciationReport->records().recordCount(), 3);
    w->close();
    settle();

    QFile damaged(DepreciationLayoutPath());
    // ReadWrite keeps the content, whereas WriteOnly alone would empty the file on opening.
    // Resizing to half then leaves a layout that breaks off in the middle.
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.resize(damaged.size() / 2);
    damaged.close();
    w = open();
    ASSERT_NE(w, nullptr);
    // Two signs of the delivered layout: the first column is visible again, and the records are
    // there without a click because that layout brings its own query.
    EXPECT_TRUE(w->DepreciationReport->design().detail.columns.at(0).visible);
    EXPECT_EQ(w->DepreciationReport->records().recordCount(), 3);
}

} // namespace
