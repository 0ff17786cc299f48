#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "platform/report/ReportLayout.h"

class QPrinter;
class QProgressDialog;
class QWidget;
class Report;

// Getting a report out: print preview, printer, PDF and Excel workbook.
// Each output runs the report first (its initialize, fetchRecord and
// processEnd), so it shows the data of the moment. Failures come back as
// false with a text; callers decide how to tell the user.
namespace ReportOutput {

// Whether the Qt installation can reach a printer (its print-support
// plug-in). The program starts without one; the preview and printing to a
// printer then fail with kPrintingUnavailable, while PDF and workbook files
// are still written.
bool printingAvailable();
extern const QString kPrintingUnavailable;

// Print preview, from which the user prints: modal, or beside its window
// (which must keep the report and closes the preview with it). Tests
// replace the dialog with a handler that receives the report after it has run.
using PreviewHandler = std::function<void(Report& report, QWidget* parent)>;
PreviewHandler setPreviewHandler(PreviewHandler handler);
enum class PreviewMode { Modal, Modeless };
bool preview(Report& report, QWidget* parent = nullptr, QString* error = nullptr, PreviewMode mode = PreviewMode::Modal);

// Runs the report and prints every page on the printer (a real printer or
// a PDF printer of the print dialog).
bool print(Report& report, QPrinter& printer, QString* error = nullptr, const ReportProgress& progress = {});

// Writes the report as a PDF file. The file is written whole or not at all.
bool exportPdf(Report& report, const QString& path, QString* error = nullptr, const ReportProgress& progress = {});

// Writes the report as an .xlsx workbook: the header lines, the column
// titles, one row per record, the totals and the footer lines. Numbers are
// number cells in the number format of their column, holding the decimal the
// print shows; a column of codes holds texts only. Rows past the last one a
// sheet holds go on on further sheets, each under the column titles. The
// file is written whole or not at all: any write the workbook refuses fails
// the export with its reason. A text longer than a cell holds keeps its
// first 32,767 characters; `notice` then names the cells cut, and the sheets
// continued on, for the user to be told once the file is written (empty
// when there is nothing to tell).
bool exportXlsx(Report& report, const QString& path, QString* error, const ReportProgress& progress, QString* notice);
bool exportXlsx(Report& report, const QString& path, QString* error = nullptr, const ReportProgress& progress = {});

// The rows a worksheet holds (1,048,576); tests set fewer and put back the
// number returned.
int setWorkbookSheetRows(int rows);

// Opens a finished file with the desktop's program for it; false when the
// desktop has no program for it. Tests replace it (then it always opens).
using OpenFileHandler = std::function<void(const QString& path)>;
OpenFileHandler setOpenFileHandler(OpenFileHandler handler);
bool openFile(const QString& path);

// A file name made from a title: no path separators, no characters the
// usual file systems refuse, no leading or trailing dots and blanks;
// the fallback when nothing is left.
QString SafeFileName(const QString& title, const QString& fallback = QStringLiteral("报表"));

// A progress dialog that appears when work takes longer than a moment,
// and the callback that drives it (false once the user cancels).
class ProgressIndicator {
public:
    ProgressIndicator(const QString& label, QWidget* parent = nullptr);
    ~ProgressIndicator();
    ReportProgress callback();
    bool wasCanceled() const;

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace ReportOutput
