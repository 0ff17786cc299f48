#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "access/ApprovalFlows.h"
#include "access/FlowDesign.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "stock/DocumentTypes.h"
#include "stock/tests/StockFixture.h"
#include "testsupport/LockWaiter.h"

namespace {

// A receipt flow of department 30001 whose one step names 管理员 or 李四,
// saved again and again while 张三 saves receipts that start in it.
class FlowEditRaceTest : public StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("UPDATE 员工信息 SET 允许登录 = 1"));
        draft.name = QStringLiteral("采购审批");
        draft.key = DOC_TYPE_PURCHASE_RECEIPT;
        draft.units = QStringList{QStringLiteral("30001")};
        draft.levels = {approverLevel(0)};
        ASSERT_TRUE(SaveApprovalFlow(conn, draft, [] { return FlowConflictAnswer::UseNew; }).ok());
    }

    static FlowLevel approverLevel(int n)
    {
        return n % 2 == 0 ? FlowLevel{QStringLiteral("[管理员]"), QStringLiteral("{1000001$}")}
                          : FlowLevel{QStringLiteral("[李四]"), QStringLiteral("{1000003$}")};
    }

    FlowDraft draft;
};

// The document as stored waits at a step of its flow as stored, and that
// step carries the token the document shows (so it names the approver the
// desk lists the document to).
const char* const kWaitsAtStoredStep =
    "SELECT COUNT(*) FROM 库单信息 d JOIN 审批进度 p ON p.单据编号 = d.编号 "
    "JOIN 流程控制 c ON c.ID = p.步骤 AND c.新流程类型 = d.流程类型 AND c.审批员编号 = d.流程 "
    "WHERE d.编号 = ? AND d.状态 = 0";

bool removeDocument(Connection& c, const QString& docNo)
{
    Transaction tx(c);
    return !tx.failed() && c.execute(QStringLiteral("DELETE FROM 审批进度 WHERE 单据编号 = ?"), {docNo})
        && c.execute(QStringLiteral("DELETE FROM 库房明细 WHERE 单据编号 = ?"), {docNo})
        && c.execute(QStringLiteral("DELETE FROM 库单信息 WHERE 编号 = ?"), {docNo}) && tx.commit();
}

} // namespace

// While one client saves receipts and removes them again, another saves the
// flow they start in over and over: every receipt waits at a step that
// exists, naming someone who may approve it. In every other round the flow
// save starts while the receipt is written but not yet committed, and (on a
// server) must then wait for it; in the others the two run freely.
TEST_P(FlowEditRaceTest, EveryDocumentWaitsAtAStepOfTheFlowAsStored)
{
    constexpr int kDocuments = 120;
    std::atomic<bool> saving{true};
    std::atomic<int> round{0};
    std::atomic<int> flowSaves{0};
    QStringList faults;
    int waited = 0;
    int flowWaitedForDocument = 0;
    bool held = false;  // this round's document is to hold the flow save back
    Connection* saver = nullptr;
    SetStockSaveLineHook([&](int) {
        if (!held)
            return;
        held = false;
        ++round;
        if (WaitForLockWaiter(*saver))
            ++flowWaitedForDocument;
    });
    atOnce(2, [&](Connection& own, int client) {
        if (client == 1) {
            FlowDraft mine = draft;
            for (int seen = 0, n = 1;; ++n) {
                while (round == seen && saving)
                    std::this_thread::yield();
                if (!saving)
                    return;
                seen = round;
                mine.levels = {approverLevel(n)};
                if (SaveApprovalFlow(own, mine, [] { return FlowConflictAnswer::UseNew; }).ok())
                    ++flowSaves;
            }
        }
        saver = &own;
        for (int n = 0; n < kDocuments; ++n) {
            held = n % 2 == 0;
            if (!held)
                ++round;
            const QString docNo = QStringLiteral("CGD%1").arg(n);
            const SaveResult saved = SaveStockDocument(own, header(docNo, DOC_TYPE_PURCHASE_RECEIPT),
                                                       lines({{"13000010", "1", "1", "P1"}}),
                                                       rules(DOC_TYPE_PURCHASE_RECEIPT));
            if (!saved.ok()) {
                faults << docNo + QStringLiteral(" not saved: ") + saved.error;
                continue;
            }
            // While it waits, no flow save may change its steps: what is
            // read now stays true until it is removed.
            Recordset rs(&own);
            if (!rs.open(QString::fromUtf8(kWaitsAtStoredStep), {docNo}) || rs.field(0).toInt() != 1)
                faults << docNo + QStringLiteral(" waits at no step of the stored flow");
            rs.close();
            const std::optional<std::vector<UnapprovableDocuments>> nobody = DocumentsWaitingForNobody(own);
            if (!nobody || !nobody->empty())
                faults << docNo + QStringLiteral(" waits for nobody");
            ++waited;
            if (!removeDocument(own, docNo))
                faults << docNo + QStringLiteral(" not removed: ") + own.errorText();
        }
        saving = false;
    });
    SetStockSaveLineHook({});
    EXPECT_EQ(faults, QStringList());
    EXPECT_EQ(waited, kDocuments);
    // The flow save that started against a written document waited for it.
    if (onPostgres()) {
        EXPECT_EQ(flowWaitedForDocument, kDocuments / 2);
    } else {
        EXPECT_GT(flowSaves.load(), 0);
    }
}

