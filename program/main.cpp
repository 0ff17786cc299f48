#include "access/AccessWindows.h"
#include "assets/Assets.h"
#include "masterdata/MasterDataWindows.h"
#include "platform/ui/StandardTranslations.h"
#include "procedures/AllProcedures.h"
#include "shell/CrashHandler.h"
#include "shell/ProgramStart.h"
#include "shell/ShellWindows.h"
#include "shell/core/Globals.h"

int main(int argc, char** argv)
{
    StorekeeperApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("storekeeper"));
    LoadChineseStandardTexts();
    InstallCrashHandler();
    InitGlobals();
    RegisterAllProcedures();
    RegisterAccessWindows();
    RegisterMasterDataWindows();
    RegisterShellWindows();
    RegisterAssetWindows();
    qAddPostRoutine(ReleaseGlobals);
    const int exitCode = ProgramStart();
    if (exitCode >= 0)
        return exitCode;
    return QApplication::exec();
}
