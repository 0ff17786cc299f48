/*
 * Turns the counted rows of the grid into differences and stores them as a document that is posted
 * to stock. ComputeStocktakingDifferences touches no database and stops at the first row it must
 * refuse. SaveStocktaking checks the price texts and line values before it starts a transaction,
 * then hands over to saveStocktakingOnce, which goes through right, header, goods, batches, lines,
 * posting and commit in that order. A step that fails returns at once with its stage, so commit is
 * reached only when the steps before it succeeded.
 */
#include "movements/StocktakingSave.h"

#include <QDate>

#include <algorithm>
#include <tuple>

#include "core/DbHelpers.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/StatementBatch.h"
#include "platform/db/Transaction.h"
#include "platform/text/TypedNumber.h"
#include "stock/DocumentLines.h"
#include "stock/DocumentTypes.h"
#include "stock/GoodsOfLines.h"
#include "stock/LineValues.h"
#include "stock/StockPosting.h"

namespace {

// The positions of the cells in a CountRow. They must stay in step with the order in which the
// rows are filled, since cell() indexes by them unchecked.
enum CountColumn { Goods, Name, Model, Unit, Quantity, Price, Cost, Batch, Counted, Remark };

// The seven parameters are the number, the user twice (经手人 and 审核人), the warehouse, the company as
// 申请人, the operation time and the user date. The literal 6 is the document type and must agree
// with DOC_TYPE_STOCKTAKING, which the lines are queued with.
const char* const kInsertHeader =
    "INSERT INTO 库单信息 (编号, 经手人, 审核人, 仓库编号, 申请人, 备注, 操作时间, 用户时间, 现付金额, 记账, "
    "单据类型, 状态, 方式) VALUES (?, ?, ?, ?, ?, '仓库盘点', ?, ?, 0, 0, 6, 1, '盘点')";
// COALESCE lets a parameter bound as NULL find rows stored with an empty text; in SQL a comparison
// with NULL is never true, so such a batch would otherwise look absent.
const char* const kSelectBatch =
    "SELECT 数量 FROM 库存信息 WHERE 公司编号 = COALESCE(?, '') AND 仓库编号 = ? AND 商品编号 = ? "
    "AND 发票号 = COALESCE(?, '')";

const QString& cell(const CountRow& row, CountColumn column)
{
    return row[static_cast<size_t>(column)];
}

// The batches as they stand, locked until the transaction ends; false when
// any holds other than the book quantity of its rows.
bool stockUnchanged(Connection& connection, const StocktakingSaveInput& input, bool& failed)
{
    using Key = std::tuple<QString, QString>;  // goods, batch
    std::vector<std::pair<Key, Decimal4>> batches;
    for (const StocktakingDifference& row : input.rows)
        batches.push_back({{row.goods, row.batch}, row.book});
    // One order for every client, so two saves never wait on each other in a circle.
    std::sort(batches.begin(), batches.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const QString sql = QString::fromUtf8(kSelectBatch) + connection.dialect().forUpdate();
    for (const auto& [key, book] : batches) {
        Recordset rs(&connection);
        if (!rs.open(sql, {input.userCompany, input.warehouse, std::get<0>(key), std::get<1>(key)})) {
            // Both outcomes return false; this flag is what lets the caller tell a database
            // failure from stock that moved.
            failed = true;
            return false;
        }
        // A batch without a row, or with a NULL quantity, counts as 0. Goods counted for the first
        // time have a book of 0 and so still match.
        const Decimal4 current = rs.eof() ? Decimal4() : rs.decimal(0).value_or(Decimal4());
        // With a book of 10 and a count of 12 the difference is +2. If a sale has meanwhile left
        // 8, posting +2 would give 10 and not the counted 12, so the save has to stop here.
        if (current != book)
            return false;
    }
    return true;
}

// Why a count's cell is refused, before the goods name: a number that reads
// but is below 0, one beyond the stored range or with more decimals than are
// kept, or no number at all.
QString countFaultText(const QString& caption, const TypedNumber& typed)
{
    switch (typed.fault) {
    // The text did read as a number, so the sign is the only thing left to complain about.
    case TypedNumber::Fault::None:
        return caption + QStringLiteral("不能为负数：");
    case TypedNumber::Fault::OutOfRange:
        return caption + QStringLiteral("超出范围：");
    case TypedNumber::Fault::TooManyDecimals:
        return caption + QStringLiteral("最多4位小数：");
    case TypedNumber::Fault::NotANumber:
        break;
    }
    return caption + QStringLiteral("必须是数字：");
}

} // namespace

StocktakingDifferences ComputeStocktakingDifferences(const std::vector<CountRow>& rows, bool hasBatchColumn)
{
    StocktakingDifferences out;
    if (!hasBatchColumn) {
        out.refusal = kMergedCountRefused;
        return out;
    }
    for (const CountRow& row : rows) {
        // The order of these checks matters: a row without a count is skipped before its price is
        // looked at, so a bad price on an uncounted row refuses nothing.
        const QString counted = cell(row, Counted).trimmed();
        if (counted.isEmpty() || cell(row, Goods).trimmed().isEmpty())
            continue;
        // This compares texts, not numbers. A count of "10.0" against a book of "10" goes on and
        // yields a row with difference 0.
        if (counted == cell(row, Quantity).trimmed())
            continue;
        const TypedNumber typedCount = ReadTypedNumber(counted);
        const std::optional<Decimal4> count = typedCount.value;
        if (!count || count->isNegative()) {
            out.refusal = countFaultText(QStringLiteral("盘点数量"), typedCount) + cell(row, Name);
            out.rows.clear();
            return out;
        }
        const QString priceText = cell(row, Price).trimmed();
        // An empty price is worked with as 0 here, but d.price stays empty below, so the stored
        // line gets no 单价 instead of a price of 0.
        const TypedNumber typedPrice = priceText.isEmpty() ? TypedNumber{Decimal4(), TypedNumber::Fault::None}
                                                           : ReadTypedNumber(priceText);
        const std::optional<Decimal4> price = typedPrice.value;
        if (!price) {
            out.refusal = countFaultText(QStringLiteral("平均单价"), typedPrice) + cell(row, Name);
            out.rows.clear();
            return out;
        }
        // A book quantity that is empty or does not read counts as 0, so a count of 5 there
        // becomes a gain of 5.
        const Decimal4 book = ReadTypedNumber(cell(row, Quantity)).value.value_or(Decimal4());
        // A gain comes in at this price like any receipt: never below 0.
        if (const LineValueFault fault = CheckLineValues(*count - book, *price); fault != LineValueFault::None) {
            out.refusal = LineValueFaultText(fault, kStocktakingLineFailure.arg(cell(row, Name).trimmed()), cell(row, Name));
            out.rows.clear();
            return out;
        }
        StocktakingDifference d;
        d.goods = cell(row, Goods).trimmed();
        d.name = cell(row, Name);
        d.model = cell(row, Model);
        d.unit = cell(row, Unit);
        d.price = priceText.isEmpty() ? QString() : price->exactText();
        d.book = book;
        // A book of 10 counted as 7 at a price of 2.5 gives a difference of -3 and an amount of
        // -7.5; losses are negative in both.
        d.difference = *count - d.book;
        d.amount = d.difference.times(*price);
        d.batch = cell(row, Batch);
        d.remark = cell(row, Remark);
        out.rows.push_back(std::move(d));
    }
    return out;
}

namespace {

// Builds one line for each input row in the same order, which is why a line's index can be
// reported as the row that failed. The lines carry the user's company; the company chosen in the
// window goes to the header only.
std::vector<StockDocumentLine> linesOf(const StocktakingSaveInput& input)
{
    std::vector<StockDocumentLine> lines;
    lines.reserve(input.rows.size());
    for (const StocktakingDifference& row : input.rows) {
        StockDocumentLine line;
        line.店面编号 = input.userCompany;
        line.仓库编号 = input.warehouse;
        line.商品编号 = row.goods;
        line.数量 = row.difference;
        if (!row.price.isEmpty())
            line.单价 = ReadTypedNumber(row.price).value;
        line.摘要 = row.remark;
        line.发票号 = row.batch;
        lines.push_back(std::move(line));
    }
    return lines;
}

StocktakingSaveResult saveStocktakingOnce(Connection& connection, const StocktakingSaveInput& input,
                                          const std::vector<StockDocumentLine>& lines)
{
    StocktakingSaveResult result;
    // Header and lines share this one time. An empty answer is treated as a failure at the header
    // stage, before the insert is tried.
    const QString now = GetServerTime(connection);
    Transaction transaction(connection);
    if (!now.isEmpty() && !MayStillAct(connection, input.acting)) {
        result.stage = StocktakingSaveResult::Header;
        result.reason = connection.errorText();
        return result;
    }
    if (now.isEmpty()
        || !connection.execute(QString::fromUtf8(kInsertHeader),
                               {input.number, input.user, input.user, input.warehouse, input.company, now,
                                QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))})) {
        result.stage = StocktakingSaveResult::Header;
        return result;
    }
    // Goods deleted since the list was loaded get no line and no batch; the
    // goods are held first, as every posting holds them before its batches.
    const std::optional<int> goodsGone = HoldGoodsOfLines(connection, lines);
    if (!goodsGone || *goodsGone >= 0) {
        result.stage = goodsGone ? StocktakingSaveResult::Line : StocktakingSaveResult::Commit;
        result.row = goodsGone.value_or(-1);
        if (goodsGone)
            result.reason = kGoodsDeletedText;
        return result;
    }
    bool lockFailed = false;
    if (!stockUnchanged(connection, input, lockFailed)) {
        result.stage = lockFailed ? StocktakingSaveResult::Commit : StocktakingSaveResult::StockMoved;
        return result;
    }
    StatementBatch batch(connection);
    const QueuedLines queued =
        QueueDocumentLines(connection, batch, {input.number, DOC_TYPE_STOCKTAKING, now}, lines, 1);
    if (!batch.run()) {
        result.stage = StocktakingSaveResult::Line;
        // When the refused statement cannot be traced to a line, the first row is named.
        result.row = queued.refusedLine(batch).value_or(0);
        return result;
    }
    // Posted from the lines just stored: losses out, gains in, nothing for 0.
    const PostingResult posting = PostDocument(connection, input.number);
    if (!posting.ok()) {
        result.stage = posting.databaseFailed ? StocktakingSaveResult::Commit : StocktakingSaveResult::Posting;
        result.code = posting.code;
        result.row = posting.index;
        result.reason = posting.reason;
        return result;
    }
    if (!transaction.commit())
        result.stage = StocktakingSaveResult::Commit;
    return result;
}

} // namespace

