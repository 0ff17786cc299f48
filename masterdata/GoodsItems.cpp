/*
 * Keeps the rows of 商品信息, where categories (级别 0), goods (1) and packages (2) share one table. A
 * save first turns the typed numbers into column values and measures the texts, then in one
 * transaction confirms the acting user, locks the rows it relies on, writes, reads the row back
 * and logs. The record read back is what the next modification is compared with, so a change made
 * by someone else in between is noticed. Deletes lock first and check for use afterwards, because
 * an answer found before the lock could be outdated by the time the row goes.
 */
#include "masterdata/GoodsItems.h"

#include <QComboBox>

#include <set>
#include <utility>
#include <variant>

#include "core/Globals.h"
#include "core/SerialNumbers.h"
#include "core/SystemLog.h"
#include "masterdata/MasterDataRules.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/db/WriterLocks.h"
#include "platform/text/Decimal4.h"
#include "platform/text/Numbers.h"
#include "platform/text/TypedNumber.h"
#include "platform/text/Width.h"
#include "schema/ColumnLengths.h"

namespace {

// FillUnitCombo reads these columns by position, 编号 as 0 and 名称 as 1, so their order must stay.
const char* const kSelectUnits = "SELECT 编号, 名称 FROM 单位信息 ORDER BY ID";
const char* const kSelectPrefix = "SELECT 规格 AS 前序 FROM 商品信息 WHERE 级别 = 0 AND 编号 = ?";
// The outer join keeps a row whose 上级 names no existing category, such as one at the top level:
// its 上级名称 is then NULL. With an inner join such a row would look as if it were gone.
const char* const kSelectItem =
    "SELECT g.编号, g.名称, g.简称, g.上级 AS 上级编号, c.名称 AS 上级名称, g.规格, g.单位, g.单价, g.产地, g.隐藏, "
    "g.备注, g.上限, g.下限 FROM 商品信息 g LEFT OUTER JOIN 商品信息 c ON g.上级 = c.编号 WHERE g.编号 = ?";
// Hidden rows are left out, so the name of an item that a delete has only hidden is free for a new
// one.
const char* const kCountSameName =
    "SELECT COUNT(*) FROM 商品信息 WHERE 名称 = ? AND COALESCE(规格, '') = COALESCE(?, '') "
    "AND COALESCE(隐藏, 0) = 0";
// The level is fixed at 1, so twelve parameters fill thirteen columns. AddGoodsItem lists its
// values in exactly this order.
const char* const kInsertItem =
    "INSERT INTO 商品信息 (编号, 名称, 简称, 级别, 上级, 规格, 单位, 单价, 产地, 隐藏, 备注, 上限, 下限) "
    "VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// 编号 is bound last, after the eleven new values. 级别 is not touched, so a modification cannot turn
// a row into another kind.
const char* const kUpdateItem =
    "UPDATE 商品信息 SET 名称 = ?, 简称 = ?, 上级 = ?, 规格 = ?, 单位 = ?, 单价 = ?, 产地 = ?, 隐藏 = ?, 备注 = ?, "
    "上限 = ?, 下限 = ? WHERE 编号 = ?";
// Binds the goods code first, then the employee's 编号. EXISTS keeps a line single even when several
// permission rows match it, and the ID settles the order of lines with the same 用户时间.
// RecentMovementsStatement appends the limit, so ORDER BY has to stay the last clause.
const char* const kRecentMovements =
    "SELECT 库房明细.单据编号, 商品信息.名称, 库房明细.数量, 库房明细.单价, 库单信息.用户时间 AS 日期, 库房明细.摘要 "
    "FROM 库房明细 JOIN 库单信息 ON 库房明细.单据编号 = 库单信息.编号 "
    "JOIN 商品信息 ON 库房明细.商品编号 = 商品信息.编号 "
    "WHERE 库房明细.商品编号 = ? AND 库单信息.状态 = 1 AND EXISTS (SELECT 1 FROM 仓库查看权限 "
    "WHERE 仓库查看权限.仓库编号 = 库房明细.仓库编号 AND 仓库查看权限.员工编号 = ?) "
    "ORDER BY 库单信息.用户时间 DESC, 库房明细.ID DESC";
// Asks for no 级别, so it finds a row of any kind. Its users append the dialect's forUpdate(), which
// does the holding.
const char* const kLockRow = "SELECT 编号 FROM 商品信息 WHERE 编号 = ?";
const char* const kInStock = "SELECT 1 FROM 库存信息 WHERE 商品编号 = ?";
const char* const kInDocuments = "SELECT 1 FROM 库房明细 WHERE 商品编号 = ?";
const char* const kHideItem = "UPDATE 商品信息 SET 隐藏 = 1 WHERE 编号 = ?";
const char* const kDeleteRow = "DELETE FROM 商品信息 WHERE 编号 = ?";
const char* const kDeleteContents = "DELETE FROM 包裹信息 WHERE 包裹编号 = ?";
// Hidden rows do not count, so a category can be deleted while hidden goods still name it as their
// 上级. This is one way a row comes to point at a category that no longer exists.
const char* const kCountFiledUnder = "SELECT COUNT(*) FROM 商品信息 WHERE COALESCE(隐藏, 0) = 0 AND 上级 = ?";
// The 级别 condition makes the code of a goods item or package delete nothing here, which
// deleteGoodsCategoryOnce then reports.
const char* const kDeleteCategory = "DELETE FROM 商品信息 WHERE 编号 = ? AND 级别 = 0";
// Unlike kLockRow this accepts only a category, so nothing can be filed under the code of a goods
// item or package.
const char* const kLockCategory = "SELECT 编号 FROM 商品信息 WHERE 编号 = ? AND 级别 = 0";
const char* const kFiledUnder = "SELECT 1 FROM 商品信息 WHERE 编号 = ? AND 上级 = ?";

WriteResult failed(const QString& prefix, const QString& reason)
{
    return WriteResult::failed(prefix + reason);
}

// A number the 商品信息 columns cannot keep exactly is refused by its box's
// name, never cut down to the largest one (which each backend would then
// store differently) nor rounded to four decimals (0.00004 would be 0).
QString refusal(const QString& field, const TypedNumber& typed, const QString& text)
{
    return field + typed.reason() + QStringLiteral("：") + text;
}

// The reference price of a modification: empty stores NULL; anything else
// must be a number, which the database would otherwise refuse (or, in an
// embedded file, keep as text in a number column). Else the refusal.
std::variant<QVariant, QString> priceToStore(const QString& text)
{
    const QString field = QStringLiteral("参考单价");
    // A box holding nothing but blanks counts as empty and clears the price, instead of being
    // refused as no number.
    if (TrimBlanks(ToHalfWidth(text)).isEmpty())
        return QVariant();
    const TypedNumber typed = ReadTypedNumber(text);
    // The box's text goes to the column as it stands: thousands separators
    // are no number there.
    if (!Decimal4::parseStrict(text) && typed.fault != TypedNumber::Fault::OutOfRange)
        return field + QStringLiteral("不是数字：") + text;
    if (!typed.ok())
        return refusal(field, typed, text);
    return typed.value->toDb();
}

// A number box as the add reads it: the leading number, 0 when none ("12abc"
// is 12). Else the refusal.
std::variant<QVariant, QString> leadingAmount(const QString& field, const QString& text)
{
    const TypedNumber typed = ReadLeadingTypedNumber(text);
    if (!typed.ok())
        return refusal(field, typed, text);
    return typed.value->toDb();
}

// The stored values of the number boxes, in the order the statements bind
// them, or why the item cannot be stored (a number, or a text too long).
struct GoodsAmounts {
    QVariant 单价;
    QVariant 上限;
    QVariant 下限;
    // Empty when the item can be stored. Otherwise the three values may be only partly filled and
    // must not be bound.
    QString refusal;
};

// The price is read more strictly when modifying. "12abc" is stored as 12 by an add but refused by
// a modification, and an empty price becomes 0 in an add but NULL in a modification. The two alarm
// limits are read by their leading number in both cases.
GoodsAmounts goodsAmounts(const GoodsItemRecord& item, bool adding)
{
    GoodsAmounts out;
    const std::pair<std::variant<QVariant, QString>, QVariant*> read[] = {
        {adding ? leadingAmount(QStringLiteral("参考单价"), item.单价) : priceToStore(item.单价), &out.单价},
        {leadingAmount(QStringLiteral("警报上限"), item.上限), &out.上限},
        {leadingAmount(QStringLiteral("警报下限"), item.下限), &out.下限},
    };
    // The boxes are judged in the order price, upper limit, lower limit, and the first refusal
    // ends the loop, so the user sees one reason at a time.
    for (const auto& [value, into] : read) {
        if (const QString* refusal = std::get_if<QString>(&value)) {
            out.refusal = *refusal;
            return out;
        }
        *into = std::get<QVariant>(value);
    }
    // The texts too, so that both saves refuse them before anything is written.
    out.refusal = GoodsTextTooLong(item).value_or(QString());
    return out;
}

// An amount as its edit box shows it: every stored digit, so that saving the
// item again keeps the value.
QString amountText(const Recordset& rs, const QString& field)
{
    const std::optional<Decimal4> amount = rs.decimal(field);
    // A column that yields no decimal is shown by its own text. SameGoodsRow compares these
    // strings, so a rounded form would also hide a change in the dropped digits.
    return amount ? amount->exactText() : rs.text(field);
}

// False means either no row or a failed query, and only `failed` tells them apart. It is set here
// but never cleared, so the caller has to clear it first.
bool firstRowExists(Connection& connection, const char* sql, const QString& code, bool* failed)
{
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(sql) + connection.dialect().limit(1), {code})) {
        *failed = true;
        return false;
    }
    return !rs.eof();
}

