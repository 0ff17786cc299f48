/*
 * Asks for the number of frozen columns, applies it to the asset list and stores it, and makes
 * this command and the two option windows reachable by name through the window registry.
 */
#include "shell/GridOptionCommands.h"

#include "core/Globals.h"
#include "core/GridOptions.h"
#include "core/SettingsFile.h"
#include "core/SharedWindowNames.h"
#include "core/WindowRegistry.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/InputBox.h"
#include "platform/ui/WindowLoader.h"
#include "shell/GridColorWindow.h"
#include "shell/VisibleColumnsWindow.h"

void FixedColumnsCommand()
{
    // A setting that is empty or not a number becomes 0 in toInt, so the box then offers 0.
    const std::optional<int> columns =
        InputBox::askInteger(QStringLiteral("指定前面列数不随滚动条滚动,设置为0则解除固定列状态"),
                             QStringLiteral("设置不滚动列"), gFixedColumnsSetting.toInt());
    if (!columns)
        return;
    // Memory and list change before the file is written, so a failed write still leaves the new
    // count in force for this run.
    gFixedColumnsSetting = QString::number(*columns);
    if (gAssetListGrid)
        gAssetListGrid->setFrozenCols(*columns);
    const QString file = ConfigFilePath();
    if (!WriteConfigValue(file, QStringLiteral("Config"), QStringLiteral("FixedCols"), gFixedColumnsSetting))
        ShowSettingNotSaved(QStringLiteral("不滚动列设置"), file);
}

void RegisterGridOptions()
{
    RegisterWindow(GridColorWindow::kWindowName, [] { WindowLoader::loadModal(new GridColorWindow); });
    RegisterWindow(VisibleColumnsWindow::kWindowName, [] { WindowLoader::loadModal(new VisibleColumnsWindow); });
    RegisterWindow(kFixedColumnsCommand, FixedColumnsCommand);
}
