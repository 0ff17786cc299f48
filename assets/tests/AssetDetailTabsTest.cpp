// The detail tabs under the asset list: what each tab loads for the current
// asset, the pane height, and the in-place saves of accessories and custom
// information, which keep nothing and no state change when they fail.
#include <QBuffer>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "assets/AssetDetailTabs.h"
#include "assets/AssetSave.h"
#include "assets/Assets.h"
#include "assets/tests/AssetsFixture.h"
#include "core/ImageList.h"
#include "core/WindowRegistry.h"
#include "masterdata/GoodsCatalogue.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/Decimal4.h"
#include "platform/ui/WindowLoader.h"
#include "testsupport/GridClicks.h"

namespace {

// A1 (财务部) with one accessory, one repair, one transfer and the custom item
// 颜色 = 红; A2 with nothing. The global items are 颜色 and 重量.
class AssetDetailTabsTest : public AssetsTest {
protected:
    // A skip or fatal failure in the base SetUp returns only from that function, so it is checked
    // here before the database is used.
    void SetUp() override
    {
        AssetsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addAsset({.no = "A1"});
        addAsset({.no = "A2", .goods = "13000011"});
        // The row holds only the goods number; the name 办公桌 that the tab test expects has to be
        // looked up through it. The price 10 marks this row in the save tests.
        exec("INSERT INTO 附属设备 (编号, 主资产编号, 物品编号, 数量, 单价) VALUES ('FSZC0000000001', 'A1', '13000012', 1, 10)");
        // The applicant is stored as a code, and the repair tab is expected to show the name 管理员
        // for it.
        exec("INSERT INTO 维修信息 (资产编号, 修理日期, 修理原因, 申请人) VALUES ('A1', '2024-03-01 00:00:00', '坏了', "
             "'1000001')");
        exec("INSERT INTO 转移日志 (资产编号, 原使用部门, 现使用部门, 操作时间) VALUES ('A1', '财务部', '技术部', "
             "'2024-03-02 10:00:00')");
        exec("INSERT INTO 全局定义 (编号, 名称) VALUES ('ZDY0000001', '颜色'), ('ZDY0000002', '重量')");
        // Only 颜色 gets a value, so the custom tab starts with one filled row and one empty row,
        // 重量.
        exec("INSERT INTO 自定数据 (资产编号, 自定编号, 自定名称, 自定数据) VALUES ('A1', 'ZDY0000001', '颜色', '红')");
        // Windows are opened by name, so they have to be registered before OpenWindow.
        RegisterAssetMainWindow();
        RegisterAssetWindows();
        ASSERT_TRUE(OpenWindow(QStringLiteral("AssetMainWindow")));
        window = static_cast<AssetMainWindow*>(WindowLoader::findOpen(QStringLiteral("AssetMainWindow")));
        ASSERT_TRUE(window);
        // Sent by hand, so the tests do not depend on the platform giving the window focus.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(window, &activate);
    }

    void choose(const char* assetNo, int tab)
    {
        FlexGrid* list = window->资产列表;
        // Row 0 is the heading. An asset number that is not in the list leaves the current row as
        // it was.
        for (int row = 1; row < list->Rows(); ++row)
            if (list->TextMatrix(row, 1) == QString::fromUtf8(assetNo))
                list->setRow(row);
        window->资产信息夹->setCurrentIndex(tab);
        // QTabWidget signals only a change of index. Going from A2 to A1 on tab 6 changes none, so
        // the load is called directly.
        LoadAssetDetailTabs(tab);
    }

    int paneHeight() const { return window->资产信息夹->height(); }

    // The pending state of each row from top to bottom, without the heading. A row whose data was
    // never set reads as 0.
    static QList<int> states(const FlexGrid& grid)
    {
        QList<int> out;
        for (int row = 1; row < grid.Rows(); ++row)
            out << grid.RowData(row).toInt();
        return out;
    }

