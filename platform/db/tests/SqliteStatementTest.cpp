/*
 * Exercises prepared SQLite statements, both directly on the raw handle and through the
 * connection's own queries. The cases cover what reuse could get wrong: values or errors left from
 * an earlier run, a table that changed in between, the same text run inside its own loop, and
 * handles kept past close. The last case compares two ways of reading a row, all fields at once
 * and column by column, and then what a Recordset stores.
 */
#include "platform/db/SqliteStatement.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/testing/TestDatabase.h"

namespace {

class SqliteStatementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        target.sqliteFile = dir.filePath(QStringLiteral("statements.db"));
        target.createIfMissing = true;
        ASSERT_TRUE(conn.open(target)) << conn.errorText().toStdString();
        // The UNIQUE column lets a test make a run fail on demand by repeating a value.
        ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 批次 (ID INTEGER PRIMARY KEY, 编号 TEXT UNIQUE, 数量 NUMERIC)")));
        // The handle belongs to conn and is borrowed here, so statements built on it must be gone
        // before conn closes.
        handle = conn.sqliteHandle();
        ASSERT_NE(handle, nullptr);
    }

    QTemporaryDir dir;
    DatabaseTarget target;
    Connection conn;
    sqlite3* handle = nullptr;
};

TEST_F(SqliteStatementTest, RunsAgainWithNewValuesAfterAFailure)
{
    // RETURNING makes the insert produce a row, so collect is called for each stored record and
    // ids counts the successes.
    SqliteStatement insert(handle, QStringLiteral("INSERT INTO 批次 (编号, 数量) VALUES (?, ?) RETURNING ID"));
    QList<qint64> ids;
    auto collect = [&ids](const SqliteStatement& row) { ids << row.integer(0); };
    ASSERT_TRUE(insert.run({QStringLiteral("P1"), 5}, collect)) << insert.error().toStdString();
    // The repeated P1 breaks the UNIQUE rule while the statement runs. The later runs show that
    // the statement can still be used afterwards.
    EXPECT_FALSE(insert.run({QStringLiteral("P1"), 6}, collect));
    EXPECT_TRUE(insert.error().contains(QLatin1String("UNIQUE"))) << insert.error().toStdString();
    // With two placeholders and one value the run is refused, so the 6 bound by the previous run
    // does not slip in as the quantity.
    EXPECT_FALSE(insert.run({QStringLiteral("P3")}, collect)) << "one value too few";
    ASSERT_TRUE(insert.run({QStringLiteral("P2"), QVariant()}, collect)) << insert.error().toStdString();
    EXPECT_TRUE(insert.error().isEmpty()) << "an error belongs to the run that failed";
    // Four runs, two of them failing: only P1 and P2 handed a row to collect.
    EXPECT_EQ(ids.size(), 2);
    // P2 was given an empty QVariant, which is stored as NULL and shown here as "-".
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT 编号 || ':' || COALESCE(数量, '-') FROM 批次 ORDER BY ID")),
              (QStringList{QStringLiteral("P1:5"), QStringLiteral("P2:-")}));
}

TEST_F(SqliteStatementTest, StatementParsedBeforeFollowsTheTableAsItIsNow)
{
    // The same text is used throughout, so a statement kept from an earlier query would be the one
    // picked up again.
    const QString select = QStringLiteral("SELECT * FROM 批次 ORDER BY 1");
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 批次 (编号, 数量) VALUES ('P1', 1)")));
    EXPECT_EQ(QueryColumn(conn, select), QStringList{QStringLiteral("1")});

    ASSERT_TRUE(conn.execute(QStringLiteral("DROP TABLE 批次")));
    Recordset rs(&conn);
    EXPECT_FALSE(rs.open(select)) << "a table that is gone gives an error, not the old rows";

    // The new table has two columns where the old one had three, so column names and count
    // remembered from the first parse would show up as wrong below.
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 批次 (名称 TEXT, 编号 TEXT)")));
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 批次 VALUES ('新', 'N1')")));
    ASSERT_TRUE(rs.open(select)) << conn.errorText().toStdString();
    ASSERT_EQ(rs.fieldCount(), 2);
    EXPECT_EQ(rs.fieldName(0), QStringLiteral("名称"));
    EXPECT_EQ(rs.text(1), QStringLiteral("N1"));
}

