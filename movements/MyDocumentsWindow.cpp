/*
 * Turns the shared document list into the user's own list by passing true to the base class.
 */
#include "movements/MyDocumentsWindow.h"

#include "platform/ui/WindowLoader.h"

MyDocumentsWindow::MyDocumentsWindow(QWidget* parent) : DocumentListWindow(true, parent)
{
    setWindowTitle(QStringLiteral("我的单据"));
}

void OpenMyDocumentsWindow()
{
    WindowLoader::loadModeless(MyDocumentsWindow::kWindowName, [] { return new MyDocumentsWindow; });
}