    // The price is passed as text so that a test can pick goods with a price that is not a number.
    // The quantity is 2 unless the test overwrites it.
    static GoodsPick pick(const char* price)
    {
        GoodsPick p;
        p.编号 = QStringLiteral("13000012");
        p.名称 = QStringLiteral("办公桌");
        p.单价 = QString::fromUtf8(price);
        p.数量 = QStringLiteral("2");
        return p;
    }

    AssetMainWindow* window = nullptr;
};
// The TEST_P bodies below run only through this instantiation, which supplies their parameter.
SK_INSTANTIATE_BACKENDS(AssetDetailTabsTest);

TEST_P(AssetDetailTabsTest, EachTabLoadsTheCurrentAssetAndThePaneFollows)
{
    choose("A1", 0);
    // Rows counts the heading, so 2 means one repair.
    ASSERT_EQ(gRepairGrid->Rows(), 2);
    EXPECT_EQ(gRepairGrid->TextMatrix(1, 1), QStringLiteral("坏了"));
    EXPECT_EQ(gRepairGrid->TextMatrix(1, 4), QStringLiteral("管理员"));
    EXPECT_EQ(paneHeight(), kDetailsExpanded);

    choose("A1", 4);  // 验收管理 has nothing to show
    EXPECT_EQ(paneHeight(), kDetailsCollapsed);

    // Follows the collapsed tab on purpose: the pane must grow again, not only shrink.
    choose("A1", 1);
    ASSERT_EQ(gAccessoryGrid->Rows(), 2);
    EXPECT_EQ(gAccessoryGrid->TextMatrix(1, 2), QStringLiteral("办公桌"));
    EXPECT_TRUE(gAccessoryGrid->ColHidden(0));
    EXPECT_EQ(paneHeight(), kDetailsExpanded);

    choose("A1", 5);
    ASSERT_EQ(gAssetTransferLogGrid->Rows(), 2);
    EXPECT_EQ(gAssetTransferLogGrid->TextMatrix(1, 5), QStringLiteral("技术部"));

    choose("A1", 7);
    ASSERT_EQ(gCustomInfoGrid->Rows(), 3);  // 颜色 with its value, 重量 empty
    EXPECT_TRUE(gCustomInfoGrid->ColHidden(0));

    // The accessory of A1 was loaded into this same grid earlier; only the heading may remain for
    // A2.
    choose("A2", 1);
    EXPECT_EQ(gAccessoryGrid->Rows(), 1);
    EXPECT_EQ(paneHeight(), kDetailsCollapsed);
}

TEST_P(AssetDetailTabsTest, OnlyADoubleClickOnADateCellOpensTheDateBox)
{
    choose("A1", 1);
    ASSERT_EQ(gAccessoryGrid->Rows(), 2);
    const int dateCol = 7;
    // Pins the column number to its heading, so a moved column fails here and not in the clicks
    // below.
    ASSERT_EQ(gAccessoryGrid->TextMatrix(0, dateCol), QStringLiteral("入帐日期"));
    // A date cell is current before the heading is clicked. Code that looked at the current cell
    // and not at the clicked one would open the box and fail the first check.
    gAccessoryGrid->Select(1, dateCol);

    DoubleClickGridRow(*gAccessoryGrid, 0, dateCol);
    EXPECT_TRUE(window->日期框1->isHidden()) << "a double click on the heading row";

    DoubleClickGridRow(*gAccessoryGrid, 1, dateCol);
    EXPECT_FALSE(window->日期框1->isHidden());
}

TEST_P(AssetDetailTabsTest, AccessorySaveWritesAllRowsOrNoneAndADatedRowIsUpdated)
{
    choose("A1", 1);
    // The valid price comes first. If rows were written one at a time and kept, the 12 would
    // remain after "abc" fails and the count below would be 2, not 1.
    OnAccessoryGoodsPicked(pick("12"));
    OnAccessoryGoodsPicked(pick("abc"));
    EXPECT_EQ(states(*gAccessoryGrid), (QList<int>{ASSET_ROW_UNCHANGED, ASSET_ROW_NEW, ASSET_ROW_NEW}));

    SaveAccessoryTab();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().at(0).startsWith(QStringLiteral("资产配件保存失败！错误信息:\r\n")));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 附属设备 WHERE 主资产编号 = 'A1'")), Texts({"1"}));
    // The picked rows must still count as new, or the next save would leave them out.
    EXPECT_EQ(states(*gAccessoryGrid), (QList<int>{ASSET_ROW_UNCHANGED, ASSET_ROW_NEW, ASSET_ROW_NEW}));

