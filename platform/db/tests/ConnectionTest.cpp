/*
 * Checks how a connection stores and reads back values, what it leaves in the error text, and how
 * nested transactions and recordsets behave on the instantiated backends. Each fixture test works
 * on the 物品 table that SetUp creates; its unique 编号 is what lets a test provoke a failing insert
 * at will. Tests about one backend's behaviour skip themselves on the other. The two plain tests
 * at the end need no fixture, as they check opens that must fail.
 */
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include "platform/db/BoundWatch.h"
#include "platform/db/Recordset.h"
#include "platform/testing/TestDatabase.h"

class ConnectionTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // Without this return a skipped or failed base setup would go on to use a connection that
        // may not be open.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The column types in braces are filled in by the dialect, so one text creates the table
        // on both backends.
        ASSERT_TRUE(conn.execute(conn.dialect().ddl(
            QStringLiteral("CREATE TABLE 物品 (ID {IDENTITY}, 编号 VARCHAR(20) NOT NULL UNIQUE, 名称 VARCHAR(50), "
                           "数量 NUMERIC, 时间 {DATETIME})"))))
            << conn.errorText().toStdString();
    }

    // The condition is pasted into the SQL as it stands, so callers pass fixed text; the default
    // counts all rows.
    int count(const QString& where = QStringLiteral("1=1"))
    {
        Recordset rs(&conn);
        EXPECT_TRUE(rs.open(QStringLiteral("SELECT COUNT(*) AS n FROM 物品 WHERE ") + where));
        return rs.field(0).toInt();
    }
};

TEST_P(ConnectionTest, BoundValuesAreStoredUnchanged)
{
    // The single quote would end a text literal and the double quote a quoted name if either
    // reached the SQL unescaped.
    const QString tricky = QStringLiteral("O'Brien\"; DROP TABLE 物品; --");
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号, 名称, 数量) VALUES (?, ?, ?)"),
                             {QStringLiteral("A1"), tricky, 2.5}));
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 名称, 数量 FROM 物品 WHERE 编号 = ?"), {QStringLiteral("A1")}));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text(QStringLiteral("名称")), tricky);
    EXPECT_EQ(rs.text(QStringLiteral("数量")), QStringLiteral("2.5"));
}

TEST_P(ConnectionTest, NumbersReadTheSameOnBothBackends)
{
    ASSERT_TRUE(conn.execute(conn.dialect().ddl(QStringLiteral("CREATE TABLE 金额表 (金额 {MONEY}, 数 INTEGER)"))));
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 金额表 VALUES (?, ?)"), {0.125, 7}));
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 金额表 VALUES (?, ?)"), {12, 0}));
    // The amounts must read without padding, 0.125 and 12 rather than 0.1250 and 12.0000, whatever
    // scale the column has.
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT 金额 FROM 金额表 ORDER BY 金额")),
              (QStringList{QStringLiteral("0.125"), QStringLiteral("12")}));
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT SUM(数) FROM 金额表")), QStringList{QStringLiteral("7")});
}

TEST_P(ConnectionTest, EmptyTextIsStoredAsNull)
{
    // Qt tells a null QString from an empty one; the first insert binds the null kind and the
    // second the empty kind, and both must end up as NULL.
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号, 名称) VALUES (?, ?)"),
                             {QStringLiteral("A1"), QString()}));
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号, 名称) VALUES (?, ?)"),
                             {QStringLiteral("A2"), QStringLiteral("")}));
    EXPECT_EQ(count(QStringLiteral("名称 IS NULL")), 2);
}

