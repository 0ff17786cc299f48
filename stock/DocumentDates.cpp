/*
 * Keeps the date of the last saved document in a small GBK-encoded INI file and offers it again
 * for the rest of that day. RememberDocumentDate rewrites the whole file, readSection parses it
 * back leniently, and PresetDocumentDate chooses between the remembered date, today and the date
 * the control already has. NumberGridRows stands apart and touches none of this.
 */
#include "stock/DocumentDates.h"

#include <QDateTimeEdit>
#include <QFile>
#include <QSaveFile>

#include "core/ProgramFolder.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/Gbk.h"

namespace {

const QString kFileName = QStringLiteral("showtime.ini");
const QString kSection = QStringLiteral("time");
const QString kDefaultKey = QStringLiteral("Default");
const QString kTodayKey = QStringLiteral("Today");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// The keys of the section, as an INI reader sees them: names compared
// without case, first occurrence wins.
struct TimeSection {
    QString defaultDate;
    QString today;
};

// A file that is missing or cannot be opened gives two empty texts, which PresetDocumentDate
// treats as nothing remembered.
TimeSection readSection()
{
    TimeSection values;
    QFile file(ProgramFile(kFileName));
    if (!file.open(QIODevice::ReadOnly))
        return values;
    bool inSection = false;
    bool haveDefault = false;
    bool haveToday = false;
    const QStringList lines = FromGbk(file.readAll()).split(u'\n');
    for (QString line : lines) {
        // The split is at line feeds alone, so trimming also removes the carriage return that
        // RememberDocumentDate writes.
        line = line.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Another section's header switches this off again, so a Default key elsewhere in the
            // file is not picked up.
            inSection = line.mid(1, line.size() - 2).trimmed().compare(kSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inSection || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (!haveDefault && key.compare(kDefaultKey, Qt::CaseInsensitive) == 0) {
            values.defaultDate = value;
            haveDefault = true;
        } else if (!haveToday && key.compare(kTodayKey, Qt::CaseInsensitive) == 0) {
            values.today = value;
            haveToday = true;
        }
    }
    return values;
}

} // namespace

bool RememberDocumentDate(const QDate& documentDate, const QDate& today)
{
    const QString text = QStringLiteral("[%1]\r\n%2=%3\r\n%4=%5\r\n")
                             .arg(kSection, kDefaultKey, documentDate.toString(kDateFormat), kTodayKey,
                                  today.toString(kDateFormat));
    // Both keys in one replace: an interrupted write never pairs a new date
    // with an old day.
    QSaveFile file(ProgramFile(kFileName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(ToGbk(text));
    // QSaveFile remembers a failed write, and commit then returns false and leaves the old file in
    // place.
    return file.commit();
}

QDate PresetDocumentDate(const QDate& current, const QDate& today)
{
    const QString todayText = today.toString(kDateFormat);
    const TimeSection saved = readSection();
    // Without a Today entry the remembered date counts as saved today.
    const QString savedOn = saved.today.isEmpty() ? todayText : saved.today;
    // Compared as text, so a day stored in another format counts as another day.
    if (savedOn != todayText)
        return current;
    // A document dated the 3rd and saved on the 5th presets the 3rd for the rest of the 5th; on
    // the 6th the check above returns `current`. A stored date that does not parse also falls back
    // to `current`.
    const QDate remembered = saved.defaultDate.isEmpty() ? today : QDate::fromString(saved.defaultDate, kDateFormat);
    return remembered.isValid() ? remembered : current;
}

void PresetDocumentDate(QDateTimeEdit& dateControl)
{
    dateControl.setDate(PresetDocumentDate(dateControl.date()));
}

void NumberGridRows(FlexGrid& grid)
{
    for (int row = 1; row < grid.Rows(); ++row)
        grid.setTextMatrix(row, 0, QString::number(row));
}
