#include "attach/DemoAssets.h"

#include <QFile>
#include <QTemporaryDir>

#include "access/UserRights.h"
#include "assets/AssetGridRows.h"
#include "assets/AssetWindowParts.h"
#include "assets/CustomDefinitions.h"
#include "attach/DemoAssetBuilder.h"
#include "attach/DemoCompany.h"
#include "core/Globals.h"
#include "core/SystemLog.h"
#include "masterdata/Categories.h"
#include "masterdata/DictionaryDialogs.h"
#include "masterdata/GoodsItems.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/PinyinInitials.h"
#include "shell/LoginSession.h"

namespace demo_assets {

QDate entryDate(int monthsAgo)
{
    const QDate month = QDate::currentDate().addMonths(-monthsAgo);
    return QDate(month.year(), month.month(), 10);
}

QString dayText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

bool DemoAssetBuilder::fail(const QString& step, const QString& reason)
{
    m_c.clearError();
    m_c.setError(QStringLiteral("演示资产数据创建失败（%1）：%2").arg(step, reason));
    return false;
}

bool DemoAssetBuilder::select(const QString& sql, const QVariantList& params,
                              const std::function<void(Recordset&)>& row)
{
    Recordset rs(&m_c);
    if (!rs.open(sql, params))
        return false;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        row(rs);
    return true;
}

std::optional<QString> DemoAssetBuilder::firstCode(const QString& sql, const QVariantList& params)
{
    QString code;
    if (!select(sql, params, [&code](Recordset& rs) {
            if (code.isEmpty())
                code = rs.text(0);
        }))
        return std::nullopt;
    return code;
}

bool DemoAssetBuilder::readOrganisation()
{
    const auto units = [this](const char* sql, std::vector<Unit>& into) {
        return select(QString::fromUtf8(sql), {}, [&into](Recordset& rs) { into.push_back({rs.text(0), rs.text(1)}); });
    };
    const bool read = units("SELECT 编号, 名称 FROM 部门信息 ORDER BY ID", m_departments)
                      && units("SELECT 编号, 名称 FROM 公司信息 ORDER BY ID", m_companies)
                      && units("SELECT 编号, 名称 FROM 仓库信息 ORDER BY ID", m_places)
                      && select(QStringLiteral("SELECT 编号, 名称, 上级 FROM 员工信息 WHERE COALESCE(离职, 0) = 0 "
                                               "ORDER BY 编号"),
                                {}, [this](Recordset& rs) { m_people.push_back({rs.text(0), rs.text(1), rs.text(2)}); });
    if (!read)
        return fail(QStringLiteral("读取组织"), m_c.errorText());
    if (m_companies.empty() && m_departments.empty())
        return fail(QStringLiteral("读取组织"), QStringLiteral("没有公司或部门"));
    if (m_people.empty())
        return fail(QStringLiteral("读取组织"), QStringLiteral("没有员工"));
    // The first administrator of every database; else the first employee.
    m_administrator = m_people.front().code;
    for (const Person& p : m_people)
        if (p.code == QLatin1String("1000001"))
            m_administrator = p.code;
    return true;
}

bool DemoAssetBuilder::run()
{
    return grantAssetView() && createBasicData() && createCustomDefinitions() && createAssets() && transfer() && lend()
           && repair() && dispose();
}

// The asset lists show only the departments a user may view: the
// administrator gets every company and department, as he would tick them in
// the rights window, which keeps what else he was granted.
bool DemoAssetBuilder::grantAssetView()
{
    const QString step = QStringLiteral("资产查看权限");
    UserRightsChoice choice;
    QString name;
    const bool read =
        select(QStringLiteral("SELECT 部门编号 FROM 资产查看权限 WHERE 员工编号 = ? ORDER BY ID"), {m_administrator},
               [&choice](Recordset& rs) { choice.assetUnits << rs.text(0); })
        && select(QStringLiteral("SELECT 仓库编号 FROM 仓库查看权限 WHERE 员工编号 = ? ORDER BY ID"), {m_administrator},
                  [&choice](Recordset& rs) { choice.warehouses << rs.text(0); })
        && select(QStringLiteral("SELECT 名称, 商品权限, 可搜隐藏商品 FROM 员工信息 WHERE 编号 = ?"), {m_administrator},
                  [&](Recordset& rs) {
                      name = rs.text(0);
                      choice.categories = rs.text(1);
                      choice.searchHidden = rs.field(2).toInt() != 0;
                  });
    if (!read)
        return fail(step, m_c.errorText());
    bool added = false;
    for (const std::vector<Unit>* units : {&m_companies, &m_departments})
        for (const Unit& u : *units)
            if (!choice.assetUnits.contains(u.code)) {
                choice.assetUnits << u.code;
                added = true;
            }
    if (!added)
        return true;
    const WriteResult result = SaveUserRights(m_c, m_administrator, name, choice);
    return result.ok() || fail(step, result.message + m_c.errorText());
}

std::optional<QString> DemoAssetBuilder::dictionaryEntry(const QString& table, const QString& name)
{
    // The stock demo may have entered the same entry already.
    const std::optional<QString> existing =
        firstCode(QStringLiteral("SELECT 编号 FROM %1 WHERE 名称 = ? ORDER BY ID").arg(table), {name});
    if (!existing) {
        fail(table, m_c.errorText());
        return std::nullopt;
    }
    if (!existing->isEmpty())
        return existing;
    const WriteResult result = AddDictionaryEntryOf(m_c, table, name);
    if (!result.ok()) {
        fail(table + name, result.message);
        return std::nullopt;
    }
    return result.code;
}

std::optional<QString> DemoAssetBuilder::category(const QString& name, const QString& parent)
{
    const std::optional<QString> existing = firstCode(
        QStringLiteral("SELECT 编号 FROM 商品信息 WHERE 级别 = 0 AND 名称 = ? AND 上级 = ? ORDER BY ID"), {name, parent});
    if (!existing) {
        fail(name, m_c.errorText());
        return std::nullopt;
    }
    if (!existing->isEmpty())
        return existing;
    const WriteResult result = AddGoodsCategory(m_c, name, parent, {}, CategoryGrant::Everybody, m_administrator);
    if (!result.ok()) {
        fail(name, result.message);
        return std::nullopt;
    }
    return result.code;
}

std::optional<QString> DemoAssetBuilder::goodsItem(const QString& name, const QString& spec, const QString& unit,
                                                   const QString& categoryCode, qint64 price)
{
    const std::optional<QString> existing =
        firstCode(QStringLiteral("SELECT 编号 FROM 商品信息 WHERE 级别 = 1 AND 名称 = ? AND COALESCE(规格, '') = ? "
                                 "AND COALESCE(隐藏, 0) = 0 ORDER BY ID"),
                  {name, spec});
    if (!existing) {
        fail(name, m_c.errorText());
        return std::nullopt;
    }
    if (!existing->isEmpty())
        return existing;
    if (!dictionaryEntry(QStringLiteral("单位信息"), unit))
        return std::nullopt;
    GoodsItemRecord item;
    item.名称 = name;
    item.简称 = TextInitials(name);
    item.规格 = spec;
    item.单位 = unit;
    item.单价 = QString::number(price);
    item.隐藏 = QStringLiteral("0");
    item.上级 = {categoryCode, {}};
    const WriteResult result = AddGoodsItem(m_c, item);
    if (!result.ok()) {
        fail(name, result.message);
        return std::nullopt;
    }
    return item.编号;
}

bool DemoAssetBuilder::createBasicData()
{
    for (std::size_t i = 0; i < std::size(kSources); ++i) {
        const std::optional<QString> code = dictionaryEntry(QStringLiteral("资产来源"), utf8(kSources[i]));
        if (!code)
            return false;
        m_sources[i] = *code;
    }
    for (std::size_t i = 0; i < std::size(kUsageStates); ++i) {
        const std::optional<QString> code = dictionaryEntry(QStringLiteral("使用情况"), utf8(kUsageStates[i]));
        if (!code)
            return false;
        m_usageStates[i] = *code;
    }
    const std::optional<QString> top = category(utf8(kTopCategory), QStringLiteral("0"));
    if (!top)
        return false;
    for (std::size_t i = 0; i < std::size(kCategories); ++i) {
        // The basic-data window lists the category names of its own as well.
        const std::optional<QString> code = category(utf8(kCategories[i].name), *top);
        if (!code || !dictionaryEntry(QStringLiteral("资产类别"), utf8(kCategories[i].name)))
            return false;
        m_categoryCodes[i] = *code;
    }
    const std::optional<QString> accessories = category(utf8(kAccessoryCategory), *top);
    if (!accessories)
        return false;
    m_accessoryCategory = *accessories;
    for (int i = 0; i < kAssetCount; ++i) {
        const AssetSeed& a = kAssets[i];
        const std::optional<QString> code =
            goodsItem(utf8(a.name), utf8(a.spec), utf8(a.unit), m_categoryCodes[a.category], a.price);
        if (!code)
            return false;
        m_goods[i] = *code;
    }
    for (std::size_t i = 0; i < std::size(kAccessories); ++i) {
        const AccessorySeed& a = kAccessories[i];
        const std::optional<QString> code =
            goodsItem(utf8(a.name), utf8(a.spec), utf8(a.unit), m_accessoryCategory, a.price);
        if (!code)
            return false;
        m_accessoryGoods[i] = *code;
    }
    return true;
}

bool DemoAssetBuilder::createCustomDefinitions()
{
    for (const char* name : {kTagItem, kServiceItem, kPhoneItem}) {
        const std::optional<QString> existing =
            firstCode(QStringLiteral("SELECT 编号 FROM 全局定义 WHERE 名称 = ? ORDER BY ID"), {utf8(name)});
        if (!existing)
            return fail(utf8(name), m_c.errorText());
        if (!existing->isEmpty())
            continue;
        const WriteResult result = AddCustomDefinition(m_c, utf8(name));
        if (!result.ok())
            return fail(utf8(name), result.message);
    }
    return true;
}

bool DemoAssetBuilder::createAssets()
{
    // The document is a file the save reads, as one the user chose.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(QStringLiteral("临时文件夹"), scratch.errorString());
    for (int i = 0; i < kAssetCount; ++i)
        if (!saveAsset(i, scratch))
            return false;
    return true;
}

AssetFields DemoAssetBuilder::fieldsOf(int index) const
{
    const AssetSeed& seed = kAssets[index];
    const CategorySeed& cat = kCategories[seed.category];
    const std::vector<Unit>& units = m_departments.empty() ? m_companies : m_departments;
    const Unit& unit = units[static_cast<std::size_t>(index) % units.size()];
    const QDate entry = entryDate(seed.monthsAgo);
    AssetFields f;
    f.物品编号 = m_goods[index];
    f.物品名称 = utf8(seed.name);
    f.资产规格 = utf8(seed.spec);
    f.供应商 = seed.source == Bought ? utf8(cat.supplier) : QString();
    f.出厂日期 = seed.category == Buildings ? QString() : dayText(entry.addMonths(-2));
    f.资产数量 = QString::number(seed.quantity);
    f.资产单价 = QString::number(seed.price);
    f.资产总价 = QString::number(seed.price * seed.quantity);
    f.使用部门编号 = unit.code;
    if (seed.personal)
        if (const Person* p = personOf(unit.code, index))
            f.使用人编号 = p->code;
    if (!m_places.empty() && seed.category != Buildings)
        f.存放地点编号 = m_places[static_cast<std::size_t>(index) % m_places.size()].code;
    f.使用情况编号 = m_usageStates[seed.usage];
    f.资产来源 = m_sources[seed.source];
    f.入帐日期 = dayText(entry);
    f.预计使用年限 = QString::number(seed.lifeYears);
    f.净残值 = QString::number(seed.residual);
    if (cat.servicePhone)
        f.过保日期 = dayText(entry.addYears(3));
    f.折旧方式 = seed.method;
    return f;
}

// Drawn, then re-encoded as the picture dialog stores every picture.
bool DemoAssetBuilder::addPictures(int index, QList<PictureChange>& pictures)
{
    const auto add = [&](DemoPictureKind kind, const QString& caption) {
        QByteArray jpeg;
        const QString number = NewPictureNumber(m_c);
        if (number.isEmpty())
            return fail(caption, m_c.errorText());
        if (!ConvertPicture(DrawDemoAssetPicture(kind, caption), 2, &jpeg))
            return fail(caption, QStringLiteral("图片转存失败"));
        pictures.append({jpeg, caption, number, ASSET_CHANGE_ADDED});
        return true;
    };
    const AssetSeed& seed = kAssets[index];
    if (seed.picture && !add(kCategories[seed.category].picture, utf8(seed.name)))
        return false;
    return index != kServer || add(DemoPictureKind::Accessory, QStringLiteral("机柜安装位置"));
}

// The document is a file the save reads, as one the user chose.
bool DemoAssetBuilder::addDocuments(int index, const QTemporaryDir& scratch, QList<DocumentChange>& documents)
{
    if (index != kServer)
        return true;
    const QString path = scratch.filePath(utf8(kDocumentName));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(kDocumentText)) < 0)
        return fail(utf8(kDocumentName), file.errorString());
    file.close();
    const QString number = NewDocumentNumber(m_c);
    if (number.isEmpty())
        return fail(utf8(kDocumentName), m_c.errorText());
    documents.append({number, DocumentNameOfPath(path), path, ASSET_CHANGE_ADDED});
    return true;
}