StocktakingSaveResult SaveStocktaking(Connection& connection, const StocktakingSaveInput& input)
{
    StocktakingSaveResult result;
    // The last guard of the price and the stored range: the count names the
    // reason first, but a caller handing over a price that does not read
    // must not store the line at no price.
    for (size_t i = 0; i < input.rows.size(); ++i) {
        const QString& price = input.rows[i].price;
        if (price.isEmpty())
            continue;
        if (const TypedNumber typed = ReadTypedNumber(price); !typed.ok()) {
            result.stage = StocktakingSaveResult::Line;
            result.row = static_cast<int>(i);
            result.reason = QStringLiteral("单价") + typed.reason();
            return result;
        }
    }
    // Built once, outside the transaction, and checked in full before anything is locked or
    // written.
    const std::vector<StockDocumentLine> lines = linesOf(input);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The reason doubles as the test: an empty text means the line's texts are acceptable, and
        // it leaves the result clean for the next line.
        result.reason = LineTextsFault(lines[i]);
        if (!result.reason.isEmpty()) {
            result.stage = StocktakingSaveResult::Line;
            result.row = static_cast<int>(i);
            return result;
        }
        if (const LineValueFault fault = CheckLineValues(lines[i].数量, lines[i].单价); fault != LineValueFault::None) {
            result.stage = StocktakingSaveResult::Line;
            result.row = static_cast<int>(i);
            result.reason = LineValueFaultText(fault, QString(), input.rows[i].name.trimmed());
            return result;
        }
    }
    RunTransaction(connection, [&] {
        result = saveStocktakingOnce(connection, input, lines);
        // StockMoved is reported like a success because it is an answer about the stock and not a
        // database failure. The caller tells the two apart by the stage.
        return result.ok() || result.stage == StocktakingSaveResult::StockMoved;
    });
    return result;
}
