// The administration windows as the rest of the program meets them: the
// rights file shipped with the program, and a flow designed in the designer
// applied to the next document.
#include <QComboBox>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTreeWidgetItem>

#include "access/AccessGlobals.h"
#include "access/AccessWindows.h"
#include "access/ApproverTokens.h"
#include "access/FlowDesignerWindow.h"
#include "access/UserRights.h"
#include "platform/db/Recordset.h"
#include "platform/testing/SourceFiles.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/TreeBox.h"
#include "assets/AssetMainCommands.h"
#include "shell/NavigationCommands.h"
#include "core/ListFilling.h"
#include "core/WindowRegistry.h"
#include "stock/DocumentSave.h"
#include "testsupport/ProgramTest.h"

namespace {

// Every right code some operation checks: written-out checks in the sources
// and the codes of the menu, tile and toolbar tables.
QSet<qint64> CheckedRightCodes()
{
    QSet<qint64> codes;
    // Takes the first quoted run of digits after the call's opening bracket and before the next
    // semicolon, also across line breaks: CheckRight(user, "45") yields 45. A code passed in a
    // variable is not seen here.
    static const QRegularExpression check(QStringLiteral(R"re(\b(?:CheckRight|RequireRight)\s*\([^;]*?"(\d+)")re"));
    for (const SourceFile& source : ProgramSourceFiles(QStringLiteral(SK_SOURCE_DIR)))
        for (auto m = check.globalMatch(source.text); m.hasNext();)
            codes.insert(m.next().captured(1).toLongLong());
    // The tables are visited through pointers, so none is copied. A command with an empty right
    // needs no right and adds no code.
    for (const auto* table : {&WarehouseMenuCommands(), &WarehouseTileCommands(), &AssetMenuCommands(),
                              &AssetToolbarCommands(), &AssetWarehouseToolbarCommands()})
        for (const NavigationCommand& command : *table)
            if (!command.right.isEmpty())
                codes.insert(command.right.toLongLong());
    return codes;
}

} // namespace

TEST(ShippedAccessList, OffersEveryCheckedRightExactlyOnce)
{
    // Both the list in the sources and the one in the program's output folder are checked, so a
    // stale copy fails too.
    for (const QString& path : {QStringLiteral(SK_SOURCE_DIR "/access/Access.list"), QStringLiteral(SK_PROGRAM_BIN "/Access.list")}) {
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        const std::vector<RightsTreeNode> nodes = LoadAccessList(path, QStringLiteral("公司"));
        QHash<qint64, int> seen;
        QStringList groups;
        for (const RightsTreeNode& node : nodes) {
            // Groups are kept by caption and in order. Other nodes count as rights only when they
            // have a parent, which leaves out a top node that is no group.
            if (node.group)
                groups << node.caption;
            else if (node.parent >= 0)
                ++seen[node.value];
        }
        EXPECT_EQ(groups, Texts({">基础数据", ">仓库管理", ">单据", ">报表", ">资产管理", ">用户与流程", ">系统维护"}));
        const QSet<qint64> checked = CheckedRightCodes();
        // Guards against a scan that finds nothing, which would let the loop below pass without
        // checking a single code.
        ASSERT_TRUE(checked.contains(45) && checked.contains(39)) << "the checks were not found";
        // A code absent from the list counts as 0 and one listed twice as 2, so both fail here.
        for (qint64 code : checked)
            EXPECT_EQ(seen.value(code), 1) << "right " << code << " in " << path.toStdString();
        // Covers listed rights that no operation checks, which the loop above does not reach.
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << "right " << it.key() << " listed twice";
    }
}

namespace {

// Prepares a small company for the test: company 20001, its department 30001, and two employees in
// that department, 1000010 as clerk and 1000011 as manager.
class FlowToDesk : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A skip or fatal failure in the base SetUp() returns only from that function, so this one
        // has to stop by itself before it uses the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')");
        exec("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30001', '销售部', '20001')");
        exec("INSERT INTO 仓库信息 (编号, 名称) VALUES ('01', '总仓')");
        exec("INSERT INTO 员工信息 (编号, 名称, 上级, 店面编号, 职位, 离职) VALUES "
             "('1000010', '张三', '30001', '20001', '业务员', 0), ('1000011', '李四', '30001', '20001', '经理', 0)");
        logIn("1000001", "管理员", "45");
        RegisterAccessWindows();
    }
};

} // namespace

