#pragma once

#include <QtGlobal>

#include <iterator>

#include "attach/DemoAssetPictures.h"

// What the demo asset register holds: fixed data, so that every demo
// database gets the same assets (dated relative to the day it is made).
namespace demo_assets {

enum Category { Electronics, Furniture, Vehicles, Machines, Buildings };

struct CategorySeed {
    const char* name;
    DemoPictureKind picture;
    const char* supplier;  // typed into the editor's supplier box
    const char* servicePhone;
};

inline constexpr CategorySeed kCategories[] = {
    {"电子设备", DemoPictureKind::Electronics, "华信数码科技有限公司", "400-820-3361"},
    {"办公家具", DemoPictureKind::Furniture, "宏达家具有限公司", nullptr},
    {"运输设备", DemoPictureKind::Vehicle, "恒通汽车销售服务有限公司", "400-886-1752"},
    {"机器设备", DemoPictureKind::Machine, "瑞丰机电设备有限公司", "400-615-9028"},
    {"房屋及建筑物", DemoPictureKind::Building, nullptr, nullptr},
};
// The asset categories hang under one node of the goods tree, beside the
// goods categories of the stock demo.
inline constexpr const char* kTopCategory = "固定资产";
inline constexpr const char* kAccessoryCategory = "附属配件";

enum Source { Bought, SelfBuilt, Donated, TransferredIn, Leased };
inline constexpr const char* kSources[] = {"购入", "自建", "捐赠", "调入", "融资租入"};
enum Usage { InUse, Idle, UnderRepair, ToScrap };
inline constexpr const char* kUsageStates[] = {"在用", "闲置", "维修中", "待报废"};

// Depreciation methods as the editor's list numbers them.
inline constexpr int kNoDepreciation = 0;
inline constexpr int kStraightLine = 1;
inline constexpr int kSumOfYears = 2;
inline constexpr int kDoubleDeclining = 3;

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

inline constexpr AssetSeed kAssets[] = {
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
inline constexpr int kAssetCount = static_cast<int>(std::size(kAssets));

// The assets the operations act on, by position in kAssets.
inline constexpr int kTransferred = 0;
inline constexpr int kServer = 5;
inline constexpr int kReturnedLoan = 8;
inline constexpr int kOpenLoan = 4;
inline constexpr int kDisposed = 9;
inline constexpr int kRepaired = 20;
inline constexpr int kCar = 18;
inline constexpr int kVan = 19;

struct AccessorySeed {
    int asset;
    const char* name;
    const char* spec;
    const char* unit;
    int quantity;
    qint64 price;
    const char* remark;
};

inline constexpr AccessorySeed kAccessories[] = {
    {kServer, "内存条", "32G DDR4 ECC", "条", 2, 1200, "扩容"},
    {kServer, "硬盘", "4T SAS 7200转", "块", 2, 1600, "热备盘"},
    {kTransferred, "扩展坞", "USB-C 十合一", "个", 1, 499, ""},
    {kCar, "行车记录仪", "前后双录 1440P", "个", 1, 680, "随车配置"},
};

// Custom items every asset shows, and the asset's own items.
inline constexpr const char* kTagItem = "资产标签号";
inline constexpr const char* kServiceItem = "维保单位";
inline constexpr const char* kPhoneItem = "维保电话";

struct OwnItemSeed {
    int asset;
    const char* name;
    const char* value;
};
inline constexpr OwnItemSeed kOwnItems[] = {
    {kCar, "车牌号", "苏E·3K8M2"},
    {kVan, "车牌号", "苏E·7N5Q1"},
};

inline constexpr const char* kDocumentName = "服务器验收单.txt";
inline constexpr const char* kDocumentText =
    "服务器验收单\r\n\r\n"
    "设备名称：服务器（2U 双路 64G/4×4T）\r\n"
    "验收内容：外观完好，配件齐全；开机自检通过；RAID 5 阵列创建完成；\r\n"
    "          内存条 2 条、热备硬盘 2 块已随机安装。\r\n"
    "验收结论：合格，同意入账。\r\n";

} // namespace demo_assets
