/*
 * Takes the online update from a signed list on a local HTTP server to replaced files in a
 * temporary program folder. CheckForUpdates verifies the list and returns the entries that differ
 * from the folder; DownloadUpdates fetches them to ".Uptemp" names and queues the good ones in
 * gPendingReplacements; ReplaceUpdatedFiles then has the queued files swapped in once a given
 * process has ended. Settings and queue are globals, so PrepareUpdateSettings must run before a
 * check, and the queue is cleared after each fixture test. The last two tests cover path mapping
 * and list parsing without a server.
 */
#include "shell/OnlineUpdate.h"

#include <QCryptographicHash>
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

// Lists are signed with this seed and SetUp derives the public key from it, so a list verifies
// unless a test alters its bytes, its signature or the key.
const QByteArray kSeed = QByteArray::fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");

void writeFile(const QString& path, const QByteArray& data)
{
    // Parent folders are created first, so tests can name nested paths directly. A failed
    // assertion leaves only this helper, not the calling test.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(WriteTestFile(path, data));
}

// An entry as the publisher writes it for `content`.
QByteArray entry(const QString& url, const QString& name, const QByteArray& content)
{
    // Building the element through QDomDocument escapes the attribute values. The result has no
    // XML declaration, so several entries can be joined inside one root element.
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("File"));
    e.setAttribute(QStringLiteral("Name"), name);
    e.setAttribute(QStringLiteral("url"), url);
    // MD5 is written in upper-case hex and SHA256 in lower case. Size and both digests describe
    // content, which need not be what the server delivers; tests pass different bytes to produce a
    // mismatch.
    e.setAttribute(QStringLiteral("MD5"), MD5Helper::DigestOfBytes(content).toUpper());
    e.setAttribute(QStringLiteral("Size"), QString::number(content.size()));
    e.setAttribute(QStringLiteral("SHA256"),
                   QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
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
        // The last argument is the fallback address. It is empty here, so a primary server without
        // a list leaves nowhere else to look.
        PrepareUpdateSettings(QStringLiteral("Varodel仓库管理系统"), program, server.url(QStringLiteral("/update/zorq")),
                              QString());
        publicKey = Ed25519PublicKey(kSeed);
    }
    // The queue outlives the fixture; entries left in it would be picked up by the next test's
    // ReplaceUpdatedFiles.
    void TearDown() override { gPendingReplacements.clear(); }

    void publish(const QString& relative, const QByteArray& content)
    {
        server.serve(QStringLiteral("/update/zorq/") + relative, content);
    }
    // Serves the list and its signature under `base`; gives the list's bytes.
    QByteArray serveList(const QByteArrayList& entries, const QString& base = QStringLiteral("/update/zorq/"))
    {
        // The signature covers these exact bytes, so the list is assembled once and the same
        // buffer is both served and signed. Returning it lets a test alter a copy while the old
        // signature stays on the server.
        const QByteArray list = "<UpdateList>" + entries.join() + "</UpdateList>";
        server.serve(base + QStringLiteral("UpdateList.xml"), list);
        server.serve(base + QStringLiteral("UpdateList.xml.sig"), SignEd25519(list, kSeed).toBase64());
        return list;
    }
    UpdateCheckResult check() { return CheckForUpdates(gUpdateSettings, publicKey); }
    std::vector<std::pair<int, bool>> download(const std::vector<UpdateFile>& files)
    {
        std::vector<std::pair<int, bool>> rows;
        // Cleared for each download. The callback then appends to rows and failures together, so
        // the same index in both belongs to the same file.
        failures.clear();
        EXPECT_TRUE(LocalHttpServer::runWhileServing([&] {
            DownloadUpdates(gUpdateSettings, files, [&](int row, bool ok, const QString& failure) {
                rows.emplace_back(row, ok);
                failures.push_back(failure);
            });
        }));
        return rows;
    }
    QString local(const QString& relative) const { return program + u'/' + relative; }

    QTemporaryDir root;
    QString program;
    LocalHttpServer server;
    QByteArray publicKey;
    QStringList failures;  // of the last download, one per row, empty for a success
};

