#include "attach/DemoAssets.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "access/UserRights.h"
#include "assets/AssetEditorParts.h"
#include "assets/AssetOperations.h"
#include "assets/AssetSave.h"
#include "assets/AssetWindowParts.h"
#include "attach/DemoAssetPictures.h"
#include "masterdata/Categories.h"
#include "masterdata/DictionaryDialogs.h"
#include "masterdata/GoodsItems.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/FlexGrid.h"
#include "shell/LoginSession.h"
#include "shell/core/Globals.h"
#include "shell/core/SystemLog.h"

namespace {

// ---- what the demo register holds ------------------------------------------------

enum Category { Electronics, Furniture, Vehicles, Machines, Buildings };

struct CategorySeed {
    const char* name;
    DemoPictureKind picture;
    const char* supplier;  // typed into the editor's supplier box
    const char* servicePhone;
};

const CategorySeed kCategories[] = {
    {"电子设备", DemoPictureKind::Electronics, "华信数码科技有限公司", "400-820-3361"},
    {"办公家具", DemoPictureKind::Furniture, "宏达家具有限公司", nullptr},
    {"运输设备", DemoPictureKind::Vehicle, "恒通汽车销售服务有限公司", "400-886-1752"},
    {"机器设备", DemoPictureKind::Machine, "瑞丰机电设备有限公司", "400-615-9028"},
    {"房屋及建筑物", DemoPictureKind::Building, nullptr, nullptr},
};
// The asset categories hang under one node of the goods tree, beside the
// goods categories of the stock demo.
const char* const kTopCategory = "固定资产";
const char* const kAccessoryCategory = "附属配件";

enum Source { Bought, SelfBuilt, Donated, TransferredIn, Leased };
const char* const kSources[] = {"购入", "自建", "捐赠", "调入", "融资租入"};
enum Usage { InUse, Idle, UnderRepair, ToScrap };
const char* const kUsageStates[] = {"在用", "闲置", "维修中", "待报废"};

// Depreciation methods as the editor's list numbers them.
constexpr int kNoDepreciation = 0;
constexpr int kStraightLine = 1;
constexpr int kSumOfYears = 2;
constexpr int kDoubleDeclining = 3;

struct AssetSeed {
    const char* name;
    const char* spec;
    Category category;
    const char* unit;
    int quantity;
    qint64 price;
    int lifeYears;
    qint64 residual;
    int method;
    int monthsAgo;  // entry into the books, in months before this one
    Source source;
    Usage usage;
    bool personal;  // used by an employee of its department
    bool picture;
};

const AssetSeed kAssets[] = {
    {"笔记本电脑", "14英寸 i5/16G/512G", Electronics, "台", 1, 5800, 4, 290, kStraightLine, 26, Bought, InUse, true, true},
    {"台式电脑", "i7/32G/1T 27英寸显示器", Electronics, "台", 1, 6500, 5, 325, kSumOfYears, 31, Bought, InUse, true, true},
    {"激光打印机", "A4 黑白 双面 网络", Electronics, "台", 1, 2300, 5, 115, kStraightLine, 18, Bought, InUse, false, false},
    {"彩色复印机", "A3 彩色 35页/分", Electronics, "台", 1, 38000, 6, 1900, kDoubleDeclining, 40, Bought, InUse, false, true},
    {"投影仪", "4000流明 1080P", Electronics, "台", 1, 7200, 5, 360, kStraightLine, 14, Bought, InUse, false, false},
    {"服务器", "2U 双路 64G/4×4T", Electronics, "台", 1, 46000, 5, 2300, kDoubleDeclining, 22, Bought, InUse, false, true},
    {"核心交换机", "48口 千兆 三层", Electronics, "台", 1, 18500, 5, 925, kSumOfYears, 35, Bought, InUse, false, false},
    {"无线路由器", "双频 AX3000", Electronics, "台", 3, 680, 3, 0, kStraightLine, 9, Bought, InUse, false, false},
    {"平板电脑", "11英寸 256G", Electronics, "台", 2, 3600, 3, 180, kStraightLine, 7, Donated, InUse, true, false},
    {"数码相机", "2420万像素 套机", Electronics, "台", 1, 8900, 5, 445, kSumOfYears, 44, Bought, ToScrap, true, false},
    {"视频会议终端", "1080P 摄像头+全向麦克风", Electronics, "套", 1, 15800, 5, 790, kStraightLine, 11, Bought, InUse, false, true},
    {"条码打印机", "203dpi 热敏/热转印", Electronics, "台", 2, 1500, 4, 75, kStraightLine, 5, Bought, InUse, false, false},
    {"办公桌", "1400×700 钢木", Furniture, "张", 12, 850, 8, 510, kStraightLine, 38, Bought, InUse, false, false},
    {"办公椅", "人体工学 网背", Furniture, "把", 20, 560, 6, 560, kStraightLine, 38, Bought, InUse, false, false},
    {"文件柜", "钢制 四门", Furniture, "个", 8, 980, 10, 392, kStraightLine, 50, Bought, InUse, false, false},
    {"会议桌", "3600×1600 实木", Furniture, "张", 1, 12800, 10, 640, kStraightLine, 27, Bought, InUse, false, true},
    {"保险柜", "电子密码 高80cm", Furniture, "个", 1, 4600, 15, 230, kNoDepreciation, 60, Bought, InUse, false, false},
    {"沙发", "三人位 真皮", Furniture, "套", 2, 5400, 8, 540, kStraightLine, 20, Bought, Idle, false, false},
    {"小型轿车", "1.5T 自动挡 五座", Vehicles, "辆", 1, 158000, 8, 7900, kSumOfYears, 33, Bought, InUse, true, true},
    {"商务车", "2.0T 七座", Vehicles, "辆", 1, 236000, 8, 11800, kDoubleDeclining, 16, Leased, InUse, true, false},
    {"叉车", "3吨 内燃", Vehicles, "辆", 1, 86000, 10, 4300, kStraightLine, 45, Bought, UnderRepair, true, true},
    {"电动搬运车", "2吨 锂电", Vehicles, "台", 2, 12500, 5, 1250, kStraightLine, 12, TransferredIn, InUse, false, false},
    {"柴油发电机组", "200kW 静音型", Machines, "台", 1, 128000, 15, 6400, kStraightLine, 58, Bought, InUse, false, true},
    {"中央空调机组", "多联机 40匹", Machines, "套", 1, 265000, 12, 13250, kSumOfYears, 48, Bought, InUse, false, false},
    {"电动货架", "重型 12层 承重2吨", Machines, "套", 4, 23500, 10, 4700, kStraightLine, 30, Bought, InUse, false, false},
    {"冷藏柜", "双门 立式 1000L", Machines, "台", 3, 6800, 8, 1020, kStraightLine, 23, Bought, InUse, false, false},
    {"空气压缩机", "螺杆式 7.5kW", Machines, "台", 1, 19800, 10, 990, kDoubleDeclining, 19, Bought, Idle, false, false},
    {"仓库厂房", "钢结构 2400平方米", Buildings, "栋", 1, 3600000, 20, 180000, kStraightLine, 56, SelfBuilt, InUse, false, true},
    {"办公楼", "框架结构 五层 3200平方米", Buildings, "栋", 1, 8800000, 30, 440000, kStraightLine, 59, SelfBuilt, InUse, false, false},
    {"门卫室", "砖混 60平方米", Buildings, "栋", 1, 180000, 20, 9000, kNoDepreciation, 59, SelfBuilt, InUse, false, false},
};
constexpr int kAssetCount = static_cast<int>(std::size(kAssets));

// The assets the operations act on, by position in kAssets.
constexpr int kTransferred = 0;
constexpr int kServer = 5;
constexpr int kReturnedLoan = 8;
constexpr int kOpenLoan = 4;
constexpr int kDisposed = 9;
constexpr int kRepaired = 20;
constexpr int kCar = 18;
constexpr int kVan = 19;

struct AccessorySeed {
    int asset;
    const char* name;
    const char* spec;
    const char* unit;
    int quantity;
    qint64 price;
    const char* remark;
};

const AccessorySeed kAccessories[] = {
    {kServer, "内存条", "32G DDR4 ECC", "条", 2, 1200, "扩容"},
    {kServer, "硬盘", "4T SAS 7200转", "块", 2, 1600, "热备盘"},
    {kTransferred, "扩展坞", "USB-C 十合一", "个", 1, 499, ""},
    {kCar, "行车记录仪", "前后双录 1440P", "个", 1, 680, "随车配置"},
};

// Custom items every asset shows, and the asset's own items.
const char* const kTagItem = "资产标签号";
const char* const kServiceItem = "维保单位";
const char* const kPhoneItem = "维保电话";

struct OwnItemSeed {
    int asset;
    const char* name;
    const char* value;
};
const OwnItemSeed kOwnItems[] = {
    {kCar, "车牌号", "苏E·3K8M2"},
    {kVan, "车牌号", "苏E·7N5Q1"},
};

const char* const kDocumentName = "服务器验收单.txt";
const char* const kDocumentText =
    "服务器验收单\r\n\r\n"
    "设备名称：服务器（2U 双路 64G/4×4T）\r\n"
    "验收内容：外观完好，配件齐全；开机自检通过；RAID 5 阵列创建完成；\r\n"
    "          内存条 2 条、热备硬盘 2 块已随机安装。\r\n"
    "验收结论：合格，同意入账。\r\n";

// ---- the organisation the demo finds -------------------------------------------

struct Unit {
    QString code;
    QString name;
};

struct Person {
    QString code;
    QString name;
    QString unit;  // 员工信息.上级
};

QDate entryDate(int monthsAgo)
{
    const QDate month = QDate::currentDate().addMonths(-monthsAgo);
    return QDate(month.year(), month.month(), 10);
}

QString dayText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString text(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// The administrator is the current user while the demo is made, as when he
// enters it himself; whoever was logged in before is back afterwards.
class AdministratorLogin {
public:
    AdministratorLogin(Connection& connection, const QString& code) : m_user(gCurrentUser), m_sql(gSqlText)
    {
        gCurrentUser = {};
        LoadCurrentUser(connection, code);
    }
    ~AdministratorLogin()
    {
        gCurrentUser = m_user;
        gSqlText = m_sql;
    }
    AdministratorLogin(const AdministratorLogin&) = delete;
    AdministratorLogin& operator=(const AdministratorLogin&) = delete;

private:
    UserRecord m_user;
    QString m_sql;
};

class DemoAssetBuilder {
public:
    explicit DemoAssetBuilder(Connection& connection) : m_c(connection) {}

    bool readOrganisation();
    QString administrator() const { return m_administrator; }
    bool run();

private:
    bool fail(const QString& step, const QString& reason);
    bool select(const QString& sql, const QVariantList& params, const std::function<void(Recordset&)>& row);
    std::optional<QString> firstCode(const QString& sql, const QVariantList& params);

    bool grantAssetView();
    bool createBasicData();
    std::optional<QString> dictionaryEntry(const QString& table, const QString& name);
    std::optional<QString> category(const QString& name, const QString& parent);
    std::optional<QString> goodsItem(const QString& name, const QString& spec, const QString& unit,
                                     const QString& categoryCode, qint64 price);
    bool createCustomDefinitions();
    bool createAssets();
    bool saveAsset(int index, const QTemporaryDir& scratch);
    bool transfer();
    bool lend();
    bool repair();
    bool dispose();

    const Person* personOf(const QString& unit, int turn) const;
    QString unitName(const QString& code) const;
    QString placeName(const QString& code) const;

    Connection& m_c;
    QString m_administrator;
    std::vector<Unit> m_departments;
    std::vector<Unit> m_companies;
    std::vector<Unit> m_places;
    std::vector<Person> m_people;

    QString m_categoryCodes[std::size(kCategories)];
    QString m_accessoryCategory;
    QString m_sources[std::size(kSources)];
    QString m_usageStates[std::size(kUsageStates)];
    QString m_goods[kAssetCount];
    QString m_accessoryGoods[std::size(kAccessories)];
    QString m_assetNos[kAssetCount];
};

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
        const std::optional<QString> code = dictionaryEntry(QStringLiteral("资产来源"), text(kSources[i]));
        if (!code)
            return false;
        m_sources[i] = *code;
    }
    for (std::size_t i = 0; i < std::size(kUsageStates); ++i) {
        const std::optional<QString> code = dictionaryEntry(QStringLiteral("使用情况"), text(kUsageStates[i]));
        if (!code)
            return false;
        m_usageStates[i] = *code;
    }
    const std::optional<QString> top = category(text(kTopCategory), QStringLiteral("0"));
    if (!top)
        return false;
    for (std::size_t i = 0; i < std::size(kCategories); ++i) {
        // The basic-data window lists the category names of its own as well.
        const std::optional<QString> code = category(text(kCategories[i].name), *top);
        if (!code || !dictionaryEntry(QStringLiteral("资产类别"), text(kCategories[i].name)))
            return false;
        m_categoryCodes[i] = *code;
    }
    const std::optional<QString> accessories = category(text(kAccessoryCategory), *top);
    if (!accessories)
        return false;
    m_accessoryCategory = *accessories;
    for (int i = 0; i < kAssetCount; ++i) {
        const AssetSeed& a = kAssets[i];
        const std::optional<QString> code =
            goodsItem(text(a.name), text(a.spec), text(a.unit), m_categoryCodes[a.category], a.price);
        if (!code)
            return false;
        m_goods[i] = *code;
    }
    for (std::size_t i = 0; i < std::size(kAccessories); ++i) {
        const AccessorySeed& a = kAccessories[i];
        const std::optional<QString> code =
            goodsItem(text(a.name), text(a.spec), text(a.unit), m_accessoryCategory, a.price);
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
            firstCode(QStringLiteral("SELECT 编号 FROM 全局定义 WHERE 名称 = ? ORDER BY ID"), {text(name)});
        if (!existing)
            return fail(text(name), m_c.errorText());
        if (!existing->isEmpty())
            continue;
        const WriteResult result = AddCustomDefinition(m_c, text(name));
        if (!result.ok())
            return fail(text(name), result.message);
    }
    return true;
}

