// One data set of awkward prices and quantities (thirds, 0.3333, fourteen
// digits, negatives, a ten-thousandth) in an embedded database and on the
// server: every cell of the lists that compute figures in SQL reads the
// same on both, and no figure has more decimals than money holds.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "movements/DocumentQueries.h"
#include "movements/StockStatus.h"
#include "movements/Stocktaking.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/text/Decimal4.h"
#include "testsupport/BothBackends.h"

namespace {

// The employee who handles both documents, may see warehouse 501 and is the viewer the lists are
// built for.
const char* const kUser = "1000002";

struct StockRow {
    const char* goods;
    const char* batch;
    const char* quantity;
    const char* price;
};
// G1 has three prices, so its merged value is 0.49995 + 1.3334 + 1 = 2.83335, one decimal too
// many. G6 averages 4 / 3. G5 is worth 0.00005, half the smallest unit, and G4 comes to
// 99999999999.9999. G7 has quantity 0, which an average price must not divide by.
const StockRow kStock[] = {
    {"G1", "P1", "1.5", "0.3333"},
    {"G1", "P2", "2", "0.6667"},
    {"G1", "", "1", "1"},
    {"G2", "", "1234567890.1234", "0.0001"},
    {"G3", "", "-1.5", "0.3333"},
    {"G4", "", "3", "33333333333.3333"},
    {"G5", "", "0.0001", "0.5"},
    {"G6", "A", "1", "1"},
    {"G6", "B", "1", "1"},
    {"G6", "C", "1", "2"},
    {"G7", "", "0", "3.3333"},
};

struct LineRow {
    const char* document;
    int type;
    const char* goods;
    const char* quantity;
    const char* price;
    const char* batch;
};
const LineRow kLines[] = {
    {"CGD1", 7, "G1", "1.5", "0.3333", "P1"},
    {"CGD1", 7, "G1", "2.5", "0.3333", "P1"},
    {"CGD1", 7, "G2", "1234567890.1234", "0.0001", nullptr},
    {"CGD1", 7, "G5", "0.0001", "0.5", nullptr},
    {"CGD1", 7, "G6", "3", "0.3333", "A"},
    {"XSD2", 9, "G1", "-1.5", "0.6667", "P2"},
    {"XSD2", 9, "G3", "-0.3333", "0.3333", nullptr},
    {"XSD2", 9, "G4", "-3", "33333333333.3333", nullptr},
};

QVariant money(const char* text)
{
    // The result is dereferenced unchecked, so the text must be a valid number, as the literals in
    // the tables above are.
    return Decimal4::parseStrict(QString::fromUtf8(text))->toDb();
}

QVariant textOrNull(const char* text)
{
    // The null keeps the string type, so the binding still knows what kind of value is missing.
    return text ? QVariant(QString::fromUtf8(text)) : QVariant(QMetaType(QMetaType::QString));
}

// The same rows on either backend, through bound values only.
::testing::AssertionResult loadDataSet(Connection& c)
{
    const auto run = [&c](const char* sql, const QVariantList& params = {}) {
        return c.execute(QString::fromUtf8(sql), params);
    };
    // The chain stops at the first failure, and the loops below test ok for the same reason:
    // errorText() at the end then belongs to the statement that failed.
    bool ok = run("INSERT INTO 公司信息 (编号, 名称) VALUES ('1', '本公司')")
        && run("INSERT INTO 仓库信息 (编号, 名称) VALUES ('501', '总仓')")
        && run("INSERT INTO 员工信息 (编号, 名称, 允许登录) VALUES (?, '张三', 1)", {QString::fromUtf8(kUser)})
        && run("INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES ('501', ?)", {QString::fromUtf8(kUser)})
        && run("INSERT INTO 商品信息 (编号, 名称, 简称, 级别, 上级) VALUES ('10', '办公用品', 'bgyp', 0, '0')");
    for (int i = 1; ok && i <= 7; ++i)
        ok = run("INSERT INTO 商品信息 (编号, 名称, 简称, 级别, 上级, 规格, 单位) VALUES (?, ?, 'wp', 1, '10', '', '个')",
                 {QStringLiteral("G%1").arg(i), QStringLiteral("物品%1").arg(i)});
    for (const StockRow& s : kStock) {
        if (!ok)
            break;
        // A batch is stored as text here even if the parameter were NULL, while a document line
        // without a batch keeps its NULL.
        ok = run("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) VALUES ('1', '501', ?, COALESCE(?, ''), ?, ?)",
                 {QString::fromUtf8(s.goods), QString::fromUtf8(s.batch), money(s.quantity), money(s.price)});
    }
    for (const char* document : {"CGD1", "XSD2"}) {
        if (!ok)
            break;
        // The type follows from the prefix, CGD1 giving 7 and XSD2 giving 9, and must agree with
        // the type column of kLines.
        const int type = QByteArray(document).startsWith("CGD") ? 7 : 9;
        ok = run("INSERT INTO 库单信息 (编号, 经手人, 仓库编号, 用户时间, 单据类型, 状态, 方式, 记账, 现付金额) "
                 "VALUES (?, ?, '501', '2026-12-10', ?, 1, '方式', 0, 0)",
                 {QString::fromUtf8(document), QString::fromUtf8(kUser), type});
    }
    for (const LineRow& l : kLines) {
        if (!ok)
            break;
        ok = run("INSERT INTO 库房明细 (店面编号, 仓库编号, 单据编号, 商品编号, 数量, 单价, 状态, 单据类型, 发票号) "
                 "VALUES ('1', '501', ?, ?, ?, ?, 0, ?, ?)",
                 {QString::fromUtf8(l.document), QString::fromUtf8(l.goods), money(l.quantity), money(l.price), l.type,
                  textOrNull(l.batch)});
    }
    if (!ok)
        return ::testing::AssertionFailure() << c.errorText().toStdString();
    return ::testing::AssertionSuccess();
}

// Every cell as a list shows it, row by row; a number cell also as its
// exact value, which must hold no more than four decimals.
struct Listed {
    QStringList columns;
    QStringList rows;
    QStringList exact;
    QStringList unheld;  // cells whose figure money cannot hold
};

// Reads a whole result into texts that can be compared across backends. A statement that fails to
// open is reported here and gives an empty list, which expectSame then rejects too.
Listed list(Connection& c, const QString& sql, const QVariantList& params)
{
    Listed out;
    Recordset rs(&c);
    if (!rs.open(sql, params)) {
        ADD_FAILURE() << c.errorText().toStdString() << " in " << sql.toStdString();
        return out;
    }
    // PostgreSQL folds the names the statements leave unquoted ("ID").
    for (int col = 0; col < rs.fieldCount(); ++col)
        out.columns << rs.fieldName(col).toLower();
    for (int row = 0; row < rs.recordCount(); ++row) {
        QStringList shown;
        QStringList exact;
        for (int col = 0; col < rs.fieldCount(); ++col) {
            shown << rs.valueText(row, col);
            const QVariant value = rs.value(row, col);
            // The type of the value decides, not its text, so a goods number made of digits is not
            // taken for a figure.
            const bool number = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong
                || value.typeId() == QMetaType::Int;
            const std::optional<Decimal4> decimal = number ? rs.decimalValue(row, col) : std::nullopt;
            // A dash holds the place of a cell without a number, so the columns stay aligned.
            exact << (decimal ? decimal->exactText() : QStringLiteral("-"));
            // 15 significant digits are what a double carries reliably; with more, binary noise
            // would look like extra decimals. A figure such as 0.00005 does not fit four decimals
            // and is noted with row, column and text.
            if (value.typeId() == QMetaType::Double && !Decimal4::parseExact(QString::number(value.toDouble(), 'g', 15)))
                out.unheld << QStringLiteral("%1:%2=%3").arg(row).arg(out.columns.value(col)).arg(rs.valueText(row, col));
        }
        out.rows << shown.join(u'|');
        out.exact << exact.join(u'|');
    }
    // Lists without an order are compared as sets of rows.
    out.rows.sort();
    // Sorted on its own, so an index here need not mean the same row as in out.rows. The row
    // numbers in unheld are those before sorting.
    out.exact.sort();
    return out;
}

class SameFiguresOnBothBackendsTest : public BothBackendsTest {
protected:
    void SetUp() override
    {
        BothBackendsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A failed load is fatal, so the test body does not run on half a data set.
        ASSERT_TRUE(loadDataSet(embedded));
        ASSERT_TRUE(loadDataSet(server));
    }

