/*
 * Plays about a month of stock work through the same save and approval functions the program uses,
 * each step under the name of the employee who would do it. Receipts and issues come first, then
 * the purchase approvals, the warehouse movements and finally the stock counts, whose counted
 * figures rely on what the earlier documents left. Names are turned into codes through the maps of
 * the shared DemoCompany, which also takes the message of a failed step. A step checks whether its
 * document took effect or waits for approval, so a change in the approval flows can stop the whole
 * run.
 */
#include "attach/DemoCompany.h"

#include <vector>

#include "access/ApprovalFlows.h"
#include "core/SystemLog.h"
#include "movements/AssemblySave.h"
#include "movements/DamageSave.h"
#include "movements/DocumentReversal.h"
#include "movements/MovementApproval.h"
#include "movements/RequisitionSave.h"
#include "movements/Stocktaking.h"
#include "movements/StocktakingSave.h"
#include "movements/TransferSave.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/text/Decimal4.h"
#include "stock/DocumentTypes.h"
#include "stock/EntrySave.h"
#include "stock/EntryState.h"
#include "stock/ReviewDocuments.h"

namespace {

// A document line by goods name: the quantity and the batch it leaves
// (issues) or, for receipts, nothing (the document's invoice is the batch).
struct Line {
    const char* goods;
    const char* quantity;
    const char* batch = "";
};

// These names are keys of demo.goods and demo.prices, not plain goods names: the copy papers carry
// their size, as in 复印纸A4. Together the four lists cover the goods except 键鼠套装, which comes into
// stock through production and assembly instead.
const char* const kOffice[] = {"中性笔", "签字笔", "圆珠笔", "铅笔", "白板笔", "荧光笔", "修正带", "文件夹",
                               "档案盒", "长尾夹", "订书机", "订书钉", "复印纸A4", "复印纸A3", "彩色复印纸",
                               "牛皮纸信封", "笔记本", "便利贴", "软抄本"};
const char* const kSafety[] = {"劳保手套", "防割手套", "乳胶手套", "安全帽", "防护眼镜", "口罩", "拖把",
                               "扫把", "垃圾袋", "抹布", "洗手液", "消毒液", "纸巾"};
const char* const kElectronics[] = {"键盘", "鼠标", "显示器", "摄像头", "U盘", "移动硬盘", "固态硬盘",
                                    "读卡器", "光盘", "交换机", "无线路由器", "网线", "水晶头"};
const char* const kFood[] = {"矿泉水", "纯净水", "苏打水", "果汁", "绿茶", "红茶", "菊花茶",
                             "速溶咖啡", "苏打饼干", "夹心饼干", "蛋黄派", "坚果", "巧克力", "面包"};
// The sale of 显示器 and U盘 and the assembly of 键盘 and 鼠标 name this batch, since those goods entered
// 成品仓 under it.
const char* const kInvoice = "FP26001";  // the one purchase received as its own batch

// Gives each name the same quantity and no batch. The array length is deduced, so a list can grow
// without a change here.
template <size_t N>
std::vector<Line> allOf(const char* const (&names)[N], const char* quantity)
{
    std::vector<Line> lines;
    for (const char* name : names)
        lines.push_back({name, quantity});
    return lines;
}

// Keeps only references to the DemoCompany and its connection, so it must not outlive them. Its
// steps return false or an empty number on failure, and the callers stop at the first one.
class Documents {
public:
    explicit Documents(DemoCompany& demo) : m_demo(demo), m_c(demo.connection) {}
    bool run();

private:
    // Dates count back from demo.today, so the documents look recent whenever the demo is made.
    QDate daysAgo(int days) const { return m_demo.today.addDays(-days); }
    QString drawNumber(int type, const QDate& day);
    QString typeName(int type) const;

