/*
 * Finds the program's folder, builds paths inside it and checks that its name can be decoded. The
 * check works on the raw bytes, since a QString would already hold replacement characters in place
 * of the bad ones.
 */
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringDecoder>

#include <climits>
#include <unistd.h>

QString ProgramFolder()
{
    const QString home = qEnvironmentVariable("STOREKEEPER_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString ProgramFile(const QString& relativePath)
{
    return QDir(ProgramFolder()).filePath(relativePath);
}

namespace {

bool validUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily: converting its result to QString does the decoding, so hasError()
    // means something only after this line.
    const QString text = decoder(bytes);
    Q_UNUSED(text)
    return !decoder.hasError();
}

// The binary's own folder as the system names it, bytes as they are.
QByteArray binaryFolderBytes()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long path without an error, so a full buffer counts as a failure.
    if (length <= 0 || length >= ssize_t(sizeof buffer))
        return {};
    QByteArray path(buffer, length);
    // "/opt/app/keeper" becomes "/opt/app/".
    return path.left(path.lastIndexOf('/') + 1);
}

} // namespace

QString ProgramFolderProblem()
{
    const bool fromEnvironment = qEnvironmentVariableIsSet("STOREKEEPER_HOME") && !qgetenv("STOREKEEPER_HOME").isEmpty();
    const QByteArray name = fromEnvironment ? qgetenv("STOREKEEPER_HOME") : binaryFolderBytes();
    if (validUtf8(name))
        return {};
    return QStringLiteral("程序所在文件夹的名称含有无法识别的字符（不是有效的 UTF-8 编码），程序无法启动：%1\r\n"
                          "请把程序放到名称只含有效字符的文件夹中再启动。")
        .arg(QString::fromUtf8(name));
}