    // Row 1 is the loaded accessory, row 2 the pick at 12 and row 3 the one with "abc"; column 5
    // is the price.
    gAccessoryGrid->setTextMatrix(3, 5, QStringLiteral("13"));
    SaveAccessoryTab();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("保存成功!"));
    EXPECT_EQ(column(QStringLiteral("SELECT 单价 FROM 附属设备 WHERE 主资产编号 = 'A1' ORDER BY 单价")),
              Texts({"10", "12", "13"}));
    EXPECT_EQ(states(*gAccessoryGrid), (QList<int>{0, 0, 0}));

    // The loaded row dated through the date box is updated, not inserted again.
    gAccessoryGrid->Select(1, 7);
    // The date goes into the selected cell, so the Select above decides which row becomes
    // modified.
    window->CommitAccessoryDate(QDate(2024, 5, 6));
    EXPECT_EQ(gAccessoryGrid->RowData(1).toInt(), ASSET_ROW_MODIFIED);
    SaveAccessoryTab();
    EXPECT_EQ(rows(QStringLiteral("SELECT 编号, 入帐日期 FROM 附属设备 WHERE 编号 = 'FSZC0000000001'")).size(), 1);
    EXPECT_TRUE(column(QStringLiteral("SELECT 入帐日期 FROM 附属设备 WHERE 编号 = 'FSZC0000000001'"))
                    .at(0)
                    .startsWith(QStringLiteral("2024-05-06")));
    // Three is the loaded row plus the two picks; inserting the dated row again would give 4.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 附属设备 WHERE 主资产编号 = 'A1'")), Texts({"3"}));
}

// Accessories of more digits than the grid shows (13): a loaded row saved
// again for its new date keeps its price and quantity, a picked row stores
// them as picked.
TEST_P(AssetDetailTabsTest, AccessoryNumbersOfFourteenAndFifteenDigitsAreSavedWhole)
{
    for (const char* value : {"1234567890.1234", "99999999999.9999"}) {
        SCOPED_TRACE(value);
        const QString whole = QString::fromUtf8(value);
        // Brings the table back to the one loaded accessory, so the second value starts like the
        // first.
        exec("DELETE FROM 附属设备 WHERE 编号 <> 'FSZC0000000001'");
        // Parsed and bound as Decimal4, so the full digits are in the table before the grid loads
        // them: 10 + 4 for the first value, 11 + 4 for the second.
        exec("UPDATE 附属设备 SET 数量 = ?, 单价 = ? WHERE 编号 = 'FSZC0000000001'",
             {Decimal4::parseStrict(whole)->toDb(), Decimal4::parseStrict(whole)->toDb()});
        LoadAssetDetailTabs(0);
        choose("A1", 1);
        ASSERT_EQ(gAccessoryGrid->Rows(), 2);
        gAccessoryGrid->Select(1, 7);
        window->CommitAccessoryDate(QDate(2024, 5, 6));
        GoodsPick picked = pick(value);
        // pick sets only the price from its argument; the quantity needs the long value as well.
        picked.数量 = whole;
        OnAccessoryGoodsPicked(picked);
        SaveAccessoryTab();
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("保存成功!"));
        // The dated row and the picked row hold the same value in both columns, so the result does
        // not depend on which number the new row gets.
        EXPECT_EQ(exactRows(QStringLiteral("SELECT 数量, 单价 FROM 附属设备 WHERE 主资产编号 = 'A1' ORDER BY 编号")),
                  QStringList({whole + u'|' + whole, whole + u'|' + whole}));
    }
}

