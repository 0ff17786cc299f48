#include "program/AllWindows.h"

#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>

#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/SourceFiles.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ToolBar.h"
#include "assets/AssetMainWindow.h"
#include "shell/NavigationCommands.h"
#include "shell/WarehouseMainWindow.h"
#include "core/WindowRegistry.h"
#include "testsupport/ProgramTest.h"

namespace {

// Windows and commands that menus, tiles and toolbars already open but that
// no subsystem builds yet: opening them does nothing visible. The change that
// builds one deletes its line here.
const std::vector<const char*> kNotBuiltYet = {};

using Targets = QMap<QString, QStringList>;  // name -> where it is opened from

void addTable(Targets& targets, const char* table, const std::vector<NavigationCommand>& commands)
{
    for (const NavigationCommand& command : commands)
        for (const QString& name : command.action.opens())
            targets[name] << QStringLiteral("%1: %2").arg(QString::fromUtf8(table), command.place);
}

// Windows opened straight by a written-out name, outside the tables.
void addWrittenOutOpens(Targets& targets)
{
    static const QRegularExpression open(
        QStringLiteral(R"re(\bOpenWindow\s*\(\s*(?:QStringLiteral\s*\()?\s*"([^"]+)")re"));
    for (const SourceFile& source : ProgramSourceFiles(QStringLiteral(SK_SOURCE_DIR)))
        for (auto m = open.globalMatch(source.text); m.hasNext();)
            targets[m.next().captured(1)] << source.path;
}

} // namespace

TEST(NavigationTargets, EveryTargetIsRegisteredOrNotBuiltYet)
{
    ClearWindowRegistry();
    RegisterAllWindows();

    Targets targets;
    addTable(targets, "仓库菜单", WarehouseMenuCommands());
    addTable(targets, "仓库磁贴", WarehouseTileCommands());
    addTable(targets, "资产菜单", AssetMenuCommands());
    addTable(targets, "资产工具条", AssetToolbarCommands());
    addTable(targets, "资产仓库工具条", AssetWarehouseToolbarCommands());
    addWrittenOutOpens(targets);
    ASSERT_TRUE(targets.contains(QStringLiteral("GoodsManagerWindow"))) << "the tables were not read";
    ASSERT_TRUE(targets.contains(QStringLiteral("StartDeskTimer"))) << "the sources were not read";

    QSet<QString> notBuilt;
    for (const char* name : kNotBuiltYet)
        notBuilt.insert(QString::fromUtf8(name));

    for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
        const bool registered = IsWindowRegistered(it.key());
        const std::string where = it.value().join(QStringLiteral("; ")).toStdString();
        if (notBuilt.contains(it.key()))
            EXPECT_FALSE(registered) << it.key().toStdString() << " is registered now: delete its not-built line";
        else
            EXPECT_TRUE(registered) << it.key().toStdString() << " is opened but nobody registers it (" << where << ")";
    }
    for (const QString& name : notBuilt)
        EXPECT_TRUE(targets.contains(name)) << name.toStdString() << " is opened from nowhere: delete its not-built line";
    ClearWindowRegistry();
}

namespace {

const char* const kNoActionGiven = "no action given";
const char* const kKeptHidden = "kept hidden";
const char* const kOutsideThisSystem = "outside this system";

struct WithoutAction {
    const char* where;  // which menu, tile set or toolbar
    const char* place;
    const char* reason;
};

// Every command a user meets that opens nothing of this system, with why.
// "kept hidden" items are never shown (or not built at all, as nobody could
// reach them); "outside this system" loads a module library this system does
// not ship, so the user gets the module loader's failure message.
const WithoutAction kWithoutAction[] = {
    {"仓库菜单", "仓库管理 > 物品导购", kKeptHidden},
    {"仓库磁贴", "库存管理 > 库存报溢", kNoActionGiven},
    {"仓库磁贴", "库存管理 > 职务信息", kKeptHidden},
    {"仓库磁贴", "库存管理 > 籍贯信息", kKeptHidden},
    {"仓库磁贴", "header > 图形按钮1", kNoActionGiven},
    {"仓库磁贴", "header > 图形按钮3", kNoActionGiven},
    {"仓库磁贴", "系统管理 > 系统日志", kOutsideThisSystem},
    {"资产菜单", "系统管理 > 用户管理", kNoActionGiven},
    {"资产菜单", "资产管理 > 拆分资产", kNoActionGiven},
    {"资产菜单", "资产管理 > 删除资产", kNoActionGiven},
    {"资产菜单", "仓库管理 > 物品导购", kKeptHidden},
    {"资产菜单", "数据管理 > 导出数据", kNoActionGiven},
    {"资产菜单", "数据管理 > 导入数据", kNoActionGiven},
    {"资产菜单", "数据管理 > 数据初始化", kNoActionGiven},
    {"资产菜单", "帮助  > 用户指南", kNoActionGiven},
    {"资产菜单", "帮助  > 官方网站", kNoActionGiven},
    {"资产菜单", "帮助  > 关于软件", kNoActionGiven},
    {"资产工具条", "帮助", kNoActionGiven},
    {"资产工具条", "拆分", kNoActionGiven},
    {"资产工具条", "查找", kNoActionGiven},
    {"资产仓库工具条", "物品导购", kNoActionGiven},
};

// One command as the user meets it: whether it is shown at all, and whether
// it does anything.
struct Place {
    bool shown = true;
    bool acts = false;
};
using Places = QMap<QString, Place>;  // "where: place" -> what it does

QString key(const QString& where, const QString& place)
{
    return where + QStringLiteral(": ") + place;
}

bool acts(const std::vector<NavigationCommand>& table, const QString& place)
{
    const NavigationCommand* command = FindNavigationCommand(table, place);
    return command && command->action;
}

void addTablePlaces(Places& places, const QString& where, const std::vector<NavigationCommand>& table)
{
    for (const NavigationCommand& command : table)
        places[key(where, command.place)] = {true, static_cast<bool>(command.action)};
}

void addToolbarPlaces(Places& places, const QString& where, const ToolBar& toolbar,
                      const std::vector<NavigationCommand>& table)
{
    for (int i = 0; i < toolbar.buttonCount(); ++i) {
        const QString caption = toolbar.buttonCaption(i);
        if (caption.isEmpty() || caption == QStringLiteral("退出"))  // separators; the window's own exit
            continue;
        places[key(where, caption)] = {true, acts(table, caption)};
    }
}

// Every menu item, tile, header button and toolbar button of the two main
// windows (the menus are built from their tables alone).
Places userPlaces()
{
    Places places;
    addTablePlaces(places, QStringLiteral("仓库菜单"), WarehouseMenuCommands());
    addTablePlaces(places, QStringLiteral("资产菜单"), AssetMenuCommands());

    const QString tiles = QStringLiteral("仓库磁贴");
    WarehouseMainWindow warehouse;
    for (int page = 0; page < warehouse.选择夹1->count(); ++page) {
        QWidget* pageWidget = warehouse.选择夹1->widget(page);
        for (PictureButton* tile : pageWidget->findChildren<PictureButton*>()) {
            const QString place = warehouse.选择夹1->tabText(page) + QStringLiteral(" > ") + tile->tag();
            // 相关报表 pops up the report menu, which the menu table holds.
            const bool popup = tile->tag() == QStringLiteral("相关报表");
            places[key(tiles, place)] = {tile->isVisibleTo(pageWidget),
                                         popup || acts(WarehouseTileCommands(), place)};
        }
    }
    for (const char* button : {"图形按钮4", "图形按钮1", "图形按钮3"}) {
        const QString place = QStringLiteral("header > ") + QString::fromUtf8(button);
        places[key(tiles, place)] = {true, acts(WarehouseTileCommands(), place)};
    }

    AssetMainWindow asset;
    addToolbarPlaces(places, QStringLiteral("资产工具条"), *asset.工具条1, AssetToolbarCommands());
    addToolbarPlaces(places, QStringLiteral("资产仓库工具条"), *asset.工具条2, AssetWarehouseToolbarCommands());
    return places;
}

class CommandsWithoutAction : public ProgramTest {};

} // namespace

TEST_P(CommandsWithoutAction, EachIsNamedWithItsReason)
{
    const Places places = userPlaces();
    ASSERT_TRUE(places.contains(QStringLiteral("仓库磁贴: 入库管理 > 采购入库"))) << "the tiles were not read";
    ASSERT_TRUE(places.contains(QStringLiteral("资产工具条: 增加"))) << "the toolbar was not read";

    QMap<QString, QString> named;
    for (const WithoutAction& entry : kWithoutAction)
        named.insert(key(QString::fromUtf8(entry.where), QString::fromUtf8(entry.place)),
                     QString::fromUtf8(entry.reason));

    for (auto it = places.cbegin(); it != places.cend(); ++it)
        EXPECT_TRUE(it->acts || named.contains(it.key())) << it.key().toStdString() << " does nothing and is not named";

    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const bool exists = places.contains(it.key());
        const Place place = places.value(it.key());
        if (*it == QLatin1String(kNoActionGiven)) {
            EXPECT_TRUE(exists) << "no such command";
            EXPECT_FALSE(place.acts) << "it has an action now: delete its line";
        } else if (*it == QLatin1String(kKeptHidden)) {
            EXPECT_FALSE(exists && place.shown) << "it is shown";
            EXPECT_FALSE(place.acts) << "it has an action now: delete its line";
        } else {
            ASSERT_EQ(*it, QLatin1String(kOutsideThisSystem)) << "unknown reason";
            EXPECT_TRUE(exists && place.acts) << "it no longer tries to load the outside module";
        }
    }
}

// What "outside this system" means for the user: the gate passes, the log row
// is written and the module loader reports the library it cannot find.
TEST_P(CommandsWithoutAction, OutsideModuleReportsTheMissingLibrary)
{
    logIn(QStringLiteral("1000002"), QStringLiteral("张三"), QStringLiteral("96"));
    for (const WithoutAction& entry : kWithoutAction) {
        if (QLatin1String(entry.reason) != QLatin1String(kOutsideThisSystem))
            continue;
        SCOPED_TRACE(entry.place);
        ASSERT_EQ(QLatin1String(entry.where), QLatin1String("仓库磁贴"));
        const NavigationCommand* command = FindNavigationCommand(WarehouseTileCommands(), QString::fromUtf8(entry.place));
        ASSERT_TRUE(command);
        const int shownBefore = static_cast<int>(boxes.texts().size());
        RunNavigationCommand(*command);
        ASSERT_EQ(static_cast<int>(boxes.texts().size()), shownBefore + 1);
        EXPECT_TRUE(boxes.texts().back().startsWith(QStringLiteral("加载程序模块失败：")));
    }
    EXPECT_EQ(logEvents(), Texts({"查看系统日志"}));
}

SK_INSTANTIATE_BACKENDS(CommandsWithoutAction);
