/*
 * Runs EnsureSchema on new, older, partly upgraded and newer databases and checks which steps it
 * applies, skips or refuses. The tests pass either the program's own parts or a small part made up
 * for the case, then read the outcome through SchemaVersion, the version table 架构版本 and the tables
 * themselves. Where an upgrade is tested, the older state is built first with a shortened list of
 * steps.
 */
#include "schema/Schema.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/testing/TestDatabase.h"

class SchemaTest : public BackendTest {
protected:
    // A count over the table opens only if the table can be read, which spares a catalogue query
    // for each backend. An open that fails for another reason also counts as absent. The name goes
    // into the SQL as it stands.
    bool tableExists(const QString& table)
    {
        Recordset rs(&conn);
        return rs.open(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    }
};

TEST_P(SchemaTest, CreatesEveryPartAndSecondRunKeepsData)
{
    QString error;
    ASSERT_TRUE(EnsureSchema(conn, &error)) << error.toStdString();
    EXPECT_TRUE(tableExists(QStringLiteral("系统日志")));
    EXPECT_TRUE(tableExists(QStringLiteral("备份信息")));
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES ('20261217')")));
    ASSERT_TRUE(EnsureSchema(conn, &error)) << error.toStdString();
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 备份记录 FROM 备份信息")));
    EXPECT_EQ(rs.recordCount(), 1);
    // The last step of a part carries its newest version, so the steps have to be listed in
    // ascending order.
    for (const SchemaPart& part : SchemaParts())
        EXPECT_EQ(SchemaVersion(conn, part.owner), part.steps.back().version);
}

TEST_P(SchemaTest, LaterStepUpgradesAnExistingDatabase)
{
    SchemaPart part{QStringLiteral("试验"), {{1, {QStringLiteral("CREATE TABLE 甲 (编号 VARCHAR(10))")}}}};
    ASSERT_TRUE(EnsureSchema(conn, {part}));
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 甲 VALUES ('x')")));

    // Step 1 stays in the list. If the second run applied it again, creating 甲 would fail, so
    // success and the surviving row show that it was skipped.
    part.steps.push_back({2, {QStringLiteral("CREATE TABLE 乙 (ID {IDENTITY}, 时间 {DATETIME})")}});
    ASSERT_TRUE(EnsureSchema(conn, {part}));
    EXPECT_EQ(SchemaVersion(conn, QStringLiteral("试验")), 2);
    EXPECT_TRUE(tableExists(QStringLiteral("乙")));
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT COUNT(*) FROM 甲")));
    EXPECT_EQ(rs.field(0).toInt(), 1);
}

// A database from before the commit marks gains their table; a session
// open during the upgrade writes its mark from its next transaction on a
// server, and the embedded database, which always answers, writes none.
TEST_P(SchemaTest, OlderDatabaseGainsTheCommitMarks)
{
    std::vector<SchemaPart> older = SchemaParts();
    ASSERT_EQ(older.front().owner, QStringLiteral("shell"));
    // Keeps only step 1 of shell; the table 提交标记 comes with step 3. The other parts are already at
    // their newest steps, so the second run has only shell to upgrade.
    older.front().steps.resize(1);
    QString error;
    ASSERT_TRUE(EnsureSchema(conn, older, &error)) << error.toStdString();
    EXPECT_FALSE(tableExists(QStringLiteral("提交标记")));

    ASSERT_TRUE(EnsureSchema(conn, &error)) << error.toStdString();
    EXPECT_EQ(SchemaVersion(conn, QStringLiteral("shell")), SchemaParts().front().steps.back().version);
    // Two commits on the same session show that its mark is kept in one row: on a server the count
    // stays 1 while 序号 reaches 2.
    for (int n = 0; n < 2; ++n) {
        Transaction tx(conn);
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES ('20261224')")));
        ASSERT_TRUE(tx.commit()) << conn.errorText().toStdString();
    }
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT COUNT(*), MAX(序号) FROM 提交标记")));
    const bool server = conn.dialect().costsRoundTrips();
    EXPECT_EQ(rs.field(0).toInt(), server ? 1 : 0);
    if (server) {
        EXPECT_EQ(rs.field(1).toInt(), 2);  // the first BEGIN found the table: both COMMITs wrote their mark
    }
}

TEST_P(SchemaTest, FailedStepLeavesNothingHalfDone)
{
    // The first statement succeeds and the second fails because 丙 exists by then. Both belong to
    // one step, so its rollback has to remove the table and leave the version at 0.
    const SchemaPart part{QStringLiteral("试验"),
                          {{1, {QStringLiteral("CREATE TABLE 丙 (a INTEGER)"), QStringLiteral("CREATE TABLE 丙 (b INTEGER)")}}}};
    QString error;
    EXPECT_FALSE(EnsureSchema(conn, {part}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(SchemaVersion(conn, QStringLiteral("试验")), 0);
    EXPECT_FALSE(tableExists(QStringLiteral("丙")));
}

// Two clients starting on the same fresh database at once both come up,
// and every step is applied exactly once.
TEST_P(SchemaTest, TwoClientsUpgradingAtOnceBothStart)
{
    bool ok[2] = {false, false};
    QString errors[2];
    // Each thread opens its own connection and writes only its own elements of ok and errors, so
    // no lock is needed. The results are read after both joins.
    auto client = [&](int i) {
        Connection own;
        if (!openAnother(own)) {
            errors[i] = own.errorText();
            return;
        }
        ok[i] = EnsureSchema(own, &errors[i]);
    };
    std::thread first(client, 0);
    std::thread second(client, 1);
    first.join();
    second.join();
    EXPECT_TRUE(ok[0]) << errors[0].toStdString();
    EXPECT_TRUE(ok[1]) << errors[1].toStdString();
    for (const SchemaPart& part : SchemaParts())
        EXPECT_EQ(SchemaVersion(conn, part.owner), part.steps.back().version) << part.owner.toStdString();
}

// A step another client applied after this one read the version is not
// applied twice.
TEST_P(SchemaTest, StepAppliedMeanwhileIsSkipped)
{
    SchemaPart part{QStringLiteral("试验"), {{1, {QStringLiteral("CREATE TABLE 甲 (编号 VARCHAR(10))")}}}};
    ASSERT_TRUE(EnsureSchema(conn, {part}));
    part.steps.push_back({2, {QStringLiteral("CREATE TABLE 乙 (编号 VARCHAR(10))")}});
    // Another client has already been there: 乙 exists and version 2 is stamped.
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 乙 (编号 VARCHAR(10))")));
    ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 架构版本 SET 版本 = 2 WHERE 部分 = '试验'")));
    QString error;
    // Running step 2 again would fail on the existing 乙, so a true result means that the version
    // stamp alone decided.
    EXPECT_TRUE(EnsureSchema(conn, {part}, &error)) << error.toStdString();
}

TEST_P(SchemaTest, DatabaseOfANewerProgramIsRefusedUntouched)
{
    QString error;
    ASSERT_TRUE(EnsureSchema(conn, &error)) << error.toStdString();
    const SchemaPart& shell = SchemaParts().front();
    const int newest = shell.steps.back().version;
    struct Case {
        const char* name;
        QString sql;
        QVariantList values;
    };
    const Case cases[] = {
        {"known part stamped newer", QStringLiteral("UPDATE 架构版本 SET 版本 = ? WHERE 部分 = ?"), {newest + 1, shell.owner}},
        {"part this program does not know", QStringLiteral("INSERT INTO 架构版本 (部分, 版本) VALUES (?, ?)"),
         {QStringLiteral("将来"), 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This and the next statement undo the previous case, so that each case is refused for one
        // reason only. With shell at 3, for example, the first case stamps 4, and the second needs
        // it back at 3.
        ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM 架构版本 WHERE 部分 = '将来'")));
        ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 架构版本 SET 版本 = ? WHERE 部分 = ?"), {newest, shell.owner}));
        ASSERT_TRUE(conn.execute(c.sql, c.values));
        // Each row becomes text such as shell:3, so comparing the lists before and after shows a
        // changed, added or removed stamp.
        const QStringList before = QueryColumn(conn, QStringLiteral("SELECT 部分 || ':' || 版本 FROM 架构版本 ORDER BY 部分"));
        error.clear();
        EXPECT_FALSE(EnsureSchema(conn, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("较新版本的程序"))) << error.toStdString();
        EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT 部分 || ':' || 版本 FROM 架构版本 ORDER BY 部分")), before);
    }
    // A caller bringing up only its own parts is not judged by the others.
    SchemaPart own{QStringLiteral("试验"), {{1, {QStringLiteral("CREATE TABLE 甲 (编号 VARCHAR(10))")}}}};
    // The row 将来 from the last case is still in 架构版本 here, and it would make the call for the
    // whole schema fail.
    EXPECT_TRUE(EnsureSchema(conn, {own}, &error)) << error.toStdString();
}

SK_INSTANTIATE_BACKENDS(SchemaTest);
