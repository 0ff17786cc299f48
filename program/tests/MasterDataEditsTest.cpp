// Master-data edits do what the user asked and nothing more: names may
// repeat and are kept as typed, a rename rewrites no other table, a command
// without a chosen item changes nothing, and failure boxes carry the icon
// (or none) their window gives them.
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <functional>
#include <vector>

#include "masterdata/Categories.h"
#include "masterdata/CategoryDialogs.h"
#include "masterdata/CompanyListWindow.h"
#include "masterdata/Dictionaries.h"
#include "masterdata/DictionaryDialogs.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/NameDialog.h"
#include "masterdata/OrgUnitDialogs.h"
#include "masterdata/OrgUnits.h"
#include "masterdata/Partners.h"
#include "masterdata/tests/OrgDataFixture.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowLoader.h"
#include "assets/AssetMainWindow.h"
#include "core/GridOptions.h"
#include "shell/VisibleColumnsWindow.h"
#include "core/Globals.h"

namespace {

// Starts with one company, 20001, and one top-level goods category, 13000001, which the cases use
// as parents for departments and subcategories. Its helpers answer name dialogs and turn the last
// message box into one comparable text.
class MasterDataEdits : public OrgDataTest {
protected:
    void SetUp() override
    {
        OrgDataTest::SetUp();
        // The base SetUp may have skipped or failed, and returning from it doesn't stop this
        // function; the inserts need a working connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')");
        exec("INSERT INTO 商品信息 (编号, 名称, 级别, 上级) VALUES ('13000001', '五金', 0, '0')");
    }

    // Types the name into the next name dialog of the class and confirms.
    void confirmIn(const char* className, const QString& name)
    {
        // Call this before loading the window, since the handler has to be waiting when the dialog
        // comes up. The name is captured by value because the handler runs after this function has
        // returned. The cast is unchecked, so className must name a window derived from
        // NameDialog; the goods category dialog has its own edit field and gets its own handler
        // below.
        windows.onModal(QString::fromLatin1(className), [name](Window& w) {
            auto& dialog = static_cast<NameDialog&>(w);
            dialog.编辑框1->setText(name);
            dialog.按钮1->click();
        });
    }

    // The text and the flags of the last box shown.
    QString lastBox() const
    {
        // Calling back() on an empty list is undefined, so a marker text is returned and the
        // comparison fails readably.
        if (boxes.shown().empty())
            return QStringLiteral("<no box>");
        // Text and flags are joined by a slash: a box with flags 64, the information icon, ends in
        // "/64", and one without an icon ends in "/0".
        return QStringLiteral("%1/%2").arg(boxes.shown().back().text).arg(boxes.shown().back().flags);
    }
};

// The name goes into the failure trace; run holds the steps and their expectations.
struct Case {
    const char* name;
    std::function<void()> run;
};

} // namespace