TEST_F(OnlineUpdate, OnlyTheGoodSignedFileReplacesItsTarget)
{
    const QString good = QStringLiteral("doc/说明 #1.txt");
    writeFile(local(good), "old text");
    writeFile(local(QStringLiteral("lib/bad.so")), "old library");
    writeFile(local(QStringLiteral("same.txt")), "unchanged");
    publish(good, "new text");
    publish(QStringLiteral("lib/bad.so"), "tampered library");
    // The escaping path is served under both spellings, so a request for it would succeed. That it
    // never appears among the requests shows the refusal comes before fetching.
    publish(QStringLiteral("../evil"), "evil");
    server.serve(QStringLiteral("/update/evil"), QByteArray("evil"));
    // The five entries cover, in order, a good file with a backslash in its url, content that
    // differs from the list, a path leaving the folder, a file already up to date and one the
    // server does not have.
    serveList({entry(QStringLiteral("doc\\"), QStringLiteral("说明 #1.txt"), "new text"),
               entry(QStringLiteral("lib/"), QStringLiteral("bad.so"), "the library that was published"),
               entry(QStringLiteral("../"), QStringLiteral("evil"), "evil"),
               entry(QString(), QStringLiteral("same.txt"), "unchanged"),
               entry(QString(), QStringLiteral("gone.txt"), "not on the server")});

    // The local variable hides the method of the same name from its own initialiser onwards, so
    // the call needs this->.
    const UpdateCheckResult check = this->check();
    ASSERT_EQ(check.outcome, UpdateCheckOutcome::FilesToUpdate);
    QStringList listed;
    for (const UpdateFile& file : check.files)
        listed << file.entry.name + (file.allowed() ? QString() : QStringLiteral("(refused)"));
    // same.txt already matches and is dropped, so five entries give four files. Row numbers in a
    // download count these files, not the entries of the list: gone.txt is row 3.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("说明 #1.txt"), QStringLiteral("bad.so"), QStringLiteral("evil(refused)"),
                                   QStringLiteral("gone.txt")}));

    // A failed row does not stop the ones after it; each file gets its own result.
    EXPECT_EQ(download(check.files), (std::vector<std::pair<int, bool>>{{0, true}, {1, false}, {2, false}, {3, false}}));

    // Nothing changes while the program runs; the verified download waits beside its target.
    EXPECT_EQ(ReadTestFile(local(good)), QByteArray("old text"));
    EXPECT_EQ(ReadTestFile(local(good) + QStringLiteral(".Uptemp")), QByteArray("new text"));
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("lib/bad.so.Uptemp"))));
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("gone.txt.Uptemp"))));

    // With 0 there is no process to wait for. The swap still happens outside this call, so the
    // test polls for up to 10 seconds for the new content and then for the removal of the
    // temporary file.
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
    // Queued by hand, so the replacement step is tested without a check or a download.
    gPendingReplacements.append({local(QStringLiteral("a.txt")), local(QStringLiteral("a.txt.Uptemp"))});
    QProcess running;  // stands in for the program until its input ends
    // Without arguments cat reads its standard input until that is closed, so it stays alive
    // exactly as long as the test wants.
    running.start(QStringLiteral("/bin/cat"), QStringList{});
    ASSERT_TRUE(running.waitForStarted());

    ASSERT_TRUE(ReplaceUpdatedFiles(running.processId()));
    // Success here means the wait runs out: for 1.5 seconds the old content must stay, because the
    // process is still running.
    EXPECT_FALSE(QTest::qWaitFor([&] { return ReadTestFile(local(QStringLiteral("a.txt"))) == "new"; }, 1500));
    running.closeWriteChannel();
    // Waiting also collects the ended child, so its process id is gone and the replacement can go
    // ahead.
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
    // qgetenv returns an empty array both for an unset variable and for an empty one, so whether
    // it was set has to be kept separately to restore it exactly.
    const bool hadPrevious = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    EXPECT_TRUE(ReplaceUpdatedFiles(0));
    const QStringList written = QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The variable is restored before the result is judged, and no fatal assertion stands between
    // setting and restoring it. Otherwise later tests could inherit a path to a deleted folder.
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
    EXPECT_EQ(check().outcome, UpdateCheckOutcome::NoList);

    // The fallback's entry matches the local file, so UpToDate below can only come from having
    // read this list.
    serveList({entry(QString(), QStringLiteral("a.txt"), "same")}, QStringLiteral("/fallback/"));
    PrepareUpdateSettings(QStringLiteral("产品"), program, server.url(QStringLiteral("/update/zorq")),
                          server.url(QStringLiteral("/fallback")));
    EXPECT_EQ(check().outcome, UpdateCheckOutcome::UpToDate);

    // A primary server that answers with an empty list has answered: no list.
    server.serve(QStringLiteral("/update/zorq/UpdateList.xml"), QByteArray());
    server.serve(QStringLiteral("/update/zorq/UpdateList.xml.sig"), SignEd25519(QByteArray(), kSeed).toBase64());
    // The fallback still offers its good list, so UpToDate here would mean it had been asked
    // although the primary answered.
    EXPECT_EQ(check().outcome, UpdateCheckOutcome::NoList);
}

