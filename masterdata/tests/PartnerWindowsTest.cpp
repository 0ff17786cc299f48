/*
 * Drives the partner list and the partner editor through their widgets against a test database,
 * then compares the stored rows, the message boxes shown and the log entries. Answers to input
 * boxes and message boxes are queued before the click that raises them, so answer comes before run
 * in each step. Groups and partners share the table 供应商信息: 级别 is 0 for a group and 1 for a
 * partner, and 上级 holds the code of the group above. The list, the editor, the picker and the
 * dealings query pass data through globals, which tests set before opening a window and check or
 * clear afterwards.
 */
#include "masterdata/PartnerManagerWindow.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidgetItem>

#include "core/GridReport.h"
#include "core/WindowRegistry.h"
#include "masterdata/MasterDataRules.h"
#include "masterdata/PartnerEditWindow.h"
#include "masterdata/tests/OrgDataFixture.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/testing/DocumentText.h"
#include "platform/text/PinyinInitials.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/TreeBox.h"
#include "testsupport/GridClicks.h"

namespace {

// Adds to the shared fixture the steps these tests repeat: opening the list, pressing a toolbar
// action, choosing a tree node by its numeric code and seeding groups with partners.
class Partners : public OrgDataTest {
protected:
    PartnerManagerWindow* openManager()
    {
        // The open call hands nothing back, so the window is looked up by name afterwards. Callers
        // assert the pointer before using it.
        OpenPartnerManagerWindow();
        return openWindow<PartnerManagerWindow>("PartnerManagerWindow");
    }

    static void run(PartnerManagerWindow& w, const char* caption)
    {
        // Toolbar actions are found by their visible caption. The ASSERT below leaves only this
        // helper, not the calling test, so a missing button is reported with its caption and the
        // test runs on.
        QAction* action = w.toolbarButton(QString::fromUtf8(caption));
        ASSERT_TRUE(action) << caption;
        action->trigger();
    }

    static void selectNode(PartnerManagerWindow& w, qint64 value)
    {
        // Value 0 means the root, taken by position. Other codes are searched by value, including
        // 10000, the node that gathers groups whose parent is gone.
        w.树型框1->setCurrentItem(value == 0 ? w.树型框1->node(0) : FindNodeByValue(w.树型框1, value));
    }

    // A real double click on a grid row (0: the caption row).
    static void doubleClickRow(FlexGrid& grid, int row) { DoubleClickGridRow(grid, row, 1); }

    void insertPartners()
    {
        // Two nested groups: 150001 under the root and 150002 under 150001.
        exec("INSERT INTO 供应商信息 (编号, 名称, 上级, 级别) VALUES ('150001', '华东', '0', 0), "
             "('150002', '上海', '150001', 0)");
        // One partner sits in each group. The third has 上级 -1, which no group carries, and a NULL
        // contact, so it covers a partner without a group.
        exec("INSERT INTO 供应商信息 (编号, 名称, 联系人, 上级, 级别) VALUES ('150003', '甲五金', '王五', '150001', 1), "
             "('150004', '乙建材', '赵六', '150002', 1), ('150005', '丙电器', NULL, '-1', 1)");
    }
};

} // namespace