// Goods codes share the server's lock space with other advisory locks
// under this first key.
constexpr int kGoodsLockSpace = 1301;

// The goods row stays as the delete found it until the delete ends.
bool lockGoodsRow(Connection& connection, const QString& code)
{
    Recordset rs(&connection);
    // True means that the query ran, not that a row was found. A code that is already gone passes,
    // and the statements that follow simply match nothing.
    return rs.open(QString::fromUtf8(kLockRow) + connection.dialect().forUpdate(), {code});
}

} // namespace

// The first key has to stay the one LockGoodsAgainstPostings uses, or postings and deletes would
// no longer meet. hashtext can give two codes the same key, which costs an unneeded wait but lets
// nothing through. The locks belong to the transaction, so the statement must run inside the one
// that posts.
QString ShareGoodsLocksStatement()
{
    return QStringLiteral("SELECT pg_advisory_xact_lock_shared(%1, hashtext(g)) FROM unnest(CAST(? AS TEXT[])) AS g")
        .arg(kGoodsLockSpace);
}

bool LockGoodsAgainstPostings(Connection& connection, const QString& code)
{
    return LockKeyUntilCommit(connection, kGoodsLockSpace, code);
}

void FillUnitCombo(QComboBox* combo)
{
    if (!combo)
        return;
    Recordset rs(&gConnection);
    if (!rs.open(QString::fromUtf8(kSelectUnits)))
        return;
    // Qt selects the first item added to an empty combo box by itself. Putting the old index back
    // keeps "nothing selected" (-1) as it was, and an earlier selection stays right because units
    // are only appended.
    const int selected = combo->currentIndex();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        combo->addItem(rs.text(1), qint64(TextToInteger(rs.text(0))));
    combo->setCurrentIndex(selected);
}