TEST_P(ConnectionTest, TextKeepingEmptyIsStoredAsEmptyText)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号, 名称) VALUES (?, ?)"),
                             {QStringLiteral("A1"), TextKeepingEmpty(QString())}))
        << conn.errorText().toStdString();
    // A date takes the driver's way on SQLite rather than the handle's.
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号, 名称, 时间) VALUES (?, ?, ?)"),
                             {QStringLiteral("A2"), TextKeepingEmpty(QStringLiteral("")),
                              QDateTime(QDate(2026, 12, 17), QTime(9, 30))}))
        << conn.errorText().toStdString();
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号, 名称) VALUES (?, ?)"),
                             {QStringLiteral("A3"), TextKeepingEmpty(QStringLiteral("螺丝"))}));
    // In SQL a NULL never equals '', so a count of 2 proves that both A1 and A2 hold empty text.
    EXPECT_EQ(count(QStringLiteral("名称 = ''")), 2);
    EXPECT_EQ(count(QStringLiteral("名称 = '螺丝'")), 1);
    Recordset rs(&conn);
    // The wrapper matters in a condition too: a plain empty string is bound as NULL, and comparing
    // with NULL would find no row.
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT COUNT(*) FROM 物品 WHERE 名称 = ?"), {TextKeepingEmpty(QString())}));
    EXPECT_EQ(rs.field(0).toInt(), 2);
}

TEST_P(ConnectionTest, FailingStatementGivesFalseAndFirstErrorText)
{
    EXPECT_FALSE(conn.execute(QStringLiteral("INSERT INTO 不存在的表 VALUES (1)")));
    EXPECT_FALSE(conn.errorText().isEmpty());
    // A statement that succeeds clears the earlier text, so an error read after it cannot belong
    // to an older statement.
    EXPECT_TRUE(conn.execute(QStringLiteral("SELECT 1")));
    EXPECT_TRUE(conn.errorText().isEmpty());
}

// Compiling a long list before running it cost more than reading it; the
// connection opens without that and with no error left behind.
TEST_P(ConnectionTest, PostgresSessionRunsStatementsUncompiled)
{
    if (conn.backend() != Backend::PostgreSQL)
        GTEST_SKIP() << "a PostgreSQL setting";
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SHOW jit"))) << conn.errorText().toStdString();
    EXPECT_EQ(rs.text(0), QStringLiteral("off"));
}

TEST_P(ConnectionTest, RollbackAfterFailureUndoesEveryRow)
{
    ASSERT_TRUE(conn.beginTrans());
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号, 名称) VALUES (?, ?)"),
                             {QStringLiteral("A1"), QStringLiteral("一")}));
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号, 名称) VALUES (?, ?)"),
                             {QStringLiteral("A2"), QStringLiteral("二")}));
    // Duplicate code: the third row fails.
    EXPECT_FALSE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号, 名称) VALUES (?, ?)"),
                              {QStringLiteral("A1"), QStringLiteral("三")}));
    // Copied before the rollback, which is itself a command on the connection and must not replace
    // the cause.
    const QString cause = conn.errorText();
    EXPECT_FALSE(cause.isEmpty());
    EXPECT_TRUE(conn.rollbackTrans());
    EXPECT_EQ(conn.errorText(), cause) << "the cause stays readable after the rollback";
    EXPECT_EQ(conn.transactionDepth(), 0);
    // The two inserts that succeeded are gone as well, not just the duplicate.
    EXPECT_EQ(count(), 0);
}

TEST_P(ConnectionTest, NestedTransactionRollsBackOnlyItsOwnWork)
{
    ASSERT_TRUE(conn.beginTrans());
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号) VALUES ('A1')")));
    ASSERT_TRUE(conn.beginTrans());
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号) VALUES ('A2')")));
    // The duplicate fails inside the inner level; on PostgreSQL nothing more would run there until
    // that level is rolled back.
    EXPECT_FALSE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号) VALUES ('A2')")));
    ASSERT_TRUE(conn.rollbackTrans());
    // Succeeds only if the inner rollback also freed the outer transaction from the failure.
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号) VALUES ('A3')")));
    ASSERT_TRUE(conn.commitTrans());
    // A1 from before the inner level and A3 from after it remain, which makes 2.
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(count(QStringLiteral("编号 = 'A2'")), 0);
}