const Person* DemoAssetBuilder::personOf(const QString& unit, int turn) const
{
    std::vector<const Person*> candidates;
    for (const Person& p : m_people)
        if (p.unit == unit)
            candidates.push_back(&p);
    return candidates.empty() ? nullptr : candidates[static_cast<std::size_t>(turn) % candidates.size()];
}

QString DemoAssetBuilder::unitName(const QString& code) const
{
    for (const std::vector<Unit>* units : {&m_departments, &m_companies})
        for (const Unit& u : *units)
            if (u.code == code)
                return u.name;
    return {};
}

QString DemoAssetBuilder::placeName(const QString& code) const
{
    for (const Unit& u : m_places)
        if (u.code == code)
            return u.name;
    return {};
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

bool DemoAssetBuilder::saveAsset(int index, const QTemporaryDir& scratch)
{
    const AssetSeed& seed = kAssets[index];
    const CategorySeed& cat = kCategories[seed.category];
    const QString name = text(seed.name);
    const std::vector<Unit>& units = m_departments.empty() ? m_companies : m_departments;
    const Unit& unit = units[static_cast<std::size_t>(index) % units.size()];
    const QDate entry = entryDate(seed.monthsAgo);

    AssetFields f;
    f.资产编号 = NewAssetNumber(m_c);
    if (f.资产编号.isEmpty())
        return fail(name, m_c.errorText());
    f.物品编号 = m_goods[index];
    f.物品名称 = name;
    f.资产规格 = text(seed.spec);
    f.供应商 = seed.source == Bought ? text(cat.supplier) : QString();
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

    AssetSaveRequest request;
    request.fields = f;

    QList<PictureChange> pictures;
    const auto addPicture = [&](DemoPictureKind kind, const QString& caption) {
        QByteArray jpeg;
        const QString number = NewPictureNumber(m_c);
        if (number.isEmpty() || !ConvertPicture(DrawDemoAssetPicture(kind, caption), 2, &jpeg))
            return false;
        pictures.append({jpeg, caption, number, ASSET_CHANGE_ADDED});
        return true;
    };
    if (seed.picture && !addPicture(cat.picture, name))
        return fail(name, QStringLiteral("图片转存失败") + m_c.errorText());
    if (index == kServer && !addPicture(DemoPictureKind::Accessory, QStringLiteral("机柜安装位置")))
        return fail(name, QStringLiteral("图片转存失败") + m_c.errorText());

    QList<DocumentChange> documents;
    if (index == kServer) {
        const QString path = scratch.filePath(text(kDocumentName));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(kDocumentText)) < 0)
            return fail(name, file.errorString());
        file.close();
        const QString number = NewDocumentNumber(m_c);
        if (number.isEmpty())
            return fail(name, m_c.errorText());
        documents.append({number, DocumentNameOfPath(path), path, ASSET_CHANGE_ADDED});
    }

    FlexGrid accessories;
    int accessoryRows = 0;
    for (std::size_t i = 0; i < std::size(kAccessories); ++i) {
        const AccessorySeed& a = kAccessories[i];
        if (a.asset != index)
            continue;
        GoodsPick pick;
        pick.编号 = m_accessoryGoods[i];
        pick.名称 = text(a.name);
        pick.规格 = text(a.spec);
        pick.单位 = text(a.unit);
        pick.单价 = QString::number(a.price);
        pick.数量 = QString::number(a.quantity);
        pick.备注 = text(a.remark);
        if (!AppendPickedAccessory(m_c, accessories, pick))
            return fail(name, m_c.errorText());
        ++accessoryRows;
        // The dates the user picks in the accessory row.
        const int row = accessories.Rows() - 1;
        accessories.setTextMatrix(row, 7, dayText(entry));
        accessories.setTextMatrix(row, 8, dayText(entry.addYears(3)));
    }
    if (accessoryRows > 0)
        request.accessories = &accessories;

    // The custom page of a new asset lists every item; typing a value into
    // one marks it changed, and an own item is added with its value.
    FlexGrid custom;
    const AssetStatement page = CustomPageStatement(QString());
    Recordset pageRows(&m_c);
    if (!pageRows.open(page.sql, page.params))
        return fail(name, m_c.errorText());
    custom.setDataSource(&pageRows);
    pageRows.close();
    const int nameCol = ColumnByCaption(custom, QStringLiteral("项目名称"));
    const int valueCol = ColumnByCaption(custom, QStringLiteral("项目内容"));
    for (int row = 1; row < custom.Rows(); ++row) {
        const QString item = custom.TextMatrix(row, nameCol);
        QString value;
        if (item == text(kTagItem))
            value = QStringLiteral("ZC-%1").arg(index + 1, 4, 10, QLatin1Char('0'));
        else if (item == text(kServiceItem) && cat.servicePhone)
            value = text(cat.supplier);
        else if (item == text(kPhoneItem))
            value = text(cat.servicePhone);
        if (value.isEmpty())
            continue;
        custom.setTextMatrix(row, valueCol, value);
        custom.setRowData(row, ASSET_ROW_MODIFIED);
    }
    for (const OwnItemSeed& own : kOwnItems) {
        if (own.asset != index)
            continue;
        const QString number = NewCustomItemNumber(m_c);
        if (number.isEmpty())
            return fail(name, m_c.errorText());
        AppendCustomItem(custom, number, text(own.name), text(own.value));
    }

    AddAssetSaveParts(request, pictures, documents, &custom);
    const AssetSaveResult result = SaveAssetRecord(m_c, request, gCurrentUser.用户);
    if (!result.ok)
        return fail(name, result.message);
    WriteSystemLog(m_c, result.logEvent);
    m_assetNos[index] = f.资产编号;
    return true;
}