QString GetCategoryPrefix(Connection& connection, const QString& categoryCode)
{
    if (TrimBlanks(categoryCode).isEmpty())
        return {};
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kSelectPrefix), {categoryCode}) || rs.eof())
        return {};
    return rs.text(0).trimmed();
}

// The record is filled only after a row was found, so it is unchanged when this returns false. The
// level is not checked, so the code of a package or category is read as well.
bool LoadGoodsItem(Connection& connection, const QString& code, GoodsItemRecord& item)
{
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kSelectItem), {code}) || rs.eof())
        return false;
    item.编号 = rs.text(QStringLiteral("编号"));
    item.名称 = rs.text(QStringLiteral("名称"));
    item.简称 = rs.text(QStringLiteral("简称"));
    item.上级 = {rs.text(QStringLiteral("上级编号")), rs.text(QStringLiteral("上级名称"))};
    item.规格 = rs.text(QStringLiteral("规格"));
    item.单位 = rs.text(QStringLiteral("单位"));
    item.单价 = amountText(rs, QStringLiteral("单价"));
    item.产地 = rs.text(QStringLiteral("产地"));
    item.隐藏 = rs.text(QStringLiteral("隐藏"));
    item.备注 = rs.text(QStringLiteral("备注"));
    item.上限 = amountText(rs, QStringLiteral("上限"));
    item.下限 = amountText(rs, QStringLiteral("下限"));
    return true;
}

