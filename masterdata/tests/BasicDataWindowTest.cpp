/*
 * Works the basic-data window through its buttons and compares the grid, the tables, the log rows
 * and the message boxes afterwards. The kind of data travels in the global gBasicDataKind, set
 * before the window opens, and a picker's callback and mode travel the same way. A click runs its
 * dialog or question before it returns, so the answers have to be queued first with typeInto or
 * boxes.answer. Log rows and box texts pile up within a test, which is why some checks look only
 * at the part added since a remembered count.
 */
#include "masterdata/BasicDataWindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidgetItem>

#include "core/RightCheck.h"
#include "masterdata/Dictionaries.h"
#include "masterdata/DictionaryDialogs.h"
#include "masterdata/tests/OrgDataFixture.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/TreeBox.h"

namespace {

class BasicData : public OrgDataTest {
protected:
    // Sets the kind first, since opening takes no argument and reads it from the global. The
    // window is then looked up by class name, and callers assert the pointer before using it.
    BasicDataWindow* open(int kind)
    {
        gBasicDataKind = kind;
        OpenBasicDataWindow();
        return openWindow<BasicDataWindow>("BasicDataWindow");
    }

    // Qt holds deferred deletions back until an event loop runs, and these tests return to none
    // between two windows. Sending them by hand keeps a closed window from lingering when the next
    // one is looked up under the same class name.
    static void closeWindow(BasicDataWindow* w)
    {
        w->forceClose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Types a name into the next dialog of the class; `inbound` ticks or
    // clears 入库操作 where the dialog has it.
    void typeInto(const QString& className, const QString& name, bool inbound = true, QString* shown = nullptr)
    {
        // The handler runs later, inside the click that opens the dialog, so it captures copies.
        // Only `shown` stays a pointer, and the variable behind it must live until that click has
        // returned.
        windows.onModal(className, [=](Window& w) {
            auto& dialog = static_cast<DictionaryDialog&>(w);
            // Read before the new name is typed, so it holds what the dialog itself filled in.
            if (shown)
                *shown = dialog.编辑框1->text();
            dialog.编辑框1->setText(name);
            if (dialog.Chk_入库操作)
                dialog.Chk_入库操作->setChecked(inbound);
            dialog.按钮1->click();
        });
    }

    // Writes the ticked value straight into column 0. A test that needs the window's reaction to a
    // tick calls afterEdit itself.
    static void tick(FlexGrid& grid, int row) { grid.setTextMatrix(row, 0, QStringLiteral("-1")); }
};

// One row describes a dictionary well enough to run the same add, rename and delete steps on it.
struct DictionaryCase {
    int kind;
    // Also part of the expected delete log, which joins a fixed text, the table and the entry's
    // name.
    const char* table;
    const char* dialogs;  // class name stem
    // Leading digits of the codes: on an empty table the first entry gets the prefix plus 0001, so
    // 16 gives 160001 and 6 gives 60001.
    const char* prefix;
    // The name follows as it was stored, with the outer blanks gone.
    const char* addLog;
    const char* renameLog;      // after renaming 甲名 to 丙名
    const char* renameBackLog;  // after renaming 丙名 to " 乙名"
};

// The rename texts differ by dictionary: some give old and new name, some only the new one, and
// 籍贯信息 gives none. Kinds 4 and 6 are not in the list; they have tests of their own below.
const DictionaryCase kDictionaries[] = {
    {1, "操作方式", "OperationMethod", "16", "添加新操作方式:", "修改操作方式:甲名->丙名", "修改操作方式:丙名-> 乙名"},
    {2, "资产类别", "AssetCategory", "6", "添加新的资产类别:", "修改资产类别:丙名", "修改资产类别: 乙名"},
    {3, "资产来源", "AssetSource", "7", "添加新的资产来源信息:", "修改资产来源:丙名", "修改资产来源: 乙名"},
    {5, "使用情况", "UsageState", "5", "添加新的固定资产使用情况:", "修改产资使用情况:丙名", "修改产资使用情况: 乙名"},
    {7, "单位信息", "Unit", "4", "添加新单位:", "修改物品单位信息:甲名->丙名", "修改物品单位信息:丙名-> 乙名"},
    {8, "职务信息", "JobTitle", "9", "添加新的职务:", "修改职务信息:丙名", "修改职务信息: 乙名"},
    {9, "籍贯信息", "NativePlace", "11", "添加新的籍贯:", "修改籍贯信息", "修改籍贯信息"},
    {10, "学历信息", "Education", "10", "添加新的学历信息:", "修改学历信息:丙名", "修改学历信息: 乙名"},
};

} // namespace

TEST_P(BasicData, EachDictionaryAddsRenamesAndDeletesTickedRowsWithLogRows)
{
    // A parent and a child category for the tree that kind 2 opens with.
    exec("INSERT INTO 商品信息 (编号, 名称, 级别, 上级) VALUES ('13000001', '五金', 0, '0'), ('13000002', '工具', 0, '13000001')");
    for (const DictionaryCase& c : kDictionaries) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromUtf8(c.table);
        const QString addClass = QString::fromLatin1(c.dialogs) + QStringLiteral("AddWindow");
        const QString editClass = QString::fromLatin1(c.dialogs) + QStringLiteral("EditWindow");
        const QString first = QString::fromLatin1(c.prefix) + QStringLiteral("0001");
        const bool methods = c.kind == 1;
        // Kind 1 shows its inbound flag in column 2, which pushes the name to column 3.
        const int nameCol = methods ? 3 : 2;
        // The log is not emptied between dictionaries, so each pass compares only the rows written
        // after this count.
        const int logsBefore = logEvents().size();

        BasicDataWindow* w = open(c.kind);
        ASSERT_TRUE(w);
        // The asset categories show the goods-category tree; their
        // dictionary is on the list page.
        EXPECT_EQ(w->选择夹1->currentIndex(), c.kind == 2 ? 1 : 2);
        if (c.kind == 2) {
            EXPECT_EQ(w->树型框1->node(0)->text(0), QStringLiteral("所有分类"));
            ASSERT_TRUE(FindNodeByValue(w->树型框1, 13000002));
            EXPECT_EQ(FindNodeByValue(w->树型框1, 13000002)->parent(), FindNodeByValue(w->树型框1, 13000001));
        }
        // Kind 2 starts on the tree page, so the list page is chosen before the buttons are used.
        w->选择夹1->setCurrentIndex(2);
        FlexGrid& grid = *w->grid();

        // A full-width blank in front and a plain one behind: adding strips both, and the grid and
        // the log show the bare name.
        typeInto(addClass, QStringLiteral("　甲名 "));
        w->Button_增加->click();
        typeInto(addClass, QStringLiteral("乙名"), false);
        w->Button_增加->click();
        typeInto(addClass, QStringLiteral("甲名"));  // two rows may share a name
        w->Button_增加->click();
        // The header counts as row 0, so three entries make four rows.
        ASSERT_EQ(grid.Rows(), 4);
        EXPECT_EQ(grid.TextMatrix(3, nameCol), QStringLiteral("甲名"));
        EXPECT_EQ(grid.TextMatrix(1, 1), first);
        EXPECT_EQ(grid.TextMatrix(1, nameCol), QStringLiteral("甲名"));
        // The grid shows the flag as -1 or 0, while the table stores 1 or 0 in 类型.
        if (methods) {
            EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("-1"));
            EXPECT_EQ(grid.TextMatrix(2, 2), QStringLiteral("0"));
        }

