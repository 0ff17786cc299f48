#include <QApplication>
#include <QCoreApplication>

#include "attach/AttachTool.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/StandardTranslations.h"
#include "procedures/AllProcedures.h"

int main(int argc, char** argv)
{
    // Windowless: a message box only when there is a screen to show it on.
    // The offscreen and minimal platforms have none: a box there would wait
    // for a click nobody can give.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool screenless = platform.startsWith("offscreen") || platform.startsWith("minimal");
    const bool gui = !screenless
        && (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || !platform.isEmpty());
    // The demo data draws its pictures and fills the asset grids the editor
    // saves from, which takes a GUI application even without a screen.
    if (!gui && platform.isEmpty())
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