TEST_F(SqliteStatementTest, SameStatementRunInsideItsOwnRowsRunsOnItsOwn)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 批次 (编号) VALUES ('P1'), ('P2')")));
    const QString text = QStringLiteral("SELECT 编号 FROM 批次 ORDER BY 编号");
    SqliteStatement outer(handle, text);
    QStringList seen;
    // The inner query runs the same text on the same connection while outer still stands on a row.
    // If both shared one position, the inner run would disturb the outer loop; instead each outer
    // row is followed by the full list P1+P2.
    ASSERT_TRUE(outer.run({}, [&](const SqliteStatement& row) {
        // The data comes as a pointer and a length, and fromUtf8 copies it into a string of its
        // own before the statement moves on.
        seen << QString::fromUtf8(row.utf8(0).first, row.utf8(0).second);
        seen << QueryColumn(conn, text).join(u'+');
    }));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("P1"), QStringLiteral("P1+P2"), QStringLiteral("P2"),
                                 QStringLiteral("P1+P2")}));
}

TEST_F(SqliteStatementTest, ClosingLetsGoOfStatementsKeptForLater)
{
    // Repeating both texts gives the connection a reason to keep the parsed statements, which
    // close() then has to release.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 批次 (编号) VALUES (?)"), {QStringLiteral("P%1").arg(i)}));
        EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT COUNT(*) FROM 批次")), QStringList{QString::number(i + 1)});
    }
    const QString wal = target.sqliteFile + QStringLiteral("-wal");
    // Without this the check after close() would prove nothing, since a log that was not there
    // could not disappear.
    ASSERT_TRUE(QFileInfo::exists(wal));
    conn.close();
    // The last connection that really closes folds the log into the file and
    // removes it; a statement still held would have kept the handle open.
    EXPECT_FALSE(QFileInfo::exists(wal));
    ASSERT_TRUE(conn.open(target));
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT COUNT(*) FROM 批次")), QStringList{QStringLiteral("3")});
}

// A whole row taken at once reads every kind of value as the column-by-
// column calls do, and a Recordset keeps it so.
TEST_F(SqliteStatementTest, ARowTakenAtOnceReadsAsColumnByColumn)
{
    // The values sit at the edges: the largest 64-bit integer, a small negative real, text of
    // several bytes a character, an empty text, a NULL, a blob with a zero byte, and a text with a
    // NUL inside.
    const QString select = QStringLiteral(
        "SELECT 9223372036854775807, -0.0001, '库存物品ü😀', '', NULL, x'00ff', 12.5, 'a' || char(0) || 'b'");
    SqliteStatement statement(handle, select);
    ASSERT_EQ(statement.step(), 1) << statement.error().toStdString();
    const int columns = statement.columnCount();
    // One field more than the row has, marked with type -1, so a write past the requested columns
    // would be noticed.
    std::vector<SqliteStatement::Field> fields(static_cast<size_t>(columns) + 1);
    fields.back().type = -1;
    statement.fields(fields.data(), columns);
    EXPECT_EQ(fields.back().type, -1) << "nothing is written past the columns asked for";
    for (int i = 0; i < columns; ++i) {
        SCOPED_TRACE(i);
        const SqliteStatement::Field& f = fields[static_cast<size_t>(i)];
        // The types are compared first, because they decide which member of the field holds the
        // value.
        ASSERT_EQ(f.type, statement.type(i));
        switch (f.type) {
        case SqliteStatement::Integer:
            EXPECT_EQ(f.integer, statement.integer(i));
            break;
        case SqliteStatement::Real:
            EXPECT_EQ(f.real, statement.real(i));
            break;
        case SqliteStatement::Text: {
            const auto [data, length] = statement.utf8(i);
            // Compared as byte arrays with their lengths, so the text with a NUL inside is checked
            // to its end.
            EXPECT_EQ(QByteArray(f.text, f.length), QByteArray(data, length));
            break;
        }
        // A NULL and a blob are compared by type only here; the blob's bytes are checked through
        // the Recordset below.
        default:
            break;
        }
    }
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(select)) << conn.errorText().toStdString();
    EXPECT_EQ(rs.value(0, 0), QVariant(qint64(9223372036854775807)));
    EXPECT_EQ(rs.value(0, 1).toDouble(), -0.0001);
    EXPECT_EQ(rs.valueText(0, 2), QStringLiteral("库存物品ü😀"));
    // A null and an empty QString compare equal in Qt, so this does not tell which of the two
    // comes back.
    EXPECT_EQ(rs.valueText(0, 3), QString());
    EXPECT_TRUE(rs.value(0, 4).isNull());
    EXPECT_EQ(rs.value(0, 5).toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_EQ(rs.value(0, 6).toDouble(), 12.5);
    EXPECT_EQ(rs.valueText(0, 7).size(), 3) << "a text is kept by its length, not up to a NUL";
}

} // namespace
