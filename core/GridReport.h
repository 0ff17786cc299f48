#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class FlexGrid;
class QWidget;
class Report;

// The report being printed from a grid, the grid it copies and whether only
// the grid's selected rows are copied (0 all data rows, else the selected
// ones). The report is made anew for every output and kept until the next.
extern std::unique_ptr<Report> gReportObject;
extern QPointer<FlexGrid> gReportGrid;
extern int gReportSelectedOnly;

// Prints or exports a grid as a list: the title, "制表人:" with the user's
// name, the subtitle, "制作日期:" with today's date, one column per visible
// grid column, and the grid's rows (or only its selected rows). With preview
// the modal print preview opens; otherwise the list goes to the workbook
// <title>.xlsx in the program folder (asking before it replaces one).
void OutputGridReport(FlexGrid* grid, const QString& title, const QString& subtitle = {}, int selectedOnly = 0,
                      bool preview = true, QWidget* parent = nullptr);

// Makes gReportObject the list report of a grid, ready to run and output.
void PrepareGridReport(FlexGrid* grid, const QString& title, const QString& subtitle, int selectedOnly);
// The same with the name shown after "制表人:" (a module prints as its lent user).
void PrepareGridReport(FlexGrid* grid, const QString& title, const QString& subtitle, int selectedOnly,
                       const QString& maker);

// Lays out the list report of a grid in `report` (no rows yet).
void BuildGridReport(Report& report, const FlexGrid& grid, const QString& title, const QString& subtitle);
void BuildGridReport(Report& report, const FlexGrid& grid, const QString& title, const QString& subtitle,
                     const QString& maker);

// Handlers of the report's initialize and fetchRecord events: the columns
// fitted to the page, then one record per grid row to print, each field
// taking the text of the visible grid column whose caption names it.
void OnGridReportInitialize();
void OnGridReportFetchRecord();

// Prints a document through a designed template: the five texts (those
// given) go to the parameters "参数1" to "参数5", the grid's data rows to
// the template's fields named like the grid's captions. With preview the
// modal print preview opens; otherwise the workbook is named after
// "参数1". A template that cannot be read is reported and nothing is shown.
void PrintDocumentTemplate(FlexGrid* grid, const QString& templateFile, const std::optional<QString>& p1 = {},
                           const std::optional<QString>& p2 = {}, const std::optional<QString>& p3 = {},
                           const std::optional<QString>& p4 = {}, const std::optional<QString>& p5 = {},
                           bool preview = true, QWidget* parent = nullptr);
