#include "platform/db/Catalog.h"

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/testing/TestDatabase.h"

class CatalogTest : public BackendTest {};

// A table is found by its name whatever the letter case of its Latin
// letters; a view, an index or a name that is no table is not.
TEST_P(CatalogTest, TableIsFoundByItsNameOnly)
{
    for (const char* sql : {"CREATE TABLE 启动语句记录 (编号 INTEGER)", "CREATE TABLE Items_A (id INTEGER)",
                            "CREATE VIEW 库存视图 AS SELECT 编号 FROM 启动语句记录",
                            "CREATE INDEX 启动语句记录_编号 ON 启动语句记录 (编号)"})
        ASSERT_TRUE(conn.execute(QString::fromUtf8(sql))) << conn.errorText().toStdString();
    struct Case {
        const char* table;
        bool exists;
    };
    const Case cases[] = {
        {"启动语句记录", true}, {"items_a", true},  {"ITEMS_A", true},           {"启动语句", false},
        {"库存视图", false},    {"启动语句记录_编号", false}, {"Items_%", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(TableExists(conn, QString::fromUtf8(c.table)), c.exists) << conn.errorText().toStdString();
    }
}

// A question that cannot be asked is no answer: a closed connection gives
// none, with its error, rather than "no such table".
TEST_P(CatalogTest, QuestionThatFailsGivesNoAnswer)
{
    conn.close();
    EXPECT_EQ(TableExists(conn, QStringLiteral("启动语句记录")), std::nullopt);
    EXPECT_FALSE(conn.errorText().isEmpty());
}

SK_INSTANTIATE_BACKENDS(CatalogTest);
