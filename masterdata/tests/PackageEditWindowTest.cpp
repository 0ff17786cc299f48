/*
 * Works the package editor as a user would: open it, pick goods in the modal picker, type into the
 * contents grid, save. openEditor() chooses between add and modify through the global
 * gPackageEditItem, and pickMaterials() scripts the picker. Tests then compare the message boxes,
 * the grid and the rows of 商品信息 and 包裹信息, where a package and its contents have to be stored
 * together or not at all.
 */
#include "masterdata/PackageEditWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include "masterdata/GoodsManagerWindow.h"
#include "masterdata/tests/GoodsFixture.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/Decimal4.h"
#include "platform/testing/ScriptedWindows.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/WindowLoader.h"

namespace {

class PackageEditTest : public GoodsTest {
protected:
    // An empty code opens the editor for a new package, a code opens that package for modifying.
    // The global must be filled before the window opens, and settle() comes before the search by
    // name.
    PackageEditWindow* openEditor(const QString& code = {}, const QString& category = {})
    {
        gPackageEditItem.编号 = code;
        gPackageEditItem.上级 = {category, {}};
        OpenPackageEditWindow();
        settle();
        return static_cast<PackageEditWindow*>(WindowLoader::findOpen(QStringLiteral("PackageEditWindow")));
    }
    // "添加" in the editor: the goods picker opens modally and the user
    // double-clicks these goods, keeping it open between them.
    void pickMaterials(PackageEditWindow& w, const QStringList& codes)
    {
        // Local to this call, so modalLoads() below counts only the picker opened here. The
        // handler may capture by reference because it runs while this function is still active.
        ScriptedWindows windows;
        windows.onModal(QStringLiteral("GoodsManagerWindow"), [&](Window& picker) {
            auto& manager = static_cast<GoodsManagerWindow&>(picker);
            manager.Chk_不关闭->setChecked(true);
            for (const QString& code : codes)
                doubleClickRow(*manager.grid(), manager.grid()->FindRow(code, 1, 0));
        });
        w.超级按钮12->click();
        settle();
        EXPECT_EQ(windows.modalLoads(), QStringList{QStringLiteral("GoodsManagerWindow")});
    }
    // Fields are joined with | and a database null reads NULL, as in 13000011|2|NULL.
    QStringList contents(const QString& package)
    {
        return rows(QStringLiteral("SELECT 物品编号, 数量, 摘要 FROM 包裹信息 WHERE 包裹编号 = ? ORDER BY ID"), {package});
    }
};


} // namespace

TEST_P(PackageEditTest, MaterialsPickedAndEditedAreSavedWithThePackage)
{
    // A QPointer turns null when the window is destroyed, which is how the test sees below that 确认
    // closed it.
    QPointer<PackageEditWindow> w = openEditor({}, QStringLiteral("13000001"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("添加包裹"));
    pickMaterials(*w, {QStringLiteral("13000010"), QStringLiteral("13000011"), QStringLiteral("13000010")});
    FlexGrid& grid = *w->contentsGrid();
    // Row 0 is the header, so three rows mean two materials.
    ASSERT_EQ(grid.Rows(), 3);  // the second 扳手 is not added again
    grid.setTextMatrix(1, 4, QStringLiteral("2.5"));
    // Text without a leading number counts as 0, so this row is stored as 13000011|0. Its note was
    // not edited and comes from the picked goods.
    grid.setTextMatrix(2, 4, QStringLiteral("几个"));
    grid.setTextMatrix(1, 5, QStringLiteral("带套"));
    w->Edit_商品名称->setText(QStringLiteral("组合包"));
    w->Button_确认->click();
    settle();

    EXPECT_FALSE(w);
    EXPECT_EQ(boxes.texts(), Texts({"包裹添加成功。"}));
    // 简称 is filled by the save, not by the test: zhb are the pinyin initials of 组合包.
    const QStringList code = column(QStringLiteral("SELECT 编号 FROM 商品信息 WHERE 名称 = '组合包' AND 级别 = 2 "
                                                   "AND 上级 = '13000001' AND 简称 = 'zhb' AND 单价 = 0"));
    ASSERT_EQ(code.size(), 1);
    EXPECT_TRUE(code[0].startsWith(QStringLiteral("13")) && code[0].size() == 8);
    EXPECT_EQ(contents(code[0]), Texts({"13000010|2.5|带套", "13000011|0|螺丝钉备注"}));
    EXPECT_EQ(logEvents(), Texts({"添加新包裹:组合包"}));
}

TEST_P(PackageEditTest, FailedMaterialLeavesNothingAndTheWindowAddsAgain)
{
    // The insert of the contents fails after a valid package name was given, so the check of 商品信息
    // below shows that no package row is left without its materials.
    failOn(QStringLiteral("包裹信息"), QStringLiteral("INSERT"), QStringLiteral("材料已锁"));
    QPointer<PackageEditWindow> w = openEditor();
    pickMaterials(*w, {QStringLiteral("13000010")});
    w->Edit_商品名称->setText(QStringLiteral("组合包"));
    w->Button_保存并添加->click();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("添加材料失败:\r\n")));
    EXPECT_EQ(w->Edit_商品名称->text(), QStringLiteral("组合包"));
    // The code must stay empty after a failure, so that the next save is an add again and not a
    // modify of a package that was not stored.
    EXPECT_TRUE(gPackageEditItem.编号.isEmpty());
    EXPECT_TRUE(column(QStringLiteral("SELECT 编号 FROM 商品信息 WHERE 名称 = '组合包'")).isEmpty());

    allowAgain(QStringLiteral("包裹信息"));
    w->Button_保存并添加->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("包裹添加成功。"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("添加新商品"));
    EXPECT_TRUE(w->Edit_商品名称->text().isEmpty());
    EXPECT_EQ(w->contentsGrid()->Rows(), 2);  // the materials stay for the next package
    // Exactly one row: the failed attempt left nothing behind and the second was stored once.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 商品信息 WHERE 名称 = '组合包'")), Texts({"1"}));

    // An empty name is refused, not closed away.
    w->Button_确认->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("请输入包裹名称！"));
    EXPECT_TRUE(w && !w->isClosing());
}

