/*
 * Drives the update wizard from its welcome page to its finish page against a local HTTP server,
 * and checks what is left on disk, in the pending replacements and in the recorded exit code. The
 * fixture puts a public key in the settings, and the tests serve a list, its signature and the
 * files under /u. Each run opens the wizard modally and a scripted callback clicks its buttons, so
 * expectations inside the callback hold while it is open and those after it hold once it has
 * closed. The end action and the pending replacements are process-wide, so each test must set them
 * up and clear them again.
 */
#include "shell/OnlineUpdateWindow.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core/ProgramEnd.h"
#include "platform/crypto/Ed25519.h"
#include "platform/crypto/MD5Helper.h"
#include "platform/testing/LocalHttpServer.h"
#include "platform/testing/ScriptedWindows.h"
#include "platform/testing/TempProgramFolder.h"
#include "platform/testing/TestFiles.h"
#include "shell/tests/WidgetTexts.h"

namespace {

// Both the public key written by SetUp and the signatures made by serveList come from this seed,
// which is why the wizard accepts those lists. An Ed25519 seed must be 32 bytes long.
const QByteArray kSeed = QByteArray(32, '\x2a');
const QString kProduct = QStringLiteral("Varodel仓库管理系统");

// An entry as the publisher writes it for `content`.
QByteArray listEntry(const QString& url, const QString& name, const QByteArray& content)
{
    // Digests and size all come from `content`, so a test can list one content and serve another.
    // The name and url go in unescaped and must hold no XML special characters.
    return QStringLiteral("<File Name=\"%1\" url=\"%2\" MD5=\"%3\" Size=\"%4\" SHA256=\"%5\"/>")
        .arg(name, url, MD5Helper::DigestOfBytes(content), QString::number(content.size()),
             QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()))
        .toUtf8();
}

} // namespace

// The wizard on a program folder inside a folder of its own, against an
// update server on 127.0.0.1 whose key is in the installation settings.
class OnlineUpdateWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listening());
        folder = root.filePath(QStringLiteral("prog"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // The settings live in `program`, apart from `folder`, which is the one being updated. A
        // test may therefore expect `folder` to hold nothing but what it or the wizard put there.
        ASSERT_TRUE(WriteTestFile(program.file(QStringLiteral("storekeeper.ini")),
                                  "[Update]\nPublicKey=" + Ed25519PublicKey(kSeed).toBase64() + "\n"));
        // Records the exit code instead of leaving the event loop, so the test can go on after the
        // wizard has ended the program.
        SetProgramEndAction([this](int code) { endedWith = code; });
    }
    void TearDown() override
    {
        // The action set in SetUp captures `this`, which is gone after the test, so it has to be
        // replaced here.
        SetProgramEndAction([](int code) { QCoreApplication::exit(code); });
        // This list outlives the fixture; an entry left in it would upset the next test that
        // counts the items.
        gPendingReplacements.clear();
    }

    void publish(const QString& relative, const QByteArray& content)
    {
        // The path is joined as it stands: "../evil" is served as "/u/../evil".
        server.serve(QStringLiteral("/u/") + relative, content);
    }
    void serveList(const QByteArrayList& entries)
    {
        // The signature covers these exact bytes, so the same array must be both served and
        // signed.
        const QByteArray list = "<List>" + entries.join() + "</List>";
        server.serve(QStringLiteral("/u/UpdateList.xml"), list);
        server.serve(QStringLiteral("/u/UpdateList.xml.sig"), SignEd25519(list, kSeed).toBase64());
    }
    // Opens the wizard the way the tile does, with the user's actions scripted.
    void runWizard(const std::function<void(OnlineUpdateWindow&)>& user)
    {
        ScriptedWindows windows;
        // The handler has to be registered before the window opens, as the modal call returns only
        // after the wizard has closed. That also makes it sound to capture `user` by reference.
        windows.onModal(QStringLiteral("OnlineUpdateWindow"),
                        [&user](Window& w) { user(static_cast<OnlineUpdateWindow&>(w)); });
        OpenUpdateWindow(kProduct, folder, server.url(QStringLiteral("/u")), QString());
        // Without this check a wizard that never opened would pass, because none of the
        // expectations in `user` would have run.
        EXPECT_EQ(windows.modalLoads(), QStringList{QStringLiteral("OnlineUpdateWindow")});
    }

    TempProgramFolder program;
    QTemporaryDir root;
    // One level below `root`, so that a file escaping through "../" would land in `root`, where a
    // test can look for it.
    QString folder;
    LocalHttpServer server;
    // Stays -1 until the program is ended; 完成 after a good update gives 0.
    int endedWith = -1;
};

