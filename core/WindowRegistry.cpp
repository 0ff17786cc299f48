/*
 * Keeps one process-wide table from name to opener; registering fills it, opening looks the name
 * up and calls what it finds.
 */
#include "core/WindowRegistry.h"

#include <QDebug>
#include <QHash>

namespace {

QHash<QString, WindowOpener>& openers()
{
    // Built on first use, so the table exists however early a registration comes.
    static QHash<QString, WindowOpener> registry;
    return registry;
}

} // namespace

void RegisterWindow(const QString& className, WindowOpener opener)
{
    // A second registration of a name replaces the first.
    openers().insert(className, std::move(opener));
}

bool IsWindowRegistered(const QString& className)
{
    return openers().contains(className);
}

bool OpenWindow(const QString& className)
{
    const auto it = openers().constFind(className);
    // Calling an empty std::function would throw, so it is answered like a missing name.
    if (it == openers().constEnd() || !*it) {
        qWarning().noquote() << "storekeeper: 窗口尚未提供:" << className;
        return false;
    }
    (*it)();
    return true;
}

void ClearWindowRegistry()
{
    openers().clear();
}

QStringList RegisteredWindowNames()
{
    QStringList names = openers().keys();
    names.sort();
    return names;
}
