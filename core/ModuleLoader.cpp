#include "core/ModuleLoader.h"

#include <QLibrary>

#include "core/Globals.h"
#include "core/ProgramFolder.h"
#include "core/RightCheck.h"
#include "core/SystemLog.h"
#include "platform/ui/MessageBoxService.h"

QString ModulePath(const QString& moduleName)
{
    return ProgramFile(moduleName + QStringLiteral(".so"));
}

void LoadModule(const QString& path, CodeName* target, void (*afterClose)())
{
    // An absolute file name: the library is taken from the program folder
    // only, never searched for along the library path.
    QLibrary library(path);
    if (!library.load()) {
        MessageBoxService::show(QStringLiteral("加载程序模块失败：") + path, MessageBoxService::Information);
        return;
    }
    const auto entry = reinterpret_cast<ModuleEntryPoint>(library.resolve(kModuleEntryName));
    if (!entry) {
        MessageBoxService::show(QStringLiteral("文件可能被破坏：") + path, MessageBoxService::Information);
        library.unload();
        return;
    }
    entry(&gConnection, afterClose, &gCurrentUser, target);
    library.unload();
}

void OpenReportModule(const QString& moduleName, const QString& logEvent)
{
    WriteSystemLog(logEvent);
    LoadModule(ModulePath(moduleName));
}

void OpenGuardedModule(const QString& moduleName, const QString& rightCode, const QString& logEvent)
{
    if (!RequireRight(rightCode))
        return;
    if (!logEvent.isEmpty())
        WriteSystemLog(logEvent);
    LoadModule(ModulePath(moduleName));
}
