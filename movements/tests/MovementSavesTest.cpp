/*
 * Runs the save and approval functions for transfers, pickups, assemblies, damage reports and
 * requisitions against a database, then reads messages, tables and stock back to prove what was or
 * was not written. Most tests first receive stock through the fixture, optionally bind an approval
 * flow, then save with headers and lines built as text. Where one rule holds for several
 * documents, a table of lambdas gives the save functions a common signature and a loop feeds them
 * the same input. Refusals are checked twice, by the exact text shown to the user and by unchanged
 * row counts and batch quantities. A bound flow must be in place before the save, because the save
 * decides there whether the document waits or posts at once.
 */
#include <functional>

#include "movements/AssemblySave.h"
#include "movements/DamageSave.h"
#include "movements/MovementApproval.h"
#include "movements/RequisitionSave.h"
#include "movements/TransferSave.h"
#include "movements/tests/MovementsFixture.h"
#include "platform/db/StoredProcedures.h"
#include "stock/DocumentTypes.h"
#include "stock/StockPosting.h"

// Covers what the save functions store, refuse and roll back; approval appears here only where it
// shows what a saved assembly posts.
class MovementSavesTest : public MovementsTest {
protected:
    // Gives the row count as text, ready to compare with the other text results. The table name is
    // spliced into the SQL because an identifier cannot be a bound parameter, so pass literals
    // only.
    QString count(const char* table)
    {
        return column(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(table))).value(0);
    }
};

// Numbers are read before anything is written, the same way on both
// backends: SQLite would otherwise store "abc", and a negative outgoing
// quantity would be stored positive while stock moves out.
TEST_P(MovementSavesTest, BadNumbersAreRefusedBeforeAnythingIsWritten)
{
    // This one receipt accounts for the single header, single line and batch of 10 that must still
    // be all there is at the end.
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    using Save = std::function<MovementOutcome(const std::vector<MovementLine>&)>;
    // The refused saves all share the number X1, which works because none of them is expected to
    // store it.
    const MovementHeader h = header(QStringLiteral("X1"));
    // A valid product line for the case that varies the materials. The lambdas below capture it by
    // reference, so it has to outlive the table.
    const std::vector<MovementLine> product{line(11, "1")};
    // Each entry pairs a save with the text that precedes a reason found in one of its lines.
    // Assembly appears twice because materials and products have different prefixes. The product
    // case uses a material quantity of 0, so item 12, which was never received, does not cause a
    // shortage of its own.
    const struct {
        const char* document;
        Save save;
        const char* lineFailed;
    } saves[] = {
        {"transfer", [&](const auto& l) { return SaveTransferDocument(conn, DOC_TYPE_TRANSFER, h, l); },
         "保存出库商品信息'商品10'出错！"},
        {"pickup", [&](const auto& l) { return SaveTransferDocument(conn, DOC_TYPE_PICKUP, h, l); },
         "保存出库商品信息'商品10'出错！"},
        {"assembly material", [&](const auto& l) { return SaveAssemblyDocument(conn, h, l, product); },
         "提取材料商品信息'商品10'出错！"},
        {"assembly product", [&](const auto& l) { return SaveAssemblyDocument(conn, h, {line(12, "0")}, l); },
         "保存产出商品信息'商品10'出错！"},
        {"damage", [&](const auto& l) { return SaveDamageDocument(conn, h, l, QString(), QString()); },
         "保存出库商品信息'商品10'出错！"},
    };
    // In each call a good line for item 13 comes first and the bad one second. A save that checked
    // and wrote line by line would already have stored the first line when it met the second.
    for (const auto& s : saves) {
        SCOPED_TRACE(s.document);
        // A negative value is reported with the item's name alone, without the document's own
        // prefix that the other reasons carry.
        EXPECT_EQ(s.save({line(13, "1"), line(10, "-2")}).message, QStringLiteral("商品10:数量不能为负数!"));
        const QString lineFailed = QString::fromUtf8(s.lineFailed);
        // The third argument of line() is the price, so this refusal names 单价 while the next one
        // names 数量.
        EXPECT_EQ(s.save({line(13, "1"), line(10, "1", "abc")}).message, lineFailed + QStringLiteral("单价不是数字"));
        EXPECT_EQ(s.save({line(13, "1"), line(10, "1x")}).message, lineFailed + QStringLiteral("数量不是数字"));
        // Exponent notation is read as a number, so 1e20 is out of range and not "no number". The
        // plain digits of the next case, 10 to the 11th, exceed the limit too.
        EXPECT_EQ(s.save({line(13, "1"), line(10, "1e20")}).message, lineFailed + QStringLiteral("数量超出范围"));
        EXPECT_EQ(s.save({line(13, "1"), line(10, "100000000000")}).message,
                  lineFailed + QStringLiteral("数量超出范围"));
        EXPECT_EQ(s.save({line(13, "1"), line(10, "1", "-3")}).message, QStringLiteral("商品10:单价不能为负数!"));
        // Never rounded to 0 (or anything else) without a word.
        EXPECT_EQ(s.save({line(13, "1"), line(10, "0.00004999")}).message, lineFailed + QStringLiteral("数量最多4位小数"));
        // As a double, 1e-9999 underflows to exactly 0, so a check made after such a conversion
        // would find nothing wrong. The refusal has to come from the written digits and exponent.
        EXPECT_EQ(s.save({line(13, "1"), line(10, "1e-9999")}).message, lineFailed + QStringLiteral("数量最多4位小数"));
        EXPECT_EQ(s.save({line(13, "1"), line(10, "1", "0.00001")}).message, lineFailed + QStringLiteral("单价最多4位小数"));
    }
    // Requisitions are run apart from the table: they also take an applicant, and a shorter set of
    // bad values is tried on them.
    const auto request = [&](const std::vector<MovementLine>& l) {
        return SaveRequisitionDocument(conn, h, QStringLiteral("1000002"), l).message;
    };
    EXPECT_EQ(request({line(13, "1"), line(10, "abc")}), QStringLiteral("提交申领商品信息'商品10'出错！数量不是数字"));
    EXPECT_EQ(request({line(13, "1"), line(10, "0.00004999")}), QStringLiteral("提交申领商品信息'商品10'出错！数量最多4位小数"));
    // This price is both negative and too large, and the range message wins. The next case, -0.5,
    // is within range and so gets the message about the sign.
    EXPECT_EQ(request({line(13, "1"), line(10, "1", "-100000000000")}),
              QStringLiteral("提交申领商品信息'商品10'出错！单价超出范围"));
    EXPECT_EQ(request({line(13, "1"), line(10, "1", "-0.5")}), QStringLiteral("商品10:单价不能为负数!"));
    EXPECT_EQ(count("库单信息"), QStringLiteral("1"));  // the receipt behind the stock
    EXPECT_EQ(count("库房明细"), QStringLiteral("1"));
    EXPECT_EQ(count("申领单据"), QStringLiteral("0"));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:10"}));
}

