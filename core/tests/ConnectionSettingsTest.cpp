/*
 * Tests how connection settings turn into a connection string and a database target, and how they
 * pass through the enciphered Client.dat. Each test works in a TempProgramFolder of its own, where
 * storekeeper.ini and Client.dat are written and then read back through the functions under test.
 * The loading tests go through the global gConnectionSettings, which they set to a known state
 * first and clear at the end, because it outlives the test.
 */
#include "core/ConnectionSettingsFile.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/InstallationSettings.h"
#include "platform/crypto/DesCipher.h"
#include "platform/testing/TempProgramFolder.h"
#include "platform/text/Gbk.h"

namespace {

// The part that follows the data source for every server, local or not.
const QString kTail = QStringLiteral(
    ";Use Procedure for Prepare=1;Auto Translate=True;Packet Size=4096;Use Encryption for Data=False;"
    "Tag with column collation when possible=False");

// Password, login and catalog are spelled out to match the settings built in the test below; only
// the data source and the ending for a local server vary.
QString expected(const QString& source, bool local)
{
    return QStringLiteral("Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;"
                          "Initial Catalog=Quorvale;Data Source=")
        + source + kTail + (local ? QStringLiteral(";Integrated Security=SSPI") : QString());
}

// One server name as the settings hold it, whether it counts as local, and what must stand after
// "Data Source=". The last differs from the first where a local name is rewritten: "(LOCAL)" and
// the empty name both become ".".
struct ServerCase {
    const char* server;
    bool local;
    const char* dataSource;
};

} // namespace

class ServerSelection : public ::testing::TestWithParam<ServerCase> {};

TEST_P(ServerSelection, BuildsStringAndChoosesBackend)
{
    const ServerCase& c = GetParam();
    // Made before the target is built, because the embedded database is expected below this
    // folder.
    TempProgramFolder folder;
    const ConnectionSettings s{QString::fromUtf8(c.server), QStringLiteral("sa"), QStringLiteral("pw"),
                               QStringLiteral("Quorvale")};
    EXPECT_EQ(IsLocalServer(s.server), c.local);
    EXPECT_EQ(BuildConnectionString(s), expected(QString::fromUtf8(c.dataSource), c.local));

    const DatabaseTarget t = ConnectionTargetFor(s);
    // For a local server the catalog becomes a file name: "Quorvale" gives DataBase/Quorvale.db.
    // For a remote one, login, password and catalog must arrive in the target unchanged.
    if (c.local) {
        EXPECT_TRUE(t.isEmbedded());
        EXPECT_EQ(t.sqliteFile, QDir(folder.path()).filePath(QStringLiteral("DataBase/Quorvale.db")));
    } else {
        EXPECT_FALSE(t.isEmbedded());
        EXPECT_EQ(t.user, QStringLiteral("sa"));
        EXPECT_EQ(t.password, QStringLiteral("pw"));
        EXPECT_EQ(t.database, QStringLiteral("Quorvale"));
    }
}

// "(local)" counts in upper, lower and mixed case. "localhost" and ".\SQLEXPRESS" look local too,
// but are treated as servers and keep their names.
INSTANTIATE_TEST_SUITE_P(
    Servers, ServerSelection,
    ::testing::Values(ServerCase{".", true, "."}, ServerCase{"", true, "."}, ServerCase{"(LOCAL)", true, "."},
                      ServerCase{"(local)", true, "."}, ServerCase{"(Local)", true, "."},
                      ServerCase{"localhost", false, "localhost"}, ServerCase{".\\SQLEXPRESS", false, ".\\SQLEXPRESS"},
                      ServerCase{"db.example.org:5433", false, "db.example.org:5433"},
                      ServerCase{"10.0.0.5", false, "10.0.0.5"}));

TEST(ConnectionTarget, SplitsHostAndPort)
{
    TempProgramFolder folder;
    // The text after the colon becomes the port, so the host must come out without it.
    DatabaseTarget t = ConnectionTargetFor({QStringLiteral("db.example.org:5433"), {}, {}, QStringLiteral("仓库")});
    EXPECT_EQ(t.host, QStringLiteral("db.example.org"));
    EXPECT_EQ(t.port, 5433);
    EXPECT_EQ(t.database, QStringLiteral("仓库"));
    // Without a colon the whole text is the host, and the port falls back to 5432.
    t = ConnectionTargetFor({QStringLiteral("server"), {}, {}, {}});
    EXPECT_EQ(t.host, QStringLiteral("server"));
    EXPECT_EQ(t.port, 5432);
    EXPECT_EQ(t.database, kDefaultDatabaseName) << "an empty catalog falls back to the fixed name";
}