        grid.setRow(1);
        QString shown;
        typeInto(editClass, QStringLiteral("丙名"), false, &shown);
        w->Button_修改->click();
        EXPECT_EQ(shown, QStringLiteral("甲名"));
        // Chosen again so that the second rename does not depend on which row the first one left
        // current.
        grid.setRow(1);
        typeInto(editClass, QStringLiteral(" 乙名"));  // another row's name, and the blank kept
        w->Button_修改->click();
        EXPECT_EQ(grid.TextMatrix(1, nameCol), QStringLiteral(" 乙名"));
        const QString sql = QStringLiteral("SELECT 名称 FROM %1 ORDER BY ID").arg(table);
        EXPECT_EQ(QueryColumn(gConnection, sql),
                  (QStringList{QStringLiteral(" 乙名"), QStringLiteral("乙名"), QStringLiteral("甲名")}));
        // The first rename cleared the flag of row 1 and the second set it again, so 1, 0, 1 shows
        // that a rename stores the flag along with the name.
        if (methods) {
            EXPECT_EQ(column("SELECT 类型 FROM 操作方式 ORDER BY ID"), Texts({"1", "0", "1"}));
            EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("-1"));
        }

        tick(grid, 1);
        tick(grid, 2);
        tick(grid, 3);
        // One answer for three ticked rows: the question is asked once for the whole delete.
        boxes.answer(MessageBoxService::Yes);
        const int boxesBefore = boxes.texts().size();
        w->Button_删除->click();
        EXPECT_EQ(grid.Rows(), 1);
        EXPECT_TRUE(QueryColumn(gConnection, sql).isEmpty());
        EXPECT_EQ(boxes.texts().mid(boxesBefore), QStringList{QStringLiteral("确定要删除已经选中的数据吗？")});
        // Three adds, two renames, then the deletes from the last grid row up: 甲名 of row 3, 乙名 of
        // row 2 and the renamed first row with its blank.
        EXPECT_EQ(logEvents().mid(logsBefore),
                  (QStringList{QString::fromUtf8(c.addLog) + QStringLiteral("甲名"),
                               QString::fromUtf8(c.addLog) + QStringLiteral("乙名"),
                               QString::fromUtf8(c.addLog) + QStringLiteral("甲名"), QString::fromUtf8(c.renameLog),
                               QString::fromUtf8(c.renameBackLog),
                               QStringLiteral("删除基础资料信息中的") + table + QStringLiteral("甲名"),
                               QStringLiteral("删除基础资料信息中的") + table + QStringLiteral("乙名"),
                               QStringLiteral("删除基础资料信息中的") + table + QStringLiteral(" 乙名")}));
        closeWindow(w);
    }
}