// Codes are handed out in sequence from 150001: the three adds give 150001, 150002 and 150003, and
// the later add of 华南 gives 150004. The rows and nodes checked below rely on that order.
TEST_P(Partners, GroupsAreAddedRenamedAndDeletedThroughTheToolbar)
{
    PartnerManagerWindow* w = openManager();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->树型框1->node(0)->text(0), QStringLiteral("所有伙伴"));
    // The selected node becomes the parent of the new group, so the selection is set again before
    // each add.
    selectNode(*w, 0);
    inputs.answer(QStringLiteral("华东"));
    run(*w, "添加分类");
    selectNode(*w, 150001);
    inputs.answer(QStringLiteral(" 上海 "));  // stored as typed
    run(*w, "添加分类");
    selectNode(*w, 0);
    inputs.answer(QStringLiteral("华东"));  // two groups may share a name
    run(*w, "添加分类");
    ASSERT_TRUE(FindNodeByValue(w->树型框1, 150002));
    EXPECT_EQ(FindNodeByValue(w->树型框1, 150002)->parent(), FindNodeByValue(w->树型框1, 150001));

    selectNode(*w, 150002);
    inputs.answer(QStringLiteral("浦东"));
    run(*w, "修改分类");
    // The rename box starts with the stored name, its spaces included.
    EXPECT_EQ(inputs.asked().back().initial, QStringLiteral(" 上海 "));
    selectNode(*w, 150001);
    boxes.answer(MessageBoxService::Yes);
    run(*w, "删除分类");  // 浦东 keeps its code and shows as unplaced
    ASSERT_TRUE(FindNodeByValue(w->树型框1, 150002));
    EXPECT_EQ(TreeBox::value(FindNodeByValue(w->树型框1, 150002)->parent()), 10000);
    // Adding below the collecting node stores that node's value as the parent, which is why 华南 is
    // expected with 上级 10000.
    selectNode(*w, 10000);
    inputs.answer(QStringLiteral("华南"));
    run(*w, "添加分类");
    selectNode(*w, 150002);
    boxes.answer(MessageBoxService::Yes);
    run(*w, "删除分类");
    // With the root selected the rename stops at a message, so no input answer is queued for it.
    selectNode(*w, 0);
    run(*w, "修改分类");

    EXPECT_FALSE(FindNodeByValue(w->树型框1, 150002));
    // The first 华东 (150001) and 浦东 (150002) are gone. The 华东 that remains is the second one,
    // 150003, which shows that deletion goes by code and not by name.
    EXPECT_EQ(column("SELECT 编号 || ':' || 名称 || ':' || 上级 FROM 供应商信息 ORDER BY ID"),
              Texts({"150003:华东:0", "150004:华南:10000"}));
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("即将删除华东分类，请确认。"),
                                          QStringLiteral("即将删除浦东分类，请确认。"),
                                          QStringLiteral("请先选择要修改的分类")}));
    // Names are logged as typed and a rename as old->new. The refused rename at the end leaves no
    // entry.
    EXPECT_EQ(logEvents(), (QStringList{QStringLiteral("添加合作伙伴分类:华东"), QStringLiteral("添加合作伙伴分类: 上海 "),
                                        QStringLiteral("添加合作伙伴分类:华东"),
                                        QStringLiteral("修改合作伙伴分类: 上海 ->浦东"),
                                        QStringLiteral("删除合作伙伴分类:华东"), QStringLiteral("添加合作伙伴分类:华南"),
                                        QStringLiteral("删除合作伙伴分类:浦东")}));
}

// Follows one editor through five saves. The first apply inserts and shows the success box; the
// second apply and 保存并添加 update that same row without a box; the first confirm is refused for want
// of a name; the last one inserts a second partner.
TEST_P(Partners, AppliedNewPartnerIsModifiedByTheNextApplyNotAddedAgain)
{
    exec("INSERT INTO 供应商信息 (编号, 名称, 上级, 级别) VALUES ('150001', '华东', '0', 0)");
    PartnerManagerWindow* w = openManager();
    ASSERT_TRUE(w);
    run(*w, "添加");
    auto* editor = openWindow<PartnerEditWindow>("PartnerEditWindow");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->CB_分类->currentText(), QStringLiteral("华东"));  // the only group
    editor->Edit_名称->setText(QStringLiteral(" 上海五金 "));
    // The short name is refilled from the initials as soon as the name changes, before anything is
    // saved.
    EXPECT_EQ(editor->Edit_简称->text(), TextInitials(QStringLiteral(" 上海五金 ")));
    editor->Edit_电话->setText(QStringLiteral("021-1"));
    editor->Button_应用->click();
    editor->Edit_电话->setText(QStringLiteral("021-2"));
    editor->Button_应用->click();
    // The add trims the name, a modify stores it as typed.
    EXPECT_EQ(column("SELECT 名称 || ':' || 电话 || ':' || 上级 FROM 供应商信息 WHERE 级别 = 1"),
              QStringList{QStringLiteral(" 上海五金 :021-2:150001")});
    // The caption row plus one partner: the second apply added no row to the list either.
    EXPECT_EQ(w->grid()->Rows(), 2);

    // "保存并添加" stores and turns the editor to a new partner.
    editor->Button_保存并添加->click();
    EXPECT_TRUE(editor->Edit_名称->text().isEmpty());
    editor->Button_确认->click();  // no name
    editor->Edit_名称->setText(QStringLiteral("上海五金"));
    editor->Button_确认->click();  // a second partner of the same name
    // A confirm that stores closes the editor; the refused one before it had left it open.
    EXPECT_FALSE(openWindow<PartnerEditWindow>("PartnerEditWindow"));
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("添加供应商信息成功。"), QStringLiteral("请填写供应商名称！"),
                                          QStringLiteral("添加供应商信息成功。")}));
    EXPECT_EQ(column("SELECT 编号 || ':' || 名称 FROM 供应商信息 WHERE 级别 = 1 ORDER BY ID"),
              Texts({"150002: 上海五金 ", "150003:上海五金"}));
    // This global tells the editor which partner to open, as later tests use it, so it has to be
    // empty again once the editor is done.
    EXPECT_TRUE(gEditedPartnerCode.isEmpty());
    EXPECT_EQ(logEvents(), (QStringList{QStringLiteral("添加新的合作伙伴:上海五金"),
                                        QStringLiteral("修改的合作伙伴信息: 上海五金 "),
                                        QStringLiteral("修改的合作伙伴信息: 上海五金 "),
                                        QStringLiteral("添加新的合作伙伴:上海五金")}));
}

