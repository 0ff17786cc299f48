/*
 * Builds SQL statements with their bound values for document lists, number searches, totals over
 * chosen documents and the filtered summary. A list statement is a group's columns, the shared
 * joins and a WHERE clause, to which operator+ appends conditions. Values travel beside the text
 * in the order of its question marks, so text and params must be changed together. Only the
 * statements over chosen documents may write to the database while being built, and only when
 * there are too many numbers to bind. Two global condition sets carry the dialog's choice to the
 * list windows.
 */
#include "movements/DocumentQueries.h"

#include <QDateTime>

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Recordset.h"
#include "platform/text/Gbk.h"

DocumentQueryConditions gDocumentQueryConditions;
DocumentQueryConditions gMyDocumentsConditions;

namespace {

// Outer joins keep a document in its list when it has no reviewer, supplier, applicant or
// receiving warehouse. The employee table is joined three times and the warehouse table twice, so
// the column lists below must name the alias they mean.
const char* const kHeaderJoins =
    " FROM 库单信息 LEFT OUTER JOIN 员工信息 AS 经手人信息 ON 经手人信息.编号 = 库单信息.经手人"
    " LEFT OUTER JOIN 员工信息 AS 审核人信息 ON 审核人信息.编号 = 库单信息.审核人"
    " LEFT OUTER JOIN 仓库信息 ON 仓库信息.编号 = 库单信息.仓库编号"
    " LEFT OUTER JOIN 供应商信息 ON 供应商信息.编号 = 库单信息.供应商编号"
    " LEFT OUTER JOIN 员工信息 AS 申请人信息 ON 申请人信息.编号 = 库单信息.申请人"
    " LEFT OUTER JOIN 仓库信息 AS 收货仓库 ON 收货仓库.编号 = 库单信息.收货仓编号";

const char* const kReceiptColumns =
    "SELECT 库单信息.单据类型, 库单信息.编号, 经手人信息.名称 AS 经手人, 审核人信息.名称 AS 审核人, "
    "仓库信息.名称 AS 进货仓库, 供应商信息.名称 AS 供应商, 库单信息.用户时间 AS 入库日期, 库单信息.发票号, "
    "库单信息.方式 AS 入库方式, 库单信息.记账 + 库单信息.现付金额 AS 金额, 库单信息.备注, 库单信息.状态";
// The receiver is the applicant's name, or the supplier's name when no applicant matches.
const char* const kIssueColumns =
    "SELECT 库单信息.单据类型, 库单信息.编号, COALESCE(申请人信息.名称, 供应商信息.名称) AS 收货方, "
    "经手人信息.名称 AS 经手人, 审核人信息.名称 AS 审核人, 仓库信息.名称 AS 发货仓库, 库单信息.用户时间 AS 出库日期, "
    "库单信息.方式 AS 出库方式, 库单信息.记账 + 库单信息.现付金额 AS 金额, 库单信息.备注, 库单信息.状态";
const char* const kAssemblyColumns =
    "SELECT 库单信息.单据类型, 库单信息.编号, 经手人信息.名称 AS 经手人, 审核人信息.名称 AS 审核人, "
    "仓库信息.名称 AS 操作仓库, 库单信息.用户时间 AS 装拆日期, 库单信息.备注, 库单信息.状态";
const char* const kTransferColumns =
    "SELECT 库单信息.单据类型, 库单信息.编号, 经手人信息.名称 AS 经手人, 审核人信息.名称 AS 审核人, "
    "仓库信息.名称 AS 出货仓库, 收货仓库.名称 AS 收货仓库, 库单信息.用户时间 AS 调拨日期, 库单信息.备注, 库单信息.状态";
const char* const kStocktakingColumns =
    "SELECT 库单信息.单据类型, 库单信息.编号, 经手人信息.名称 AS 经手人, 仓库信息.名称 AS 盘点仓库, "
    "库单信息.用户时间 AS 盘点日期, 库单信息.备注, 库单信息.状态";
const char* const kDamageColumns =
    "SELECT 库单信息.单据类型, 库单信息.编号, 经手人信息.名称 AS 经手人, 仓库信息.名称 AS 报损仓库, "
    "库单信息.用户时间 AS 上报日期, 库单信息.记账 + 库单信息.现付金额 AS 金额, 库单信息.备注, 库单信息.状态";

const char* const kPeriod = "(库单信息.用户时间 BETWEEN ? AND ?)";
const char* const kWarehouse = "(库单信息.仓库编号 = ?)";
// EXISTS rather than a join, so that several matching rights rows cannot repeat a document in the
// list.
const char* const kViewRight =
    "EXISTS (SELECT 1 FROM 仓库查看权限 WHERE 仓库查看权限.仓库编号 = 库单信息.仓库编号 AND 仓库查看权限.员工编号 = ?)";
const char* const kHandler = "(库单信息.经手人 = ?)";

// %1 takes the dialect's LIKE operator and %2 the escape text. The pattern is bound before the
// user code here; in the search of the user's own documents it is the other way round.
const char* const kNumberSearch =
    "SELECT 库单信息.单据类型, 库单信息.编号, 仓库信息.名称 AS 操作仓库, 员工信息.名称 AS 经手人, "
    "库单信息.用户时间 AS 处理时间, 库单信息.记账 AS 金额, 库单信息.方式 AS 单据名称, 库单信息.备注, 库单信息.状态 "
    "FROM 库单信息 JOIN 员工信息 ON 员工信息.编号 = 库单信息.经手人 JOIN 仓库信息 ON 仓库信息.编号 = 库单信息.仓库编号 "
    "WHERE 库单信息.状态 > 0 AND 库单信息.编号 %1 ?%2 AND EXISTS (SELECT 1 FROM 仓库查看权限 "
    "WHERE 仓库查看权限.仓库编号 = 库单信息.仓库编号 AND 仓库查看权限.员工编号 = ?)";
const char* const kMyNumberSearch =
    "SELECT 库单信息.单据类型, 库单信息.编号, 仓库信息.名称 AS 操作仓库, 员工信息.名称 AS 经手人, "
    "库单信息.用户时间 AS 处理时间, 库单信息.记账 AS 金额, 库单信息.方式 AS 单据名称, 库单信息.备注 "
    "FROM 库单信息 JOIN 员工信息 ON 员工信息.编号 = 库单信息.经手人 JOIN 仓库信息 ON 仓库信息.编号 = 库单信息.仓库编号 "
    "WHERE 库单信息.经手人 = ? AND 库单信息.编号 %1 ?%2";

// Lines are summed per warehouse first so that each group meets the stock
// of its own warehouse's batch once; the stock is the issuing company's
// only, as the issue's save posts from it.
const char* const kAggregate =
    "SELECT 1 AS 行号, 明细.商品编号 AS 编号, 商品信息.名称, 商品信息.规格, 商品信息.单位, SUM(明细.数量) AS 数量, "
    "%1 AS 单价, %4 AS 金额, 明细.发票号, 明细.摘要, 库存.数量 AS 库存数量 FROM ("
    "SELECT 库房明细.商品编号, 库房明细.仓库编号, 库房明细.发票号, 库房明细.摘要, SUM(ABS(库房明细.数量)) AS 数量, "
    "SUM(ABS(库房明细.数量) * 库房明细.单价) AS 金额 FROM 库房明细 "
    "JOIN 库单信息 ON 库单信息.编号 = 库房明细.单据编号 AND 库单信息.仓库编号 = 库房明细.仓库编号 "
    "%2 WHERE 库房明细.数量 <> 0 %3 "
    "GROUP BY 库房明细.商品编号, 库房明细.仓库编号, 库房明细.发票号, 库房明细.摘要) AS 明细 "
    "JOIN 商品信息 ON 商品信息.编号 = 明细.商品编号 "
    "LEFT OUTER JOIN (SELECT 仓库编号, 商品编号, 发票号, SUM(数量) AS 数量 FROM 库存信息 WHERE COALESCE(公司编号, '') = COALESCE(?, '') "
    "GROUP BY 仓库编号, 商品编号, 发票号) AS 库存 ON 库存.商品编号 = 明细.商品编号 "
    "AND 库存.仓库编号 = 明细.仓库编号 AND 库存.发票号 = COALESCE(明细.发票号, '') "
    "GROUP BY 明细.商品编号, 商品信息.名称, 商品信息.规格, 商品信息.单位, 明细.发票号, 明细.摘要, 库存.数量";

// %1 and %2 take the join and the condition of a NumberFilter, %3 the amount. Lines count only in
// the document's own warehouse, so a line booked in another one, such as a transfer's receiving
// side, does not add to the quantity. A category is itself a goods row, reached through 上级.
const char* const kGoodsSummary =
    "SELECT 库房明细.商品编号, 商品信息.名称 AS 商品名称, SUM(ABS(库房明细.数量)) AS 数量, "
    "%3 AS 金额, 商品类别.名称 AS 商品类别, 单据类型.名称 AS 单据类型 "
    "FROM 库房明细 JOIN 库单信息 ON 库单信息.编号 = 库房明细.单据编号 AND 库单信息.仓库编号 = 库房明细.仓库编号 "
    "JOIN 单据类型 ON 单据类型.编号 = 库单信息.单据类型 "
    "LEFT OUTER JOIN 商品信息 ON 商品信息.编号 = 库房明细.商品编号 "
    "LEFT OUTER JOIN 商品信息 AS 商品类别 ON 商品类别.编号 = 商品信息.上级 "
    "%1 WHERE 1 = 1 %2 "
    "GROUP BY 库房明细.商品编号, 商品信息.名称, 商品类别.名称, 单据类型.名称";

// Numbers above this count go through the temporary table.
constexpr int kBoundNumbers = 500;
// The table lives as long as its connection, so later calls on it find the table already there.
const char* const kCreateChosen =
    "CREATE TEMPORARY TABLE IF NOT EXISTS 选中单据 (批次 INTEGER NOT NULL, 编号 VARCHAR(50) NOT NULL)";
const char* const kForgetChosen = "DELETE FROM 选中单据 WHERE 批次 < ?";
const char* const kAddChosen = "INSERT INTO 选中单据 (批次, 编号) VALUES %1";
const char* const kJoinChosen = "JOIN 选中单据 ON 选中单据.编号 = 库房明细.单据编号 AND 选中单据.批次 = ?";
// Statements built from the table are run soon after (a window's creation);
// the rows of a few earlier ones are kept for a window still being opened.
constexpr int kChosenKept = 8;

// Serves only the empty summary; the filtered summary puts its own joins together from the ticked
// groups.
const char* const kSummaryFrom =
    " FROM 库单信息 JOIN 库房明细 ON 库房明细.单据编号 = 库单信息.编号 AND 库房明细.仓库编号 = 库单信息.仓库编号"
    " LEFT OUTER JOIN 商品信息 ON 商品信息.编号 = 库房明细.商品编号"
    " LEFT OUTER JOIN 商品信息 AS 商品类别 ON 商品类别.编号 = 商品信息.上级"
    " LEFT OUTER JOIN 供应商信息 ON 供应商信息.编号 = 库单信息.供应商编号"
    " LEFT OUTER JOIN 员工信息 ON 员工信息.编号 = 库单信息.经手人"
    " LEFT OUTER JOIN 部门信息 ON 部门信息.编号 = 员工信息.上级"
    " LEFT OUTER JOIN 仓库信息 ON 仓库信息.编号 = 库单信息.仓库编号"
    " LEFT OUTER JOIN 单据类型 ON 单据类型.编号 = 库单信息.单据类型"
    " LEFT OUTER JOIN 仓库信息 AS 收货仓库 ON 收货仓库.编号 = 库单信息.收货仓编号";

// State 1 alone is wanted here, so reversed documents (state 3) are left out, unlike in the
// handled lists. The cast and SUBSTR keep the first ten characters of the time, its date.
const char* const kPartnerTransactions =
    "SELECT 库单信息.单据类型, 库单信息.编号 AS 单据编号, 员工信息.名称 AS 经手人, 库单信息.发票号, "
    "SUBSTR(CAST(库单信息.用户时间 AS VARCHAR(30)), 1, 10) AS 下单日期, "
    "库单信息.现付金额 + 库单信息.记账 AS 金额, 库单信息.方式, 库单信息.备注 "
    "FROM 库单信息 JOIN 员工信息 ON 员工信息.编号 = 库单信息.经手人 "
    "WHERE 库单信息.单据类型 IN (%1) AND 库单信息.状态 = 1 AND 库单信息.用户时间 BETWEEN ? AND ? "
    "AND 库单信息.供应商编号 = ?";

// Decodes the literals above as UTF-8, which their Chinese table and column names need.
QString sql(const char* text)
{
    return QString::fromUtf8(text);
}

QString dateText(const QString& stored)
{
    // The stored texts are formatted again: only their date counts.
    const QString date = stored.left(10);
    // Turns "2024-03-31 23:59:59" into "2024-03-31", so that the caller can append an end time
    // without doubling it. A text that does not begin with a valid date comes back whole.
    return QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).isValid() ? date : stored;
}

