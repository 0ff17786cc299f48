/*
 * Writes a date and time by a picture pattern. FormatDateTime splits the pattern into quoted text
 * and runs of one repeated letter; appendPicture turns a run into a number or name, and a run it
 * does not know is copied as it stands. Letter case matters: M is the month and m the minute, H
 * counts to 23 and h to 12.
 */
#include "platform/text/DateFormat.h"

#include <QLocale>

namespace {

const QString kDefaultPattern = QStringLiteral("yyyy/MM/dd HH:mm:ss");

// Widths above 1 all give at least two digits: 7 becomes "7" at width 1 and "07" at width 2 or
// more.
QString padded(int value, qsizetype width)
{
    return QStringLiteral("%1").arg(value, width > 1 ? 2 : 1, 10, QChar(u'0'));
}

// One run of the same picture letter; false when the letter is no picture.
bool appendPicture(QString& out, QChar letter, qsizetype count, const QDateTime& dt, const QLocale& locale)
{
    const QDate date = dt.date();
    const QTime time = dt.time();
    switch (letter.unicode()) {
    case u'y':
        // For 2005, "yyy" and "yyyy" give "2005", "yy" gives "05" and "y" gives "5".
        if (count >= 3)
            out += QStringLiteral("%1").arg(date.year(), 4, 10, QChar(u'0'));
        else
            out += padded(date.year() % 100, count);
        return true;
    case u'M':
        if (count >= 4)
            out += locale.monthName(date.month(), QLocale::LongFormat);
        else if (count == 3)
            out += locale.monthName(date.month(), QLocale::ShortFormat);
        else
            out += padded(date.month(), count);
        return true;
    case u'd':
        if (count >= 4)
            out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
        else if (count == 3)
            out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
        else
            out += padded(date.day(), count);
        return true;
    case u'h': {
        // Hours 0 and 12 both show as 12, and 13 shows as 1, whether or not the pattern has a t.
        const int hour = time.hour() % 12;
        out += padded(hour == 0 ? 12 : hour, count);
        return true;
    }
    case u'H':
        out += padded(time.hour(), count);
        return true;
    case u'm':
        out += padded(time.minute(), count);
        return true;
    case u's':
        out += padded(time.second(), count);
        return true;
    case u't': {
        const QString mark = time.hour() < 12 ? locale.amText() : locale.pmText();
        out += count >= 2 ? mark : mark.left(1);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

QString FormatDateTime(const QDateTime& date, const QString& pattern)
{
    // Fixed, so month and day names do not change with the machine's settings.
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    const QString& p = pattern.isEmpty() ? kDefaultPattern : pattern;
    QString out;
    qsizetype i = 0;
    while (i < p.size()) {
        const QChar c = p.at(i);
        // Tested before the single quote below, which would otherwise take the pair for an empty
        // quoted text.
        if (c == u'\'' && i + 1 < p.size() && p.at(i + 1) == u'\'') {
            out += u'\'';  // '' is a quote, inside quoted text or not
            i += 2;
            continue;
        }
        if (c == u'\'') {
            // Copies up to the closing quote, so letters in between are not pictures: "yyyy'y'"
            // gives "2024y" for 2024. Without a closing quote the rest of the pattern is literal.
            for (++i; i < p.size(); ++i) {
                if (p.at(i) != u'\'') {
                    out += p.at(i);
                } else if (i + 1 < p.size() && p.at(i + 1) == u'\'') {
                    out += u'\'';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            continue;
        }
        qsizetype count = 1;
        while (i + count < p.size() && p.at(i + count) == c)
            ++count;
        if (!appendPicture(out, c, count, date, locale))
            out += p.mid(i, count);
        i += count;
    }
    return out;
}

QString FormatDateTime(const QString& pattern)
{
    return FormatDateTime(QDateTime::currentDateTime(), pattern);
}
