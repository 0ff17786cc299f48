/*
 * Stores packages as 商品信息 rows of 级别 2 and their materials as 包裹信息 rows, one per material.
 * AddPackage and UpdatePackage check texts and quantities before anything is written, then do the
 * rest inside one InTransaction call, whose body returns a WriteResult at the first step that does
 * not succeed. Both can read the package back before that body ends, so the editor's
 * PackageVersion matches the stored state. UpdatePackage compares the version it was given with
 * the database before it writes, which is how a change made elsewhere is noticed.
 */
#include "masterdata/PackageItems.h"

#include "core/SerialNumbers.h"
#include "core/SystemLog.h"
#include "masterdata/MasterDataRules.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/text/Decimal4.h"
#include "platform/text/TypedNumber.h"
#include "schema/ColumnLengths.h"

namespace {

// 级别 2, 单价 0 and a NULL 产地 are fixed here, which leaves eight placeholders to bind in column
// order.
const char* const kInsertPackage =
    "INSERT INTO 商品信息 (编号, 名称, 简称, 级别, 上级, 规格, 单位, 单价, 产地, 隐藏, 备注) "
    "VALUES (?, ?, ?, 2, ?, ?, ?, 0, NULL, ?, ?)";
// 级别, 单价 and 产地 are not listed, so a modify keeps what the row holds there.
const char* const kUpdatePackage =
    "UPDATE 商品信息 SET 名称 = ?, 简称 = ?, 上级 = ?, 规格 = ?, 单位 = ?, 隐藏 = ?, 备注 = ? WHERE 编号 = ?";
const char* const kDeleteContents = "DELETE FROM 包裹信息 WHERE 包裹编号 = ?";
const char* const kInsertContent = "INSERT INTO 包裹信息 (包裹编号, 物品编号, 数量, 摘要) VALUES (?, ?, ?, ?)";
// Sorted by ID because UpdatePackage compares the texts position by position. There is no join, so
// a material whose goods row is gone still counts in that comparison.
const char* const kSelectStoredContents = "SELECT 物品编号, 数量, 摘要 FROM 包裹信息 WHERE 包裹编号 = ? ORDER BY ID";
// The inner join drops a material whose goods row is gone, so this list can be shorter than the
// one kSelectStoredContents gives for the same package.
const char* const kSelectContents =
    "SELECT 商品信息.编号, 商品信息.名称, 商品信息.规格, 商品信息.单位, 包裹信息.数量, 包裹信息.摘要 "
    "FROM 包裹信息 JOIN 商品信息 ON 包裹信息.物品编号 = 商品信息.编号 WHERE 包裹信息.包裹编号 = ? "
    "ORDER BY 包裹信息.ID";

WriteResult failed(const QString& prefix, const QString& reason)
{
    return WriteResult::failed(prefix + reason);
}

// The quantities to store, one per material in order, or the refusal of
// the first material that cannot be stored as typed.
struct ContentQuantities {
    // values[i] belongs to contents[i]. The list is incomplete once a refusal is set, so callers
    // test the refusal first.
    QVariantList values;
    QString refusal;
};

// A quantity the column cannot keep exactly is refused by its row (the
// grid's, from 1), never cut down to the largest one nor rounded to four
// decimals (0.00004 would be 0); so is a remark longer than its column keeps.
ContentQuantities readContents(const std::vector<PackageContent>& contents)
{
    ContentQuantities out;
    for (size_t i = 0; i < contents.size(); ++i) {
        const QString row = QStringLiteral("第%1行").arg(i + 1);
        const TypedNumber quantity = ReadLeadingTypedNumber(contents[i].数量);
        if (!quantity.ok()) {
            out.refusal = row + QStringLiteral("数量") + quantity.reason();
            return out;
        }
        if (const std::optional<QString> tooLong =
                TooLongText(QStringLiteral("包裹信息"), {{QStringLiteral("摘要"), contents[i].摘要}})) {
            out.refusal = row + *tooLong;
            return out;
        }
        out.values << quantity.value->toDb();
    }
    return out;
}

// The materials with the quantities readContents gave for them.
bool insertContents(Connection& connection, const QString& packageNo, const std::vector<PackageContent>& contents,
                    const QVariantList& quantities)
{
    // quantities must be at least as long as contents, which holds when readContents gave no
    // refusal. A false return leaves the rows inserted so far in place; the caller then ends its
    // transaction with a failed result.
    for (size_t i = 0; i < contents.size(); ++i) {
        const PackageContent& content = contents[i];
        if (!connection.execute(QString::fromUtf8(kInsertContent),
                                {packageNo, content.物品编号, quantities.at(qsizetype(i)), content.摘要}))
            return false;
    }
    return true;
}

const QString kContentsFailed = QStringLiteral("添加材料失败:\r\n");

int hiddenFlag(const GoodsItemRecord& package)
{
    // Just the exact text "1" hides the package; an empty or other text is stored as 0.
    return package.隐藏 == QLatin1String("1") ? 1 : 0;
}

// The package as stored, read inside a save's transaction.
bool readBack(Connection& connection, const QString& packageNo, PackageVersion& version)
{
    // The contents are not queried when the row could not be loaded, so no second query runs
    // before the caller reads errorText().
    return LoadGoodsItem(connection, packageNo, version.row)
        && LoadPackageContentsVersion(connection, packageNo, version.contents);
}

} // namespace