// A quantity beyond what the column keeps, or one it would keep rounded, is
// refused by its row, on the add and on the modify, and nothing is stored;
// the leading number of a cell is still what is read ("12个" is 12).
TEST_P(PackageEditTest, QuantityThatCannotBeStoredAsTypedIsRefusedByItsRow)
{
    QPointer<PackageEditWindow> w = openEditor();
    pickMaterials(*w, {QStringLiteral("13000010"), QStringLiteral("13000011")});
    FlexGrid& grid = *w->contentsGrid();
    w->Edit_商品名称->setText(QStringLiteral("组合包"));
    // This row is valid and reads as 12, yet nothing is stored, because one bad row refuses the
    // whole save. Row numbers in the messages do not count the header.
    grid.setTextMatrix(1, 4, QStringLiteral("12个"));
    grid.setTextMatrix(2, 4, QStringLiteral("1e15"));
    w->Button_应用->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("添加材料失败:\r\n第2行数量超出范围"));
    EXPECT_TRUE(gPackageEditItem.编号.isEmpty());
    EXPECT_TRUE(column(QStringLiteral("SELECT 编号 FROM 商品信息 WHERE 名称 = '组合包'")).isEmpty());

    // Eleven digits before the point and four after it are accepted; -100000000000 below has
    // twelve and is refused.
    grid.setTextMatrix(2, 4, QStringLiteral("99999999999.9999"));
    w->Button_应用->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("包裹添加成功。"));
    // 应用 keeps the window open and leaves the new code in the global, so the next clicks on it
    // modify this package.
    const QString code = gPackageEditItem.编号;
    ASSERT_FALSE(code.isEmpty());
    // Every digit, as both backends keep them.
    const auto quantities = [this](const QString& package) {
        QStringList out;
        Recordset rs(&conn);
        EXPECT_TRUE(rs.open(QStringLiteral("SELECT 数量 FROM 包裹信息 WHERE 包裹编号 = ? ORDER BY ID"), {package}));
        // A quantity that cannot be read becomes -1 unit, which matches none of the expected
        // texts.
        for (; !rs.eof(); rs.moveNext())
            out << rs.decimal(0).value_or(Decimal4::fromUnits(-1)).exactText();
        return out;
    };
    EXPECT_EQ(quantities(code), Texts({"12", "99999999999.9999"}));
    const QStringList stored = contents(code);

    grid.setTextMatrix(1, 4, QStringLiteral("-100000000000"));
    w->Button_应用->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("添加材料失败:\r\n第1行数量超出范围"));
    EXPECT_EQ(contents(code), stored);

    // The leading number has five decimals and would be rounded to 0, so it is refused. The cell
    // must keep what was typed.
    grid.setTextMatrix(1, 4, QStringLiteral("0.00004个"));
    // Counted first, so that the assertion after the click proves exactly one new message.
    const qsizetype shown = boxes.texts().size();
    w->Button_应用->click();
    ASSERT_EQ(boxes.texts().size(), shown + 1);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("添加材料失败:\r\n第1行数量最多4位小数"));
    EXPECT_EQ(grid.TextMatrix(1, 4), QStringLiteral("0.00004个"));
    EXPECT_EQ(contents(code), stored);
}

