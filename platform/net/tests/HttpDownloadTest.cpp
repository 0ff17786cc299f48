/*
 * Checks both download functions end to end against an HTTP server the test itself holds, with the
 * files going to a temporary folder. Each test tells the server what to answer at a path, runs the
 * download and compares the return code, the file on disk and, where it matters, the numbers
 * handed to the progress callback. The fixture owns the folder and the server, so no file or
 * answer passes from one test to the next. The cancel and worker thread tests run the download
 * through runWhileServing() instead of calling it directly.
 */
#include "platform/net/HttpDownload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/TestFiles.h"

namespace {

// The running numbers make the stretches of the body differ, so a block lost, doubled or out of
// order shows in a comparison. At 3 * 10240 + 17 = 30737 bytes or a little more, the body takes at
// least four reads.
QByteArray bigBody()
{
    QByteArray body;
    for (int i = 0; body.size() < 3 * kDownloadBlockSize + 17; ++i)
        body += QByteArray::number(i) + ',';
    return body;
}

} // namespace

class HttpDownloadTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test goes on with a server that
    // is not listening.
    void SetUp() override { ASSERT_TRUE(server.listening()); }
    QString target() const { return dir.filePath(QStringLiteral("file.bin")); }

    QTemporaryDir dir;
    LocalHttpServer server;
};

TEST_F(HttpDownloadTest, WritesTheBodyAndReportsProgressPerBlock)
{
    const QByteArray body = bigBody();
    server.serve(QStringLiteral("/f"), body);
    std::vector<std::pair<qint64, qint64>> calls;
    const int rc = HttpDownload(server.url(QStringLiteral("/f")), target(),
                                [&](qint64 total, qint64 received, qint64 elapsed, qint64 byCall) {
                                    // HttpDownload() hands out 10 when its clock still reads 0 ms,
                                    // so a callback may divide by the elapsed time.
                                    EXPECT_GT(elapsed, 0);
                                    EXPECT_EQ(byCall, received);
                                    calls.emplace_back(total, received);
                                });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ReadTestFile(target()), body);
    // A read may be shorter than a block when little has arrived, so the number of calls has a
    // floor but no exact value.
    ASSERT_GE(calls.size(), 4u);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].first, body.size());
        if (i > 0) {
            EXPECT_LE(calls[i].second - calls[i - 1].second, kDownloadBlockSize);
        }
    }
    EXPECT_EQ(calls.back().second, body.size());
}

TEST_F(HttpDownloadTest, ErrorStatusesFailAndNeverPassForTheFile)
{
    struct Case {
        const char* what;
        LocalHttpServer::Response response;
    };
    // A redirect status lies outside 200 to 299 too, and with no target to follow it is the final
    // answer.
    const Case cases[] = {
        {"not found", {404, "<html>not here</html>", true}},
        {"server error", {500, "oops", true}},
        {"redirect without target", {302, "moved", true}},
    };
    for (const Case& c : cases) {
        server.serve(QStringLiteral("/e"), c.response);
        EXPECT_EQ(HttpDownload(server.url(QStringLiteral("/e")), target()), -1) << c.what;
        // The target is truncated before the request goes out, so a file is there even after a
        // failure; what counts is that the error body is not in it.
        EXPECT_NE(ReadTestFile(target()), c.response.body) << c.what;
    }
}

TEST_F(HttpDownloadTest, UnreachableOrUnsupportedAddressesFail)
{
    server.serve(QStringLiteral("/f"), QByteArray("x"));
    // Relies on nothing listening on port 1. The other three addresses are turned down by their
    // scheme or missing host before the file is opened.
    const QString closedPort = QStringLiteral("http://127.0.0.1:1/f");
    for (const QString& address : {closedPort, QStringLiteral("ftp://127.0.0.1/f"), QStringLiteral("file:///etc/hosts"),
                                   QStringLiteral("not a url")})
        EXPECT_EQ(HttpDownload(address, target()), -1) << address.toStdString();
    // The address is good here; opening the file fails, since QFile makes no folders.
    EXPECT_EQ(HttpDownload(server.url(QStringLiteral("/f")), dir.filePath(QStringLiteral("no/such/folder/f"))), -1);
}

