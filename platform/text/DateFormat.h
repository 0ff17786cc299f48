#pragma once

#include <QDateTime>
#include <QString>

// A date and time as text by a picture pattern:
//   y yy yyyy   year without century (no padding), two digits, four digits
//   M MM        month, without and with leading zero; MMM MMMM its short and
//               long name
//   d dd        day of the month; ddd dddd the short and long day name
//   h hh H HH   hour of 12 or 24, without and with leading zero
//   m mm s ss   minute, second
//   t tt        first character of the AM/PM mark, the whole mark
// Text in single quotes ('' for a quote) and every other character are
// copied, so "yyyy-MM-dd 23:59:59" gives the date with a fixed time. Names
// are those of the Chinese locale the program works in.
// An empty pattern means "yyyy/MM/dd HH:mm:ss".
QString FormatDateTime(const QDateTime& date, const QString& pattern = QString());
// The same for the computer's current local date and time.
QString FormatDateTime(const QString& pattern = QString());