    using Build = std::function<std::pair<QString, QVariantList>(Connection&)>;
    // The statement is built once per connection, because its SQL may depend on the backend. Texts
    // and exact values are both compared, since equal display can hide a difference in the last
    // digits.
    void expectSame(const char* name, const Build& build)
    {
        SCOPED_TRACE(name);
        const auto [embeddedSql, embeddedParams] = build(embedded);
        const auto [serverSql, serverParams] = build(server);
        const Listed a = list(embedded, embeddedSql, embeddedParams);
        const Listed b = list(server, serverSql, serverParams);
        // Two empty lists would be equal and prove nothing, so at least one row is required.
        EXPECT_FALSE(a.rows.isEmpty());
        EXPECT_EQ(a.columns, b.columns);
        EXPECT_EQ(a.rows, b.rows);
        EXPECT_EQ(a.exact, b.exact);
        EXPECT_EQ(a.unheld, QStringList());
        EXPECT_EQ(b.unheld, QStringList());
    }
};

} // namespace

TEST_F(SameFiguresOnBothBackendsTest, EveryCellOfTheComputedListsReadsTheSame)
{
    const QString user = QString::fromUtf8(kUser);
    struct Load {
        const char* name;
        bool merged;
        bool full;
    };
    // The two flags are tried in their four combinations, since each may change how the figures
    // are grouped and computed.
    for (const Load& l : {Load{"stocktaking per record", false, false}, Load{"stocktaking merged", true, false},
                          Load{"stocktaking full", false, true}, Load{"stocktaking full merged", true, true}}) {
        expectSame(l.name, [&](Connection& c) {
            StocktakingLoad load;
            load.merged = l.merged;
            load.full = l.full;
            load.warehouse = QStringLiteral("501");
            load.company = QStringLiteral("1");
            load.viewer = user;
            const StockStatement s = StocktakingLoadStatement(load, c);
            return std::pair{s.sql, s.params};
        });
    }
    // This builder takes no connection, so both backends get the same SQL text; the document
    // summary below works alike.
    expectSame("stock status", [&](Connection&) {
        const StockStatement s = StockStatusStatement(user);
        return std::pair{s.sql, s.params};
    });
    struct Summary {
        const char* name;
        bool byHandler;
        bool byWarehouse;
    };
    for (const Summary& m : {Summary{"document summary", false, false}, Summary{"document summary by handler", true, false},
                             Summary{"document summary by warehouse", false, true}}) {
        expectSame(m.name, [&](Connection&) {
            DocumentSummaryFilter f;
            f.byHandler = m.byHandler;
            f.byWarehouse = m.byWarehouse;
            const DocumentStatement s = DocumentSummaryStatement(f, user);
            return std::pair{s.sql, s.params};
        });
    }
    // One incoming and one outgoing document, so G1 is summed over both signs: 1.5 + 2.5 - 1.5 =
    // 2.5.
    const QStringList documents = {QStringLiteral("CGD1"), QStringLiteral("XSD2")};
    expectSame("lines of documents taken together", [&](Connection& c) {
        // The builder's result is dereferenced directly, so it must succeed for these two
        // documents.
        const DocumentStatement s = *AggregateDocumentLines(c, documents, QStringLiteral("1"));
        return std::pair{s.sql, s.params};
    });
    expectSame("goods of documents summed", [&](Connection& c) {
        const DocumentStatement s = *SummarizeDocumentGoods(c, documents);
        return std::pair{s.sql, s.params};
    });
}
