/*
 * Writes viewing copies of stored bytes into one folder and opens them through a replaceable
 * handler. WriteScratchFile reduces the stored name to a bare file name, makes the folder and
 * writes the copy; its returned path is what OpenScratchFile takes. The handler is shared by the
 * whole program.
 */
#include "assets/ScratchFiles.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include "core/ProgramFolder.h"

namespace {

ScratchOpenHandler& openHandler()
{
    static ScratchOpenHandler handler = [](const QString& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return handler;
}

} // namespace

QString ScratchFolder()
{
    const QString folder = ProgramFile(QStringLiteral("TempFile"));
    if (!QDir().mkpath(folder))
        return {};
    // Applied on each call, so a folder that already existed gets these permissions too.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

std::optional<QString> ScratchFileName(const QString& storedName)
{
    QString name = storedName;
    // section splits at "/" only, so backslashes are turned first: "a\b/c.doc" gives "c.doc", and
    // a name ending in a separator gives nothing.
    name.replace(u'\\', u'/');
    name = name.section(u'/', -1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    return name;
}

QString WriteScratchFile(const QString& storedName, const QByteArray& bytes, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return QString();
    };
    const std::optional<QString> name = ScratchFileName(storedName);
    if (!name)
        return fail(QStringLiteral("文件名无效:") + storedName);
    const QString folder = ScratchFolder();
    if (folder.isEmpty())
        return fail(QStringLiteral("无法创建文件夹:") + ProgramFile(QStringLiteral("TempFile")));
    const QString path = QDir(folder).filePath(*name);
    // QSaveFile writes through a link to its target; a link found under the
    // name is removed first, so the copy lands in the folder.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path))
        return fail(QStringLiteral("无法替换文件:") + path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Without a commit QSaveFile discards its temporary file, so a short write leaves an older
    // regular copy as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return fail(file.errorString());
    return path;
}

ScratchOpenHandler SetScratchOpenHandler(ScratchOpenHandler handler)
{
    // Moved out before the new one is assigned, so the caller can restore it later. An empty
    // handler makes OpenScratchFile do nothing.
    ScratchOpenHandler previous = std::move(openHandler());
    openHandler() = std::move(handler);
    return previous;
}

void OpenScratchFile(const QString& path)
{
    if (openHandler())
        openHandler()(path);
}
