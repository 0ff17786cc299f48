#include "assets/AssetSave.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/Transaction.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/Numbers.h"
#include "platform/ui/MessageBoxService.h"
#include "shell/core/SerialNumbers.h"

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

// Numbers typed into boxes and cells: ASCII digits with an optional sign
// and one optional point, checked here because SQLite would store any text
// as it stands (full-width digits too, which PostgreSQL refuses). Scanned
// by hand: a pattern match on every cell of a thousand rows showed in the save.
bool isNumberText(QStringView text)
{
    if (text.startsWith(u'+') || text.startsWith(u'-'))
        text = text.mid(1);
    bool digits = false;
    bool point = false;
    for (const QChar ch : text) {
        if (ch >= u'0' && ch <= u'9')
            digits = true;
        else if (ch == u'.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A number box's value for a statement: NULL when empty, the checked text
// otherwise; nullopt for a text that is no number.
std::optional<QVariant> numberOrNull(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    if (!isNumberText(t))
        return std::nullopt;
    return QVariant(t);
}

// One statement for many rows: prepared once and bound anew for each row,
// so an asset with a thousand accessories is not parsed a thousand times.
// SQLite runs it straight on its handle: the driver's query renames every
// marker and converts each value on every run, which cost more than the
// update itself.
class RepeatedStatement {
public:
    // The handle is looked up once: finding it goes through the driver's
    // connection registry, which showed in a save of a thousand rows.
    RepeatedStatement(Connection& connection, const char* sql)
        : m_connection(connection), m_sql(QString::fromUtf8(sql)), m_handle(connection.sqliteHandle())
    {
    }

    bool run(const QVariantList& params)
    {
        if (m_handle) {
            if (!m_sqlite)
                m_sqlite.emplace(m_handle, m_sql);
            if (m_sqlite->run(params)) {
                m_changed = m_sqlite->changes();
                return true;
            }
            m_connection.setError(m_sqlite->error());
            return false;
        }
        if (!m_query) {
            m_query.emplace(m_connection.database());
            m_query->setForwardOnly(true);
            if (!m_query->prepare(m_sql))
                return failed();
        }
        for (int i = 0; i < params.size(); ++i)
            m_query->bindValue(i, BindableValue(params.at(i)));
        if (!m_query->exec())
            return failed();
        m_changed = m_query->numRowsAffected();
        return true;
    }

    // Runs a write that must touch exactly one row: none means someone else
    // changed or deleted it since it was loaded.
    bool runOnOneRow(const QVariantList& params)
    {
        if (!run(params))
            return false;
        if (m_changed == 1)
            return true;
        m_connection.setError(kChangedMeanwhile);
        return false;
    }

private:
    bool failed()
    {
        const QSqlError error = m_query->lastError();
        const QString text = error.databaseText().trimmed();
        m_connection.setError(text.isEmpty() ? error.text().trimmed() : text);
        return false;
    }

    Connection& m_connection;
    QString m_sql;
    sqlite3* m_handle;
    std::optional<SqliteStatement> m_sqlite;
    std::optional<QSqlQuery> m_query;
    qint64 m_changed = 0;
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
bool saveAccessories(Connection& connection, const QString& assetNo, const FlexGrid& grid, bool storedAsset)
{
    RepeatedStatement insert(connection, kInsertAccessory);
    RepeatedStatement update(connection, kUpdateAccessory);
    RepeatedStatement remove(connection, kDeleteAccessory);
    for (int row = 1; row < grid.Rows(); ++row) {
        const int state = grid.RowData(row).toInt();
        const auto cell = [&grid, row](int col) { return grid.TextMatrix(row, col); };
        if (state == ASSET_ROW_NEW || state == ASSET_ROW_MODIFIED) {
            std::optional<QVariant> quantity = numberOrNull(cell(6));
            std::optional<QVariant> price = numberOrNull(cell(5));
            if (!quantity || !price) {
                connection.setError(QStringLiteral("%1: 数量或单价不是数字").arg(cell(2).isEmpty() ? cell(0) : cell(2)));
                return false;
            }
            bool ok = false;
            if (state == ASSET_ROW_NEW) {
                ok = insert.run({cell(0), assetNo, textOrNull(cell(1)), textOrNull(cell(7)), *quantity, *price,
                                         textOrNull(cell(9)), textOrNull(cell(8))});
            } else {
                // An emptied cell of a stored accessory counts 0.
                const QVariant zero = QStringLiteral("0");
                ok = update.runOnOneRow({textOrNull(cell(1)), textOrNull(cell(7)), quantity->isNull() ? zero : *quantity,
                                         price->isNull() ? zero : *price, textOrNull(cell(9)), textOrNull(cell(8)),
                                         assetNo, cell(0)});
            }
            if (!ok)
                return false;
        } else if (state == ASSET_ROW_DELETED) {
            if (!(storedAsset ? remove.runOnOneRow({assetNo, cell(0)}) : remove.run({assetNo, cell(0)})))
                return false;
        }
    }
    return true;
}

} // namespace

bool SaveAssetAccessories(Connection& connection, const QString& assetNo, const FlexGrid& grid)
{
    return saveAccessories(connection, assetNo, grid, true);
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
    if (TextToNumber(f.资产数量) <= 0.0000001)
        return refused(QStringLiteral("请设定固定资产的数量！！"), MessageBoxService::Warning);
    if (f.使用部门编号.isEmpty())
        return refused(QStringLiteral("请设定管理部门！！"), MessageBoxService::Warning);

    // Numbers are checked before anything is written: one backend would
    // store a typo as text, the other fail.
    QVariantList numbers;
    for (const QString* text : {&f.资产数量, &f.资产单价, &f.资产总价, &f.预计使用年限, &f.净残值}) {
        const std::optional<QVariant> value = numberOrNull(*text);
        if (!value)
            return refused(kSaveFailed + QStringLiteral("\"%1\"不是数字").arg(*text), MessageBoxService::Warning);
        numbers << *value;
    }
    const QVariant& quantity = numbers[0];
    const QVariant& price = numbers[1];
    const QVariant& total = numbers[2];
    const QVariant& years = numbers[3];
    const QVariant& residual = numbers[4];
    const QString company = CompanyOfDepartment(connection, f.使用部门编号);
    const QString now = connection.dialect().now();

    Transaction tx(connection);
    if (tx.failed())
        return failed(tx, kSaveFailed + connection.errorText());
    if (isNew) {
        const bool ok = connection.execute(
            QString::fromUtf8(kInsertAsset).arg(now),
            {textOrNull(company), user.编号, assetNo, f.物品编号.trimmed(), textOrNull(f.资产规格), textOrNull(f.供应商),
             textOrNull(f.出厂日期), quantity, price, total, f.使用部门编号, textOrNull(f.存放地点编号),
             textOrNull(f.使用人编号), textOrNull(f.使用情况编号), textOrNull(f.资产来源), textOrNull(f.入帐日期), years,
             residual, textOrNull(f.备注), textOrNull(f.过保日期), f.折旧方式});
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
            {textOrNull(company), user.编号, f.物品编号.trimmed(), textOrNull(f.资产规格), textOrNull(f.供应商),
             textOrNull(f.出厂日期), quantity, price, total, f.使用部门编号, textOrNull(f.存放地点编号),
             textOrNull(f.使用人编号), textOrNull(f.使用情况编号), textOrNull(f.资产来源), textOrNull(f.入帐日期),
             textOrNull(f.过保日期), years, residual, textOrNull(f.备注), f.折旧方式, assetNo,
             request.loaded.stamp, textOrNull(request.loaded.使用部门编号), textOrNull(request.loaded.存放地点编号),
             textOrNull(request.loaded.使用人编号)},
            &updated);
        if (!ok)
            return failed(tx, kSaveFailed + connection.errorText());
        if (updated == 0)
            return failed(tx, kSaveFailed + kChangedMeanwhile);
    }

    for (const AssetPartSaver& part : request.partsBefore)
        if (part.save && !part.save(connection, assetNo))
            return failed(tx, part.failurePrefix + connection.errorText());
    if (request.accessories && !saveAccessories(connection, assetNo, *request.accessories, !isNew))
        return failed(tx, QStringLiteral("资产配件保存失败！错误信息:\r\n") + connection.errorText());
    for (const AssetPartSaver& part : request.parts)
        if (part.save && !part.save(connection, assetNo))
            return failed(tx, part.failurePrefix + connection.errorText());

    // A commit that fails has stored nothing; it is a failure like any other.
    if (!tx.commit())
        return {false, kSaveFailed + connection.errorText(), MessageBoxService::Warning, {}};

    AssetSaveResult result{true, QStringLiteral("固定资产保存成功。"), MessageBoxService::Information, {}};
    if (isNew)
        result.logEvent = QStringLiteral("添加新的固定资产") + f.物品名称;
    else if (f.物品编号 == f.物品名称)
        result.logEvent = QStringLiteral("修改固定资产") + f.物品名称;
    else
        result.logEvent = QStringLiteral("修改固定资产") + f.物品编号 + QStringLiteral("->") + f.物品名称;
    return result;
}