// The period, the chosen warehouse (or, with `viewRight`, every warehouse
// the user may see) and, with `ownOnly`, only the user's documents.
DocumentStatement listConditions(const DocumentQueryConditions& c, const QString& userCode, bool viewRight,
                                 bool ownOnly)
{
    QStringList parts;
    QVariantList params;
    // An empty start drops the whole period, whatever the end holds.
    if (!c.start.isEmpty()) {
        parts << sql(kPeriod);
        params << dateText(c.start) << dateText(c.end) + QStringLiteral(" 23:59:59");
    }
    if (c.warehouse != QStringLiteral("-1")) {
        parts << sql(kWarehouse);
        params << c.warehouse;
    } else if (viewRight) {
        parts << sql(kViewRight);
        params << userCode;
    }
    if (ownOnly) {
        parts << sql(kHandler);
        params << userCode;
    }
    if (parts.isEmpty())
        return {};
    // The leading " and " lets the text follow a finished WHERE clause. A period and a warehouse
    // give " and (... BETWEEN ? AND ?) and (... = ?)" with three values: start, end, warehouse.
    // With no condition at all the result above is empty, so nothing dangles after the statement.
    return {QStringLiteral(" and ") + parts.join(QStringLiteral(" and ")), params};
}

// A count of 3 gives "?,?,?" and 0 gives an empty text, which would leave "IN ()" in a statement;
// callers therefore test for an empty list first.
QString placeholders(qsizetype count)
{
    QString list;
    list.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i)
        list += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return list;
}

