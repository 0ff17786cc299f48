#include "assets/AssetSave.h"

#include <QHash>
#include <QSet>

#include "core/SerialNumbers.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/text/Numbers.h"
#include "platform/text/TypedDate.h"
#include "platform/text/TypedNumber.h"
#include "platform/ui/MessageBoxService.h"
#include "schema/ColumnLengths.h"

namespace {

const char* const kOrganisation = "SELECT ID, 编号, 名称, '0' AS 上级 FROM 公司信息 UNION ALL "
                                  "SELECT ID, 编号, 名称, 上级 FROM 部门信息 ORDER BY 上级";

const char* const kInsertAccessory = "INSERT INTO 附属设备 (编号, 主资产编号, 物品编号, 入帐日期, 数量, 单价, 备注, 过保日期) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
const char* const kUpdateAccessory = "UPDATE 附属设备 SET 物品编号 = ?, 入帐日期 = ?, 数量 = ?, 单价 = ?, 备注 = ?, 过保日期 = ? "
                                     "WHERE 主资产编号 = ? AND 编号 = ?";
const char* const kDeleteAccessory = "DELETE FROM 附属设备 WHERE 主资产编号 = ? AND 编号 = ?";

// The stamp is compared as text so that both backends compare it the same way.
const char* const kSelectVersion =
    "SELECT COALESCE(CAST(操作时间 AS VARCHAR(30)), ''), 使用部门编号, 存放地点编号, 使用人编号 "
    "FROM 固定资产 WHERE 资产编号 = ? AND 状态 <= 1";

const char* const kInsertAsset =
    "INSERT INTO 固定资产 (公司编号, 登记日期, 登记人员编号, 资产编号, 物品编号, 资产规格, 供应商, 出厂日期, "
    "资产数量, 资产单价, 资产总价, 使用部门编号, 存放地点编号, 使用人编号, 使用情况编号, 资产来源, 入帐日期, "
    "预计使用年限, 净残值, 备注, 过保日期, 操作时间, 折旧方式) "
    "VALUES (?, %1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, %1, ?)";

const char* const kBackupAsset =
    "INSERT INTO 资产修改备份 (登记日期, 登记人员编号, 资产编号, 物品编号, 资产规格, 生产厂家, 供应商, 出厂日期, "
    "资产数量, 资产单价, 资产总价, 使用部门编号, 存放地点编号, 使用人编号, 使用情况编号, 资产来源, 入帐日期, "
    "过保日期, 操作时间, 预计使用年限, 折旧方式, 净残值, 备注, 备案号) "
    "SELECT 登记日期, 登记人员编号, 资产编号, 物品编号, 资产规格, 生产厂家, 供应商, 出厂日期, 资产数量, 资产单价, "
    "资产总价, 使用部门编号, 存放地点编号, 使用人编号, 使用情况编号, 资产来源, 入帐日期, 过保日期, 操作时间, "
    "预计使用年限, 折旧方式, 净残值, 备注, ? FROM 固定资产 WHERE 资产编号 = ?";

const char* const kBackupAccessories =
    "INSERT INTO 附属修改备份 (编号, 主资产编号, 物品编号, 入帐日期, 数量, 单价, 备注, 过保日期, 备案号) "
    "SELECT 编号, 主资产编号, 物品编号, 入帐日期, 数量, 单价, 备注, 过保日期, ? FROM 附属设备 WHERE 主资产编号 = ?";

// Only the asset as it was loaded, and still in use, is updated; a save or
// a transfer by someone else in between, or a disposal or deletion, leaves
// no row to update.
const char* const kUpdateAsset =
    "UPDATE 固定资产 SET 公司编号 = ?, 登记日期 = %1, 登记人员编号 = ?, 物品编号 = ?, 资产规格 = ?, 供应商 = ?, "
    "出厂日期 = ?, 资产数量 = ?, 资产单价 = ?, 资产总价 = ?, 使用部门编号 = ?, 存放地点编号 = ?, 使用人编号 = ?, "
    "使用情况编号 = ?, 资产来源 = ?, 入帐日期 = ?, 过保日期 = ?, 操作时间 = %1, 预计使用年限 = ?, 净残值 = ?, "
    "备注 = ?, 最后修改时间 = %1, 折旧方式 = ? "
    "WHERE 资产编号 = ? AND 状态 <= 1 "
    // An empty stamp is bound as NULL, and stands for an asset never stamped.
    "AND COALESCE(CAST(操作时间 AS VARCHAR(30)), '') = COALESCE(CAST(? AS VARCHAR(30)), '') "
    "AND COALESCE(使用部门编号, '') = COALESCE(CAST(? AS VARCHAR(20)), '') "
    "AND COALESCE(存放地点编号, '') = COALESCE(CAST(? AS VARCHAR(20)), '') "
    "AND COALESCE(使用人编号, '') = COALESCE(CAST(? AS VARCHAR(20)), '')";

const QString kSaveFailed = QStringLiteral("固定资产保存失败！错误信息:\r\n");
const QString& kChangedMeanwhile = kAssetChangedMeanwhileText;

// A number typed into a box or cell: empty stays NULL; anything else is read
// as the stock lines read it, four decimals at most, so that both backends
// store the same value (SQLite would keep more decimals, or any text, as it
// stands). No value, and the reason, for what does not read.
struct TypedValue {
    std::optional<QVariant> value;
    QString reason;
};

TypedValue numberOrNull(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {QVariant(), {}};
    const TypedNumber n = ReadTypedNumber(text);
    if (!n.ok())
        return {std::nullopt, n.reason()};
    return {n.value->toDb(), {}};
}

// A write for many rows that must, for a stored row, touch exactly one: none
// means someone else changed or deleted it since it was loaded.
class RowWrite {
public:
    RowWrite(Connection& connection, const char* sql) : m_connection(connection), m_statement(connection, QString::fromUtf8(sql)) {}