TEST_P(ConnectionTest, ServerTimeIsStoredLocaleFree)
{
    // now() gives an SQL expression and not a value, so it is joined into the text; bound, it
    // would be stored as a string.
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号, 时间) VALUES ('A1', ") + conn.dialect().now()
                             + QStringLiteral(")")));
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 时间 FROM 物品")));
    const QString text = rs.text(0);
    // The fixed form is year to second with a space between, with no fractions, time zone or local
    // date order.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(text).hasMatch())
        << text.toStdString();
    // A range query with the document-date texts finds it on both backends.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    Recordset range(&conn);
    // BETWEEN includes both ends, so the two texts cover the day from its first second to its
    // last.
    ASSERT_TRUE(range.open(QStringLiteral("SELECT 编号 FROM 物品 WHERE 时间 BETWEEN ? AND ?"),
                           {today + QStringLiteral(" 00:00:00"), today + QStringLiteral(" 23:59:59")}));
    EXPECT_EQ(range.recordCount(), 1);
}

TEST_P(ConnectionTest, RecordsetMovesBothWaysAndReopens)
{
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号, 名称) VALUES (?, ?)"),
                                 {QStringLiteral("A%1").arg(i), QStringLiteral("名%1").arg(i)}));
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 编号, 名称 AS Name FROM 物品 ORDER BY 编号")));
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_TRUE(rs.bof() == false && rs.eof() == false);
    QStringList seen;
    for (; !rs.eof(); rs.moveNext())
        seen << rs.text(QStringLiteral("编号"));
    EXPECT_EQ(seen, (QStringList{"A1", "A2", "A3"}));
    EXPECT_TRUE(rs.field(0).isNull()) << "no current row past the end";
    // Moving back to the first row must work even after the loop has run past the end.
    rs.moveFirst();
    // PostgreSQL folds the unquoted alias Name to name while SQLite keeps it as written, so a
    // lookup that minded case would differ between them.
    EXPECT_EQ(rs.text(QStringLiteral("NAME")), QStringLiteral("名1")) << "field names ignore ASCII case";
    EXPECT_TRUE(rs.field(QStringLiteral("没有")).isNull());

    // Reopening without closing replaces the result.
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 名称 FROM 物品 WHERE 编号 = ?"), {QStringLiteral("A3")}));
    EXPECT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text(0), QStringLiteral("名3"));

    // A failed open must not leave the previous result readable: the recordset is closed and at
    // its end, so a reading loop runs zero times.
    EXPECT_FALSE(rs.open(QStringLiteral("SELECT nonsense FROM")));
    EXPECT_FALSE(rs.isOpen());
    EXPECT_TRUE(rs.eof());
}

