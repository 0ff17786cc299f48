#pragma once

#include <QString>
#include <QStringList>

#include <concepts>
#include <functional>
#include <span>
#include <type_traits>
#include <vector>

// What a navigation command does, with the names of the registered windows
// and commands it opens, so that a test can find a target nobody registers.
class NavigationAction {
public:
    NavigationAction() = default;
    template <typename F>
        requires std::invocable<F> && (!std::same_as<std::decay_t<F>, NavigationAction>)
    NavigationAction(F run, QStringList opens = {}) : m_run(std::move(run)), m_opens(std::move(opens))
    {
    }

    void operator()() const;
    explicit operator bool() const { return static_cast<bool>(m_run); }
    const QStringList& opens() const { return m_opens; }

private:
    std::function<void()> m_run;
    QStringList m_opens;
};

// Opens the registered window or command `name`.
NavigationAction OpenWindowAction(const QString& name);
// Sets an opener parameter, then opens `name`.
NavigationAction OpenWithAction(int& global, int value, const QString& name);
// Opens each of `names` in turn (a wait window before the one it stands for).
NavigationAction OpenWindowsAction(const QStringList& names);

// One menu item, tile or toolbar button of a main window: an optional right
// code, then the action (set an opener parameter and open a window, open a
// module, start a tool). `place` is the menu path or page and tile caption,
// parts joined by " > ".
struct NavigationCommand {
    QString place;
    QString right;  // empty: no right check
    NavigationAction action;
};

// Checks the right (refusal: the standard text, nothing else happens), then
// runs the action.
void RunNavigationCommand(const NavigationCommand& command);
// The same for a window opened by a button outside the menus: the window
// keeps the right as the one it was opened with.
void OpenWindowWithRight(const QString& right, const QString& name);

// The command at a place; nullptr when there is none.
const NavigationCommand* FindNavigationCommand(const std::vector<NavigationCommand>& commands, const QString& place);

// The top-level menu of the document-type flow commands: built like the
// others but never shown.
inline const QString kHiddenFlowMenu = QStringLiteral("R流程管理");

// One item of that menu: its place below the menu and its document type.
struct FlowTypeItem {
    const char* place;
    int docType;
};
// Adds the hidden menu's items, each opening `flowWindow` for its document type.
void AppendHiddenFlowMenu(std::vector<NavigationCommand>& commands, std::span<const FlowTypeItem> items,
                          const QString& flowWindow);