    bool run(const QVariantList& params) { return m_statement.run(params); }

    bool runOnOneRow(const QVariantList& params)
    {
        if (!m_statement.run(params))
            return false;
        if (m_statement.rowsAffected() == 1)
            return true;
        m_connection.setError(kChangedMeanwhile);
        return false;
    }

private:
    Connection& m_connection;
    Statement m_statement;
};

AssetSaveResult refused(const QString& message, int icon)
{
    return {false, message, icon, {}};
}

// Rolls the save back; the message was built from the error before.
AssetSaveResult failed(Transaction& tx, const QString& message, int icon = MessageBoxService::Warning)
{
    tx.rollback();
    return {false, message, icon, {}};
}

} // namespace

QString CompanyOfDepartment(Connection& connection, const QString& code)
{
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kOrganisation)))
        return code;
    // The first row of each code, as the scan from the first row finds it.
    QHash<QString, QString> parentOf;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString no = rs.text(QStringLiteral("编号"));
        if (!parentOf.contains(no))
            parentOf.insert(no, rs.text(QStringLiteral("上级")));
    }
    QString current = code;
    QSet<QString> seen;
    while (parentOf.contains(current)) {
        const QString parent = parentOf.value(current);
        if (parent == QLatin1String("0"))
            return current;
        // A chain that comes back to a code it passed would be walked forever.
        seen.insert(current);
        if (seen.contains(parent))
            return current;
        current = parent;
    }
    return current;
}

namespace {

// A new asset has no stored accessories: a row deleted in its grid was never
// written, and deleting it finds nothing without anything being lost.
bool saveAccessories(Connection& connection, const QString& assetNo, const std::vector<AccessoryRow>& rows,
                     bool storedAsset)
{
    RowWrite insert(connection, kInsertAccessory);
    RowWrite update(connection, kUpdateAccessory);
    RowWrite remove(connection, kDeleteAccessory);
    for (const AccessoryRow& row : rows) {
        const QString& shownName = row.名称.isEmpty() ? row.编号 : row.名称;
        if (row.state == ASSET_ROW_NEW || row.state == ASSET_ROW_MODIFIED) {
            const TypedValue typedQuantity = numberOrNull(row.数量);
            const TypedValue typedPrice = numberOrNull(row.单价);
            if (!typedQuantity.value || !typedPrice.value) {
                const QString fault = typedQuantity.value ? QStringLiteral("单价") + typedPrice.reason
                                                          : QStringLiteral("数量") + typedQuantity.reason;
                connection.setError(QStringLiteral("%1: %2").arg(shownName, fault));
                return false;
            }
            for (const auto& [text, field] : {std::pair{&row.入帐日期, "入帐日期"}, std::pair{&row.过保日期, "过保日期"}}) {
                if (!text->trimmed().isEmpty() && !ReadTypedDate(*text)) {
                    connection.setError(QStringLiteral("%1: %2").arg(shownName, BadDateText(QString::fromUtf8(field))));
                    return false;
                }
            }
            if (const std::optional<QString> refusal =
                    TooLongText(QStringLiteral("附属设备"), {{QStringLiteral("备注"), row.备注}})) {
                connection.setError(QStringLiteral("%1: %2").arg(shownName, *refusal));
                return false;
            }
            const QVariant& quantity = *typedQuantity.value;
            const QVariant& price = *typedPrice.value;
            bool ok = false;
            if (row.state == ASSET_ROW_NEW) {
                ok = insert.run({row.编号, assetNo, row.物品编号, row.入帐日期, quantity, price, row.备注, row.过保日期});
            } else {
                // An emptied cell of a stored accessory counts 0.
                const QVariant zero = QStringLiteral("0");
                ok = update.runOnOneRow({row.物品编号, row.入帐日期, quantity.isNull() ? zero : quantity,
                                         price.isNull() ? zero : price, row.备注, row.过保日期, assetNo, row.编号});
            }
            if (!ok)
                return false;
        } else if (row.state == ASSET_ROW_DELETED) {
            if (!(storedAsset ? remove.runOnOneRow({assetNo, row.编号}) : remove.run({assetNo, row.编号})))
                return false;
        }
    }
    return true;
}

} // namespace