// PostgreSQL gets the values written into the statement; whatever a value
// holds, it must arrive as that value and never as SQL.
TEST_P(ConnectionTest, ValuesWrittenIntoStatementsStayValues)
{
    struct Case {
        const char* name;
        QVariant value;
        QString stored;
    };
    // Holds a lone quote and an already doubled one; the doubled pair must come back as two
    // characters, not one.
    const QString quotes = QStringLiteral("O'Brien''; DROP TABLE 物品; --");
    // The last backslash would swallow the closing quote wherever backslashes are read as escapes.
    const QString backslash = QStringLiteral("a\\'); DROP TABLE 物品; --\\");
    // Has a question mark, a numbered parameter, a dollar quote and two comment openings, each of
    // which means something in SQL outside a literal.
    const QString marks = QStringLiteral("? $1 $$ /* -- ");
    const std::vector<Case> cases{
        {"quotes", quotes, quotes},
        {"backslashes", backslash, backslash},
        {"markers in a value", marks, marks},
        {"chinese", QStringLiteral("螺丝钉 M6×20"), QStringLiteral("螺丝钉 M6×20")},
        {"integer into a text column", 1300012, QStringLiteral("1300012")},
        {"negative number", -2.5, QStringLiteral("-2.5")},
        {"null", QVariant(), QString()},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Gives each case its own code, V1, V2 and so on, so the unique column accepts all of them
        // and each is read back alone.
        const QString code = QStringLiteral("V%1").arg(++n);
        // A marker inside a literal, a comment and a quoted name is no marker.
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号, 名称 /* ? */) -- ?\n"
                                                "VALUES (?, COALESCE(?, '') || '?''?')"),
                                 {code, c.value}))
            << c.name << ": " << conn.errorText().toStdString();
        Recordset rs(&conn);
        // The two quoted question marks compare equal and take no value, so the single value must
        // go to 编号.
        ASSERT_TRUE(rs.open(QStringLiteral("SELECT \"名称\" FROM 物品 WHERE 编号 = ? AND '?' = '?'"), {code}))
            << c.name;
        ASSERT_EQ(rs.recordCount(), 1) << c.name;
        // The insert appended '?''?', which reads as ?'?, so -2.5 comes back as -2.5?'?. COALESCE
        // turns the null case into empty text first, since NULL joined to text stays NULL.
        EXPECT_EQ(rs.text(0), c.stored + QStringLiteral("?'?")) << c.name;
    }
    // One row for each case also shows that no value ran as SQL and dropped or emptied the table.
    EXPECT_EQ(count(), static_cast<int>(cases.size()));

    // A number bound where the column is a number, and a date: both kinds of
    // statement still run.
    ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 物品 SET 数量 = ?, 时间 = ? WHERE 编号 = ?"),
                             {7, QDateTime(QDate(2026, 12, 17), QTime(9, 30)), QStringLiteral("V1")}));
    EXPECT_EQ(count(QStringLiteral("数量 = 7")), 1);
    // Too few or too many values fail as they did when prepared.
    EXPECT_FALSE(conn.execute(QStringLiteral("UPDATE 物品 SET 数量 = ? WHERE 编号 = ?"), {1}));
    EXPECT_FALSE(conn.execute(QStringLiteral("UPDATE 物品 SET 数量 = ?"), {1, 2}));
    // V1 still holds 7; a quantity of 1 would mean that a statement with the wrong number of
    // values had run after all.
    EXPECT_EQ(count(QStringLiteral("数量 = 1")), 0);
}

TEST_P(ConnectionTest, ValuesStayValuesWithoutStandardStrings)
{
    if (GetParam() != Backend::PostgreSQL)
        GTEST_SKIP() << "a PostgreSQL session setting";
    // A session that still reads backslashes in plain strings as escapes.
    Connection old;
    // The setting is changed on a second connection, so the fixture's own session keeps its
    // standard reading of strings.
    ASSERT_TRUE(openAnother(old));
    ASSERT_TRUE(old.execute(QStringLiteral("SET standard_conforming_strings = off")));
    const QString text = QStringLiteral("a\\'); DELETE FROM 物品; --");
    ASSERT_TRUE(old.execute(QStringLiteral("INSERT INTO 物品 (编号, 名称) VALUES (?, ?)"), {QStringLiteral("S1"), text}))
        << old.errorText().toStdString();
    // Read back through the fixture's connection; the row is there and unchanged only if the
    // backslash did not escape the quote behind it.
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT 名称 FROM 物品")), QStringList{text});
}

TEST_P(ConnectionTest, LongStatementsKeepEveryValueInItsPlace)
{
    // Thousands of markers in one statement, texts with quotes, NULLs and
    // numbers among them: each value lands in its own row and column.
    constexpr int rows = 1200;
    QStringList markers;
    QVariantList values;
    for (int i = 0; i < rows; ++i) {
        markers << QStringLiteral("(?, ?, ?)");
        // Codes are padded to four digits, L0000 to L1199. Every third name is NULL and the
        // quantity is half the row number, so a value that slipped by one place would show.
        values << QStringLiteral("L%1").arg(i, 4, 10, QLatin1Char('0'))
               << (i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("第%1行'\\?").arg(i))) << i * 0.5;
    }
    // Starts at a count no statement reports, so a value that was never written cannot pass for a
    // result.
    qint64 affected = -1;
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号, 名称, 数量) VALUES ") + markers.join(u','),
                             values, &affected))
        << conn.errorText().toStdString();
    EXPECT_EQ(affected, rows);
    // Rows 0, 3, 6 up to 1197 have no name, which is 400 of the 1200.
    EXPECT_EQ(count(QStringLiteral("名称 IS NULL")), rows / 3);
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 名称, 数量 FROM 物品 WHERE 编号 = ?"), {QStringLiteral("L1199")}));
    EXPECT_EQ(rs.text(0), QStringLiteral("第1199行'\\?"));
    // The last row, 1199 times 0.5; reaching it intact means the 3600 values before and around it
    // kept their order.
    EXPECT_EQ(rs.text(1), QStringLiteral("599.5"));

    ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 物品 SET 数量 = ? WHERE 数量 < ?"), {-1, 1}, &affected));
    // Only rows 0 and 1, with quantities 0 and 0.5, lie below 1.
    EXPECT_EQ(affected, 2);
    // A statement that returns rows still does all its work.
    ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM 物品 WHERE 数量 = ? RETURNING 编号"), {-1}));
    // The two rows set to -1 are deleted even though nobody reads the codes the statement returns,
    // leaving 1198.
    EXPECT_EQ(count(), rows - 2);
}