TEST_F(OnlineUpdate, ListsThatAreNotXmlOrEmptyAreUpToDate)
{
    for (const QByteArray& list : {QByteArray("not xml at all"), QByteArray("<UpdateList/>")}) {
        server.serve(QStringLiteral("/update/zorq/UpdateList.xml"), list);
        // Both lists carry a valid signature, so the outcome depends on their content alone: text
        // that cannot be parsed gives no entries, and no entries means nothing to update.
        server.serve(QStringLiteral("/update/zorq/UpdateList.xml.sig"), SignEd25519(list, kSeed).toBase64());
        EXPECT_EQ(check().outcome, UpdateCheckOutcome::UpToDate) << list.constData();
    }
}

// The signature belongs to the whole list, so the bytes published for one
// path cannot be offered for another: neither a list changed after signing,
// nor the old signature of every file by itself, nor a missing key lets one
// through.
TEST_F(OnlineUpdate, OnlyASignedListNamesWhatIsInstalledWhere)
{
    writeFile(local(QStringLiteral("storekeeper")), "the program");
    publish(QStringLiteral("good.txt"), "new text");
    const QByteArray signedList = serveList({entry(QString(), QStringLiteral("good.txt"), "new text")});
    ASSERT_EQ(check().outcome, UpdateCheckOutcome::FilesToUpdate);

    QByteArray moved = signedList;
    // Only the name changes. Size and digests still describe "new text", which is also served
    // under the new name, so the list's signature is the one thing left that can reject it.
    moved.replace("good.txt", "storekeeper");
    publish(QStringLiteral("storekeeper"), "new text");
    server.serve(QStringLiteral("/update/zorq/storekeeper.sig"), SignEd25519("new text", kSeed).toBase64());
    server.serve(QStringLiteral("/update/zorq/UpdateList.xml"), moved);
    EXPECT_EQ(check().outcome, UpdateCheckOutcome::BadSignature) << "a list changed after it was signed";

    server.serve(QStringLiteral("/update/zorq/UpdateList.xml"), signedList);
    server.serve(QStringLiteral("/update/zorq/UpdateList.xml.sig"), QByteArray("not base64 at all!"));
    EXPECT_EQ(check().outcome, UpdateCheckOutcome::BadSignature) << "a list without a readable signature";
    // An oversized signature counts as a bad one, not as an absent one, from 1025 bytes up to 4
    // MiB.
    for (const qsizetype size : {1025, 64 * 1024, 4 * 1024 * 1024}) {
        server.serve(QStringLiteral("/update/zorq/UpdateList.xml.sig"), QByteArray(size, 'A'));
        EXPECT_EQ(check().outcome, UpdateCheckOutcome::BadSignature) << "a signature of " << size << " bytes";
    }

    // Puts a matching list and signature back, so the next two outcomes depend on the key alone.
    serveList({entry(QString(), QStringLiteral("good.txt"), "new text")});
    EXPECT_EQ(CheckForUpdates(gUpdateSettings, Ed25519PublicKey(QByteArray(32, '\x07'))).outcome,
              UpdateCheckOutcome::BadSignature)
        << "another key";
    // The request count is taken before the call without a key; an equal count afterwards shows
    // the key is checked before the network is used.
    const int asked = static_cast<int>(server.requested().size());
    EXPECT_EQ(CheckForUpdates(gUpdateSettings, QByteArray()).outcome, UpdateCheckOutcome::NoKey) << "no key";
    EXPECT_EQ(server.requested().size(), asked) << "without a key nothing is fetched";

    // The list itself is still served. An absent signature gives Unsigned, while one that is
    // present but does not verify gives BadSignature.
    server.serve(QStringLiteral("/update/zorq/UpdateList.xml.sig"), LocalHttpServer::Response{404, "not found"});
    EXPECT_EQ(check().outcome, UpdateCheckOutcome::Unsigned) << "a list without a signature";
    EXPECT_EQ(ReadTestFile(local(QStringLiteral("storekeeper"))), QByteArray("the program"));
    EXPECT_FALSE(server.requested().contains(QStringLiteral("/update/zorq/storekeeper")));
}

