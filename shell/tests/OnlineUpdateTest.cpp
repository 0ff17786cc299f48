#include "shell/OnlineUpdate.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/crypto/Ed25519.h"
#include "platform/crypto/MD5Helper.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/TestFiles.h"

namespace {

const QByteArray kSeed = QByteArray::fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");

void writeFile(const QString& path, const QByteArray& data)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(WriteTestFile(path, data));
}

QByteArray entry(const QString& url, const QString& name, const QByteArray& content)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("File"));
    e.setAttribute(QStringLiteral("Name"), name);
    e.setAttribute(QStringLiteral("url"), url);
    e.setAttribute(QStringLiteral("MD5"), MD5Helper::DigestOfBytes(content).toUpper());
    doc.appendChild(e);
    return doc.toByteArray();
}

} // namespace

// A program folder inside a folder of its own (so "../evil" would land in
// the test's folder) and an update server on 127.0.0.1.
class OnlineUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listening());
        program = root.filePath(QStringLiteral("prog"));
        ASSERT_TRUE(QDir().mkpath(program));
        PrepareUpdateSettings(QStringLiteral("Varodel仓库管理系统"), program, server.url(QStringLiteral("/update/zorq")),
                              QString());
        publicKey = Ed25519PublicKey(kSeed);
    }
    void TearDown() override { gPendingReplacements.clear(); }

    // Serves a file and its signature under the update address.
    void publish(const QString& relative, const QByteArray& content, const QByteArray& signedContent)
    {
        const QString path = QStringLiteral("/update/zorq/") + relative;
        server.serve(path, content);
        server.serve(path + QStringLiteral(".sig"), SignEd25519(signedContent, kSeed).toBase64());
    }
    void serveList(const QByteArrayList& entries)
    {
        server.serve(QStringLiteral("/update/zorq/UpdateList.xml"), "<UpdateList>" + entries.join() + "</UpdateList>");
    }
    QString local(const QString& relative) const { return program + u'/' + relative; }

    QTemporaryDir root;
    QString program;
    LocalHttpServer server;
    QByteArray publicKey;
};

TEST_F(OnlineUpdate, OnlyTheGoodSignedFileReplacesItsTarget)
{
    const QString good = QStringLiteral("doc/说明 #1.txt");
    writeFile(local(good), "old text");
    writeFile(local(QStringLiteral("lib/bad.so")), "old library");
    writeFile(local(QStringLiteral("same.txt")), "unchanged");
    publish(good, "new text", "new text");
    publish(QStringLiteral("lib/bad.so"), "tampered library", "the library that was signed");
    publish(QStringLiteral("../evil"), "evil", "evil");
    server.serve(QStringLiteral("/update/evil"), QByteArray("evil"));
    serveList({entry(QStringLiteral("doc\\"), QStringLiteral("说明 #1.txt"), "new text"),
               entry(QStringLiteral("lib/"), QStringLiteral("bad.so"), "tampered library"),
               entry(QStringLiteral("../"), QStringLiteral("evil"), "evil"),
               entry(QString(), QStringLiteral("same.txt"), "unchanged"),
               entry(QString(), QStringLiteral("gone.txt"), "not on the server")});

    const UpdateCheckResult check = CheckForUpdates(gUpdateSettings);
    ASSERT_EQ(check.outcome, UpdateCheckOutcome::FilesToUpdate);
    QStringList listed;
    for (const UpdateFile& file : check.files)
        listed << file.entry.name + (file.allowed ? QString() : QStringLiteral("(refused)"));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("说明 #1.txt"), QStringLiteral("bad.so"), QStringLiteral("evil(refused)"),
                                   QStringLiteral("gone.txt")}));

    std::vector<std::pair<int, bool>> rows;
    ASSERT_TRUE(LocalHttpServer::runWhileServing([&] {
        DownloadUpdates(gUpdateSettings, check.files, publicKey, [&](int row, bool ok) { rows.emplace_back(row, ok); });
    }));
    EXPECT_EQ(rows, (std::vector<std::pair<int, bool>>{{0, true}, {1, false}, {2, false}, {3, false}}));

    // Nothing changes while the program runs; the verified download waits beside its target.
    EXPECT_EQ(ReadTestFile(local(good)), QByteArray("old text"));
    EXPECT_EQ(ReadTestFile(local(good) + QStringLiteral(".Uptemp")), QByteArray("new text"));
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("lib/bad.so.Uptemp"))));
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("gone.txt.Uptemp"))));

    ASSERT_TRUE(ReplaceUpdatedFiles(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadTestFile(local(good)) == "new text"; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(local(good) + QStringLiteral(".Uptemp")); }, 10000));
    EXPECT_EQ(ReadTestFile(local(QStringLiteral("lib/bad.so"))), QByteArray("old library"));
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("evil"))));
    for (const QString& path : server.requested())
        EXPECT_FALSE(path.contains(QStringLiteral("evil"))) << path.toStdString();
}

