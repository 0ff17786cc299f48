/*
 * Hands hand-built EntryDocumentInput values straight to SaveEntryDocument, with no window in
 * between, and compares the returned outcome with what is then stored in 库单信息 (the header), 库房明细
 * (the lines) and the batch stock. Issues take from a batch, so stockIn has to run before one is
 * saved. A refused save must leave no document behind, which is why those tests read the tables
 * again after the message. EntryDocumentComplete is tried on its own, on inputs that are not
 * saved. Two of the tests end with StockLedgerMismatches, which must come back empty.
 */
#include "stock/EntrySave.h"

#include <functional>

#include "stock/DocumentTypes.h"
#include "stock/StockPosting.h"
#include "stock/tests/EntryFixture.h"

class EntrySaveTest : public EntryTest {};

// Crosses the eight types with "no flow" and "flow", sixteen saves in all, each with its own goods
// and number so that no stock or header is shared. Without a flow the document is effective at
// once and its stock moves; with one it is stored but the stock waits.
TEST_P(EntrySaveTest, EachTypeStoresItsHeaderAndSignedLineAndPostsUnlessAFlowHoldsIt)
{
    struct Case {
        int type;
        // Decides the column the partner code lands in: RECEIVER_EMPLOYEE fills 申请人,
        // RECEIVER_PARTNER fills 供应商编号. With 0 the type decides: 1 and 7 store the code as 供应商编号,
        // 11 drops it.
        int receiverKind;
        // 方式|申请人|供应商编号|发票号|原单号|生产日期 of the header
        const char* header;
        // The quantity is signed by direction: 4 received is stored as 4, 4 issued as -4.
        const char* lineQuantityAndBatch;  // 数量|发票号 of the stored line
        // Written batch:quantity@price. An issue leaves 10 - 4 = 6 at the received price 2; its
        // own price of 2.5 does not touch the batch.
        const char* postedStock;           // the goods' stock once effective
        const char* success;
    };
    // The line's 发票号 has a different source by type, though the input line says B1 throughout: the
    // invoice number for 1 and 7, the original number for 8, the production date for 11, and the
    // line's own batch for the issues. Type 11 stores the date on the line, yet its stock sits
    // under an empty batch name.
    const Case cases[] = {
        {1, 0, "退库|NULL|5001|FP1|NULL|NULL", "4|FP1", "FP1:4@2.5", "入库单保存成功！"},
        {7, 0, "采购入库|NULL|5001|FP1|NULL|NULL", "4|FP1", "FP1:4@2.5", "采购单保存成功！"},
        {8, RECEIVER_EMPLOYEE, "销售退货单|1000003|NULL|NULL|YD1|NULL", "4|YD1", "YD1:4@2.5", "销售退货单保存成功！"},
        {11, 0, "生产入库单|NULL|NULL|NULL|NULL|2026-12-01", "4|2026-12-01", ":4@2.5", "入库单保存成功！"},
        {2, RECEIVER_PARTNER, "领用|NULL|5001|NULL|NULL|NULL", "-4|B1", "B1:6@2", "出库单据保存成功！"},
        {9, RECEIVER_EMPLOYEE, "销售出库|1000003|NULL|NULL|NULL|NULL", "-4|B1", "B1:6@2", "销售单据保存成功！"},
        {10, RECEIVER_PARTNER, "采购退货|NULL|5001|NULL|YD1|NULL", "-4|B1", "B1:6@2", "出库单据保存成功！"},
        {12, RECEIVER_EMPLOYEE, "生产领料|1000003|NULL|NULL|NULL|NULL", "-4|B1", "B1:6@2", "出库单据保存成功！"},
    };
    // Goods 10 to 17 serve the documents without a flow, 20 to 27 those with one;
    // the issues find their batch received before any flow is bound.
    for (int n = 0; n < 8; ++n)
        if (IsIssueType(cases[n].type))
            for (const int base : {10, 20})
                stockIn(QStringLiteral("130000%1").arg(base + n).toUtf8().constData(), "B1", "10", "2");
    // The round without a flow has to come first: the flows bound in the second round stay bound
    // and would hold these documents too.
    for (const bool withFlow : {false, true}) {
        int n = 0;
        for (const Case& c : cases) {
            // For n = 2 this gives 13000012 without a flow and 13000022 with one.
            const QString goods = QStringLiteral("130000%1").arg(10 + n + (withFlow ? 10 : 0));
            // The flow digit keeps the two rounds apart: type 7 is saved as D07, then as D17.
            const QString number = QStringLiteral("D%1%2").arg(withFlow ? 1 : 0).arg(c.type);
            SCOPED_TRACE(QStringLiteral("type %1, %2").arg(c.type).arg(withFlow ? "flow" : "no flow").toStdString());
            ++n;
            const bool issue = IsIssueType(c.type);
            EntryDocumentInput in = input(c.type, number, goods.toUtf8().constData(), "4", "2.5", "B1");
            // Types with a fixed method are handed 领用 as well, and must store their own text
            // instead: type 7 ends up with 采购入库.
            in.methodCode = c.type == 1 ? QStringLiteral("21") : QStringLiteral("11");
            in.methodText = c.type == 1 ? QStringLiteral("退库") : QStringLiteral("领用");
            in.partnerCode = c.receiverKind == RECEIVER_EMPLOYEE ? QStringLiteral("1000003") : QStringLiteral("5001");
            in.receiverKind = c.receiverKind;
            // These three are filled for every type, so a NULL in the expected header proves that
            // the type drops a value it has no use for. Type 9, for example, receives FP1, YD1 and
            // the date and stores none of them.
            in.invoiceNo = QStringLiteral("FP1");
            in.originalNo = QStringLiteral("YD1");
            in.productionDate = QDate(2026, 12, 1);
            // 3 paid and 7 on account make up the line's amount, 4 × 2.5 = 10.
            in.cash = QStringLiteral("3");
            in.onAccount = QStringLiteral("7");
            // Types 1 and 2 look their flow up by the chosen method, 21 or 11; the others by the
            // type number itself.
            if (withFlow)
                bindFlow(c.type == 1 ? 21 : c.type == 2 ? 11 : c.type, {"{1000003$}"});

            const EntrySaveOutcome outcome = SaveEntryDocument(conn, in);
            EXPECT_TRUE(outcome.saved);
            EXPECT_EQ(outcome.effective, !withFlow);
            // The success text is the same whether the document took effect or waits for its flow.
            EXPECT_EQ(outcome.message, QString::fromUtf8(c.success));
            EXPECT_EQ(rows(QStringLiteral("SELECT 方式, 申请人, 供应商编号, 发票号, 原单号, CAST(生产日期 AS VARCHAR(10)) "
                                          "FROM 库单信息 WHERE 编号 = ?"),
                           {number}),
                      QStringList{QString::fromUtf8(c.header)});
            EXPECT_EQ(rows(QStringLiteral("SELECT 经手人, 仓库编号, CAST(用户时间 AS VARCHAR(10)), 现付金额, 记账, 单据类型, "
                                          "审核人, 备注 FROM 库单信息 WHERE 编号 = ?"),
                           {number}),
                      QStringList{QStringLiteral("1000002|1|2026-12-17|3|7|%1|NULL|NULL").arg(c.type)});
            EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 发票号 FROM 库房明细 WHERE 单据编号 = ?"), {number}),
                      QStringList{QString::fromUtf8(c.lineQuantityAndBatch)});
            // The line's 状态 is 0 in both rounds; only the header's 状态 tells an effective document
            // from a held one.
            EXPECT_EQ(rows(QStringLiteral("SELECT 店面编号, 商品编号, 单价, 单据类型, 状态 FROM 库房明细 WHERE 单据编号 = ?"),
                           {number}),
                      QStringList{QStringLiteral("20001|%1|2.5|%2|0").arg(goods).arg(c.type)});
            // A held document keeps 状态 0 and carries the flow's step in 流程. Its batch is as it was
            // before: still 10 for an issue, no stock row at all for a receipt.
            if (withFlow) {
                EXPECT_EQ(rows(QStringLiteral("SELECT 状态, 流程 FROM 库单信息 WHERE 编号 = ?"), {number}),
                          QStringList{QStringLiteral("0|{1000003$}")});
                EXPECT_FALSE(column(QStringLiteral("SELECT 流程类型 FROM 库单信息 WHERE 编号 = ?"), {number})
                                 .value(0)
                                 .isEmpty());
                EXPECT_EQ(stockOf(goods), issue ? Texts({"B1:10@2"}) : QStringList());
            } else {
                EXPECT_EQ(rows(QStringLiteral("SELECT 状态, 流程, 流程类型 FROM 库单信息 WHERE 编号 = ?"), {number}),
                          QStringList{QStringLiteral("1|NULL|NULL")});
                EXPECT_EQ(stockOf(goods), QStringList{QString::fromUtf8(c.postedStock)});
            }
        }
    }
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// Saves the same input twice: the flow bound under type number 2 is ignored and the first save
// takes effect, then the flow bound under method code 11 holds the second.
TEST_P(EntrySaveTest, OtherDocumentsFindTheirFlowByTheMethod)
{
    // A flow bound to type 2 does not hold an other issue chosen with method 11.
    bindFlow(DOC_TYPE_OTHER_ISSUE, {"{1000003$}"});
    stockIn("13000010", "B1", "10", "2");
    EntryDocumentInput in = input(DOC_TYPE_OTHER_ISSUE, QStringLiteral("CKD1"), "13000010", "1", "2", "B1");
    in.methodCode = QStringLiteral("11");
    in.methodText = QStringLiteral("领用");
    in.partnerCode = QStringLiteral("5001");
    in.receiverKind = RECEIVER_PARTNER;
    EXPECT_TRUE(SaveEntryDocument(conn, in).effective);
    bindFlow(11, {"{1000003$}"});
    // A fresh number, because CKD1 is already stored by the save above.
    in.number = QStringLiteral("CKD2");
    EXPECT_FALSE(SaveEntryDocument(conn, in).effective);
}

