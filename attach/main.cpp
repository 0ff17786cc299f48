#include <QApplication>
#include <QCoreApplication>

#include "attach/AttachTool.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/StandardTranslations.h"
#include "procedures/AllProcedures.h"

int main(int argc, char** argv)
{
    // Windowless: a message box only when there is a screen to show it on.
    const bool gui = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        || qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    // The demo data draws its pictures and fills the asset grids the editor
    // saves from, which takes a GUI application even without a screen.
    if (!gui)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("attacher"));
    LoadChineseStandardTexts();
    if (!gui) {
        // Without a screen the reason goes to the error output only.
        MessageBoxService::setHandler([](const QString&, int, const QString&) { return MessageBoxService::Ok; });
    }
    RegisterAllProcedures();
    return RunAttachTool(QCoreApplication::arguments());
}
