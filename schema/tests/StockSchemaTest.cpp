/*
 * Checks the stock tables and the to-do view on a current database, and the stock rows of one
 * upgraded from the first stock step. The first fixture applies every step in SetUp. The second
 * leaves the database as the base class gives it, because its test has to build the older schema
 * and fill it before upgrading.
 */
#include "schema/Schema.h"

#include <gtest/gtest.h>

#include "platform/db/Recordset.h"
#include "platform/testing/TestDatabase.h"

class StockSchemaTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(EnsureSchema(conn, &error)) << error.toStdString();
    }
    bool exec(const QString& sql, const QVariantList& params = {}) { return conn.execute(sql, params); }
};

TEST_P(StockSchemaTest, EmptyBatchAndCompanyAreOneRowWhateverIsBound)
{
    // The data layer binds "" as NULL; the columns take '' in its place.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO 库存信息 (仓库编号, 商品编号, 数量) VALUES ('1', 'A', 1)")));
    // The first insert left out company and batch and got '' for both, so this row repeats its key
    // in the unique index 库存信息_批次.
    EXPECT_FALSE(exec(QStringLiteral("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量) "
                                     "VALUES ('', '1', 'A', '', 2)")));
    // A written NULL does not take the column's default, so NOT NULL refuses it. The unique index
    // alone would let it in, since NULLs count as distinct there.
    EXPECT_FALSE(exec(QStringLiteral("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量) "
                                     "VALUES (NULL, '1', 'A', NULL, 2)")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量) "
                                    "VALUES ('', '1', 'A', 'P1', 2)")));
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT 发票号 || '|' || 公司编号 FROM 库存信息 ORDER BY ID")),
              QStringList({QStringLiteral("|"), QStringLiteral("P1|")}));
}

TEST_P(StockSchemaTest, LongTokensAndRemarksFit)
{
    // The token has 51 characters, one more than the former VARCHAR(50), and the remark's 500
    // exceed the former 200. Only PostgreSQL enforces such lengths.
    const QString token = QStringLiteral("{1000001$}{1000002$}{1000003$}{部门经理#}{总经理$}{1*}{9*}");
    const QString remark(500, QChar(u'备'));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO 库单信息 (编号, 状态, 流程) VALUES ('D1', 0, ?)"), {token}));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO 库房明细 (单据编号, 摘要) VALUES ('D1', ?)"), {remark}));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO 流程控制 (审批员编号, 新流程类型) VALUES (?, '20261217001')"), {token}));
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT 流程 FROM 库单信息")), QStringList{token});
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT 摘要 FROM 库房明细")), QStringList{remark});
}

TEST_P(StockSchemaTest, ToDoViewListsWaitingDocumentsWithInitiatorAndDepartment)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 上级, 部门) VALUES ('1000002', '张三', '30001', '30001')")));
    // Saves CGD0 to CGD3 with states 0 to 3; the view keeps state 0 alone, so one row is expected.
    for (int state = 0; state <= 3; ++state)
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO 库单信息 (编号, 经手人, 方式, 用户时间, 单据类型, 状态, 流程) "
                                        "VALUES (?, '1000002', '采购入库', '2026-12-17', 7, ?, '{1000001$}')"),
                         {QStringLiteral("CGD%1").arg(state), state}));
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 单据编号, 发起人, 方式, 发起日期, 流程类型, 流程, 部门编号 FROM 待办工作")));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text(0), QStringLiteral("CGD0"));
    EXPECT_EQ(rs.text(1), QStringLiteral("张三"));
    EXPECT_EQ(rs.text(2), QStringLiteral("采购入库"));
    // Only the day is compared, whatever a backend may append to it.
    EXPECT_EQ(rs.text(3).left(10), QStringLiteral("2026-12-17"));
    EXPECT_EQ(rs.text(4), QStringLiteral("7"));
    EXPECT_EQ(rs.text(5), QStringLiteral("{1000001$}"));
    // The view takes this from the employee's 上级, not from 部门; both hold 30001 here.
    EXPECT_EQ(rs.text(6), QStringLiteral("30001"));
}

SK_INSTANTIATE_BACKENDS(StockSchemaTest);

class StockSchemaUpgradeTest : public BackendTest {};

// A database made before the empty batch was '' keeps its stock rows.
TEST_P(StockSchemaUpgradeTest, StockRowsWithNullBatchBecomeTheEmptyBatch)
{
    std::vector<SchemaPart> before;
    for (const SchemaPart& part : SchemaParts()) {
        // Parts after stock were never applied to a database that old.
        if (part.owner == QStringLiteral("workflow") || part.owner == QStringLiteral("movements"))
            continue;
        SchemaPart first = part;
        // At step 1 company and batch may still be NULL and no unique index exists, so the rows
        // below can be inserted.
        if (part.owner == QStringLiteral("stock"))
            first.steps.resize(1);
        before.push_back(first);
    }
    QString error;
    ASSERT_TRUE(EnsureSchema(conn, before, &error)) << error.toStdString();
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) "
                                            "VALUES (NULL, '1', 'A', NULL, 3, 2), ('20001', '1', 'A', 'P1', 4, 2)")));
    // Step 2 turns the NULLs into '' before it forbids them. The SQLite rebuild copies ID as well,
    // so the order by ID below holds on both backends.
    ASSERT_TRUE(EnsureSchema(conn, &error)) << error.toStdString();
    EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT 公司编号 || '|' || 发票号 FROM 库存信息 ORDER BY ID")),
              QStringList({QStringLiteral("|"), QStringLiteral("20001|P1")}));
    // Both omitted columns default to '', which collides with the upgraded first row and shows
    // that the unique index came with the upgrade.
    EXPECT_FALSE(conn.execute(QStringLiteral("INSERT INTO 库存信息 (仓库编号, 商品编号, 数量) VALUES ('1', 'A', 1)")));
}

SK_INSTANTIATE_BACKENDS(StockSchemaUpgradeTest);
