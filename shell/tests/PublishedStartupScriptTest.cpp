#include "shell/OnlineUpdate.h"
#include "shell/StartupScript.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/crypto/Ed25519.h"
#include "platform/crypto/MD5Helper.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/TestFiles.h"
#include "platform/text/Gbk.h"
#include "testsupport/ProgramTest.h"

namespace {

const QByteArray kSeed = QByteArray::fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");

// A Load.dat as a publisher writes it, under the installation's key.
QByteArray publishedQueue(const QString& sql)
{
    const QByteArray entry = MaskBytes(StartupScriptMaskKey(), ToGbk(sql)).toBase64();
    return R"(<?xml version="1.0" encoding="GBK"?>)" "\r\n<Load>\r\n  <SQL>" + entry + "</SQL>\r\n</Load>\r\n";
}

} // namespace

// The program's folder and database, and an update server on 127.0.0.1
// that publishes a start-up script among the program's files.
class PublishedStartupScript : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(server.listening());
        PrepareUpdateSettings(QStringLiteral("Varodel仓库管理系统"), QString(), server.url(QStringLiteral("/update/zorq")),
                              QString());
    }
    void TearDown() override
    {
        gPendingReplacements.clear();
        ProgramTest::TearDown();
    }

    // The queue and the signed list that names it, with its size and digest.
    void publish(const QByteArray& queue)
    {
        server.serve(QStringLiteral("/update/zorq/Load.dat"), queue);
        const QByteArray list = "<UpdateList><File Name=\"Load.dat\" url=\"\" MD5=\""
            + MD5Helper::DigestOfBytes(queue).toUpper().toLatin1() + "\" Size=\"" + QByteArray::number(queue.size())
            + "\" SHA256=\"" + QCryptographicHash::hash(queue, QCryptographicHash::Sha256).toHex() + "\"/></UpdateList>";
        server.serve(QStringLiteral("/update/zorq/UpdateList.xml"), list);
        server.serve(QStringLiteral("/update/zorq/UpdateList.xml.sig"), SignEd25519(list, kSeed).toBase64());
    }
    // One update through the program's own steps, then the next start's
    // queue; whether the update had Load.dat to fetch.
    bool updateAndStart()
    {
        gPendingReplacements.clear();
        const UpdateCheckResult check = CheckForUpdates(gUpdateSettings, Ed25519PublicKey(kSeed));
        EXPECT_NE(check.outcome, UpdateCheckOutcome::NoList);
        const bool fetched = check.outcome == UpdateCheckOutcome::FilesToUpdate;
        if (fetched) {
            bool ok = false;
            EXPECT_TRUE(LocalHttpServer::runWhileServing([&] {
                DownloadUpdates(gUpdateSettings, check.files, [&](int, bool done, const QString&) { ok = done; });
            }));
            EXPECT_TRUE(ok);
            const QString queue = folder.file(QStringLiteral("Load.dat"));
            const QByteArray expected = ReadTestFile(queue + QStringLiteral(".Uptemp"));
            EXPECT_TRUE(ReplaceUpdatedFiles(0));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(queue + QStringLiteral(".Uptemp")); }, 10000));
            EXPECT_EQ(ReadTestFile(queue), expected);
        }
        RunStartupScript();
        return fetched;
    }

    LocalHttpServer server;
};

// Every update used to find the emptied Load.dat unlike the list, and fetch
// and run the published one again: one row more per update.
TEST_P(PublishedStartupScript, RunsOncePerPublicationOverSeveralUpdates)
{
    publish(publishedQueue(QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES ('第一版')")));
    EXPECT_TRUE(updateAndStart());
    for (int update = 0; update < 2; ++update) {
        const int requestsBefore = static_cast<int>(server.requested().size());
        EXPECT_FALSE(updateAndStart()) << "update " << update;
        EXPECT_EQ(server.requested().mid(requestsBefore),
                  QStringList({QStringLiteral("/update/zorq/UpdateList.xml"), QStringLiteral("/update/zorq/UpdateList.xml.sig")}))
            << "nothing but the list is fetched";
    }
    EXPECT_EQ(column(QStringLiteral("SELECT 备份记录 FROM 备份信息 ORDER BY ID")), Texts({"第一版"}));

    // A new publication is a new script: it is fetched and runs, once.
    publish(publishedQueue(QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES ('第二版')")));
    EXPECT_TRUE(updateAndStart());
    EXPECT_FALSE(updateAndStart());
    EXPECT_EQ(column(QStringLiteral("SELECT 备份记录 FROM 备份信息 ORDER BY ID")), Texts({"第一版", "第二版"}));
}

// A published queue without statements (the list names Load.dat on every
// publication) is fetched once, not on every update.
TEST_P(PublishedStartupScript, EmptyPublishedQueueIsFetchedOnce)
{
    publish(R"(<?xml version="1.0" encoding="GBK"?>)" "\r\n<Load/>\r\n");
    EXPECT_TRUE(updateAndStart());
    EXPECT_FALSE(updateAndStart());
}

SK_INSTANTIATE_BACKENDS(PublishedStartupScript);