// A NUL in the remark or in a line's 摘要 is refused by the field on every
// save, the same on both backends, and nothing is written.
TEST_P(MovementSavesTest, TextsHoldingNulAreRefusedWithTheReason)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    // The NUL is joined in as a QChar because a QString keeps its length and can hold one in the
    // middle, whereas a text read as a C string would end at it.
    const QString nul = QStringLiteral("甲") + QChar(0) + QStringLiteral("乙");
    // The reason starts on a new line below the prefix, and %1 takes the name of the field that
    // holds the NUL.
    const QString nulIn = QStringLiteral("\n%1中含有空字符(NUL),不能保存");
    using Save = std::function<MovementOutcome(const MovementHeader&, const std::vector<MovementLine>&)>;
    const std::vector<MovementLine> product{line(11, "1")};
    // Two prefixes per document, since the remark belongs to the header and 摘要 to a line, and the
    // message must say which of them failed.
    const struct {
        const char* document;
        Save save;
        const char* headerFailed;
        const char* lineFailed;
    } saves[] = {
        {"transfer", [&](const auto& h, const auto& l) { return SaveTransferDocument(conn, DOC_TYPE_TRANSFER, h, l); },
         "保存调拨单据信息出错！", "保存出库商品信息'商品10'出错！"},
        {"pickup", [&](const auto& h, const auto& l) { return SaveTransferDocument(conn, DOC_TYPE_PICKUP, h, l); },
         "保存领货单据信息出错！", "保存出库商品信息'商品10'出错！"},
        {"assembly", [&](const auto& h, const auto& l) { return SaveAssemblyDocument(conn, h, l, product); },
         "保存库单信息出错！", "提取材料商品信息'商品10'出错！"},
        {"damage", [&](const auto& h, const auto& l) { return SaveDamageDocument(conn, h, l, QString(), QString()); },
         "保存库单信息出错！", "保存出库商品信息'商品10'出错！"},
        {"requisition",
         [&](const auto& h, const auto& l) { return SaveRequisitionDocument(conn, h, QStringLiteral("1000002"), l); },
         "保存库单信息出错！", "提交申领商品信息'商品10'出错！"},
    };
    for (const auto& s : saves) {
        SCOPED_TRACE(s.document);
        // The header is built anew for each document. The remark set further down would otherwise
        // carry over and fail the next document's line check for the wrong reason.
        MovementHeader h = header(QStringLiteral("X1"));
        MovementLine remarked = line(10, "1");
        remarked.摘要 = nul;
        EXPECT_EQ(s.save(h, {line(13, "1"), remarked}).message,
                  QString::fromUtf8(s.lineFailed) + nulIn.arg(QStringLiteral("摘要")));
        // Set only after the first save, so that each of the two saves has exactly one bad text:
        // first a line under a clean header, then a header over a clean line.
        h.备注 = nul;
        EXPECT_EQ(s.save(h, {line(10, "1")}).message, QString::fromUtf8(s.headerFailed) + nulIn.arg(QStringLiteral("备注")));
    }
    EXPECT_EQ(count("库单信息"), QStringLiteral("1"));  // the receipt behind the stock
    EXPECT_EQ(count("库房明细"), QStringLiteral("1"));
    EXPECT_EQ(count("申领单据"), QStringLiteral("0"));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:10"}));
}