// Calls the dictionary functions directly, with no window, to look at what they do to rows that
// hold the names as text.
TEST_P(BasicData, UnitAndJobTitleRenamesAndDeletesLeaveGoodsAndEmployeesAsTheyAre)
{
    exec("INSERT INTO 单位信息 (编号, 名称) VALUES ('40001', '个'), ('40002', '箱')");
    exec("INSERT INTO 商品信息 (编号, 名称, 级别, 单位) VALUES ('13000002', '螺丝', 1, '个'), ('13000003', '螺母', 1, '箱')");
    exec("INSERT INTO 职务信息 (编号, 名称) VALUES ('90001', '经理')");
    exec("INSERT INTO 员工信息 (编号, 名称, 职位) VALUES ('1000002', '张三', '经理')");
    // The rename supplies the old name itself; the caller passes only code and new name, and this
    // turns the pair into the log text.
    const auto log = [](const QString& oldName, const QString& newName) { return oldName + QStringLiteral("->") + newName; };

    EXPECT_TRUE(RenameDictionaryEntry(gConnection, QStringLiteral("单位信息"), QStringLiteral("40001"),
                                      QStringLiteral("只"), std::nullopt, log)
                    .ok());
    EXPECT_TRUE(RenameDictionaryEntry(gConnection, QStringLiteral("职务信息"), QStringLiteral("90001"),
                                      QStringLiteral("总经理"), std::nullopt, log)
                    .ok());
    // A rename writes nothing else: goods and employees keep the text they were saved with.
    EXPECT_EQ(column("SELECT 单位 FROM 商品信息 ORDER BY ID"), (QStringList{QStringLiteral("个"), QStringLiteral("箱")}));
    EXPECT_EQ(column("SELECT 职位 FROM 员工信息 WHERE 编号 = '1000002'"), QStringList{QStringLiteral("经理")});
    EXPECT_EQ(logEvents(), (QStringList{QStringLiteral("个->只"), QStringLiteral("经理->总经理")}));

    // Goods and employees keep a unit or job title by name only: deleting the
    // entry takes nothing from them.
    struct Case {
        const char* table;
        // The job title goes by the name it has after the rename above, and the delete log is
        // expected to show that name.
        LookupRow row;
        const char* remainingQuery;
        // Codes left in the dictionary afterwards; empty for the job titles, whose single entry is
        // deleted.
        QStringList remaining;
        // Reads the texts in the goods or employees, which must come out the same as before the
        // delete.
        const char* holderQuery;
        QStringList names;
    } cases[] = {
        {"单位信息", {QStringLiteral("40002"), QStringLiteral("箱")}, "SELECT 编号 FROM 单位信息",
         {QStringLiteral("40001")}, "SELECT 单位 FROM 商品信息 ORDER BY ID", {QStringLiteral("个"), QStringLiteral("箱")}},
        {"职务信息", {QStringLiteral("90001"), QStringLiteral("总经理")}, "SELECT 编号 FROM 职务信息", {},
         "SELECT 职位 FROM 员工信息 WHERE 编号 = '1000002'", {QStringLiteral("经理")}},
    };
    for (const Case& c : cases) {
        const QString table = QString::fromUtf8(c.table);
        const LookupDeletion outcome = DeleteLookupRows(gConnection, table, {c.row});
        EXPECT_TRUE(outcome.result.ok()) << c.table;
        EXPECT_EQ(outcome.deleted, QStringList{c.row.code}) << c.table;
        EXPECT_TRUE(outcome.refused.isEmpty()) << c.table;
        EXPECT_EQ(column(c.remainingQuery), c.remaining) << c.table;
        EXPECT_EQ(column(c.holderQuery), c.names) << c.table;
    }
    // The first two log rows belong to the renames.
    EXPECT_EQ(logEvents().mid(2), (QStringList{QStringLiteral("删除基础资料信息中的单位信息箱"),
                                               QStringLiteral("删除基础资料信息中的职务信息总经理")}));
}

