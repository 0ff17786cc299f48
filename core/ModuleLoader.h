#pragma once

#include <QString>

#include "core/Records.h"

class Connection;

// The one export of every module library. It lends the caller's connection,
// user and (for the access-rights modules) target record for the duration
// of the call, shows the module's window modally and returns when it closes.
// The module never closes or frees what it was lent.
using ModuleEntryPoint = void (*)(Connection* connection, void (*afterClose)(), UserRecord* user, CodeName* target);
inline constexpr const char* kModuleEntryName = "通用接口";

// The library file of a module in the program folder.
QString ModulePath(const QString& moduleName);

// Loads the library at path, calls its entry with gConnection, afterClose,
// gCurrentUser and target, and unloads it. Failures show
// "加载程序模块失败：" or "文件可能被破坏：" followed by the path.
void LoadModule(const QString& path, CodeName* target = nullptr, void (*afterClose)() = nullptr);

// Opens a report module: writes its log row first (also when loading then
// fails), then loads it.
void OpenReportModule(const QString& moduleName, const QString& logEvent);
// Opens a module guarded by a right: refused, nothing is loaded or logged.
// A non-empty log event is written after the right check.
void OpenGuardedModule(const QString& moduleName, const QString& rightCode, const QString& logEvent = {});
