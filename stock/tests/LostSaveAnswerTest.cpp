#include <QDeadlineTimer>
#include <QThread>

#include <iostream>

#include "platform/db/Connection.h"
#include "platform/testing/CommitCuttingProxy.h"
#include "stock/DocumentSave.h"
#include "stock/DocumentTypes.h"
#include "stock/tests/StockFixture.h"

class LostSaveAnswerTest : public StockTest {};

// A save whose COMMIT got no answer is reported as the server has it:
// stored as saved, not stored as not saved, and, when the server cannot
// be asked, as unknown rather than failed. It is never saved a second time,
// not even when its remembered flow could not be checked for the lost answer.
TEST_P(LostSaveAnswerTest, SaveWithoutCommitAnswerIsReportedAsStored)
{
    if (!onPostgres()) {
        GTEST_SKIP() << "an embedded database always answers its COMMIT";
    }
    CommitCuttingProxy proxy(db->target().host, db->target().port);
    ASSERT_TRUE(proxy.start());
    const DatabaseTarget via = proxy.route(db->target());

    using Cut = CommitCuttingProxy::Cut;
    struct Case {
        const char* name;
        Cut cut;
        bool unreachable;  // the server cannot be asked afterwards
        SaveStage stage;
        bool stored;
    };
    const Case cases[] = {
        {"stored", Cut::AfterCommit, false, SaveStage::Saved, true},
        {"not stored", Cut::BeforeCommit, false, SaveStage::Commit, false},
        {"unknown", Cut::AfterCommit, true, SaveStage::OutcomeUnknown, true},
        // The server goes silent once it has committed: the session's
        // keepalives notice it within seconds, and the save is asked after.
        {"silent", Cut::SilentAfterCommit, false, SaveStage::Saved, true},
    };
    int storedDocuments = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cut == Cut::SilentAfterCommit && !CommitCuttingProxy::canGoSilent()) {
            std::cerr << "note: making a session silent needs CAP_NET_ADMIN; case \"silent\" not run\n";
            continue;
        }
        const QString number = QStringLiteral("CGD-%1").arg(QString::fromUtf8(c.name));
        DatabaseTarget target = via;
        // Short enough to wait out where the server cannot be asked.
        if (c.unreachable)
            target.waits.settleMilliseconds = 300;
        Connection own;
        ASSERT_TRUE(own.open(target)) << own.errorText().toStdString();
        // The first save lets the connection remember its flow, which the
        // next one checks within its transaction.
        ASSERT_TRUE(SaveStockDocument(own, header(number + QStringLiteral("-0"), DOC_TYPE_PURCHASE_RECEIPT),
                                      lines({{"13000010", "2", "1", "P1"}}), rules(DOC_TYPE_PURCHASE_RECEIPT))
                        .ok());
        ++storedDocuments;
        proxy.arm(c.cut, c.unreachable);
        const SaveResult r = SaveStockDocument(own, header(number, DOC_TYPE_PURCHASE_RECEIPT),
                                               lines({{"13000010", "2", "1", "P1"}}), rules(DOC_TYPE_PURCHASE_RECEIPT));
        proxy.acceptAgain();
        EXPECT_TRUE(proxy.hasCut());
        EXPECT_FALSE(proxy.silenceOutlived());
        EXPECT_EQ(r.stage, c.stage) << r.error.toStdString();
        if (c.stored)
            ++storedDocuments;
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库单信息 WHERE 编号 = ?"), {number}),
                  QStringList{c.stored ? QStringLiteral("1") : QStringLiteral("0")});
        const QString message = MessageWithStoredText(QStringLiteral("保存库单信息出错！"), r);
        EXPECT_TRUE(message.contains(number)) << message.toStdString();
        if (c.stage == SaveStage::OutcomeUnknown) {
            EXPECT_FALSE(message.contains(QStringLiteral("保存库单信息出错"))) << message.toStdString();
        }
    }
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库单信息")), QStringList{QString::number(storedDocuments)});
    EXPECT_EQ(column(QStringLiteral("SELECT SUM(数量) FROM 库存信息 WHERE 商品编号 = '13000010'")).value(0).toDouble(),
              2.0 * storedDocuments);
}

// A save on a server pays one round trip: its BEGIN, statements, mark and
// COMMIT go in one write, nothing waited for in between. Receipts and
// issues alike, a first save looking its flow up and later ones taking it
// as remembered.
TEST_P(LostSaveAnswerTest, SaveCommitsWithoutWaitingForItsStatements)
{
    if (!onPostgres()) {
        GTEST_SKIP() << "an embedded database has no round trips";
    }
    CommitCuttingProxy proxy(db->target().host, db->target().port);
    ASSERT_TRUE(proxy.start());
    Connection own;
    ASSERT_TRUE(own.open(proxy.route(db->target()))) << own.errorText().toStdString();
    const int types[] = {DOC_TYPE_PURCHASE_RECEIPT, DOC_TYPE_PURCHASE_RECEIPT, DOC_TYPE_SALES_ISSUE};
    int n = 0;
    for (const int type : types) {
        const QString number = QStringLiteral("D-%1").arg(++n);
        const char* quantity = type == DOC_TYPE_SALES_ISSUE ? "-1" : "2";
        const std::vector<StockDocumentLine> twoBatches =
            lines({{"13000010", quantity, "1", "P1"}, {"13000010", quantity, "1", "P2"}});
        const SaveResult r = SaveStockDocument(own, header(number, type), twoBatches, rules(type));
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
    }
    EXPECT_EQ(proxy.syncsInTransaction(), 0);
    EXPECT_EQ(column(QStringLiteral("SELECT SUM(数量) FROM 库存信息 WHERE 商品编号 = '13000010'")).value(0).toDouble(), 6.0);
}

// After the server ended the program's session (as a restart does), the
// next save works without restarting the program, on a new session.
TEST_P(LostSaveAnswerTest, SaveAfterTheServerEndedTheSessionWorks)
{
    if (!onPostgres()) {
        GTEST_SKIP() << "an embedded database has no server to go away";
    }
    ASSERT_TRUE(SaveStockDocument(conn, header(QStringLiteral("CGD-前"), DOC_TYPE_PURCHASE_RECEIPT),
                                  lines({{"13000010", "2", "1", "P1"}}), rules(DOC_TYPE_PURCHASE_RECEIPT))
                    .ok());
    const QString pid = column(QStringLiteral("SELECT pg_backend_pid()")).value(0);
    Connection admin;
    ASSERT_TRUE(openAnother(admin));
    ASSERT_TRUE(admin.execute(QStringLiteral("SELECT pg_terminate_backend(CAST(? AS INTEGER))"), {pid}));
    const QDeadlineTimer deadline(30000);
    while (QueryColumn(admin, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = CAST(? AS INTEGER)"),
                       {pid})
               .value(0)
           != QLatin1String("0")) {
        ASSERT_FALSE(deadline.hasExpired());
        QThread::msleep(10);
    }
    const SaveResult r = SaveStockDocument(conn, header(QStringLiteral("CGD-后"), DOC_TYPE_PURCHASE_RECEIPT),
                                           lines({{"13000010", "3", "1", "P1"}}), rules(DOC_TYPE_PURCHASE_RECEIPT));
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT SUM(数量) FROM 库存信息 WHERE 商品编号 = '13000010'")).value(0).toDouble(), 5.0);
}

SK_INSTANTIATE_BACKENDS(LostSaveAnswerTest);
