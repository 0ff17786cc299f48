/*
 * Turns template names into paths, exports reports as workbooks and previews them, telling the
 * user about failures. ExportReportToProgramFolder only settles the path and options, then leaves
 * the writing and its messages to ExportReportToWorkbook.
 */
#include "core/ReportFiles.h"

#include <QDir>
#include <QFileInfo>

#include "core/ProgramFolder.h"
#include "platform/report/ExportOptions.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/MessageBoxService.h"

QString ReportTemplatePath(const QString& name)
{
    QString base = name;
    // With one kind of separator the last section is the bare file name: "\Reports\XT.grf" gives
    // "XT.grf", then the stem "XT" and "XT.json" in the Reports folder.
    base.replace(u'\\', u'/');
    base = base.section(u'/', -1);
    const QFileInfo info(base);
    // Just these two suffixes are dropped, in either case. Another dot belongs to the name: "a.b"
    // becomes "a.b.json".
    const QString stem = info.suffix().compare(QStringLiteral("grf"), Qt::CaseInsensitive) == 0
                             || info.suffix().compare(QStringLiteral("json"), Qt::CaseInsensitive) == 0
                         ? info.completeBaseName()
                         : base;
    return QDir(ProgramFile(QStringLiteral("Reports"))).filePath(stem + QStringLiteral(".json"));
}

bool ExportReportToWorkbook(Report& report, const QString& path, QWidget* parent, bool openWhenDone)
{
    QString error;
    QString notice;
    bool written = false;
    bool canceled = false;
    {
        // Gone before any box: a finished progress dialog would stay over
        // the box and hide it.
        ReportOutput::ProgressIndicator progress(QStringLiteral("正在导出Excel文件..."), parent);
        written = ReportOutput::exportXlsx(report, path, &error, progress.callback(), &notice);
        // Read while the indicator still exists; it is destroyed at the end of this block.
        canceled = progress.wasCanceled();
    }
    if (!written) {
        // A user who cancelled knows why there is no file, so only real failures are shown.
        if (!canceled)
            MessageBoxService::show(QStringLiteral("导出Excel文件失败:") + error, MessageBoxService::Warning);
        return false;
    }
    if (!notice.isEmpty())
        MessageBoxService::show(notice, MessageBoxService::Warning);
    if (!openWhenDone)
        return true;
    // Without a program for workbooks the user still has to find the file.
    if (!ReportOutput::openFile(path))
        MessageBoxService::show(QStringLiteral("文件已保存到:") + QDir::toNativeSeparators(path)
                                + QStringLiteral("\r\n没有可以打开它的程序。"));
    // The workbook exists even when it could not be opened, so this still counts as success.
    return true;
}

QString ExportReportToProgramFolder(Report& report, const QString& title, QWidget* parent)
{
    const QString offered = ProgramFile(ReportOutput::SafeFileName(title) + QStringLiteral(".xlsx"));
    const std::optional<ExportOptions::Choice> choice = ExportOptions::ask({offered, true}, parent);
    if (!choice)
        return {};
    return ExportReportToWorkbook(report, choice->path, parent, choice->openWhenDone) ? choice->path : QString();
}

void PreviewReport(Report& report, QWidget* parent, ReportOutput::PreviewMode mode)
{
    QString error;
    if (!ReportOutput::preview(report, parent, &error, mode))
        MessageBoxService::show(error, MessageBoxService::Warning);
}
