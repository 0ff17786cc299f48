/*
 * Hosts the report designer control in a window and steps into its save command. onCreated builds
 * the control in the global host and links its open and save signals; the open signal sets a flag
 * that the save handler reads before it offers another file name. The host, the links and the flag
 * are globals rather than members, so onWillBeDestroyed has to cut the links and clear the flag
 * for the next window.
 */
#include "shell/ReportDesignerWindow.h"

#include <QFileInfo>

#include "core/Globals.h"
#include "core/ProgramFolder.h"
#include "core/WindowRegistry.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowLoader.h"

ReportDesignerHost gReportDesigner;
QList<QMetaObject::Connection> gReportDesignerEvents;
int gReportOpenedInDesigner = 0;
std::unique_ptr<Report> gDesignerSaveReport;

ReportDesignerWindow::ReportDesignerWindow(QWidget* parent) : Window(parent)
{
    setWindowTitle(QStringLiteral("报表设计器"));
    resize(960, 620);
}

ReportDesignerWindow::~ReportDesignerWindow() = default;

void ReportDesignerWindow::onCreated()
{
    // After a failed Create nothing is linked, and mayClose lets the window go without a question
    // when there is no control.
    if (!gReportDesigner.Create(this, 0, 0, width(), height()))
        return;
    ReportDesigner* designer = gReportDesigner.control();
    designer->setConnection(&gConnection);
    designer->setFileChooser([](bool forSave, const QString& current) {
        // With no current file the dialog starts in the program's Reports folder.
        const QString start = current.isEmpty() ? ProgramFile(QStringLiteral("Reports")) : current;
        return forSave ? FileDialog::saveFile(QStringLiteral("保存报表模板"), SaveDialogFilter(), start)
                       : FileDialog::openFile(QStringLiteral("打开报表模板"), SaveDialogFilter(), start);
    });
    // Clearing forgets the handles without disconnecting anything; onWillBeDestroyed does that.
    gReportDesignerEvents.clear();
    gReportDesignerEvents << connect(designer, &ReportDesigner::saveReport, this, &ReportDesignerWindow::OnDesignerSaveReport);
    gReportDesignerEvents << connect(designer, &ReportDesigner::openReport, this, &ReportDesignerWindow::OnDesignerOpenReport);
}

void ReportDesignerWindow::onSizeChanged()
{
    gReportDesigner.Move(0, 0, width(), height());
}

void ReportDesignerWindow::OnDesignerOpenReport()
{
    gReportOpenedInDesigner = 1;
}

void ReportDesignerWindow::OnDesignerSaveReport()
{
    ReportDesigner* designer = gReportDesigner.control();
    if (!designer || !designer->isDirty() || gReportOpenedInDesigner != 1)
        return;  // the designer saves in its own way
    if (MessageBoxService::ask(QStringLiteral("报表已经更新,是否覆盖保存?")))
        return;  // the designer saves over the opened file
    // Turned off before the name is asked for, so that cancelling the dialog does not fall back to
    // overwriting the opened file.
    designer->setDefaultAction(false);
    QString name = FileDialog::saveFile(QString(), SaveDialogFilter(), QFileInfo(designer->fileName()).absolutePath());
    if (name.isEmpty())
        return;
    name = WithTemplateExtension(name);
    designer->post();
    // A separate Report writes the copy; the global keeps it until the next such save or
    // ResetShellGlobals.
    gDesignerSaveReport = std::make_unique<Report>();
    gDesignerSaveReport->setDesign(designer->report()->design());
    if (!gDesignerSaveReport->saveToFile(name))
        MessageBoxService::show(QStringLiteral("保存报表模板失败:") + gDesignerSaveReport->errorText(), MessageBoxService::Warning);
}

bool ReportDesignerWindow::mayClose()
{
    ReportDesigner* designer = gReportDesigner.control();
    if (designer && designer->isDirty())
        return MessageBoxService::ask(QStringLiteral("报表还没保存,是否退出?"));
    return true;
}

void ReportDesignerWindow::onWillBeDestroyed()
{
    for (const QMetaObject::Connection& c : gReportDesignerEvents)
        disconnect(c);
    gReportDesignerEvents.clear();
    gReportOpenedInDesigner = 0;
}

void RegisterReportDesignerWindow()
{
    RegisterWindow(ReportDesignerWindow::kWindowName, [] {
        WindowLoader::loadModeless(ReportDesignerWindow::kWindowName, [] { return new ReportDesignerWindow; });
    });
}