// The laptop goes to the next department (or company) with a person there.
bool DemoAssetBuilder::transfer()
{
    const QString name = text(kAssets[kTransferred].name);
    const std::optional<AssetDetail> asset = LoadAssetDetail(m_c, m_assetNos[kTransferred]);
    if (!asset)
        return fail(name, m_c.errorText());
    std::vector<Unit> targets = m_departments;
    targets.insert(targets.end(), m_companies.begin(), m_companies.end());
    const Unit* target = nullptr;
    for (const Unit& u : targets)
        if (u.code != asset->使用部门编号 && (!target || (personOf(u.code, 0) && !personOf(target->code, 0))))
            target = &u;
    if (!target)
        return true;  // one unit only: nowhere to transfer to
    const Person* receiver = personOf(target->code, 1);
    AssetTransfer t;
    t.资产编号 = asset->资产编号;
    t.原使用人编号 = asset->使用人编号;
    t.原使用部门编号 = asset->使用部门编号;
    t.原存放地点编号 = asset->存放地点编号;
    t.接收人员编号 = receiver ? receiver->code : QString();
    t.转入部门编号 = target->code;
    t.转入地点编号 = m_places.empty() ? QString() : m_places.back().code;
    t.原使用人 = asset->使用人名称;
    t.接收人员 = receiver ? receiver->name : QString();
    t.原存放地点 = placeName(asset->存放地点编号);
    t.现存放地点 = placeName(t.转入地点编号);
    t.原使用部门 = unitName(asset->使用部门编号);
    t.现使用部门 = target->name;
    t.使用情况 = text(kUsageStates[kAssets[kTransferred].usage]);
    t.操作人员 = gCurrentUser.用户.名称;
    t.备注 = QStringLiteral("岗位调整，随人转移");
    const TransferResult result = SaveAssetTransfer(m_c, t);
    if (result != TransferResult::Done)
        return fail(name, TransferResultText(result) + m_c.errorText());
    WriteSystemLog(m_c, QStringLiteral("转移固定资产:") + name);
    return true;
}