TEST_P(AssetDetailTabsTest, CustomSaveWritesAllRowsOrNoneAndAnEditedRowIsUpdated)
{
    choose("A1", 7);
    // These two numbers are not among the global items of SetUp, so each adds a row after 颜色 and
    // 重量.
    OnCustomItemPicked(QStringLiteral("ZDY0000003"), QStringLiteral("产地"), QStringLiteral("上海"));
    OnCustomItemPicked(QStringLiteral("ZDY0000004"), QStringLiteral("型号"), QStringLiteral("X1"));
    // The loaded 颜色 row edited: it becomes a change.
    const int colour = 1;
    ASSERT_EQ(gCustomInfoGrid->TextMatrix(colour, 1), QStringLiteral("颜色"));
    gCustomInfoGrid->setTextMatrix(colour, 2, QStringLiteral("蓝"));
    // The text was set by code, so the signal that ends a user's edit is sent by hand; the row
    // becomes modified through it.
    emit gCustomInfoGrid->afterEdit(colour, 2);
    const QList<int> pending = {ASSET_ROW_MODIFIED, ASSET_ROW_UNCHANGED, ASSET_ROW_NEW, ASSET_ROW_NEW};
    EXPECT_EQ(states(*gCustomInfoGrid), pending);

    // Only inserts fail, while the change of 颜色 is an update and is not blocked. Finding 红
    // afterwards shows that the update was not kept without the inserts.
    failOn(QStringLiteral("自定数据"), QStringLiteral("INSERT"), QStringLiteral("磁盘已满"));
    SaveCustomInfoTab();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().at(0).startsWith(QStringLiteral("自定义信息保存失败！错误信息:\r\n")));
    EXPECT_TRUE(boxes.texts().at(0).contains(QStringLiteral("磁盘已满")));
    EXPECT_EQ(rows(QStringLiteral("SELECT 自定编号, 自定数据 FROM 自定数据 ORDER BY 自定编号")),
              Texts({"ZDY0000001|红"}));
    // The same list as before the save: the edit and both picks stay pending for the second try.
    EXPECT_EQ(states(*gCustomInfoGrid), pending);

    allowAgain(QStringLiteral("自定数据"));
    SaveCustomInfoTab();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("保存成功!"));
    // Three rows, not four: 重量 was never edited, so the save writes nothing for it.
    EXPECT_EQ(rows(QStringLiteral("SELECT 自定编号, 自定数据 FROM 自定数据 ORDER BY 自定编号")),
              Texts({"ZDY0000001|蓝", "ZDY0000003|上海", "ZDY0000004|X1"}));
    EXPECT_EQ(states(*gCustomInfoGrid), (QList<int>{0, 0, 0, 0}));
}

// A tab in a custom value, or in a picked goods' name or remark, stays
// inside its cell, and the save stores the texts whole.
TEST_P(AssetDetailTabsTest, TabsInTextsAreStoredWhole)
{
    choose("A1", 7);
    // Two tabs in one value: had they split the cell, the text would not come back in one piece.
    OnCustomItemPicked(QStringLiteral("ZDY0000003"), QStringLiteral("型号"), QStringLiteral("甲\t乙\t丙"));
    SaveCustomInfoTab();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("保存成功!"));
    EXPECT_EQ(column(QStringLiteral("SELECT 自定数据 FROM 自定数据 WHERE 自定编号 = 'ZDY0000003'")), Texts({"甲\t乙\t丙"}));

    choose("A1", 1);
    GoodsPick goods = pick("12");
    // The name stands before the price in the grid, so a tab splitting it would push the later
    // cells to the right. The check below would then not find 12, 2 and the remark in their
    // places.
    goods.名称 = QStringLiteral("办公\t桌");
    goods.备注 = QStringLiteral("备注一\t备注二");
    OnAccessoryGoodsPicked(goods);
    SaveAccessoryTab();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("保存成功!"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 单价, 数量, 备注 FROM 附属设备 WHERE 主资产编号 = 'A1' AND 编号 <> 'FSZC0000000001'")),
              Texts({"12|2|备注一\t备注二"}));
}