// Compares text with text, so both records should come from LoadGoodsItem. One filled from the
// edit boxes may write an equal amount differently and would count as changed.
bool SameGoodsRow(const GoodsItemRecord& a, const GoodsItemRecord& b)
{
    return a.编号 == b.编号 && a.名称 == b.名称 && a.简称 == b.简称 && a.上级.编号 == b.上级.编号 && a.规格 == b.规格
        && a.单位 == b.单位 && a.单价 == b.单价 && a.产地 == b.产地 && a.隐藏 == b.隐藏 && a.备注 == b.备注
        && a.上限 == b.上限 && a.下限 == b.下限;
}

QString HoldGoodsRowAsLoaded(Connection& connection, const GoodsItemRecord& loaded, const QString& goneText)
{
    // Held first: a save that waited for another reads what that one stored.
    Recordset held(&connection);
    if (!held.open(QString::fromUtf8(kLockRow) + connection.dialect().forUpdate(), {loaded.编号}))
        return connection.errorText();
    if (held.eof())
        return goneText;
    GoodsItemRecord current;
    // The row was found and is held by now, so false here points to a failed query, and the
    // connection has the reason.
    if (!LoadGoodsItem(connection, loaded.编号, current))
        return connection.errorText();
    // UpdateGoodsItem recognises this very text and answers it as a refusal rather than a failure,
    // so it must be returned unaltered.
    return SameGoodsRow(current, loaded) ? QString() : kGoodsChangedMeanwhileText;
}

// A failed query also returns false, so a caller that must not mistake it for a free name passes
// `failed` and clears it beforehand.
bool GoodsNameTaken(Connection& connection, const QString& name, const QString& 规格, bool* failed)
{
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kCountSameName), {name, 规格})) {
        if (failed)
            *failed = true;
        return false;
    }
    // COUNT(*) gives one row even when nothing matches, so the field can be read without testing
    // for the end.
    return rs.field(0).toLongLong() > 0;
}

std::optional<QString> GoodsTextTooLong(const GoodsItemRecord& item)
{
    return TooLongText(QStringLiteral("商品信息"), {{QStringLiteral("名称"), item.名称},
                                                   {QStringLiteral("简称"), item.简称},
                                                   {QStringLiteral("规格"), item.规格},
                                                   {QStringLiteral("单位"), item.单位},
                                                   {QStringLiteral("产地"), item.产地},
                                                   {QStringLiteral("备注"), item.备注}});
}

