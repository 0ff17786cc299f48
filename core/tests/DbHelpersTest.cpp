/*
 * Checks two database helpers. SqlValueOrNull only works on text and is run over a table of
 * statements; GetServerTime needs a connection and runs once for each instantiated backend.
 */
#include "core/DbHelpers.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include "testsupport/ProgramTest.h"

struct NullCase {
    const char* in;
    const char* out;
};

class SqlValueOrNullCases : public ::testing::TestWithParam<NullCase> {};

TEST_P(SqlValueOrNullCases, TurnsEmptyValuesIntoNull)
{
    EXPECT_EQ(SqlValueOrNull(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

// Neighbouring gaps share a comma: "1,,,4" has two gaps between three commas, and both must be
// filled.
INSTANTIATE_TEST_SUITE_P(
    Statements, SqlValueOrNullCases,
    ::testing::Values(NullCase{"VALUES ('a','','b')", "VALUES ('a',NULL,'b')"},
                      NullCase{"VALUES (1,,,4)", "VALUES (1,NULL,NULL,4)"},
                      NullCase{"VALUES (1,,,,5)", "VALUES (1,NULL,NULL,NULL,5)"},
                      NullCase{"VALUES ('a',1,'b')", "VALUES ('a',1,'b')"},
                      NullCase{"SELECT 1", "SELECT 1"}));

class ServerTime : public ProgramTest {};

TEST_P(ServerTime, IsTheServersClockAsLocaleFreeText)
{
    const QString text = GetServerTime(conn);
    const QDateTime parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(parsed.isValid()) << text.toStdString();
    // Two minutes of slack allow for the query's duration and a server clock slightly off this
    // computer's.
    EXPECT_LT(qAbs(parsed.secsTo(QDateTime::currentDateTime())), 120);
}

TEST_P(ServerTime, IsEmptyWhenTheQueryFails)
{
    // A closed connection is a simple way to make the query fail on any backend.
    conn.close();
    EXPECT_EQ(GetServerTime(conn), QString());
}

SK_INSTANTIATE_BACKENDS(ServerTime);