// A window opened before the administrator took the right or the log-in
// away stores nothing, and the message says why.
TEST_P(MovementSavesTest, SavesOfAUserWhoMayNoLongerActStoreNothing)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    using Save = std::function<MovementOutcome(const MovementHeader&, const std::vector<MovementLine>&)>;
    const std::vector<MovementLine> product{line(11, "1")};
    // Each document has its own right, given here as the text that goes into both the acting user
    // and the 权限 column.
    const struct {
        const char* document;
        const char* right;
        Save save;
        const char* headerFailed;
    } saves[] = {
        {"transfer", "33", [&](const auto& h, const auto& l) { return SaveTransferDocument(conn, DOC_TYPE_TRANSFER, h, l); },
         "保存调拨单据信息出错！"},
        {"pickup", "48", [&](const auto& h, const auto& l) { return SaveTransferDocument(conn, DOC_TYPE_PICKUP, h, l); },
         "保存领货单据信息出错！"},
        {"assembly", "32", [&](const auto& h, const auto& l) { return SaveAssemblyDocument(conn, h, l, product); },
         "保存库单信息出错！"},
        {"damage", "49", [&](const auto& h, const auto& l) { return SaveDamageDocument(conn, h, l, QString(), QString()); },
         "保存库单信息出错！"},
        {"requisition", "47",
         [&](const auto& h, const auto& l) { return SaveRequisitionDocument(conn, h, QStringLiteral("1000002"), l); },
         "保存库单信息出错！"},
    };
    for (const auto& s : saves) {
        SCOPED_TRACE(s.document);
        MovementHeader h = header(QStringLiteral("X1"));
        h.收货仓编号 = QStringLiteral("2");
        // The acting user names the employee and the right the save needs. The save must compare
        // them with the employee's row as it stands now, which the updates below change between
        // calls.
        h.acting = ActingUser{QStringLiteral("1000002"), QString::fromUtf8(s.right)};
        // The log-in stays allowed and the only right left is 27, which no document in the table
        // uses, so the refusal can only be about the right.
        exec(QStringLiteral("UPDATE 员工信息 SET 权限 = '27', 允许登录 = 1 WHERE 编号 = '1000002'"));
        EXPECT_EQ(s.save(h, {line(10, "1")}).message, QString::fromUtf8(s.headerFailed) + u'\n' + kRightRefusedText);
        // The reverse case: the right is granted again and the log-in taken away, which must give
        // the other text. Both updates set both columns, so nothing is left over for the next
        // document.
        exec(QStringLiteral("UPDATE 员工信息 SET 权限 = ?, 允许登录 = 0 WHERE 编号 = '1000002'"), {QString::fromUtf8(s.right)});
        EXPECT_EQ(s.save(h, {line(10, "1")}).message, QString::fromUtf8(s.headerFailed) + u'\n' + kLoginWithdrawnText);
    }
    EXPECT_EQ(count("库单信息"), QStringLiteral("1"));  // the receipt behind the stock
    EXPECT_EQ(count("库房明细"), QStringLiteral("1"));
    EXPECT_EQ(count("申领单据"), QStringLiteral("0"));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:10"}));
}

