#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <memory>

#include "access/RejectDocument.h"
#include "movements/AssemblySave.h"
#include "movements/DocumentReversal.h"
#include "movements/MovementApproval.h"
#include "movements/RequisitionSave.h"
#include "movements/StocktakingSave.h"
#include "access/DocumentOutcome.h"
#include "movements/tests/MovementsFixture.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/testing/CommitCuttingProxy.h"
#include "platform/testing/TestDatabase.h"
#include "stock/DocumentTypes.h"
#include "stock/StockPosting.h"

namespace {

using Cut = CommitCuttingProxy::Cut;

// The program's connection goes through a relay that can lose the answer
// to a COMMIT. 张三's assemblies wait for 管理员's approval; 管理员 is
// logged in and may reverse and delete documents.
struct Operation;

class LostAnswerOperations : public MovementsTest {
public:
    static std::vector<Operation> operations();

protected:
    void SetUp() override
    {
        MovementsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!onPostgres()) {
            GTEST_SKIP() << "an embedded database always answers its COMMIT";
        }
        logIn(QStringLiteral("1000001"), QStringLiteral("管理员"), QStringLiteral("94$95"));
        bindFlow(DOC_TYPE_ASSEMBLY, {"{1000001$}"});
        receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), QStringLiteral("100"));
        receiveStock(QStringLiteral("13000015"), QStringLiteral("P1"), QStringLiteral("5"));
        proxy = std::make_unique<CommitCuttingProxy>(db->target().host, db->target().port);
        ASSERT_TRUE(proxy->start());
        ASSERT_TRUE(throughProxy(15000));
    }

    void TearDown() override
    {
        if (proxy)
            conn.open(db->target());
        proxy.reset();
        MovementsTest::TearDown();
    }

    bool throughProxy(int settleMilliseconds)
    {
        DatabaseTarget via = proxy->route(db->target());
        via.waits.settleMilliseconds = settleMilliseconds;
        const bool opened = conn.open(via);
        EXPECT_TRUE(opened) << conn.errorText().toStdString();
        return opened;
    }

    void pendingAssembly(const QString& number)
    {
        const MovementOutcome saved =
            SaveAssemblyDocument(conn, header(number), {line(10, "1")}, {line(12, "1", "1", "")});
        ASSERT_TRUE(saved.done) << saved.message.toStdString();
    }

    void effectiveAssembly(const QString& number)
    {
        pendingAssembly(number);
        const MovementOutcome approved = ApproveMovementDocument(conn, DOC_TYPE_ASSEMBLY, number, person(1));
        ASSERT_TRUE(approved.effective) << approved.message.toStdString();
    }

    // The document's 状态, "无" when there is none.
    QString stateOf(const QString& number)
    {
        const QStringList s = column(QStringLiteral("SELECT 状态 FROM 库单信息 WHERE 编号 = ?"), {number});
        return s.isEmpty() ? QStringLiteral("无") : s[0];
    }

    // The message box the list action or review button showed last.
    QString lastShown() { return boxes.texts().value(boxes.texts().size() - 1); }

    std::unique_ptr<CommitCuttingProxy> proxy;
    Decimal4 counted = Decimal4::fromUnits(5 * 10000);  // what the books hold of 13000015
};

struct Operation {
    const char* name;
    std::function<void(LostAnswerOperations&, const QString&)> prepare;
    // Runs the operation and gives the message its caller shows.
    std::function<QString(LostAnswerOperations&, const QString&)> act;
    std::function<QString(LostAnswerOperations&, const QString&)> rows;
    const char* stored;     // rows afterwards when the COMMIT was stored ("无": the document is gone)
    const char* notStored;  // when it was not
};

