#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "core/Records.h"
#include "core/RightCheck.h"

class Connection;

// Row states of the editable grids of the asset windows, kept in each row's
// row data.
inline constexpr int ASSET_ROW_UNCHANGED = 0;
inline constexpr int ASSET_ROW_NEW = 1;
inline constexpr int ASSET_ROW_DELETED = 2;
inline constexpr int ASSET_ROW_MODIFIED = 3;

// Why a write of an asset, an accessory or a custom value found its row
// changed or gone since it was loaded.
inline const QString kAssetChangedMeanwhileText = QStringLiteral("资产已被修改或已清理/删除，请重新打开");

// The company at the top of a department's parent chain; a company code, or
// a code found nowhere, is its own company. A chain that loops ends at the
// first code met twice.
QString CompanyOfDepartment(Connection& connection, const QString& code);

// An accessory of an asset as the user left it, texts as typed, with its
// ASSET_ROW_* state; rows left unchanged are not written.
struct AccessoryRow {
    int state = ASSET_ROW_UNCHANGED;
    QString 编号;
    QString 物品编号;
    QString 名称;  // names the row in a failure text
    QString 单价;
    QString 数量;
    QString 入帐日期;
    QString 过保日期;
    QString 备注;
};

// Inserts, updates or deletes the accessories of an asset by their row
// states. Opens no transaction of its own. A 数量 or 单价 that is no number
// fails the row (an empty one is 0 in an update, NULL in an insert). False
// at the first failing row, with the reason on the connection.
bool SaveAssetAccessories(Connection& connection, const QString& assetNo, const std::vector<AccessoryRow>& rows);

// The main-tab values of the asset editor as the save writes them: texts as
// typed, codes from the picker tags and lists (empty: none).
struct AssetFields {
    QString 资产编号;
    QString 物品编号;
    QString 物品名称;  // shown name, for the log
    QString 资产规格;
    QString 供应商;
    QString 出厂日期;
    QString 资产数量;
    QString 资产单价;
    QString 资产总价;
    QString 使用部门编号;
    QString 存放地点编号;
    QString 使用人编号;
    QString 使用情况编号;
    QString 资产来源;
    QString 入帐日期;
    QString 预计使用年限;
    QString 净残值;
    QString 备注;
    QString 过保日期;
    int 折旧方式 = -1;
};

// One more writer inside the save's transaction (pictures, documents,
// custom values), with the message that starts its failure text.
struct AssetPartSaver {
    QString failurePrefix;
    std::function<bool(Connection& connection, const QString& assetNo)> save;
};

// What a modification must find unchanged: 操作时间 (the last save by an
// editor) and the placement, which a transfer changes without a new stamp.
struct AssetVersion {
    QString stamp;
    QString 使用部门编号;
    QString 存放地点编号;
    QString 使用人编号;
};

struct AssetSaveRequest {
    AssetFields fields;
    // Empty for a new asset (a copy included); else the asset being modified.
    QString editedAssetNo;
    // The modified asset as it was loaded (AssetVersionOf): a save or a
    // transfer made by someone else since then refuses this one.
    AssetVersion loaded;
    // Writers run before the accessories (pictures), the accessories, then
    // the other writers (documents, custom values).
    std::vector<AssetPartSaver> partsBefore;
    std::vector<AccessoryRow> accessories;
    std::vector<AssetPartSaver> parts;
    // The editor's user and right: nothing is stored once he may no longer
    // log in or lost the right (checked within the transaction).
    std::optional<ActingUser> acting;
};

// What the window shows and logs after a save.
struct AssetSaveResult {
    bool ok = false;
    QString message;   // shown with `icon`; empty: nothing to show
    int icon = 0;      // MessageBoxService flags
    QString logEvent;  // written to the system log after a commit
};

// The version a modification compares against; nullopt when the asset is
// gone (disposed or deleted).
std::optional<AssetVersion> AssetVersionOf(Connection& connection, const QString& assetNo);

// Validates and writes the asset, its backups (for a modification) and its
// accessories and other parts in one transaction; on any failure nothing
// stays. The caller shows the message, logs the event and refreshes lists.
AssetSaveResult SaveAssetRecord(Connection& connection, const AssetSaveRequest& request, const CodeName& user);