// Materials are stored as negative quantities and products as positive ones, all in the same line
// table under the assembly's number. With no flow bound, the save posts the stock itself.
TEST_P(MovementSavesTest, AssemblyTakesMaterialsOutOfTheirBatchesAndProductsIntoTheEmptyBatch)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    receiveStock(QStringLiteral("13000011"), QStringLiteral("P2"), "10");
    MovementHeader h = header(QStringLiteral("ZCD1"));
    // The arguments of line() are item, quantity, price and batch, and the batch is P1 when left
    // out. The last product leaves it out as well, yet its stored batch is NULL: products do not
    // keep the batch they come with.
    const MovementOutcome r = SaveAssemblyDocument(
        conn, h, {line(10, "2", "3"), line(11, "1", "", "P2")}, {line(12, "1", "9", ""), line(13, "", "")});
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("商品装拆成功！"));
    // Products keep an empty remark as empty text, the header its empty texts.
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号, 数量, 单价, 发票号, 摘要 FROM 库房明细 WHERE 单据编号 = 'ZCD1' ORDER BY ID")),
              Texts({"13000010|-2|3|P1|NULL", "13000011|-1|0|P2|NULL", "13000012|1|9|NULL|", "13000013|0|0|NULL|"}));
    // An assembly has no receiving store, so that column is NULL, while the empty remark and
    // approver are stored as empty text.
    EXPECT_EQ(rows(QStringLiteral("SELECT 方式, 状态, 收货仓编号, 备注, 审核人 FROM 库单信息 WHERE 编号 = 'ZCD1'")),
              Texts({"拆装单|1|NULL||"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:8"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000011")), Texts({"P2:9"}));
    // Nothing stands before the colon because the product went into the batch with the empty name.
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000012")), Texts({":1"}));
    // The product without a quantity is stored as a line of 0 but leaves no stock entry behind.
    EXPECT_TRUE(quantitiesOf(QStringLiteral("13000013")).isEmpty());
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// The approval posts the stored lines, not the names the review shows:
// a material whose goods was renamed to nothing still leaves stock.
TEST_P(MovementSavesTest, AssemblyApprovalPostsMaterialsWhoseNameWasBlanked)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    // One step only, so the single approval below is also the last one and posts the stock.
    bindFlow(DOC_TYPE_ASSEMBLY, {"{1000001$}"});
    const MovementOutcome saved =
        SaveAssemblyDocument(conn, header(QStringLiteral("ZCD1")), {line(10, "4")}, {line(12, "1", "1", "")});
    ASSERT_TRUE(saved.done) << saved.message.toStdString();
    EXPECT_EQ(saved.message, QStringLiteral("商品装拆信息保存成功,请等待审核！"));
    // Pending after the save, with the batch still at 10: the 4 are taken only by the approval.
    EXPECT_EQ(state(QStringLiteral("ZCD1")), DOC_STATUS_PENDING);
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:10"}));
    // The rename has to fall between save and approval, since a blank name at saving time would be
    // a different case.
    exec(QStringLiteral("UPDATE 商品信息 SET 名称 = '' WHERE 编号 = '13000010'"));

    const MovementOutcome r = ApproveMovementDocument(conn, DOC_TYPE_ASSEMBLY, QStringLiteral("ZCD1"), person(1));
    EXPECT_EQ(r.message, QStringLiteral("更新库存信息成功！"));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:6"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000012")), Texts({":1"}));
    EXPECT_EQ(logEvents(), Texts({"审核装拆单据:ZCD1"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// The first two materials are covered and the third asks for 2 where 1 is in stock. The failure
// comes late on purpose, so that lines already handled have to be undone. Unlike the damage
// report's text, this shortage message names no batch.
TEST_P(MovementSavesTest, ShortMaterialRollsTheAssemblyBack)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "1");
    receiveStock(QStringLiteral("13000011"), QStringLiteral("P1"), "1");
    receiveStock(QStringLiteral("13000012"), QStringLiteral("P1"), "1");
    const MovementOutcome r = SaveAssemblyDocument(conn, header(QStringLiteral("ZCD1")),
                                                   {line(10, "1"), line(11, "1"), line(12, "2")}, {line(13, "1")});
    EXPECT_EQ(r.message, QStringLiteral("商品12:库存不足!"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库房明细 WHERE 单据编号 = 'ZCD1'")), Texts({"0"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:1"}));
    EXPECT_TRUE(quantitiesOf(QStringLiteral("13000013")).isEmpty());
}

