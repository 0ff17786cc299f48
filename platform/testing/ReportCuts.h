#pragma once

#include <QStringList>

#include "platform/report/ReportLayout.h"

class QPaintDevice;
class Report;
struct ReportTemplate;

// The texts of a laid out report that do not fit their cells or boxes as
// they are drawn on `device` (the one the layout was made for, or one of
// its kind and resolution): measured the way QPainter lays them out there,
// in the font each was given. One line per cut text, naming its page, the
// room it needs and the room it has.
QStringList CutReportTexts(const ReportLayout& layout, QPaintDevice* device);

// The texts of a laid out report that are drawn but not read well: a code,
// amount or date broken over lines (or a run of one inside a longer text),
// a font under the readable size, texts drawn over each other. One line
// for each, naming its page.
QStringList UnreadableReportTexts(const ReportLayout& layout, QPaintDevice* device);

// The boxes and cells of a laid out report that reach past the printable
// width of its page (the paper less the template's side margins), laid out
// for a device of `dpi` dots per inch. One line for each, naming its page.
QStringList ReportTextsOffThePage(const ReportLayout& layout, const ReportTemplate& design, double dpi);

// A report laid out as its PDF export lays it out (600 dpi, the template's
// page), with the three checks above run on it.
struct PdfLaidOutReport {
    ReportLayout layout;
    QStringList cuts;
    QStringList unreadable;
    QStringList offThePage;
};
PdfLaidOutReport LayOutAsThePdfExport(const Report& report);
