#include "core/ModuleLoader.h"

#include <QFile>
#include <QLibrary>

#include <elf.h>
#include <link.h>

#include <cstring>

#include "core/Globals.h"
#include "core/ProgramFolder.h"
#include "core/RightCheck.h"
#include "core/SystemLog.h"
#include "platform/ui/MessageBoxService.h"

namespace {

// The loader maps a library's segments straight from the file: a segment
// that reaches past the end of a file cut short (a half-finished copy) is
// met as a bus error inside the load, which ends the program before it can
// say anything. So the file is read against its own headers first: an ELF
// file of this machine's kind whose program headers, and every segment they
// load, lie inside it.
bool wholeLibraryFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    ElfW(Ehdr) header;
    if (file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header))
        return false;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32)
        || header.e_ident[EI_DATA] != (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB)
        || header.e_type != ET_DYN || header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0)
        return false;
    const quint64 tableEnd = quint64(header.e_phoff) + quint64(header.e_phnum) * sizeof(ElfW(Phdr));
    if (header.e_phoff < sizeof header || tableEnd > quint64(size) || !file.seek(qint64(header.e_phoff)))
        return false;
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        if (file.read(reinterpret_cast<char*>(&segment), sizeof segment) != qint64(sizeof segment))
            return false;
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC)
            continue;
        if (segment.p_offset > quint64(size) || segment.p_filesz > quint64(size) - segment.p_offset)
            return false;
    }
    return true;
}

} // namespace

QString ModulePath(const QString& moduleName)
{
    return ProgramFile(moduleName + QStringLiteral(".so"));
}

void LoadModule(const QString& path, CodeName* target, void (*afterClose)())
{
    // An absolute file name: the library is taken from the program folder
    // only, never searched for along the library path.
    QLibrary library(path);
    // Every symbol is bound at the load: a module built against another
    // version of the program fails here, with the message, instead of
    // ending the program at its first call of what is not there.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!wholeLibraryFile(path) || !library.load()) {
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
