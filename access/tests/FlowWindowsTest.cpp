/*
 * Drives the approval-flow windows and the save and delete services under them, then checks the
 * tables, the message boxes and the log they leave. A window test queues a script with
 * windows.onModal and then calls OpenWindow, which runs the script on the opened window. Input
 * reaches the windows through globals (gEditedFlowId, gFlowDocType, gApproverPickCallback,
 * gApproverPickLevel), so these have to be set before the window opens. Other tests call the
 * services directly on conn, some with a second connection beside it to see what is locked. Flows
 * are stored as step rows in 流程控制 and as unit and key pairs in 流程绑定.
 */
#include "access/ApproverChooserWindow.h"
#include "access/DocTypeFlowWindow.h"
#include "access/Employees.h"
#include "access/FlowControlCenterWindow.h"
#include "access/FlowDesign.h"
#include "access/FlowDesignerWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QThread>
#include <QTreeWidgetItem>

#include <memory>

#include "access/AccessGlobals.h"
#include "access/AccessWindows.h"
#include "core/ListFilling.h"
#include "core/WindowRegistry.h"
#include "masterdata/MasterDataRules.h"
#include "platform/db/Transaction.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/TreeBox.h"
#include "testsupport/LockWaiter.h"
#include "testsupport/ProgramTest.h"

namespace {

// Seeds one company with two departments under it, so that ticking a parent unit can be told from
// ticking its children. Tests may go through a window, with withDesigner, or straight to the
// service, with draft and saveFlow; both end in the same tables.
class FlowWindows : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so it has to be asked
        // for here; otherwise the inserts below would run on a fixture that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')");
        exec("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30001', '销售部', '20001'), ('30002', '技术部', '20001')");
        exec("INSERT INTO 职务信息 (编号, 名称) VALUES ('1', '经理'), ('2', '会计')");
        exec("INSERT INTO 操作方式 (编号, 名称) VALUES ('101', '盘盈入库')");
        // 王五 has left (离职 1) and one employee is named admin; both are here so the chooser has
        // someone to leave out. 1000010 and 1000011 are the codes the flows below name.
        exec("INSERT INTO 员工信息 (编号, 名称, 上级, 离职) VALUES ('1000010', '张三', '30001', 0), "
             "('1000011', '李四', '30002', 0), ('1000012', '王五', '30002', 1), ('1000013', 'admin', '30002', 0)");
        logIn("1000001", "管理员", "45");
        RegisterAccessWindows();
    }

    // Finds a node by its caption, first match first. A missing caption is recorded as a failure,
    // but node 0 is still returned so that callers can chain a call on the result and the test
    // runs on to its end.
    static QTreeWidgetItem* node(TreeBox* tree, const char* caption)
    {
        for (int i = 0; i < tree->nodeCount(); ++i)
            if (tree->node(i)->text(0) == QString::fromUtf8(caption))
                return tree->node(i);
        ADD_FAILURE() << "no node " << caption;
        return tree->node(0);
    }

    // The search starts at row 1 because row 0 holds the headings. The result is handed on
    // unchecked, so look only for a text the grid is known to show.
    static int row(FlexGrid* grid, int col, const char* text)
    {
        return grid->FindRow(QString::fromUtf8(text), 1, col);
    }

    // Saves a designed flow straight through the service, answering a
    // conflict with `answer`.
    WriteResult saveFlow(FlowDraft& draft, FlowConflictAnswer answer = FlowConflictAnswer::UseNew)
    {
        // The draft is taken by reference because saving puts the id of a new flow into
        // draft.flowId, which the tests read afterwards to find its rows.
        return SaveApprovalFlow(conn, draft, [answer] { return answer; });
    }

    // Leaves flowId unset, which makes the first save create a flow. Saving the same draft again
    // changes that flow, since it then carries its id.
    FlowDraft draft(const char* name, int key, QStringList units, std::vector<FlowLevel> levels)
    {
        FlowDraft d;
        d.name = QString::fromUtf8(name);
        d.key = key;
        d.units = std::move(units);
        d.levels = std::move(levels);
        return d;
    }

    // Runs `script` on the designer opened for `flowId` (empty: a new flow).
    void withDesigner(const QString& flowId, const std::function<void(FlowDesignerWindow&)>& script)
    {
        // Has to come before OpenWindow, as the designer takes the flow to show from here. The
        // designer empties it when it goes, so it is set anew for each opening.
        gEditedFlowId = flowId;
        // The handler holds `script` by reference and so has to run before this method returns,
        // which it does inside OpenWindow. The cast is unchecked: the window name and the class
        // must stay a pair.
        windows.onModal(QStringLiteral("FlowDesignerWindow"),
                        [&](Window& w) { script(static_cast<FlowDesignerWindow&>(w)); });
        OpenWindow(QStringLiteral("FlowDesignerWindow"));
    }
};

} // namespace