// Two places are ticked together and only one may go. The refusal of 80001 must not hold up 80002,
// so the delete is judged place by place here and not as all or nothing.
TEST_P(BasicData, StoragePlacesLeaveWithTheirViewRightsUnlessStockRemains)
{
    exec("INSERT INTO 仓库信息 (编号, 名称, 上级) VALUES ('80001', '一号库', '20001'), ('80002', '二号库', '20001')");
    // 80002 has two view rights, so its removal must take more than one row, while the right on
    // 80001 has to survive.
    exec("INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES ('80001', '1000001'), ('80002', '1000001'), "
         "('80002', '1000002')");
    // Five pieces in 80001 are what keeps that place.
    exec("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 数量) VALUES ('20001', '80001', '13000002', 5)");

    BasicDataWindow* w = open(6);
    ASSERT_TRUE(w);
    FlexGrid& grid = *w->grid();
    ASSERT_EQ(grid.Rows(), 3);
    tick(grid, 1);
    tick(grid, 2);
    boxes.answer(MessageBoxService::Yes);
    w->Button_删除->click();

    // The last box names the kept place and, in brackets, what still uses it.
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("以下数据仍被使用,未删除：\r\n一号库(库存)"));
    EXPECT_EQ(column("SELECT 编号 FROM 仓库信息"), QStringList{QStringLiteral("80001")});
    EXPECT_EQ(column("SELECT 仓库编号 FROM 仓库查看权限"), QStringList{QStringLiteral("80001")});
    // The header and the kept place remain; 一号库 is still in row 1, and only the removed place has
    // a log row.
    ASSERT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("一号库"));
    EXPECT_EQ(logEvents(), QStringList{QStringLiteral("删除基础资料信息中的仓库信息二号库")});
}