// A projector lent out now, and one of the two tablets lent and brought
// back through 归还资产.
bool DemoAssetBuilder::lend()
{
    const QDate today = QDate::currentDate();
    struct LoanPlan {
        int asset;
        int daysAgo;
        int daysToKeep;
        const char* remark;
        bool returned;
    };
    const LoanPlan plans[] = {
        {kReturnedLoan, 45, 30, "外出培训使用", true},
        {kOpenLoan, 6, 30, "客户演示会使用", false},
    };
    for (const LoanPlan& plan : plans) {
        const QString name = text(kAssets[plan.asset].name);
        const std::optional<AssetDetail> asset = LoadAssetDetail(m_c, m_assetNos[plan.asset]);
        if (!asset)
            return fail(name, m_c.errorText());
        // The borrower comes from another unit when there is one.
        const Person* borrower = &m_people.front();
        for (const Person& p : m_people) {
            const bool better = borrower->code == m_administrator
                                || (borrower->unit == asset->使用部门编号 && p.unit != asset->使用部门编号);
            if (p.code != m_administrator && better)
                borrower = &p;
        }
        AssetLoan loan;
        loan.资产编号 = asset->资产编号;
        loan.借出日期 = today.addDays(-plan.daysAgo);
        loan.借出部门 = asset->使用部门名称.isEmpty() ? unitName(asset->使用部门编号) : asset->使用部门名称;
        loan.借出人 = asset->使用人名称.isEmpty() ? gCurrentUser.用户.名称 : asset->使用人名称;
        loan.拟还日期 = loan.借出日期.addDays(plan.daysToKeep);
        loan.借用部门 = unitName(borrower->unit);
        loan.借用数量 = QStringLiteral("1");
        loan.借用人 = borrower->name;
        loan.借出备注 = text(plan.remark);
        const LoanOutcome outcome = SaveAssetLoan(m_c, loan);
        if (outcome.result != LoanResult::Done)
            return fail(name, LoanResultText(outcome.result) + m_c.errorText());
        WriteSystemLog(m_c, QStringLiteral("借出固定资产:") + name);
        if (!plan.returned)
            continue;
        AssetReturn back;
        back.借据编号 = outcome.编号;
        back.验收人 = gCurrentUser.用户.名称;
        back.操作员 = gCurrentUser.用户.名称;
        back.归还数量 = QStringLiteral("1");
        back.归还人 = borrower->name;
        back.归还日期 = loan.拟还日期->addDays(-1);
        const ReturnResult returned = SaveAssetReturn(m_c, back);
        if (returned != ReturnResult::Done)
            return fail(name, ReturnResultText(returned) + m_c.errorText());
        WriteSystemLog(m_c, QStringLiteral("归还固定资产:") + name);
    }
    return true;
}

