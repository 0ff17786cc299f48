/*
 * Drives the asset editor and its helper dialogs through their real widgets and checks what
 * reaches the database, the message boxes and the log. The fixture seeds two assets and a list
 * grid, then swaps in a recording file opener. A test selects a list row, runs an opener, reaches
 * the editor with openEditor(), fills pages through showPage() and ends in save(). Answers for
 * message boxes, file dialogs and modal windows must be queued before the click that needs them.
 * The editor, the openers and the tests share globals such as gAssetListGrid, gEditedAssetNo and
 * the pick callbacks.
 */
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <memory>

#include "access/EmployeePicker.h"
#include "assets/AssetEditAccessoryPage.h"
#include "assets/AssetEditCustomPage.h"
#include "assets/AssetEditDocumentPage.h"
#include "assets/AssetEditMainPage.h"
#include "assets/AssetEditPicturePage.h"
#include "assets/AssetEditWindow.h"
#include "assets/AssetPictureWindow.h"
#include "assets/AssetSave.h"
#include "assets/CustomFieldWindows.h"
#include "assets/ScratchFiles.h"
#include "assets/tests/AssetsFixture.h"
#include "masterdata/GoodsCatalogue.h"
#include "masterdata/MasterDataGlobals.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/WindowLoader.h"
#include "assets/AssetMainWindow.h"
#include "core/WindowRegistry.h"