TEST_P(FlowToDesk, ADesignedFlowHoldsTheNextDocumentForItsApprover)
{
    // A global that outlives a single test, so it is cleared before the designer opens.
    gEditedFlowId.clear();
    // The script is registered before OpenWindow(), which runs it. It picks the document type,
    // sets the manager of the department as approver at level 1, ticks the sales department and
    // saves.
    windows.onModal(QStringLiteral("FlowDesignerWindow"), [](Window& window) {
        auto& w = static_cast<FlowDesignerWindow&>(window);
        FindListItemByText(w.CB_单据类型, QStringLiteral("采购入库"));
        w.SetFlowDesignerLevel(QStringLiteral("[部门经理]"), QStringLiteral("{经理#}"), 1);
        // The node is looked up by its caption, so the test does not depend on its position in the
        // tree. The other departments keep their state.
        for (int i = 0; i < w.树型框1->nodeCount(); ++i)
            if (w.树型框1->node(i)->text(0) == QStringLiteral("销售部"))
                w.树型框1->node(i)->setCheckState(0, Qt::Checked);
        w.Button_保存->click();
    });
    OpenWindow(QStringLiteral("FlowDesignerWindow"));
    ASSERT_EQ(boxes.texts(), Texts({"保存流程设置成功."}));

    exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别) VALUES ('G1', '物品', 1)"));  // a save needs its goods
    StockDocumentHeader header;
    header.编号 = QStringLiteral("CGD0001");
    header.经手人 = QStringLiteral("1000010");
    header.仓库编号 = QStringLiteral("01");
    header.用户时间 = QStringLiteral("2026-12-17");
    header.单据类型 = 7;
    header.方式 = QStringLiteral("采购入库");
    StockDocumentLine line;
    line.店面编号 = QStringLiteral("20001");
    line.仓库编号 = QStringLiteral("01");
    line.商品编号 = QStringLiteral("G1");
    line.数量 = Decimal4::fromUnits(20000);
    StockSaveRules rules;
    // The same number as the header's document type, 7, so the flow saved in the designer for this
    // type is the one looked up.
    rules.flowKey = 7;
    // The initiator belongs to department 30001, the one ticked in the designer, so the flow
    // applies to this document.
    rules.initiator = MakeApprover(QStringLiteral("1000010"), QStringLiteral("30001"), QStringLiteral("业务员"));
    const SaveResult saved = SaveStockDocument(conn, header, {line}, rules);
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    // The save succeeds but the document does not take effect: it is stored with state 0 and the
    // approver token {经理#} given in the designer.
    EXPECT_FALSE(saved.effective);
    EXPECT_EQ(rows("SELECT 状态, 流程 FROM 库单信息 WHERE 编号 = 'CGD0001'"), Texts({"0|{经理#}"}));

    // The desk lists it for the manager of the department, and for nobody else.
    const auto desk = [&](const Approver& approver) {
        // The condition's text and its parameters belong together and are passed on as a pair.
        const SqlCondition names = TokenNamesUserCondition(conn.dialect(), approver);
        return column(QStringLiteral("SELECT 单据编号 FROM 待办工作 WHERE ") + names.sql, names.params);
    };
    EXPECT_EQ(desk(MakeApprover(QStringLiteral("1000011"), QStringLiteral("30001"), QStringLiteral("经理"))),
              Texts({"CGD0001"}));
    // Also a manager, but of department 30009: the position alone does not bring the document to
    // this desk.
    EXPECT_EQ(desk(MakeApprover(QStringLiteral("1000012"), QStringLiteral("30009"), QStringLiteral("经理"))), QStringList{});
}

// TEST_P cases run only once they are instantiated with parameters.
SK_INSTANTIATE_BACKENDS(FlowToDesk);
