/*
 * Produces four kinds of trouble with a database file and checks how a Connection reports them.
 * Each case builds a fresh database, may damage the file while it is closed, then opens it and may
 * run a statement that should meet the trouble. The message must begin with the plain description
 * and contain the file's path, and the failure must count as a storage failure and not as a
 * transient one.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "platform/db/Connection.h"
#include "platform/testing/TestDatabase.h"

namespace {

// An embedded database with a table of a few pages, closed again.
bool makeDatabase(const QString& file)
{
    DatabaseTarget t;
    t.sqliteFile = file;
    t.createIfMissing = true;
    Connection c;
    // With the rollback journal the rows are written to the main file and do not stay in a
    // separate log, so overwriting that file really hits the data.
    if (!c.open(t) || !c.execute(QStringLiteral("PRAGMA journal_mode=DELETE"))
        || !c.execute(QStringLiteral("CREATE TABLE 记录 (名称 VARCHAR(50))")))
        return false;
    for (int i = 0; i < 200; ++i)
        if (!c.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES (?)"), {QStringLiteral("记录%1").arg(i)}))
            return false;
    return true;
}

bool overwrite(const QString& file, qint64 at, const QByteArray& bytes)
{
    // ReadWrite keeps the existing content, whereas WriteOnly would truncate the file and leave an
    // empty database instead of a damaged one.
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(at))
        return false;
    // A short write counts as a failure, so that a case does not go on with a half-spoiled file.
    return f.write(bytes) == bytes.size();
}

} // namespace

// What is wrong with the database's file is said before the library's own
// words, by the first statement that meets it: damaged, read-only, disk full.
TEST(StorageTroubleTest, FileTroubleIsNamedByTheFirstStatementThatMeetsIt)
{
    struct Case {
        const char* name;
        std::function<bool(const QString& file)> spoil;  // before the file is opened
        std::function<bool(Connection&)> meet;            // the statement that meets the trouble
        const char* named;
    };
    const auto insert = [](Connection& c) {
        // Each 满 takes three bytes in UTF-8, so a row is about 900 bytes and a few inserts use up
        // the free room in a page.
        return c.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES (?)"), {QString(300, u'满')});
    };
    const Case cases[] = {
        {"not a database", [](const QString& f) { return overwrite(f, 0, QByteArray(64, 'x')); }, {},
         "数据库文件已损坏"},
        {"malformed", [](const QString& f) { return overwrite(f, 4096, QByteArray(4096, '\xff')); },
         [](Connection& c) { return c.execute(QStringLiteral("SELECT COUNT(名称) FROM 记录")); }, "数据库文件已损坏"},
        {"read-only", {},
         [insert](Connection& c) { return c.execute(QStringLiteral("PRAGMA query_only = 1")) && insert(c); },
         "数据库文件只读"},
        {"disk full", {},
         [insert](Connection& c) {
             // Setting the limit to the present page count stops the file from growing. The first
             // inserts may still fit into free room in existing pages, so the insert is repeated
             // until one needs a new page, and the chain ends at that failure.
             const QString pages = QueryColumn(c, QStringLiteral("PRAGMA page_count")).value(0);
             return c.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.toInt())) && insert(c)
                 && insert(c) && insert(c) && insert(c) && insert(c) && insert(c) && insert(c) && insert(c)
                 && insert(c) && insert(c) && insert(c) && insert(c) && insert(c) && insert(c);
         },
         "磁盘已满"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("库.db"));
        ASSERT_TRUE(makeDatabase(file));
        if (c.spoil) {
            ASSERT_TRUE(c.spoil(file));
        }
        DatabaseTarget t;
        t.sqliteFile = file;
        Connection conn;
        // The trouble may show when the file is opened or at the statement after it; both count,
        // because the report must be the same.
        const bool met = !conn.open(t) || (c.meet && !c.meet(conn));
        ASSERT_TRUE(met);
        EXPECT_TRUE(conn.failedOnStorage()) << conn.errorCode().toStdString();
        EXPECT_TRUE(conn.errorText().startsWith(QString::fromUtf8(c.named))) << conn.errorText().toStdString();
        EXPECT_TRUE(conn.errorText().contains(file)) << conn.errorText().toStdString();
        EXPECT_FALSE(conn.failedTransiently());
    }
}
