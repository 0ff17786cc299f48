/*
 * Builds the actions behind navigation commands and runs them after their right check. Each
 * factory pairs a closure with the window names it opens; RunNavigationCommand is the path on
 * which the right is checked, also for OpenWindowWithRight.
 */
#include "core/NavigationCommand.h"

#include "core/Globals.h"
#include "core/RightCheck.h"
#include "core/WindowRegistry.h"

void NavigationAction::operator()() const
{
    if (m_run)
        m_run();
}

NavigationAction OpenWindowAction(const QString& name)
{
    return {[name] { OpenWindow(name); }, {name}};
}

NavigationAction OpenWithAction(int& global, int value, const QString& name)
{
    // The variable is captured by reference and must outlive the action; it is set before
    // OpenWindow so the opener can read it.
    return {[&global, value, name] {
                global = value;
                OpenWindow(name);
            },
            {name}};
}

NavigationAction OpenWindowsAction(const QStringList& names)
{
    return {[names] {
                for (const QString& name : names)
                    OpenWindow(name);
            },
            names};
}

void RunNavigationCommand(const NavigationCommand& command)
{
    if (!command.right.isEmpty() && !RequireRight(command.right))
        return;
    // Lives until the function returns, so it spans the whole action.
    const OpeningRightScope opening(command.right);
    if (command.action)
        command.action();
}

void OpenWindowWithRight(const QString& right, const QString& name)
{
    RunNavigationCommand({{}, right, OpenWindowAction(name)});
}

const NavigationCommand* FindNavigationCommand(const std::vector<NavigationCommand>& commands, const QString& place)
{
    // The pointer refers into the vector and goes stale when commands are appended.
    for (const NavigationCommand& c : commands)
        if (c.place == place)
            return &c;
    return nullptr;
}

void AppendHiddenFlowMenu(std::vector<NavigationCommand>& commands, std::span<const FlowTypeItem> items,
                          const QString& flowWindow)
{
    for (const FlowTypeItem& item : items)
        commands.push_back({kHiddenFlowMenu + QStringLiteral(" > ") + QString::fromUtf8(item.place), {},
                            OpenWithAction(gFlowDocType, item.docType, flowWindow)});
}