// Either " AND 库房明细.单据编号 IN (?, ...)" with the numbers bound, or a
// join of the temporary table filled with them.
struct NumberFilter {
    QString join;
    QString condition;
    // Kept apart from params because the join stands before the WHERE clause in the text, so its
    // value must be bound first.
    QVariantList joinParams;
    QVariantList params;
};

// Chooses between binding and the temporary table by the count of numbers as passed, duplicates
// included: 500 are still bound, 501 go into the table. The caller must run the statement on the
// same connection, as no other one sees the table.
std::optional<NumberFilter> numberFilter(Connection& c, const QStringList& numbers)
{
    NumberFilter f;
    if (numbers.size() <= kBoundNumbers) {
        f.condition = QStringLiteral(" AND 库房明细.单据编号 IN (") + placeholders(numbers.size()) + u')';
        for (const QString& number : numbers)
            f.params << number;
        return f;
    }
    // Each large selection gets its own batch number, so that the rows of statements built earlier
    // do not mix with the new ones in the shared table.
    static int batch = 0;
    ++batch;
    // The old rows go before the new ones are added: batch 10 deletes the batches below 2 and
    // leaves 2 to 9 for windows that have yet to run their statement.
    if (!c.execute(sql(kCreateChosen)) || !c.execute(sql(kForgetChosen), {batch - kChosenKept}))
        return std::nullopt;
    // A number stored twice would join its document's lines twice and double their sums. The IN
    // form needs no such step, as a repeated value there matches a line only once.
    QStringList unique = numbers;
    unique.removeDuplicates();
    // Rows are inserted in blocks to keep the bound values per statement limited: 1200 numbers
    // make blocks of 500, 500 and 200, each row binding two values, so at most 1000 at a time.
    for (qsizetype from = 0; from < unique.size(); from += kBoundNumbers) {
        const qsizetype count = std::min<qsizetype>(kBoundNumbers, unique.size() - from);
        QVariantList values;
        QStringList rows;
        for (qsizetype i = 0; i < count; ++i) {
            rows << QStringLiteral("(?, ?)");
            values << batch << unique[from + i];
        }
        // A failing block ends the whole build, since a partly filled table would give totals that
        // are too small. Rows already added stay under their batch number until a later call
        // deletes them.
        if (!c.execute(sql(kAddChosen).arg(rows.join(u',')), values))
            return std::nullopt;
    }
    f.join = sql(kJoinChosen);
    f.joinParams << batch;
    return f;
}

} // namespace