bool DemoAssetBuilder::repair()
{
    const QString name = text(kAssets[kRepaired].name);
    const std::optional<AssetDetail> asset = LoadAssetDetail(m_c, m_assetNos[kRepaired]);
    if (!asset)
        return fail(name, m_c.errorText());
    AssetRepair r;
    r.资产编号 = asset->资产编号;
    r.修理日期 = QDate::currentDate().addDays(-20);
    r.修理原因 = QStringLiteral("液压系统漏油");
    r.修理费用 = QStringLiteral("1850");
    r.修理描述 = QStringLiteral("更换举升油缸密封件及液压油，试车正常");
    r.申请人 = asset->使用人编号.isEmpty() ? m_administrator : asset->使用人编号;
    r.备注 = QStringLiteral("厂家上门维修");
    r.部门编号 = asset->使用部门编号;
    if (!SaveAssetRepair(m_c, r))
        return fail(name, m_c.errorText());
    WriteSystemLog(m_c, QStringLiteral("维修固定资产:") + name);
    return true;
}

bool DemoAssetBuilder::dispose()
{
    const QString name = text(kAssets[kDisposed].name);
    AssetDisposal d;
    d.asset = {m_assetNos[kDisposed], name};
    d.操作人员 = gCurrentUser.用户.名称;
    d.清理日期 = QDate::currentDate().addDays(-3);
    d.清理方式 = QStringLiteral("报废");
    d.清理原因 = QStringLiteral("镜头损坏，维修费用高于残值");
    d.清理人员 = gCurrentUser.用户.名称;
    d.日志名称 = name;
    const EndResult result = DisposeAsset(m_c, d);
    return result == EndResult::Done || fail(name, DisposalResultText(result) + m_c.errorText());
}

} // namespace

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
    DemoAssetBuilder builder(connection);
    Transaction tx(connection);
    if (tx.failed() || !builder.readOrganisation())
        return false;
    AdministratorLogin login(connection, builder.administrator());
    // A failure rolls everything back with the transaction, its reason kept.
    return builder.run() && tx.commit();
}