// Each case spoils one thing in a document that could otherwise be saved, and expects the exact
// text, no header and an unchanged batch.
TEST_P(EntrySaveTest, BadInputWritesNothing)
{
    // 10 in stock covers the small issues below, so their refusal cannot come from a shortage.
    stockIn("13000010", "B1", "10", "2");
    struct Case {
        const char* name;
        int type;
        const char* quantity;
        const char* price;
        bool noLines;
        const char* message;
    };
    // The order of the checks shows in the texts: a price of -100000000000 is reported as out of
    // range, not as negative. The amount has a limit of its own, since 1000000 × 1000000 =
    // 1000000000000 is refused although both factors pass. 1e-9999 must be caught as too many
    // decimals and not slip through as 0.
    const Case cases[] = {
        {"price no number", DOC_TYPE_SALES_ISSUE, "1", "abc", false, "保存出库商品信息'商品10'出错！单价不是数字"},
        {"receipt price no number", DOC_TYPE_PURCHASE_RECEIPT, "1", "1,2x", false, "保存采购商品信息'商品10'出错！单价不是数字"},
        {"quantity no number", DOC_TYPE_PRODUCTION_RECEIPT, "两个", "1", false, "保存入库商品信息'商品10'出错！数量不是数字"},
        {"negative issue", DOC_TYPE_SALES_ISSUE, "-3", "2", false, "商品10:数量不能为负数!"},
        {"quantity beyond the range", DOC_TYPE_PURCHASE_RECEIPT, "100000000000", "1", false,
         "保存采购商品信息'商品10'出错！数量超出范围"},
        {"issue quantity beyond the range", DOC_TYPE_SALES_ISSUE, "100000000000", "1", false,
         "保存出库商品信息'商品10'出错！数量超出范围"},
        {"price beyond the range", DOC_TYPE_PRODUCTION_RECEIPT, "1", "-100000000000", false,
         "保存入库商品信息'商品10'出错！单价超出范围"},
        {"amount beyond the range", DOC_TYPE_PURCHASE_RECEIPT, "1000000", "1000000", false,
         "保存采购商品信息'商品10'出错！金额超出范围"},
        // A digit past the fourth decimal would be rounded away, to 0 even.
        {"quantity rounding to 0", DOC_TYPE_PURCHASE_RECEIPT, "0.00004999", "1", false,
         "保存采购商品信息'商品10'出错！数量最多4位小数"},
        {"quantity far below", DOC_TYPE_PURCHASE_RECEIPT, "1e-9999", "1", false,
         "保存采购商品信息'商品10'出错！数量最多4位小数"},
        {"issue quantity rounding", DOC_TYPE_SALES_ISSUE, "1.00001", "2", false,
         "保存出库商品信息'商品10'出错！数量最多4位小数"},
        {"price rounding", DOC_TYPE_PURCHASE_RECEIPT, "1", "1234567890.12345", false,
         "保存采购商品信息'商品10'出错！单价最多4位小数"},
        {"negative receipt price", DOC_TYPE_PURCHASE_RECEIPT, "1", "-3", false, "商品10:单价不能为负数!"},
        {"negative issue price", DOC_TYPE_SALES_ISSUE, "1", "-0.0001", false, "商品10:单价不能为负数!"},
        {"no lines", DOC_TYPE_SALES_ISSUE, "1", "2", true, "请完整填写出库单据信息！"},
        {"no lines receipt", DOC_TYPE_SALES_RETURN, "1", "2", true, "请完整填写退货单据信息！"},
    };
    for (const Case& c : cases) {
        EntryDocumentInput in = input(c.type, QStringLiteral("BAD1"), "13000010", c.quantity, c.price, "B1");
        // The partner is filled in for every type, so that the cases without lines fail for the
        // missing lines and not for a missing receiver.
        in.partnerCode = QStringLiteral("5001");
        in.receiverKind = RECEIVER_PARTNER;
        if (c.noLines)
            in.lines.clear();
        const EntrySaveOutcome outcome = SaveEntryDocument(conn, in);
        EXPECT_FALSE(outcome.saved) << c.name;
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(documents(QStringLiteral("BAD1")), 0) << c.name;
    }
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"B1:10@2"}));
    // 1e15 is beyond what the fixed-point type holds at all: refused as well.
    EntryDocumentInput huge = input(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("BAD2"), "13000010", "1e15", "1");
    const EntrySaveOutcome refused = SaveEntryDocument(conn, huge);
    EXPECT_FALSE(refused.saved);
    // Only the start of the text is compared; the reason that follows it is left open here.
    EXPECT_TRUE(refused.message.startsWith(QStringLiteral("保存采购商品信息'商品10'出错！")));
    EXPECT_EQ(documents(QStringLiteral("BAD2")), 0);
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"B1:10@2"}));
}