// Maps a group to its columns and document types. Receipts and issues each gather four types,
// while the other groups hold one type whose number equals the group's.
DocumentStatement DocumentGroupStatement(int group, DocumentListState state)
{
    const char* columns = nullptr;
    QString types;
    switch (group) {
    case DOC_GROUP_RECEIPTS:
        columns = kReceiptColumns;
        types = QStringLiteral("库单信息.单据类型 IN (1,7,8,11)");
        break;
    case DOC_GROUP_ISSUES:
        columns = kIssueColumns;
        types = QStringLiteral("库单信息.单据类型 IN (2,9,10,12)");
        break;
    case DOC_GROUP_ASSEMBLY:
        columns = kAssemblyColumns;
        types = QStringLiteral("库单信息.单据类型 = 3");
        break;
    case DOC_GROUP_TRANSFERS:
        columns = kTransferColumns;
        types = QStringLiteral("库单信息.单据类型 = 5");
        break;
    // Pickups are listed like transfers, with a sending and a receiving warehouse, and differ only
    // in the type.
    case DOC_GROUP_PICKUPS:
        columns = kTransferColumns;
        types = QStringLiteral("库单信息.单据类型 = 13");
        break;
    case DOC_GROUP_STOCKTAKING:
        columns = kStocktakingColumns;
        types = QStringLiteral("库单信息.单据类型 = 6");
        break;
    case DOC_GROUP_DAMAGE:
        columns = kDamageColumns;
        types = QStringLiteral("库单信息.单据类型 = 14");
        break;
    // An unknown group, such as the 0 of a dialog without a selection, gives an empty statement,
    // which operator+ then keeps empty.
    default:
        return {};
    }
    QString states;
    // The cases cover every DocumentListState. A new state needs its own case, or states stays
    // empty and the clause becomes "WHERE ()", which is not valid SQL.
    switch (state) {
    case DocumentListState::Handled:
        states = QStringLiteral("库单信息.状态 IN (1,3)");
        break;
    case DocumentListState::Rejected:
        states = QStringLiteral("库单信息.状态 = 2");
        break;
    case DocumentListState::Pending:
        states = QStringLiteral("库单信息.状态 = 0");
        break;
    }
    // The parentheses keep states and types whole when further conditions are appended. No values
    // are bound yet, so those of the conditions come first.
    return {sql(columns) + sql(kHeaderJoins) + QStringLiteral(" WHERE (") + states + QStringLiteral(") AND (") + types
                + u')',
            {}};
}

