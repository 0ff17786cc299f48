#pragma once

#include <QString>

#include <functional>

// The common file dialog: open, save or choose a folder. The result is the
// chosen path, empty when the user cancelled. Tests replace it with
// scripted answers.
class FileDialog {
public:
    enum class Kind { Open, Save, Folder };
    struct Request {
        Kind kind = Kind::Open;
        QString title;
        QString filter;  // "图片文件 (*.jpg *.bmp)" lines joined by ";;"
        QString initialPath;
    };
    using Handler = std::function<QString(const Request& request)>;

    static QString openFile(const QString& title = {}, const QString& filter = {}, const QString& initialPath = {});
    static QString saveFile(const QString& title = {}, const QString& filter = {}, const QString& initialPath = {});
    static QString chooseFolder(const QString& title = {}, const QString& initialPath = {});

    static Handler setHandler(Handler handler);
};