TEST_P(FlowWindows, ChooserBuildsTokensInTheirFixedOrder)
{
    struct Case {
        const char* name;
        std::vector<const char*> units;
        std::vector<std::pair<const char*, bool>> titles;  // ticked job titles, 部门 ticked
        std::vector<const char*> employees;
        bool purchase, sales;
        const char* display;
        const char* tokens;
    };
    // Units, employees and plain job titles end in $, a title tied to the department in #, a
    // permission flag in *. In "everything, in order" 李四 is ticked before 张三, yet {1000010$} comes
    // before {1000011$}: the order is that of the grid, not of the clicks.
    const Case cases[] = {
        {"a company", {"总公司"}, {}, {}, false, false, "[总公司]", "{20001$}"},
        {"the root adds nothing", {"公司部门"}, {}, {}, false, false, "", ""},
        {"job titles in and out of the department", {}, {{"经理", true}, {"会计", false}}, {}, false, false,
         "[部门经理][会计]", "{经理#}{会计$}"},
        {"everything, in order", {"技术部"}, {{"会计", false}}, {"李四", "张三"}, true, true,
         "[技术部][会计][张三][李四][允许修改采购单][允许修改销售单]", "{30002$}{会计$}{1000010$}{1000011$}{1*}{9*}"},
        {"a flag alone", {}, {}, {}, false, true, "[允许修改销售单]", "{9*}"},
    };
    for (const Case& c : cases) {
        // Collects every call, so comparing the whole list below also catches a callback that ran
        // twice or not at all. "The root adds nothing" still expects one call, with both texts
        // empty: \"||3\".
        QStringList handed;
        gApproverPickCallback = [&handed](const QString& display, const QString& tokens, int level) {
            handed << QStringLiteral("%1|%2|%3").arg(display, tokens).arg(level);
        };
        // The chooser hands the level back unchanged; the 3 at the end of the expected text comes
        // from here.
        gApproverPickLevel = 3;
        windows.onModal(QStringLiteral("ApproverChooserWindow"), [&](Window& window) {
            auto& w = static_cast<ApproverChooserWindow&>(window);
            // Employees who left and the user named admin are not offered.
            QStringList offered;
            for (int r = 1; r < w.employeeGrid()->Rows(); ++r)
                offered << w.employeeGrid()->TextMatrix(r, 4);
            EXPECT_EQ(offered, Texts({"管理员", "张三", "李四"}));
            for (const char* unit : c.units)
                node(w.树型框2, unit)->setCheckState(0, Qt::Checked);
            for (const auto& [title, inDepartment] : c.titles) {
                const int r = row(w.jobTitleGrid(), 2, title);
                // "-1" is the grid's mark for a ticked cell. Column 0 picks the title, column 3
                // ties it to the department, which turns {经理$} into {经理#} and [经理] into [部门经理].
                w.jobTitleGrid()->setTextMatrix(r, 0, QStringLiteral("-1"));
                if (inDepartment)
                    w.jobTitleGrid()->setTextMatrix(r, 3, QStringLiteral("-1"));
            }
            for (const char* employee : c.employees)
                w.employeeGrid()->setTextMatrix(row(w.employeeGrid(), 4, employee), 0, QStringLiteral("-1"));
            w.Chk_可修改->setChecked(c.purchase);
            w.Chk_可修改销售单->setChecked(c.sales);
            w.Button_保存设置->click();
        });
        OpenWindow(QStringLiteral("ApproverChooserWindow"));
        EXPECT_EQ(handed, QStringList{QStringLiteral("%1|%2|3").arg(QString::fromUtf8(c.display), QString::fromUtf8(c.tokens))})
            << c.name;
    }
    // Cancel hands back nothing.
    bool called = false;
    // Replaces the callback of the last case, which refers to a list that went out of scope with
    // the loop.
    gApproverPickCallback = [&called](const QString&, const QString&, int) { called = true; };
    windows.onModal(QStringLiteral("ApproverChooserWindow"),
                    [](Window& w) { static_cast<ApproverChooserWindow&>(w).Button_取消->click(); });
    OpenWindow(QStringLiteral("ApproverChooserWindow"));
    EXPECT_FALSE(called);
}