// Even a signed list does not reach the installation's own data, connection
// and settings, nor turns their names into folders.
TEST_F(OnlineUpdate, TheInstallationsOwnFilesAreNeverTargets)
{
    writeFile(local(QStringLiteral("DataBase/Quorvale.db")), "the live database");
    // All five files are really on the server, so the failed rows below cannot be explained by a
    // missing download.
    for (const char* name : {"DataBase/Quorvale.db", "Client.dat/x", "config.dat/x", "storekeeper.ini", "database/q.db"})
        publish(QString::fromLatin1(name), "new text");
    // The entries vary the spelling: a protected folder, protected file names used as folders with
    // either slash, a protected file at the top level, and the folder name in lower case.
    serveList({entry(QStringLiteral("DataBase/"), QStringLiteral("Quorvale.db"), "new text"),
               entry(QStringLiteral("Client.dat/"), QStringLiteral("x"), "new text"),
               entry(QStringLiteral("config.dat\\"), QStringLiteral("x"), "new text"),
               entry(QString(), QStringLiteral("storekeeper.ini"), "new text"),
               entry(QStringLiteral("database/"), QStringLiteral("q.db"), "new text")});

    const UpdateCheckResult check = this->check();
    // Refused entries are not dropped from the result; they stay in files with allowed() false and
    // each gets a failed row when downloaded.
    ASSERT_EQ(check.files.size(), 5u);
    for (const UpdateFile& file : check.files)
        EXPECT_FALSE(file.allowed()) << file.entry.url.toStdString() << file.entry.name.toStdString();
    EXPECT_EQ(download(check.files),
              (std::vector<std::pair<int, bool>>{{0, false}, {1, false}, {2, false}, {3, false}, {4, false}}));
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("Client.dat"))));
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("config.dat"))));
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("storekeeper.ini.Uptemp"))));
    // The live database must be the sole file here, which also rules out a temporary file left
    // beside it.
    EXPECT_EQ(QDir(local(QStringLiteral("DataBase"))).entryList(QDir::Files), QStringList{QStringLiteral("Quorvale.db")});
    EXPECT_TRUE(gPendingReplacements.items().empty());
}

// A file longer than the list says is cut off as soon as it is, whether the
// server announces its length or not, and nothing of it stays.
TEST_F(OnlineUpdate, ADownloadLongerThanTheListSaysFailsAndLeavesNothing)
{
    const QByteArray published = "the published text";
    publish(QStringLiteral("long.txt"), published + " and more after it");
    server.serve(QStringLiteral("/update/zorq/endless.txt"), {200, published + " and it never ends", false, true});
    // The opposite case: 5 of the 18 listed bytes arrive, so the transfer is complete but does not
    // match the list.
    publish(QStringLiteral("short.txt"), published.left(5));
    serveList({entry(QString(), QStringLiteral("long.txt"), published),
               entry(QString(), QStringLiteral("endless.txt"), published),
               entry(QString(), QStringLiteral("short.txt"), published)});

    const UpdateCheckResult check = this->check();
    ASSERT_EQ(check.files.size(), 3u);
    EXPECT_EQ(download(check.files), (std::vector<std::pair<int, bool>>{{0, false}, {1, false}, {2, false}}));
    // The program folder started out empty, so a partial ".Uptemp" file would show up in this
    // listing.
    EXPECT_EQ(QDir(program).entryList(QDir::Files), QStringList{});
}