// A save that fails for a reason the user can act on says it after the
// window's own text: a text holding NUL, by its field (the document's 备注
// or 发票号, a line's 摘要), goods deleted before the save, a receipt taking its batch
// beyond the stored range. Nothing is written.
TEST_P(EntrySaveTest, FailuresNameTheirReason)
{
    // The batch is filled to the brim: one more makes 100000000000, a quantity too large to store.
    stockIn("13000010", "B1", "99999999999", "1");
    const QString nul = QStringLiteral("甲") + QChar(0) + QStringLiteral("乙");
    const QString nulIn = QStringLiteral("\n%1中含有空字符(NUL),不能保存");
    struct Case {
        const char* name;
        std::function<void(EntryDocumentInput&)> change;
        QString message;
    };
    // The deleted goods are still called 商品10 in the text, because the change replaces the line's
    // 编号 and leaves its 名称. The last case aims the receipt at the full batch by giving B1 as the
    // invoice number: 99999999999 + 1 goes over the range.
    const Case cases[] = {
        {"备注", [&](EntryDocumentInput& in) { in.remark = nul; },
         QStringLiteral("保存库单信息出错！") + nulIn.arg(QStringLiteral("备注"))},
        {"发票号", [&](EntryDocumentInput& in) { in.invoiceNo = nul; },
         QStringLiteral("保存库单信息出错！") + nulIn.arg(QStringLiteral("发票号"))},
        {"摘要", [&](EntryDocumentInput& in) { in.lines[0].摘要 = nul; },
         QStringLiteral("保存采购商品信息'商品10'出错！") + nulIn.arg(QStringLiteral("摘要"))},
        {"goods deleted", [](EntryDocumentInput& in) { in.lines[0].编号 = QStringLiteral("13009999"); },
         QStringLiteral("保存采购商品信息'商品10'出错！\n该商品已被删除")},
        {"batch beyond the range", [](EntryDocumentInput& in) { in.invoiceNo = QStringLiteral("B1"); },
         QStringLiteral("更新商品信息库存信息出错:商品10\n库存数量超出范围")},
    };
    for (const Case& c : cases) {
        EntryDocumentInput in = input(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("BAD1"), "13000010", "1", "1");
        in.partnerCode = QStringLiteral("5001");
        // Applied last, so the change spoils a document that is complete without it.
        c.change(in);
        const EntrySaveOutcome outcome = SaveEntryDocument(conn, in);
        EXPECT_FALSE(outcome.saved) << c.name;
        EXPECT_EQ(outcome.message, c.message) << c.name;
        EXPECT_EQ(documents(QStringLiteral("BAD1")), 0) << c.name;
    }
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"B1:99999999999@1"}));
}