bool DemoAssetBuilder::addAccessories(int index, FlexGrid& grid, int* added)
{
    const QDate entry = entryDate(kAssets[index].monthsAgo);
    for (std::size_t i = 0; i < std::size(kAccessories); ++i) {
        const AccessorySeed& a = kAccessories[i];
        if (a.asset != index)
            continue;
        GoodsPick pick;
        pick.编号 = m_accessoryGoods[i];
        pick.名称 = utf8(a.name);
        pick.规格 = utf8(a.spec);
        pick.单位 = utf8(a.unit);
        pick.单价 = QString::number(a.price);
        pick.数量 = QString::number(a.quantity);
        pick.备注 = utf8(a.remark);
        if (!AppendPickedAccessory(m_c, grid, pick))
            return fail(pick.名称, m_c.errorText());
        // The dates the user picks in the new row.
        const int row = grid.Rows() - 1;
        grid.setTextMatrix(row, 7, dayText(entry));
        grid.setTextMatrix(row, 8, dayText(entry.addYears(3)));
        ++*added;
    }
    return true;
}

// The custom page of a new asset lists every item; typing a value into one
// marks it changed, and an own item is added with its value.
bool DemoAssetBuilder::addCustomValues(int index, FlexGrid& grid)
{
    const CategorySeed& cat = kCategories[kAssets[index].category];
    const AssetStatement page = CustomPageStatement(QString());
    Recordset rows(&m_c);
    if (!rows.open(page.sql, page.params))
        return fail(utf8(kAssets[index].name), m_c.errorText());
    grid.setDataSource(&rows);
    rows.close();
    const int nameCol = ColumnByCaption(grid, QStringLiteral("项目名称"));
    const int valueCol = ColumnByCaption(grid, QStringLiteral("项目内容"));
    for (int row = 1; row < grid.Rows(); ++row) {
        const QString item = grid.TextMatrix(row, nameCol);
        QString value;
        if (item == utf8(kTagItem))
            value = QStringLiteral("ZC-%1").arg(index + 1, 4, 10, QLatin1Char('0'));
        else if (item == utf8(kServiceItem) && cat.servicePhone)
            value = utf8(cat.supplier);
        else if (item == utf8(kPhoneItem))
            value = utf8(cat.servicePhone);
        if (value.isEmpty())
            continue;
        grid.setTextMatrix(row, valueCol, value);
        grid.setRowData(row, ASSET_ROW_MODIFIED);
    }
    for (const OwnItemSeed& own : kOwnItems) {
        if (own.asset != index)
            continue;
        const QString number = NewCustomItemNumber(m_c);
        if (number.isEmpty())
            return fail(utf8(own.name), m_c.errorText());
        AppendCustomItem(grid, number, utf8(own.name), utf8(own.value));
    }
    return true;
}

