/*
 * Asks for a file or folder path. The public calls pack their arguments into a request, and run
 * passes it to the installed handler or, without one, to Qt's dialogs. An empty path means the
 * user cancelled Qt's dialog.
 */
#include "platform/ui/FileDialog.h"

#include <QApplication>
#include <QFileDialog>

namespace {

FileDialog::Handler& currentHandler()
{
    // Created on first use, so it is ready even when called during static initialisation.
    static FileDialog::Handler handler;
    return handler;
}

QString runReal(const FileDialog::Request& request)
{
    QWidget* parent = QApplication::activeWindow();
    switch (request.kind) {
    case FileDialog::Kind::Save:
        return QFileDialog::getSaveFileName(parent, request.title, request.initialPath, request.filter);
    case FileDialog::Kind::Folder:
        return QFileDialog::getExistingDirectory(parent, request.title, request.initialPath);
    default:
        return QFileDialog::getOpenFileName(parent, request.title, request.initialPath, request.filter);
    }
}

QString run(const FileDialog::Request& request)
{
    if (currentHandler())
        return currentHandler()(request);
    return runReal(request);
}

} // namespace

QString FileDialog::openFile(const QString& title, const QString& filter, const QString& initialPath)
{
    return run({Kind::Open, title, filter, initialPath});
}

QString FileDialog::saveFile(const QString& title, const QString& filter, const QString& initialPath)
{
    return run({Kind::Save, title, filter, initialPath});
}

QString FileDialog::chooseFolder(const QString& title, const QString& initialPath)
{
    // The filter stays empty because the folder branch of runReal does not use one.
    return run({Kind::Folder, title, QString(), initialPath});
}

// Passing an empty handler brings Qt's dialogs back; the returned one allows the previous state to
// be restored.
FileDialog::Handler FileDialog::setHandler(Handler handler)
{
    Handler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}
