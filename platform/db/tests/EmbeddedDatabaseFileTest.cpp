/*
 * Runs EmbeddedDatabaseFile on real files in a temporary directory. Each database is first made
 * through a Connection, then opened again by path in read-only or read-write mode. One test copies
 * a backup over a live file; the other tries the integrity and table checks on a good file, a junk
 * file and a missing one.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/EmbeddedDatabaseFile.h"
#include "platform/testing/TestDatabase.h"

namespace {

class EmbeddedDatabaseFileTest : public ::testing::Test {
protected:
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // A database file holding table 备份信息 with one row of `text`.
    void makeDatabase(const QString& path, const QString& text)
    {
        DatabaseTarget target = DatabaseTarget::embedded(path);
        // The path names no file yet, so the open has to be allowed to create one.
        target.createIfMissing = true;
        Connection c;
        ASSERT_TRUE(c.open(target)) << c.errorText().toStdString();
        ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE 备份信息 (说明 VARCHAR(50))")));
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO 备份信息 (说明) VALUES (?)"), {text}));
    }

    // GoogleTest builds a new fixture for each test, so each starts with an empty directory, which
    // Qt removes afterwards.
    QTemporaryDir dir;
};

TEST_F(EmbeddedDatabaseFileTest, CopyReplacesTheWholeLiveDatabaseWhileAClientStaysOpen)
{
    makeDatabase(file("backup.db"), QStringLiteral("备份时"));
    makeDatabase(file("live.db"), QStringLiteral("现在"));
    Connection client;
    ASSERT_TRUE(client.open(DatabaseTarget::embedded(file("live.db"))));

    EmbeddedDatabaseFile source;
    EmbeddedDatabaseFile live;
    QString error;
    ASSERT_TRUE(source.open(file("backup.db"), EmbeddedDatabaseFile::Mode::ReadOnly, &error)) << error.toStdString();
    ASSERT_TRUE(live.open(file("live.db"), EmbeddedDatabaseFile::Mode::ReadWrite, &error)) << error.toStdString();
    ASSERT_TRUE(live.copyFrom(source, &error)) << error.toStdString();

    // Read through the connection opened before the copy: it must see the backup's row, not 现在.
    EXPECT_EQ(QueryColumn(client, QStringLiteral("SELECT 说明 FROM 备份信息")), QStringList{QStringLiteral("备份时")});
}

TEST_F(EmbeddedDatabaseFileTest, ChecksFindIntactFilesTablesAndDamage)
{
    makeDatabase(file("good.db"), QStringLiteral("行"));
    EmbeddedDatabaseFile good;
    QString error;
    ASSERT_TRUE(good.open(file("good.db"), EmbeddedDatabaseFile::Mode::ReadOnly, &error));
    QStringList findings;
    ASSERT_TRUE(good.checkIntegrity(&findings, &error)) << error.toStdString();
    EXPECT_EQ(findings, QStringList{QStringLiteral("ok")});
    bool found = false;
    ASSERT_TRUE(good.hasTable(QStringLiteral("备份信息"), &found, &error));
    EXPECT_TRUE(found);
    // Pasted unescaped between quotes in a query, this name would turn the condition into one that
    // is true for every row. found is still true from the call before, so the check has to write
    // false itself.
    ASSERT_TRUE(good.hasTable(QStringLiteral("' OR '1' = '1"), &found, &error));
    EXPECT_FALSE(found);

    // Not a database at all: the open or the check says so, never "ok".
    QFile junk(file("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    EmbeddedDatabaseFile damaged;
    // Drops the "ok" left by the good file, which could otherwise pass for a finding about this
    // one.
    findings.clear();
    const bool checked = damaged.open(file("junk.db"), EmbeddedDatabaseFile::Mode::ReadOnly, &error)
        && damaged.checkIntegrity(&findings, &error);
    EXPECT_FALSE(checked && findings == QStringList{QStringLiteral("ok")});
    EXPECT_FALSE(error.isEmpty());

    EmbeddedDatabaseFile missing;
    EXPECT_FALSE(missing.open(file("missing.db"), EmbeddedDatabaseFile::Mode::ReadOnly, &error));
    // The open above failed, so the copy has no target and must report failure, although its
    // source is good.
    EXPECT_FALSE(missing.copyFrom(good, &error));
}

} // namespace
