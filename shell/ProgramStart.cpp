#include "shell/ProgramStart.h"

#include <QDebug>

#include "platform/ui/MessageBoxService.h"
#include "schema/Schema.h"
#include "shell/core/ConnectionSettingsFile.h"
#include "shell/core/Globals.h"
#include "shell/RuntimeComponents.h"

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
        gConnection.close();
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
    LoadConnectionSettings();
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
        MessageBoxService::show(QStringLiteral("连接服务器失败!重检查服务是否启动!"), MessageBoxService::Information);
        return 0;
    }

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