TEST_P(Partners, PartnerNamedByDocumentsStaysAndOthersGo)
{
    insertPartners();
    exec("INSERT INTO 库单信息 (编号, 供应商编号) VALUES ('CGD240101001', '150003')");
    PartnerManagerWindow* w = openManager();
    ASSERT_TRUE(w);
    FlexGrid& grid = *w->grid();
    // No partner is selected yet, so this press only yields the message asking for one and needs
    // no queued answer.
    run(*w, "删除");
    // The search starts at row 1, below the caption, and looks in column 1, the name.
    grid.setRow(grid.FindRow(QStringLiteral("甲五金"), 1, 1));
    // The confirmation comes before the check for documents. A partner in use therefore shows two
    // boxes, the question and then the refusal.
    boxes.answer(MessageBoxService::Yes);
    run(*w, "删除");
    grid.setRow(grid.FindRow(QStringLiteral("丙电器"), 1, 1));
    boxes.answer(MessageBoxService::Yes);
    run(*w, "删除");

    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("请先选择合作伙伴！"), QStringLiteral("是否删除该伙伴信息！"),
                                          QStringLiteral("“甲五金”仍被单据使用,不能删除！"),
                                          QStringLiteral("是否删除该伙伴信息！")}));
    EXPECT_EQ(column("SELECT 名称 FROM 供应商信息 WHERE 级别 = 1 ORDER BY ID"),
              (QStringList{QStringLiteral("甲五金"), QStringLiteral("乙建材")}));
    EXPECT_EQ(grid.Rows(), 3);
    // The refused deletion writes no log entry.
    EXPECT_EQ(logEvents(), QStringList{QStringLiteral("删除合作伙伴:丙电器")});
}

TEST_P(Partners, GroupsListTheirOwnPartnersAndTheListPrintsToPdf)
{
    insertPartners();
    PartnerManagerWindow* w = openManager();
    ASSERT_TRUE(w);
    FlexGrid& grid = *w->grid();
    EXPECT_TRUE(grid.ColHidden(0));
    // Selects a node, emits the tree's double click signal directly and returns the names then
    // listed. Row 0 is the caption and is left out.
    const auto showGroup = [&](qint64 value) {
        selectNode(*w, value);
        QTreeWidgetItem* item = w->树型框1->currentItem();
        emit w->树型框1->itemDoubleClicked(item, 0);
        QStringList names;
        for (int row = 1; row < grid.Rows(); ++row)
            names << grid.TextMatrix(row, 1);
        return names;
    };
    // A group lists its direct partners only: 乙建材 belongs to the subgroup 150002 and does not
    // appear here.
    EXPECT_EQ(showGroup(150001), QStringList{QStringLiteral("甲五金")});
    // The root also lists 丙电器, which has no group. This full list is the one printed below.
    EXPECT_EQ(showGroup(0), (QStringList{QStringLiteral("甲五金"), QStringLiteral("乙建材"), QStringLiteral("丙电器")}));

    const QString pdf = folder.file(QStringLiteral("partners.pdf"));
    // Replaces the preview with an export to a file, so that the printed text can be read back.
    const auto previous = ReportOutput::setPreviewHandler([&pdf](Report& report, QWidget*) {
        ASSERT_TRUE(ReportOutput::exportPdf(report, pdf));
    });
    run(*w, "打印");
    // The handler refers to the local pdf, so the previous one has to be back before this test
    // returns.
    ReportOutput::setPreviewHandler(previous);
    gReportObject.reset();
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("合作伙伴")));
    for (const char* expected : {"甲五金", "乙建材", "丙电器", "王五", "联系人"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains(QStringLiteral("150003"))) << "the code column stays hidden";
}