// A bound flow does not hold a damage report back.
TEST_P(MovementSavesTest, DamageIsAlwaysEffectiveAndPosted)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    bindFlow(DOC_TYPE_DAMAGE, {"{1000001$}"});
    // The last two arguments are the cash and the on-account amount. Empty cash is stored as 0,
    // and the 6 on account equals the line's 3 at a price of 2.
    const MovementOutcome r = SaveDamageDocument(conn, header(QStringLiteral("BSD1")), {line(10, "3", "2")},
                                                 QString(), QStringLiteral("6"));
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("出库单据保存成功！"));
    // Status 1 and a NULL flow show that the bound flow was not even recorded on the document.
    EXPECT_EQ(rows(QStringLiteral("SELECT 方式, 状态, 现付金额, 记账, 流程 FROM 库单信息 WHERE 编号 = 'BSD1'")),
              Texts({"报损|1|0|6|NULL"}));
    EXPECT_EQ(storedLines(QStringLiteral("BSD1")), Texts({"1|-3|P1"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:7"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// The header amounts are read as the cells are: what is no number is
// refused by its name before anything is written, never stored as 0.
TEST_P(MovementSavesTest, DamageHeaderAmountsThatAreNoNumberAreRefusedByName)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    // "12abc" guards against a reader that stops at the first letter and stores 12. In the last
    // case the empty cash is accepted, which lets the on-account amount be reached and refused.
    const struct {
        const char* cash;
        const char* onAccount;
        const char* message;
    } cases[] = {
        {"abc", "6", "现金付款不是数字"},
        {"12abc", "6", "现金付款不是数字"},
        {"", "1e20", "记账超出范围"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // BSD1 can be used again for each case and for the good save afterwards because a refused
        // save leaves no header behind.
        const MovementOutcome r = SaveDamageDocument(conn, header(QStringLiteral("BSD1")), {line(10, "3", "2")},
                                                     QString::fromUtf8(c.cash), QString::fromUtf8(c.onAccount));
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库单信息 WHERE 编号 = 'BSD1'")), Texts({"0"}));
        EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:10"}));
    }
    // A comma between thousands is accepted and "1,000" is stored as 1000. A header amount may
    // also be negative, unlike a line's price: 1000 and -994 again add up to the 6 of the line.
    const MovementOutcome r = SaveDamageDocument(conn, header(QStringLiteral("BSD1")), {line(10, "3", "2")},
                                                 QStringLiteral("1,000"), QStringLiteral("-994"));
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 现付金额, 记账 FROM 库单信息 WHERE 编号 = 'BSD1'")), Texts({"1000|-994"}));
}

// Each report alone fits into the batch of 5, but two times 4 is 8. Whichever comes second must
// see the stock the first one left, 1, and be refused.
TEST_P(MovementSavesTest, TwoDamageReportsCannotOverdrawABatch)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "5");
    // Each call works on the connection it is handed, not on the fixture's conn, so the two saves
    // compete as two users would.
    const QStringList messages = messagesAtOnce([&](Connection& own, int i) {
        return SaveDamageDocument(own, header(QStringLiteral("BSD%1").arg(i)), {line(10, "4")}, QString(), QString());
    });
    EXPECT_EQ(messages, Texts({"出库单据保存成功！", "商品10:P1库存不足!"}));
    // Counted by type and not by number, because either BSD0 or BSD1 may be the one that was
    // stored.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库单信息 WHERE 单据类型 = 14")), Texts({"1"}));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库房明细 WHERE 单据类型 = 14")), Texts({"1"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:1"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

TEST_P(MovementSavesTest, RequisitionWritesItsOwnTablesAndNoStock)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "5");
    MovementHeader h = header(QStringLiteral("SLD1"));
    h.备注 = QStringLiteral("急用");
    // The applicant is passed apart from the header: the header's 1000002 is stored as 经手人 and
    // 1000003 as 申请人.
    const MovementOutcome r = SaveRequisitionDocument(conn, h, RequisitionApplicant(QStringLiteral("1000003")),
                                                      {line(10, "2", "1.5"), line(11, "", "")});
    ASSERT_TRUE(r.done) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("申领单据提交成功！"));
    EXPECT_EQ(rows(QStringLiteral("SELECT 经手人, 申请人, 用户时间, 单据类型, 备注, 状态 FROM 申领单据")),
              Texts({"1000002|1000003|2026-12-17|4|急用|0"}));
    // Empty cells stay NULL here, where an assembly product stores 0 for them. The batch of the
    // lines is not stored either.
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号, 数量, 单价, 状态, 单据类型, 发票号 FROM 申领明细 ORDER BY ID")),
              Texts({"13000010|2|1.5|0|4|NULL", "13000011|NULL|NULL|0|4|NULL"}));
    // Only the presence of the operation date is checked, not its value.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 申领明细 WHERE 操作日期 IS NULL")), Texts({"0"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:5"}));
    // A text that is no employee number becomes "0" and is not refused.
    EXPECT_EQ(RequisitionApplicant(QStringLiteral("abc")), QStringLiteral("0"));
}

