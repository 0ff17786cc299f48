#include "core/Globals.h"
#include "platform/db/LocalTimeZone.h"
#include "platform/ui/StandardTranslations.h"
#include "procedures/AllProcedures.h"
#include "program/AllWindows.h"
#include "shell/CrashHandler.h"
#include "shell/ProgramStart.h"

int main(int argc, char** argv)
{
    KeepLocalTimeZoneLoaded();
    StorekeeperApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("storekeeper"));
    // Boxes without a title of their own carry the program's name, in the
    // warehouse and the asset mode alike.
    QApplication::setApplicationDisplayName(QStringLiteral("仓库管理系统V4.0"));
    LoadChineseStandardTexts();
    InstallCrashHandler();
    InitGlobals();
    RegisterAllProcedures();
    RegisterAllWindows();
    qAddPostRoutine(ReleaseGlobals);
    const int exitCode = ProgramStart();
    if (exitCode >= 0)
        return exitCode;
    return QApplication::exec();
}
