#include <QApplication>
#include <QCoreApplication>

#include <memory>

#include "attach/AttachTool.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/StandardTranslations.h"
#include "procedures/AllProcedures.h"

int main(int argc, char** argv)
{
    // Windowless: a message box only when there is a screen to show it on.
    const bool gui = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        || qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    std::unique_ptr<QCoreApplication> app;
    if (gui)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("attacher"));
    LoadChineseStandardTexts();
    if (!gui) {
        // Without a screen the reason goes to the error output only.
        MessageBoxService::setHandler([](const QString&, int, const QString&) { return MessageBoxService::Ok; });
    }
    RegisterAllProcedures();
    return RunAttachTool(QCoreApplication::arguments());
}