// A document held for approval keeps the flow it waits in and leaves the
// stock alone until its last step.
TEST_P(MovementSavesTest, WaitingDocumentsKeepTheirFlowAndLeaveStockAlone)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    using Save = std::function<MovementOutcome(const MovementHeader&)>;
    const std::vector<MovementLine> lines{line(10, "4")};
    // Each document asks for 4, which makes 12 out of a batch of 10. All three saves still
    // succeed, because a waiting document takes nothing yet.
    const struct {
        int type;
        const char* number;
        Save save;
        const char* saved;
    } saves[] = {
        {DOC_TYPE_TRANSFER, "DBD1", [&](const auto& h) { return SaveTransferDocument(conn, DOC_TYPE_TRANSFER, h, lines); },
         "调拨单据保存成功！"},
        {DOC_TYPE_PICKUP, "LHD1", [&](const auto& h) { return SaveTransferDocument(conn, DOC_TYPE_PICKUP, h, lines); },
         "领货单据保存成功！"},
        {DOC_TYPE_ASSEMBLY, "ZCD1", [&](const auto& h) { return SaveAssemblyDocument(conn, h, lines, {line(12, "1")}); },
         "商品装拆信息保存成功,请等待审核！"},
    };
    for (const auto& s : saves) {
        SCOPED_TRACE(s.number);
        // Two steps are bound, but the document records only the first, the one it is waiting for.
        bindFlow(s.type, {"{1000001$}", "{1000003$}"});
        const MovementOutcome r = s.save(header(QString::fromUtf8(s.number)));
        ASSERT_TRUE(r.done) << r.message.toStdString();
        // A waiting save counts as done but not as effective, so callers must not take done to
        // mean that stock has moved.
        EXPECT_FALSE(r.effective);
        EXPECT_EQ(r.message, QString::fromUtf8(s.saved));
        // The flow type is the document's date followed by the type padded to three digits; a type
        // of 4 would give 20261217004.
        EXPECT_EQ(rows(QStringLiteral("SELECT 状态, 流程, 流程类型 FROM 库单信息 WHERE 编号 = ?"),
                       {QString::fromUtf8(s.number)}),
                  QStringList{QStringLiteral("0|{1000001$}|20261217%1").arg(s.type, 3, 10, QLatin1Char('0'))});
    }
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:10"}));
    // The second store is checked too, since a transfer or pickup that posted early would show up
    // there.
    EXPECT_TRUE(quantitiesOf(QStringLiteral("13000010"), QStringLiteral("2")).isEmpty());
    EXPECT_TRUE(quantitiesOf(QStringLiteral("13000012")).isEmpty());
}

