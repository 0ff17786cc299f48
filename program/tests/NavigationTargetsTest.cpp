#include "program/AllWindows.h"

#include <QRegularExpression>
#include <QSet>

#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/SourceFiles.h"
#include "shell/NavigationCommands.h"
#include "shell/core/WindowRegistry.h"

namespace {

// Windows and commands that menus, tiles and toolbars already open but that
// no subsystem builds yet: opening them does nothing visible. The issue that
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