TEST_F(HttpDownloadTest, BodyWithoutLengthReportsTotalZero)
{
    server.serve(QStringLiteral("/n"), {200, "streamed to the end", false});
    // Starts at -1, so the 0 expected below proves that the callback ran.
    qint64 lastTotal = -1;
    EXPECT_EQ(HttpDownload(server.url(QStringLiteral("/n")), target(),
                           [&](qint64 total, qint64, qint64, qint64) { lastTotal = total; }),
              0);
    EXPECT_EQ(ReadTestFile(target()), QByteArray("streamed to the end"));
    EXPECT_EQ(lastTotal, 0);
}

TEST_F(HttpDownloadTest, ResumeAppendsThePartialAnswerAndCountsTheOffset)
{
    ASSERT_TRUE(WriteTestFile(target(), "0123"));
    server.serve(QStringLiteral("/r"), {206, "456789", true});
    qint64 received = 0, byCall = 0, total = 0;
    EXPECT_EQ(HttpDownload(server.url(QStringLiteral("/r")), target(),
                           [&](qint64 t, qint64 r, qint64, qint64 c) { total = t, received = r, byCall = c; }, 4, true),
              0);
    EXPECT_EQ(ReadTestFile(target()), QByteArray("0123456789"));
    EXPECT_EQ(server.ranges(), QStringList{QStringLiteral("bytes=4-")});
    // The four bytes on disk count as received: 4 + 6 = 10. The answer announces only its own 6
    // bytes, so the total is built as 6 + 4, while the last callback argument counts this call's 6
    // alone.
    EXPECT_EQ(received, 10);
    EXPECT_EQ(byCall, 6);
    EXPECT_EQ(total, 10);

    // A server that ignores the range sends the whole file again: appending it would corrupt the file.
    ASSERT_TRUE(WriteTestFile(target(), "0123"));
    server.serve(QStringLiteral("/r"), QByteArray("0123456789"));
    EXPECT_EQ(HttpDownload(server.url(QStringLiteral("/r")), target(), {}, 4, true), -1);
}

TEST_F(HttpDownloadTest, CancelStopsATransferThatWouldNotEnd)
{
    server.serve(QStringLiteral("/endless"), {200, "first block", false, true});
    // Once the data stops coming, no readyRead looks at this flag again; the timer that polls it
    // every 50 ms has to end the transfer.
    std::atomic_bool cancel{false};
    int rc = 0;
    ASSERT_TRUE(LocalHttpServer::runWhileServing(
        [&] {
            rc = HttpDownload(server.url(QStringLiteral("/endless")), target(),
                              [&](qint64, qint64, qint64, qint64) { cancel = true; }, 0, false, &cancel);
        },
        10000));
    EXPECT_EQ(rc, -1);
}

TEST_F(HttpDownloadTest, WorksOnAWorkerThreadWhileTheServerRunsHere)
{
    const QByteArray body = bigBody();
    server.serve(QStringLiteral("/f"), body);
    // Neither 0 nor -1, the two values HttpDownload() returns, so a call that did not finish
    // shows.
    int rc = -2;
    ASSERT_TRUE(LocalHttpServer::runWhileServing([&] { rc = HttpDownload(server.url(QStringLiteral("/f")), target()); }));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ReadTestFile(target()), body);
}