// Joins texts and values in the same order. Without the test an unknown group would turn into a
// bare " and ..." text that no longer counts as empty.
DocumentStatement operator+(const DocumentStatement& statement, const DocumentStatement& conditions)
{
    if (statement.isEmpty())
        return {};
    return {statement.sql + conditions.sql, statement.params + conditions.params};
}

// A user who may not see every handler's documents gets the handler condition on top of the
// warehouse one; both can bind the same user code.
DocumentStatement BuildDocumentQueryConditions(const DocumentQueryConditions& conditions, const QString& userCode,
                                               bool seesEveryHandler)
{
    return listConditions(conditions, userCode, true, !seesEveryHandler);
}

DocumentStatement BuildDocumentQuerySql(const DocumentQueryConditions& conditions, const QString& userCode,
                                        bool seesEveryHandler)
{
    return DocumentGroupStatement(conditions.group)
        + BuildDocumentQueryConditions(conditions, userCode, seesEveryHandler);
}

// The view right is left out on purpose of the conditions: the user's own documents are listed
// whichever warehouse they belong to.
DocumentStatement BuildMyDocumentsConditions(const DocumentQueryConditions& conditions, const QString& userCode)
{
    return listConditions(conditions, userCode, false, true);
}

DocumentStatement BuildMyDocumentsSql(const DocumentQueryConditions& conditions, const QString& userCode)
{
    return DocumentGroupStatement(conditions.group) + BuildMyDocumentsConditions(conditions, userCode);
}

std::optional<DocumentStatement> DocumentNumberSearch(const Dialect& dialect, const QString& text,
                                                      const QString& userCode)
{
    // Length counts in GBK bytes, where a Chinese character takes two and an ASCII one takes one:
    // "123" or two Chinese characters are searched, "12" or a single Chinese character is not.
    if (ToGbk(text).size() < kDocumentSearchMinBytes)
        return std::nullopt;
    // The typed text is a value: its own % and _ match only themselves.
    return DocumentStatement{sql(kNumberSearch).arg(dialect.likeOperator(), Dialect::likeEscape())
                                 + dialect.limit(kDocumentSearchRows),
                             {u'%' + Dialect::escapeLike(text) + u'%', userCode}};
}

