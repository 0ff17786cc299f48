#pragma once

#include <QDate>

class FlexGrid;
class QDateTimeEdit;

// The date of the last saved document, offered again to entry windows
// opened on the same day (showtime.ini in the program folder).

// Writes the document date and the day of the save in one replace of the
// file; false when it cannot be written (the save has succeeded anyway).
bool RememberDocumentDate(const QDate& documentDate, const QDate& today = QDate::currentDate());
// The date a new entry window starts with: the remembered one when it was
// saved today (today when nothing is remembered), else `current` unchanged.
QDate PresetDocumentDate(const QDate& current, const QDate& today = QDate::currentDate());
void PresetDocumentDate(QDateTimeEdit& dateControl);

// Row numbers 1, 2, ... into column 0 of every row under the header.
void NumberGridRows(FlexGrid& grid);