namespace {

// Encodes a one-colour picture of the given size in the named format. The size doubles as an
// identity: a test that stores several pictures tells them apart by their dimensions after reading
// them back.
QByteArray imageBytes(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The editor as the asset main window opens it, over a list whose rows are
// A1 (with one accessory) and A2; user 1000001 may modify and copy.
class AssetEditWindowTest : public AssetsTest {
protected:
    void SetUp() override
    {
        // The base fixture may skip or fail, and a return inside it does not leave this method.
        // The check that follows keeps the seeding below from running without a usable database.
        AssetsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("UPDATE 员工信息 SET 权限 = '11$12$24' WHERE 编号 = '1000001'");
        addAsset({.no = "A1", .department = "30003", .user = "1000003"});
        addAsset({.no = "A2"});
        // A1 starts with one stored accessory, so modifying it also has an accessory row to back
        // up, while a copy of A1 must start with none.
        exec("INSERT INTO 附属设备 (编号, 主资产编号, 物品编号, 数量, 单价) VALUES ('FSZC0000000001', 'A1', '13000011', 1, 5)");
        // These two definitions give the custom page two lines for any asset, even one without
        // stored values.
        exec("INSERT INTO 全局定义 (编号, 名称) VALUES ('ZDY0000001', '颜色'), ('ZDY0000002', '重量')");
        RegisterAssetWindows();
        // Row 0 is the header, so setRow(1) chooses A1, setRow(2) chooses A2 and setRow(0) means
        // that no asset is chosen.
        list = std::make_unique<FlexGrid>();
        list->setFormatString(QStringLiteral("|资产编号|资产名称"));
        list->AddItem(QStringLiteral("\tA1\t打印机"));
        list->AddItem(QStringLiteral("\tA2\t打印机"));
        // The global is a bare pointer; the fixture keeps ownership through list and must clear
        // the global before the grid is freed.
        gAssetListGrid = list.get();
        // Files that would be opened are only noted by path. The handler captures this fixture, so
        // it must be replaced before the fixture goes away.
        previousOpener = SetScratchOpenHandler([this](const QString& path) { openedFiles << path; });
    }

    void TearDown() override
    {
        // The order matters: the handler pointing into this fixture goes first, then the global
        // grid pointer, and the grid itself is freed only after the base teardown has finished.
        SetScratchOpenHandler(previousOpener);
        gAssetListGrid = nullptr;
        AssetsTest::TearDown();
        list.reset();
    }

    // Returns the open editor, or null when there is none, so callers assert on the result. To
    // modify or copy an asset, a test runs OpenAssetEditor or CopyAsset first and then calls this
    // to get hold of the editor.
    AssetEditWindow* openEditor(const char* opener = "AssetEditWindow")
    {
        OpenWindow(QString::fromUtf8(opener));
        auto* w = openWindow<AssetEditWindow>("AssetEditWindow");
        if (w) {
            // Sent by hand so that the editor gets its activation event even where the platform
            // does not activate windows during a test run.
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(w, &activate);
        }
        return w;
    }

    // A new asset of 研发组 with goods 打印机, quantity 2.
    static void fillNewAsset(AssetEditWindow& w)
    {
        // The fifth text is the unit price: 1500 with the quantity 2 set below makes the total of
        // 3000 that the first test expects.
        w.mainPage()->OnGoodsPicked({QStringLiteral("13000010"), QStringLiteral("打印机"), QStringLiteral("X1"), QStringLiteral("台"),
                         QStringLiteral("1500"), QStringLiteral("某厂"), {}, {}, {}});
        w.mainPage()->Edit_数量->setText(QStringLiteral("2"));
        w.mainPage()->OnDepartmentPicked(QStringLiteral("30003"), QStringLiteral("研发组"));
    }

    // Finds the tab by its caption, so the tests do not depend on tab order. A caption that
    // matches no tab leaves the current page showing, without a failure here.
    static void showPage(AssetEditWindow& w, const char* caption)
    {
        for (int i = 0; i < w.资产信息夹->count(); ++i)
            if (w.资产信息夹->tabText(i) == QString::fromUtf8(caption))
                w.资产信息夹->setCurrentIndex(i);
    }

    // Collects the state number kept as row data, leaving out the header. Two accessories added
    // but not yet stored read {1, 1}, which is how a test sees that a failed save left them
    // pending.
    static QList<int> rowStates(const FlexGrid& grid)
    {
        QList<int> states;
        for (int row = 1; row < grid.Rows(); ++row)
            states << grid.RowData(row).toInt();
        return states;
    }

    // Clicks 保存 and says yes to its question.
    void save(AssetEditWindow& w)
    {
        // The answer has to be queued before the click, because the question is asked while the
        // click is being handled. settle() then lets a closed editor be destroyed, so that a
        // QPointer to it reads null. Where no question is expected, tests click the button
        // directly instead.
        boxes.answer(MessageBoxService::Yes);
        w.Button_保存->click();
        settle();
    }

    // The text is placed straight after FROM, so callers may append a WHERE clause to the table
    // name.
    int count(const char* table) { return column(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromUtf8(table)).value(0).toInt(); }

    // Writes into the test's own folder and returns the full path. The QFile is closed on return,
    // which flushes the bytes before anyone reads them. EXPECT is used because ASSERT cannot
    // return from a function that has a result.
    QString writeFile(const char* name, const QByteArray& bytes)
    {
        const QString path = folder.file(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Owns the grid that gAssetListGrid points to while a test runs.
    std::unique_ptr<FlexGrid> list;
    ScratchOpenHandler previousOpener;
    // Paths handed to the opener, in the order they were opened.
    QStringList openedFiles;
};

} // namespace

// Fills all the pages of a new asset, then makes one writer after another fail. Each failed save
// must leave the database as it was and the editor's pending changes intact, so that the last
// save, with nothing broken, stores everything together.
TEST_P(AssetEditWindowTest, NewAssetWithEveryPartIsOneCommitAndEachFailingWriterLeavesNothing)
{
    // A QPointer turns null when the editor is destroyed, so testing it later shows whether a save
    // closed the window.
    QPointer<AssetEditWindow> w = openEditor();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("增加固定资产"));
    const QString number = w->mainPage()->Edit_资产编号->text();
    EXPECT_TRUE(number.startsWith(QStringLiteral("GDZC") + QDate::currentDate().toString(QStringLiteral("yyyy"))));
    fillNewAsset(*w);
    EXPECT_EQ(w->mainPage()->Edit_资产总值->text(), QStringLiteral("3000"));
    EXPECT_TRUE(w->mainPage()->Edit_规格->text().isEmpty());  // 规格 stays empty: a new asset does not copy the picked goods' model

    showPage(*w, "附属资产");
    // Two picks of the same goods at different prices must make two separate rows, which with the
    // header gives the 3 checked below.
    for (const char* price : {"20", "30"})
        w->accessoryPage()->OnAccessoryPicked({QStringLiteral("13000011"), QStringLiteral("笔记本"), {}, QStringLiteral("台"),
                              QString::fromUtf8(price), {}, {}, QStringLiteral("1"), QStringLiteral("备用")});
    FlexGrid& accessories = *w->accessoryPage()->grid();
    ASSERT_EQ(accessories.Rows(), 3);
    showPage(*w, "图片信息");
    // The last argument 1 adds a picture; 0, used in a later test, replaces the one in the
    // selected line.
    w->picturePage()->StorePendingPicture(imageBytes(8, 6, "JPEG"), QStringLiteral("正面"), 1);
    w->picturePage()->StorePendingPicture(imageBytes(8, 6, "JPEG"), QStringLiteral("背面"), 1);
    showPage(*w, "文档管理");
    const QString manual = writeFile("说明书.txt", "manual");
    files.answer(manual);
    w->documentPage()->AddAssetDocument();
    showPage(*w, "自定义信息");
    FlexGrid& custom = *w->customPage()->grid();
    ASSERT_EQ(custom.Rows(), 3);  // the two global items, empty
    const int colour = custom.FindRow(QStringLiteral("颜色"), 1, custom.ColIndex(QStringLiteral("项目名称")));
    // Setting the cell from code is not an edit by the user, so afterEdit is emitted by hand to
    // tell the page that the value changed.
    custom.setTextMatrix(colour, custom.ColIndex(QStringLiteral("项目内容")), QStringLiteral("黑"));
    emit custom.afterEdit(colour, custom.ColIndex(QStringLiteral("项目内容")));
    w->customPage()->AddCustomItemRow(QStringLiteral("ZDY0000009"), QStringLiteral("序列号"), QStringLiteral("S-1"));

    // The number already given to the first pending picture. Storing a row with this number
    // beforehand makes the picture writer collide with it.
    const QString planted = gAssetPictureChanges.at(0).图片编号;
    struct Failure {
        const char* name;
        std::function<void()> breakIt;
        std::function<void()> fixIt;
        // Only the start of the message is compared, since what follows can be the database's own
        // wording.
        const char* message;
    };
    // One entry per writer: picture, document, accessory and custom value. Each fixIt undoes its
    // breakIt, so the next entry fails for its own reason alone. The lambdas hold references to
    // locals and must not outlive this test.
    const std::vector<Failure> failures = {
        {"picture number taken", [&] { exec("INSERT INTO 图片信息 (图片编号, 资产编号) VALUES (?, 'A2')", {planted}); },
         [&] { exec("DELETE FROM 图片信息"); }, "固定资产图片添加失败！错误信息:\r\n"},
        {"document gone", [&] { QFile::rename(manual, manual + QStringLiteral(".x")); },
         [&] { QFile::rename(manual + QStringLiteral(".x"), manual); }, "固定资产文档保存失败！错误信息:\r\n说明书.txt"},
        {"price no number", [&] { accessories.setTextMatrix(2, 5, QStringLiteral("abc")); },
         [&] { accessories.setTextMatrix(2, 5, QStringLiteral("30")); }, "资产配件保存失败！错误信息:\r\n"},
        {"custom value stored", [&] { exec("INSERT INTO 自定数据 (资产编号, 自定编号) VALUES (?, 'ZDY0000009')", {number}); },
         [&] { exec("DELETE FROM 自定数据"); }, "自定义信息保存失败！错误信息:\r\n"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        f.breakIt();
        const qsizetype shown = boxes.texts().size();
        save(*w);
        ASSERT_TRUE(w);
        // Exactly two boxes per attempt: the question whether to save, and the error.
        ASSERT_EQ(boxes.texts().size(), shown + 2);
        EXPECT_TRUE(boxes.texts().last().startsWith(QString::fromUtf8(f.message))) << boxes.texts().last().toStdString();
        // The two seeded assets are left out, so any count above 0 would be a part of the new
        // asset that survived the failure.
        EXPECT_EQ(count("固定资产 WHERE 资产编号 NOT IN ('A1', 'A2')"), 0);
        EXPECT_EQ(count("附属设备 WHERE 主资产编号 <> 'A1'"), 0);
        EXPECT_EQ(count("文档信息"), 0);
        // Both rows must still count as unsaved. Had a failed attempt marked them as stored, the
        // next save would leave them out.
        EXPECT_EQ(rowStates(accessories), (QList<int>{1, 1}));
        EXPECT_EQ(gAssetPictureChanges.size(), 2);
        EXPECT_EQ(logEvents(), QStringList());
        f.fixIt();
    }

    // The same editor, after four refused attempts, now saves without anything being entered
    // again.
    save(*w);
    EXPECT_EQ(boxes.texts().mid(boxes.texts().size() - 2), Texts({"即将保存固定资产,是否继续?", "固定资产保存成功。"}));
    EXPECT_FALSE(w);
    EXPECT_EQ(rows(QStringLiteral("SELECT 物品编号, 资产数量, 资产总价, 使用部门编号, 公司编号, 供应商 FROM 固定资产 "
                                  "WHERE 资产编号 = ?"),
                   {number}),
              Texts({"13000010|2|3000|30003|20001|某厂"}));
    EXPECT_EQ(count("附属设备 WHERE 主资产编号 <> 'A1'"), 2);
    EXPECT_EQ(column(QStringLiteral("SELECT 图片说明 FROM 图片信息 ORDER BY 图片说明")), Texts({"正面", "背面"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 名称, 文档 FROM 文档信息")), Texts({"说明书.txt|manual"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 自定编号, 自定名称, 自定数据 FROM 自定数据 ORDER BY 自定编号")),
              Texts({"ZDY0000001|颜色|黑", "ZDY0000009|序列号|S-1"}));
    // A single log row also shows that the failed attempts logged nothing.
    EXPECT_EQ(logEvents(), Texts({"添加新的固定资产打印机"}));
    EXPECT_TRUE(gAssetPictureChanges.isEmpty());
}

// A tab typed into a custom item's value, or held by a picked goods' name or
// remark, stays inside its cell: the texts are stored whole and the columns
// after them keep their own values.
TEST_P(AssetEditWindowTest, TabsInTextsAreStoredWhole)
{
    QPointer<AssetEditWindow> w = openEditor();
    ASSERT_TRUE(w);
    const QString number = w->mainPage()->Edit_资产编号->text();
    fillNewAsset(*w);
    showPage(*w, "附属资产");
    // If the tab in the name split the cell, the later columns would shift; the price 20 and
    // quantity 1 read back below show that they did not.
    w->accessoryPage()->OnAccessoryPicked({QStringLiteral("13000011"), QStringLiteral("笔\t记本"), {}, QStringLiteral("台"),
                                           QStringLiteral("20"), {}, {}, QStringLiteral("1"), QStringLiteral("备注一\t备注二")});
    showPage(*w, "自定义信息");
    // The handler must be in place before the button is clicked, since a modal dialog holds up the
    // click until it closes.
    windows.onModal(QStringLiteral("AssetCustomItemWindow"), [](Window& window) {
        auto& item = static_cast<AssetCustomItemWindow&>(window);
        item.Edit_项目名称->setText(QStringLiteral("序列号"));
        item.Edit_项目内容->insertPlainText(QStringLiteral("型号A"));
        // A real key press rather than inserted text: it checks that the value box takes Tab as a
        // character instead of moving the focus on.
        QTest::keyClick(item.Edit_项目内容, Qt::Key_Tab);
        item.Edit_项目内容->insertPlainText(QStringLiteral("序列号12345"));
        item.Button_确认->click();
    });
    w->customPage()->超级按钮18->click();
    save(*w);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("固定资产保存成功。"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 单价, 数量, 备注 FROM 附属设备 WHERE 主资产编号 = ?"), {number}),
              Texts({"20|1|备注一\t备注二"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 自定名称, 自定数据 FROM 自定数据 WHERE 资产编号 = ?"), {number}),
              Texts({"序列号|型号A\t序列号12345"}));
}

// Opens A1 for modification, tries to open a second asset over it, saves once without a change and
// once with one. Only the changed save may ask, back up and log.
TEST_P(AssetEditWindowTest, ModificationIsLockedBackedUpAndAnUnchangedSaveDoesNothing)
{
    list->setRow(1);
    OpenWindow(QStringLiteral("OpenAssetEditor"));
    QPointer<AssetEditWindow> w = openEditor();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("查看/修改资产信息"));
    EXPECT_EQ(w->mainPage()->Edit_资产编号->text(), QStringLiteral("A1"));
    EXPECT_TRUE(w->mainPage()->Edit_资产编号->isReadOnly());
    // When modifying, the department and storage place cannot be changed from here, which the
    // hidden button and disabled box show.
    EXPECT_TRUE(w->mainPage()->Button_选择部门->isHidden());
    EXPECT_FALSE(w->mainPage()->CB_存放地点->isEnabled());
    EXPECT_EQ(w->mainPage()->Edit_使用人员->text(), QStringLiteral("李四"));
    EXPECT_EQ(w->mainPage()->CB_来源->currentText(), QStringLiteral("购入"));

    // A second opener keeps the first asset.
    list->setRow(2);
    OpenWindow(QStringLiteral("OpenAssetEditor"));
    EXPECT_EQ(boxes.texts(), Texts({"正在修改或添加固定资产,请处理完后再操作!"}));
    OpenWindow(QStringLiteral("CopyAsset"));
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("正在处理相关工作,请处理完后再操作!"));
    // The refused openers must not have switched the edited asset to A2, or the open editor would
    // save under the wrong number.
    EXPECT_EQ(gEditedAssetNo, QStringLiteral("A1"));

    // Merely showing the accessory page must not count as a change.
    showPage(*w, "附属资产");
    // Clicked directly, because an unchanged save closes without asking and a queued answer would
    // have nothing to answer.
    w->Button_保存->click();
    settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(boxes.texts().size(), 2);  // nothing asked or told
    EXPECT_EQ(count("资产修改备份"), 0);
    EXPECT_EQ(logEvents(), QStringList());

    list->setRow(1);
    OpenWindow(QStringLiteral("OpenAssetEditor"));
    w = openEditor();
    ASSERT_TRUE(w);
    w->mainPage()->Edit_备注->setText(QStringLiteral("换了硒鼓"));
    save(*w);
    // The first two texts are the refusals from above. The question differs from the one for a new
    // asset, because this save is kept on record.
    EXPECT_EQ(boxes.texts().mid(2), Texts({"本次操作将会被记录留档,是否继续保存?", "固定资产保存成功。"}));
    EXPECT_FALSE(w);
    const QStringList filing = column(QStringLiteral("SELECT 备案号 FROM 资产修改备份 WHERE 资产编号 = 'A1'"));
    ASSERT_EQ(filing.size(), 1);
    // The asset's backup and that of its one accessory must carry the same filing number, which is
    // what ties the two together.
    EXPECT_EQ(column(QStringLiteral("SELECT 备案号 FROM 附属修改备份")), filing);
    EXPECT_EQ(rows(QStringLiteral("SELECT 备注, 使用人编号 FROM 固定资产 WHERE 资产编号 = 'A1'")), Texts({"换了硒鼓|1000003"}));
    // One row only: A1 has a modification time and A2 was not touched.
    EXPECT_EQ(count("固定资产 WHERE 最后修改时间 IS NOT NULL"), 1);
    EXPECT_EQ(logEvents(), Texts({"修改固定资产13000010->打印机"}));
}

// Deleting the line of a global item the asset has no value for removes
// nothing, and the save goes through; a value deleted by someone else since
// the page was loaded is still a change the save must not pass over, and a
// value someone else stored for the empty line since then stays.
TEST_P(AssetEditWindowTest, DeletedCustomLineWithoutAStoredValueIsNoConflict)
{
    struct Case {
        const char* line;           // the 项目名称 of the line deleted
        const char* deletedMeanwhile;  // the 自定编号 another user deletes before the save; none when empty
        bool saved;
        bool colourStoredMeanwhile = false;  // another user stores a 颜色 value before the save
    };
    // Whether the save goes through depends on the deleted line alone. In the third case 颜色 was
    // empty when loaded and 红 is stored before the save, so the save is refused and 红 stays. In
    // the fourth the same value arrives while 重量 is deleted, and the save succeeds.
    const Case cases[] = {
        {"颜色", "", true},             // global item, no value
        {"颜色", "ZDY0000002", true},   // the other line's value going meanwhile is no concern of this one
        {"颜色", "", false, true},      // a value stored meanwhile for the line deleted
        {"重量", "", true, true},       // a value stored meanwhile for another line
        {"重量", "", true},             // global item with a value
        {"重量", "ZDY0000002", false},  // that value deleted meanwhile
        {"序列号", "ZDY0000009", false}, // an own item deleted meanwhile
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + "/" + c.deletedMeanwhile + (c.colourStoredMeanwhile ? "/颜色 stored" : ""));
        // Earlier passes have deleted or added values, so each case starts again from 重量 and 序列号
        // stored and 颜色 empty.
        exec("DELETE FROM 自定数据");
        exec("INSERT INTO 自定数据 (资产编号, 自定编号, 自定名称, 自定数据) VALUES ('A1', 'ZDY0000002', '重量', '5kg'), "
             "('A1', 'ZDY0000009', '序列号', 'S-1')");
        list->setRow(1);
        OpenWindow(QStringLiteral("OpenAssetEditor"));
        QPointer<AssetEditWindow> w = openEditor();
        ASSERT_TRUE(w);
        showPage(*w, "自定义信息");
        FlexGrid& custom = *w->customPage()->grid();
        // The header, the two global items and the asset's own item 序列号.
        ASSERT_EQ(custom.Rows(), 4);
        const int row = custom.FindRow(QString::fromUtf8(c.line), 1, custom.ColIndex(QStringLiteral("项目名称")));
        ASSERT_GT(row, 0);
        custom.setRow(row);
        // Deleting a line asks first; this answer is for that question, and save() queues its own
        // later.
        boxes.answer(MessageBoxService::Yes);
        w->customPage()->超级按钮17->click();
        // Tests the first character, so an empty string skips the deletion.
        if (*c.deletedMeanwhile)
            exec("DELETE FROM 自定数据 WHERE 自定编号 = ?", {QString::fromUtf8(c.deletedMeanwhile)});
        if (c.colourStoredMeanwhile)
            exec("INSERT INTO 自定数据 (资产编号, 自定编号, 自定名称, 自定数据) VALUES ('A1', 'ZDY0000001', '颜色', '红')");
        // Only messages from here on belong to the save; the earlier ones come from deleting the
        // line and from former cases.
        const int shown = static_cast<int>(boxes.texts().size());
        save(*w);
        const QStringList told = boxes.texts().mid(shown);
        ASSERT_FALSE(told.isEmpty());
        if (c.saved) {
            EXPECT_EQ(told.last(), QStringLiteral("固定资产保存成功。"));
            EXPECT_FALSE(w);
            // In a successful case, a 颜色 value stored by someone else must outlive the save of
            // another line.
            EXPECT_EQ(count("自定数据 WHERE 自定编号 = 'ZDY0000001'"), c.colourStoredMeanwhile ? 1 : 0);
        } else {
            EXPECT_TRUE(told.last().startsWith(QStringLiteral("自定义信息保存失败！"))) << told.last().toStdString();
            EXPECT_TRUE(told.last().endsWith(kAssetChangedMeanwhileText)) << told.last().toStdString();
            if (c.colourStoredMeanwhile) {
                EXPECT_EQ(column(QStringLiteral("SELECT 自定数据 FROM 自定数据 WHERE 自定编号 = 'ZDY0000001'")), Texts({"红"}));
            }
            ASSERT_TRUE(w);
            // A refused save leaves the editor open on A1. It has to be closed before the next
            // case, as an opener turns away a second asset while one is being edited.
            w->close();
            settle();
        }
    }
    // The deleted line of the global item comes back, empty, when the page is loaded again.
    list->setRow(1);
    OpenWindow(QStringLiteral("OpenAssetEditor"));
    QPointer<AssetEditWindow> w = openEditor();
    ASSERT_TRUE(w);
    showPage(*w, "自定义信息");
    FlexGrid& custom = *w->customPage()->grid();
    EXPECT_GT(custom.FindRow(QStringLiteral("颜色"), 1, custom.ColIndex(QStringLiteral("项目名称"))), 0);
    w->close();
    settle();
    EXPECT_FALSE(w);
}

TEST_P(AssetEditWindowTest, OpenersCheckRightsAndACopyIsSavedAsANewAsset)
{
    // With right 11 alone both openers must refuse. The change is made in the database between
    // openings, and the openers must go by the new value.
    exec("UPDATE 员工信息 SET 权限 = '11' WHERE 编号 = '1000001'");
    list->setRow(1);
    OpenWindow(QStringLiteral("OpenAssetEditor"));
    OpenWindow(QStringLiteral("CopyAsset"));
    EXPECT_EQ(boxes.texts(), Texts({"权限不足,如工作需要,请联系管理员进行分配！", "权限不足,如工作需要,请联系管理员进行分配！"}));
    EXPECT_FALSE(openWindow<AssetEditWindow>("AssetEditWindow"));

    // Right 12 is enough for copying.
    exec("UPDATE 员工信息 SET 权限 = '12' WHERE 编号 = '1000001'");
    list->setRow(0);
    OpenWindow(QStringLiteral("CopyAsset"));  // no row: nothing
    EXPECT_FALSE(openWindow<AssetEditWindow>("AssetEditWindow"));
    list->setRow(1);
    OpenWindow(QStringLiteral("CopyAsset"));
    QPointer<AssetEditWindow> w = openEditor();
    ASSERT_TRUE(w);
    // An empty edited number marks the copy as a new asset, so it gets a number of its own and the
    // number field stays editable.
    EXPECT_TRUE(gEditedAssetNo.isEmpty());
    EXPECT_NE(w->mainPage()->Edit_资产编号->text(), QStringLiteral("A1"));
    EXPECT_EQ(w->mainPage()->Edit_使用部门->text(), QStringLiteral("研发组"));
    EXPECT_FALSE(w->mainPage()->Edit_资产编号->isReadOnly());
    const QString copy = w->mainPage()->Edit_资产编号->text();
    showPage(*w, "附属资产");
    EXPECT_EQ(w->accessoryPage()->grid()->Rows(), 1);  // the source's accessories stay with it
    save(*w);
    // Skips the two refusals. The exact match also shows that copying with no row chosen said
    // nothing.
    EXPECT_EQ(boxes.texts().mid(2), Texts({"即将保存固定资产,是否继续?", "固定资产保存成功。"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 使用部门编号, 使用人编号 FROM 固定资产 WHERE 资产编号 = ?"), {copy}),
              Texts({"30003|1000003"}));
}

TEST_P(AssetEditWindowTest, DateFieldsTakeOnlyAChosenDate)
{
    QPointer<AssetEditWindow> w = openEditor();
    ASSERT_TRUE(w);
    // Into an empty field and out again without choosing: still empty.
    w->mainPage()->OpenDateBox(w->mainPage()->Edit_过保日期);
    EXPECT_TRUE(w->mainPage()->Edit_过保日期->isHidden());
    // Focus and key events are sent straight to the box, so the result does not depend on which
    // window really has the focus.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w->mainPage()->Tmr_过保日期, &out);
    EXPECT_TRUE(w->mainPage()->Edit_过保日期->text().isEmpty());
    EXPECT_FALSE(w->mainPage()->Edit_过保日期->isHidden());
    // Today chosen with Enter is taken; another day chosen and left is taken.
    w->mainPage()->OpenDateBox(w->mainPage()->Edit_过保日期);
    // The box already stands on today, so Enter changes no date, yet it counts as choosing it.
    // Leaving with FocusOut, as above, does not.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w->mainPage()->Tmr_过保日期, &enter);
    EXPECT_EQ(w->mainPage()->Edit_过保日期->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    w->mainPage()->OpenDateBox(w->mainPage()->Edit_生产日期);
    w->mainPage()->Tmr_生产日期->setDate(QDate(2025, 3, 4));
    QApplication::sendEvent(w->mainPage()->Tmr_生产日期, &out);
    EXPECT_EQ(w->mainPage()->Edit_生产日期->text(), QStringLiteral("2025-03-04"));
}

// Covers bad input on two ways in: set in the fields and caught on saving, and typed into the open
// date box. Both times the text stays for correction and no asset is stored.
TEST_P(AssetEditWindowTest, TypedDatesAndAmountsThatDoNotReadAreRefusedAndKept)
{
    QPointer<AssetEditWindow> w = openEditor();
    ASSERT_TRUE(w);
    fillNewAsset(*w);
    const int assets = count("固定资产");
    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* message;
    };
    // The dates are well formed but not on the calendar. The amounts fail in three ways: not a
    // number, too large, and five decimals where four are allowed.
    const Case cases[] = {
        {w->mainPage()->Edit_过保日期, "2026-02-30", "固定资产保存失败！错误信息:\r\n过保日期不是有效日期"},
        {w->mainPage()->Edit_生产日期, "2026-13-45", "固定资产保存失败！错误信息:\r\n生产日期不是有效日期"},
        {w->mainPage()->Edit_单价, "abc", "固定资产保存失败！错误信息:\r\n单价\"abc\"不是数字"},
        {w->mainPage()->Edit_资产总值, "1e20", "固定资产保存失败！错误信息:\r\n总值\"1e20\"超出范围"},
        {w->mainPage()->Edit_数量, "0.00001", "固定资产保存失败！错误信息:\r\n数量\"0.00001\"最多4位小数"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The former text is put back at the end of each pass, so that the next case is refused
        // only for its own field.
        const QString before = c.box->text();
        c.box->setText(QString::fromUtf8(c.typed));
        save(*w);
        ASSERT_TRUE(w);
        EXPECT_EQ(boxes.texts().last(), QString::fromUtf8(c.message));
        EXPECT_EQ(c.box->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(count("固定资产"), assets);
        c.box->setText(before);
    }

    // Typed into the date box itself: it stays open with the text, and the
    // field keeps what it had.
    w->mainPage()->OpenDateBox(w->mainPage()->Edit_过保日期);
    // Lets the newly opened box finish showing before keys are sent to it.
    QApplication::processEvents();
    auto* dateBox = qobject_cast<DateBox*>(w->mainPage()->Tmr_过保日期);
    ASSERT_NE(dateBox, nullptr);
    // Selecting everything makes the typed text replace the date already in the box instead of
    // being added to it.
    dateBox->lineEdit()->selectAll();
    QTest::keyClicks(w->mainPage()->Tmr_过保日期, QStringLiteral("2026-02-30"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w->mainPage()->Tmr_过保日期, &out);
    EXPECT_FALSE(w->mainPage()->Tmr_过保日期->isHidden());
    EXPECT_EQ(w->mainPage()->Tmr_过保日期->text(), QStringLiteral("2026-02-30"));
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("过保日期不是有效日期"));
    EXPECT_TRUE(w->mainPage()->Edit_过保日期->text().isEmpty());
    // 保存 pressed with the box still open: refused by its name, nothing stored.
    const int shown = boxes.texts().size();
    // Clicked directly, because the open box is refused before the save question comes up; the one
    // message checked below proves that.
    w->Button_保存->click();
    settle();
    ASSERT_TRUE(w);
    EXPECT_EQ(boxes.texts().mid(shown), Texts({"过保日期不是有效日期"}));
    EXPECT_EQ(count("固定资产"), assets);
    // A real date typed without its zeros is taken as that date.
    dateBox->lineEdit()->selectAll();
    QTest::keyClicks(w->mainPage()->Tmr_过保日期, QStringLiteral("2027-2-3"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w->mainPage()->Tmr_过保日期, &enter);
    EXPECT_EQ(w->mainPage()->Edit_过保日期->text(), QStringLiteral("2027-02-03"));
    save(*w);
    EXPECT_FALSE(w);
    // The cast returns the date as ten characters of text. A single result also shows that only
    // this asset has such a date.
    EXPECT_EQ(rows(QStringLiteral("SELECT CAST(过保日期 AS VARCHAR(10)) FROM 固定资产 WHERE 过保日期 IS NOT NULL")),
              Texts({"2027-02-03"}));
}

// Calls the callbacks that the pickers would use, without operating the picker windows themselves.
TEST_P(AssetEditWindowTest, PickersChangePersonAndDepartmentTogether)
{
    QPointer<AssetEditWindow> w = openEditor();
    ASSERT_TRUE(w);
    w->mainPage()->Button_选择人员->click();
    ASSERT_TRUE(gEmployeePickCallback);
    // The employee brings a department along, so choosing a person also fills the department
    // field.
    gEmployeePickCallback({QStringLiteral("1000003"), QStringLiteral("李四"), QStringLiteral("30002"), QStringLiteral("技术部")});
    EXPECT_EQ(w->mainPage()->Edit_使用部门->text(), QStringLiteral("技术部"));
    w->mainPage()->Button_选择部门->click();
    ASSERT_TRUE(gBasicDataPickCallback);
    EXPECT_EQ(gBasicDataPickMode, 2);
    // Choosing the department that is already set keeps the person; choosing another one below
    // clears the person, who would no longer belong to it.
    gBasicDataPickCallback(QStringLiteral("30002"), QStringLiteral("技术部"));
    EXPECT_EQ(w->mainPage()->Edit_使用人员->text(), QStringLiteral("李四"));
    gBasicDataPickCallback(QStringLiteral("30001"), QStringLiteral("财务部"));
    EXPECT_TRUE(w->mainPage()->Edit_使用人员->text().isEmpty());
    // A picker that answers after the editor has gone changes nothing.
    w->mainPage()->Button_选择物品->click();
    // A copy is taken so that the callback can still be called after the editor is destroyed,
    // whatever becomes of the global.
    const GoodsPickReceiver late = gGoodsPickCallback;
    w->forceClose();
    settle();
    ASSERT_FALSE(w);
    // There is nothing to compare: the call must simply return without touching the page that has
    // been deleted.
    late({QStringLiteral("13000010"), QStringLiteral("打印机"), {}, {}, {}, {}, {}, {}, {}});
}

// Checks that several pending changes to one document or picture collapse into the final state,
// and that an item added and deleted before the save leaves no trace.
TEST_P(AssetEditWindowTest, DocumentLimitAndPendingPictureAndDocumentChanges)
{
    exec("INSERT INTO 图片信息 (图片编号, 资产编号, 图片说明, 图片数据) VALUES ('1200000001', 'A1', '旧', ?)",
         {imageBytes(4, 4, "JPEG")});
    exec("INSERT INTO 文档信息 (编号, 资产编号, 名称, 文档) VALUES ('1400000001', 'A1', '旧.txt', ?)", {QByteArray("old")});
    list->setRow(1);
    OpenWindow(QStringLiteral("OpenAssetEditor"));
    QPointer<AssetEditWindow> w = openEditor();
    ASSERT_TRUE(w);

    showPage(*w, "文档管理");
    ASSERT_EQ(w->documentPage()->超级列表框_文档信息->count(), 1);
    // The limit itself is already too much: a file of exactly kAssetDocumentLimit bytes is
    // refused, and one byte less is accepted.
    const QString big = writeFile("big.bin", QByteArray(kAssetDocumentLimit, 'x'));
    const QString fits = writeFile("fits.bin", QByteArray(kAssetDocumentLimit - 1, 'y'));
    const QString last = writeFile("last.txt", "last");
    files.answer(big);
    w->documentPage()->AddAssetDocument();
    EXPECT_EQ(boxes.texts(), Texts({"为了利于数据传输保存,请不要添加大于5M的文件!!"}));
    files.answer(fits);
    w->documentPage()->AddAssetDocument();
    ASSERT_EQ(w->documentPage()->超级列表框_文档信息->count(), 2);
    // Added, then deleted before the save: no row.
    w->documentPage()->超级列表框_文档信息->setCurrentRow(1);
    boxes.answer(MessageBoxService::Yes);
    w->documentPage()->DeleteAssetDocumentItem();
    // A stored document replaced twice keeps the last file under its name.
    w->documentPage()->超级列表框_文档信息->setCurrentRow(0);
    files.answer(fits);
    w->documentPage()->ModifyAssetDocument();
    files.answer(last);
    w->documentPage()->ModifyAssetDocument();

    showPage(*w, "图片信息");
    ASSERT_EQ(w->picturePage()->超级列表框_图片信息->count(), 1);
    // Adds a new picture and then deletes it again, which must drop its pending entry and not
    // leave a deletion of something never stored.
    w->picturePage()->StorePendingPicture(imageBytes(4, 4, "JPEG"), QStringLiteral("新"), 1);
    w->picturePage()->超级列表框_图片信息->setCurrentRow(1);
    boxes.answer(MessageBoxService::Yes);
    w->picturePage()->DeleteAssetPicture();
    EXPECT_EQ(gAssetPictureChanges.size(), 0);
    w->picturePage()->超级列表框_图片信息->setCurrentRow(0);
    // Two replacements of the same stored picture must share one pending entry, the later
    // overwriting the earlier.
    w->picturePage()->StorePendingPicture(imageBytes(5, 5, "JPEG"), QStringLiteral("第二次"), 0);
    w->picturePage()->StorePendingPicture(imageBytes(6, 6, "JPEG"), QStringLiteral("第三次"), 0);
    EXPECT_EQ(gAssetPictureChanges.size(), 1);

    save(*w);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("固定资产保存成功。"));
    // The row keeps its number 1400000001 while its name and content come from the last file
    // chosen.
    EXPECT_EQ(rows(QStringLiteral("SELECT 编号, 名称, 文档 FROM 文档信息")), Texts({"1400000001|last.txt|last"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 图片编号, 图片说明 FROM 图片信息")), Texts({"1200000001|第三次"}));
    QImage stored;
    Recordset rs(&gConnection);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 图片数据 FROM 图片信息")));
    ASSERT_TRUE(stored.loadFromData(rs.field(0).toByteArray()));
    // The seeded picture was 4x4 and the first replacement 5x5, so 6x6 proves that the last one
    // was stored.
    EXPECT_EQ(stored.size(), QSize(6, 6));
}

TEST_P(AssetEditWindowTest, PicturesBecomeJpegOfTheSameSize)
{
    // A 1x1 GIF as written by hand; the others written by Qt.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
    const struct {
        const char* name;
        QByteArray bytes;
        QSize size;
    } cases[] = {{"gif", gif, {1, 1}}, {"png", imageBytes(7, 5, "PNG"), {7, 5}}, {"bmp", imageBytes(3, 9, "BMP"), {3, 9}}};
    // The leading bytes FF D8 mark the start of a JPEG. Loading with the format named makes Qt
    // check it as one, and the size shows that nothing was scaled.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray jpeg;
        ASSERT_TRUE(ConvertPicture(c.bytes, 2, &jpeg));
        EXPECT_TRUE(jpeg.startsWith("\xFF\xD8"));
        QImage image;
        ASSERT_TRUE(image.loadFromData(jpeg, "JPEG"));
        EXPECT_EQ(image.size(), c.size);
    }
    QByteArray out;
    EXPECT_FALSE(ConvertPicture(QByteArray("no picture"), 2, &out));
    EXPECT_FALSE(ConvertPicture({}, 2, &out));

    // The dialog refuses what is no picture and hands on the JPEG.
    QByteArray received;
    // The callback writes into a local variable, so it must be gone before the test ends; the last
    // check confirms that the dialog cleared it.
    gPictureCallback = [&received](const QByteArray& jpeg, const QString&, int) { received = jpeg; };
    gPictureMode = 1;
    auto* dialog = new AssetPictureWindow;
    WindowLoader::loadModeless(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("添加资产图片"));
    // A text file passes the question but fails the conversion. The dialog stays open, so the
    // second attempt below uses the same window.
    dialog->Edit_图片路径->setText(writeFile("x.txt", "text"));
    boxes.answer(MessageBoxService::Yes);
    dialog->ConfirmAssetPicture();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("图片转存失败,请重新选择图片!"));
    dialog->Edit_图片路径->setText(writeFile("x.gif", gif));
    boxes.answer(MessageBoxService::Yes);
    dialog->ConfirmAssetPicture();
    settle();
    EXPECT_TRUE(received.startsWith("\xFF\xD8"));
    EXPECT_FALSE(gPictureCallback);
}

TEST_P(AssetEditWindowTest, StoredNamesOpenOnlyInsideTempFile)
{
    // Three stored names with path parts: the first two must shrink to x.sh and b.txt, and the
    // third has no file name left and opens nothing.
    exec("INSERT INTO 文档信息 (编号, 资产编号, 名称, 文档) VALUES ('1400000001', 'A1', '../../x.sh', ?), "
         "('1400000002', 'A1', 'a/b.txt', ?), ('1400000003', 'A1', '..', ?)",
         {QByteArray("#!/bin/sh"), QByteArray("b"), QByteArray("c")});
    // The picture number is used for the file name too, so '../12' must become 12.jpg inside the
    // folder.
    exec("INSERT INTO 图片信息 (图片编号, 资产编号, 图片数据) VALUES ('../12', 'A1', ?)", {QByteArray("jpg")});
    for (const char* no : {"1400000001", "1400000002", "1400000003"})
        OpenAssetDocument(QString::fromUtf8(no));
    ShowAssetPicture(QStringLiteral("../12"));
    const QString scratch = folder.file(QStringLiteral("TempFile"));
    EXPECT_EQ(openedFiles, QStringList({scratch + "/x.sh", scratch + "/b.txt", scratch + "/12.jpg"}));
    // The mask keeps the read, write and execute bits for owner, user, group and others. Equality
    // therefore means that only the owner may read and write, and nobody may execute.
    for (const QString& path : openedFiles)
        EXPECT_EQ(QFile::permissions(path) & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(boxes.texts().size(), 1);  // ".." names no file
}

TEST_P(AssetEditWindowTest, CustomItemsAndDefinitions)
{
    // Own items: each submitted one gets its own number.
    QStringList received;
    // Collects each submitted item as number|name|value; it refers to a local list, so the dialog
    // must clear it on closing.
    gCustomItemCallback = [&received](const QString& no, const QString& name, const QString& value) {
        received << no + u'|' + name + u'|' + value;
    };
    auto* item = new AssetCustomItemWindow;
    WindowLoader::loadModeless(item);
    // An ideographic and an ordinary space: the name counts as blank and is not handed on, which
    // is why only two items arrive. The next name shows that surrounding blanks are removed.
    item->Edit_项目名称->setText(QStringLiteral("　 "));
    item->Button_保存并添加->click();
    item->Edit_项目名称->setText(QStringLiteral(" 产地 "));
    item->Edit_项目内容->setPlainText(QStringLiteral("上海"));
    item->Button_保存并添加->click();
    item->Edit_项目名称->setText(QStringLiteral("批次"));
    item->Button_确认->click();
    settle();
    ASSERT_EQ(received.size(), 2);
    EXPECT_TRUE(received.at(0).endsWith(QStringLiteral("|产地|上海")));
    // The first ten characters are the item number, in the form ZDY0000001.
    EXPECT_NE(received.at(0).left(10), received.at(1).left(10));
    EXPECT_FALSE(gCustomItemCallback);

    // 250 ticked definitions go in batches, each logged; a failing batch keeps all.
    exec("DELETE FROM 全局定义");
    // Numbers are padded to seven digits, so 1 becomes ZDY0000001 and 250 becomes ZDY0000250.
    for (int i = 1; i <= 250; ++i)
        exec("INSERT INTO 全局定义 (编号, 名称) VALUES (?, ?)",
             {QStringLiteral("ZDY%1").arg(i, 7, 10, QChar(u'0')), QStringLiteral("项%1").arg(i)});
    exec("INSERT INTO 自定数据 (资产编号, 自定编号, 自定数据) VALUES ('A1', 'ZDY0000001', '值')");
    ASSERT_TRUE(OpenWindow(QStringLiteral("CustomFieldListWindow")));
    auto* list = openWindow<CustomFieldListWindow>("CustomFieldListWindow");
    ASSERT_TRUE(list);
    FlexGrid& grid = *list->grid();
    ASSERT_EQ(grid.Rows(), 251);
    // The text -1 in column 0 is the grid's mark for a ticked row.
    const auto tickAll = [&grid] {
        for (int row = 1; row < grid.Rows(); ++row)
            grid.setTextMatrix(row, 0, QStringLiteral("-1"));
    };
    tickAll();
    // Makes deletions from the definition table fail until allowAgain() is called.
    failOn(QStringLiteral("全局定义"), QStringLiteral("DELETE"), QStringLiteral("refused"));
    // Two questions follow: delete the definitions, yes; also erase the values entered for them,
    // no.
    boxes.answer(MessageBoxService::Yes);
    boxes.answer(MessageBoxService::No);
    list->Button_删除->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("删除数据出错！"));
    EXPECT_EQ(grid.Rows(), 251);
    EXPECT_EQ(count("全局定义"), 250);
    EXPECT_EQ(logEvents(), QStringList());
    allowAgain(QStringLiteral("全局定义"));

    // A statement trigger fires once per DELETE however many rows it removes, so the helper table
    // counts batches rather than definitions. It is created after the failing attempt, which is
    // therefore not counted.
    if (onPostgres()) {
        exec("CREATE TABLE 删除次数 (n INTEGER)");
        exec("CREATE FUNCTION 记删除() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN INSERT INTO 删除次数 VALUES (1); "
             "RETURN NULL; END$$");
        exec("CREATE TRIGGER 记删除 AFTER DELETE ON 全局定义 FOR EACH STATEMENT EXECUTE FUNCTION 记删除()");
    }
    tickAll();
    boxes.answer(MessageBoxService::Yes);
    boxes.answer(MessageBoxService::No);
    list->Button_删除->click();
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(count("全局定义"), 0);
    EXPECT_EQ(logEvents().size(), 250);
    // The first log row names the definition that was inserted last.
    EXPECT_EQ(logEvents().first(), QStringLiteral("删除全局定义项250"));
    EXPECT_EQ(count("自定数据"), 1);  // the values were kept
    // Erasing the values is asked so that Enter answers No.
    const auto& shown = boxes.shown();
    const auto erase = std::find_if(shown.begin(), shown.end(), [](const ScriptedMessageBoxes::Shown& box) {
        return box.text == QStringLiteral("确定要清除已经录入的固定资产的相关自定义信息？");
    });
    ASSERT_NE(erase, shown.end());
    EXPECT_EQ(erase->flags, MessageBoxService::Question | MessageBoxService::DefaultSecond);
    if (onPostgres()) {
        // Three statements for 250 definitions: a batch size of 100, for instance, gives 100, 100
        // and 50.
        EXPECT_EQ(count("删除次数"), 3);
    }
}

// A name holding a tab is listed whole, so that renaming it starts from the
// whole name.
TEST_P(AssetEditWindowTest, DefinitionsAreAddedAndRenamedWithTheirLogRows)
{
    ASSERT_TRUE(OpenWindow(QStringLiteral("CustomFieldListWindow")));
    auto* list = openWindow<CustomFieldListWindow>("CustomFieldListWindow");
    ASSERT_TRUE(list);
    // Each call registers a new handler before its click. The name is captured by value, so the
    // handler does not depend on the caller's argument.
    const auto add = [&](const QString& name) {
        windows.onModal(QStringLiteral("CustomFieldEditWindow"), [name](Window& w) {
            auto& edit = static_cast<CustomFieldEditWindow&>(w);
            edit.编辑框1->setText(name);
            edit.按钮1->click();
        });
        list->Button_增加->click();
    };
    add(QStringLiteral(" 产地 "));
    FlexGrid& grid = *list->grid();
    // The header, the two seeded definitions and the new one, which is listed last with its blanks
    // removed.
    ASSERT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.TextMatrix(3, 2), QStringLiteral("产地"));
    // The edit button works on the current row, here 颜色.
    grid.setRow(1);
    windows.onModal(QStringLiteral("CustomFieldEditWindow"), [](Window& w) {
        auto& edit = static_cast<CustomFieldEditWindow&>(w);
        EXPECT_EQ(edit.windowTitle(), QStringLiteral("修改全局定义窗口"));
        EXPECT_EQ(edit.编辑框1->text(), QStringLiteral("颜色"));
        edit.编辑框1->setText(QStringLiteral("外观颜色"));
        edit.按钮1->click();
    });
    list->Button_修改->click();
    EXPECT_EQ(rows(QStringLiteral("SELECT 名称 FROM 全局定义 ORDER BY ID")), Texts({"外观颜色", "重量", "产地"}));
    EXPECT_EQ(logEvents(), Texts({"添加全局定义:产地", "修改全局定义名称:颜色->外观颜色"}));

    // Cells split at tabs would cut the name short in column 2, and renaming would then start from
    // the shortened text.
    add(QStringLiteral("型号\t批次"));
    ASSERT_EQ(grid.Rows(), 5);
    EXPECT_EQ(grid.TextMatrix(4, 2), QStringLiteral("型号\t批次"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 名称 FROM 全局定义 ORDER BY ID")).last(), QStringLiteral("型号\t批次"));
}

// Parameterised tests need an instantiation to run at all; this one runs them over the database
// backends, and onPostgres() tells a test which checks apply.
SK_INSTANTIATE_BACKENDS(AssetEditWindowTest);
