#include "schema/Schema.h"

#include <gtest/gtest.h>

#include "platform/db/Recordset.h"
#include "platform/testing/TestDatabase.h"

class SchemaTest : public BackendTest {
protected:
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
    for (const SchemaPart& part : SchemaParts())
        EXPECT_EQ(SchemaVersion(conn, part.owner), part.steps.back().version);
}

TEST_P(SchemaTest, LaterStepUpgradesAnExistingDatabase)
{
    SchemaPart part{QStringLiteral("试验"), {{1, {QStringLiteral("CREATE TABLE 甲 (编号 VARCHAR(10))")}}}};
    ASSERT_TRUE(EnsureSchema(conn, {part}));
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 甲 VALUES ('x')")));

    part.steps.push_back({2, {QStringLiteral("CREATE TABLE 乙 (ID {IDENTITY}, 时间 {DATETIME})")}});
    ASSERT_TRUE(EnsureSchema(conn, {part}));
    EXPECT_EQ(SchemaVersion(conn, QStringLiteral("试验")), 2);
    EXPECT_TRUE(tableExists(QStringLiteral("乙")));
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT COUNT(*) FROM 甲")));
    EXPECT_EQ(rs.field(0).toInt(), 1);
}

TEST_P(SchemaTest, FailedStepLeavesNothingHalfDone)
{
    const SchemaPart part{QStringLiteral("试验"),
                          {{1, {QStringLiteral("CREATE TABLE 丙 (a INTEGER)"), QStringLiteral("CREATE TABLE 丙 (b INTEGER)")}}}};
    QString error;
    EXPECT_FALSE(EnsureSchema(conn, {part}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(SchemaVersion(conn, QStringLiteral("试验")), 0);
    EXPECT_FALSE(tableExists(QStringLiteral("丙")));
}

SK_INSTANTIATE_BACKENDS(SchemaTest);