bool DemoAssetBuilder::saveAsset(int index, const QTemporaryDir& scratch)
{
    const QString name = utf8(kAssets[index].name);
    AssetSaveRequest request;
    request.fields = fieldsOf(index);
    request.fields.资产编号 = NewAssetNumber(m_c);
    if (request.fields.资产编号.isEmpty())
        return fail(name, m_c.errorText());
    QList<PictureChange> pictures;
    QList<DocumentChange> documents;
    FlexGrid accessories;
    FlexGrid custom;
    int accessoryRows = 0;
    if (!addPictures(index, pictures) || !addDocuments(index, scratch, documents)
        || !addAccessories(index, accessories, &accessoryRows) || !addCustomValues(index, custom))
        return false;
    if (accessoryRows > 0)
        request.accessories = AccessoryRowsOf(accessories);
    AddAssetSaveParts(request, pictures, documents, CustomValueRowsOf(custom));
    const AssetSaveResult result = SaveAssetRecord(m_c, request, gCurrentUser.用户);
    if (!result.ok)
        return fail(name, result.message);
    WriteSystemLog(m_c, result.logEvent);
    m_assetNos[index] = request.fields.资产编号;
    return true;
}

} // namespace demo_assets

bool CreateDemoAssets(Connection& connection)
{
    Recordset rs(&connection);
    if (!rs.open(QStringLiteral("SELECT COUNT(*) FROM 固定资产")))
        return false;
    // A register in use is no place for made-up assets, and a second run
    // must not add them twice.
    if (rs.field(0).toLongLong() > 0)
        return true;
    rs.close();
    demo_assets::DemoAssetBuilder builder(connection);
    Transaction tx(connection);
    if (tx.failed() || !builder.readOrganisation())
        return false;
    // The administrator enters the assets; whoever was logged in is back
    // afterwards.
    DemoActor actor;
    gCurrentUser = {};
    LoadCurrentUser(connection, builder.administrator());
    // A failure rolls everything back with the transaction, its reason kept.
    return builder.run() && tx.commit();
}