WriteResult AddGoodsItem(Connection& connection, GoodsItemRecord& item, GoodsItemRecord* stored,
                         const std::optional<ActingUser>& acting)
{
    const QString prefix = QStringLiteral("添加商品失败:\r\n");
    // Before the name is looked up: a name holding a NUL is refused by its
    // field, not as a failed query.
    const GoodsAmounts amounts = goodsAmounts(item, true);
    if (!amounts.refusal.isEmpty())
        return failed(prefix, amounts.refusal);
    bool queryFailed = false;
    if (GoodsNameTaken(connection, item.名称, item.规格, &queryFailed))
        return WriteResult::refused(kGoodsDuplicateText);
    // Reached when the name was not reported as taken, which is also the answer of a failed query.
    // Without this test the add would go on with the name unchecked.
    if (queryFailed)
        return failed(prefix, connection.errorText());

    // Declared outside the transaction's body because the caller's record receives it only after
    // the outcome is known.
    QString code;
    const WriteResult result = InTransaction(connection, [&] {
        if (const std::optional<WriteResult> stop = ActingUserStop(connection, acting, prefix))
            return *stop;
        // Comes before the prefix is read, so that the category whose 规格 starts the number cannot
        // be deleted before the new row is stored.
        const QString problem = HoldCategoryForFiling(connection, item.上级.编号);
        if (!problem.isEmpty())
            return failed(prefix, problem);
        // The number is drawn inside, so that a row that cannot be stored
        // uses none up.
        const QString numberPrefix = GetCategoryPrefix(connection, item.上级.编号) + QStringLiteral("13");
        // With a category prefix of "02" the number begins "0213" and six digits follow, ten
        // characters in all. Without a category it begins with "13".
        code = MakeSerialNumber(connection, QStringLiteral("商品信息"), numberPrefix, 6, QStringLiteral("商品信息"),
                                QStringLiteral("编号"));
        if (code.isEmpty())
            return failed(prefix, connection.errorText());
        // The order is that of kInsertItem. Only the text "1" hides the item; any other, the empty
        // one included, stores 0.
        const QVariantList values{code,
                                  item.名称,
                                  item.简称,
                                  item.上级.编号,
                                  item.规格,
                                  item.单位,
                                  amounts.单价,
                                  item.产地,
                                  item.隐藏 == QLatin1String("1") ? 1 : 0,
                                  item.备注,
                                  amounts.上限,
                                  amounts.下限};
        if (!connection.execute(QString::fromUtf8(kInsertItem), values))
            return failed(prefix, connection.errorText());
        // Read back within the transaction, so `stored` holds the texts and amounts as the
        // database keeps them, fit for a later SameGoodsRow. It is filled before the commit, so it
        // counts only when the result is ok.
        if (stored && !LoadGoodsItem(connection, code, *stored))
            return failed(prefix, connection.errorText());
        WriteSystemLog(connection, QStringLiteral("添加新的商品:") + item.名称);
        return WriteResult::done(QStringLiteral("商品添加成功。"));
    }, prefix);
    // Only a stored row turns the editor to modifying it.
    if (result.ok())
        item.编号 = code;
    return result;
}