TEST_P(ConnectionTest, SecondStatementInOneTextIsRefusedNotDropped)
{
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "PostgreSQL runs a text of several statements as such";
    // SQLite compiles just the first statement of a text and hands back the rest, so the rest has
    // to be noticed before anything runs.
    EXPECT_FALSE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号) VALUES (?); DELETE FROM 物品"),
                              {QStringLiteral("A1")}));
    EXPECT_FALSE(conn.errorText().isEmpty());
    // Zero rows means that the insert was held back too, not only the DELETE behind it.
    EXPECT_EQ(count(), 0);
    // Whitespace after the one statement is no second statement.
    EXPECT_TRUE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号) VALUES (?);  \n"), {QStringLiteral("A2")}));
    EXPECT_EQ(count(), 1);
}

TEST_P(ConnectionTest, DatesAreStoredAsTheDriverStoresThem)
{
    // Rows already stored hold dates in the driver's format; a statement
    // with a date keeps writing exactly that.
    const QDateTime when(QDate(2026, 12, 17), QTime(9, 30));
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 物品 (编号, 时间) VALUES (?, ?)"), {QStringLiteral("D1"), when}));
    const DriverReadOnPurpose onPurpose;
    // A plain Qt query on the same database, bypassing execute(), writes the date in the driver's
    // own format for comparison.
    QSqlQuery driver(conn.database());
    ASSERT_TRUE(driver.prepare(QStringLiteral("INSERT INTO 物品 (编号, 时间) VALUES (?, ?)")));
    driver.addBindValue(QStringLiteral("D2"));
    driver.addBindValue(when);
    ASSERT_TRUE(driver.exec());
    // D1 and D2 are the only rows, so one distinct time means both ways stored the same value; any
    // difference in format would give 2.
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT COUNT(DISTINCT 时间) FROM 物品")), QStringList{QStringLiteral("1")});
}

SK_INSTANTIATE_BACKENDS(ConnectionTest);

TEST(ConnectionOpen, MissingEmbeddedFileFailsWithoutCreatingIt)
{
    QTemporaryDir dir;
    DatabaseTarget t;
    // The directory exists but the file does not. SQLite's usual open would create an empty
    // database here, and a mistyped path would then look like lost data.
    t.sqliteFile = dir.filePath(QStringLiteral("none.db"));
    Connection c;
    EXPECT_FALSE(c.open(t));
    EXPECT_FALSE(c.errorText().isEmpty());
    EXPECT_FALSE(QFile::exists(t.sqliteFile));
}

TEST(ConnectionOpen, UnreachableServerFails)
{
    DatabaseTarget t;
    t.backend = Backend::PostgreSQL;
    t.host = QStringLiteral("127.0.0.1");
    // No server is expected on port 1 of the local machine, so the attempt is refused without
    // depending on a network.
    t.port = 1;
    t.user = QStringLiteral("nobody");
    t.database = QStringLiteral("nothing");
    Connection c;
    EXPECT_FALSE(c.open(t));
    EXPECT_FALSE(c.errorText().isEmpty());
    // A failed open must also leave the object reporting itself closed, not half open with an
    // error.
    EXPECT_FALSE(c.isOpen());
}
