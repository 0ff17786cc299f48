/*
 * Builds the list with false for the shared base's first argument and opens it modelessly under
 * its own name.
 */
#include "movements/DocumentQueryWindow.h"

#include "platform/ui/WindowLoader.h"

DocumentQueryWindow::DocumentQueryWindow(QWidget* parent) : DocumentListWindow(false, parent)
{
    setWindowTitle(QStringLiteral("单据查询"));
}

void OpenDocumentQueryWindow()
{
    WindowLoader::loadModeless(DocumentQueryWindow::kWindowName, [] { return new DocumentQueryWindow; });
}