// The check holds the row of `loaded` while the update names item.编号, so both records must carry
// the same code. The values are prepared before the transaction, which keeps the time that the
// locks are held short.
WriteResult UpdateGoodsItem(Connection& connection, const GoodsItemRecord& item, GoodsItemRecord& loaded,
                            const std::optional<ActingUser>& acting)
{
    const QString prefix = QStringLiteral("修改商品失败:\r\n");
    const GoodsAmounts amounts = goodsAmounts(item, false);
    if (!amounts.refusal.isEmpty())
        return failed(prefix, amounts.refusal);
    const QVariantList values{item.名称,
                              item.简称,
                              item.上级.编号,
                              item.规格,
                              item.单位,
                              amounts.单价,
                              item.产地,
                              item.隐藏 == QLatin1String("1") ? 1 : 0,
                              item.备注,
                              amounts.上限,
                              amounts.下限,
                              item.编号};
    const QString gone = QStringLiteral("该商品已不存在。");
    // Collects the row read back, so that `loaded` keeps its old content when the save fails and a
    // second try is still compared with what the editor opened.
    GoodsItemRecord stored;
    const WriteResult result = InTransaction(
        connection,
        [&] {
            if (const std::optional<WriteResult> stop = ActingUserStop(connection, acting, prefix))
                return *stop;
            // Takes the goods row before the category. The row then stays held up to the update,
            // so nobody can change it after the comparison.
            const QString changedMeanwhile = HoldGoodsRowAsLoaded(connection, loaded, gone);
            if (changedMeanwhile == kGoodsChangedMeanwhileText)
                return WriteResult::refused(prefix + changedMeanwhile);
            if (!changedMeanwhile.isEmpty())
                return failed(prefix, changedMeanwhile);
            // Passing the item's own code lets goods whose category has since been deleted be
            // saved as long as they stay filed there. Moving them to another category that is gone
            // is still refused.
            const QString problem = HoldCategoryForFiling(connection, item.上级.编号, item.编号);
            if (!problem.isEmpty())
                return failed(prefix, problem);
            qint64 changed = 0;
            if (!connection.execute(QString::fromUtf8(kUpdateItem), values, &changed))
                return failed(prefix, connection.errorText());
            // An UPDATE that matches no row is no error to the database, so the count is what
            // shows that nothing was stored.
            if (changed == 0)
                return failed(prefix, gone);
            if (!LoadGoodsItem(connection, item.编号, stored))
                return failed(prefix, connection.errorText());
            WriteSystemLog(connection, QStringLiteral("修改商品信息:") + item.名称);
            return WriteResult::done();
        },
        prefix);
    if (result.ok())
        loaded = stored;
    return result;
}

QString RecentMovementsStatement(const Connection& connection)
{
    return QString::fromUtf8(kRecentMovements) + connection.dialect().limit(kRecentMovementLines);
}

// Looks in the stock first and turns to the document lines only when nothing was found there. The
// answer holds only while the caller has the goods' lock; without it a posting could follow at
// once.
bool GoodsInUse(Connection& connection, const QString& code, bool* failed)
{
    *failed = false;
    // On false the flag has to be read before going on, since a failed check must not pass for
    // "not in use" and lead to a delete.
    if (firstRowExists(connection, kInStock, code, failed))
        return true;
    if (*failed)
        return false;
    return firstRowExists(connection, kInDocuments, code, failed);
}

QString HoldCategoryForFiling(Connection& connection, const QString& category, const QString& goodsCode)
{
    const QString code = TrimBlanks(category);
    // These values name no category row, so there is nothing to lock and the filing is accepted at
    // once.
    if (code.isEmpty() || code == QLatin1String("0") || code == QString::number(kUnknownCategoryValue))
        return {};
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kLockCategory) + connection.dialect().forUpdate(), {code}))
        return connection.errorText();
    if (!rs.eof())
        return {};
    rs.close();
    // Only a modification passes a goods code. An add leaves it empty and is refused as soon as
    // the category is not found.
    if (!goodsCode.isEmpty()) {
        Recordset filed(&connection);
        // Compares the category as it was given, not the trimmed code, because the saves write 上级
        // untrimmed as well.
        if (!filed.open(QString::fromUtf8(kFiledUnder), {goodsCode, category}))
            return connection.errorText();
        if (!filed.eof())
            return {};
    }
    return QStringLiteral("所属分类已不存在,请重新选择！");
}