// A list naming one file twice fetches it once; the repeat fails without
// touching the download of the first.
TEST_F(OnlineUpdate, AFileListedTwiceIsFetchedOnce)
{
    publish(QStringLiteral("a.txt"), "new");
    // "./a.txt" and "a.txt" differ as text but lead to the same target, so repeats are recognised
    // by the resolved path. The second entry has other content, which would show in the temporary
    // file if it had been fetched over the first.
    serveList({entry(QString(), QStringLiteral("a.txt"), "new"), entry(QStringLiteral("./"), QStringLiteral("a.txt"), "other")});

    const UpdateCheckResult check = this->check();
    ASSERT_EQ(check.files.size(), 2u);
    EXPECT_EQ(download(check.files), (std::vector<std::pair<int, bool>>{{0, true}, {1, false}}));
    EXPECT_EQ(ReadTestFile(local(QStringLiteral("a.txt.Uptemp"))), QByteArray("new"));
    ASSERT_EQ(gPendingReplacements.items().size(), 1u);
    EXPECT_EQ(server.requested().count(QStringLiteral("/update/zorq/a.txt")), 1);
}

// A path refused for what the folder holds fails with its reason; nothing is
// fetched for it, moved into a folder or written through a link. A link
// that stays inside the folder and away from what the installation keeps is
// followed.
TEST_F(OnlineUpdate, APathTheFolderRefusesFailsWithItsReasonAndNothingMoves)
{
    const QString outside = root.filePath(QStringLiteral("outside"));
    writeFile(outside + QStringLiteral("/x.txt"), "outside");
    writeFile(local(QStringLiteral("Reports/入库单.json")), "the report");
    writeFile(local(QStringLiteral("DataBase/data.db")), "the live database");
    writeFile(local(QStringLiteral("Client.dat")), "the connection");
    writeFile(local(QStringLiteral("plain.txt")), "a file");
    // QFile::link takes the target first and the link name second. The five links lead to a folder
    // outside, a protected folder, a protected file, nothing at all, and an ordinary folder inside
    // the program folder.
    ASSERT_TRUE(QFile::link(outside, local(QStringLiteral("out"))));
    ASSERT_TRUE(QFile::link(local(QStringLiteral("DataBase")), local(QStringLiteral("db"))));
    ASSERT_TRUE(QFile::link(local(QStringLiteral("Client.dat")), local(QStringLiteral("cfg"))));
    ASSERT_TRUE(QFile::link(local(QStringLiteral("nowhere")), local(QStringLiteral("broken"))));
    ASSERT_TRUE(QFile::link(local(QStringLiteral("Reports")), local(QStringLiteral("rep"))));

    struct Case {
        const char* url;
        const char* name;
        const char* failure;  // "" fetched and verified
    };
    // Order matters for the second and third cases: "tools/a.txt" is refused because "tools" is
    // itself a file in the list, although that entry comes later. So the list is considered as a
    // whole, not just the entries already handled.
    const Case cases[] = {
        {"", "Reports", "目标是已有的文件夹"},
        {"tools/", "a.txt", "所在文件夹是另一项升级文件"},
        {"", "tools", ""},
        {"out/", "x.txt", "路径经链接通向程序文件夹之外"},
        {"db/", "data.db", "路径指向受保护的文件"},
        {"", "cfg", "路径指向受保护的文件"},
        {"broken/", "x.txt", "路径中的链接无效"},
        {"plain.txt/", "x.txt", "所在文件夹的位置是已有的文件"},
        {"rep/", "出库单.json", ""},
    };
    QByteArrayList entries;
    for (const Case& c : cases) {
        const QString url = QString::fromUtf8(c.url);
        const QString name = QString::fromUtf8(c.name);
        // Refused paths are published as well, so a request for one would be answered. Each file's
        // content contains its own name, which shows below that the right bytes reached the right
        // target.
        publish(url + name, "published " + QByteArray(c.name));
        entries << entry(url, name, "published " + QByteArray(c.name));
    }
    serveList(entries);

    const UpdateCheckResult check = this->check();
    ASSERT_EQ(check.files.size(), std::size(cases));
    const auto rows = download(check.files);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Case& c = cases[i];
        // The first character of failure is zero exactly when the text is empty, so this expects
        // success for the cases without a reason.
        EXPECT_EQ(rows[i].second, !*c.failure) << c.url << c.name;
        EXPECT_EQ(failures[static_cast<qsizetype>(i)], QString::fromUtf8(c.failure)) << c.url << c.name;
        if (*c.failure) {
            const QString path = QStringLiteral("/update/zorq/") + QString::fromUtf8(c.url) + QString::fromUtf8(c.name);
            EXPECT_FALSE(server.requested().contains(path)) << c.url << c.name;
        }
    }
    QStringList pending;
    for (const PendingReplacement& replacement : gPendingReplacements.items())
        pending << replacement.targetPath.mid(program.size() + 1);
    EXPECT_EQ(pending, (QStringList{QStringLiteral("tools"), QStringLiteral("rep/出库单.json")}));

    ASSERT_TRUE(ReplaceUpdatedFiles(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadTestFile(local(QStringLiteral("tools"))) == "published tools"; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ReadTestFile(local(QStringLiteral("Reports/出库单.json"))) == "published 出库单.json"; }, 10000));
    EXPECT_EQ(QDir(local(QStringLiteral("Reports"))).entryList(QDir::Files),
              (QStringList{QStringLiteral("入库单.json"), QStringLiteral("出库单.json")}));
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{QStringLiteral("x.txt")});
    EXPECT_EQ(ReadTestFile(outside + QStringLiteral("/x.txt")), QByteArray("outside"));
    EXPECT_EQ(QDir(local(QStringLiteral("DataBase"))).entryList(QDir::Files), QStringList{QStringLiteral("data.db")});
    EXPECT_EQ(ReadTestFile(local(QStringLiteral("DataBase/data.db"))), QByteArray("the live database"));
    EXPECT_EQ(ReadTestFile(local(QStringLiteral("Client.dat"))), QByteArray("the connection"));
    // The link itself must survive; replacing it with a downloaded file would leave Client.dat
    // intact but still change the installation.
    EXPECT_TRUE(QFileInfo(local(QStringLiteral("cfg"))).isSymLink());
    // Creating parent folders for "broken/x.txt" through the dangling link would have made this
    // folder.
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("nowhere"))));
    EXPECT_EQ(ReadTestFile(local(QStringLiteral("plain.txt"))), QByteArray("a file"));
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("Reports.Uptemp"))));
}