std::optional<DocumentStatement> MyDocumentNumberSearch(const Dialect& dialect, const QString& text,
                                                        const QString& userCode)
{
    if (ToGbk(text).size() < kDocumentSearchMinBytes)
        return std::nullopt;
    // Here the handler condition comes before the number in the text, so the user code is bound
    // first.
    return DocumentStatement{sql(kMyNumberSearch).arg(dialect.likeOperator(), Dialect::likeEscape())
                                 + dialect.limit(kDocumentSearchRows),
                             {userCode, u'%' + Dialect::escapeLike(text) + u'%'}};
}

std::optional<DocumentStatement> AggregateDocumentLines(Connection& connection, const QStringList& numbers,
                                                        const QString& company)
{
    // No numbers give an empty statement, which callers can tell from the nullopt of a failed
    // table.
    if (numbers.isEmpty())
        return DocumentStatement{};
    const std::optional<NumberFilter> f = numberFilter(connection, numbers);
    if (!f)
        return std::nullopt;
    // A price of a new line, held to the four decimals prices are stored
    // with; SQLite would divide whole numbers as integers.
    const QString price = QStringLiteral("ROUND(SUM(明细.金额) * 1.0 / SUM(明细.数量), 4)");
    // The sum is divided by the quantity for the price above: 2 pieces at 3 and 1 at 6 make 12
    // over 3 pieces, so 4. Lines of quantity 0 are left out in the inner SELECT, which keeps the
    // divisor above zero.
    const QString amount = connection.dialect().money(QStringLiteral("SUM(明细.金额)"));
    // The order of values follows the text: the batch of the join, then the numbers, then the
    // company, whose mark stands in the stock subquery after both. All four texts go in with one
    // arg call, so their own contents are not searched for place markers again.
    return DocumentStatement{sql(kAggregate).arg(price, f->join, f->condition, amount),
                             f->joinParams + f->params + QVariantList{company}};
}

std::optional<DocumentStatement> SummarizeDocumentGoods(Connection& connection, const QStringList& numbers)
{
    if (numbers.isEmpty())
        return DocumentStatement{};
    const std::optional<NumberFilter> f = numberFilter(connection, numbers);
    if (!f)
        return std::nullopt;
    // Join value before condition values, as above; with no stock in this statement there is no
    // company to bind.
    return DocumentStatement{
        sql(kGoodsSummary)
            .arg(f->join, f->condition, connection.dialect().money(QStringLiteral("SUM(ABS(库房明细.数量) * 库房明细.单价)"))),
        f->joinParams + f->params};
}

// Splits at commas, trims each piece and removes one pair of quotes: "'01', ,'02'" gives 01 and
// 02. Blank pieces and an empty pair of quotes are dropped, so a tag without codes gives an empty
// list and callers then set no filter.
QStringList TagCodes(const QString& tag)
{
    QStringList codes;
    for (QString code : tag.split(u',', Qt::SkipEmptyParts)) {
        code = code.trimmed();
        if (code.size() >= 2 && code.startsWith(u'\'') && code.endsWith(u'\''))
            code = code.mid(1, code.size() - 2);
        if (!code.isEmpty())
            codes << code;
    }
    return codes;
}