// The other order: a flow write holding the receipt flow's key when a
// receipt is saved. The save waits for it and starts at the new step, not
// at the one it may have read (or remembered) before.
TEST_P(FlowEditRaceTest, DocumentSavedWhileTheFlowIsWrittenStartsAtItsNewStep)
{
    // The saver's connection remembers the flow as it is now.
    Connection saverConnection;
    ASSERT_TRUE(openAnother(saverConnection));
    ASSERT_TRUE(SaveStockDocument(saverConnection, header(QStringLiteral("CGD0"), DOC_TYPE_PURCHASE_RECEIPT),
                                  lines({{"13000010", "1", "1", "P1"}}), rules(DOC_TYPE_PURCHASE_RECEIPT))
                    .ok());
    ASSERT_TRUE(removeDocument(conn, QStringLiteral("CGD0")));
    saverConnection.close();

    std::atomic<bool> writing{false};
    SaveResult saved;
    atOnce(2, [&](Connection& own, int client) {
        if (client == 0) {
            // A flow write as the designer's save makes it, stopped before its commit.
            Transaction tx(own);
            ASSERT_TRUE(HoldFlowKeysForDesign(own, {DOC_TYPE_PURCHASE_RECEIPT}));
            ASSERT_TRUE(own.execute(QStringLiteral("DELETE FROM 流程控制 WHERE 新流程类型 = ?"), {draft.flowId}));
            ASSERT_TRUE(own.execute(QStringLiteral("INSERT INTO 流程控制 (名称, 审批员编号, 新流程类型) VALUES (?, ?, ?)"),
                                    {draft.name, QStringLiteral("{1000003$}"), draft.flowId}));
            writing = true;
            EXPECT_TRUE(WaitForLockWaiter(own));
            ASSERT_TRUE(tx.commit());
            return;
        }
        while (!writing)
            std::this_thread::yield();
        saved = SaveStockDocument(own, header(QStringLiteral("CGD1"), DOC_TYPE_PURCHASE_RECEIPT),
                                  lines({{"13000010", "1", "1", "P1"}}), rules(DOC_TYPE_PURCHASE_RECEIPT));
    });
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    EXPECT_EQ(column(QString::fromUtf8(kWaitsAtStoredStep), {QStringLiteral("CGD1")}), Texts({"1"}));
    EXPECT_EQ(column(QStringLiteral("SELECT 流程 FROM 库单信息 WHERE 编号 = 'CGD1'")), Texts({"{1000003$}"}));
}

SK_INSTANTIATE_BACKENDS(FlowEditRaceTest);