// What is at "<target>.Uptemp" before the download, a link to a protected
// file or to a file outside the folder, is never written through: a good
// download makes its own file, a refused one leaves nothing.
TEST_F(OnlineUpdate, ADownloadNeverWritesThroughWhatWasLeftAtItsTemporaryName)
{
    const QString outside = root.filePath(QStringLiteral("outside.txt"));
    writeFile(outside, "outside");
    writeFile(local(QStringLiteral("Client.dat")), "the connection");
    writeFile(local(QStringLiteral("stale.txt.Uptemp")), "left by an update given up");
    // Opening this name for writing would follow the link and overwrite Client.dat, so whatever
    // holds the name has to be removed before the download is written.
    ASSERT_TRUE(QFile::link(local(QStringLiteral("Client.dat")), local(QStringLiteral("good.txt.Uptemp"))));
    ASSERT_TRUE(QFile::link(outside, local(QStringLiteral("bad.txt.Uptemp"))));
    publish(QStringLiteral("good.txt"), "new text");
    // These bytes differ from what the list describes, so this download fails its check after the
    // old link has been dealt with.
    publish(QStringLiteral("bad.txt"), "forged");
    publish(QStringLiteral("stale.txt"), "fresh");
    serveList({entry(QString(), QStringLiteral("good.txt"), "new text"),
               entry(QString(), QStringLiteral("bad.txt"), "what was published"),
               entry(QString(), QStringLiteral("stale.txt"), "fresh")});

    const UpdateCheckResult check = this->check();
    ASSERT_EQ(check.files.size(), 3u);
    EXPECT_EQ(download(check.files), (std::vector<std::pair<int, bool>>{{0, true}, {1, false}, {2, true}}));
    EXPECT_EQ(failures, (QStringList{QString(), QStringLiteral("文件与升级列表不符"), QString()}));

    EXPECT_EQ(ReadTestFile(local(QStringLiteral("Client.dat"))), QByteArray("the connection"));
    EXPECT_EQ(ReadTestFile(outside), QByteArray("outside"));
    EXPECT_FALSE(QFileInfo(local(QStringLiteral("good.txt.Uptemp"))).isSymLink());
    EXPECT_EQ(ReadTestFile(local(QStringLiteral("good.txt.Uptemp"))), QByteArray("new text"));
    // exists() follows links and is false for one whose target is gone, so the check for a link is
    // needed as well to show the name is really free.
    EXPECT_FALSE(QFileInfo(local(QStringLiteral("bad.txt.Uptemp"))).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("bad.txt.Uptemp"))));
    EXPECT_EQ(ReadTestFile(local(QStringLiteral("stale.txt.Uptemp"))), QByteArray("fresh"));
}