bool LoadPackageContentsVersion(Connection& connection, const QString& packageNo, QStringList& contents)
{
    // Emptied before the query, so a failure leaves an empty list and not the previous contents.
    contents.clear();
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kSelectStoredContents), {packageNo}))
        return false;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        // A quantity that cannot be read as a decimal, such as a NULL, falls back to the column's
        // text, so its row still takes part in the comparison.
        const std::optional<Decimal4> quantity = rs.decimal(QStringLiteral("数量"));
        contents << QStringList{rs.text(QStringLiteral("物品编号")), quantity ? quantity->exactText() : rs.text(QStringLiteral("数量")),
                                rs.text(QStringLiteral("摘要"))}
                        .join(u'|');
    }
    return true;
}

WriteResult AddPackage(Connection& connection, GoodsItemRecord& package, const std::vector<PackageContent>& contents,
                       PackageVersion* stored, const std::optional<ActingUser>& acting)
{
    const QString prefix = QStringLiteral("添加包裹失败:\r\n");
    // Before the name is looked up, as for goods: a name holding a NUL is
    // refused by its field, not as a failed query.
    if (const std::optional<QString> tooLong = GoodsTextTooLong(package))
        return failed(prefix, *tooLong);
    // The result alone cannot tell a free name from a lookup that failed, so queryFailed has to be
    // tested before the save goes on.
    bool queryFailed = false;
    if (GoodsNameTaken(connection, package.名称, package.规格, &queryFailed))
        return WriteResult::refused(kGoodsDuplicateText);
    if (queryFailed)
        return failed(prefix, connection.errorText());
    const ContentQuantities quantities = readContents(contents);
    if (!quantities.refusal.isEmpty())
        return failed(kContentsFailed, quantities.refusal);
    // Filled inside the transaction body but needed after it, when the package takes its number.
    QString code;
    const WriteResult result = InTransaction(connection, [&] {
        if (const std::optional<WriteResult> stop = ActingUserStop(connection, acting, prefix))
            return *stop;
        // An empty text means the category can take the package; otherwise the text is the reason
        // shown to the user.
        const QString problem = HoldCategoryForFiling(connection, package.上级.编号);
        if (!problem.isEmpty())
            return failed(prefix, problem);
        // Gives "13" and six digits, for example 13000042. It is drawn in the same transaction as
        // the row that uses it, and an empty code means that numbering failed.
        code = MakeSerialNumber(connection, QStringLiteral("商品信息"), QStringLiteral("13"), 6,
                                QStringLiteral("商品信息"), QStringLiteral("编号"));
        if (code.isEmpty())
            return failed(prefix, connection.errorText());
        if (!connection.execute(QString::fromUtf8(kInsertPackage),
                                {code, package.名称, package.简称, package.上级.编号, package.规格, package.单位,
                                 hiddenFlag(package), package.备注}))
            return failed(prefix, connection.errorText());
        if (!insertContents(connection, code, contents, quantities.values))
            return failed(kContentsFailed, connection.errorText());
        // Comes after the contents are inserted, so that the version covers both the row and its
        // materials. It is skipped when the caller passed no `stored`.
        if (stored && !readBack(connection, code, *stored))
            return failed(prefix, connection.errorText());
        WriteSystemLog(connection, QStringLiteral("添加新包裹:") + package.名称);
        return WriteResult::done(QStringLiteral("包裹添加成功。"));
    }, prefix);
    // Only a stored package turns the editor to modifying it.
    if (result.ok())
        package.编号 = code;
    return result;
}