// Rows empty in every cell are passed over; a row that holds something but
// no name refuses the save, where it used to end the rows saved silently.
TEST_P(EntrySaveTest, BlankRowsArePassedOverAndRowsWithoutANameRefused)
{
    EntryDocumentInput in = input(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("CGD1"), "13000010", "1", "1");
    EntryLineInput nameless = in.lines[0];
    // A plain space and an ideographic one: a name of nothing but blanks counts as empty, while
    // the row's other cells still hold something.
    nameless.名称 = QStringLiteral(" \u3000");
    EntryLineInput third = in.lines[0];
    third.编号 = QStringLiteral("13000011");
    in.lines.push_back(in.lines[0]);
    in.lines[1].编号 = QStringLiteral("13000012");
    in.lines.push_back(nameless);
    in.lines.push_back(third);
    const EntrySaveOutcome refused = SaveEntryDocument(conn, in);
    EXPECT_FALSE(refused.saved);
    // Rows are counted from 1 in the order given, so the nameless row at index 2 is reported as
    // the third. The two good rows before it are not written either.
    EXPECT_EQ(refused.message, QStringLiteral("第3行物品名称为空！"));
    EXPECT_EQ(documents(QStringLiteral("CGD1")), 0);
    EXPECT_TRUE(column(QStringLiteral("SELECT 商品编号 FROM 库房明细")).isEmpty());

    // A single space in one cell does not make the row count as filled.
    in.lines[2] = EntryLineInput{QStringLiteral(" "), QString(), QString(), QString(), QString(), QString()};
    ASSERT_TRUE(SaveEntryDocument(conn, in).saved);
    // 13000011 stands behind the blank row; finding it proves that the blank row is skipped and
    // does not end the list.
    EXPECT_EQ(column(QStringLiteral("SELECT 商品编号 FROM 库房明细 ORDER BY ID")),
              Texts({"13000010", "13000012", "13000011"}));
}

