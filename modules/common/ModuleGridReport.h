#pragma once

#include <QString>

class FlexGrid;
class QWidget;

// A report window's list as a printed list: the title, "制表人:" with the
// lent user's name, the period, "制作日期:" with today's date, one text
// column per visible grid column with the cells centred. With preview the
// modal print preview opens; else, with exportToFile, the workbook goes to
// `fileName`; otherwise to <program folder>/<title>.xlsx.
void ModuleGridReport(FlexGrid* grid, const QString& title, const QString& period, int selectedOnly, bool preview,
                      const QString& fileName, bool exportToFile, QWidget* parent = nullptr);