std::vector<Operation> LostAnswerOperations::operations()
{
    using T = LostAnswerOperations;
    auto state = [](T& t, const QString& n) { return t.stateOf(n); };
    return {
        {"approval", [](T& t, const QString& n) { t.pendingAssembly(n); },
         [](T&, const QString& n) { return ApproveMovementDocument(gConnection, DOC_TYPE_ASSEMBLY, n, person(1)).message; },
         state, "1", "0"},
        {"rejection", [](T& t, const QString& n) { t.pendingAssembly(n); },
         [](T& t, const QString& n) {
             t.boxes.answer(MessageBoxService::Yes);
             RejectDocument(n);
             return t.lastShown();
         },
         state, "2", "0"},
        {"reversal", [](T& t, const QString& n) { t.effectiveAssembly(n); },
         [](T& t, const QString& n) {
             t.boxes.answer(MessageBoxService::Yes);
             ReverseDocument(n);
             return t.lastShown();
         },
         state, "3", "1"},
        {"deletion", [](T& t, const QString& n) { t.pendingAssembly(n); },
         [](T& t, const QString& n) {
             t.boxes.answer(MessageBoxService::Yes);
             DeleteDocument(n);
             return t.lastShown();
         },
         state, "无", "0"},
        {"stocktaking", [](T&, const QString&) {},
         [](T& t, const QString& n) {
             StocktakingDifference d;
             d.goods = QStringLiteral("13000015");
             d.name = QStringLiteral("商品15");
             d.batch = QStringLiteral("P1");
             d.book = t.counted;
             d.difference = Decimal4::fromUnits(10000);
             d.price = QStringLiteral("1");
             const StocktakingSaveResult r = SaveStocktaking(
                 gConnection, {n, QStringLiteral("1000002"), QStringLiteral("20001"), QStringLiteral("1"),
                               QStringLiteral("20001"), {d}});
             if (gConnection.lastCommitAnswer() == Connection::CommitAnswer::LostStored)
                 t.counted = t.counted + d.difference;
             // As the stocktaking window tells it.
             return MessageAfterCommit(gConnection, n,
                                       r.ok() ? QStringLiteral("盘点单据保存成功！") : QStringLiteral("保存库单信息出错！"));
         },
         state, "1", "无"},
        {"requisition", [](T&, const QString&) {},
         [](T&, const QString& n) {
             return SaveRequisitionDocument(gConnection, header(n), QStringLiteral("1000002"), {line(10, "2")}).message;
         },
         [](T& t, const QString& n) {
             return t.column(QStringLiteral("SELECT COUNT(*) FROM 申领单据 WHERE 编号 = ?"), {n}).value(0)
                     == QLatin1String("1")
                 ? QStringLiteral("有")
                 : QStringLiteral("无");
         },
         "有", "无"},
    };
}

} // namespace

// Every write whose COMMIT lost its answer tells what the server did:
// stored, or not stored, in so many words, with what the document now is.
TEST_P(LostAnswerOperations, EachOperationTellsWhetherItWasStored)
{
    int n = 0;
    for (const Operation& op : operations()) {
        for (const bool stored : {true, false}) {
            const QString number = QStringLiteral("DOC%1").arg(++n);
            SCOPED_TRACE(std::string(op.name) + (stored ? " stored" : " not stored"));
            op.prepare(*this, number);
            if (HasFatalFailure())
                return;
            proxy->arm(stored ? Cut::AfterCommit : Cut::BeforeCommit);
            const QString message = op.act(*this, number);
            EXPECT_TRUE(proxy->hasCut());
            EXPECT_EQ(op.rows(*this, number), QString::fromUtf8(stored ? op.stored : op.notStored));
            EXPECT_TRUE(message.contains(number)) << message.toStdString();
            EXPECT_TRUE(message.contains(stored ? QStringLiteral("所做的修改已保存") : QStringLiteral("所做的修改未保存")))
                << message.toStdString();
            // Looked up where its kind is stored (a requisition in its own table).
            const bool kept = QString::fromUtf8(stored ? op.stored : op.notStored) != QStringLiteral("无");
            EXPECT_EQ(message.contains(QStringLiteral("库中没有单据")), !kept) << message.toStdString();
            // A document the write did not change is told as left as it was,
            // never as saved by it (a reversal not made: still in force).
            if (!stored && kept) {
                EXPECT_TRUE(message.contains(QStringLiteral("单据 %1 未作改动").arg(number))) << message.toStdString();
                EXPECT_FALSE(message.contains(QStringLiteral("已保存"))) << message.toStdString();
            }
            if (!stored && QString::fromUtf8(op.name) == QLatin1String("reversal")) {
                EXPECT_TRUE(message.contains(QStringLiteral("状态仍为: 已生效"))) << message.toStdString();
            }
        }
    }
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// A COMMIT still under way when the bound is up: the user is told that it
// is unknown and how to find out, never a state read while it may still
// land; and it does land a moment later.
TEST_P(LostAnswerOperations, UnsettledOutcomeTellsNoStateThatMayChange)
{
    const QString number = QStringLiteral("ZCD1");
    pendingAssembly(number);
    // The COMMIT reaches the server, which takes its time over it.
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE FUNCTION 慢提交() RETURNS trigger AS "
                                            "'BEGIN PERFORM pg_sleep(2); RETURN NULL; END' LANGUAGE plpgsql")));
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE CONSTRAINT TRIGGER 慢提交 AFTER UPDATE ON 库单信息 DEFERRABLE "
                                            "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION 慢提交()")));
    ASSERT_TRUE(throughProxy(300));
    proxy->arm(Cut::HoldCommit);
    proxy->releaseCommit();
    const QString message = ApproveMovementDocument(conn, DOC_TYPE_ASSEMBLY, number, person(1)).message;
    EXPECT_TRUE(message.contains(QStringLiteral("无法确认"))) << message.toStdString();
    EXPECT_TRUE(message.contains(number)) << message.toStdString();
    for (const char* state : {"待审批", "已生效", "库中没有单据", "出错"})
        EXPECT_FALSE(message.contains(QString::fromUtf8(state))) << message.toStdString();

    const QDeadlineTimer deadline(30000);
    while (stateOf(number) != QLatin1String("1") && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_EQ(stateOf(number), QStringLiteral("1"));
}