TEST_P(Partners, PickerHandsBackTheDoubleClickedPartnerAndCloses)
{
    insertPartners();
    QStringList picked;
    // The callback is set before the list opens; with it in place a double click hands the partner
    // over instead of opening the editor.
    gPartnerPickCallback = [&picked](const QString& code, const QString& name, const QString& third,
                                     const QString& fourth) { picked << QStringList{code, name, third, fourth}.join(u'|'); };
    PartnerManagerWindow* w = openManager();
    ASSERT_TRUE(w);
    FlexGrid& grid = *w->grid();
    // Pending events run first, because the double clicks are aimed at the position of a row on
    // screen.
    QCoreApplication::processEvents();
    // A partner row is made current, so the check below shows that the clicked position decides
    // and not the current row.
    grid.setRow(1);
    doubleClickRow(grid, 0);  // the caption row picks nothing
    EXPECT_TRUE(picked.isEmpty());
    // (A click on the caption sorts the list.)
    const QString second = grid.TextMatrix(2, 0) + u'|' + grid.TextMatrix(2, 1) + QStringLiteral("||");
    EXPECT_TRUE(second.startsWith(QStringLiteral("1500")));
    doubleClickRow(grid, 2);
    EXPECT_EQ(picked, QStringList{second});
    EXPECT_FALSE(WindowLoader::findOpen(QStringLiteral("PartnerManagerWindow")));
    // The callback is used up by one pick. Were it kept, the next plain opening of the list would
    // still act as a picker.
    EXPECT_FALSE(gPartnerPickCallback);

    // Without a routine the double click opens the editor on that partner.
    w = openManager();
    ASSERT_TRUE(w);
    QCoreApplication::processEvents();
    doubleClickRow(*w->grid(), 3);
    auto* editor = openWindow<PartnerEditWindow>("PartnerEditWindow");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->Edit_名称->text(), w->grid()->TextMatrix(3, 1));
    EXPECT_EQ(editor->Edit_名称->text(), QStringLiteral("丙电器"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("供应商信息"));
    // 上级 -1 matches no group, so the box has no selection.
    EXPECT_EQ(editor->CB_分类->currentIndex(), -1);
}

