#pragma once

#include <QStringList>

class QPaintDevice;
class ReportLayout;

// The texts of a laid out report that do not fit their cells or boxes as
// they are drawn on `device` (the one the layout was made for, or one of
// its kind and resolution): measured the way QPainter lays them out there,
// in the font each was given. One line per cut text, naming its page, the
// room it needs and the room it has.
QStringList CutReportTexts(const ReportLayout& layout, QPaintDevice* device);
