/*
 * Checks a requisition and writes it as one header row and one row per line.
 * SaveRequisitionDocument first validates all lines, then the header's text lengths, and only then
 * opens a transaction, so bad input is refused before anything is written. Values parsed in the
 * first pass are kept by index for the inserts in the second. Every exit returns an outcome whose
 * done flag is set only after a successful commit.
 */
#include "movements/RequisitionSave.h"

#include "access/DocumentOutcome.h"
#include "core/DbHelpers.h"
#include "core/RightCheck.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/text/TypedNumber.h"
#include "platform/text/Width.h"
#include "schema/ColumnLengths.h"
#include "stock/DocumentTypes.h"
#include "stock/LineValues.h"

namespace {

// 状态 is fixed at 0 in the text; the other seven values are bound in column order.
const char* const kInsertHeader =
    "INSERT INTO 申领单据 (编号, 经手人, 申请人, 操作时间, 用户时间, 单据类型, 备注, 状态) VALUES (?, ?, ?, ?, ?, ?, ?, 0)";
const char* const kInsertLine =
    "INSERT INTO 申领明细 (单据编号, 商品编号, 数量, 单价, 摘要, 状态, 单据类型, 操作日期, 发票号) "
    "VALUES (?, ?, ?, ?, ?, 0, ?, ?, NULL)";

QString lineFailed(const QString& name)
{
    return QStringLiteral("提交申领商品信息'") + name + QStringLiteral("'出错！");
}

// The database values of one line, where an invalid QVariant stands for NULL.
struct ReadLine {
    QVariant quantity;
    QVariant price;
};

// Empty cells stay NULL (no value); anything else must be a number.
std::optional<std::optional<Decimal4>> numberOrNull(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::optional<Decimal4>();
    const std::optional<Decimal4> value = ReadTypedNumber(text).value;
    if (!value)
        return std::nullopt;
    return value;
}

QVariant bound(const std::optional<Decimal4>& value)
{
    return value ? value->toDb() : QVariant();
}

} // namespace

QString RequisitionIncompleteText(const MovementHeader& header, const std::vector<MovementLine>& lines)
{
    // The number is trimmed first, so one made of blanks counts as missing.
    if (header.编号.trimmed().isEmpty() || header.经手人.isEmpty() || lines.empty())
        return QStringLiteral("请完整填写申领单据信息！");
    return {};
}

QString RequisitionApplicant(const QString& tag)
{
    bool ok = false;
    const qlonglong code = tag.trimmed().toLongLong(&ok);
    // Going through a number drops blanks and leading zeros: " 007 " is stored as "7", while an
    // empty tag or "A7" becomes "0".
    return ok ? QString::number(code) : QStringLiteral("0");
}

MovementOutcome SaveRequisitionDocument(Connection& connection, const MovementHeader& h, const QString& applicant,
                                        const std::vector<MovementLine>& grid)
{
    MovementOutcome outcome;
    // Only the lines returned here are checked and stored; without a list the save ends with the
    // message passed in for filling.
    const std::optional<std::vector<MovementLine>> named = LinesWithNames(grid, outcome.message);
    if (!named)
        return outcome;
    const std::vector<MovementLine>& walked = *named;
    std::vector<ReadLine> values;
    values.reserve(walked.size());
    for (const MovementLine& line : walked) {
        const std::optional<std::optional<Decimal4>> quantity = numberOrNull(line.数量);
        const std::optional<std::optional<Decimal4>> price = numberOrNull(line.单价);
        const QString name = TrimBlanks(line.名称);
        if (!quantity || !price) {
            // The line is read again only to obtain the fault text that goes behind the line's
            // name.
            outcome.message = lineFailed(name) + ReadTypedLine(line.数量, line.单价).fault;
            return outcome;
        }
        // An empty quantity is checked as zero but still stored as NULL, while an empty price is
        // passed on as empty.
        const LineValueFault fault = CheckLineValues(quantity->value_or(Decimal4()), *price);
        if (fault != LineValueFault::None) {
            outcome.message = LineValueFaultText(fault, lineFailed(name), name);
            return outcome;
        }
        // Lengths are checked here so that the user learns which field is too long, instead of
        // getting a failed insert.
        if (const std::optional<QString> why = TooLongText(QStringLiteral("申领明细"),
                                                           {{QStringLiteral("商品编号"), line.编号.trimmed()},
                                                            {QStringLiteral("摘要"), line.摘要}})) {
            outcome.message = WithReason(lineFailed(name), *why);
            return outcome;
        }
        // Exactly one entry is added per accepted line, so values[i] belongs to walked[i] in the
        // insert loop.
        values.push_back({bound(*quantity), bound(*price)});
    }

    const QString headerFailed = QStringLiteral("保存库单信息出错！");
    if (const std::optional<QString> why = TooLongText(QStringLiteral("申领单据"), {{QStringLiteral("编号"), h.编号.trimmed()},
                                                                                {QStringLiteral("经手人"), h.经手人},
                                                                                {QStringLiteral("申请人"), applicant},
                                                                                {QStringLiteral("备注"), h.备注}})) {
        outcome.message = WithReason(headerFailed, *why);
        return outcome;
    }
    // Read once and used for the header and each line, so that all rows of a document carry the
    // same time.
    const QString serverTime = GetServerTime(connection);
    if (serverTime.isEmpty()) {
        outcome.message = headerFailed;
        return outcome;
    }
    const QString number = h.编号.trimmed();
    Transaction tx(connection);
    // The right to act is checked inside the transaction that does the writing, and skipped if
    // that could not be started.
    if (!tx.failed() && !MayStillAct(connection, h.acting)) {
        // The error text is taken before the rollback, which could otherwise replace it with its
        // own.
        outcome.message = WithReason(headerFailed, connection.errorText());
        tx.rollback();
        return outcome;
    }
    // A transaction that failed to start short-circuits the insert and takes the same way out.
    if (tx.failed()
        || !connection.execute(QString::fromUtf8(kInsertHeader),
                               {number, h.经手人, applicant, serverTime, h.日期.toString(QStringLiteral("yyyy-MM-dd")),
                                DOC_TYPE_REQUISITION, h.备注})) {
        tx.rollback();
        outcome.message = headerFailed;
        return outcome;
    }
    for (size_t i = 0; i < walked.size(); ++i) {
        const MovementLine& line = walked[i];
        if (!connection.execute(QString::fromUtf8(kInsertLine),
                                {number, line.编号.trimmed(), values[i].quantity, values[i].price, line.摘要,
                                 DOC_TYPE_REQUISITION, serverTime})) {
            // Takes back the header and the lines already inserted, so no partial document
            // remains.
            tx.rollback();
            outcome.message = lineFailed(TrimBlanks(line.名称));
            return outcome;
        }
    }
    if (!tx.commit()) {
        // done stays false, but the stored document is still consulted through its number when the
        // message is made.
        outcome.message = MessageAfterCommit(connection, number, headerFailed, DocumentStore::Requisitions);
        return outcome;
    }
    outcome.done = true;
    outcome.message =
        MessageAfterCommit(connection, number, QStringLiteral("申领单据提交成功！"), DocumentStore::Requisitions);
    return outcome;
}