// Each ticked group extends several texts in step: keys for the inner SELECT and GROUP BY, columns
// for the result and outer for the name joins. Conditions collect in parts with their values in
// params. A new group must touch all of those it needs, or a name join finds no key in the sums.
DocumentStatement DocumentSummaryStatement(const DocumentSummaryFilter& f, const QString& userCode)
{
    // The lines are summed per code first and the names joined to the few
    // sums afterwards: grouping a million lines by wide name texts would sort
    // them all.
    QStringList keys{QStringLiteral("库房明细.商品编号"), QStringLiteral("库单信息.单据类型")};
    // Matching the warehouse as well as the number counts a line only in the document's own
    // warehouse, so a transfer is not summed on both sides.
    QString inner = QStringLiteral(" FROM 库单信息 JOIN 库房明细 ON 库房明细.单据编号 = 库单信息.编号"
                                   " AND 库房明细.仓库编号 = 库单信息.仓库编号");
    // Amount and average price as money is held, so that both backends show
    // the same figures (PostgreSQL's exact quotient of 1 by 3 has twenty
    // decimals); both operands are numeric there, so ROUND needs no cast.
    QString columns = QStringLiteral("SELECT 汇总.商品编号, 商品信息.名称 AS 商品名称, 汇总.数量, "
                                     "ROUND(汇总.金额 * 1.0 / 汇总.数量, 4) AS 平均单价, ROUND(汇总.金额, 4) AS 金额");
    QString outer = QStringLiteral(" LEFT OUTER JOIN 商品信息 ON 商品信息.编号 = 汇总.商品编号"
                                   " LEFT OUTER JOIN 商品信息 AS 商品类别 ON 商品类别.编号 = 商品信息.上级"
                                   " LEFT OUTER JOIN 单据类型 ON 单据类型.编号 = 汇总.单据类型");
    // A ticked group adds its column and splits the totals, chosen value or not.
    if (f.byHandler) {
        keys << QStringLiteral("库单信息.经手人");
        columns += QStringLiteral(", 员工信息.名称 AS 经手人");
        outer += QStringLiteral(" LEFT OUTER JOIN 员工信息 ON 员工信息.编号 = 汇总.经手人");
    }
    if (f.byDepartment) {
        // A document holds no department, so it comes from its handler's employee row. This join
        // must sit inside the sums, because both the grouping and the department filter below read
        // 经手员工.
        inner += QStringLiteral(" LEFT OUTER JOIN 员工信息 AS 经手员工 ON 经手员工.编号 = 库单信息.经手人");
        keys << QStringLiteral("经手员工.上级");
        columns += QStringLiteral(", 部门信息.名称 AS 部门");
        outer += QStringLiteral(" LEFT OUTER JOIN 部门信息 ON 部门信息.编号 = 汇总.上级");
    }
    if (f.byWarehouse) {
        // Both warehouses are keys, so transfers from one warehouse to two others stay separate
        // rows. The label reads "A-B" with a receiving warehouse and "A" without one.
        keys << QStringLiteral("库单信息.仓库编号") << QStringLiteral("库单信息.收货仓编号");
        columns += QStringLiteral(", CASE WHEN 收货仓库.名称 IS NULL THEN 仓库信息.名称 ELSE 仓库信息.名称 || '-' || "
                                  "收货仓库.名称 END AS 所属仓库");
        outer += QStringLiteral(" LEFT OUTER JOIN 仓库信息 ON 仓库信息.编号 = 汇总.仓库编号"
                                " LEFT OUTER JOIN 仓库信息 AS 收货仓库 ON 收货仓库.编号 = 汇总.收货仓编号");
    }
    if (f.byPartner) {
        keys << QStringLiteral("库单信息.供应商编号");
        columns += QStringLiteral(", 供应商信息.名称 AS 供应商");
        outer += QStringLiteral(" LEFT OUTER JOIN 供应商信息 ON 供应商信息.编号 = 汇总.供应商编号");
    }
    // The document type is a key even when no group is ticked, so goods both received and issued
    // show as two rows.
    columns += QStringLiteral(", 商品类别.名称 AS 商品类别, 单据类型.名称 AS 单据类型");

    QStringList parts;
    QVariantList params;
    if (f.byDate) {
        parts << QStringLiteral("库单信息.用户时间 BETWEEN ? AND ?");
        params << f.start.toString(QStringLiteral("yyyy-MM-dd"))
               << f.end.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    }
    // Adds the condition and its values together so that they cannot get out of step. The list
    // must not be empty; each caller tests that first.
    auto memberOf = [&](const QString& column, const QStringList& codes) {
        parts << column + QStringLiteral(" IN (") + placeholders(codes.size()) + u')';
        for (const QString& code : codes)
            params << code;
    };
    if (f.byDepartment && !TagCodes(f.departments).isEmpty())
        memberOf(QStringLiteral("经手员工.上级"), TagCodes(f.departments));
    if (f.byCategory && !TagCodes(f.categories).isEmpty()) {
        // Joined only for this filter, as the categories are otherwise looked up after summing.
        // The codes match a goods item's direct parent only, so items of deeper levels are not
        // included.
        inner += QStringLiteral(" JOIN 商品信息 AS 物品 ON 物品.编号 = 库房明细.商品编号");
        memberOf(QStringLiteral("物品.上级"), TagCodes(f.categories));
    }
    if (f.byHandler && !f.handler.isEmpty()) {
        parts << QStringLiteral("库单信息.经手人 = ?");
        params << f.handler;
    }
    if (f.byPartner && !f.partner.isEmpty()) {
        parts << QStringLiteral("库单信息.供应商编号 = ?");
        params << f.partner;
    }
    if (f.byType && f.type >= 0) {
        parts << QStringLiteral("库单信息.单据类型 = ?");
        params << f.type;
    }
    // "-1" and an empty text both mean no single warehouse. A chosen one matches as sender or as
    // receiver, hence the code is bound twice; otherwise the warehouses the user may view limit
    // the result.
    if (f.byWarehouse && f.warehouse != QStringLiteral("-1") && !f.warehouse.isEmpty()) {
        parts << QStringLiteral("(库单信息.仓库编号 = ? OR 库单信息.收货仓编号 = ?)");
        params << f.warehouse << f.warehouse;
    } else {
        parts << sql(kViewRight);
        params << userCode;
    }
    // Dropping lines without quantity keeps every group's sum above zero, which the average price
    // divides by. These two conditions bind nothing, so they may stand last.
    parts << QStringLiteral("库单信息.状态 = 1") << QStringLiteral("ABS(库房明细.数量) > 0");
    QStringList selected;
    // Each key is named after its column: "库单信息.经手人" becomes "库单信息.经手人 AS 经手人", which the outer
    // joins read as 汇总.经手人. Two keys must therefore never end in the same column name.
    for (const QString& key : keys)
        selected << key + QStringLiteral(" AS ") + key.section(u'.', 1);
    // Every question mark lies in the inner WHERE clause, so params needs only the order of parts.
    // A mark added to columns, inner or outer would shift the values.
    return {columns + QStringLiteral(" FROM (SELECT ") + selected.join(QStringLiteral(", "))
                + QStringLiteral(", SUM(ABS(库房明细.数量)) AS 数量, SUM(ABS(库房明细.数量) * 库房明细.单价) AS 金额") + inner
                + QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND ")) + QStringLiteral(" GROUP BY ")
                + keys.join(QStringLiteral(", ")) + QStringLiteral(") AS 汇总") + outer,
            params};
}