// How soon a silent server is given up is the installation's to choose;
// without a word from it the defaults notice one within seconds, and a
// value that is no count keeps its default.
TEST(ConnectionTarget, ServerWaitsComeFromTheInstallation)
{
    TempProgramFolder folder;
    // The expectations compare with a default-constructed value, so the defaults can change
    // without touching them; only the two bounds below limit how far.
    const ServerWaits defaults;
    DatabaseTarget t = ConnectionTargetFor({QStringLiteral("server"), {}, {}, {}});
    EXPECT_EQ(t.waits.keepalivesIdleSeconds, defaults.keepalivesIdleSeconds);
    EXPECT_EQ(t.waits.userTimeoutMilliseconds, defaults.userTimeoutMilliseconds);
    // The longest silence before a dead server is noticed: the idle time plus one interval for
    // each probe. The bound holds for the defaults only; the values set below come to 20 + 4 * 6 =
    // 44 seconds and are still accepted.
    EXPECT_LE(defaults.keepalivesIdleSeconds + defaults.keepalivesIntervalSeconds * defaults.keepalivesCount, 30);
    EXPECT_GT(defaults.userTimeoutMilliseconds, 0);
    {
        // The inner block matters: QSettings writes its changes at the latest when it is
        // destroyed, so the file is complete before the next target is built.
        QSettings ini(folder.file(QStringLiteral("storekeeper.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Connection/KeepalivesIdle"), 20);
        ini.setValue(QStringLiteral("Connection/KeepalivesInterval"), 4);
        ini.setValue(QStringLiteral("Connection/KeepalivesCount"), 6);
        // Zero is a valid count and must be taken as it is, not mistaken for a missing value.
        ini.setValue(QStringLiteral("Connection/TcpUserTimeout"), 0);
        // Not a number, so settleMilliseconds is expected to keep its default while the four other
        // values are taken.
        ini.setValue(QStringLiteral("Connection/LostCommitWait"), QStringLiteral("lang"));
    }
    t = ConnectionTargetFor({QStringLiteral("server"), {}, {}, {}});
    EXPECT_EQ(t.waits.keepalivesIdleSeconds, 20);
    EXPECT_EQ(t.waits.keepalivesIntervalSeconds, 4);
    EXPECT_EQ(t.waits.keepalivesCount, 6);
    EXPECT_EQ(t.waits.userTimeoutMilliseconds, 0);
    EXPECT_EQ(t.waits.settleMilliseconds, defaults.settleMilliseconds);
    {
        // Beyond what the system takes, a value would fail every log-in.
        QSettings ini(folder.file(QStringLiteral("storekeeper.ini")), QSettings::IniFormat);
        // These are numbers, but too large. Each falls back to its default and not to the 20 and 6
        // of the earlier block, which they replace in the file.
        ini.setValue(QStringLiteral("Connection/KeepalivesIdle"), 40000);
        ini.setValue(QStringLiteral("Connection/KeepalivesCount"), 128);
        ini.setValue(QStringLiteral("Connection/LostCommitWait"), 86400000);
    }
    t = ConnectionTargetFor({QStringLiteral("server"), {}, {}, {}});
    EXPECT_EQ(t.waits.keepalivesIdleSeconds, defaults.keepalivesIdleSeconds);
    EXPECT_EQ(t.waits.keepalivesCount, defaults.keepalivesCount);
    EXPECT_EQ(t.waits.settleMilliseconds, defaults.settleMilliseconds);
}

TEST(ConnectionTarget, ValuesWithSeparatorsAreNotParsed)
{
    // A password full of connection-string syntax reaches the driver as it is.
    TempProgramFolder folder;
    // If the value were parsed, the "Host=" inside it could replace the server; that is why the
    // host is checked as well as the password.
    const QString password = QStringLiteral("a;Host=evil;b='x'");
    const DatabaseTarget t = ConnectionTargetFor({QStringLiteral("server"), QStringLiteral("u"), password, {}});
    EXPECT_EQ(t.password, password);
    EXPECT_EQ(t.host, QStringLiteral("server"));
}

TEST(ClientFile, RoundTripsAndLoadsIntoGlobals)
{
    TempProgramFolder folder;
    // The values hold a port, Chinese text, a quote and a lone "$", which is only the first
    // character of the separator "$A^$" and so must be allowed.
    const ConnectionSettings s{QStringLiteral("db:5433"), QStringLiteral("仓管"), QStringLiteral("p$w'd"),
                               QStringLiteral("仓库库")};
    ASSERT_TRUE(WriteConnectionSettingsFile(folder.file(QStringLiteral("Client.dat")), s, ClientFilePassPhrase()));
    // Looks for a piece of the password in the raw bytes, to show that the file does not hold it
    // in plain text.
    EXPECT_FALSE(QFile(folder.file(QStringLiteral("Client.dat"))).readAll().contains("p$w"));

    // Emptied first, so that the values compared below can only come from the file.
    gConnectionSettings = {};
    LoadConnectionSettings();
    EXPECT_EQ(gConnectionSettings.server, s.server);
    EXPECT_EQ(gConnectionSettings.login, s.login);
    EXPECT_EQ(gConnectionSettings.password, s.password);
    EXPECT_EQ(gConnectionSettings.database, s.database);
    gConnectionSettings = {};
}

TEST(ClientFile, PassPhraseIsAnInstallationSetting)
{
    TempProgramFolder folder;
    {
        // Destroyed at the end of the block, so the key is in the file before ClientFilePassPhrase
        // reads it.
        QSettings ini(folder.file(QStringLiteral("storekeeper.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Security/ClientKey"), QStringLiteral("abcd1234"));
    }
    EXPECT_EQ(ClientFilePassPhrase(), QStringLiteral("abcd1234"));
    const ConnectionSettings s{QStringLiteral("."), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    ASSERT_TRUE(WriteConnectionSettingsFile(folder.file(QStringLiteral("Client.dat")), s, ClientFilePassPhrase()));
    // The same file is read with two phrases. That the other one fails shows that the phrase from
    // storekeeper.ini really enciphered the file.
    EXPECT_FALSE(ReadConnectionSettingsFile(folder.file(QStringLiteral("Client.dat")), QStringLiteral("qv8k3m2x")));
    EXPECT_TRUE(ReadConnectionSettingsFile(folder.file(QStringLiteral("Client.dat")), QStringLiteral("abcd1234")));
}

// Only a file that reads as settings is readable; a missing one keeps the
// defaults and is fine too.
TEST(InstallationSettings, SpoiltFileIsUnreadable)
{
    TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("storekeeper.ini"));
    EXPECT_TRUE(InstallationSettingsReadable());
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Security/ClientKey"), QStringLiteral("abcd1234"));
        // A line break and an equals sign inside a value: QSettings escapes the one and quotes the
        // other, and the check must accept a file written that way.
        ini.setValue(QStringLiteral("Update/PublicKey"), QStringLiteral("a\nb=c"));
    }
    EXPECT_TRUE(InstallationSettingsReadable());
    // Comments, blank lines, mixed line ends and spaces around "=" are fine. A line in a section
    // without "=" spoils the file, as do arbitrary bytes.
    const struct {
        QByteArray content;
        bool readable;
    } cases[] = {
        {QByteArray("; note\n\n[Security]\r\nClientKey = abcd1234\r\n"), true},
        {QByteArray("\x13\x88\xfe\x01random bytes\x7f", 17), false},
        {QByteArray("[Security]\nClientKey abcd1234\n"), false},
    };
    for (const auto& c : cases) {
        // Written as raw bytes, since QSettings would only produce well-formed files.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        EXPECT_EQ(InstallationSettingsReadable(), c.readable) << c.content.toStdString();
    }
}

TEST(ClientFile, AnythingButFourPartsLeavesSettingsUnchanged)
{
    TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("Client.dat"));
    // The real pass phrase, so that the first two cases decipher properly and are turned down for
    // their number of parts alone.
    const QByteArray key = ClientFilePassPhrase().toLatin1();
    const QByteArray cases[] = {
        DesEncrypt(ToGbk(QStringLiteral("s$A^$l$A^$p$A^$d$A^$extra")), key),  // five parts
        DesEncrypt(ToGbk(QStringLiteral("s$A^$l$A^$p")), key),                 // three parts
        QByteArray("not enciphered at all"),
        QByteArray(),
    };
    for (const QByteArray& content : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        // A marker value: were anything stored before the content is found bad, "keep" would be
        // gone.
        gConnectionSettings = {QStringLiteral("keep"), {}, {}, {}};
        EXPECT_EQ(LoadConnectionSettings(), SettingsFile::Unreadable);
        EXPECT_EQ(gConnectionSettings.server, QStringLiteral("keep"));
    }
    // A missing file has a status of its own, apart from Unreadable, but leaves the settings alone
    // just the same.
    QFile::remove(path);
    EXPECT_EQ(LoadConnectionSettings(), SettingsFile::Missing);
    EXPECT_EQ(gConnectionSettings.server, QStringLiteral("keep"));
    gConnectionSettings = {};
}

TEST(ClientFile, WriterRefusesValuesHoldingTheSeparator)
{
    TempProgramFolder folder;
    // Stored as it is, this password would make five parts of four on reading: s, l, p, x, d. The
    // writer therefore has to refuse it.
    EXPECT_FALSE(WriteConnectionSettingsFile(folder.file(QStringLiteral("Client.dat")),
                                             {QStringLiteral("s"), QStringLiteral("l"), QStringLiteral("p$A^$x"),
                                              QStringLiteral("d")},
                                             ClientFilePassPhrase()));
    // The refusal must not leave an empty or partial file behind.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Client.dat"))));
}