// Types 1 and 2 need both a method and a partner, 9 and 12 need a receiver, and 7, 8 and 11 pass
// without either. Both "-1" and an empty text stand for no choice.
TEST_P(EntrySaveTest, IncompleteDocumentsAreRefusedByType)
{
    struct Case {
        const char* name;
        int type;
        const char* method;
        const char* partner;
        bool complete;
    };
    const Case cases[] = {
        {"other receipt without supplier", 1, "21", "-1", false},
        {"other receipt without method", 1, "-1", "5001", false},
        {"other receipt", 1, "21", "5001", true},
        {"purchase receipt without supplier", 7, "-1", "", true},
        {"sales return without returner", 8, "-1", "", true},
        {"production receipt", 11, "-1", "", true},
        {"other issue without receiver", 2, "11", "", false},
        {"other issue without method", 2, "-1", "5001", false},
        {"sales issue without receiver", 9, "-1", "", false},
        {"purchase return", 10, "-1", "5001", true},
        {"material issue without receiver", 12, "-1", "", false},
    };
    for (const Case& c : cases) {
        EntryDocumentInput in = input(c.type, QStringLiteral("X1"), "13000010", "1", "1");
        in.methodCode = QString::fromUtf8(c.method);
        in.partnerCode = QString::fromUtf8(c.partner);
        EXPECT_EQ(EntryDocumentComplete(in), c.complete) << c.name;
    }
    EntryDocumentInput in = input(DOC_TYPE_PURCHASE_RECEIPT, QStringLiteral("X1"), "13000010", "1", "1");
    // A purchase receipt needs no method and no partner, so the missing warehouse is the one thing
    // that can refuse it.
    in.warehouse = QStringLiteral("-1");
    EXPECT_FALSE(EntryDocumentComplete(in));
}

// Two connections each try to issue the full 5 of one batch. One must win and the other must be
// told of the shortage; were the stock checked and reduced in separate steps, both could pass.
TEST_P(EntrySaveTest, TwoClientsOnTheLastStock)
{
    stockIn("13000010", "B1", "5", "2");
    // Sized beforehand so that each client writes to its own element and the two need no lock
    // between them.
    std::vector<EntrySaveOutcome> outcomes(2);
    atOnce(2, [&](Connection& own, int client) {
        EntryDocumentInput in = input(DOC_TYPE_SALES_ISSUE, QStringLiteral("XSD%1").arg(client), "13000010", "5", "2", "B1");
        in.partnerCode = QStringLiteral("5001");
        in.receiverKind = RECEIVER_PARTNER;
        outcomes[static_cast<size_t>(client)] = SaveEntryDocument(own, in);
    });
    // Exactly one save went through; the index of the refused one follows from it. This has to be
    // fatal, as the checks below make no sense otherwise.
    ASSERT_NE(outcomes[0].saved, outcomes[1].saved);
    const int late = outcomes[0].saved ? 1 : 0;
    EXPECT_EQ(outcomes[static_cast<size_t>(late)].message, QStringLiteral("商品10:B1库存不足!"));
    EXPECT_EQ(documents(QStringLiteral("XSD%1").arg(late)), 0);
    // The emptied batch keeps its row, with quantity 0 and its price.
    EXPECT_EQ(stockOf(QStringLiteral("13000010")), Texts({"B1:0@2"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// TEST_P bodies run only for the parameters instantiated here, so a suite without this line would
// run nothing.
SK_INSTANTIATE_BACKENDS(EntrySaveTest);