// The relay goes silent in the middle of an operation's transaction, or
// of a query, right after one statement: the window is not left waiting on
// it. Past the bound the server is asked, the session found waiting for
// its client is ended (its row lock with it), and the operation fails
// within the bound and a margin, telling that the server stopped
// answering; the document is as it was.
TEST_P(LostAnswerOperations, SilenceInTheMiddleIsNoticedAndTheSessionEnded)
{
    struct Case {
        const char* name;
        const char* hangAfter;  // the statement the relay passes on last
        std::function<void(const QString&)> prepare;
        std::function<QString(const QString&)> act;  // the message shown
        const char* state;                           // the document's afterwards
    };
    const Case cases[] = {
        {"approval", "FOR UPDATE", [this](const QString& n) { pendingAssembly(n); },
         [](const QString& n) { return ApproveMovementDocument(gConnection, DOC_TYPE_ASSEMBLY, n, person(1)).message; },
         "0"},
        {"reversal", "UPDATE 库单信息 SET 状态 = 3", [this](const QString& n) { effectiveAssembly(n); },
         [this](const QString& n) {
             boxes.answer(MessageBoxService::Yes);
             ReverseDocument(n);
             return lastShown();
         },
         "1"},
        {"deletion", "DELETE FROM 库房明细", [this](const QString& n) { pendingAssembly(n); },
         [this](const QString& n) {
             boxes.answer(MessageBoxService::Yes);
             DeleteDocument(n);
             return lastShown();
         },
         "0"},
        {"query", "SELECT 编号, 状态 FROM 库单信息", [this](const QString& n) { pendingAssembly(n); },
         [](const QString&) {
             Recordset rs(&gConnection);
             return rs.open(QStringLiteral("SELECT 编号, 状态 FROM 库单信息")) ? QString() : gConnection.errorText();
         },
         "0"},
    };
    constexpr int kBound = 500;
    Connection other;
    ASSERT_TRUE(other.open(db->target())) << other.errorText().toStdString();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString number = QStringLiteral("SIL%1").arg(++n);
        c.prepare(number);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(throughProxy(kBound));
        const QString pid = column(QStringLiteral("SELECT pg_backend_pid()")).value(0);
        proxy->armHangAfter(QString::fromUtf8(c.hangAfter));
        QElapsedTimer took;
        took.start();
        const QString message = c.act(number);
        EXPECT_LT(took.elapsed(), kBound + 3000);
        EXPECT_TRUE(proxy->hasCut());
        EXPECT_TRUE(message.contains(QStringLiteral("数据库服务器超过 1 秒没有应答,连接已断开"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("已保存"))) << message.toStdString();
        EXPECT_EQ(QueryColumn(other, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {pid}),
                  QStringList{QStringLiteral("0")});
        {
            Transaction locking(other);
            EXPECT_EQ(QueryColumn(other, QStringLiteral("SELECT 状态 FROM 库单信息 WHERE 编号 = ? FOR UPDATE NOWAIT"),
                                  {number}),
                      QStringList{QString::fromUtf8(c.state)})
                << other.errorText().toStdString();
        }
    }
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

SK_INSTANTIATE_BACKENDS(LostAnswerOperations);