// A row with something in it but no name refuses the save, where it used
// to end its line set and drop the rows after it; a row empty in every
// cell is passed over.
TEST_P(MovementSavesTest, UnnamedRowRefusesTheSaveAndBlankRowsArePassedOver)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    receiveStock(QStringLiteral("13000011"), QStringLiteral("P1"), "10");
    // Only the name is blanked, with a space and a full-width space, so the row still has a
    // quantity. Both kinds of space have to count as empty.
    MovementLine unnamed = line(14, "1");
    unnamed.名称 = QStringLiteral(" \u3000");
    // One cell holds a space and the others nothing, so a row counts as blank after trimming and
    // not only when its cells are null.
    const MovementLine blank{QStringLiteral(" "), QString(), QString(), QString(), QString(), QString()};
    using Save = std::function<MovementOutcome(const std::vector<MovementLine>&)>;
    const MovementHeader h = header(QStringLiteral("X1"));
    const struct {
        const char* document;
        Save save;
    } saves[] = {
        {"transfer", [&](const auto& l) { return SaveTransferDocument(conn, DOC_TYPE_TRANSFER, h, l); }},
        {"pickup", [&](const auto& l) { return SaveTransferDocument(conn, DOC_TYPE_PICKUP, h, l); }},
        {"assembly material", [&](const auto& l) { return SaveAssemblyDocument(conn, h, l, {line(12, "1")}); }},
        {"assembly product", [&](const auto& l) { return SaveAssemblyDocument(conn, h, {line(10, "1")}, l); }},
        {"damage", [&](const auto& l) { return SaveDamageDocument(conn, h, l, QString(), QString()); }},
        {"requisition", [&](const auto& l) { return SaveRequisitionDocument(conn, h, QStringLiteral("1000002"), l); }},
    };
    for (const auto& s : saves) {
        SCOPED_TRACE(s.document);
        // The unnamed row is reported as row 3: counting starts at 1 and includes the blank row
        // before it, so the number matches the rows as they were handed over.
        const MovementOutcome refused = s.save({line(11, "1"), blank, unnamed, line(10, "1")});
        EXPECT_FALSE(refused.done);
        EXPECT_EQ(refused.message, QStringLiteral("第3行物品名称为空！"));
        EXPECT_EQ(count("库单信息"), QStringLiteral("2"));  // the receipts behind the stock
        EXPECT_EQ(count("申领单据"), QStringLiteral("0"));
    }
    // Blank rows sit in the middle of both sets. All four named lines must be stored, which shows
    // that a blank row does not end its set.
    ASSERT_TRUE(SaveAssemblyDocument(conn, header(QStringLiteral("ZCD1")), {line(10, "1"), blank, line(11, "1")},
                                     {line(12, "1"), blank, line(13, "1")})
                    .done);
    EXPECT_EQ(rows(QStringLiteral("SELECT 商品编号, 数量 FROM 库房明细 WHERE 单据编号 = 'ZCD1' ORDER BY ID")),
              Texts({"13000010|-1", "13000011|-1", "13000012|1", "13000013|1"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:9"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000011")), Texts({"P1:9"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// The third line of a damage report is short: the two before it are undone.
TEST_P(MovementSavesTest, ShortThirdDamageLineLeavesNothing)
{
    for (int n : {10, 11, 12})
        receiveStock(QStringLiteral("130000%1").arg(n), QStringLiteral("P1"), "5");
    // Item 12 needs 6 and has 5, while items 10 and 11 would each go through alone. Header, lines
    // and the stock of the first two must all be as before.
    const MovementOutcome r = SaveDamageDocument(conn, header(QStringLiteral("BSD1")),
                                                 {line(10, "1"), line(11, "2"), line(12, "6")}, QString(), QString());
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, QStringLiteral("商品12:P1库存不足!"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库单信息 WHERE 编号 = 'BSD1'")), Texts({"0"}));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 库房明细 WHERE 单据编号 = 'BSD1'")), Texts({"0"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:5"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000011")), Texts({"P1:5"}));
}

// Covers approving pickups after a successful save: step order, the final posting, and failure or
// competition at the last step.
class PickupApprovalTest : public MovementsTest {
protected:
    // Takes the place of the approval procedure and returns 7, a result the caller answers with
    // its general error text. The parameters after the connection follow the order of the names
    // given at registration: the type as a number, then four texts. It is static so that it can be
    // passed as a plain function pointer.
    static std::optional<int> unknownResult(Connection&, int, const QString&, const QString&, const QString&,
                                            const QString&)
    {
        return 7;
    }
};

// A pickup is approved as a transfer is, and fails with the transfer's text.
TEST_P(PickupApprovalTest, FailedApprovalShowsTheTransfersText)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    bindFlow(DOC_TYPE_PICKUP, {"{1000001$}"});
    ASSERT_TRUE(SaveTransferDocument(conn, DOC_TYPE_PICKUP, header(QStringLiteral("LHD1")), {line(10, "1")}).done);
    RegisterProcedure(QStringLiteral("单据审批"), {"@单据类型", "@单据编号", "@员工编号", "@部门编号", "@职位名称"},
                      &unknownResult);
    // The text speaks of a 调拨单 although the document is a pickup, and the document keeps waiting.
    EXPECT_EQ(ApproveMovementDocument(conn, DOC_TYPE_PICKUP, QStringLiteral("LHD1"), person(1)).message,
              QStringLiteral("调拨单审核出错！请联系管理员"));
    EXPECT_EQ(state(QStringLiteral("LHD1")), DOC_STATUS_PENDING);
}