TEST_P(FlowWindows, DesignerSavesANewFlowWithItsStepChainAndBindings)
{
    // Fills levels 1, 3 and 5 of a new flow, the first through the real chooser and the other two
    // directly, and binds it to two departments. The gaps are deliberate: they must vanish from
    // the stored chain.
    withDesigner({}, [&](FlowDesignerWindow& w) {
        FindListItemByText(w.CB_单据类型, QStringLiteral("采购入库"));
        w.Edit_流程名称->setText(QStringLiteral("采购审批"));
        // Level 2 stays empty: the third box's step follows the first's.
        windows.onModal(QStringLiteral("ApproverChooserWindow"), [](Window& c) {
            auto& chooser = static_cast<ApproverChooserWindow&>(c);
            chooser.employeeGrid()->setTextMatrix(row(chooser.employeeGrid(), 4, "张三"), 0, QStringLiteral("-1"));
            chooser.Button_保存设置->click();
        });
        // Opens the chooser inside the designer's own script, so its handler has to be queued
        // first. The buttons count from 0 while levels.set counts from 1: button 0 fills level 1.
        w.levels.buttons[0]->click();
        w.levels.set(3, {QStringLiteral("[经理]"), QStringLiteral("{经理$}")});
        w.levels.set(5, {QStringLiteral("[李四]"), QStringLiteral("{1000011$}")});
        node(w.树型框1, "销售部")->setCheckState(0, Qt::Checked);
        node(w.树型框1, "技术部")->setCheckState(0, Qt::Checked);
        w.Button_保存->click();
    });
    EXPECT_EQ(boxes.texts(), Texts({"保存流程设置成功."}));
    const QString flow = column("SELECT DISTINCT 新流程类型 FROM 流程控制").value(0);
    EXPECT_EQ(flow.size(), 11);
    // A designed flow is known by 新流程类型 and leaves 流程类型 NULL; a document type's flow does the
    // reverse.
    EXPECT_EQ(rows("SELECT 名称, 审批员名称, 审批员编号, 流程类型 FROM 流程控制 ORDER BY ID"),
              Texts({"采购审批|[张三]|{1000010$}|NULL", "采购审批|[经理]|{经理$}|NULL", "采购审批|[李四]|{1000011$}|NULL"}));
    const QStringList numbers = column("SELECT 编号 FROM 流程控制 ORDER BY ID");
    EXPECT_TRUE(numbers.value(0).startsWith(QStringLiteral("LCKZ")));
    // 前审批员编号 holds the 编号 of the step before. Levels 1, 3 and 5 therefore give NULL, the first
    // number, the second number. COALESCE makes the NULL visible, so an empty text in its place
    // would fail.
    EXPECT_EQ(column("SELECT COALESCE(前审批员编号, 'NULL') FROM 流程控制 ORDER BY ID"),
              (QStringList{QStringLiteral("NULL"), numbers.value(0), numbers.value(1)}));
    EXPECT_EQ(rows("SELECT 流程类型, 部门编号, 单据类型 FROM 流程绑定 ORDER BY ID"),
              (QStringList{flow + QStringLiteral("|30001|7"), flow + QStringLiteral("|30002|7")}));
    EXPECT_EQ(logEvents(), Texts({"添加新流程:采购审批"}));
    EXPECT_TRUE(gEditedFlowId.isEmpty()) << "emptied when the designer goes";

    // Reopened, it shows its levels in order without gaps, its key and units.
    withDesigner(flow, [&](FlowDesignerWindow& w) {
        QStringList shown;
        for (const FlowLevel& level : w.levels.levels())
            shown << level.display + u'|' + level.tokens;
        // Levels 1, 3 and 5 come back as 1, 2 and 3 with two empty ones after them, because only
        // the order of the steps is stored, not the boxes they were typed in.
        EXPECT_EQ(shown, Texts({"[张三]|{1000010$}", "[经理]|{经理$}", "[李四]|{1000011$}", "|", "|"}));
        EXPECT_EQ(w.CB_单据类型->currentText(), QStringLiteral("采购入库"));
        EXPECT_EQ(w.Edit_流程名称->text(), QStringLiteral("采购审批"));
        EXPECT_EQ(node(w.树型框1, "技术部")->checkState(0), Qt::Checked);
        // Ticking both departments did not tick the company above them: a tick goes down the tree,
        // not up.
        EXPECT_EQ(node(w.树型框1, "总公司")->checkState(0), Qt::Unchecked);
    });
}