    // The saves of the entry windows, as `user` would make them; `expectWaiting`
    // says whether the document must wait for approval.
    struct Entry {
        // The tables below fill this struct by position. Partner, employee, method, invoice and
        // remark share one type, so swapping or inserting among them still compiles but puts text
        // in the wrong field; add new fields at the end.
        int type;
        const char* user;
        const char* warehouse;
        int daysAgo;
        std::vector<Line> lines;
        const char* partner = nullptr;   // supplier, customer or returner
        const char* employee = nullptr;  // receiver of an issue that goes to an employee
        const char* method = nullptr;    // other receipts and issues
        const char* invoice = "";
        const char* remark = "";
        bool expectWaiting = false;
    };
    QString save(const Entry& entry);
    // What the windows put into 记账 when nothing is paid in cash: the lines' amount.
    QString onAccountOf(const std::vector<Line>& lines);

    MovementHeader movementHeader(int type, const char* user, const char* warehouse, const char* to, int days);
    std::vector<MovementLine> movementLines(const std::vector<Line>& lines);

    bool approvePurchase(const QString& number, const char* approver, ApproveOutcome expected);
    bool reject(const QString& number, const char* approver);
    bool reverse(const QString& number, const char* user);
    bool approveMovement(int type, const QString& number, const char* approver);
    bool movement(const MovementOutcome& outcome, const QString& what, bool expectWaiting);

    bool receiptsAndIssues();
    bool purchaseFlow();
    bool movements();
    bool stocktaking();

