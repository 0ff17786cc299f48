/*
 * Checks the document type table, the batch a posting uses and the drawing of document numbers.
 * The first two tests call plain lookups and use no connection. The DocumentNumberTest cases run
 * per backend, on a connection for which SetUp has registered the core procedures and ensured the
 * schema. The last one holds the SQL form of the batch rule against the C++ form.
 */
#include "stock/DocumentTypes.h"

#include <gtest/gtest.h>

#include "core/CoreProcedures.h"
#include "platform/testing/TestDatabase.h"
#include "schema/Schema.h"

TEST(DocumentTypes, EveryTypeHasItsPrefixSequenceAndSign)
{
    struct Expected {
        int type;
        const char* prefix;
        const char* sequence;
        LineSign sign;
    };
    const Expected table[] = {
        {DOC_TYPE_OTHER_RECEIPT, "RKD", "入库单", LineSign::Positive},
        {DOC_TYPE_OTHER_ISSUE, "CKD", "出库单", LineSign::Negative},
        {DOC_TYPE_STOCKTAKING, "PDD", "出库单", LineSign::Mixed},
        {DOC_TYPE_PURCHASE_RECEIPT, "CGD", "采购单", LineSign::Positive},
        {DOC_TYPE_PRODUCTION_RECEIPT, "SCD", "生产单", LineSign::Positive},
        {DOC_TYPE_PICKUP, "LHD", "领货单", LineSign::Mixed},
        {DOC_TYPE_DAMAGE, "BSD", "报损单", LineSign::Negative},
    };
    for (const Expected& e : table) {
        const DocumentType* t = FindDocumentType(e.type);
        // Fatal on null, since the checks below dereference t.
        ASSERT_NE(t, nullptr) << e.type;
        EXPECT_EQ(t->type, e.type);
        EXPECT_EQ(t->prefix, QString::fromUtf8(e.prefix));
        EXPECT_EQ(t->sequence, QString::fromUtf8(e.sequence));
        EXPECT_EQ(t->sign, e.sign) << e.type;
    }
    for (int type = 1; type <= 14; ++type)
        EXPECT_NE(FindDocumentType(type), nullptr) << type;
    // Types run from 1 to 14 without a gap, so 0 and 15 are the nearest values that must give
    // null.
    EXPECT_EQ(FindDocumentType(0), nullptr);
    EXPECT_EQ(FindDocumentType(15), nullptr);
}

TEST(DocumentTypes, ProductionReceiptsPostToTheEmptyBatch)
{
    // A production receipt drops the batch it is given, a sales return keeps it, and a null batch
    // becomes an empty string.
    EXPECT_EQ(PostingBatch(DOC_TYPE_PRODUCTION_RECEIPT, QStringLiteral("2026-12-01")), QString());
    EXPECT_EQ(PostingBatch(DOC_TYPE_SALES_RETURN, QStringLiteral("XSD261201001")), QStringLiteral("XSD261201001"));
    EXPECT_EQ(PostingBatch(DOC_TYPE_SALES_ISSUE, QVariant()), QString());
}

class DocumentNumberTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so it has to
        // be tested here before conn is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterCoreProcedures();
        QString error;
        ASSERT_TRUE(EnsureSchema(conn, &error)) << error.toStdString();
    }
};

TEST_P(DocumentNumberTest, NumbersCarryPrefixDayAndThreeDigitsAndSkipTakenOnes)
{
    const QDate day(2009, 12, 15);
    EXPECT_EQ(DrawDocumentNumber(conn, DOC_TYPE_PURCHASE_RECEIPT, day), QStringLiteral("CGD091215001"));
    // This row bypasses the counter: the next draw reaches 002, finds it taken and moves on to
    // 003.
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 库单信息 (编号) VALUES ('CGD091215002')")));
    EXPECT_EQ(DrawDocumentNumber(conn, DOC_TYPE_PURCHASE_RECEIPT, day), QStringLiteral("CGD091215003"));
    // Stocktaking and other issues share one counter.
    EXPECT_EQ(DrawDocumentNumber(conn, DOC_TYPE_OTHER_ISSUE, day), QStringLiteral("CKD091215001"));
    EXPECT_EQ(DrawDocumentNumber(conn, DOC_TYPE_STOCKTAKING, day), QStringLiteral("PDD091215001"));
    EXPECT_EQ(DrawDocumentNumber(conn, 99, day), QString());
    EXPECT_FALSE(conn.errorText().isEmpty());
}

TEST_P(DocumentNumberTest, LedgerBatchRuleInSqlMatchesTheOneInCode)
{
    // The casts give both placeholders a type, which a bare ? in a select list lacks; the batch
    // may also be null.
    const QString sql = QStringLiteral("SELECT ") + PostingBatchSql(QStringLiteral("t"), QStringLiteral("b"))
        + QStringLiteral(" FROM (SELECT CAST(? AS INTEGER) AS t, CAST(? AS VARCHAR(50)) AS b) x");
    for (int type = 1; type <= 14; ++type) {
        for (const QVariant& batch : {QVariant(QStringLiteral("2026-12-01")), QVariant()}) {
            const QStringList got = QueryColumn(conn, sql, {type, batch});
            ASSERT_EQ(got.size(), 1);
            EXPECT_EQ(got[0], PostingBatch(type, batch)) << type;
        }
    }
}

SK_INSTANTIATE_BACKENDS(DocumentNumberTest);