TEST_P(FlowWindows, DesignerAsksForAKeyAndUnitsAndOffersOperationMethods)
{
    withDesigner({}, [&](FlowDesignerWindow& w) {
        // Ten built-in types and the one row of 操作方式, which comes last at index 10 and brings its
        // own 编号, 101, as the key.
        EXPECT_EQ(w.CB_单据类型->count(), 11);
        EXPECT_EQ(w.CB_单据类型->itemText(10), QStringLiteral("盘盈入库"));
        w.Button_保存->click();
        w.CB_单据类型->setCurrentIndex(10);
        w.Button_保存->click();
        node(w.树型框1, "总公司")->setCheckState(0, Qt::Checked);  // its departments with it
        w.Button_保存->click();
    });
    // Three clicks, three texts: the document type is asked for before the units, and a save that
    // lacks either stops there. The last click succeeds although no name and no level were given.
    EXPECT_EQ(boxes.texts(), Texts({"请选择发起的单据类型！", "请选择绑定到哪些部门！", "保存流程设置成功."}));
    EXPECT_EQ(column("SELECT 部门编号 FROM 流程绑定 WHERE 单据类型 = 101 ORDER BY ID"), Texts({"20001", "30001", "30002"}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM 流程控制"), Texts({"0"})) << "no level, no step";
}

TEST_P(FlowWindows, ABindingConflictKeepsExactlyOneFlowPerPairOrNothingChanges)
{
    struct Case {
        FlowConflictAnswer answer;
        const char* keeps;  // flow that keeps 30001, key 7
    };
    for (const Case& c : {Case{FlowConflictAnswer::UseNew, "new"}, Case{FlowConflictAnswer::KeepOld, "old"},
                          Case{FlowConflictAnswer::Cancel, "old"}}) {
        exec("DELETE FROM 流程绑定");
        exec("DELETE FROM 流程控制");
        // The two flows overlap in exactly one pair, 30001 with key 7. 30002 belongs to the old
        // flow alone and 20001 to the new one alone, so it shows if a save touches more than the
        // disputed pair.
        FlowDraft old = draft("旧", 7, {QStringLiteral("30001"), QStringLiteral("30002")}, {{QStringLiteral("[张三]"), QStringLiteral("{1000010$}")}});
        ASSERT_TRUE(saveFlow(old).ok());
        // A second key on the disputed unit: replacing by unit alone, without the key, would take
        // this row too.
        exec("INSERT INTO 流程绑定 (流程类型, 部门编号, 单据类型) VALUES (?, '30001', 9)", {old.flowId});
        FlowDraft fresh = draft("新", 7, {QStringLiteral("30001"), QStringLiteral("20001")}, {{QStringLiteral("[李四]"), QStringLiteral("{1000011$}")}});
        int asked = 0;
        const WriteResult result = SaveApprovalFlow(conn, fresh, [&] {
            ++asked;
            return c.answer;
        });
        // One question covers the whole save, however the user answers it.
        EXPECT_EQ(asked, 1);
        const QString winner = QString::fromUtf8(c.keeps) == QStringLiteral("new") ? fresh.flowId : old.flowId;
        EXPECT_EQ(column("SELECT 流程类型 FROM 流程绑定 WHERE 部门编号 = '30001' AND 单据类型 = 7"), QStringList{winner});
        EXPECT_EQ(column("SELECT 流程类型 FROM 流程绑定 WHERE 部门编号 = '30001' AND 单据类型 = 9"), QStringList{old.flowId})
            << "other keys of the unit stay";
        EXPECT_EQ(column("SELECT 流程类型 FROM 流程绑定 WHERE 部门编号 = '30002'"), QStringList{old.flowId});
        if (c.answer == FlowConflictAnswer::Cancel) {
            EXPECT_EQ(result.status, WriteResult::Refused);
            // The user cancelled himself, so there is nothing to tell him: refused, but with an
            // empty message.
            EXPECT_TRUE(result.message.isEmpty());
            EXPECT_EQ(column("SELECT COUNT(*) FROM 流程控制 WHERE 名称 = '新'"), Texts({"0"}));
        } else {
            EXPECT_TRUE(result.ok()) << result.message.toStdString();
            // KeepOld still saves the new flow; it just does without 30001 and is bound to 20001.
            EXPECT_EQ(column("SELECT 流程类型 FROM 流程绑定 WHERE 部门编号 = '20001'"), QStringList{fresh.flowId});
        }
        // Counts the pairs bound more than once. It has to be 0 after all three answers, because a
        // document's unit and type must lead to one flow.
        EXPECT_EQ(column("SELECT COUNT(*) FROM (SELECT 部门编号, 单据类型 FROM 流程绑定 GROUP BY 部门编号, 单据类型 "
                         "HAVING COUNT(*) > 1) d"),
                  Texts({"0"}));
    }
}

TEST_P(FlowWindows, NoLockIsHeldWhileTheConflictQuestionIsOpen)
{
    FlowDraft old = draft("旧", 7, {QStringLiteral("30001")}, {});
    ASSERT_TRUE(saveFlow(old).ok());
    FlowDraft fresh = draft("新", 7, {QStringLiteral("30001")}, {});
    Connection other;
    ASSERT_TRUE(openAnother(other));
    bool otherSaved = false;
    const WriteResult result = SaveApprovalFlow(conn, fresh, [&] {
        // The question may stay open as long as the user likes. A transaction still open on conn
        // could block other writers all that time, so a second connection inserts and commits a
        // document while the question is being asked.
        EXPECT_EQ(conn.transactionDepth(), 0);
        Transaction t(other);
        otherSaved = other.execute(QStringLiteral("INSERT INTO 库单信息 (编号, 单据类型, 状态) VALUES ('CGD1', 7, 1)"))
            && t.commit();
        return FlowConflictAnswer::UseNew;
    });
    EXPECT_TRUE(otherSaved) << other.errorText().toStdString();
    EXPECT_TRUE(result.ok()) << result.message.toStdString();
}

TEST_P(FlowWindows, AFlowADocumentWaitsInCannotBeChanged)
{
    FlowDraft flow = draft("采购", 7, {QStringLiteral("30001")}, {{QStringLiteral("[张三]"), QStringLiteral("{1000010$}")}});
    ASSERT_TRUE(saveFlow(flow).ok());
    // What counts as waiting is 状态 0 together with the flow's id in 流程类型; the other tests release
    // such a document by setting 状态 to 1.
    exec("INSERT INTO 库单信息 (编号, 单据类型, 状态, 流程, 流程类型) VALUES ('CGD1', 7, 0, '{1000010$}', ?)", {flow.flowId});
    const QStringList before = rows("SELECT 编号, 审批员编号 FROM 流程控制");
    withDesigner(flow.flowId, [](FlowDesignerWindow& w) {
        w.levels.set(1, {QStringLiteral("[李四]"), QStringLiteral("{1000011$}")});
        w.Button_保存->click();
    });
    EXPECT_EQ(boxes.texts(), Texts({"该类发起存在未审核单据,暂时不能修改流程!"}));
    EXPECT_EQ(rows("SELECT 编号, 审批员编号 FROM 流程控制"), before);
    // A new flow is never refused for that reason.
    FlowDraft other = draft("另一个", 9, {QStringLiteral("30002")}, {});
    EXPECT_TRUE(saveFlow(other).ok());
}

TEST_P(FlowWindows, DocumentTypeFlowKeepsItsLevelsInOrder)
{
    // Picks the type whose steps the window edits; 13 is shown as 领货单. Here the type itself is the
    // key, without flow id or units.
    gFlowDocType = 13;
    windows.onModal(QStringLiteral("DocTypeFlowWindow"), [](Window& window) {
        auto& w = static_cast<DocTypeFlowWindow&>(window);
        EXPECT_EQ(w.Edit_发起->text(), QStringLiteral("领货单"));
        w.SetDocTypeFlowLevel(QStringLiteral("[经理]"), QStringLiteral("{经理$}"), 2);
        w.SetDocTypeFlowLevel(QStringLiteral("[会计]"), QStringLiteral("{会计$}"), 4);
        w.SetDocTypeFlowLevel(QStringLiteral("x"), QStringLiteral("y"), 6);  // no such level
        w.Button_保存->click();
    });
    OpenWindow(QStringLiteral("DocTypeFlowWindow"));
    EXPECT_EQ(boxes.texts(), Texts({"保存流程设置成功."}));
    // Levels 2 and 4 were filled, and the call for level 6 was ignored, so two steps are expected.
    // They are linked by 编号 as in a designed flow, except for what the first one holds.
    const QStringList numbers = column("SELECT 编号 FROM 流程控制 ORDER BY ID");
    ASSERT_EQ(numbers.size(), 2);
    // Level 1 empty: the first stored step has no step before it, as an empty text.
    EXPECT_EQ(rows("SELECT 审批员名称, COALESCE(前审批员编号, 'NULL'), 流程类型, 新流程类型 FROM 流程控制 ORDER BY ID"),
              (QStringList{QStringLiteral("[经理]||13|NULL"), QStringLiteral("[会计]|") + numbers[0] + QStringLiteral("|13|NULL")}));

    windows.onModal(QStringLiteral("DocTypeFlowWindow"), [](Window& window) {
        auto& w = static_cast<DocTypeFlowWindow&>(window);
        EXPECT_EQ(w.levels.boxes[0]->text(), QStringLiteral("[经理]"));
        EXPECT_EQ(w.levels.boxes[1]->text(), QStringLiteral("[会计]"));
        // The box shows the display text and carries the tokens in its tag, so both have to
        // survive saving and loading.
        EXPECT_EQ(BoxTag(w.levels.boxes[1]), QStringLiteral("{会计$}"));
    });
    OpenWindow(QStringLiteral("DocTypeFlowWindow"));

    exec("INSERT INTO 库单信息 (编号, 单据类型, 状态) VALUES ('LHD1', 13, 0)");
    // The document names no flow, so its type alone is enough to refuse. The call passes no levels
    // at all, and the two steps counted below show that the old chain was not cleared before the
    // refusal.
    EXPECT_EQ(SaveDocTypeFlow(conn, 13, {}).message, QStringLiteral("该类发起存在未审核单据,暂时不能修改流程!"));
    EXPECT_EQ(column("SELECT COUNT(*) FROM 流程控制"), Texts({"2"}));
}

// Two administrators saving the steps of one type at once: the second
// replaces the first's chain instead of adding a second one beside it.
TEST_P(FlowWindows, DocumentTypeFlowSavedTwiceAtOnceKeepsOneChain)
{
    const std::vector<FlowLevel> mine{{QStringLiteral("[经理]"), QStringLiteral("{经理$}")},
                                      {QStringLiteral("[会计]"), QStringLiteral("{会计$}")}};
    const std::vector<FlowLevel> theirs{{QStringLiteral("[主管]"), QStringLiteral("{主管$}")},
                                        {QStringLiteral("[出纳]"), QStringLiteral("{出纳$}")}};
    // This outer transaction keeps the first save uncommitted after SaveDocTypeFlow has returned,
    // so the second save can meet it half done.
    ASSERT_TRUE(conn.beginTrans());
    ASSERT_TRUE(SaveDocTypeFlow(conn, 13, mine).ok());
    WriteResult otherResult;
    std::unique_ptr<QThread> other(QThread::create([&] {
        Connection second;
        if (openAnother(second))
            otherResult = SaveDocTypeFlow(second, 13, theirs);
        else
            otherResult = WriteResult::failed(second.errorText());
    }));
    if (onSqlite()) {
        // The other writer would wait for this one; here it can only come after it.
        ASSERT_TRUE(conn.commitTrans());
        other->start();
    } else {
        other->start();
        // Commits only once the other save is seen waiting for a lock. Committing earlier could
        // let the two run one after the other, and the test would pass without any overlap.
        ASSERT_TRUE(WaitForLockWaiter(conn));
        ASSERT_TRUE(conn.commitTrans());
    }
    // The time limit turns a deadlock into a failed test instead of a hanging one. otherResult is
    // written by the thread, so it may be read only after this wait.
    ASSERT_TRUE(other->wait(QDeadlineTimer(60000)));
    EXPECT_TRUE(otherResult.ok()) << otherResult.message.toStdString();
    // The later save wins whole. Four names here would mean that both chains were kept, with the
    // type left having two first steps.
    EXPECT_EQ(column("SELECT 审批员名称 FROM 流程控制 WHERE 流程类型 = 13 ORDER BY ID"), Texts({"[主管]", "[出纳]"}));
}

// 250 ids give batches of 100, 100 and 50 in their old order, so the last batch ends with 249. An
// empty list gives no batch rather than one empty batch.
TEST(FlowDeleteBatches, CutsIntoHundreds)
{
    QStringList ids;
    for (int i = 0; i < 250; ++i)
        ids << QString::number(i);
    const std::vector<QStringList> batches = FlowDeleteBatches(ids);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].size(), 100);
    EXPECT_EQ(batches[2].size(), 50);
    EXPECT_EQ(batches[2].last(), QStringLiteral("249"));
    EXPECT_TRUE(FlowDeleteBatches({}).empty());
}

