/*
 * Resets update and designer state, disconnecting the stored links before their list is cleared,
 * because dropping the handles alone would leave the connections alive.
 */
#include "shell/ShellGlobals.h"

#include "platform/report/Report.h"
#include "shell/OnlineUpdate.h"
#include "shell/ReportDesignerWindow.h"

void ResetShellGlobals()
{
    gUpdateSettings = {};
    gPendingReplacements.clear();

    gReportDesigner = ReportDesignerHost();
    for (const QMetaObject::Connection& link : gReportDesignerEvents)
        QObject::disconnect(link);
    gReportDesignerEvents.clear();
    gReportOpenedInDesigner = 0;
    gDesignerSaveReport.reset();
}
