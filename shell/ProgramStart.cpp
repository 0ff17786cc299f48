#include "shell/ProgramStart.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStorageInfo>
#include <QThread>

#include "platform/ui/MessageBoxService.h"
#include "schema/Schema.h"
#include "core/ConnectionSettingsFile.h"
#include "core/Globals.h"
#include "core/InstallationSettings.h"
#include "shell/RuntimeComponents.h"

const char* const kSettingsFileUnreadable =
    "连接设置文件 Client.dat 无法读取，程序无法启动。\r\n请重新设置数据库连接，或恢复该文件。";
const char* const kInstallationSettingsUnreadable =
    "设置文件 storekeeper.ini 无法读取，程序无法启动。\r\n请恢复该文件。";
const char* const kDatabaseFileUnusable = "数据库文件无法使用，程序无法启动。\r\n";
const char* const kReconnected = "与数据库服务器的连接曾经中断，现已重新连接。";

namespace {

// Below this the embedded database cannot even make its shared-memory file:
// the engine then speaks of an I/O error, and the user is to hear that the
// disk is full.
constexpr qint64 kRoomToOpen = 64 * 1024;

// Why gConnection did not open, for the line under the start-up message.
QString connectionFailureReason()
{
    const QString text = gConnection.errorText();
    const DatabaseTarget& target = gConnection.target();
    if (!target.isEmbedded() || !QFileInfo::exists(target.sqliteFile))
        return text;
    const QStorageInfo disk(QFileInfo(target.sqliteFile).absolutePath());
    if (disk.isValid() && disk.bytesAvailable() < kRoomToOpen)
        return QStringLiteral("磁盘已满: %1 (%2)").arg(QDir::toNativeSeparators(disk.rootPath()), text);
    return text;
}

} // namespace

StartupSteps& Startup()
{
    static StartupSteps steps;
    return steps;
}

bool OpenProgramConnection(QString* upgradeError)
{
    if (!gConnection.open(ConnectionTargetFor(gConnectionSettings)))
        return false;
    // An older database gains the tables of a newer program here.
    QString error;
    if (!EnsureSchema(gConnection, &error)) {
        qWarning().noquote() << "数据库结构升级失败:" << error;
        // A damaged file met by the upgrade is told as what it is.
        const bool storage = gConnection.failedOnStorage();
        const QString text = gConnection.errorText();
        const QString code = gConnection.errorCode();
        gConnection.close();
        if (storage) {
            gConnection.clearError();
            gConnection.setError(text, code);
            return false;
        }
        gConnection.setError(error);
        if (upgradeError)
            *upgradeError = error;
        return false;
    }
    return true;
}

int ProgramStart()
{
    gMainMode = 1;
    if (LoadConnectionSettings() == SettingsFile::Unreadable) {
        // Client.dat is read under a pass phrase kept in the installation's
        // settings: when those are spoilt, they are what to mend. A settings
        // file with a stray line that still gives the pass phrase stops
        // nothing.
        const char* const text =
            InstallationSettingsReadable() ? kSettingsFileUnreadable : kInstallationSettingsUnreadable;
        MessageBoxService::show(QString::fromUtf8(text), MessageBoxService::Warning, QStringLiteral("出错提示"));
        return 0;
    }
    const Backend backend = ConnectionTargetFor(gConnectionSettings).backend;
    if (!CheckRuntimeComponents({DatabaseDriverFor(backend)}))
        return 0;
    LoadDisplayFont();
    QString upgradeError;
    if (!OpenProgramConnection(&upgradeError)) {
        if (!upgradeError.isEmpty()) {
            // The server answered: saying it cannot be reached would send the
            // user looking in the wrong place.
            MessageBoxService::show(QStringLiteral("数据库结构升级失败，程序无法启动。\r\n失败的步骤及数据库信息：\r\n")
                                        + upgradeError,
                                    MessageBoxService::Warning, QStringLiteral("出错提示"));
            return 0;
        }
        qWarning().noquote() << gConnection.errorText();
        if (gConnection.failedOnStorage()) {
            MessageBoxService::show(QString::fromUtf8(kDatabaseFileUnusable) + gConnection.errorText(),
                                    MessageBoxService::Warning, QStringLiteral("出错提示"));
            return 0;
        }
        MessageBoxService::show(QStringLiteral("连接服务器失败!重检查服务是否启动!\r\n") + connectionFailureReason(),
                                MessageBoxService::Information);
        return 0;
    }

    // The user hears once of each reconnection of the program's own
    // connection; a worker's connection reconnects without a word.
    Connection::setReconnectedNotice([](Connection& c) {
        if (&c == &gConnection)
            c.afterTransaction([] { MessageBoxService::show(QString::fromUtf8(kReconnected)); });
    });
    // A server slow to answer but still at work on what it was sent keeps
    // the window waiting: the user sees that it is busy, not hung.
    Connection::setBusyNotice([](bool busy) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            return;
        if (busy)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });

    gLoginOk = 0;
    if (!Startup().login) {
        qWarning().noquote() << "storekeeper: 登录窗口尚未提供";
        return 0;
    }
    if (!Startup().login() || gLoginOk == 0)
        return 0;

    if (Startup().runStartupScript)
        Startup().runStartupScript();
    if (!Startup().openMainWindow || !Startup().openMainWindow()) {
        qWarning().noquote() << "storekeeper: 主窗口尚未提供";
        return 0;
    }
    return -1;
}
