#pragma once

#include <QString>

#include "platform/report/ReportOutput.h"

class QWidget;
class Report;

// The template file of the Reports folder of the program folder for a
// template name as the windows give it ("cg.grf", "\Reports\XT.grf",
// "\reports\mx.grf"): our templates are JSON files of the same base name,
// "Reports/cg.json".
QString ReportTemplatePath(const QString& name);

// Offers the export options with an .xlsx workbook named after `title` in
// the program folder (the name made safe for a file name), then writes the
// workbook where the user settled, replacing an earlier export of that name;
// shows progress on long exports and a message on failure, and opens the
// workbook when done if the user kept that (or, when no program can open
// it, says where it was saved). The path written, or empty when nothing was
// written (also when the user cancelled the options).
QString ExportReportToProgramFolder(Report& report, const QString& title, QWidget* parent = nullptr);

// Writes a report as an .xlsx workbook to a chosen path, with the same
// progress and message, opened when done unless asked otherwise; a text cut
// to the most a cell holds is told once the file is written. False when
// nothing was written.
bool ExportReportToWorkbook(Report& report, const QString& path, QWidget* parent = nullptr, bool openWhenDone = true);

// Shows the print preview (modal unless asked otherwise); a failing query
// is shown as a message.
void PreviewReport(Report& report, QWidget* parent = nullptr,
                   ReportOutput::PreviewMode mode = ReportOutput::PreviewMode::Modal);
