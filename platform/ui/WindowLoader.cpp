/*
 * Opens windows by running the created handler, showing the window and activating it, with a
 * QPointer held throughout because a window that closes itself is deleted. A modal load then waits
 * in a nested event loop, or runs the installed handler instead, and reads its result when
 * willBeDestroyed arrives.
 */
#include "platform/ui/WindowLoader.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>

#include "platform/ui/Window.h"

namespace {

WindowLoader::ModalHandler& modalHandler()
{
    static WindowLoader::ModalHandler handler;
    return handler;
}

void bringToFront(Window* window)
{
    // The offscreen platform of the tests has no stacking order to change.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        window->raise();
    window->activateWindow();
}

} // namespace

Window* WindowLoader::findOpen(const QString& className)
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        auto* window = qobject_cast<Window*>(widget);
        // A closed window stays among the top-level widgets until its deferred deletion runs, so
        // one that is closing must not be handed out again.
        if (window && !window->isClosing() && window->className() == className)
            return window;
    }
    return nullptr;
}

Window* WindowLoader::loadModeless(Window* window)
{
    if (!window)
        return nullptr;
    QPointer<Window> guard(window);
    window->notifyCreated();
    if (!guard || guard->isClosing())
        return nullptr;
    window->show();
    bringToFront(window);
    return guard;
}

Window* WindowLoader::loadModeless(const QString& className, const Factory& make)
{
    if (Window* open = findOpen(className)) {
        open->showNormal();
        bringToFront(open);
        return open;
    }
    return make ? loadModeless(make()) : nullptr;
}

int WindowLoader::loadModal(Window* window, QWidget* owner)
{
    if (!window)
        return -1;
    QPointer<Window> guard(window);
    int result = 0;
    QEventLoop loop;
    // Connected before the created handler runs, so a window that calls setResult(5) and closes in
    // there still returns 5.
    QObject::connect(window, &Window::willBeDestroyed, &loop, [&result, &loop, window]() {
        result = window->result();
        loop.quit();
    });
    // Setting the parent without the window flag would embed the window in its owner.
    if (owner && !window->parentWidget())
        window->setParent(owner, window->windowFlags() | Qt::Window);
    window->setWindowModality(Qt::ApplicationModal);
    window->notifyCreated();
    if (!guard || guard->isClosing())
        return result;
    window->show();
    bringToFront(window);

    // Held as a copy, so a script may call setModalHandler without destroying the function it runs
    // in.
    if (const ModalHandler handler = modalHandler()) {
        // Let activation arrive, as it would before a user could act.
        QCoreApplication::processEvents();
        if (guard && !guard->isClosing())
            handler(*guard);
        if (guard && !guard->isClosing())
            guard->forceClose();
        return result;
    }
    // A quit sent before exec is lost, so waiting for a window already closed would never end.
    if (guard && !guard->isClosing())
        loop.exec(QEventLoop::DialogExec);
    return result;
}

WindowLoader::ModalHandler WindowLoader::setModalHandler(ModalHandler handler)
{
    ModalHandler previous = std::move(modalHandler());
    modalHandler() = std::move(handler);
    return previous;
}