TEST_P(AssetDetailTabsTest, DeletedAccessoryIsAskedForAndRemovedBySave)
{
    choose("A1", 1);
    gAccessoryGrid->setRow(1);
    // Queued before the call, because the question is asked and answered inside it.
    boxes.answer(MessageBoxService::Yes);
    DeleteAccessoryTabRow();
    EXPECT_EQ(boxes.texts(), Texts({"将删除选中的配件,是否继续?"}));
    // The row is hidden and not taken out, so it keeps its index, and the same row 1 can be
    // checked again after the save.
    EXPECT_TRUE(gAccessoryGrid->RowHidden(1));
    SaveAccessoryTab();
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 附属设备 WHERE 主资产编号 = 'A1'")), Texts({"0"}));
    EXPECT_TRUE(gAccessoryGrid->RowHidden(1));  // hidden until the tab reloads
}

// A picture of any shape is stretched to the whole 100 x 100 thumbnail, and a
// document shows its file type's 32 x 32 icon, as in the asset editor.
TEST_P(AssetDetailTabsTest, PicturesAndDocumentsGoThroughTheirImageLists)
{
    // Four times as wide as high: fitted with its proportions kept, it would fill only 100 x 25 in
    // the middle, about rows 37 to 62. The pixels checked at heights 1 and 98 lie outside that
    // band and are red only when the picture is stretched.
    QImage wide(200, 50, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(wide.save(&buffer, "PNG"));
    exec("INSERT INTO 图片信息 (图片编号, 资产编号, 图片说明, 图片数据) VALUES ('1200000001', 'A1', '正面', ?)", {png});
    exec("INSERT INTO 文档信息 (编号, 资产编号, 名称, 文档) VALUES ('1400000001', 'A1', '合同.doc', ?)",
         {QByteArray("doc")});

    choose("A1", 6);
    ASSERT_EQ(gAssetPictureList->count(), 1);
    const QIcon picture = gAssetPictureList->item(0)->icon();
    // Exactly one size, so the icon carries the thumbnail and not the 200 x 50 original.
    ASSERT_EQ(picture.availableSizes(), QList<QSize>{QSize(100, 100)});
    const QImage thumbnail = picture.pixmap(100, 100).toImage();
    EXPECT_EQ(thumbnail.pixelColor(1, 1), QColor(Qt::red)) << "the corner is picture, not border";
    EXPECT_EQ(thumbnail.pixelColor(50, 98), QColor(Qt::red));

    choose("A1", 2);
    ASSERT_EQ(gAssetDocumentList->count(), 1);
    EXPECT_EQ(gAssetDocumentList->item(0)->text(), QStringLiteral("合同.doc"));
    const QIcon document = gAssetDocumentList->item(0)->icon();
    ASSERT_EQ(document.availableSizes(), QList<QSize>{QSize(32, 32)});
    ImageList fileTypes;
    fileTypes.Attach(nullptr, 32, 32);
    // The expected icon is made for x.doc, which shares only the extension with 合同.doc. Both
    // images are converted to one format so that the comparison is about pixels and not storage.
    EXPECT_EQ(document.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
              fileTypes.image(fileTypes.AddFileTypeIcon(QStringLiteral("x.doc"))).convertToFormat(QImage::Format_ARGB32));

    // Refilled, not added to: the other asset shows nothing of the first.
    choose("A2", 6);
    EXPECT_EQ(gAssetPictureList->count(), 0);
    // Coming back must load the picture again, and just once.
    choose("A1", 6);
    EXPECT_EQ(gAssetPictureList->count(), 1);
}

} // namespace
