#include "shell/ProgramStart.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStorageInfo>
#include <QThread>

#include "platform/ui/MessageBoxService.h"
#include "schema/Schema.h"
#include "core/ConnectionSettingsFile.h"
#include "core/Globals.h"
#include "core/InstallationSettings.h"
#include "core/ProgramFolder.h"
#include "shell/BackupDatabaseCheck.h"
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

// The longest full name of a database file the embedded engine opens (its
// file layer's bound, the final NUL included).
constexpr qsizetype kMaxDatabasePath = 512;

// What keeps the embedded database from opening that the engine says only
// as "unable to open database file": the user is to hear what to mend.
QString embeddedFolderProblem()
{
    const DatabaseTarget& target = gConnection.target();
    if (!target.isEmbedded() || target.sqliteFile.isEmpty())
        return {};
    const QString file = QFileInfo(target.sqliteFile).absoluteFilePath();
    const qsizetype length = QFile::encodeName(file).size();
    if (length >= kMaxDatabasePath)
        return QStringLiteral("数据库文件的路径太长（%1 字节，最多 %2 字节），请把程序放到路径较短的文件夹中：%3")
            .arg(length)
            .arg(kMaxDatabasePath - 1)
            .arg(QDir::toNativeSeparators(file));
    // The engine makes its log and shared-memory files beside the database.
    const QFileInfo folder(QFileInfo(file).absolutePath());
    if (folder.isDir() && !folder.isWritable())
        return QStringLiteral("数据库文件夹不允许写入（数据库要在其中建立工作文件），请给该文件夹写入权限：%1")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    return {};
}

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
    // A database that lost a table the program keeps for itself gets it back.
    QString error;
    if (!EnsureSchema(gConnection, &error) || !EnsureBookkeepingTables(gConnection, &error)) {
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
    // Another folder taken for the program's would mean another database,
    // other settings and other modules.
    if (const QString problem = ProgramFolderProblem(); !problem.isEmpty()) {
        MessageBoxService::show(problem, MessageBoxService::Warning, QStringLiteral("出错提示"));
        return 0;
    }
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
        const QString folderProblem = embeddedFolderProblem();
        if (gConnection.failedOnStorage() || !folderProblem.isEmpty()) {
            MessageBoxService::show(QString::fromUtf8(kDatabaseFileUnusable)
                                        + (gConnection.failedOnStorage() ? gConnection.errorText() : folderProblem),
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
