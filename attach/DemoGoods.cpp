/*
 * Creates the category tree, the goods and the packages from fixed tables, in that order, since
 * each level refers to codes made by the one before. The codes returned by the saves go into the
 * maps of DemoCompany under the Chinese names, and the demo documents later find goods and prices
 * there by the same names. Any failed save ends the run.
 */
#include "attach/DemoCompany.h"

#include <vector>

#include "masterdata/Categories.h"
#include "masterdata/GoodsItems.h"
#include "masterdata/PackageItems.h"
#include "platform/text/PinyinInitials.h"

namespace {

// The category tree, parents first: top level ("0"), groups, and the
// leaves that hold the goods.
struct Category {
    // Names serve as keys when a parent or a goods category is looked up, so each must be unique
    // in the whole tree, not just under its parent.
    const char* name;
    const char* parent;  // nullptr: top level
};
const Category kCategories[] = {
    {"办公用品", nullptr},      {"电子产品", nullptr},      {"劳保用品", nullptr},      {"食品饮料", nullptr},
    {"文具", "办公用品"},       {"纸品", "办公用品"},       {"电脑配件", "电子产品"},   {"网络设备", "电子产品"},
    {"防护用品", "劳保用品"},   {"清洁用品", "劳保用品"},   {"饮料", "食品饮料"},       {"零食", "食品饮料"},
    {"书写工具", "文具"},       {"文件管理", "文具"},       {"打印纸", "纸品"},         {"本册", "纸品"},
    {"输入设备", "电脑配件"},   {"存储设备", "电脑配件"},   {"交换机路由", "网络设备"}, {"手部防护", "防护用品"},
    {"头部防护", "防护用品"},   {"清洁工具", "清洁用品"},   {"饮用水", "饮料"},         {"茶饮", "饮料"},
    {"饼干糕点", "零食"},
};

// Filled by position with texts throughout, so two swapped columns would compile. The price is
// stored as written and later multiplied by the document lines, so it must be a plain decimal
// number.
struct Goods {
    const char* category;
    const char* name;
    const char* model;
    const char* unit;
    const char* price;
    const char* origin;
};
const Goods kGoods[] = {
    {"书写工具", "中性笔", "0.5mm黑色", "支", "1.5", "上海"},
    {"书写工具", "签字笔", "0.5mm红色", "支", "1.5", "上海"},
    {"书写工具", "圆珠笔", "0.7mm蓝色", "支", "1.2", "上海"},
    {"书写工具", "铅笔", "HB", "支", "0.8", "江西"},
    {"书写工具", "白板笔", "黑色", "支", "3.5", "浙江"},
    {"书写工具", "荧光笔", "黄色", "支", "2.5", "浙江"},
    {"书写工具", "修正带", "5mm×6m", "个", "4.5", "广东"},
    {"文件管理", "文件夹", "A4单夹", "个", "6", "浙江"},
    {"文件管理", "档案盒", "A4 55mm", "个", "8.5", "浙江"},
    {"文件管理", "长尾夹", "32mm 12只装", "盒", "6.8", "浙江"},
    {"文件管理", "订书机", "12号", "个", "18", "广东"},
    {"文件管理", "订书钉", "24/6", "盒", "2.5", "广东"},
    {"打印纸", "复印纸", "A4 70g", "包", "22", "山东"},
    {"打印纸", "复印纸", "A3 80g", "包", "45", "山东"},
    {"打印纸", "彩色复印纸", "A4 混色", "包", "28", "山东"},
    {"打印纸", "牛皮纸信封", "5号", "个", "0.5", "江苏"},
    {"本册", "笔记本", "A5 80页", "本", "6.5", "江苏"},
    {"本册", "便利贴", "76×76", "本", "3", "江苏"},
    {"本册", "软抄本", "B5", "本", "4.5", "江苏"},
    {"输入设备", "键盘", "USB有线", "个", "65", "广东"},
    {"输入设备", "鼠标", "USB有线", "个", "35", "广东"},
    {"输入设备", "键鼠套装", "USB有线", "套", "110", "广东"},
    {"输入设备", "显示器", "24英寸", "台", "899", "广东"},
    {"输入设备", "摄像头", "1080P", "个", "129", "广东"},
    {"存储设备", "U盘", "32G", "个", "39", "广东"},
    {"存储设备", "移动硬盘", "1TB", "个", "360", "江苏"},
    {"存储设备", "固态硬盘", "512G", "个", "299", "江苏"},
    {"存储设备", "读卡器", "多合一", "个", "25", "广东"},
    {"存储设备", "光盘", "DVD-R 50片", "盒", "35", "广东"},
    {"交换机路由", "交换机", "8口千兆", "台", "159", "广东"},
    {"交换机路由", "无线路由器", "双频", "台", "199", "广东"},
    {"交换机路由", "网线", "超五类 305米", "箱", "260", "浙江"},
    {"交换机路由", "水晶头", "RJ45 100个", "盒", "25", "浙江"},
    {"手部防护", "劳保手套", "棉纱", "双", "2.5", "河北"},
    {"手部防护", "防割手套", "5级", "双", "18", "江苏"},
    {"手部防护", "乳胶手套", "M号 100只", "盒", "35", "江苏"},
    {"头部防护", "安全帽", "ABS", "顶", "28", "江苏"},
    {"头部防护", "防护眼镜", "防雾", "副", "15", "江苏"},
    {"头部防护", "口罩", "一次性 50只", "盒", "25", "湖北"},
    {"清洁工具", "拖把", "旋转", "把", "45", "浙江"},
    {"清洁工具", "扫把", "带簸箕", "套", "28", "浙江"},
    {"清洁工具", "垃圾袋", "45×55", "卷", "3.5", "浙江"},
    {"清洁工具", "抹布", "30×30", "条", "2", "浙江"},
    {"清洁工具", "洗手液", "500ml", "瓶", "12", "广东"},
    {"清洁工具", "消毒液", "1L", "瓶", "15", "广东"},
    {"清洁工具", "纸巾", "抽纸 3层", "包", "4", "广东"},
    {"饮用水", "矿泉水", "550ml×24", "箱", "30", "浙江"},
    {"饮用水", "纯净水", "18.9L", "桶", "18", "浙江"},
    {"饮用水", "苏打水", "360ml×24", "箱", "48", "浙江"},
    {"饮用水", "果汁", "1L×12", "箱", "58", "福建"},
    {"茶饮", "绿茶", "250g", "盒", "68", "浙江"},
    {"茶饮", "红茶", "250g", "盒", "75", "福建"},
    {"茶饮", "菊花茶", "100g", "盒", "32", "安徽"},
    {"茶饮", "速溶咖啡", "30条装", "盒", "45", "云南"},
    {"饼干糕点", "苏打饼干", "400g", "包", "9.9", "广东"},
    {"饼干糕点", "夹心饼干", "300g", "包", "6.5", "广东"},
    {"饼干糕点", "蛋黄派", "20枚", "箱", "35", "福建"},
    {"饼干糕点", "坚果", "每日 30袋", "盒", "59", "安徽"},
    {"饼干糕点", "巧克力", "200g", "盒", "25", "广东"},
    {"饼干糕点", "面包", "500g", "包", "12", "上海"},
};
// Every item keeps this much in stock at least and at most; the documents
// leave a few of them below the lower limit.
const char* const kUpperLimit = "1000";
const char* const kLowerLimit = "20";

// One content line of a package; goods is a key of demo.goods as goodsKey builds it, so a copy
// paper would need its size here.
struct PackagePart {
    const char* goods;
    const char* quantity;
};
// The price is the package's own and is not derived from the parts: 新员工办公套装 costs 35, while its
// parts add up to 2 × 1.5 + 6.5 + 6 + 3 = 18.5.
struct Package {
    const char* category;
    const char* name;
    const char* price;
    std::vector<PackagePart> parts;
};
const Package kPackages[] = {
    {"文具", "新员工办公套装", "35", {{"中性笔", "2"}, {"笔记本", "1"}, {"文件夹", "1"}, {"便利贴", "1"}}},
    {"防护用品", "劳保防护套装", "80", {{"劳保手套", "2"}, {"安全帽", "1"}, {"防护眼镜", "1"}, {"口罩", "1"}}},
};

// Goods names are unique within their model: the demo names them with
// the model where two items share a name (the two copy papers).
QString goodsKey(const Goods& g)
{
    const QString name = utf8(g.name);
    // Takes the first two characters of the model: "A4 70g" gives 复印纸A4 and "A3 80g" gives 复印纸A3.
    // Without this the second paper would replace the first in the maps. 彩色复印纸 is a different name
    // and stays as it is.
    return name == QStringLiteral("复印纸") ? name + utf8(g.model).left(2) : name;
}

// Adds the categories in table order and records each code at once, so a child finds its parent in
// the map. A row placed before its parent would fail to find it.
bool addCategories(DemoCompany& demo)
{
    const QString admin = demo.user(QStringLiteral("管理员")).用户.编号;
    for (const Category& c : kCategories) {
        const QString name = utf8(c.name);
        // A category without a parent hangs under code "0", the root of the tree.
        const QString parent = c.parent ? demo.code(demo.categories, utf8(c.parent)) : QStringLiteral("0");
        const WriteResult r = AddGoodsCategory(demo.connection, name, parent, {}, CategoryGrant::Everybody, admin);
        if (!demo.check(r, QStringLiteral("添加商品分类 ") + name))
            return false;
        demo.categories.insert(name, r.code);
    }
    return true;
}

// Shared by goods and packages, so both get the same defaults. The item's own code stays unset
// here; the save functions supply it.
GoodsItemRecord record(DemoCompany& demo, const QString& category, const QString& name, const QString& model,
                       const QString& unit, const QString& price, const QString& origin)
{
    GoodsItemRecord item;
    item.名称 = name;
    // What the goods form fills in from the name as it is typed.
    item.简称 = TextInitials(name);
    item.规格 = model;
    item.单位 = unit;
    item.单价 = price;
    item.产地 = origin;
    item.隐藏 = QStringLiteral("0");
    item.上级 = {demo.code(demo.categories, category), category};
    item.上限 = utf8(kUpperLimit);
    item.下限 = utf8(kLowerLimit);
    return item;
}

// Saves each item and keeps its code and price under the same key, which the document lines use to
// fill in both.
bool addGoods(DemoCompany& demo)
{
    for (const Goods& g : kGoods) {
        GoodsItemRecord item = record(demo, utf8(g.category), utf8(g.name), utf8(g.model), utf8(g.unit),
                                      utf8(g.price), utf8(g.origin));
        if (!demo.check(AddGoodsItem(demo.connection, item), QStringLiteral("添加商品 ") + item.名称))
            return false;
        // 编号 was empty until AddGoodsItem ran, so it can be read only after the check has passed.
        demo.goods.insert(goodsKey(g), item.编号);
        demo.prices.insert(goodsKey(g), item.单价);
    }
    return true;
}

// Runs after addGoods, because every part is turned into a goods code from demo.goods.
bool addPackages(DemoCompany& demo)
{
    for (const Package& p : kPackages) {
        GoodsItemRecord package =
            record(demo, utf8(p.category), utf8(p.name), {}, QStringLiteral("套"), utf8(p.price), {});
        package.上限.clear();
        package.下限.clear();
        std::vector<PackageContent> contents;
        for (const PackagePart& part : p.parts)
            contents.push_back({demo.code(demo.goods, utf8(part.goods)), utf8(part.quantity), {}});
        if (!demo.check(AddPackage(demo.connection, package, contents), QStringLiteral("添加包裹 ") + package.名称))
            return false;
        // Packages share the map with the goods, so their names must not collide with a goods key.
        // No price is recorded for them, so a document line naming a package would find none in
        // demo.prices.
        demo.goods.insert(package.名称, package.编号);
    }
    return true;
}

} // namespace

bool CreateDemoGoods(DemoCompany& demo)
{
    // Goods need the category codes and packages need both, so the steps cannot change places.
    return addCategories(demo) && addGoods(demo) && addPackages(demo);
}
