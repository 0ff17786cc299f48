#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class Window;

// Opens windows, modal or modeless. A modal load returns when the window
// has closed. Tests replace the modal wait with a script that drives the
// window, so nothing blocks.
class WindowLoader {
public:
    using Factory = std::function<Window*()>;
    // Drives a modally loaded window (tests); the loader closes the window
    // afterwards when the script left it open.
    using ModalHandler = std::function<void(Window& window)>;

    // Runs the created handler, shows the window and returns at once;
    // nullptr when the window closed itself while being created.
    static Window* loadModeless(Window* window);
    // A window of that class that is open already comes to the front;
    // otherwise `make` builds one, which is loaded modeless.
    static Window* loadModeless(const QString& className, const Factory& make);
    // Runs the created handler, shows the window and returns its result once
    // it has closed; -1 for no window.
    static int loadModal(Window* window, QWidget* owner = nullptr);

    // The open window of that class, nullptr when none.
    static Window* findOpen(const QString& className);

    // Replaces the modal wait (tests); returns the previous handler. An
    // empty handler restores the real wait.
    static ModalHandler setModalHandler(ModalHandler handler);
};
