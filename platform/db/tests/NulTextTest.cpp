/*
 * Sends a text with a NUL in its middle through plain statements, a query, PostgreSQL pipelines
 * and an SQLite statement on the raw handle. The paths sit in a table of lambdas, and one loop
 * runs those that exist on the backend under test, over one shared connection and table. A path
 * has to return false and leave the expected error text on the connection. A last count shows that
 * the table is still empty.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/db/Connection.h"
#include "platform/db/PgPipeline.h"
#include "platform/db/RowsValue.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/StatementText.h"
#include "platform/testing/TestDatabase.h"

namespace {

class NulTextTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // asked for here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 记录 (名称 VARCHAR(50))")));
    }
};

// QString keeps its length, so this holds 6 + 1 + 5 = 12 characters; read as a C string it would
// end after "before".
const QString kWithNul = QStringLiteral("before") + QChar(0) + QStringLiteral("after");
const char* const kInsert = "INSERT INTO 记录 (名称) VALUES (?)";

} // namespace

// A text holding a NUL is cut short there by the PostgreSQL client library
// and kept whole by SQLite: every path refuses it, with the same error, and
// stores nothing.
TEST_P(NulTextTest, TextWithNulIsRefusedOnEveryPath)
{
    struct Path {
        const char* name;
        Backend only;  // the backend the path exists on; SQLite and PostgreSQL both when `any`
        bool any;
        std::function<bool(Connection&)> send;
    };
    const Path paths[] = {
        {"statement", Backend::SQLite, true,
         [](Connection& c) { return c.execute(QString::fromUtf8(kInsert), {kWithNul}); }},
        {"statement with more values", Backend::SQLite, true,
         [](Connection& c) {
             // The good value comes first: a path that stored it before meeting the NUL would
             // leave a count of 1 at the end.
             return c.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES (?), (?)"), {QStringLiteral("甲"), kWithNul});
         }},
        {"query", Backend::SQLite, true,
         [](Connection& c) {
             Recordset rs(&c);
             return rs.open(QStringLiteral("SELECT 名称 FROM 记录 WHERE 名称 = ?"), {kWithNul});
         }},
        {"pipeline", Backend::PostgreSQL, false,
         [](Connection& c) {
             PgPipeline p(c);
             p.add(QString::fromUtf8(kInsert), {kWithNul});
             return p.run();
         }},
        {"pipeline rows", Backend::PostgreSQL, false,
         [](Connection& c) {
             PgPipeline p(c);
             RowsValue rows({QStringLiteral("n")});
             // Here the NUL is inside a row packed into one JSON value, not in a text bound
             // directly.
             rows.append({kWithNul});
             p.add(QStringLiteral("INSERT INTO 记录 (名称) SELECT r.n FROM jsonb_to_recordset(CAST(? AS JSONB)) AS r(n TEXT)"),
                   {rows.value()});
             return p.run();
         }},
        {"statement on the handle", Backend::SQLite, false,
         [](Connection& c) {
             SqliteStatement s(c.sqliteHandle(), QString::fromUtf8(kInsert));
             const bool ok = s.run({kWithNul});
             if (!ok) {
                 // The statement keeps its own error, while the loop reads the connection's.
                 // Without this copy the loop would compare the text left by an earlier path and
                 // pass on it.
                 c.clearError();
                 c.setError(s.error());
             }
             return ok;
         }},
    };
    const QString refused = *RefusedValue({kWithNul});
    for (const Path& path : paths) {
        // `only` counts just when `any` is false: PostgreSQL runs five of the paths, SQLite four.
        if (!path.any && path.only != GetParam())
            continue;
        SCOPED_TRACE(path.name);
        EXPECT_FALSE(path.send(conn));
        EXPECT_EQ(conn.errorText(), refused);
    }
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT COUNT(*) FROM 记录")), QStringList{QStringLiteral("0")});
}

SK_INSTANTIATE_BACKENDS(NulTextTest);