TEST_F(HttpDownloadTest, ABodyLongerThanTheLimitFails)
{
    const QByteArray body = bigBody();
    struct Case {
        const char* what;
        bool sendLength;
        qint64 limit;
        int expected;
    };
    // An announced length is compared before anything is written; without one, the running count
    // is checked before each block goes to the file. Both comparisons let a body of exactly the
    // limit pass.
    const Case cases[] = {
        {"announced length over the limit", true, body.size() - 1, -1},
        {"unannounced body over the limit", false, body.size() - 1, -1},
        {"exactly the limit", true, body.size(), 0},
        {"unannounced, exactly the limit", false, body.size(), 0},
    };
    for (const Case& c : cases) {
        server.serve(QStringLiteral("/big"), {200, body, c.sendLength});
        EXPECT_EQ(HttpDownload(server.url(QStringLiteral("/big")), target(), {}, 0, false, nullptr, c.limit), c.expected)
            << c.what;
        // A failed HttpDownload() leaves its file behind, but the block that would cross the limit
        // is refused whole, so the file stays within it.
        if (c.expected != 0) {
            EXPECT_LE(ReadTestFile(target()).size(), c.limit) << c.what;
        }
    }
}

// The reply holds only a few blocks at a time; a body many times that size
// still arrives whole.
TEST_F(HttpDownloadTest, ABodyLargerThanTheReplysBufferArrivesWhole)
{
    // The reply buffers 64 * 10240 = 655360 bytes, so these 3145728 bytes fill it more than four
    // times over.
    QByteArray body(3 * 1024 * 1024, '\0');
    // The pattern repeats every 251 bytes, which does not divide the block size, so a dropped
    // block shifts it and the comparison fails.
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7 % 251);
    server.serve(QStringLiteral("/large"), body);
    EXPECT_EQ(HttpDownload(server.url(QStringLiteral("/large")), target(), {}, 0, false, nullptr, body.size()), 0);
    EXPECT_EQ(ReadTestFile(target()), body);
}

// A download into a new file never writes through what is already at the
// path, and a failed one leaves nothing of its own behind.
TEST_F(HttpDownloadTest, ANewFileIsMadeNewAndGoesAgainOnFailure)
{
    server.serve(QStringLiteral("/f"), QByteArray("the body"));
    server.serve(QStringLiteral("/long"), QByteArray("longer than allowed"));
    const QString outside = dir.filePath(QStringLiteral("outside.txt"));
    ASSERT_TRUE(WriteTestFile(outside, "keep me"));
    const QString link = dir.filePath(QStringLiteral("link.tmp"));
    ASSERT_TRUE(QFile::link(outside, link));
    const QString dangling = dir.filePath(QStringLiteral("dangling.tmp"));
    // The link's target does not exist: an ordinary open for writing would create it through the
    // link.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("made through the link")), dangling));
    const QString old = dir.filePath(QStringLiteral("old.tmp"));
    ASSERT_TRUE(WriteTestFile(old, "left by someone"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.tmp")));

    for (const QString& taken : {link, dangling, old, dir.filePath(QStringLiteral("folder.tmp"))})
        EXPECT_EQ(HttpDownloadToNewFile(server.url(QStringLiteral("/f")), taken), -1) << taken.toStdString();
    EXPECT_EQ(ReadTestFile(outside), QByteArray("keep me"));
    EXPECT_EQ(ReadTestFile(old), QByteArray("left by someone"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("made through the link"))));
    // The link is still there: when the open fails, the function returns before its remove(),
    // which would delete an entry it did not make.
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    struct Case {
        const char* what;
        QString address;
        qint64 limit;
    };
    // The first two get as far as making the file and must remove it; the last is turned down
    // before that. Each has to leave the path free, or the next could not start.
    const Case failing[] = {
        {"not found", server.url(QStringLiteral("/missing")), -1},
        {"longer than the limit", server.url(QStringLiteral("/long")), 5},
        {"not an address", QStringLiteral("not a url"), -1},
    };
    for (const Case& c : failing) {
        EXPECT_EQ(HttpDownloadToNewFile(c.address, target(), {}, nullptr, c.limit), -1) << c.what;
        EXPECT_FALSE(QFileInfo::exists(target())) << c.what;
    }
    EXPECT_EQ(HttpDownloadToNewFile(server.url(QStringLiteral("/f")), target()), 0);
    EXPECT_EQ(ReadTestFile(target()), QByteArray("the body"));
}