TEST_P(PackageEditTest, ModifyReplacesTheContentsAndDropsVanishedGoods)
{
    // 13999999 has no row in 商品信息, so the grid leaves it out, and the save then removes it from
    // the table too.
    exec(QStringLiteral("INSERT INTO 包裹信息 (包裹编号, 物品编号, 数量) VALUES ('13000015', '13000010', 1), "
                        "('13000015', '13999999', 5), ('13000015', '13000011', 2)"));
    QPointer<PackageEditWindow> w = openEditor(QStringLiteral("13000015"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("修改包裹"));
    EXPECT_EQ(w->Edit_商品名称->text(), QStringLiteral("工具包"));
    FlexGrid& grid = *w->contentsGrid();
    EXPECT_EQ(shownColumn(grid, 0), Texts({"13000010", "13000011"}));
    // Removing row 1 moves 13000011 up to it, so the goods picked next land in row 2 and get the
    // quantity 6.
    grid.setRow(1);
    boxes.answer(MessageBoxService::Yes);
    w->超级按钮10->click();
    pickMaterials(*w, {QStringLiteral("13000012")});
    grid.setTextMatrix(2, 4, QStringLiteral("6"));
    w->Button_应用->click();

    EXPECT_EQ(boxes.texts(), Texts({"移除选中的商品吗?", "包裹修改成功。"}));
    EXPECT_EQ(contents(QStringLiteral("13000015")), Texts({"13000011|2|NULL", "13000012|6|电灯备注"}));
    EXPECT_EQ(logEvents(), Texts({"修改包裹工具包"}));

    // Only the package's own row is deleted here. Its contents stay in 包裹信息, and the refused save
    // must leave them as they are.
    exec(QStringLiteral("DELETE FROM 商品信息 WHERE 编号 = '13000015'"));
    w->Button_应用->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("包裹修改失败:\r\n该包裹已不存在。"));
    EXPECT_EQ(contents(QStringLiteral("13000015")), Texts({"13000011|2|NULL", "13000012|6|电灯备注"}));
}

// Contents of more digits than the grid shows (13) are saved again as they
// were loaded when the user changed nothing of them.
TEST_P(PackageEditTest, ModifyKeepsFourteenAndFifteenDigitContentsAsLoaded)
{
    // The quantities are bound as Decimal4 values, not written as literals: 1234567890.1234 has 14
    // digits and 99999999999.9999 has 15.
    exec(QStringLiteral("INSERT INTO 包裹信息 (包裹编号, 物品编号, 数量) VALUES ('13000015', '13000010', ?), "
                        "('13000015', '13000011', ?)"),
         {Decimal4::parseStrict(QStringLiteral("1234567890.1234"))->toDb(),
          Decimal4::parseStrict(QStringLiteral("99999999999.9999"))->toDb()});
    QPointer<PackageEditWindow> w = openEditor(QStringLiteral("13000015"));
    ASSERT_TRUE(w);
    w->Button_应用->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("包裹修改成功。"));
    EXPECT_EQ(exactRows(QStringLiteral("SELECT 物品编号, 数量 FROM 包裹信息 WHERE 包裹编号 = '13000015' ORDER BY 物品编号")),
              Texts({"13000010|1234567890.1234", "13000011|99999999999.9999"}));
}

TEST_P(PackageEditTest, OnlyQuantityAndNoteCellsCanBeEdited)
{
    QPointer<PackageEditWindow> w = openEditor();
    pickMaterials(*w, {QStringLiteral("13000010")});
    FlexGrid& grid = *w->contentsGrid();
    EXPECT_EQ(grid.rowTexts(0), Texts({"编号", "名称", "规格", "单位", "数量", "摘要"}));
    // Emits the grid's signal directly, without opening a cell editor. The editor window answers
    // through the cancel reference.
    auto refused = [&](int col) {
        bool cancel = false;
        emit grid.beforeEdit(1, col, cancel);
        return cancel;
    };
    EXPECT_TRUE(refused(0));
    EXPECT_TRUE(refused(3));
    EXPECT_FALSE(refused(4));
    EXPECT_FALSE(refused(5));
    // Answers are used in the order they are queued: No leaves the two rows, Yes leaves only the
    // header.
    boxes.answer(MessageBoxService::No);
    boxes.answer(MessageBoxService::Yes);
    w->超级按钮9->click();
    EXPECT_EQ(grid.Rows(), 2);
    w->超级按钮9->click();
    EXPECT_EQ(grid.Rows(), 1);
}

SK_INSTANTIATE_BACKENDS(PackageEditTest);