// Walks through a flow of two steps and tries each person both in and out of turn. Only the last
// step may move stock.
TEST_P(PickupApprovalTest, StepAlreadyDoneAndFinal)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    bindFlow(DOC_TYPE_PICKUP, {"{1000001$}", "{1000003$}"});
    ASSERT_TRUE(SaveTransferDocument(conn, DOC_TYPE_PICKUP, header(QStringLiteral("LHD1")), {line(10, "2.5")}).done);
    const QString no = QStringLiteral("LHD1");
    // Person 3 belongs to the second step, which is not open yet. Approving too early gets the
    // same text as approving twice.
    EXPECT_EQ(ApproveMovementDocument(conn, DOC_TYPE_PICKUP, no, person(3)).message,
              QStringLiteral("该单据已被审核，无需再审！"));
    EXPECT_EQ(ApproveMovementDocument(conn, DOC_TYPE_PICKUP, no, person(1)).message, QStringLiteral("审核完毕"));
    EXPECT_EQ(ApproveMovementDocument(conn, DOC_TYPE_PICKUP, no, person(1)).message,
              QStringLiteral("该单据已被审核，无需再审！"));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:10"}));
    // The last step takes 2.5 out of the 10 in the first store, leaving 7.5, and puts the same 2.5
    // into store 2 under the same batch.
    const MovementOutcome final = ApproveMovementDocument(conn, DOC_TYPE_PICKUP, no, person(3));
    EXPECT_EQ(final.message, QStringLiteral("更新库存信息成功！"));
    EXPECT_TRUE(final.done);
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:7.5"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010"), QStringLiteral("2")), Texts({"P1:2.5"}));
    // Four approvals were tried but two events are logged: refused attempts leave no trace in the
    // log.
    EXPECT_EQ(logEvents(), Texts({"审核领货单:LHD1", "审核领货单:LHD1"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// A waiting pickup reserves nothing. It asks for 8 of 10, the damage report then takes 5 at once,
// and the final step finds 5 where it needs 8. The approval must fail as a whole, with the status,
// the second store and the log as if it had not been tried.
TEST_P(PickupApprovalTest, ShortBatchAtTheFinalStepKeepsTheDocumentWaiting)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    bindFlow(DOC_TYPE_PICKUP, {"{1000001$}"});
    ASSERT_TRUE(SaveTransferDocument(conn, DOC_TYPE_PICKUP, header(QStringLiteral("LHD1")), {line(10, "8")}).done);
    ASSERT_TRUE(SaveDamageDocument(conn, header(QStringLiteral("BSD1")), {line(10, "5")}, QString(), QString()).done);
    const MovementOutcome r = ApproveMovementDocument(conn, DOC_TYPE_PICKUP, QStringLiteral("LHD1"), person(1));
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, QStringLiteral("商品10:P1库存不足!"));
    EXPECT_EQ(state(QStringLiteral("LHD1")), DOC_STATUS_PENDING);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 审批进度 WHERE 单据编号 = 'LHD1'")), Texts({"1"}));
    EXPECT_TRUE(quantitiesOf(QStringLiteral("13000010"), QStringLiteral("2")).isEmpty());
    EXPECT_TRUE(logEvents().isEmpty());
}

// The step names a position that both persons hold, so either may finish it. Posting twice would
// leave 2 and 8 in the stores, not the expected 6 and 4, and the one who comes second is told that
// the step is already done.
TEST_P(PickupApprovalTest, TwoApproversFinishingAtOnceMoveStockOnce)
{
    receiveStock(QStringLiteral("13000010"), QStringLiteral("P1"), "10");
    bindFlow(DOC_TYPE_PICKUP, {"{部门经理$}"});
    ASSERT_TRUE(SaveTransferDocument(conn, DOC_TYPE_PICKUP, header(QStringLiteral("LHD1")), {line(10, "4")}).done);
    const QStringList messages = messagesAtOnce([&](Connection& own, int i) {
        return ApproveMovementDocument(own, DOC_TYPE_PICKUP, QStringLiteral("LHD1"), person(i == 0 ? 1 : 3));
    });
    EXPECT_EQ(messages, Texts({"更新库存信息成功！", "该单据已被审核，无需再审！"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010")), Texts({"P1:6"}));
    EXPECT_EQ(quantitiesOf(QStringLiteral("13000010"), QStringLiteral("2")), Texts({"P1:4"}));
    EXPECT_TRUE(StockLedgerMismatches(conn).isEmpty());
}

// A parameterized suite runs only once it is instantiated, so a new fixture class in this style
// needs a line of its own here.
SK_INSTANTIATE_BACKENDS(MovementSavesTest);
SK_INSTANTIATE_BACKENDS(PickupApprovalTest);