// Asks for state 10, which no other statement here uses, since just the column titles are wanted.
// It names handler, department and warehouse columns without any group being ticked.
DocumentStatement EmptyDocumentSummaryStatement()
{
    return {QStringLiteral("SELECT 库房明细.商品编号, 商品信息.名称 AS 商品名称, 库房明细.数量, 库房明细.单价 AS 平均单价, "
                           "库房明细.单价 AS 金额, 员工信息.名称 AS 经手人, 部门信息.名称 AS 部门, "
                           "仓库信息.名称 AS 所属仓库, 商品类别.名称 AS 商品类别")
                + sql(kSummaryFrom) + QStringLiteral(" WHERE 库单信息.状态 = 10"),
            {}};
}

// Takes display names from the caller, as the filter holds codes. A ticked group without a name is
// skipped, so the text can tell less than the grouping shows; with nothing to tell it is empty.
QString DescribeDocumentSummaryFilter(const DocumentSummaryFilter& f, const QString& departmentNames,
                                      const QString& categoryNames, const QString& handlerName,
                                      const QString& partnerName, const QString& typeName,
                                      const QString& warehouseName)
{
    QStringList parts;
    if (f.byDate)
        parts << QStringLiteral("单据日期:") + f.start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" ~ ")
                + f.end.toString(QStringLiteral("yyyy-MM-dd"));
    if (f.byDepartment && !departmentNames.isEmpty())
        parts << QStringLiteral("提交部门:") + departmentNames;
    if (f.byCategory && !categoryNames.isEmpty())
        parts << QStringLiteral("物品类别:") + categoryNames;
    if (f.byHandler && !handlerName.isEmpty())
        parts << QStringLiteral("经手人:") + handlerName;
    if (f.byPartner && !partnerName.isEmpty())
        parts << QStringLiteral("供应商:") + partnerName;
    if (f.byType && !typeName.isEmpty())
        parts << QStringLiteral("单据类型:") + typeName;
    if (f.byWarehouse && !warehouseName.isEmpty())
        parts << QStringLiteral("所属仓库:") + warehouseName;
    return parts.join(u' ');
}

// The type list is fixed text chosen by the flag, while dates and partner are bound in the order
// of their marks.
DocumentStatement PartnerTransactionsStatement(const QString& partner, bool sales, const QString& from,
                                               const QString& to)
{
    return {sql(kPartnerTransactions).arg(sales ? QStringLiteral("8,9") : QStringLiteral("7,10")),
            {from, to, partner}};
}