    DemoCompany& m_demo;
    Connection& m_c;
};

// Serves the error messages only. When the lookup fails or finds no row, the bare type number
// stands in, so a message can still be built.
QString Documents::typeName(int type) const
{
    Recordset rs(&m_c);
    if (rs.open(QStringLiteral("SELECT 名称 FROM 单据类型 WHERE 编号 = ?"), {type}) && !rs.eof())
        return rs.text(0);
    return QString::number(type);
}

// Draws the number for the document's own day, which may lie weeks back. On failure it records the
// reason and returns an empty string.
QString Documents::drawNumber(int type, const QDate& day)
{
    const QString number = DrawDocumentNumber(m_c, type, day);
    if (number.isEmpty())
        m_demo.fail(QStringLiteral("生成单号 ") + typeName(type), m_c.errorText());
    return number;
}

// Builds the input an entry window would hand over, saves it and returns the document number. An
// empty result means failure, including a document that was saved but ended in the wrong approval
// state.
QString Documents::save(const Entry& e)
{
    const UserRecord& user = m_demo.user(utf8(e.user));
    // Set before the number is drawn and the document saved, so both happen under this user. The
    // actor stays in place until the next actAs, which is why each step sets its own.
    DemoActor::actAs(user);
    EntryDocumentInput in;
    in.type = e.type;
    in.date = daysAgo(e.daysAgo);
    in.number = drawNumber(e.type, in.date);
    in.handler = user.用户.编号;
    in.company = user.公司.编号;
    in.warehouse = m_demo.code(m_demo.warehouses, utf8(e.warehouse));
    in.remark = utf8(e.remark);
    in.invoiceNo = utf8(e.invoice);
    // Nothing is paid in cash, so the full amount of the lines goes on account.
    in.cash = QStringLiteral("0");
    in.onAccount = onAccountOf(e.lines);
    in.initiator = ApproverOf(user);
    if (e.method) {
        in.methodCode = m_demo.code(m_demo.methods, utf8(e.method));
        in.methodText = utf8(e.method);
    }
    // partnerCode holds either a partner or an employee, and receiverKind tells which. A partner
    // wins if both are given; with neither, as in the production receipt, both fields keep their
    // defaults.
    if (e.partner) {
        in.partnerCode = m_demo.code(m_demo.partners, utf8(e.partner));
        in.receiverKind = RECEIVER_PARTNER;
    } else if (e.employee) {
        in.partnerCode = m_demo.user(utf8(e.employee)).用户.编号;
        in.receiverKind = RECEIVER_EMPLOYEE;
    }
    if (e.type == DOC_TYPE_PRODUCTION_RECEIPT)
        in.productionDate = in.date;
    // The price comes from the goods list, so purchases, sales and returns of an item are all
    // entered at the same price.
    for (const Line& l : e.lines)
        in.lines.push_back({m_demo.code(m_demo.goods, utf8(l.goods)), utf8(l.goods), utf8(l.quantity),
                            m_demo.prices.value(utf8(l.goods)), {}, utf8(l.batch)});
    // The lookups and the number drawing above are not checked one by one; an error recorded by
    // any of them stops the document here, before anything is saved.
    if (!m_demo.error.isEmpty())
        return {};
    const EntrySaveOutcome outcome = SaveEntryDocument(m_c, in);
    const QString what = QStringLiteral("保存") + typeName(e.type) + QStringLiteral(" ") + in.number;
    if (!outcome.saved) {
        m_demo.fail(what, outcome.message);
        return {};
    }
    // The two flags must differ. With expectWaiting false an effective document passes; effective
    // together with expectWaiting, or neither of them, means that the approval flow did not act as
    // planned.
    if (outcome.effective == e.expectWaiting) {
        m_demo.fail(what, e.expectWaiting ? QStringLiteral("应等待审批却已生效") : QStringLiteral("应生效却在等待审批"));
        return {};
    }
    return in.number;
}

// Approves one step of a purchase receipt. The caller states whether this step should leave the
// document waiting (StepDone) or finish it (Final), and any other outcome counts as a failure.
bool Documents::approvePurchase(const QString& number, const char* approver, ApproveOutcome expected)
{
    const UserRecord& user = m_demo.user(utf8(approver));
    DemoActor::actAs(user);
    const ReviewKind* kind = FindReviewKind(DOC_TYPE_PURCHASE_RECEIPT);
    const ApproveResult result = ApproveAndPost(m_c, DOC_TYPE_PURCHASE_RECEIPT, number, ApproverOf(user), {},
                                                [&](Connection& c, ApproveOutcome) {
                                                    if (kind && !kind->logText.isEmpty())
                                                        WriteSystemLog(c, kind->logText + number);
                                                });
    if (result.outcome == expected)
        return true;
    // An unexpected outcome need not come with an error text; then the approval code is reported
    // instead.
    return m_demo.fail(QStringLiteral("审批采购入库单 ") + number,
                       result.error.isEmpty() ? QStringLiteral("审批结果 %1").arg(result.approveCode) : result.error);
}

bool Documents::reject(const QString& number, const char* approver)
{
    DemoActor::actAs(m_demo.user(utf8(approver)));
    Transaction tx(m_c);
    // The commit is part of the condition: a failed begin, a refusal by the procedure or a failed
    // commit all end in the rollback below.
    if (!tx.failed() && CallRejectProcedure(m_c, number, ApproverOf(m_demo.user(utf8(approver)))) == REJECT_DONE
        && tx.commit())
        return true;
    tx.rollback();
    return m_demo.fail(QStringLiteral("拒批单据 ") + number, m_c.errorText());
}

// Undoes a saved document in a transaction of its own, following the same pattern as reject; only
// DOCUMENT_UNDONE counts as success.
bool Documents::reverse(const QString& number, const char* user)
{
    DemoActor::actAs(m_demo.user(utf8(user)));
    Transaction tx(m_c);
    if (!tx.failed() && CallReverseProcedure(m_c, number) == DOCUMENT_UNDONE && tx.commit())
        return true;
    tx.rollback();
    return m_demo.fail(QStringLiteral("反冲单据 ") + number, m_c.errorText());
}

// Goes by outcome.done alone. Unlike approvePurchase it takes no expected step, since the one
// transfer approved here needs a single call.
bool Documents::approveMovement(int type, const QString& number, const char* approver)
{
    const UserRecord& user = m_demo.user(utf8(approver));
    DemoActor::actAs(user);
    const MovementOutcome outcome = ApproveMovementDocument(m_c, type, number, ApproverOf(user));
    if (outcome.done)
        return true;
    return m_demo.fail(QStringLiteral("审批单据 ") + number, outcome.message);
}

// Besides filling the header this switches the actor and draws the number. Call it right before
// the save it belongs to, after any approval that made someone else the actor.
MovementHeader Documents::movementHeader(int type, const char* user, const char* warehouse, const char* to, int days)
{
    const UserRecord& u = m_demo.user(utf8(user));
    DemoActor::actAs(u);
    MovementHeader h;
    h.日期 = daysAgo(days);
    h.编号 = drawNumber(type, h.日期);
    h.经手人 = u.用户.编号;
    h.店面编号 = u.公司.编号;
    // A requisition names no warehouse, and its header carries -1 in that place instead of an
    // empty text.
    h.仓库编号 = warehouse ? m_demo.code(m_demo.warehouses, utf8(warehouse)) : QStringLiteral("-1");
    if (to)
        h.收货仓编号 = m_demo.code(m_demo.warehouses, utf8(to));
    h.initiator = ApproverOf(u);
    return h;
}

// Sums quantity times list price in Decimal4, so no binary rounding creeps in. The damaged goods
// give 3 × 0.8 + 2 × 4.5 = 11.4. A text that parseStrict rejects counts as zero.
QString Documents::onAccountOf(const std::vector<Line>& lines)
{
    Decimal4 amount;
    for (const Line& l : lines) {
        const Decimal4 quantity = Decimal4::parseStrict(utf8(l.quantity)).value_or(Decimal4());
        amount += quantity.times(Decimal4::parseStrict(m_demo.prices.value(utf8(l.goods))).value_or(Decimal4()));
    }
    return amount.exactText();
}

// Resembles the line building in save, but the field order differs: here the batch comes before
// the empty last field, there it comes after the empty one.
std::vector<MovementLine> Documents::movementLines(const std::vector<Line>& lines)
{
    std::vector<MovementLine> out;
    for (const Line& l : lines)
        out.push_back({m_demo.code(m_demo.goods, utf8(l.goods)), utf8(l.goods), utf8(l.quantity),
                       m_demo.prices.value(utf8(l.goods)), utf8(l.batch), {}});
    return out;
}

// Judges the result of a movement save as save does for entries: it must be done, and effective
// must be the opposite of expectWaiting.
bool Documents::movement(const MovementOutcome& outcome, const QString& what, bool expectWaiting)
{
    if (!outcome.done)
        return m_demo.fail(what, outcome.message);
    if (outcome.effective == expectWaiting)
        return m_demo.fail(what, expectWaiting ? QStringLiteral("应等待审批却已生效") : QStringLiteral("应生效却在等待审批"));
    return true;
}

// Enters the plain documents, oldest first, so that goods are received before a later entry issues
// them. All of them must take effect at once, since no entry sets expectWaiting.
bool Documents::receiptsAndIssues()
{
    std::vector<Line> stationery = allOf(kOffice, "100");
    const std::vector<Line> safety = allOf(kSafety, "100");
    // Office and safety goods arrive in one purchase of 19 + 13 = 32 lines, 100 of each.
    stationery.insert(stationery.end(), safety.begin(), safety.end());
    const Entry entries[] = {
        {DOC_TYPE_PURCHASE_RECEIPT, "管理员", "原料仓", 30, stationery, "上海文华办公用品有限公司", nullptr, nullptr,
         "", "年初备货"},
        {DOC_TYPE_PURCHASE_RECEIPT, "管理员", "成品仓", 28, allOf(kElectronics, "50"), "深圳科达电子有限公司",
         nullptr, nullptr, kInvoice, "电脑配件备货"},
        {DOC_TYPE_PURCHASE_RECEIPT, "管理员", "成品仓", 27, allOf(kFood, "80"), "杭州鲜食贸易有限公司"},
        {DOC_TYPE_OTHER_RECEIPT, "孙磊", "原料仓", 25, {{"劳保手套", "50"}, {"口罩", "20"}}, "南京安康劳保用品厂",
         nullptr, "赠品入库", "", "供应商赠品"},
        {DOC_TYPE_PRODUCTION_RECEIPT, "张三", "成品仓", 24, {{"键鼠套装", "20"}}},
        {DOC_TYPE_PURCHASE_RECEIPT, "周婷", "华东仓", 22,
         {{"矿泉水", "60"}, {"绿茶", "30"}, {"红茶", "30"}, {"坚果", "40"}, {"巧克力", "40"}}, "杭州鲜食贸易有限公司"},
        {DOC_TYPE_OTHER_ISSUE, "孙磊", "原料仓", 20, {{"复印纸A4", "85"}, {"中性笔", "85"}, {"垃圾袋", "88"}}, nullptr,
         "王建国", "领用出库", "", "行政部领用"},
        {DOC_TYPE_MATERIAL_ISSUE, "张三", "原料仓", 18, {{"文件夹", "10"}, {"档案盒", "10"}}, nullptr, "孙磊"},
        {DOC_TYPE_PURCHASE_RETURN, "李四", "原料仓", 17, {{"订书机", "5"}}, "上海文华办公用品有限公司", nullptr, nullptr,
         "", "质量问题退货"},
        {DOC_TYPE_SALES_ISSUE, "吴刚", "华东仓", 15, {{"矿泉水", "20"}, {"绿茶", "10"}, {"坚果", "15"}},
         "苏州恒信商贸有限公司"},
        {DOC_TYPE_SALES_ISSUE, "管理员", "成品仓", 12, {{"显示器", "5", kInvoice}, {"U盘", "10", kInvoice}},
         "北京远景科技有限公司"},
        {DOC_TYPE_SALES_RETURN, "吴刚", "华东仓", 10, {{"矿泉水", "2"}}, "苏州恒信商贸有限公司", nullptr, nullptr, "",
         "包装破损退回"},
    };
    // Saving in table order keeps the stock sufficient: 原料仓 receives 100 of 复印纸A4 before 85 go
    // out, which leaves 15.
    for (const Entry& e : entries)
        if (save(e).isEmpty())
            return false;
    // A receipt entered twice by mistake, reversed by the warehouse head.
    const QString twice = save({DOC_TYPE_OTHER_RECEIPT, "孙磊", "原料仓", 14, {{"拖把", "5"}}, "南京安康劳保用品厂",
                                nullptr, "退库入库", "", "重复录入"});
    // The five 拖把 come in and go out again, so 原料仓 is back at 100 and the later steps see no
    // difference.
    return !twice.isEmpty() && reverse(twice, "张三");
}

// Purchase receipts of the purchasing department go through two steps:
// its manager, then the finance manager.
bool Documents::purchaseFlow()
{
    // Each purchase is entered by 李四 and must wait, as the last argument says. If it took effect
    // at once, save would return an empty number.
    auto purchase = [this](int days, std::vector<Line> lines, const char* remark) {
        return save({DOC_TYPE_PURCHASE_RECEIPT, "李四", "原料仓", days, std::move(lines), "上海文华办公用品有限公司",
                     nullptr, nullptr, "", remark, true});
    };
    // Passes both steps: 赵敏 leaves it waiting, 钱芳 finishes it. Only then do the 50 笔记本 and 50 便利贴
    // count as received.
    const QString through = purchase(16, {{"笔记本", "50"}, {"便利贴", "50"}}, "补充本册");
    if (through.isEmpty() || !approvePurchase(through, "赵敏", ApproveOutcome::StepDone)
        || !approvePurchase(through, "钱芳", ApproveOutcome::Final))
        return false;
    // Turned down at the first step, so the 200 荧光笔 never reach the stock.
    const QString rejected = purchase(5, {{"荧光笔", "200"}}, "数量过多");
    if (rejected.isEmpty() || !reject(rejected, "赵敏"))
        return false;
    // Approved once and left there, so one document stays waiting at the second step.
    const QString atStep2 = purchase(2, {{"白板笔", "30"}}, "会议室用");
    if (atStep2.isEmpty() || !approvePurchase(atStep2, "赵敏", ApproveOutcome::StepDone))
        return false;
    // Nobody approves this one; it stays at the first step.
    return !purchase(1, {{"复印纸A3", "20"}}, "打印室用").isEmpty();
}

// Saves one or two documents of each movement type, reusing a single header variable. The second
// argument pair of each check says whether that type should wait: transfers and requisitions do,
// the others take effect at once.
bool Documents::movements()
{
    MovementHeader h = movementHeader(DOC_TYPE_TRANSFER, "孙磊", "原料仓", "成品仓", 13);
    if (!movement(SaveTransferDocument(m_c, DOC_TYPE_TRANSFER, h, movementLines({{"劳保手套", "20"}, {"安全帽", "10"}})),
                  QStringLiteral("保存调拨单 ") + h.编号, true)
        || !approveMovement(DOC_TYPE_TRANSFER, h.编号, "张三"))
        return false;

    // The goods go from 成品仓 to 原料仓, the reverse of the transfer above. It leaves 80 - 10 = 70 矿泉水
    // in 成品仓, which the draft count below is set against.
    h = movementHeader(DOC_TYPE_PICKUP, "孙磊", "成品仓", "原料仓", 11);
    if (!movement(SaveTransferDocument(m_c, DOC_TYPE_PICKUP, h, movementLines({{"矿泉水", "10"}})),
                  QStringLiteral("保存领货单 ") + h.编号, false))
        return false;

    // The first list is used up and the second is made: five 键盘 and five 鼠标 become five 键鼠套装,
    // which join the 20 from production.
    h = movementHeader(DOC_TYPE_ASSEMBLY, "张三", "成品仓", nullptr, 9);
    if (!movement(SaveAssemblyDocument(m_c, h, movementLines({{"键盘", "5", kInvoice}, {"鼠标", "5", kInvoice}}),
                                       movementLines({{"键鼠套装", "5"}})),
                  QStringLiteral("保存装拆单 ") + h.编号, false))
        return false;

    h = movementHeader(DOC_TYPE_DAMAGE, "孙磊", "原料仓", nullptr, 8);
    // Kept in a variable because the lines and their amount must come from the same list.
    const std::vector<Line> damaged = {{"铅笔", "3"}, {"修正带", "2"}};
    h.备注 = QStringLiteral("搬运损坏");
    if (!movement(SaveDamageDocument(m_c, h, movementLines(damaged), QStringLiteral("0"), onAccountOf(damaged)),
                  QStringLiteral("保存报损单 ") + h.编号, false))
        return false;

    // Waits for approval and is left so; the applicant is taken from the header's handler.
    h = movementHeader(DOC_TYPE_REQUISITION, "吴刚", nullptr, nullptr, 4);
    h.备注 = QStringLiteral("新员工入职");
    if (!movement(SaveRequisitionDocument(m_c, h, RequisitionApplicant(h.经手人),
                                          movementLines({{"中性笔", "20"}, {"笔记本", "10"}})),
                  QStringLiteral("保存申领单 ") + h.编号, true))
        return false;

    // Waits for the warehouse head on his desk.
    h = movementHeader(DOC_TYPE_TRANSFER, "孙磊", "原料仓", "成品仓", 1);
    return movement(SaveTransferDocument(m_c, DOC_TYPE_TRANSFER, h, movementLines({{"消毒液", "10"}})),
                    QStringLiteral("保存调拨单 ") + h.编号, true);
}

// The count as the stocktaking window loads it: one row per batch of the
// warehouse, with the counted quantities typed in for some goods.
bool countRows(DemoCompany& demo, const QString& warehouse, const QHash<QString, QString>& counted,
               std::vector<CountRow>& rows)
{
    // The rows come from the statement the stocktaking window itself uses, so they have the
    // columns that the difference and draft functions expect.
    StocktakingLoad load;
    load.warehouse = warehouse;
    const StockStatement statement = StocktakingLoadStatement(load, demo.connection);
    Recordset rs(&demo.connection);
    if (!rs.open(statement.sql, statement.params))
        return demo.fail(QStringLiteral("读取盘点库存"), demo.connection.errorText());
    const QStringList& captions = StocktakingCountCaptions();
    // The column is found by its caption, not by a fixed position. The caption has to be in the
    // list: indexOf would give -1 otherwise, and the row cannot be indexed with that.
    const int countColumn = static_cast<int>(captions.indexOf(QStringLiteral("盘点数量")));
    for (; !rs.eof(); rs.moveNext()) {
        CountRow row;
        for (const QString& caption : captions)
            row.push_back(rs.text(caption));
        // The first column is the goods code, the key of counted. Goods without an entry get an
        // empty text, which marks them as not counted instead of counted as zero.
        row[countColumn] = counted.value(row[0]);
        rows.push_back(row);
    }
    return true;
}

// Counts 原料仓 and posts the differences, then leaves an unfinished count of 成品仓. It must run last,
// because its figures are chosen against the stock that the other documents leave.
bool Documents::stocktaking()
{
    const UserRecord& head = m_demo.user(QStringLiteral("张三"));
    DemoActor::actAs(head);
    const QString rawStore = m_demo.code(m_demo.warehouses, QStringLiteral("原料仓"));
    // Two gains and two losses against what the documents left.
    const QHash<QString, QString> counted = {
        {m_demo.code(m_demo.goods, QStringLiteral("档案盒")), QStringLiteral("92")},
        {m_demo.code(m_demo.goods, QStringLiteral("订书钉")), QStringLiteral("103")},
        {m_demo.code(m_demo.goods, QStringLiteral("文件夹")), QStringLiteral("88")},
        {m_demo.code(m_demo.goods, QStringLiteral("长尾夹")), QStringLiteral("97")},
    };
    std::vector<CountRow> rows;
    if (!countRows(m_demo, rawStore, counted, rows))
        return false;
    // The differences are worked out before a number is drawn, so a refused count uses none up.
    const StocktakingDifferences differences = ComputeStocktakingDifferences(rows, true);
    if (!differences.refusal.isEmpty())
        return m_demo.fail(QStringLiteral("盘点"), differences.refusal);
    StocktakingSaveInput input;
    input.number = drawNumber(DOC_TYPE_STOCKTAKING, m_demo.today);
    input.user = head.用户.编号;
    input.userCompany = head.公司.编号;
    input.warehouse = rawStore;
    input.company = head.公司.编号;
    // The save receives the computed differences, not the rows as loaded.
    input.rows = differences.rows;
    // drawNumber has already recorded the reason, so a bare false is enough.
    if (input.number.isEmpty())
        return false;
    if (!SaveStocktaking(m_c, input).ok())
        return m_demo.fail(QStringLiteral("保存盘点单 ") + input.number, m_c.errorText());
    // The log rows the stocktaking windows write after their saves.
    WriteSystemLog(m_c, QStringLiteral("保存盘点") + input.number);

    // A count of the finished-goods store, begun and kept for later.
    const QString finished = m_demo.code(m_demo.warehouses, QStringLiteral("成品仓"));
    // 矿泉水 is counted two short of the expected 70, and 红茶 matches its 80. The rows are stored as
    // they are, without computing differences, and the number comes back from the save instead of
    // from drawNumber.
    std::vector<CountRow> draft;
    if (!countRows(m_demo, finished,
                   {{m_demo.code(m_demo.goods, QStringLiteral("矿泉水")), QStringLiteral("68")},
                    {m_demo.code(m_demo.goods, QStringLiteral("红茶")), QStringLiteral("80")}},
                   draft))
        return false;
    const TemporaryCountResult kept = SaveTemporaryCount(m_c, head.公司.编号, finished, draft);
    if (!kept.ok())
        return m_demo.fail(QStringLiteral("保存临时盘点"), m_c.errorText());
    WriteSystemLog(m_c, QStringLiteral("保存临时盘点单:") + kept.number);
    return true;
}

// The order is fixed by the stock: issues and movements need the receipts, and the counts need the
// result of them all.
bool Documents::run()
{
    return receiptsAndIssues() && purchaseFlow() && movements() && stocktaking();
}

} // namespace

bool CreateDemoDocuments(DemoCompany& demo)
{
    return Documents(demo).run();
}