TEST_P(FlowWindows, ControlCentreDeletesTickedFlowsAllOrNothing)
{
    Transaction seed(conn);
    // Three padded digits make the text order equal the number order, so F000 lands in row 1. 152
    // flows are 150 to tick, more than one batch of a hundred, and two that must remain.
    for (int i = 0; i < 152; ++i)
        exec("INSERT INTO 流程控制 (编号, 名称, 新流程类型) VALUES (?, ?, ?)",
             {QStringLiteral("LCKZ%1").arg(i), QStringLiteral("流程%1").arg(i, 3, 10, QChar(u'0')),
              QStringLiteral("F%1").arg(i, 3, 10, QChar(u'0'))});
    // Only the first row's flow has a binding: its delete comes in the second batch.
    exec("INSERT INTO 流程绑定 (流程类型, 部门编号, 单据类型) VALUES ('F000', '30001', 7)");
    ASSERT_TRUE(seed.commit());
    // Deletion goes from the last ticked row up: flows 149 to 50 in the first batch, 49 to 0 in
    // the second. The failure at F000's binding thus comes when a hundred flows are already
    // deleted, and those have to be rolled back.
    failOn("流程绑定", "DELETE", "磁盘故障");

    const auto tickAndDelete = [&](FlowControlCenterWindow& w) {
        FlexGrid* grid = w.grid();
        EXPECT_EQ(grid->Rows(), 153);
        for (int r = 1; r <= 150; ++r)
            grid->setTextMatrix(r, 0, QStringLiteral("-1"));
        // The answer has to be queued before the click, because the question is asked inside it.
        boxes.answer(MessageBoxService::Yes);
        w.Button_删除->click();
    };
    windows.onModal(QStringLiteral("FlowControlCenterWindow"), [&](Window& window) {
        auto& w = static_cast<FlowControlCenterWindow&>(window);
        tickAndDelete(w);
        EXPECT_EQ(w.grid()->Rows(), 153) << "every row is back";
        EXPECT_EQ(w.grid()->TextMatrix(1, 1), QStringLiteral("F000"));
    });
    OpenWindow(QStringLiteral("FlowControlCenterWindow"));
    EXPECT_EQ(boxes.texts(), Texts({"确定要删除已经选中的流程吗？", "删除数据出错！"}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM 流程控制"), Texts({"152"}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM 流程绑定"), Texts({"1"}));
    // The log entries belong to the same all or nothing: a deletion that was rolled back must not
    // be logged.
    EXPECT_EQ(logEvents(), QStringList{});

    allowAgain("流程绑定");
    windows.onModal(QStringLiteral("FlowControlCenterWindow"), [&](Window& window) {
        auto& w = static_cast<FlowControlCenterWindow&>(window);
        tickAndDelete(w);
        // The heading and the two flows that were not ticked, F150 and F151.
        EXPECT_EQ(w.grid()->Rows(), 3);
    });
    OpenWindow(QStringLiteral("FlowControlCenterWindow"));
    EXPECT_EQ(column("SELECT 新流程类型 FROM 流程控制 ORDER BY ID"), Texts({"F150", "F151"}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM 流程绑定"), Texts({"0"}));
    const QStringList events = logEvents();
    EXPECT_EQ(events.size(), 150);
    EXPECT_EQ(events.value(0), QStringLiteral("删除流程:流程149")) << "from the last ticked row up";
}

TEST_P(FlowWindows, AFlowADocumentWaitsInCannotBeDeleted)
{
    FlowDraft waited = draft("采购", 7, {QStringLiteral("30001")},
                             {{QStringLiteral("[张三]"), QStringLiteral("{1000010$}")},
                              {QStringLiteral("[李四]"), QStringLiteral("{1000011$}")}});
    ASSERT_TRUE(saveFlow(waited).ok());
    FlowDraft idle = draft("领料", 9, {QStringLiteral("30002")}, {{QStringLiteral("[张三]"), QStringLiteral("{1000010$}")}});
    ASSERT_TRUE(saveFlow(idle).ok());
    exec("INSERT INTO 库单信息 (编号, 单据类型, 状态, 流程, 流程类型) VALUES ('CGD1', 7, 0, '{1000010$}', ?)",
         {waited.flowId});
    // Taken after the saves, so the check at the end counts only what the deletions add to the
    // log.
    const QStringList events = logEvents();

    // Ticked together with a flow nobody waits in: neither goes. Ticked
    // alone after that one went, the list does not bring the other back.
    windows.onModal(QStringLiteral("FlowControlCenterWindow"), [&](Window& window) {
        auto& w = static_cast<FlowControlCenterWindow&>(window);
        FlexGrid* grid = w.grid();
        // Two flows under the heading: the grid has one row per flow, although 采购 has two steps. A
        // failed ASSERT in here leaves only this script, not the test.
        ASSERT_EQ(grid->Rows(), 3);
        grid->setTextMatrix(1, 0, QStringLiteral("-1"));
        grid->setTextMatrix(2, 0, QStringLiteral("-1"));
        boxes.answer(MessageBoxService::Yes);
        w.Button_删除->click();
        EXPECT_EQ(grid->Rows(), 3) << "the rows come back";

        // Looked up by name in column 2, so the test does not depend on the order in which the
        // flows are listed.
        const int idleRow = grid->FindRow(QStringLiteral("领料"), 1, 2);
        ASSERT_GE(idleRow, 1);
        grid->setTextMatrix(idleRow, 0, QStringLiteral("-1"));
        boxes.answer(MessageBoxService::Yes);
        w.Button_删除->click();
        ASSERT_EQ(grid->Rows(), 2);
        grid->setTextMatrix(1, 0, QStringLiteral("-1"));
        boxes.answer(MessageBoxService::Yes);
        w.Button_删除->click();
        ASSERT_EQ(grid->Rows(), 2);
        EXPECT_EQ(grid->TextMatrix(1, 2), QStringLiteral("采购"));
    });
    OpenWindow(QStringLiteral("FlowControlCenterWindow"));
    // Three clicks give three questions but two refusals, since the deletion that succeeds says
    // nothing. The refusal names the flow that is waited in, which the user needs when he ticked
    // several.
    EXPECT_EQ(boxes.texts(), Texts({"确定要删除已经选中的流程吗？", "流程“采购”存在未审核单据,暂时不能删除流程!",
                                    "确定要删除已经选中的流程吗？", "确定要删除已经选中的流程吗？",
                                    "流程“采购”存在未审核单据,暂时不能删除流程!"}));
    EXPECT_EQ(column("SELECT DISTINCT 新流程类型 FROM 流程控制"), QStringList{waited.flowId});
    EXPECT_EQ(column("SELECT DISTINCT 流程类型 FROM 流程绑定"), QStringList{waited.flowId});
    EXPECT_EQ(logEvents().size(), events.size() + 1) << "only the idle flow's deletion is logged";

    // Once nothing waits in it, the flow can go.
    exec("UPDATE 库单信息 SET 状态 = 1 WHERE 编号 = 'CGD1'");
    EXPECT_TRUE(DeleteFlows(conn, {waited.flowId}, {QStringLiteral("采购")}).ok());
    EXPECT_EQ(column("SELECT COUNT(*) FROM 流程控制"), Texts({"0"}));
}

// An employee a step names stays while it names him: deleted, his step
// would hold its documents for good and start new ones where nobody approves.
TEST_P(FlowWindows, AnEmployeeAFlowNamesCannotBeDeleted)
{
    // 100001 is the start of both 1000010 and 1000011. A search for the bare code would find him
    // in their tokens; only a match on the whole token, braces included, lets him go.
    exec("INSERT INTO 员工信息 (编号, 名称, 上级, 离职) VALUES ('100001', '赵六', '30001', 0)");
    FlowDraft purchase = draft("采购", 7, {QStringLiteral("30001")},
                               {{QStringLiteral("[张三]"), QStringLiteral("{1000010$}")},
                                {QStringLiteral("[李四][销售部]"), QStringLiteral("{30001$}{1000011$}")}});
    ASSERT_TRUE(saveFlow(purchase).ok());
    FlowDraft requisition = draft("领料", 9, {QStringLiteral("30002")},
                                  {{QStringLiteral("[张三]"), QStringLiteral("{1000010$}")}});
    ASSERT_TRUE(saveFlow(requisition).ok());
    // CGD1 waits at the first step, CGD2 at the second, and CGD3 is finished, hence the 2 in the
    // text below. The count is for the whole flow: 李四 is told 2 although only CGD2 waits at his
    // step.
    exec("INSERT INTO 库单信息 (编号, 单据类型, 状态, 流程, 流程类型) VALUES ('CGD1', 7, 0, '{1000010$}', ?), "
         "('CGD2', 7, 0, '{30001$}{1000011$}', ?), ('CGD3', 7, 1, '{1000010$}', ?)",
         {purchase.flowId, purchase.flowId, purchase.flowId});
    const QString purchaseNamed = QStringLiteral("“采购”(2张单据等待审批)");

    struct Case {
        const char* who;
        const char* code;
        QString refusal;  // empty: deleted
    };
    // Being named is enough to be kept: 领料 is listed with 0 waiting documents. 李四 shares his step
    // with {30001$}, so his token has to be found inside a longer text.
    const Case cases[] = {
        {"named in two flows", "1000010",
         QStringLiteral("该员工是审批流程") + purchaseNamed + QStringLiteral("、“领料”(0张单据等待审批)")},
        {"named beside a department", "1000011", QStringLiteral("该员工是审批流程") + purchaseNamed},
        {"named nowhere", "1000012", {}},
        {"his code the start of a named one", "100001", {}},
    };
    for (const Case& c : cases) {
        const QString code = QString::fromUtf8(c.code);
        const WriteResult r = DeleteEmployee(conn, code, QStringLiteral("1000001"));
        const QStringList left = column("SELECT COUNT(*) FROM 员工信息 WHERE 编号 = ?", {code});
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(r.ok()) << c.who << r.message.toStdString();
            EXPECT_EQ(left, Texts({"0"})) << c.who;
            continue;
        }
        EXPECT_EQ(r.status, WriteResult::Refused) << c.who;
        EXPECT_TRUE(r.message.startsWith(c.refusal + QStringLiteral("中的审批人"))) << c.who << r.message.toStdString();
        EXPECT_TRUE(r.message.endsWith(QStringLiteral("请先审完等待审批的单据,再在流程设计中换掉该员工。"))) << c.who;
        EXPECT_EQ(left, Texts({"1"})) << c.who;
        // A refusal must also end its transaction; one left open would carry over into the next
        // case on the same connection.
        EXPECT_EQ(conn.transactionDepth(), 0) << c.who;
    }

    // Once nothing waits and the flow no longer names him, he may go.
    exec("UPDATE 库单信息 SET 状态 = 1");
    // The documents had to be finished first, because a flow that is waited in cannot be saved.
    // The draft still has its flow id, so this save replaces the old steps and drops the one
    // naming 李四.
    purchase.levels = {{QStringLiteral("[张三]"), QStringLiteral("{1000010$}")}};
    ASSERT_TRUE(saveFlow(purchase).ok());
    EXPECT_TRUE(DeleteEmployee(conn, QStringLiteral("1000011"), QStringLiteral("1000001")).ok());
}

// Runs the TEST_P cases on the backends; FlowDeleteBatches is a plain TEST without a database and
// runs once.
SK_INSTANTIATE_BACKENDS(FlowWindows);