TEST_P(BasicData, FailingBatchUndoesTheWholeDeleteAndTheRetryDeletesAll)
{
    QStringList rows;
    // Codes run from 100001 to 100250, enough for three batches of at most 100.
    for (int i = 1; i <= 250; ++i)
        rows << QStringLiteral("('10%1', '学历%2')").arg(i, 4, 10, QLatin1Char('0')).arg(i);
    ASSERT_TRUE(gConnection.execute(QStringLiteral("INSERT INTO 学历信息 (编号, 名称) VALUES ") + rows.join(u',')));
    // Something the delete does not know of still holds one code of the
    // second batch of 100 (the rows are walked from the last).
    exec("CREATE TABLE 学历证书 (学历编号 VARCHAR(20) REFERENCES 学历信息 (编号))");
    exec("INSERT INTO 学历证书 VALUES ('100120')");

    BasicDataWindow* w = open(10);
    ASSERT_TRUE(w);
    FlexGrid& grid = *w->grid();
    ASSERT_EQ(grid.Rows(), 251);
    for (int row = 1; row < grid.Rows(); ++row)
        tick(grid, row);
    boxes.answer(MessageBoxService::Yes);
    w->Button_删除->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("删除数据出错！"));
    // All 250 are back, so the first batch was undone too, and its log rows went with it.
    EXPECT_EQ(column("SELECT COUNT(*) FROM 学历信息"), QStringList{QStringLiteral("250")});
    EXPECT_TRUE(logEvents().isEmpty());
    EXPECT_EQ(grid.Rows(), 251);

    exec("DELETE FROM 学历证书");
    // Ticked anew so the retry does not rely on the ticks the failed delete left behind.
    for (int row = 1; row < grid.Rows(); ++row)
        tick(grid, row);
    boxes.answer(MessageBoxService::Yes);
    w->Button_删除->click();
    EXPECT_EQ(column("SELECT COUNT(*) FROM 学历信息"), QStringList{QStringLiteral("0")});
    // One log row for each deleted entry, with none left over from the failed try.
    EXPECT_EQ(logEvents().size(), 250);
    EXPECT_EQ(grid.Rows(), 1);
}

// Gathers the cases in which a button must do nothing or only show a refusal. The boxes and
// dialogs are checked once at the end, so anything opened too early would show up there.
TEST_P(BasicData, PresetMethodsUnrightedUsersAndNoKindLeaveEverythingAsItIs)
{
    exec("INSERT INTO 操作方式 (编号, 名称, 类型, 预置) VALUES ('160001', '采购入库', 1, 1), ('160002', '其它', 0, 0)");
    BasicDataWindow* w = open(0);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->选择夹1->currentIndex(), 0);
    // With no kind chosen the three buttons stay silent: the list of boxes at the end has no entry
    // for them.
    w->Button_增加->click();
    w->Button_修改->click();
    w->Button_删除->click();

    w->chooseKind(1);
    FlexGrid& grid = *w->grid();
    ASSERT_EQ(grid.Rows(), 3);
    // Row 1 is the preset method; row 2 is an ordinary one.
    grid.setRow(1);
    w->Button_修改->click();
    tick(grid, 1);
    // Stands for the user finishing the edit of the tick cell. The window answers with the refusal
    // and puts the tick back to 0.
    grid.afterEdit(1, 0);
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("0"));

    // The right is taken away while the window is open, so the refused add shows that it is looked
    // up again at the click.
    ASSERT_TRUE(gConnection.execute(QStringLiteral("UPDATE 员工信息 SET 权限 = '1' WHERE 编号 = '1000001'")));
    w->chooseKind(7);
    w->Button_增加->click();

    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("该项为系统预置方案,不允许修改!"),
                                          QStringLiteral("该项为系统预置方案,不允许删除!"), kRightRefusedText}));
    EXPECT_TRUE(windows.modalLoads().isEmpty());
}