TEST_F(OnlineUpdate, ReplacementWaitsForTheProgramToEnd)
{
    writeFile(local(QStringLiteral("a.txt")), "old");
    writeFile(local(QStringLiteral("a.txt.Uptemp")), "new");
    gPendingReplacements.append({local(QStringLiteral("a.txt")), local(QStringLiteral("a.txt.Uptemp"))});
    QProcess running;  // stands in for the program until its input ends
    running.start(QStringLiteral("/bin/cat"), QStringList{});
    ASSERT_TRUE(running.waitForStarted());

    ASSERT_TRUE(ReplaceUpdatedFiles(running.processId()));
    EXPECT_FALSE(QTest::qWaitFor([&] { return ReadTestFile(local(QStringLiteral("a.txt"))) == "new"; }, 1500));
    running.closeWriteChannel();
    ASSERT_TRUE(running.waitForFinished());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadTestFile(local(QStringLiteral("a.txt"))) == "new"; }, 10000));
}

TEST_F(OnlineUpdate, NothingPendingWritesNoScript)
{
    // A temporary folder of its own: other tests, here or in other test
    // programs running at the same time, write and remove their scripts' folders.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray previous = qgetenv("TMPDIR");
    const bool hadPrevious = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    EXPECT_TRUE(ReplaceUpdatedFiles(0));
    const QStringList written = QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (hadPrevious)
        qputenv("TMPDIR", previous);
    else
        qunsetenv("TMPDIR");
    EXPECT_TRUE(written.isEmpty()) << written.join(u' ').toStdString();
}

TEST_F(OnlineUpdate, ListComesFromTheFallbackOnlyWhenThePrimaryFails)
{
    writeFile(local(QStringLiteral("a.txt")), "same");
    // No list on the primary server and no fallback: no list at all.
    EXPECT_EQ(CheckForUpdates(gUpdateSettings).outcome, UpdateCheckOutcome::NoList);

    server.serve(QStringLiteral("/fallback/UpdateList.xml"),
                 "<L>" + entry(QString(), QStringLiteral("a.txt"), "same") + "</L>");
    PrepareUpdateSettings(QStringLiteral("产品"), program, server.url(QStringLiteral("/update/zorq")),
                          server.url(QStringLiteral("/fallback")));
    EXPECT_EQ(CheckForUpdates(gUpdateSettings).outcome, UpdateCheckOutcome::UpToDate);

    // A primary server that answers with an empty list has answered: no list.
    server.serve(QStringLiteral("/update/zorq/UpdateList.xml"), QByteArray());
    EXPECT_EQ(CheckForUpdates(gUpdateSettings).outcome, UpdateCheckOutcome::NoList);
}

TEST_F(OnlineUpdate, ListsThatAreNotXmlOrEmptyAreUpToDate)
{
    for (const QByteArray& list : {QByteArray("not xml at all"), QByteArray("<UpdateList/>")}) {
        server.serve(QStringLiteral("/update/zorq/UpdateList.xml"), list);
        EXPECT_EQ(CheckForUpdates(gUpdateSettings).outcome, UpdateCheckOutcome::UpToDate) << list.constData();
    }
}

TEST_F(OnlineUpdate, WithoutAKeyNoDownloadIsAccepted)
{
    publish(QStringLiteral("a.txt"), "new", "new");
    const UpdateFile file{{QStringLiteral("a.txt"), QString(), QString()}, local(QStringLiteral("a.txt")), true};
    bool ok = true;
    ASSERT_TRUE(LocalHttpServer::runWhileServing([&] { ok = DownloadUpdateFile(gUpdateSettings, file, QByteArray()); }));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("a.txt.Uptemp"))));
}

TEST(UpdateTargetPath, KeepsEveryFileInsideTheProgramFolder)
{
    struct Case {
        const char* url;
        const char* name;
        const char* expected;  // relative to the folder; "" refused
    };
    const Case cases[] = {
        {"", "storekeeper", "storekeeper"},
        {"Reports\\", "入库单.json", "Reports/入库单.json"},
        {"a/./b/", "c", "a/b/c"},
        {"../", "evil", ""},
        {"..\\", "evil", ""},
        {"a/../../", "evil", ""},
        {"a/", "../../evil", ""},
        {"/etc/", "passwd", ""},
        {"\\etc\\", "passwd", ""},
        {"Reports/", "", ""},
        {"", "..", ""},
        {"a/..", "b", "a/..b"},
    };
    const QString folder = QStringLiteral("/opt/storekeeper");
    for (const Case& c : cases) {
        const QString target = UpdateTargetPath(folder, {QString::fromUtf8(c.name), QString::fromUtf8(c.url), QString()});
        const QString expected = *c.expected ? folder + u'/' + QString::fromUtf8(c.expected) : QString();
        EXPECT_EQ(target, expected) << c.url << " + " << c.name;
    }
}

TEST(UpdateList, EntriesInDocumentOrderWhateverTheElementNames)
{
    const auto entries = ParseUpdateList(
        "<root><File Name='a' url='x\\' MD5='AB'/><Other Name='b'/><!-- note --><File Name='c' url='' MD5='cd'/></root>");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, QStringLiteral("a"));
    EXPECT_EQ(entries[0].url, QStringLiteral("x\\"));
    EXPECT_EQ(entries[0].md5, QStringLiteral("AB"));
    EXPECT_EQ(entries[1].name, QStringLiteral("b"));
    EXPECT_EQ(entries[2].name, QStringLiteral("c"));
    EXPECT_TRUE(ParseUpdateList("<root>").empty());
}