namespace {

// One complete attempt: opens its own transaction, confirms the user, takes the locks of the
// goods, then goes through the rows in the order given. 级别 is taken from the caller's list and not
// read again.
bool deleteGoodsRowsOnce(Connection& connection, const std::vector<GoodsRowToDelete>& rows,
                         const std::optional<ActingUser>& acting)
{
    Transaction tx(connection);
    if (tx.failed() || !MayStillAct(connection, acting))
        return false;
    // The check and the delete see the same data: nobody posts the items
    // in between while this transaction holds their locks. They are taken
    // all at once, in the order a posting takes them, so that a delete of
    // several rows and a save never wait for each other.
    std::set<QString> items;
    // The set sorts the codes and drops repeats: rows B, A, A are locked as A, then B. Packages
    // take no goods lock.
    for (const GoodsRowToDelete& row : rows) {
        if (row.级别 == QLatin1String("1"))
            items.insert(row.编号);
    }
    for (const QString& code : items) {
        // The goods' lock comes first and waits for postings under way; the row lock then keeps
        // out a modification, which holds the same row.
        if (!LockGoodsAgainstPostings(connection, code) || !lockGoodsRow(connection, code))
            return false;
    }
    // Returning false rolls everything back with the failure's error text.
    for (const GoodsRowToDelete& row : rows) {
        if (row.级别 == QLatin1String("1")) {
            bool checkFailed = false;
            const bool used = GoodsInUse(connection, row.编号, &checkFailed);
            if (checkFailed)
                return false;
            if (used) {
                // A used item is kept because stock and document lines refer to it by code.
                // kRecentMovements, for one, joins 商品信息 and would lose the lines of a deleted
                // item.
                if (!connection.execute(QString::fromUtf8(kHideItem), {row.编号}))
                    return false;
                WriteSystemLog(connection, QStringLiteral("删除了物品信息:") + row.名称);
            } else if (!connection.execute(QString::fromUtf8(kDeleteRow), {row.编号})) {
                return false;
            }
        } else if (row.级别 == QLatin1String("2")) {
            // Contents and package go together: if either statement fails, the return undoes both,
            // so no contents are left without their package.
            if (!connection.execute(QString::fromUtf8(kDeleteContents), {row.编号})
                || !connection.execute(QString::fromUtf8(kDeleteRow), {row.编号}))
                return false;
            WriteSystemLog(connection, QStringLiteral("删除了包裹信息:") + row.名称);
        }
    }
    return tx.commit();
}

// False has two meanings: with `stillUsed` set, rows are filed under the category and there is no
// error text to show; otherwise the connection's text has the reason.
bool deleteGoodsCategoryOnce(Connection& connection, const QString& code, bool* stillUsed,
                             const std::optional<ActingUser>& acting)
{
    *stillUsed = false;
    Transaction tx(connection);
    // Counted again inside the transaction: nothing is filed under it meanwhile.
    if (tx.failed() || !MayStillAct(connection, acting) || !lockGoodsRow(connection, code))
        return false;
    // Counted after the category row is locked. HoldCategoryForFiling needs the same lock, so a
    // filing is either finished and counted here or has to wait for this delete.
    const qint64 filed = CountFiledUnder(connection, code);
    // A negative count is a failed query. It is tested before the comparison with 0, which would
    // otherwise report it as rows still filed there.
    if (filed < 0)
        return false;
    if (filed != 0) {
        *stillUsed = true;
        return false;
    }
    qint64 deleted = 0;
    if (!connection.execute(QString::fromUtf8(kDeleteCategory), {code}, &deleted))
        return false;
    // lockGoodsRow also succeeds when there is no such row, so a category that is gone shows up
    // only here. The database raised no error, hence the text set by hand.
    if (deleted == 0) {
        // Gone meanwhile (or no category): say so rather than nothing.
        connection.setError(QStringLiteral("该分类已不存在。"));
        return false;
    }
    return tx.commit();
}

} // namespace

bool DeleteGoodsRows(Connection& connection, const std::vector<GoodsRowToDelete>& rows,
                     const std::optional<ActingUser>& acting)
{
    // The body opens and commits its own transaction and builds its set of locks afresh, so
    // nothing carries over from one call to the next.
    return RunTransaction(connection, [&] { return deleteGoodsRowsOnce(connection, rows, acting); });
}

qint64 CountFiledUnder(Connection& connection, const QString& categoryCode)
{
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kCountFiledUnder), {categoryCode}))
        return -1;
    // COUNT(*) yields a row even for an empty category, so 0 means nothing filed there and -1
    // stays free for the failed query.
    return rs.field(0).toLongLong();
}

bool DeleteGoodsCategory(Connection& connection, const QString& code, bool* stillUsed,
                         const std::optional<ActingUser>& acting)
{
    return RunTransaction(connection, [&] { return deleteGoodsCategoryOnce(connection, code, stillUsed, acting); });
}