TEST_P(Partners, DealingsAskForThePeriodThenOpenThePartnersDocuments)
{
    insertPartners();
    int periodDialogs = 0;
    int dealingsWindows = 0;
    // Both windows are replaced by counters, so the test sees how often each would open without
    // showing it.
    RegisterWindow(QStringLiteral("GoodsMovementQueryDialog"), [&periodDialogs] { ++periodDialogs; });
    RegisterWindow(QStringLiteral("PartnerTransactionsWindow"), [&dealingsWindows] { ++dealingsWindows; });
    PartnerManagerWindow* w = openManager();
    ASSERT_TRUE(w);
    // Without a selected partner this ends in a message, which is why one period dialog is counted
    // below after two presses.
    run(*w, "销售记录");
    w->grid()->setRow(w->grid()->FindRow(QStringLiteral("乙建材"), 1, 1));
    run(*w, "进货记录");
    EXPECT_EQ(periodDialogs, 1);
    EXPECT_EQ(gDealingsPartner.编号, QStringLiteral("150004"));
    EXPECT_EQ(gDealingsKind, 0);
    EXPECT_EQ(gMovementQueryTitle, QStringLiteral("进货日期"));
    ASSERT_TRUE(gGoodsFlowQueryCallback);
    // Calling the routine by hand plays the part of a confirmed period. Only then does the
    // dealings window open, with the end of the period passed on unchanged.
    gGoodsFlowQueryCallback(QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31 23:59:59"));
    EXPECT_EQ(dealingsWindows, 1);
    EXPECT_EQ(gDealingsTo, QStringLiteral("2024-01-31 23:59:59"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请先选中想查看的供应商.")});
    EXPECT_EQ(logEvents(), QStringList{QStringLiteral("查看乙建材的进货记录")});
    // The counters refer to local variables and the registrations outlive the test, so they are
    // taken out here.
    RegisterWindow(QStringLiteral("GoodsMovementQueryDialog"), nullptr);
    RegisterWindow(QStringLiteral("PartnerTransactionsWindow"), nullptr);
    gGoodsFlowQueryCallback = nullptr;
}

// Two users edit the same partner: the second save would overwrite the
// first one's change unseen, so it is refused and the editor keeps what was
// typed. The editor's own saves follow each other freely.
TEST_P(Partners, ASaveAfterAnotherUsersChangeIsRefusedAndKeepsWhatWasTyped)
{
    insertPartners();
    // The code has to be set before the window opens, since it selects the partner to edit.
    gEditedPartnerCode = QStringLiteral("150003");
    OpenPartnerEditWindow();
    auto* editor = openWindow<PartnerEditWindow>("PartnerEditWindow");
    ASSERT_TRUE(editor);
    editor->Edit_电话->setText(QStringLiteral("021-1"));
    editor->Button_应用->click();
    editor->Edit_电话->setText(QStringLiteral("021-2"));
    editor->Button_应用->click();
    // The second save passes without a box, so the editor compares the row with what it last
    // stored itself and not with what it first loaded.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();

    Connection other;
    ASSERT_TRUE(openAnother(other));
    PartnerRecord theirs;
    ASSERT_TRUE(LoadPartner(other, QStringLiteral("150003"), theirs));
    // The record as loaded stays unchanged in theirs, because UpdatePartner takes it as the state
    // the change is based on.
    PartnerRecord renamed = theirs;
    renamed.名称 = QStringLiteral("甲五金公司");
    ASSERT_TRUE(UpdatePartner(other, renamed, theirs).ok());

    editor->Edit_电话->setText(QStringLiteral("021-3"));
    editor->Button_确认->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("供应商信息已被修改，请重新打开")});
    ASSERT_TRUE(openWindow<PartnerEditWindow>("PartnerEditWindow"));
    EXPECT_EQ(editor->Edit_电话->text(), QStringLiteral("021-3"));
    EXPECT_EQ(editor->Edit_名称->text(), QStringLiteral("甲五金"));
    // The row holds the other user's name and the phone of the editor's second save; 021-3 was not
    // stored.
    EXPECT_EQ(column("SELECT 名称 || ':' || 电话 FROM 供应商信息 WHERE 编号 = '150003'"),
              QStringList{QStringLiteral("甲五金公司:021-2")});
}

// An editor open when the log-in was switched off stores nothing more.
TEST_P(Partners, ASaveAfterTheLogInWasSwitchedOffIsRefused)
{
    insertPartners();
    gEditedPartnerCode = QStringLiteral("150003");
    OpenPartnerEditWindow();
    auto* editor = openWindow<PartnerEditWindow>("PartnerEditWindow");
    ASSERT_TRUE(editor);
    editor->Edit_电话->setText(QStringLiteral("021-1"));
    // 1000001 is the user the test works as. The right is withdrawn while the editor is already
    // open, so the check has to happen at the save.
    exec("UPDATE 员工信息 SET 允许登录 = 0 WHERE 编号 = '1000001'");
    editor->Button_确认->click();
    EXPECT_EQ(boxes.texts(), QStringList{kLoginWithdrawnText});
    // The seeded partner has no phone, so an empty text here means that 021-1 did not reach the
    // table.
    EXPECT_EQ(column("SELECT COALESCE(电话, '') FROM 供应商信息 WHERE 编号 = '150003'"), QStringList{QString()});
    EXPECT_TRUE(logEvents().isEmpty());
}

// TEST_P bodies run only through an instantiation; without this line the tests above would not
// execute.
SK_INSTANTIATE_BACKENDS(Partners);