WriteResult UpdatePackage(Connection& connection, const GoodsItemRecord& package,
                          const std::vector<PackageContent>& contents, PackageVersion& loaded,
                          const std::optional<ActingUser>& acting)
{
    const QString prefix = QStringLiteral("包裹修改失败:\r\n");
    if (const std::optional<QString> tooLong = GoodsTextTooLong(package))
        return failed(prefix, *tooLong);
    const ContentQuantities quantities = readContents(contents);
    if (!quantities.refusal.isEmpty())
        return failed(kContentsFailed, quantities.refusal);
    const QString gone = QStringLiteral("该包裹已不存在。");
    // Filled inside the transaction and copied to `loaded` after success only. After a failed save
    // `loaded` is unchanged, so the next attempt is compared with the same earlier state.
    PackageVersion stored;
    const WriteResult result = InTransaction(connection, [&] {
        if (const std::optional<WriteResult> stop = ActingUserStop(connection, acting, prefix))
            return *stop;
        // The row's lock also keeps the contents: every writer of them holds it.
        const QString changedMeanwhile = HoldGoodsRowAsLoaded(connection, loaded.row, gone);
        // The text for a change made meanwhile is a refusal; other non-empty texts, such as
        // `gone`, are failures.
        if (changedMeanwhile == kGoodsChangedMeanwhileText)
            return WriteResult::refused(prefix + changedMeanwhile);
        if (!changedMeanwhile.isEmpty())
            return failed(prefix, changedMeanwhile);
        QStringList storedContents;
        if (!LoadPackageContentsVersion(connection, package.编号, storedContents))
            return failed(prefix, connection.errorText());
        // The lists are compared in order, so a material added, removed or moved counts as a
        // change just as a different quantity or remark does.
        if (storedContents != loaded.contents)
            return WriteResult::refused(prefix + kGoodsChangedMeanwhileText);
        const QString problem = HoldCategoryForFiling(connection, package.上级.编号, package.编号);
        if (!problem.isEmpty())
            return failed(prefix, problem);
        qint64 changed = 0;
        if (!connection.execute(QString::fromUtf8(kUpdatePackage),
                                {package.名称, package.简称, package.上级.编号, package.规格, package.单位,
                                 hiddenFlag(package), package.备注, package.编号},
                                &changed))
            return failed(prefix, connection.errorText());
        // An UPDATE that matches no row succeeds in SQL, so a missing package shows only in the
        // count.
        if (changed == 0)
            return failed(prefix, gone);
        // The materials are deleted and inserted anew instead of being matched one by one. Both
        // steps need the one transaction: a failed insert must not leave the package without its
        // materials.
        if (!connection.execute(QString::fromUtf8(kDeleteContents), {package.编号}))
            return failed(QStringLiteral("更新材料失败:\r\n"), connection.errorText());
        if (!insertContents(connection, package.编号, contents, quantities.values))
            return failed(kContentsFailed, connection.errorText());
        if (!readBack(connection, package.编号, stored))
            return failed(prefix, connection.errorText());
        WriteSystemLog(connection, QStringLiteral("修改包裹") + package.名称);
        return WriteResult::done(QStringLiteral("包裹修改成功。"));
    }, prefix);
    if (result.ok())
        loaded = stored;
    return result;
}

// The statement has one placeholder, the package number, which the caller has to bind.
QString PackageContentsStatement()
{
    return QString::fromUtf8(kSelectContents);
}