TEST_F(OnlineUpdateWindowTest, WalksThroughTheUpdateAndKeepsOnlyTheVerifiedFile)
{
    ASSERT_TRUE(WriteTestFile(folder + QStringLiteral("/good.txt"), "old"));
    publish(QStringLiteral("good.txt"), "new");
    // The list describes "what was published", 18 bytes, but the server sends the 6 bytes of
    // "forged", so size and digests all disagree.
    publish(QStringLiteral("bad.txt"), "forged");
    publish(QStringLiteral("../evil"), "evil");
    serveList({listEntry(QString(), QStringLiteral("good.txt"), "new"),
               listEntry(QString(), QStringLiteral("bad.txt"), "what was published"),
               listEntry(QStringLiteral("../"), QStringLiteral("evil"), "evil")});

    runWizard([&](OnlineUpdateWindow& w) {
        EXPECT_TRUE(w.Label_欢迎->text().contains(kProduct));
        EXPECT_FALSE(w.Label_欢迎->text().contains(QStringLiteral("{$软件名称}")));
        EXPECT_EQ(w.标签1->text(), QStringLiteral("欢迎使用 Varodel仓库管理系统 更新"));

        w.Button_下一步->click();
        // Checked without waiting: the list must be fetched and verified by the time the click
        // returns. The download further down runs on the event loop and has to be waited for.
        ASSERT_EQ(w.pages->currentIndex(), 2);
        EXPECT_EQ(w.标签1->text(), QStringLiteral("可更新文件列表"));
        EXPECT_EQ(ColumnTexts(w.超级列表框1, 0), (QStringList{QStringLiteral("good.txt"), QStringLiteral("bad.txt"), QStringLiteral("evil")}));

        w.Button_更新->click();
        EXPECT_FALSE(w.Button_更新->isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.pages->currentIndex() == 3; }, 20000));
        // One result per row, in list order: a refused entry does not stop the others, and the
        // finish page is still reached.
        EXPECT_EQ(ColumnTexts(w.超级列表框1, 2),
                  (QStringList{QStringLiteral("成功"), QStringLiteral("失败：文件与升级列表不符"),
                               QStringLiteral("失败：路径不在程序文件夹内或受保护")}));
        EXPECT_EQ(w.标签1->text(), QStringLiteral("更新完毕"));
        EXPECT_TRUE(w.标签5->text().contains(QStringLiteral("“Varodel仓库管理系统”产品已经是最新的")));
        EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("在线升级程序 下载速度:")));

        w.Button_完成->click();
    });
    EXPECT_EQ(endedWith, 0);
    const auto pending = gPendingReplacements.items();
    // Only good.txt is queued. Its new content waits in a temporary file beside the recorded
    // target path.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].targetPath, folder + QStringLiteral("/good.txt"));
    EXPECT_EQ(ReadTestFile(pending[0].temporaryPath), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/bad.txt.Uptemp")));
    // Where prog/../evil would have ended up.
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("evil"))));
}

TEST_F(OnlineUpdateWindowTest, NoListLeadsToTheFailurePage)
{
    runWizard([](OnlineUpdateWindow& w) {
        w.Button_下一步->click();
        EXPECT_EQ(w.pages->currentIndex(), 3);
        EXPECT_EQ(w.标签1->text(), QStringLiteral("获取更新信息失败.."));
        EXPECT_TRUE(w.标签5->text().contains(QStringLiteral("无法获取更新信息")));
    });
    EXPECT_EQ(endedWith, -1) << "only 完成 ends the program";
}

// A list that came but cannot be trusted is not a network fault.
TEST_F(OnlineUpdateWindowTest, AListThatCannotBeTrustedSaysWhyOnTheFinishPage)
{
    // Built by hand because serveList would also serve a valid signature.
    const QByteArray list = "<List>" + listEntry(QString(), QStringLiteral("a.txt"), "new") + "</List>";
    server.serve(QStringLiteral("/u/UpdateList.xml"), list);
    struct Case {
        const char* what;
        QByteArray signature;  // empty: none served
        QString title;
        QString says;
    };
    // The order matters: a signature once served stays on the server, so the case without one must
    // come first.
    const Case cases[] = {
        {"no signature", {}, QStringLiteral("升级列表没有签名"), QStringLiteral("升级列表没有签名")},
        {"another key's", SignEd25519(list, QByteArray(32, '\x07')).toBase64(), QStringLiteral("升级列表签名无效"),
         QStringLiteral("升级列表签名无效")},
    };
    for (const Case& c : cases) {
        if (!c.signature.isEmpty())
            server.serve(QStringLiteral("/u/UpdateList.xml.sig"), c.signature);
        runWizard([&](OnlineUpdateWindow& w) {
            w.Button_下一步->click();
            EXPECT_EQ(w.pages->currentIndex(), 3) << c.what;
            EXPECT_EQ(w.标签1->text(), c.title) << c.what;
            EXPECT_TRUE(w.标签5->text().contains(c.says)) << c.what;
            EXPECT_FALSE(w.标签5->text().contains(QStringLiteral("无法获取更新信息"))) << c.what;
        });
    }

    // The other key's signature is still being served, yet the wizard has to report the key
    // setting and not the signature.
    ASSERT_TRUE(WriteTestFile(program.file(QStringLiteral("storekeeper.ini")), "[Update]\nPublicKey=\n"));
    runWizard([&](OnlineUpdateWindow& w) {
        w.Button_下一步->click();
        EXPECT_EQ(w.pages->currentIndex(), 3);
        EXPECT_EQ(w.标签1->text(), QStringLiteral("未配置升级公钥"));
        EXPECT_TRUE(w.标签5->text().contains(QStringLiteral("未配置升级公钥")));
    });
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/a.txt.Uptemp")));
}

