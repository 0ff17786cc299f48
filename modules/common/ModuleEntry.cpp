/*
 * Lends a module library the caller's connection, user and target for the length of one call. The
 * exported entry point swaps three global pointers, runs the module's window and puts the old
 * pointers back; the window and the log helper reach the lent objects through those globals.
 */
#include "modules/common/ModuleEntry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include "core/SystemLog.h"
#include "platform/db/Connection.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowLoader.h"

namespace {

// The module's own objects, never opened; lending swaps the pointers only.
Connection& ownConnection()
{
    static Connection connection;
    return connection;
}
UserRecord g_ownUser;
CodeName g_ownTarget;

} // namespace

Connection* gModuleConnection = &ownConnection();
UserRecord* gModuleUser = &g_ownUser;
CodeName* gModuleTarget = &g_ownTarget;

void ShowModuleWindow(Window* window)
{
    // Turns null if the window is deleted while closing, which makes the final delete harmless.
    QPointer<Window> shown(window);
    WindowLoader::loadModal(window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete shown.data();
}

void WriteModuleLog(const QString& event)
{
    WriteSystemLog(*gModuleConnection, *gModuleUser, event);
}

extern "C" __attribute__((visibility("default"))) void 通用接口(Connection* connection, void (*afterClose)(),
                                                                UserRecord* user, CodeName* target)
{
    Connection* const savedConnection = gModuleConnection;
    UserRecord* const savedUser = gModuleUser;
    CodeName* const savedTarget = gModuleTarget;
    gModuleConnection = connection;
    gModuleUser = user;
    // Without a target the pointer keeps its present value.
    if (target)
        gModuleTarget = target;

    // The callback still sees the lent objects, as the pointers are restored after it.
    RunModuleWindow();
    if (afterClose)
        afterClose();

    gModuleConnection = savedConnection;
    gModuleUser = savedUser;
    gModuleTarget = savedTarget;
}