// In pick mode a double click hands the chosen unit to the callback. Mode 1 adds the codes below
// it, joined by a bar, and mode 2 gives the unit's own code alone.
TEST_P(BasicData, DepartmentPickerHandsBackTheUnitWithOrWithoutWhatIsBelowIt)
{
    exec("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司'), ('20002', '分公司')");
    // 30002 is stored ahead of its parent 30001, so the tree cannot count on parents coming first.
    // The parent of 30009 does not exist, which puts that department under the node 未知分类 with
    // value 10000.
    exec("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30002', '出纳组', '30001'), ('30001', '财务部', '20001'), "
         "('30009', '失联部', '39999')");
    QStringList picked;
    // The value 0 stands for the root node. A failed ASSERT leaves only this lambda, so the picks
    // after it still run.
    const auto pick = [&](int mode, qint64 value) {
        gBasicDataPickCallback = [&picked](const QString& codes, const QString& name) { picked << codes + u'/' + name; };
        gBasicDataPickMode = mode;
        BasicDataWindow* w = open(4);
        ASSERT_TRUE(w);
        TreeBox& tree = *w->树型框1;
        QTreeWidgetItem* item = value == 0 ? tree.node(0) : FindNodeByValue(&tree, value);
        ASSERT_TRUE(item);
        tree.setCurrentItem(item);
        // The clicks go to real coordinates, so the item has to be scrolled into view and laid out
        // before its rectangle means anything.
        tree.scrollToItem(item);
        QCoreApplication::processEvents();
        ASSERT_FALSE(tree.visualItemRect(item).isEmpty());
        const QPoint at = tree.visualItemRect(item).center();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
        // The root is refused with a message and the window stays open, so it is closed here. A
        // valid pick closes the window by itself.
        if (value == 0)
            closeWindow(w);
        else
            EXPECT_FALSE(WindowLoader::findOpen(QStringLiteral("BasicDataWindow")));
        // The opener's callback and kind are gone after a refused pick as well, so the next
        // opening starts clean.
        EXPECT_FALSE(gBasicDataPickCallback);
        EXPECT_EQ(gBasicDataKind, 0);
    };
    pick(1, 0);
    pick(1, 20001);
    pick(2, 20001);
    pick(1, 30002);
    pick(1, 10000);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择公司或部门！")});
    // Four results for five picks, as the root gave none. 20001 in mode 1 brings 30001 and,
    // through it, 30002; 30002 has nothing below and comes back alone.
    EXPECT_EQ(picked, (QStringList{QStringLiteral("20001|30001|30002/总公司"), QStringLiteral("20001/总公司"),
                                   QStringLiteral("30002/出纳组"), QStringLiteral("10000|30009/未知分类")}));
}

// A name holding a tab is listed whole, in its own cell, so that the rename
// dialog opened on it shows it whole.
TEST_P(BasicData, ANameWithATabIsListedWhole)
{
    for (const DictionaryCase& c : kDictionaries) {
        SCOPED_TRACE(c.table);
        BasicDataWindow* w = open(c.kind);
        ASSERT_TRUE(w);
        w->选择夹1->setCurrentIndex(2);
        FlexGrid& grid = *w->grid();
        typeInto(QString::fromLatin1(c.dialogs) + QStringLiteral("AddWindow"), QStringLiteral("甲\t乙"));
        w->Button_增加->click();
        ASSERT_EQ(grid.Rows(), 2);
        // The tab must not split the name over two cells; the column is 3 for kind 1, where the
        // flag comes first.
        EXPECT_EQ(grid.TextMatrix(1, c.kind == 1 ? 3 : 2), QStringLiteral("甲\t乙"));
        closeWindow(w);
    }
}

// GoogleTest runs TEST_P cases only once they are instantiated; this does so for the database
// backends.
SK_INSTANTIATE_BACKENDS(BasicData);
