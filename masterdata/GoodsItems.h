#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/RightCheck.h"
#include "core/WriteResult.h"
#include "masterdata/GoodsCatalogue.h"

class Connection;
class QComboBox;

// A name already used with this 规格 by a visible goods row.
inline const QString kGoodsDuplicateText =
    QStringLiteral("商品已经存在，请不要重复添加，如商品名称一样，请设置商品规格。");

// Appends the units (单位信息, in ID order) to a combo box: text 名称, item
// value 编号 as an integer. What the box holds stays.
void FillUnitCombo(QComboBox* combo);

// The number prefix of a category (its 规格, blanks trimmed); empty for no
// category or none set.
QString GetCategoryPrefix(Connection& connection, const QString& categoryCode);

// Reads a goods row into the record (上级 with the category's name); false
// when there is no such row or the query failed.
bool LoadGoodsItem(Connection& connection, const QString& code, GoodsItemRecord& item);

// Why a modification found its goods row changed since it was loaded.
inline const QString kGoodsChangedMeanwhileText = QStringLiteral("商品已被修改，请重新打开");
// Whether two records hold the same stored row: the row's own columns as
// LoadGoodsItem reads them (the category's name is another row's).
bool SameGoodsRow(const GoodsItemRecord& a, const GoodsItemRecord& b);
// Holds the goods row of loaded.编号 until the transaction ends and checks
// that it is still as `loaded` (LoadGoodsItem's record of it): empty when it
// is, `goneText` when the row is gone, else kGoodsChangedMeanwhileText.
QString HoldGoodsRowAsLoaded(Connection& connection, const GoodsItemRecord& loaded, const QString& goneText);

// Whether another visible goods row has this name and 规格 (a NULL 规格
// counts as empty).
bool GoodsNameTaken(Connection& connection, const QString& name, const QString& 规格, bool* failed = nullptr);

// The refusal of the first of the item's texts longer than its column of
// 商品信息 keeps (goods and packages alike); none when each fits.
std::optional<QString> GoodsTextTooLong(const GoodsItemRecord& item);

// Saves answer with the text the editor shows (`message`; empty when
// nothing is to be shown).
//
// Adds a goods item (级别 1) numbered from its category's prefix + "13" and
// six digits, with its log row, in one transaction; 编号 is set only once
// the row is stored, and `stored` (when given) then holds the row as read
// back. Refused: a name already used with this 规格, and (ActingUserStop)
// a user who may no longer act; so are the other saves of goods and packages.
WriteResult AddGoodsItem(Connection& connection, GoodsItemRecord& item, GoodsItemRecord* stored = nullptr,
                         const std::optional<ActingUser>& acting = {});
// Rewrites the row of item.编号 with its log row, in one transaction, when
// the row is still as `loaded` (LoadGoodsItem's record of it when the
// editor opened): a change by someone else since then refuses the save,
// which would overwrite it. After a save `loaded` is the row as stored. A
// modify that finds no row fails.
WriteResult UpdateGoodsItem(Connection& connection, const GoodsItemRecord& item, GoodsItemRecord& loaded,
                            const std::optional<ActingUser>& acting = {});

// The newest effective stock movements of a goods item in the warehouses
// the user may see: 单据编号, 名称, 数量, 单价, 日期, 摘要.
inline constexpr int kRecentMovementLines = 50;
QString RecentMovementsStatement(const Connection& connection);

// Whether stock or document lines refer to the goods item; failed set when
// the check could not be made.
bool GoodsInUse(Connection& connection, const QString& code, bool* failed);

// Stock postings and goods deletes meet on a lock per goods code in the
// server's lock table (PostgreSQL): a posting shares it for every goods it
// moves, a delete holds it alone from before its use check to its end. So
// a posting under way finishes before the delete looks for the goods' use,
// and a later one waits for the delete. A lock on the goods row would do
// the same, but it writes to the row, and postings sharing one row cost the
// server a record of its sharers each time. SQLite needs neither: each
// writer holds the whole database.
// The statement that shares the locks of the codes in its one array parameter.
QString ShareGoodsLocksStatement();
// Holds the goods' lock alone until the transaction ends; true on SQLite.
bool LockGoodsAgainstPostings(Connection& connection, const QString& code);

// Holds the category a row is being filed under until the transaction
// ends, with the lock a category delete takes on it: a delete under way
// finishes first (and the category is then gone), a later one waits and
// counts the new row. Empty when the row may be filed there; else why not.
// The top level, no category and "未知分类" hold nothing; a category that is
// gone is still accepted for the goods row `goodsCode` already filed there.
QString HoldCategoryForFiling(Connection& connection, const QString& category, const QString& goodsCode = {});

// One row of the goods list to delete.
struct GoodsRowToDelete {
    QString 编号;
    QString 名称;
    QString 级别;
};
// Deletes the rows in one transaction: a goods item in use is hidden (and
// logged), one never used deleted; a package goes with its contents (and is
// logged); other levels are skipped. Nothing changes on failure, whose
// reason is the connection's error text (ActingUserRefusal's reason when
// the acting user may no longer act).
bool DeleteGoodsRows(Connection& connection, const std::vector<GoodsRowToDelete>& rows,
                     const std::optional<ActingUser>& acting = {});

// How many visible rows (goods, packages, subcategories) are filed under
// the category; -1 when the query failed.
qint64 CountFiledUnder(Connection& connection, const QString& categoryCode);
// Deletes a category while no visible row is filed under it; false with
// `stillUsed` set (rows under it) or the connection's error text (as
// DeleteGoodsRows's for the acting user).
bool DeleteGoodsCategory(Connection& connection, const QString& code, bool* stillUsed,
                         const std::optional<ActingUser>& acting = {});
