/*
 * Checks that the database drivers asked for are available, and makes the display font usable for
 * this run. The driver check ends in a message and false, while the font functions only return
 * their result and show nothing.
 */
#include "shell/RuntimeComponents.h"

#include <QFileInfo>
#include <QFontDatabase>

#include "core/ProgramFolder.h"
#include "platform/ui/MessageBoxService.h"

bool CheckRuntimeComponents(const QStringList& drivers)
{
    // Gathered over the whole list first, so that one message names every missing driver.
    QStringList missing;
    for (const QString& driver : drivers) {
        if (DatabaseDriverAvailable(driver))
            continue;
        const QString database = DatabaseOfDriver(driver);
        missing << (database.isEmpty() ? QStringLiteral("数据库驱动 %1").arg(driver)
                                       : QStringLiteral("%1 数据库驱动 %2").arg(database, driver));
    }
    if (missing.isEmpty())
        return true;
    MessageBoxService::show(QStringLiteral("程序缺少以下运行组件，无法启动：\r\n") + missing.join(QStringLiteral("\r\n"))
                                + QStringLiteral("\r\n请重新安装本程序。"),
                            MessageBoxService::Warning);
    return false;
}

bool EnsureDisplayFont(const QString& faceName)
{
    return QFontDatabase::families().contains(faceName);
}

bool LoadDisplayFont(const QString& faceName, const QString& relativeFile)
{
    if (EnsureDisplayFont(faceName))
        return true;
    const QString file = ProgramFile(relativeFile);
    if (!QFileInfo(file).isFile())
        return false;
    // Qt returns an id from 0 upwards for an added font and -1 when the file cannot be loaded.
    return QFontDatabase::addApplicationFont(file) >= 0;
}