TEST_P(MasterDataEdits, DoWhatWasAskedAndNothingMore)
{
    // The cases run in this order on one fixture, with SetUp done once before the first. A new
    // case should therefore use codes and names of its own, as 40101 and 40102 do below.
    const std::vector<Case> cases = {
        {"two partners of one name are both saved",
         [this] {
             PartnerRecord partner;
             partner.名称 = QStringLiteral("甲五金");
             EXPECT_TRUE(AddPartner(conn, partner).ok());
             EXPECT_TRUE(AddPartner(conn, partner).ok());
             EXPECT_EQ(column("SELECT 名称 FROM 供应商信息 WHERE 级别 = 1"), Texts({"甲五金", "甲五金"}));
         }},
        {"dictionaries, groups, companies, departments and categories repeat names",
         [this] {
             // The second pass repeats the same names under the same parents, so a uniqueness
             // check in any of the five adds would fail here.
             for (int i = 0; i < 2; ++i) {
                 EXPECT_TRUE(AddDictionaryEntryOf(conn, QStringLiteral("单位信息"), QStringLiteral("个")).ok());
                 EXPECT_TRUE(AddPartnerGroup(conn, QStringLiteral("华东"), QStringLiteral("0")).ok());
                 EXPECT_TRUE(AddCompany(conn, QStringLiteral("分公司")).ok());
                 EXPECT_TRUE(AddDepartment(conn, QStringLiteral("财务部"), QStringLiteral("20001")).ok());
                 EXPECT_TRUE(AddGoodsCategory(conn, QStringLiteral("螺丝"), QStringLiteral("13000001"), {},
                                              CategoryGrant::None, {})
                                 .ok());
             }
             // Counting proves that the second add made a new row; a result of ok alone could also
             // come from reusing the first. Counts are compared as text.
             EXPECT_EQ(column("SELECT COUNT(*) FROM 单位信息 WHERE 名称 = '个'"), Texts({"2"}));
             EXPECT_EQ(column("SELECT COUNT(*) FROM 供应商信息 WHERE 名称 = '华东'"), Texts({"2"}));
             EXPECT_EQ(column("SELECT COUNT(*) FROM 公司信息 WHERE 名称 = '分公司'"), Texts({"2"}));
             EXPECT_EQ(column("SELECT COUNT(*) FROM 部门信息 WHERE 名称 = '财务部'"), Texts({"2"}));
             EXPECT_EQ(column("SELECT COUNT(*) FROM 商品信息 WHERE 名称 = '螺丝'"), Texts({"2"}));
         }},
        {"a unit or job title rename leaves goods and employees untouched",
         [this] {
             exec("INSERT INTO 单位信息 (编号, 名称) VALUES ('40101', '箱')");
             // The goods row holds the unit by its name, not its code, so a rename could be
             // tempted to follow it here. The employee's job title below is held the same way.
             exec("INSERT INTO 商品信息 (编号, 名称, 级别, 上级, 单位) VALUES ('13000101', '螺母', 1, '13000001', '箱')");
             exec("INSERT INTO 职务信息 (编号, 名称) VALUES ('90101', '经理')");
             exec("UPDATE 员工信息 SET 职位 = '经理' WHERE 编号 = '1000001'");
             // The rename wants a callback that makes a text from two others; this one returns the
             // second, as the case checks no log.
             const auto log = [](const QString&, const QString& now) { return now; };
             ASSERT_TRUE(RenameDictionaryEntry(conn, QStringLiteral("单位信息"), QStringLiteral("40101"),
                                               QStringLiteral(" 盒 "), std::nullopt, log)
                             .ok());
             ASSERT_TRUE(RenameDictionaryEntry(conn, QStringLiteral("职务信息"), QStringLiteral("90101"),
                                               QStringLiteral("总经理"), std::nullopt, log)
                             .ok());
             EXPECT_EQ(column("SELECT 名称 FROM 单位信息 WHERE 编号 = '40101'"), Texts({" 盒 "}));  // as typed
             EXPECT_EQ(column("SELECT 单位 FROM 商品信息 WHERE 编号 = '13000101'"), Texts({"箱"}));
             EXPECT_EQ(column("SELECT 职位 FROM 员工信息 WHERE 编号 = '1000001'"), Texts({"经理"}));
         }},
        {"修改 with no company selected renames nothing",
         [this] {
             OpenCompanyListWindow();
             auto* list = openWindow<CompanyListWindow>(CompanyListWindow::kWindowName);
             ASSERT_TRUE(list);
             // The list has a current item as soon as it takes the focus; nothing is selected.
             list->超级列表框1->setCurrentItem(list->超级列表框1->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
             // NoUpdate moves the current item without selecting it, and this drops any selection
             // made on opening. A command that went by the current item would find the first
             // company and open its dialog.
             list->超级列表框1->clearSelection();
             list->Button_修改->click();
             // The rename dialog must not even load; the refusal comes as a box instead.
             EXPECT_TRUE(windows.modalLoads().isEmpty());
             EXPECT_EQ(lastBox(), QStringLiteral("请先选中要修改的店面项/64"));
             EXPECT_EQ(column("SELECT 名称 FROM 公司信息 WHERE 编号 = '20001'"), Texts({"总公司"}));
             list->forceClose();
         }},
        {"all columns unticked shows all columns after the next refresh",
         [this] {
             FlexGrid assets;
             assets.setFormatString(QStringLiteral("|资产编号|资产名称|型号|状态"));
             assets.setFixedCols(1);
             // The window is given no grid, so the global has to point at one before it loads. It
             // is cleared again after the modal call because the grid is a local of this case.
             gAssetListGrid = &assets;
             windows.onModal(QStringLiteral("VisibleColumnsWindow"), [](Window& w) {
                 auto& window = static_cast<VisibleColumnsWindow&>(w);
                 // Row 0 is the heading, so unticking starts at 1; the tick is the text in column
                 // 0, with "0" for off.
                 for (int row = 1; row < window.列表->Rows(); ++row)
                     window.列表->setTextMatrix(row, 0, QStringLiteral("0"));
                 // With saving ticked, the choice outlasts the window and can reach the second
                 // grid.
                 window.Chk_保存设置->setChecked(true);
                 window.按钮1->click();
             });
             WindowLoader::loadModal(new VisibleColumnsWindow);
             gAssetListGrid = nullptr;
             // A fresh grid has no hidden columns left over from the first, so what it shows comes
             // from the saved setting.
             FlexGrid refreshed;
             refreshed.setFormatString(QStringLiteral("|资产编号|资产名称|型号|状态"));
             refreshed.setFixedCols(1);
             ApplyVisibleColumnsSetting(refreshed);
             // The format string gives five columns: 0 is the fixed one without a caption, 1 to 3
             // are the asset columns and 4 is 状态. With everything unticked, 0 to 3 must be visible
             // and 4 must still be hidden.
             for (int col = 0; col < 4; ++col)
                 EXPECT_FALSE(refreshed.ColHidden(col)) << col;
             EXPECT_TRUE(refreshed.ColHidden(4)) << "状态 is never shown";
         }},
        {"failed adds show plain boxes, a failed rename the information icon",
         [this] {
             // Each entry names the table whose INSERT is made to fail, the steps that attempt it,
             // and the expected box as lastBox writes it.
             const struct {
                 const char* table;
                 std::function<void()> act;
                 const char* box;
             } failures[] = {
                 {"单位信息",
                  [this] {
                      confirmIn("UnitAddWindow", QStringLiteral("袋"));
                      WindowLoader::loadModal(new UnitAddWindow);
                  },
                  "新单位增加失败！请重试/0"},
                 {"公司信息",
                  [this] {
                      confirmIn("CompanyAddWindow", QStringLiteral("新公司"));
                      WindowLoader::loadModal(new CompanyAddWindow);
                  },
                  "公司增加失败！请重试/0"},
                 {"部门信息",
                  [this] {
                      // The parent travels in a global, which must be set before the window loads;
                      // the category entry below does the same.
                      gNewOrgUnitParent = 20001;
                      confirmIn("OrgUnitAddWindow", QStringLiteral("新部门"));
                      WindowLoader::loadModal(new OrgUnitAddWindow(nullptr));
                  },
                  "添加失败！请重试/0"},
                 {"商品信息",
                  [this] {
                      gNewCategoryParent = 13000001;
                      windows.onModal(QStringLiteral("GoodsCategoryAddWindow"), [](Window& w) {
                          auto& dialog = static_cast<GoodsCategoryAddWindow&>(w);
                          dialog.Edit_分类名->setText(QStringLiteral("新分类"));
                          dialog.按钮1->click();
                      });
                      WindowLoader::loadModal(new GoodsCategoryAddWindow(nullptr));
                  },
                  "分类增加失败！请重试/0"},
             };
             for (const auto& failure : failures) {
                 SCOPED_TRACE(failure.table);
                 failOn(QString::fromUtf8(failure.table), QStringLiteral("INSERT"), QStringLiteral("写入失败"));
                 failure.act();
                 // Lifted before the next entry, and needed for the 单位信息 insert after the loop,
                 // which would otherwise fail as well.
                 allowAgain(QString::fromUtf8(failure.table));
                 EXPECT_EQ(lastBox(), QString::fromUtf8(failure.box));
             }
             // The unit must exist before UPDATE is blocked, so that the rename fails on writing
             // and not for want of a row.
             exec("INSERT INTO 单位信息 (编号, 名称) VALUES ('40102', '桶')");
             gEditedUnitCode = QStringLiteral("40102");
             failOn(QStringLiteral("单位信息"), QStringLiteral("UPDATE"), QStringLiteral("写入失败"));
             confirmIn("UnitEditWindow", QStringLiteral("罐"));
             WindowLoader::loadModal(new UnitEditWindow);
             allowAgain(QStringLiteral("单位信息"));
             // The flags are what matters: 64 here against 0 for the four failed adds.
             EXPECT_EQ(lastBox(), QStringLiteral("单位修改失败！/64"));
         }},
        {"an empty prefix is NULL when added and empty text when edited",
         [this] {
             const WriteResult added = AddGoodsCategory(conn, QStringLiteral("前序"), QStringLiteral("0"), {},
                                                        CategoryGrant::None, {});
             ASSERT_TRUE(added.ok());
             // A database null reads as the text "NULL" here, which keeps it apart from the empty
             // text expected after the edit.
             EXPECT_EQ(rows("SELECT 规格 FROM 商品信息 WHERE 编号 = ?", {added.code}), Texts({"NULL"}));
             // The update takes the version loaded after the add. The ASSERT on it guards the
             // dereference below.
             const std::optional<CategoryVersion> loaded = LoadCategoryVersion(conn, added.code);
             ASSERT_TRUE(loaded);
             // The prefix is a plain space and a full-width one, U+3000. Both must be trimmed away
             // to leave empty text, unlike the unit name above, which keeps its spaces.
             ASSERT_TRUE(UpdateGoodsCategory(conn, added.code, QStringLiteral("前序"), QStringLiteral("0"),
                                             QStringLiteral(" \u3000"), *loaded)
                             .ok());
             EXPECT_EQ(rows("SELECT 规格 FROM 商品信息 WHERE 编号 = ?", {added.code}), Texts({""}));
         }},
    };
    // A failed ASSERT inside a case returns from its lambda only, so the remaining cases still
    // run, and the trace tells which one failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        settle();
    }
}

SK_INSTANTIATE_BACKENDS(MasterDataEdits);