TEST(UpdateTargetPath, KeepsEveryFileInsideTheProgramFolder)
{
    struct Case {
        const char* url;
        const char* name;
        const char* expected;  // relative to the folder; "" refused
    };
    // Climbing out is judged on the joined path: "a/../../evil" leaves the folder and is refused,
    // while "a/.." and "b" join to "a/..b", where "..b" is an ordinary name. Protected names are
    // compared without regard to case, as whole names and at the top level only: "STOREKEEPER.INI"
    // is refused, but "Client.dat.bak" and "Reports/config.dat" pass.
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
        {"DataBase/", "Quorvale.db", ""},
        {"", "DataBase", ""},
        {"./database\\", "x.db", ""},
        {"Client.dat/", "x", ""},
        {"", "Client.dat", ""},
        {"", "STOREKEEPER.INI", ""},
        {"", "config.dat", ""},
        {"Reports/", "config.dat", "Reports/config.dat"},
        {"", "Client.dat.bak", "Client.dat.bak"},
    };
    const QString folder = QStringLiteral("/opt/storekeeper");
    for (const Case& c : cases) {
        // The initialiser takes the name before the url, the reverse of the table's columns. Size
        // and digests are placeholders, as the path does not depend on them.
        const QString target = UpdateTargetPath(folder, {QString::fromUtf8(c.name), QString::fromUtf8(c.url), QString(), -1, QString()});
        // A refusal is an empty string, not the bare program folder, so the prefix is added only
        // when a path is expected.
        const QString expected = *c.expected ? folder + u'/' + QString::fromUtf8(c.expected) : QString();
        EXPECT_EQ(target, expected) << c.url << " + " << c.name;
    }
}

TEST(UpdateList, EntriesInDocumentOrderWhateverTheElementNames)
{
    // The middle element has another tag name and no url or MD5, and a comment stands between
    // elements: attributes are what count, and nodes that are not elements are skipped.
    const auto entries = ParseUpdateList(
        "<root><File Name='a' url='x\\' MD5='AB'/><Other Name='b'/><!-- note --><File Name='c' url='' MD5='cd'/></root>");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, QStringLiteral("a"));
    // The url keeps its single backslash as written; turning it into a slash is left to
    // UpdateTargetPath.
    EXPECT_EQ(entries[0].url, QStringLiteral("x\\"));
    EXPECT_EQ(entries[0].md5, QStringLiteral("AB"));
    EXPECT_EQ(entries[1].name, QStringLiteral("b"));
    EXPECT_EQ(entries[2].name, QStringLiteral("c"));
    // An unclosed root gives an empty list instead of an error, which is how unreadable lists come
    // to count as up to date.
    EXPECT_TRUE(ParseUpdateList("<root>").empty());
}