TEST_F(OnlineUpdateWindowTest, ClosingDuringTheDownloadCancelsItAndDropsTheDownloads)
{
    publish(QStringLiteral("a.txt"), "new");
    server.serve(QStringLiteral("/u/b.txt"), {200, "first part of a file that never ends", false, true});
    // b.txt is listed with 1000 bytes but the served body is shorter, so its download cannot
    // complete before the wizard is closed.
    serveList({listEntry(QString(), QStringLiteral("a.txt"), "new"),
               listEntry(QString(), QStringLiteral("b.txt"), QByteArray(1000, 'x'))});
    runWizard([&](OnlineUpdateWindow& w) {
        w.Button_下一步->click();
        ASSERT_EQ(w.pages->currentIndex(), 2);
        w.Button_更新->click();
        // Once the server has seen this request, close() is sure to come in the middle of the
        // update.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requested().contains(QStringLiteral("/u/b.txt")); }, 20000));
        EXPECT_TRUE(w.downloading());
        w.close();
    });
    EXPECT_TRUE(gPendingReplacements.items().empty());
    // The folder started empty, so this also covers a.txt, whose content matched its entry.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{}) << "no download is left behind";
    EXPECT_EQ(endedWith, -1);
}

// With the temporary folder unwritable at "完成(&O)" nothing would replace
// the downloads: the wizard says so, drops them and the program goes on.
TEST_F(OnlineUpdateWindowTest, AReplacementThatCannotBeWrittenFailsAndTheProgramGoesOn)
{
    ASSERT_TRUE(WriteTestFile(folder + QStringLiteral("/good.txt"), "old"));
    publish(QStringLiteral("good.txt"), "new");
    serveList({listEntry(QString(), QStringLiteral("good.txt"), "new")});
    const QByteArray previous = qgetenv("TMPDIR");
    // qgetenv returns an empty array both for an unset and for an empty variable, so this flag
    // decides how to restore it.
    const bool hadPrevious = qEnvironmentVariableIsSet("TMPDIR");

    runWizard([&](OnlineUpdateWindow& w) {
        w.Button_下一步->click();
        ASSERT_EQ(w.pages->currentIndex(), 2);
        w.Button_更新->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.pages->currentIndex() == 3; }, 20000));
        EXPECT_EQ(ColumnTexts(w.超级列表框1, 2), QStringList{QStringLiteral("成功")});

        // A file where the folder should be: no folder can be made in it, not even by root.
        const QString notAFolder = root.filePath(QStringLiteral("not a folder"));
        ASSERT_TRUE(WriteTestFile(notAFolder, "x"));
        // Changed only after the download has succeeded, so that the failure falls on the
        // replacement step alone.
        qputenv("TMPDIR", notAFolder.toLocal8Bit());
        w.Button_完成->click();
        // Restored right after the click, since the environment is shared by all tests in the
        // process.
        if (hadPrevious)
            qputenv("TMPDIR", previous);
        else
            qunsetenv("TMPDIR");
        // The failed attempt must leave the wizard open and the program running, with the failure
        // text in place of the success text.
        EXPECT_EQ(endedWith, -1);
        EXPECT_EQ(w.标签1->text(), QStringLiteral("更新失败"));
        EXPECT_TRUE(w.标签5->text().contains(QStringLiteral("更新失败")));
        EXPECT_FALSE(w.标签5->text().contains(QStringLiteral("已经是最新的")));

        w.Button_完成->click();  // now only closes the wizard
    });
    EXPECT_EQ(endedWith, -1);
    EXPECT_TRUE(gPendingReplacements.items().empty());
    // The installed file is untouched, and its download is gone as well.
    EXPECT_EQ(ReadTestFile(folder + QStringLiteral("/good.txt")), QByteArray("old"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/good.txt.Uptemp")));
}