bool SaveAssetAccessories(Connection& connection, const QString& assetNo, const std::vector<AccessoryRow>& rows)
{
    return saveAccessories(connection, assetNo, rows, true);
}

std::optional<AssetVersion> AssetVersionOf(Connection& connection, const QString& assetNo)
{
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kSelectVersion), {assetNo}) || rs.eof())
        return std::nullopt;
    return AssetVersion{rs.text(0), rs.text(1), rs.text(2), rs.text(3)};
}

AssetSaveResult SaveAssetRecord(Connection& connection, const AssetSaveRequest& request, const CodeName& user)
{
    const AssetFields& f = request.fields;
    const QString assetNo = f.资产编号.trimmed();
    const bool isNew = request.editedAssetNo.isEmpty();
    if (isNew && SelectTopValue(connection, QStringLiteral("固定资产"), QStringLiteral("资产编号"), assetNo))
        return refused(QStringLiteral("已经存使用该编号的固定资产,请重新设定!"), MessageBoxService::Information);
    if (f.物品编号.trimmed().isEmpty())
        return refused(QStringLiteral("请先选择固定资产！！"), MessageBoxService::Warning);
    // A quantity with more than four decimals is refused below by its name.
    const TypedNumber quantityTyped = ReadTypedNumber(f.资产数量);
    if (f.资产数量.trimmed().isEmpty() || (quantityTyped.ok() && *quantityTyped.value <= Decimal4()))
        return refused(QStringLiteral("请设定固定资产的数量！！"), MessageBoxService::Warning);
    if (f.使用部门编号.isEmpty())
        return refused(QStringLiteral("请设定管理部门！！"), MessageBoxService::Warning);

    // Numbers are checked before anything is written: one backend would
    // store a typo as text, the other fail.
    QVariantList numbers;
    // A date that is no real date would be rolled over (or refused by one
    // backend only): it is refused here, before anything is written.
    const std::pair<const char*, const QString*> dates[] = {
        {"生产日期", &f.出厂日期}, {"过保日期", &f.过保日期}, {"入账日期", &f.入帐日期}};
    for (const auto& [field, text] : dates)
        if (!text->trimmed().isEmpty() && !ReadTypedDate(*text))
            return refused(kSaveFailed + BadDateText(QString::fromUtf8(field)), MessageBoxService::Warning);
    const std::pair<const char*, const QString*> typed[] = {{"数量", &f.资产数量},   {"单价", &f.资产单价},
                                                            {"总值", &f.资产总价},   {"使用年限", &f.预计使用年限},
                                                            {"净残值", &f.净残值}};
    for (const auto& [field, text] : typed) {
        const TypedValue value = numberOrNull(*text);
        if (!value.value)
            return refused(kSaveFailed + QString::fromUtf8(field) + QStringLiteral("\"%1\"").arg(*text) + value.reason,
                           MessageBoxService::Warning);
        numbers << *value.value;
    }
    // PostgreSQL would refuse a longer text with its own words, SQLite keep
    // it whole; both refuse it here by the box's name.
    if (const std::optional<QString> refusal = TooLongText(QStringLiteral("固定资产"),
                                                           {{QStringLiteral("资产编号"), assetNo},
                                                            {QStringLiteral("资产规格"), f.资产规格, QStringLiteral("规格")},
                                                            {QStringLiteral("供应商"), f.供应商},
                                                            {QStringLiteral("备注"), f.备注}}))
        return refused(kSaveFailed + *refusal, MessageBoxService::Warning);
    const QVariant& quantity = numbers[0];
    const QVariant& price = numbers[1];
    const QVariant& total = numbers[2];
    const QVariant& years = numbers[3];
    const QVariant& residual = numbers[4];
    const QString company = CompanyOfDepartment(connection, f.使用部门编号);
    const QString now = connection.dialect().now();

    // One whole attempt; run again when the database gave way to another client.
    auto attempt = [&]() -> AssetSaveResult {
        Transaction tx(connection);
        if (tx.failed())
            return failed(tx, kSaveFailed + connection.errorText());
        if (!MayStillAct(connection, request.acting))
            return failed(tx, kSaveFailed + connection.errorText());
        // A text left empty is stored as NULL, as the data layer binds it.
        if (isNew) {
            const bool ok = connection.execute(
                QString::fromUtf8(kInsertAsset).arg(now),
                {company, user.编号, assetNo, f.物品编号.trimmed(), f.资产规格, f.供应商, f.出厂日期, quantity, price,
                 total, f.使用部门编号, f.存放地点编号, f.使用人编号, f.使用情况编号, f.资产来源, f.入帐日期, years,
                 residual, f.备注, f.过保日期, f.折旧方式});
            if (!ok)
                return failed(tx, kSaveFailed + connection.errorText());
        } else {
            const QString filing = MakeSerialNumber(connection, QStringLiteral("备案号"), QStringLiteral("BAH"), 8,
                                                    QStringLiteral("资产修改备份"), QStringLiteral("备案号"));
            if (filing.isEmpty()
                || !connection.execute(QString::fromUtf8(kBackupAsset), {filing, request.editedAssetNo}))
                return failed(tx, QStringLiteral("主资产备份出错!请联系管理员!"), MessageBoxService::Information);
            if (!connection.execute(QString::fromUtf8(kBackupAccessories), {filing, request.editedAssetNo}))
                return failed(tx, QStringLiteral("附属备份出错!请联系管理员!"), MessageBoxService::Information);
            qint64 updated = 0;
            const bool ok = connection.execute(
                QString::fromUtf8(kUpdateAsset).arg(now),
                {company, user.编号, f.物品编号.trimmed(), f.资产规格, f.供应商, f.出厂日期, quantity, price, total,
                 f.使用部门编号, f.存放地点编号, f.使用人编号, f.使用情况编号, f.资产来源, f.入帐日期, f.过保日期, years,
                 residual, f.备注, f.折旧方式, assetNo, request.loaded.stamp, request.loaded.使用部门编号,
                 request.loaded.存放地点编号, request.loaded.使用人编号},
                &updated);
            if (!ok)
                return failed(tx, kSaveFailed + connection.errorText());
            if (updated == 0)
                return failed(tx, kSaveFailed + kChangedMeanwhile);
        }

        for (const AssetPartSaver& part : request.partsBefore)
            if (part.save && !part.save(connection, assetNo))
                return failed(tx, part.failurePrefix + connection.errorText());
        if (!saveAccessories(connection, assetNo, request.accessories, !isNew))
            return failed(tx, QStringLiteral("资产配件保存失败！错误信息:\r\n") + connection.errorText());
        for (const AssetPartSaver& part : request.parts)
            if (part.save && !part.save(connection, assetNo))
                return failed(tx, part.failurePrefix + connection.errorText());

        // A commit that fails has stored nothing; it is a failure like any other.
        if (!tx.commit())
            return {false, kSaveFailed + connection.errorText(), MessageBoxService::Warning, {}};
        return {true, {}, 0, {}};
    };
    AssetSaveResult stored;
    RunTransaction(connection, [&] {
        stored = attempt();
        return stored.ok;
    });
    if (!stored.ok)
        return stored;

    AssetSaveResult result{true, QStringLiteral("固定资产保存成功。"), MessageBoxService::Information, {}};
    if (isNew)
        result.logEvent = QStringLiteral("添加新的固定资产") + f.物品名称;
    else if (f.物品编号 == f.物品名称)
        result.logEvent = QStringLiteral("修改固定资产") + f.物品名称;
    else
        result.logEvent = QStringLiteral("修改固定资产") + f.物品编号 + QStringLiteral("->") + f.物品名称;
    return result;
}
