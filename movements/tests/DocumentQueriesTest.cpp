/*
 * Runs the document list, number search, goods summary and partner statements against real tables
 * and compares the returned rows as text. DocumentQueriesTest lets each test store its own
 * documents or load a shared list; DocumentSummaryTest stores one set in SetUp that its tests
 * filter in different ways. Expected rows are the column values joined by "|", with NULL spelled
 * out. Both suites are parameterised by backend, so an expectation has to hold on each one
 * instantiated at the end.
 */
#include "movements/DocumentQueries.h"

#include "movements/tests/DocumentQueryFixture.h"
#include "platform/db/Recordset.h"

namespace {

class DocumentQueriesTest : public DocumentQueryTest {
protected:
    // Documents of every state in two warehouses and two months.
    void storeListFixture()
    {
        // The fields are number, type, state, handler, warehouse, date, lines, receiving warehouse
        // and partner. State 0 is waiting, 1 effective, 2 rejected, 3 reversed. Left-out fields
        // fall on handler 1000002, warehouse 1 and a day in December 2026; the expected lists
        // depend on these defaults.
        store({QStringLiteral("CGD1"), 7, 1});
        // Reversed, by another handler and on the last day of the month, so one document covers
        // three of the conditions.
        store({QStringLiteral("QRD2"), 1, 3, QStringLiteral("1000003"), QStringLiteral("1"), QStringLiteral("2026-12-31")});
        store({QStringLiteral("XTD3"), 8, 0});
        store({QStringLiteral("SCD4"), 11, 2});
        store({QStringLiteral("CGD5"), 7, 1, QStringLiteral("1000002"), QStringLiteral("2")});
        // The one November document: it appears only in the cases that switch the period off.
        store({QStringLiteral("CGD6"), 7, 1, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-11-30")});
        store({QStringLiteral("XSD7"), 9, 1, QStringLiteral("1000003")});
        store({QStringLiteral("XSD8"), 9, 3});
        // The two pickups differ in number and state alone, so the tree test can tell rejected
        // from handled.
        store({QStringLiteral("LHD9"), 13, 2, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-12-10"),
               {}, QStringLiteral("2")});
        store({QStringLiteral("LHD10"), 13, 1, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-12-10"),
               {}, QStringLiteral("2")});
        store({QStringLiteral("PDD11"), 6, 1});
        store({QStringLiteral("BSD12"), 14, 1});
    }

    // Warehouse "-1" means none chosen. With period false both dates stay empty, which lifts the
    // date condition.
    static DocumentQueryConditions december(int group, const char* warehouse = "-1", bool period = true)
    {
        DocumentQueryConditions c;
        if (period) {
            c.start = QStringLiteral("2026-12-01");
            c.end = QStringLiteral("2026-12-31 08:00:00");
        }
        c.warehouse = QString::fromUtf8(warehouse);
        c.group = group;
        return c;
    }
};

// Waiting and rejected documents never show among the handled ones, reversed
// ones do; the warehouse choice, the view right, the period up to the end
// of its last day and the right to see every handler each narrow the list.
TEST_P(DocumentQueriesTest, GroupListsFollowTheDialogChoices)
{
    storeListFixture();
    struct Case {
        const char* name;
        bool mine;
        int group;
        const char* warehouse;
        bool everyHandler;
        bool period;
        QStringList expected;
    };
    // In the first case XTD3 (waiting) and SCD4 (rejected) drop out by state, CGD6 by date and
    // CGD5 because "-1" keeps to the warehouses the user may view. Without the right to see every
    // handler, QRD2 of 1000003 goes too and CGD1 is left. The "mine" cases ask for no view right,
    // so CGD5 of warehouse 2 returns there.
    const std::vector<Case> cases = {
        {"receipts of my warehouses", false, 1, "-1", true, true, {"CGD1", "QRD2"}},
        {"receipts without right 37", false, 1, "-1", false, true, {"CGD1"}},
        {"receipts of a chosen warehouse", false, 1, "2", true, true, {"CGD5"}},
        {"receipts of every period", false, 1, "-1", true, false, {"CGD1", "CGD6", "QRD2"}},
        {"issues", false, 2, "-1", true, true, {"XSD7", "XSD8"}},
        {"issues without right 37", false, 2, "1", false, true, {"XSD8"}},
        {"stocktaking", false, 6, "-1", true, true, {"PDD11"}},
        {"damage", false, 14, "-1", true, true, {"BSD12"}},
        {"my receipts of every warehouse", true, 1, "-1", false, true, {"CGD1", "CGD5"}},
        {"my receipts of warehouse 1, every period", true, 1, "1", false, false, {"CGD1", "CGD6"}},
        {"my issues", true, 2, "-1", false, true, {"XSD8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentQueryConditions conditions = december(c.group, c.warehouse, c.period);
        // BuildMyDocumentsSql has no everyHandler argument, so that field has no effect in the
        // "mine" cases.
        const DocumentStatement s = c.mine ? BuildMyDocumentsSql(conditions, QStringLiteral("1000002"))
                                           : BuildDocumentQuerySql(conditions, QStringLiteral("1000002"), c.everyHandler);
        EXPECT_EQ(numbers(s), c.expected);
    }
    // A group without a list gives an empty statement instead of an unfiltered one.
    EXPECT_TRUE(BuildDocumentQuerySql(december(4), QStringLiteral("1000002"), true).isEmpty());
    EXPECT_TRUE(BuildMyDocumentsSql(december(0), QStringLiteral("1000002")).isEmpty());
}

TEST_P(DocumentQueriesTest, TreeStatesSelectTheirDocuments)
{
    storeListFixture();
    // A fragment of conditions, not a full query: it is appended to each group statement below. No
    // period is set, so state, group and handler alone decide.
    const DocumentStatement mine = BuildMyDocumentsConditions(december(1, "-1", false), QStringLiteral("1000002"));
    struct Case {
        int group;
        DocumentListState state;
        QStringList expected;
    };
    // Rejected finds state 2, pending state 0 and handled LHD10 with state 1. The fixture holds no
    // transfer, so the last case expects an empty list.
    const std::vector<Case> cases = {
        {DOC_GROUP_PICKUPS, DocumentListState::Rejected, {"LHD9"}},
        {DOC_GROUP_PICKUPS, DocumentListState::Handled, {"LHD10"}},
        {DOC_GROUP_RECEIPTS, DocumentListState::Pending, {"XTD3"}},
        {DOC_GROUP_RECEIPTS, DocumentListState::Rejected, {"SCD4"}},
        {DOC_GROUP_TRANSFERS, DocumentListState::Handled, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numbers(DocumentGroupStatement(c.group, c.state) + mine), c.expected) << c.group;
    // The pickup list shows both warehouses by name.
    EXPECT_EQ(listed(DocumentGroupStatement(DOC_GROUP_PICKUPS, DocumentListState::Rejected) + mine),
              Texts({"13|LHD9|张三|NULL|一号库|二号库|2026-12-10|NULL|2"}));
}

TEST_P(DocumentQueriesTest, NumberSearchIgnoresPeriodsAndKeepsToTheUsersWarehouses)
{
    // The first two belong to another handler and lie outside December 2026, one of them reversed;
    // both must be found. PDD261201002 is in warehouse 2 and PDD261201003 is still waiting, so
    // neither may show.
    store({QStringLiteral("PDD261101001"), 6, 1, QStringLiteral("1000001"), QStringLiteral("1"), QStringLiteral("2026-11-01")});
    store({QStringLiteral("PDD251201001"), 6, 3, QStringLiteral("1000001"), QStringLiteral("1"), QStringLiteral("2025-12-01")});
    store({QStringLiteral("PDD261201002"), 6, 1, QStringLiteral("1000001"), QStringLiteral("2")});
    store({QStringLiteral("PDD261201003"), 6, 0});
    store({QStringLiteral("CGD100%01"), 7, 1});
    const Dialect& d = conn.dialect();
    const QString user = QStringLiteral("1000002");
    // Lower-case input finds upper-case numbers.
    EXPECT_EQ(numbers(*DocumentNumberSearch(d, QStringLiteral("pdd"), user)),
              Texts({"PDD251201001", "PDD261101001"}));
    // The typed text is no pattern: "%" and "_" match only themselves.
    EXPECT_EQ(numbers(*DocumentNumberSearch(d, QStringLiteral("0%0"), user)), Texts({"CGD100%01"}));
    // As a pattern this would match every number; taken literally, no stored number has three
    // percent signs in a row.
    EXPECT_EQ(numbers(*DocumentNumberSearch(d, QStringLiteral("%%%"), user)), QStringList());
    // As a pattern "D_6" would hit the "D26" in PDD261101001, so an empty result shows that the
    // underscore is escaped.
    EXPECT_EQ(numbers(*DocumentNumberSearch(d, QStringLiteral("D_6"), user)), QStringList());
    // Text that is too short yields no statement at all, which differs from a statement that finds
    // nothing.
    EXPECT_FALSE(DocumentNumberSearch(d, QStringLiteral("PD"), user));
}

TEST_P(DocumentQueriesTest, MyNumberSearchNeedsThreeBytesAndStopsAt999Rows)
{
    QStringList values;
    QVariantList params;
    // The states cycle through 0 to 3. Leaving out any one of them would leave at most 754 of the
    // 1005 rows, so reaching the limit of 999 also proves that this search covers all four.
    for (int i = 0; i < 1005; ++i) {
        values << QStringLiteral("(?, '1000002', '1', '2026-12-01', 7, %1)").arg(i % 4);
        // Padding to four digits gives CGD0000 to CGD1004, which cannot collide with CGD9999
        // below.
        params << QStringLiteral("CGD%1").arg(i, 4, 10, QLatin1Char('0'));
    }
    exec(QStringLiteral("INSERT INTO 库单信息 (编号, 经手人, 仓库编号, 用户时间, 单据类型, 状态) VALUES ") + values.join(u','),
         params);
    store({QStringLiteral("单据A1"), 1, 1});
    // Belongs to another handler; the search for "D9999" has to miss it.
    store({QStringLiteral("CGD9999"), 7, 1, QStringLiteral("1000003")});
    const Dialect& d = conn.dialect();
    const QString user = QStringLiteral("1000002");
    EXPECT_FALSE(MyDocumentNumberSearch(d, QStringLiteral("单"), user));  // one character is two bytes
    // Two characters make four bytes, enough for the minimum of three.
    EXPECT_EQ(numbers(*MyDocumentNumberSearch(d, QStringLiteral("单据"), user)), Texts({"单据A1"}));
    EXPECT_EQ(numbers(*MyDocumentNumberSearch(d, QStringLiteral("CGD"), user)).size(), 999);
    EXPECT_EQ(numbers(*MyDocumentNumberSearch(d, QStringLiteral("D9999"), user)), QStringList());
}

// The goods of chosen documents as issue lines: receipts and issues add up
// without sign, a transfer gives its sending side only, the same batch of
// two documents is one line at the weighted price, and stock held by two
// companies counts once.
TEST_P(DocumentQueriesTest, AggregatedLinesAddUpOnce)
{
    // storePosted also books the stock, which the last expected column needs. A line holds goods,
    // quantity, price, batch, warehouse and 摘要. The two lines of 13000011 differ in 摘要 alone and
    // therefore stay apart, both showing the common stock of 1 + 1 = 2.
    storePosted({QStringLiteral("CGD1"), 7, 1, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-12-10"),
                 {{"13000010", "4", "2", "P1"}, {"13000011", "1", "5", nullptr, "1", "甲"}}});
    storePosted({QStringLiteral("CGD2"), 7, 1, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-12-10"),
                 {{"13000010", "6", "3", "P1"}, {"13000011", "1", "5", nullptr, "1", "乙"}}});
    storePosted({QStringLiteral("XSD3"), 9, 1, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-12-10"),
                 {{"13000010", "-2", "4", "P1"}}});
    // Both sides of the transfer are stored, but just the -1 of warehouse 1 may count; with the +1
    // as well the total would be 14 instead of 13.
    storePosted({QStringLiteral("DBD4"), 5, 1, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-12-10"),
                 {{"13000010", "-1", "2", "P1", "1"}, {"13000010", "1", "2", "P1", "2"}},
                 QStringLiteral("2")});
    // Same goods, batch and warehouse as above under another company. If the company were not
    // checked, the stock would read 10 instead of 7.
    putStock(QStringLiteral("13000010"), QStringLiteral("P1"), "3", "2", QStringLiteral("1"), QStringLiteral("20002"));

    const std::optional<DocumentStatement> s =
        AggregateDocumentLines(conn, {QStringLiteral("CGD1"), QStringLiteral("CGD2"), QStringLiteral("XSD3"),
                                      QStringLiteral("DBD4")},
                               QStringLiteral("20001"));
    ASSERT_TRUE(s);
    // 13000010 P1: 4 + 6 + 2 + 1 = 13 at (8 + 18 + 8 + 2) / 13; stock 4 + 6 - 2 - 1 = 7 of the issuing
    // company: the 3 of the other one cannot be issued from.
    EXPECT_EQ(listed(*s), Texts({"1|13000010|商品10|M|个|13|2.7692|36|P1|NULL|7",
                                 "1|13000011|商品11|M|个|1|5|5|NULL|乙|2",
                                 "1|13000011|商品11|M|个|1|5|5|NULL|甲|2"}));
    // listed compares values only, so the column names and their order are checked separately.
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(s->sql, s->params));
    QStringList names;
    for (int i = 0; i < rs.fieldCount(); ++i)
        names << rs.fieldName(i);
    EXPECT_EQ(names, Texts({"行号", "编号", "名称", "规格", "单位", "数量", "单价", "金额", "发票号", "摘要", "库存数量"}));
    // No documents give a statement that exists but is empty, so the result can be dereferenced
    // without a check.
    EXPECT_TRUE(AggregateDocumentLines(conn, {}, QStringLiteral("20001"))->isEmpty());
}

// "全部汇总" of a long list binds no value per number.
TEST_P(DocumentQueriesTest, SummariesOfThousandsOfDocumentsWork)
{
    QStringList headers;
    QStringList lines;
    QStringList numbers;
    // Each document has one line of 2 at 1.5, so 5000 of them add up to 10000 pieces and an amount
    // of 15000. The number is padded to five digits to keep all of them distinct.
    for (int i = 0; i < 5000; ++i) {
        const QString number = QStringLiteral("CGD%1").arg(i, 5, 10, QLatin1Char('0'));
        numbers << number;
        headers << QStringLiteral("('%1', '1000002', '1', '2026-12-01', 7, 1)").arg(number);
        lines << QStringLiteral("('20001', '1', '%1', '13000010', 2, 1.5, 7)").arg(number);
    }
    // Rows go straight into the tables in one statement, with no posting. That is why the stock
    // column of the prefill below is NULL.
    exec(QStringLiteral("INSERT INTO 库单信息 (编号, 经手人, 仓库编号, 用户时间, 单据类型, 状态) VALUES ") + headers.join(u','));
    exec(QStringLiteral("INSERT INTO 库房明细 (店面编号, 仓库编号, 单据编号, 商品编号, 数量, 单价, 单据类型) VALUES ")
         + lines.join(u','));
    const std::optional<DocumentStatement> goods = SummarizeDocumentGoods(conn, numbers);
    ASSERT_TRUE(goods);
    EXPECT_EQ(listed(*goods), Texts({"13000010|商品10|10000|15000|原料|采购入库单"}));
    // Takes 4000 of the 5000 numbers so the totals differ, 8000 against 10000: if the second
    // statement replaced the numbers of the first, the repeated check of goods would fail.
    const std::optional<DocumentStatement> prefill = AggregateDocumentLines(conn, numbers.mid(0, 4000), QStringLiteral("20001"));
    ASSERT_TRUE(prefill);
    // An earlier statement still reads its own numbers after a later one was built.
    EXPECT_EQ(listed(*prefill), Texts({"1|13000010|商品10|M|个|8000|1.5|12000|NULL|NULL|NULL"}));
    EXPECT_EQ(listed(*goods), Texts({"13000010|商品10|10000|15000|原料|采购入库单"}));
}

TEST_P(DocumentQueriesTest, GoodsSummaryKeepsLinesWithoutGoodsAndSplitsTypes)
{
    // 99999999 is not in the catalogue. Its line must survive with NULL for name and category; an
    // inner join would drop it.
    store({QStringLiteral("CGD1"), 7, 1, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-12-10"),
           {{"13000010", "4", "2"}, {"99999999", "1", "3"}}});
    store({QStringLiteral("XSD2"), 9, 1, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-12-10"),
           {{"13000010", "-1", "2"}}});
    // Stored as -5 and +5 but expected once as 5: adding both sides without sign would give 10,
    // with sign 0.
    store({QStringLiteral("DBD3"), 5, 1, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-12-10"),
           {{"13000010", "-5", "2", nullptr, "1"}, {"13000010", "5", "2", nullptr, "2"}}, QStringLiteral("2")});
    const std::optional<DocumentStatement> s = SummarizeDocumentGoods(
        conn, {QStringLiteral("CGD1"), QStringLiteral("XSD2"), QStringLiteral("DBD3")});
    ASSERT_TRUE(s);
    // The same goods give one row per document type, so 1 issued, 4 received and 5 transferred are
    // not merged into 10.
    EXPECT_EQ(listed(*s), Texts({"13000010|商品10|1|2|原料|销售出库单", "13000010|商品10|4|8|原料|采购入库单",
                                 "13000010|商品10|5|10|原料|调拨单", "99999999|NULL|1|3|NULL|采购入库单"}));
}

// All tests here share the documents stored in SetUp, so changing one of them shifts the expected
// rows of several tests.
class DocumentSummaryTest : public DocumentQueryTest {
protected:
    void SetUp() override
    {
        DocumentQueryTest::SetUp();
        // A skip or fatal failure inside the base SetUp ends only that function. Without this
        // return the inserts below would run on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        store({QStringLiteral("CGD1"), 7, 1, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-12-01"),
               {{"13000010", "4", "2"}, {"13000015", "1", "10"}}, {}, QStringLiteral("150001")});
        // The line of 13000011 has quantity 0 and appears in none of the expected results.
        store({QStringLiteral("XSD2"), 9, 1, QStringLiteral("1000003"), QStringLiteral("1"), QStringLiteral("2026-12-31"),
               {{"13000010", "-2", "3"}, {"13000011", "0", "3"}}, {}, QStringLiteral("150002")});
        // Sent from warehouse 2 to 1 in November by 1000003: it is the document that the period,
        // view-right and receiving-warehouse checks turn on.
        store({QStringLiteral("DBD3"), 5, 1, QStringLiteral("1000003"), QStringLiteral("2"), QStringLiteral("2026-11-15"),
               {{"13000010", "-1", "2", nullptr, "2"}, {"13000010", "1", "2", nullptr, "1"}}, QStringLiteral("1")});
        // Never counted: waiting, rejected, reversed.
        for (int state : {0, 2, 3})
            store({QStringLiteral("CGD9%1").arg(state), 7, state, QStringLiteral("1000002"), QStringLiteral("1"),
                   QStringLiteral("2026-12-01"), {{"13000010", "100", "1"}}});
        // DBD3 is sent from warehouse 2, so without this right it would be missing from the
        // summaries.
        exec(QStringLiteral("INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES ('2', '1000002')"));
    }

    // 商品编号|数量|平均单价|金额 and the added columns, then 商品类别|单据类型.
    QStringList summary(const DocumentSummaryFilter& f)
    {
        return listed(DocumentSummaryStatement(f, QStringLiteral("1000002")));
    }
};

TEST_P(DocumentSummaryTest, FiltersAloneAndTogether)
{
    DocumentSummaryFilter none;
    // The unfiltered baseline: price is amount divided by quantity, as in 6 / 2 = 3 for XSD2.
    // Filters below remove rows from these four or add a column.
    EXPECT_EQ(summary(none), Texts({"13000010|商品10|1|2|2|原料|调拨单", "13000010|商品10|2|3|6|原料|销售出库单",
                                    "13000010|商品10|4|2|8|原料|采购入库单", "13000015|商品15|1|10|10|成品|采购入库单"}));

    DocumentSummaryFilter period;
    period.byDate = true;
    period.start = QDate(2026, 12, 1);
    period.end = QDate(2026, 12, 31);
    // The transfer of 15 November drops out. CGD1 on the first day and XSD2 on the last both stay,
    // so the two bounds are inclusive.
    EXPECT_EQ(summary(period).size(), 3);

    DocumentSummaryFilter department;
    department.byDepartment = true;
    // The filter takes a ready-made list of quoted codes, not a single code. Handler 1000003
    // belongs to this department, which leaves XSD2 and DBD3 and adds the department name as a
    // column.
    department.departments = QStringLiteral("'30002'");
    EXPECT_EQ(summary(department), Texts({"13000010|商品10|1|2|2|销售部|原料|调拨单",
                                          "13000010|商品10|2|3|6|销售部|原料|销售出库单"}));

    DocumentSummaryFilter category;
    category.byCategory = true;
    // "99" matches no category and must not disturb the match of the other entry.
    category.categories = QStringLiteral("'12000002','99'");
    EXPECT_EQ(summary(category), Texts({"13000015|商品15|1|10|10|成品|采购入库单"}));

    DocumentSummaryFilter partner;
    partner.byPartner = true;
    partner.partner = QStringLiteral("150002");
    EXPECT_EQ(summary(partner), Texts({"13000010|商品10|2|3|6|乙公司|原料|销售出库单"}));

    DocumentSummaryFilter type;
    type.byType = true;
    type.type = 7;
    // CGD1 is the only effective document of type 7, and its two goods give the two rows.
    EXPECT_EQ(summary(type).size(), 2);

    // The receiving warehouse counts too, with the sending side's lines.
    DocumentSummaryFilter warehouse;
    warehouse.byWarehouse = true;
    warehouse.warehouse = QStringLiteral("1");
    // The transfer counts with 1, not 2, and names both warehouses, sender first. Selecting
    // warehouse 1 therefore still returns all four rows.
    EXPECT_EQ(summary(warehouse), Texts({"13000010|商品10|1|2|2|二号库-一号库|原料|调拨单",
                                         "13000010|商品10|2|3|6|一号库|原料|销售出库单",
                                         "13000010|商品10|4|2|8|一号库|原料|采购入库单",
                                         "13000015|商品15|1|10|10|一号库|成品|采购入库单"}));

    // Starts as a copy of the period filter, so three conditions must hold at once: the handler
    // leaves XSD2 and DBD3, and both the date and type 9 rule out DBD3. Handler adds its name as a
    // column, while the type is already the last one.
    DocumentSummaryFilter together = period;
    together.byHandler = true;
    together.handler = QStringLiteral("1000003");
    together.byType = true;
    together.type = 9;
    EXPECT_EQ(summary(together), Texts({"13000010|商品10|2|3|6|李四|原料|销售出库单"}));
}

TEST_P(DocumentSummaryTest, TickedHandlerWithoutChoiceSplitsTheTotals)
{
    DocumentSummaryFilter f;
    // No handler is set, so nothing is filtered, yet the name column appears and totals are kept
    // per handler.
    f.byHandler = true;
    f.byType = true;  // ticked without an entry: no condition, but the type still splits
    EXPECT_EQ(summary(f), Texts({"13000010|商品10|1|2|2|李四|原料|调拨单", "13000010|商品10|2|3|6|李四|原料|销售出库单",
                                 "13000010|商品10|4|2|8|张三|原料|采购入库单",
                                 "13000015|商品15|1|10|10|张三|成品|采购入库单"}));
}

TEST_P(DocumentSummaryTest, WithoutTheViewRightNothingOfTheWarehouseCounts)
{
    // Takes back the right given in SetUp. The transfer sent from warehouse 2 disappears although
    // the user may view the receiving warehouse, leaving three of the four rows.
    exec(QStringLiteral("DELETE FROM 仓库查看权限 WHERE 仓库编号 = '2'"));
    DocumentSummaryFilter allWarehouses;
    allWarehouses.byWarehouse = true;
    EXPECT_EQ(summary(allWarehouses).size(), 3);
    // The empty summary is still a valid query that can be run; it simply returns no rows.
    EXPECT_EQ(rows(EmptyDocumentSummaryStatement().sql), QStringList());
}

TEST_P(DocumentQueriesTest, PartnerTransactionsListEffectiveDocumentsOfThePeriod)
{
    const QString partner = QStringLiteral("150001");
    // CGD1 and CTD2 sit on the last and first day of the period and must both be listed. Each of
    // the others misses by one thing: CGD3 is waiting, CGD4 rejected, CGD5 a day late, XSD6 of the
    // other direction and CGD7 of another partner.
    store({QStringLiteral("CGD1"), 7, 1, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-12-31"), {}, {}, partner});
    store({QStringLiteral("CTD2"), 10, 1, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-12-01"), {}, {}, partner});
    store({QStringLiteral("CGD3"), 7, 0, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-12-05"), {}, {}, partner});
    store({QStringLiteral("CGD4"), 7, 2, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-12-05"), {}, {}, partner});
    store({QStringLiteral("CGD5"), 7, 1, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2027-01-01"), {}, {}, partner});
    store({QStringLiteral("XSD6"), 9, 1, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-12-05"), {}, {}, partner});
    store({QStringLiteral("CGD7"), 7, 1, QStringLiteral("1000002"), QStringLiteral("1"), QStringLiteral("2026-12-05"), {}, {},
           QStringLiteral("150002")});
    const QString from = QStringLiteral("2026-12-01");
    const QString to = QStringLiteral("2026-12-31 23:59:59");
    // The flag picks the direction: false lists types 7 and 10, true lists type 9, so the same
    // partner gives two separate lists.
    EXPECT_EQ(listed(PartnerTransactionsStatement(partner, false, from, to)),
              Texts({"10|CTD2|张三|NULL|2026-12-01|10|方式|NULL", "7|CGD1|张三|NULL|2026-12-31|10|方式|NULL"}));
    EXPECT_EQ(listed(PartnerTransactionsStatement(partner, true, from, to)),
              Texts({"9|XSD6|张三|NULL|2026-12-05|10|方式|NULL"}));
}

// Parameterised tests run only through an instantiation, so a new fixture class needs a line of
// its own here.
SK_INSTANTIATE_BACKENDS(DocumentQueriesTest);
SK_INSTANTIATE_BACKENDS(DocumentSummaryTest);

} // namespace
